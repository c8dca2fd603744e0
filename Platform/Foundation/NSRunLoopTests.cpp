/*
 * Tests the run loop, the notification centre, the assertion handler and the autorelease pool. The
 * run loop tests drive the shared main loop by hand: they set a fake clock, queue work, call
 * runTurn and compare the recorded order, and the fixture empties the loop afterwards. Object
 * lifetimes are observed through a counter that a destructor raises. The loop and the notification
 * centre outlive a test, so what a test registers there has to be taken out before its locals go
 * away.
 */
#include "Platform/Foundation/NSAssertionHandler.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSRunLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
    // Time moves when a test assigns this, so due times are exact and no test sleeps.
    double s_LoopNow = 0.0;
    double ReadLoopClock() { return s_LoopNow; }

    struct Input : NSRunLoopInputSource
    {
        int deliveries = 0;
        void deliverPendingEvents() override { ++deliveries; }
    };

    class CountedObject : public NSObject
    {
    public:
        explicit CountedObject(int& destroyed) : m_Destroyed(destroyed) {}
    protected:
        // Protected, so a test ends an object through release and the count shows when its last
        // reference went.
        ~CountedObject() override { ++m_Destroyed; }
    private:
        int& m_Destroyed;
    };

    class RunLoopTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            s_LoopNow = 0.0;
            loop.setClock(&ReadLoopClock);
            loop.setInputSource(&input);
        }
        void TearDown() override
        {
            // Queued blocks refer to the test's locals and input is a member of the fixture, so
            // neither may stay in the shared loop after the test.
            loop.reset();
            loop.setInputSource(nullptr);
            loop.setClock(nullptr);
        }
        NSRunLoop& loop = NSRunLoop::mainRunLoop();
        Input input;
        std::vector<std::string> order;
    };
}

TEST_F(RunLoopTests, TurnDeliversEventsThenQueuedWorkThenDueTimers)
{
    // Scheduled first and due at once, yet it fires last, because timers come after the queue in a
    // turn.
    loop.scheduleTimer(0.0, false, [&] { order.push_back("timer"); });
    loop.performAfterDelay(nullptr, [&] { order.push_back("perform"); }, 0.0);
    dispatch_async_main([&] { order.push_back("block"); });
    loop.runTurn();
    EXPECT_EQ(1, input.deliveries);
    EXPECT_EQ((std::vector<std::string>{ "perform", "block", "timer" }), order);
}

TEST_F(RunLoopTests, WorkQueuedDuringATurnWaitsForTheNext)
{
    dispatch_async_main([&] {
        order.push_back("first");
        dispatch_async_main([&] { order.push_back("second"); });
    });
    loop.runTurn();
    EXPECT_EQ((std::vector<std::string>{ "first" }), order);
    // The second block is already queued, so the next work is due now.
    EXPECT_EQ(0.0, loop.secondsUntilNextWork());
    loop.runTurn();
    EXPECT_EQ((std::vector<std::string>{ "first", "second" }), order);
}

TEST_F(RunLoopTests, AcceptInputDeliversEventsAndRunsNothingElse)
{
    dispatch_async_main([&] { order.push_back("block"); });
    EXPECT_TRUE(loop.acceptInputForMode(NSDefaultRunLoopMode, NSDate::dateWithTimeIntervalSince1970(0)));
    EXPECT_EQ(1, input.deliveries);
    EXPECT_TRUE(order.empty());
}

TEST_F(RunLoopTests, PerformKeepsItsTargetUntilTheCall)
{
    int destroyed = 0;
    CountedObject* target = new CountedObject(destroyed);
    loop.performAfterDelay(target, [&] { order.push_back(destroyed == 0 ? "alive" : "gone"); }, 0.0);
    // Drops the test's own reference; from here the loop's retain alone keeps the target alive.
    target->release();
    EXPECT_EQ(0, destroyed);
    loop.runTurn();
    EXPECT_EQ((std::vector<std::string>{ "alive" }), order);
    EXPECT_EQ(1, destroyed);
}

