#pragma once
// PlayableGraph: owns playables and outputs, a clock mode and the director stage that evaluates
// it. Created and destroyed through the director (DirectorManager); structural changes the
// director must see are queued as pending changes. Main thread, except the evaluation of a
// job-eligible graph on a job worker (and ForbidJobs, which that may call).

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Director/Core/FrameData.h"
#include "Runtime/Director/Core/PlayableConnections.h"
#include "Runtime/Director/Core/PlayableHandle.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingGCHandle.h"
#include "Runtime/Threads/SimpleLock.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <new>

class Playable;
class PlayableOutput;

class PlayableGraph
{
public:
    enum TimeUpdateMode : int32_t
    {
        kTimeDSPClock = 0,
        kTimeGameTime = 1,
        kTimeUnscaledGameTime = 2,
        kTimeManual = 3
    };
    enum Flags : uint8_t
    {
        kFlagPlaying = 0x1,
        kFlagDeferredEvaluation = 0x2,
        kFlagJobEligible = 0x4,
        kFlagStageCallbacksDirty = 0x8,
        kFlagTopologyDirty = 0x20,
        kFlagCyclic = 0x40,
        kFlagNotificationsPending = 0x80
    };
    static constexpr int32_t kStageCount = 7;

    explicit PlayableGraph(const char* name);
    ~PlayableGraph();
    PlayableGraph(const PlayableGraph&) = delete;
    PlayableGraph& operator=(const PlayableGraph&) = delete;

    PlayableHandle GetHandle();

    // --- Playing -------------------------------------------------------------------------------
    void Play();
    void Stop();
    bool IsPlaying() const { return (m_Flags & kFlagPlaying) != 0; }
    // Switching to manual time stops the graph in the director (it still reports playing).
    void SetTimeUpdateMode(int32_t mode);
    int32_t GetTimeUpdateMode() const { return m_TimeUpdateMode; }
    // Ignored while playing.
    void SetUpdateStage(int32_t row);
    int32_t GetUpdateStage() const { return m_UpdateStage; }
    // Moves the graph to the main-thread list; legal from the job worker evaluating it.
    void ForbidJobs();
    void OnThreadSafetyChanged();
    void UpdateThreadSafety();
    bool IsJobEligible() const { return (m_Flags & kFlagJobEligible) != 0; }

    // --- Playables and outputs -----------------------------------------------------------------
    // A T made with kind and extraBytes of 16-aligned storage after it (its trailing words say
    // where), added to this graph.
    template<class T, class... Args>
    T* CreatePlayable(int32_t kind, size_t extraBytes = 0, Args&&... args);
    void AddPlayable(Playable* playable);
    template<class T, class... Args>
    T* CreateOutput(const char* name, Args&&... args);

    // Disconnects and marks the playable destroyed; it is deleted by DestroyPendingPlayables.
    void DestroyPlayableNow(const PlayableHandle& handle);
    void DestroyPlayable(const PlayableHandle& handle);
    // The playable and everything feeding it.
    void DestroySubgraph(const PlayableHandle& handle);
    void DestroyPendingPlayables();
    void DestroyAllPlayables();
    void DestroyOutputs();

    static bool Connect(Playable* source, int32_t sourceOutputPort, Playable* target, int32_t targetInputPort);

    int32_t GetPlayableCount() const { return m_PlayableCount; }
    size_t GetPendingDestroyCount() const { return m_PendingDestroy.size(); }
    // In list order (newest first).
    template<class F> void ForEachPlayable(F&& function) const;
    template<class F> void ForEachOutput(F&& function) const;

    // --- Evaluation ----------------------------------------------------------------------------
    void Evaluate(int32_t evaluationType, uint64_t dspClock, int32_t sampleRate, bool threaded, double deltaTime);
    // A synchronous manual evaluation with this graph's own stage callbacks.
    void EvaluateNow(uint64_t dspClock, int32_t sampleRate, double deltaTime);
    void SyncOutputs();
    void DeliverNotifications();
    void ReportCycle();
    bool DetectCycle() const;
    bool IsCyclic();

    void MarkTopologyDirty() { m_Flags |= kFlagStageCallbacksDirty | kFlagTopologyDirty; }
    uint8_t GetFlags() const { return m_Flags; }
    void SetFlag(uint8_t flag) { m_Flags |= flag; }
    void ClearFlag(uint8_t flag) { m_Flags &= static_cast<uint8_t>(~flag); }
    uint64_t GetFrameId() const { return m_FrameId; }
    void AdvanceFrameId() { ++m_FrameId; }
    double GetLastDeltaTime() const { return m_LastDeltaTime; }
    const core::string& GetName() const { return m_Name; }
    bool IsEvaluating() const { return m_Evaluating != 0; }
    // Asks for the graph's lines an evaluation reads and its first output's: the director's
    // walks over thousands of graphs otherwise meet each one cold.
    void PrefetchForEvaluation() const;

