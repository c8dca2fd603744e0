/*
 * Owns the playable graphs and runs them from the player loop through a table of hook functions.
 * Changes to a graph are queued as handles on an atomic stack, and FlushPendingChanges applies
 * them in order at the end of late update and around object cleanup and script domain unload.
 * ApplyChange moves a graph between the playing and stopped lists or destroys it. The nodes behind
 * the handles come from slab-backed free stacks, which have to outlive the graphs that return
 * nodes to them. Script methods are looked up once per class and cached under an index that
 * carries the cache's generation.
 */
#include "Runtime/Director/Core/DirectorManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Director/Core/DirectorManager"

namespace
{
constexpr int kPreallocatedPlayableNodes = 128;

// One allocation that holds 64 nodes. The slab is itself a link, so it can sit on m_NodeSlabs
// until the destructor frees it; its nodes move between the free stacks and their users and are
// never freed one by one.
struct HandleNodeSlab : AtomicLink
{
    static constexpr int kNodeCount = 64;
    HandleNode nodes[kNodeCount];
};

RuntimeStatic<DirectorManager> s_DirectorManager(kMemDirector, "Director", "DirectorManager");
DirectorPlayerLoopHooks s_PlayerLoopHooks;

// Ends the walk up the base classes in CacheScriptingMethods. The class is matched by its name
// string, and since the test comes before the lookup, methods declared on a stop class itself are
// not cached.
bool IsStopClass(ScriptingClassPtr klass)
{
    const char* name = Scripting::GetClassName(klass);
    return std::strcmp(name, "PlayableBehaviour") == 0 || std::strcmp(name, "ScriptableObject") == 0;
}

void SampleTimeHook() { GetDirectorManager().SampleGameTime(); }
void FixedSampleTimeHook() { GetDirectorManager().SampleFixedTime(); }
void FixedUpdateHook() { GetDirectorManager().ExecuteStage(0); }
void FixedUpdatePostPhysicsHook() { GetDirectorManager().ExecuteStage(1); }
void UpdateHook() { GetDirectorManager().ExecuteStage(2); }
void AnimationBeginHook() { GetDirectorManager().ExecuteStage(3); }
void AnimationEndHook() { GetDirectorManager().ExecuteStage(4); }
void DeferredEvaluateHook() { GetDirectorManager().RunDeferredStage(); }
// The flush follows the stage, so changes queued by graphs during stage 5 or earlier in the frame
// are applied here, after those stages have finished with the lists.
void LateUpdateHook()
{
    DirectorManager& director = GetDirectorManager();
    director.ExecuteStage(5);
    director.FlushPendingChanges();
}
void RenderImageHook() { GetDirectorManager().ExecuteStage(6); }
} // namespace

std::atomic<uint64_t> DirectorManager::s_TopologyChanges{ 0 };

const char* const ScriptingMethods::kNames[ScriptingMethods::kCount] = {
    "PrepareData", "PrepareFrame", "ProcessFrame", "OnPlayableDestroy", "OnPlayableCreate",
    "OnBehaviourDelay", "OnBehaviourPlay", "OnBehaviourPause", "OnGraphStart", "OnGraphStop"
};

DirectorManager& GetDirectorManager()
{
    return *s_DirectorManager;
}

DirectorPlayerLoopHooks& GetDirectorPlayerLoopHooks()
{
    return s_PlayerLoopHooks;
}

