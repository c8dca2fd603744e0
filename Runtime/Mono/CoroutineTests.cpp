/*
 * Runs scripted coroutines on a live behaviour and checks in which pass each step happens. A test
 * takes a behaviour from Host, starts a Script on it, then drives the delayed calls by hand with
 * Pass or NextFrame. Steps append their name and index to the shared LifeCycle log, which Take
 * hands back for comparison. The count of queued delayed calls and the newest coroutine show
 * whether anything is left behind.
 */
#include "Runtime/Mono/Coroutine.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Finalizers.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourTestTypes.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Utilities/TestLogCapture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace BehaviourScriptTest;
typedef std::vector<std::string> Calls;

namespace
{
// Given to Update as the end-of-frame mask. Pass starts no new frame or fixed step for it, so no
// time goes by.
constexpr int kEndOfFramePass = 32;

struct CoroutineTests : Fixture
{
    // The frame pass, the fixed-step pass or the end-of-frame pass of the delayed calls; with
    // collect set, a full collection and the finaliser pump first.
    Calls Pass(int mask)
    {
        // Collecting before the pass, and running the finalisers this queues, removes script
        // objects that nothing holds, so a wait resting on one would show up as a missing step.
        if (collectEachPass)
        {
            Scripting::CollectAndReleaseMemory();
            Tarnix::Finalizers::RunPending();
        }
        LifeCycle::s_Calls.clear();
        if (mask == kRunFixedFrameRate)
            clock.BeginFixedStep(0.02);
        else if (mask == kRunDynamicFrameRate)
            clock.BeginFrame(0.02);
        GetDelayedCallManager().Update(mask);
        clock.EndFixedStep();
        return Take();
    }
    Calls NextFrame() { return Pass(kRunDynamicFrameRate); }

    // Gives a behaviour whose start-up calls are already logged and thrown away, so the first Take
    // in a test sees only its own coroutines.
    MonoBehaviour& Host()
    {
        MonoBehaviour& behaviour = Make();
        Frame(); // its own Start
        Take();
        return behaviour;
    }

    bool collectEachPass = false;
};

Tarnix::Object* YieldNull() { return nullptr; }

// Step i logs name:i before its function runs, and the function's result is yielded. A null entry
// is logged and ends the run: { YieldNull, nullptr } gives null:0 and, a frame later, null:1.
// Running past the last entry ends the run without a log line, so an empty list ends in its first
// step.
Steps* Script(const char* name, std::vector<Steps::Step> steps) { return Steps::New(name, std::move(steps)); }

void YieldTable(CoroutineTests& test)
{
    MonoBehaviour& behaviour = test.Host();
    // null: the next frame.
    EXPECT_NE(nullptr, behaviour.StartCoroutine(Script("null", { YieldNull, nullptr })));
    // The first step runs inside StartCoroutine, before any pass.
    EXPECT_EQ((Calls{ "null:0" }), test.Take());
    EXPECT_EQ((Calls{ "null:1" }), test.NextFrame());
    EXPECT_EQ(Calls{}, test.NextFrame());

    // Seconds: not before they have passed.
    behaviour.StartCoroutine(Script("wait", { [] { return static_cast<Tarnix::Object*>(WaitForSeconds::New(0.5f)); }, nullptr }));
    test.Take();
    // Counts passes up to and including the one that logs: 0.5 s at 0.02 s a frame is 25, with one
    // either way allowed for rounding. The limit of 100 ends the loop if the wait never comes due.
    int frames = 1;
    while (test.NextFrame().empty() && frames < 100)
        ++frames;
    EXPECT_GE(frames, 24);
    EXPECT_LE(frames, 26);

    // Fixed step and end of frame: their own passes only.
    behaviour.StartCoroutine(Script("fixed", { [] { return static_cast<Tarnix::Object*>(WaitForFixedUpdate::StaticClass()->NewObject()); }, nullptr }));
    behaviour.StartCoroutine(Script("end", { [] { return static_cast<Tarnix::Object*>(WaitForEndOfFrame::StaticClass()->NewObject()); }, nullptr }));
    test.Take();
    EXPECT_EQ(Calls{}, test.NextFrame());
    EXPECT_EQ((Calls{ "end:1" }), test.Pass(kEndOfFramePass));
    EXPECT_EQ((Calls{ "fixed:1" }), test.Pass(kRunFixedFrameRate));

    // Nested, ending in its first step: the outer one goes on the next frame.
    behaviour.StartCoroutine(Script("outer", { [] { return static_cast<Tarnix::Object*>(Script("inner", {})); }, nullptr }));
    EXPECT_EQ((Calls{ "outer:0" }), test.Take());
    EXPECT_EQ((Calls{ "outer:1" }), test.NextFrame());

    // Nested, ending later: the outer one goes on at once.
    behaviour.StartCoroutine(Script("outer2", { [] { return static_cast<Tarnix::Object*>(Script("inner2", { YieldNull })); }, nullptr }));
    EXPECT_EQ((Calls{ "outer2:0", "inner2:0" }), test.Take());
    // inner2 has no second entry, so it ends silently in this pass, and outer2 resumes within it
    // instead of a frame later.
    EXPECT_EQ((Calls{ "outer2:1" }), test.NextFrame());
    EXPECT_EQ(Calls{}, test.NextFrame());
    EXPECT_EQ(nullptr, behaviour.GetNewestCoroutine());
}
} // namespace

