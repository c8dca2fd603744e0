/*
 * Steps the main run loop by hand against a fake clock and compares the times at which display
 * links ticked. The fixture installs s_Now as the loop's clock, AddLink puts a link on the loop,
 * and each runTurn gives it one chance to tick. With window ticks the test moves s_Now itself;
 * headless, the link moves it through AdvanceNow. The loop, the back-to-back setting and the tick
 * observers are shared by all links, so what a test sets there has to be undone before the next
 * one.
 */
#include "Platform/QuartzCore/CADisplayLink.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
    double s_Now = 0.0;
    double ReadNow() { return s_Now; }
    void AdvanceNow(double seconds) { s_Now += seconds; }

    // Sets the caller's flag when its last reference goes, so a test can see the moment of
    // release. The flag must outlive the object.
    class Watched : public NSObject
    {
    public:
        explicit Watched(bool& gone) : m_Gone(gone) {}
    protected:
        ~Watched() override { m_Gone = true; }
    private:
        bool& m_Gone;
    };

    class DisplayLinkTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            s_Now = 0.0;
            loop.setClock(&ReadNow);
        }
        void TearDown() override
        {
            loop.reset();
            loop.setClock(nullptr);
            // The setting is static: left on, it would turn the next test's window ticks into
            // headless ones.
            CADisplayLink::hostUseBackToBack(nullptr);
        }
        // A link added to the loop, held by the loop only; the target held by the link only.
        CADisplayLink* AddLink(NSObject* target, CADisplayLink::Selector selector, long fps)
        {
            // The pool ends with this call and lets go of the autoreleased link, so the returned
            // pointer stays valid only through the loop's reference.
            NSAutoreleasePoolScope pool;
            CADisplayLink* link = CADisplayLink::displayLinkWithTarget(target, std::move(selector));
            link->setPreferredFramesPerSecond(fps);
            link->addToRunLoop(loop, NSRunLoopCommonModes);
            // Gives up the reference from new; the link retained the target when it was made and
            // is now its only holder.
            target->release();
            return link;
        }
        NSRunLoop& loop = NSRunLoop::mainRunLoop();
        std::vector<double> ticks;
    };
}

TEST_F(DisplayLinkTests, WindowTicksFollowTheClockAndDropMissedTicks)
{
    // 16 ticks a second make an interval of 0.0625 s, which a double holds exactly, so a turn at
    // the due time itself counts as due.
    CADisplayLink* link = AddLink(new NSObject(), [&](CADisplayLink*) { ticks.push_back(s_Now); }, 16);
    loop.runTurn();
    EXPECT_TRUE(ticks.empty());
    s_Now = 0.0625;
    loop.runTurn();
    loop.runTurn(); // not due again yet
    s_Now = 0.4; // four ticks missed: one call
    loop.runTurn();
    // The late tick at 0.4 does not move the grid: the next due time is 7 x 0.0625 = 0.4375, not
    // 0.4 + 0.0625, so 0.43 is still too early.
    s_Now = 0.43;
    loop.runTurn();
    s_Now = 0.4375;
    loop.runTurn();
    EXPECT_EQ(ticks, (std::vector<double>{ 0.0625, 0.4, 0.4375 }));
    link->setPaused(true);
    s_Now = 0.5;
    loop.runTurn();
    EXPECT_EQ(ticks.size(), 3u);
    link->invalidate();
}

TEST_F(DisplayLinkTests, HeadlessTicksRunBackToBackWithTheClockAdvancedFirst)
{
    CADisplayLink::hostUseBackToBack(&AdvanceNow);
    CADisplayLink* link = AddLink(new NSObject(), [&](CADisplayLink*) { ticks.push_back(s_Now); }, 30);
    // Keeps the link alive past invalidate, which drops the loop's reference; the release at the
    // end pairs with this.
    link->retain();
    for (int turn = 0; turn < 3; ++turn)
        loop.runTurn();
    // The new rate holds from the next tick on: the clock stands at 3/30 and moves by 1/60, not by
    // 1/30.
    link->setPreferredFramesPerSecond(60);
    loop.runTurn();
    ASSERT_EQ(ticks.size(), 4u);
    EXPECT_DOUBLE_EQ(ticks[0], 1.0 / 30);
    EXPECT_DOUBLE_EQ(ticks[2], 3.0 / 30);
    EXPECT_DOUBLE_EQ(ticks[3], 3.0 / 30 + 1.0 / 60);
    // Paused: no ticks, no clock, nothing left queued; resuming ticks again.
    link->setPaused(true);
    loop.runTurn();
    EXPECT_FALSE(loop.hasPendingWork());
    EXPECT_EQ(ticks.size(), 4u);
    link->setPaused(false);
    // Resuming a link that already runs must not queue a second tick: the count goes from 4 to 5,
    // not to 6.
    link->setPaused(false);
    loop.runTurn();
    EXPECT_EQ(ticks.size(), 5u);
    link->invalidate();
    link->release();
}

