// The particle frame: the two per-frame passes, one update job per system, the simulation step,
// the end of a system's life with its stop action, and culling with its catch-up.
#include "Modules/ParticleSystem/System/ParticleSystem.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/Renderer/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/System/ParticleSystemManager.h"
#include "Modules/ParticleSystem/System/ParticleSystemState.h"
#include "Modules/ParticleSystem/System/ParticleSystemUpdateContext.h"
#include "Modules/ParticleSystem/System/ParticleUpdatePlacement.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#define TRELM_LOG_SOURCE "Modules/ParticleSystem/System/ParticleSystemUpdate"

namespace
{
    constexpr int kJobBatchSize = 100;
    // Below this much work (GetUpdateWork) in the playing systems together, the frame's updates
    // run on the calling thread: a plain step is about a nanosecond a particle, and waking the
    // workers costs the waking thread tens of microseconds of system calls before they start
    // some tens of microseconds late.
    constexpr size_t kInlineUpdateWork = 32768;
    constexpr size_t kUpdateWorkPerSystem = 256;

    // Above that, the way is the one that lately cost the scheduling thread less. The frame's
    // cost is taken in two parts: the scheduling pass, then the waits of the frame's end.
    ParticleUpdatePlacement s_Placement;
    struct TimedFrame
    {
        bool timed = false;
        bool throughJobs = false;
        size_t work = 0;
        double seconds = 0.0;
    };
    TimedFrame s_TimedFrame;

