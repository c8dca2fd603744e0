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
    TRELM_DECLARE_OBJECT_CLASS(TestRenderSettings, LevelGameManager)
public:
    explicit TestRenderSettings(MemLabelId label) : LevelGameManager(label) {}
    void CleanupOnUnregister() override;

    // Called, when set, as any of these managers leaves the registry.
    static void (*s_OnUnregister)();
};

template<class Interface>
class TestPhysicsModule : public Interface
{
public:
    int32_t CreatePhysicsScene() override { return m_Next++; }
    void DestroyPhysicsScene(int32_t handle) override { destroyed.push_back(handle); }
    int32_t GetDefaultPhysicsScene() const override { return 1; }

    std::vector<int32_t> destroyed;

private:
    int32_t m_Next = 2;
};

// The 3-D module's interface also converts collision records; here into nothing.
class TestPhysics3DModule : public TestPhysicsModule<IPhysics>
{
public:
    Tarnix::Object* ConvertCollision(const void*) override { return nullptr; }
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
    int32_t GetPhysicsSceneHandle(const Object&) const override { return 0; }
    PhysicsManager2D* AsPhysicsManager2D() override { return nullptr; }
};

void RegisterSceneTestTypes();
