// Graph evaluation: the warnings and errors of evaluation, one visit per frame id, delays
// consumed with the parent's speed, pass-through routing by output position, cycles reported
// once per topology change, and manual time stopping a playing graph. The graph's storage for
// its playables and their data.

#include "Runtime/Director/Core/DirectorTestTypes.h"

#include "TestSupport/Core/TestLogCapture.h"

#include <cstring>
#include <thread>

namespace
{
// Records the play-state changes the director reports.
class StateRecordingPlayable : public Playable
{
public:
    // The kind is passed to the base unchanged; the tests in this file make these playables with
    // kind 0.
    explicit StateRecordingPlayable(int32_t kind) : Playable(kind) {}
    void OnPlayStateChanged(int32_t state) override { states.push_back(state); }
    // The base runs first, so the time has already moved when the delta is logged. One entry is
    // added per call, which makes deltas.size() the number of visits a test can count.
    void PrepareFrame(const TraversalContext& context) override
    {
        Playable::PrepareFrame(context);
        deltas.push_back(context.deltaTime);
        if (evaluateGraphNow)
            GetGraph()->EvaluateNow(0, 0, 0);
    }
    std::vector<int32_t> states;
    std::vector<double> deltas;
    bool evaluateGraphNow = false;
};

// Each test gets a fresh graph with one recording output on it. Tests that need other outputs, or
// none, make their own graph and add it to m_Graphs.
class PlayableGraphTests : public DirectorTest
{
protected:
    void SetUp() override
    {
        DirectorTest::SetUp();
        m_Graph = MakeGraph(&m_Output);
        m_Graph->SetTimeUpdateMode(PlayableGraph::kTimeGameTime);
    }
    StateRecordingPlayable* Make() { return m_Graph->CreatePlayable<StateRecordingPlayable>(0); }

