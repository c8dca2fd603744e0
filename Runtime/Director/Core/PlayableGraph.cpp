/*
 * Runs a graph from creation to teardown: it places playables and outputs in up to three blocks of
 * its own with the heap as fallback, links them into lists, evaluates the outputs and destroys
 * playables in two steps. The first step disconnects a playable, marks it and lists its handle;
 * DestroyPendingPlayables later runs the destructor and returns the storage. Changes in playing,
 * job eligibility and pending deletions are queued to the director through QueueChange. Structural
 * edits raise dirty flags, which SyncOutputs and ReportCycle clear.
 */
#include "Runtime/Director/Core/PlayableGraph.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/hash_set.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableOutput.h"
#include "Runtime/Director/Core/PlayableTraversal.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Threads/PrefetchForRead.h"

#include <algorithm>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define TRELM_GRAPH_ARENA_ASAN 1
#endif
#endif

#define TRELM_LOG_SOURCE "Runtime/Director/Core/PlayableGraph"

namespace
{
// Releases the lock on each way out, including the return from inside AllocateStorage's search
// loop.
struct ArenaLockScope
{
    SimpleLock& lock;
    explicit ArenaLockScope(SimpleLock& l) : lock(l) { lock.Lock(); }
    ~ArenaLockScope() { lock.Unlock(); }
};

// Clears the re-entrance guard on every exit.
struct EvaluatingScope
{
    uint8_t& flag;
    explicit EvaluatingScope(uint8_t& f) : flag(f) { flag = 1; }
    ~EvaluatingScope() { flag = 0; }
};
} // namespace

// A graph starts job-eligible and loses that through ForbidJobs or when UpdateThreadSafety finds a
// playable that is not. The arena blocks start null and are allocated on demand.
PlayableGraph::PlayableGraph(const char* name)
    : m_DirectorNode(this)
    , m_HandleNode(nullptr)
    , m_TimeUpdateMode(kTimeDSPClock)
    , m_FrameId(0xDEADBEEF)
    , m_UpdateStage(2)
    , m_PlayableCount(0)
    , m_LastDeltaTime(0)
    , m_PendingDestroy(kMemDirector)
    , m_Flags(kFlagJobEligible)
    , m_Evaluating(0)
    , m_Name(name != nullptr ? name : "", kMemDirector)
    , m_Arena{}
{
}

// Frees the blocks as raw memory and runs no destructor for what lies in them, so playables and
// outputs have to be destroyed beforehand.
PlayableGraph::~PlayableGraph()
{
    if (m_HandleNode != nullptr)
        GetDirectorManager().ReleaseGraphHandleNode(m_HandleNode);
    m_HandleNode = nullptr;
    m_ScriptHandle.ReleaseAndClear();
    for (int i = 0; i < kArenaBlockCount; ++i)
    {
        if (m_Arena[i].base == nullptr)
            continue;
#ifdef TRELM_GRAPH_ARENA_ASAN
        // The whole block is unpoisoned before it goes back, since the allocator may write to it
        // or hand it out again.
        ASAN_UNPOISON_MEMORY_REGION(m_Arena[i].base, ArenaBlockBytes(i));
#endif
        FreeLabelled(m_Arena[i].base, kMemDirector);
    }
}

PlayableHandle PlayableGraph::GetHandle()
{
    // The node is made on the first request and shared by later handles; the destructor gives it
    // back.
    if (m_HandleNode == nullptr)
    {
        m_HandleNode = GetDirectorManager().AllocateGraphHandleNode();
        m_HandleNode->object = this;
    }
    return PlayableHandle{ m_HandleNode, m_HandleNode->version };
}

void PlayableGraph::QueueChange(uint32_t type)
{
    GetDirectorManager().QueueChange(type, GetHandle());
}

// --- Playing -------------------------------------------------------------------------------------

void PlayableGraph::Play()
{
    if ((m_Flags & kFlagPlaying) != 0)
        return;
    // Eligibility is settled before the change is queued and before the playing flag is set.
    if ((m_Flags & kFlagJobEligible) != 0)
        UpdateThreadSafety();
    // A manually timed graph is flagged as playing but the director is not told to play it.
    if (m_TimeUpdateMode != kTimeManual)
        QueueChange(kGraphChangePlay);
    m_Flags |= kFlagPlaying;
}

