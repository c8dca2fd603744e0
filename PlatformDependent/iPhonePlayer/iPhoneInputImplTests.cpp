/*
 * Feeds host-made touches to ProcessTouches as a root view would and checks what one
 * IPhoneInputUpdate at a time puts into the published table. The touch tests go through the
 * fixture's Begin, Send and Publish, and whatever is sent between two publishes belongs to the
 * same input frame, which the tap and movement tests rely on. The fixture's touch list also serves
 * as the event's set of live touches, so a touch that stays in it is not taken for lost. Start-up
 * reads the player settings, so a test that changes them calls IPhoneInitInput again.
 */
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"

#include "Platform/DeviceInfo/DeviceGeneration.h"
#include "Platform/UIKit/UIView.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"
#include "PlatformDependent/iPhonePlayer/HostScreen.h"
#include "Runtime/Input/NativeTouch.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// A window of 375 x 667 points whose root view fills it, on a 750 x 1334 pixel screen.
class TouchRecordTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 750 / 375 and 1334 / 667 are both 2, so a point is two pixels on either axis in the
        // expectations below.
        SetHostScreenSize(750, 1334);
        m_Settings = CreateObjectFromCode<PlayerSettings>();
        SetManagerBySlot(ManagerContext::kPlayerSettings, m_Settings);
        m_Input = CreateObjectFromCode<InputManager>();
        SetManagerBySlot(ManagerContext::kInputManager, m_Input);
        m_Window = new UIWindow();
        m_Window->initWithFrame(CGRectMake(0, 0, 375, 667));
        m_Root = new UIView();
        m_Root->initWithFrame(CGRectMake(0, 0, 375, 667));
        m_Root->multipleTouchEnabled = true;
        UIViewController* controller = new UIViewController();
        controller->setView(m_Root);
        m_Window->setRootViewController(controller);
        // Drops only the reference from new, leaving the controller to the window; m_Root and
        // m_Window keep theirs until TearDown.
        controller->release();
        m_Window->makeKeyAndVisible();
        // Comes last because start-up reads the player settings put in place above.
        IPhoneInitInput();
    }

    void TearDown() override
    {
        // The records hold references to the touches, so they are emptied before the test gives up
        // its own.
        IPhoneResetInput();
        for (UITouch* touch : m_Touches)
            touch->release();
        // The event queue outlives the fixture; mouse events left in it would be popped by a later
        // test.
        GetGUIEventManager().Clear();
        m_Root->release();
        m_Window->release();
        // Each slot is emptied before its object is destroyed, so the manager table does not point
        // at a dead object in between.
        SetManagerBySlot(ManagerContext::kInputManager, nullptr);
        Object::DestroyObject(m_Input);
        SetManagerBySlot(ManagerContext::kPlayerSettings, nullptr);
        Object::DestroyObject(m_Settings);
    }

    // Only makes the touch; nothing reaches the records until Send or ProcessTouches. A null view
    // means the root view, and the last argument of hostMake is the tap count, 1.
    UITouch* Begin(double x, double y, double time = 0.0, UIView* view = nullptr)
    {
        UITouch* touch = UITouch::hostMake(view != nullptr ? view : m_Root, CGPoint{ x, y }, time, 1);
        m_Touches.push_back(touch);
        return touch;
    }

    // One touch event: touch in phase, the live touches of the test as the event's touches.
    void Send(UITouch* touch, UITouchPhase phase, double x, double y, double time = 0.0)
    {
        // A beginning touch already has its place and time from Begin, so x, y and time count only
        // for the later phases.
        if (phase != UITouchPhaseBegan)
            touch->hostUpdate(phase, CGPoint{ x, y }, time, touch->tapCount());
        ProcessTouches(UITouchSet{ touch }, m_Touches);
    }

    // Publishes a frame and returns its records.
    std::vector<NativeTouch> Publish()
    {
        IPhoneInputUpdate();
        // Read after the update, which replaces the published table and with it the count.
        std::vector<NativeTouch> frame(static_cast<size_t>(IPhoneGetTouchCount()));
        for (size_t i = 0; i < frame.size(); ++i)
            EXPECT_TRUE(IPhoneGetTouch(int(i), &frame[i]));
        return frame;
    }

    PlayerSettings* m_Settings = nullptr;
    InputManager* m_Input = nullptr;
    UIWindow* m_Window = nullptr;
    UIView* m_Root = nullptr;
    // Holds one reference for each touch from Begin to TearDown, ended touches included.
    UITouchSet m_Touches;
};
}

