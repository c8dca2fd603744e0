#pragma once
// AABB: an axis-aligned box as centre and extent (half the size per axis);
// min = centre - extent, max = centre + extent. The default box is the zero box.

#include "Runtime/Math/Vector3.h"

class Matrix4x4f;

struct AABB
{
    Vector3f m_Center = Vector3f::zero;
    Vector3f m_Extent = Vector3f::zero;

    AABB() = default;
    constexpr AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}

    const Vector3f& GetCenter() const { return m_Center; }
    const Vector3f& GetExtent() const { return m_Extent; }
    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }
};

// The box of `box` after the affine transform `matrix`: the transformed centre, and per row i
// extent'_i = |m(i,0) ex| + |m(i,1) ey| + |m(i,2) ez|. Tight for rotations and scales.
void TransformBoxAbs(const AABB& box, const Matrix4x4f& matrix, AABB& out);