void PlayableGraph::Stop()
{
    if ((m_Flags & kFlagPlaying) == 0)
        return;
    QueueChange(kGraphChangeStop);
    m_Flags &= static_cast<uint8_t>(~kFlagPlaying);
}

void PlayableGraph::SetTimeUpdateMode(int32_t mode)
{
    if (mode == kTimeManual)
        QueueChange(kGraphChangeStop);
    m_TimeUpdateMode = mode;
}

void PlayableGraph::SetUpdateStage(int32_t row)
{
    if ((m_Flags & kFlagPlaying) != 0 || row < 0 || row >= kStageCount)
        return;
    m_UpdateStage = row;
}

void PlayableGraph::ForbidJobs()
{
    // The director hears of it only when a playing graph really loses eligibility; repeated calls,
    // or calls on a stopped graph, queue nothing.
    if ((m_Flags & kFlagPlaying) != 0 && (m_Flags & kFlagJobEligible) != 0)
        QueueChange(kGraphChangeForbidJobs);
    m_Flags &= static_cast<uint8_t>(~kFlagJobEligible);
}

void PlayableGraph::OnThreadSafetyChanged()
{
    if ((m_Flags & kFlagPlaying) != 0)
        QueueChange(kGraphChangeRecomputeJobs);
}

void PlayableGraph::UpdateThreadSafety()
{
    // Starts from eligible and drops the flag at the first playable that is not, so an empty graph
    // counts as eligible.
    m_Flags |= kFlagJobEligible;
    for (ListNode<Playable>* node = m_Playables.first(); node != m_Playables.end(); node = node->GetNext())
    {
        Playable* playable = node->GetOwner();
        playable->GetScriptMethodsIndex();
        if (!playable->IsJobEligible())
        {
            m_Flags &= static_cast<uint8_t>(~kFlagJobEligible);
            return;
        }
    }
}

// --- Playables and outputs -----------------------------------------------------------------------

// Under the address sanitizer what a block has not handed out is poisoned, and each piece
// carries its size in front so that freeing it poisons it again: a destroyed playable's use is
// caught as in the heap.
#ifdef TRELM_GRAPH_ARENA_ASAN
static constexpr size_t kGraphArenaHeader = 16;
#else
// Zero keeps the size and pointer arithmetic below the same in both builds.
static constexpr size_t kGraphArenaHeader = 0;
#endif

// First fit over the blocks in order, each one a bump allocator. A request of 100 bytes takes 112,
// or 128 with the sanitizer's header. Whatever the blocks cannot take goes to the heap under the
// caller's label.
void* PlayableGraph::AllocateStorage(size_t size, size_t alignment, MemLabelId label)
{
    // Every piece takes whole 16-byte steps, so each starts 16-aligned.
    const size_t bytes = kGraphArenaHeader + ((size + 15) & ~size_t(15));
    // The blocks are only 16-aligned, so stricter alignments go to the heap, as do empty requests
    // and sizes beyond the largest block's 16384 bytes.
    if (alignment <= 16 && size != 0 && size <= ArenaBlockBytes(kArenaBlockCount - 1))
    {
        ArenaLockScope scope(m_ArenaLock);
        for (int i = 0; i < kArenaBlockCount; ++i)
        {
            ArenaBlock& block = m_Arena[i];
            const size_t capacity = ArenaBlockBytes(i);
            if (block.base == nullptr)
            {
                // A block is not created for a piece it could never hold: 7000 bytes round to
                // 7008, skip the 6144-byte block and go to the 8192-byte one.
                if (bytes > capacity)
                    continue;
                block.base = static_cast<char*>(AllocateLabelled(capacity, 16, kMemDirector, kAllocateOptionNone, TRELM_LOG_SOURCE, __LINE__));
                // Ends the search and falls through to the heap; base stays null, so a later call
                // tries this block again.
                if (block.base == nullptr)
                    break;
#ifdef TRELM_GRAPH_ARENA_ASAN
                ASAN_POISON_MEMORY_REGION(block.base, capacity);
#endif
            }
            // The subtraction cannot wrap, because used never exceeds the capacity. A full block
            // is passed over, not closed: it is tried again on the next call.
            if (bytes > capacity - block.used)
                continue;
            char* memory = block.base + block.used + kGraphArenaHeader;
            block.used += static_cast<uint32_t>(bytes);
            ++block.live;
#ifdef TRELM_GRAPH_ARENA_ASAN
            ASAN_UNPOISON_MEMORY_REGION(memory - kGraphArenaHeader, bytes);
            *reinterpret_cast<size_t*>(memory - kGraphArenaHeader) = bytes;
            // The header is poisoned too once the size is stored, so a write just before the piece
            // is caught.
            ASAN_POISON_MEMORY_REGION(memory - kGraphArenaHeader, kGraphArenaHeader);
#endif
            return memory;
        }
    }
    return AllocateLabelled(size, alignment, label, kAllocateOptionNone, TRELM_LOG_SOURCE, __LINE__);
}