TEST_F(DisplayLinkTests, InvalidateInsideItsOwnCallbackIsSafe)
{
    // Both tick sources; the callback drops the last references to link and target.
    for (bool headless : { false, true })
    {
        SCOPED_TRACE(headless ? "headless" : "window");
        CADisplayLink::hostUseBackToBack(headless ? &AdvanceNow : nullptr);
        s_Now = 0.0;
        bool targetGone = false;
        int calls = 0;
        // The callback goes on using self after invalidate has dropped the loop's reference, so
        // the link has to stay alive until its own call returns. The second invalidate must do
        // nothing.
        CADisplayLink* link = AddLink(new Watched(targetGone), [&](CADisplayLink* self) {
            ++calls;
            self->invalidate();
            EXPECT_FALSE(self->isValid());
            self->invalidate();
        }, 30);
        // The loop's reference was the only one: the added link must not outlive invalidate.
        (void)link;
        for (int turn = 0; turn < 4; ++turn)
        {
            // 0.04 s is longer than the 1/30 s interval, so a window link still on the loop would
            // tick in each of the four turns. Headless, the clock is left to the link.
            s_Now += headless ? 0.0 : 0.04;
            loop.runTurn();
        }
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(targetGone);
        EXPECT_FALSE(loop.hasPendingWork());
    }
}

namespace
{
    // One log for the observers and the link's callback, so that their order can be compared.
    // Observers are plain function pointers and cannot capture a local.
    std::vector<std::string> s_Observed;
    // With data it stops the observer data points to, using null user data because that is how
    // SecondObserver was added.
    void FirstObserver(void* data)
    {
        s_Observed.push_back("first");
        // Stopping the one after it in this tick: it is not called.
        if (data != nullptr)
            CADisplayLink::hostStopObservingTicks(*static_cast<CADisplayLink::TickObserver*>(data), nullptr);
    }
    void SecondObserver(void*) { s_Observed.push_back("second"); }
}

TEST_F(DisplayLinkTests, TickObserversAreCalledInTheirOrderUntilStopped)
{
    s_Observed.clear();
    CADisplayLink* link = AddLink(new NSObject(), [&](CADisplayLink*) { s_Observed.push_back("tick"); }, 16);
    EXPECT_TRUE(CADisplayLink::hostObserveTicks(&FirstObserver, nullptr));
    EXPECT_TRUE(CADisplayLink::hostObserveTicks(&SecondObserver, nullptr));
    EXPECT_FALSE(CADisplayLink::hostObserveTicks(&SecondObserver, nullptr)) << "already there";
    s_Now = 0.0625;
    loop.runTurn();
    EXPECT_EQ(s_Observed, (std::vector<std::string>{ "first", "second", "tick" }));

    CADisplayLink::TickObserver second = &SecondObserver;
    // Taken out and added again with other user data, the first now stands behind the second. At
    // 0.125 the second has already run when it is stopped, so it is missing only from the tick at
    // 0.1875.
    CADisplayLink::hostStopObservingTicks(&FirstObserver, nullptr);
    EXPECT_TRUE(CADisplayLink::hostObserveTicks(&FirstObserver, &second));
    s_Observed.clear();
    s_Now = 0.125;
    loop.runTurn();
    EXPECT_EQ(s_Observed, (std::vector<std::string>{ "second", "first", "tick" })) << "added again, it comes last";
    s_Observed.clear();
    s_Now = 0.1875;
    loop.runTurn();
    EXPECT_EQ(s_Observed, (std::vector<std::string>{ "first", "tick" })) << "the second was stopped";

    CADisplayLink::hostStopObservingTicks(&FirstObserver, &second);
    // Function and user data together identify an observer, so one function with four different
    // values fills all four places. SecondObserver ignores its data, so the made-up pointers are
    // never followed.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(CADisplayLink::hostObserveTicks(&SecondObserver, reinterpret_cast<void*>(uintptr_t(i + 1))));
    EXPECT_FALSE(CADisplayLink::hostObserveTicks(&FirstObserver, nullptr)) << "a fifth";
    for (int i = 0; i < 4; ++i)
        CADisplayLink::hostStopObservingTicks(&SecondObserver, reinterpret_cast<void*>(uintptr_t(i + 1)));
    link->invalidate();
}
