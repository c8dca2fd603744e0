/*
 * Inverts affine matrices for line and trail geometry and builds the view frames of ribbons that
 * face a transform's own Z axis. The inverse scales the 3x3 block to about unit size, inverts it
 * by cofactors or pseudo-inverse, then puts scale and translation back. Both frame builders push
 * the viewer along Z by one plus the largest half extent, and all results go out through
 * SetColumns, which writes the bottom row 0, 0, 0, 1.
 */
#include "Runtime/Graphics/Renderer/LineTransformFrame.h"

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/PseudoInverse.h"
#include "Runtime/Math/Vector4.h"

#include <algorithm>
#include <cmath>

namespace
{
    float Determinant(const Vector4f c[3])
    {
        return c[0].x * (c[1].y * c[2].z - c[2].y * c[1].z) - c[1].x * (c[0].y * c[2].z - c[2].y * c[0].z) + c[2].x * (c[0].y * c[1].z - c[1].y * c[0].z);
    }

    // Columns of the inverse of the block with columns c, by cofactors (det != 0).
    void InvertByCofactors(const Vector4f c[3], float det, Vector4f out[3])
    {
        const float r = 1.0f / det;
        // Row i of the inverse is the cross product of the other two columns.
        const Vector3f a(c[0].x, c[0].y, c[0].z), b(c[1].x, c[1].y, c[1].z), d(c[2].x, c[2].y, c[2].z);
        const Vector3f r0 = Cross(b, d) * r, r1 = Cross(d, a) * r, r2 = Cross(a, b) * r;
        // out holds columns while r0 to r2 are rows, so each column gathers one component from all
        // three.
        out[0] = Vector4f(r0.x, r1.x, r2.x, 0.0f);
        out[1] = Vector4f(r0.y, r1.y, r2.y, 0.0f);
        out[2] = Vector4f(r0.z, r1.z, r2.z, 0.0f);
    }

    float LargestOf(const Vector3f& v) { return std::max(v.x, std::max(v.y, v.z)); }

    void SetColumns(Matrix4x4f& m, const Vector3f& x, const Vector3f& y, const Vector3f& z, const Vector3f& t)
    {
        const Vector3f columns[4] = {x, y, z, t};
        for (int c = 0; c < 4; ++c)
        {
            m.Get(0, c) = columns[c].x;
            m.Get(1, c) = columns[c].y;
            m.Get(2, c) = columns[c].z;
            m.Get(3, c) = c == 3 ? 1.0f : 0.0f;
        }
    }
}

void InvertAffineForLines(const Matrix4x4f& matrix, Matrix4x4f& out)
{
    const Vector3f axes[3] = {matrix.GetAxisX(), matrix.GetAxisY(), matrix.GetAxisZ()};
    const float meanSquare = (SqrMagnitude(axes[0]) + SqrMagnitude(axes[1]) + SqrMagnitude(axes[2])) / 3.0f;
    // The negated comparison also sends a NaN here, before it can reach the square root and the
    // division.
    if (!(meanSquare >= 1e-30f))
    {
        SetColumns(out, Vector3f::zero, Vector3f::zero, Vector3f::zero, Vector3f::zero);
        return;
    }
    // Scaling to unit size only normalises the determinant test; it cancels below.
    const float scale = 1.0f / std::sqrt(meanSquare);
    Vector4f block[3];
    for (int c = 0; c < 3; ++c)
        block[c] = Vector4f(axes[c].x * scale, axes[c].y * scale, axes[c].z * scale, 0.0f);
    Vector4f inverse[3];
    // Mirrored axes give a negative determinant, so the test below compares its magnitude.
    const float det = Determinant(block);
    if (std::fabs(det) > 1e-6f)
        InvertByCofactors(block, det, inverse);
    else
        PseudoInverse3x3(block, inverse);
    // The inverse of s A is the inverse of A divided by s, so multiplying by s restores it: three
    // perpendicular axes of length 2 give scale 0.5, a block of unit axes and final axes of length
    // 0.5.
    Vector3f columns[3];
    for (int c = 0; c < 3; ++c)
        columns[c] = Vector3f(inverse[c].x * scale, inverse[c].y * scale, inverse[c].z * scale);
    const Vector3f t = matrix.GetPosition();
    // The translation is the negated image of t under the inverse block, which takes the matrix's
    // position back to the origin.
    const Vector3f moved = columns[0] * t.x + columns[1] * t.y + columns[2] * t.z;
    SetColumns(out, columns[0], columns[1], columns[2], -moved);
}

void MakeLineAlignedViewToWorld(const Matrix4x4f& world, const Vector3f& halfExtents, Matrix4x4f& viewToWorld)
{
    const Vector3f z = world.GetAxisZ();
    // Half extents (1, 4, 2) put the viewer 5 Z axes behind the position; z is not normalised, so
    // a scaled axis lengthens that distance.
    SetColumns(viewToWorld, world.GetAxisX(), world.GetAxisY(), -z, world.GetPosition() - z * (1.0f + LargestOf(halfExtents)));
}

void MakeTrailAlignedViewToWorld(const Matrix4x4f& world, const Vector3f& halfExtents, Matrix4x4f& viewToWorld)
{
    const Vector3f z = world.GetAxisZ();
    SetColumns(viewToWorld, world.GetAxisX(), world.GetAxisY(), z, z * (1.0f + LargestOf(halfExtents)));
}
