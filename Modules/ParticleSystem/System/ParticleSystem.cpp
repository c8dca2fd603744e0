/*
 * Runs the life of a particle system: loading, playing, stopping, clearing, storing and
 * destruction. The read-only state holds the settings, the state block the progress of playback,
 * and the buffer the particles together with the module block. Play and EnsurePlaying put the
 * system on the manager's playing list; deactivation and destruction take it off. An update job
 * may be at work on this data, so many methods call SyncJobs first, while StopEmitting,
 * ResetParticles and IsAliveAt leave that to their callers. Ending a job can destroy systems, so
 * Clear and IsAlive hold them as handles and look them up again.
 */
#include "Modules/ParticleSystem/System/ParticleSystem.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/System/ParticleSystemManager.h"
#include "Modules/ParticleSystem/Renderer/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/System/ParticleSystemState.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

#include <algorithm>
#include <type_traits>

#define TRELM_LOG_SOURCE "Modules/ParticleSystem/System/ParticleSystem"

TRELM_IMPLEMENT_OBJECT_CLASS(ParticleSystem)

namespace
{
    // Play reserves no more than this for the particles the settings can keep alive.
    constexpr size_t kMaxReservedParticles = 50000;

    // Awake modes that only run the component's own awake.
    constexpr int kAwakeModeNone = 0;
    constexpr int kAwakeModeLoadedInactive = 16;

    // The systems on the game objects below root's transform, root's own first.
    void CollectSystems(ParticleSystem& root, bool withChildren, dynamic_array<ParticleSystem*>& out)
    {
        // Only root itself is taken from its game object; other systems on the same object are not
        // looked for.
        out.push_back(&root);
        if (!withChildren || root.GetGameObjectPtr() == nullptr)
            return;
        const Transform* transform = root.GetGameObject().GetTransformPtr();
        if (transform == nullptr)
            return;
        // Breadth first over the hierarchy, each game object's systems in component order.
        dynamic_array<const Transform*> pending(kMemTempAlloc);
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
            pending.push_back(&transform->GetChild(i));
        // The list grows while it is walked, so it is indexed by number and its size read afresh
        // each round. Appending children at the end is what makes the order breadth first.
        for (size_t next = 0; next < pending.size(); ++next)
        {
            const Transform* child = pending[next];
            const GameObject* gameObject = child->GetGameObjectPtr();
            if (gameObject != nullptr)
                for (int c = 0; c < gameObject->GetComponentCount(); ++c)
                    if (Component* component = gameObject->GetComponentPtrAtIndex(c); component->IsDerivedFrom(ParticleSystem::GetTypeStatic()))
                        out.push_back(static_cast<ParticleSystem*>(component));
            for (size_t i = 0; i < child->GetChildrenCount(); ++i)
                pending.push_back(&child->GetChild(i));
        }
    }

    // A system whose descendants changed hands its "playOnAwake" down to the new ones.
    void OnHierarchyChildrenChanged(const TransformAccess* pairs, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            const Transform* transform = pairs[i].hierarchy->m_Owner[pairs[i].index];
            const GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
            if (gameObject == nullptr)
                continue;
            for (int c = 0; c < gameObject->GetComponentCount(); ++c)
                if (Component* component = gameObject->GetComponentPtrAtIndex(c); component->IsDerivedFrom(ParticleSystem::GetTypeStatic()))
                {
                    ParticleSystem& system = *static_cast<ParticleSystem*>(component);
                    // Reaches all systems below, not only the new ones, so a descendant's own
                    // setting is overwritten.
                    system.SetPlayOnAwakeRecursive(system.GetReadOnlyState().playOnAwake);
                }
        }
    }
}

// The update context is bound to the two state blocks, so both must exist before it and stay at
// their addresses for the system's whole life.
ParticleSystem::ParticleSystem(MemLabelId label)
    : Component(label),
      m_Particles(TRELM_NEW(ParticleBuffer, label)(label)),
      m_ReadOnlyState(TRELM_NEW(ParticleSystemReadOnlyState, label)(label)),
      m_State(TRELM_NEW(ParticleSystemState, label)()),
      m_Modules(ParticleSystemModules::Create(label)),
      m_UpdateContext(*this, *m_ReadOnlyState, *m_State, 0.0f, ParticleSystemStepTimes())
{
    // From here the buffer holds the modules too. The destructor therefore releases the buffer and
    // does not free m_Modules itself.
    m_Particles->AdoptModules(m_Modules);
}