void PlayableGraph::FreeStorage(void* memory, MemLabelId label)
{
    if (memory == nullptr)
        return;
    char* at = static_cast<char*>(memory);
    ArenaLockScope scope(m_ArenaLock);
    for (int i = 0; i < kArenaBlockCount; ++i)
    {
        ArenaBlock& block = m_Arena[i];
        // The address range alone tells which block a piece came from; no match means it came from
        // the heap.
        if (block.base == nullptr || at < block.base || at >= block.base + ArenaBlockBytes(i))
            continue;
#ifdef TRELM_GRAPH_ARENA_ASAN
        // The header has to be readable before the size can be fetched; then header and piece are
        // poisoned together.
        ASAN_UNPOISON_MEMORY_REGION(at - kGraphArenaHeader, kGraphArenaHeader);
        const size_t bytes = *reinterpret_cast<size_t*>(at - kGraphArenaHeader);
        ASAN_POISON_MEMORY_REGION(at - kGraphArenaHeader, bytes);
#endif
        // Single pieces are not reused. With three live pieces, freeing two only lowers live to 1;
        // the third brings it to 0 and the block starts over.
        if (--block.live == 0)
            block.used = 0;
        return;
    }
    FreeLabelled(memory, label);
}

// ports points at room for a class 0 record behind the trailing storage. If the constructor
// already made more than 4 inputs or outputs, MakeInPlace returns null and the playable keeps its
// pooled record.
void PlayableGraph::AfterCreatePlayable(Playable* playable, void* trailing, void* ports)
{
    // The record the constructor took from the pool gives way to one beside the playable, so
    // a walk over its ports meets the playable's own piece of storage.
    if (PlayableConnections* inPlace = GetDirectorManager().GetConnectionPool().MakeInPlace(ports, playable->m_Connections))
        playable->m_Connections = inPlace;
    if (trailing != nullptr)
    {
        playable->m_TrailingWords[0] = 0;
        playable->m_TrailingWords[1] = reinterpret_cast<uintptr_t>(trailing);
    }
    if (!playable->IsJobEligible())
        ForbidJobs();
    AddPlayable(playable);
}

void PlayableGraph::AddPlayable(Playable* playable)
{
    playable->m_Graph = this;
    // New playables go in front, so a ForEachPlayable walk already under way does not meet them.
    // An empty list has no first node to insert before, hence the other branch.
    if (m_Playables.empty())
        m_Playables.push_back(playable->m_GraphNode);
    else
        playable->m_GraphNode.InsertBefore(*m_Playables.first());
    ++m_PlayableCount;
    DirectorManager::CountTopologyChange();
    MarkTopologyDirty();
}

void PlayableGraph::LinkOutput(PlayableOutput* output)
{
    if (m_Outputs.empty())
        m_Outputs.push_back(output->m_GraphNode);
    else
        output->m_GraphNode.InsertBefore(*m_Outputs.first());
    MarkTopologyDirty();
}

