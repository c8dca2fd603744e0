#pragma once
// The kit's cooking: convex hulls and triangle meshes cooked into the kit's own versioned byte
// format, written to and read from streams the caller provides (the engine's memory streams),
// and the meshes made from the cooked bytes. A stream that is not a cooked mesh of this version
// gives a null mesh: every count is bounded by the bytes the stream still holds before anything
// is allocated. Cooking and reading need the foundation (its allocator).
#include "Platform/PhysicsKit/PhysicsKit.h"

#include <cstdint>

namespace PhysicsKit
{
class OutputStream
{
public:
    virtual ~OutputStream() = default;
    // Answers the bytes written.
    virtual uint32_t Write(const void* data, uint32_t size) = 0;
};

class InputStream
{
public:
    virtual ~InputStream() = default;
    // Answers the bytes read (fewer at the end).
    virtual uint32_t Read(void* data, uint32_t size) = 0;
    // The bytes left to read.
    virtual uint64_t Remaining() const = 0;
};

// ---- convex hulls ------------------------------------------------------------------------------
constexpr uint32_t kMaxConvexVertices = 255;
constexpr uint32_t kMaxConvexPolygons = 256;

enum class ConvexCookResult : int32_t
{
    kOk = 0,
    // Fewer than four points off one plane: no volume to enclose.
    kZeroArea = 1,
    // The hull of the points needed more polygons than the limit: a hull of fewer vertices was
    // cooked (it does not hold every point).
    kPolygonLimit = 2,
    // No foundation, no points, a point that is not finite, or a stream that took less.
    kFailure = 3,
};

// The hull of the points, at most vertexLimit (clamped to [4, 255]) vertices and 256 polygons:
// when the whole hull has more vertices, the points farthest from each other are kept.
ConvexCookResult CookConvexMesh(const Vec3* points, uint32_t count, OutputStream& stream, uint32_t vertexLimit = kMaxConvexVertices);

struct HullPolygon
{
    // Outward unit normal n and d with n . x + d = 0 on the polygon's plane.
    float plane[4];
    uint32_t firstIndex;
    uint32_t indexCount;
};

class ConvexMesh
{
public:
    uint32_t GetVertexCount() const;
    const Vec3* GetVertices() const;
    uint32_t GetPolygonCount() const;
    const HullPolygon* GetPolygons() const;
    // The polygons' vertex indices, counter-clockwise seen from outside.
    const uint8_t* GetIndices() const;
    // A mesh is counted: made with one reference, each shape over it holds one more; the last
    // release frees it.
    void AcquireReference();
    uint32_t GetReferenceCount() const;
    void Release();
};

ConvexMesh* CreateConvexMesh(InputStream& stream);

// ---- triangle meshes ---------------------------------------------------------------------------
// Triangles whose indices lie outside the vertices, or that have no area, are left out; false
// without a foundation, for a vertex that is not finite or beyond ±1e18, when no triangle is
// left, or when the stream took less.
bool CookTriangleMesh(const Vec3* vertices, uint32_t vertexCount, const uint32_t* indices, uint32_t triangleCount, OutputStream& stream);

class TriangleMesh
{
public:
    uint32_t GetVertexCount() const;
    const Vec3* GetVertices() const;
    uint32_t GetTriangleCount() const;
    const uint32_t* GetIndices() const;
    // The input triangle of each cooked triangle.
    const uint32_t* GetRemap() const;
    // The nearest triangle the ray (unit direction, in the mesh's frame) meets within maxDistance;
    // the hit's face index is the input triangle's. Back faces only when bothSides.
    bool Raycast(const Vec3& origin, const Vec3& unitDirection, float maxDistance, bool bothSides, RaycastHit& hit) const;
    // Counted as a convex mesh is.
    void AcquireReference();
    uint32_t GetReferenceCount() const;
    void Release();
};

TriangleMesh* CreateTriangleMesh(InputStream& stream);

// ---- the cooking interface ---------------------------------------------------------------------
constexpr uint32_t kCookingVersion = 0x03040200;

// CookingParams::meshPreprocessParams bits.
enum MeshPreprocessingFlag : uint32_t
{
    kMeshWeldVertices = 1,
    kMeshDisableCleanMesh = 2,
};

enum class MeshCookingHint : uint32_t
{
    kSimulationPerformance = 0,
    kCookingPerformance = 1,
};

enum class ConvexMeshCookingType : uint32_t
{
    kInflationIncremental = 0,
    kQuickHull = 1,
};

// The cooking parameters in the order callers name them. This kit records them and reads them
// back; its cook is the same whatever they say (it always leaves out triangles without area or
// outside the vertices: its readers refuse them).
struct CookingParams
{
    uint32_t targetPlatform = 1;
    float skinWidth = 0.025f;
    float areaTestEpsilon = 0.06f;
    float planeTolerance = 0.0007f;
    ConvexMeshCookingType convexMeshCookingType = ConvexMeshCookingType::kQuickHull;
    bool suppressTriangleMeshRemapTable = false;
    bool buildTriangleAdjacencies = false;
    bool buildGPUData = false;
    ToleranceScale scale;
    uint32_t meshPreprocessParams = 0;
    MeshCookingHint meshCookingHint = MeshCookingHint::kSimulationPerformance;
    float meshSizePerformanceTradeOff = 0.55f;
    float meshWeldTolerance = 0;
    uint32_t midphaseType = 2;
    uint32_t gaussMapLimit = 32;
};

struct ConvexMeshDesc
{
    const Vec3* points = nullptr;
    uint32_t pointCount = 0;
    uint32_t vertexLimit = kMaxConvexVertices;
};

struct TriangleMeshDesc
{
    const Vec3* points = nullptr;
    uint32_t pointCount = 0;
    // Three indices a triangle.
    const uint32_t* triangles = nullptr;
    uint32_t triangleCount = 0;
    // Each triangle's winding reversed (the mesh is mirrored by an odd number of axes).
    bool flipNormals = false;
};

class Cooking
{
public:
    const CookingParams& GetParams() const;
    void SetParams(const CookingParams& params);
    ConvexCookResult CookConvexMesh(const ConvexMeshDesc& desc, OutputStream& stream) const;
    bool CookTriangleMesh(const TriangleMeshDesc& desc, OutputStream& stream) const;
    // Cooked and made at once (the cooked bytes never leave the kit); null when cooking failed,
    // with the convex result in result when given.
    ConvexMesh* CreateConvexMesh(const ConvexMeshDesc& desc, ConvexCookResult* result = nullptr) const;
    TriangleMesh* CreateTriangleMesh(const TriangleMeshDesc& desc) const;
    void Release();
};

// Null for another version or without a live foundation.
Cooking* CreateCooking(uint32_t version, Foundation& foundation, const CookingParams& params);
}