// Both events arrive before the first publish, so the end is put off: frame one shows began, frame
// two ended, frame three nothing. Without the delay a reader polling once a frame would miss the
// beginning of the tap.
TEST_F(TouchRecordTests, ATapWithinOneFrameIsBeganThenEndedAndItsSlotIsReused)
{
    UITouch* tap = Begin(100, 200);
    Send(tap, UITouchPhaseBegan, 100, 200);
    Send(tap, UITouchPhaseEnded, 100, 200);

    std::vector<NativeTouch> first = Publish();
    ASSERT_EQ(1u, first.size());
    EXPECT_EQ(kTouchBegan, first[0].phase);
    EXPECT_EQ(0, first[0].fingerId);
    EXPECT_FLOAT_EQ(200.0f, first[0].position[0]);
    // Published y counts up from the bottom: 200 points down is 400 pixels, so the result is 1334
    // - 400 = 934.
    EXPECT_FLOAT_EQ((1.0f - 200.0f / 667.0f) * 1334.0f, first[0].position[1]);
    EXPECT_EQ(1, first[0].tapCount);

    std::vector<NativeTouch> second = Publish();
    ASSERT_EQ(1u, second.size());
    EXPECT_EQ(kTouchEnded, second[0].phase);
    EXPECT_EQ(0.0f, second[0].positionDelta[0]);
    // The ended record was published once, and that publish freed its slot.
    EXPECT_EQ(0u, Publish().size());

    UITouch* next = Begin(10, 10);
    Send(next, UITouchPhaseBegan, 10, 10);
    std::vector<NativeTouch> third = Publish();
    ASSERT_EQ(1u, third.size());
    EXPECT_EQ(0, third[0].fingerId) << "the freed slot is taken again";
}

TEST_F(TouchRecordTests, AFingerHeldStillIsStationaryAndMovesInOneFrameSum)
{
    UITouch* finger = Begin(100, 100, 1.0);
    Send(finger, UITouchPhaseBegan, 100, 100, 1.0);
    Publish();
    // No event came since the last publish, so the update itself turns began into stationary and
    // clears the movement.
    std::vector<NativeTouch> still = Publish();
    ASSERT_EQ(1u, still.size());
    EXPECT_EQ(kTouchStationary, still[0].phase);
    EXPECT_EQ(0.0f, still[0].positionDelta[0]);
    EXPECT_EQ(0.0f, still[0].positionDelta[1]);

    // Three moves in one frame must add up rather than leave only the last step: x goes 100, 110,
    // 120, 130, and the times add up to 0.25 + 0.25 + 0.5 = 1 second since the beginning.
    Send(finger, UITouchPhaseMoved, 110, 100, 1.25);
    Send(finger, UITouchPhaseMoved, 120, 90, 1.5);
    Send(finger, UITouchPhaseMoved, 130, 80, 2.0);
    std::vector<NativeTouch> moved = Publish();
    ASSERT_EQ(1u, moved.size());
    EXPECT_EQ(kTouchMoved, moved[0].phase);
    EXPECT_FLOAT_EQ(60.0f, moved[0].positionDelta[0]); // 30 points at 2 pixels a point
    // The finger goes up from 100 to 80 points, which is +40 pixels with y counted from the
    // bottom. The tolerance leaves room for the rounding of the scaled and flipped values.
    EXPECT_NEAR(20.0 / 667.0 * 1334.0, moved[0].positionDelta[1], 1e-3);
    EXPECT_FLOAT_EQ(1.0f, moved[0].timeDelta);
    // The raw position stays in points with its origin at the top left, neither scaled nor
    // flipped.
    EXPECT_FLOAT_EQ(130.0f, moved[0].rawPosition[0]);
    EXPECT_FLOAT_EQ(80.0f, moved[0].rawPosition[1]);
}