// Records the link at both ends, the source's output first and then the target's input. A null
// target only clears the source's output; with both null there is nothing to do and the result is
// true.
bool PlayableGraph::Connect(Playable* source, int32_t sourceOutputPort, Playable* target, int32_t targetInputPort)
{
    if (target == nullptr)
        return source != nullptr ? source->ConnectOutput(nullptr, sourceOutputPort) : true;
    if (source != nullptr && !source->ConnectOutput(target, sourceOutputPort))
        return false;
    // With -1 the source's last output is taken as the one just connected: with 3 outputs after
    // the call, port 2. The target has to store that real number, not -1.
    const int32_t port = sourceOutputPort == -1 && source != nullptr ? source->GetOutputCount() - 1 : sourceOutputPort;
    if (!target->ConnectInput(source, targetInputPort, port))
    {
        // The target refused, so the half already made is undone; otherwise the source would still
        // name it as a consumer.
        if (source != nullptr)
            source->DisconnectOutput(port == -1 ? 0 : port);
        return false;
    }
    return true;
}

void PlayableGraph::DestroyPlayableNow(const PlayableHandle& handle)
{
    Playable* playable = static_cast<Playable*>(handle.GetObject());
    if (playable == nullptr)
        return;
    playable->DisconnectAllInputs();
    playable->DisconnectFromConsumers();
    playable->m_Flags |= Playable::kFlagDestroyed;
    DirectorManager::CountTopologyChange();
    // The object stays in memory and in m_Playables for now. A handle is listed instead of a
    // pointer, so the later pass can tell when the playable is already gone.
    m_PendingDestroy.push_back(handle);
    MarkTopologyDirty();
}

void PlayableGraph::DestroyPlayable(const PlayableHandle& handle)
{
    const bool wasEmpty = m_PendingDestroy.empty();
    DestroyPlayableNow(handle);
    // Only the step from empty to non-empty queues a change, as one deletion pass takes the whole
    // list. The second test covers a handle with no object, which lists nothing.
    if (wasEmpty && !m_PendingDestroy.empty())
        QueueChange(kGraphChangeDeletePending);
}

void PlayableGraph::DestroySubgraph(const PlayableHandle& handle)
{
    Playable* root = handle.Resolve();
    if (root == nullptr)
        return;
    const bool wasEmpty = m_PendingDestroy.empty();
    // Cut off at the top first, so the consumers stop reading the root before anything below it is
    // taken apart.
    root->DisconnectFromConsumers();
    // Depth first without recursion: a playable goes after everything feeding it.
    struct Entry
    {
        Playable* playable;
        // Index of the next input to look at when this entry is on top again.
        int32_t next;
    };
    dynamic_array<Entry> stack(kMemTempAlloc);
    // What is on the stack: a cycle or an input shared down one path is not pushed again.
    core::hash_set<Playable*, core::pointer_hash> onStack(kMemTempAlloc);
    stack.push_back(Entry{ root, 0 });
    onStack.insert(root);
    while (!stack.empty())
    {
        // This reference is only good until the next push, which may move the array. So next is
        // advanced before pushing, and the loop fetches the top again after each continue.
        Entry& top = stack.back();
        Playable* playable = top.playable;
        if (top.next < playable->GetInputCount())
        {
            Playable* source = playable->GetInput(top.next++).source;
            // Marking happens on the way back up, so a shared input is met marked only once done.
            if (source != nullptr && !source->HasFlag(Playable::kFlagDestroyed) && onStack.insert(source).second)
                stack.push_back(Entry{ source, 0 });
            continue;
        }
        stack.pop_back();
        onStack.erase(playable);
        // The variant that queues nothing: one change for the whole subgraph follows after the
        // loop.
        DestroyPlayableNow(playable->GetHandle());
    }
    MarkTopologyDirty();
    if (wasEmpty && !m_PendingDestroy.empty())
        QueueChange(kGraphChangeDeletePending);
}

void PlayableGraph::DestroyPendingPlayables()
{
    // Goes first, while the playables about to be deleted are still in memory.
    ForEachOutput([](PlayableOutput* output) { output->ValidateSource(); });
    dynamic_array<PlayableHandle> pending(kMemDirector);
    // Handles listed while this loop runs land in the emptied member and wait for the next call,
    // so the array being walked never changes.
    pending.swap(m_PendingDestroy);
    for (const PlayableHandle& handle : pending)
    {
        // The version, not the destroyed flag: a handle listed twice is deleted once.
        Playable* playable = static_cast<Playable*>(handle.GetObject());
        if (playable == nullptr)
            continue;
        playable->Destroy();
        playable->m_GraphNode.RemoveFromList();
        --m_PlayableCount;
        // Read before the destructor ends the playable's life; the storage goes back to the graph
        // the playable belongs to.
        PlayableGraph* owner = playable->m_Graph;
        playable->~Playable();
        owner->FreeStorage(playable, kMemDirector);
    }
}

