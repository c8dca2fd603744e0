#pragma once
// Conversions between the engine's math and the kit's, and the clamps the primitive colliders
// share. Internal to the module.

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

inline PhysicsKit::Vec3 ToKit(const Vector3f& v)
{
    return {v.x, v.y, v.z};
}

inline PhysicsKit::Quat ToKit(const Quaternionf& q)
{
    return {q.x, q.y, q.z, q.w};
}

inline Vector3f FromKit(const PhysicsKit::Vec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

// value, or minimum when value is below it or NaN.
inline float AtLeast(float value, float minimum)
{
    return value >= minimum ? value : minimum;
}

// The half extents of a kit box (centre, extents) from its world bounds.
inline void BoundsToCenterExtents(const PhysicsKit::Bounds3& bounds, Vector3f& center, Vector3f& extents)
{
    const Vector3f low = FromKit(bounds.minimum), high = FromKit(bounds.maximum);
    center = (low + high) * 0.5f;
    extents = (high - low) * 0.5f;
}
