// The director: graphs played in the frame they are made, destroyed with their handles dead at
// once, manual graphs in no stage, changes queued from callbacks during a flush, the overrun of
// a flush's passes, the method cache's generations, pause, and the stage callbacks batched over
// outputs by row.

#include "Runtime/Director/Core/DirectorTestTypes.h"

#include "TestSupport/Core/TestLogCapture.h"

#include <functional>

namespace
{
class CallbackPlayable : public Playable
{
public:
    explicit CallbackPlayable(int32_t kind) : Playable(kind) {}
    void OnPlayStateChanged(int32_t state) override
    {
        states.push_back(state);
        if (onStateChanged)
            onStateChanged(state);
    }
    void OnPlayerPause(bool paused) override { pauses.push_back(paused); }
    std::vector<int32_t> states;
    std::vector<bool> pauses;
    std::function<void(int32_t)> onStateChanged;
};

class DirectorManagerTests : public DirectorTest
{
protected:
    bool InAnyStageList(const PlayableGraph* graph)
    {
        Director().RebuildStageLists();
        for (int32_t row = 0; row < DirectorManager::kStageCount; ++row)
        {
            for (const auto* list : { &Director().GetJobStageList(row), &Director().GetMainStageList(row) })
            {
                for (const DirectorManager::StageEntry& entry : *list)
                {
                    if (entry.graph == graph)
                        return true;
                }
            }
        }
        return false;
    }
};

TEST_F(DirectorManagerTests, AGraphPlayedInTheFrameItIsMadeIsEvaluatedByItsStageThatFrame)
{
    RecordingOutput* output = nullptr;
    PlayableGraph* graph = MakeGraph(&output);
    graph->SetTimeUpdateMode(PlayableGraph::kTimeGameTime);
    CallbackPlayable* playable = graph->CreatePlayable<CallbackPlayable>(0);
    output->SetSourcePlayable(playable);
    output->stages = { 2 };
    graph->Play();
    EXPECT_EQ(0u, Director().GetPlayingGraphCount()) << "still stopped until the flush";
    RunFrame(0.1);
    EXPECT_EQ((std::vector<int32_t>{ kPlayStatePlaying }), playable->states) << "the start evaluation during the flush";
    EXPECT_TRUE(playable->HasFlag(Playable::kFlagGraphStarted));
    EXPECT_NEAR(0.1, playable->GetTime(), 1e-6);
    EXPECT_EQ(std::vector<std::string>{ "2:1" }, RecordingOutput::Log());
    EXPECT_EQ(1u, Director().GetPlayingGraphCount());
    RunFrame(0.1);
    EXPECT_NEAR(0.2, playable->GetTime(), 1e-6);
}

TEST_F(DirectorManagerTests, DestroyGraphKillsHandlesAtOnceAndTheGraphGoesAtTheNextFlush)
{
    RecordingOutput* output = nullptr;
    PlayableGraph* graph = MakeGraph(&output);
    CallbackPlayable* playable = graph->CreatePlayable<CallbackPlayable>(0);
    output->SetSourcePlayable(playable);
    const PlayableHandle graphHandle = graph->GetHandle();
    const PlayableHandle playableHandle = playable->GetHandle();
    graph->Play();
    Director().FlushPendingChanges();
    m_Graphs.clear();
    Director().DestroyGraph(graphHandle);
    EXPECT_EQ(nullptr, graphHandle.GetObject());
    EXPECT_EQ(playable, playableHandle.Resolve()) << "the playables live until the flush";
    EXPECT_EQ(1u, Director().GetPlayingGraphCount());
    Director().FlushPendingChanges();
    EXPECT_EQ(0u, Director().GetPlayingGraphCount());
    EXPECT_EQ(nullptr, playableHandle.Resolve());
    Director().DestroyGraph(graphHandle); // a dead handle is ignored
    Director().FlushPendingChanges();
}

TEST_F(DirectorManagerTests, AManualGraphIsInNoStageList)
{
    PlayableGraph* manual = MakeGraph();
    manual->SetTimeUpdateMode(PlayableGraph::kTimeManual);
    manual->Play();
    PlayableGraph* game = MakeGraph();
    game->SetTimeUpdateMode(PlayableGraph::kTimeGameTime);
    game->SetUpdateStage(4);
    game->Play();
    Director().FlushPendingChanges();
    EXPECT_TRUE(manual->IsPlaying());
    EXPECT_FALSE(InAnyStageList(manual));
    EXPECT_TRUE(InAnyStageList(game));
    ASSERT_EQ(1u, Director().GetJobStageList(4).size());
    EXPECT_EQ(game, Director().GetJobStageList(4)[0].graph);
    game->SetUpdateStage(1); // ignored while playing
    EXPECT_EQ(4, game->GetUpdateStage());
}

TEST_F(DirectorManagerTests, ChangesQueuedDuringAFlushRunInALaterPassOfTheSameFlush)
{
    RecordingOutput* output = nullptr;
    PlayableGraph* first = MakeGraph(&output);
    CallbackPlayable* playable = first->CreatePlayable<CallbackPlayable>(0);
    output->SetSourcePlayable(playable);
    RecordingOutput* otherOutput = nullptr;
    PlayableGraph* second = MakeGraph(&otherOutput);
    CallbackPlayable* other = second->CreatePlayable<CallbackPlayable>(0);
    otherOutput->SetSourcePlayable(other);
    playable->onStateChanged = [second](int32_t state) {
        if (state == kPlayStatePlaying)
            second->Play();
    };
    const int32_t overruns = Director().GetFlushOverrunCount();
    first->Play();
    Director().FlushPendingChanges();
    EXPECT_EQ((std::vector<int32_t>{ kPlayStatePlaying }), other->states);
    EXPECT_EQ(2u, Director().GetPlayingGraphCount());
    EXPECT_EQ(overruns, Director().GetFlushOverrunCount());
}

TEST_F(DirectorManagerTests, AChainOfSelfRequeuingChangesFinishesInTheNextFlushWithOneWarning)
{
    RecordingOutput* output = nullptr;
    PlayableGraph* graph = MakeGraph(&output);
    CallbackPlayable* playable = graph->CreatePlayable<CallbackPlayable>(0);
    output->SetSourcePlayable(playable);
    // Each applied play or stop queues the next until twelve have run.
    int applied = 0;
    playable->onStateChanged = [&](int32_t) {
        if (++applied >= 12)
            return;
        if (graph->IsPlaying())
            graph->Stop();
        else
            graph->Play();
    };
    const int32_t overruns = Director().GetFlushOverrunCount();
    graph->Play();
    TestLogCapture log;
    Director().FlushPendingChanges();
    EXPECT_EQ(10, applied);
    EXPECT_EQ(overruns + 1, Director().GetFlushOverrunCount());
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Playable graph changes kept requeuing themselves; the rest are applied at the next flush.", log.Messages()[0]);
    Director().FlushPendingChanges();
    EXPECT_EQ(12, applied);
    EXPECT_EQ(overruns + 1, Director().GetFlushOverrunCount());
    EXPECT_EQ(1u, log.Count());
    // The last change (a stop) left the graph where its flag says.
    EXPECT_FALSE(graph->IsPlaying());
    EXPECT_EQ(0u, Director().GetPlayingGraphCount());
}

TEST_F(DirectorManagerTests, StageCallbacksAreBatchedPerCallbackOverOutputsAndRunInTheirRow)
{
    RecordingOutput* a = nullptr;
    RecordingOutput* b = nullptr;
    PlayableGraph* first = MakeGraph(&a);
    PlayableGraph* second = MakeGraph(&b);
    a->stages = { 2, 5 };
    b->stages = { 5 };
    first->Play();
    second->Play();
    RunFrame(0.1);
    EXPECT_EQ((std::vector<std::string>{ "2:1", "5:2" }), RecordingOutput::Log());
}

TEST_F(DirectorManagerTests, ClearingTheMethodCacheMakesEveryCachedIndexGiveTheEmptyRecord)
{
    // Without script classes the cache answers -1 for every class and never holds an entry.
    EXPECT_EQ(-1, Director().CacheScriptingMethods(nullptr));
    const ScriptingMethods& empty = Director().GetScriptingMethods(4 | 0);
    for (int i = 0; i < ScriptingMethods::kCount; ++i)
        EXPECT_EQ(nullptr, empty[i]);
    EXPECT_EQ(&empty, &Director().GetScriptingMethods(-1));
    EXPECT_EQ(&empty, &Director().GetScriptingMethods(0));
}

TEST_F(DirectorManagerTests, PauseReachesEveryPlayingPlayableAndResumingResetsTheDSPState)
{
    RecordingOutput* output = nullptr;
    PlayableGraph* graph = MakeGraph(&output);
    CallbackPlayable* playable = graph->CreatePlayable<CallbackPlayable>(0);
    graph->Play();
    Director().FlushPendingChanges();
    Director().GetGameClock().dspPosition = 1234;
    Director().GetFixedClock().sampleRate = 48000;
    Director().SetPaused(true);
    EXPECT_TRUE(Director().IsPaused());
    EXPECT_EQ(1234u, Director().GetGameClock().dspPosition);
    Director().SetPaused(false);
    EXPECT_EQ((std::vector<bool>{ true, false }), playable->pauses);
    EXPECT_EQ(0u, Director().GetGameClock().dspPosition);
    EXPECT_EQ(0u, Director().GetFixedClock().sampleRate);
}

TEST_F(DirectorManagerTests, FixedRowsUseTheFixedClockAndTheirOwnFrameIds)
{
    RecordingOutput* output = nullptr;
    PlayableGraph* graph = MakeGraph(&output);
    graph->SetTimeUpdateMode(PlayableGraph::kTimeGameTime);
    graph->SetUpdateStage(0);
    CallbackPlayable* playable = graph->CreatePlayable<CallbackPlayable>(0);
    output->SetSourcePlayable(playable);
    graph->Play();
    Director().FlushPendingChanges();
    const uint64_t frameId = graph->GetFrameId();
    m_Clock.BeginFrame(0.1);
    Director().SampleGameTime();
    EXPECT_EQ(frameId, graph->GetFrameId()) << "rows 2 to 6 only";
    m_Clock.BeginFixedStep(0.02);
    Director().SampleFixedTime();
    Director().ExecuteStage(0);
    m_Clock.EndFixedStep();
    EXPECT_EQ(frameId + 1, graph->GetFrameId());
    EXPECT_NEAR(0.02, playable->GetTime(), 1e-7);
}
} // namespace
