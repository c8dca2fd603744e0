/*
 * Owns one kit scene with its material, controller manager and broad-phase regions, and the lists
 * of bodies and interpolation records that belong to it. Construct() sets the empty state,
 * CreateScene() reads the manager's settings and builds the kit objects, and Teardown() releases
 * them and empties the lists. The kit scene pointer tells the states apart: CreateScene() refuses
 * when it is set, and IsEmpty() takes null as empty.
 */
#include "Modules/Physics/Public/PhysicsScene.h"

#include "Modules/Physics/Public/CharacterController.h"
#include "Platform/PhysicsKit/PhysicsKitController.h"

#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsPairFilter.h"
#include "Modules/Physics/PhysicsGlobals.h"
#include "Modules/Physics/Public/ColliderKit.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Platform/PhysicsKit/PhysicsKit.h"

#include <algorithm>

PhysicsScene::PhysicsScene()
    : m_Receiver(*this)
    , m_TriggerReports(kMemPhysics)
    , m_StayRemovals(kMemPhysics)
    , m_EnterRemovals(kMemPhysics)
    , m_BroadPhaseRegions(kMemPhysics)
{
    // Starts with handle -1 and no kit scene; CreateScene() is a separate call.
    Construct(-1);
}

PhysicsScene::~PhysicsScene()
{
    Teardown();
}

// Files the body under its depth. A negative depth goes into the first bucket and one past the end
// into the last, so any depth can be passed.
void PhysicsScene::LinkBody(ListNode<Rigidbody>& node, int depth)
{
    m_Bodies[depth < 0 ? 0 : depth > kDepthBuckets - 1 ? kDepthBuckets - 1 : depth].push_back(node);
}

// An empty list has no first record to insert before, hence the two cases.
void PhysicsScene::LinkInterpolationRecord(InterpolationRecord& record)
{
    // At the front, as the records are walked newest first.
    if (m_Interpolation.empty())
        m_Interpolation.push_back(record.node);
    else
        record.node.InsertBefore(*m_Interpolation.first());
}

// Only overwrites the pointers and releases nothing. A scene that still holds kit objects must go
// through Teardown() first, or they are lost.
void PhysicsScene::Construct(int32_t handle)
{
    m_Handle = handle;
    m_KitScene = nullptr;
    m_SceneMaterial = nullptr;
    m_BroadPhaseRegions.clear_dealloc();
    m_LastStepTime = 0.0;
    m_LastStepLength = 0.0f;
    m_Simulating = false;
    ClearEvents();
}

namespace
{
// What a scene is made from: the manager's settings, or these defaults without a manager.
struct SceneSettings
{
    Vector3f gravity = Vector3f(0.0f, -9.81f, 0.0f);
    Vector3f boundsCenter = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f boundsExtent = Vector3f(0.0f, 0.0f, 0.0f);
    int32_t subdivisions = 1;
    int32_t broadPhase = 0;
    int32_t friction = 0;
    int32_t contactPairsMode = 0;
    int32_t contactsGeneration = 1;
    bool adaptiveForce = false;
    bool enhancedDeterminism = false;
    bool unifiedHeightmaps = true;
};

// Takes a copy, so a setting changed on the manager afterwards does not reach a scene already
// built from it.
SceneSettings ReadSettings()
{
    SceneSettings settings;
    const PhysicsManager* manager = GetPhysicsManager();
    if (manager == nullptr)
        return settings;
    settings.gravity = manager->m_Gravity;
    settings.boundsCenter = manager->m_WorldBoundsCenter;
    settings.boundsExtent = manager->m_WorldBoundsExtent;
    settings.subdivisions = manager->m_WorldSubdivisions;
    settings.broadPhase = manager->m_BroadphaseType;
    settings.friction = manager->m_FrictionType;
    settings.contactPairsMode = manager->m_ContactPairsMode;
    settings.contactsGeneration = manager->m_ContactsGeneration;
    settings.adaptiveForce = manager->m_EnableAdaptiveForce;
    settings.enhancedDeterminism = manager->m_EnableEnhancedDeterminism;
    settings.unifiedHeightmaps = manager->m_EnableUnifiedHeightmaps;
    return settings;
}

uint32_t SceneFlags(const SceneSettings& settings)
{
    uint32_t flags = PhysicsKit::kSceneEnableCcd | PhysicsKit::kSceneTriggerTriggerReports;
    if (settings.adaptiveForce)
        flags |= PhysicsKit::kSceneAdaptiveForce;
    // The mode is two independent bits: 1 adds kinematic pairs, 2 adds kinematic-static pairs, 3
    // adds both and 0 neither.
    if (settings.contactPairsMode & 1)
        flags |= PhysicsKit::kSceneKinematicPairs;
    if (settings.contactPairsMode & 2)
        flags |= PhysicsKit::kSceneKinematicStaticPairs;
    if (settings.contactsGeneration == 1)
        flags |= PhysicsKit::kSceneEnablePcm;
    if (settings.enhancedDeterminism)
        flags |= PhysicsKit::kSceneEnhancedDeterminism;
    return flags;
}

// A stored friction model outside the kit's three is the default one.
PhysicsKit::FrictionType ToFriction(int32_t value)
{
    return value >= 0 && value <= 2 ? PhysicsKit::FrictionType(value) : PhysicsKit::FrictionType::kPatch;
}
}