TEST_F(TouchRecordTests, The129thFingerIsRefusedOnceAndTheOthersGoOn)
{
    TestLogCapture log;
    // Touches 0 to 127 take every slot, so the last one, number 128, finds none free. It must be
    // dropped without disturbing the records already there.
    for (int i = 0; i < 129; ++i)
        Send(Begin(i, i), UITouchPhaseBegan, i, i);
    std::vector<NativeTouch> frame = Publish();
    EXPECT_EQ(128u, frame.size());
    EXPECT_EQ(127, frame.back().fingerId);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Out of free touches!", log.Messages()[0]);
    // File and line are pinned along with the text, so a change in what the log call reports fails
    // here.
    EXPECT_EQ("PlatformDependent/iPhonePlayer/iPhoneInputImpl", log.Files()[0]);
    EXPECT_EQ(166, log.Lines()[0]);
    // All of them are direct touches that have just begun, so none is left out of the active
    // count.
    EXPECT_EQ(128, IPhoneCountActiveTouches());
}

TEST_F(TouchRecordTests, IgnoredViewsDropTouchesAndMappedViewsMeasureInTheRootView)
{
    UIView* keyboard = new UIView();
    keyboard->initWithFrame(CGRectMake(100, 200, 50, 50));
    m_Root->addSubview(keyboard);
    SetViewTouchMode(keyboard, 0);
    Send(Begin(110, 210, 0.0, keyboard), UITouchPhaseBegan, 110, 210);
    // The dropped touch stays in m_Touches and is passed along with the later events; the counts
    // below also show that it is not picked up then.
    EXPECT_EQ(0u, Publish().size());

    SetViewTouchMode(keyboard, 1);
    Send(Begin(110, 210, 0.0, keyboard), UITouchPhaseBegan, 110, 210);
    std::vector<NativeTouch> mapped = Publish();
    ASSERT_EQ(1u, mapped.size());
    // Measured in the root view, 110 points become 220 pixels; where the keyboard view lies plays
    // no part.
    EXPECT_FLOAT_EQ(220.0f, mapped[0].position[0]);
    EXPECT_FLOAT_EQ(110.0f, mapped[0].rawPosition[0]);

    SetViewTouchMode(keyboard, 2);
    Send(Begin(110, 210, 0.0, keyboard), UITouchPhaseBegan, 110, 210);
    std::vector<NativeTouch> own = Publish();
    // The mapped touch from before is still live and holds the lower slot, so the new one is the
    // second record.
    ASSERT_EQ(2u, own.size());
    // The view starts at x = 100 and is 50 wide, so the touch lies 10 points in: a fifth of the
    // view, stretched over the 750 pixel screen, gives 150.
    EXPECT_FLOAT_EQ(10.0f / 50.0f * 750.0f, own[1].position[0]) << "measured in its own view";
    keyboard->release();
}

TEST_F(TouchRecordTests, ATouchLeftOutOfTheEventIsCancelledThenFreed)
{
    UITouch* lost = Begin(10, 10);
    Send(lost, UITouchPhaseBegan, 10, 10);
    Publish();
    UITouch* other = Begin(20, 20);
    // Bypasses Send, which would pass all of m_Touches; here the event's touches leave out the
    // first finger, and that absence is what cancels its record.
    ProcessTouches(UITouchSet{ other }, UITouchSet{ other });
    std::vector<NativeTouch> frame = Publish();
    ASSERT_EQ(2u, frame.size());
    EXPECT_EQ(kTouchCanceled, frame[0].phase);
    EXPECT_EQ(kTouchBegan, frame[1].phase);
    std::vector<NativeTouch> after = Publish();
    ASSERT_EQ(1u, after.size());
    // Finger ids stay with their slots: the second finger keeps id 1 although it is now the first
    // published record.
    EXPECT_EQ(1, after[0].fingerId);
}

