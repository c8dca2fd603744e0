/*
 * Exercises the delayed call manager on a hand-driven clock and checks the exact order of
 * callbacks and clean-ups. Each test schedules Call objects through the fixture, moves the clock,
 * runs passes with a chosen mask and compares s_Log with the expected lines. Record and Cleanup
 * write that log, and a Call's action lets a test schedule or cancel from inside a running
 * callback. The manager under test sits in the global slot, so the free functions reach the same
 * instance as m_Manager.
 */
#include "Runtime/GameCode/DelayedCallManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/GameCodeTestTypes.h"
#include "Runtime/GameCode/ManualClock.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Shared at file level because the callbacks are plain function pointers and cannot capture the
// fixture. SetUp empties it, so lines logged during the previous TearDown do not leak into the
// next test.
std::vector<std::string> s_Log;

// User data of the test calls: a name for the log, the one-shot result and an optional action
// run inside the callback.
struct Call
{
    explicit Call(std::string callName = "", int callResult = 1) : name(std::move(callName)), result(callResult) {}

    std::string name;
    int result;
    std::function<void()> action;
};

// The name is logged before the action runs, so whatever the action causes appears after it. The
// result is read last, which lets a test change it even after scheduling.
int Record(Object*, void* userData)
{
    Call& call = *static_cast<Call*>(userData);
    s_Log.push_back(call.name);
    if (call.action)
        call.action();
    return call.result;
}

// A second function address, needed to show that cancelling and querying tell callbacks apart.
int OtherCallback(Object*, void* userData)
{
    s_Log.push_back("other " + static_cast<Call*>(userData)->name);
    return 1;
}

void Cleanup(void* userData)
{
    s_Log.push_back("cleanup " + static_cast<Call*>(userData)->name);
}

int MatchName(void* userData, void* matchData)
{
    return static_cast<Call*>(userData)->name == *static_cast<std::string*>(matchData) ? 1 : 0;
}

// Gives each test a fresh manager in the slot, one live target object and a manual clock.
class DelayedCallManagerTests : public ::testing::Test
{
protected:
    // The clock is installed first, so the objects created after it and the tests themselves run
    // with m_Clock as time source.
    void SetUp() override
    {
        s_Log.clear();
        SetTimeSource(&m_Clock);
        m_Manager = CreateObjectFromCode<DelayedCallManager>();
        SetManagerBySlot(ManagerContext::kDelayedCallManager, m_Manager);
        m_Target = CreateObjectFromCode<DelayedCallTarget>();
    }

    // The target goes first, so calls left over find no object when the manager is destroyed and
    // only their clean-ups run. Those still read their Call, which is valid because m_Calls
    // outlives TearDown.
    void TearDown() override
    {
        Object::DestroyObject(m_Target);
        Object::DestroyObject(m_Manager);
        SetTimeSource(nullptr);
    }

    // An objectID of -1 stands for m_Target. Cleanup is always attached, so a missing clean-up
    // line in the log means the manager did not run it.
    void Schedule(Call& call, int mode, float delay, float repeatRate = 0.0f, int32_t objectID = -1)
    {
        GetDelayedCallManager().CallDelayed(&Record, objectID == -1 ? m_Target->GetInstanceID() : objectID, &call, &Cleanup, mode, delay, repeatRate);
    }

    // Advances every clock to t (seconds) without a new frame.
    void SetTime(double t) { m_Clock.Set(t, t, m_Clock.GetFrameCount()); }

    // Owned here so that calls left in the manager never outlive their user data.
    Call& NewCall(const char* name, int result = 1) { return m_Calls.emplace_back(name, result); }

    ManualClock m_Clock;
    // A deque keeps references to its elements valid when it grows at the end; the records hold
    // the addresses of these Calls, which a growing vector would move.
    std::deque<Call> m_Calls;
    DelayedCallManager* m_Manager = nullptr;
    Object* m_Target = nullptr;
};

typedef std::vector<std::string> CallLog;
}

TEST_F(DelayedCallManagerTests, ManagerIsTheGlobalOfSlotEightAndStartsEmpty)
{
    EXPECT_EQ(&GetDelayedCallManager(), m_Manager);
    EXPECT_EQ(m_Manager->GetCallCount(), 0u);
    EXPECT_STREQ(m_Manager->GetName(), "DelayedCallManager");
}

