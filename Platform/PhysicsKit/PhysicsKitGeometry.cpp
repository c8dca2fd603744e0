// Exact ray casts and overlaps of spheres, boxes and capsules, in double precision.
#include "Platform/PhysicsKit/PhysicsKitInternal.h"
#include "Platform/PhysicsKit/PhysicsKitMeshGeometry.h"

#include <algorithm>
#include <limits>

namespace PhysicsKit
{
namespace
{
// Closest point parameter on segment [a, b] to p.
double SegmentParameter(const DVec3& a, const DVec3& b, const DVec3& p)
{
    DVec3 ab = b - a;
    double length2 = Dot(ab, ab);
    // A capsule may have a half height of 0, which makes both ends equal; returning 0 avoids
    // dividing 0 by 0.
    if (length2 <= 0)
        return 0;
    // For a = (0,0,0), b = (4,0,0) and p = (1,3,0) this is 4 / 16 = 0.25. With p.x = 6 it would be
    // 1.5, clamped to 1, the end b.
    return std::clamp(Dot(p - a, ab) / length2, 0.0, 1.0);
}

double SegmentPointDistance2(const DVec3& a, const DVec3& b, const DVec3& p)
{
    DVec3 closest = a + (b - a) * SegmentParameter(a, b, p);
    DVec3 d = p - closest;
    return Dot(d, d);
}

// Squared distance between segments [p1, q1] and [p2, q2] (closest points of both).
double SegmentSegmentDistance2(const DVec3& p1, const DVec3& q1, const DVec3& p2, const DVec3& q2)
{
    // s runs along the first segment and t along the second; a and e are their squared lengths,
    // and either may be 0 for a segment shrunk to a point.
    DVec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    double a = Dot(d1, d1), e = Dot(d2, d2), f = Dot(d2, r);
    double s = 0, t = 0;
    if (a <= 0 && e <= 0)
        return Dot(r, r);
    if (a <= 0)
        t = std::clamp(f / e, 0.0, 1.0);
    else
    {
        double c = Dot(d1, r);
        if (e <= 0)
            s = std::clamp(-c / a, 0.0, 1.0);
        else
        {
            double b = Dot(d1, d2), denominator = a * e - b * b;
            // The denominator is zero for parallel segments, where no single s is best; s = 0 is
            // taken and t follows from it.
            s = denominator > 0 ? std::clamp((b * f - c * e) / denominator, 0.0, 1.0) : 0.0;
            // The best t for that s, not yet limited. If it leaves [0, 1], t is fixed at that end
            // and s is solved again, because the earlier s belonged to a point off the segment.
            t = (b * s + f) / e;
            if (t < 0)
            {
                t = 0;
                s = std::clamp(-c / a, 0.0, 1.0);
            }
            else if (t > 1)
            {
                t = 1;
                s = std::clamp((b - c) / a, 0.0, 1.0);
            }
        }
    }
    // Example: (0,0,0)-(2,0,0) against (3,1,0)-(3,5,0) gives s = 1.5, clamped to 1, then t = -4 /
    // 16, set to 0, and s again 1. The difference is (-1,-1,0), so the squared distance is 2.
    DVec3 d = (p1 + d1 * s) - (p2 + d2 * t);
    return Dot(d, d);
}

DVec3 HalfExtents(const Geometry& box)
{
    return ToD(box.halfExtents);
}

// Squared distance from a world point to a box.
double BoxPointDistance2(const DVec3& half, const DPose& pose, const DVec3& world)
{
    DVec3 local = pose.ToLocal(world);
    double sum = 0;
    for (int axis = 0; axis < 3; ++axis)
    {
        double value = Get(local, axis), h = Get(half, axis);
        // Only the part beyond the half extent counts on each axis. With half extents (1,1,1) and
        // local point (3,0,-2) the excesses are 2, 0 and 1, giving 5. Inside or on the surface the
        // sum is exactly 0, which OriginInside relies on.
        double excess = std::max(std::abs(value) - h, 0.0);
        sum += excess * excess;
    }
    return sum;
}

void CapsuleSegment(const Geometry& capsule, const DPose& pose, DVec3& a, DVec3& b)
{
    // A capsule lies along its local x axis, and halfHeight reaches only to the centres of the end
    // spheres: radius 0.5 with halfHeight 1 extends to 1.5 each way.
    DVec3 along = pose.axis[0] * double(capsule.halfHeight);
    a = pose.p - along;
    b = pose.p + along;
}

// First entry of the ray into a sphere whose centre is not around the origin; false if none.
bool RaySphereEntry(const DVec3& origin, const DVec3& direction, const DVec3& centre, double radius, double& t)
{
    DVec3 oc = origin - centre;
    // The quadratic is a t² + 2 b t + c, with b as half the usual coefficient, hence no factors 2
    // or 4 below. From (-5,0,0) along +x to a unit sphere at the origin, b = -5, c = 24, the
    // discriminant is 1 and t = 5 - 1 = 4.
    double a = Dot(direction, direction), b = Dot(oc, direction), c = Dot(oc, oc) - radius * radius;
    double discriminant = b * b - a * c;
    // A discriminant of exactly 0 is a tangent ray and counts as a hit.
    if (discriminant < 0 || a <= 0)
        return false;
    t = (-b - std::sqrt(discriminant)) / a;
    // Only the nearer root is considered. It is negative when the sphere lies behind or the origin
    // is inside, and RayGeometry deals with the inside case beforehand.
    return t >= 0;
}

bool RayBox(const DVec3& worldOrigin, const DVec3& worldDirection, double maxDistance, const DVec3& half,
    const DPose& pose, DRayHit& hit)
{
    // In the box's own frame the faces are axis-aligned slabs. The ray is inside the box between
    // the latest slab entry (near) and the earliest slab exit (far).
    DVec3 o = pose.ToLocal(worldOrigin), d = pose.RotateToLocal(worldDirection);
    double near = -std::numeric_limits<double>::infinity(), far = std::numeric_limits<double>::infinity();
    int nearAxis = -1;
    for (int axis = 0; axis < 3; ++axis)
    {
        double oa = Get(o, axis), da = Get(d, axis), h = Get(half, axis);
        // A ray parallel to this slab never crosses its planes. It either stays within it, faces
        // included, or misses the box; dividing would give infinities or NaN.
        if (da == 0)
        {
            if (oa < -h || oa > h)
                return false;
            continue;
        }
        double t0 = (-h - oa) / da, t1 = (h - oa) / da;
        // Moving in the negative direction meets the upper plane first, so the two are put in
        // order.
        if (t0 > t1)
            std::swap(t0, t1);
        // Strictly greater, so a ray through an edge or corner keeps the first axis that reached
        // this value, x before y before z, and the normal is well defined.
        if (t0 > near)
        {
            near = t0;
            nearAxis = axis;
        }
        far = std::min(far, t1);
    }
    // near > far means that one slab is left before another is entered; far < 0 means that the box
    // is behind.
    if (near > far || far < 0 || nearAxis < 0)
        return false;
    if (near <= 0)
        return false; // the origin is inside: answered by the caller's inside test
    if (near > maxDistance)
        return false;
    hit.distance = near;
    double local[3] = {o.x + d.x * near, o.y + d.y * near, o.z + d.z * near};
    double h = Get(half, nearAxis);
    // The normal faces the incoming ray: moving towards +z it enters through the lower face, whose
    // normal is -z.
    double sign = Get(d, nearAxis) > 0 ? -1.0 : 1.0;
    local[nearAxis] = sign * h; // exactly on the face it entered
    DVec3 normal;
    (nearAxis == 0 ? normal.x : nearAxis == 1 ? normal.y : normal.z) = sign;
    hit.position = pose.ToWorld({local[0], local[1], local[2]});
    hit.normal = pose.RotateToWorld(normal);
    return true;
}

bool RayCapsule(const DVec3& worldOrigin, const DVec3& worldDirection, double maxDistance, const Geometry& capsule,
    const DPose& pose, DRayHit& hit)
{
    DVec3 o = pose.ToLocal(worldOrigin), d = pose.RotateToLocal(worldDirection);
    double r = capsule.radius, hh = capsule.halfHeight;
    double best = std::numeric_limits<double>::infinity();
    DVec3 bestNormal;
    // The side is a cylinder around local x, so only y and z enter its quadratic. A ray along the
    // axis gives a = 0 and can enter only through an end sphere.
    double a = d.y * d.y + d.z * d.z;
    if (a > 0)
    {
        double b = o.y * d.y + o.z * d.z, c = o.y * o.y + o.z * o.z - r * r;
        double discriminant = b * b - a * c;
        if (discriminant >= 0)
        {
            double t = (-b - std::sqrt(discriminant)) / a;
            double x = o.x + d.x * t;
            // The quadratic describes an endless cylinder; the x test keeps only entries on the
            // straight part between the sphere centres.
            if (t >= 0 && x >= -hh && x <= hh)
            {
                best = t;
                // The offset from the axis has length r at the surface, so dividing by r makes it
                // a unit normal.
                bestNormal = DVec3{0, o.y + d.y * t, o.z + d.z * t} * (1.0 / r);
            }
        }
    }
    // The capsule is the union of the side and the end spheres: its entry is the earliest entry.
    for (double end : {-hh, hh})
    {
        DVec3 centre{end, 0, 0};
        double t;
        // RaySphereEntry sets t only on some paths, so t is read only after it has returned true.
        if (RaySphereEntry(o, d, centre, r, t) && t < best)
        {
            best = t;
            bestNormal = ((o + d * t) - centre) * (1.0 / r);
        }
    }
    if (!(best <= maxDistance))
        return false;
    hit.distance = best;
    hit.position = pose.ToWorld(o + d * best);
    hit.normal = pose.RotateToWorld(bestNormal);
    return true;
}

// Tells whether a ray starts in the solid. The surface counts as inside, so such a ray hits at
// distance 0 instead of looking for an entry.
bool OriginInside(const DVec3& origin, const Geometry& geometry, const DPose& pose)
{
    switch (geometry.type)
    {
    case GeometryType::kSphere:
    {
        DVec3 d = origin - pose.p;
        return Dot(d, d) <= double(geometry.radius) * geometry.radius;
    }
    case GeometryType::kBox:
        return BoxPointDistance2(HalfExtents(geometry), pose, origin) <= 0;
    case GeometryType::kCapsule:
    {
        DVec3 a, b;
        CapsuleSegment(geometry, pose, a, b);
        return SegmentPointDistance2(a, b, origin) <= double(geometry.radius) * geometry.radius;
    }
    case GeometryType::kConvexMesh:
        return OriginInsideHull(origin, geometry, pose);
    case GeometryType::kTriangleMesh:
        // A triangle mesh is treated as a surface with no interior.
        return false;
    case GeometryType::kInvalid:
        break;
    }
    return false;
}

// Point-to-box distance is convex along a segment: a golden-section search finds its minimum.
double SegmentBoxDistance2(const DVec3& a, const DVec3& b, const DVec3& half, const DPose& pose)
{
    // The inverse golden ratio: its square equals 1 minus itself, so after each cut one of the two
    // inner probes lands on a place already measured and only one new evaluation is needed.
    const double ratio = 0.6180339887498949;
    double lo = 0, hi = 1;
    auto at = [&](double t) { return BoxPointDistance2(half, pose, a + (b - a) * t); };
    // The inner probes never land on the ends themselves, where the minimum often lies, so both
    // ends are measured first.
    double best = std::min(at(0), at(1));
    double x1 = hi - ratio * (hi - lo), x2 = lo + ratio * (hi - lo);
    double f1 = at(x1), f2 = at(x2);
    // Each step keeps 0.618 of the interval, and 80 steps leave about 2e-17 of it, finer than a
    // double resolves near 1. Reaching distance 0 ends the search early, since nothing can be
    // lower.
    for (int i = 0; i < 80 && best > 0; ++i)
    {
        // The function is convex, so the minimum can't lie beyond the higher probe. On a tie it
        // lies between the two, and dropping the part below x1 loses nothing.
        if (f1 < f2)
        {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - ratio * (hi - lo);
            f1 = at(x1);
        }
        else
        {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + ratio * (hi - lo);
            f2 = at(x2);
        }
        best = std::min(best, std::min(f1, f2));
    }
    return best;
}

// Separating axes of two boxes: the 3 + 3 face normals and the 9 edge cross products.
bool BoxesOverlap(const DVec3& halfA, const DPose& a, const DVec3& halfB, const DPose& b)
{
    DVec3 axes[15];
    int count = 0;
    for (int i = 0; i < 3; ++i)
    {
        axes[count++] = a.axis[i];
        axes[count++] = b.axis[i];
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            axes[count++] = Cross(a.axis[i], b.axis[j]);
    DVec3 between = b.p - a.p;
    for (const DVec3& axis : axes)
    {
        // The cross product of almost parallel edges is mostly rounding noise, and projecting on
        // it could show a gap that isn't there. The limit is on the squared length, so it means a
        // length of 1e-12.
        if (Dot(axis, axis) < 1e-24)
            continue; // parallel edges: the face axes decide
        double radiusA = 0, radiusB = 0;
        for (int i = 0; i < 3; ++i)
        {
            // The axes aren't normalised. Both sides of the comparison scale with the axis length,
            // so the outcome is the same.
            radiusA += Get(halfA, i) * std::abs(Dot(a.axis[i], axis));
            radiusB += Get(halfB, i) * std::abs(Dot(b.axis[i], axis));
        }
        // Strictly greater, so touching boxes overlap: with half extents of 0.5 and centres 1
        // apart, 1 > 0.5 + 0.5 is false.
        if (std::abs(Dot(between, axis)) > radiusA + radiusB)
            return false;
    }
    return true;
}
}

// Like the other factories, sets the type and the fields that belong to it and checks nothing; bad
// sizes or a null mesh are found by IsValid when the geometry is used.
Geometry Geometry::Box(Vec3 halfExtents)
{
    Geometry g;
    g.type = GeometryType::kBox;
    g.halfExtents = halfExtents;
    return g;
}

Geometry Geometry::Sphere(float radius)
{
    Geometry g;
    g.type = GeometryType::kSphere;
    g.radius = radius;
    return g;
}

Geometry Geometry::Capsule(float radius, float halfHeight)
{
    Geometry g;
    g.type = GeometryType::kCapsule;
    g.radius = radius;
    g.halfHeight = halfHeight;
    return g;
}

Geometry Geometry::Convex(ConvexMesh* mesh, Vec3 scale)
{
    Geometry g;
    g.type = GeometryType::kConvexMesh;
    g.convexMesh = mesh;
    g.scale = scale;
    return g;
}

Geometry Geometry::Triangles(TriangleMesh* mesh, Vec3 scale)
{
    Geometry g;
    g.type = GeometryType::kTriangleMesh;
    g.triangleMesh = mesh;
    g.scale = scale;
    return g;
}

bool IsValid(const Geometry& g)
{
    auto positive = [](float v) { return std::isfinite(v) && v > 0; };
    switch (g.type)
    {
    case GeometryType::kBox:
        return positive(g.halfExtents.x) && positive(g.halfExtents.y) && positive(g.halfExtents.z);
    case GeometryType::kSphere:
        return positive(g.radius);
    case GeometryType::kCapsule:
        // A half height of 0 is allowed and makes the capsule a sphere.
        return positive(g.radius) && std::isfinite(g.halfHeight) && g.halfHeight >= 0;
    case GeometryType::kConvexMesh:
    case GeometryType::kTriangleMesh:
    {
        // Negative scales pass, as they only mirror the mesh; zero would flatten it.
        auto axis = [](float v) { return std::isfinite(v) && v != 0; };
        const bool mesh = g.type == GeometryType::kConvexMesh ? g.convexMesh != nullptr : g.triangleMesh != nullptr;
        return mesh && axis(g.scale.x) && axis(g.scale.y) && axis(g.scale.z);
    }
    case GeometryType::kInvalid:
        break;
    }
    return false;
}

bool IsValid(const Transform& pose)
{
    const Quat& q = pose.q;
    if (!IsFinite(pose.p) || !std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
        return false;
    double length2 = double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w;
    // The limit is on the squared length, so the length itself may be off by about 0.001: 1.0009
    // passes, 1.002 (squared 1.004) doesn't. ToDPose removes what error remains.
    return std::abs(length2 - 1) < 2e-3;
}

DPose ToDPose(const Transform& pose)
{
    double x = pose.q.x, y = pose.q.y, z = pose.q.z, w = pose.q.w;
    double length = std::sqrt(x * x + y * y + z * z + w * w);
    DPose result;
    result.p = ToD(pose.p);
    if (!(length > 0))
        return result;
    x /= length, y /= length, z /= length, w /= length;
    // axis[i] is the world direction of local axis i. For 90 degrees about Z, z and w are both
    // about 0.7071, and axis[0] becomes (0,1,0) and axis[1] (-1,0,0).
    result.axis[0] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)};
    result.axis[1] = {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)};
    result.axis[2] = {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)};
    return result;
}

