#pragma once
// A mesh's collision record: the kit meshes the 3-D physics module cooked from it (without
// scale) and kept for every mesh collider on it, and whether the mesh changed since. The mesh
// area names the kit's classes but never reaches them: the physics module installs the hooks at
// its registration; without the module they are null and no record is ever filled. Main thread,
// and the loading thread for a mesh being loaded.

#include <cstddef>
#include <cstdint>

class Mesh;
namespace PhysicsKit
{
class ConvexMesh;
class TriangleMesh;
}

struct CollisionMeshData
{
    PhysicsKit::ConvexMesh* convexMesh = nullptr;
    PhysicsKit::TriangleMesh* triangleMesh = nullptr;
    // The vertices or indices changed while a kit mesh was kept: the kept ones are not this
    // mesh's any more (shapes built on them keep them until rebuilt). Never cleared.
    bool stale = false;

    bool HasKitMesh() const { return convexMesh != nullptr || triangleMesh != nullptr; }
};

struct MeshCollisionHooks
{
    // Frees the record's kit meshes.
    void (*release)(CollisionMeshData& data) = nullptr;
    // From the mesh's load step: cooks what the usage flags ask for ahead of use.
    void (*prebake)(Mesh& mesh) = nullptr;
    // From the mesh's read: the stored cooked bytes of a convex or triangle mesh become the
    // record's kit mesh (bytes that are not a kit mesh are left with a warning).
    void (*readBaked)(Mesh& mesh, bool convex, const uint8_t* bytes, size_t size) = nullptr;
};

void SetMeshCollisionHooks(const MeshCollisionHooks& hooks);
const MeshCollisionHooks& GetMeshCollisionHooks();
