/*
 * Answers overlap, culling and hit queries with small functions that keep no state. The
 * box-against-plane tests all rest on the plane value of the box's furthest corner along the
 * normal, worked out one plane at a time, or four at a time on planes packed beforehand by
 * PackPlanesSoA. Box against sphere has separate routes for uniformly scaled, stretched and skewed
 * boxes. The ray and segment tests turn away near-parallel input, then solve for a parameter t
 * that counts in lengths of the direction given, not in world units.
 */
#include "Runtime/Geometry/Intersection.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Simd/Float4.h"
#include "Runtime/Math/Vector2.h"

#include <algorithm>
#include <cmath>

namespace
{
    const float kParallelEpsilon = 1e-6f;

    // Plane value of the corner furthest along the normal, each |n| * extent term picking the
    // better side of one axis; negative means the whole box is behind. For the box [-1, 1]^3 and
    // the plane x >= 1 it is -1 + 0 + 1 = 0, touching.
    float BoxPlaneReach(const AABB& box, const Plane& plane)
    {
        const Vector3f& n = plane.normal;
        const Vector3f& e = box.m_Extent;
        return plane.distance + Dot(n, box.m_Center) + std::fabs(n.x) * e.x + std::fabs(n.y) * e.y + std::fabs(n.z) * e.z;
    }

    float Lane(const Vector4f& v, int i) { return v.GetPtr()[i]; }

    // Axes are the matrix columns divided by their lengths (when > 0); lengths kept.
    void UnitAxes(const Matrix4x4f& m, Vector3f axes[3], float lengths[3])
    {
        const Vector3f columns[3] = { m.GetAxisX(), m.GetAxisY(), m.GetAxisZ() };
        for (int j = 0; j < 3; ++j)
        {
            lengths[j] = Magnitude(columns[j]);
            axes[j] = lengths[j] > 0.0f ? columns[j] / lengths[j] : columns[j];
        }
    }

    // Measures the gap along each face normal and keeps the largest. That is a lower bound on the
    // real distance, so a sphere off an edge or corner can count as overlapping while still apart.
    bool SkewedBoxSphereOverlap(const AABB& box, const Matrix4x4f& m, const Vector3f axes[3], const Vector3f& v, float radius)
    {
        // Face normals of a skewed box are the columns of the inverse transpose of its axes.
        Matrix4x4f basis;
        basis.SetBasis(axes[0], axes[1], axes[2]);
        Matrix4x4f inverse;
        Matrix4x4f::Invert_Affine(basis, inverse);
        inverse.Transpose();
        const Vector3f columns[3] = { m.GetAxisX(), m.GetAxisY(), m.GetAxisZ() };
        const Vector3f normalColumns[3] = { inverse.GetAxisX(), inverse.GetAxisY(), inverse.GetAxisZ() };
        float largest = 0.0f;
        for (int j = 0; j < 3; ++j)
        {
            const float length = Magnitude(normalColumns[j]);
            const Vector3f normal = length > 1e-5f ? normalColumns[j] / length : Vector3f::zero;
            // Takes the full matrix column, not the unit axis, because it carries the scale; the
            // other two columns lie in the face and add nothing. For columns (1, 0, 0) and (1, 1,
            // 0) the first normal is (1, -1, 0) / sqrt(2), the half width 0.707.
            const float half = box.m_Extent.GetPtr()[j] * Dot(columns[j], normal);
            const float s = std::max(std::fabs(Dot(v, normal)) - std::fabs(half), 0.0f);
            largest = std::max(largest, s);
        }
        return largest < radius;
    }
}

float TriangleAreaOf(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return 0.5f * Magnitude(Cross(b - a, c - a));
}

// Solves origin + t * direction = p0 + u * e1 + v * e2 by Cramer's rule; t is written on a hit and
// left alone on a miss.
bool RayTriangleHit(const Ray& ray, const Vector3f& p0, const Vector3f& p1, const Vector3f& p2, float& t)
{
    const Vector3f e1 = p1 - p0;
    const Vector3f e2 = p2 - p0;
    const Vector3f p = Cross(ray.direction, e2);
    const float det = Dot(e1, p);
    if (std::fabs(det) < kParallelEpsilon)
        return false;
    const Vector3f s = ray.origin - p0;
    const float u = Dot(s, p) / det;
    if (!(u >= 0.0f && u <= 1.0f))
        return false;
    const Vector3f q = Cross(s, e1);
    const float v = Dot(ray.direction, q) / det;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    const float hit = Dot(e2, q) / det;
    if (hit < 0.0f)
        return false;
    t = hit;
    return true;
}

