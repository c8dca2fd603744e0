#pragma once
// Collision meshes from render meshes: the vertices and triangles a mesh gives the kit, the kit
// meshes cooked from them (convex hulls and triangle meshes) and the cooked bytes, and the mesh's
// collision record (its unscaled kit meshes, cooked on first use or at load), reached from the
// mesh area through the hooks installed here. Main thread.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Matrix4x4f;
class Mesh;
namespace PhysicsKit
{
class ConvexMesh;
class Cooking;
class TriangleMesh;
}

// A mesh collider's cooking options (m_CookingOptions).
constexpr int32_t kCookForFasterSimulation = 2;
constexpr int32_t kCookEnableMeshCleaning = 4;
constexpr int32_t kCookWeldColocatedVertices = 8;
constexpr int32_t kCookDefaultOptions = 14;

// The transform flags of a cook: 0 leaves the vertices as they are; otherwise they are carried
// through the matrix, and with kOddNegativeScale every triangle turns over.
constexpr uint32_t kCookNonUniformScale = 2;
constexpr uint32_t kCookOddNegativeScale = 4;

// One of the two, or neither.
struct KitMesh
{
    PhysicsKit::ConvexMesh* convex = nullptr;
    PhysicsKit::TriangleMesh* triangles = nullptr;

    explicit operator bool() const { return convex != nullptr || triangles != nullptr; }
    // Drops the caller's reference.
    void Release();
};

// The positions and the triangles of every submesh (those with an index outside the vertices
// left out), vertices of bit-identical positions merged when weld. False without vertices (no
// message) and when the vertex data is not in memory (an error naming the mesh).
bool ExtractMeshData(Mesh& mesh, bool weld, dynamic_array<Vector3f>& vertices, dynamic_array<uint32_t>& indices);

// A kit mesh cooked from the mesh with the options (kCook* bits), the vertices through matrix
// when transformFlags is not 0; the caller holds its reference. Null when nothing cooks.
KitMesh CookMeshCollisionData(Mesh& mesh, bool convex, int32_t options, const Matrix4x4f& matrix, uint32_t transformFlags);
// The cooked bytes of the mesh (welded, untransformed), or bytes emptied when cooking fails
// (convex failures are logged with the mesh's name).
void CookMeshToStream(Mesh& mesh, bool convex, dynamic_array<uint8_t>& bytes);

// The mesh's unscaled kit meshes, cooked on first use; the record holds them.
PhysicsKit::ConvexMesh* GetConvexMesh(Mesh& mesh);
PhysicsKit::TriangleMesh* GetTriangleMesh(Mesh& mesh);

// The mesh area's hooks (at the module's registration), and the records' kit meshes released
// before the kit goes.
void InstallMeshCollisionHooks();
void ReleaseAllCollisionMeshData();

// The kit cooking interface's parameter block the manager starts with.
void CreateKitCooking();
void ReleaseKitCooking();
PhysicsKit::Cooking* GetKitCooking();

// The manager's second cooking interface, with its own parameters; no operation cooks
// through it.
class FastCooker
{
public:
    FastCooker();
    ~FastCooker();
    FastCooker(const FastCooker&) = delete;
    FastCooker& operator=(const FastCooker&) = delete;
    PhysicsKit::Cooking* GetCooking() const { return m_Cooking; }

private:
    PhysicsKit::Cooking* m_Cooking;
};
