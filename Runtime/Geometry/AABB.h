#pragma once
// Axis-aligned boxes in the two forms the engine keeps: AABB as centre and extent (half the
// size per axis; min = centre - extent, max = centre + extent) and MinMaxAABB as its two
// corners. Both default to the zero box. Transforms treat a matrix as affine: xyz of
// M (x, y, z, 1), no division by w.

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

struct MinMaxAABB
{
    Vector3f m_Min = Vector3f::zero;
    Vector3f m_Max = Vector3f::zero;

    MinMaxAABB() = default;
    constexpr MinMaxAABB(const Vector3f& min, const Vector3f& max) : m_Min(min), m_Max(max) {}

    const Vector3f& GetMin() const { return m_Min; }
    const Vector3f& GetMax() const { return m_Max; }
};

// Squared distance from point to box: the sum over the axes of max(|p - centre| - extent, 0)^2
// (0 inside).
float BoxDistanceSqr(const Vector3f& point, const AABB& box);

// Corners in bit order, x fastest: bit 0 of the index picks +x, bit 1 +y, bit 2 +z.
void BoxCornersCenterExtent(const AABB& box, Vector3f corners[8]);
// Corners in ring order: the four min-z corners (min,min), (max,min), (max,max), (min,max)
// in x and y, then the same four at max z.
void BoxCornersMinMax(const MinMaxAABB& box, Vector3f corners[8]);

// The box of `box` after the affine transform `matrix`: the transformed centre, and per row i
// extent'_i = |m(i,0) ex| + |m(i,1) ey| + |m(i,2) ez|. Tight for rotations and scales.
void TransformBoxAbs(const AABB& box, const Matrix4x4f& matrix, AABB& out);
// The bounds of the eight transformed corners; out may alias box.
void TransformBoxCorners(const AABB& box, const Matrix4x4f& matrix, AABB& out);
void TransformMinMaxBoxCorners(const MinMaxAABB& box, const Matrix4x4f& matrix, MinMaxAABB& out);

// a lies in b; touching faces count as inside.
bool BoxInsideBox(const AABB& a, const AABB& b);
// Touching boxes do not overlap.
bool BoxesOverlapStrict(const AABB& a, const AABB& b);
// Touching boxes overlap.
bool BoxesOverlapInclusive(const AABB& a, const AABB& b);
// Touching boxes overlap.
bool MinMaxBoxesOverlap(const MinMaxAABB& a, const MinMaxAABB& b);
// The common part of two overlapping boxes; false (out untouched) when they do not overlap.
bool MinMaxBoxOverlapRegion(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out);