bool RayTriangleHit(const Ray& ray, const Vector3f& p0, const Vector3f& p1, const Vector3f& p2)
{
    float t;
    return RayTriangleHit(ray, p0, p1, p2, t);
}

bool BoxSphereOverlap(const AABB& box, const Sphere& sphere)
{
    return sphere.radius * sphere.radius > BoxDistanceSqr(sphere.center, box);
}

bool TransformedBoxSphereOverlap(const AABB& box, const Matrix4x4f& matrix, int transformKind, const Sphere& sphere)
{
    const float radiusSqr = sphere.radius * sphere.radius;
    if (transformKind & 2)
    {
        const Vector3f v = sphere.center - matrix.MultiplyPoint3x4(box.m_Center);
        if (SqrMagnitude(v) < radiusSqr)
            return true;
        Vector3f axes[3];
        float lengths[3];
        UnitAxes(matrix, axes, lengths);
        // The per-axis distances further down may be summed as squares only while the axes are at
        // right angles, so a larger skew takes the face-normal route.
        const float skew = std::max(std::max(std::fabs(Dot(axes[0], axes[1])), std::fabs(Dot(axes[1], axes[2]))), std::fabs(Dot(axes[2], axes[0])));
        if (skew > 1e-4f)
            return SkewedBoxSphereOverlap(box, matrix, axes, v, sphere.radius);
        Vector3f outside;
        for (int j = 0; j < 3; ++j)
        {
            const float half = box.m_Extent.GetPtr()[j] * lengths[j];
            outside.GetPtr()[j] = std::max(std::fabs(Dot(v, axes[j])) - std::fabs(half), 0.0f);
        }
        return SqrMagnitude(outside) < radiusSqr;
    }

    const Vector3f col0 = matrix.GetAxisX();
    const float e = transformKind != 0 ? 1.0f / Magnitude(col0) : 1.0f;
    const Vector3f w = sphere.center - matrix.GetPosition();
    // Moves the sphere into box space. With columns of length s each dot product holds s^2 times
    // the local coordinate, hence e * e: at scale 2 an offset of 2.5 gives 5 * 0.25 = 1.25, and a
    // radius of 1 becomes 0.5.
    const Vector3f local = Vector3f(Dot(w, col0), Dot(w, matrix.GetAxisY()), Dot(w, matrix.GetAxisZ())) * (e * e);
    return BoxSphereOverlap(box, Sphere(local, e * sphere.radius));
}

bool BoxPlaneMaskVisible(const AABB& box, const Plane* planes, uint32_t mask)
{
    // Ends after the highest set bit, so planes needs no entries beyond it; mask 0 tests nothing
    // and returns true.
    for (int k = 0; k < 32 && (uint64_t(1) << k) <= mask; ++k)
    {
        if ((mask & (uint32_t(1) << k)) && BoxPlaneReach(box, planes[k]) < 0.0f)
            return false;
    }
    return true;
}

bool BoxPlanesVisible(const AABB& box, const Plane* planes, int count)
{
    for (int k = 0; k < count; ++k)
    {
        if (BoxPlaneReach(box, planes[k]) < 0.0f)
            return false;
    }
    return true;
}

int PackPlanesSoA(const Plane* planes, int count, PlanesSoA* out)
{
    const int padded = (count + 3) & ~3;
    for (int i = 0; i < padded; ++i)
    {
        // Repeating the last plane fills the spare lanes with a test already made, so padding
        // can't change an answer. Six planes take 8 lanes, the last three holding plane 5; out
        // needs padded / 4 groups.
        const Plane& plane = planes[std::min(i, count - 1)];
        PlanesSoA& group = out[i / 4];
        const int lane = i % 4;
        group.nx.GetPtr()[lane] = plane.normal.x;
        group.ny.GetPtr()[lane] = plane.normal.y;
        group.nz.GetPtr()[lane] = plane.normal.z;
        group.d.GetPtr()[lane] = plane.distance;
    }
    return padded;
}

