/*
 * Holds the project's physics settings and starts and stops the kit they apply to. InitializeClass
 * brings the kit up and CleanupClass takes it down; the kit's pointers live in PhysicsKitState,
 * not in the manager, and a non-null physics pointer is the test for a running kit. Settings start
 * from SetDefaultValues and are then read by Transfer. AwakeFromLoad has to follow a read: it
 * repairs the layer matrix and carries gravity, bounce threshold and default material into the
 * kit.
 */
#include "Modules/Physics/PhysicsManager.h"

#include "Modules/Physics/MeshCooking.h"

#include "Modules/Physics/PhysicsGlobals.h"
#include "Modules/Physics/PhysicsInterfaces.h"
#include "Modules/Physics/PhysicsSceneTable.h"
#include "Modules/Physics/Public/PhysicMaterial.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <algorithm>
#include <cmath>

#define TRELM_LOG_SOURCE "Modules/Physics/PhysicsManager"

TRELM_IMPLEMENT_OBJECT_CLASS(PhysicsManager)

namespace
{
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
constexpr uint32_t kClothToggleMetaFlag = 0x800000;

PhysicsKitState& KitState()
{
    return GetPhysicsKitState();
}

// "m_WorldBounds": an "AABB" of centre and extent.
struct StoredWorldBounds
{
    // Pointers, so that a read through the nested "AABB" writes straight into the manager's two
    // separate vectors.
    Vector3f* center;
    Vector3f* extent;
};

// Keeps solver iteration counts within 1 to 255: a stored 0 becomes 1 and a stored 300 becomes
// 255.
int32_t ClampIterations(int32_t value)
{
    return std::clamp(value, 1, 255);
}
}

// Stands outside the anonymous namespace because a template can be specialised only in a namespace
// that encloses its primary declaration.
template<>
struct SerializeTraits<StoredWorldBounds>
{
    static const char* GetTypeString() { return "AABB"; }
    template<class TransferFunction>
    static void Transfer(StoredWorldBounds& value, TransferFunction& transfer)
    {
        transfer.Transfer(*value.center, "m_Center");
        transfer.Transfer(*value.extent, "m_Extent");
    }
};

// The cast is unchecked and relies on this slot being filled with nothing but a PhysicsManager.
PhysicsManager* GetPhysicsManager()
{
    return static_cast<PhysicsManager*>(GetManagerFromContext(ManagerContext::kPhysicsManager));
}

bool PhysicsManager::IsKitRunning()
{
    return KitState().physics != nullptr;
}

PhysicsManager::PhysicsManager(MemLabelId label)
    : GlobalGameManager(label)
    , m_LayerCollisionMatrix(label)
    , m_Warnings(label)
{
    m_AutoSimulation = true;
    m_ContactsGeneration = 1;
    SetDefaultValues();
    // Set here because SetDefaultValues leaves it out; a Reset therefore keeps the speed that was
    // loaded or set.
    m_DefaultMaxAngularSpeed = 50.0f;
    // Without a running kit the object only holds values, and no kit material is looked up.
    if (IsKitRunning())
    {
        ResolveDefaultMaterial();
        m_ClothGravity = m_Gravity;
    }
}

// Assigns members only and never calls the kit, which lets the constructor use it whether or not
// the kit runs. Pushing the values on is left to the caller.
void PhysicsManager::SetDefaultValues()
{
    m_Gravity = Vector3f(0.0f, -9.81f, 0.0f);
    m_DefaultMaterial = PPtr<PhysicMaterial>();
    m_BounceThreshold = 2.0f;
    m_SleepThreshold = 0.005f;
    m_DefaultContactOffset = 0.01f;
    m_DefaultSolverIterations = 6;
    m_DefaultSolverVelocityIterations = 1;
    m_QueriesHitBackfaces = false;
    m_QueriesHitTriggers = true;
    m_EnableAdaptiveForce = false;
    m_ClothInterCollisionDistance = 0.0f;
    m_ClothInterCollisionStiffness = 0.0f;
    m_ContactsGeneration = 1;
    // Resizing gives a value to added entries only. On a Reset the 32 entries already exist, so
    // the fill on the next line is what clears earlier layer choices.
    m_LayerCollisionMatrix.resize_initialized(kLayerCount, kAllLayers, true);
    std::fill(m_LayerCollisionMatrix.begin(), m_LayerCollisionMatrix.end(), kAllLayers);
    m_AutoSimulation = true;
    m_AutoSyncTransforms = false;
    m_ReuseCollisionCallbacks = false;
    m_ClothInterCollisionSettingsToggle = false;
    m_ClothGravity = Vector3f(0.0f, -9.81f, 0.0f);
    m_ContactPairsMode = 0;
    m_BroadphaseType = 0;
    m_WorldBoundsCenter = Vector3f(0.0f, 0.0f, 0.0f);
    m_WorldBoundsExtent = Vector3f(250.0f, 250.0f, 250.0f);
    m_WorldSubdivisions = 8;
    m_FrictionType = 0;
    m_EnableEnhancedDeterminism = false;
    m_EnableUnifiedHeightmaps = true;
}

