#pragma once
// ParticleSystem (class 198): one emitter on a game object, with its main settings, its 22
// modules, its run-time state and its particle buffer. Always enabled while its game object is
// active. Main thread only; an update job writes the particles, state and modules between its
// scheduling and SyncJobs, so every main-thread operation on them syncs first.
//
// Names: the module base is ParticleSystemModule (the IParticleSystem object is ParticlesModule),
// the module block ParticleSystemModules, the run-time state ParticleSystemState.

#include "Modules/ParticleSystem/System/ParticleSystemUpdateContext.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

struct ExternalForceFrame;
class MinMaxCurve;
class ParticleBuffer;
struct ParticleRecord;
struct ParticleEmitParams;
class ParticleSystemModules;
class RenderNodeQueue;
class CullResults;
struct CustomActiveLights;
struct LightCullingJobHeader;
struct ParticleRenderPassContext;
class ParticleSystemReadOnlyState;
struct ParticleSystemState;
struct SubEmitterEmission;
struct ParticleSystemEmissionState;
class TrelmScene;

// Simulate's flags.
constexpr uint32_t kSimulateFixedSteps = 1;
constexpr uint32_t kSimulateRestart = 2;
// A step's flags: kSimulateFixedSteps, and this one for the closed-form rebuild.
constexpr uint32_t kUpdateProcedural = 2;

// Which transform the simulation frame follows.
enum ParticleSystemTransformKind { kSimulationTransformOwn = 0, kSimulationTransformCustom = 2 };

class ParticleSystem : public Trelm::Component
{
    TRELM_DECLARE_OBJECT_CLASS(ParticleSystem, Trelm::Component)
    TRELM_DECLARE_SERIALIZE(ParticleSystem)
public:
    explicit ParticleSystem(MemLabelId label);

    // The playing-list manager, made and freed with the class.
    // The manager, the scene-load pass and the geometry callback.
    static void InitializeClass();
    static void CleanupClass();
    // The forward loop's particle geometry callback: the playing systems' update jobs finished,
    // then the pass's geometry scheduled for its nodes (ParticleRenderNodes.h).
    static void ScheduleGeometryJob(RenderNodeQueue& queue, const uint32_t* nodes, int count, const ParticleRenderPassContext& pass);
    // Light culling's provider (the custom-lights callback): for lights of type kind, the
    // particle lights of every playing system whose lights module is on that the view sees,
    // appended to list, count growing by their number. Main thread.
    static void AddParticleLights(LightCullingJobHeader& header, CullResults& results, CustomActiveLights& list, size_t& count, int kind);

    // Modes 0 and 16, or an inactive game object: the component's awake only. Otherwise plays
    // with "playOnAwake" while the world plays, and lists a system that has particles or plays.
    void AwakeFromLoad(int mode) override;
    // Reset to defaults: a ParticleSystemRenderer when the object has none, the main settings,
    // a new seed, every module in the stored order.
    void SendResetMessage() override;
    void Deactivate(int operation) override;
    void CheckConsistency() override;

    // Starts or resumes playing; nothing when the game object is inactive.
    void Play(bool resetSeeds);
    // Stops emitting; clears the particles unless kept (and kept only while some remain).
    void Stop(bool keepParticles);
    // Simulates without emitting (scripted emission).
    void EnsurePlaying();
    void ClearParticles();
    // These three wait for the system's update job first.
    bool IsPlaying();
    bool IsAliveNonRecursive();
    size_t GetParticleCount();
    // Whether a culled system would still have particles at engine time (seconds).
    bool WouldBeAliveAt(double time) const;
    // Waits for the system's update job and ends its frame; with syncAll also for the render
    // work the manager holds.
    void SyncJobs(bool syncAll);
    bool IsListed() const { return m_ManagerIndex >= 0; }

    // The frame's two passes: the first schedules one update job per playing system, the second
    // waits for them and ends the lives of the systems that have finished.
    static void BeginUpdateAll();
    static void EndUpdateAll();
    // Both passes at once, for the systems a loaded scene brought.
    static void UpdateAfterSceneLoad(TrelmScene* scene);
    // t seconds at once (flags: kSimulateFixedSteps, kSimulateRestart); leaves the system
    // paused and off the playing list, or stopped and cleared when nothing it emits would be
    // alive after t.
    void Simulate(uint32_t flags, float t);
    void SimulateWithoutRestart(bool fixedSteps, float t) { Simulate(fixedSteps ? kSimulateFixedSteps : 0, t); }
    // One immediate update by t outside the frame (flags: kSimulateFixedSteps, kUpdateProcedural).
    void SimulateStep(uint32_t flags, float t);
    // Plans a fast-forward by t: the window simulated particle by particle (seconds, out), the
    // emission state carried over the skipped part, the playback time. False when nothing would
    // be alive or the times lose their precision.
    bool Prewarm(float& window, float t);

