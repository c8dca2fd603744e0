#pragma once
// The frames the line and trail renderers hand the line builder when their ribbons face the
// transform's Z axis instead of the camera, and the affine inverse both use (also for their
// local bounds). Plain math; any thread.

class Matrix4x4f;
struct Vector3f;

// The inverse of an affine matrix that stays finite when the axes are flattened or zero: axes
// shorter than 1e-15 on average give zero axes; a block whose normalised determinant is at most
// 1e-6 is inverted by the pseudo-inverse, others by cofactors.
void InvertAffineForLines(const Matrix4x4f& matrix, Matrix4x4f& out);

// A viewer on the Z axis behind a line, looking along +Z: columns X, Y, -Z and
// T - Z (1 + the largest half extent) of the renderer's world matrix.
void MakeLineAlignedViewToWorld(const Matrix4x4f& world, const Vector3f& halfExtents, Matrix4x4f& viewToWorld);
// A trail's frame: columns X, Y, Z and Z (1 + the largest half extent of its point box), with no
// translation of the renderer (trail points are in world space).
void MakeTrailAlignedViewToWorld(const Matrix4x4f& world, const Vector3f& halfExtents, Matrix4x4f& viewToWorld);