    PlayableGraph* m_Graph = nullptr;
    RecordingOutput* m_Output = nullptr;
};

// Two evaluations must give two messages: this warning repeats, unlike the cycle report, which
// comes once per topology change.
TEST_F(PlayableGraphTests, AGraphWithoutOutputsWarnsEachEvaluationAndVisitsNothing)
{
    PlayableGraph* empty = Director().CreateGraph("empty");
    m_Graphs.push_back(empty);
    StateRecordingPlayable* playable = empty->CreatePlayable<StateRecordingPlayable>(0);
    TestLogCapture log;
    empty->Evaluate(kEvaluationStage, 0, 0, false, 0.1);
    empty->Evaluate(kEvaluationStage, 0, 0, false, 0.1);
    ASSERT_EQ(2u, log.Count());
    EXPECT_EQ("PlayableGraph being evaluated with no outputs. Playables will not be updated", log.Messages()[0]);
    EXPECT_EQ(0.0, playable->GetTime());
}

// The nested EvaluateNow comes from PrepareFrame, while the outer Evaluate is still on the stack.
// It must log and return without touching the outer run, so the time is the one step of 0.5, and
// the evaluating state must be clear once the outer call ends.
TEST_F(PlayableGraphTests, EvaluatingFromInsideItsOwnEvaluationIsRefused)
{
    StateRecordingPlayable* playable = Make();
    m_Output->SetSourcePlayable(playable);
    playable->evaluateGraphNow = true;
    TestLogCapture log;
    m_Graph->Evaluate(kEvaluationStage, 0, 0, false, 0.5);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("A PlayableGraph is being directly or indirectly evaluated recursively.", log.Messages()[0]);
    EXPECT_EQ(0.5, playable->GetTime()) << "the refused evaluation changed nothing";
    EXPECT_FALSE(m_Graph->IsEvaluating());
}

// Both outputs are evaluated under the one frame id set by AdvanceFrameId. The second finds the
// playable already visited, so its time is 0.25 and not 0.5, yet each output still gets its own
// frame prepared.
TEST_F(PlayableGraphTests, TwoOutputsReadingOnePlayableVisitItOnceThroughTheFirst)
{
    StateRecordingPlayable* playable = Make();
    RecordingOutput* second = m_Graph->CreateOutput<RecordingOutput>("second");
    m_Output->SetSourcePlayable(playable);
    second->SetSourcePlayable(playable);
    m_Graph->AdvanceFrameId();
    m_Graph->Evaluate(kEvaluationStage, 0, 0, false, 0.25);
    EXPECT_EQ(0.25, playable->GetTime());
    EXPECT_EQ(1u, playable->deltas.size());
    EXPECT_EQ(1u, m_Output->preparedFrames.size());
    EXPECT_EQ(1u, second->preparedFrames.size());
}

TEST_F(PlayableGraphTests, ADelayIsConsumedWithTheParentsSpeedAndItsRemainderPlays)
{
    StateRecordingPlayable* parent = Make();
    StateRecordingPlayable* delayed = Make();
    StateRecordingPlayable* below = Make();
    // Connect takes the source first and the consumer after it; the port -1 appends a new input on
    // the consumer. The chain is therefore below into delayed into parent, with the output reading
    // parent.
    ASSERT_TRUE(PlayableGraph::Connect(delayed, 0, parent, -1));
    ASSERT_TRUE(PlayableGraph::Connect(below, 0, delayed, -1));
    m_Output->SetSourcePlayable(parent);
    parent->SetSpeed(2.0);
    delayed->SetDelay(0.5);
    delayed->SetSpeed(3.0);

    m_Graph->AdvanceFrameId();
    m_Graph->Evaluate(kEvaluationStage, 0, 0, false, 0.2);
    // The parent's speed turns the frame of 0.2 into 0.4 of delay, so 0.5 - 0.4 = 0.1 is left. The
    // playable's own speed of 3 plays no part while it waits.
    EXPECT_NEAR(0.1, delayed->GetDelay(), 1e-12);
    EXPECT_EQ(kPlayStateDelayed, delayed->GetPlayState());
    EXPECT_EQ(0.0, delayed->GetTime());
    EXPECT_EQ(0.0, below->GetTime()) << "its inputs see a delta of 0";
    EXPECT_EQ(std::vector<int32_t>{ kPlayStateDelayed }, delayed->states);

    m_Graph->AdvanceFrameId();
    m_Graph->Evaluate(kEvaluationStage, 0, 0, false, 0.2);
    // The 0.1 still left costs 0.1 / 2 = 0.05 of this frame, which leaves 0.2 - 0.05 = 0.15 to
    // play.
    EXPECT_EQ(kPlayStatePlaying, delayed->GetPlayState());
    EXPECT_EQ(0.0, delayed->GetDelay());
    // The part of the frame after the delay, at the effective speed 2 x 3.
    EXPECT_NEAR(0.15 * 6.0, delayed->GetTime(), 1e-9);
    EXPECT_NEAR(0.15 * 6.0 * 1.0, below->GetTime(), 1e-6);
    EXPECT_EQ((std::vector<int32_t>{ kPlayStateDelayed, kPlayStatePlaying }), delayed->states);
}

// The output under test sits at position 1. With two inputs the pass-through playable feeds input
// 1; with a single input there is none at that position, and input 0 is used instead.
TEST_F(PlayableGraphTests, APassThroughPlayableRoutesTheInputOfItsOutputPosition)
{
    struct Case
    {
        int inputs;
        int expectedInput;
    };
    for (const Case& c : { Case{ 2, 1 }, Case{ 1, 0 } })
    {
        SCOPED_TRACE(c.inputs);
        PlayableGraph* graph = Director().CreateGraph("pass");
        m_Graphs.push_back(graph);
        // Outputs link at the head: the one made first is at position 1.
        RecordingOutput* atOne = graph->CreateOutput<RecordingOutput>("1");
        // Given no source, this output is here just to push the earlier one from position 0 to
        // position 1.
        graph->CreateOutput<RecordingOutput>("0");
        StateRecordingPlayable* pass = graph->CreatePlayable<StateRecordingPlayable>(0);
        // The flag is added to the existing ones, so whatever flags the playable was created with
        // stay in force.
        pass->SetFlags(pass->GetFlags() | Playable::kFlagPassThrough);
        std::vector<StateRecordingPlayable*> inputs;
        for (int i = 0; i < c.inputs; ++i)
        {
            inputs.push_back(graph->CreatePlayable<StateRecordingPlayable>(0));
            ASSERT_TRUE(PlayableGraph::Connect(inputs.back(), 0, pass, -1));
        }
        atOne->SetSourcePlayable(pass);
        graph->AdvanceFrameId();
        graph->Evaluate(kEvaluationStage, 0, 0, false, 0.1);
        // The inputs that are not routed must stay at exactly 0, so a traversal that visited all
        // of them would fail here.
        for (int i = 0; i < c.inputs; ++i)
            EXPECT_EQ(i == c.expectedInput ? 0.1 : 0.0, inputs[i]->GetTime()) << i;
    }
}

TEST_F(PlayableGraphTests, ACycleIsReportedOnceAfterTheConnectionThatClosesItAndStillEvaluates)
{
    StateRecordingPlayable* a = Make();
    StateRecordingPlayable* b = Make();
    ASSERT_TRUE(PlayableGraph::Connect(b, 0, a, -1));
    m_Output->SetSourcePlayable(a);
    // Asking before the loop is closed makes the graph settle on an acyclic answer first. The
    // later ConnectInput has to cause a new check, or the loop would go unnoticed.
    EXPECT_FALSE(m_Graph->IsCyclic());
    // ConnectInput below works on a given input index, so b needs its input before the call.
    // Connect had already appended the input of a that b feeds.
    a->SetInputCount(2);
    b->SetInputCount(1);
    ASSERT_TRUE(b->ConnectInput(a, 0, 0)); // A -> B -> A
    TestLogCapture log;
    for (int frame = 0; frame < 3; ++frame)
    {
        m_Graph->AdvanceFrameId();
        m_Graph->Evaluate(kEvaluationStage, 0, 0, false, 0.1);
        EXPECT_TRUE(m_Graph->IsCyclic());
    }
    // Three frames ran with the loop in place and the topology did not change between them, so one
    // message is expected, not three.
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("A cycle has been detected in an unnamed PlayableGraph; cycles are not supported.", log.Messages()[0]);
    // Each playable moves once per frame even though each feeds the other: 3 x 0.1 = 0.3. The
    // tolerance is there because repeated sums of 0.1 are not exact in binary floating point.
    EXPECT_NEAR(0.3, a->GetTime(), 1e-12);
    EXPECT_NEAR(0.3, b->GetTime(), 1e-12);
}

// Here both members of the loop are pass-through, so routing alone would go from a to b and back
// to a without end. A time of exactly 0.1 on each shows that both were visited once and the walk
// then stopped.
TEST_F(PlayableGraphTests, APassThroughLoopEndsItsTraversal)
{
    StateRecordingPlayable* a = Make();
    StateRecordingPlayable* b = Make();
    a->SetFlags(a->GetFlags() | Playable::kFlagPassThrough);
    b->SetFlags(b->GetFlags() | Playable::kFlagPassThrough);
    ASSERT_TRUE(PlayableGraph::Connect(b, 0, a, -1));
    b->SetInputCount(1);
    ASSERT_TRUE(b->ConnectInput(a, 0, 0));
    m_Output->SetSourcePlayable(a);
    TestLogCapture log;
    m_Graph->AdvanceFrameId();
    m_Graph->Evaluate(kEvaluationStage, 0, 0, false, 0.1);
    EXPECT_EQ(0.1, a->GetTime());
    EXPECT_EQ(0.1, b->GetTime());
}

// Link i feeds link i - 1, so the output reads the head and the delta must travel through all 5000
// links to reach the last. A walk that used a native call level per link would need stack in
// proportion to the depth. The cycle check has to cope with the same depth and must not mistake
// length for a loop.
TEST_F(PlayableGraphTests, ADeepChainIsTraversedWithoutRecursion)
{
    std::vector<StateRecordingPlayable*> chain{ Make() };
    for (int i = 1; i < 5000; ++i)
    {
        chain.push_back(Make());
        ASSERT_TRUE(PlayableGraph::Connect(chain[i], 0, chain[i - 1], -1));
    }
    m_Output->SetSourcePlayable(chain[0]);
    m_Graph->AdvanceFrameId();
    m_Graph->Evaluate(kEvaluationStage, 0, 0, false, 0.1);
    EXPECT_EQ(0.1, chain.back()->GetTime());
    EXPECT_FALSE(m_Graph->IsCyclic());
}

// A native playable that makes another in its graph as it is destroyed.
class SpawningPlayable : public Playable
{
public:
    explicit SpawningPlayable(int32_t kind) : Playable(kind) {}
    // The base destroy comes first, and the graph is still reached through GetGraph afterwards, so
    // the new playable appears in the middle of the graph's own teardown. The count is lowered
    // before it is handed on: a playable with 3 makes one with 2, then 1, then 0, and the last
    // makes none.
    void Destroy() override
    {
        Playable::Destroy();
        if (spawns-- > 0)
            GetGraph()->CreatePlayable<SpawningPlayable>(0)->spawns = spawns;
    }
    int spawns = 0;
};

// Two playables exist at the start and three more appear during the teardown, each made by the
// destruction of the one before. A single pass over the playables present at the start would leave
// some behind, so destruction has to go on until none are left, with nothing still queued.
TEST_F(PlayableGraphTests, PlayablesMadeWhileTheGraphIsDestroyedGoWithIt)
{
    m_Graph->CreatePlayable<SpawningPlayable>(0)->spawns = 3;
    Make();
    m_Graph->DestroyAllPlayables();
    EXPECT_EQ(0, m_Graph->GetPlayableCount());
    EXPECT_EQ(0u, m_Graph->GetPendingDestroyCount());
}

TEST_F(PlayableGraphTests, DestroyingADeepChainsSubgraphDestroysEveryLink)
{
    // Handles are kept instead of pointers, because they can still be asked about after the
    // playables have been destroyed.
    std::vector<PlayableHandle> chain{ Make()->GetHandle() };
    for (int i = 1; i < 20000; ++i)
    {
        Playable* next = Make();
        ASSERT_TRUE(PlayableGraph::Connect(next, 0, chain.back().Resolve(), -1));
        chain.push_back(next->GetHandle());
    }
    // A loop from the root back into the chain's far end.
    ASSERT_TRUE(PlayableGraph::Connect(chain[0].Resolve(), -1, chain.back().Resolve(), -1));
    // The walk starts at the root and, through the loop, comes back to it. A playable already
    // marked must not be queued again, or the walk would not end.
    m_Graph->DestroySubgraph(chain[0]);
    // The count is exact: each link is queued once, and the loop adds no second entry. The
    // playables are still waiting in the queue here, yet their handles must already resolve to
    // null.
    EXPECT_EQ(20000u, m_Graph->GetPendingDestroyCount());
    EXPECT_TRUE(std::none_of(chain.begin(), chain.end(), [](const PlayableHandle& h) { return h.Resolve() != nullptr; }));
}

TEST_F(PlayableGraphTests, SwitchingAPlayingGraphToManualTimeStopsItWhileItReportsPlaying)
{
    StateRecordingPlayable* playable = Make();
    m_Output->SetSourcePlayable(playable);
    m_Graph->Play();
    // The tests look at the recorded states after this flush, since it is what brings the queued
    // play-state change to the playable.
    Director().FlushPendingChanges();
    ASSERT_EQ((std::vector<int32_t>{ kPlayStatePlaying }), playable->states);
    EXPECT_TRUE(playable->HasFlag(Playable::kFlagGraphStarted));
    m_Graph->SetTimeUpdateMode(PlayableGraph::kTimeManual);
    Director().FlushPendingChanges();
    EXPECT_EQ((std::vector<int32_t>{ kPlayStatePlaying, kPlayStatePaused }), playable->states);
    EXPECT_TRUE(playable->HasFlag(Playable::kFlagGraphStopped));
    // IsPlaying still answers true although the playable was told it is paused: the switch to
    // manual time stops the playables without calling off the graph's own request to play.
    EXPECT_TRUE(m_Graph->IsPlaying());
    RunFrame(0.1);
    EXPECT_EQ(0.0, playable->GetTime()) << "no stage evaluates a manual graph";
}

// Stage 3 is listed by both outputs and must run as one batch of two, logged as 3:2; stage 1 is
// listed by one output and gives 1:1. Stage 1 comes first although the output lists 3 before it.
// The graph was never played and the test advances no frame id, yet the playable still moves by
// 0.25.
TEST_F(PlayableGraphTests, EvaluateNowRunsThisGraphsStageCallbacksBatchedByCallback)
{
    StateRecordingPlayable* playable = Make();
    RecordingOutput* second = m_Graph->CreateOutput<RecordingOutput>("second");
    m_Output->SetSourcePlayable(playable);
    m_Output->stages = { 3, 1 };
    second->stages = { 3 };
    m_Graph->EvaluateNow(0, 0, 0.25);
    EXPECT_EQ((std::vector<std::string>{ "1:1", "3:2" }), RecordingOutput::Log());
    EXPECT_EQ(0.25, playable->GetTime());
    EXPECT_EQ(1, m_Output->connectionsChanged);
}

// Pieces of many sizes, well past the graph's own blocks (the rest from the heap), each filled
// whole with its own byte: none may overlap another or run past its block (the address
// sanitizer sees that), and with everything freed the storage starts again where it began.
TEST_F(PlayableGraphTests, TheGraphsStorageHandsOutSeparatePiecesAndIsReusedOnceEmpty)
{
    struct Piece
    {
        size_t size;
        size_t alignment;
    };
    // The mix puts tiny, odd and strictly aligned pieces next to large ones, and 16384 next to
    // 16385, so neighbours differ in both size and alignment.
    const Piece kPieces[] = { { 16, 16 }, { 1, 1 }, { 4080, 16 }, { 4096, 16 }, { 240, 8 }, { 24, 4 }, { 1000, 16 }, { 64, 64 },
                              { 8192, 16 }, { 16384, 16 }, { 16385, 16 }, { 3, 2 }, { 496, 16 } };
    PlayableGraph* graph = Director().CreateGraph("storage");
    m_Graphs.push_back(graph);
    // The second round runs on storage that the first has emptied, so reused blocks get the same
    // checks as new ones.
    for (int round = 0; round < 2; ++round)
    {
        std::vector<std::pair<unsigned char*, size_t>> taken;
        for (int repeat = 0; repeat < 4; ++repeat)
            for (const Piece& piece : kPieces)
            {
                unsigned char* at = static_cast<unsigned char*>(graph->AllocateStorage(piece.size, piece.alignment, kMemDirector));
                ASSERT_NE(nullptr, at);
                EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(at) % piece.alignment) << piece.size;
                // The fill byte is the piece's index. There are 13 x 4 = 52 pieces, fewer than
                // 256, so no two share a value and an overlap always shows.
                std::memset(at, int(taken.size() & 0xff), piece.size);
                taken.emplace_back(at, piece.size);
            }
        // Checking waits until every piece is filled, so that a late write into an early piece is
        // seen.
        for (size_t i = 0; i < taken.size(); ++i)
            for (size_t k = 0; k < taken[i].second; ++k)
                ASSERT_EQ(i & 0xff, taken[i].first[k]) << "piece " << i << " was overwritten at " << k;
        // Every other piece first, so blocks empty out of order.
        for (size_t i = 0; i < taken.size(); i += 2)
            graph->FreeStorage(taken[i].first, kMemDirector);
        // This piece was freed in the pass above; only its address is kept, for the comparison
        // below, and it is not read through.
        void* first = taken[0].first;
        for (size_t i = 1; i < taken.size(); i += 2)
            graph->FreeStorage(taken[i].first, kMemDirector);
        // The request has the size and alignment of the round's first piece, so a storage that
        // starts over must return the same address.
        void* again = graph->AllocateStorage(kPieces[0].size, kPieces[0].alignment, kMemDirector);
        EXPECT_EQ(first, again) << "an emptied block is used again from its start";
        graph->FreeStorage(again, kMemDirector);
    }
    // Freeing null has to be accepted as a call that does nothing.
    graph->FreeStorage(nullptr, kMemDirector);
}

