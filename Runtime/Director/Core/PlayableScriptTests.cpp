// Script behaviours on playables: the callbacks of a graph's life in order with their frame
// records, a class without callbacks, an exception inside PrepareFrame, the data preparation of
// a delayed playable, the method cache's generations, and the handle checks' exceptions.

#include "Runtime/Director/Core/DirectorScriptTestTypes.h"
#include "Runtime/Director/Core/DirectorTestTypes.h"

#include "Platform/Tarnix/Exception.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"

using namespace DirectorScriptTest;

namespace
{
// Reduces the recorded calls to their names, in the order they happened, so that a test can
// compare a whole sequence at once.
std::vector<std::string> Names()
{
    std::vector<std::string> names;
    for (const Call& call : Calls())
        names.push_back(call.name);
    return names;
}

class PlayableScriptTests : public DirectorTest
{
protected:
    // The call record and the two hooks are globals that outlive a single test, so they are reset
    // before the graph is made. Game time is chosen because the tests expect the delta given to
    // RunFrame to arrive in the frames.
    void SetUp() override
    {
        DirectorTest::SetUp();
        Calls().clear();
        g_ThrowInPrepareFrame = false;
        g_OnPlayableDestroy = nullptr;
        m_Graph = MakeGraph(&m_Output);
        m_Graph->SetTimeUpdateMode(PlayableGraph::kTimeGameTime);
    }
    // The playable belongs to the graph. Its behaviour is set straight away, and the tests read
    // the cached method index directly after this call.
    Playable* MakeScripted(ScriptingClassPtr klass)
    {
        Playable* playable = m_Graph->CreatePlayable<Playable>(0);
        playable->SetBehaviour(Scripting::InstantiateObject(klass));
        return playable;
    }

    PlayableGraph* m_Graph = nullptr;
    RecordingOutput* m_Output = nullptr;
};

// Eight calls are expected: index 0 is the graph start, 1 the play, 2 to 4 the three prepared
// frames, 5 the pause, 6 the graph stop and 7 the destruction. The frame run after Pause adds
// OnBehaviourPause but no further PrepareFrame.
TEST_F(PlayableScriptTests, AGraphsLifeReachesTheBehaviourInOrder)
{
    Playable* playable = MakeScripted(RecordingBehaviour::StaticClass());
    m_Output->SetSourcePlayable(playable);
    EXPECT_GT(playable->GetScriptMethodsIndex(), 0);
    EXPECT_FALSE(playable->IsJobEligible());
    m_Graph->Play();
    const double deltas[] = { 0.1, 0.05, 0.2 };
    for (double delta : deltas)
        RunFrame(delta);
    playable->Pause();
    RunFrame(0.1);
    m_Graph->Stop();
    Director().FlushPendingChanges();
    DestroyGraphNow(m_Graph);
    EXPECT_EQ((std::vector<std::string>{ "OnGraphStart", "OnBehaviourPlay", "PrepareFrame", "PrepareFrame", "PrepareFrame",
                                         "OnBehaviourPause", "OnGraphStop", "OnPlayableDestroy" }),
              Names());

    // An assertion rather than an expectation, since the indexing below would run past the end of
    // a shorter list.
    ASSERT_EQ(8u, Calls().size());
    uint64_t lastFrame = 0;
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const FrameValue& frame = Calls()[2 + i].frame;
        // Ids have to rise strictly, and because lastFrame starts at 0 the first one must be above
        // zero.
        EXPECT_GT(frame.frameId, lastFrame);
        lastFrame = frame.frameId;
        EXPECT_FLOAT_EQ(float(deltas[i]), float(frame.deltaTime));
        EXPECT_EQ(1.0f, frame.weight);
        EXPECT_EQ(1.0f, frame.effectiveWeight);
        EXPECT_EQ(1.0f, frame.effectiveSpeed);
        EXPECT_EQ(kScriptFramePlaying, frame.flags);
        EXPECT_NE(0, frame.output.node) << "the output's handle";
    }
    EXPECT_EQ(kScriptFramePlaying | kScriptFrameSeek, Calls()[1].frame.flags) << "no time advanced yet";
    EXPECT_EQ(0, Calls()[5].frame.flags) << "paused";
}

