// The UI manager's dispatch on scripted mouse and touch input through the cast double, its
// cameras, modes and events, and the UI clock.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Kits/Pennaro/ui/UITestSupport.h"
#include "Scripts/Kits/Pennaro/ui/pnroUICamera.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIClock.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIItem.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIManager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace PennaroTest
{
using Pennaro::pnroUIItem;
using Pennaro::pnroUIManager;
using Strings = std::vector<std::string>;

namespace
{
// The records without the casts.
Strings Signals(Strings records)
{
    // rfind with position 0 can match only at the start, so just records that begin with "cast "
    // go; the rest keep their order, which the tests compare. The list comes in by value, so the
    // caller's copy is unchanged.
    records.erase(std::remove_if(records.begin(), records.end(), [](const std::string& r) { return r.rfind("cast ", 0) == 0; }), records.end());
    return records;
}

// One camera at depth 0; buttons A (10..40, 10..40) and B (60..90, 10..40); the manager made.
class UIManagerTests : public UIFixture
{
protected:
    // The tests aim by these rectangles: (20, 20) lies on A, (70, 20) on B and (150, 80) on
    // neither.
    void SetUp() override
    {
        UIFixture::SetUp();
        camera = NewUICamera("UICamera", 0.0f, 0.0f);
        a = NewItem("A");
        b = NewItem("B");
        Place(a->GetGameObject(), camera, 10.0f, 10.0f, 30.0f, 30.0f);
        Place(b->GetGameObject(), camera, 60.0f, 10.0f, 30.0f, 30.0f);
        manager = Manager();
        manager->add_AnyTouchBegan(Listen<Pennaro::pnroUISignal>("began", "Signal", 0));
        // Empties the log of what set-up recorded, so the first frame of a test returns its own
        // records only.
        Take();
    }

    // A mouse frame: the pointer there, button 0 down or up.
    Strings MouseFrame(float x, float y, bool down)
    {
        // The input must be set before Frame, which runs the manager's Update on it, and the log
        // is read last.
        Mouse(x, y);
        MouseButton(down);
        Frame();
        return Signals(Take());
    }

    // The list is the whole touch state of the frame, in the engine's order. In Touch the first
    // number is the finger id and the second the phase: 0 began, 2 stationary, 3 ended. A test
    // that goes back to the mouse calls Touches({}) first.
    Strings TouchFrame(const std::vector<Pennaro::pnroTouchRecord>& touches)
    {
        Touches(touches);
        Frame();
        return Signals(Take());
    }

    Pennaro::pnroUICamera* camera = nullptr;
    pnroUIItem* a = nullptr;
    pnroUIItem* b = nullptr;
    pnroUIManager* manager = nullptr;
};
} // namespace

TEST_F(UIManagerTests, MouseDownAndUpOnAButtonTaps)
{
    // The item hears of its press before the manager's own event fires, so "began" closes the
    // list.
    EXPECT_EQ((Strings{"A press-start", "began"}), MouseFrame(20.0f, 20.0f, true));
    EXPECT_EQ(a, manager->GetPressedItem());
    EXPECT_TRUE(MouseFrame(20.0f, 20.0f, true).empty()) << "held still";
    EXPECT_EQ(TE::TouchPhase::Stationary, a->get_LastTouch().stage);
    // A release over the pressed item gives press-end, tap and touch-end in that order; the tap
    // depends on the press still being on when the button goes up.
    EXPECT_EQ((Strings{"A press-end", "A tap", "A touch-end"}), MouseFrame(20.0f, 20.0f, false));
    EXPECT_EQ(TE::TouchPhase::Ended, a->get_LastTouch().stage) << "refreshed before the finish";
    // The mouse passes through the same touch record as a finger and is told apart by this id.
    EXPECT_EQ(Pennaro::kMousePointerId, a->get_LastTouch().pointerId);
    EXPECT_EQ(nullptr, manager->GetPressedItem());
}

TEST_F(UIManagerTests, DraggingOffEndsThePressAndTheReleaseEndsTheTouch)
{
    MouseFrame(20.0f, 20.0f, true);
    // (150, 80) is off A, so the press ends, but A keeps the touch and its record goes on being
    // updated.
    EXPECT_EQ((Strings{"A press-end"}), MouseFrame(150.0f, 80.0f, true));
    // Pressed at x 20 and now at x 150: 20 - 150 = -130.
    EXPECT_EQ(-130.0f, a->get_LastTouch().pointerOffset.x) << "down position minus the current one";
    EXPECT_EQ(TE::TouchPhase::Moved, a->get_LastTouch().stage);
    // The press had already ended on leaving A, so the release brings no second press-end and no
    // tap.
    EXPECT_EQ((Strings{"A touch-end"}), MouseFrame(150.0f, 80.0f, false));
}

TEST_F(UIManagerTests, ADownOnEmptySpacePressesNothingWhenDraggedOntoAButton)
{
    EXPECT_EQ((Strings{"began"}), MouseFrame(150.0f, 80.0f, true)) << "a touch began, with no item";
    // An item is bound to a touch only in the frame the touch begins. Passing over A later starts
    // no press, and the release has no item to finish.
    EXPECT_TRUE(MouseFrame(20.0f, 20.0f, true).empty());
    EXPECT_TRUE(MouseFrame(20.0f, 20.0f, false).empty());
}

TEST_F(UIManagerTests, ASecondTouchTakesOverInSingleMode)
{
    EXPECT_EQ((Strings{"A press-start", "began"}), TouchFrame({Touch(1, 0, 20.0f, 20.0f)}));
    // Both fingers are down in this frame, but single mode holds one item: A is finished
    // completely before B starts.
    EXPECT_EQ((Strings{"A press-end", "A touch-end", "B press-start", "began"}),
              TouchFrame({Touch(1, 2, 20.0f, 20.0f), Touch(2, 0, 70.0f, 20.0f)}))
        << "the old item moved to the new one, finished without a tap";
    EXPECT_TRUE(TouchFrame({Touch(1, 3, 20.0f, 20.0f), Touch(2, 2, 70.0f, 20.0f)}).empty()) << "the first finger is no longer followed";
    EXPECT_EQ((Strings{"B press-end", "B tap", "B touch-end"}), TouchFrame({Touch(2, 3, 70.0f, 20.0f)}));
}

TEST_F(UIManagerTests, ASecondTouchInsideTheHeldPanelTapsIt)
{
    pnroUIItem* panel = NewItem("P");
    panel->takesChildPresses = true;
    pnroUIItem* inner = NewItem("I", panel->GetGameObject());
    inner->RefreshEnclosingItem();
    Place(inner->GetGameObject(), camera, 110.0f, 10.0f, 10.0f, 10.0f);
    Place(panel->GetGameObject(), camera, 100.0f, 0.0f, 50.0f, 50.0f);
    Take();
    EXPECT_EQ((Strings{"P press-start", "began"}), TouchFrame({Touch(1, 0, 140.0f, 40.0f)}));
    // P finishes with a tap here, unlike A in the test before, because the new item is its child.
    // The second P press-start is I's press passed up, which takesChildPresses allows.
    EXPECT_EQ((Strings{"P press-end", "P tap", "P touch-end", "I press-start", "P press-start", "began"}),
              TouchFrame({Touch(1, 2, 140.0f, 40.0f), Touch(2, 0, 115.0f, 15.0f)}))
        << "the new item lies inside the held one: still pressed when it finishes";
}

TEST_F(UIManagerTests, SwitchingDispatchOffEndsThePressAndTheHover)
{
    a->reactsToHover = true;
    EXPECT_EQ((Strings{"A enter"}), MouseFrame(20.0f, 20.0f, false));
    // The order within a frame shows here: the press first, then the hover update, then the
    // manager's event.
    EXPECT_EQ((Strings{"A press-start", "A leave", "began"}), MouseFrame(20.0f, 20.0f, true)) << "no hover while the button is held";
    // The setter ends the press itself, without waiting for a frame, so the log is read straight
    // after it.
    manager->set_DispatchEnabled(false);
    EXPECT_EQ((Strings{"A press-end", "A touch-end"}), Signals(Take())) << "no tap";
    EXPECT_FALSE(manager->get_DispatchEnabled());
    Frame();
    manager->set_DispatchEnabled(true);
    // One Take covers both the frame run with dispatch off and the switch back on. The mouse
    // button is still down over A all this time, and no press starts.
    EXPECT_TRUE(Signals(Take()).empty()) << "switching on again changes nothing by itself";

    EXPECT_EQ((Strings{"A enter"}), MouseFrame(20.0f, 20.0f, false));
    manager->set_DispatchEnabled(false);
    EXPECT_EQ((Strings{"A leave"}), Signals(Take()));
}

TEST_F(UIManagerTests, HoverFollowsTheMouseBetweenItems)
{
    a->reactsToHover = true;
    b->reactsToHover = true;
    EXPECT_EQ((Strings{"A enter"}), MouseFrame(20.0f, 20.0f, false));
    EXPECT_TRUE(MouseFrame(25.0f, 20.0f, false).empty());
    // The new item is entered before the old one is left, so for a moment both have been told they
    // are hovered.
    EXPECT_EQ((Strings{"B enter", "A leave"}), MouseFrame(70.0f, 20.0f, false));
    EXPECT_EQ((Strings{"B leave"}), MouseFrame(150.0f, 80.0f, false));
    EXPECT_EQ((Strings{"began"}), TouchFrame({Touch(1, 0, 150.0f, 80.0f)}));
    Touches({});
    // The pointer is over A, which reacts to hover, so a mouse-only device would log "A enter".
    // The effect lasts, which is why this step ends the test.
    EXPECT_TRUE(MouseFrame(20.0f, 20.0f, false).empty()) << "a device with touches gets no hover from then on";
}

TEST_F(UIManagerTests, TouchesHideTheMouseInBothModes)
{
    for (const bool multi : {false, true})
    {
        SCOPED_TRACE(multi);
        manager->set_MultiTouchMode(multi);
        Take();
        Mouse(20.0f, 20.0f);
        // The mouse is held down over A while the finger is on B; a record from A would mean that
        // both inputs were read.
        MouseButton(true);
        EXPECT_EQ((Strings{"B press-start", "began"}), TouchFrame({Touch(1, 0, 70.0f, 20.0f)}));
        MouseButton(false);
        EXPECT_EQ((Strings{"B press-end", "B tap", "B touch-end"}), TouchFrame({Touch(1, 3, 70.0f, 20.0f)}));
        // The same manager serves both passes, so a frame without touches clears the state before
        // the mode changes.
        Touches({});
        Frame();
        Take();
    }
}

TEST_F(UIManagerTests, MultiModeBuffersFiveTouchesAndFinishesTheSixth)
{
    manager->set_MultiTouchMode(true);
    std::vector<pnroUIItem*> items;
    std::vector<Pennaro::pnroTouchRecord> began;
    for (int i = 0; i < 6; ++i)
    {
        const std::string name = "M" + std::to_string(i);
        items.push_back(NewItem(name.c_str()));
        // Item i covers x from 10 * i to 10 * i + 10 and is touched in its middle: M0 at 5, M5 at
        // 55. That makes six items for five buffer places.
        Place(items.back()->GetGameObject(), camera, 10.0f * i, 60.0f, 10.0f, 10.0f);
        began.push_back(Touch(i, 0, 10.0f * i + 5.0f, 65.0f));
    }
    Take();
    const Strings first = TouchFrame(began);
    // Five touches start, yet "began" fires once for the frame, after all the press-starts.
    EXPECT_EQ((Strings{"M0 press-start", "M1 press-start", "M2 press-start", "M3 press-start", "M4 press-start", "began"}), first)
        << "the sixth touch is not buffered";
    EXPECT_EQ(items[4], manager->get_TouchHitItems()->Data()[4]);

    // Finger 4 goes to the end of the engine's list: the sixth place, so it counts as lifted.
    std::vector<Pennaro::pnroTouchRecord> held;
    for (int i : {0, 1, 2, 3, 5, 4})
        held.push_back(Touch(i, 2, 10.0f * i + 5.0f, 65.0f));
    // Finger 5 now has the fifth place, but in phase 2 rather than 0, so M5 gets no press-start.
    EXPECT_EQ((Strings{"M4 press-end", "M4 touch-end"}), TouchFrame(held)) << "moved to none, then finished: no tap";
}

TEST_F(UIManagerTests, MultiModeLeavesNoItemOfAnEarlierFrameInTheSlots)
{
    manager->set_MultiTouchMode(true);
    // Fingers 0 to 3 go down on bare space at (150, 80) and finger 4 on A, so only the last slot
    // gets an item.
    std::vector<Pennaro::pnroTouchRecord> five;
    for (int i = 0; i < 5; ++i)
        five.push_back(Touch(i, 0, i < 4 ? 150.0f : 20.0f, 80.0f - 20.0f * (i == 4 ? 3 : 0)));
    five[4] = Touch(4, 0, 20.0f, 20.0f);
    EXPECT_EQ((Strings{"A press-start", "began"}), TouchFrame(five));
    EXPECT_EQ(a, manager->get_TouchHitItems()->Data()[4]);

    // Finger 4 moves from the fifth place in the list to the first. It keeps A because touches are
    // matched by finger id, not by place.
    EXPECT_TRUE(TouchFrame({Touch(4, 2, 20.0f, 20.0f)}).empty()) << "one touch now: finger 4 still holds A";
    // Slot 4 matters most: it held A in the frame before and would still show it if unused slots
    // were not cleared.
    for (int slot = 1; slot < Pennaro::kMaxBufferedTouches; ++slot)
        EXPECT_EQ(nullptr, manager->get_TouchHitItems()->Data()[slot]) << "slot " << slot;
    EXPECT_EQ(a, manager->GetPressedItem()) << "the held item, not a slot of an earlier frame";
    EXPECT_EQ((Strings{"A press-end", "A tap", "A touch-end"}), TouchFrame({Touch(4, 3, 20.0f, 20.0f)}));
    EXPECT_EQ(nullptr, manager->GetPressedItem());
}

TEST_F(UIManagerTests, CancellingChildPressesKeepsTheTouchButDropsTheTap)
{
    pnroUIItem* panel = NewItem("P");
    pnroUIItem* inner = NewItem("I", panel->GetGameObject());
    inner->RefreshEnclosingItem();
    Place(inner->GetGameObject(), camera, 110.0f, 10.0f, 10.0f, 10.0f);
    Take();
    for (const bool multi : {false, true})
    {
        SCOPED_TRACE(multi);
        manager->set_MultiTouchMode(multi);
        EXPECT_EQ((Strings{"I press-start", "began"}), TouchFrame({Touch(1, 0, 115.0f, 15.0f)}));
        manager->CancelChildPresses(panel);
        EXPECT_EQ((Strings{"I press-end"}), Signals(Take()));
        // Null is accepted; had it logged anything, the next comparison would show it.
        manager->CancelChildPresses(nullptr);
        // The finger lifts over I, but the press is gone, so there is no tap. P gets the touch-end
        // although it never had a press: takesChildPresses is not set on it here.
        EXPECT_EQ((Strings{"I touch-end", "P touch-end"}), TouchFrame({Touch(1, 3, 115.0f, 15.0f)}));
        Touches({});
        Frame();
        Take();
    }
}

TEST_F(UIManagerTests, TheHigherCameraDecidesAndItsBareColliderBlocks)
{
    Pennaro::pnroUICamera* front = NewUICamera("Front", 1000.0f, 1.0f);
    pnroUIItem* over = NewItem("Over");
    Place(over->GetGameObject(), front, 10.0f, 10.0f, 30.0f, 30.0f);
    TE::GameObject* bare = NewWrapped("Bare");
    Place(bare, front, 60.0f, 10.0f, 30.0f, 30.0f);
    Take();
    EXPECT_EQ((Strings{"Over press-start", "began"}), MouseFrame(20.0f, 20.0f, true)) << "depth 1 wins over A";
    MouseFrame(20.0f, 20.0f, false);
    EXPECT_EQ((Strings{"began"}), MouseFrame(70.0f, 20.0f, true)) << "the bare collider hides B";
    MouseFrame(70.0f, 20.0f, false);

    manager->OrderCameras();
    Take();
    EXPECT_EQ(nullptr, manager->FindItemAt(TE::Vector2{70.0f, 20.0f}));
    // There is one cast for two cameras: a hit without an item ends the search with null, and the
    // camera behind is not asked. Mask -1 has every layer bit set.
    EXPECT_EQ((Strings{"cast 3-D mask -1 distance 999"}), Take()) << "the first camera hit stops the search, bounded by the clip range";
}

TEST_F(UIManagerTests, PointTestCamerasAskTheTwoDimensionalCast)
{
    Pennaro::pnroUICamera* flat = NewUICamera("Flat", 2000.0f, 5.0f, 1);
    pnroUIItem* item = NewItem("Flat item");
    Place(item->GetGameObject(), flat, 10.0f, 10.0f, 30.0f, 30.0f);
    Take();
    // No frame has run since the new camera was made, so the cameras are ordered by hand before
    // the search. Depth 5 puts this one first, and its hit leaves no 3-D cast for the other
    // camera, though A lies at the same point.
    manager->OrderCameras();
    EXPECT_EQ(item, manager->FindItemAt(TE::Vector2{20.0f, 20.0f}));
    EXPECT_EQ((Strings{"cast 2-D mask -1"}), Take());
}

TEST_F(UIManagerTests, CamerasRegisterWhileEnabledAndDestroyedOnesAreDropped)
{
    EXPECT_EQ(1, pnroUIManager::registeredCameras->Count());
    camera->SetEnabled(false);
    EXPECT_EQ(0, pnroUIManager::registeredCameras->Count());
    camera->SetEnabled(true);
    manager->OrderCameras();
    // Registration is static and follows enabling; the ordered list belongs to the manager and is
    // brought up to date by OrderCameras.
    EXPECT_EQ(1, manager->orderedCameras->Count());
    TE::Object::DestroyImmediate(camera->GetGameObject());
    manager->OrderCameras();
    EXPECT_EQ(0, manager->orderedCameras->Count());
    EXPECT_TRUE(MouseFrame(20.0f, 20.0f, true) == (Strings{"began"})) << "no camera: every press hits none";
}

TEST_F(UIManagerTests, FrameEventsFollowTheDispatchAndTheWheelOnlyWhenItMoves)
{
    manager->add_FrameInputDone(Listen<Pennaro::pnroUISignal>("input done", "Signal", 0));
    EXPECT_EQ((Strings{"input done"}), MouseFrame(150.0f, 80.0f, false));
    manager->add_WheelScrolled(Listen<Pennaro::pnroUIFloatSignal>("wheel", "Wheel", 1));
    EXPECT_EQ((Strings{"input done"}), MouseFrame(150.0f, 80.0f, false)) << "the wheel did not move";
    input->SetMouseScrollDelta(0.0f, 1.0f);
    const Strings moved = MouseFrame(150.0f, 80.0f, false);
    ASSERT_EQ(2u, moved.size());
    EXPECT_EQ("input done", moved[0]);
    // Only the start is compared, as the scrolled amount follows the name in the record.
    EXPECT_EQ(0u, moved[1].rfind("wheel ", 0));
    manager->set_DispatchEnabled(false);
    Take();
    EXPECT_TRUE(MouseFrame(150.0f, 80.0f, false).empty()) << "no events with dispatch off";
}

TEST_F(UIManagerTests, AnItemDestroyedByItsPressStartIsNoLongerHeld)
{
    // The hook runs inside A's callback, so A disappears in the middle of the manager's own
    // dispatch. The event for the frame must still fire.
    s_UIHook = [this] { TE::Object::DestroyImmediate(a->GetGameObject()); };
    EXPECT_EQ((Strings{"A press-start", "began"}), MouseFrame(20.0f, 20.0f, true));
    EXPECT_EQ(nullptr, manager->GetPressedItem());
    EXPECT_TRUE(MouseFrame(20.0f, 20.0f, false).empty());
}

// A held item destroyed in multi-touch mode stayed in the held list for ever, walked every frame.
TEST_F(UIManagerTests, AHeldItemDestroyedInMultiModeLeavesTheHeldList)
{
    manager->set_MultiTouchMode(true);
    EXPECT_EQ((Strings{"A press-start", "B press-start", "began"}), TouchFrame({Touch(0, 0, 20.0f, 20.0f), Touch(1, 0, 70.0f, 20.0f)}));
    ASSERT_EQ(2, manager->heldItems->Count());
    TE::Object::DestroyImmediate(a->GetGameObject());
    // Finger 0 rests where A was and finger 1 on B; neither begins or ends, so this frame only
    // walks the held list.
    EXPECT_TRUE(TouchFrame({Touch(0, 2, 20.0f, 20.0f), Touch(1, 2, 70.0f, 20.0f)}).empty());
    ASSERT_EQ(1, manager->heldItems->Count()) << "dropped when the list is next walked";
    EXPECT_EQ(b, (*manager->heldItems)[0]);
    EXPECT_EQ((Strings{"B press-end", "B tap", "B touch-end"}), TouchFrame({Touch(1, 3, 70.0f, 20.0f)}));
    EXPECT_EQ(0, manager->heldItems->Count());
}

TEST_F(UIManagerTests, AManagerDestroyedByItsFrameEventFiresNothingMore)
{
    manager->add_FrameInputDone(Listen<Pennaro::pnroUISignal>("input done", "Signal", 0));
    manager->add_WheelScrolled(Listen<Pennaro::pnroUIFloatSignal>("wheel", "Wheel", 1));
    input->SetMouseScrollDelta(0.0f, 1.0f);
    // The frame event fires before the wheel event, so the hook destroys the manager between them.
    // The scroll set above makes sure a wheel event would otherwise be due.
    s_UIHook = [this] { TE::Object::DestroyImmediate(manager->GetGameObject()); };
    EXPECT_EQ((Strings{"input done"}), MouseFrame(150.0f, 80.0f, false)) << "no wheel event from a destroyed manager";
    EXPECT_FALSE(Alive(manager));
    EXPECT_NE(manager, pnroUIManager::Shared()) << "a new one is made";
}

TEST_F(UIManagerTests, TheManagerIsOneAndConvertsLegacyCameras)
{
    EXPECT_EQ(manager, pnroUIManager::Shared());
    TE::Camera* legacy = NewEngineCamera("Legacy");
    TE::GameObject* second = NewWrapped("Second");
    // Awake waits until the object is active, so the legacy fields can be filled in before it
    // runs.
    second->SetActive(false);
    auto* duplicate = second->AddComponent<pnroUIManager>();
    Tarnix::Collector::StoreReference(&duplicate->legacyCamera, legacy);
    duplicate->legacyCameraLayers = 6;
    second->SetActive(true);
    EXPECT_EQ(manager, pnroUIManager::Shared()) << "the second one removes itself";
    auto* converted = legacy->GetGameObject()->GetComponent<Pennaro::pnroUICamera>();
    ASSERT_NE(nullptr, converted);
    // The duplicate hands over its camera and layers before it goes, so its settings are not lost.
    EXPECT_EQ(6, converted->rayCastLayers);
    EXPECT_EQ(2, pnroUIManager::registeredCameras->Count());
    manager->ConvertLegacyCamera(legacy);
    EXPECT_EQ(2, pnroUIManager::registeredCameras->Count()) << "an object with a UI camera is not changed";
}

TEST_F(UIManagerTests, FindCameraForObjectWalksTheRegistrationOrder)
{
    TE::GameObject* onFour = NewWrapped("On four");
    onFour->SetLayer(4);
    // 1 << 4 is the mask bit for layer 4, the object's layer. The mask 1 set further down holds
    // layer 0 only, so then no camera matches: the result is null and one error names the object.
    camera->SetRayCastLayers(1 << 4);
    EXPECT_EQ(camera->HostCamera(), manager->FindCameraForObject(onFour));
    camera->SetRayCastLayers(1);
    EXPECT_EQ(nullptr, manager->FindCameraForObject(onFour));
    ASSERT_EQ(1u, Errors().size());
    EXPECT_NE(std::string::npos, Errors()[0].find("On four"));
}

TEST_F(UIManagerTests, TheClockFollowsRealTimeWhilePausedAndUndoesTheScaleOtherwise)
{
    // At scale 0 the scaled frame time is 0 and cannot be divided back, so the clock has to take
    // real time.
    time->SetTimeScale(0.0f);
    Frame(0.03);
    EXPECT_NEAR(0.03f, Pennaro::pnroUIClock::FrameSeconds(), 1e-4f);
    Frame(0.5);
    EXPECT_FLOAT_EQ(Pennaro::kPausedFrameCap, Pennaro::pnroUIClock::FrameSeconds()) << "capped at 1/15 s";
    time->SetTimeScale(0.5f);
    Frame(0.04);
    // 0.04 s at scale 0.5 gives a frame time of 0.02 s, and 0.02 / 0.5 is 0.04 again.
    EXPECT_NEAR(0.04f, Pennaro::pnroUIClock::FrameSeconds(), 1e-4f) << "frame time x 0.5, divided by the scale";
}
} // namespace PennaroTest