// The modules go with the buffer's last reference: a render job may still read them.
ParticleSystem::~ParticleSystem()
{
    // The job's end of frame is not run for a system going away.
    if (m_JobPending)
    {
        // The fence is waited on directly: the job must be done before the state blocks it works
        // on are deleted below.
        m_JobPending = false;
        SyncFence(m_UpdateFence);
    }
    RemoveFromManager();
    SetTransformInterest(false);
    // The module block may outlive the system: no mesh may message it any more, and its light
    // records go (those a renderer holds with its reference).
    m_Modules->shape.UnlinkMeshUser();
    m_Modules->lights.ReleaseLights();
    TRELM_DELETE(m_State, GetMemoryLabel());
    TRELM_DELETE(m_ReadOnlyState, GetMemoryLabel());
    // Has to come last, since the modules used just above may be freed with it.
    ParticleBuffer::Release(m_Particles);
}

// The system arrives as the receiver of the mesh's message. The sync keeps a running job from
// reading the tables while they are rebuilt.
void ParticleSystem::OnShapeMeshModified(Object* receiver, int, void*)
{
    ParticleSystem& system = *static_cast<ParticleSystem*>(receiver);
    system.SyncJobs(false);
    system.m_Modules->shape.BuildPrimitiveTables();
}

void ParticleSystem::OnShapeMeshDeleted(Object* receiver, int, void*)
{
    ParticleSystem& system = *static_cast<ParticleSystem*>(receiver);
    system.SyncJobs(false);
    system.m_Modules->shape.OnMeshDeleted();
}

// Sets up what all systems share. The manager is given both interest numbers before it is
// published, so code that finds a manager can use them.
void ParticleSystem::InitializeClass()
{
    // "OnParticleCollision" carries the other game object, a class the engine's message table
    // does not name.
    EngineMessages::kOnParticleCollisionMessage.parameterType = GameObject::GetTypeStatic();
    InternUVModulePropertyNames();
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), EngineMessages::kOnDidModifyMeshMessage, &ParticleSystem::OnShapeMeshModified, nullptr);
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), EngineMessages::kOnDidModifyMeshDeleteMessage, &ParticleSystem::OnShapeMeshDeleted, nullptr);
    ParticleSystemManager* manager = TRELM_NEW(ParticleSystemManager, kMemManager)(kMemManager);
    manager->trsInterest = GetTransformChangeDispatch().RegisterSystem(
        "gParticleSystemTRSInterest", TransformChangeDispatch::kChangeTranslation | TransformChangeDispatch::kChangeRotation | TransformChangeDispatch::kChangeScale);
    manager->hierarchyInterest = GetTransformHierarchyChangeDispatch().RegisterSystem(
        "gParticleSystemHierarchyInterest", TransformHierarchyChangeDispatch::kHierarchyChildrenChanged, &OnHierarchyChildrenChanged);
    SetParticleSystemManager(manager);
    // Systems a scene brings are brought up to date before they are first drawn.
    if (!GlobalCallbacks::Get().SceneLoaded().IsRegistered(&ParticleSystem::UpdateAfterSceneLoad))
        GlobalCallbacks::Get().SceneLoaded().Register(&ParticleSystem::UpdateAfterSceneLoad);
    // The test before each registration keeps a repeated setup from adding the same callback
    // twice.
    if (!GlobalCallbacks::Get().ParticleGeometry().IsRegistered(&ParticleSystem::ScheduleGeometryJob))
        GlobalCallbacks::Get().ParticleGeometry().Register(&ParticleSystem::ScheduleGeometryJob);
    if (!GlobalCallbacks::Get().CustomLights().IsRegistered(&ParticleSystem::AddParticleLights))
        GlobalCallbacks::Get().CustomLights().Register(&ParticleSystem::AddParticleLights);
}