// Returns false without a kit, when there is already a scene, which is left as it is, or when the
// kit refuses to make one.
bool PhysicsScene::CreateScene()
{
    PhysicsKit::Physics* physics = PhysicsManager::GetKitPhysics();
    if (physics == nullptr || m_KitScene != nullptr)
        return false;
    const SceneSettings settings = ReadSettings();
    // The kit keeps one height-field form: both settings register it.
    physics->RegisterHeightFields();

    PhysicsKit::SceneDesc desc;
    desc.gravity = ToKit(settings.gravity);
    desc.filterShader = &PhysicsPairFilter;
    desc.cpuDispatcher = &GetPhysicsKitDispatcher();
    desc.broadPhaseType = settings.broadPhase == 1 ? PhysicsKit::BroadPhaseType::kMultiBoxPrune : PhysicsKit::BroadPhaseType::kSweepAndPrune;
    desc.flags = SceneFlags(settings);
    // The kit default, 0.2 x speed: the manager's value reaches scenes when it awakes.
    desc.bounceThresholdVelocity = 0.2f * physics->GetToleranceScale().speed;
    m_KitScene = physics->CreateScene(desc);
    if (m_KitScene == nullptr)
        return false;

    if (desc.broadPhaseType == PhysicsKit::BroadPhaseType::kMultiBoxPrune)
    {
        // The bounds are stored as centre and half size: centre 0 and extent 50 give -50 to 50.
        const PhysicsKit::Bounds3 world = {ToKit(settings.boundsCenter - settings.boundsExtent), ToKit(settings.boundsCenter + settings.boundsExtent)};
        // Subdivisions are bounded so the temporary region array stays small whatever was stored.
        const uint32_t subdivisions = uint32_t(std::clamp(settings.subdivisions, 1, 16));
        dynamic_array<PhysicsKit::Bounds3> regions(kMemTempAlloc);
        // One region for each cell of a square grid: 4 subdivisions make 16, the upper bound of 16
        // makes 256.
        regions.resize_uninitialized(subdivisions * subdivisions);
        const uint32_t count = PhysicsKit::CreateRegionsFromWorldBounds(regions.data(), uint32_t(regions.size()), world, subdivisions, 1);
        // The array was not initialized, so only the first count entries may be read.
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t region = m_KitScene->AddBroadPhaseRegion(regions[i]);
            // This value means that no region was added; only real handles are kept.
            if (region != 0xFFFFFFFFu)
                m_BroadPhaseRegions.push_back(region);
        }
    }
    m_KitScene->SetFrictionType(ToFriction(settings.friction));
    m_KitScene->SetEventCallback(&m_Receiver);
    m_SceneMaterial = physics->CreateMaterial(1.0f, 1.0f, 0.01f);
    m_ControllerManager = PhysicsKit::CreateControllerManager(*m_KitScene);
    return true;
}

// Releases in the reverse order of creation: the controller manager, the material, then the scene
// they were made for. Each pointer is cleared, so a second call, such as the destructor's after an
// explicit one, finds nothing left to release.
void PhysicsScene::Teardown()
{
    if (m_ControllerManager != nullptr)
    {
        // The controllers go with it: their components forget them.
        for (uint32_t i = 0; i < m_ControllerManager->GetControllerCount(); ++i)
            if (auto* controller = static_cast<CharacterController*>(m_ControllerManager->GetController(i)->userData))
                controller->ForgetKitController();
        // The components are reached through the controllers' user data, so they had to be told
        // before this call destroys the controllers.
        m_ControllerManager->Release();
    }
    m_ControllerManager = nullptr;
    if (m_SceneMaterial != nullptr)
        m_SceneMaterial->Release();
    m_SceneMaterial = nullptr;
    // Unhooked before the release, so the kit cannot report events to the receiver while the scene
    // is being taken apart.
    if (m_KitScene != nullptr)
        m_KitScene->SetEventCallback(nullptr);
    m_BroadPhaseRegions.clear_dealloc();
    if (m_KitScene != nullptr)
        m_KitScene->Release();
    m_KitScene = nullptr;
    m_Simulating = false;
    ClearEvents();
    // Each record unlinks itself, which moves the next one to the front until the list is empty.
    while (!m_Interpolation.empty())
        m_Interpolation.first()->RemoveFromList();
    for (List<Rigidbody>& bucket : m_Bodies)
        bucket.clear();
}

// Counts the kit's static and dynamic actors, not the linked bodies. Without a kit scene there is
// nothing to count, so it is empty.
bool PhysicsScene::IsEmpty() const
{
    if (m_KitScene == nullptr)
        return true;
    return m_KitScene->GetActorCount(PhysicsKit::kStaticActors) == 0 && m_KitScene->GetActorCount(PhysicsKit::kDynamicActors) == 0;
}
