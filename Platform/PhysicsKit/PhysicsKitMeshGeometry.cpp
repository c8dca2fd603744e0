// Convex and triangle meshes as shape geometries, scaled per axis: bounds, exact ray casts in
// the mesh's frame, and overlaps by the distance of convex cores (GJK in double precision).
#include "Platform/PhysicsKit/PhysicsKitCooking.h"
#include "Platform/PhysicsKit/PhysicsKitMeshGeometry.h"

#include <limits>

namespace PhysicsKit
{
namespace
{
DVec3 Scaled(const DVec3& v, const Vec3& s) { return {v.x * s.x, v.y * s.y, v.z * s.z}; }
DVec3 Unscaled(const DVec3& v, const Vec3& s) { return {v.x / s.x, v.y / s.y, v.z / s.z}; }

DVec3 Normalized(const DVec3& v)
{
    const double length = std::sqrt(Dot(v, v));
    return length > 0 ? v * (1 / length) : v;
}

// The mesh's bounds in the shape's frame, scale applied (a negative axis swaps the ends).
DBounds ScaledLocalBounds(const Geometry& g)
{
    DBounds local;
    if (g.type == GeometryType::kConvexMesh)
    {
        const Vec3* vertices = g.convexMesh->GetVertices();
        local = {ToD(vertices[0]), ToD(vertices[0])};
        for (uint32_t i = 1; i < g.convexMesh->GetVertexCount(); ++i)
        {
            const DVec3 v = ToD(vertices[i]);
            local.minimum = {std::min(local.minimum.x, v.x), std::min(local.minimum.y, v.y), std::min(local.minimum.z, v.z)};
            local.maximum = {std::max(local.maximum.x, v.x), std::max(local.maximum.y, v.y), std::max(local.maximum.z, v.z)};
        }
    }
    else
        local = MeshLocalBounds(*g.triangleMesh);
    const DVec3 a = Scaled(local.minimum, g.scale), b = Scaled(local.maximum, g.scale);
    return {{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}, {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}};
}

// A convex core for the distance test: its support point along a direction, and a point inside.
struct Core
{
    enum Kind
    {
        kPoint,
        kSegment,
        kBox,
        kHull,
        kTriangle,
    } kind = kPoint;
    DPose pose;
    DVec3 a, b, c;       // point; segment ends; triangle corners (world)
    DVec3 half;          // box
    const Geometry* hull = nullptr;
    double radius = 0;   // added around the core