void ParticleSystem::CleanupClass()
{
    ParticleSystemManager* manager = GetParticleSystemManagerPtr();
    if (manager == nullptr)
        return;
    GlobalCallbacks::Get().SceneLoaded().Unregister(&ParticleSystem::UpdateAfterSceneLoad);
    GlobalCallbacks::Get().ParticleGeometry().Unregister(&ParticleSystem::ScheduleGeometryJob);
    GlobalCallbacks::Get().CustomLights().Unregister(&ParticleSystem::AddParticleLights);
    // UnregisterSystem takes the address of the manager's own field, so both calls must come
    // before the manager is deleted.
    GetTransformChangeDispatch().UnregisterSystem(&manager->trsInterest);
    GetTransformHierarchyChangeDispatch().UnregisterSystem(&manager->hierarchyInterest);
    TRELM_DELETE(manager, kMemManager);
    SetParticleSystemManager(nullptr);
}

// Gives the dispatch interest as a single bit: number 3 gives 8. Without a manager or a
// registration the mask is 0. The widening before the shift keeps numbers above 31 valid.
uint64_t ParticleSystem::GetTransformChangeMask()
{
    const ParticleSystemManager* manager = GetParticleSystemManagerPtr();
    return manager != nullptr && manager->trsInterest >= 0 ? uint64_t(1) << manager->trsInterest : 0;
}

// The flag remembers what the dispatchers were last told, so a call that changes nothing returns
// at once. Both interests switch together.
void ParticleSystem::SetTransformInterest(bool on)
{
    if (m_TransformInterest == on)
        return;
    ParticleSystemManager* manager = GetParticleSystemManagerPtr();
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    // A request that cannot be carried out leaves the flag false, so a later call with true tries
    // again.
    if (manager == nullptr || transform == nullptr || transform->GetHierarchy() == nullptr)
    {
        // Without a transform there is nothing to withdraw.
        m_TransformInterest = false;
        return;
    }
    const TransformAccess access = transform->GetTransformAccess();
    if (manager->trsInterest >= 0)
        GetTransformChangeDispatch().SetSystemInterested(*access.hierarchy, access.index, manager->trsInterest, on);
    if (manager->hierarchyInterest >= 0)
        GetTransformHierarchyChangeDispatch().SetSystemInterested(*access.hierarchy, access.index, manager->hierarchyInterest, on);
    m_TransformInterest = on;
}

// A fixed seed stays as it is, as does any seed while there is no manager to draw from.
void ParticleSystem::DrawAutomaticSeed()
{
    ParticleSystemManager* manager = GetParticleSystemManagerPtr();
    if (m_ReadOnlyState->autoRandomSeed && manager != nullptr)
        m_ReadOnlyState->randomSeed = manager->random.Get();
}

// The seed is drawn first so that the modules seeded here all start from the same new one.
void ParticleSystem::ReseedModules()
{
    DrawAutomaticSeed();
    m_Modules->initial.ResetSeed(m_ReadOnlyState->randomSeed);
    m_Modules->lights.SetSeed(m_ReadOnlyState->randomSeed);
    m_Modules->force.SeedRandom(*m_ReadOnlyState);
    m_Modules->collision.SetRandomSeed(m_ReadOnlyState->randomSeed);
    m_Modules->shape.ResetRandomAndPhases(*m_ReadOnlyState);
    m_Modules->noise.ResetScrollOffset();
}

double ParticleSystem::GetEngineTime() const
{
    return GetTimeSource().GetCurTime();
}

// A local generator is seeded from the system's seed, so equal seeds give equal delays. In Play it
// must follow ReseedModules, or the delay would belong to the previous seed.
float ParticleSystem::DrawStartDelay() const
{
    Random random;
    random.SetSeed(m_ReadOnlyState->randomSeed);
    return m_ReadOnlyState->startDelay.Evaluate(0.0f, random.GetFloat());
}

size_t ParticleSystem::GetParticleCount()
{
    SyncJobs(false);
    return m_Particles->GetParticleCount();
}

void ParticleSystem::AwakeFromLoad(int mode)
{
    Super::AwakeFromLoad(mode);
    if (mode == kAwakeModeNone || mode == kAwakeModeLoadedInactive || !IsActive())
        return;
    m_Modules->initial.AwakeFromLoad(m_ReadOnlyState->randomSeed);
    m_Modules->force.SeedRandom(*m_ReadOnlyState);
    m_Modules->collision.SetRandomSeed(m_ReadOnlyState->randomSeed);
    m_Modules->shape.AwakeFromLoad(*this, *m_ReadOnlyState);
    m_Modules->noise.ResetScrollOffset();
    m_State->maxScriptedSize = 0.0f;
    m_State->proceduralBlocked = false;
    m_State->rotation3DRequested = false;
    m_State->size3DRequested = false;
    if (IsWorldPlaying() && m_ReadOnlyState->playOnAwake)
        Play(true);
    // Play may have listed the system already; AddToManager then does nothing. A system loaded
    // with particles is listed even if it does not play.
    if (m_Particles->GetParticleCount() != 0 || m_State->playState == kPlayStatePlaying)
        AddToManager();
}