// Fills the hook table, registers for the global callbacks and creates the node pools. The
// playable pool starts with 128 / 64 = 2 slabs, while the graph and output pools start empty and
// get their first slab from PopNode.
DirectorManager::DirectorManager(MemLabelId)
    : m_Methods(kMemDirector)
    , m_NotificationRequests(kMemDirector)
    , m_DeferredEvaluationRequests(kMemDirector)
    , m_MethodCacheGeneration(0)
    , m_Paused(0)
    , m_Flushing(0)
    , m_ClockResetPending(0)
    , m_StageListsDirty(0)
    , m_StageCallbacksDirty(0)
    , m_FlushOverruns(0)
{
    for (int32_t row = 0; row < kStageCount; ++row)
    {
        m_JobStageLists[row] = dynamic_array<StageEntry>(kMemDirector);
        m_MainStageLists[row] = dynamic_array<StageEntry>(kMemDirector);
        m_StageCallbacks[row] = dynamic_array<StageCallback>(kMemDirector);
    }
    DirectorPlayerLoopHooks& hooks = s_PlayerLoopHooks;
    hooks.sampleTime = &SampleTimeHook;
    hooks.fixedSampleTime = &FixedSampleTimeHook;
    hooks.fixedUpdate = &FixedUpdateHook;
    hooks.fixedUpdatePostPhysics = &FixedUpdatePostPhysicsHook;
    hooks.update = &UpdateHook;
    hooks.updateAnimationBegin = &AnimationBeginHook;
    hooks.updateAnimationEnd = &AnimationEndHook;
    hooks.deferredEvaluate = &DeferredEvaluateHook;
    hooks.lateUpdate = &LateUpdateHook;
    hooks.renderImage = &RenderImageHook;

    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    // Checked first so that the same function is not registered twice and run twice per event.
    if (!callbacks.BeforeObjectCleanup().IsRegistered(&OnFlushAndClear))
        callbacks.BeforeObjectCleanup().Register(&OnFlushAndClear);
    if (!callbacks.AfterObjectCleanup().IsRegistered(&OnFlushAndClear))
        callbacks.AfterObjectCleanup().Register(&OnFlushAndClear);
    if (!callbacks.BeforeScriptDomainUnload().IsRegistered(&OnFlushAndClear))
        callbacks.BeforeScriptDomainUnload().Register(&OnFlushAndClear);
    if (!callbacks.LevelLoaded().IsRegistered(&OnLevelLoaded))
        callbacks.LevelLoaded().Register(&OnLevelLoaded);

    m_ConnectionPool.Initialize();
    m_PendingChanges = AtomicStack::Create();
    m_FreePlayableNodes = AtomicStack::Create();
    m_FreeGraphNodes = AtomicStack::Create();
    m_FreeOutputNodes = AtomicStack::Create();
    m_NodeSlabs = AtomicStack::Create();
    m_NotificationRequests.reserve(10);
    m_DeferredEvaluationRequests.reserve(10);
    for (int i = 0; i < kPreallocatedPlayableNodes / HandleNodeSlab::kNodeCount; ++i)
        AddNodeSlab(m_FreePlayableNodes, 2);
}

// The order matters: callbacks and hooks are detached first so that nothing calls into a
// half-destroyed manager, then the graphs go, then the free stacks, and last the slabs, which hold
// the memory of every node.
DirectorManager::~DirectorManager()
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.BeforeObjectCleanup().Unregister(&OnFlushAndClear);
    callbacks.AfterObjectCleanup().Unregister(&OnFlushAndClear);
    callbacks.BeforeScriptDomainUnload().Unregister(&OnFlushAndClear);
    callbacks.LevelLoaded().Unregister(&OnLevelLoaded);
    s_PlayerLoopHooks = DirectorPlayerLoopHooks();

    // Graphs still alive go with the manager, so their playables return their records first.
    auto destroyList = [](List<PlayableGraph>& graphs) {
        while (!graphs.empty())
        {
            PlayableGraph* graph = graphs.first()->GetOwner();
            graph->m_DirectorNode.RemoveFromList();
            graph->DestroyAllPlayables();
            graph->~PlayableGraph();
            FreeLabelled(graph, kMemDirector);
        }
    };
    destroyList(m_PlayingGraphs);
    destroyList(m_StoppedGraphs);
    // Emptied after the graphs are gone, so a change queued while they were being destroyed is
    // freed here too. The changes are dropped without being applied.
    while (AtomicLink* link = m_PendingChanges->Pop())
        TRELM_DELETE(static_cast<PendingGraphChange*>(link), kMemTempJobAlloc);
    AtomicStack::Destroy(m_PendingChanges);
    m_ConnectionPool.Cleanup();
    DrainNodes(m_FreePlayableNodes);
    DrainNodes(m_FreeGraphNodes);
    DrainNodes(m_FreeOutputNodes);
    while (AtomicLink* link = m_NodeSlabs->Pop())
        TRELM_DELETE(static_cast<HandleNodeSlab*>(link), kMemDirector);
    AtomicStack::Destroy(m_NodeSlabs);
    m_NodeSlabs = nullptr;
}

// The flush has to come first: until the clear, method indices handed out earlier still match the
// generation, so graphs that stop or get destroyed in the flush can resolve them. Afterwards those
// indices give the empty method set.
void DirectorManager::OnFlushAndClear()
{
    DirectorManager& director = GetDirectorManager();
    director.FlushPendingChanges();
    director.ClearScriptingMethodCache();
}