// Places b, given in a's frame, in the world, so the order of the arguments matters.
DPose Compose(const DPose& a, const DPose& b)
{
    DPose result;
    for (int i = 0; i < 3; ++i)
        result.axis[i] = a.RotateToWorld(b.axis[i]);
    result.p = a.ToWorld(b.p);
    return result;
}

DBounds ConservativeBounds(const Geometry& g, const DPose& pose)
{
    DVec3 extent, centre = pose.p;
    switch (g.type)
    {
    case GeometryType::kBox:
        for (int i = 0; i < 3; ++i)
        {
            double e = 0;
            // Each box axis adds its reach along world axis i. A box with half extents 1 turned 45
            // degrees about Z reaches 0.7071 + 0.7071 = 1.414 in x.
            for (int j = 0; j < 3; ++j)
                e += std::abs(Get(pose.axis[j], i)) * Get(HalfExtents(g), j);
            (i == 0 ? extent.x : i == 1 ? extent.y : extent.z) = e;
        }
        break;
    case GeometryType::kSphere:
        extent = {g.radius, g.radius, g.radius};
        break;
    case GeometryType::kCapsule:
        extent = {std::abs(pose.axis[0].x) * g.halfHeight + g.radius, std::abs(pose.axis[0].y) * g.halfHeight + g.radius,
            std::abs(pose.axis[0].z) * g.halfHeight + g.radius};
        break;
    case GeometryType::kConvexMesh:
    case GeometryType::kTriangleMesh:
    {
        const DBounds mesh = MeshBounds(g, pose);
        // A mesh need not be centred on its pose, so the centre is taken from its bounds and not
        // from pose.p.
        centre = (mesh.minimum + mesh.maximum) * 0.5;
        extent = (mesh.maximum - mesh.minimum) * 0.5;
        break;
    }
    case GeometryType::kInvalid:
        break;
    }
    // Widens each side a little so that rounding can't shave off a touching shape: by a billionth
    // of the coordinate's size (about 1e-6 for centre 1000, extent 1), with a tiny constant for
    // values near 0.
    auto grow = [](double c, double e) { return e + (std::abs(c) + e) * 1e-9 + 1e-30; };
    DVec3 grown{grow(centre.x, extent.x), grow(centre.y, extent.y), grow(centre.z, extent.z)};
    return {centre - grown, centre + grown};
}