void ParticleSystem::SendResetMessage()
{
    if (GameObject* gameObject = GetGameObjectPtr(); gameObject != nullptr && gameObject->FindComponentByTypeIndex(ParticleSystemRenderer::GetTypeStatic()) == nullptr)
    {
        // Adding runs the renderer's callbacks, which may destroy this system.
        const int32_t instanceID = GetInstanceID();
        core::string error;
        if (GameObjectUtility::AddComponent(*gameObject, ParticleSystemRenderer::GetTypeStatic(), nullptr, &error) == nullptr)
            TRELM_ERROR_OBJECT(instanceID, "%s", error.c_str());
        // Once the object is gone no member may be touched, so the ID was taken before the call.
        if (!Object::StillExists(instanceID, this))
            return;
    }
    m_ReadOnlyState->Reset();
    // Drawn after Reset, which sets the settings anew, and regardless of the automatic seed
    // option.
    if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
        m_ReadOnlyState->randomSeed = manager->random.Get();
    m_Modules->ForEachInStoredOrder([](ParticleSystemModule& module, const char*) { module.Reset(); });
}

void ParticleSystem::Deactivate(int operation)
{
    Super::Deactivate(operation);
    SyncJobs(true);
    m_State->needRestart = true;
    // Must be set before ResetParticles, which moves the play state to stopped only when this flag
    // is up.
    m_State->emissionStopped = true;
    m_State->stopTime = GetEngineTime();
    ResetParticles();
    RemoveFromManager();
    SetTransformInterest(false);
}

void ParticleSystem::CheckConsistency()
{
    Super::CheckConsistency();
    // The length is checked first because the emission module is checked against it.
    m_ReadOnlyState->CheckConsistency();
    m_Modules->emission.CheckConsistency(m_ReadOnlyState->lengthInSec);
    m_Modules->uv.CheckConsistency();
    m_Modules->shape.ClampMeshMaterialIndex();
}

// A system that already runs keeps its time and seeds: only needRestart, set by a stop or a
// deactivation, leads through the restart block. Calling it on an inactive system does nothing.
void ParticleSystem::Play(bool resetSeeds)
{
    if (GetGameObjectPtr() == nullptr || !IsActive())
        return;
    SyncJobs(false);
    ParticleSystemState& state = *m_State;
    // An estimate of 80000 is cut to 50000, and with a maximum of 1000 particles to 1000. A
    // negative maximum counts as 0. In ring buffer modes the particle maximum is not applied.
    size_t capacity = std::min<size_t>(EstimateMaxParticles(), kMaxReservedParticles);
    if (m_ReadOnlyState->ringBufferMode == 0)
        capacity = std::min(capacity, size_t(std::max(m_Modules->initial.maxNumParticles, 0)));
    m_Particles->Reserve(capacity);
    // Another system emits into this one: it only has to be simulated, restarted when it ends.
    if (state.isSubEmitterTarget)
    {
        if (state.playState != kPlayStatePlaying)
        {
            state.playState = kPlayStatePlaying;
            state.needRestart = true;
            state.transformSettingsChanged = true;
            AddToManager();
        }
        return;
    }
    if (state.needRestart)
    {
        state.needRestart = false;
        state.playState = kPlayStatePlaying;
        state.isProcedural = ComputeProcedural();
        state.playbackTime = 0.0f;
        state.loopCount = 0;
        state.proceduralBlocked = false;
        state.rotation3DRequested = false;
        state.size3DRequested = false;
        state.pendingTime = 0.0f;
        state.emissionState.Restart(m_ReadOnlyState->randomSeed);
        ReseedModules();
        for (const SystemHandle& child : SubEmittersOf(*this))
            if (ParticleSystem* system = child.Get())
                system->ReseedModules();
        // A prewarmed system gets no start delay. If it does not loop, or the seeds are to be
        // kept, it gets no simulation ahead either.
        if (!m_ReadOnlyState->prewarm)
            state.startDelayLeft = DrawStartDelay();
        else if (resetSeeds && m_ReadOnlyState->looping)
        {
            // Starts as if it had been looping for a while.
            const int32_t instanceID = GetInstanceID();
            // This may destroy the system. The ID is taken before the call, and state is read
            // below only once StillExists has confirmed the object.
            Simulate(kSimulateRestart | kSimulateFixedSteps, 0.0f);
            // A prewarm that could not be planned leaves the system stopped.
            if (!Object::StillExists(instanceID, this) || state.playState == kPlayStateStopped)
                return;
        }
    }
    if (!IsActive())
        return;
    state.playState = kPlayStatePlaying;
    state.emissionStopped = false;
    state.firstUpdate = true;
    UpdateTransformFrame();
    SetVisibleToRenderer(true);
    if (!state.isCulled)
        AddToManager();
    else
        Cull();
}