TEST_F(DelayedCallManagerTests, AnEmptySlotFailsLoudlyInsteadOfGivingANullReference)
{
    // The threadsafe style runs the statement in a freshly started child process. The slot is
    // emptied only there, which is why the check after it still finds the manager.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH({
        SetManagerBySlot(ManagerContext::kDelayedCallManager, nullptr);
        GetDelayedCallManager();
    }, "");
    EXPECT_EQ(&GetDelayedCallManager(), m_Manager);
}

TEST_F(DelayedCallManagerTests, DueTimeIsCountedOnTheClockTheModeChooses)
{
    // Fixed clock 10, frame clock 12; a fixed step of 0.5 moves the fixed clock to 10.5 and the
    // game time reads it; outside the step the game time is the frame time 12. Delay 1.
    struct Case { int mode; bool inFixedStep; double expectedDue; };
    const Case cases[] = {
        { kRunFixedFrameRate, false, 11.0 },
        { kRunDynamicFrameRate, false, 13.0 },
        { kScriptInvokeMode, false, 11.0 }, // the earlier of the two clocks
        { kScriptStartMode, false, 11.0 },
        { kRunStartupFrame, false, 13.0 },  // the game time
        { kRunStartupFrame, true, 11.5 },
    };
    for (const Case& c : cases)
    {
        s_Log.clear();
        m_Clock.Set(10.0, 12.0, 0);
        if (c.inFixedStep)
            m_Clock.BeginFixedStep(0.5);
        Call& call = NewCall("call", 0);
        Schedule(call, c.mode, 1.0f);
        // One eighth of a second is exact in binary, so the pass just before the due time and the
        // pass exactly on it are told apart without rounding. For the first case these are 10.875
        // and 11.
        SetTime(c.expectedDue - 0.125);
        m_Manager->Update(c.mode);
        EXPECT_TRUE(s_Log.empty()) << "mode " << c.mode;
        SetTime(c.expectedDue);
        m_Manager->Update(c.mode);
        EXPECT_EQ(s_Log, (CallLog{ "call" })) << "mode " << c.mode;
    }
}

TEST_F(DelayedCallManagerTests, PassesSelectCallsByModeMask)
{
    Call& fixed = NewCall("fixed");
    Call& frame = NewCall("frame");
    Call& startup = NewCall("startup");
    Schedule(fixed, kRunFixedFrameRate, 0.0f);
    Schedule(frame, kRunDynamicFrameRate, 0.0f);
    Schedule(startup, kRunStartupFrame, 0.0f);
    // All three calls are due at once, so only the mask separates them: mask 2 takes the frame
    // call, and the combined mask 5 then takes the other two in the order they were scheduled.
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(s_Log, (CallLog{ "frame", "cleanup frame" }));
    s_Log.clear();
    m_Manager->Update(kRunStartupFrame | kRunFixedFrameRate);
    EXPECT_EQ(s_Log, (CallLog{ "fixed", "cleanup fixed", "startup", "cleanup startup" }));
    EXPECT_EQ(m_Manager->GetCallCount(), 0u);
}

TEST_F(DelayedCallManagerTests, CallScheduledDuringAPassWaitsForTheNextMatchingPass)
{
    Call& inner = NewCall("inner");
    Call& outer = NewCall("outer");
    outer.action = [&] { Schedule(inner, kRunDynamicFrameRate, 0.0f); };
    Schedule(outer, kRunDynamicFrameRate, 0.0f);
    // outer is the only record, so the pass has already noted the end of the set as its next
    // position when inner is inserted, and it stops without reaching inner.
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(s_Log, (CallLog{ "outer", "cleanup outer" }));
    s_Log.clear();
    // inner is due by now, but its mode shares no bit with the fixed mask and it stays in the set.
    m_Manager->Update(kRunFixedFrameRate);
    EXPECT_TRUE(s_Log.empty());
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(s_Log, (CallLog{ "inner", "cleanup inner" }));
}

