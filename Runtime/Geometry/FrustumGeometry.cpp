#include "Runtime/Geometry/FrustumGeometry.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cmath>

namespace
{
    const float kCornerXY[4][2] = { { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } };

    Vector4f Multiply(const Matrix4x4f& m, const Vector3f& p)
    {
        Vector4f r;
        for (int row = 0; row < 4; ++row)
            r.GetPtr()[row] = m.Get(row, 0) * p.x + m.Get(row, 1) * p.y + m.Get(row, 2) * p.z + m.Get(row, 3);
        return r;
    }

    // The sphere with diameter a-b when it holds c and d.
    bool DiameterSphereHolds(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& d, Vector3f& center, float& radiusSqr)
    {
        const Vector3f mid = (a + b) * 0.5f;
        const float r2 = SqrMagnitude(a - mid);
        if (r2 >= SqrMagnitude(c - mid) && r2 >= SqrMagnitude(d - mid))
        {
            center = mid;
            radiusSqr = r2;
            return true;
        }
        return false;
    }

    float Determinant(const float rows[4][4])
    {
        Matrix4x4f m;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                m.Get(row, column) = rows[row][column];
        return m.GetDeterminant();
    }

    // Sutherland-Hodgman against value >= 0, interpolating all four components.
    template<typename Value>
    int ClipHomogeneous(const Vector4f* in, int count, Vector4f* out, Value value)
    {
        int written = 0;
        for (int i = 0; i < count; ++i)
        {
            const Vector4f& a = in[i];
            const Vector4f& b = in[(i + 1) % count];
            const float va = value(a), vb = value(b);
            if (va >= 0.0f)
                out[written++] = a;
            if (va * vb < 0.0f)
            {
                const float t = va / (va - vb);
                out[written++] = a + (b - a) * t;
            }
        }
        return written;
    }

    const int kMaxPolygonVertices = 64;

    // The slab test of the ray v - L t (t >= 0) against the box; false when it misses.
    bool RayExitPoint(const Vector3f& v, const Vector3f& lightDirection, const MinMaxAABB& box, Vector3f& exit)
    {
        float tMin = 0.0f, tMax = 1e30f;
        for (int axis = 2; axis >= 0; --axis)
        {
            const float origin = v.GetPtr()[axis];
            const float direction = -lightDirection.GetPtr()[axis];
            const float lo = box.m_Min.GetPtr()[axis], hi = box.m_Max.GetPtr()[axis];
            if (std::fabs(direction) <= 1e-10f)
            {
                if (origin < lo || origin > hi)
                    return false;
                continue;
            }
            float t0 = (lo - origin) / direction, t1 = (hi - origin) / direction;
            if (t0 > t1)
                std::swap(t0, t1);
            tMin = std::max(tMin, t0);
            tMax = std::min(tMax, t1);
            if (tMin > tMax)
                return false;
        }
        if (tMax >= 0.0f)
            exit = v - lightDirection * tMax;
        else if (tMin >= 0.0f)
            exit = v - lightDirection * tMin;
        else
            return false;
        return true;
    }
}

void FrustumCornersFromInverse(const Matrix4x4f& inverseViewProjection, Vector3f corners[8])
{
    for (int i = 0; i < 8; ++i)
    {
        const float z = i < 4 ? -1.0f : 1.0f;
        const Vector4f p = Multiply(inverseViewProjection, Vector3f(kCornerXY[i % 4][0], kCornerXY[i % 4][1], z));
        corners[i] = std::fabs(p.w) <= 1e-7f ? Vector3f::zero : Vector3f(p.x / p.w, p.y / p.w, p.z / p.w);
    }
}

void FrustumSlice(const Vector3f corners[8], float nearFraction, float farFraction, Vector3f out[8])
{
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f nearCorner = corners[i], farCorner = corners[i + 4];
        out[i] = nearCorner * (1.0f - nearFraction) + farCorner * nearFraction;
        out[i + 4] = nearCorner * (1.0f - farFraction) + farCorner * farFraction;
    }
}

