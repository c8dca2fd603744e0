#pragma once
// The update manager: owns the systems, probe sets, lights and the environment, and solves
// them in update passes. Everything but the queries marked "any thread" is called on one host
// thread (the main thread). Object changes are commands, run in queue order: at once by the
// CpuUpdateManager, on the kit's own worker thread by the MultithreadCpuUpdateManager, which
// also runs the passes there (at most two queued or running) and splits each pass's work over
// the host's thread group.
//
// From inside the manager's own commands, passes and callbacks (a system's output commit, the
// thread group, the texture updaters), Release is refused with an error report; on the
// CpuUpdateManager, Update and DestroyRemovedObjects then do nothing and removals wait for the
// next update.
//
// A pass solves every system that has updates left (a positive count, or -1 while its inputs
// changed or its bounce has not settled): direct light D from the lights, the environment E,
// one Jacobi step B <- bounce scale × sum_j F_ij (albedo_j (D_j + E_j + B_j) + emission_j), the
// outputs from E + B, then commits them. Probe sets follow from the solved points.

#include "Platform/Enlighten/GeoArray.h"
#include "Platform/Enlighten/Lights.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Enlighten
{
    struct InputWorkspace;
    struct RadSystemCore;
    struct RadProbeSetCore;
    class BaseSystem;
    class CpuSystem;
    class BaseProbeSet;
    class SolutionSpace;
    class IGpuTexture;
    class IThreadGroup;
    class ICancellation;
    class CpuUpdateManager;

    struct UpdateManagerProperties
    {
        int32_t m_IrradianceFormat = 11;       // kTextureFormatRGB9E5 or kTextureFormatRGBM
        int32_t m_DirectionalityFormat = 3;
        IThreadGroup* m_ThreadGroup = nullptr; // null: the worker runs a pass's work itself; not owned
    };

    // Sent whole by the host. This kit reads the two scales; the other fields are kept.
    struct UpdateManagerWorkerProperties
    {
        int32_t m_Version = 1;
        float m_IndirectOutputScale = 1.0f;
        float m_BounceScale = 0.9f;
        float m_SecondaryScale = 1.0f;
        float m_Reserved16 = 0.0625f;
        float m_Reserved20 = 1.0f;
        float m_Reserved24 = 0.0f;
        uint8_t m_Flags = 0x3C;
        uint8_t m_Padding[3] = {};
    };
    static_assert(sizeof(UpdateManagerWorkerProperties) == 32, "the host sends 32 bytes");

    // A queued operation. The first 16 bytes are the header (virtual table, size, flags); the
    // host may build one on its stack and hand it to EnqueueCommand, which copies it.
    class Command
    {
    public:
        explicit Command(uint32_t size) : m_Size(size) {}
        virtual ~Command() = default;
        virtual void Execute(CpuUpdateManager& manager) = 0;
        // Copy-constructs this command into memory of m_Size bytes.
        virtual Command* CloneInto(void* memory) const = 0;
        uint32_t GetSize() const { return m_Size; }
        // Destroys a command the kit allocated (null does nothing).
        static void Destroy(Command* command);

    private:
        uint32_t m_Size;
        uint32_t m_Flags = 0;
    };

    template<typename Light>
    class UpdateLightCommandGeneric : public Command
    {
    public:
        UpdateLightCommandGeneric(const Geo::GeoGuid& guid, const Light& light, const LightTrailer& trailer)
            : Command(sizeof(UpdateLightCommandGeneric)), m_Light(light), m_Guid(guid), m_Trailer(trailer) {}
        void Execute(CpuUpdateManager& manager) override;
        Command* CloneInto(void* memory) const override { return new (memory) UpdateLightCommandGeneric(*this); }

        Light m_Light;
        Geo::GeoGuid m_Guid;
        LightTrailer m_Trailer;
    };

    // Calls (object->*setter)(value) on the system or probe set with the GUID, if any.
    template<typename Object, typename Value>
    class SetParameterCommand : public Command
    {
    public:
        typedef void (Object::*Setter)(Value);
        SetParameterCommand(const Geo::GeoGuid& guid, Setter setter, Value value)
            : Command(sizeof(SetParameterCommand)), m_Guid(guid), m_Setter(setter), m_Value(value) {}
        void Execute(CpuUpdateManager& manager) override;
        Command* CloneInto(void* memory) const override { return new (memory) SetParameterCommand(*this); }

        Geo::GeoGuid m_Guid;
        Setter m_Setter;
        Value m_Value;
    };

    class IUpdateManager
    {
    public:
        // Destroys the manager: the worker stops (a running pass ends early), then every object.
        virtual void Release() = 0;
        virtual ~IUpdateManager() = default;
        // Destroys removed objects, starts the worker, queues one pass unless the maximum is in
        // flight. Never waits.
        virtual void Update() = 0;
        // Returns after every command queued so far (passes included) has run.
        virtual void FlushAndWait() = 0;
        virtual void DestroyRemovedObjects() = 0;
        // Any thread: the maximum of passes is queued or running.
        virtual bool IsWorkerFull() const = 0;
        virtual bool IsThreaded() const = 0;
        virtual void EnqueueCommand(const Command& command) = 0;
    };

    class BaseUpdateManager : public IUpdateManager
    {
    public:
        static constexpr int32_t kMaxPassesInFlight = 2;

        void Release() override;
        ~BaseUpdateManager() override;

        void SetWorkerProperties(const UpdateManagerWorkerProperties& properties);

        // A new system over the data (neither is owned; both outlive the system), or null when
        // the data is malformed. Not yet in the manager: add it, or release it.
        CpuSystem* CreateSystem(const InputWorkspace* workspace, const void* visibilityData);
        // Null when the core is malformed or the format unknown.
        SolutionSpace* AllocateSolutionSpace(const RadSystemCore* core, IGpuTexture* irradiance, IGpuTexture* directionality, int32_t format);
        // output: 27 floats a probe, owned by the caller, written by passes.
        BaseProbeSet* AllocateProbeSet(const RadProbeSetCore* core, const float* positions, float* output);

        // The manager takes the object; false (object not taken) for null or a GUID in use.
        bool AddSystem(CpuSystem* system);
        bool AddProbeSet(BaseProbeSet* probeSet);
        // Objects added and not yet removed; valid until their removal runs.
        CpuSystem* FindSystem(const Geo::GeoGuid& guid) const;
        BaseProbeSet* FindProbeSet(const Geo::GeoGuid& guid) const;

        void EnqueueRemoveSystem(const Geo::GeoGuid& guid);
        void EnqueueRemoveProbeSet(const Geo::GeoGuid& guid);
        void EnqueueReleaseSolutionSpaces(const Geo::GeoGuid& system);
        void EnqueueRemoveLight(const Geo::GeoGuid& guid);
        // cube: 6 × resolution² × 4 floats (GeoCore's face order), copied now.
        void EnqueueUpdateEnvironment(const Geo::GeoGuid& guid, int32_t resolution, const float* cube);
        void EnqueueRemoveEnvironment(const Geo::GeoGuid& guid);
        void EnqueueMarkAllForUpdate();
        void EnqueueSetAllRemainingUpdates(int32_t count);

        // The queued light update's effect, at once (for hosts whose worker is not threaded).
        void UpdateLight(const Geo::GeoGuid& guid, const DirectionalLight& light, const LightTrailer& trailer);
        void UpdateLight(const Geo::GeoGuid& guid, const PointLight& light, const LightTrailer& trailer);
        void UpdateLight(const Geo::GeoGuid& guid, const Spotlight& light, const LightTrailer& trailer);

    protected:
        explicit BaseUpdateManager(const UpdateManagerProperties& properties);
        // The system factory: a new system in kit memory, released through its Release.
        virtual CpuSystem* NewSystemObject();
        // Takes ownership of the copy.
        virtual void EnqueueOwned(Command* command) = 0;
        Command* Copy(const Command& command);

        // Worker side (commands and passes).
        struct LightRecord
        {
            Geo::GeoGuid guid;
            int32_t type;
            float position[3];
            float direction[3];
            float colour[3];
            float range;
            float cosOuter;
            float cosInner;
            float falloff[kFalloffSampleCount];
        };
        friend class CpuUpdateManagerCommands;
        template<typename> friend class UpdateLightCommandGeneric;
        template<typename, typename> friend class SetParameterCommand;
        void StoreLight(const LightRecord& light);
        void WorkerAddSystem(CpuSystem* system);
        void WorkerRemoveSystem(const Geo::GeoGuid& guid);
        void WorkerAddProbeSet(BaseProbeSet* probeSet);
        void WorkerRemoveProbeSet(const Geo::GeoGuid& guid);
        void MarkAll();
        CpuSystem* WorkerFindSystem(const Geo::GeoGuid& guid) const;
        BaseProbeSet* WorkerFindProbeSet(const Geo::GeoGuid& guid) const;
        BaseSystem* WorkerFindObject(const Geo::GeoGuid& guid, BaseSystem*) const;
        BaseProbeSet* WorkerFindObject(const Geo::GeoGuid& guid, BaseProbeSet*) const;
        void DestroyAll();

        UpdateManagerProperties m_Properties;
        UpdateManagerWorkerProperties m_WorkerProperties;

        // Host side: what was added and not yet removed, sorted by GUID.
        Geo::GeoArray<CpuSystem*> m_Systems;
        Geo::GeoArray<BaseProbeSet*> m_ProbeSets;

        // Worker side, sorted by GUID.
        Geo::GeoArray<CpuSystem*> m_WorkerSystems;
        Geo::GeoArray<BaseProbeSet*> m_WorkerProbeSets;
        Geo::GeoArray<LightRecord> m_Lights;
        Geo::GeoGuid m_EnvironmentGuid;
        bool m_HasEnvironment = false;
        float m_EnvironmentSH[27] = {};

        // Removed on the worker, destroyed on the host thread.
        std::mutex m_RemovedMutex;
        Geo::GeoArray<CpuSystem*> m_RemovedSystems;
        Geo::GeoArray<BaseProbeSet*> m_RemovedProbeSets;
    };

    class CpuUpdateManager : public BaseUpdateManager
    {
    public:
        explicit CpuUpdateManager(const UpdateManagerProperties& properties);
        ~CpuUpdateManager() override;

        // Refused (reported) from inside a command, pass or callback of the manager's own: the
        // caller is still running on it.
        void Release() override;
        void Update() override;
        void FlushAndWait() override {}
        void DestroyRemovedObjects() override;
        bool IsWorkerFull() const override { return false; }
        bool IsThreaded() const override { return false; }
        void EnqueueCommand(const Command& command) override;

        // Passes run so far; any thread.
        uint64_t GetPassCount() const { return m_PassCount.load(std::memory_order_acquire); }

    protected:
        void EnqueueOwned(Command* command) override;
        // One pass over every object with updates left; cancellation may end it early.
        void RunUpdatePass(ICancellation* cancellation);
        friend class UpdatePassCommand;
        friend class CpuUpdateManagerCommands;

    private:
        class PassWorker;
        // A pass solves each system in two stages: its points' direct light and sky, then (once
        // every system has its inputs) its bounce, over its own points and its neighbours'.
        void SolveSystemInputs(CpuSystem& system);
        void SolveSystemBounce(CpuSystem& system);
        void SolveProbeSet(BaseProbeSet& probeSet);
        void Dispatch(PassWorker& worker, ICancellation* cancellation);

        Geo::GeoArray<CpuSystem*> m_PassSystems;
        Geo::GeoArray<BaseProbeSet*> m_PassProbeSets;
        std::atomic<uint64_t> m_PassCount {0};
        bool m_Running = false;   // a command or pass runs on the caller's thread
    };

    class MultithreadCpuUpdateManager : public CpuUpdateManager
    {
    public:
        explicit MultithreadCpuUpdateManager(const UpdateManagerProperties& properties);
        ~MultithreadCpuUpdateManager() override;

        void Release() override;
        void Update() override;
        void FlushAndWait() override;
        bool IsWorkerFull() const override { return m_PassesInFlight.load(std::memory_order_acquire) >= kMaxPassesInFlight; }
        bool IsThreaded() const override { return true; }
        void EnqueueCommand(const Command& command) override;

        // Any thread: passes queued or running (at most kMaxPassesInFlight).
        int32_t GetPassesInFlight() const { return m_PassesInFlight.load(std::memory_order_acquire); }

    protected:
        void EnqueueOwned(Command* command) override;
        friend class UpdatePassCommand;

    private:
        class Cancellation;
        void StartWorker();
        void StopWorker();
        void WorkerLoop();

        std::mutex m_QueueMutex;
        std::condition_variable m_QueueSignal;
        std::condition_variable m_DoneSignal;
        Geo::GeoArray<Command*> m_Queue;
        size_t m_QueueHead = 0;
        uint64_t m_Enqueued = 0;
        uint64_t m_Executed = 0;
        bool m_Quit = false;
        std::atomic<bool> m_Stopping {false};
        std::atomic<int32_t> m_PassesInFlight {0};
        std::thread m_Worker;
        bool m_WorkerStarted = false;
        Cancellation* m_Cancellation = nullptr;
    };

    // --- templates ----------------------------------------------------------------------------

    template<typename Light>
    void UpdateLightCommandGeneric<Light>::Execute(CpuUpdateManager& manager)
    {
        manager.UpdateLight(m_Guid, m_Light, m_Trailer);
    }

    template<typename Object, typename Value>
    void SetParameterCommand<Object, Value>::Execute(CpuUpdateManager& manager)
    {
        Object* object = manager.WorkerFindObject(m_Guid, static_cast<Object*>(nullptr));
        if (object)
            (object->*m_Setter)(m_Value);
    }
}
