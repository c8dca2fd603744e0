#pragma once
// PhysicsManager2D: the 2-D physics module's world manager and the only IPhysics2D. It keeps the
// physics scenes by handle (the default scene first, handle 0; handles are never reused), steps
// a scene with Simulate and the default scene once per due fixed step (the player loop's
// "FixedUpdate/Physics2DFixedUpdate", which the player fills with a call through IPhysics2D,
// since the loop sits above the modules). Main thread only.
//
//   Module ........ GetPhysicsManager2D, InitializeClass / CleanupClass, Register / Unregister
//   Scenes ........ CreatePhysicsScene .. ResetEmptyScenes, GetPhysicsScene
//   Tracking ...... Add/RemoveRigidbodyTracking, SyncTransforms, ClearTransformChanges
//   Stepping ...... FixedUpdate, Simulate, Update (interpolation), SetGravity

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingGCHandle.h"

#include <cstdint>
#include <unordered_map>

class Collider2D;
class PhysicsScene2D;
class Rigidbody2D;
class Transform;
struct TransformAccess;

class PhysicsManager2D : public IPhysics2D
{
public:
    explicit PhysicsManager2D(MemLabelId label);
    // Frees the scene map and any scene still in it.
    ~PhysicsManager2D() override;
    PhysicsManager2D(const PhysicsManager2D&) = delete;
    PhysicsManager2D& operator=(const PhysicsManager2D&) = delete;

    // The settings class's callbacks: Register and Unregister when the manager exists.
    static void InitializeClass();
    static void CleanupClass();
    // The scene-unload callback, the change-tracking systems and the default scene.
    void Register();
    // The systems unregistered, the callback removed, the default scene destroyed (handle -1).
    void Unregister();

    // --- IPhysics2D ----------------------------------------------------------------------------
    void FixedUpdate() override;
    // The default scene's bodies that interpolate or extrapolate are posed for the frame time.
    void Update() override;
    Tarnix::Object* CreateCollision2D(const void* snapshot) override;
    bool GetRayIntersection(int32_t handle, const Vector3f& origin, const Vector3f& direction, int32_t layerMask, RaycastHit2D* hit,
                            float distance) override;
    void CollideParticles(int32_t handle, const float stepTimes[4], const ParticleSweepGroup* groups, size_t groupCount, int32_t particleCountLimit,
                          const ParticleCollisionParameters& parameters, dynamic_array<ParticleCollisionRecord>& collisions,
                          dynamic_array<ParticleForceRecord>& forces) override;
    void TestParticleTriggers(ParticleTriggerGroup* groups, size_t groupCount, Collider2D* const* colliders, int32_t colliderCount) override;
    GameObject* GetHitGameObject(const RaycastHit2D& hit) const override;
    void ApplyParticleForces(const dynamic_array<ParticleForceRecord>& forces) override;
    Vector2f GetRigidbodyVelocity(const Rigidbody2D& body) const override;
    bool IsRigidbodyKinematic(const Rigidbody2D& body) const override;
    void AutoSyncTransforms() override;
    void SetAutoSyncTransforms(bool value) override;
    bool GetAutoSyncTransforms() const override;
    int32_t CreatePhysicsScene() override;
    void DestroyPhysicsScene(int32_t handle) override;
    bool IsDefaultPhysicsScene(int32_t handle) const override { return handle == m_DefaultPhysicsSceneHandle; }
    int32_t GetDefaultPhysicsScene() const override { return m_DefaultPhysicsSceneHandle; }
    int32_t GetPhysicsSceneHandle(const Object& object) const override;
    PhysicsManager2D* AsPhysicsManager2D() override { return this; }

    // Drops the reused Collision2D and contact array and forgets the script classes (before the
    // script domain goes).
    void ReleaseScriptObjects();