TEST_F(DelayedCallManagerTests, CallsRunInDueOrderAndEqualTimesInScheduleOrder)
{
    Call& late = NewCall("late");
    Call& first = NewCall("first");
    Call& second = NewCall("second");
    Call& third = NewCall("third");
    Schedule(late, kRunDynamicFrameRate, 2.0f);
    Schedule(first, kRunDynamicFrameRate, 1.0f);
    Schedule(second, kRunDynamicFrameRate, 1.0f);
    Schedule(third, kRunDynamicFrameRate, 1.0f);
    // A result of 0 keeps clean-up lines out of the log. Changing it after scheduling works
    // because the record holds the address of the Call, not a copy.
    for (Call* call : { &late, &first, &second, &third })
        call->result = 0;
    // The time equals the due time exactly, which counts as due. late was scheduled first, yet its
    // due time of 2 places it behind the others.
    SetTime(1.0);
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(s_Log, (CallLog{ "first", "second", "third" }));
    SetTime(2.0);
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(s_Log.back(), "late");
}

TEST_F(DelayedCallManagerTests, CleanupOfAOneShotCallRunsOnlyWhenTheCallbackAnswersOne)
{
    // The case with 2 shows that the result is compared with 1 and not merely tested for non-zero.
    // The record is gone in all three cases.
    const struct { int result; bool cleanedUp; } cases[] = { { 0, false }, { 1, true }, { 2, false } };
    for (const auto& c : cases)
    {
        s_Log.clear();
        Call& call = NewCall("call", c.result);
        Schedule(call, kRunDynamicFrameRate, 0.0f);
        m_Manager->Update(kRunDynamicFrameRate);
        EXPECT_EQ(s_Log, c.cleanedUp ? (CallLog{ "call", "cleanup call" }) : (CallLog{ "call" })) << "result " << c.result;
        EXPECT_EQ(m_Manager->GetCallCount(), 0u);
    }
}

TEST_F(DelayedCallManagerTests, CallOfADestroyedObjectIsDroppedWithItsCleanupAfterTheDueTime)
{
    Object* doomed = CreateObjectFromCode<DelayedCallTarget>();
    Call& call = NewCall("doomed");
    Schedule(call, kRunDynamicFrameRate, 1.0f, 0.0f, doomed->GetInstanceID());
    Object::DestroyObject(doomed);
    SetTime(0.5);
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_TRUE(s_Log.empty());
    EXPECT_EQ(m_Manager->GetCallCount(), 1u);
    SetTime(1.0);
    // The fixed pass skips the record by its mode before looking up the object, so even the
    // clean-up of a dead object's call waits for the matching pass.
    m_Manager->Update(kRunFixedFrameRate);
    EXPECT_TRUE(s_Log.empty());
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(s_Log, (CallLog{ "cleanup doomed" }));
    EXPECT_EQ(m_Manager->GetCallCount(), 0u);
}

TEST_F(DelayedCallManagerTests, LateRepeatingCallIsMadeOncePerPassAdvancingOneInterval)
{
    Call& tick = NewCall("tick");
    Schedule(tick, kRunDynamicFrameRate, 1.0f, 1.0f);
    SetTime(4.5); // due at 1, 2, 3 and 4
    // The call is alone in the set, so each copy lands before the end that the pass already holds
    // as its next position. Four passes therefore make the calls due at 1, 2, 3 and 4, one in
    // each.
    for (int pass = 0; pass < 4; ++pass)
        m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(s_Log, (CallLog{ "tick", "tick", "tick", "tick" }));
    m_Manager->Update(kRunDynamicFrameRate); // next due at 5
    EXPECT_EQ(s_Log.size(), 4u);
    EXPECT_EQ(m_Manager->GetCallCount(), 1u);
}