void FrustumBoundingSphere(const Vector3f corners[8], Vector3f& center, float& radius)
{
    const Vector3f& c0 = corners[0];
    const Vector3f& c3 = corners[3];
    const Vector3f& c5 = corners[5];
    const Vector3f& c7 = corners[7];
    float radiusSqr;
    if (DiameterSphereHolds(c5, c7, c0, c3, center, radiusSqr) || DiameterSphereHolds(c0, c3, c5, c7, center, radiusSqr))
    {
        radius = std::sqrt(radiusSqr);
        return;
    }
    const Vector3f points[4] = { c0, c3, c5, c7 };
    SphereThroughFourPoints(points, center, radius);
}

void SphereThroughFourPoints(const Vector3f points[4], Vector3f& center, float& radius)
{
    float a[4][4], dx[4][4], dy[4][4], dz[4][4], c[4][4];
    for (int i = 0; i < 4; ++i)
    {
        const float x = points[i].x, y = points[i].y, z = points[i].z;
        const float s = x * x + y * y + z * z;
        const float rowA[4] = { x, y, z, 1 }, rowX[4] = { s, y, z, 1 }, rowY[4] = { x, s, z, 1 }, rowZ[4] = { x, y, s, 1 }, rowC[4] = { s, x, y, z };
        std::copy(rowA, rowA + 4, a[i]);
        std::copy(rowX, rowX + 4, dx[i]);
        std::copy(rowY, rowY + 4, dy[i]);
        std::copy(rowZ, rowZ + 4, dz[i]);
        std::copy(rowC, rowC + 4, c[i]);
    }
    const double detA = Determinant(a);
    center = Vector3f(float(Determinant(dx) * 0.5f / detA), float(Determinant(dy) * 0.5f / detA), float(Determinant(dz) * 0.5f / detA));
    radius = std::sqrt(SqrMagnitude(center) - float(Determinant(c) / detA));
}

void SpotPyramidPoints(const Matrix4x4f& lightToWorld, float distance, float divisor, Vector3f out[5])
{
    const Vector3f apex = lightToWorld.GetPosition();
    const float half = distance / divisor;
    out[0] = apex;
    for (int i = 0; i < 4; ++i)
        out[i + 1] = apex + lightToWorld.GetAxisX() * (kCornerXY[i][0] * half) + lightToWorld.GetAxisY() * (kCornerXY[i][1] * half) + lightToWorld.GetAxisZ() * distance;
}

void ProjectedPolygonsBounds(const Vector3f* points, const uint8_t* counts, int polygonCount, const Matrix4x4f& worldToClip, MinMaxAABB& out)
{
    Vector3f min = Vector3f::infinity, max = -Vector3f::infinity;
    // Each clip at most doubles a polygon.
    Vector4f clip[kMaxPolygonVertices], front[2 * kMaxPolygonVertices], visible[4 * kMaxPolygonVertices];
    for (int p = 0; p < polygonCount; ++p)
    {
        const int count = counts[p];
        if (count > kMaxPolygonVertices)
        {
            TRELM_ASSERT_MSG(false, "ProjectedPolygonsBounds: a polygon has more than 64 vertices; it is skipped");
            points += count;
            continue;
        }
        for (int i = 0; i < count; ++i)
            clip[i] = Multiply(worldToClip, points[i]);
        points += count;
        const int inFront = ClipHomogeneous(clip, count, front, [](const Vector4f& v) { return v.w; });
        const int kept = ClipHomogeneous(front, inFront, visible, [](const Vector4f& v) { return v.z + v.w; });
        for (int i = 0; i < kept; ++i)
        {
            const Vector4f& v = visible[i];
            const Vector3f ndc(v.x / v.w, v.y / v.w, v.z / v.w);
            min = Vector3f(std::min(min.x, ndc.x), std::min(min.y, ndc.y), std::min(min.z, ndc.z));
            max = Vector3f(std::max(max.x, ndc.x), std::max(max.y, ndc.y), std::max(max.z, ndc.z));
        }
    }
    if (min.x > 1 || min.y > 1 || min.z > 1 || max.x < -1 || max.y < -1 || max.z < -1)
    {
        min = Vector3f::infinity;
        max = -Vector3f::infinity;
    }
    out.m_Min = Vector3f(std::max(min.x, -1.0f), std::max(min.y, -1.0f), std::max(min.z, -1.0f));
    out.m_Max = Vector3f(std::min(max.x, 1.0f), std::min(max.y, 1.0f), std::min(max.z, 1.0f));
}

