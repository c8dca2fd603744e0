/*
 * Drives the touch-to-mouse bridge with hand-made touches and checks three results: the mouse key
 * states, the pointer position and delta, and the queued events. The fixture installs a fresh
 * input manager for each test, but the bridge's own memory carries over from test to test, so
 * set-up first brings it to a known state. TakeEvents empties the queue, so each step of a test
 * sees only the events of its own calls.
 */
#include "Runtime/Input/InputManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/NativeTouch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Must equal the bridge's own constant, since the tests compare it exactly.
constexpr float kOffScreen = 3.4028235e38f;

NativeTouch MakeTouch(float x, float y, int32_t phase, int32_t tapCount = 1, NativeTouchType type = NativeTouchType::kDirect)
{
    // Zeroes the fields that are not set below.
    NativeTouch touch {};
    touch.position[0] = x;
    touch.position[1] = y;
    touch.phase = phase;
    touch.tapCount = tapCount;
    touch.type = type;
    return touch;
}

class SimulateMouseWithTouchesTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Input = CreateObjectFromCode<InputManager>();
        // The bridge looks up the input manager itself and does nothing without one, so this must
        // come before the first Simulate.
        SetManagerBySlot(ManagerContext::kInputManager, m_Input);
        // The bridge remembers the previous call: start from no buttons, the mouse at (1, 1).
        const NativeTouch ended = MakeTouch(1.0f, 1.0f, kTouchEnded);
        // An ended touch is not active, so buttons held by an earlier test are released, yet its
        // position still counts and puts the pointer at (1, 1).
        Simulate({ ended });
        Simulate({});
        // Clears the key changes and mouse movement caused by set-up; the queue is cleared next
        // for the same reason.
        m_Input->InputEndFrame();
        GetGUIEventManager().Clear();
    }

    void TearDown() override
    {
        GetGUIEventManager().Clear();
        // Emptied before the object is destroyed, so the slot does not point at a dead manager.
        SetManagerBySlot(ManagerContext::kInputManager, nullptr);
        Object::DestroyObject(m_Input);
    }

    void Simulate(const std::vector<NativeTouch>& touches, int displayIndex = 0)
    {
        // As the platform counts them: neither ended nor cancelled, not indirect.
        const int active = int(std::count_if(touches.begin(), touches.end(), [](const NativeTouch& touch) {
            return touch.phase != kTouchEnded && touch.phase != kTouchCanceled && touch.type != NativeTouchType::kIndirect;
        }));
        PublishedTouches published;
        published.touches = touches.data();
        published.count = int(touches.size());
        published.activeCount = active;
        // The height used to turn y round in the expected event positions.
        published.screenHeight = 600;
        SimulateMouseWithTouches(displayIndex, published);
    }

    // The queued events, oldest first; the queue is left empty.
    std::vector<InputEvent> TakeEvents()
    {
        std::vector<InputEvent> events;
        InputEvent event;
        while (GetGUIEventManager().PopEvent(event))
            events.push_back(event);
        return events;
    }

    InputManager* m_Input = nullptr;
};
}