bool RayHitsBounds(const DVec3& origin, const DVec3& direction, double maxDistance, const DBounds& bounds)
{
    // Starting at 0 instead of minus infinity excludes boxes behind the origin, and a ray that
    // starts inside a box still passes.
    double near = 0, far = maxDistance;
    for (int axis = 0; axis < 3; ++axis)
    {
        double o = Get(origin, axis), d = Get(direction, axis);
        double lo = Get(bounds.minimum, axis), hi = Get(bounds.maximum, axis);
        if (d == 0)
        {
            if (!(o >= lo && o <= hi))
                return false;
            continue;
        }
        double t0 = (lo - o) / d, t1 = (hi - o) / d;
        if (t0 > t1)
            std::swap(t0, t1);
        near = std::max(near, t0);
        far = std::min(far, t1);
        // The negated form also refuses when near or far is NaN.
        if (!(near <= far))
            return false;
    }
    return true;
}

bool BoundsOverlap(const DBounds& a, const DBounds& b)
{
    // Shared faces count as overlap, in line with the exact tests, so a touching pair isn't lost
    // here.
    return a.minimum.x <= b.maximum.x && b.minimum.x <= a.maximum.x && a.minimum.y <= b.maximum.y
        && b.minimum.y <= a.maximum.y && a.minimum.z <= b.maximum.z && b.minimum.z <= a.maximum.z;
}

