#pragma once
// IPhysics: what the engine asks of the 3-D physics module through its interface slot
// (GetIPhysics; null when the module is left out, and callers then skip their physics part).
// The slots keep their numbered order: the callers of other modules are built against it.
// Callers pass objects of the class each slot names. Main thread.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class BoxCollider;
class CapsuleCollider;
class Collider;
class GameObject;
class Matrix4x4f;
class Mesh;
class MeshCollider;
class Object;
class Rigidbody;
namespace PhysicsKit
{
class ConvexMesh;
class TriangleMesh;
struct TriangleMeshDesc;
}
namespace Tarnix
{
class Object;
}

// A collider described as a primitive: kind 0 mesh, 1 box, 2 sphere, 3 capsule; world centre,
// rotation and size; the mesh of a mesh collider.
struct ColliderPrimitive
{
    enum Kind : int32_t
    {
        kMesh = 0,
        kBox = 1,
        kSphere = 2,
        kCapsule = 3
    };
    Collider* collider = nullptr;
    int32_t kind = kBox;
    Vector3f center = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf rotation = Quaternionf::identity;
    Vector3f size = Vector3f(0.0f, 0.0f, 0.0f);
    Mesh* mesh = nullptr;
};

struct RigidbodyState
{
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf rotation = Quaternionf::identity;
    Vector3f velocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f angularVelocity = Vector3f(0.0f, 0.0f, 0.0f);
};

// One of the two kit meshes, or neither; the holder owns one reference.
struct PhysicsKitMesh
{
    PhysicsKit::ConvexMesh* convex = nullptr;
    PhysicsKit::TriangleMesh* triangles = nullptr;
};

class IPhysics
{
public:
    // Receives each collider an overlap finds.
    using ColliderCallback = void (*)(Collider& collider, void* userData);

    virtual ~IPhysics() {}

    // 0: every collider the box touches, whatever its layer or trigger flag; false without the scene.
    virtual bool OverlapBoxWithCallback(int32_t scene, const Vector3f& center, const Vector3f& halfExtents, const Quaternionf& rotation,
        int32_t layerMask, int32_t triggerInteraction, ColliderCallback callback, void* userData) = 0;
    // 1: false for null, for an object that is no box, sphere, capsule or mesh collider, and for
    // a mesh collider without mesh.
    virtual bool GetColliderPrimitive(Object* collider, ColliderPrimitive& primitive) = 0;
    // 2: appends the colliders of the object and its descendants (the walk passes through
    // inactive objects; their colliders only when includeInactive). Without includeDisabled the
    // disabled ones are taken out again, the last filling each gap.
    virtual void GetCollidersInChildren(GameObject& gameObject, bool includeInactive, bool includeDisabled, dynamic_array<Collider*>& colliders) = 0;
    // 3, 4: position, rotation, velocity and angular velocity as scripts set and read them.
    virtual void SetRigidbodyState(Rigidbody& body, const RigidbodyState& state) = 0;
    virtual void GetRigidbodyState(Rigidbody& body, RigidbodyState& state) = 0;
    // 5
    virtual Vector3f GetRigidbodyVelocity(const Rigidbody& body) = 0;
    // 6: the project's gravity.
    virtual Vector3f GetGravity() = 0;
    // 7
    virtual bool GetRigidbodyIsKinematic(const Rigidbody& body) = 0;
    // 8
    virtual void SetCapsuleHeight(CapsuleCollider& capsule, float height) = 0;
    // 9: the script's Collision of a collision message, from the contact record the message
    // carries (its side flag set); null without the script classes.
    virtual Tarnix::Object* ConvertCollision(const void* record) = 0;
    // 10, 11: instance IDs (0 for none).
    virtual int32_t GetColliderMaterialID(const Collider& collider) = 0;
    virtual int32_t GetMeshColliderMeshID(const MeshCollider& collider) = 0;
    // 12: a kit mesh cooked from the mesh (options: the mesh collider's cooking bits; the
    // vertices through matrix unless transformFlags is 0); the caller holds its reference.
    virtual PhysicsKitMesh CookMeshCollisionData(Mesh& mesh, bool convex, int32_t options, const Matrix4x4f& matrix, uint32_t transformFlags) = 0;
    // 13: the cooked bytes, emptied when cooking fails; the two integers are not read.
    virtual void CookMeshToStream(Mesh& mesh, bool convex, int32_t, int32_t, dynamic_array<uint8_t>& bytes) = 0;
    // 14
    virtual void Nop() = 0;
    // 15, 17, 18: the caller's reference dropped (null ignored).
    virtual void ReleaseKitObject(PhysicsKitMesh mesh) = 0;
    // 16: a triangle mesh cooked straight into the kit; null when nothing cooks.
    virtual PhysicsKit::TriangleMesh* CreateKitTriangleMesh(const PhysicsKit::TriangleMeshDesc& desc) = 0;
    virtual void ReleaseKitObject(PhysicsKit::ConvexMesh* mesh) = 0;
    virtual void ReleaseKitObject(PhysicsKit::TriangleMesh* mesh) = 0;
    // 19: a kit mesh read from stored cooked bytes; none when they do not read.
    virtual PhysicsKitMesh CreateKitMeshFromBytes(bool convex, const void* bytes, size_t size) = 0;
    // 20: a block of the global operator new freed; null ignored.
    virtual void FreeBytes(void* pointer) = 0;
    // 21 - 23: the pending transform changes pushed when the project syncs them automatically.
    virtual void SyncTransformsIfAuto() = 0;
    virtual bool GetAutoSyncTransforms() = 0;
    virtual void SetAutoSyncTransforms(bool value) = 0;
    // 24 - 27: physics scenes by handle.
    virtual int32_t CreatePhysicsScene() = 0;
    virtual void ReleasePhysicsScene(int32_t handle) = 0;
    virtual bool IsDefaultPhysicsScene(int32_t handle) = 0;
    virtual int32_t GetDefaultPhysicsSceneHandle() = 0;
    // 28: the physics scene of the engine scene holding the object's game object; the default
    // scene's when it has none.
    virtual int32_t GetPhysicsSceneHandleForObject(const Object& object) = 0;
};
