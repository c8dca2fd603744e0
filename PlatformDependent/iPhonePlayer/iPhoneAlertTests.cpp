// The debug alert: it blocks until "Ok" is tapped while the run loop goes on serving (blocks run,
// no display-link tick starts a frame), whoever taps it: a test's input source, the headless
// host's alert delay, or an input file's "alert ok" line replayed.
#include "PlatformDependent/iPhonePlayer/iPhoneAlert.h"

#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/Host/HostInputFile.h"
#include "Platform/Host/HostInputReplay.h"
#include "Platform/Host/HostOptions.h"
#include "Platform/QuartzCore/CADisplayLink.h"
#include "Platform/UIKit/UIAlertController.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace
{
// File-level because the poll is a plain function pointer and can't capture. Code that checks the
// count zeroes it just before showing the alert.
int s_Polls = 0;
void CountPoll()
{
    ++s_Polls;
}

// Taps the alert at its turn tapTurn and notes what it saw.
class TappingSource : public NSRunLoopInputSource
{
public:
    explicit TappingSource(int tapTurn) : m_TapTurn(tapTurn) {}
    void deliverPendingEvents() override
    {
        UIAlertController* alert = UIAlertController::hostVisibleAlert();
        if (alert == nullptr)
            return;
        // Only deliveries that find a visible alert count as turns. With tapTurn 4, turns 1 to 3
        // return here and turn 4 goes on to tap.
        if (++turns < m_TapTurn)
            return;
        // Everything is read before the tap, because the tap dismisses the alert and with it the
        // link to its presenter.
        title = alert->title();
        message = alert->message();
        actions = alert->actions().size();
        actionTitle = actions > 0 ? alert->actions()[0]->title() : "";
        // Empty when the alert has no action, so a missing action can't pass for one with the
        // default style.
        actionStyle = actions > 0 ? std::optional(alert->actions()[0]->style()) : std::nullopt;
        presenter = alert->presentingViewController();
        alert->hostTapAction(0);
    }

    int turns = 0;
    std::string title, message, actionTitle;
    size_t actions = 0;
    std::optional<UIAlertActionStyle> actionStyle;
    UIViewController* presenter = nullptr;

private:
    int m_TapTurn;
};

class IPhoneAlertTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Polls = 0;
        window = new UIWindow();
        window->initWithFrame(UIScreen::mainScreen()->bounds());
        root = new UIViewController();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // The input source was a local of the test body and is already gone here, so the run loop
        // must drop its pointer before anything else.
        NSRunLoop::mainRunLoop().setInputSource(nullptr);
        NSRunLoop::mainRunLoop().reset();
        UIAlertController::hostReset();
        // The window lets go of the controller first; the two releases then give up the fixture's
        // own references.
        window->setRootViewController(nullptr);
        NSReleaseAndClear(root);
        NSReleaseAndClear(window);
    }

    UIWindow* window = nullptr;
    UIViewController* root = nullptr;
};

TEST_F(IPhoneAlertTests, WaitsForOkWhileTheRunLoopServesBlocks)
{
    // The second pass checks that a null poll is accepted and that the wait itself doesn't depend
    // on one.
    for (void (*poll)() : { &CountPoll, static_cast<void (*)()>(nullptr) })
    {
        s_Polls = 0;
        TappingSource source(4);
        NSRunLoop::mainRunLoop().setInputSource(&source);
        bool served = false;
        // The block writes to a local of this pass, which is still alive when the block runs
        // because the alert call below blocks.
        NSRunLoop::mainRunLoop().dispatchMainAsync([&served] { served = true; });
        IPhoneShowAlert("You can attach a native debugger now if you want", poll);
        EXPECT_EQ(4, source.turns) << "returned only after the tap";
        // Each step is a poll followed by a run-loop turn. The tap comes in turn 4 and ends the
        // loop before a fifth poll, so polls and turns are both 4.
        EXPECT_EQ(poll != nullptr ? 4 : 0, s_Polls) << "the poll function before each step";
        EXPECT_TRUE(served) << "the run loop's blocks ran during the wait";
        EXPECT_EQ("Debug", source.title);
        EXPECT_EQ("You can attach a native debugger now if you want", source.message);
        EXPECT_EQ(1u, source.actions);
        EXPECT_EQ("Ok", source.actionTitle);
        EXPECT_EQ(UIAlertActionStyle::Default, source.actionStyle);
        EXPECT_EQ(root, source.presenter) << "presented on the key window's root controller";
        EXPECT_EQ(nullptr, UIAlertController::hostVisibleAlert());
        EXPECT_EQ(nullptr, root->presentedViewController()) << "dismissed by the tap";
    }
}

