#pragma once
// Local and world values of one hierarchy slot. World values are never cached: each query
// walks the parent slots up to the root. Setters store, then raise the change bits of the
// slot and its subtree only when the stored value really changed (exact comparison, NaN
// always counts); they return whether it did and never queue the hierarchy (the callers do).
// Main thread, after the hierarchy's fence was completed.

#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformScaleKind.h"

class Matrix3x3f;
class Matrix4x4f;

// excluded systems are not raised; extra systems are raised in the slot and its subtree.
bool SetLocalPosition(TransformAccess access, const Vector3f& position, uint64_t excluded = 0, uint64_t extra = 0);
bool SetLocalRotation(TransformAccess access, const Quaternionf& rotation, uint64_t excluded = 0, uint64_t extra = 0);
bool SetLocalScale(TransformAccess access, const Vector3f& scale, uint64_t excluded = 0, uint64_t extra = 0);
// Unit rotation of q; the identity when its squared length is at most 1e-30.
Quaternionf NormalizeSetterRotation(const Quaternionf& q);

Vector3f GetWorldPosition(TransformAccess access);
Quaternionf GetWorldRotation(TransformAccess access);
void GetWorldPositionAndRotation(TransformAccess access, Vector3f& position, Quaternionf& rotation);
void GetLocalToWorldMatrix(TransformAccess access, Matrix4x4f& out);
void GetWorldToLocalMatrix(TransformAccess access, Matrix4x4f& out);
void GetLocalToWorldMatrixNoScale(TransformAccess access, Matrix4x4f& out);
void GetWorldToLocalMatrixNoScale(TransformAccess access, Matrix4x4f& out);
// Scale and shear left after the world rotation is removed.
void GetWorldScaleMatrix(TransformAccess access, Matrix3x3f& out);
Vector3f GetWorldScaleLossy(TransformAccess access);
TransformScaleKind GetWorldScaleKind(TransformAccess access);

Vector3f TransformPoint(TransformAccess access, const Vector3f& point);
Vector3f TransformDirection(TransformAccess access, const Vector3f& direction);
Vector3f InverseTransformPoint(TransformAccess access, const Vector3f& point);
Vector3f InverseTransformDirection(TransformAccess access, const Vector3f& direction);

bool SetWorldPosition(TransformAccess access, const Vector3f& position);
bool SetWorldRotation(TransformAccess access, const Quaternionf& rotation);
bool SetWorldPositionAndRotation(TransformAccess access, const Vector3f& position, const Quaternionf& rotation);
// Local values giving the world position, rotation and the world scale matrix (as
// GetWorldScaleMatrix gives it); used when re-parenting keeps the world pose.
bool SetWorldValuesKeepingScale(TransformAccess access, const Vector3f& position, const Quaternionf& rotation, const Matrix3x3f& worldScale);
// Turns the slot towards target; unchanged when the direction is degenerate.
bool LookAt(TransformAccess access, const Vector3f& target, const Vector3f& worldUp);