    // --- Scenes --------------------------------------------------------------------------------
    // Null for a handle that names no scene.
    PhysicsScene2D* GetPhysicsScene(int32_t handle) const { return m_PhysicsScenes.lookup(handle); }
    // The scene of the object's scene (see GetPhysicsSceneHandle); null when absent.
    PhysicsScene2D* GetPhysicsScene(const Object& object) const { return GetPhysicsScene(GetPhysicsSceneHandle(object)); }
    // Every empty scene gets a fresh world (after a scene unload).
    void ResetEmptyScenes();
    size_t GetPhysicsSceneCount() const { return m_PhysicsScenes.size(); }

    // --- Stepping ------------------------------------------------------------------------------
    // Steps scene by time seconds. True when it stepped or the scene is empty (null: no scene);
    // false, with a warning, for a time that is negative or not finite, and for a scene already
    // stepping (a call from a physics callback).
    bool Simulate(PhysicsScene2D* scene, float time);
    // Into every world; a gravity other than (0, 0) wakes the dynamic bodies that feel it.
    void SetGravity(const Vector2f& gravity);
    // Into every fixture and contact of every world (new fixtures take it from the tuning).
    void SetVelocityThreshold(float threshold);

    // --- Tracking ------------------------------------------------------------------------------
    // The body's transform reports moves, turns, scaling, animation and re-parenting.
    void AddRigidbodyTracking(Rigidbody2D& body);
    void RemoveRigidbodyTracking(Rigidbody2D& body);
    // Counted per game object: its transform is tracked while it holds a registered collider.
    void AddColliderTracking(Collider2D& collider);
    void RemoveColliderTracking(Collider2D& collider);
    size_t GetTrackedColliderGameObjectCount() const { return m_ColliderGameObjects.size(); }
    // What scripts, animation and parenting did to body transforms since the last pass reaches
    // the bodies (teleports: interpolation restarts from the new place); then colliders whose
    // body-relative pose or body scale moved beyond 1e-5 are rebuilt.
    void SyncTransforms();
    // Drops the pending changes of the body systems, so poses physics wrote are not read back.
    void ClearTransformChanges();

private:
    void SyncBody(Rigidbody2D& body, Transform& transform, uint64_t changed);
    // Simulate's pose write-back for one body at depth.
    void WriteBackPose(Rigidbody2D& body, int depth);
    uint64_t RigidbodySystems() const;
    void SyncColliders();
    void SetColliderInterest(Collider2D& collider, bool interested);
    static void OnRigidbodyParentChanged(const TransformAccess* pairs, uint32_t count);
    static void OnColliderParentChanged(const TransformAccess* pairs, uint32_t count);

    MemLabelId m_MemLabel;
    int32_t m_RigidbodyTransformChangeSystemHandle_T;
    int32_t m_RigidbodyTransformChangeSystemHandle_R;
    int32_t m_RigidbodyTransformChangeSystemHandle_S;
    int32_t m_RigidbodyTransformChangeSystemHandle_Anim;
    int32_t m_RigidbodyTransformChangeParentHierarchy;
    int32_t m_ColliderTransformChangeSystemHandle_TRS;
    int32_t m_ColliderTransformChangeParentHierarchy;
    // Game-object instance ID -> registered colliders on it.
    std::unordered_map<int32_t, int32_t, std::hash<int32_t>, std::equal_to<int32_t>, stl_allocator<std::pair<const int32_t, int32_t>, kMemPhysics2DId>>
        m_ColliderGameObjects;
    core::hash_map<int, PhysicsScene2D*> m_PhysicsScenes;
    int32_t m_DefaultPhysicsSceneHandle;
    int32_t m_NextPhysicsSceneHandle;
    // The reused script objects of collision messages (m_ReuseCollisionCallbacks), each held by
    // a GC handle.
    ScriptingGCHandle m_ReusedCollisionHandle;
    ScriptingGCHandle m_ReusedContactsHandle;
};

// The manager behind GetIPhysics2D; null before the module initialises.
PhysicsManager2D* GetPhysicsManager2D();