    // Scripted emission: n particles with the system's start values at the current playback
    // time; one given particle; n copies of a particle whose clear flags take start values.
    // Each plays a stopped system without its own emission.
    void Emit(int32_t n);
    void EmitParticleExternal(const ParticleRecord& record);
    void EmitParticlesExternal(const ParticleEmitParams& params, int32_t n);
    // The particles the system's settings can keep alive at once.
    size_t EstimateMaxParticles() const;

    // ---- sub-emitters ----
    // Main thread, before a pass: the sub-emitter records of the system's enabled sub-emitter
    // module into the context, by type, each child prepared to be emitted into (its streams, its
    // shape's data; it emits nothing of its own this frame); a birth child or two give the
    // parent's particles their accumulators. Without the module the context has none.
    static void PrepareSubEmitters(ParticleSystemUpdateContext& context, ParticleSystem& system);
    // Whether PrepareSubEmitters keeps a scratch array of count elements on the stack (below
    // 2,000 bytes) rather than in the temporary allocator.
    static bool SubEmitterScratchOnStack(size_t count, size_t elementSize);
    // One parent particle fires record index of the type's list: the probability test on the
    // particle's seed, the counts from the child's emission (birth: its rates over [t0, t1]
    // seconds of the child's life, at most extra; the others: its first burst), the parent's
    // values as the record's bits hand them on, then the emissions. Inside the parent's pass.
    static void TriggerSubEmitter(SubEmitterEmitRecord& record, ParticleSystemUpdateContext& context, const ParticleBuffer& parent, int type, size_t index,
                                  size_t particle, float t0, float t1, float previous, float current, float extra);
    // Every death record for the particle.
    static void TriggerDeathSubEmitters(ParticleSystemUpdateContext& context, const ParticleBuffer& particles, size_t particle);
    // The particle's death sub-emitters fire, then the particle at count - 1 takes its slot and
    // count drops by one; the buffer is not resized.
    static void KillParticleWithSubEmitters(ParticleSystemUpdateContext& context, ParticleBuffer& particles, size_t index, size_t& count);
    // A parent's emission into this system, with this system's context of the pass (or none:
    // one is made with the parent's times). Nothing for an event at least as old as the start
    // lifetime while the world plays; an old event's particles catch up in fixed steps.
    // Nothing either while this system is being updated or emitted into (sub-emitters that
    // loop back).
    void EmitFromSubEmitter(ParticleSystemUpdateContext* context, const ParticleSystemStepTimes& times, const SubEmitterEmission& event);
    // Whether no enabled module depends on a particle's history, so the system can be rebuilt
    // in closed form from its emission.
    bool ComputeProcedural() const;
    // The step length for a frame of dt seconds.
    static float GetStepTime(const ParticleSystemStepTimes& times, bool fixed, bool unscaled, float dt);
    // The next step out of a backlog of pending seconds.
    static float GetBacklogStep(float pending, float step, float duration);

    // "cullingMode" with automatic resolved.
    int32_t GetEffectiveCullingMode() const;
    // Pauses the system while the world plays (off the playing list, the time noted).
    void Cull();
    // Resumes a culled system, catching up the time missed in mode 1; one no longer alive at the
    // current time is stopped and cleared instead.
    void Uncull();

    int32_t GetSimulationTransformKind() const;
    void UpdateTransformFrame();
    // The particles' box: in world space for a world simulation, else through the frame.
    void GetBoundsCenterExtents(Vector3f& center, Vector3f& extents) const;
    static void UpdateBounds(const ParticleBuffer& particles, ParticleSystemState& state, const ParticleSystemReadOnlyState& settings,
                             const ParticleSystemModules& modules);
    // Where the external forces find the particles: the box above in world space, and the world
    // and simulation matrices (the identity for a world simulation).
    static ExternalForceFrame GetExternalForceFrame(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state);
    // The values a curve is taken to cover: a constant from 0, the curves' range times the scalar.
    static Vector2f GetCurveRange(const MinMaxCurve& curve);
    // The particles' colours into output (one per particle, RGBA8, room for the count raised to
    // a multiple of 4, 16-byte aligned): the start colours tinted by the enabled colour over
    // lifetime and colour by speed of the buffer's modules, with R, G and B taken from sRGB to
    // linear when toLinear is set; alpha as it is.
    static void UpdateColors(const ParticleBuffer& particles, uint32_t* output, bool toLinear);
    void AddToManager();
    void RemoveFromManager();
    // Interest in the transform's position, rotation and scale changes and in its hierarchy's
    // child changes; nothing when it already matches.
    void SetTransformInterest(bool on);
    // The renderer's has-something-to-draw condition (bounds first) and the transform interest:
    // on when the system starts, off when it stops without particles.
    void SetVisibleToRenderer(bool hasParticles);
    bool HasTransformInterest() const { return m_TransformInterest; }
    // The change bit the renderer tests (0 before the class is initialised).
    static uint64_t GetTransformChangeMask();
    int32_t GetManagerIndex() const { return m_ManagerIndex; }