void PlayableGraph::DestroyAllPlayables()
{
    // Destroy callbacks may make playables and outputs in this graph: they go too. A script that
    // makes one in every destroy callback would keep this going for ever, so after a few passes
    // what is left goes without its script callbacks.
    constexpr int kPassesWithCallbacks = 10;
    // The first pass runs even with no playables or outputs, so the pending list is still worked
    // off.
    for (int pass = 0; pass == 0 || m_PlayableCount != 0 || !m_Outputs.empty(); ++pass)
    {
        const bool quiet = pass >= kPassesWithCallbacks;
        if (pass == kPassesWithCallbacks)
            TRELM_WARNING("PlayableGraph '%s': the destroy callbacks of its playables kept making new ones; those left are destroyed without their callbacks.",
                m_Name.c_str());
        ForEachPlayable([this, quiet](Playable* playable) {
            if (quiet)
                playable->ReleaseBehaviour();
            // DestroyPlayableNow lists the handle when it sets the mark, so marked playables are
            // not listed again.
            if (!playable->HasFlag(Playable::kFlagDestroyed))
                DestroyPlayableNow(playable->GetHandle());
        });
        DestroyPendingPlayables();
        DestroyOutputs();
    }
}

void PlayableGraph::DestroyOutputs()
{
    while (!m_Outputs.empty())
    {
        // The head is fetched afresh each round, and new outputs are linked in front, so one added
        // during Cleanup is taken too.
        PlayableOutput* output = m_Outputs.first()->GetOwner();
        output->Cleanup();
        output->m_GraphNode.RemoveFromList();
        output->~PlayableOutput();
        FreeStorage(output, kMemDirector);
    }
}

// --- Evaluation ----------------------------------------------------------------------------------

void PlayableGraph::Evaluate(int32_t evaluationType, uint64_t dspClock, int32_t sampleRate, bool threaded, double deltaTime)
{
    if (m_Evaluating != 0)
    {
        TRELM_ERROR("A PlayableGraph is being directly or indirectly evaluated recursively.");
        return;
    }
    // Made only after the check above: a refused nested call must not clear the flag that the
    // outer evaluation still holds.
    EvaluatingScope scope(m_Evaluating);
    FrameData frame;
    frame.frameId = m_FrameId;
    frame.deltaTime = deltaTime;
    frame.dspClock = dspClock;
    frame.sampleRate = sampleRate;
    frame.userData = nullptr;
    // Neutral starting values for the top of the tree: full weight, normal speed, no delay,
    // playing.
    frame.effectiveWeight = 1.0f;
    frame.weight = 1.0f;
    frame.effectiveParentDelay = 0.0;
    frame.effectiveParentSpeed = 1.0f;
    frame.parentPlayState = kPlayStatePlaying;
    frame.effectiveSpeed = 1.0f;
    frame.effectivePlayState = kPlayStatePlaying;
    frame.evaluationType = evaluationType;
    frame.threaded = threaded ? 1 : 0;
    frame.output = nullptr;
    // Stored before the test for outputs, so it changes even when nothing gets evaluated.
    m_LastDeltaTime = deltaTime;
    if (m_Outputs.empty())
    {
        TRELM_WARNING("PlayableGraph being evaluated with no outputs. Playables will not be updated");
        return;
    }
    // Counts in list order, newest first: the output created last gets position 0.
    int32_t position = 0;
    ForEachOutput([&](PlayableOutput* output) {
        frame.output = output;
        output->Evaluate(frame, position++);
    });
}