// The animators' pass jobs of one graph's outputs may allocate its playables' data at once.
TEST_F(PlayableGraphTests, TheGraphsStorageTakesPiecesFromSeveralThreadsAtOnce)
{
    PlayableGraph* graph = Director().CreateGraph("shared");
    m_Graphs.push_back(graph);
    constexpr int kThreads = 4;
    constexpr int kPieces = 64;
    // Each thread writes its own element once, and the elements are read after the joins, so the
    // array needs no lock.
    bool intact[kThreads] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([graph, t, &intact] {
            unsigned char* pieces[kPieces];
            bool ok = true;
            for (int round = 0; round < 20; ++round)
            {
                for (unsigned char*& piece : pieces)
                {
                    piece = static_cast<unsigned char*>(graph->AllocateStorage(96, 16, kMemDirector));
                    // The fill is 1 to 4, so it tells the threads apart and is never 0, which
                    // fresh memory might hold by chance.
                    std::memset(piece, t + 1, 96);
                }
                // Every piece is checked just before it is freed, while other threads may be
                // allocating and freeing. Up to 4 x 64 = 256 pieces are live at once.
                for (unsigned char* piece : pieces)
                {
                    for (int k = 0; k < 96; ++k)
                        ok = ok && piece[k] == t + 1;
                    graph->FreeStorage(piece, kMemDirector);
                }
            }
            intact[t] = ok;
        });
    // The joins must come before the checks below: they make the results visible here and end
    // every use of the locals the threads captured.
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_TRUE(intact[t]) << "thread " << t << " found its pieces overwritten";
}
} // namespace
