/*
 * Tests coroutine stepping against a simulated clock. Scripted enumerators log their name and step
 * index, a test drives one delayed-call pass at a time through Pass or NextFrame, and the logged
 * calls are compared with the expected order. Beside that log the tests watch the number of
 * pending delayed calls, the behaviour's newest coroutine and, for operations, the reference
 * count, so a leaked wait shows up as well as a wrong step. State shared with the step functions
 * sits in statics, because those lambdas capture nothing.
 */
#include "Runtime/GameCode/Coroutine.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Finalizers.h"
#include "Runtime/GameCode/AsyncOperation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/GameCode/MonoBehaviourTestTypes.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace BehaviourScriptTest;
typedef std::vector<std::string> Calls;

namespace
{
// Has to equal the mode Coroutine.cpp queues WaitForEndOfFrame with; that constant is local to its
// file.
constexpr int kEndOfFramePass = 32;

struct CoroutineTests : Fixture
{
    // The frame pass, the fixed-step pass or the end-of-frame pass of the delayed calls; with
    // collect set, a full collection and the finaliser pump first.
    Calls Pass(int mask)
    {
        if (collectEachPass)
        {
            // Runs before the call list is cleared, so anything logged by a finaliser is not taken
            // for part of the pass.
            Scripting::CollectAndReleaseMemory();
            Tarnix::Finalizers::RunPending();
        }
        LifeCycle::s_Calls.clear();
        // Only the frame and fixed-step masks move the clock, by 0.02 each; an end-of-frame pass
        // runs at the time already reached.
        if (mask == kRunFixedFrameRate)
            clock.BeginFixedStep(0.02);
        else if (mask == kRunDynamicFrameRate)
            clock.BeginFrame(0.02);
        GetDelayedCallManager().Update(mask);
        clock.EndFixedStep();
        return Take();
    }
    Calls NextFrame() { return Pass(kRunDynamicFrameRate); }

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

Steps* Script(const char* name, std::vector<Steps::Step> steps) { return Steps::New(name, std::move(steps)); }

// Checks for each kind of yield that the step runs in its own pass and not earlier. A step listed
// in the script logs its index, while running past the end logs nothing, so the inner coroutines
// finish silently.
void YieldTable(CoroutineTests& test)
{
    MonoBehaviour& behaviour = test.Host();
    // null: the next frame.
    EXPECT_NE(nullptr, behaviour.StartCoroutine(Script("null", { YieldNull, nullptr })));
    EXPECT_EQ((Calls{ "null:0" }), test.Take());
    EXPECT_EQ((Calls{ "null:1" }), test.NextFrame());
    EXPECT_EQ(Calls{}, test.NextFrame());

    // Seconds: not before they have passed.
    behaviour.StartCoroutine(Script("wait", { [] { return static_cast<Tarnix::Object*>(WaitForSeconds::New(0.5f)); }, nullptr }));
    test.Take();
    // Counts the frame that delivers the step: 0.5 seconds at 0.02 a frame is 25, with one either
    // way for rounding. The limit of 100 makes a wait that never comes due fail instead of looping
    // for ever.
    int frames = 1;
    while (test.NextFrame().empty() && frames < 100)
        ++frames;
    EXPECT_GE(frames, 24);
    EXPECT_LE(frames, 26);

    // Fixed step and end of frame: their own passes only.
    behaviour.StartCoroutine(Script("fixed", { [] { return static_cast<Tarnix::Object*>(WaitForFixedUpdate::StaticClass()->NewObject()); }, nullptr }));
    behaviour.StartCoroutine(Script("end", { [] { return static_cast<Tarnix::Object*>(WaitForEndOfFrame::StaticClass()->NewObject()); }, nullptr }));
    test.Take();
    // Both calls are pending here, so each pass also shows that it leaves the other kind alone.
    EXPECT_EQ(Calls{}, test.NextFrame());
    EXPECT_EQ((Calls{ "end:1" }), test.Pass(kEndOfFramePass));
    EXPECT_EQ((Calls{ "fixed:1" }), test.Pass(kRunFixedFrameRate));

    // Nested, ending in its first step: the outer one goes on the next frame.
    behaviour.StartCoroutine(Script("outer", { [] { return static_cast<Tarnix::Object*>(Script("inner", {})); }, nullptr }));
    // inner has no steps, so CreateCoroutine hands back no child and outer is queued for the next
    // frame.
    EXPECT_EQ((Calls{ "outer:0" }), test.Take());
    EXPECT_EQ((Calls{ "outer:1" }), test.NextFrame());

    // Nested, ending later: the outer one goes on at once.
    behaviour.StartCoroutine(Script("outer2", { [] { return static_cast<Tarnix::Object*>(Script("inner2", { YieldNull })); }, nullptr }));
    EXPECT_EQ((Calls{ "outer2:0", "inner2:0" }), test.Take());
    // inner2 is resumed, finds no more steps, and Run steps its waiter within the same pass.
    EXPECT_EQ((Calls{ "outer2:1" }), test.NextFrame());
    EXPECT_EQ(Calls{}, test.NextFrame());
    EXPECT_EQ(nullptr, behaviour.GetNewestCoroutine());
}
} // namespace

TEST_F(CoroutineTests, EachYieldKindDecidesWhenTheNextStepRuns)
{
    YieldTable(*this);
}

// A waiting coroutine's enumerator has to survive on the record's strong GC handle; if that root
// were lost, the same expectations would fail here.
TEST_F(CoroutineTests, TheSameRunWithAForcedCollectionBeforeEveryPass)
{
    collectEachPass = true;
    YieldTable(*this);
}

// The first MoveNext already ends it. Only the creator's reference is left, so the record goes and
// no handle, list entry or delayed call remains.
TEST_F(CoroutineTests, ACoroutineEndingInItsFirstStepGivesNoHandle)
{
    MonoBehaviour& behaviour = Host();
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
    // Fifty frames are one second of clock time. The wait stays queued with an infinite due time,
    // so the count of one below is the wait itself.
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
    // Keeps the script handle alive, and with it the record after "first" has ended, so that
    // "late" can still yield it and find isDone set.
    ScriptingGCHandle first;
    first.AcquireStrong(behaviour.StartCoroutine(Script("first", { YieldNull })));
    ASSERT_NE(nullptr, first.GetTarget());
    static ScriptingObjectPtr s_Handle;
    s_Handle = first.GetTarget();
    // "a" takes the single waiter place of "first", which leaves none for "b".
    behaviour.StartCoroutine(Script("a", { [] { return s_Handle; }, nullptr }));
    TestLogCapture log;
    behaviour.StartCoroutine(Script("b", { [] { return s_Handle; }, nullptr }));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait for another coroutine!", log.Messages()[0]);
    Take();
    // "first" ends: its waiter goes on in the same pass; "b" never does.
    EXPECT_EQ((Calls{ "a:1" }), NextFrame());
    EXPECT_EQ(Calls{}, NextFrame());

    // Yielding the finished handle goes on at once.
    behaviour.StartCoroutine(Script("late", { [] { return s_Handle; }, nullptr }));
    // Both steps run inside StartCoroutine: a finished record makes ProcessYieldedValue continue
    // without queuing anything.
    EXPECT_EQ((Calls{ "late:0", "late:1" }), Take());
    behaviour.StopAllCoroutines();
    s_Handle = nullptr;
    first.ReleaseAndClear();
}

TEST_F(CoroutineTests, StopCoroutineByNameStopsTheOldestAndCancelsEveryWait)
{
    MonoBehaviour& behaviour = Host();
    // With three steps, each Ticker would still log in the next frame if left running, so the
    // empty list below cannot mean that they had simply finished.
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
    // The record can still be read because "older" holds its script handle; without one, the last
    // Release would have freed it.
    EXPECT_FALSE(olderRecord->IsInList());
    EXPECT_TRUE(olderRecord->isDone);
    EXPECT_EQ(nullptr, behaviour.GetNewestCoroutine());
    behaviour.StopAllCoroutines();
    older.ReleaseAndClear();
}

// A handle may be stopped through any behaviour: the wait of its own behaviour goes with it,
// rather than coming due later as a continue failure.
TEST_F(CoroutineTests, StoppingAHandleThroughAnotherBehaviourCancelsItsWait)
{
    MonoBehaviour& owner = Host();
    MonoBehaviour& other = Host();
    LifeCycle::s_TickerSteps = { YieldNull, YieldNull };
    ScriptingGCHandle handle;
    handle.AcquireStrong(owner.StartCoroutine("Ticker", nullptr));
    Take();
    // The raw pointer stays usable after the stop for as long as the script handle, and so the
    // record, is held.
    Coroutine* record = GetCoroutineFromHandle(handle.GetTarget());
    ASSERT_NE(nullptr, record);
    ASSERT_EQ(1u, GetDelayedCallManager().GetCallCount());

    other.StopCoroutine(record);
    EXPECT_EQ(0u, GetDelayedCallManager().GetCallCount());
    EXPECT_TRUE(record->isDone);
    EXPECT_EQ(nullptr, owner.GetNewestCoroutine());
    // Opened after the stop, so it sees the next pass alone. A call still queued would show here,
    // since ContinueCoroutine logs when the object is not the record's behaviour.
    TestLogCapture log;
    EXPECT_EQ(Calls{}, NextFrame());
    EXPECT_EQ(0u, log.Count());
    handle.ReleaseAndClear();
}

// Script code can pass a null name: it names no method and stops nothing.
TEST_F(CoroutineTests, ANullNameStartsNoCoroutineAndStopsNone)
{
    MonoBehaviour& behaviour = Host();
    LifeCycle::s_TickerSteps = { YieldNull, YieldNull };
    behaviour.StartCoroutine("Ticker", nullptr);
    Take();
    {
        TestLogCapture log;
        EXPECT_EQ(nullptr, behaviour.StartCoroutine(static_cast<const char*>(nullptr), nullptr));
        ASSERT_EQ(1u, log.Count());
        // A null name appears as an empty one, so this is still the form of the message that names
        // a method.
        EXPECT_EQ("Coroutine '' couldn't be started!", log.Messages()[0]);
    }
    behaviour.StopCoroutine(static_cast<const char*>(nullptr));
    // The wait of Ticker is still queued and delivers its next step, which shows that the null
    // name matched nothing.
    EXPECT_EQ(1u, GetDelayedCallManager().GetCallCount());
    EXPECT_EQ((Calls{ "Ticker:1" }), NextFrame());
}

// Starts both by name and by enumerator, since only the first message can carry a method name. The
// refusal expected here is for an inactive object, not the one CreateCoroutine gives while an
// object is being deactivated.
TEST_F(CoroutineTests, AnInactiveObjectStartsNoCoroutine)
{
    MonoBehaviour& behaviour = Make(true, false);
    TestLogCapture log;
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
    // The counter is shared by the handle class, so the test asks for growth from this value
    // rather than for exactly one.
    const int finalized = CoroutineHandle::s_Finalized;
    // The handle is dropped at once; the coroutine finishes later and its record waits for
    // the handle's finaliser.
    behaviour.StartCoroutine(Script("dropped", { YieldNull, nullptr }));
    NextFrame();
    // The first collection need not find the handle dead, so up to five rounds are tried, ending
    // as soon as the finaliser has run.
    for (int i = 0; i < 5 && CoroutineHandle::s_Finalized == finalized; ++i)
    {
        Scripting::CollectAndReleaseMemory();
        EXPECT_EQ(finalized, CoroutineHandle::s_Finalized); // collections only queue
        Tarnix::Finalizers::RunPending();
    }
    EXPECT_GT(CoroutineHandle::s_Finalized, finalized);
}

// The behaviour goes away while Run is inside the step. Run's own reference keeps the record valid
// until the call returns, and with no behaviour left no next step is queued.
TEST_F(CoroutineTests, DestroyingTheBehaviourFromInsideAStepDropsItsCoroutines)
{
    MonoBehaviour& behaviour = Host();
    static int32_t s_ID;
    // The ID is kept instead of the pointer because it can still be looked up after the
    // destruction, where it gives null.
    s_ID = behaviour.GetInstanceID();
    behaviour.StartCoroutine(Script("doom", { YieldNull, [] {
        GameObjectUtility::DestroyObjectFully(Object::IDToPointer(s_ID));
        return static_cast<Tarnix::Object*>(nullptr);
    }, nullptr }));
    Take();
    EXPECT_EQ((Calls{ "doom:1", "OnDisable", "OnDestroy" }), NextFrame());
    EXPECT_EQ(nullptr, Object::IDToPointer(s_ID));
    EXPECT_EQ(Calls{}, NextFrame());
    EXPECT_EQ(0u, GetDelayedCallManager().GetCallCount());
}

TEST_F(CoroutineTests, DestroyingTheBehaviourWhileItsYieldIsReadStartsNothingFurther)
{
    MonoBehaviour& behaviour = Host();
    static int32_t s_ID;
    s_ID = behaviour.GetInstanceID();
    behaviour.StartCoroutine(Script("doom", { YieldNull, [] { return static_cast<Tarnix::Object*>(Script("inner", { YieldNull })); }, nullptr }));
    Take();
    // The hook runs inside the Current getter, so the destruction falls between MoveNext and the
    // handling of its value. Setting it after the first step aims it at the second. If the yielded
    // enumerator were still started, "inner:0" would appear in the list.
    Steps::s_OnCurrent = [] { GameObjectUtility::DestroyObjectFully(Object::IDToPointer(s_ID)); };
    EXPECT_EQ((Calls{ "doom:1", "OnDisable", "OnDestroy" }), NextFrame());
    EXPECT_EQ(nullptr, Object::IDToPointer(s_ID));
    EXPECT_EQ(Calls{}, NextFrame());
    EXPECT_EQ(0u, GetDelayedCallManager().GetCallCount());
}

namespace
{
// Finishes only when a test sets done, which decides through IsDone whether WaitForOperation parks
// a coroutine.
class TestOperation : public AsyncOperation
{
public:
    TestOperation() : AsyncOperation(kMemNewDelete) {}
    bool IsDone() const override { return done; }
    float GetProgress() const override { return done ? 1.0f : 0.0f; }
    bool done = false;
};

// Each coroutine yields the twin of s_Operation, then null.
TestOperation* s_Operation = nullptr;
// Each call makes a new managed object around the same native operation, so two coroutines yield
// different objects yet compete for one callback. The twin adds no reference to the operation.
Tarnix::Object* YieldOperation()
{
    auto* twin = static_cast<OperationHandle*>(OperationHandle::StaticClass()->NewObject());
    twin->m_Ptr = s_Operation;
    return twin;
}

struct OperationCoroutineTests : CoroutineTests
{
    void SetUp() override
    {
        CoroutineTests::SetUp();
        s_Operation = TRELM_NEW(TestOperation, kMemNewDelete)();
    }
    // Checked before the base tear-down, so the records must have let go by themselves and not
    // through the fixture's cleaning up.
    void TearDown() override
    {
        // Only the test's own reference is left: every record gave its one back.
        EXPECT_EQ(1, s_Operation->GetRefCount());
        EXPECT_FALSE(s_Operation->HasCoroutineCallback());
        s_Operation->Release();
        s_Operation = nullptr;
        CoroutineTests::TearDown();
    }
    Calls Complete()
    {
        // Set first, so that code run by the completion already sees a finished operation.
        s_Operation->done = true;
        s_Operation->InvokeCompletion();
        return Take();
    }
};
} // namespace

// The coroutine parks on the operation, holding a reference, and resumes once, at completion;
// a second coroutine yielding the same operation is refused and goes on next frame; a done
// operation goes on next frame too.
TEST_F(OperationCoroutineTests, TheOperationResumesItsCoroutineOnceWhenItCompletes)
{
    MonoBehaviour& behaviour = Host();
    behaviour.StartCoroutine(Script("load", { YieldOperation, nullptr }));
    EXPECT_EQ((Calls{ "load:0" }), Take());
    EXPECT_TRUE(s_Operation->HasCoroutineCallback());
    // One reference is the test's own, the other the parked record's.
    EXPECT_EQ(2, s_Operation->GetRefCount());

    TestLogCapture log;
    behaviour.StartCoroutine(Script("second", { YieldOperation, nullptr }));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("This asynchronous operation is already being yielded from another coroutine. An asynchronous operation can only be yielded once.", log.Messages()[0]);
    EXPECT_EQ((Calls{ "second:0" }), Take());
    EXPECT_EQ((Calls{ "second:1" }), NextFrame());
    EXPECT_EQ(Calls{}, NextFrame());

    EXPECT_EQ((Calls{ "load:1" }), Complete());
    // The first completion used up the callback, so a second one resumes nothing.
    EXPECT_EQ(Calls{}, Complete());
    EXPECT_EQ(Calls{}, NextFrame());
    EXPECT_EQ(nullptr, behaviour.GetNewestCoroutine());

    behaviour.StartCoroutine(Script("done", { YieldOperation, nullptr }));
    EXPECT_EQ((Calls{ "done:0" }), Take());
    // WaitForOperation turns a done operation away before setting a callback, which leaves the
    // one-frame wait.
    EXPECT_FALSE(s_Operation->HasCoroutineCallback());
    EXPECT_EQ((Calls{ "done:1" }), NextFrame());
    EXPECT_EQ(Calls{}, NextFrame());
}

// A stopped coroutine, or one whose behaviour is gone, is not resumed: completion only
// releases it. The table: stop all, destroy the owner, destroy it from inside the resumed step.
TEST_F(OperationCoroutineTests, AStoppedOrDestroyedOwnerIsOnlyReleased)
{
    struct Case
    {
        const char* name;
        int action; // 0 stop, 1 destroy before completion, 2 destroy inside the resumed step
        Calls atCompletion;
    };
    const Case cases[] = {
        { "stopped", 0, {} },
        { "destroyed", 1, {} },
        { "destroyedInside", 2, { "inside:1", "OnDisable", "OnDestroy" } },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // The first case uses the operation from SetUp. Later cases need a fresh one, because
        // Complete left the old one done and no coroutine would park on it.
        if (test.name != cases[0].name)
        {
            s_Operation->Release();
            s_Operation = TRELM_NEW(TestOperation, kMemNewDelete)();
        }
        MonoBehaviour& behaviour = Host();
        static int32_t s_ID;
        s_ID = behaviour.GetInstanceID();
        if (test.action == 2)
            behaviour.StartCoroutine(Script("inside", { YieldOperation, [] {
                GameObjectUtility::DestroyObjectFully(Object::IDToPointer(s_ID));
                return static_cast<Tarnix::Object*>(nullptr);
            }, nullptr }));
        else
            behaviour.StartCoroutine(Script("waits", { YieldOperation, nullptr }));
        Take();
        ASSERT_EQ(2, s_Operation->GetRefCount());
        if (test.action == 0)
            behaviour.StopAllCoroutines();
        else if (test.action == 1)
            GameObjectUtility::DestroyObjectFully(&behaviour);
        // Drops the OnDisable and OnDestroy calls of the second case, so that atCompletion lists
        // only what the completion itself causes.
        Take();
        TestLogCapture log; // no "Coroutine continue failure": the callback does not run
        EXPECT_EQ(test.atCompletion, Complete());
        EXPECT_EQ(0u, log.Count());
        EXPECT_EQ(1, s_Operation->GetRefCount());
        EXPECT_EQ(Calls{}, NextFrame());
        EXPECT_EQ(0u, GetDelayedCallManager().GetCallCount());
        // The stopped case still has its behaviour; it is removed so that it cannot log into the
        // next case.
        if (Object* left = Object::IDToPointer(s_ID))
            GameObjectUtility::DestroyObjectFully(left);
        Take();
    }
}