void ParticleSystem::Stop(bool keepParticles)
{
    SyncJobs(true);
    StopEmitting(keepParticles, GetEngineTime());
}

// The caller has to end the job first. With particles left and keepParticles set, the play state
// stays as it is so the rest can live out their time; otherwise the system is emptied and hidden
// at once. needRestart makes the next Play start from time 0.
void ParticleSystem::StopEmitting(bool keepParticles, double now)
{
    m_State->needRestart = true;
    m_State->emissionStopped = true;
    m_State->stopTime = now;
    if (!keepParticles || m_Particles->GetParticleCount() == 0)
    {
        ResetParticles();
        SetVisibleToRenderer(false);
    }
}

// With a renderer on the game object the request goes through it; without one, only the transform
// interest is left to switch, and that is done here.
void ParticleSystem::SetVisibleToRenderer(bool hasParticles)
{
    GameObject* gameObject = GetGameObjectPtr();
    Component* renderer = gameObject != nullptr ? gameObject->FindComponentByTypeIndex(ParticleSystemRenderer::GetTypeStatic()) : nullptr;
    if (renderer != nullptr)
        static_cast<ParticleSystemRenderer*>(renderer)->SetVisibleBySystem(hasParticles, this);
    else
        SetTransformInterest(hasParticles);
}

// Makes a system simulate what is emitted into it without starting its own emission. needRestart
// is left as it is, so a later Play still restarts fully.
void ParticleSystem::EnsurePlaying()
{
    if (GetGameObjectPtr() == nullptr || !IsActive())
        return;
    SyncJobs(false);
    if (m_State->playState != kPlayStatePlaying)
    {
        m_State->playState = kPlayStatePlaying;
        m_State->emissionStopped = true;
        m_State->firstUpdate = true;
        if (m_State->needRestart)
            DrawAutomaticSeed();
        // Its renderer draws what scripts or parent systems emit into it.
        SetVisibleToRenderer(true);
    }
    AddToManager();
}

void ParticleSystem::ClearParticles()
{
    SyncJobs(true);
    ResetParticles();
}

// Callers sync first. A system that still emits goes on playing with an empty buffer; one whose
// emission has stopped ends here.
void ParticleSystem::ResetParticles()
{
    m_Particles->Clear();
    m_Modules->lights.RecycleLights();
    m_State->pendingEmissions.clear();
    m_State->cullTime = 0.0;
    m_State->stopTime = 0.0;
    m_State->ringCursor = 0;
    if (m_State->emissionStopped)
        m_State->playState = kPlayStateStopped;
}

// Answers for a culled system from the clock, without simulating. With length 5, lifetime 2 and a
// cull at time 10 with playback at 3, time 14 gives 7 and is still alive, while time 15 gives 8
// and is not.
bool ParticleSystem::WouldBeAliveAt(double time) const
{
    const double longestLifetime = m_Modules->initial.startLifetime.scalar;
    if (!m_ReadOnlyState->looping && time - m_State->cullTime + m_State->playbackTime > m_ReadOnlyState->lengthInSec + longestLifetime)
        return false;
    // Applies to looping systems too: once emission has stopped, only the longest lifetime is left
    // to wait for.
    if (m_State->emissionStopped && time - m_State->stopTime > longestLifetime)
        return false;
    return true;
}

