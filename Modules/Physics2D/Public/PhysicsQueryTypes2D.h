#pragma once
// The values a 2-D query takes and gives, in the byte layouts the script API shares: the query
// filter (ContactFilter, 28 bytes) and the hit record (RaycastHit2D, 36 bytes). Any thread.

#include "Runtime/Math/Vector2.h"

#include <cstddef>
#include <cstdint>

struct ContactFilter
{
    // A normal angle of 360 would wrap to 0: the largest angle kept is just below it.
    static constexpr float kMaximumNormalAngle = 359.9999f;

    bool m_UseTriggers = false;
    bool m_UseLayerMask = false;
    bool m_UseDepth = false;
    bool m_UseOutsideDepth = false;
    bool m_UseNormalAngle = false;
    bool m_UseOutsideNormalAngle = false;
    int32_t m_LayerMask = -1;
    float m_MinDepth = 0.0f;
    float m_MaxDepth = 0.0f;
    float m_MinNormalAngle = 0.0f;
    float m_MaxNormalAngle = 0.0f;

    // Infinite or NaN depths become the largest finite floats, angles are kept in
    // [0, kMaximumNormalAngle], and each range is ordered.
    void Normalize();
};
static_assert(sizeof(ContactFilter) == 28 && offsetof(ContactFilter, m_LayerMask) == 8 && offsetof(ContactFilter, m_MaxNormalAngle) == 24);

struct RaycastHit2D
{
    Vector2f centroid;
    Vector2f point;
    Vector2f normal;
    float distance;
    float fraction;
    // Instance ID of the Collider2D hit; 0: no hit.
    int32_t collider;
};
static_assert(sizeof(RaycastHit2D) == 36 && offsetof(RaycastHit2D, collider) == 32);
