// The director's stages: the stage lists, the frame clocks' sampling, the evaluation of a
// stage's graphs (one job per job-eligible graph, then the main list), the batched stage
// callbacks and the deferred-evaluation and notification stage.

#include "Runtime/Director/Core/DirectorManager.h"

#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableOutput.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Threads/PrefetchForRead.h"

namespace
{
// Ahead of a walk's entry i: the graph two entries on is asked for, and the next one's first
// output, whose graph has arrived by then.
void PrefetchAhead(const DirectorManager::StageEntry* entries, size_t i, size_t count)
{
    if (i + 2 < count)
        PrefetchLines<64>(entries[i + 2].graph);
    if (i + 1 < count)
        entries[i + 1].graph->PrefetchForEvaluation();
}

struct GraphJobs
{
    DirectorManager::StageEntry* entries;
    size_t count;
};
} // namespace

void DirectorManager::RebuildStageLists()
{
    if (m_StageListsDirty == 0)
        return;
    for (int32_t row = 0; row < kStageCount; ++row)
    {
        m_JobStageLists[row].clear();
        m_MainStageLists[row].clear();
    }
    for (ListNode<PlayableGraph>* node = m_PlayingGraphs.first(); node != m_PlayingGraphs.end(); node = node->GetNext())
    {
        PlayableGraph* graph = node->GetOwner();
        const int32_t row = graph->GetUpdateStage();
        dynamic_array<StageEntry>& list = graph->IsJobEligible() ? m_JobStageLists[row] : m_MainStageLists[row];
        list.push_back(StageEntry{ DirectorClock(), graph });
    }
    m_StageListsDirty = 0;
}

void DirectorManager::AdvanceFrameIds(int32_t firstRow, int32_t lastRow)
{
    RebuildStageLists();
    for (int32_t row = firstRow; row <= lastRow; ++row)
    {
        for (const dynamic_array<StageEntry>* list : { &m_JobStageLists[row], &m_MainStageLists[row] })
            for (size_t i = 0; i < list->size(); ++i)
            {
                PrefetchAhead(list->data(), i, list->size());
                (*list)[i].graph->AdvanceFrameId();
            }
    }
}

void DirectorManager::SampleGameTime()
{
    m_ConnectionPool.Prewarm();
    const TimeSource& time = GetTimeSource();
    m_GameClock.deltaTime = time.GetDeltaTime();
    m_GameClock.realDeltaTime = time.GetRealDeltaTime();
    m_GameClock.UpdateDSP(GetIAudio());
    if (m_ClockResetPending != 0)
    {
        m_GameClock.deltaTime = 0;
        m_GameClock.realDeltaTime = 0;
        m_ClockResetPending = 0;
    }
    AdvanceFrameIds(2, 6);
}

void DirectorManager::SampleFixedTime()
{
    const TimeSource& time = GetTimeSource();
    m_FixedClock.deltaTime = time.GetFixedDeltaTime();
    m_FixedClock.realDeltaTime = time.GetRealDeltaTime();
    AdvanceFrameIds(0, 1);
}

void DirectorManager::ExecuteStage(int32_t row)
{
    FlushPendingChanges();
    EvaluateStage(row);
    RunStageCallbacks(row);
}

void DirectorManager::EvaluateWithClock(PlayableGraph& graph, const DirectorClock& clock, bool threaded)
{
    double delta = 0;
    uint64_t dspClock = clock.realPosition;
    switch (graph.GetTimeUpdateMode())
    {
    case PlayableGraph::kTimeDSPClock:
        delta = clock.dspDeltaTime;
        dspClock = clock.dspPosition;
        break;
    case PlayableGraph::kTimeGameTime:
        delta = clock.deltaTime;
        break;
    case PlayableGraph::kTimeUnscaledGameTime:
        delta = clock.realDeltaTime;
        break;
    default:
        break;
    }
    graph.Evaluate(kEvaluationStage, dspClock, static_cast<int32_t>(clock.sampleRate), threaded, delta);
}

void DirectorManager::EvaluateGraphJob(void* userData, unsigned index)
{
    const GraphJobs& jobs = *static_cast<const GraphJobs*>(userData);
    PrefetchAhead(jobs.entries, index, jobs.count);
    StageEntry& entry = jobs.entries[index];
    EvaluateWithClock(*entry.graph, entry.clock, true);
}