void DirectorManager::OnLevelLoaded()
{
    GetDirectorManager().RequestClockReset();
}

// Both clocks lose their sample tracking at once, so their next update with an audio module seeds
// dspPosition afresh instead of treating the gap as drift. Reset leaves deltaTime and
// realDeltaTime as they were.
void DirectorManager::RequestClockReset()
{
    m_ClockResetPending = 1;
    m_GameClock.Reset();
    m_FixedClock.Reset();
}

// --- Pools ---------------------------------------------------------------------------------------

HandleNode* DirectorManager::PopNode(AtomicStack* stack)
{
    AtomicLink* link = stack->Pop();
    // Another thread may take a new slab's nodes first.
    while (link == nullptr)
    {
        AddNodeSlab(stack, 0);
        link = stack->Pop();
    }
    return static_cast<HandleNode*>(link);
}

// The slab is recorded in m_NodeSlabs before its nodes are handed out, and that record is what
// later frees it. The version given here should be even, because QueueChange refuses handles with
// an odd one.
void DirectorManager::AddNodeSlab(AtomicStack* stack, uint32_t version)
{
    HandleNodeSlab* slab = TRELM_NEW(HandleNodeSlab, kMemDirector)();
    m_NodeSlabs->Push(slab);
    // Pushed from the top down, so the pops go up the slab.
    for (int i = HandleNodeSlab::kNodeCount - 1; i >= 0; --i)
    {
        slab->nodes[i].version = version;
        stack->Push(&slab->nodes[i]);
    }
}

void DirectorManager::PushNode(AtomicStack* stack, HandleNode* node)
{
    // Both writes come before the push, since another thread may pop the node as soon as it is on
    // the stack. The step of 2 makes the version differ from that in older handles and leaves its
    // lowest bit unchanged.
    node->version += 2;
    node->object = nullptr;
    stack->Push(node);
}

// Takes the pointer by reference so that the caller's member ends up null.
void DirectorManager::DrainNodes(AtomicStack*& stack)
{
    // The nodes live in the slabs.
    while (stack->Pop() != nullptr)
    {
    }
    AtomicStack::Destroy(stack);
    stack = nullptr;
}

HandleNode* DirectorManager::AllocateHandleNode() { return PopNode(m_FreePlayableNodes); }
HandleNode* DirectorManager::AllocateGraphHandleNode() { return PopNode(m_FreeGraphNodes); }
HandleNode* DirectorManager::AllocateOutputHandleNode() { return PopNode(m_FreeOutputNodes); }
void DirectorManager::ReleaseHandleNode(HandleNode* node) { PushNode(m_FreePlayableNodes, node); }
void DirectorManager::ReleaseGraphHandleNode(HandleNode* node) { PushNode(m_FreeGraphNodes, node); }
void DirectorManager::ReleaseOutputHandleNode(HandleNode* node) { PushNode(m_FreeOutputNodes, node); }

// --- Graphs --------------------------------------------------------------------------------------

PlayableGraph* DirectorManager::CreateGraph(const char* name)
{
    // Memory and construction are separate steps here, so a graph must be ended by an explicit
    // destructor call and FreeLabelled with the same label, as ApplyChange and the manager's
    // destructor do. A new graph joins the front of the stopped list and needs a play change to
    // move to the other one.
    void* memory = AllocateLabelled(sizeof(PlayableGraph), 16, kMemDirector, kAllocateOptionNone, TRELM_LOG_SOURCE, __LINE__);
    PlayableGraph* graph = new (memory) PlayableGraph(name);
    if (m_StoppedGraphs.empty())
        m_StoppedGraphs.push_back(graph->m_DirectorNode);
    else
        graph->m_DirectorNode.InsertBefore(*m_StoppedGraphs.first());
    return graph;
}

// Only releases the script handle and queues the destruction; the graph itself stays in memory
// until a flush. A handle that no longer resolves is ignored.
void DirectorManager::DestroyGraph(const PlayableHandle& handle)
{
    PlayableGraph* graph = static_cast<PlayableGraph*>(handle.GetObject());
    if (graph == nullptr)
        return;
    graph->m_ScriptHandle.ReleaseAndClear();
    HandleNode* node = graph->m_HandleNode;
    // The new version cuts off handles copied earlier, while the queued one is built from the new
    // value and so can still resolve at the flush. With version 4, for example, older handles hold
    // 4 and the queued one holds 6.
    node->version += 2;
    node->object = graph;
    QueueChange(kGraphChangeDestroy, PlayableHandle{ node, node->version });
}