// With a duration of 1.0 the time goes 0.1, then 0.95 as set, then 1.05 wrapped to 0.05, then
// 0.15. The matching PrepareFrame records are calls 2 to 5, after the graph start and the play:
// plain, seek, looped, plain.
TEST_F(PlayableScriptTests, ASeekAndALoopShowInTheFrameFlagsForThatFrameOnly)
{
    Playable* playable = MakeScripted(RecordingBehaviour::StaticClass());
    m_Output->SetSourcePlayable(playable);
    playable->SetWrapMode(Playable::kWrapLoop);
    playable->SetDuration(1.0);
    m_Graph->Play();
    RunFrame(0.1);
    playable->SetTime(0.95);
    RunFrame(0.1);
    RunFrame(0.1);
    RunFrame(0.1);
    const std::vector<Call>& calls = Calls();
    ASSERT_EQ(6u, calls.size());
    EXPECT_EQ(kScriptFramePlaying, calls[2].frame.flags);
    EXPECT_EQ(kScriptFramePlaying | kScriptFrameSeek, calls[3].frame.flags);
    EXPECT_EQ(kScriptFramePlaying | kScriptFrameLooped, calls[4].frame.flags);
    EXPECT_EQ(kScriptFramePlaying, calls[5].frame.flags);
}

// An index of -1 marks a class with nothing to call, and asking the cache again gives the same
// answer. The playable itself still runs, so its time advances by the frame's delta.
TEST_F(PlayableScriptTests, AClassWithoutCallbacksCachesMinusOneAndIsNeverCalled)
{
    Playable* playable = MakeScripted(SilentBehaviour::StaticClass());
    m_Output->SetSourcePlayable(playable);
    EXPECT_EQ(-1, playable->GetScriptMethodsIndex());
    EXPECT_EQ(-1, Director().CacheScriptingMethods(SilentBehaviour::StaticClass()));
    m_Graph->Play();
    RunFrame(0.1);
    EXPECT_TRUE(Calls().empty());
    EXPECT_NEAR(0.1, playable->GetTime(), 1e-6);
}

TEST_F(PlayableScriptTests, AnExceptionInPrepareFrameIsLoggedOnceAndTheTraversalGoesOn)
{
    Playable* root = MakeScripted(RecordingBehaviour::StaticClass());
    Playable* input = m_Graph->CreatePlayable<Playable>(0);
    ASSERT_TRUE(PlayableGraph::Connect(input, 0, root, -1));
    m_Output->SetSourcePlayable(root);
    m_Graph->Play();
    // Play is flushed before throwing is switched on and before the log capture begins, so that
    // the single expected message belongs to the frame below.
    Director().FlushPendingChanges();
    g_ThrowInPrepareFrame = true;
    TestLogCapture log;
    RunFrame(0.1);
    ASSERT_EQ(1u, log.Count()) << "the exception's report";
    EXPECT_NE(0, log.Modes()[0] & LogMode::kErrorMask);
    EXPECT_NEAR(0.1, input->GetTime(), 1e-6) << "the input below was still visited";
}

// After the first frame 0.4 of the delay is left, more than the lead time of 0.25, so nothing is
// prepared. After the second 0.2 is left and PrepareData runs. The third frame lasts 0.3: 0.2 uses
// up the delay and 0.1 reaches PrepareFrame as its delta.
TEST_F(PlayableScriptTests, ADelayedPlayablePreparesItsDataOnceWithinItsLeadTime)
{
    Playable* playable = MakeScripted(RecordingBehaviour::StaticClass());
    m_Output->SetSourcePlayable(playable);
    playable->SetDelay(0.5);
    playable->SetLeadTime(0.25f);
    m_Graph->Play();
    RunFrame(0.1); // 0.4 left
    RunFrame(0.2); // 0.2 left: within the lead time
    RunFrame(0.3); // the delay ends
    EXPECT_EQ((std::vector<std::string>{ "OnGraphStart", "OnBehaviourDelay", "PrepareData", "OnBehaviourPlay", "PrepareFrame" }), Names());
    // Masked to two flags: the record has to say delayed and not playing, whatever other flags it
    // carries.
    EXPECT_EQ(kScriptFrameDelayed, Calls()[2].frame.flags & (kScriptFrameDelayed | kScriptFramePlaying));
    EXPECT_NEAR(0.1, Calls()[4].frame.deltaTime, 1e-6) << "what is left of the frame after the delay";
}

// Each destroy callback creates another scripted playable, so destruction would never finish
// without a limit. Ten callbacks are expected, the replacement made in the tenth goes without one,
// and a single message reports the situation.
TEST_F(PlayableScriptTests, ABehaviourMakingAPlayableInEveryDestroyCallbackCannotKeepItsGraphAlive)
{
    MakeScripted(RecordingBehaviour::StaticClass());
    g_OnPlayableDestroy = [this] { MakeScripted(RecordingBehaviour::StaticClass()); };
    TestLogCapture log;
    DestroyGraphNow(m_Graph);
    // The hook captures this fixture, so it is cleared as soon as the graph is gone.
    g_OnPlayableDestroy = nullptr;
    EXPECT_EQ(std::vector<std::string>(10, "OnPlayableDestroy"), Names()) << "one callback per pass, then none";
    ASSERT_EQ(1u, log.Count());
    EXPECT_NE(std::string::npos, log.Messages()[0].find("kept making new ones"));
}

