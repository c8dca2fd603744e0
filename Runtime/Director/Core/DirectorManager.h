#pragma once
// DirectorManager: the engine-wide owner of every playable graph's bookkeeping: the handle-node
// and connection pools, the pending graph changes, the per-stage lists of playing graphs, the
// game and fixed time samples, the outputs' batched stage callbacks and the cache of script
// behaviour methods. Ten player-loop cells drive it through GetDirectorPlayerLoopHooks().
// Main thread, except QueueChange, the node allocations and the pool (safe from job workers).
//
//   Graphs ......... CreateGraph, DestroyGraph, QueueChange, FlushPendingChanges
//   Stages ......... SampleGameTime, SampleFixedTime, ExecuteStage, RunDeferredStage
//   Script methods . CacheScriptingMethods, GetScriptingMethods, ClearScriptingMethodCache
//   Pools .......... Allocate*/Release*HandleNode, GetConnectionPool

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Director/Core/DirectorClock.h"
#include "Runtime/Director/Core/PlayableConnectionPool.h"
#include "Runtime/Director/Core/PlayableHandle.h"
#include "Runtime/Director/Core/PlayableOutput.h"
#include "Runtime/Director/Core/ScriptingMethods.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>
#include <map>

class AtomicStack;
class PlayableGraph;

enum GraphChangeType : uint32_t
{
    kGraphChangePlay = 0,
    kGraphChangeStop = 1,
    kGraphChangeDestroy = 2,
    kGraphChangeRecomputeJobs = 3,
    kGraphChangeForbidJobs = 4,
    kGraphChangeDeletePending = 5
};

struct PendingGraphChange : AtomicLink
{
    PlayableHandle graph;
    uint32_t type;
};

class DirectorManager
{
public:
    static constexpr int32_t kStageCount = 7;
    // Passes of one flush; changes still queued after them wait for the next flush.
    static constexpr int32_t kMaxFlushPasses = 10;

    struct StageEntry
    {
        DirectorClock clock;
        PlayableGraph* graph;
    };
    struct StageCallback
    {
        DirectorStageCallback callback;
        dynamic_array<PlayableOutput*> outputs;
    };

    explicit DirectorManager(MemLabelId label);
    ~DirectorManager();
    DirectorManager(const DirectorManager&) = delete;
    DirectorManager& operator=(const DirectorManager&) = delete;

    // --- Graphs --------------------------------------------------------------------------------
    PlayableGraph* CreateGraph(const char* name);
    // Every handle of the graph dies at once; the graph goes at the next flush.
    void DestroyGraph(const PlayableHandle& handle);
    // Any thread.
    void QueueChange(uint32_t type, const PlayableHandle& handle);
    // Oldest change first; changes queued meanwhile run in later passes.
    void FlushPendingChanges();

    // --- Stages --------------------------------------------------------------------------------
    void SampleGameTime();
    void SampleFixedTime();
    void ExecuteStage(int32_t row);
    // Deferred evaluations, then notification deliveries, each followed by a flush.
    void RunDeferredStage();
    void RebuildStageLists();
    void EvaluateStage(int32_t row);
    void RunStageCallbacks(int32_t row);
    // Adds the output's stage callbacks to stages, one batch per stage and callback in the order
    // first met; requests is scratch.
    static void FileStageCallbacks(PlayableOutput& output, dynamic_array<StageCallbackRequest>& requests, dynamic_array<StageCallback> (&stages)[kStageCount], MemLabelId label);
    void SetPaused(bool paused);
    // The frame after a load has an unrepresentative delta: both deltas of the next sample are 0.
    void RequestClockReset();

    // Script-side requests: a deferred EvaluateNow, a delivery of the output's notifications.
    void RequestDeferredEvaluation(PlayableGraph& graph);
    void RequestNotificationDelivery(PlayableGraph& graph);

    // --- Script methods ------------------------------------------------------------------------
    int16_t CacheScriptingMethods(ScriptingClassPtr klass);
    // The empty record unless index is current.
    const ScriptingMethods& GetScriptingMethods(int16_t index) const;
    void ClearScriptingMethodCache();

    // --- Pools ---------------------------------------------------------------------------------
    HandleNode* AllocateHandleNode();
    HandleNode* AllocateGraphHandleNode();
    HandleNode* AllocateOutputHandleNode();
    void ReleaseHandleNode(HandleNode* node);
    void ReleaseGraphHandleNode(HandleNode* node);
    void ReleaseOutputHandleNode(HandleNode* node);
    PlayableConnectionPool& GetConnectionPool() { return m_ConnectionPool; }

