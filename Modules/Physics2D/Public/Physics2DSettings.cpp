/*
 * Holds the project-wide 2D physics values and hands them to the running simulation. On load,
 * Transfer reads the fields, then AwakeFromLoad clamps them, passes gravity to the physics manager
 * and calls ApplyTuning. That method copies them into the shared tuning record, with angles turned
 * from degrees to radians; code such as the edge collider reads the record rather than this
 * object. The layer matrix stays here and is queried directly.
 */
#include "Modules/Physics2D/Public/Physics2DSettings.h"

#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/Physics2DTuning.h"
#include "Modules/Physics2D/Public/PhysicsMaterial2D.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <algorithm>

#define TRELM_LOG_SOURCE "Modules/Physics2D/Public/Physics2DSettings"

TRELM_IMPLEMENT_OBJECT_CLASS(Physics2DSettings)

namespace
{
    // Pi / 180. Angular settings are kept in degrees here and converted only in ApplyTuning.
    constexpr float kDegreesToRadians = 0.017453292f;
    constexpr float kMinimumTolerance = 0.0001f;
    constexpr float kMaximumTolerance = 1000000.0f;
    constexpr float kMaximumContactOffset = 1.0f;
    // One bit per layer, all set: a row that collides with all 32 layers.
    constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

    constexpr uint32_t kJobOptionsMetaFlag = 0x800000;
    constexpr uint32_t kFlowMappingStyle = 0x200000;
    constexpr uint32_t kMatrixMetaFlag = 1;

    // Below the minimum (NaN too, which fails every comparison but this one's negation) becomes
    // the minimum; above the maximum the maximum.
    float ClampTolerance(float value, float maximum)
    {
        if (!(value >= kMinimumTolerance))
            return kMinimumTolerance;
        return std::min(value, maximum);
    }
}

Physics2DSettings* GetPhysics2DSettings()
{
    // The cast is unchecked, so this context slot must hold a Physics2DSettings; a null pointer
    // stays null.
    return static_cast<Physics2DSettings*>(GetManagerFromContext(ManagerContext::kPhysics2DSettings));
}

// Sets the fields only: the tuning record is not written and the layer matrix stays empty until a
// load or Reset.
Physics2DSettings::Physics2DSettings(MemLabelId label)
    : GlobalGameManager(label)
    , m_LayerCollisionMatrix(label)
{
    SetDefaultValues();
}

// Shared by the constructor and Reset. It leaves out the layer matrix, which Reset fills itself,
// and publishes nothing.
void Physics2DSettings::SetDefaultValues()
{
    m_DefaultMaterial = PPtr<PhysicsMaterial2D>();
    m_Gravity = Vector2f(0.0f, -9.81f);
    m_VelocityIterations = 8;
    m_PositionIterations = 3;
    m_VelocityThreshold = 1.0f;
    m_MaxLinearCorrection = 0.2f;
    // In degrees, like the rotation speed and the angular sleep tolerance below.
    m_MaxAngularCorrection = 8.0f;
    m_MaxTranslationSpeed = 100.0f;
    m_MaxRotationSpeed = 360.0f;
    m_DefaultContactOffset = 0.01f;
    m_BaumgarteScale = 0.2f;
    m_BaumgarteTimeOfImpactScale = 0.75f;
    m_TimeToSleep = 0.5f;
    m_LinearSleepTolerance = 0.01f;
    m_AngularSleepTolerance = 2.0f;
    m_QueriesHitTriggers = true;
    m_QueriesStartInColliders = true;
    m_CallbacksOnDisable = true;
    m_ReuseCollisionCallbacks = false;
    m_AutoSyncTransforms = false;
    m_AutoSimulation = true;
    m_JobOptions = PhysicsJobOptions2D();
}

void Physics2DSettings::InitializeClass()
{
    // Data saved under the three older field names is read into the current fields. The new names
    // must match the strings used in Transfer.
    RegisterAllowNameConversion("Physics2DSettings", "m_RaycastsHitTriggers", "m_QueriesHitTriggers");
    RegisterAllowNameConversion("Physics2DSettings", "m_RaycastsStartInColliders", "m_QueriesStartInColliders");
    RegisterAllowNameConversion("Physics2DSettings", "m_MinPenetrationForPenalty", "m_DefaultContactOffset");
    PhysicsManager2D::InitializeClass();
}