// Calls ProcessFrame directly on a graph that was never played, which is why exactly one call is
// recorded. The delta 0.125 is exact in binary, so it can be compared without a tolerance.
TEST_F(PlayableScriptTests, ProcessFrameReceivesTheFramesDelta)
{
    Playable* playable = MakeScripted(RecordingBehaviour::StaticClass());
    FrameData frame{};
    frame.frameId = 7;
    frame.deltaTime = 0.125;
    frame.weight = frame.effectiveWeight = 1.0f;
    frame.effectivePlayState = kPlayStatePlaying;
    playable->ProcessFrame(frame, nullptr);
    ASSERT_EQ(1u, Calls().size());
    EXPECT_EQ("ProcessFrame", Calls()[0].name);
    EXPECT_EQ(7u, Calls()[0].frame.frameId);
    EXPECT_EQ(0.125, Calls()[0].frame.deltaTime);
}

TEST_F(PlayableScriptTests, ClearingTheMethodCacheEmptiesEveryCachedIndex)
{
    Playable* playable = MakeScripted(RecordingBehaviour::StaticClass());
    const int16_t index = playable->GetScriptMethodsIndex();
    ASSERT_GT(index, 0);
    EXPECT_EQ(index, Director().CacheScriptingMethods(RecordingBehaviour::StaticClass())) << "a cache hit";
    EXPECT_NE(nullptr, Director().GetScriptingMethods(index).prepareFrame);
    // After each clear the old index must lead to an empty entry, and caching the class again must
    // fill one. The first three fresh indices have to differ from the original; the fourth is not
    // compared, so callers should not count on an old index staying distinct for ever.
    for (int generation = 0; generation < 4; ++generation)
    {
        Director().ClearScriptingMethodCache();
        EXPECT_EQ(nullptr, Director().GetScriptingMethods(index).prepareFrame) << generation;
        const int16_t fresh = Director().CacheScriptingMethods(RecordingBehaviour::StaticClass());
        EXPECT_NE(nullptr, Director().GetScriptingMethods(fresh).prepareFrame);
        if (generation < 3)
            EXPECT_NE(index, fresh);
    }
    m_Output->SetSourcePlayable(playable);
    m_Graph->Play();
    // Cleared once more with nothing cached afterwards, because the last fresh entry may sit at
    // the playable's old index. The playable still holds that index when the frame runs.
    Director().ClearScriptingMethodCache();
    RunFrame(0.1);
    for (const Call& call : Calls())
        EXPECT_NE("PrepareFrame", call.name) << "a stale index calls nothing";
}

// A null handle passes IsValid but fails ThrowIfInvalid, and the two failure kinds differ:
// ArgumentNullException for null, ArgumentException for a handle whose playable is gone. The
// exception variable is set back to null between checks so that an earlier result cannot satisfy a
// later one.
TEST_F(PlayableScriptTests, HandleChecksHandTheirExceptionsToTheCaller)
{
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_TRUE(PlayableHandle::IsValid(PlayableHandle::Null(), &exception));
    EXPECT_EQ(nullptr, exception);
    EXPECT_FALSE(PlayableHandle::ThrowIfInvalid(PlayableHandle::Null(), &exception));
    ASSERT_NE(nullptr, exception);
    EXPECT_EQ("The Playable is null.", ScriptingTest::Utf8(static_cast<Tarnix::Exception*>(exception)->GetMessage()));
    EXPECT_STREQ("ArgumentNullException", Scripting::GetClassName(Scripting::GetObjectClass(exception)));

    Playable* playable = MakeScripted(RecordingBehaviour::StaticClass());
    const PlayableHandle handle = playable->GetHandle();
    exception = nullptr;
    // For a scripted playable the type reported is the class of its behaviour.
    ScriptingObjectPtr type = PlayableHandle::GetPlayableType(handle, &exception);
    EXPECT_EQ(nullptr, exception);
    EXPECT_EQ(RecordingBehaviour::StaticClass(), Scripting::GetClassFromTypeObject(type));

    m_Graph->DestroyPlayable(handle);
    // The flush is what deletes the playable; the handle is checked as invalid only after it.
    Director().FlushPendingChanges();
    EXPECT_FALSE(PlayableHandle::IsValid(handle, &exception));
    ASSERT_NE(nullptr, exception);
    EXPECT_EQ("The Playable is invalid. It has either been Disposed or was never created.",
              ScriptingTest::Utf8(static_cast<Tarnix::Exception*>(exception)->GetMessage()));
    EXPECT_STREQ("ArgumentException", Scripting::GetClassName(Scripting::GetObjectClass(exception)));
    exception = nullptr;
    EXPECT_EQ(nullptr, PlayableHandle::GetPlayableType(handle, &exception));
    EXPECT_NE(nullptr, exception);
}
} // namespace