// Stores the handle and not a graph pointer, because the graph may be gone by the time the change
// is applied. Changes with a null node or an odd version are dropped silently.
void DirectorManager::QueueChange(uint32_t type, const PlayableHandle& handle)
{
    if (handle.node == nullptr || (handle.node->version & 1u) != 0)
        return;
    PendingGraphChange* change = TRELM_NEW(PendingGraphChange, kMemTempJobAlloc)();
    change->graph = handle;
    change->type = type;
    m_PendingChanges->Push(change);
}

// Applies one change and sets listsChanged when the stage lists have to be rebuilt; it never
// clears the flag, as one flush shares it between all its changes. After a destroy change the
// graph reference is dead.
void DirectorManager::ApplyChange(PlayableGraph& graph, uint32_t type, bool& listsChanged)
{
    graph.AdvanceFrameId();
    switch (type)
    {
    case kGraphChangePlay:
        // The graph is in neither list during its start evaluation, so a walk over the playing
        // graphs cannot meet it half started. The second AdvanceFrameId gives the first regular
        // evaluation a frame id of its own.
        graph.m_DirectorNode.RemoveFromList();
        graph.Evaluate(kEvaluationGraphStart, 0, 0, false, 0);
        graph.AdvanceFrameId();
        if (m_PlayingGraphs.empty())
            m_PlayingGraphs.push_back(graph.m_DirectorNode);
        else
            graph.m_DirectorNode.InsertBefore(*m_PlayingGraphs.first());
        listsChanged = true;
        break;
    case kGraphChangeStop:
        graph.m_DirectorNode.RemoveFromList();
        graph.Evaluate(kEvaluationGraphStop, 0, 0, false, 0);
        // Delivered now because the graph is about to leave the playing list.
        graph.DeliverNotifications();
        if (m_StoppedGraphs.empty())
            m_StoppedGraphs.push_back(graph.m_DirectorNode);
        else
            graph.m_DirectorNode.InsertBefore(*m_StoppedGraphs.first());
        listsChanged = true;
        break;
    case kGraphChangeDestroy:
        graph.m_DirectorNode.RemoveFromList();
        // The destroy evaluation and its notifications need the playables, so these are destroyed
        // only afterwards, and the graph's own memory goes last.
        graph.Evaluate(kEvaluationGraphDestroy, 0, 0, false, 0);
        graph.DeliverNotifications();
        graph.DestroyAllPlayables();
        graph.~PlayableGraph();
        FreeLabelled(&graph, kMemDirector);
        listsChanged = true;
        break;
    case kGraphChangeRecomputeJobs:
    {
        // Only a real change of eligibility dirties the lists; the earlier value of listsChanged
        // is kept either way.
        const bool before = graph.IsJobEligible();
        graph.UpdateThreadSafety();
        listsChanged = listsChanged || before != graph.IsJobEligible();
        break;
    }
    case kGraphChangeForbidJobs:
        graph.ClearFlag(PlayableGraph::kFlagJobEligible);
        listsChanged = true;
        break;
    case kGraphChangeDeletePending:
        graph.DestroyPendingPlayables();
        break;
    default:
        break;
    }
}

// Takes the whole queue in each pass and repeats, because applying a change can queue new ones.
// The number of passes is capped so that changes which keep queuing others cannot hang the frame.
void DirectorManager::FlushPendingChanges()
{
    // A flush called from inside an applied change returns here; what it would have applied is
    // picked up by the next pass of the outer flush.
    if (m_Flushing != 0)
        return;
    m_Flushing = 1;
    bool listsChanged = false;
    struct Change
    {
        PlayableHandle graph;
        uint32_t type;
    };
    dynamic_array<Change> changes(kMemTempAlloc);
    int32_t pass = 0;
    for (; pass < kMaxFlushPasses; ++pass)
    {
        AtomicLink* chain = m_PendingChanges->PopAll();
        if (chain == nullptr)
            break;
        changes.clear();
        while (chain != nullptr)
        {
            PendingGraphChange* change = static_cast<PendingGraphChange*>(chain);
            // Read before the record is deleted, since the link is part of it.
            chain = chain->Next();
            changes.push_back(Change{ change->graph, change->type });
            TRELM_DELETE(change, kMemTempJobAlloc);
        }
        // The chain holds the newest change first.
        for (size_t i = changes.size(); i-- > 0;)
        {
            // Resolved at its turn: an earlier change of this pass may have destroyed the graph.
            PlayableGraph* graph = static_cast<PlayableGraph*>(changes[i].graph.GetObject());
            if (graph != nullptr)
                ApplyChange(*graph, changes[i].type, listsChanged);
        }
    }
    // Changes left stay queued for the next flush: dropping them would leak destroyed graphs or
    // leave graphs in the wrong list.
    if (pass == kMaxFlushPasses && !m_PendingChanges->IsEmpty())
    {
        ++m_FlushOverruns;
        TRELM_WARNING("Playable graph changes kept requeuing themselves; the rest are applied at the next flush.");
    }
    if (listsChanged)
    {
        // Set once after all passes, so a batch of changes costs one rebuild of the stage lists
        // and callbacks.
        m_StageListsDirty = 1;
        m_StageCallbacksDirty = 1;
    }
    m_Flushing = 0;
}