bool ParticleSystem::IsPlaying()
{
    SyncJobs(false);
    // A culled system is not being updated, so its play state may be out of date and the clock is
    // asked first.
    if (m_State->isCulled && !WouldBeAliveAt(GetEngineTime()))
        return false;
    return m_State->playState == kPlayStatePlaying;
}

bool ParticleSystem::IsAliveNonRecursive()
{
    SyncJobs(false);
    return IsAliveAt(GetEngineTime());
}

// Particles that are left make even a stopped system alive. The count is read without a sync, so
// callers must have done one.
bool ParticleSystem::IsAliveAt(double now) const
{
    if (m_State->isCulled && !WouldBeAliveAt(now))
        return false;
    return m_State->playState != kPlayStateStopped || m_Particles->GetParticleCount() != 0;
}

// m_ManagerIndex is the system's place in the playing list and -1 outside it, so a second call
// adds nothing.
void ParticleSystem::AddToManager()
{
    ParticleSystemManager* manager = GetParticleSystemManagerPtr();
    if (m_ManagerIndex >= 0 || manager == nullptr)
        return;
    m_ManagerIndex = int32_t(manager->playing.size());
    manager->playing.push_back(this);
}

// The last system fills the gap, so the cost is constant but the order changes: removing A from A
// B C leaves C B.
void ParticleSystem::RemoveFromManager()
{
    ParticleSystemManager* manager = GetParticleSystemManagerPtr();
    if (m_ManagerIndex < 0 || manager == nullptr)
        return;
    dynamic_array<ParticleSystem*>& playing = manager->playing;
    ParticleSystem* last = playing.back();
    playing[size_t(m_ManagerIndex)] = last;
    last->m_ManagerIndex = m_ManagerIndex;
    playing.pop_back();
    // Comes after the write to last, which is this same system when it stood at the end of the
    // list.
    m_ManagerIndex = -1;
}

float ParticleSystem::GetLengthInSec() const
{
    return m_ReadOnlyState->lengthInSec;
}

float ParticleSystem::GetSimulationSpeed() const
{
    return m_ReadOnlyState->simulationSpeed;
}

void ParticleSystem::SetSimulationSpeed(float speed)
{
    SyncJobs(true);
    // The comparison is false for NaN, which therefore becomes 0 like a negative speed; anything
    // above 100 is cut to 100.
    m_ReadOnlyState->simulationSpeed = speed >= 0.0f ? std::min(speed, 100.0f) : 0.0f;
}

bool ParticleSystem::GetLooping() const
{
    return m_ReadOnlyState->looping;
}

void ParticleSystem::SetLooping(bool looping)
{
    SyncJobs(true);
    m_ReadOnlyState->looping = looping;
}

float ParticleSystem::GetStartDelayMultiplier() const
{
    return m_ReadOnlyState->startDelay.scalar;
}

void ParticleSystem::SetStartDelayMultiplier(float delay)
{
    SyncJobs(true);
    MinMaxCurve& curve = m_ReadOnlyState->startDelay;
    curve.scalar = delay;
    // Runs after the new scalar is in place, so that what it builds follows from it.
    curve.BuildCurves();
}

// With the module off, the texture counts as one tile whatever count is stored.
int ParticleSystem::GetTilesX() const
{
    return m_Modules->uv.enabled ? m_Modules->uv.tilesX : 1;
}

int ParticleSystem::GetTilesY() const
{
    return m_Modules->uv.enabled ? m_Modules->uv.tilesY : 1;
}

void ParticleSystem::SetPlayOnAwakeRecursive(bool playOnAwake)
{
    dynamic_array<ParticleSystem*> systems(kMemTempAlloc);
    CollectSystems(*this, true, systems);
    for (ParticleSystem* system : systems)
        system->m_ReadOnlyState->playOnAwake = playOnAwake;
}