bool ClipPolygonByPlane(int count, const Vector3f* polygon, const Plane& plane, int& outCount, Vector3f* out, int& capCount, Vector3f* capPoints)
{
    outCount = 0;
    if (count <= 2)
        return false;
    for (int i = 0; i < count; ++i)
    {
        const Vector3f& a = polygon[i];
        const Vector3f& b = polygon[(i + 1) % count];
        const bool aOutside = plane.GetDistanceToPoint(a) < 0.0f;
        const bool bOutside = plane.GetDistanceToPoint(b) < 0.0f;
        if (aOutside != bOutside)
        {
            Vector3f hit;
            if (SegmentPlaneHit(a, b, plane, hit))
            {
                out[outCount++] = hit;
                capPoints[capCount++] = hit;
            }
        }
        if (!bOutside)
            out[outCount++] = b;
    }
    return outCount > 0;
}

void ShadowCasterPoints(const Vector3f corners[8], const Vector3f& lightDirection, const MinMaxAABB& sceneBounds, dynamic_array<Vector3f>& out)
{
    typedef dynamic_array<Vector3f> Polygon;
    const int faces[6][4] = { { 0, 1, 2, 3 }, { 7, 6, 5, 4 }, { 0, 3, 7, 4 }, { 1, 5, 6, 2 }, { 4, 5, 1, 0 }, { 6, 7, 3, 2 } };
    dynamic_array<Polygon> polygons(kMemGeometry);
    for (const int* face : faces)
    {
        Polygon& polygon = polygons.emplace_back(kMemGeometry);
        for (int k = 0; k < 4; ++k)
            polygon.push_back(corners[face[k]]);
    }

    const Vector3f& lo = sceneBounds.m_Min;
    const Vector3f& hi = sceneBounds.m_Max;
    const Plane planes[6] = {
        Plane(Vector3f(0, 1, 0), -lo.y), Plane(Vector3f(0, -1, 0), hi.y),
        Plane(Vector3f(1, 0, 0), -lo.x), Plane(Vector3f(-1, 0, 0), hi.x),
        Plane(Vector3f(0, 0, 1), -lo.z), Plane(Vector3f(0, 0, -1), hi.z),
    };
    size_t produced = 0;
    for (int p = 0; p < 6; ++p)
    {
        size_t total = 0;
        for (const Polygon& polygon : polygons)
            total += polygon.size();
        dynamic_array<Polygon> clipped(kMemGeometry);
        Polygon caps(kMemGeometry);
        caps.resize_uninitialized(2 * total);
        int capCount = 0;
        for (const Polygon& polygon : polygons)
        {
            Polygon result(kMemGeometry);
            result.resize_uninitialized(2 * polygon.size());
            int resultCount = 0;
            if (ClipPolygonByPlane(int(polygon.size()), polygon.data(), planes[p], resultCount, result.data(), capCount, caps.data()))
            {
                result.resize_uninitialized(size_t(resultCount));
                produced += result.size();
                clipped.push_back(std::move(result));
            }
        }
        // The cut through the volume closes it again; the last plane's cut is never used.
        if (p < 5 && capCount > 0)
        {
            caps.resize_uninitialized(size_t(capCount));
            produced += caps.size();
            clipped.push_back(std::move(caps));
        }
        polygons = std::move(clipped);
    }
    if (polygons.empty())
        return;

    out.reserve(out.size() + 2 * produced);
    for (const Polygon& polygon : polygons)
    {
        for (const Vector3f& v : polygon)
        {
            out.push_back(v);
            Vector3f exit;
            if (RayExitPoint(v, lightDirection, sceneBounds, exit))
                out.push_back(exit);
        }
    }
}

bool SphereContainsEndDiscs(const EndDiscs& discs, const Vector3f& center, float sphereRadius)
{
    const float r2 = sphereRadius * sphereRadius;
    const float a2 = discs.radius * discs.radius;
    return r2 > a2 + SqrMagnitude(center - discs.p1) && r2 > a2 + SqrMagnitude(center - discs.p2);
}