bool RayGeometry(const DVec3& origin, const DVec3& direction, double maxDistance, const Geometry& g,
    const DPose& pose, DRayHit& hit, bool meshBothSides)
{
    // Writing !(maxDistance >= 0) turns away NaN as well as negative lengths; infinity is
    // accepted.
    if (!IsFinite(origin) || !IsFinite(direction) || !(maxDistance >= 0) || Dot(direction, direction) <= 0 || !IsValid(g))
        return false;
    // Has to come before the switch, because RayBox refuses an origin inside and the sphere's
    // entry would lie at a negative t. The answer is distance 0 with the normal pointing back
    // along the ray.
    if (OriginInside(origin, g, pose))
    {
        hit.distance = 0;
        hit.position = origin;
        hit.normal = -direction;
        return true;
    }
    switch (g.type)
    {
    case GeometryType::kBox:
        return RayBox(origin, direction, maxDistance, HalfExtents(g), pose, hit);
    case GeometryType::kSphere:
    {
        double t;
        if (!RaySphereEntry(origin, direction, pose.p, g.radius, t) || t > maxDistance)
            return false;
        // t counts in lengths of the direction vector, so it is a distance only if the direction
        // is a unit vector; it isn't normalised here.
        hit.distance = t;
        hit.position = origin + direction * t;
        hit.normal = (hit.position - pose.p) * (1.0 / g.radius);
        return true;
    }
    case GeometryType::kCapsule:
        return RayCapsule(origin, direction, maxDistance, g, pose, hit);
    case GeometryType::kConvexMesh:
        return RayHull(origin, direction, maxDistance, g, pose, hit);
    case GeometryType::kTriangleMesh:
        return RayTriangleMesh(origin, direction, maxDistance, g, pose, meshBothSides, hit);
    case GeometryType::kInvalid:
        break;
    }
    return false;
}