void Physics2DSettings::CleanupClass()
{
    PhysicsManager2D::CleanupClass();
}

void Physics2DSettings::Reset()
{
    Super::Reset();
    SetDefaultValues();
    // Publishes the defaults at once; otherwise the tuning record would keep the values from
    // before the reset.
    ApplyTuning();
    m_LayerCollisionMatrix.resize_initialized(kLayerCount, kAllLayers, true);
    // The resize gives its value only to rows it adds, so rows already there need the fill to lose
    // their old masks.
    std::fill(m_LayerCollisionMatrix.begin(), m_LayerCollisionMatrix.end(), kAllLayers);
}

// Brings the fields into range without publishing them. AwakeFromLoad runs it before handing
// values on; other callers must follow it with ApplyTuning for the changes to take effect.
void Physics2DSettings::CheckConsistency()
{
    Super::CheckConsistency();
    m_JobOptions.Clamp();
    // The solver gets at least one pass of each kind, even if zero or a negative count was stored.
    m_VelocityIterations = std::max(m_VelocityIterations, 1);
    m_PositionIterations = std::max(m_PositionIterations, 1);
    // The list holds pointers so that the loop writes back to the fields. A zero time to sleep
    // becomes 0.0001 and an infinite speed becomes 1000000.
    for (float* tolerance : { &m_VelocityThreshold, &m_MaxLinearCorrection, &m_MaxAngularCorrection, &m_MaxTranslationSpeed,
                              &m_MaxRotationSpeed, &m_BaumgarteScale, &m_BaumgarteTimeOfImpactScale, &m_TimeToSleep,
                              &m_LinearSleepTolerance, &m_AngularSleepTolerance })
        *tolerance = ClampTolerance(*tolerance, kMaximumTolerance);
    // Has its own, much lower ceiling: a stored 5 becomes 1.
    m_DefaultContactOffset = ClampTolerance(m_DefaultContactOffset, kMaximumContactOffset);

    // The contact filter reads row [layer] for every layer 0-31, on every candidate pair.
    const size_t rows = m_LayerCollisionMatrix.size();
    if (rows != size_t(kLayerCount))
    {
        TRELM_WARNING_OBJECT(GetInstanceID(),
            "The 2D layer collision matrix holds %zu rows instead of %d: resized to %d, new rows colliding with every layer.", rows,
            kLayerCount, kLayerCount);
        // A short matrix keeps the rows it has, and a long one loses those past the last layer.
        m_LayerCollisionMatrix.resize_initialized(kLayerCount, kAllLayers, true);
    }
}

void Physics2DSettings::AwakeFromLoad(int mode)
{
    Super::AwakeFromLoad(mode);
    // Must come before the values are handed on, since ApplyTuning copies them without checks of
    // its own.
    CheckConsistency();
    // The manager may not exist yet, in which case gravity stays only in this object.
    if (PhysicsManager2D* manager = GetPhysicsManager2D())
        manager->SetGravity(m_Gravity);
    ApplyTuning();
}

// Expects fields already in range. It writes the tuning record, which works without a manager, and
// rebuilds no shapes: an edge chain takes the contact offset when it is generated.
void Physics2DSettings::ApplyTuning() const
{
    Physics2DTuning& tuning = GetWritablePhysics2DTuning();
    tuning.contactOffset = m_DefaultContactOffset;
    tuning.velocityThreshold = m_VelocityThreshold;
    tuning.maxLinearCorrection = m_MaxLinearCorrection;
    // The default 8 degrees becomes about 0.1396 radians.
    tuning.maxAngularCorrection = m_MaxAngularCorrection * kDegreesToRadians;
    tuning.maxTranslationSpeed = m_MaxTranslationSpeed;
    tuning.maxTranslationSpeedSquared = tuning.maxTranslationSpeed * tuning.maxTranslationSpeed;
    tuning.maxRotationSpeed = m_MaxRotationSpeed * kDegreesToRadians;
    // Squared after the conversion, so it is in radians too: 360 degrees gives about 6.283, and
    // 39.48 squared. Both squares must be renewed whenever their speeds change.
    tuning.maxRotationSpeedSquared = tuning.maxRotationSpeed * tuning.maxRotationSpeed;
    tuning.baumgarteScale = m_BaumgarteScale;
    tuning.baumgarteTimeOfImpactScale = m_BaumgarteTimeOfImpactScale;
    tuning.timeToSleep = m_TimeToSleep;
    tuning.linearSleepTolerance = m_LinearSleepTolerance;
    tuning.angularSleepTolerance = m_AngularSleepTolerance * kDegreesToRadians;
    tuning.jobOptions = m_JobOptions;
    // The manager is told the velocity threshold separately, besides the copy in the record.
    if (PhysicsManager2D* manager = GetPhysicsManager2D())
        manager->SetVelocityThreshold(tuning.velocityThreshold);
}

