/*
 * Turns a render mesh's positions and triangles into the physics kit's convex hulls and triangle
 * meshes, either as live objects or as bytes to store. Both cooking paths borrow one shared
 * cooking interface, change its parameters for a single cook, extract the geometry and hand the
 * kit a descriptor that points into local arrays. GetConvexMesh and GetTriangleMesh keep an
 * untransformed result in the mesh's collision record, which the installed hooks also fill and
 * empty. CreateKitCooking has to succeed first: until then the cooks return null meshes or empty
 * bytes.
 */
#include "Modules/Physics/MeshCooking.h"

#include "Modules/Physics/MemoryStream.h"
#include "Modules/Physics/PhysicsGlobals.h"
#include "Platform/PhysicsKit/PhysicsKitCooking.h"
#include "Runtime/Geometry/VertexWeld.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexFormat.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <cstring>

#define TRELM_LOG_SOURCE "Modules/Physics/MeshCooking.cpp"

namespace
{
// The separator goes in only between two non-empty texts, so an object without a hierarchy path
// leaves no stray comma in the message.
void Join(core::string& text, const char* separator, const core::string& part)
{
    if (!text.empty() && !part.empty())
        text += separator;
    text += part;
}

// The kit meshes' vertices are the engine's: three floats each.
static_assert(sizeof(Vector3f) == sizeof(PhysicsKit::Vec3), "kit vertices are three floats");

const PhysicsKit::Vec3* ToKitPoints(const dynamic_array<Vector3f>& vertices)
{
    // No copy is made: the result points into the array and goes stale once that array is resized
    // or destroyed.
    return reinterpret_cast<const PhysicsKit::Vec3*>(vertices.data());
}

PhysicsKit::CookingParams ManagerCookingParams()
{
    PhysicsKit::CookingParams params;
    params.meshCookingHint = PhysicsKit::MeshCookingHint::kSimulationPerformance;
    return params;
}

// The parameters a cook runs with, put back when it ends.
class ScopedCookingParams
{
public:
    // The old parameters are copied in the initializer list, before the body overwrites them. The
    // interface is shared, so without the restore one cook's settings would leak into the next,
    // and the destructor covers the early returns too.
    ScopedCookingParams(PhysicsKit::Cooking& cooking, const PhysicsKit::CookingParams& params) : m_Cooking(cooking), m_Saved(cooking.GetParams())
    {
        cooking.SetParams(params);
    }
    ~ScopedCookingParams() { m_Cooking.SetParams(m_Saved); }

private:
    PhysicsKit::Cooking& m_Cooking;
    PhysicsKit::CookingParams m_Saved;
};

// Only points are passed, as the hull is built from them alone. The descriptor borrows the array,
// which must outlive the cook.
PhysicsKit::ConvexMeshDesc ConvexDesc(const dynamic_array<Vector3f>& vertices)
{
    PhysicsKit::ConvexMeshDesc desc;
    desc.points = ToKitPoints(vertices);
    desc.pointCount = uint32_t(vertices.size());
    desc.vertexLimit = PhysicsKit::kMaxConvexVertices;
    return desc;
}

PhysicsKit::TriangleMeshDesc TriangleDesc(const dynamic_array<Vector3f>& vertices, const dynamic_array<uint32_t>& indices, bool flip)
{
    PhysicsKit::TriangleMeshDesc desc;
    desc.points = ToKitPoints(vertices);
    desc.pointCount = uint32_t(vertices.size());
    desc.triangles = indices.data();
    // Three indices make a triangle, so 36 indices give 12.
    desc.triangleCount = uint32_t(indices.size() / 3);
    desc.flipNormals = flip;
    return desc;
}

void ReleaseRecord(CollisionMeshData& data)
{
    // Both pointers are moved out and the record is nulled before the release, so the record does
    // not refer to a mesh whose reference is gone. Here the pair may hold both kinds at once.
    KitMesh cached{data.convexMesh, data.triangleMesh};
    data.convexMesh = nullptr;
    data.triangleMesh = nullptr;
    cached.Release();
}

// A stored kit mesh replaces the record's: shapes over the old one keep their own reference.
void ReadBaked(Mesh& mesh, bool convex, const uint8_t* bytes, size_t size)
{
    CollisionMeshData& data = mesh.GetCollisionMeshData();
    MemoryStream stream(bytes, size, kMemPhysics);
    if (convex)
    {
        // The new hull is created before the old one is released, so unreadable bytes leave the
        // record as it was and fall through to the warning.
        if (PhysicsKit::ConvexMesh* hull = PhysicsKit::CreateConvexMesh(stream))
        {
            KitMesh{data.convexMesh, nullptr}.Release();
            data.convexMesh = hull;
            return;
        }
    }
    else if (PhysicsKit::TriangleMesh* triangles = PhysicsKit::CreateTriangleMesh(stream))
    {
        KitMesh{nullptr, data.triangleMesh}.Release();
        data.triangleMesh = triangles;
        return;
    }
    TRELM_WARNING_OBJECT(mesh.GetInstanceID(), "Mesh '%s': its stored %s collision mesh cannot be read; it is cooked from the mesh when needed",
                         mesh.GetName(), convex ? "convex" : "triangle");
}

void Prebake(Mesh& mesh)
{
    // The getters store their result in this same record, so a mesh that was already read or
    // cooked is not cooked again.
    const CollisionMeshData& data = mesh.GetCollisionMeshData();
    if ((mesh.GetMeshUsageFlags() & Mesh::kBakeTriangleCollision) != 0 && data.triangleMesh == nullptr)
        GetTriangleMesh(mesh);
    if ((mesh.GetMeshUsageFlags() & Mesh::kBakeConvexCollision) != 0 && data.convexMesh == nullptr)
        GetConvexMesh(mesh);
}
}