TEST_F(CoroutineTests, EachYieldKindDecidesWhenTheNextStepRuns)
{
    YieldTable(*this);
}

TEST_F(CoroutineTests, TheSameRunWithAForcedCollectionBeforeEveryPass)
{
    collectEachPass = true;
    YieldTable(*this);
}

TEST_F(CoroutineTests, ACoroutineEndingInItsFirstStepGivesNoHandle)
{
    MonoBehaviour& behaviour = Host();
    // With no yield there is nothing to wait for, so no delayed call is queued and no record stays
    // listed.
    EXPECT_EQ(nullptr, behaviour.StartCoroutine(Script("once", {})));
    EXPECT_EQ(Calls{}, Take());
    EXPECT_EQ(nullptr, behaviour.GetNewestCoroutine());
    EXPECT_EQ(0u, GetDelayedCallManager().GetCallCount());
}

TEST_F(CoroutineTests, ANaNWaitIsReportedAndNeverComesDue)
{
    MonoBehaviour& behaviour = Host();
    TestLogCapture log;
    behaviour.StartCoroutine(Script("nan", { [] { return static_cast<Tarnix::Object*>(WaitForSeconds::New(std::numeric_limits<float>::quiet_NaN())); }, nullptr }));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("float.NaN has been passed into WaitForSeconds which will result in an infinite wait time.", log.Messages()[0]);
    // Fifty frames of 0.02 s are one second. The wait stays queued throughout, as the call count
    // of 1 shows, until StopAllCoroutines removes it.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(Calls{}, NextFrame());
    EXPECT_EQ(1u, GetDelayedCallManager().GetCallCount());
    behaviour.StopAllCoroutines();
    EXPECT_EQ(0u, GetDelayedCallManager().GetCallCount());
    EXPECT_EQ(nullptr, behaviour.GetNewestCoroutine());
}

TEST_F(CoroutineTests, AFinishedHandleContinuesAtOnceAndASecondWaiterIsRefused)
{
    MonoBehaviour& behaviour = Host();
    // The strong handle keeps the coroutine's script object alive after the coroutine has ended,
    // for the late yield below.
    ScriptingGCHandle first;
    first.AcquireStrong(behaviour.StartCoroutine(Script("first", { YieldNull })));
    ASSERT_NE(nullptr, first.GetTarget());
    // Static, so that the step lambdas can return it without capturing anything.
    static ScriptingObjectPtr s_Handle;
    s_Handle = first.GetTarget();
    behaviour.StartCoroutine(Script("a", { [] { return s_Handle; }, nullptr }));
    TestLogCapture log;
    // "a" already waits on the handle, so this yield logs the error and leaves "b" suspended with
    // nothing to resume it.
    behaviour.StartCoroutine(Script("b", { [] { return s_Handle; }, nullptr }));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait for another coroutine!", log.Messages()[0]);
    Take();
    // "first" ends: its waiter goes on in the same pass; "b" never does.
    EXPECT_EQ((Calls{ "a:1" }), NextFrame());
    EXPECT_EQ(Calls{}, NextFrame());

    // Yielding the finished handle goes on at once.
    behaviour.StartCoroutine(Script("late", { [] { return s_Handle; }, nullptr }));
    EXPECT_EQ((Calls{ "late:0", "late:1" }), Take());
    behaviour.StopAllCoroutines();
    s_Handle = nullptr;
    first.ReleaseAndClear();
}

