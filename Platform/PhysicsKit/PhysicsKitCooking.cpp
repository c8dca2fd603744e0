// Cooking: convex hulls through Bullet's hull computer (reduced to the vertex and polygon limits
// by keeping the points farthest from each other), triangle meshes with a bounding-volume tree
// for ray casts, and the kit's byte format for both.
//
// Format, little-endian as the kit's memory lays it out:
//   convex:   "TKCX", version 1, vertex count, polygon count, index count (u32 each); vertices
//             (3 floats); polygons (plane 4 floats, first index, index count: u32); indices (u8).
//   triangle: "TKTM", version 1, vertex count, triangle count (u32 each); vertices (3 floats);
//             indices (3 u32 a triangle); remap (u32 a triangle).
#include "Platform/PhysicsKit/PhysicsKitCooking.h"

#include "Platform/PhysicsKit/PhysicsKitInternal.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace PhysicsKit
{
namespace
{
constexpr uint32_t kConvexMagic = 0x58434B54;   // "TKCX"
constexpr uint32_t kTriangleMagic = 0x4D544B54; // "TKTM"
constexpr uint32_t kVersion = 1;

bool FoundationAlive()
{
    // KitAllocate answers null without a foundation.
    void* probe = KitAllocate(1, "CookingProbe", __FILE__, __LINE__);
    if (!probe)
        return false;
    KitDeallocate(probe);
    return true;
}

bool WriteAll(OutputStream& stream, const void* data, size_t size)
{
    return size == 0 || (size <= 0xFFFFFFFFu && stream.Write(data, uint32_t(size)) == size);
}

bool ReadAll(InputStream& stream, void* data, size_t size)
{
    return size == 0 || (size <= 0xFFFFFFFFu && stream.Read(data, uint32_t(size)) == size);
}

template<class T>
bool WriteVector(OutputStream& stream, const KitVector<T>& values)
{
    return WriteAll(stream, values.data(), values.size() * sizeof(T));
}

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Triangle mesh vertices stay where float products (Bullet's normals and tree) stay finite.
bool Bounded(const Vec3& v) { return Finite(v) && std::fabs(v.x) <= 1e18f && std::fabs(v.y) <= 1e18f && std::fabs(v.z) <= 1e18f; }

// A hull as computed (any vertex count) or read (at most 255 vertices).
template<class Index>
struct HullOf
{
    KitVector<Vec3> vertices;
    KitVector<HullPolygon> polygons;
    KitVector<Index> indices;
};
using Hull = HullOf<uint32_t>;

// Bullet's hull of the points; false when it has no volume.
bool ComputeHull(const KitVector<Vec3>& points, Hull& hull)
{
    btConvexHullComputer computer;
    computer.compute(&points[0].x, int(sizeof(Vec3)), int(points.size()), 0, 0);
    if (computer.vertices.size() < 4 || computer.faces.size() < 4)
        return false;
    hull.vertices.clear();
    hull.polygons.clear();
    hull.indices.clear();
    for (int i = 0; i < computer.vertices.size(); ++i)
        hull.vertices.push_back({computer.vertices[i].x(), computer.vertices[i].y(), computer.vertices[i].z()});
    for (int f = 0; f < computer.faces.size(); ++f)
    {
        const btConvexHullComputer::Edge* first = &computer.edges[computer.faces[f]];
        HullPolygon polygon {};
        polygon.firstIndex = uint32_t(hull.indices.size());
        const btConvexHullComputer::Edge* edge = first;
        do
        {
            hull.indices.push_back(uint32_t(edge->getSourceVertex()));
            edge = edge->getNextEdgeOfFace();
        } while (edge != first && hull.indices.size() - polygon.firstIndex <= hull.vertices.size());
        polygon.indexCount = uint32_t(hull.indices.size()) - polygon.firstIndex;
        if (polygon.indexCount < 3)
            return false;
        // Newell's normal of the polygon, outward for the counter-clockwise order.
        DVec3 normal;
        for (uint32_t i = 0; i < polygon.indexCount; ++i)
        {
            const DVec3 a = ToD(hull.vertices[hull.indices[polygon.firstIndex + i]]);
            const DVec3 b = ToD(hull.vertices[hull.indices[polygon.firstIndex + (i + 1) % polygon.indexCount]]);
            normal = normal + DVec3 {(a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y)};
        }
        const double length = std::sqrt(Dot(normal, normal));
        if (!(length > 0))
            return false;
        normal = normal * (1 / length);
        const DVec3 on = ToD(hull.vertices[hull.indices[polygon.firstIndex]]);
        polygon.plane[0] = float(normal.x);
        polygon.plane[1] = float(normal.y);
        polygon.plane[2] = float(normal.z);
        polygon.plane[3] = float(-Dot(normal, on));
        hull.polygons.push_back(polygon);
    }
    return true;
}

// The points in farthest-first order: each next one the farthest from those before it.
KitVector<Vec3> FarthestFirst(const KitVector<Vec3>& points)
{
    KitVector<Vec3> order;
    KitVector<double> nearest(points.size(), std::numeric_limits<double>::infinity());
    KitVector<bool> taken(points.size(), false);
    size_t next = 0;
    for (size_t i = 1; i < points.size(); ++i)
        if (points[i].x < points[next].x)
            next = i;
    for (size_t n = 0; n < points.size(); ++n)
    {
        taken[next] = true;
        order.push_back(points[next]);
        const DVec3 p = ToD(points[next]);
        size_t farthest = next;
        double best = -1;
        for (size_t i = 0; i < points.size(); ++i)
        {
            if (taken[i])
                continue;
            const DVec3 d = ToD(points[i]) - p;
            nearest[i] = std::min(nearest[i], Dot(d, d));
            if (nearest[i] > best)
            {
                best = nearest[i];
                farthest = i;
            }
        }
        if (farthest == next)
            break;
        next = farthest;
    }
    return order;
}

bool WriteHull(const Hull& hull, OutputStream& stream)
{
    const uint32_t header[5] = {kConvexMagic, kVersion, uint32_t(hull.vertices.size()), uint32_t(hull.polygons.size()), uint32_t(hull.indices.size())};
    // The vertex limit keeps every index within a byte.
    KitVector<uint8_t> indices;
    for (uint32_t index : hull.indices)
    {
        if (index > 255)
            return false;
        indices.push_back(uint8_t(index));
    }
    return WriteAll(stream, header, sizeof(header)) && WriteVector(stream, hull.vertices) && WriteVector(stream, hull.polygons)
        && WriteVector(stream, indices);
}
}

ConvexCookResult CookConvexMesh(const Vec3* points, uint32_t count, OutputStream& stream, uint32_t vertexLimit)
{
    if (!FoundationAlive() || points == nullptr || count == 0)
        return ConvexCookResult::kFailure;
    KitVector<Vec3> input(points, points + count);
    if (!std::all_of(input.begin(), input.end(), Finite))
        return ConvexCookResult::kFailure;
    const size_t limit = std::clamp<uint32_t>(vertexLimit, 4, kMaxConvexVertices);
    Hull hull;
    if (input.size() < 4 || !ComputeHull(input, hull))
        return ConvexCookResult::kZeroArea;
    ConvexCookResult result = ConvexCookResult::kOk;
    if (hull.vertices.size() > limit || hull.polygons.size() > kMaxConvexPolygons)
    {
        // The hull's own vertices, farthest first; the largest prefix whose hull keeps both limits.
        const KitVector<Vec3> order = FarthestFirst(hull.vertices);
        size_t low = 4, high = std::min(limit, order.size());
        Hull best;
        bool found = false;
        while (low <= high)
        {
            const size_t middle = (low + high) / 2;
            Hull candidate;
            const KitVector<Vec3> subset(order.begin(), order.begin() + ptrdiff_t(middle));
            if (ComputeHull(subset, candidate) && candidate.polygons.size() <= kMaxConvexPolygons && candidate.vertices.size() <= limit)
            {
                best = std::move(candidate);
                found = true;
                low = middle + 1;
            }
            else
                high = middle - 1;
        }
        if (!found)
            return ConvexCookResult::kFailure;
        hull = std::move(best);
        // The polygons forced the cut when the hull of as many vertices as allowed has too many.
        const KitVector<Vec3> allowed(order.begin(), order.begin() + ptrdiff_t(std::min(limit, order.size())));
        Hull capped;
        if (ComputeHull(allowed, capped) && capped.polygons.size() > kMaxConvexPolygons)
            result = ConvexCookResult::kPolygonLimit;
    }
    return WriteHull(hull, stream) ? result : ConvexCookResult::kFailure;
}

// ---- the convex mesh -----------------------------------------------------------------------------
class ConvexMeshImpl final : public ConvexMesh
{
public:
    HullOf<uint8_t> hull;
    uint32_t references = 1;
};

namespace
{
ConvexMeshImpl* Impl(ConvexMesh* m) { return static_cast<ConvexMeshImpl*>(m); }
const ConvexMeshImpl* Impl(const ConvexMesh* m) { return static_cast<const ConvexMeshImpl*>(m); }
}

uint32_t ConvexMesh::GetVertexCount() const { return uint32_t(Impl(this)->hull.vertices.size()); }
const Vec3* ConvexMesh::GetVertices() const { return Impl(this)->hull.vertices.data(); }
uint32_t ConvexMesh::GetPolygonCount() const { return uint32_t(Impl(this)->hull.polygons.size()); }
const HullPolygon* ConvexMesh::GetPolygons() const { return Impl(this)->hull.polygons.data(); }
const uint8_t* ConvexMesh::GetIndices() const { return Impl(this)->hull.indices.data(); }
void ConvexMesh::AcquireReference() { ++Impl(this)->references; }
uint32_t ConvexMesh::GetReferenceCount() const { return Impl(this)->references; }
void ConvexMesh::Release()
{
    if (--Impl(this)->references == 0)
        KitDelete(Impl(this));
}

ConvexMesh* CreateConvexMesh(InputStream& stream)
{
    if (!FoundationAlive())
        return nullptr;
    uint32_t header[5] = {};
    if (stream.Remaining() < sizeof(header) || !ReadAll(stream, header, sizeof(header)) || header[0] != kConvexMagic || header[1] != kVersion)
        return nullptr;
    const uint32_t vertices = header[2], polygons = header[3], indices = header[4];
    if (vertices < 4 || vertices > kMaxConvexVertices || polygons < 4 || polygons > kMaxConvexPolygons)
        return nullptr;
    // Bounded by the stored bytes before anything is allocated.
    const uint64_t needed = uint64_t(vertices) * sizeof(Vec3) + uint64_t(polygons) * sizeof(HullPolygon) + uint64_t(indices);
    if (needed > stream.Remaining() || indices < 3ull * polygons)
        return nullptr;
    auto* mesh = KitNew<ConvexMeshImpl>("ConvexMesh");
    if (!mesh)
        return nullptr;
    HullOf<uint8_t>& hull = mesh->hull;
    hull.vertices.resize(vertices);
    hull.polygons.resize(polygons);
    hull.indices.resize(indices);
    bool valid = ReadAll(stream, hull.vertices.data(), vertices * sizeof(Vec3)) && ReadAll(stream, hull.polygons.data(), polygons * sizeof(HullPolygon))
        && ReadAll(stream, hull.indices.data(), indices);
    valid = valid && std::all_of(hull.vertices.begin(), hull.vertices.end(), Finite);
    for (size_t i = 0; valid && i < hull.polygons.size(); ++i)
    {
        const HullPolygon& p = hull.polygons[i];
        const double n2 = double(p.plane[0]) * p.plane[0] + double(p.plane[1]) * p.plane[1] + double(p.plane[2]) * p.plane[2];
        valid = std::isfinite(p.plane[3]) && std::isfinite(n2) && std::fabs(n2 - 1) < 1e-3 && p.indexCount >= 3
            && uint64_t(p.firstIndex) + p.indexCount <= indices;
    }
    for (size_t i = 0; valid && i < hull.indices.size(); ++i)
        valid = hull.indices[i] < vertices;
    if (!valid)
    {
        KitDelete(mesh);
        return nullptr;
    }
    return mesh;
}

// ---- triangle meshes -------------------------------------------------------------------------------
class TriangleMeshImpl final : public TriangleMesh
{
public:
    struct Node
    {
        DBounds bounds;
        uint32_t first = 0; // leaf: first of count triangles in order; inner: the right child
        uint32_t count = 0;
    };
    KitVector<Vec3> vertices;
    KitVector<uint32_t> indices;
    KitVector<uint32_t> remap;
    KitVector<uint32_t> order; // triangles by tree leaf
    KitVector<Node> nodes;
    uint32_t references = 1;
    // Bullet's tree over the same triangles, made when a shape first simulates with it.
    btTriangleIndexVertexArray* bulletArray = nullptr;
    btBvhTriangleMeshShape* bulletShape = nullptr;

    ~TriangleMeshImpl()
    {
        delete bulletShape;
        delete bulletArray;
    }

    DBounds TriangleBounds(uint32_t t) const
    {
        DBounds b {{1e300, 1e300, 1e300}, {-1e300, -1e300, -1e300}};
        for (int k = 0; k < 3; ++k)
        {
            const DVec3 v = ToD(vertices[indices[3 * t + k]]);
            b.minimum = {std::min(b.minimum.x, v.x), std::min(b.minimum.y, v.y), std::min(b.minimum.z, v.z)};
            b.maximum = {std::max(b.maximum.x, v.x), std::max(b.maximum.y, v.y), std::max(b.maximum.z, v.z)};
        }
        return b;
    }
    uint32_t Build(uint32_t begin, uint32_t end, int depth)
    {
        const uint32_t self = uint32_t(nodes.size());
        nodes.push_back({});
        DBounds bounds = TriangleBounds(order[begin]);
        for (uint32_t i = begin + 1; i < end; ++i)
        {
            const DBounds b = TriangleBounds(order[i]);
            bounds.minimum = {std::min(bounds.minimum.x, b.minimum.x), std::min(bounds.minimum.y, b.minimum.y), std::min(bounds.minimum.z, b.minimum.z)};
            bounds.maximum = {std::max(bounds.maximum.x, b.maximum.x), std::max(bounds.maximum.y, b.maximum.y), std::max(bounds.maximum.z, b.maximum.z)};
        }
        nodes[self].bounds = bounds;
        // Depth is bounded so the traversal stack of 64 always suffices.
        if (end - begin <= 4 || depth >= 60)
        {
            nodes[self].first = begin;
            nodes[self].count = end - begin;
            return self;
        }
        const DVec3 extent = bounds.maximum - bounds.minimum;
        const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : extent.y >= extent.z ? 1 : 2;
        const uint32_t middle = begin + (end - begin) / 2;
        std::nth_element(order.begin() + begin, order.begin() + middle, order.begin() + end, [&](uint32_t a, uint32_t b) {
            const DBounds ba = TriangleBounds(a), bb = TriangleBounds(b);
            return Get(ba.minimum, axis) + Get(ba.maximum, axis) < Get(bb.minimum, axis) + Get(bb.maximum, axis);
        });
        Build(begin, middle, depth + 1);
        nodes[self].first = Build(middle, end, depth + 1);
        return self;
    }
    void BuildTree()
    {
        order.resize(remap.size());
        for (uint32_t i = 0; i < order.size(); ++i)
            order[i] = i;
        nodes.clear();
        if (!order.empty())
            Build(0, uint32_t(order.size()), 0);
    }
};

namespace
{
TriangleMeshImpl* Impl(TriangleMesh* m) { return static_cast<TriangleMeshImpl*>(m); }
const TriangleMeshImpl* Impl(const TriangleMesh* m) { return static_cast<const TriangleMeshImpl*>(m); }

bool HasArea(const Vec3& a, const Vec3& b, const Vec3& c)
{
    const DVec3 n = Cross(ToD(b) - ToD(a), ToD(c) - ToD(a));
    return Dot(n, n) > 0;
}
}

bool CookTriangleMesh(const Vec3* vertices, uint32_t vertexCount, const uint32_t* indices, uint32_t triangleCount, OutputStream& stream)
{
    if (!FoundationAlive() || vertices == nullptr || indices == nullptr || vertexCount == 0 || triangleCount == 0)
        return false;
    if (!std::all_of(vertices, vertices + vertexCount, Bounded))
        return false;
    KitVector<uint32_t> kept, remap;
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        const uint32_t* tri = indices + 3 * size_t(t);
        if (tri[0] >= vertexCount || tri[1] >= vertexCount || tri[2] >= vertexCount || !HasArea(vertices[tri[0]], vertices[tri[1]], vertices[tri[2]]))
            continue;
        kept.insert(kept.end(), tri, tri + 3);
        remap.push_back(t);
    }
    if (remap.empty())
        return false;
    const uint32_t header[4] = {kTriangleMagic, kVersion, vertexCount, uint32_t(remap.size())};
    return WriteAll(stream, header, sizeof(header)) && WriteAll(stream, vertices, size_t(vertexCount) * sizeof(Vec3)) && WriteVector(stream, kept)
        && WriteVector(stream, remap);
}

TriangleMesh* CreateTriangleMesh(InputStream& stream)
{
    if (!FoundationAlive())
        return nullptr;
    uint32_t header[4] = {};
    if (stream.Remaining() < sizeof(header) || !ReadAll(stream, header, sizeof(header)) || header[0] != kTriangleMagic || header[1] != kVersion)
        return nullptr;
    const uint32_t vertices = header[2], triangles = header[3];
    const uint64_t needed = uint64_t(vertices) * sizeof(Vec3) + uint64_t(triangles) * 16;
    if (vertices == 0 || triangles == 0 || needed > stream.Remaining())
        return nullptr;
    auto* mesh = KitNew<TriangleMeshImpl>("TriangleMesh");
    if (!mesh)
        return nullptr;
    mesh->vertices.resize(vertices);
    mesh->indices.resize(size_t(triangles) * 3);
    mesh->remap.resize(triangles);
    bool valid = ReadAll(stream, mesh->vertices.data(), size_t(vertices) * sizeof(Vec3)) && ReadAll(stream, mesh->indices.data(), mesh->indices.size() * 4)
        && ReadAll(stream, mesh->remap.data(), mesh->remap.size() * 4);
    valid = valid && std::all_of(mesh->vertices.begin(), mesh->vertices.end(), Bounded)
        && std::all_of(mesh->indices.begin(), mesh->indices.end(), [vertices](uint32_t i) { return i < vertices; });
    // The cooker keeps no triangle without area; Bullet's contact code would divide by its normal.
    for (uint32_t t = 0; valid && t < triangles; ++t)
        valid = HasArea(mesh->vertices[mesh->indices[3 * t]], mesh->vertices[mesh->indices[3 * t + 1]], mesh->vertices[mesh->indices[3 * t + 2]]);
    if (!valid)
    {
        KitDelete(mesh);
        return nullptr;
    }
    mesh->BuildTree();
    return mesh;
}

uint32_t TriangleMesh::GetVertexCount() const { return uint32_t(Impl(this)->vertices.size()); }
const Vec3* TriangleMesh::GetVertices() const { return Impl(this)->vertices.data(); }
uint32_t TriangleMesh::GetTriangleCount() const { return uint32_t(Impl(this)->remap.size()); }
const uint32_t* TriangleMesh::GetIndices() const { return Impl(this)->indices.data(); }
const uint32_t* TriangleMesh::GetRemap() const { return Impl(this)->remap.data(); }
void TriangleMesh::AcquireReference() { ++Impl(this)->references; }
uint32_t TriangleMesh::GetReferenceCount() const { return Impl(this)->references; }
void TriangleMesh::Release()
{
    if (--Impl(this)->references == 0)
        KitDelete(Impl(this));
}

bool TriangleMesh::Raycast(const Vec3& origin, const Vec3& unitDirection, float maxDistance, bool bothSides, RaycastHit& hit) const
{
    const DVec3 o = ToD(origin), d = ToD(unitDirection);
    uint32_t triangle = 0;
    DRayHit found;
    double u = 0, v = 0;
    if (!RaycastTriangles(*this, o, d, maxDistance, bothSides, found, triangle, u, v))
        return false;
    hit = RaycastHit();
    hit.faceIndex = Impl(this)->remap[triangle];
    hit.distance = float(found.distance);
    hit.position = ToF(found.position);
    hit.normal = ToF(found.normal);
    hit.u = float(u);
    hit.v = float(v);
    hit.flags = kHitPosition | kHitNormal | kHitDistance | kHitUV;
    return true;
}

DBounds MeshLocalBounds(const TriangleMesh& triangles)
{
    return Impl(&triangles)->nodes[0].bounds;
}

void TrianglesInBounds(const TriangleMesh& triangles, const DBounds& local, KitVector<uint32_t>& found)
{
    const TriangleMeshImpl& mesh = *Impl(&triangles);
    found.clear();
    uint32_t stack[64];
    int depth = 0;
    stack[depth++] = 0;
    while (depth > 0)
    {
        const TriangleMeshImpl::Node& node = mesh.nodes[stack[--depth]];
        if (!BoundsOverlap(node.bounds, local))
            continue;
        if (node.count == 0)
        {
            const uint32_t self = uint32_t(&node - mesh.nodes.data());
            stack[depth++] = node.first;
            stack[depth++] = self + 1;
            continue;
        }
        for (uint32_t i = node.first; i < node.first + node.count; ++i)
            if (BoundsOverlap(mesh.TriangleBounds(mesh.order[i]), local))
                found.push_back(mesh.order[i]);
    }
    std::sort(found.begin(), found.end());
}

btBvhTriangleMeshShape* BulletTriangles(TriangleMesh& triangles)
{
    TriangleMeshImpl& mesh = *Impl(&triangles);
    if (!mesh.bulletShape)
    {
        mesh.bulletArray = new btTriangleIndexVertexArray(int(mesh.remap.size()), reinterpret_cast<int*>(mesh.indices.data()), 3 * int(sizeof(uint32_t)),
            int(mesh.vertices.size()), &mesh.vertices[0].x, int(sizeof(Vec3)));
        mesh.bulletShape = new btBvhTriangleMeshShape(mesh.bulletArray, true);
    }
    return mesh.bulletShape;
}

bool RaycastTriangles(const TriangleMesh& triangles, const DVec3& o, const DVec3& d, double maxDistance, bool bothSides, DRayHit& hit,
    uint32_t& triangle, double& hitU, double& hitV)
{
    const TriangleMeshImpl& mesh = *Impl(&triangles);
    if (!IsFinite(o) || !IsFinite(d) || !(maxDistance >= 0) || mesh.nodes.empty())
        return false;
    double best = maxDistance;
    uint32_t bestTriangle = 0xFFFFFFFF;
    DVec3 bestNormal;
    double bestU = 0, bestV = 0;
    uint32_t stack[64];
    int depth = 0;
    stack[depth++] = 0;
    while (depth > 0)
    {
        const TriangleMeshImpl::Node& node = mesh.nodes[stack[--depth]];
        if (!RayHitsBounds(o, d, best, node.bounds))
            continue;
        if (node.count == 0)
        {
            const uint32_t self = uint32_t(&node - mesh.nodes.data());
            stack[depth++] = node.first;
            stack[depth++] = self + 1;
            continue;
        }
        for (uint32_t i = node.first; i < node.first + node.count; ++i)
        {
            const uint32_t t = mesh.order[i];
            const DVec3 a = ToD(mesh.vertices[mesh.indices[3 * t]]), b = ToD(mesh.vertices[mesh.indices[3 * t + 1]]),
                        c = ToD(mesh.vertices[mesh.indices[3 * t + 2]]);
            // Möller–Trumbore; the front face is counter-clockwise seen from the ray's side.
            const DVec3 e1 = b - a, e2 = c - a;
            const DVec3 p = Cross(d, e2);
            const double det = Dot(e1, p);
            // det = -d . n: positive for a ray meeting the front.
            if (det == 0 || (!bothSides && det < 0))
                continue;
            const double inv = 1 / det;
            const DVec3 s = o - a;
            const double u = Dot(s, p) * inv;
            if (u < 0 || u > 1)
                continue;
            const DVec3 q = Cross(s, e1);
            const double v = Dot(d, q) * inv;
            if (v < 0 || u + v > 1)
                continue;
            const double distance = Dot(e2, q) * inv;
            if (distance < 0 || distance > best || (distance == best && t >= bestTriangle))
                continue;
            best = distance;
            bestTriangle = t;
            bestU = u;
            bestV = v;
            DVec3 n = Cross(e1, e2);
            n = n * (1 / std::sqrt(Dot(n, n)));
            bestNormal = Dot(n, d) > 0 ? -n : n;
        }
    }
    if (bestTriangle == 0xFFFFFFFF)
        return false;
    hit.distance = best;
    hit.position = o + d * best;
    hit.normal = bestNormal;
    triangle = bestTriangle;
    hitU = bestU;
    hitV = bestV;
    return true;
}

// ---- the cooking interface ---------------------------------------------------------------------
namespace
{
class CookingImpl final : public Cooking
{
public:
    explicit CookingImpl(const CookingParams& p) : params(p) {}
    CookingParams params;
};

// The cooked bytes of a direct create, in kit memory.
class BufferStream final : public OutputStream, public InputStream
{
public:
    uint32_t Write(const void* data, uint32_t size) override
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        buffer.insert(buffer.end(), bytes, bytes + size);
        return size;
    }
    uint32_t Read(void* data, uint32_t size) override
    {
        const uint32_t count = uint32_t(std::min<uint64_t>(size, Remaining()));
        std::memcpy(data, buffer.data() + position, count);
        position += count;
        return count;
    }
    uint64_t Remaining() const override { return buffer.size() - position; }

    KitVector<uint8_t> buffer;
    size_t position = 0;
};
}