// Each step needs the one before it: the physics object is made from the foundation, and the
// material, cooking and scenes come after the physics object. If the kit fails to start, the
// interfaces stay published and IsKitRunning stays false.
void PhysicsManager::InitializeClass()
{
    // The second argument is the name found in older data, the third the field it now fills: a
    // stored m_SolverIterationCount loads into m_DefaultSolverIterations. This has to be
    // registered before any settings are read.
    RegisterAllowNameConversion("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    RegisterAllowNameConversion("PhysicsManager", "m_SolverIterationCount", "m_DefaultSolverIterations");
    RegisterAllowNameConversion("PhysicsManager", "m_SolverVelocityIterationCount", "m_DefaultSolverVelocityIterations");
    RegisterAllowNameConversion("PhysicsManager", "m_SolverVelocityIterations", "m_DefaultSolverVelocityIterations");
    PublishPhysicsInterfaces();

    PhysicsKitState& kit = KitState();
    // The allocator and the error stream are members of a function static, so they outlive the
    // foundation that is given them here.
    kit.foundation = PhysicsKit::CreateFoundation(kit.allocator, kit.errors);
    TRELM_ERROR_FAIL_COND(!kit.foundation, "Couldn't load physics");
    // -131 is ~130, and 130 = 128 + 2, so every bit is set except those two.
    kit.foundation->SetErrorLevel(uint32_t(-131)); // all but debug (2) and performance (128) warnings
    kit.physics = PhysicsKit::CreatePhysics(*kit.foundation, PhysicsKit::ToleranceScale());
    // On this exit the foundation stays in the state, and CleanupClass still releases it.
    TRELM_ERROR_FAIL_COND(!kit.physics, "Couldn't load physics");
    // The default kit material: the kit's first.
    kit.physics->CreateMaterial(0.6f, 0.6f, 0.0f);
    CreateKitCooking();
    StartSceneTable();
}

// Also fits a start that stopped halfway: the steps that use the physics object or the foundation
// are guarded by a null test. The interfaces go first so that no outside call arrives while the
// kit is being taken apart.
void PhysicsManager::CleanupClass()
{
    PhysicsKitState& kit = KitState();
    WithdrawPhysicsInterfaces();
    StopSceneTable();
    if (kit.physics)
    {
        // Materials and collision meshes belong to the physics object, so they are let go while it
        // still exists. The PhysicMaterial objects themselves live on; they lose only their kit
        // side.
        dynamic_array<Object*> materials(kMemTempAlloc);
        Object::FindObjectsOfType(PhysicMaterial::GetTypeStatic(), materials);
        for (Object* material : materials)
            static_cast<PhysicMaterial*>(material)->ReleaseKitMaterial();
        ReleaseAllCollisionMeshData();
    }
    ReleaseKitCooking();
    if (kit.physics)
        kit.physics->Release();
    // From here on IsKitRunning is false, and the methods that test it do nothing.
    kit.physics = nullptr;
    if (kit.foundation)
        kit.foundation->Release();
    kit.foundation = nullptr;
}

PhysicsKit::Physics* PhysicsManager::GetKitPhysics()
{
    return KitState().physics;
}

// Asks the kit for one material starting at index 0. This finds the material made in
// InitializeClass, whose pointer is not stored, so that one must remain the first created.
PhysicsKit::Material* PhysicsManager::GetDefaultKitMaterial()
{
    PhysicsKit::Physics* physics = KitState().physics;
    PhysicsKit::Material* material = nullptr;
    if (physics == nullptr || physics->GetMaterials(&material, 1, 0) == 0)
        return nullptr;
    return material;
}

// Expects a running kit; its callers test for that first.
void PhysicsManager::ResolveDefaultMaterial()
{
    if (PhysicMaterial* named = m_DefaultMaterial.Get())
    {
        named->ApplyAsDefault();
        return;
    }
    // No material is named, or the named one cannot be found. The values are written back because
    // the kit's material may still carry those of an earlier default: after one with friction 0.1
    // it returns to 0.6.
    if (PhysicsKit::Material* material = GetDefaultKitMaterial())
    {
        material->SetDynamicFriction(0.6f);
        material->SetStaticFriction(0.6f);
        material->SetRestitution(0.0f);
    }
}

void PhysicsManager::Reset()
{
    // Tested before the base class is called, so without the kit no setting changes at all.
    if (!IsKitRunning())
        return;
    Super::Reset();
    SetDefaultValues();
    ResolveDefaultMaterial();
}

void PhysicsManager::AwakeFromLoad(int mode)
{
    Super::AwakeFromLoad(mode);
    // Comes before the kit test, because GetIgnoreLayerCollision reads the matrix whether or not
    // the kit runs.
    RepairLayerCollisionMatrix();
    if (!IsKitRunning())
        return;
    // Scenes created before the settings were loaded still have the old values; this loop brings
    // them up to date. Table entries without a kit scene are skipped.
    for (const auto& entry : GetPhysicsGlobals().scenes)
    {
        if (PhysicsKit::Scene* scene = entry.second->GetKitScene())
        {
            scene->SetGravity({m_Gravity.x, m_Gravity.y, m_Gravity.z});
            scene->SetBounceThresholdVelocity(m_BounceThreshold);
        }
    }
    ResolveDefaultMaterial();
}

// A matrix of 20 entries keeps 0 to 19 and gets all-ones for 20 to 31; one of 40 loses its last 8.
// With exactly 32 it returns without a warning.
void PhysicsManager::RepairLayerCollisionMatrix()
{
    const size_t stored = m_LayerCollisionMatrix.size();
    if (stored == size_t(kLayerCount))
        return;
    TRELM_WARNING_OBJECT(GetInstanceID(),
        "The layer collision matrix holds %zu entries instead of %d: the first %d are kept, missing ones collide with every layer.",
        stored, kLayerCount, kLayerCount);
    m_LayerCollisionMatrix.resize_initialized(kLayerCount, kAllLayers, true);
}

// The matrix stores what collides, so the answer is the inverted bit. If entry 8 is 0xFFFFFDFF,
// bit 9 is clear and the pair (8, 9) is ignored. Only the entry of layer1 is read, so the answer
// for swapped layers comes from the other entry.
bool PhysicsManager::GetIgnoreLayerCollision(int32_t layer1, int32_t layer2) const
{
    if (layer1 < 0 || layer1 >= kLayerCount || layer2 < 0 || layer2 >= kLayerCount)
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "layer numbers must be between 0 and %d", kLayerCount - 1);
        return false;
    }
    // Between Transfer and AwakeFromLoad the matrix may be shorter than 32. A missing entry counts
    // as colliding, the same as after the repair.
    if (size_t(layer1) >= m_LayerCollisionMatrix.size())
        return false;
    return (m_LayerCollisionMatrix[layer1] & (1u << layer2)) == 0;
}

