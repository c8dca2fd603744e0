/*
 * Puts the physics module behind the engine's IRaycast and IPhysics slots.
 * PublishPhysicsInterfaces fills both slots; WithdrawPhysicsInterfaces empties them and deletes
 * the IPhysics object. In between, a call through the IPhysics slot lands in PhysicsModule, which
 * has no data members: it looks the manager up on each call that needs one, or passes its
 * arguments straight on to static functions and to the objects it was given. Where the manager is
 * looked up and absent, a getter answers with a fixed default and a setter does nothing.
 */
#include "Modules/Physics/PhysicsInterfaces.h"

#include "Modules/Physics/MeshCooking.h"
#include "Modules/Physics/MemoryStream.h"
#include "Modules/Physics/PhysicsCollision.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsQuery.h"
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Public/CapsuleCollider.h"
#include "Modules/Physics/Public/MeshCollider.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Modules/Physics/Public/SphereCollider.h"
#include "Platform/PhysicsKit/PhysicsKitCooking.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/SceneManager/TrelmScene.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>

namespace
{
// Sine and cosine of 45 degrees, the half angle of a quarter turn. With components in the order x,
// y, z, w, kYToX is thus -90 degrees about Z and kYToZ is +90 degrees about X.
constexpr float kHalfRoot2 = 0.70710678f;

// The rotations that take the Y axis onto X and onto Z.
const Quaternionf kYToX(0.0f, 0.0f, -kHalfRoot2, kHalfRoot2);
const Quaternionf kYToZ(kHalfRoot2, 0.0f, 0.0f, kHalfRoot2);

// Appends depth first: a game object's own colliders come before those of its children, and what
// the array already holds stays in front. The active test is made afresh for each game object and
// does not cut off the branch below it.
void Collect(GameObject& gameObject, bool includeInactive, dynamic_array<Collider*>& colliders)
{
    if (includeInactive || gameObject.IsActive())
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            if (Collider* collider = dynamic_cast<Collider*>(gameObject.GetComponentPtrAtIndex(i)))
                colliders.push_back(collider);
    // The walk goes on below inactive objects: their children may be asked for.
    if (Transform* transform = gameObject.GetTransformPtr())
        for (size_t c = 0; c < transform->GetChildrenCount(); ++c)
            if (GameObject* child = transform->GetChild(c).GetGameObjectPtr())
                Collect(*child, includeInactive, colliders);
}

// Adapts a plain function pointer to the collector that PhysicsQuery expects. The hit record is
// dropped; the callback gets the collider and the caller's pointer, which is handed through
// untouched.
class CallbackCollector final : public OverlapCollector
{
public:
    CallbackCollector(IPhysics::ColliderCallback callback, void* userData) : m_Callback(callback), m_UserData(userData) {}
    void Collect(Collider& collider, const PhysicsKit::OverlapHit&) override { m_Callback(collider, m_UserData); }

private:
    IPhysics::ColliderCallback m_Callback;
    void* m_UserData;
};

// The module's side of the engine's physics slot: each operation forwards to the manager, a
// scene, a body, a collider or the cooking code.
class PhysicsModule final : public IPhysics
{
public:
    bool OverlapBoxWithCallback(int32_t scene, const Vector3f& center, const Vector3f& halfExtents, const Quaternionf& rotation,
        int32_t layerMask, int32_t triggerInteraction, ColliderCallback callback, void* userData) override
    {
        // Lives on the stack for this one query, so the callback and userData have to stay valid
        // only until OverlapBox returns.
        CallbackCollector collector(callback, userData);
        return PhysicsQuery::OverlapBox(scene, center, halfExtents, rotation, layerMask, triggerInteraction, collector);
    }