bool OverlapGeometries(const Geometry& a, const DPose& poseA, const Geometry& b, const DPose& poseB)
{
    if (!IsValid(a) || !IsValid(b))
        return false;
    // Pairs with a mesh leave before the ordering below, whose cases cover only the three simple
    // shapes.
    if (a.type == GeometryType::kConvexMesh || a.type == GeometryType::kTriangleMesh || b.type == GeometryType::kConvexMesh
        || b.type == GeometryType::kTriangleMesh)
        return OverlapMeshGeometry(a, poseA, b, poseB);
    // Swapping leaves the lower type number first, so the call recurses at most once and each
    // mixed pair needs only one case.
    if (int(a.type) > int(b.type))
        return OverlapGeometries(b, poseB, a, poseA); // order: sphere, capsule, box
    double radii = 0;
    switch (a.type)
    {
    case GeometryType::kSphere:
        // A box has no radius, so only the sphere's counts there. A unit sphere and a capsule of
        // radius 0.5 touch when the centre is 1.5 from the capsule's segment; squares are
        // compared, and equality counts as overlap.
        radii = double(a.radius) + (b.type == GeometryType::kBox ? 0.0 : double(b.radius));
        if (b.type == GeometryType::kSphere)
        {
            DVec3 d = poseA.p - poseB.p;
            return Dot(d, d) <= radii * radii;
        }
        if (b.type == GeometryType::kCapsule)
        {
            DVec3 p, q;
            CapsuleSegment(b, poseB, p, q);
            return SegmentPointDistance2(p, q, poseA.p) <= radii * radii;
        }
        return BoxPointDistance2(HalfExtents(b), poseB, poseA.p) <= radii * radii;
    case GeometryType::kCapsule:
    {
        DVec3 p, q;
        CapsuleSegment(a, poseA, p, q);
        if (b.type == GeometryType::kCapsule)
        {
            DVec3 p2, q2;
            CapsuleSegment(b, poseB, p2, q2);
            radii = double(a.radius) + b.radius;
            return SegmentSegmentDistance2(p, q, p2, q2) <= radii * radii;
        }
        return SegmentBoxDistance2(p, q, HalfExtents(b), poseB) <= double(a.radius) * a.radius;
    }
    case GeometryType::kBox:
        return BoxesOverlap(HalfExtents(a), poseA, HalfExtents(b), poseB);
    case GeometryType::kConvexMesh:
    case GeometryType::kTriangleMesh:
    case GeometryType::kInvalid:
        break;
    }
    return false;
}