    DVec3 Support(const DVec3& d) const
    {
        switch (kind)
        {
        case kPoint: return a;
        case kSegment: return Dot(d, b - a) > 0 ? b : a;
        case kTriangle:
        {
            const double da = Dot(d, a), db = Dot(d, b), dc = Dot(d, c);
            return da >= db && da >= dc ? a : db >= dc ? b : c;
        }
        case kBox:
        {
            const DVec3 local = pose.RotateToLocal(d);
            return pose.ToWorld({local.x >= 0 ? half.x : -half.x, local.y >= 0 ? half.y : -half.y, local.z >= 0 ? half.z : -half.z});
        }
        case kHull:
        {
            // d . R (s v) = (s R^T d) . v
            const DVec3 local = Scaled(pose.RotateToLocal(d), hull->scale);
            const Vec3* vertices = hull->convexMesh->GetVertices();
            uint32_t best = 0;
            double bestDot = -std::numeric_limits<double>::infinity();
            for (uint32_t i = 0; i < hull->convexMesh->GetVertexCount(); ++i)
            {
                const double dot = Dot(local, ToD(vertices[i]));
                if (dot > bestDot)
                    bestDot = dot, best = i;
            }
            return pose.ToWorld(Scaled(ToD(vertices[best]), hull->scale));
        }
        }
        return a;
    }
    DVec3 Inside() const
    {
        switch (kind)
        {
        case kSegment: return (a + b) * 0.5;
        case kTriangle: return (a + b + c) * (1.0 / 3);
        case kBox: return pose.p;
        case kHull: return Support(pose.axis[0]) * 0.5 + Support(-pose.axis[0]) * 0.5;
        default: return a;
        }
    }
};

Core CoreOf(const Geometry& g, const DPose& pose)
{
    Core core;
    core.pose = pose;
    switch (g.type)
    {
    case GeometryType::kSphere:
        core.kind = Core::kPoint;
        core.a = pose.p;
        core.radius = g.radius;
        break;
    case GeometryType::kCapsule:
        core.kind = Core::kSegment;
        core.a = pose.ToWorld({-double(g.halfHeight), 0, 0});
        core.b = pose.ToWorld({double(g.halfHeight), 0, 0});
        core.radius = g.radius;
        break;
    case GeometryType::kBox:
        core.kind = Core::kBox;
        core.half = ToD(g.halfExtents);
        break;
    default:
        core.kind = Core::kHull;
        core.hull = &g;
        break;
    }
    return core;
}

// The point of the simplex nearest the origin; the simplex keeps only the points that span it.
// True when the origin lies within it (a tetrahedron holding it).
bool NearestOnSimplex(DVec3* points, int& count, DVec3& nearest)
{
    if (count == 1)
    {
        nearest = points[0];
        return false;
    }
    if (count == 2)
    {
        const DVec3 a = points[0], ab = points[1] - a;
        const double t = -Dot(a, ab) / Dot(ab, ab);
        if (!(t > 0))
        {
            count = 1;
            nearest = a;
        }
        else if (t >= 1)
        {
            points[0] = points[1];
            count = 1;
            nearest = points[0];
        }
        else
            nearest = a + ab * t;
        return false;
    }
    if (count == 3)
    {
        // Ericson's closest point on a triangle, to the origin.
        const DVec3 a = points[0], b = points[1], c = points[2];
        const DVec3 ab = b - a, ac = c - a, ap = -a;
        const double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
        if (d1 <= 0 && d2 <= 0)
            return count = 1, nearest = a, false;
        const DVec3 bp = -b;
        const double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
        if (d3 >= 0 && d4 <= d3)
            return points[0] = b, count = 1, nearest = b, false;
        const double vc = d1 * d4 - d3 * d2;
        if (vc <= 0 && d1 >= 0 && d3 <= 0)
        {
            const double v = d1 / (d1 - d3);
            points[1] = b;
            count = 2;
            nearest = a + ab * v;
            return false;
        }
        const DVec3 cp = -c;
        const double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
        if (d6 >= 0 && d5 <= d6)
            return points[0] = c, count = 1, nearest = c, false;
        const double vb = d5 * d2 - d1 * d6;
        if (vb <= 0 && d2 >= 0 && d6 <= 0)
        {
            const double w = d2 / (d2 - d6);
            points[1] = c;
            count = 2;
            nearest = a + ac * w;
            return false;
        }
        const double va = d3 * d6 - d5 * d4;
        if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        {
            const double w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
            points[0] = b;
            points[1] = c;
            count = 2;
            nearest = b + (c - b) * w;
            return false;
        }
        const double denominator = 1 / (va + vb + vc);
        nearest = a + ab * (vb * denominator) + ac * (vc * denominator);
        return false;
    }
    // A tetrahedron: the nearest of the faces the origin lies outside of; none: inside.
    static const int kFaces[4][4] = {{0, 1, 2, 3}, {0, 3, 1, 2}, {0, 2, 3, 1}, {1, 3, 2, 0}};
    bool outside = false;
    double best = std::numeric_limits<double>::infinity();
    DVec3 bestPoints[3];
    int bestCount = 0;
    for (const auto& face : kFaces)
    {
        const DVec3 a = points[face[0]], b = points[face[1]], c = points[face[2]], d = points[face[3]];
        const DVec3 n = Cross(b - a, c - a);
        // The origin beyond this face, or a flat tetrahedron (every face counts then).
        const double sideOrigin = Dot(-a, n), sideD = Dot(d - a, n);
        if (!(sideOrigin * sideD <= 0))
            continue;
        outside = true;
        DVec3 facePoints[3] = {a, b, c};
        int faceCount = 3;
        DVec3 q;
        NearestOnSimplex(facePoints, faceCount, q);
        if (Dot(q, q) < best)
        {
            best = Dot(q, q);
            nearest = q;
            bestCount = faceCount;
            std::copy(facePoints, facePoints + faceCount, bestPoints);
        }
    }
    if (!outside)
        return true;
    std::copy(bestPoints, bestPoints + bestCount, points);
    count = bestCount;
    return false;
}

// The distance between two convex cores (0 when they meet), by GJK.
double CoreDistance(const Core& a, const Core& b)
{
    DVec3 v = a.Inside() - b.Inside();
    if (Dot(v, v) == 0)
        v = {1, 0, 0};
    DVec3 points[4];
    int count = 0;
    points[count++] = a.Support(-v) - b.Support(v);
    v = points[0];
    for (int iteration = 0; iteration < 64; ++iteration)
    {
        const double vv = Dot(v, v);
        if (vv <= 1e-24)
            return 0;
        const DVec3 w = a.Support(-v) - b.Support(v);
        // No support point nearer the origin than v: v is the distance.
        if (vv - Dot(v, w) <= 1e-12 * vv)
            break;
        points[count++] = w;
        if (NearestOnSimplex(points, count, v))
            return 0;
    }
    return std::sqrt(Dot(v, v));
}

bool CoresMeet(const Core& a, const Core& b)
{
    const double reach = a.radius + b.radius;
    const double distance = CoreDistance(a, b);
    return distance <= reach + 1e-9 * (1 + reach);
}

bool ConvexOverlap(const Geometry& a, const DPose& poseA, const Geometry& b, const DPose& poseB)
{
    return CoresMeet(CoreOf(a, poseA), CoreOf(b, poseB));
}

// Each triangle of the mesh whose bounds meet the other geometry's, as a core of its own.
bool TrianglesOverlap(const Geometry& mesh, const DPose& meshPose, const Geometry& other, const DPose& otherPose)
{
    const DBounds world = ConservativeBounds(other, otherPose);
    // The other's bounds in the mesh's own (unscaled) frame: its eight corners carried over.
    DBounds local {{1e300, 1e300, 1e300}, {-1e300, -1e300, -1e300}};
    for (int corner = 0; corner < 8; ++corner)
    {
        const DVec3 p {corner & 1 ? world.maximum.x : world.minimum.x, corner & 2 ? world.maximum.y : world.minimum.y,
            corner & 4 ? world.maximum.z : world.minimum.z};
        const DVec3 q = Unscaled(meshPose.ToLocal(p), mesh.scale);
        local.minimum = {std::min(local.minimum.x, q.x), std::min(local.minimum.y, q.y), std::min(local.minimum.z, q.z)};
        local.maximum = {std::max(local.maximum.x, q.x), std::max(local.maximum.y, q.y), std::max(local.maximum.z, q.z)};
    }
    KitVector<uint32_t> triangles;
    TrianglesInBounds(*mesh.triangleMesh, local, triangles);
    const Core core = CoreOf(other, otherPose);
    const Vec3* vertices = mesh.triangleMesh->GetVertices();
    const uint32_t* indices = mesh.triangleMesh->GetIndices();
    for (uint32_t t : triangles)
    {
        Core triangle;
        triangle.kind = Core::kTriangle;
        triangle.a = meshPose.ToWorld(Scaled(ToD(vertices[indices[3 * t]]), mesh.scale));
        triangle.b = meshPose.ToWorld(Scaled(ToD(vertices[indices[3 * t + 1]]), mesh.scale));
        triangle.c = meshPose.ToWorld(Scaled(ToD(vertices[indices[3 * t + 2]]), mesh.scale));
        if (CoresMeet(triangle, core))
            return true;
    }
    return false;
}
}

DBounds MeshBounds(const Geometry& g, const DPose& pose)
{
    const DBounds local = ScaledLocalBounds(g);
    const DVec3 centre = (local.minimum + local.maximum) * 0.5, half = (local.maximum - local.minimum) * 0.5;
    DVec3 extent;
    for (int i = 0; i < 3; ++i)
    {
        double e = 0;
        for (int j = 0; j < 3; ++j)
            e += std::abs(Get(pose.axis[j], i)) * Get(half, j);
        (i == 0 ? extent.x : i == 1 ? extent.y : extent.z) = e;
    }
    const DVec3 at = pose.ToWorld(centre);
    return {at - extent, at + extent};
}

bool OriginInsideHull(const DVec3& origin, const Geometry& g, const DPose& pose)
{
    const DVec3 local = Unscaled(pose.ToLocal(origin), g.scale);
    const HullPolygon* polygons = g.convexMesh->GetPolygons();
    for (uint32_t i = 0; i < g.convexMesh->GetPolygonCount(); ++i)
    {
        const float* plane = polygons[i].plane;
        if (!(plane[0] * local.x + plane[1] * local.y + plane[2] * local.z + plane[3] <= 0))
            return false;
    }
    return true;
}

// The ray carried into the hull's unscaled frame keeps its parameter: the distance along the
// world ray. Clipped against each polygon's plane; the last entering plane is the face hit.
bool RayHull(const DVec3& origin, const DVec3& direction, double maxDistance, const Geometry& g, const DPose& pose, DRayHit& hit)
{
    const DVec3 o = Unscaled(pose.ToLocal(origin), g.scale), d = Unscaled(pose.RotateToLocal(direction), g.scale);
    double enter = 0, leave = maxDistance;
    int entered = -1;
    const HullPolygon* polygons = g.convexMesh->GetPolygons();
    for (uint32_t i = 0; i < g.convexMesh->GetPolygonCount(); ++i)
    {
        const float* plane = polygons[i].plane;
        const DVec3 n {plane[0], plane[1], plane[2]};
        const double side = Dot(n, o) + plane[3], along = Dot(n, d);
        if (along == 0)
        {
            if (side > 0)
                return false;
            continue;
        }
        const double t = -side / along;
        if (along < 0)
        {
            if (entered < 0 || t > enter)
            {
                enter = std::max(enter, t);
                entered = int(i);
            }
        }
        else
            leave = std::min(leave, t);
        if (enter > leave)
            return false;
    }
    if (entered < 0 || !(enter <= maxDistance))
        return false;
    const float* plane = polygons[entered].plane;
    hit.distance = enter;
    hit.position = origin + direction * enter;
    // Normals take the inverse scale: n / s, turned into the world.
    hit.normal = Normalized(pose.RotateToWorld(Unscaled({plane[0], plane[1], plane[2]}, g.scale)));
    return true;
}

// In the mesh's unscaled frame, the direction made unit again. The ray meets the faces there as
// it meets them in the world (a mirroring scale mirrors the ray too): the outside stays the front.
bool RayTriangleMesh(const DVec3& origin, const DVec3& direction, double maxDistance, const Geometry& g, const DPose& pose, bool bothSides, DRayHit& hit)
{
    const DVec3 o = Unscaled(pose.ToLocal(origin), g.scale), d = Unscaled(pose.RotateToLocal(direction), g.scale);
    const double length = std::sqrt(Dot(d, d));
    if (!(length > 0) || !std::isfinite(length))
        return false;
    DRayHit local;
    uint32_t triangle = 0;
    double u = 0, v = 0;
    const double localMax = maxDistance * length;
    if (!RaycastTriangles(*g.triangleMesh, o, d * (1 / length), std::isfinite(localMax) ? localMax : std::numeric_limits<double>::max(), bothSides, local,
            triangle, u, v))
        return false;
    hit.distance = local.distance / length;
    if (!(hit.distance <= maxDistance))
        return false;
    hit.position = origin + direction * hit.distance;
    DVec3 normal = Normalized(pose.RotateToWorld(Unscaled(local.normal, g.scale)));
    hit.normal = Dot(normal, direction) > 0 ? -normal : normal;
    hit.faceIndex = g.triangleMesh->GetRemap()[triangle];
    return true;
}

bool OverlapMeshGeometry(const Geometry& a, const DPose& poseA, const Geometry& b, const DPose& poseB)
{
    const bool aTriangles = a.type == GeometryType::kTriangleMesh, bTriangles = b.type == GeometryType::kTriangleMesh;
    // Two triangle meshes enclose nothing: no overlap is reported between them.
    if (aTriangles && bTriangles)
        return false;
    if (!BoundsOverlap(ConservativeBounds(a, poseA), ConservativeBounds(b, poseB)))
        return false;
    if (aTriangles)
        return TrianglesOverlap(a, poseA, b, poseB);
    if (bTriangles)
        return TrianglesOverlap(b, poseB, a, poseA);
    return ConvexOverlap(a, poseA, b, poseB);
}
}