TEST_F(IPhoneAlertTests, BeforeAWindowExistsTheAlertStillShowsAndWaits)
{
    // The window stays but has no root controller, which leaves nothing to present on and makes
    // the alert bring its own controller.
    window->setRootViewController(nullptr);
    TappingSource source(2);
    NSRunLoop::mainRunLoop().setInputSource(&source);
    IPhoneShowAlert("wait", &CountPoll);
    EXPECT_EQ(2, s_Polls);
    // Compared with null only: the alert code has released its own controller by now, so the
    // pointer must not be followed.
    EXPECT_NE(nullptr, source.presenter);
    EXPECT_EQ(nullptr, UIAlertController::hostVisibleAlert());
}

TEST_F(IPhoneAlertTests, TheHeadlessHostTapsAfterItsAlertDelay)
{
    // Two delays show that the count follows the option: a delay of 1 gives one poll, a delay of 3
    // gives three.
    for (long delay : { 1L, 3L })
    {
        s_Polls = 0;
        HostOptions options;
        options.headless = true;
        options.alertDelay = delay;
        HeadlessHost host(options, 30.0);
        NSRunLoop::mainRunLoop().setInputSource(&host);
        IPhoneShowAlert("wait", &CountPoll);
        EXPECT_EQ(delay, s_Polls) << "one poll a wait frame";
        // The host is local to this pass, so it is detached before it goes out of scope.
        NSRunLoop::mainRunLoop().setInputSource(nullptr);
    }
}

// A replay whose display link shows the alert inside tick alertTick: the tick it returns in,
// the ticks run meanwhile and the polls.
struct ReplayedAlert
{
    // Starts at -1 so that an alert that never returned can't be mistaken for one that returned in
    // tick 0.
    long returnedInTick = -1;
    long ticksDuringTheWait = -1;
    int polls = 0;
};

// Puts the given lines behind a fixed header, replays them through a headless host and drives the
// run loop until the display link has fired the wanted number of times. The alert is shown from
// inside the link's callback, so its wait runs nested in a turn of the same run loop.
ReplayedAlert RunReplayedAlert(const std::string& lines, long alertTick, long ticks)
{
    HostInputFile file;
    std::string error;
    // EXPECT rather than ASSERT, since gtest's fatal assertions need a function that returns void.
    EXPECT_TRUE(ParseHostInputFile("trelm-input 1\nscreen 375 667 2 0 0 0 0\n" + lines, file, error)) << error;
    HostInputReplay replay(std::move(file));
    HostOptions options;
    options.headless = true;
    // Far above the polls a replayed line needs, so the poll count tells who tapped: 1 for a line,
    // 50 for the delay.
    options.alertDelay = 50;
    HeadlessHost host(options, 30.0, &replay);
    NSRunLoop& runLoop = NSRunLoop::mainRunLoop();
    runLoop.setInputSource(&host);
    ReplayedAlert result;
    long tick = 0;
    NSObject* target = new NSObject();
    NSAutoreleasePoolScope pool;
    CADisplayLink* link = CADisplayLink::displayLinkWithTarget(target, [&](CADisplayLink*) {
        if (tick == alertTick)
        {
            s_Polls = 0;
            // Sampled on both sides of the blocking call; a difference of 0 means the replay
            // finished no tick while the alert was up.
            const long before = replay.ticksDone();
            IPhoneShowAlert("wait", &CountPoll);
            result.returnedInTick = tick;
            result.ticksDuringTheWait = replay.ticksDone() - before;
            result.polls = s_Polls;
        }
        ++tick;
    });
    link->addToRunLoop(runLoop, NSDefaultRunLoopMode);
    // The turn limit ends the loop if ticks stop coming, so the checks fail rather than the test
    // hanging here.
    for (int turn = 0; turn < 1000 && tick < ticks; ++turn)
        runLoop.runTurn();
    // The link's callback refers to locals of this function, so it is invalidated before they go;
    // the host is likewise detached before return.
    link->invalidate();
    target->release();
    runLoop.setInputSource(nullptr);
    return result;
}

TEST_F(IPhoneAlertTests, AReplayedLineTapsTheAlertOfItsTick)
{
    const ReplayedAlert atItsTick = RunReplayedAlert("5 alert ok\n", 5, 8);
    EXPECT_EQ(5, atItsTick.returnedInTick);
    EXPECT_EQ(0, atItsTick.ticksDuringTheWait) << "no tick starts while the frame waits";
    EXPECT_EQ(1, atItsTick.polls) << "the line, delivered before the tick, taps at the first turn";

    // An alert before its line's tick: no tick can come while it waits, so the next line taps.
    const ReplayedAlert early = RunReplayedAlert("5 alert ok\n", 2, 8);
    // The alert comes up in tick 2 and is answered there by the line written for tick 5, after a
    // single poll.
    EXPECT_EQ(2, early.returnedInTick);
    EXPECT_EQ(1, early.polls);

    // No line at all: the alert delay (50 wait frames here) answers.
    const ReplayedAlert unanswered = RunReplayedAlert("7 key a down\n", 3, 8);
    // A key line isn't an answer, and its tick 7 lies after the alert's tick 3 anyway.
    EXPECT_EQ(3, unanswered.returnedInTick);
    EXPECT_EQ(50, unanswered.polls);
}
} // namespace