    double SecondsSince(std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    void RecordTimedFrame()
    {
        if (s_TimedFrame.timed)
            s_Placement.Record(s_TimedFrame.throughJobs, s_TimedFrame.seconds, s_TimedFrame.work);
        s_TimedFrame = TimedFrame();
    }

    // Calls f(system) for every listed system; f may take systems off the list (its own among
    // them), and the walk then goes on at the same index.
    template<class F>
    void ForEachListed(F&& f)
    {
        for (size_t i = 0;;)
        {
            ParticleSystemManager* manager = GetParticleSystemManagerPtr();
            if (manager == nullptr || i >= manager->playing.size())
                return;
            ParticleSystem* system = manager->playing[i];
            f(*system);
            manager = GetParticleSystemManagerPtr();
            if (manager != nullptr && i < manager->playing.size() && manager->playing[i] == system)
                ++i;
        }
    }

    // One axis of the integration. The streams are separate, said so: the loop runs four
    // particles at a time (as members of the buffer, every store might change the others).
    void IntegratePositions(float* __restrict position, const float* __restrict velocity, const float* __restrict animated,
                            const float* __restrict modifier, size_t from, size_t to, float dt)
    {
        if (modifier == nullptr)
        {
            for (size_t i = from; i < to; ++i)
                position[i] += (velocity[i] + animated[i]) * dt;
        }
        else
        {
            for (size_t i = from; i < to; ++i)
                position[i] += (velocity[i] + animated[i]) * (dt * modifier[i]);
        }
    }

    // The plain step for a system whose only stepping module is the initial one, with a
    // gravity change common to all particles: the same operations per particle as the module
    // passes (gravity, the animated velocity cleared, aging, integration), with gravity and the
    // integration of an axis in one pass over its two streams. Passes over more streams at once
    // were slower: the streams lie whole pages apart and their lines contend for the same sets.
    struct PlainStep
    {
        Vector3f gravity;
        bool addsGravity;
        float dt;
    };

    void StepPlainAxis(float* __restrict position, float* __restrict velocity, float change, bool addsGravity, size_t from, size_t to, float dt)
    {
        // The cleared animated velocity is still added: a velocity of -0 moves as +0 does.
        if (addsGravity)
            for (size_t i = from; i < to; ++i)
            {
                velocity[i] += change;
                position[i] += (velocity[i] + 0.0f) * dt;
            }
        else
            for (size_t i = from; i < to; ++i)
                position[i] += (velocity[i] + 0.0f) * dt;
    }

    void StepPlain(ParticleBuffer& particles, size_t from, size_t to, const PlainStep& step)
    {
        StepPlainAxis(particles.position.x.data(), particles.velocity.x.data(), step.gravity.x, step.addsGravity, from, to, step.dt);
        StepPlainAxis(particles.position.y.data(), particles.velocity.y.data(), step.gravity.y, step.addsGravity, from, to, step.dt);
        StepPlainAxis(particles.position.z.data(), particles.velocity.z.data(), step.gravity.z, step.addsGravity, from, to, step.dt);
        if (from < to)
            for (dynamic_array<float>* animated : {&particles.animatedVelocity.x, &particles.animatedVelocity.y, &particles.animatedVelocity.z})
                std::fill(animated->data() + from, animated->data() + to, 0.0f);
    }

    float FrameDelta(const ParticleSystemReadOnlyState& settings)
    {
        const TimeSource& time = GetTimeSource();
        return settings.useUnscaledTime ? time.GetUnscaledDeltaTime() : time.GetDeltaTime();
    }
}

void ParticleSystemState::AdvanceCycleTime(const ParticleSystemReadOnlyState& settings, float dt)
{
    const float duration = settings.lengthInSec;
    playbackTime += dt;
    if (!settings.looping)
        playbackTime = std::min(playbackTime, duration);
    else if (playbackTime > duration)
    {
        playbackTime -= duration;
        ++loopCount;
    }
}

// ---- the frame ------------------------------------------------------------------------------

void ParticleSystem::BeginUpdateAll()
{
    if (GetParticleSystemManagerPtr() == nullptr)
        return;
    // The frames that do not follow the system's own transform, or that changed, are refreshed.
    ForEachListed([](ParticleSystem& system) {
        system.SyncJobs(false);
        system.m_State->isSubEmitterTarget = false;
        ParticleSystemState& state = *system.m_State;
        if (system.GetSimulationTransformKind() != kSimulationTransformOwn || state.firstUpdate || state.transformSettingsChanged)
            system.UpdateTransformFrame();
        state.transformSettingsChanged = false;
    });
    // The systems others emit into are updated after them, in their trees, not as roots.
    MarkSubEmitterTargets();
    dynamic_array<ParticleSystem*> roots(kMemTempAlloc);
    ForEachListed([&roots](ParticleSystem& system) {
        if (!system.m_State->isSubEmitterTarget)
            roots.push_back(&system);
    });

    DistributeCollisionBudget();
    GetParticleSystemManagerPtr()->SyncAll();
    // Every update job has ended (each system synced above): the jobs about to start read it.
    InitialModule::CaptureProjectGravity();

    const ParticleSystemStepTimes times = ParticleSystemStepTimes::FromTimeManager();
    JobBatchDispatcher dispatcher(0, kJobBatchSize);
    // The systems whose jobs read a physics world finish before the frame goes on, as the
    // world steps later in it.
    dynamic_array<ParticleSystem*> readingWorlds(kMemTempAlloc);
    bool worldsSynced = false;
    // Systems that only emit into each other in a ring have no root: once the roots' trees are
    // scheduled, each one still waiting starts a tree of its own.
    ForEachListed([&roots](ParticleSystem& system) {
        if (system.m_State->isSubEmitterTarget)
            roots.push_back(&system);
    });
    size_t work = 0;
    for (const ParticleSystem* system : GetParticleSystemManagerPtr()->playing)
        work += system->GetUpdateWork();
    // A frame of little work is updated here, in the order it would be scheduled (parents
    // before their children, so each still follows the ones it depends on).
    RecordTimedFrame();
    const bool timed = work >= kInlineUpdateWork;
    const bool runHere = !timed || !s_Placement.ChooseJobs();
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    UpdateTree tree;
    dynamic_array<JobFence> parents(kMemTempAlloc);
    dynamic_array<size_t> lastEmitter(kMemTempAlloc); // per node, the system scheduled last that emits into it
    for (ParticleSystem* root : roots)
    {
        if (root->m_JobPending)
            continue;
        tree.Clear();
        VisitUpdateTree(*root, times, tree);
        constexpr size_t kNoEmitter = ~size_t(0);
        lastEmitter.clear();
        lastEmitter.resize_initialized(tree.nodes.size(), kNoEmitter);
        // Parents before their children: the reverse of the walk's finishing order.
        for (size_t o = tree.order.size(); o-- > 0;)
        {
            const size_t node = tree.order[o];
            ParticleSystem& system = *tree.nodes[node].system;
            // A child another tree stepped this frame already plays (and syncing it here would
            // end its frame early).
            if (node != 0 && !system.m_JobPending)
            {
                system.EnsurePlaying();
                system.m_State->emissionStopped = true;
                system.m_State->stopTime = times.now;
            }
            const CollisionModule& collision = system.m_Modules->collision;
            if ((collision.enabled && collision.type == kCollisionWorld) || system.m_Modules->trigger.enabled)
            {
                if (!worldsSynced)
                {
                    if (IPhysics2D* physics = GetIPhysics2D())
                        physics->AutoSyncTransforms();
                    if (IPhysics* physics = GetIPhysics())
                        physics->SyncTransformsIfAuto();
                }
                worldsSynced = true;
                readingWorlds.push_back(&system);
            }
            // After every system that emits into it, and after the last system scheduled before
            // it that emits into one of its children: two systems never emit into one child at
            // once, and always in this order.
            parents.clear();
            for (const UpdateTree::Edge& edge : tree.edges)
            {
                if (edge.child == node)
                    parents.push_back(tree.nodes[edge.parent].system->m_UpdateFence);
                else if (edge.parent == node && lastEmitter[edge.child] != kNoEmitter && lastEmitter[edge.child] != node)
                    parents.push_back(tree.nodes[lastEmitter[edge.child]].system->m_UpdateFence);
            }
            system.m_JobPending = true;
            if (runHere)
            {
                SyncFence(system.m_UpdateFence);
                UpdateJob(&system.m_UpdateContext);
            }
            else
            {
                JobFence dependency;
                dispatcher.CombineFences(dependency, parents.data(), int(parents.size()), kMemTempJobAlloc);
                dispatcher.ScheduleJob(system.m_UpdateFence, &ParticleSystem::UpdateJob, &system.m_UpdateContext, dependency);
            }
            for (const UpdateTree::Edge& edge : tree.edges)
                if (edge.parent == node)
                    lastEmitter[edge.child] = node;
        }
    }
    dispatcher.KickJobs();
    for (size_t i = readingWorlds.size(); i-- > 0;)
        SyncFence(readingWorlds[i]->m_UpdateFence);
    if (timed)
        s_TimedFrame = TimedFrame{true, !runHere, work, SecondsSince(start)};
}

void ParticleSystem::MarkSubEmitterTargets()
{
    // Every child of a listed system's enabled sub-emitter module, and theirs in turn where they
    // are not listed themselves; each system once, so children that lead back end the walk.
    dynamic_array<ParticleSystem*> pending(kMemTempAlloc);
    dynamic_array<ParticleSystem*> visited(kMemTempAlloc);
    ForEachListed([&pending](ParticleSystem& system) { pending.push_back(&system); });
    dynamic_array<ParticleSystem*> children(kMemTempAlloc);
    while (!pending.empty())
    {
        ParticleSystem* system = pending.back();
        pending.pop_back();
        if (std::find(visited.begin(), visited.end(), system) != visited.end())
            continue;
        visited.push_back(system);
        const SubModule& sub = system->m_Modules->sub;
        if (!sub.enabled)
            continue;
        children.resize_uninitialized(sub.GetSubEmittersCount());
        int32_t counts[kSubEmitterTypeCount];
        const int32_t n = children.empty() ? 0 : sub.CollectSubEmitters(children.data(), nullptr, nullptr, counts);
        for (int32_t k = 0; k < n; ++k)
        {
            ParticleSystemState& state = *children[size_t(k)]->m_State;
            state.emissionStopped = true;
            state.proceduralBlocked = true;
            state.isSubEmitterTarget = true;
            if (!children[size_t(k)]->IsListed())
                pending.push_back(children[size_t(k)]);
        }
    }
}

size_t ParticleSystem::VisitUpdateTree(ParticleSystem& system, const ParticleSystemStepTimes& times, UpdateTree& tree)
{
    const size_t node = tree.nodes.size();
    tree.nodes.push_back(UpdateTree::Node{&system, false});
    const bool stepped = system.m_JobPending;
    const float dt = system.m_State->playState == kPlayStatePlaying && !stepped ? FrameDelta(*system.m_ReadOnlyState) : 0.0f;
    ParticleSystemUpdateContext& context = system.m_UpdateContext;
    context.Begin(dt, times);
    system.PrepareUpdate(context);
    for (size_t r = 0; r < context.subEmitters.size(); ++r)
    {
        SubEmitterRecord& record = context.subEmitters[r];
        ParticleSystem& child = *record.system;
        size_t found = SIZE_MAX;
        for (size_t n = 0; n < tree.nodes.size(); ++n)
            if (tree.nodes[n].system == &child)
                found = n;
        if (found != SIZE_MAX)
        {
            // A child still on the way here leads back: it is updated before this one anyway.
            if (tree.nodes[found].finished)
                tree.edges.push_back(UpdateTree::Edge{node, found});
            record.pending = &child.m_UpdateContext;
            continue;
        }
        if (child.m_JobPending)
        {
            // Another tree updates it this frame: once that is done it steps no further, but its
            // job waits for this one's, as anything that syncs it must.
            TRELM_ERROR_OBJECT(system.GetInstanceID(), "Sub-emitters must be children of the system that spawns them");
            SyncFence(child.m_UpdateFence);
        }
        const size_t added = VisitUpdateTree(child, times, tree);
        tree.edges.push_back(UpdateTree::Edge{node, added});
        record.pending = &child.m_UpdateContext;
    }
    tree.nodes[node].finished = true;
    tree.order.push_back(node);
    return node;
}

void ParticleSystem::DistributeCollisionBudget()
{
    // Quality 2 collides with the world every fifth frame; quality 1 and 2 share the quality
    // level's budget, first in list order, then what is left.
    dynamic_array<ParticleSystem*> shared(kMemTempAlloc);
    ForEachListed([&shared](ParticleSystem& system) {
        const CollisionModule& collision = system.m_Modules->collision;
        if (collision.quality != system.m_CollisionQuality)
        {
            system.m_CollisionQuality = collision.quality;
            system.m_CollisionSkipFrames = system.m_CollisionCountdown = collision.quality == 2 ? 4 : 0;
        }
        system.m_CollisionBudget = 0;
        const GameObject* gameObject = system.GetGameObjectPtr();
        if (collision.enabled && collision.type == kCollisionWorld && system.m_CollisionCountdown == 0 && gameObject != nullptr &&
            gameObject->IsActive())
        {
            if (collision.quality == 0)
                system.m_CollisionBudget = int32_t(std::min<size_t>(system.m_Particles->GetParticleCount(), INT32_MAX));
            else
                shared.push_back(&system);
        }
        if (system.m_CollisionCountdown != 0)
            --system.m_CollisionCountdown;
        else
            system.m_CollisionCountdown = system.m_CollisionSkipFrames;
    });
    if (shared.empty())
        return;
    const QualitySettings* quality = GetQualitySettingsPtr();
    int64_t left = quality != nullptr ? std::max<int64_t>(quality->GetCurrent().particleRaycastBudget, 0) : 0;
    const int64_t share = left / int64_t(shared.size());
    for (ParticleSystem* system : shared)
    {
        const int64_t take = std::min<int64_t>(share, int64_t(system->m_Particles->GetParticleCount()));
        system->m_CollisionBudget = int32_t(take);
        left = std::max<int64_t>(left - take, 0);
    }
    for (ParticleSystem* system : shared)
    {
        const int64_t more = std::min<int64_t>(int64_t(system->m_Particles->GetParticleCount()) - system->m_CollisionBudget, left);
        system->m_CollisionBudget += int32_t(std::max<int64_t>(more, 0));
        left -= std::max<int64_t>(more, 0);
    }
}

void ParticleSystem::UpdateAfterSceneLoad(TrelmScene*)
{
    BeginUpdateAll();
    EndUpdateAll();
}

void ParticleSystem::EndUpdateAll()
{
    // Every job is finished before the first stop action runs: its receiver may touch or
    // destroy any system, listed before or after its own.
    struct Listed
    {
        int32_t instanceID;
        ParticleSystem* system;
    };
    dynamic_array<Listed> listed(kMemTempAlloc);
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    ForEachListed([&listed](ParticleSystem& system) {
        system.SyncJobs(false);
        listed.push_back({system.GetInstanceID(), &system});
    });
    if (s_TimedFrame.timed)
    {
        s_TimedFrame.seconds += SecondsSince(start);
        RecordTimedFrame();
    }
    for (const Listed& each : listed)
    {
        if (!Object::StillExists(each.instanceID, each.system))
            continue;
        ParticleSystem& system = *each.system;
        if (system.IsListed() && system.m_Particles->GetParticleCount() == 0 && system.m_State->emissionStopped)
            system.EndLife();
    }
}

size_t ParticleSystem::GetUpdateWork() const
{
    const ParticleSystemModules& m = *m_Modules;
    const bool stepping[] = {m.externalForces.enabled, m.rotation.enabled, m.velocity.enabled, m.noise.enabled, m.inheritVelocity.enabled,
                             m.force.enabled, m.clampVelocity.enabled, m.rotationBySpeed.enabled, m.customData.enabled, m.size.enabled,
                             m.sizeBySpeed.enabled, m.collision.enabled, m.trigger.enabled, m.trail.enabled, m.lights.enabled, m.sub.enabled};
    size_t passes = 1;
    for (bool enabled : stepping)
        passes += enabled ? 1 : 0;
    return m_Particles->GetParticleCount() * passes + kUpdateWorkPerSystem;
}

void ParticleSystem::UpdateJob(void* data)
{
    ParticleSystemUpdateContext* context = static_cast<ParticleSystemUpdateContext*>(data);
    Update(*context, context->times.worldPlaying ? 0 : kSimulateFixedSteps, context->system->m_CollisionBudget);
}

void ParticleSystem::PrepareUpdate(ParticleSystemUpdateContext& context)
{
    UpdateRigidbodyVelocity(*context.state);
    PrepareSubEmitters(context, *this);
    // Velocity inherited at birth along a curve needs each particle's birth velocity.
    if (m_Modules->inheritVelocity.NeedsBirthVelocity())
        m_Particles->EnableBirthVelocity();
    // Here, on the main thread: the update job only reads what the shape acquired.
    if (m_Modules->shape.enabled)
        m_Modules->shape.AcquireMeshData(GetInstanceID(), context.state->frame);
    // The wind zones and force fields the job's steps apply, read here as the job must not.
    if (m_Modules->externalForces.enabled)
        m_Modules->externalForces.GatherSources(context.forces, context.times.now);
    else
        ExternalForcesModule::ReleaseSources(context.forces);
    context.triggerPhysics2D = nullptr;
    if (m_Modules->trigger.enabled)
    {
        m_Modules->trigger.GatherColliders(context.triggerColliders);
        context.triggerPhysics2D = GetIPhysics2D();
    }
    context.collisionPhysics2D = nullptr;
    context.collisionRaycast = nullptr;
    context.collisionWorldHandle = -1;
    context.collisionPlanes.planes.clear();
    if (CollisionModule& collision = m_Modules->collision; collision.enabled)
    {
        collision.GatherPlanes(context.collisionPlanes, m_ReadOnlyState->moveWithTransform == kSimulationSpaceWorld, m_State->frame.worldToSimulation);
        collision.PrepareCache();
        if (collision.type == kCollisionWorld && collision.collisionMode == 1)
        {
            if (IPhysics2D* physics = GetIPhysics2D())
            {
                context.collisionPhysics2D = physics;
                context.collisionWorldHandle = physics->GetPhysicsSceneHandle(*this);
            }
        }
        else if (collision.type == kCollisionWorld)
        {
            IRaycast* raycast = GetIRaycast();
            IPhysics* physics = GetIPhysics();
            if (raycast != nullptr && physics != nullptr)
            {
                context.collisionRaycast = raycast;
                context.collisionWorldHandle = physics->GetPhysicsSceneHandleForObject(*this);
            }
        }
    }
    // The renderer's vertex streams ask for the noise columns, from the layout its first draw
    // built; read here, as the update job must not look at other components.
    GameObject* gameObject = GetGameObjectPtr();
    Component* renderer = gameObject != nullptr ? gameObject->FindComponentByTypeIndex(ParticleSystemRenderer::GetTypeStatic()) : nullptr;
    context.rendersMeshes = renderer != nullptr && static_cast<ParticleSystemRenderer*>(renderer)->GetSettings().renderMode == kParticleRenderMesh;
    // The template light is resolved here: the update job looks at no other object.
    if (m_Modules->lights.enabled)
        m_Modules->lights.UpdateTemplate();
    if (renderer != nullptr)
    {
        const ParticleRendererLayout& layout = static_cast<ParticleSystemRenderer*>(renderer)->GetSettings().layout;
        if (layout.hash != 0 && layout.usesNoiseTotal)
            m_Particles->EnableNoiseSum();
        if (layout.hash != 0 && layout.usesNoiseImpulse)
            m_Particles->EnableNoiseImpulse();
    }
}

void ParticleSystem::SyncJobs(bool syncAll)
{
    if (m_JobPending)
    {
        m_JobPending = false;
        SyncFence(m_UpdateFence);
        ExternalForcesModule::ReleaseSources(m_UpdateContext.forces);
        m_Modules->shape.ReleaseMeshData();
        if (FrameDelta(*m_ReadOnlyState) != 0.0f)
            EndUpdate();
    }
    if (syncAll)
        if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
            manager->SyncAll();
}

void ParticleSystem::EndUpdate()
{
    const int32_t self = GetInstanceID();
    ParticleSystemUpdateContext& context = m_UpdateContext;
    if (!context.collisionForces.empty())
    {
        if (context.collisionRaycast != nullptr)
        {
            if (IRaycast* raycast = GetIRaycast())
                raycast->ApplyParticleForces(context.collisionForces);
        }
        else if (IPhysics2D* physics = GetIPhysics2D())
            physics->ApplyParticleForces(context.collisionForces);
        context.collisionForces.clear();
    }
    SendParticleMessages();
    // A receiver may have destroyed the system.
    if (!Object::StillExists(self, this))
        return;
    ParticleSystemState& state = *m_State;
    if (state.playState == kPlayStateStopped || (state.isCulled && !WouldBeAliveAt(GetEngineTime())))
        SetTransformInterest(false);
    state.frame.previousEmitterPosition = state.frame.emitterMatrix.GetPosition();
}

void ParticleSystem::EndLife()
{
    m_State->playState = kPlayStateStopped;
    RemoveFromManager();
    SetVisibleToRenderer(false);
    const int32_t action = m_ReadOnlyState->stopAction;
    if (action == kStopActionNone || !IsWorldPlaying())
        return;
    GameObject* owner = GetGameObjectPtr();
    if (owner == nullptr)
        return;
    GameObject& gameObject = *owner;
    switch (action)
    {
        case kStopActionDisable:
            gameObject.SetActive(false);
            break;
        case kStopActionDestroy:
            // Due at the manager's next pass.
            DestroyObjectDelayed(&gameObject, -100.0f);
            break;
        case kStopActionCallback:
            gameObject.SendMessageAny(EngineMessages::kOnParticleSystemStoppedMessage, nullptr);
            break;
        default:
            TRELM_ERROR("Unexpected ParticleSystemStopAction");
            break;
    }
}

// ---- the step -------------------------------------------------------------------------------

float ParticleSystem::GetStepTime(const ParticleSystemStepTimes& times, bool fixed, bool unscaled, float dt)
{
    if (fixed)
        return times.worldPlaying ? (unscaled ? times.unscaledFixedDeltaTime : times.fixedDeltaTime) : 0.02f;
    const float maximum = times.maximumParticleDeltaTime;
    return dt > maximum ? dt / std::ceil(dt / maximum) : dt;
}

float ParticleSystem::GetBacklogStep(float pending, float step, float duration)
{
    // A large backlog goes in long steps, never longer than the duration.
    if (pending > 10.0f)
        return step > 1.0f ? step : std::min(duration, 1.0f);
    if (pending > 5.0f)
        return step > 0.2f ? step : std::min(duration, 0.2f);
    return std::min(pending, step);
}

void ParticleSystem::Update(ParticleSystemUpdateContext& context, uint32_t flags, int32_t budget)
{
    ParticleSystem& system = *context.system;
    ParticleSystemState& state = *context.state;
    const ParticleSystemReadOnlyState& settings = *context.readOnly;
    ParticleBuffer& particles = *system.m_Particles;
    // Emissions that lead back into this system while it steps are refused.
    struct BusyScope
    {
        bool& busy;
        explicit BusyScope(bool& flag) : busy(flag) { busy = true; }
        ~BusyScope() { busy = false; }
    } busyScope(system.m_Busy);

    state.collisionBudget = (std::max(budget, 0) + 3) & ~3;
    if (state.firstUpdate)
    {
        state.frame.previousEmitterPosition = state.frame.emitterMatrix.GetPosition();
        if (state.playbackTime == 0.0f && state.cullTime == 0.0)
            state.startDelayLeft = system.DrawStartDelay();
        state.firstUpdate = false;
    }
    float dt = context.step;
    if (dt > 0.0001f)
        UpdateEmitterVelocity(state, dt);
    EnsureStreams(particles, *system.m_Modules, state);
    dt *= std::max(0.0f, settings.simulationSpeed);
    const float step = GetStepTime(context.times, (flags & kSimulateFixedSteps) != 0, settings.useUnscaledTime, dt);
    if (!(step >= 0.00001f))
        return;
    state.pendingTime += dt;
    // The events of this update only: the messages after it send them.
    particles.collisionEvents.clear();
    const ParticleSystemModules& modules = *system.m_Modules;
    const ParticleSystemEmissionData& emission = modules.emission.data;
    if (!state.emissionStopped && modules.emission.enabled && emission.rateOverDistance.scalar > 0.0f)
    {
        const float duration = settings.lengthInSec;
        float t = state.pendingTime + state.playbackTime;
        t = settings.looping ? std::fmod(t, duration) : std::min(t, duration);
        const uint32_t count = EmissionModule::EmitOverDistance(state.emissionState, emission, state.emitterVelocity, t, dt, duration);
        system.EmitParticles(context, particles, count, count, t, dt, 0.0f);
    }
    system.StepAndEmit(context, particles, flags, step);
    if ((flags & kUpdateProcedural) != 0)
        system.ProceduralUpdate(context, particles);
    // Otherwise each step evaluated them already.
    if ((flags & kUpdateProcedural) != 0 || !NeedsSizesDuringStep(*system.m_Modules))
        system.EvaluateSizes(particles, 0, particles.GetParticleCount());
    UpdateBounds(particles, state, settings, *system.m_Modules);
    particles.SetTrailVertexBudget(0);
    if (system.m_Modules->trail.enabled && system.m_Modules->trail.mode == kTrailModePerParticle && particles.GetStreams().hasTrailRings)
    {
        int64_t vertices = 0;
        for (size_t i = 0; i < particles.GetParticleCount(); ++i)
            if (const int64_t points = particles.trails.m_Count[i]; points != 0)
                vertices += 2 * points + 4;
        particles.SetTrailVertexBudget(int(std::min<int64_t>(vertices, INT32_MAX)));
    }
}

void ParticleSystem::EnsureStreams(ParticleBuffer& particles, const ParticleSystemModules& modules, const ParticleSystemState& state)
{
    const bool rotation3D = (modules.initial.enabled && modules.initial.rotation3D) || (modules.shape.enabled && modules.shape.alignToDirection) ||
                            (modules.rotation.enabled && modules.rotation.separateAxes) ||
                            (modules.rotationBySpeed.enabled && modules.rotationBySpeed.separateAxes) || state.rotation3DRequested;
    const bool size3D = (modules.initial.enabled && modules.initial.size3D) || (modules.size.enabled && modules.size.separateAxes) ||
                        (modules.sizeBySpeed.enabled && modules.sizeBySpeed.separateAxes) || state.size3DRequested;
    if (modules.rotation.enabled || modules.rotationBySpeed.enabled)
        particles.EnableAngularVelocity();
    if (rotation3D)
        particles.EnableRotation3D();
    else
        particles.DisableRotation3D();
    if (size3D)
        particles.EnableSize3D();
    else
        particles.DisableSize3D();
    if (modules.size.enabled || modules.sizeBySpeed.enabled || modules.noise.ScalesSizes())
        particles.EnableSize();
    else
        particles.DisableSize();
    if (modules.noise.ScalesSizes())
        particles.EnableNoiseImpulse();
    const MinMaxCurve& speedModifier = modules.velocity.speedModifier;
    if (modules.velocity.enabled && (speedModifier.minMaxState != kModeScalar || speedModifier.scalar != 1.0f))
        particles.EnableSpeedModifier();
    if (modules.trail.enabled && modules.trail.mode == kTrailModePerParticle)
        particles.EnableTrailRings();
    else
        particles.DisableTrailRings();
    if (modules.lights.enabled)
        particles.EnableLightBits();
    for (int stream = 0; stream < kCustomDataStreamCount; ++stream)
        if (modules.customData.UsesStream(stream))
            particles.EnableCustomData(stream);
}

void ParticleSystem::StepAndEmit(ParticleSystemUpdateContext& context, ParticleBuffer& particles, uint32_t flags, float step)
{
    ParticleSystemState& state = *context.state;
    const ParticleSystemReadOnlyState& settings = *context.readOnly;
    const float duration = settings.lengthInSec;
    const bool startedAtZero = state.playbackTime == 0.0f;
    const float least = (flags & kSimulateFixedSteps) != 0 ? step : 0.000001f;
    const EmissionModule& emission = m_Modules->emission;
    float pending = state.pendingTime;
    while (pending >= least)
    {
        const float c = GetBacklogStep(pending, step, duration);
        // A step of a whole cycle counts as a wrap.
        const float t0 = state.playbackTime + (c >= duration ? 0.000001f : 0.0f);
        if (state.startDelayLeft < c)
            state.AdvanceCycleTime(settings, c - state.startDelayLeft);
        const float t1 = state.playbackTime;
        if (!settings.looping && t1 >= duration && !state.emissionStopped)
            StopEmitting(true, context.times.now);
        const bool procedural = (flags & kUpdateProcedural) != 0;
        if (procedural)
            for (ParticleEmissionBatch& batch : state.pendingEmissions)
                batch.age += c;
        else
            particles.Resize(UpdateParticles(context, particles, 0, particles.GetParticleCount(), c));
        if (!state.emissionStopped)
        {
            float emitting = c;
            if (startedAtZero)
            {
                emitting = std::max(c - state.startDelayLeft, 0.0f);
                state.startDelayLeft = std::max(state.startDelayLeft - c, 0.0f);
            }
            if (emitting > 0.0f && emission.enabled)
            {
                uint32_t rateCount = 0;
                const uint32_t count = EmissionModule::EmitOverTime(state.emissionState, emission.data, t0, t1, duration, rateCount);
                if (procedural)
                    QueueEmission(rateCount, count, t1, emitting);
                else
                    EmitParticles(context, particles, rateCount, count, t1, emitting, std::max(pending / c - 1.0f, 0.0f));
            }
        }
        // A backlog too large for its steps to register would never drain.
        if (!(pending - c < pending))
            pending = 0.0f;
        else
            pending -= c;
        state.pendingTime = pending;
        if (!procedural && c <= pending && m_Modules->externalForces.enabled)
            UpdateBounds(particles, state, settings, *m_Modules);
    }
}

size_t ParticleSystem::UpdateParticles(ParticleSystemUpdateContext& context, ParticleBuffer& particles, size_t from, size_t to, float dt)
{
    const ParticleSystemReadOnlyState& settings = *context.readOnly;
    if (m_Modules->shape.enabled)
        m_Modules->shape.UpdatePhases(settings, *context.state, dt);
    const ParticleSystemModules& modules = *m_Modules;
    size_t count = to;
    const int32_t ringMode = settings.ringBufferMode;
    const float cap = ringMode == 1 ? 99.99999f : 100.00001f;
    float* age = particles.agePercent.data();
    const float scale = dt * 100.0f;
    const TrailModule& trail = modules.trail;
    PlainStep plain{Vector3f(0.0f, 0.0f, 0.0f), false, dt};
    const bool stepsPlain = modules.initial.enabled && !(modules.externalForces.enabled && !context.forces.records.empty()) &&
                            !modules.rotation.enabled && !modules.velocity.enabled && !modules.noise.enabled && !modules.inheritVelocity.enabled &&
                            !modules.force.enabled && !modules.clampVelocity.enabled && !modules.rotationBySpeed.enabled &&
                            !modules.customData.enabled && !particles.GetStreams().hasSpeedModifier &&
                            !(trail.enabled && trail.mode == kTrailModePerParticle && !trail.dieWithParticles && ringMode == 0) &&
                            modules.initial.GetUniformGravityChange(settings, *context.state, dt, plain.gravity, plain.addsGravity);
    if (stepsPlain)
        StepPlain(particles, from, count, plain);
    else
        UpdateModules(context, particles, from, to, nullptr, dt);

    // Age, with the ring-buffer modes' caps and loops.
    const float* inverseLifetime = particles.invStartLifetime.data();
    for (size_t i = from; i < count; ++i)
        age[i] = std::min(age[i] + scale * inverseLifetime[i], cap);
    const size_t maximum = size_t(std::max(modules.initial.maxNumParticles, 0));
    if (ringMode == 2)
    {
        const float loopEnd = settings.ringBufferLoopRange.y * 100.0f;
        const float loopBack = (settings.ringBufferLoopRange.y - settings.ringBufferLoopRange.x) * 100.0f;
        for (size_t i = from; i < std::min(count, maximum); ++i)
            if (age[i] >= loopEnd)
                age[i] -= loopBack;
    }

    // A particle past its life that keeps its trail stays where it died.
    if (trail.enabled && trail.mode == kTrailModePerParticle && !trail.dieWithParticles && ringMode == 0)
        for (size_t i = from; i < count; ++i)
            if (age[i] > 100.0f && trail.KeepsDeadParticle(particles, i))
            {
                particles.velocity.x[i] = particles.velocity.y[i] = particles.velocity.z[i] = 0.0f;
                particles.animatedVelocity.x[i] = particles.animatedVelocity.y[i] = particles.animatedVelocity.z[i] = 0.0f;
            }

    // Integrate.
    ParticleStream3& position = particles.position;
    const ParticleStream3& velocity = particles.velocity;
    const ParticleStream3& animated = particles.animatedVelocity;
    const float* modifier = particles.GetStreams().hasSpeedModifier ? particles.speedModifier.data() : nullptr;
    if (!stepsPlain)
    {
        IntegratePositions(position.x.data(), velocity.x.data(), animated.x.data(), modifier, from, count, dt);
        IntegratePositions(position.y.data(), velocity.y.data(), animated.y.data(), modifier, from, count, dt);
        IntegratePositions(position.z.data(), velocity.z.data(), animated.z.data(), modifier, from, count, dt);
    }

    // Remove the dead, highest index of each group of four first; the particle moved into a
    // freed slot is looked at again. Death sub-emitters write other systems' buffers only.
    if (ringMode != 1)
    {
        auto dead = [&](size_t i) {
            return ringMode == 0 ? particles.agePercent[i] > 100.0f && !trail.KeepsDeadParticle(particles, i) : i >= maximum;
        };
        for (size_t group = from; group < count;)
        {
            // Most groups of four hold no dead particle: one look at their four ages, without a
            // branch for each.
            if (ringMode == 0 && group + 4 <= count)
            {
                const float* ages = particles.agePercent.data() + group;
                if (!((ages[0] > 100.0f) | (ages[1] > 100.0f) | (ages[2] > 100.0f) | (ages[3] > 100.0f)))
                {
                    group += 4;
                    continue;
                }
            }
            bool removed = false;
            for (size_t i = std::min(group + 4, count); i-- > group;)
                if (dead(i))
                {
                    KillParticleWithSubEmitters(context, particles, i, count);
                    removed = true;
                }
            if (!removed)
                group += 4;
        }
    }

    if (particles.GetStreams().hasAngularVelocity)
    {
        const bool all = particles.GetStreams().hasRotation3D;
        for (size_t i = from; i < count; ++i)
        {
            particles.rotation.z[i] += particles.angularVelocity.z[i] * dt;
            if (all)
            {
                particles.rotation.x[i] += particles.angularVelocity.x[i] * dt;
                particles.rotation.y[i] += particles.angularVelocity.y[i] * dt;
            }
        }
    }

    if (NeedsSizesDuringStep(modules))
        EvaluateSizes(particles, from & ~size_t(3), count);
    const float lanes[4] = {dt, dt, dt, dt};
    if (modules.collision.enabled)
        Collide(context, particles, from, count, lanes);
    if (modules.trigger.enabled)
    {
        const bool world = settings.moveWithTransform == kSimulationSpaceWorld;
        const TriggerStep step{context.triggerColliders, context.triggerPhysics2D, world ? nullptr : &context.state->frame.simulationToWorld, &context};
        modules.trigger.Update(step, particles, from, count, lanes);
    }

    if (modules.lights.enabled)
        m_Modules->lights.UpdateLights(settings, *context.state, modules, particles, from, count, context.rendersMeshes);
    if (particles.GetStreams().hasTrailRings)
    {
        // Without per-particle trails the rings stay empty.
        if (modules.trail.enabled && modules.trail.mode == kTrailModePerParticle)
            m_Modules->trail.Update(settings, *context.state, particles, from, count, dt);
        else
            for (size_t i = from; i < count; ++i)
                particles.trails.Empty(int64_t(i));
    }
    if (modules.sub.enabled && context.GetSubEmitterCount(kSubEmitterBirth) != 0)
        modules.sub.UpdateBirthSubEmitters(context, particles, from, count, lanes);
    return count;
}

void ParticleSystem::Collide(ParticleSystemUpdateContext& context, ParticleBuffer& particles, size_t from, size_t to, const float lanes[4])
{
    const bool world = context.readOnly->moveWithTransform == kSimulationSpaceWorld;
    ParticleSystemState& state = *context.state;
    const CollisionStep step{context.collisionPlanes,
                             world ? nullptr : &state.frame.simulationToWorld,
                             world ? nullptr : &state.frame.worldToSimulation,
                             CollisionWorld{context.collisionPhysics2D, context.collisionWorldHandle, context.collisionRaycast},
                             &state.collisionBudget,
                             &state.collisionNextQuery,
                             &context.collisionForces,
                             &context};
    m_Modules->collision.Update(step, particles, from, to, lanes);
}

bool ParticleSystem::NeedsSizesDuringStep(const ParticleSystemModules& modules)
{
    const ClampVelocityModule& limit = modules.clampVelocity;
    return (limit.enabled && limit.drag.scalar != 0.0f && limit.multiplyDragByParticleSize) || modules.collision.enabled || modules.trigger.enabled;
}

void ParticleSystem::EvaluateSizes(ParticleBuffer& particles, size_t from, size_t to) const
{
    const ParticleSystemModules& modules = *m_Modules;
    if (!particles.GetStreams().hasSize)
        return;
    if (modules.size.enabled)
        modules.size.Update(particles, from, to);
    if (modules.sizeBySpeed.enabled)
        modules.sizeBySpeed.Update(particles, from, to, modules.size.enabled);
    if (modules.noise.enabled)
        modules.noise.ApplySize(particles, modules.size.enabled || modules.sizeBySpeed.enabled, from, to);
}

// ---- culling --------------------------------------------------------------------------------

int32_t ParticleSystem::GetEffectiveCullingMode() const
{
    if (m_ReadOnlyState->cullingMode != kCullingAutomatic)
        return m_ReadOnlyState->cullingMode;
    if (!m_ReadOnlyState->looping || !m_State->isProcedural || m_State->proceduralBlocked)
        return kCullingAlwaysSimulate;
    return kCullingPause;
}

void ParticleSystem::Cull()
{
    if (!IsWorldPlaying())
        return;
    SyncJobs(false);
    m_State->isCulled = true;
    m_State->cullTime = GetEngineTime();
    RemoveFromManager();
}

void ParticleSystem::Uncull()
{
    ParticleSystemState& state = *m_State;
    if (!state.isCulled)
        return;
    state.isCulled = false;
    if (state.playState != kPlayStatePlaying)
        return;
    const double now = GetEngineTime();
    if (!WouldBeAliveAt(now))
    {
        state.needRestart = true;
        state.emissionStopped = true;
        state.stopTime = now;
        ClearParticles();
        return;
    }
    const bool emissionStopped = state.emissionStopped;
    const double stopTime = state.stopTime;
    if (GetEffectiveCullingMode() == kCullingPauseAndCatchup)
    {
        const double culled = state.cullTime;
        const double missed = now - culled;
        if (culled < stopTime)
        {
            // Emission stopped while culled: emit up to the stop, then only simulate.
            const double emitting = stopTime - culled;
            state.emissionStopped = false;
            SimulateWithoutRestart(false, float(emitting));
            m_State->emissionStopped = true;
            SimulateWithoutRestart(false, float(missed - emitting));
        }
        else if (missed > 0.0)
            SimulateWithoutRestart(false, float(missed));
    }
    const bool needRestart = m_State->needRestart;
    m_State->needRestart = false;
    Play(false);
    m_State->needRestart = needRestart;
    m_State->emissionStopped = emissionStopped;
    m_State->stopTime = stopTime;
}
