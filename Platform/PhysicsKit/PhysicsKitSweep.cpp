// Exact sphere sweeps against every geometry, in double precision: the sphere's centre cast as a
// ray against the geometry grown by the radius (the union of convex pieces: slabs or prisms for
// faces, capsules for edges, whose first entry is the union's), and, for a sphere already
// overlapping the geometry, the minimum translation that separates them.
#include "Platform/PhysicsKit/PhysicsKitCooking.h"
#include "Platform/PhysicsKit/PhysicsKitInternal.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace PhysicsKit
{
namespace
{
// Stands for "nothing found yet" in the searches below, so a first finite candidate beats it
// without a separate flag.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A zero vector comes back as zero instead of dividing by zero. Callers use that zero as the mark
// of a degenerate edge, face or direction, testing Dot(v, v) > 0.
DVec3 Normalized(const DVec3& v)
{
    const double length = std::sqrt(Dot(v, v));
    return length > 0 ? v * (1 / length) : DVec3{};
}

// The earliest entry along the ray found so far.
struct Entry
{
    double t = kInfinity;
    DVec3 normal;

    // Negative candidates, entries behind the start, are dropped, and so is NaN, since both
    // comparisons fail for it. An infinite candidate is not below the initial t either, so a miss
    // can be offered harmlessly. On a tie the first piece offered keeps its normal.
    void Offer(double candidate, const DVec3& n)
    {
        if (candidate >= 0 && candidate < t)
        {
            t = candidate;
            normal = n;
        }
    }
};

// Solves |o + d t - centre| = radius for the smaller root, taking d as unit length so that the
// squared term is 1. With o = (-5, 0, 0), d = (1, 0, 0), the centre at zero and radius 1.5: b =
// -5, c = 22.75, the discriminant is 2.25 and t = 5 - 1.5 = 3.5.
void SphereEntry(const DVec3& o, const DVec3& d, const DVec3& centre, double radius, Entry& entry)
{
    const DVec3 oc = o - centre;
    const double b = Dot(oc, d), c = Dot(oc, oc) - radius * radius;
    const double discriminant = b * b - c;
    if (discriminant < 0)
        return;
    const double t = -b - std::sqrt(discriminant);
    entry.Offer(t, Normalized(o + d * t - centre));
}

// The capsule of the segment [a, b] and the radius: its side, then its end spheres.
void CapsuleEntry(const DVec3& o, const DVec3& d, const DVec3& a, const DVec3& b, double radius, Entry& entry)
{
    const DVec3 axis = b - a;
    const double length = std::sqrt(Dot(axis, axis));
    // A segment of no length has no side to hit; the two end spheres then coincide and do all the
    // work.
    if (length > 0)
    {
        const DVec3 unit = axis * (1 / length);
        const DVec3 w = o - a;
        // Removing the parts along the axis turns the side into a circle in the plane across it.
        // dd is not unit length, so qa stays in the quadratic, and qb is half the usual linear
        // term, which is why no 4 or 2 appears.
        const DVec3 dd = d - unit * Dot(d, unit), ww = w - unit * Dot(w, unit);
        const double qa = Dot(dd, dd), qb = Dot(ww, dd), qc = Dot(ww, ww) - radius * radius;
        const double discriminant = qb * qb - qa * qc;
        // With qa = 0 the ray runs along the axis and can come in only through an end sphere, so
        // the division below is skipped.
        if (qa > 0 && discriminant >= 0)
        {
            const double t = (-qb - std::sqrt(discriminant)) / qa;
            // The quadratic describes an endless cylinder; s is how far along the segment the hit
            // lies, and hits beyond either end are left to the spheres. For a segment from (-1, 0,
            // 0) to (1, 0, 0), radius 1, and a ray from (0, -5, 0) along +y: qa = 1, qb = -5, qc =
            // 24, so t = 4 and s = 1, within [0, 2].
            const double s = Dot(w + d * t, unit);
            if (s >= 0 && s <= length)
                entry.Offer(t, Normalized(ww + dd * t));
        }
    }
    SphereEntry(o, d, a, radius, entry);
    SphereEntry(o, d, b, radius, entry);
}

// A convex piece bounded by planes n . x <= offset (n unit): the entry and the plane entered.
struct Plane
{
    DVec3 n;
    double offset;
};

// Clips the ray against each plane in turn: the latest crossing inwards is the entry, the earliest
// crossing outwards the exit, and the piece is missed once the entry passes the exit. With x <=
// 1.5 and -x <= 1.5, a ray from x = -5 along +x leaves the first at 6.5 and enters the second at
// 3.5.
void PolytopeEntry(const DVec3& o, const DVec3& d, const Plane* planes, int count, Entry& entry)
{
    double enter = -kInfinity, exit = kInfinity;
    DVec3 normal;
    for (int i = 0; i < count; ++i)
    {
        const double denominator = Dot(planes[i].n, d), distance = Dot(planes[i].n, o) - planes[i].offset;
        // A ray parallel to the plane never crosses it: it is outside for its whole length, or
        // this plane puts no limit on it. Lying exactly in the plane counts as inside.
        if (denominator == 0)
        {
            if (distance > 0)
                return;
            continue;
        }
        const double t = -distance / denominator;
        if (denominator < 0)
        {
            if (t > enter)
            {
                enter = t;
                normal = planes[i].n;
            }
        }
        else
            exit = std::min(exit, t);
        if (enter > exit)
            return;
    }
    // Without a plane facing the ray there is no entry and no normal to report. An entry behind
    // the start is turned down by Offer.
    if (enter > -kInfinity)
        entry.Offer(enter, normal);
}

// The rounded box in its own frame: three slabs (the box grown along one axis) and the twelve
// edge capsules.
void RoundedBoxEntry(const DVec3& o, const DVec3& d, const DVec3& half, double radius, Entry& entry)
{
    // Each slab grows along one axis only. Growing all three at once would give sharp corners:
    // with radius 0.5 such a corner lies about 0.87 from the box's own corner, so the sphere would
    // hit too early there.
    for (int axis = 0; axis < 3; ++axis)
    {
        Plane planes[6];
        for (int i = 0; i < 3; ++i)
        {
            const double h = Get(half, i) + (i == axis ? radius : 0.0);
            DVec3 n;
            (i == 0 ? n.x : i == 1 ? n.y : n.z) = 1;
            planes[2 * i] = {n, h};
            planes[2 * i + 1] = {-n, h};
        }
        PolytopeEntry(o, d, planes, 6, entry);
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        // The other two axes, whose four sign pairs give the four edges parallel to this one. The
        // box's corners need no pieces of their own, as the capsules' end spheres cover them.
        const int j = (axis + 1) % 3, k = (axis + 2) % 3;
        for (double sj : {-1.0, 1.0})
            for (double sk : {-1.0, 1.0})
            {
                double a[3], b[3];
                a[axis] = -Get(half, axis);
                b[axis] = Get(half, axis);
                a[j] = b[j] = sj * Get(half, j);
                a[k] = b[k] = sk * Get(half, k);
                CapsuleEntry(o, d, {a[0], a[1], a[2]}, {b[0], b[1], b[2]}, radius, entry);
            }
    }
}

// A flat convex polygon (world corners, outward unit normal) grown by the radius on both sides:
// its prism, and its edges' capsules.
void RoundedPolygonEntry(const DVec3& o, const DVec3& d, const DVec3* corners, int count, const DVec3& normal, double radius, bool capsules,
    Entry& entry)
{
    Plane planes[2 + 256];
    int used = 0;
    const double height = Dot(normal, corners[0]);
    // Caps at the radius above and below the polygon's plane. A triangle at z = 0 with radius 0.5
    // gets z <= 0.5 and -z <= 0.5, so it can be hit from either side.
    planes[used++] = {normal, height + radius};
    planes[used++] = {-normal, -height + radius};
    DVec3 centroid;
    for (int i = 0; i < count; ++i)
        centroid = centroid + corners[i];
    centroid = centroid * (1.0 / count);
    // The side planes are not moved outwards, since the edge capsules cover the rim. The two caps
    // and the at most 255 corners HullFace gives fit in the array.
    for (int i = 0; i < count && used < int(std::size(planes)); ++i)
    {
        const DVec3& p = corners[i];
        const DVec3& q = corners[(i + 1) % count];
        DVec3 side = Normalized(Cross(q - p, normal));
        // The centroid is inside a convex polygon, so a side facing it is turned round; the
        // corners may therefore run in either direction.
        if (Dot(side, centroid - p) > 0)
            side = -side;
        // Two equal neighbouring corners give a zero side, which bounds nothing and is left out.
        if (Dot(side, side) > 0)
            planes[used++] = {side, Dot(side, p)};
    }
    // A polygon without area, such as a collapsed triangle, has a zero normal and no usable prism;
    // its edges can still be hit as capsules.
    if (Dot(normal, normal) > 0)
        PolytopeEntry(o, d, planes, used, entry);
    if (capsules)
        for (int i = 0; i < count; ++i)
            CapsuleEntry(o, d, corners[i], corners[(i + 1) % count], radius, entry);
}

// ---- the geometries' faces in world space ----

DVec3 Scaled(const DVec3& v, const Vec3& s)
{
    return {v.x * s.x, v.y * s.y, v.z * s.z};
}

struct TriangleCorners
{
    DVec3 corner[3];
    DVec3 Normal() const { return Normalized(Cross(corner[1] - corner[0], corner[2] - corner[0])); }
};

// The scale is applied in the mesh's own frame, before the pose rotates and moves the corner;
// swapping the two would skew a rotated mesh under uneven scale.
TriangleCorners TriangleAt(const Geometry& g, const DPose& pose, uint32_t triangle)
{
    const TriangleMesh& mesh = *g.triangleMesh;
    const uint32_t* indices = mesh.GetIndices() + 3 * triangle;
    TriangleCorners t;
    for (int i = 0; i < 3; ++i)
        t.corner[i] = pose.ToWorld(Scaled(ToD(mesh.GetVertices()[indices[i]]), g.scale));
    return t;
}

// The triangles the mesh's tree finds within a world box, taken into the mesh's own (unscaled)
// frame corner by corner.
void TrianglesNear(const Geometry& g, const DPose& pose, const DVec3& lo, const DVec3& hi, KitVector<uint32_t>& triangles)
{
    // Starts inside out, so the first corner sets both ends. All eight corners are needed because
    // the box may be turned in the mesh's frame, where its lowest corner can be any of them.
    // Taking min and max after the division also keeps the bounds in order under a negative scale.
    DBounds local{{kInfinity, kInfinity, kInfinity}, {-kInfinity, -kInfinity, -kInfinity}};
    for (int corner = 0; corner < 8; ++corner)
    {
        const DVec3 l = pose.ToLocal({corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z});
        const DVec3 u{l.x / g.scale.x, l.y / g.scale.y, l.z / g.scale.z};
        local.minimum = {std::min(local.minimum.x, u.x), std::min(local.minimum.y, u.y), std::min(local.minimum.z, u.z)};
        local.maximum = {std::max(local.maximum.x, u.x), std::max(local.maximum.y, u.y), std::max(local.maximum.z, u.z)};
    }
    // The local box encloses the turned world box and so may be larger. The triangles found are
    // candidates only, and each still needs its exact test.
    TrianglesInBounds(*g.triangleMesh, local, triangles);
}

// Face f of the scaled hull: world corners and outward unit normal; false for a degenerate face.
bool HullFace(const Geometry& g, const DPose& pose, uint32_t f, DVec3* corners, int& count, DVec3& normal)
{
    const ConvexMesh& hull = *g.convexMesh;
    const HullPolygon& polygon = hull.GetPolygons()[f];
    // Keeps the writes below within the callers' arrays of 256 corners.
    count = int(std::min<uint32_t>(polygon.indexCount, 255));
    for (int i = 0; i < count; ++i)
        corners[i] = pose.ToWorld(Scaled(ToD(hull.GetVertices()[hull.GetIndices()[polygon.firstIndex + i]]), g.scale));
    // n . v + d <= 0 inside: under scale S the normal is S^-1 n.
    const DVec3 local{polygon.plane[0] / g.scale.x, polygon.plane[1] / g.scale.y, polygon.plane[2] / g.scale.z};
    // Only rotated, as a direction has no position, and normalized again because dividing by the
    // scale changes its length: (0.6, 0.8, 0) under scale (2, 1, 1) becomes (0.3, 0.8, 0) first.
    normal = Normalized(pose.RotateToWorld(local));
    return count >= 3 && Dot(normal, normal) > 0;
}

// ---- closest points, for overlaps at the start ----

DVec3 ClosestOnSegment(const DVec3& a, const DVec3& b, const DVec3& p)
{
    const DVec3 ab = b - a;
    const double length2 = Dot(ab, ab);
    // Clamping holds the point between the ends: for a = (0, 0, 0), b = (4, 0, 0) and p = (5, 1,
    // 0), t = 20 / 16 is cut to 1 and gives b. A segment of no length gives a.
    const double t = length2 > 0 ? std::clamp(Dot(p - a, ab) / length2, 0.0, 1.0) : 0.0;
    return a + ab * t;
}

// The closest point of a convex polygon (corners in order, unit normal) to p.
DVec3 ClosestOnPolygon(const DVec3* corners, int count, const DVec3& normal, const DVec3& p)
{
    const DVec3 projected = p - normal * (Dot(normal, p) - Dot(normal, corners[0]));
    DVec3 centroid;
    for (int i = 0; i < count; ++i)
        centroid = centroid + corners[i];
    centroid = centroid * (1.0 / count);
    bool inside = true;
    for (int i = 0; i < count && inside; ++i)
    {
        const DVec3 side = Cross(corners[(i + 1) % count] - corners[i], normal);
        const double toCentroid = Dot(side, centroid - corners[i]), toPoint = Dot(side, projected - corners[i]);
        // The projected point must lie on the centroid's side of every edge, whichever way the
        // corners run. A product of zero, a point on the edge's line, does not count as outside.
        if (toCentroid * toPoint < 0)
            inside = false;
    }
    if (inside)
        return projected;
    DVec3 best = corners[0];
    double bestDistance = kInfinity;
    for (int i = 0; i < count; ++i)
    {
        // Measuring from p and not from its projection picks the same edge point, because the
        // height above the plane adds the same amount to each squared distance.
        const DVec3 c = ClosestOnSegment(corners[i], corners[(i + 1) % count], p);
        const double distance = Dot(c - p, c - p);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = c;
        }
    }
    return best;
}

// The start's overlap: the depth (> 0) and the normal pushing the sphere out; false when the
// sphere does not overlap (touching is no overlap).
struct Overlap
{
    double depth = 0;
    DVec3 normal;
};

// Gives the depth and normal for a centre outside or on the surface that closest was taken from.
// With radius 0.5 and distance 0.2 the depth is 0.3. The fallback supplies a normal when the
// centre is on the closest point, where no direction can be derived. On false, overlap is left as
// it was.
bool OverlapFromClosest(const DVec3& centre, const DVec3& closest, double radius, const DVec3& fallback, Overlap& overlap)
{
    const DVec3 away = centre - closest;
    const double distance = std::sqrt(Dot(away, away));
    if (!(distance < radius))
        return false;
    overlap.depth = radius - distance;
    overlap.normal = distance > 0 ? away * (1 / distance) : fallback;
    return true;
}

// Expects overlap fresh, with depth 0, since the triangle case compares against it. For spheres
// and capsules the two radii are added and the test is made against the centre point or the
// segment.
bool StartOverlap(const DVec3& c, double radius, const Geometry& g, const DPose& pose, const DVec3& direction, Overlap& overlap)
{
    switch (g.type)
    {
    case GeometryType::kSphere:
        return OverlapFromClosest(c, pose.p, radius + g.radius, -direction, overlap);
    case GeometryType::kCapsule:
    {
        const DVec3 along = pose.axis[0] * double(g.halfHeight);
        return OverlapFromClosest(c, ClosestOnSegment(pose.p - along, pose.p + along, c), radius + g.radius, -direction, overlap);
    }
    case GeometryType::kBox:
    {
        const DVec3 local = pose.ToLocal(c), half = ToD(g.halfExtents);
        const DVec3 clamped{std::clamp(local.x, -half.x, half.x), std::clamp(local.y, -half.y, half.y), std::clamp(local.z, -half.z, half.z)};
        // Clamping moves the centre only if it is outside the box, so the distance here is above
        // zero and the empty fallback is never used.
        if (Dot(local - clamped, local - clamped) > 0)
        {
            if (!OverlapFromClosest(local, clamped, radius, {}, overlap))
                return false;
            overlap.normal = pose.RotateToWorld(overlap.normal);
            return true;
        }
        // The centre inside: out through the nearest face.
        int axis = 0;
        double least = kInfinity;
        for (int i = 0; i < 3; ++i)
            if (Get(half, i) - std::abs(Get(local, i)) < least)
            {
                // The gap to the nearer face on this axis. For half extents of 1 and a local
                // centre of (0.9, 0.2, 0) the least gap is 0.1 on x, so with radius 0.5 the depth
                // is 0.6 along +x. On a tie the earlier axis wins.
                least = Get(half, i) - std::abs(Get(local, i));
                axis = i;
            }
        DVec3 n;
        (axis == 0 ? n.x : axis == 1 ? n.y : n.z) = Get(local, axis) >= 0 ? 1 : -1;
        overlap.depth = radius + least;
        overlap.normal = pose.RotateToWorld(n);
        return true;
    }
    case GeometryType::kConvexMesh:
    {
        DVec3 corners[256], normal;
        int count = 0;
        bool inside = true;
        double least = kInfinity, nearest = kInfinity;
        DVec3 leastNormal, nearestPoint;
        // One pass gathers what both outcomes need: the face with the smallest gap if the centre
        // proves to be inside, and the nearest surface point if it is outside.
        for (uint32_t f = 0; f < g.convexMesh->GetPolygonCount(); ++f)
        {
            if (!HullFace(g, pose, f, corners, count, normal))
                continue;
            const double outside = Dot(normal, c - corners[0]);
            if (outside > 0)
                inside = false;
            if (-outside < least)
            {
                least = -outside;
                leastNormal = normal;
            }
            const DVec3 closest = ClosestOnPolygon(corners, count, normal, c);
            if (Dot(closest - c, closest - c) < nearest)
            {
                nearest = Dot(closest - c, closest - c);
                nearestPoint = closest;
            }
        }
        // The inside flag starts true, so the check on least keeps a hull whose faces were all
        // skipped from counting as an overlap.
        if (inside && least < kInfinity)
        {
            overlap.depth = radius + least;
            overlap.normal = leastNormal;
            return true;
        }
        return nearest < kInfinity && OverlapFromClosest(c, nearestPoint, radius, -direction, overlap);
    }
    case GeometryType::kTriangleMesh:
    {
        bool found = false;
        KitVector<uint32_t> triangles;
        TrianglesNear(g, pose, c - DVec3{radius, radius, radius}, c + DVec3{radius, radius, radius}, triangles);
        for (uint32_t i : triangles)
        {
            const TriangleCorners t = TriangleAt(g, pose, i);
            DVec3 normal = t.Normal();
            // Triangles have two sides: the normal is turned towards the centre, so the push goes
            // back to the side the centre is on.
            if (Dot(normal, c - t.corner[0]) < 0)
                normal = -normal;
            Overlap candidate;
            // The deepest single triangle decides the result; the pushes of several are not added
            // together.
            if (OverlapFromClosest(c, ClosestOnPolygon(t.corner, 3, normal, c), radius, normal, candidate) && candidate.depth > overlap.depth)
            {
                overlap = candidate;
                found = true;
            }
        }
        return found;
    }
    case GeometryType::kInvalid:
        break;
    }
    return false;
}

// The centre's ray against the grown geometry.
void GrownEntry(const DVec3& o, const DVec3& d, double maxDistance, double radius, const Geometry& g, const DPose& pose, Entry& entry)
{
    switch (g.type)
    {
    case GeometryType::kSphere:
        SphereEntry(o, d, pose.p, radius + g.radius, entry);
        break;
    case GeometryType::kCapsule:
    {
        const DVec3 along = pose.axis[0] * double(g.halfHeight);
        CapsuleEntry(o, d, pose.p - along, pose.p + along, radius + g.radius, entry);
        break;
    }
    case GeometryType::kBox:
    {
        Entry local;
        // Turning into the box's frame keeps lengths, so the local t holds in the world as it is
        // and only the normal has to be turned back.
        RoundedBoxEntry(pose.ToLocal(o), pose.RotateToLocal(d), ToD(g.halfExtents), radius, local);
        entry.Offer(local.t, pose.RotateToWorld(local.normal));
        break;
    }
    case GeometryType::kConvexMesh:
    {
        DVec3 corners[256], normal;
        int count = 0;
        for (uint32_t f = 0; f < g.convexMesh->GetPolygonCount(); ++f)
            if (HullFace(g, pose, f, corners, count, normal))
            {
                // Grown outwards only: the inner half of each prism lies inside the hull.
                RoundedPolygonEntry(o, d, corners, count, normal, radius, true, entry);
            }
        break;
    }
    case GeometryType::kTriangleMesh:
    {
        const DVec3 end = o + d * maxDistance;
        // Bounds of the centre's whole path, widened by the radius so that triangles the sphere
        // only brushes are among the candidates.
        const DVec3 lo{std::min(o.x, end.x) - radius, std::min(o.y, end.y) - radius, std::min(o.z, end.z) - radius};
        const DVec3 hi{std::max(o.x, end.x) + radius, std::max(o.y, end.y) + radius, std::max(o.z, end.z) + radius};
        KitVector<uint32_t> triangles;
        TrianglesNear(g, pose, lo, hi, triangles);
        for (uint32_t i : triangles)
        {
            const TriangleCorners t = TriangleAt(g, pose, i);
            RoundedPolygonEntry(o, d, t.corner, 3, t.Normal(), radius, true, entry);
        }
        break;
    }
    case GeometryType::kInvalid:
        break;
    }
}
} // namespace