void KitMesh::Release()
{
    if (convex != nullptr)
        convex->Release();
    if (triangles != nullptr)
        triangles->Release();
    // Nulling the pointers makes a second Release on the same pair do nothing.
    convex = nullptr;
    triangles = nullptr;
}

bool ExtractMeshData(Mesh& mesh, bool weld, dynamic_array<Vector3f>& vertices, dynamic_array<uint32_t>& indices)
{
    vertices.clear();
    indices.clear();
    const uint32_t vertexCount = mesh.GetVertexCount();
    if (vertexCount == 0)
        return false;
    // A mesh without vertices has already returned quietly; from here on a missing position
    // channel or unloaded vertex data counts as an error.
    if (!mesh.HasVertexDataInMemory() || !mesh.HasChannel(kShaderChannelVertex))
    {
        core::string context = GameObjectUtility::GetHierarchyPathDescription(Object::IDToPointer(mesh.GetOwner()));
        Join(context, ", ", core::string("Mesh asset path \"\""));
        core::string name("Mesh name \"");
        name += mesh.GetName();
        name += "\"";
        Join(context, " ", name);
        core::string text("CollisionMeshData couldn't be created because the mesh has been marked as non-accessible.");
        Join(text, " ", context);
        TRELM_ERROR_OBJECT(mesh.GetInstanceID(), "%s", text.c_str());
        return false;
    }
    vertices.resize_uninitialized(vertexCount);
    mesh.ExtractVertices(vertices.data());
    dynamic_array<int32_t> triangles(kMemTempAlloc);
    mesh.GetAllTriangles(triangles);
    indices.reserve(triangles.size());
    // The bound drops an incomplete last triangle: with 7 indices the loop handles those at 0 and
    // 3 and stops at 6, since 6 + 3 exceeds 7.
    for (size_t t = 0; t + 3 <= triangles.size(); t += 3)
    {
        // A negative index becomes a huge unsigned number, so the range check below rejects it as
        // well.
        const uint32_t a = uint32_t(triangles[t]), b = uint32_t(triangles[t + 1]), c = uint32_t(triangles[t + 2]);
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount)
            continue;
        indices.push_back(a);
        indices.push_back(b);
        indices.push_back(c);
    }
    if (weld)
    {
        dynamic_array<int32_t> remap(kMemTempAlloc);
        WeldVerticesByPosition(vertices, indices, remap);
    }
    // True means that there are vertices; the index list may still be empty when every triangle
    // was dropped.
    return true;
}