    // The buffer as it stands: callers on the main thread sync first while a job may be pending.
    ParticleBuffer& GetParticles() const { return *m_Particles; }
    ParticleSystemReadOnlyState& GetReadOnlyState() const { return *m_ReadOnlyState; }
    ParticleSystemState& GetState() const { return *m_State; }
    ParticleSystemModules& GetModules() const { return *m_Modules; }
    float GetLengthInSec() const;
    float GetSimulationSpeed() const;
    // Clamped to [0, 100].
    void SetSimulationSpeed(float speed);
    bool GetLooping() const;
    void SetLooping(bool looping);
    float GetStartDelayMultiplier() const;
    // The start delay's scalar; its fast form rebuilt.
    void SetStartDelayMultiplier(float delay);
    // Sheet tiles (1 and 1 while the texture-sheet module is off).
    int GetTilesX() const;
    int GetTilesY() const;
    // "playOnAwake" on this system and on every system below its transform.
    void SetPlayOnAwakeRecursive(bool playOnAwake);

    // The script calls: the system, and with withChildren every system below its transform.
    static void Clear(ParticleSystem& system, bool withChildren);
    static bool IsAlive(ParticleSystem& system, bool withChildren);

protected:
    ~ParticleSystem() override;

private:
    // Tests hold a job on the system's update fence.
    friend struct ParticleSystemTestAccess;

    // The shape's source mesh changed (its tables are rebuilt once the update job is done) or
    // is being destroyed.
    static void OnShapeMeshModified(Object* receiver, int messageID, void* data);
    static void OnShapeMeshDeleted(Object* receiver, int messageID, void* data);
    // A system held by its ID across calls that may destroy it.
    struct SystemHandle
    {
        int32_t instanceID;
        ParticleSystem* system;
        ParticleSystem* Get() const { return Object::StillExists(instanceID, system) ? system : nullptr; }
        bool operator==(const SystemHandle& other) const { return instanceID == other.instanceID; }
    };
    static dynamic_array<SystemHandle> HandlesOf(const dynamic_array<ParticleSystem*>& systems);
    // The children the enabled sub-emitter module of system emits into (each once per type).
    static dynamic_array<SystemHandle> SubEmittersOf(ParticleSystem& system);