uint32_t GeometryRaycast(const Vec3& origin, const Vec3& unitDirection, const Geometry& geometry,
    const Transform& pose, float maxDistance, uint16_t hitFlags, RaycastHit* hit)
{
    DRayHit result;
    // On any refusal or miss the caller's hit stays untouched; it is written only after a hit is
    // certain.
    if (!hit || !IsValid(pose) || !RayGeometry(ToD(origin), ToD(unitDirection), maxDistance, geometry, ToDPose(pose), result, (hitFlags & kHitMeshBothSides) != 0))
        return 0;
    *hit = RaycastHit();
    // Reports only flags that were asked for, but position, normal and distance are filled in
    // whatever the flags say.
    hit->flags = uint16_t(hitFlags & (kHitPosition | kHitNormal | kHitDistance | kHitUV));
    hit->position = ToF(result.position);
    hit->normal = ToF(result.normal);
    hit->distance = float(result.distance);
    hit->faceIndex = result.faceIndex;
    return 1;
}

Bounds3 GeometryWorldBounds(const Geometry& geometry, const Transform& pose, float inflation)
{
    if (!IsValid(geometry) || !IsValid(pose) || !std::isfinite(inflation) || inflation < 0)
        return {};
    DBounds tight = ConservativeBounds(geometry, ToDPose(pose));
    // inflation is a factor on the size, not a margin: 1 keeps the bounds, 1.01 makes them 1%
    // larger about the centre, 0 shrinks them to the centre.
    DVec3 centre = (tight.minimum + tight.maximum) * 0.5, extent = (tight.maximum - tight.minimum) * (0.5 * inflation);
    // Narrowing to float may round inwards. A minimum of 0.1 becomes about 0.1000000015, above the
    // true value; one step down to about 0.099999994 holds it again.
    auto outward = [](double v, float toward) { return std::nextafter(float(v), toward); };
    const float inf = std::numeric_limits<float>::infinity();
    DVec3 lo = centre - extent, hi = centre + extent;
    return {{outward(lo.x, -inf), outward(lo.y, -inf), outward(lo.z, -inf)}, {outward(hi.x, inf), outward(hi.y, inf), outward(hi.z, inf)}};
}

bool GeometryOverlap(const Geometry& geometry0, const Transform& pose0, const Geometry& geometry1, const Transform& pose1)
{
    // OverlapGeometries checks the shapes but not the poses, so these are checked before
    // conversion.
    if (!IsValid(pose0) || !IsValid(pose1))
        return false;
    return OverlapGeometries(geometry0, ToDPose(pose0), geometry1, ToDPose(pose1));
}
}