TEST_F(RunLoopTests, DelayedPerformFiresWhenDue)
{
    loop.performAfterDelay(nullptr, [&] { order.push_back("late"); }, 0.5);
    loop.runTurn();
    EXPECT_TRUE(order.empty());
    // The clock still stands at 0, so the whole delay remains.
    EXPECT_DOUBLE_EQ(0.5, loop.secondsUntilNextWork());
    s_LoopNow = 0.5;
    loop.runTurn();
    EXPECT_EQ((std::vector<std::string>{ "late" }), order);
    EXPECT_EQ(-1.0, loop.secondsUntilNextWork());
}

TEST_F(RunLoopTests, RepeatingTimerDropsMissedTicksAndMayInvalidateItself)
{
    int fired = 0;
    NSRunLoop::TimerToken token = 0;
    // The token is captured by reference because scheduleTimer returns it after the block is made;
    // the first call comes in runTurn, when it is set.
    token = loop.scheduleTimer(0.1, true, [&] {
        if (++fired == 2)
            loop.invalidateTimer(token);
    });
    s_LoopNow = 0.35; // three ticks missed: one call
    loop.runTurn();
    EXPECT_EQ(1, fired);
    // The call at 0.35 moved the fire time from 0.1 past 0.2 and 0.3 to 0.4, so the timer is due
    // again here. This second call invalidates it, and the turn at 1.0 finds nothing.
    s_LoopNow = 0.45;
    loop.runTurn();
    EXPECT_EQ(2, fired);
    s_LoopNow = 1.0;
    loop.runTurn();
    EXPECT_EQ(2, fired);
}

TEST_F(RunLoopTests, BlocksDispatchedFromOtherThreadsAllRunInTheNextTurn)
{
    int ran = 0; // main thread only: the blocks run in the turn
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t)
        senders.emplace_back([&ran] {
            for (int i = 0; i < 500; ++i)
                dispatch_async_main([&ran] { ++ran; });
        });
    // Joining first puts all 4 x 500 blocks in the queue before the turn takes it, so one turn has
    // to run 2000.
    for (std::thread& sender : senders)
        sender.join();
    loop.runTurn();
    EXPECT_EQ(2000, ran);
}

TEST(NotificationCenterTests, ObserversRemovedDuringAPostAreNotCalled)
{
    NSNotificationCenter& center = NSNotificationCenter::defaultCenter();
    std::vector<int> calls;
    // Both tokens are captured by reference: second is assigned before the post, and third inside
    // it.
    NSNotificationCenter::ObserverToken second = 0;
    NSNotificationCenter::ObserverToken third = 0;
    const NSNotificationCenter::ObserverToken first = center.addObserverForName("TestNote", nullptr, [&](const NSNotification&) {
        calls.push_back(1);
        center.removeObserver(second);
        third = center.addObserverForName("TestNote", nullptr, [&](const NSNotification&) { calls.push_back(3); });
    });
    second = center.addObserverForName("TestNote", nullptr, [&](const NSNotification&) { calls.push_back(2); });
    center.postNotificationName("TestNote", nullptr);
    // The first observer removed the second before its turn came, and the one it added has to wait
    // for the next post.
    EXPECT_EQ((std::vector<int>{ 1 }), calls);
    center.removeObserver(first);
    center.postNotificationName("TestNote", nullptr);
    EXPECT_EQ((std::vector<int>{ 1, 3 }), calls);
    // The remaining observer refers to calls, so it must leave the shared centre before the test
    // returns.
    center.removeObserver(third);
}

TEST(NotificationCenterTests, AnObserverOfOneSenderIgnoresOthers)
{
    NSNotificationCenter& center = NSNotificationCenter::defaultCenter();
    int destroyed = 0;
    CountedObject* sender = new CountedObject(destroyed);
    int calls = 0;
    // Of the three posts below, one has no sender and one has another name, so a single post
    // counts.
    const auto token = center.addObserverForName("SenderNote", sender, [&](const NSNotification& note) { calls += note.object == sender; });
    center.postNotificationName("SenderNote", nullptr);
    center.postNotificationName("SenderNote", sender);
    center.postNotificationName("OtherNote", sender);
    EXPECT_EQ(1, calls);
    center.removeObserver(token);
    sender->release();
}

