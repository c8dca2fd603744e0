#pragma once
// Euler angles (radians) to and from quaternions in six rotation orders. Degrees are the
// callers' business (script boundary, serialized curves).

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

// The order in which the three axis rotations are applied to a vector: kOrderXYZ turns about
// x first, then y, then z (q = qz * qy * qx). The middle axis carries the arcsine angle and
// locks at +-90 degrees. Only these six values are valid.
enum RotationOrder
{
    kOrderXYZ = 0,
    kOrderXZY = 1,
    kOrderYZX = 2,
    kOrderYXZ = 3,
    kOrderZXY = 4,  // the animation curves' default
    kOrderZYX = 5
};

Quaternionf EulerToQuaternion(const Vector3f& angles, RotationOrder order);

// Inverse of EulerToQuaternion for middle angles inside (-90, 90) degrees. q is not
// normalised first. At gimbal lock the first-applied axis's angle is 0.
Vector3f QuaternionToEuler(const Quaternionf& q, RotationOrder order);

// Four-wide forms for the animation system; quaternions as (x, y, z, w), angles in x, y, z
// (w of the returned angles is 0).
// Per order, the sign vectors (s1, s2): component i of the quaternion is
// T1[i] + s1[i] * s2[i] * T2[i], with T1 = (sx cy cz, cx sy cz, cx cy sz, cx cy cz) and
// T2 = (cx sy sz, sx cy sz, sx sy cz, sx sy sz) over the half angles' sines and cosines.
alignas(16) extern const float kEulerSigns[6][2][4];

// Same value as EulerToQuaternion, from the order's sign vectors.
Vector4f EulerToQuaternion4(const Vector4f& angles, RotationOrder order);
// Without library calls (polynomial arctangent, max error about 2e-6 rad). At gimbal lock the
// last-applied axis's angle is 0 instead, the first-applied one taking the whole turn.
Vector4f QuaternionToEuler4(const Vector4f& q, RotationOrder order);