TEST_F(DelayedCallManagerTests, RepeatedCopyIsMetAgainInThePassOnlyWhenItLandsBehindTheSuccessor)
{
    // Repeat at 1 every 1: its copy at 2 lands behind a record due at 1.5 and is met again.
    {
        Call& tick = NewCall("tick");
        Call& after = NewCall("after", 0);
        Schedule(tick, kRunDynamicFrameRate, 1.0f, 1.0f);
        Schedule(after, kRunDynamicFrameRate, 1.5f);
        SetTime(2.5);
        // After the second tick the copy is due at 3, later than 2.5, so it is still stored when
        // ClearAll removes it.
        m_Manager->Update(kRunDynamicFrameRate);
        EXPECT_EQ(s_Log, (CallLog{ "tick", "after", "tick" }));
        m_Manager->ClearAll();
    }
    s_Log.clear();
    // Back to zero, because due times are counted from the clock at scheduling and the second half
    // expects 1 and 1.5 again.
    SetTime(0.0);
    // Repeat at 1 every 0.25: its copy at 1.25 lands in front of the record at 1.5 and waits.
    {
        Call& tick = NewCall("tick");
        Call& after = NewCall("after", 0);
        Schedule(tick, kRunDynamicFrameRate, 1.0f, 0.25f);
        Schedule(after, kRunDynamicFrameRate, 1.5f);
        SetTime(2.5);
        m_Manager->Update(kRunDynamicFrameRate);
        EXPECT_EQ(s_Log, (CallLog{ "tick", "after" }));
        // The copy at 1.25 is now at the front and runs. Its own copy, due at 1.5, has no
        // successor to land behind and waits once more.
        m_Manager->Update(kRunDynamicFrameRate);
        EXPECT_EQ(s_Log, (CallLog{ "tick", "after", "tick" }));
        m_Manager->ClearAll();
    }
}

TEST_F(DelayedCallManagerTests, CancellingTheNextRecordFromACallbackSkipsNothingElse)
{
    Call& a = NewCall("a");
    Call& b = NewCall("b");
    Call& c = NewCall("c");
    Call& d = NewCall("d");
    a.action = [&] {
        // While a runs, the pass has b noted as its next record. Cancelling b moves that position
        // on to c, so the walk neither touches the erased record nor loses c and d.
        std::string name = "b";
        m_Manager->CancelCallDelayed(m_Target->GetInstanceID(), &Record, &MatchName, &name);
    };
    for (Call* call : { &a, &b, &c, &d })
        Schedule(*call, kRunDynamicFrameRate, 0.0f);
    m_Manager->Update(kRunDynamicFrameRate);
    // The clean-up of b comes before that of a because it runs inside a's callback, while a's own
    // follows once the callback has returned 1.
    EXPECT_EQ(s_Log, (CallLog{ "a", "cleanup b", "cleanup a", "c", "cleanup c", "d", "cleanup d" }));
    EXPECT_EQ(m_Manager->GetCallCount(), 0u);
}

TEST_F(DelayedCallManagerTests, RepeatingCallCancelledByItsOwnCallbackStops)
{
    Call& tick = NewCall("tick");
    // The copy due at 0.5 is inserted before the callback runs, so this cancel finds it and ends
    // the repetition. The clean-up comes from the cancel alone, since the result of a repeating
    // call is ignored.
    tick.action = [&] { m_Manager->CancelCallDelayed(m_Target->GetInstanceID(), &Record, nullptr, nullptr); };
    Schedule(tick, kRunDynamicFrameRate, 0.0f, 0.5f);
    SetTime(5.0);
    m_Manager->Update(kRunDynamicFrameRate);
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(s_Log, (CallLog{ "tick", "cleanup tick" }));
    EXPECT_EQ(m_Manager->GetCallCount(), 0u);
}

TEST_F(DelayedCallManagerTests, NextFrameCallRunsInTheFirstFramePassOfALaterFrame)
{
    m_Clock.BeginFrame(0.1); // frame 1
    Call& wait = NewCall("wait");
    // The delay of 0 makes the call due at once by time; only the stored frame number 2 holds it
    // back during frame 1.
    Schedule(wait, kNextFrameMode, 0.0f);
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_TRUE(s_Log.empty());
    m_Clock.BeginFrame(0.1); // frame 2
    m_Manager->Update(kRunFixedFrameRate);
    EXPECT_TRUE(s_Log.empty());
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(s_Log, (CallLog{ "wait", "cleanup wait" }));
}

TEST_F(DelayedCallManagerTests, RepeatingNextFrameCallRunsAtMostOncePerFrame)
{
    Call& tick = NewCall("tick");
    Schedule(tick, kNextFrameMode, 0.0f, 0.001f);
    for (int frame = 0; frame < 3; ++frame)
    {
        m_Clock.BeginFrame(1.0);
        m_Manager->Update(kRunDynamicFrameRate);
        // By time the copy is long due, as 0.001 s is far less than the 1 s frame. Its frame
        // number, one past the current frame, is what keeps this second pass empty.
        m_Manager->Update(kRunDynamicFrameRate);
    }
    EXPECT_EQ(s_Log, (CallLog{ "tick", "tick", "tick" }));
}