// True means that the pair is ignored. A layer out of range logs an error and answers false, the
// same answer as for a colliding pair. Only layer1's row is read, so swapping the arguments gives
// the same result only where the matrix is symmetric.
bool Physics2DSettings::GetIgnoreLayerCollision(int32_t layer1, int32_t layer2) const
{
    if (layer1 < 0 || layer1 >= kLayerCount || layer2 < 0 || layer2 >= kLayerCount)
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "Failed GetIgnoreLayerCollision : layer numbers must be between 0 and %d", kLayerCount - 1);
        return false;
    }
    // Before the first load or reset the matrix is empty: every layer collides.
    if (size_t(layer1) >= m_LayerCollisionMatrix.size())
        return false;
    // A set bit means that the layers collide, so the test is for a clear one. With row
    // 0xFFFFFFFE, layer2 = 0 gives true and layer2 = 1 gives false. The unsigned 1 keeps the shift
    // valid for layer 31.
    return (m_LayerCollisionMatrix[layer1] & (1u << layer2)) == 0;
}

template<class TransferFunction>
void Physics2DSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Goes with the version check further down: a change to the stored layout needs a higher
    // number here and a branch for older data.
    transfer.SetVersion(4);
    transfer.Transfer(m_Gravity, "m_Gravity", kFlowMappingStyle);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_VelocityIterations, "m_VelocityIterations");
    transfer.Transfer(m_PositionIterations, "m_PositionIterations");
    transfer.Transfer(m_VelocityThreshold, "m_VelocityThreshold");
    transfer.Transfer(m_MaxLinearCorrection, "m_MaxLinearCorrection");
    transfer.Transfer(m_MaxAngularCorrection, "m_MaxAngularCorrection");
    transfer.Transfer(m_MaxTranslationSpeed, "m_MaxTranslationSpeed");
    transfer.Transfer(m_MaxRotationSpeed, "m_MaxRotationSpeed");
    transfer.Transfer(m_BaumgarteScale, "m_BaumgarteScale");
    transfer.Transfer(m_BaumgarteTimeOfImpactScale, "m_BaumgarteTimeOfImpactScale");
    transfer.Transfer(m_TimeToSleep, "m_TimeToSleep");
    transfer.Transfer(m_LinearSleepTolerance, "m_LinearSleepTolerance");
    transfer.Transfer(m_AngularSleepTolerance, "m_AngularSleepTolerance");
    transfer.Transfer(m_DefaultContactOffset, "m_DefaultContactOffset");
    transfer.Transfer(m_JobOptions, "m_JobOptions", kJobOptionsMetaFlag);
    // Pads after the job options, so that the run of flags starts on a boundary; the flags are
    // padded in turn before the matrix.
    transfer.Align();
    transfer.Transfer(m_AutoSimulation, "m_AutoSimulation");
    transfer.Transfer(m_QueriesHitTriggers, "m_QueriesHitTriggers");
    transfer.Transfer(m_QueriesStartInColliders, "m_QueriesStartInColliders");
    transfer.Transfer(m_CallbacksOnDisable, "m_CallbacksOnDisable");
    transfer.Transfer(m_ReuseCollisionCallbacks, "m_ReuseCollisionCallbacks");
    // Versions up to 3 did not store the flag and synchronised transforms always.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // The default is false, so older data needs this to keep its behaviour. It is set before
        // the field's own transfer, so that a stored value would still replace it. The
        // compile-time test confines it to this reader; writing does not change the flag.
        if (transfer.IsVersionSmallerOrEqual(3))
            m_AutoSyncTransforms = true;
    }
    transfer.Transfer(m_AutoSyncTransforms, "m_AutoSyncTransforms");
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", kMatrixMetaFlag);
    transfer.Align();
}
TRELM_IMPLEMENT_SERIALIZE(Physics2DSettings)