void ParticleSystem::Clear(ParticleSystem& system, bool withChildren)
{
    // Each clear may end an update whose messages destroy systems: all are held by ID.
    dynamic_array<ParticleSystem*> systems(kMemTempAlloc);
    systems.reserve(32, true);
    CollectSystems(system, withChildren, systems);
    const dynamic_array<SystemHandle> listed = HandlesOf(systems);
    // Holds the sub emitters cleared so far, so that the loop skips them when it comes to them as
    // children.
    dynamic_array<SystemHandle> handled(kMemTempAlloc);
    for (const SystemHandle& each : listed)
    {
        if (ParticleSystem* live = each.Get())
            for (const SystemHandle& child : SubEmittersOf(*live))
            {
                handled.push_back(child);
                if (ParticleSystem* target = child.Get())
                    target->ClearParticles();
            }
        // Looked up again, as clearing the sub emitters may have destroyed it.
        ParticleSystem* live = each.Get();
        if (live != nullptr && std::find(handled.begin(), handled.end(), each) == handled.end())
            live->ClearParticles();
    }
}

bool ParticleSystem::IsAlive(ParticleSystem& system, bool withChildren)
{
    dynamic_array<ParticleSystem*> systems(kMemTempAlloc);
    systems.reserve(32, true);
    CollectSystems(system, withChildren, systems);
    const dynamic_array<SystemHandle> listed = HandlesOf(systems);
    // The handle is resolved twice because the sync in between may destroy the system.
    auto alive = [](const SystemHandle& handle) {
        ParticleSystem* live = handle.Get();
        if (live == nullptr)
            return false;
        live->SyncJobs(true);
        live = handle.Get();
        return live != nullptr && live->IsAliveAt(live->GetEngineTime());
    };
    for (const SystemHandle& each : listed)
    {
        if (alive(each))
            return true;
        // Sub emitters are asked even when withChildren is false.
        if (ParticleSystem* live = each.Get())
            for (const SystemHandle& child : SubEmittersOf(*live))
                if (alive(child))
                    return true;
    }
    return false;
}

dynamic_array<ParticleSystem::SystemHandle> ParticleSystem::HandlesOf(const dynamic_array<ParticleSystem*>& systems)
{
    dynamic_array<SystemHandle> handles(kMemTempAlloc);
    handles.reserve(systems.size(), true);
    for (ParticleSystem* system : systems)
        handles.push_back(SystemHandle{system->GetInstanceID(), system});
    return handles;
}

// Goes one level deep, and gives nothing while the module is off.
dynamic_array<ParticleSystem::SystemHandle> ParticleSystem::SubEmittersOf(ParticleSystem& system)
{
    dynamic_array<SystemHandle> handles(kMemTempAlloc);
    const SubModule& sub = system.m_Modules->sub;
    if (!sub.enabled || sub.GetSubEmittersCount() == 0)
        return handles;
    dynamic_array<ParticleSystem*> children(kMemTempAlloc);
    children.resize_uninitialized(sub.GetSubEmittersCount());
    int32_t counts[kSubEmitterTypeCount];
    // Space was made for the full sub emitter count; this cuts it to the number actually
    // collected.
    children.resize_uninitialized(size_t(sub.CollectSubEmitters(children.data(), nullptr, nullptr, counts)));
    return HandlesOf(children);
}

template<class TransferFunction>
void ParticleSystem::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    // Kept from before the read; the comparisons below run after the version upgrade, so a mode
    // set by the upgrade counts as a change too.
    const int32_t oldCulling = m_ReadOnlyState->cullingMode;
    const int32_t oldMove = m_ReadOnlyState->moveWithTransform;
    const int32_t oldScaling = m_ReadOnlyState->scalingMode;
    m_ReadOnlyState->Transfer(transfer);
    m_Modules->Transfer(transfer);
    if constexpr (TransferFunction::kIsReading)
    {
        m_State->isProcedural = ComputeProcedural();
        // A restart in Play and a full awake clear this again.
        m_State->proceduralBlocked = true;
        if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        {
            // Before version 6 the culling mode followed from the procedural test.
            if (transfer.IsVersionSmallerOrEqual(5))
                m_ReadOnlyState->cullingMode = m_State->isProcedural ? kCullingPauseAndCatchup : kCullingAlwaysSimulate;
        }
        if (m_ReadOnlyState->scalingMode != oldScaling || m_ReadOnlyState->moveWithTransform != oldMove)
            m_State->transformSettingsChanged = true;
        // A loaded change to "always simulate" leaves the culled state at once.
        if (m_ReadOnlyState->cullingMode == kCullingAlwaysSimulate && oldCulling != kCullingAlwaysSimulate)
            m_State->isCulled = false;
    }
}

TRELM_IMPLEMENT_SERIALIZE(ParticleSystem)