    // --- Storage -------------------------------------------------------------------------------
    // Memory for the graph's playables and outputs and what they hold: from the graph's own
    // blocks while they have room, so an evaluation meets one graph's objects side by side
    // instead of spread over the heap, else from the heap under label. A block is reused from
    // its start once everything in it is freed, and all go with the graph, after its playables.
    // Any thread: the animators' pass jobs reading one graph through several outputs may allocate
    // at once.
    void* AllocateStorage(size_t size, size_t alignment, MemLabelId label);
    // What AllocateStorage gave, with the same label; null is ignored.
    void FreeStorage(void* memory, MemLabelId label);

private:
    friend class DirectorManager;

    // A block of the graph's own storage: used bytes from its start, pieces not yet freed.
    struct ArenaBlock
    {
        char* base;
        uint32_t used;
        uint32_t live;
    };
    static constexpr int kArenaBlockCount = 3;
    // 6 KB first, then 8 and 16: an animator's graph (its playables with their ports, then
    // their data, about 12.6 KB) takes the first two.
    static constexpr size_t ArenaBlockBytes(int index) { return index == 0 ? size_t(6144) : size_t(4096) << index; }

    void QueueChange(uint32_t type);
    // A playable's ports record follows it (and its trailing storage) in the same piece.
    static constexpr size_t kPortsBytes = (PlayableConnections::BlockSizeOf(0) + 15) & ~size_t(15);
    void* AllocatePlayableStorage(size_t size, size_t extraBytes) { return AllocateStorage(size + ((extraBytes + 15) & ~size_t(15)), 16, kMemDirector); }
    void* AllocateOutputStorage(size_t size) { return AllocateStorage(size, 16, kMemDirector); }
    void LinkOutput(PlayableOutput* output);
    void AfterCreatePlayable(Playable* playable, void* trailing, void* ports);

    ListNode<PlayableGraph> m_DirectorNode;
    HandleNode* m_HandleNode;
    int32_t m_TimeUpdateMode;
    uint64_t m_FrameId;
    int32_t m_UpdateStage;
    int32_t m_PlayableCount;
    double m_LastDeltaTime;
    List<Playable> m_Playables;
    dynamic_array<PlayableHandle> m_PendingDestroy;
    List<PlayableOutput> m_Outputs;
    uint8_t m_Flags;
    ScriptingGCHandle m_ScriptHandle;
    uint8_t m_Evaluating;
    core::string m_Name;
    ArenaBlock m_Arena[kArenaBlockCount];
    SimpleLock m_ArenaLock;
};

// Templates --------------------------------------------------------------------------------------

template<class T, class... Args>
T* PlayableGraph::CreatePlayable(int32_t kind, size_t extraBytes, Args&&... args)
{
    constexpr size_t kHead = (sizeof(T) + 15) & ~size_t(15);
    const size_t trailingBytes = (extraBytes + 15) & ~size_t(15);
    void* memory = AllocatePlayableStorage(kHead, trailingBytes + kPortsBytes);
    T* playable = new (memory) T(kind, static_cast<Args&&>(args)...);
    char* trailing = static_cast<char*>(memory) + kHead;
    AfterCreatePlayable(playable, extraBytes != 0 ? trailing : nullptr, trailing + trailingBytes);
    return playable;
}

template<class T, class... Args>
T* PlayableGraph::CreateOutput(const char*, Args&&... args)
{
    T* output = new (AllocateOutputStorage(sizeof(T))) T(this, static_cast<Args&&>(args)...);
    LinkOutput(output);
    return output;
}

template<class F>
void PlayableGraph::ForEachPlayable(F&& function) const
{
    for (ListNode<Playable>* node = m_Playables.first(); node != m_Playables.end();)
    {
        ListNode<Playable>* next = node->GetNext();
        function(node->GetOwner());
        node = next;
    }
}

template<class F>
void PlayableGraph::ForEachOutput(F&& function) const
{
    for (ListNode<PlayableOutput>* node = m_Outputs.first(); node != m_Outputs.end();)
    {
        ListNode<PlayableOutput>* next = node->GetNext();
        function(node->GetOwner());
        node = next;
    }
}