TEST_F(SimulateMouseWithTouchesTests, TwoFingersPressMoveAndLift)
{
    // The mean of the two touches is (200, 300), and from the set-up position (1, 1) that is a
    // delta of (199, 299).
    Simulate({ MakeTouch(100.0f, 200.0f, kTouchBegan, 1), MakeTouch(300.0f, 400.0f, kTouchBegan, 2) }, 1);
    EXPECT_TRUE(m_Input->GetKeyDown(323));
    EXPECT_TRUE(m_Input->GetKeyDown(324));
    EXPECT_FALSE(m_Input->GetKey(325));
    EXPECT_EQ(m_Input->GetMousePosition()[0], 200.0f);
    EXPECT_EQ(m_Input->GetMousePosition()[1], 300.0f);
    EXPECT_EQ(m_Input->GetMouseDelta()[0], 199.0f);
    EXPECT_EQ(m_Input->GetMouseDelta()[1], 299.0f);

    std::vector<InputEvent> events = TakeEvents();
    ASSERT_EQ(events.size(), 3u);
    // A move rather than a drag, as no button was held in the call before.
    EXPECT_EQ(events[0].m_Type, kEventMouseMove);
    EXPECT_EQ(events[1].m_Type, kEventMouseDown);
    EXPECT_EQ(events[1].m_Button, 0);
    EXPECT_EQ(events[2].m_Type, kEventMouseDown);
    EXPECT_EQ(events[2].m_Button, 1);
    for (const InputEvent& event : events)
    {
        EXPECT_EQ(event.m_MousePosition[0], 200.0f);
        EXPECT_EQ(event.m_MousePosition[1], 600.0f - 300.0f) << "y from the top of the screen";
        EXPECT_EQ(event.m_Delta[0], 199.0f);
        EXPECT_EQ(event.m_Pressure, 1.0f);
        EXPECT_EQ(event.m_ClickCount, 2) << "the largest tap count";
        EXPECT_EQ(event.m_DisplayIndex, 1);
    }

    // Both fingers move: a drag (button 1, the last held button checked).
    m_Input->InputEndFrame();
    // Both fingers go 10 to the right, so the mean goes from 200 to 210. Nothing is pressed or
    // released, which leaves the drag as the only event.
    Simulate({ MakeTouch(110.0f, 200.0f, kTouchMoved), MakeTouch(310.0f, 400.0f, kTouchMoved) }, 1);
    events = TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].m_Type, kEventMouseDrag);
    EXPECT_EQ(events[0].m_Button, 1);
    EXPECT_EQ(events[0].m_Delta[0], 10.0f);

    // Both lift: both keys up, each MouseUp followed by the off-screen one.
    m_Input->InputEndFrame();
    // The positions repeat those of the last call, so the delta is zero and no movement event
    // comes before the releases.
    Simulate({ MakeTouch(110.0f, 200.0f, kTouchEnded), MakeTouch(310.0f, 400.0f, kTouchEnded) }, 1);
    EXPECT_TRUE(m_Input->GetKeyUp(323));
    EXPECT_TRUE(m_Input->GetKeyUp(324));
    EXPECT_FALSE(m_Input->GetKey(323));
    events = TakeEvents();
    ASSERT_EQ(events.size(), 4u);
    // Each off-screen release carries button 0, whichever button it follows: 0 then 0, and 1 then
    // 0.
    const int buttons[] = { 0, 0, 1, 0 };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(events[i].m_Type, kEventMouseUp) << i;
        EXPECT_EQ(events[i].m_Button, buttons[i]) << i;
    }
    EXPECT_EQ(events[0].m_MousePosition[0], 210.0f);
    EXPECT_EQ(events[1].m_MousePosition[0], kOffScreen);
    EXPECT_EQ(events[1].m_MousePosition[1], kOffScreen);
    EXPECT_EQ(events[1].m_Pressure, 0.0f) << "a fresh event";
    EXPECT_EQ(events[3].m_MousePosition[1], kOffScreen);

    // No touches at all: nothing changes, nothing is queued.
    m_Input->InputEndFrame();
    // A position the bridge did not set; it survives the call because there is no touch to
    // average.
    m_Input->SetMousePosition(5.0f, 6.0f);
    Simulate({});
    EXPECT_EQ(m_Input->GetMousePosition()[0], 5.0f);
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(SimulateMouseWithTouchesTests, OneFingerDragsWithButtonZero)
{
    Simulate({ MakeTouch(50.0f, 60.0f, kTouchBegan) });
    TakeEvents();
    // No InputEndFrame is needed in between: each call with a direct touch overwrites the delta,
    // here with (5, 0).
    Simulate({ MakeTouch(55.0f, 60.0f, kTouchMoved) });
    std::vector<InputEvent> events = TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].m_Type, kEventMouseDrag);
    EXPECT_EQ(events[0].m_Button, 0);
    // Standing still: no movement event.
    Simulate({ MakeTouch(55.0f, 60.0f, kTouchStationary) });
    // The mean has not changed, so the delta is zero and the held button causes no event.
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(SimulateMouseWithTouchesTests, ACancelledTouchSendsThePointerOffScreen)
{
    Simulate({ MakeTouch(50.0f, 60.0f, kTouchBegan) });
    TakeEvents();
    // The cancelled touch is not counted as active, so the button is released in the same call
    // that moves the pointer away.
    Simulate({ MakeTouch(50.0f, 60.0f, kTouchCanceled) });
    EXPECT_EQ(m_Input->GetMousePosition()[0], kOffScreen);
    EXPECT_EQ(m_Input->GetMousePosition()[1], kOffScreen);
    EXPECT_TRUE(m_Input->GetKeyUp(323));
    std::vector<InputEvent> events = TakeEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].m_Type, kEventMouseMove) << "button 0 is no longer pressed";
    EXPECT_EQ(events[1].m_Type, kEventMouseUp);
    // This is the extra release that follows the real one.
    EXPECT_EQ(events[2].m_MousePosition[0], kOffScreen);
}

TEST_F(SimulateMouseWithTouchesTests, IndirectTouchesAndTheThirdFinger)
{
    // An indirect touch neither presses nor moves the mouse.
    Simulate({ MakeTouch(400.0f, 400.0f, kTouchBegan, 1, NativeTouchType::kIndirect) });
    EXPECT_FALSE(m_Input->GetKey(323));
    // Still the set-up position: with only an indirect touch there is nothing to average.
    EXPECT_EQ(m_Input->GetMousePosition()[0], 1.0f);
    EXPECT_TRUE(TakeEvents().empty());

    // Three fingers: mouse 2 goes down too but makes no events.
    Simulate({ MakeTouch(1.0f, 1.0f, kTouchBegan), MakeTouch(1.0f, 1.0f, kTouchBegan), MakeTouch(1.0f, 1.0f, kTouchBegan) });
    // The third finger is visible in the key state only. All three touches lie on the current
    // pointer position, so no movement event mixes with the two presses.
    EXPECT_TRUE(m_Input->GetKeyDown(325));
    std::vector<InputEvent> events = TakeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].m_Button, 1);
    m_Input->InputEndFrame();
    Simulate({ MakeTouch(1.0f, 1.0f, kTouchBegan), MakeTouch(1.0f, 1.0f, kTouchBegan) });
    // Going from three touches to two releases button 2 alone; button 1 stays held.
    EXPECT_TRUE(m_Input->GetKeyUp(325));
    EXPECT_FALSE(m_Input->GetKeyUp(324));
    // Nothing moved, and the released button is not one that makes events.
    EXPECT_TRUE(TakeEvents().empty());
}