    double GetEngineTime() const;
    // A new automatic seed when asked for, then the modules' generators from the seed.
    void ReseedModules();
    // Room for count new particles: count is cut to what the settings grant, oldCount gets the
    // count before; answers the first new slot (a multiple of 4).
    size_t AllocateParticles(ParticleBuffer& particles, size_t& count, size_t& oldCount) const;
    // count particles born over a step of dt ending at cycle time T (the first spreadCount
    // spread over the step, lag steps behind the last).
    void EmitParticles(ParticleSystemUpdateContext& context, ParticleBuffer& particles, size_t spreadCount, size_t count, float T, float dt, float lag);
    // Start values, start speed, the module pass and the advance to the step's end for the
    // count new particles from first (spread by emission's interval and carry); answers how
    // many were not born dead. axisFlag lets the shape set the axes of rotation.
    size_t EmitKernel(ParticleSystemUpdateContext& context, ParticleBuffer& particles, size_t first, size_t count, size_t spreadCount, float t0,
                      float t1, float dt, float lag, const Matrix4x4f& frame, const Vector3f& compensatedVelocity,
                      const ParticleSystemEmissionState& emission, bool axisFlag);
    // Closes the gap between the old particles and the count new ones from first, then keeps
    // the ring-buffer modes' maximum (replaced particles fire their death sub-emitters).
    void FinishEmission(ParticleSystemUpdateContext& context, ParticleBuffer& particles, size_t first, size_t oldCount, size_t count);
    // Velocities of [from, to) times the start speed at times[i - from]; the inherited
    // emitter velocity in world space.
    void ApplyStartSpeed(ParticleBuffer& particles, size_t from, size_t to, const float* times, float time, bool applySpeed, bool worldSpace) const;
    // The optional streams a scripted particle's values need.
    void EnableRecordStreams(ParticleBuffer& particles, const ParticleRecord& record);
    // A batch of count particles emitted at cycleTime over emitTime seconds, for the closed form.
    void QueueEmission(size_t spreadCount, size_t count, float cycleTime, float emitTime);
    // The particles rebuilt from the queued batches.
    void ProceduralUpdate(ParticleSystemUpdateContext& context, ParticleBuffer& particles);
    // The module pass of one step over [from, to) (steps per particle, or step).
    void UpdateModules(ParticleSystemUpdateContext& context, ParticleBuffer& particles, size_t from, size_t to, const float* steps, float step);
    // Stop and ClearParticles without the wait: also run by the system's own update job, with
    // the frame's time.
    void StopEmitting(bool keepParticles, double now);
    void ResetParticles();
    bool IsAliveAt(double now) const;
    float DrawStartDelay() const;
    static void UpdateJob(void* context);
    // The update's work in plain particle steps: each particle once for the step and once more
    // for each module that steps it, with a fixed cost per system.
    size_t GetUpdateWork() const;
    static void Update(ParticleSystemUpdateContext& context, uint32_t flags, int32_t budget);
    void PrepareUpdate(ParticleSystemUpdateContext& context);
    void EndUpdate();
    // The systems another listed system emits into this frame (and theirs): no emission of
    // their own, updated in their parents' trees.
    static void MarkSubEmitterTargets();
    // One frame's update tree: the systems reached from a root through sub-emitter records, the
    // records between them, and the order the walk finished them in.
    struct UpdateTree
    {
        struct Node
        {
            ParticleSystem* system;
            bool finished;
        };
        struct Edge
        {
            size_t parent;
            size_t child;
        };
        dynamic_array<Node> nodes{kMemTempAlloc};
        dynamic_array<Edge> edges{kMemTempAlloc};
        dynamic_array<size_t> order{kMemTempAlloc};
        void Clear()
        {
            nodes.clear();
            edges.clear();
            order.clear();
        }
    };
    // Prepares system's pass and, depth first, those of its sub-emitters not in the tree yet,
    // pointing each record at its child's context; answers the system's node.
    static size_t VisitUpdateTree(ParticleSystem& system, const ParticleSystemStepTimes& times, UpdateTree& tree);
    // The world-colliding systems' query budgets for this frame, from the quality level's.
    static void DistributeCollisionBudget();
    // Main thread, after the update: "OnParticleCollision" to this system's game object with
    // each collider's and to each collider's with this one's, once per collider, then
    // "OnParticleTrigger" to it when the trigger module is on (ages then capped just past 100)
    // and the trigger lists emptied; nothing while the game object's activation changes.
    // Components cannot be destroyed immediately meanwhile.
    void SendParticleMessages();
    void SendCollisionMessages();
    // No particles left and emission stopped: off the list, then the stop action.
    void EndLife();
    // The optional streams the enabled modules need turned on (3-D size and rotation off when
    // nothing asks for them).
    static void EnsureStreams(ParticleBuffer& particles, const ParticleSystemModules& modules, const ParticleSystemState& state);
    void StepAndEmit(ParticleSystemUpdateContext& context, ParticleBuffer& particles, uint32_t flags, float step);
    // One step of [from, to): the module pass, ageing, moving and removing (the last of the
    // range into a freed slot), then the collision, trigger and sub-emitter work. Answers the
    // range's new end; the buffer is not resized.
    size_t UpdateParticles(ParticleSystemUpdateContext& context, ParticleBuffer& particles, size_t from, size_t to, float dt);
    // The collision module over [from, to) (from a multiple of 4), particle i having stepped
    // lanes[i % 4] seconds.
    void Collide(ParticleSystemUpdateContext& context, ParticleBuffer& particles, size_t from, size_t to, const float lanes[4]);
    // The size modules' drawn sizes of particles [from, to), from a multiple of 4; nothing
    // without the buffer's size columns.
    void EvaluateSizes(ParticleBuffer& particles, size_t from, size_t to) const;
    // Whether a module reads sizes inside the step, so they are evaluated after each one.
    static bool NeedsSizesDuringStep(const ParticleSystemModules& modules);
    void UpdateRigidbodyVelocity(ParticleSystemState& state);
    static void UpdateEmitterVelocity(ParticleSystemState& state, float dt);
    // A new "randomSeed" from the manager's generator while "autoRandomSeed" is set.
    void DrawAutomaticSeed();

    ParticleBuffer* m_Particles;
    ParticleSystemReadOnlyState* m_ReadOnlyState;
    ParticleSystemState* m_State;
    ParticleSystemModules* m_Modules;  // owned by m_Particles: freed with its last reference
    int32_t m_CollisionQuality = 0;
    int32_t m_CollisionSkipFrames = 0;
    int32_t m_CollisionCountdown = 0;
    int32_t m_CollisionBudget = 0;  // particles its world collisions may query this frame
    int32_t m_ManagerIndex = -1;
    bool m_JobPending = false;
    // While its pass or an emission into it runs: sub-emitters that lead back here are refused.
    bool m_Busy = false;
    bool m_TransformInterest = false;
    JobFence m_UpdateFence;
    // The frame job's context, refilled each frame.
    ParticleSystemUpdateContext m_UpdateContext;
};