bool BoxPlanesSoAVisible(const AABB& box, const PlanesSoA* planes, int paddedCount)
{
    // Four planes at a time, each lane summed in the same order as one plane alone, so the
    // answer is the same as testing the planes one by one.
    using namespace math4;
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    const float4 cx = Splat(c.x), cy = Splat(c.y), cz = Splat(c.z);
    const float4 ex = Splat(e.x), ey = Splat(e.y), ez = Splat(e.z);
    const float4 magnitudeBits = AsFloat(SplatInt(0x7FFFFFFF));
    // A paddedCount that is not a multiple of 4 loses its remainder: passing the raw 6 would test
    // one group only.
    for (int g = 0; g < paddedCount / 4; ++g)
    {
        const PlanesSoA& p = planes[g];
        const float4 nx = LoadUnaligned(p.nx.GetPtr()), ny = LoadUnaligned(p.ny.GetPtr()), nz = LoadUnaligned(p.nz.GetPtr());
        const float4 reach = LoadUnaligned(p.d.GetPtr()) + nx * cx + ny * cy + nz * cz + And(nx, magnitudeBits) * ex + And(ny, magnitudeBits) * ey
                             + And(nz, magnitudeBits) * ez;
        if (MoveMask(CompareLess(reach, Splat(0.0f))) != 0)
            return false;
    }
    return true;
}

bool SpherePlanesSoAVisible(const Sphere& sphere, const PlanesSoA* planes, int paddedCount)
{
    const Vector3f& c = sphere.center;
    for (int g = 0; g < paddedCount / 4; ++g)
    {
        const PlanesSoA& p = planes[g];
        for (int i = 0; i < 4; ++i)
        {
            const float distance = Lane(p.d, i) + Lane(p.nx, i) * c.x + Lane(p.ny, i) * c.y + Lane(p.nz, i) * c.z;
            // The plane value is held against the radius directly, which needs unit normals. At
            // exactly -radius the sphere stays visible.
            if (distance < -sphere.radius)
                return false;
        }
    }
    return true;
}

bool RayFacingPlaneHit(const Ray& ray, const Plane& plane, float& t)
{
    const float denom = Dot(plane.normal, ray.direction);
    if (denom > 0.0f || std::fabs(denom) <= kParallelEpsilon)
        return false;
    // t is written before its sign is checked, so after a false result it must not be used.
    t = (-Dot(plane.normal, ray.origin) - plane.distance) / denom;
    return t > 0.0f;
}

float RayNearestFacingPlane(const Ray& ray, const Plane* planes, int count, int& index)
{
    float nearest = -1.0f;
    index = -1;
    for (int i = 0; i < count; ++i)
    {
        float t;
        // index < 0 lets the first hit in, since no hit's t is below the starting -1; the strict
        // comparison keeps the earlier plane on a tie.
        if (RayFacingPlaneHit(ray, planes[i], t) && (index < 0 || t < nearest))
        {
            nearest = t;
            index = i;
        }
    }
    return nearest;
}

bool RayPlaneHit(const Ray& ray, const Plane& plane, float& t)
{
    const float denom = Dot(plane.normal, ray.direction);
    if (std::fabs(denom) <= kParallelEpsilon)
        return false;
    t = (-Dot(plane.normal, ray.origin) - plane.distance) / denom;
    return t > 0.0f;
}

bool SegmentPlaneHit(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& point)
{
    const Vector3f ab = b - a;
    // ab keeps its length, which makes t a fraction of the segment but also means that a very
    // short segment counts as parallel.
    const float denom = Dot(plane.normal, ab);
    if (std::fabs(denom) <= kParallelEpsilon)
        return false;
    const float t = (-Dot(plane.normal, a) - plane.distance) / denom;
    if (!(t >= 0.0f && t <= 1.0f))
        return false;
    point = a + ab * t;
    return true;
}

bool Segment2DLineHit(const Vector2f& a, const Vector2f& b, const Vector2f& c, const Vector2f& d, Vector2f& point)
{
    const Vector2f f = b - a;
    const float den = (d.y - c.y) * f.x - (d.x - c.x) * f.y;
    if (std::fabs(den) <= kParallelEpsilon)
        return false;
    const float t = ((c.x - a.x) * (d.y - c.y) - (d.x - c.x) * (c.y - a.y)) / den;
    if (!(t >= -1e-5f && t <= 1.00001f))
        return false;
    point = a + f * t;
    return true;
}

float DistanceBehindPlanes(const Vector3f& point, const Plane* planes, int count)
{
    float closest = 0.0f;
    bool behind = false;
    for (int i = 0; i < count; ++i)
    {
        const float e = planes[i].GetDistanceToPoint(point);
        // The behind flag lets the first negative distance in, as none could exceed the starting
        // 0. Distances of -3, -0.5 and 2 leave -0.5, returned as 0.5.
        if (e < 0.0f && (!behind || e > closest))
        {
            closest = e;
            behind = true;
        }
    }
    return behind ? -closest : 0.0f;
}
