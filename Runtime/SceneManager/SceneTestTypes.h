/*
 * Stands in for the engine modules the scene manager talks to, so that scene tests run without
 * real rendering or physics. The level manager lets a test run code in the middle of a scene's
 * unload. The physics modules simulate nothing: they count up handles and record the ones given
 * back, from which a test can tell which scenes got physics scenes of their own and whether those
 * were released. The remaining overrides exist because the interfaces demand them, and return
 * neutral values.
 */
#pragma once
// Test types of the scene tests: a level manager in the render-settings slot (with a hook run
// when one is destroyed), and 3-D and 2-D physics modules that hand out numbered physics scenes.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Math/Vector2.h"

#include <vector>

// Registered as "RenderSettings", so it fills manager slot 21.
class TestRenderSettings : public LevelGameManager
{
    // Declares the type data that the implementing macro and the registration in the source file
    // complete.
    TRELM_DECLARE_OBJECT_CLASS(TestRenderSettings, LevelGameManager)
public:
    explicit TestRenderSettings(MemLabelId label) : LevelGameManager(label) {}
    // Runs the hook for each manager of this type that is cleaned up, so a hook that unloads
    // scenes must clear the pointer first or it is entered again.
    void CleanupOnUnregister() override;

    // Called, when set, as any of these managers leaves the registry.
    static void (*s_OnUnregister)();
};

// Numbered physics scenes from 2 on; the default is 1.
class TestPhysics3DModule : public IPhysics
{
public:
    // Gives 2, 3, 4 and so on. A released number is not handed out again, so a handle in the
    // released list names exactly one scene.
    int32_t CreatePhysicsScene() override { return m_Next++; }
    // Only notes the handle: a double release would show up as the same number twice.
    void ReleasePhysicsScene(int32_t handle) override { destroyed.push_back(handle); }
    // True for 1 alone, so neither a created handle nor the 0 of a scene without a physics scene
    // counts as the default.
    bool IsDefaultPhysicsScene(int32_t handle) override { return handle == GetDefaultPhysicsSceneHandle(); }
    int32_t GetDefaultPhysicsSceneHandle() override { return 1; }
    // Places every object in the default scene, whichever scene its root is in.
    int32_t GetPhysicsSceneHandleForObject(const Object&) override { return 1; }

    // Nothing else is asked by the scenes.
    bool OverlapBoxWithCallback(int32_t, const Vector3f&, const Vector3f&, const Quaternionf&, int32_t, int32_t, ColliderCallback, void*) override
    {
        return false;
    }
    bool GetColliderPrimitive(Object*, ColliderPrimitive&) override { return false; }
    void GetCollidersInChildren(GameObject&, bool, bool, dynamic_array<Collider*>&) override {}
    void SetRigidbodyState(Rigidbody&, const RigidbodyState&) override {}
    void GetRigidbodyState(Rigidbody&, RigidbodyState&) override {}
    Vector3f GetRigidbodyVelocity(const Rigidbody&) override { return Vector3f(0.0f, 0.0f, 0.0f); }
    Vector3f GetGravity() override { return Vector3f(0.0f, 0.0f, 0.0f); }
    bool GetRigidbodyIsKinematic(const Rigidbody&) override { return false; }
    void SetCapsuleHeight(CapsuleCollider&, float) override {}
    Tarnix::Object* ConvertCollision(const void*) override { return nullptr; }
    int32_t GetColliderMaterialID(const Collider&) override { return 0; }
    int32_t GetMeshColliderMeshID(const MeshCollider&) override { return 0; }
    PhysicsKitMesh CookMeshCollisionData(Mesh&, bool, int32_t, const Matrix4x4f&, uint32_t) override { return PhysicsKitMesh(); }
    // Empties the output, so a caller does not take old bytes for a cooked mesh.
    void CookMeshToStream(Mesh&, bool, int32_t, int32_t, dynamic_array<uint8_t>& bytes) override { bytes.clear(); }
    void Nop() override {}
    void ReleaseKitObject(PhysicsKitMesh) override {}
    PhysicsKit::TriangleMesh* CreateKitTriangleMesh(const PhysicsKit::TriangleMeshDesc&) override { return nullptr; }
    void ReleaseKitObject(PhysicsKit::ConvexMesh*) override {}
    void ReleaseKitObject(PhysicsKit::TriangleMesh*) override {}
    PhysicsKitMesh CreateKitMeshFromBytes(bool, const void*, size_t) override { return PhysicsKitMesh(); }
    void FreeBytes(void*) override {}
    void SyncTransformsIfAuto() override {}
    bool GetAutoSyncTransforms() override { return false; }
    void SetAutoSyncTransforms(bool) override {}

    // Handles in the order of release; public so that a test can compare the whole list.
    std::vector<int32_t> destroyed;

private:
    // Starts above the default handle 1, so the two cannot be confused.
    int32_t m_Next = 2;
};

// The 2-D module's: numbered scenes as above.
template<class Interface>
class TestPhysicsModule : public Interface
{
public:
    int32_t CreatePhysicsScene() override { return m_Next++; }
    // Same recording as in the 3-D module, but under this interface's method name.
    void DestroyPhysicsScene(int32_t handle) override { destroyed.push_back(handle); }
    int32_t GetDefaultPhysicsScene() const override { return 1; }

    // Kept separately in each module, so handle 2 may appear in both lists: the two modules number
    // their scenes independently.
    std::vector<int32_t> destroyed;

private:
    int32_t m_Next = 2;
};

// The 2-D module's interface asks more than scene handles; the rest does nothing here.
class TestPhysics2DModule : public TestPhysicsModule<IPhysics2D>
{
public:
    void FixedUpdate() override {}
    void Update() override {}
    Tarnix::Object* CreateCollision2D(const void*) override { return nullptr; }
    bool GetRayIntersection(int32_t, const Vector3f&, const Vector3f&, int32_t, RaycastHit2D*, float) override { return false; }
    void CollideParticles(int32_t, const float*, const ParticleSweepGroup*, size_t, int32_t, const ParticleCollisionParameters&,
                          dynamic_array<ParticleCollisionRecord>&, dynamic_array<ParticleForceRecord>&) override
    {
    }
    void TestParticleTriggers(ParticleTriggerGroup*, size_t, Collider2D* const*, int32_t) override {}
    GameObject* GetHitGameObject(const RaycastHit2D&) const override { return nullptr; }
    void ApplyParticleForces(const dynamic_array<ParticleForceRecord>&) override {}
    Vector2f GetRigidbodyVelocity(const Rigidbody2D&) const override { return Vector2f(0.0f, 0.0f); }
    bool IsRigidbodyKinematic(const Rigidbody2D&) const override { return false; }
    void AutoSyncTransforms() override {}
    void SetAutoSyncTransforms(bool) override {}
    bool GetAutoSyncTransforms() const override { return false; }
    bool IsDefaultPhysicsScene(int32_t handle) const override { return handle == GetDefaultPhysicsScene(); }
    // Unlike the 3-D module this answers 0, which is neither the default scene nor a created one.
    int32_t GetPhysicsSceneHandle(const Object&) const override { return 0; }
    // Null, as there is no real 2-D manager behind this interface.
    PhysicsManager2D* AsPhysicsManager2D() override { return nullptr; }
};

// Covers the level manager type alone; a test installs the physics modules itself with SetIPhysics
// and SetIPhysics2D, and removes them before they go out of scope.
void RegisterSceneTestTypes();