TEST_F(TouchRecordTests, DirectTouchesReadNoPressureAndCollapsedViewsStayFinite)
{
    UIView* flat = new UIView();
    // A view without width or height gives nothing to divide by when a position is scaled to the
    // screen; the result must still be finite.
    flat->initWithFrame(CGRectMake(0, 0, 0, 0));
    m_Root->addSubview(flat);
    UITouch* touch = Begin(0, 0, 0.0, flat);
    // The force must not show through: pressure and its maximum both read 1 for this direct touch,
    // not 0.25 and 6.
    touch->hostSetForce(0.25, 6.0);
    Send(touch, UITouchPhaseBegan, 0, 0);
    std::vector<NativeTouch> frame = Publish();
    ASSERT_EQ(1u, frame.size());
    EXPECT_EQ(1.0f, frame[0].pressure);
    EXPECT_EQ(1.0f, frame[0].maximumPossiblePressure);
    EXPECT_TRUE(std::isfinite(frame[0].position[0]) && std::isfinite(frame[0].position[1]));
    EXPECT_FALSE(IPhoneIsTouchPressureSupported());
    EXPECT_TRUE(IPhoneIsMultiTouchEnabled());
    EXPECT_FALSE(IPhoneIsMousePresent());
    flat->release();
}

TEST_F(TouchRecordTests, WithTheOldInputOffTouchesBecomeMouseEvents)
{
    m_Settings->disableOldInputManagerSupport = true;
    // SetUp started the input with the old manager on, so the changed setting takes effect only
    // through a second start-up.
    IPhoneInitInput();
    UITouch* finger = Begin(100, 200);
    Send(finger, UITouchPhaseBegan, 100, 200);
    Send(finger, UITouchPhaseMoved, 110, 220);
    Send(finger, UITouchPhaseStationary, 110, 220);
    Send(finger, UITouchPhaseMoved, 120, 240);
    Send(finger, UITouchPhaseEnded, 120, 240);
    IPhoneInputUpdate();
    EXPECT_EQ(0, IPhoneGetTouchCount());

    std::vector<int64_t> types;
    InputEvent event;
    std::vector<InputEvent> events;
    while (GetGUIEventManager().PopEvent(event))
        events.push_back(event);
    for (const InputEvent& e : events)
        types.push_back(e.m_Type);
    // Five events were sent but four come out: the stationary one makes no mouse event.
    EXPECT_EQ((std::vector<int64_t>{ kEventMouseDown, kEventMouseDrag, kEventMouseDrag, kEventMouseUp }), types);
    ASSERT_EQ(4u, events.size());
    EXPECT_FLOAT_EQ(200.0f, events[0].m_MousePosition[0]);
    // GUI events keep y counted from the top, so 200 points are simply 400 pixels, unlike the
    // flipped y of the touch records.
    EXPECT_FLOAT_EQ(400.0f, events[0].m_MousePosition[1]) << "origin top left";
    EXPECT_EQ(1, events[0].m_ClickCount);
    EXPECT_EQ(1, events[3].m_ClickCount);
    EXPECT_EQ(1.0f, events[1].m_Pressure);
    // The drag carries no movement of its own, although the finger went 10 points to the right;
    // the new place is in the mouse position.
    EXPECT_EQ(0.0f, events[1].m_Delta[0]);
}