// The centre holds observers weakly: a freed observer is never called again, also when it is
// freed by an earlier observer of the same post, and the other observers stay.
TEST(NotificationCenterTests, AFreedObserverIsNotCalledAgain)
{
    NSNotificationCenter& center = NSNotificationCenter::defaultCenter();
    int destroyed = 0;
    CountedObject* kept = new CountedObject(destroyed);
    CountedObject* freedFirst = new CountedObject(destroyed);
    CountedObject* freedDuringPost = new CountedObject(destroyed);
    std::vector<std::string> calls;
    center.addObserver(kept, [&](const NSNotification&) {
        calls.push_back("kept");
        // kept is called again by the last WeakNote post, when the object is already released and
        // the pointer cleared.
        if (freedDuringPost != nullptr)
            NSReleaseAndClear(freedDuringPost);
    }, "WeakNote", nullptr);
    center.addObserver(freedFirst, [&](const NSNotification&) { calls.push_back("freedFirst"); }, "WeakNote", nullptr);
    // A copy of the pointer, since freedDuringPost is cleared while this observer is still
    // registered.
    CountedObject* const lateObserver = freedDuringPost;
    center.addObserver(lateObserver, [&calls, lateObserver](const NSNotification&) {
        calls.push_back("freedDuringPost");
        lateObserver->retainCount(); // a freed object here is a use after free
    }, "WeakNote", nullptr);
    // A second registration of the same object under another name, to show that its release ends
    // both.
    center.addObserver(freedFirst, [&](const NSNotification&) { calls.push_back("freedFirst2"); }, "OtherWeakNote", nullptr);

    freedFirst->release();
    center.postNotificationName("WeakNote", nullptr);
    center.postNotificationName("OtherWeakNote", nullptr);
    center.postNotificationName("WeakNote", nullptr);
    // The two entries come from the first and third posts; OtherWeakNote reaches nobody, and the
    // two released objects account for the count of 2.
    EXPECT_EQ((std::vector<std::string>{ "kept", "kept" }), calls);
    EXPECT_EQ(2, destroyed);

    // kept is still alive here, so this shows removal by object, apart from removal by release.
    center.removeObserver(kept);
    center.postNotificationName("WeakNote", nullptr);
    EXPECT_EQ(2u, calls.size());
    kept->release();
    EXPECT_EQ(3, destroyed);
}

namespace
{
    void CaptureLine(const char* line, void* lines)
    {
        static_cast<std::vector<std::string>*>(lines)->push_back(line);
    }
}

TEST(AssertionHandlerTests, ReportsFileLineAndMessageAndReturns)
{
    std::vector<std::string> lines;
    NSLogSetSink(&CaptureLine, &lines);
    NSAssertionHandler::currentHandler().handleFailureInMethod("init", "Classes/TrelmAppController", 107, "a message");
    NSLog("%s %d\n", "formatted", 3);
    // The sink points at lines, so it is taken off before lines is destroyed.
    NSLogSetSink(nullptr, nullptr);
    // The captured text has no newline, although the format passed to NSLog ends in one.
    EXPECT_EQ((std::vector<std::string>{ "Classes/TrelmAppController:107: a message", "formatted 3" }), lines);
}

TEST(AutoreleasePoolTests, ReleasesAtTheEndOfTheScope)
{
    int destroyed = 0;
    {
        // The pool takes over the object's only reference, so the count stays 0 inside the scope
        // and becomes 1 when the pool is destroyed.
        NSAutoreleasePoolScope pool;
        (new CountedObject(destroyed))->autorelease();
        EXPECT_EQ(0, destroyed);
    }
    EXPECT_EQ(1, destroyed);
}