void DirectorManager::EvaluateStage(int32_t row)
{
    RebuildStageLists();
    const DirectorClock& clock = row <= 1 ? m_FixedClock : m_GameClock;
    dynamic_array<StageEntry>& jobs = m_JobStageLists[row];
    if (!jobs.empty())
    {
        for (StageEntry& entry : jobs)
            entry.clock = clock;
        JobFence fence;
        GraphJobs graphJobs{ jobs.data(), jobs.size() };
        ScheduleJobForEach(fence, &EvaluateGraphJob, &graphJobs, static_cast<int>(jobs.size()), nullptr);
        SyncFence(fence);
    }
    // Script callbacks may queue changes but never flush here, so the lists stay as they are.
    dynamic_array<StageEntry>& main = m_MainStageLists[row];
    for (size_t i = 0; i < main.size(); ++i)
        EvaluateWithClock(*main[i].graph, clock, false);
    for (dynamic_array<StageEntry>* list : { &jobs, &main })
    {
        for (StageEntry& entry : *list)
        {
            PrefetchAhead(list->data(), size_t(&entry - list->data()), list->size());
            PlayableGraph& graph = *entry.graph;
            if ((graph.GetFlags() & PlayableGraph::kFlagStageCallbacksDirty) != 0)
                m_StageCallbacksDirty = 1;
            if (!graph.IsCyclic())
                graph.SyncOutputs();
        }
    }
}

void DirectorManager::RunStageCallbacks(int32_t row)
{
    if (m_StageCallbacksDirty != 0)
    {
        for (dynamic_array<StageCallback>& stage : m_StageCallbacks)
            stage.clear_dealloc();
        dynamic_array<StageCallbackRequest> requests(kMemTempAlloc);
        for (ListNode<PlayableGraph>* node = m_PlayingGraphs.first(); node != m_PlayingGraphs.end(); node = node->GetNext())
        {
            PlayableGraph* graph = node->GetOwner();
            if (graph->IsCyclic())
                continue;
            graph->ForEachOutput([&](PlayableOutput* output) { FileStageCallbacks(*output, requests, m_StageCallbacks, kMemDirector); });
        }
        m_StageCallbacksDirty = 0;
    }
    // A callback may change the topology (and so this list): run over a copy of the batches.
    const dynamic_array<StageCallback> batches(m_StageCallbacks[row]);
    for (const StageCallback& batch : batches)
        batch.callback(batch.outputs.data(), batch.outputs.size());
}

void DirectorManager::FileStageCallbacks(PlayableOutput& output, dynamic_array<StageCallbackRequest>& requests, dynamic_array<StageCallback> (&stages)[kStageCount], MemLabelId label)
{
    requests.clear();
    output.GetStageCallbacks(requests);
    for (const StageCallbackRequest& request : requests)
    {
        if (request.stage < 0 || request.stage >= kStageCount || request.callback == nullptr)
            continue;
        dynamic_array<StageCallback>& stage = stages[request.stage];
        StageCallback* entry = nullptr;
        for (StageCallback& candidate : stage)
        {
            if (candidate.callback == request.callback)
                entry = &candidate;
        }
        if (entry == nullptr)
        {
            entry = &stage.emplace_back();
            entry->callback = request.callback;
            entry->outputs = dynamic_array<PlayableOutput*>(label);
        }
        entry->outputs.push_back(&output);
    }
}

void DirectorManager::RequestDeferredEvaluation(PlayableGraph& graph)
{
    graph.SetFlag(PlayableGraph::kFlagDeferredEvaluation);
    m_DeferredEvaluationRequests.push_back(graph.GetHandle());
}

void DirectorManager::RequestNotificationDelivery(PlayableGraph& graph)
{
    graph.SetFlag(PlayableGraph::kFlagNotificationsPending);
    m_NotificationRequests.push_back(graph.GetHandle());
}

void DirectorManager::RunDeferredStage()
{
    // Requests made by the callbacks of these evaluations wait for the next frame.
    dynamic_array<PlayableHandle> evaluations(kMemDirector);
    evaluations.swap(m_DeferredEvaluationRequests);
    for (const PlayableHandle& handle : evaluations)
    {
        PlayableGraph* graph = static_cast<PlayableGraph*>(handle.GetObject());
        if (graph == nullptr || (graph->GetFlags() & PlayableGraph::kFlagDeferredEvaluation) == 0)
            continue;
        const bool dsp = graph->GetTimeUpdateMode() == PlayableGraph::kTimeDSPClock;
        graph->EvaluateNow(dsp ? m_GameClock.dspPosition : m_GameClock.realPosition, static_cast<int32_t>(m_GameClock.sampleRate), 0);
    }
    FlushPendingChanges();
    dynamic_array<PlayableHandle> deliveries(kMemDirector);
    deliveries.swap(m_NotificationRequests);
    for (const PlayableHandle& handle : deliveries)
    {
        if (PlayableGraph* graph = static_cast<PlayableGraph*>(handle.GetObject()))
            graph->DeliverNotifications();
    }
    FlushPendingChanges();
    m_DeferredEvaluationRequests.reserve(10);
    m_NotificationRequests.reserve(10);
}

void DirectorManager::SetPaused(bool paused)
{
    m_Paused = paused ? 1 : 0;
    for (ListNode<PlayableGraph>* node = m_PlayingGraphs.first(); node != m_PlayingGraphs.end(); node = node->GetNext())
        node->GetOwner()->ForEachPlayable([paused](Playable* playable) { playable->OnPlayerPause(paused); });
    if (!paused)
    {
        m_GameClock.Reset();
        m_FixedClock.Reset();
    }
}
