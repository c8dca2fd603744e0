// The event system and the standalone module over a scripted input, frame by frame: system
// choice, selection, module switches, presses and clicks with their counts, drags at the
// threshold, hover along the common ancestors, scroll, navigation repeat, submit and cancel.
#include "Runtime/Input/TimeManager.h"
#include "Scripts/Engine/UI/EventTestFixture.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/UI/TouchInputModule.h"

#include <gtest/gtest.h>

namespace
{
using namespace CanvasUI;
namespace TE = TrelmEngine;
using CanvasUITest::EventRecorder;
using CanvasUITest::DragRecorder;
using CanvasUITest::ScrollRecorder;
using Strings = std::vector<std::string>;

// Drives one system and its module with scripted mouse input, one Frame per step. Press leaves
// mouseHeld set, so the button stays held through later MoveTo frames until Release clears it.
// Each helper writes the input before running its frame, because the module reads it during that
// frame.
class InputModuleTests : public CanvasUITest::EventTestFixture
{
protected:
    void SetUp() override
    {
        EventTestFixture::SetUp();
        StartSystem();
        Frame(); // the module becomes current; nothing is processed in that frame
        // A fatal failure in SetUp keeps the test body from running, so no test works with a
        // module that never became current.
        ASSERT_EQ(module, system->GetActiveModule());
    }
    // The seconds are the length of the frame that handles the press, which lets a test choose how
    // long after the previous frame the press arrives.
    void Press(TE::Vector2 at, float seconds = 0.02f)
    {
        input->mousePosition = at;
        input->mouseDown = true;
        input->mouseHeld = true;
        Frame(seconds);
    }
    void Release(TE::Vector2 at, float seconds = 0.02f)
    {
        input->mousePosition = at;
        input->mouseUp = true;
        input->mouseHeld = false;
        Frame(seconds);
    }
    void MoveTo(TE::Vector2 at, float seconds = 0.02f)
    {
        input->mousePosition = at;
        Frame(seconds);
    }
};

TEST_F(InputModuleTests, OnlyTheFirstEnabledSystemRuns)
{
    EXPECT_EQ(system, EventSystem::GetCurrent());
    TE::GameObject* other = NewWrapped("other");
    auto* second = other->AddComponent<EventSystem>();
    auto* secondInput = other->AddComponent<CanvasUITest::ScriptedInput>();
    secondInput->mousePresent = true;
    auto* secondModule = other->AddComponent<StandaloneInputModule>();
    // The override gives this module a script of its own; otherwise it would read the InputSource
    // of its own object.
    secondModule->SetInputSourceOverride(secondInput);
    second->Update();
    EXPECT_EQ(nullptr, second->GetActiveModule()) << "not current: its frame does nothing";

    EventSystem::SetCurrent(second);
    EXPECT_EQ(second, EventSystem::GetCurrent());
    second->Update();
    EXPECT_EQ(secondModule, second->GetActiveModule());
    EventSystem::SetCurrent(nullptr);
    EXPECT_EQ(second, EventSystem::GetCurrent()) << "a system that is not enabled changes nothing";
}

// Walks through first selection, reselection, change and clearing. The old object hears its
// deselect before the new one hears its select, and clearing with null sends only the deselect.
TEST_F(InputModuleTests, SelectionSendsDeselectThenSelectOnlyOnChange)
{
    EventRecorder* a = Recorder("A");
    EventRecorder* b = Recorder("B");
    system->SetSelection(a->GetGameObject());
    EXPECT_EQ(Strings{"A select"}, TakeEvents());
    system->SetSelection(a->GetGameObject());
    EXPECT_TRUE(TakeEvents().empty()) << "selecting the selected object sends nothing";
    system->SetSelection(b->GetGameObject());
    EXPECT_EQ((Strings{"A deselect", "B select"}), TakeEvents());
    system->SetSelection(nullptr);
    EXPECT_EQ(Strings{"B deselect"}, TakeEvents());
    EXPECT_EQ(nullptr, system->GetSelection());

    // With this flag the recorder tries to change the selection from inside its own select
    // handler. The nested call must log one error, send no events and leave the outer selection in
    // place with the in-progress mark cleared.
    a->reselect = true;
    system->SetSelection(a->GetGameObject());
    EXPECT_EQ(Strings{"A select"}, TakeEvents());
    ASSERT_EQ(1u, Errors().size()) << "a change from inside select is refused";
    EXPECT_NE(std::string::npos, Errors()[0].find("while already selecting"));
    EXPECT_EQ(a->GetGameObject(), system->GetSelection());
    EXPECT_FALSE(system->GetSelectionInProgress());
}

TEST_F(InputModuleTests, PressAndReleaseInsideClicksOnceThenCountsRepeatsInTheWindow)
{
    EventRecorder* box = Recorder("box");
    Hits({box->GetGameObject()});
    Press({50, 50});
    Release({50, 50});
    // The press is handled before the move that enters.
    EXPECT_EQ((Strings{"box down", "box potential-drag", "box enter", "box up", "box click 1"}), TakeEvents());

    struct Repeat
    {
        float gap;
        int32_t count;
    };
    // Each press follows the previous release after the gap; the press came 0.02 s before it.
    for (const Repeat& r : {Repeat{0.27f, 2}, Repeat{0.29f, 1}, Repeat{0.25f, 2}})
    {
        // The time that counts runs from press to press, so 0.02 s is added to each gap. 0.27 +
        // 0.02 = 0.29 s raises the count to 2; 0.29 + 0.02 = 0.31 s starts again at 1; 0.25 + 0.02
        // = 0.27 s raises that 1 to 2, not 3. There is no enter event here, since the pointer
        // never left the box.
        Press({50, 50}, r.gap);
        Release({50, 50});
        EXPECT_EQ((Strings{"box down", "box potential-drag", "box up", "box click " + std::to_string(r.count)}), TakeEvents())
            << "second press " << (r.gap + 0.02f) << " s after the first";
    }
}

// Sets both button edges for a single frame, without mouseHeld. Press and release are both handled
// before the pointer move, so the enter event arrives after the click.
TEST_F(InputModuleTests, PressAndReleaseInOneFrameClicks)
{
    EventRecorder* box = Recorder("box");
    Hits({box->GetGameObject()});
    input->mousePosition = {5, 5};
    input->mouseDown = true;
    input->mouseUp = true;
    Frame();
    EXPECT_EQ((Strings{"box down", "box potential-drag", "box up", "box click 1", "box enter"}), TakeEvents());
}

TEST_F(InputModuleTests, ModuleSwitchTakesAFrame)
{
    EventRecorder* box = Recorder("box");
    Hits({box->GetGameObject()});
    TE::GameObject* object = NewWrapped("second events");
    auto* second = object->AddComponent<EventSystem>();
    auto* secondInput = object->AddComponent<CanvasUITest::ScriptedInput>();
    auto* secondModule = object->AddComponent<StandaloneInputModule>();
    secondModule->SetInputSourceOverride(secondInput);
    secondInput->mousePresent = true;
    EventSystem::SetCurrent(second);
    secondInput->mousePosition = {5, 5};
    // The press and release are scripted once, and NextFrame is not called between the two
    // updates, so the second update still finds them although the first one only switched modules.
    secondInput->mouseDown = true;
    secondInput->mouseUp = true;
    second->Update();
    EXPECT_EQ(secondModule, second->GetActiveModule());
    EXPECT_TRUE(TakeEvents().empty()) << "the frame of the switch processes nothing";
    second->Update();
    EXPECT_FALSE(TakeEvents().empty()) << "the next frame processes";
}

// The first touch is already Ended when it is first seen and must still give a whole tap. Unlike
// the mouse, a touch enters before it presses, and its exit follows in the same frame because the
// lifted finger no longer hovers.
TEST_F(InputModuleTests, TouchTappedInOneFrameClicksAndCanceledTouchDoesNot)
{
    EventRecorder* box = Recorder("box");
    Hits({box->GetGameObject()});
    // The list is a script object held in a field of another script object, so the reference is
    // stored through the Collector.
    Tarnix::Collector::StoreReference(&input->touches, Tarnix::List<TE::Touch>::New());
    TE::Touch touch{};
    touch.m_FingerId = 3;
    touch.m_Position = {30, 30};
    touch.m_Phase = TE::TouchPhase::Ended;
    input->touches->Add(touch);
    Frame();
    EXPECT_EQ((Strings{"box enter", "box down", "box potential-drag", "box up", "box click 1", "box exit"}), TakeEvents());

    input->touches->Clear();
    touch.m_Phase = TE::TouchPhase::Began;
    input->touches->Add(touch);
    Frame();
    // Drops the events of the Began frame, so the check below sees only what the cancel sends.
    TakeEvents();
    (*input->touches)[0].m_Phase = TE::TouchPhase::Canceled;
    Frame();
    EXPECT_EQ((Strings{"box up", "box exit"}), TakeEvents()) << "no raycast object on cancel: no click";
}

TEST_F(InputModuleTests, ReceiverDestroyingTheEventSystemEndsTheFrameQuietly)
{
    EventRecorder* box = Recorder("box");
    // The click handler destroys the system's game object while that system is still in the middle
    // of its release frame.
    box->destroyOnClick = system->GetGameObject();
    Hits({box->GetGameObject()});
    Press({5, 5});
    Release({5, 5});
    // The system's disable deactivates the module, which ends the hover; the frame stops there.
    EXPECT_EQ((Strings{"box down", "box potential-drag", "box enter", "box up", "box click 1", "box exit"}), TakeEvents());
    EXPECT_FALSE(CanvasUI::IsAlive(system));
    EXPECT_TRUE(Exceptions().empty());
    EXPECT_NE(system, EventSystem::GetCurrent());
    // The fixture's pointer names a destroyed object by now; clearing it keeps code that runs
    // after this body from reaching that object.
    system = nullptr;
}

// The press at x = 100 sets the origin. At 109.9 the distance is 9.9 and nothing is sent; at 110
// it is exactly 10, and begin-drag and the first drag come in the same frame.
TEST_F(InputModuleTests, DragBeginsAtTheThresholdInclusive)
{
    EventRecorder* box = Recorder("box");
    Hits({box->GetGameObject()});
    Press({100, 100});
    TakeEvents();
    MoveTo({109.9f, 100});
    EXPECT_TRUE(TakeEvents().empty()) << "below the threshold of 10";
    MoveTo({110, 100});
    EXPECT_EQ((Strings{"box begin-drag", "box drag"}), TakeEvents());
    MoveTo({120, 100});
    EXPECT_EQ(Strings{"box drag"}, TakeEvents());
    Release({120, 100});
    // Press, drag and release all have the same receiver, and here the release still clicks.
    // End-drag comes last, after up and click.
    EXPECT_EQ((Strings{"box up", "box click 1", "box end-drag"}), TakeEvents());
}

TEST_F(InputModuleTests, DragWithoutTheThresholdStartsOnTheFirstMove)
{
    EventRecorder* box = Recorder("box");
    // The recorder turns the threshold off for this drag, so a move of 0.5, far below 10, is
    // enough to begin it.
    box->dropThreshold = true;
    Hits({box->GetGameObject()});
    Press({100, 100});
    TakeEvents();
    MoveTo({100.5f, 100});
    EXPECT_EQ((Strings{"box begin-drag", "box drag"}), TakeEvents());
}

// The drag object is the nearest drag receiver: one without a begin-drag receiver (a slider) is
// dragged too.
TEST_F(InputModuleTests, AReceiverOfDragsAloneIsDragged)
{
    DragRecorder* handle = Recorder<DragRecorder>("handle");
    Hits({handle->GetGameObject()});
    Press({100, 100});
    MoveTo({120, 100});
    EXPECT_EQ(Strings{"handle drag"}, TakeEvents());
}

TEST_F(InputModuleTests, DragOntoAnotherObjectDropsThereAndEndsTheDrag)
{
    EventRecorder* source = Recorder("source");
    EventRecorder* target = Recorder("target");
    Hits({source->GetGameObject()});
    Press({10, 10});
    TakeEvents();
    // The hit changes while the button is held, so hover moves to the target while the press and
    // the drag stay with the source.
    Hits({target->GetGameObject()});
    MoveTo({60, 10});
    EXPECT_EQ((Strings{"source exit", "target enter", "source begin-drag", "source drag"}), TakeEvents());
    Release({60, 10});
    // Up and end-drag go to the pressed and dragged source, and drop goes to the object under the
    // pointer. No click is sent, as the release is not over the pressed object.
    EXPECT_EQ((Strings{"source up", "target drop", "source end-drag"}), TakeEvents());
}

TEST_F(InputModuleTests, HoverFollowsTheCommonAncestorChain)
{
    EventRecorder* panel = Recorder("panel");
    EventRecorder* left = Recorder("left", panel->GetGameObject());
    EventRecorder* right = Recorder("right", panel->GetGameObject());
    Hits({left->GetGameObject()});
    MoveTo({1, 1});
    EXPECT_EQ((Strings{"left enter", "panel enter"}), TakeEvents());
    Hits({right->GetGameObject()});
    MoveTo({2, 1});
    // After this move the hover list holds the panel, kept from before, and then right, added
    // behind it. That order decides the exits checked next.
    EXPECT_EQ((Strings{"left exit", "right enter"}), TakeEvents()) << "the panel neither exits nor enters again";
    Hits({});
    MoveTo({3, 1});
    EXPECT_EQ((Strings{"panel exit", "right exit"}), TakeEvents()) << "in hover-list order: the panel was entered first";
    EXPECT_FALSE(system->IsPointerOverObject());
    Hits({left->GetGameObject()});
    MoveTo({1, 1});
    EXPECT_TRUE(system->IsPointerOverObject());
    Hits({});
    MoveTo({3, 1});
    // Events were not taken after the move onto left, so this list covers two frames: both enters,
    // then both exits.
    EXPECT_EQ((Strings{"left enter", "panel enter", "left exit", "panel exit"}), TakeEvents()) << "entered together: the leaf first";
}

TEST_F(InputModuleTests, ScrollBubblesToTheNearestScrollReceiver)
{
    ScrollRecorder* list = Recorder<ScrollRecorder>("list");
    TE::GameObject* item = NewWrapped("item");
    // The item has no recorder of its own, so the event can be received only by going up to the
    // parent list.
    item->GetTransform()->SetParent(list->GetTransform(), false);
    Hits({item});
    input->scroll = {0, 2};
    MoveTo({4, 4});
    EXPECT_EQ(Strings{"list scroll"}, TakeEvents());
    // The scroll is not set again for this frame, so the second move shows that one scripted
    // scroll is delivered once.
    MoveTo({4, 4});
    EXPECT_TRUE(TakeEvents().empty()) << "no scroll, no event";
}

TEST_F(InputModuleTests, NavigationRepeatsAfterTheDelayThenAtTheRate)
{
    EventRecorder* selected = Recorder("selected");
    system->SetSelection(selected->GetGameObject());
    TakeEvents();
    // The unscaled clock starts at 0: past the first repeat interval before the axis moves.
    for (int32_t frame = 0; frame < 5; ++frame)
        Frame(0.2f);
    // Drops the update-selected events of the five warm-up frames, which take 1 s in total.
    TakeEvents();
    input->horizontal = 1.0f;
    std::vector<int32_t> moveFrames;
    // 30 frames of 0.04 s with the axis held right.
    for (int32_t frame = 0; frame < 30; ++frame)
    {
        // Twelve frames after the first move make 0.48 s, still too early, and thirteen make 0.52
        // s, hence frame 13. From then on two frames make 0.08 s and three make 0.12 s, hence the
        // steps of three.
        Frame(0.04f);
        for (const std::string& event : TakeEvents())
            if (event == "selected move right")
                moveFrames.push_back(frame);
    }
    // At once; then the first frame more than 0.5 s later (0.52 s); then each first frame more
    // than 0.1 s after the previous move.
    EXPECT_EQ((std::vector<int32_t>{0, 13, 16, 19, 22, 25, 28}), moveFrames);

    input->horizontal = 0.5f;
    // The last move was in frame 28, so this frame comes 0.04 + 0.5 = 0.54 s after it. The repeat
    // interval has long passed, and only the smaller axis value can hold the move back.
    Frame(0.5f);
    EXPECT_EQ(Strings{"selected update-selected"}, TakeEvents()) << "under the dead zone: no move";
}

TEST_F(InputModuleTests, SubmitAndCancelGoToTheSelection)
{
    EventRecorder* selected = Recorder("selected");
    system->SetSelection(selected->GetGameObject());
    TakeEvents();
    input->submitDown = true;
    input->cancelDown = true;
    Frame();
    EXPECT_EQ((Strings{"selected update-selected", "selected submit", "selected cancel"}), TakeEvents());

    // The recorder now marks the update-selected event as used, which ends the navigation part of
    // the frame before submit or the axis is looked at.
    selected->useData = true;
    input->submitDown = true;
    input->horizontal = 1.0f;
    Frame();
    EXPECT_EQ(Strings{"selected update-selected"}, TakeEvents()) << "a used update-selected stops move, submit and cancel";
}

// Runs a mouse press and release through the touch module and expects the event order of a real
// tap, with enter before down and exit at the end.
TEST_F(InputModuleTests, ObsoleteTouchModuleFakesATouchFromTheMouse)
{
    TE::GameObject* object = NewWrapped("touch events");
    auto* touchSystem = object->AddComponent<EventSystem>();
    auto* touchInput = object->AddComponent<CanvasUITest::ScriptedInput>();
    auto* touchModule = object->AddComponent<TouchInputModule>();
    touchModule->SetInputSourceOverride(touchInput);
    touchModule->SetForceModuleActive(true);
    EventSystem::SetCurrent(touchSystem);
    EXPECT_TRUE(touchModule->UsesFakeTouches());
    EventRecorder* box = Recorder("box");
    Hits({box->GetGameObject()});
    touchSystem->Update(); // the switch
    touchInput->mousePosition = {20, 20};
    touchInput->mouseDown = true;
    touchInput->mouseHeld = true;
    *platform.clock += 0.02;
    // This system is updated by hand, so the test itself moves the clock on and refreshes the time
    // before the press frame.
    time->Update();
    touchSystem->Update();
    // Ends the press frame for the scripted input before the release is set, so that press and
    // release fall into separate updates.
    touchInput->NextFrame();
    touchInput->mouseUp = true;
    touchInput->mouseHeld = false;
    touchSystem->Update();
    EXPECT_EQ((Strings{"box enter", "box down", "box potential-drag", "box up", "box click 1", "box exit"}), TakeEvents());
}
} // namespace