TEST_F(DelayedCallManagerTests, CancelAndQueryFilterByObjectCallbackAndMatch)
{
    Object* other = CreateObjectFromCode<DelayedCallTarget>();
    Call& a = NewCall("a");
    Call& b = NewCall("b");
    Call& c = NewCall("c");
    Call& d = NewCall("d");
    Schedule(a, kScriptInvokeMode, 5.0f);
    Schedule(b, kScriptInvokeMode, 5.0f);
    Schedule(c, kScriptInvokeMode, 5.0f, 0.0f, other->GetInstanceID());
    // Scheduled directly because the Schedule helper always uses Record. It shares the object with
    // a and b and differs in its callback.
    m_Manager->CallDelayed(&OtherCallback, m_Target->GetInstanceID(), &d, &Cleanup, kScriptInvokeMode, 5.0f, 0.0f);

    std::string nameB = "b", nameX = "x";
    EXPECT_TRUE(m_Manager->HasDelayedCall(m_Target->GetInstanceID(), &Record, nullptr, nullptr));
    EXPECT_TRUE(m_Manager->HasDelayedCall(m_Target->GetInstanceID(), &Record, &MatchName, &nameB));
    EXPECT_FALSE(m_Manager->HasDelayedCall(m_Target->GetInstanceID(), &Record, &MatchName, &nameX));

    m_Manager->CancelCallDelayed(m_Target->GetInstanceID(), &Record, &MatchName, &nameB);
    EXPECT_EQ(s_Log, (CallLog{ "cleanup b" }));
    EXPECT_FALSE(m_Manager->HasDelayedCall(m_Target->GetInstanceID(), &Record, &MatchName, &nameB));

    s_Log.clear();
    // Both a and d are due at 5 and leave in the order they were scheduled; c stays because it
    // belongs to the other object.
    m_Manager->CancelCallDelayedEither(m_Target->GetInstanceID(), &Record, &OtherCallback);
    EXPECT_EQ(s_Log, (CallLog{ "cleanup a", "cleanup d" }));
    EXPECT_TRUE(m_Manager->HasDelayedCall(other->GetInstanceID(), &Record, nullptr, nullptr));
    EXPECT_EQ(m_Manager->GetCallCount(), 1u);

    s_Log.clear();
    Object::DestroyObject(other);
    // The mode of c lacks kCallOnClearAll, so clearing runs its clean-up without a last call.
    m_Manager->ClearAll();
    EXPECT_EQ(s_Log, (CallLog{ "cleanup c" }));
}

TEST_F(DelayedCallManagerTests, ClearAllMakesTheLastCallOfLiveModeSixtyFourRecordsAndRunsEveryCleanup)
{
    Object* gone = CreateObjectFromCode<DelayedCallTarget>();
    Call& last = NewCall("last");
    Call& plain = NewCall("plain");
    Call& orphan = NewCall("orphan");
    // The last call cancels its own (already removed) record: nothing is freed twice.
    last.action = [&] {
        std::string name = "last";
        m_Manager->CancelCallDelayed(m_Target->GetInstanceID(), &Record, &MatchName, &name);
    };
    // The delays 1, 2 and 3 fix the order in which ClearAll meets the records, although none of
    // them is due. plain lacks the last-call bit and orphan lacks a live object, so both get their
    // clean-up only.
    Schedule(last, kDestroyObjectMode, 1.0f);
    Schedule(plain, kScriptInvokeMode, 2.0f);
    Schedule(orphan, kDestroyObjectMode, 3.0f, 0.0f, gone->GetInstanceID());
    Object::DestroyObject(gone);
    m_Manager->ClearAll();
    EXPECT_EQ(s_Log, (CallLog{ "last", "cleanup last", "cleanup plain", "cleanup orphan" }));
    EXPECT_EQ(m_Manager->GetCallCount(), 0u);
}

