#pragma once
// 2-D angles of 3-D rotations: bodies hold radians about z.

#include "Runtime/Math/Quaternion.h"

#include <cmath>

// The angle about z of q, in radians: 2 atan2(z, w), after turning q to w >= 0.
inline float ZAngleOf(const Quaternionf& q)
{
    return q.w < 0.0f ? 2.0f * std::atan2(-q.z, -q.w) : 2.0f * std::atan2(q.z, q.w);
}

// The rotation about z by angle radians.
inline Quaternionf ZRotation(float angle)
{
    return Quaternionf(0.0f, 0.0f, std::sin(0.5f * angle), std::cos(0.5f * angle));
}
