// Playables, their handles and connections: construction values, every connection operation
// with its refusals, the time update's wrap modes, handles that die with their playable, and
// the connection pool's size classes.

#include "Runtime/Director/Core/DirectorTestTypes.h"

#include "Runtime/Director/Core/PlayableConnectionPool.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <cfloat>

namespace
{
// Every test starts with a fresh graph and one recording output. Playables come from Make and
// belong to the graph, so the tests do not delete them.
class PlayableTests : public DirectorTest
{
protected:
    void SetUp() override
    {
        DirectorTest::SetUp();
        m_Graph = MakeGraph(&m_Output);
    }
    Playable* Make(int32_t kind = 0) { return m_Graph->CreatePlayable<Playable>(kind); }

    PlayableGraph* m_Graph = nullptr;
    RecordingOutput* m_Output = nullptr;
};

// Pins the defaults that other code starts from. The duration is DBL_MAX, so the default stop mode
// has no practical end, and the last visited frame id starts at the largest 64-bit value instead
// of a low one that a real frame could carry.
TEST_F(PlayableTests, ANewPlayableHasOneFreeOutputPortAndTheConstructionValues)
{
    Playable* playable = Make();
    EXPECT_EQ(1, playable->GetOutputCount());
    EXPECT_EQ(nullptr, playable->GetOutput(0));
    EXPECT_EQ(0, playable->GetInputCount());
    EXPECT_EQ(0.0, playable->GetTime());
    EXPECT_EQ(DBL_MAX, playable->GetDuration());
    EXPECT_EQ(1.0, playable->GetSpeed());
    EXPECT_EQ(Playable::kWrapStop, playable->GetWrapMode());
    EXPECT_EQ(kPlayStatePlaying, playable->GetPlayState());
    EXPECT_EQ(0x101u, playable->GetFlags()) << "thread-safe, connections changed";
    EXPECT_EQ(~uint64_t(0), playable->GetLastVisitedFrameId());
    EXPECT_EQ(m_Graph, playable->GetGraph());
    EXPECT_EQ(1, m_Graph->GetPlayableCount());
}

// An index of -1 appends an input with weight 1, and a port of -1 is stored as port 0. Inputs that
// come from raising the count start empty with weight 0 instead.
TEST_F(PlayableTests, InputsAppendedGrownAndClearedCarryTheirWeights)
{
    Playable* mixer = Make();
    Playable* a = Make();
    Playable* b = Make();
    ASSERT_TRUE(mixer->ConnectInput(a, -1, -1));
    EXPECT_EQ(1.0f, mixer->GetInputWeight(0));
    EXPECT_EQ(0, mixer->GetInput(0).sourceOutputPort);
    mixer->SetInputCount(3);
    EXPECT_EQ(0.0f, mixer->GetInputWeight(2));
    EXPECT_EQ(nullptr, mixer->GetInput(2).source);

    // Overwriting an existing index keeps its weight.
    mixer->SetInputWeight(0, 0.25f);
    ASSERT_TRUE(mixer->ConnectInput(b, 0, 0));
    EXPECT_EQ(b, mixer->GetInput(0).source);
    EXPECT_EQ(0.25f, mixer->GetInputWeight(0));
    // With three inputs the valid indices are 0 to 2, so 3 is refused and does not append; -1 is
    // the appending value, and -2 is refused as well.
    EXPECT_FALSE(mixer->ConnectInput(a, 3, 0));
    EXPECT_FALSE(mixer->ConnectInput(a, -2, 0));

    // Clearing empties the slot and puts its weight back to 1 and its port to -1, but the slot
    // stays, so later inputs keep their indices.
    mixer->ClearInput(0);
    EXPECT_EQ(nullptr, mixer->GetInput(0).source);
    EXPECT_EQ(1.0f, mixer->GetInputWeight(0));
    EXPECT_EQ(-1, mixer->GetInput(0).sourceOutputPort);

    // Reading a weight past the end gives -1, which cannot be mistaken for a stored weight because
    // negative values are not kept. A negative count is ignored.
    EXPECT_EQ(-1.0f, mixer->GetInputWeight(mixer->GetInputCount()));
    mixer->SetInputWeight(1, -0.5f);
    EXPECT_EQ(0.0f, mixer->GetInputWeight(1));
    mixer->SetInputCount(-1);
    EXPECT_EQ(3, mixer->GetInputCount());
}

// Both refusals happen on the source's side, before the target is touched: the second playable
// still has no inputs afterwards, although -1 would have appended one.
TEST_F(PlayableTests, RefusedOutputConnectionsLogTheirTextsAndChangeNothing)
{
    Playable* source = Make();
    Playable* first = Make();
    Playable* second = Make();
    ASSERT_TRUE(PlayableGraph::Connect(source, 0, first, -1));
    TestLogCapture log;
    EXPECT_FALSE(PlayableGraph::Connect(source, 0, second, -1));
    EXPECT_FALSE(PlayableGraph::Connect(source, 5, second, -1));
    ASSERT_EQ(2u, log.Count());
    EXPECT_EQ("Cannot connect output 0, it is already connected, the tree topology will be invalid. Disconnect it first", log.Messages()[0]);
    EXPECT_EQ("attempting to explicitly set an output connection to a non-existing port", log.Messages()[1]);
    EXPECT_EQ(first, source->GetOutput(0));
    EXPECT_EQ(0, second->GetInputCount());
    EXPECT_EQ(1, first->GetInputCount());
}

// Connect has two ends to set. The target has no input 4 and refuses, so the source's port must be
// free again, or it would point at a consumer that does not know it. Connecting null to null
// counts as success.
TEST_F(PlayableTests, ATargetThatRefusesTheInputFreesTheSourcePortAgain)
{
    Playable* source = Make();
    Playable* target = Make();
    EXPECT_FALSE(PlayableGraph::Connect(source, 0, target, 4));
    EXPECT_EQ(nullptr, source->GetOutput(0));
    EXPECT_TRUE(PlayableGraph::Connect(nullptr, 0, nullptr, 0));
}

// Disconnecting a leaves an empty slot at input 0, and b is still found at input 1. The count
// therefore stays 2, which makes index 2 the first invalid one for ClearInput below.
TEST_F(PlayableTests, DisconnectingClearsBothEndsAndInvalidIndicesAreLogged)
{
    Playable* mixer = Make();
    Playable* a = Make();
    Playable* b = Make();
    ASSERT_TRUE(PlayableGraph::Connect(a, 0, mixer, -1));
    ASSERT_TRUE(PlayableGraph::Connect(b, 0, mixer, -1));
    a->DisconnectFromConsumers();
    EXPECT_EQ(nullptr, mixer->GetInput(0).source);
    EXPECT_EQ(nullptr, a->GetOutput(0));
    mixer->DisconnectAllInputs();
    EXPECT_EQ(nullptr, mixer->GetInput(1).source);
    EXPECT_EQ(nullptr, b->GetOutput(0));

    TestLogCapture log;
    mixer->DisconnectInput(7);
    mixer->DisconnectOutput(3);
    mixer->ClearInput(2);
    ASSERT_EQ(3u, log.Count());
    EXPECT_EQ("Attempt to disconnect invalid input (7)", log.Messages()[0]);
    EXPECT_EQ("Attempt to disconnect invalid output (3)", log.Messages()[1]);
    EXPECT_EQ("Attempt to disconnect invalid input (2)", log.Messages()[2]);
}

// From 0.8 a step of 0.5 gives 1.3, past the duration of 1.0. Stop and hold both clamp to 1.0 but
// raise different flags, loop wraps to 0.3, and the unknown mode 7 runs on to 1.3 with no flag.
// From 0.2 the result is 0.7 and no end is reached. Looping over a zero or tiny duration stays at
// 0.
TEST_F(PlayableTests, TimeUpdateByWrapMode)
{
    struct Case
    {
        int32_t wrapMode;
        double duration;
        double start;
        double dt;
        double time;
        uint32_t flags; // of done, looped, held
    };
    const Case cases[] = {
        { Playable::kWrapStop, 1.0, 0.8, 0.5, 1.0, Playable::kFlagDone },
        { Playable::kWrapStop, 1.0, 0.2, 0.5, 0.7, 0 },
        { Playable::kWrapLoop, 1.0, 0.8, 0.5, 0.3, Playable::kFlagLooped },
        { Playable::kWrapLoop, 0.0, 0.0, 0.5, 0.0, Playable::kFlagLooped },
        { Playable::kWrapLoop, 1e-7, 0.0, 0.5, 0.0, Playable::kFlagLooped },
        { Playable::kWrapHold, 1.0, 0.8, 0.5, 1.0, Playable::kFlagHeld },
        { Playable::kWrapHold, 1.0, 0.2, 0.5, 0.7, 0 },
        { 7, 1.0, 0.8, 0.5, 1.3, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "wrap " << c.wrapMode << " duration " << c.duration << " from " << c.start);
        Playable* playable = Make();
        playable->SetWrapMode(c.wrapMode);
        playable->SetDuration(c.duration);
        playable->SetTime(c.start);
        // A set time is kept by the next update. Without this empty update the step of c.dt would
        // be swallowed and the time would remain at the start.
        playable->UpdateTime(0); // consume the seek
        playable->UpdateTime(c.dt);
        // Compared with a tolerance because a wrapped value such as 1.3 minus 1.0 is not exactly
        // 0.3 in binary.
        EXPECT_NEAR(c.time, playable->GetTime(), 1e-12);
        EXPECT_EQ(c.start, playable->GetPreviousTime());
        EXPECT_EQ(c.flags, playable->GetFlags() & (Playable::kFlagDone | Playable::kFlagLooped | Playable::kFlagHeld));
        EXPECT_TRUE(playable->HasFlag(Playable::kFlagAdvanced));
        // Selects the two rows with durations 0 and 1e-7, where each further update has to loop
        // again and leave the time at 0.
        if (c.wrapMode == Playable::kWrapLoop && c.duration < 1e-6)
        {
            playable->UpdateTime(0.5);
            EXPECT_EQ(0.0, playable->GetTime());
            EXPECT_TRUE(playable->HasFlag(Playable::kFlagLooped)) << "a loop every update";
        }
    }
}

// The first update brings the time to 0.25. Two sets follow and the later one wins, while the
// previous time stays 0.25. The next update keeps 3.0 whatever its delta and clears the set flag,
// and only the one after it advances, to 3.5.
TEST_F(PlayableTests, ASetTimeIsKeptByTheNextUpdateWhichReportsASeekOnce)
{
    Playable* playable = Make();
    playable->UpdateTime(0.25);
    playable->SetTime(2.0);
    playable->SetTime(3.0); // the previous time stays the one before the first set
    EXPECT_EQ(0.25, playable->GetPreviousTime());
    playable->UpdateTime(0.5);
    EXPECT_EQ(3.0, playable->GetTime());
    EXPECT_FALSE(playable->HasFlag(Playable::kFlagAdvanced)) << "seek";
    EXPECT_FALSE(playable->HasFlag(Playable::kFlagTimeSet));
    playable->UpdateTime(0.5);
    EXPECT_EQ(3.5, playable->GetTime());
    EXPECT_TRUE(playable->HasFlag(Playable::kFlagAdvanced));
}

TEST_F(PlayableTests, SetTimePropagatesToInputsOnlyWithItsFlag)
{
    Playable* mixer = Make();
    Playable* input = Make();
    ASSERT_TRUE(PlayableGraph::Connect(input, 0, mixer, -1));
    mixer->SetTime(1.0);
    EXPECT_EQ(0.0, input->GetTime());
    // The flag is added to the present ones so that the others survive. The first SetTime, made
    // without it, left the input at 0.
    mixer->SetFlags(mixer->GetFlags() | Playable::kFlagPropagateSetTime);
    mixer->SetTime(2.0);
    EXPECT_EQ(2.0, input->GetTime());
}

// Pausing a delayed playable also drops its delay, so the later Play goes straight to playing and
// does not resume the wait.
TEST_F(PlayableTests, PlayPauseAndTheDelayedState)
{
    Playable* playable = Make();
    playable->SetDelay(0.5);
    EXPECT_EQ(kPlayStateDelayed, playable->GetPlayState());
    playable->Pause();
    EXPECT_EQ(kPlayStatePaused, playable->GetPlayState());
    EXPECT_EQ(0.0, playable->GetDelay());
    playable->Play();
    EXPECT_EQ(kPlayStatePlaying, playable->GetPlayState());
}

// The refused playable leaves the source null. After SyncIfDirty has delivered the change once,
// setting the same source again succeeds without making the output dirty.
TEST_F(PlayableTests, AnOutputTakesItsOwnKindAndKindThree)
{
    Playable* kindOne = Make(1);
    Playable* kindThree = Make(Playable::kKindAny);
    EXPECT_FALSE(m_Output->SetSourcePlayable(kindOne));
    EXPECT_EQ(nullptr, m_Output->GetSourcePlayable());
    EXPECT_TRUE(m_Output->SetSourcePlayable(kindThree));
    EXPECT_EQ(kindThree, m_Output->GetSourcePlayable());
    EXPECT_TRUE(m_Output->IsDirty());
    m_Output->SyncIfDirty();
    EXPECT_EQ(1, m_Output->connectionsChanged);
    EXPECT_TRUE(m_Output->SetSourcePlayable(kindThree)) << "the same source again";
    EXPECT_FALSE(m_Output->IsDirty());
}

// Follows one handle through both stages of destruction. DestroyPlayable only queues the playable:
// the handle stops resolving, but IsValid still accepts it and the object can still be reached
// through the output. The flush deletes the playable and returns its node, after which IsValid
// fails too.
TEST_F(PlayableTests, HandlesOfADestroyedPlayableNeverResolveAgain)
{
    EXPECT_TRUE(PlayableHandle::IsValid(PlayableHandle::Null(), nullptr));
    EXPECT_FALSE(PlayableHandle::ThrowIfInvalid(PlayableHandle::Null(), nullptr));

    Playable* playable = Make();
    const PlayableHandle handle = playable->GetHandle();
    EXPECT_EQ(playable, handle.Resolve());
    EXPECT_TRUE(PlayableHandle::ThrowIfInvalid(handle, nullptr));
    HandleNode* node = handle.node;
    const uint32_t version = handle.version;
    ASSERT_TRUE(m_Output->SetSourcePlayable(playable));

    m_Graph->DestroyPlayable(handle);
    EXPECT_EQ(nullptr, handle.Resolve()) << "destroyed, not yet deleted";
    EXPECT_EQ(nullptr, m_Output->GetSourcePlayable());
    EXPECT_EQ(playable, m_Output->GetSourcePlayableIncludingDestroyed());
    EXPECT_TRUE(PlayableHandle::IsValid(handle, nullptr));
    EXPECT_EQ(1u, m_Graph->GetPendingDestroyCount());

    Director().FlushPendingChanges();
    EXPECT_EQ(0, m_Graph->GetPlayableCount());
    // From version v the node goes to v+2 when the playable is destroyed and to v+4 when the node
    // is returned, so the handle made at v matches neither.
    EXPECT_EQ(version + 4, node->version) << "+2 when destroyed, +2 when the node went back";
    EXPECT_FALSE(PlayableHandle::IsValid(handle, nullptr));
    EXPECT_EQ(nullptr, handle.Resolve());
    EXPECT_TRUE(m_Output->GetSourceHandle().IsNull()) << "the output let go of its source";

    // The node comes back for a new playable with a version the old handle cannot match.
    Playable* next = Make();
    const PlayableHandle reused = next->GetHandle();
    // Relies on the node just returned being the next one handed out; otherwise the check that the
    // old handle stays dead on a reused node would prove nothing.
    EXPECT_EQ(node, reused.node);
    EXPECT_EQ(nullptr, handle.Resolve());
    EXPECT_EQ(next, reused.Resolve());
}

// Four playables feed or are the root: root, a, b and shared. Shared is reached through both a and
// b but must be queued once. Outside consumes the root, so it survives with an emptied input.
TEST_F(PlayableTests, DestroySubgraphTakesEverythingFeedingThePlayable)
{
    Playable* root = Make();
    Playable* a = Make();
    Playable* b = Make();
    Playable* shared = Make();
    Playable* outside = Make();
    ASSERT_TRUE(PlayableGraph::Connect(a, 0, root, -1));
    ASSERT_TRUE(PlayableGraph::Connect(b, 0, root, -1));
    ASSERT_TRUE(PlayableGraph::Connect(shared, 0, a, -1));
    ASSERT_TRUE(PlayableGraph::Connect(root, 0, outside, -1));
    // Connect would refuse this link, since shared's only output port already leads to a.
    // ConnectInput sets just the consumer's side, so the slot has to exist first.
    b->SetInputCount(1);
    ASSERT_TRUE(b->ConnectInput(shared, 0, 0)); // a second consumer of one playable
    m_Graph->DestroySubgraph(root->GetHandle());
    EXPECT_EQ(4u, m_Graph->GetPendingDestroyCount());
    EXPECT_EQ(nullptr, outside->GetInput(0).source);
    Director().FlushPendingChanges();
    EXPECT_EQ(1, m_Graph->GetPlayableCount());
}

TEST_F(PlayableTests, ConnectionRecordsMoveUpTheSizeClassesAndComeBack)
{
    PlayableConnectionPool& pool = Director().GetConnectionPool();
    // The pool belongs to the director and not to this test, so usage is compared with the count
    // taken before the mixer exists.
    const int32_t inUse1 = pool.GetInUseCount(1);
    Playable* mixer = Make();
    std::vector<Playable*> inputs;
    // Appending one at a time forces the mixer's record through the smaller classes. Every input
    // is read back afterwards, because each move to a larger record has to carry the earlier ones
    // along.
    for (int i = 0; i < 70; ++i)
    {
        inputs.push_back(Make());
        ASSERT_TRUE(PlayableGraph::Connect(inputs.back(), 0, mixer, -1));
    }
    EXPECT_EQ(70, mixer->GetInputCount());
    for (int i = 0; i < 70; ++i)
        ASSERT_EQ(inputs[i], mixer->GetInput(i).source) << i;
    EXPECT_EQ(inUse1, pool.GetInUseCount(1)) << "class 1 was left again";
    EXPECT_GE(pool.GetInUseCount(4), 1);

    // A class that ran dry has spares after the next prewarm.
    pool.Prewarm();
    const int32_t allocated = pool.GetAllocatedCount(4);
    EXPECT_GT(allocated, pool.GetInUseCount(4));
    pool.Prewarm();
    // Prewarm answers demand since the last call: the first adds spares for class 4, and the
    // second, with no requests in between, must leave the allocated count alone.
    EXPECT_EQ(allocated, pool.GetAllocatedCount(4)) << "nothing requested since";
}

// A playable's first ports record lives beside it: whatever size its ports reach, by count or by
// connections, past the record's room and back into the pool's classes, they read back, and the
// playable goes without keeping a pooled record.
TEST_F(PlayableTests, PortsReadBackAtEverySizeAndGoWithThePlayable)
{
    struct Row
    {
        int32_t count;
        bool byConnection;
    };
    // The sizes reach the record by both routes: setting the count first and filling the slots, or
    // appending each connection. The row with no ports checks that an empty mixer comes and goes
    // as well.
    const Row kRows[] = { { 0, false }, { 3, false }, { 4, false }, { 5, false }, { 70, false }, { 3, true }, { 4, true }, { 70, true } };
    PlayableConnectionPool& pool = Director().GetConnectionPool();
    const int32_t inUse0 = pool.GetInUseCount(0);
    for (const Row& row : kRows)
    {
        Playable* mixer = Make();
        std::vector<Playable*> sources;
        if (!row.byConnection)
            mixer->SetInputCount(row.count);
        for (int32_t i = 0; i < row.count; ++i)
        {
            sources.push_back(Make());
            ASSERT_TRUE(PlayableGraph::Connect(sources.back(), 0, mixer, row.byConnection ? -1 : i)) << row.count << " " << i;
            // Each slot gets its own weight, 0.5 for the first and 69.5 for the seventieth, all
            // exact as floats, so a weight lost or misplaced when the record moves shows up below.
            mixer->SetInputWeight(i, 0.5f + float(i));
        }
        ASSERT_EQ(row.count, mixer->GetInputCount());
        for (int32_t i = 0; i < row.count; ++i)
        {
            EXPECT_EQ(sources[i], mixer->GetInput(i).source) << row.count << " " << i;
            EXPECT_EQ(0.5f + float(i), mixer->GetInputWeight(i));
            EXPECT_EQ(mixer, sources[i]->GetOutput(0));
        }
        // Takes the mixer together with the sources feeding it, and the flush deletes them, so
        // every row starts without playables from the one before.
        m_Graph->DestroySubgraph(mixer->GetHandle());
        Director().FlushPendingChanges();
    }
    EXPECT_EQ(inUse0, pool.GetInUseCount(0)) << "no pooled record is kept by a playable";
}
} // namespace