TEST_F(DelayedCallManagerTests, DestroyingTheManagerClearsItsCalls)
{
    Call& last = NewCall("last");
    Schedule(last, kDestroyObjectMode, 1.0f);
    // The manager's destructor makes no calls, so the logged lines show that destruction passes
    // through the clearing step first.
    Object::DestroyObject(m_Manager);
    EXPECT_EQ(s_Log, (CallLog{ "last", "cleanup last" }));
    // A new manager takes the slot so that TearDown has a live object to destroy instead of a
    // dangling pointer.
    m_Manager = CreateObjectFromCode<DelayedCallManager>();
    SetManagerBySlot(ManagerContext::kDelayedCallManager, m_Manager);
}

TEST_F(DelayedCallManagerTests, DelayedDestructionHappensWhenDueOrWhenTheManagerIsCleared)
{
    Object* soon = CreateObjectFromCode<DelayedCallTarget>();
    Object* atClear = CreateObjectFromCode<DelayedCallTarget>();
    // The IDs are taken while the objects live; afterwards the pointers may dangle, and looking up
    // the ID is the valid way to ask whether an object still exists.
    const int32_t soonID = soon->GetInstanceID();
    const int32_t atClearID = atClear->GetInstanceID();
    DestroyObjectDelayed(soon, 1.0f);
    DestroyObjectDelayed(atClear, 5.0f);
    DestroyObjectDelayed(nullptr, 0.0f);

    SetTime(0.5);
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_NE(Object::IDToPointer(soonID), nullptr);
    SetTime(1.0);
    // Delayed destruction carries both the fixed and the frame bit, so a fixed pass can carry it
    // out as well.
    m_Manager->Update(kRunFixedFrameRate);
    EXPECT_EQ(Object::IDToPointer(soonID), nullptr);
    // The one call left is the one for atClear. The call made with a null object was due at 0 and
    // was already dropped by the pass at 0.5.
    EXPECT_EQ(m_Manager->GetCallCount(), 1u);

    m_Manager->ClearAll();
    EXPECT_EQ(Object::IDToPointer(atClearID), nullptr);
}

TEST_F(DelayedCallManagerTests, NaNOrNegativeInfiniteDelayAndNonFiniteRepeatRateAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case { float delay; float repeatRate; };
    const Case cases[] = { { nan, 0.0f }, { -infinity, 0.0f }, { 1.0f, nan }, { 1.0f, infinity } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "delay " << c.delay << " repeat rate " << c.repeatRate);
        s_Log.clear();
        SetTime(0.0);
        Call& refused = NewCall("refused");
        Call& later = NewCall("later");
        {
            TestLogCapture capture;
            Schedule(refused, kScriptInvokeMode, c.delay, c.repeatRate);
            // A failed ASSERT leaves the test at once, so the lines below never index an empty
            // list of messages.
            ASSERT_EQ(capture.Count(), 1u);
            EXPECT_EQ(capture.Messages()[0].find("Delayed call refused: the delay"), 0u) << capture.Messages()[0];
            EXPECT_EQ(capture.InstanceIDs()[0], m_Target->GetInstanceID());
        }
        EXPECT_EQ(s_Log, (CallLog{ "cleanup refused" }));
        EXPECT_EQ(m_Manager->GetCallCount(), 0u);

        // An ordinary call after the refusal shows that the ordering of the set is intact: due at
        // 1, it is found by the pass at 2.
        Schedule(later, kScriptInvokeMode, 1.0f);
        SetTime(2.0);
        m_Manager->Update(kRunDynamicFrameRate);
        EXPECT_EQ(s_Log, (CallLog{ "cleanup refused", "later", "cleanup later" }));
    }
}

TEST_F(DelayedCallManagerTests, AnInfiniteDelayNeverComesDueAndIsCancelledWithItsCleanUp)
{
    SetTime(0.0);
    Call& forever = NewCall("forever");
    Call& later = NewCall("later");
    Schedule(forever, kScriptInvokeMode, std::numeric_limits<float>::infinity());
    Schedule(later, kScriptInvokeMode, 1.0f);
    // Even an enormous finite time is less than infinity, so the pass makes later and then stops
    // at the endless wait, which stays counted until it is cancelled.
    SetTime(1e30);
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(s_Log, (CallLog{ "later", "cleanup later" }));
    EXPECT_EQ(m_Manager->GetCallCount(), 1u);
    m_Manager->CancelCallDelayed(m_Target->GetInstanceID(), &Record, nullptr, nullptr);
    EXPECT_EQ(s_Log, (CallLog{ "later", "cleanup later", "cleanup forever" }));
}