// Walks the list, so the cost grows with the number of graphs. Queued play and stop changes do not
// show until they are flushed.
size_t DirectorManager::GetPlayingGraphCount() const
{
    size_t count = 0;
    for (const ListNode<PlayableGraph>* node = m_PlayingGraphs.first(); node != m_PlayingGraphs.end(); node = node->GetNext())
        ++count;
    return count;
}

size_t DirectorManager::GetStoppedGraphCount() const
{
    size_t count = 0;
    for (const ListNode<PlayableGraph>* node = m_StoppedGraphs.first(); node != m_StoppedGraphs.end(); node = node->GetNext())
        ++count;
    return count;
}

// --- Script methods ------------------------------------------------------------------------------

int16_t DirectorManager::CacheScriptingMethods(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return -1;
    // A stored -1 is also a hit, so a class without any of the methods is searched only once until
    // the cache is cleared.
    auto found = m_MethodIndices.find(klass);
    if (found != m_MethodIndices.end())
        return found->second;
    // Every class is its own cache key.
    ScriptingMethods methods;
    bool any = false;
    // Goes from the class up to its bases and fills only empty slots, so the most derived
    // declaration wins. Each lookup is limited to the current class, which keeps the stop classes
    // out of the result.
    for (ScriptingClassPtr current = klass; current != nullptr && !IsStopClass(current); current = Scripting::GetParentClass(current))
    {
        for (int i = 0; i < ScriptingMethods::kCount; ++i)
        {
            if (methods[i] == nullptr)
                methods[i] = Scripting::FindMethodFiltered(current, ScriptingMethods::kNames[i], -1, Scripting::kDontSearchBaseClasses);
            any = any || methods[i] != nullptr;
        }
    }
    // An index is the entry count above the 2-bit generation and must stay a positive int16.
    if (!any || m_Methods.size() >= 0x1FFF)
    {
        m_MethodIndices[klass] = -1;
        return -1;
    }
    m_Methods.push_back(methods);
    // The size is taken after the push, so entries count from 1 and no valid index is 0. In
    // generation 1 the first class gets 1 | (1 << 2) = 5; the largest index is 3 | (8191 << 2) =
    // 32767, the int16 maximum.
    const int16_t index = static_cast<int16_t>(m_MethodCacheGeneration | (m_Methods.size() << 2));
    m_MethodIndices[klass] = index;
    return index;
}

// Undoes the packing: 5 has generation 1 and entry 1, which is element 0. A negative, zero,
// outdated or out-of-range index gives the empty set, so callers need no check of their own. The
// reference points into m_Methods and must not be kept across a clear or a later insertion.
const ScriptingMethods& DirectorManager::GetScriptingMethods(int16_t index) const
{
    if (index <= 0 || (index & 3) != m_MethodCacheGeneration)
        return m_EmptyMethods;
    const uint32_t entry = static_cast<uint32_t>(index) >> 2;
    if (entry == 0 || entry - 1 >= m_Methods.size())
        return m_EmptyMethods;
    return m_Methods[entry - 1];
}

void DirectorManager::ClearScriptingMethodCache()
{
    m_MethodIndices.clear();
    m_Methods.clear();
    // Stays within the two bits that an index reserves for it, going from 3 back to 0. Indices
    // from just before the clear no longer match, even once their entry numbers are in use again.
    m_MethodCacheGeneration = static_cast<uint8_t>((m_MethodCacheGeneration + 1) & 3);
}