    // Describes a collider as a world-space shape for callers that don't know the collider
    // classes. It tries each class in turn and returns false for a null object, an object that is
    // no collider, a mesh collider without a mesh and any other collider class. On false the
    // struct is not fully written, so kind, center, rotation and size must not be read.
    bool GetColliderPrimitive(Object* object, ColliderPrimitive& primitive) override
    {
        Collider* collider = dynamic_cast<Collider*>(object);
        if (collider == nullptr)
            return false;
        Transform& transform = *collider->GetGameObject().GetTransformPtr();
        primitive.collider = collider;
        // Cleared up front so that a reused struct does not carry a mesh over into a box, sphere
        // or capsule.
        primitive.mesh = nullptr;
        if (auto* box = dynamic_cast<BoxCollider*>(collider))
        {
            primitive.kind = ColliderPrimitive::kBox;
            primitive.center = transform.TransformPoint(box->GetCenter());
            primitive.rotation = transform.GetRotation();
            primitive.size = box->GetHalfExtents() * 2.0f;
            return true;
        }
        if (auto* sphere = dynamic_cast<SphereCollider*>(collider))
        {
            const Vector3f s = transform.GetWorldScaleLossy();
            // A sphere stays round under uneven scale by taking the largest axis, and the absolute
            // values keep mirrored objects positive. Radius 0.5 under scale (1, -3, 2) gives 2 *
            // 0.5 * 3 = 3, so size is (3, 3, 3).
            const float size = 2.0f * std::fabs(sphere->GetRadius()) * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
            primitive.kind = ColliderPrimitive::kSphere;
            primitive.center = transform.TransformPoint(sphere->GetCenter());
            primitive.rotation = transform.GetRotation();
            primitive.size = Vector3f(size, size, size);
            return true;
        }
        if (auto* capsule = dynamic_cast<CapsuleCollider*>(collider))
        {
            float radius, straight;
            // The second value is the length of the straight part between the two round caps, not
            // the whole height; the size below adds the caps back.
            capsule->GetWorldRadiusAndHeight(radius, straight);
            primitive.kind = ColliderPrimitive::kCapsule;
            primitive.center = transform.TransformPoint(capsule->GetCenter());
            primitive.rotation = transform.GetRotation();
            // The described capsule stands along its local Y axis, so direction 0 (X) and 2 (Z)
            // need an extra turn. It is multiplied on the right so that it applies in the
            // collider's own space, before the transform's rotation.
            if (capsule->GetDirection() == 0)
                primitive.rotation = primitive.rotation * kYToX;
            else if (capsule->GetDirection() == 2)
                primitive.rotation = primitive.rotation * kYToZ;
            // Radius 0.5 with a straight part of 1 gives (1, 2, 1): the diameter across, and the
            // full height with both caps along Y.
            primitive.size = Vector3f(2.0f * radius, straight + 2.0f * radius, 2.0f * radius);
            return true;
        }
        if (auto* meshCollider = dynamic_cast<MeshCollider*>(collider))
        {
            Mesh* mesh = meshCollider->GetSharedMesh();
            if (mesh == nullptr)
                return false;
            Matrix3x3f scale;
            transform.GetWorldScaleMatrix(scale);
            primitive.kind = ColliderPrimitive::kMesh;
            primitive.center = transform.GetPosition();
            primitive.rotation = transform.GetRotation();
            // For a mesh, size holds the scale to apply to its vertices, not its dimensions. Only
            // the diagonal is taken, so shear from rotated, unevenly scaled parents is not carried
            // over.
            primitive.size = Vector3f(scale.Get(0, 0), scale.Get(1, 1), scale.Get(2, 2));
            primitive.mesh = mesh;
            return true;
        }
        return false;
    }

    // Gathers first and filters afterwards. Entries that were in the array before the call are
    // neither tested nor moved.
    void GetCollidersInChildren(GameObject& gameObject, bool includeInactive, bool includeDisabled, dynamic_array<Collider*>& colliders) override
    {
        const size_t first = colliders.size();
        Collect(gameObject, includeInactive, colliders);
        if (includeDisabled)
            return;
        // The index stands still after a removal, because the collider moved in from the end has
        // not been tested yet. With A disabled in [A, B, C], C takes slot 0 and is tested next,
        // and the result is [C, B]: hierarchy order is lost once anything is removed.
        for (size_t i = first; i < colliders.size();)
        {
            if (colliders[i]->GetEnabled())
            {
                ++i;
                continue;
            }
            colliders[i] = colliders.back();
            colliders.pop_back();
        }
    }

    void SetRigidbodyState(Rigidbody& body, const RigidbodyState& state) override
    {
        body.SetPosition(state.position, true, false);
        body.SetRotation(state.rotation, true, false);
        body.SetVelocity(state.velocity);
        body.SetAngularVelocity(state.angularVelocity);
    }

    void GetRigidbodyState(Rigidbody& body, RigidbodyState& state) override
    {
        state.position = body.GetPosition();
        state.rotation = body.GetRotation();
        state.velocity = body.GetVelocity();
        state.angularVelocity = body.GetAngularVelocity();
    }

    Vector3f GetRigidbodyVelocity(const Rigidbody& body) override { return body.GetVelocity(); }

    Vector3f GetGravity() override
    {
        const PhysicsManager* manager = GetPhysicsManager();
        // The same vector as the manager's own default, so callers see normal gravity before a
        // manager exists.
        return manager != nullptr ? manager->GetGravity() : Vector3f(0.0f, -9.81f, 0.0f);
    }

    bool GetRigidbodyIsKinematic(const Rigidbody& body) override { return body.GetIsKinematic(); }
    void SetCapsuleHeight(CapsuleCollider& capsule, float height) override { capsule.SetHeight(height); }

    Tarnix::Object* ConvertCollision(const void* record) override
    {
        // The cast is unchecked: record must point to a ContactRecord. The leading :: is needed,
        // since the member of the same name hides the free function and would be called instead.
        return record != nullptr ? ::ConvertCollision(*static_cast<const ContactRecord*>(record)) : nullptr;
    }

    int32_t GetColliderMaterialID(const Collider& collider) override { return collider.GetMaterialID(); }
    int32_t GetMeshColliderMeshID(const MeshCollider& collider) override { return collider.GetSharedMeshID(); }

    // Repacks the cooker's result into the interface's own struct. The same pair of pointers can
    // later be passed to ReleaseKitObject.
    PhysicsKitMesh CookMeshCollisionData(Mesh& mesh, bool convex, int32_t options, const Matrix4x4f& matrix, uint32_t transformFlags) override
    {
        const KitMesh cooked = ::CookMeshCollisionData(mesh, convex, options, matrix, transformFlags);
        return PhysicsKitMesh{cooked.convex, cooked.triangles};
    }