    // --- State ---------------------------------------------------------------------------------
    DirectorClock& GetGameClock() { return m_GameClock; }
    DirectorClock& GetFixedClock() { return m_FixedClock; }
    bool IsPaused() const { return m_Paused != 0; }
    bool IsFlushing() const { return m_Flushing != 0; }
    const dynamic_array<StageEntry>& GetJobStageList(int32_t row) const { return m_JobStageLists[row]; }
    const dynamic_array<StageEntry>& GetMainStageList(int32_t row) const { return m_MainStageLists[row]; }
    size_t GetPlayingGraphCount() const;
    size_t GetStoppedGraphCount() const;
    // Flushes that stopped with changes left after their last pass.
    int32_t GetFlushOverrunCount() const { return m_FlushOverruns; }
    // Rises whenever a playable is made or destroyed, a connection or input count changes or an
    // output's source is set: what is gathered from a graph's shape is gathered again only then.
    static uint64_t GetTopologyChangeCount() { return s_TopologyChanges.load(std::memory_order_relaxed); }
    static void CountTopologyChange() { s_TopologyChanges.fetch_add(1, std::memory_order_relaxed); }

private:
    // Nodes come in slabs, so the nodes a graph takes one after another share lines; the slabs
    // go with the manager.
    HandleNode* PopNode(AtomicStack* stack);
    void AddNodeSlab(AtomicStack* stack, uint32_t version);
    static void PushNode(AtomicStack* stack, HandleNode* node);
    static void DrainNodes(AtomicStack*& stack);
    static void EvaluateGraphJob(void* userData, unsigned index);
    static void EvaluateWithClock(PlayableGraph& graph, const DirectorClock& clock, bool threaded);
    static void OnFlushAndClear();
    static void OnLevelLoaded();
    void ApplyChange(PlayableGraph& graph, uint32_t type, bool& listsChanged);
    void AdvanceFrameIds(int32_t firstRow, int32_t lastRow);

    DirectorClock m_GameClock;
    DirectorClock m_FixedClock;
    dynamic_array<StageEntry> m_JobStageLists[kStageCount];
    dynamic_array<StageEntry> m_MainStageLists[kStageCount];
    dynamic_array<StageCallback> m_StageCallbacks[kStageCount];
    std::map<ScriptingClassPtr, int16_t, std::less<ScriptingClassPtr>, stl_allocator<std::pair<const ScriptingClassPtr, int16_t>, kMemDirectorId>> m_MethodIndices;
    dynamic_array<ScriptingMethods> m_Methods;
    List<PlayableGraph> m_PlayingGraphs;
    List<PlayableGraph> m_StoppedGraphs;
    dynamic_array<PlayableHandle> m_NotificationRequests;
    dynamic_array<PlayableHandle> m_DeferredEvaluationRequests;
    ScriptingMethods m_EmptyMethods;
    uint8_t m_MethodCacheGeneration;
    uint8_t m_Paused;
    uint8_t m_Flushing;
    uint8_t m_ClockResetPending;
    uint8_t m_StageListsDirty;
    uint8_t m_StageCallbacksDirty;
    PlayableConnectionPool m_ConnectionPool;
    AtomicStack* m_PendingChanges;
    AtomicStack* m_FreePlayableNodes;
    AtomicStack* m_FreeGraphNodes;
    AtomicStack* m_FreeOutputNodes;
    AtomicStack* m_NodeSlabs;
    int32_t m_FlushOverruns;
    static std::atomic<uint64_t> s_TopologyChanges;
};

DirectorManager& GetDirectorManager();

// The ten player-loop cells of the director; DirectorManager's construction fills them. A null
// hook does nothing.
struct DirectorPlayerLoopHooks
{
    void (*sampleTime)() = nullptr;                // "EarlyUpdate/DirectorSampleTime"
    void (*fixedSampleTime)() = nullptr;           // "FixedUpdate/DirectorFixedSampleTime"
    void (*fixedUpdate)() = nullptr;               // "FixedUpdate/DirectorFixedUpdate"
    void (*fixedUpdatePostPhysics)() = nullptr;    // "FixedUpdate/DirectorFixedUpdatePostPhysics"
    void (*update)() = nullptr;                    // "Update/DirectorUpdate"
    void (*updateAnimationBegin)() = nullptr;      // "PreLateUpdate/DirectorUpdateAnimationBegin"
    void (*updateAnimationEnd)() = nullptr;        // "PreLateUpdate/DirectorUpdateAnimationEnd"
    void (*deferredEvaluate)() = nullptr;          // "PreLateUpdate/DirectorDeferredEvaluate"
    void (*lateUpdate)() = nullptr;                // "PostLateUpdate/DirectorLateUpdate"
    void (*renderImage)() = nullptr;               // "PostLateUpdate/DirectorRenderImage" (the cell checks the device)
};
DirectorPlayerLoopHooks& GetDirectorPlayerLoopHooks();