namespace
{
    std::vector<std::string> s_ConsoleLines;
    // Formats the text as the console would and keeps it for comparison; the buffer cuts a line to
    // 255 characters.
    int CollectConsole(int, const char* format, va_list args)
    {
        char line[256];
        vsnprintf(line, sizeof(line), format, args);
        s_ConsoleLines.push_back(line);
        return 0;
    }
}

TEST_F(TouchRecordTests, StartUpFollowsBothSettings)
{
    // The message flag tells whether the new input system's start-up line is expected, and
    // published is the number of records after one beginning touch. The four cases cover each
    // combination of the two settings, which must act independently.
    struct Case { bool newInput, oldInputOff, oldInput; bool message; size_t published; };
    const Case cases[] = {
        { false, false, true, false, 1 },
        { true, false, true, true, 1 },
        { false, true, false, false, 0 },
        { true, true, false, true, 0 },
    };
    for (const Case& c : cases)
    {
        m_Settings->enableNativePlatformBackendsForNewInputSystem = c.newInput;
        m_Settings->disableOldInputManagerSupport = c.oldInputOff;
        s_ConsoleLines.clear();
        // The hook is in place only around start-up, so that the collected lines are those of
        // IPhoneInitInput alone.
        ConsoleHooks previous = GetConsoleHooks();
        SetConsoleHooks({&CollectConsole});
        IPhoneInitInput();
        SetConsoleHooks(previous);
        EXPECT_EQ(c.oldInput, IPhoneIsOldInputEnabled());
        EXPECT_EQ(c.message ? std::vector<std::string>{ "New input system (experimental) initialized\n" } : std::vector<std::string>{}, s_ConsoleLines);
        UITouch* touch = Begin(1, 1);
        Send(touch, UITouchPhaseBegan, 1, 1);
        EXPECT_EQ(c.published, Publish().size()) << "new input " << c.newInput << ", old input off " << c.oldInputOff;
        Send(touch, UITouchPhaseEnded, 1, 1);
        // Leaves no record and no queued mouse event behind, since the next case expects exactly
        // its own count.
        IPhoneResetInput();
        GetGUIEventManager().Clear();
    }
}

TEST_F(TouchRecordTests, ResetFreesEveryRecordAndShutDownKeepsNothing)
{
    Send(Begin(1, 1), UITouchPhaseBegan, 1, 1);
    Send(Begin(2, 2), UITouchPhaseBegan, 2, 2);
    EXPECT_EQ(2u, Publish().size());
    IPhoneResetInput();
    EXPECT_EQ(0, IPhoneGetTouchCount());
    // Publishing again shows that the slots were freed too, not just the published table emptied.
    EXPECT_EQ(0u, Publish().size());
    // Slots and published records each hold a reference of their own; a count of 1 means both are
    // gone and only the test's is left.
    for (UITouch* touch : m_Touches)
        EXPECT_EQ(1, touch->retainCount()) << "the records hold no touch";

    UITouch* held = Begin(3, 3);
    Send(held, UITouchPhaseBegan, 3, 3);
    Publish();
    // Shut-down has to give up the references without a reset before it.
    IPhoneShutdownInput();
    EXPECT_EQ(0, IPhoneGetTouchCount());
    EXPECT_EQ(1, held->retainCount());
}

// Pressure comes from force touch (never on this host's screen) or a stylus-capable model.
TEST(TouchPressureTests, AStylusCapableModelReportsPressure)
{
    ASSERT_TRUE(DeviceInfoHost::SetMachineName("iPad6,7"));
    EXPECT_TRUE(IPhoneIsTouchPressureSupported());
    ASSERT_TRUE(DeviceInfoHost::SetMachineName("iPad7,5"));
    EXPECT_FALSE(IPhoneIsTouchPressureSupported());
    // The model name is shared by the whole process, so it is put back for the tests that follow.
    DeviceInfoHost::ResetMachineName();
    EXPECT_FALSE(IPhoneIsTouchPressureSupported()) << "the reference phone has no stylus";
}