    // The two unnamed integers have no effect on the stream; only the mesh and the convex flag
    // reach the cooker.
    void CookMeshToStream(Mesh& mesh, bool convex, int32_t, int32_t, dynamic_array<uint8_t>& bytes) override { ::CookMeshToStream(mesh, convex, bytes); }

    void Nop() override {}

    // The three overloads end in KitMesh::Release, so there is one way to release a kit mesh. The
    // single-pointer forms leave the other half null.
    void ReleaseKitObject(PhysicsKitMesh mesh) override { KitMesh{mesh.convex, mesh.triangles}.Release(); }

    PhysicsKit::TriangleMesh* CreateKitTriangleMesh(const PhysicsKit::TriangleMeshDesc& desc) override
    {
        const PhysicsKit::Cooking* cooking = GetKitCooking();
        return cooking != nullptr ? cooking->CreateTriangleMesh(desc) : nullptr;
    }

    void ReleaseKitObject(PhysicsKit::ConvexMesh* mesh) override { KitMesh{mesh, nullptr}.Release(); }
    void ReleaseKitObject(PhysicsKit::TriangleMesh* mesh) override { KitMesh{nullptr, mesh}.Release(); }

    // The convex flag alone picks the reader, so it must match the way the bytes were cooked. One
    // pointer of the result belongs to the chosen kind and the other is null.
    PhysicsKitMesh CreateKitMeshFromBytes(bool convex, const void* bytes, size_t size) override
    {
        MemoryStream stream(bytes, size, kMemPhysics);
        if (convex)
            return PhysicsKitMesh{PhysicsKit::CreateConvexMesh(stream), nullptr};
        return PhysicsKitMesh{nullptr, PhysicsKit::CreateTriangleMesh(stream)};
    }

    // Blocks of the global operator new.
    void FreeBytes(void* pointer) override
    {
        if (pointer != nullptr)
            ::operator delete(pointer);
    }

    void SyncTransformsIfAuto() override
    {
        if (PhysicsManager* manager = GetPhysicsManager())
            manager->SyncTransformsIfAuto();
    }

    bool GetAutoSyncTransforms() override
    {
        const PhysicsManager* manager = GetPhysicsManager();
        return manager != nullptr && manager->GetAutoSyncTransforms();
    }

    void SetAutoSyncTransforms(bool value) override
    {
        if (PhysicsManager* manager = GetPhysicsManager())
            manager->SetAutoSyncTransforms(value);
    }

    // The four scene calls are static in the manager and work on process-wide state, so they need
    // no manager instance.
    int32_t CreatePhysicsScene() override { return PhysicsManager::CreatePhysicsScene(); }
    void ReleasePhysicsScene(int32_t handle) override { PhysicsManager::ReleasePhysicsScene(handle); }
    bool IsDefaultPhysicsScene(int32_t handle) override { return PhysicsManager::IsDefaultPhysicsScene(handle); }
    int32_t GetDefaultPhysicsSceneHandle() override { return PhysicsManager::GetDefaultPhysicsSceneHandle(); }

    // Walks from the object to its game object, transform and engine scene. If a link is missing,
    // as for an asset that is neither game object nor component, or the engine scene has no
    // physics scene of its own, the default handle is returned.
    int32_t GetPhysicsSceneHandleForObject(const Object& object) override
    {
        const GameObject* gameObject = dynamic_cast<const GameObject*>(&object);
        if (gameObject == nullptr)
            if (const auto* component = dynamic_cast<const Component*>(&object))
                gameObject = component->GetGameObjectPtr();
        const Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
        const TrelmScene* scene = transform != nullptr ? transform->GetRootSceneHandle() : nullptr;
        if (scene != nullptr && scene->GetPhysicsSceneHandle() != TrelmScene::kNoPhysicsScene)
            return scene->GetPhysicsSceneHandle();
        return PhysicsManager::GetDefaultPhysicsSceneHandle();
    }
};

PhysXRaycast s_Raycast;
PhysicsModule* s_Physics = nullptr;
} // namespace

void PublishPhysicsInterfaces()
{
    SetIRaycast(&s_Raycast);
    // Created once, so publishing again reuses the object and only sets the slots anew.
    if (s_Physics == nullptr)
        s_Physics = TRELM_NEW(PhysicsModule, kMemPhysics)();
    SetIPhysics(s_Physics);
}

void WithdrawPhysicsInterfaces()
{
    // A slot is emptied only while it still holds this module's object; an implementation set by
    // someone else stays in place. The slot has to be cleared before the deletion below, or
    // callers could reach a deleted object.
    if (GetIRaycast() == &s_Raycast)
        SetIRaycast(nullptr);
    if (GetIPhysics() == s_Physics)
        SetIPhysics(nullptr);
    TRELM_DELETE(s_Physics, kMemPhysics);
    // Lets a later PublishPhysicsInterfaces create a fresh object instead of publishing the
    // deleted one.
    s_Physics = nullptr;
}