void PlayableGraph::EvaluateNow(uint64_t dspClock, int32_t sampleRate, double deltaTime)
{
    // Evaluate has the same check, but by then a nested call would have advanced the frame id, and
    // it would go on to deliver notifications and delete playables in the middle of the outer
    // evaluation.
    if (m_Evaluating != 0)
    {
        TRELM_ERROR("A PlayableGraph is being directly or indirectly evaluated recursively.");
        return;
    }
    // Advanced before and after: from 10, the evaluation runs as frame 11 and the graph is left at
    // 12, so the next evaluation cannot share this one's id.
    ++m_FrameId;
    Evaluate(kEvaluationManual, dspClock, sampleRate, false, deltaTime);
    ReportCycle();
    // A cyclic graph skips the output sync and the stage callbacks, but still gets its
    // notifications and pending deletions.
    if ((m_Flags & kFlagCyclic) == 0)
    {
        SyncOutputs();
        dynamic_array<DirectorManager::StageCallback> stages[kStageCount];
        for (dynamic_array<DirectorManager::StageCallback>& stage : stages)
            stage = dynamic_array<DirectorManager::StageCallback>(kMemTempAlloc);
        dynamic_array<StageCallbackRequest> requests(kMemTempAlloc);
        // Callbacks are filed for all outputs first and then run stage by stage, so every output's
        // stage 0 work comes before any stage 1 work.
        ForEachOutput([&](PlayableOutput* output) { DirectorManager::FileStageCallbacks(*output, requests, stages, kMemTempAlloc); });
        for (const dynamic_array<DirectorManager::StageCallback>& stage : stages)
        {
            for (const DirectorManager::StageCallback& batch : stage)
                batch.callback(batch.outputs.data(), batch.outputs.size());
        }
    }
    DeliverNotifications();
    m_Flags &= static_cast<uint8_t>(~kFlagDeferredEvaluation);
    // Deletion comes last: playables destroyed by the callbacks or notifications above stay in
    // memory until those are done.
    DestroyPendingPlayables();
    ++m_FrameId;
}

void PlayableGraph::PrefetchForEvaluation() const
{
    PrefetchLines<sizeof(PlayableGraph)>(this);
    if (!m_Outputs.empty())
        PrefetchLines<128>(m_Outputs.first()->GetOwner());
}

void PlayableGraph::SyncOutputs()
{
    ForEachOutput([](PlayableOutput* output) { output->SyncIfDirty(); });
    m_Flags &= static_cast<uint8_t>(~kFlagStageCallbacksDirty);
}

void PlayableGraph::DeliverNotifications()
{
    if ((m_Flags & kFlagNotificationsPending) == 0)
        return;
    ForEachOutput([](PlayableOutput* output) { output->DeliverNotifications(); });
    m_Flags &= static_cast<uint8_t>(~kFlagNotificationsPending);
}

void PlayableGraph::ReportCycle()
{
    // The search is repeated only after a structural change. Until then kFlagCyclic keeps the last
    // result, and the warning appears once per change, not once per frame.
    if ((m_Flags & kFlagTopologyDirty) == 0)
        return;
    const bool cyclic = DetectCycle();
    // Both bits are dropped before the result is applied, so a graph whose cycle has been undone
    // counts as acyclic again.
    m_Flags &= static_cast<uint8_t>(~(kFlagTopologyDirty | kFlagCyclic));
    if (cyclic)
    {
        m_Flags |= kFlagCyclic;
        TRELM_WARNING("A cycle has been detected in an unnamed PlayableGraph; cycles are not supported.");
    }
}

bool PlayableGraph::IsCyclic()
{
    // Brings the flag up to date first, which may log the warning.
    ReportCycle();
    return (m_Flags & kFlagCyclic) != 0;
}

// Searches from the outputs' sources, so a cycle that no output reaches is not reported. One
// finder serves all outputs and is sized by the playable count, which includes playables marked
// but not yet deleted.
bool PlayableGraph::DetectCycle() const
{
    PlayableCycleFinder finder(static_cast<size_t>(m_PlayableCount));
    bool cyclic = false;
    ForEachOutput([&](PlayableOutput* output) {
        // ForEachOutput cannot be stopped early, so after the first hit the remaining outputs are
        // passed over here and cannot overwrite the result.
        if (cyclic)
            return;
        if (Playable* source = output->GetSourcePlayable())
            cyclic = finder.FindFrom(source, output->GetSourceOutputPort());
    });
    return cyclic;
}