KitMesh CookMeshCollisionData(Mesh& mesh, bool convex, int32_t options, const Matrix4x4f& matrix, uint32_t transformFlags)
{
    PhysicsKit::Cooking* cooking = GetKitCooking();
    if (cooking == nullptr)
        return {};
    // Starting from the current parameters keeps the settings that the options don't cover. With
    // the default 14, bit 4 clears the flag that disables cleaning and bit 2 selects simulation
    // performance.
    PhysicsKit::CookingParams params = cooking->GetParams();
    if (options & kCookEnableMeshCleaning)
        params.meshPreprocessParams &= ~PhysicsKit::kMeshDisableCleanMesh;
    else
        params.meshPreprocessParams |= PhysicsKit::kMeshDisableCleanMesh;
    params.meshCookingHint = (options & kCookForFasterSimulation) ? PhysicsKit::MeshCookingHint::kSimulationPerformance : PhysicsKit::MeshCookingHint::kCookingPerformance;
    ScopedCookingParams scoped(*cooking, params);

    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    if (!ExtractMeshData(mesh, (options & kCookWeldColocatedVertices) == 0, vertices, indices))
        return {};
    // The vertices are a local copy, so the transform leaves the render mesh untouched. Any flag
    // triggers it, whichever bit is set.
    if (transformFlags != 0)
        for (Vector3f& vertex : vertices)
            vertex = matrix.MultiplyPoint3x4(vertex);
    // One member at most is filled. A mirroring matrix, such as an x scale of -1, reverses the
    // triangles' winding, and the flip turns them back; a hull takes no triangles and needs none.
    KitMesh result;
    if (convex)
        result.convex = cooking->CreateConvexMesh(ConvexDesc(vertices));
    else
        result.triangles = cooking->CreateTriangleMesh(TriangleDesc(vertices, indices, (transformFlags & kCookOddNegativeScale) != 0));
    return result;
}

void CookMeshToStream(Mesh& mesh, bool convex, dynamic_array<uint8_t>& bytes)
{
    // Emptied first, so that each early return below reports failure as an empty array.
    bytes.clear();
    PhysicsKit::Cooking* cooking = GetKitCooking();
    if (cooking == nullptr)
        return;
    PhysicsKit::CookingParams params = cooking->GetParams();
    params.targetPlatform = 0;
    ScopedCookingParams scoped(*cooking, params);

    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    if (!ExtractMeshData(mesh, true, vertices, indices))
        return;
    MemoryStream stream(nullptr, 0, kMemTempAlloc);
    bool cooked;
    if (convex)
    {
        const PhysicsKit::ConvexCookResult result = cooking->CookConvexMesh(ConvexDesc(vertices), stream);
        cooked = result == PhysicsKit::ConvexCookResult::kOk;
        // The reason stays null only for kOk, so every other result is logged and leaves the bytes
        // empty.
        const char* reason = nullptr;
        switch (result)
        {
            case PhysicsKit::ConvexCookResult::kOk: break;
            case PhysicsKit::ConvexCookResult::kZeroArea: reason = "Couldn't pick 4 vertices that don't form a single zero-area triangle."; break;
            case PhysicsKit::ConvexCookResult::kPolygonLimit: reason = "Reached the maximum polygons limit (256). Consider simplifying your mesh."; break;
            case PhysicsKit::ConvexCookResult::kFailure:
                reason = "An internal unspecified error has occured that could mean the Quickhull algorithm found the input mesh topologically challenging. ";
                break;
            default: reason = "Unexpected error happened."; break;
        }
        if (reason != nullptr)
            TRELM_ERROR_OBJECT(mesh.GetInstanceID(), "Failed to create Convex Mesh from source mesh \"%s\". %s", mesh.GetName(), reason);
    }
    else
        cooked = cooking->CookTriangleMesh(TriangleDesc(vertices, indices, false), stream);
    if (!cooked)
        return;
    // The stream owns its buffer and dies with this call, so the result is copied out.
    bytes.resize_uninitialized(stream.GetWrittenLength());
    if (!bytes.empty())
        std::memcpy(bytes.data(), stream.GetData(), bytes.size());
}