TEST_F(CoroutineTests, StopCoroutineByNameStopsTheOldestAndCancelsEveryWait)
{
    MonoBehaviour& behaviour = Host();
    // Three yields keep both runs waiting at the moment of the stop.
    LifeCycle::s_TickerSteps = { YieldNull, YieldNull, YieldNull };
    ScriptingGCHandle older;
    older.AcquireStrong(behaviour.StartCoroutine("Ticker", nullptr));
    behaviour.StartCoroutine("Ticker", nullptr);
    EXPECT_EQ((Calls{ "Ticker:0", "Ticker:0" }), Take());
    EXPECT_EQ(2u, GetDelayedCallManager().GetCallCount());
    behaviour.StopCoroutine("Ticker");
    EXPECT_EQ(0u, GetDelayedCallManager().GetCallCount());
    EXPECT_EQ(Calls{}, NextFrame());
    // Each lost its wait, its only holder, and ended; the record kept for its handle is done.
    Coroutine* olderRecord = GetCoroutineFromHandle(older.GetTarget());
    EXPECT_FALSE(olderRecord->IsInList());
    EXPECT_TRUE(olderRecord->isDone);
    EXPECT_EQ(nullptr, behaviour.GetNewestCoroutine());
    behaviour.StopAllCoroutines();
    older.ReleaseAndClear();
}

TEST_F(CoroutineTests, AnInactiveObjectStartsNoCoroutine)
{
    MonoBehaviour& behaviour = Make(true, false);
    TestLogCapture log;
    // By name, the message quotes the method; for a ready-made enumerator there is no name to
    // quote. The empty log at the end shows that no script code ran.
    EXPECT_EQ(nullptr, behaviour.StartCoroutine("Ticker", nullptr));
    EXPECT_EQ(nullptr, behaviour.StartCoroutine(Script("never", {})));
    ASSERT_EQ(2u, log.Count());
    const std::string name = behaviour.GetName();
    EXPECT_EQ("Coroutine 'Ticker' couldn't be started because the the game object '" + name + "' is inactive!", log.Messages()[0]);
    EXPECT_EQ("Coroutine couldn't be started because the the game object '" + name + "' is inactive!", log.Messages()[1]);
    EXPECT_EQ(Calls{}, Take());
}

TEST_F(CoroutineTests, ADroppedHandleIsReleasedOnlyByTheFinaliserPump)
{
    MonoBehaviour& behaviour = Host();
    // The counter is static and runs on across tests, so only its growth from here counts.
    const int finalized = CoroutineHandle::s_Finalized;
    // The handle is dropped at once; the coroutine finishes later and its record waits for
    // the handle's finaliser.
    behaviour.StartCoroutine(Script("dropped", { YieldNull, nullptr }));
    NextFrame();
    // Up to five rounds, so the test does not depend on the first collection finding the handle
    // unreachable.
    for (int i = 0; i < 5 && CoroutineHandle::s_Finalized == finalized; ++i)
    {
        Scripting::CollectAndReleaseMemory();
        EXPECT_EQ(finalized, CoroutineHandle::s_Finalized); // collections only queue
        Tarnix::Finalizers::RunPending();
    }
    EXPECT_GT(CoroutineHandle::s_Finalized, finalized);
}

TEST_F(CoroutineTests, DestroyingTheBehaviourFromInsideAStepDropsItsCoroutines)
{
    MonoBehaviour& behaviour = Host();
    // The ID outlives the object, so the step can look the behaviour up and the test can later
    // prove it gone.
    static int32_t s_ID;
    s_ID = behaviour.GetInstanceID();
    behaviour.StartCoroutine(Script("doom", { YieldNull, [] {
        GameObjectUtility::DestroyObjectFully(Object::IDToPointer(s_ID));
        return static_cast<Tarnix::Object*>(nullptr);
    }, nullptr }));
    Take();
    // The behaviour is destroyed while its own step is still running: the callbacks are logged
    // inside the same pass, and the third step never runs although the second one yields.
    EXPECT_EQ((Calls{ "doom:1", "OnDisable", "OnDestroy" }), NextFrame());
    EXPECT_EQ(nullptr, Object::IDToPointer(s_ID));
    EXPECT_EQ(Calls{}, NextFrame());
    EXPECT_EQ(0u, GetDelayedCallManager().GetCallCount());
}
