#include "Runtime/Geometry/AABB.h"

#include "Runtime/Math/Matrix4x4.h"

#include <algorithm>
#include <cmath>

namespace
{
    float RowExtent(const Matrix4x4f& m, int row, const Vector3f& e)
    {
        return std::fabs(m.Get(row, 0) * e.x) + std::fabs(m.Get(row, 1) * e.y) + std::fabs(m.Get(row, 2) * e.z);
    }

    Vector3f Min(const Vector3f& a, const Vector3f& b) { return Vector3f(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)); }
    Vector3f Max(const Vector3f& a, const Vector3f& b) { return Vector3f(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)); }

    void BoundsOfTransformed(const Vector3f corners[8], const Matrix4x4f& matrix, Vector3f& min, Vector3f& max)
    {
        min = Vector3f::infinity;
        max = -Vector3f::infinity;
        for (int i = 0; i < 8; ++i)
        {
            const Vector3f p = matrix.MultiplyPoint3x4(corners[i]);
            min = Min(min, p);
            max = Max(max, p);
        }
    }

    float OutsideAlong(float d, float extent)
    {
        return std::max(std::fabs(d) - extent, 0.0f);
    }
}

float BoxDistanceSqr(const Vector3f& point, const AABB& box)
{
    const Vector3f d = point - box.m_Center;
    const float x = OutsideAlong(d.x, box.m_Extent.x);
    const float y = OutsideAlong(d.y, box.m_Extent.y);
    const float z = OutsideAlong(d.z, box.m_Extent.z);
    return x * x + y * y + z * z;
}

void BoxCornersCenterExtent(const AABB& box, Vector3f corners[8])
{
    const Vector3f min = box.GetMin();
    const Vector3f max = box.GetMax();
    for (int i = 0; i < 8; ++i)
        corners[i] = Vector3f(i & 1 ? max.x : min.x, i & 2 ? max.y : min.y, i & 4 ? max.z : min.z);
}

void BoxCornersMinMax(const MinMaxAABB& box, Vector3f corners[8])
{
    const Vector3f& a = box.m_Min;
    const Vector3f& b = box.m_Max;
    corners[0] = Vector3f(a.x, a.y, a.z);
    corners[1] = Vector3f(b.x, a.y, a.z);
    corners[2] = Vector3f(b.x, b.y, a.z);
    corners[3] = Vector3f(a.x, b.y, a.z);
    corners[4] = Vector3f(a.x, a.y, b.z);
    corners[5] = Vector3f(b.x, a.y, b.z);
    corners[6] = Vector3f(b.x, b.y, b.z);
    corners[7] = Vector3f(a.x, b.y, b.z);
}

void TransformBoxAbs(const AABB& box, const Matrix4x4f& matrix, AABB& out)
{
    const Vector3f& e = box.m_Extent;
    const Vector3f extent(RowExtent(matrix, 0, e), RowExtent(matrix, 1, e), RowExtent(matrix, 2, e));
    out.m_Center = matrix.MultiplyPoint3x4(box.m_Center);
    out.m_Extent = extent;
}

void TransformBoxCorners(const AABB& box, const Matrix4x4f& matrix, AABB& out)
{
    Vector3f corners[8];
    BoxCornersCenterExtent(box, corners);
    Vector3f min, max;
    BoundsOfTransformed(corners, matrix, min, max);
    out.m_Center = (min + max) * 0.5f;
    out.m_Extent = (max - min) * 0.5f;
}

void TransformMinMaxBoxCorners(const MinMaxAABB& box, const Matrix4x4f& matrix, MinMaxAABB& out)
{
    Vector3f corners[8];
    BoxCornersMinMax(box, corners);
    BoundsOfTransformed(corners, matrix, out.m_Min, out.m_Max);
}

bool BoxInsideBox(const AABB& a, const AABB& b)
{
    const Vector3f aMin = a.GetMin(), aMax = a.GetMax(), bMin = b.GetMin(), bMax = b.GetMax();
    return aMin.x >= bMin.x && aMin.y >= bMin.y && aMin.z >= bMin.z
        && aMax.x <= bMax.x && aMax.y <= bMax.y && aMax.z <= bMax.z;
}

bool BoxesOverlapStrict(const AABB& a, const AABB& b)
{
    const Vector3f d = b.m_Center - a.m_Center;
    const Vector3f reach = a.m_Extent + b.m_Extent;
    return std::fabs(d.x) < reach.x && std::fabs(d.y) < reach.y && std::fabs(d.z) < reach.z;
}

bool BoxesOverlapInclusive(const AABB& a, const AABB& b)
{
    const Vector3f d = b.m_Center - a.m_Center;
    const Vector3f reach = a.m_Extent + b.m_Extent;
    return std::fabs(d.x) <= reach.x && std::fabs(d.y) <= reach.y && std::fabs(d.z) <= reach.z;
}

bool MinMaxBoxesOverlap(const MinMaxAABB& a, const MinMaxAABB& b)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        if (a.m_Min.GetPtr()[axis] > b.m_Max.GetPtr()[axis] || a.m_Max.GetPtr()[axis] < b.m_Min.GetPtr()[axis])
            return false;
    }
    return true;
}

bool MinMaxBoxOverlapRegion(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out)
{
    if (!MinMaxBoxesOverlap(a, b))
        return false;
    out = MinMaxAABB(Max(a.m_Min, b.m_Min), Min(a.m_Max, b.m_Max));
    return true;
}