const CookingParams& Cooking::GetParams() const { return static_cast<const CookingImpl*>(this)->params; }
void Cooking::SetParams(const CookingParams& params) { static_cast<CookingImpl*>(this)->params = params; }

ConvexCookResult Cooking::CookConvexMesh(const ConvexMeshDesc& desc, OutputStream& stream) const
{
    return PhysicsKit::CookConvexMesh(desc.points, desc.pointCount, stream, desc.vertexLimit);
}

bool Cooking::CookTriangleMesh(const TriangleMeshDesc& desc, OutputStream& stream) const
{
    if (!desc.flipNormals || desc.triangles == nullptr)
        return PhysicsKit::CookTriangleMesh(desc.points, desc.pointCount, desc.triangles, desc.triangleCount, stream);
    KitVector<uint32_t> flipped(desc.triangles, desc.triangles + 3 * size_t(desc.triangleCount));
    for (size_t t = 0; t < desc.triangleCount; ++t)
        std::swap(flipped[3 * t + 1], flipped[3 * t + 2]);
    return PhysicsKit::CookTriangleMesh(desc.points, desc.pointCount, flipped.data(), desc.triangleCount, stream);
}

ConvexMesh* Cooking::CreateConvexMesh(const ConvexMeshDesc& desc, ConvexCookResult* result) const
{
    BufferStream stream;
    const ConvexCookResult cooked = CookConvexMesh(desc, stream);
    if (result)
        *result = cooked;
    return cooked == ConvexCookResult::kOk || cooked == ConvexCookResult::kPolygonLimit ? PhysicsKit::CreateConvexMesh(stream) : nullptr;
}

TriangleMesh* Cooking::CreateTriangleMesh(const TriangleMeshDesc& desc) const
{
    BufferStream stream;
    return CookTriangleMesh(desc, stream) ? PhysicsKit::CreateTriangleMesh(stream) : nullptr;
}

void Cooking::Release()
{
    KitDelete(static_cast<CookingImpl*>(this));
}

Cooking* CreateCooking(uint32_t version, Foundation&, const CookingParams& params)
{
    if (version != kCookingVersion || !FoundationAlive())
        return nullptr;
    return KitNew<CookingImpl>("Cooking", params);
}
}