void PhysicsManager::SetDefaultContactOffset(float value)
{
    if (!IsKitRunning())
        return;
    // Written as a negated comparison on purpose: NaN fails every comparison, so a test for value
    // <= 0 would let it through.
    if (!(value > 0.0f))
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "The default contact offset must be greater than zero");
        return;
    }
    m_DefaultContactOffset = value;
}

// Drops the value silently while the kit is not running, whereas Transfer writes the member
// directly in either case. The range is not checked.
void PhysicsManager::SetClothInterCollisionDistance(float value)
{
    if (IsKitRunning())
        m_ClothInterCollisionDistance = value;
}

void PhysicsManager::SetClothInterCollisionStiffness(float value)
{
    if (IsKitRunning())
        m_ClothInterCollisionStiffness = value;
}

// One body serves reading and writing, so the order of the calls is the stored layout. The
// branches on kSafeRead handle older versions; only SafeBinaryRead is asked which version the data
// has.
template<class TransferFunction>
void PhysicsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(13);
    constexpr bool kSafeRead = std::is_same_v<TransferFunction, SafeBinaryRead>;
    transfer.Transfer(m_Gravity, "m_Gravity");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_BounceThreshold, "m_BounceThreshold");

    // These four settings pass through locals so that read values can be checked before they are
    // kept. Each local starts as the member's value, which is what a write stores.
    float sleepThreshold = m_SleepThreshold;
    transfer.Transfer(sleepThreshold, "m_SleepThreshold");
    float contactOffset = m_DefaultContactOffset;
    transfer.Transfer(contactOffset, "m_DefaultContactOffset");
    int32_t iterations = m_DefaultSolverIterations;
    transfer.Transfer(iterations, "m_DefaultSolverIterations");
    int32_t velocityIterations = m_DefaultSolverVelocityIterations;
    transfer.Transfer(velocityIterations, "m_DefaultSolverVelocityIterations");
    if constexpr (TransferFunction::kIsReading)
    {
        // Read values reach the settings only as the kit would take them.
        if (IsKitRunning())
        {
            m_SleepThreshold = sleepThreshold;
            m_DefaultSolverIterations = ClampIterations(iterations);
            m_DefaultSolverVelocityIterations = ClampIterations(velocityIterations);
        }
        // Goes through the setter, which tests for the kit itself and refuses a value that is not
        // above zero with an error, leaving the earlier offset in place.
        SetDefaultContactOffset(contactOffset);
    }

    transfer.Transfer(m_QueriesHitBackfaces, "m_QueriesHitBackfaces");
    if constexpr (kSafeRead)
    {
        // The two tests together mean exactly version 1, the one that stored this setting under
        // another name.
        if (transfer.IsVersionSmallerOrEqual(1) && !transfer.IsVersionSmallerOrEqual(0))
            transfer.Transfer(m_QueriesHitTriggers, "m_RaycastsHitTriggers");
        else
            transfer.Transfer(m_QueriesHitTriggers, "m_QueriesHitTriggers");
    }
    else
        transfer.Transfer(m_QueriesHitTriggers, "m_QueriesHitTriggers");
    transfer.Transfer(m_EnableAdaptiveForce, "m_EnableAdaptiveForce");
    transfer.Align();
    transfer.Transfer(m_ClothInterCollisionDistance, "m_ClothInterCollisionDistance");
    transfer.Transfer(m_ClothInterCollisionStiffness, "m_ClothInterCollisionStiffness");
    bool versionThree = false;
    if constexpr (kSafeRead)
        versionThree = transfer.IsVersionSmallerOrEqual(3) && !transfer.IsVersionSmallerOrEqual(2);
    if (versionThree)
    {
        bool enablePCM = m_ContactsGeneration != 0;
        transfer.Transfer(enablePCM, "m_EnablePCM");
        // The stored bool becomes 1 for true and 0 for false in the integer setting.
        m_ContactsGeneration = enablePCM ? 1 : 0;
    }
    else
        transfer.Transfer(m_ContactsGeneration, "m_ContactsGeneration");
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix");
    transfer.Align();
    transfer.Transfer(m_AutoSimulation, "m_AutoSimulation");
    if constexpr (kSafeRead)
    {
        // Up to version 7 transforms were always synchronised; a stored value still wins.
        if (transfer.IsVersionSmallerOrEqual(7))
            m_AutoSyncTransforms = true;
    }
    transfer.Transfer(m_AutoSyncTransforms, "m_AutoSyncTransforms");
    transfer.Transfer(m_ReuseCollisionCallbacks, "m_ReuseCollisionCallbacks");
    transfer.Transfer(m_ClothInterCollisionSettingsToggle, "m_ClothInterCollisionSettingsToggle", kClothToggleMetaFlag);
    transfer.Align();
    transfer.Transfer(m_ClothGravity, "m_ClothGravity");
    transfer.Transfer(m_ContactPairsMode, "m_ContactPairsMode");
    transfer.Transfer(m_BroadphaseType, "m_BroadphaseType");
    StoredWorldBounds bounds { &m_WorldBoundsCenter, &m_WorldBoundsExtent };
    transfer.Transfer(bounds, "m_WorldBounds");
    transfer.Transfer(m_WorldSubdivisions, "m_WorldSubdivisions");
    transfer.Transfer(m_FrictionType, "m_FrictionType");
    transfer.Transfer(m_EnableEnhancedDeterminism, "m_EnableEnhancedDeterminism");
    transfer.Transfer(m_EnableUnifiedHeightmaps, "m_EnableUnifiedHeightmaps");
    transfer.Align();
    // Tells the last step that the speed is settled. Version 10 and below take 7 instead of the
    // constructor's 50, versions 11 and 12 read it under a misspelt name that must stay as it is,
    // and version 13 falls through to the current name.
    bool oldAngularSpeed = false;
    if constexpr (kSafeRead)
    {
        if (transfer.IsVersionSmallerOrEqual(10))
        {
            m_DefaultMaxAngularSpeed = 7.0f;
            oldAngularSpeed = true;
        }
        else if (transfer.IsVersionSmallerOrEqual(12))
        {
            transfer.Transfer(m_DefaultMaxAngularSpeed, "m_DefaultMaxAngluarSpeed");
            oldAngularSpeed = true;
        }
    }
    // When writing, the flag is never set, so the speed is stored under the current name.
    if (!oldAngularSpeed)
        transfer.Transfer(m_DefaultMaxAngularSpeed, "m_DefaultMaxAngularSpeed");
}
TRELM_IMPLEMENT_SERIALIZE(PhysicsManager)
