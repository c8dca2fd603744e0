#pragma once
// Physics2DSettings: the project's 2-D physics options, the global manager of slot 14, loaded
// from "globalgamemanagers" (stored version 4, class 19). On load it repairs its values, pushes
// gravity into every physics world and copies the solver tunables into Physics2DTuning.
//
// Invariants after loading (CheckConsistency): iteration counts >= 1, the float tolerances in
// [0.0001, 1000000] (the contact offset in [0.0001, 1]), the job-option integers in
// [1, 1000000], and the layer matrix 32 rows long. Main thread only.

#include "Modules/Physics2D/Public/PhysicsJobOptions2D.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeDeclaration.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class PhysicsMaterial2D;

class Physics2DSettings : public GlobalGameManager
{
    TRELM_DECLARE_OBJECT_CLASS(Physics2DSettings, GlobalGameManager)
    TRELM_DECLARE_SERIALIZE(Physics2DSettings)
public:
    static constexpr int kLayerCount = 32;

    // Every default but the matrix, which stays empty until loaded or reset.
    explicit Physics2DSettings(MemLabelId label);

    // Class callbacks: the stored fields' old names, then the world manager's registration;
    // the clean-up undoes the registration.
    static void InitializeClass();
    static void CleanupClass();

    // Every default, ApplyTuning, then 32 matrix rows with all bits set.
    void Reset() override;
    // See the invariants above; a matrix of another length is made 32 rows with a warning.
    void CheckConsistency() override;
    // CheckConsistency, gravity into every world, ApplyTuning.
    void AwakeFromLoad(int mode) override;
    // The values into Physics2DTuning (degrees to radians, the squares after conversion).
    void ApplyTuning() const;

    // True when the layers do not collide. A layer outside 0-31: error, false.
    bool GetIgnoreLayerCollision(int32_t layer1, int32_t layer2) const;
    void SetAutoSyncTransforms(bool value) { m_AutoSyncTransforms = value; }

    // Read by the world manager, bodies, colliders and queries each time they need them.
    PPtr<PhysicsMaterial2D> m_DefaultMaterial;
    Vector2f m_Gravity;
    int32_t m_VelocityIterations;
    int32_t m_PositionIterations;
    float m_VelocityThreshold;
    float m_MaxLinearCorrection;
    float m_MaxAngularCorrection;      // degrees
    float m_MaxTranslationSpeed;
    float m_MaxRotationSpeed;          // degrees
    float m_DefaultContactOffset;
    float m_BaumgarteScale;
    float m_BaumgarteTimeOfImpactScale;
    float m_TimeToSleep;
    float m_LinearSleepTolerance;
    float m_AngularSleepTolerance;     // degrees
    bool m_QueriesHitTriggers;
    bool m_QueriesStartInColliders;
    bool m_CallbacksOnDisable;
    bool m_ReuseCollisionCallbacks;
    bool m_AutoSyncTransforms;
    bool m_AutoSimulation;
    PhysicsJobOptions2D m_JobOptions;
    // Row i: bit j set when layers i and j collide.
    dynamic_array<uint32_t> m_LayerCollisionMatrix;

protected:
    ~Physics2DSettings() override {}

private:
    // The defaults of every field but the matrix, which construction leaves empty.
    void SetDefaultValues();
};

// Manager slot 14; null before it exists.
Physics2DSettings* GetPhysics2DSettings();