uint32_t GeometrySweepSphere(float radius, const Vec3& origin, const Vec3& unitDirection, float distance, const Geometry& geometry,
    const Transform& pose, uint16_t hitFlags, SweepHit* hit)
{
    // Written as !(x >= 0) so that NaN is refused along with negative values. These early returns,
    // and the one for a zero direction, leave the caller's hit untouched.
    if (hit == nullptr || !IsValid(geometry) || !IsValid(pose) || !(radius >= 0) || !std::isfinite(radius) || !IsFinite(origin)
        || !IsFinite(unitDirection) || !(distance >= 0))
        return 0;
    const DPose dpose = ToDPose(pose);
    // Normalized again in double precision, because a float unit vector is only nearly unit and
    // SphereEntry's quadratic relies on d . d = 1.
    const DVec3 o = ToD(origin), d = Normalized(ToD(unitDirection));
    if (Dot(d, d) <= 0)
        return 0;
    *hit = SweepHit();
    // Records which of the four known flags were asked for. Distance, normal and position are
    // filled in on a hit whatever the flags say.
    hit->flags = uint16_t(hitFlags & (kHitPosition | kHitNormal | kHitDistance | kHitMTD));
    Overlap overlap;
    // Must come before GrownEntry. A centre already inside one grown piece has its entry there
    // behind it, which Offer drops, and a later entry into another piece could then pass for the
    // first contact.
    if (StartOverlap(o, radius, geometry, dpose, d, overlap))
    {
        // Without the translation asked for, an overlap at the start is a hit at distance 0.
        const bool mtd = (hitFlags & kHitMTD) != 0;
        hit->distance = mtd ? float(-overlap.depth) : 0.0f;
        hit->normal = ToF(mtd ? overlap.normal : -d);
        // The translation case gives a point on the geometry's surface, even for a centre inside.
        // Above a face at y = 1 with radius 0.5, a centre at y = 1.2 has depth 0.3 and moves down
        // 0.2; one at y = 0.8 has depth 0.7 and moves up 0.2. Otherwise the position is the
        // starting centre.
        hit->position = ToF(o - (mtd ? overlap.normal * (radius - overlap.depth) : DVec3{}));
        return 1;
    }
    Entry entry;
    GrownEntry(o, d, distance, radius, geometry, dpose, entry);
    // A contact exactly at the end of the sweep still counts. On a miss the hit has already been
    // reset and holds only the flags.
    if (!(entry.t <= distance))
        return 0;
    hit->distance = float(entry.t);
    hit->normal = ToF(entry.normal);
    // The contact: the centre at impact moved back along the normal by the radius.
    hit->position = ToF(o + d * entry.t - entry.normal * double(radius));
    return 1;
}
} // namespace PhysicsKit