// The record owns the returned reference, so callers must not release it. A failed cook leaves
// null there, and the next call tries again.
PhysicsKit::ConvexMesh* GetConvexMesh(Mesh& mesh)
{
    CollisionMeshData& data = mesh.GetCollisionMeshData();
    if (data.convexMesh == nullptr)
        data.convexMesh = CookMeshCollisionData(mesh, true, kCookDefaultOptions, Matrix4x4f::identity, 0).convex;
    return data.convexMesh;
}

PhysicsKit::TriangleMesh* GetTriangleMesh(Mesh& mesh)
{
    CollisionMeshData& data = mesh.GetCollisionMeshData();
    if (data.triangleMesh == nullptr)
        data.triangleMesh = CookMeshCollisionData(mesh, false, kCookDefaultOptions, Matrix4x4f::identity, 0).triangles;
    return data.triangleMesh;
}

void InstallMeshCollisionHooks()
{
    MeshCollisionHooks hooks;
    hooks.release = &ReleaseRecord;
    hooks.prebake = &Prebake;
    hooks.readBaked = &ReadBaked;
    SetMeshCollisionHooks(hooks);
}

// The search is limited to the Mesh type, which makes the cast valid. Emptied records cook again
// on the next request.
void ReleaseAllCollisionMeshData()
{
    dynamic_array<Object*> meshes(kMemTempAlloc);
    Object::FindObjectsOfType(Mesh::GetTypeStatic(), meshes);
    for (Object* mesh : meshes)
        ReleaseRecord(static_cast<Mesh*>(mesh)->GetCollisionMeshData());
}

void CreateKitCooking()
{
    PhysicsKitState& kit = GetPhysicsKitState();
    // A second call keeps the existing interface, and without a foundation nothing is created.
    if (kit.cooking == nullptr && kit.foundation != nullptr)
        kit.cooking = PhysicsKit::CreateCooking(PhysicsKit::kCookingVersion, *kit.foundation, ManagerCookingParams());
}

void ReleaseKitCooking()
{
    PhysicsKitState& kit = GetPhysicsKitState();
    if (kit.cooking != nullptr)
        kit.cooking->Release();
    // Cleared so that GetKitCooking reports null and CreateKitCooking can build a new interface
    // later.
    kit.cooking = nullptr;
}

PhysicsKit::Cooking* GetKitCooking()
{
    return GetPhysicsKitState().cooking;
}

// Without a foundation the object still constructs, with a null interface that callers of
// GetCooking must check for.
FastCooker::FastCooker() : m_Cooking(nullptr)
{
    PhysicsKitState& kit = GetPhysicsKitState();
    if (kit.foundation == nullptr)
    {
        TRELM_WARNING("Could not initialize FastCooker because PxFoundation is null.");
        return;
    }
    // Cooking speed first: the kit's defaults but for the hint.
    PhysicsKit::CookingParams params;
    params.meshCookingHint = PhysicsKit::MeshCookingHint::kCookingPerformance;
    m_Cooking = PhysicsKit::CreateCooking(PhysicsKit::kCookingVersion, *kit.foundation, params);
}

// This interface belongs to the object alone and is separate from the one that ReleaseKitCooking
// drops.
FastCooker::~FastCooker()
{
    if (m_Cooking != nullptr)
        m_Cooking->Release();
}
