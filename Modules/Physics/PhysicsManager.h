#pragma once
// PhysicsManager: the project's 3-D physics settings, the global manager of slot 9, loaded from
// "globalgamemanagers" (stored version 13, class 55). Its class start-up starts the physics kit
// over the engine's memory, log and jobs (PhysicsKitState); its clean-up stops it. While the kit
// is not running, the operations that need it do nothing. Main thread only.

#include "Modules/Physics/MeshCooking.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeDeclaration.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Collider;
class Rigidbody;
class PhysicMaterial;
class PhysicsScene;
namespace PhysicsKit
{
class Foundation;
class Material;
class Physics;
struct FilterData;
}

class PhysicsManager : public GlobalGameManager
{
    TRELM_DECLARE_OBJECT_CLASS(PhysicsManager, GlobalGameManager)
    TRELM_DECLARE_SERIALIZE(PhysicsManager)
public:
    static constexpr int kLayerCount = 32;

    // The defaults of the settings (auto simulation and contacts generation are left to Reset
    // or loading).
    explicit PhysicsManager(MemLabelId label);

    // Process start: the stored fields' old names, then the kit (foundation, physics object, the
    // default kit material). A kit that does not start logs "Couldn't load physics".
    static void InitializeClass();
    // Releases every PhysicMaterial's kit material, then the kit in reverse order.
    static void CleanupClass();
    static bool IsKitRunning();

    // Nothing while the kit is not running; else the defaults and the default material again.
    void Reset() override;
    void AwakeFromLoad(int mode) override;

    // True when the layers do not collide. A layer outside 0-31: error, false.
    bool GetIgnoreLayerCollision(int32_t layer1, int32_t layer2) const;
    // Only while the kit runs; a value <= 0 (or NaN) is refused with an error.
    void SetDefaultContactOffset(float value);
    void SetClothInterCollisionDistance(float value);
    void SetClothInterCollisionStiffness(float value);
    bool GetAutoSyncTransforms() const { return m_AutoSyncTransforms; }
    void SetAutoSyncTransforms(bool value) { m_AutoSyncTransforms = value; }

    float GetDefaultContactOffset() const { return m_DefaultContactOffset; }
    float GetSleepThreshold() const { return m_SleepThreshold; }
    float GetBounceThreshold() const { return m_BounceThreshold; }
    int32_t GetDefaultSolverIterations() const { return m_DefaultSolverIterations; }
    int32_t GetDefaultSolverVelocityIterations() const { return m_DefaultSolverVelocityIterations; }
    float GetDefaultMaxAngularSpeed() const { return m_DefaultMaxAngularSpeed; }
    const Vector3f& GetGravity() const { return m_Gravity; }
    bool GetQueriesHitTriggers() const { return m_QueriesHitTriggers; }
    bool GetQueriesHitBackfaces() const { return m_QueriesHitBackfaces; }
    bool GetReuseCollisionCallbacks() const { return m_ReuseCollisionCallbacks; }
    const dynamic_array<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }

    // ---- scenes (process-wide; the default scene lives from the class start-up to clean-up) ----
    // -1 while the kit is not running or refuses the scene.
    static int32_t CreatePhysicsScene();
    static void ReleasePhysicsScene(int32_t handle);
    static bool IsDefaultPhysicsScene(int32_t handle);
    static int32_t GetDefaultPhysicsSceneHandle();
    // Null for a handle that names no scene.
    static PhysicsScene* GetPhysicsScene(int32_t handle);
    // The physics scene of the object's engine scene: the default one (each engine scene's own
    // comes with the module interface).
    static PhysicsScene* GetPhysicsSceneForObject(const Object& object);
    // Both colliders exist (found from the address halves of words 1 and 3) and A ignores B.
    static bool IsPairIgnored(const PhysicsKit::FilterData& a, const PhysicsKit::FilterData& b);
    // Every change to kit state waits for the module's outstanding jobs first.
    static void CompletePendingJobs();
    // The first collider of a game object subscribes its transform, the last one unsubscribes.
    static void SetColliderTransformInterest(Collider& collider, bool add);
    // A body's transform reports its moves and turns while the game object is active.
    static void SetBodyTransformInterest(Rigidbody& body, bool add);

    // ---- the step --------------------------------------------------------------------------
    // One step of one scene (step in seconds). Refused with a warning for a handle naming no
    // scene, a step <= 0 and from inside the scene's own step.
    void Simulate(int32_t handle, float step);
    // Changed transforms into the kit.
    static void SyncTransforms();
    // Between fixed steps: the interpolated bodies' transforms at the frame's time, and back to
    // their true poses before the next step (the default scene).
    static void InterpolateBodies();
    static void ResetInterpolatedBodies();
    void SyncTransformsIfAuto();

    // A collider's warning, logged with its context at the start of the next step that runs;
    // asWarning false logs it as an error.
    void AddColliderWarning(int32_t colliderID, const char* message, bool asWarning);
    // Drops the collider's pending warnings (it is going away).
    void RemoveColliderWarnings(int32_t colliderID);
    size_t GetPendingWarningCount() const { return m_Warnings.size(); }
    const FastCooker& GetFastCooker() const { return m_FastCooker; }

    // The kit's first material; null while the kit is not running.
    static PhysicsKit::Material* GetDefaultKitMaterial();
    // The kit's physics object; null while the kit is not running.
    static PhysicsKit::Physics* GetKitPhysics();

    // The stored settings, in transfer order.
    Vector3f m_Gravity;
    PPtr<PhysicMaterial> m_DefaultMaterial;
    float m_BounceThreshold;
    float m_SleepThreshold;
    float m_DefaultContactOffset;
    int32_t m_DefaultSolverIterations;
    int32_t m_DefaultSolverVelocityIterations;
    bool m_QueriesHitBackfaces;
    bool m_QueriesHitTriggers;
    bool m_EnableAdaptiveForce;
    float m_ClothInterCollisionDistance;
    float m_ClothInterCollisionStiffness;
    int32_t m_ContactsGeneration;
    // Entry i: bit j set when layers i and j collide. Always 32 entries once loaded or reset.
    dynamic_array<uint32_t> m_LayerCollisionMatrix;
    bool m_AutoSimulation;
    bool m_AutoSyncTransforms;
    bool m_ReuseCollisionCallbacks;
    bool m_ClothInterCollisionSettingsToggle;
    Vector3f m_ClothGravity;
    int32_t m_ContactPairsMode;
    int32_t m_BroadphaseType;
    Vector3f m_WorldBoundsCenter;
    Vector3f m_WorldBoundsExtent;
    int32_t m_WorldSubdivisions;
    int32_t m_FrictionType;
    bool m_EnableEnhancedDeterminism;
    bool m_EnableUnifiedHeightmaps;
    float m_DefaultMaxAngularSpeed;

protected:
    ~PhysicsManager() override {}

private:
    // Every field Reset restores (all but the maximum angular speed).
    void SetDefaultValues();
    // The default material's values into the kit's first material; without one 0.6, 0.6, 0.
    void ResolveDefaultMaterial();
    // Any stored length becomes 32 entries: extra ones dropped, missing ones all-colliding.
    void RepairLayerCollisionMatrix();
    void FlushWarnings();

    struct PendingWarning
    {
        int32_t colliderID;
        core::string message;
        bool asWarning;
    };
    dynamic_array<PendingWarning> m_Warnings;
    FastCooker m_FastCooker;
};

// Manager slot 9; null before it exists.
PhysicsManager* GetPhysicsManager();
