// The event camera on real 2-D boxes under an orthographic camera over a 240 x 160 screen (a
// screen pixel is a world unit, (120, 80) the origin): schemes and keys, the registry, the
// notifications and their order, raycasts through panels, touch and mouse sequences as message
// lists, keys and the controller through the hooks, handlers that destroy what the camera goes
// on using, and stored settings no one should trust.
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/AttributeSet.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Method.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Oxbel/core/KitLinks.h"
#include "Scripts/Kits/Oxbel/events/EventTestScripts.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIRoot.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestScripts.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace UICameraTest
{
using namespace Oxbel;
using OxbelTest::EventRecorder;
using OxbelTest::Heard;
using OxbelTest::QuadTestWidget;
using OxbelTest::Reactions;
using Strings = std::vector<std::string>;
using Tarnix::Collector;

// Gives each test a running event camera, a panel, a material and scripted input. Much of what
// UICamera works with is static, so the fixture resets it on both sides of a test. A test usually
// places widgets, drives frames with Step, Touch or Mouse, and compares the recorded messages that
// Take hands over.
class UICameraTests : public OxbelTest::WidgetFixture
{
protected:
    // The order matters: the screen size, managers, clean statics and input hooks are in place
    // before the event camera is created, because the camera takes part in frames from then on.
    void SetUp() override
    {
        WidgetFixture::SetUp();
        platform.screenWidth = 240;
        platform.screenHeight = 160;
        // The fixture creates this object and has to destroy it; the manager slot merely points to
        // it. The physics settings below are handled the same way.
        input = CreateObjectFromCode<InputManager>();
        SetManagerBySlot(ManagerContext::kInputManager, input);
        physics = CreateObjectFromCode<Physics2DSettings>();
        SetManagerBySlot(ManagerContext::kPhysics2DSettings, physics);
        ResetUICameraState();
        // A copy of the whole table, so that tests may overwrite single links without undoing each
        // one themselves.
        m_SavedLinks = GetKitLinks();
        Heard().clear();
        Reactions().clear();
        // Blanks the scripted touches, axes and keys of the previous test. The hooks installed
        // next are what let the camera read this structure instead of a device.
        OxbelTest::Input() = {};
        OxbelTest::InstallInputHooks();
        eventCamera = NewEventCamera("camera", 0.0f);
        // Clicks are timed from the clock's start: the first is no double click.
        Step(1.0f);
        material = NewMaterial("M");
        panel = NewPanel("panel");
    }
    void TearDown() override
    {
        // Reactions go first because some capture a test's local variables by reference. Those are
        // gone by now, so a message sent during the teardown below must not reach such a reaction.
        Reactions().clear();
        GetKitLinks() = m_SavedLinks;
        ResetUICameraState();
        WidgetFixture::TearDown();
        // The slot is emptied before its object is destroyed, so it does not point to freed memory
        // in between.
        SetManagerBySlot(ManagerContext::kPhysics2DSettings, nullptr);
        ::Object::DestroyObject(physics);
        SetManagerBySlot(ManagerContext::kInputManager, nullptr);
        ::Object::DestroyObject(input);
    }

    UICamera* NewEventCamera(const char* name, float depth)
    {
        // The depth is set before the UICamera is added, so the event camera has its final depth
        // from the start. A test that adds cameras of depth 10 and 5 relies on their order by
        // depth.
        TE::Camera* camera = NewPixelCamera(name);
        camera->SetDepth(depth);
        return AddEventCamera(camera, int32_t(RaycastMode::UI2D));
    }
    // A recording widget of w x h centred at world (x, y), with its 2-D box.
    QuadTestWidget* Widget(const char* name, float x, float y, int32_t w, int32_t h, int32_t depth = 0, TE::GameObject* parent = nullptr)
    {
        // Without a parent the widget goes under the fixture's panel. The position is in world
        // units, so a widget at (30, 20) lies under the screen point (150, 100).
        return NewRecordingQuad(name, parent != nullptr ? parent : panel->GetGameObject(), depth, material, TE::Vector3{x, y, 0}, w, h);
    }
    // One frame a second / 60 later: the time moves, then the first active camera processes.
    void Step(float seconds = 1.0f / 60.0f)
    {
        *platform.clock += seconds;
        // The time manager has to take up the moved clock before the cameras run, or delays and
        // repeat intervals would still be measured against the previous frame.
        time->Update();
        // The list and its size are read anew on each turn, because a handler called from Update
        // may destroy a camera and change them. Testing for null first covers a list that does not
        // exist.
        for (int32_t i = 0; UICamera::eventCameras != nullptr && i < UICamera::eventCameras->size; ++i)
            if (UICamera* camera = ItemOf<UICamera>(UICamera::eventCameras, i); IsLive(camera))
                camera->Update();
        // The static panel list is read on the next line, so the class must have been initialised
        // by then. SetUp steps once before it creates its own panel, which is why an empty list
        // has to be allowed for.
        UIPanel::StaticClass()->EnsureInitialized();
        if (UIPanel::panels->size > 0)
            ItemOf<UIPanel>(UIPanel::panels, 0)->LateUpdate();
        // Comes last so that the cameras still see a button as newly pressed during this frame. In
        // the next Step the same button is merely held.
        input->InputEndFrame();
    }
    // Touch samples for the next frame (screen pixels).
    void Touch(int32_t phase, float x, float y, int32_t finger = 0, int32_t taps = 1)
    {
        // Replaces all touches with one. In the tests below phase 0 brings a press and phase 3 a
        // release; 1 is used for moves and 2 for a finger held in place.
        OxbelTest::Input().touches = {TouchSample{finger, phase, TE::Vector2{x, y}, taps}};
        Step();
        // The sample lasts for one frame. Left in place, it would be delivered again by the next
        // plain Step.
        OxbelTest::Input().touches.clear();
    }
    // A press and a release at one point in two consecutive frames, which a widget under the point
    // hears as a click.
    void Tap(float x, float y)
    {
        Touch(0, x, y);
        Touch(3, x, y);
    }
    // The mouse at a screen point, the left button going down or up with it.
    void Mouse(float x, float y, int button = -1)
    {
        input->SetMousePosition(x, y);
        // A button value of 0 means down and 1 means up; -1, the default, leaves the button as it
        // was, so a call without it during a press is a drag. The comparison button == 0 supplies
        // the new state.
        if (button == 0 || button == 1)
            input->SetKeyState(323, button == 0);
        Step();
    }
    // Hands over the messages recorded so far and empties the record, so the next expectation sees
    // what came after. Tests also call it just to discard the messages of their preparation.
    Strings Take()
    {
        Strings heard = Heard();
        Heard().clear();
        return heard;
    }

    // The fixture destroys input and physics itself. eventCamera may point to a destroyed object
    // after a test has ended it, so such tests assign a new one before they go on.
    InputManager* input = nullptr;
    Physics2DSettings* physics = nullptr;
    UICamera* eventCamera = nullptr;
    TE::Material* material = nullptr;
    UIPanel* panel = nullptr;

private:
    KitLinks m_SavedLinks;
};

// ---- Schemes, keys and the registry ----

TEST_F(UICameraTests, TheSchemeFollowsTheKeyAndTheProcessingCamerasSettings)
{
    // Undoes what the camera's awake in SetUp did to the statics: the key is back at 48, whereas
    // after that awake it is 0.
    ResetUICameraState();
    EXPECT_EQ(48, UICamera::currentKey) << "before any awake";
    EXPECT_EQ(InputScheme::Mouse, UICamera::GetCurrentScheme()) << "48 outside processing";
    // A non-null current stands for being inside a camera's processing. From here on key 48 is
    // judged by that camera's settings: mouse, then touch when the mouse is off, then controller
    // when both are off.
    Collector::StoreReference(&UICamera::current, eventCamera);
    eventCamera->mouseEnabled = false;
    EXPECT_EQ(InputScheme::Touch, UICamera::GetCurrentScheme()) << "48 during processing: the camera's touch";
    eventCamera->touchEnabled = false;
    EXPECT_EQ(InputScheme::Controller, UICamera::GetCurrentScheme());
    eventCamera->mouseEnabled = eventCamera->touchEnabled = true;
    // The cast gives the call a UICamera pointer; a bare nullptr has a type of its own from which
    // no pointer type can be deduced.
    Collector::StoreReference(&UICamera::current, static_cast<UICamera*>(nullptr));

    struct Case
    {
        int32_t key;
        InputScheme scheme;
    };
    // The order of the rows counts, since each key is set on top of the previous one: 323 comes
    // after two controller keys and shows that a mouse button leads back out of that scheme.
    for (const Case& c : {Case{97, InputScheme::Mouse}, Case{0, InputScheme::Touch}, Case{330, InputScheme::Controller}, Case{509, InputScheme::Controller},
                          Case{323, InputScheme::Mouse}})
    {
        UICamera::SetCurrentKey(c.key);
        EXPECT_EQ(c.scheme, UICamera::GetCurrentScheme()) << c.key;
    }
    // Return keeps the controller scheme while it is a submit key of the processing camera.
    UICamera::SetCurrentKey(330);
    // Whether 13 is a submit key depends on a camera's settings, so current must be set before the
    // key changes. Earlier in this test, with no controller scheme before it, a letter key gave
    // the mouse scheme.
    Collector::StoreReference(&UICamera::current, eventCamera);
    UICamera::SetCurrentKey(13);
    EXPECT_EQ(InputScheme::Controller, UICamera::GetCurrentScheme());
    Collector::StoreReference(&UICamera::current, static_cast<UICamera*>(nullptr));

    // Setting a scheme works by storing a key that stands for it: touch becomes key 0.
    UICamera::SetCurrentScheme(InputScheme::Touch);
    EXPECT_EQ(0, UICamera::currentKey);
    UICamera::SetCurrentKey(97);
    // Key 97 already means the mouse scheme. If the setter did not stop early, it would replace 97
    // with its own key for that scheme.
    UICamera::SetCurrentScheme(InputScheme::Mouse);
    EXPECT_EQ(97, UICamera::currentKey) << "the scheme it already has changes nothing";
}

TEST_F(UICameraTests, AwakeForcesTouchAndTheSwitchToControllerHidesTheCursorAndSkipsTwoMouseSamples)
{
    EXPECT_EQ(0, UICamera::currentKey) << "after the first awake";
    // The switch to key 330 is made as if during the camera's processing, and current is cleared
    // again before the frames below set it themselves.
    Collector::StoreReference(&UICamera::current, eventCamera);
    UICamera::SetCurrentKey(330);
    Collector::StoreReference(&UICamera::current, static_cast<UICamera*>(nullptr));
    // Hiding the cursor can shift the reported mouse position, so two samples are marked to be
    // ignored. The count runs 2, 1, 0 over the moves to 10, 20 and 30, and the move to 30 is the
    // first to count.
    EXPECT_EQ(2, (*UICamera::mousePointers)[0]->skipDeltaCount);
    EXPECT_EQ(TE::CursorLockMode::Locked, TE::Cursor::GetLockState());
    // With touch off, the frames below are left to the mouse.
    eventCamera->touchEnabled = false;
    Mouse(10, 10);
    EXPECT_EQ(InputScheme::Controller, UICamera::GetCurrentScheme()) << "a skipped sample moves nothing";
    Mouse(20, 10);
    Mouse(30, 10);
    EXPECT_EQ(InputScheme::Mouse, UICamera::GetCurrentScheme()) << "the third sample moves the mouse";
    EXPECT_EQ(TE::CursorLockMode::None, TE::Cursor::GetLockState());
}

TEST_F(UICameraTests, TheDeepestEnabledActiveCameraComesFirstAndAloneProcesses)
{
    UICamera* deep = NewEventCamera("deep", 10.0f);
    UICamera* shallow = NewEventCamera("shallow", 5.0f);
    // The new camera is first although the fixture's camera was registered before it: depth
    // decides (10, 5, 0), not the time of creation.
    EXPECT_EQ(deep, UICamera::GetFirstRegistered());
    EXPECT_EQ(deep, UICamera::GetFirstActive());
    // Two ways of dropping out are tried: here the object becomes inactive, further down the
    // component is disabled. Either one passes the first place on to the next depth.
    deep->GetGameObject()->SetActive(false);
    EXPECT_EQ(shallow, UICamera::GetFirstActive());
    EXPECT_TRUE(UICamera::IsFirstActive(shallow));
    shallow->SetEnabled(false);
    EXPECT_EQ(eventCamera, UICamera::GetFirstActive()) << "depth 0 last";
}

TEST_F(UICameraTests, LateUpdateProcessesWhileEventsAreIgnoredAndAHeightChangeIsBroadcast)
{
    // Besides messages to objects, the test needs the static hooks in the record, since the resize
    // is reported by both routes.
    OxbelTest::InstallRecordingHooks();
    auto* root = NewComponent<UIRoot>("root");
    root->GetGameObject()->AddComponent<EventRecorder>();
    QuadTestWidget* a = Widget("a", 0, 0, 20, 20);
    UICamera::eventsIgnored = true;
    Tap(120, 80);
    EXPECT_TRUE(Take().empty()) << "Update honours the switch";
    eventCamera->processPhase = int32_t(ProcessPhase::LateUpdate);
    // The touch is set by hand because Touch would run a Step, and Step calls the camera's Update
    // but not its LateUpdate.
    OxbelTest::Input().touches = {TouchSample{0, 0, TE::Vector2{120, 80}, 1}};
    eventCamera->LateUpdate();
    // eventsIgnored is still true here, so these messages show that the switch holds back Update
    // alone.
    EXPECT_EQ((Strings{"a OnPress true", "a OnSelect true"}), Take());
    (void)a;
    // The finger is removed so that the next call reports nothing but the height change from 160
    // to 170.
    OxbelTest::Input().touches.clear();
    platform.screenHeight = 170;
    eventCamera->LateUpdate();
    // The broadcast to the objects comes before the hook, so a hook handler finds the roots
    // already informed.
    EXPECT_EQ((Strings{"root OnScreenSizeChanged", "hook resized"}), Take());
}

TEST_F(UICameraTests, TheOlderScriptPropertiesReachTheSameStateAndSayWhatToUseInstead)
{
    // Calls a property as a script would: the method is found by its registered name and number of
    // parameters, then run through its invoker. The target is null because the methods called this
    // way are static.
    auto call = [](const char* name, int32_t parameters, void* const* arguments = nullptr) {
        const Tarnix::Method* method = UICamera::StaticClass()->FindOwnMethod(name, parameters);
        EXPECT_NE(nullptr, method) << name;
        return method != nullptr ? method->GetInvoker()(method, nullptr, arguments) : nullptr;
    };
    // Reads the text of a method's obsolete note. A missing method, missing attributes or an
    // attribute set without this kind all give an empty string, so the comparison fails with a
    // message instead of a crash.
    auto note = [](const char* name, int32_t parameters) -> std::string {
        const Tarnix::Method* method = UICamera::StaticClass()->FindOwnMethod(name, parameters);
        const Tarnix::AttributeSet* attributes = method != nullptr ? method->GetAttributes() : nullptr;
        auto* obsolete = attributes != nullptr ? static_cast<Tarnix::ObsoleteAttribute*>(attributes->Construct(Tarnix::ObsoleteAttribute::StaticClass())) : nullptr;
        return obsolete != nullptr ? OxbelTest::Utf8(obsolete->m_Message) : std::string();
    };
    TE::Vector2 point{3, 4};
    // A value argument is passed by address while the object further down is passed as itself, the
    // same convention that the hook calls follow.
    void* pointArgument[] = {&point};
    call("set_lastPointerPosition", 1, pointArgument);
    EXPECT_EQ(4.0f, UICamera::GetLastEventPosition().y);
    // The getter returns a boxed vector, which has to be unboxed before its y can be read.
    EXPECT_EQ(4.0f, static_cast<TE::Vector2*>(Tarnix::Unbox(call("get_lastPointerPosition", 0)))->y);
    EXPECT_EQ("Use lastEventPosition instead. It handles controller input properly.", note("get_lastPointerPosition", 0));

    auto* observer = NewWrapped("observer");
    void* observerArgument[] = {observer};
    call("set_eventObserver", 1, observerArgument);
    EXPECT_EQ(observer, UICamera::eventObserver);
    EXPECT_EQ(observer, call("get_eventObserver", 0));
    EXPECT_EQ("Use delegates instead such as UICamera.onClick, UICamera.onHover, etc.", note("set_eventObserver", 1));

    // The names are listed in the order of the mouse records, left 0, right 1 and middle 2, so
    // that the index b serves both arrays.
    const char* buttons[] = {"get_leftMouse", "get_rightMouse", "get_middleMouse"};
    for (int32_t b = 0; b < 3; ++b)
        EXPECT_EQ((*UICamera::mousePointers)[b], call(buttons[b], 0)) << buttons[b];
    void* cameraArgument[] = {eventCamera};
    EXPECT_TRUE(*static_cast<bool*>(Tarnix::Unbox(call("IsFirstActive", 1, cameraArgument))));
}

// ---- Notifications ----

TEST_F(UICameraTests, NotificationsNestTenDeepAndTheObserverHearsOnce)
{
    auto* relay = NewComponent<EventRecorder>("relay");
    // The recorder answers an OnRelay by sending the next number, so one call becomes a chain of
    // nested ones. The outer call and ten nested ones deliver 1 to 11; the limit keeps handlers
    // that answer each other from recursing without end.
    UICamera::Notify(relay->GetGameObject(), Tarnix::String::New("OnRelay"), Tarnix::Box(int32_t(1)));
    const Strings heard = Take();
    ASSERT_EQ(11u, heard.size()) << "levels 1 to 11 deliver, the twelfth is dropped";
    EXPECT_EQ("relay OnRelay 11", heard.back());

    auto* observer = NewComponent<EventRecorder>("observer");
    Collector::StoreReference(&UICamera::eventObserver, observer->GetGameObject());
    UICamera::Notify(relay->GetGameObject(), Tarnix::String::New("OnClick"), nullptr);
    UICamera::Notify(observer->GetGameObject(), Tarnix::String::New("OnClick"), nullptr);
    // Two calls give three lines: the first reaches the relay and the observer. The second has the
    // observer as its target, which therefore does not hear it again as an observer.
    EXPECT_EQ((Strings{"relay OnClick", "observer OnClick", "observer OnClick"}), Take());
    // A handler without parameters takes a message sent with an argument.
    UICamera::Notify(relay->GetGameObject(), Tarnix::String::New("OnDragEnd"), Tarnix::Box(true));
    EXPECT_EQ((Strings{"relay OnDragEnd", "observer OnDragEnd"}), Take());
    // The observer is now both the inactive target and the registered observer, so the empty
    // record covers both roles.
    observer->GetGameObject()->SetActive(false);
    UICamera::Notify(observer->GetGameObject(), Tarnix::String::New("OnClick"), nullptr);
    EXPECT_TRUE(Take().empty()) << "an inactive target hears nothing";
}

TEST_F(UICameraTests, HoverMovesWithTheLeaverFirstAndTheHooksBetween)
{
    OxbelTest::InstallRecordingHooks();
    auto* a = NewComponent<EventRecorder>("a");
    auto* b = NewComponent<EventRecorder>("b");
    // Hover is set directly, so the objects need neither a box nor a mouse above them.
    UICamera::SetHoveredObject(a->GetGameObject());
    Take();
    UICamera::SetHoveredObject(a->GetGameObject());
    EXPECT_TRUE(Take().empty()) << "the same object again";
    UICamera::SetHoveredObject(b->GetGameObject());
    // The old object hears first, then the hook for the old, the hook for the new, and last the
    // new object. Code in the hover hook may rely on the leaver knowing already and the newcomer
    // not yet.
    EXPECT_EQ((Strings{"a OnHover false", "hook a hover false", "hook b hover true", "b OnHover true"}), Take());
    EXPECT_EQ(nullptr, UICamera::currentPointer) << "the borrowed pointer is returned";

    // Under the controller the hover deselects.
    UICamera::SetSelectedObject(a->GetGameObject());
    Take();
    UICamera::SetCurrentKey(330);
    UICamera::SetHoveredObject(a->GetGameObject());
    // The deselection comes before any hover message, even though the object losing the selection
    // is the very one that gains the hover.
    EXPECT_EQ((Strings{"a OnSelect false", "b OnHover false", "hook b hover false", "hook a hover true", "a OnHover true"}), Take());
    EXPECT_EQ(nullptr, UICamera::GetSelectedObject());

    // The return value tells whether the tooltip changed hands: true for a new object, false for
    // the one that already has it.
    EXPECT_TRUE(UICamera::ShowTooltip(a->GetGameObject()));
    Take();
    EXPECT_FALSE(UICamera::ShowTooltip(a->GetGameObject())) << "already its tooltip";
    EXPECT_TRUE(Take().empty());
}

TEST_F(UICameraTests, ATextInputSelectionFocusesAndAStartingEntryTakesTheControllerFocus)
{
    auto* field = NewComponent<EventRecorder>("field");
    auto* first = NewComponent<EventRecorder>("first");
    auto* starter = NewComponent<EventRecorder>("starter");
    // The links are plain function pointers, so the lambdas below cannot capture anything. Static
    // slots carry the test's objects to them.
    static TE::GameObject* s_Field = nullptr;
    static TE::GameObject* s_Entries[2] = {};
    Collector::StoreReference(&s_Field, field->GetGameObject());
    Collector::StoreReference(&s_Entries[0], first->GetGameObject());
    Collector::StoreReference(&s_Entries[1], starter->GetGameObject());
    GetKitLinks().hasTextInput = [](TE::GameObject* go) { return go == s_Field; };
    GetKitLinks().keyNavigationCount = [] { return 2; };
    // Entry 0 is an ordinary entry and entry 1 marks itself as the start. Taking simply the first
    // entry would give the wrong object.
    GetKitLinks().keyNavigationAt = [](int32_t i, int32_t* mode, bool* starts) {
        *mode = 0;
        *starts = i == 1;
        return s_Entries[i];
    };
    UICamera::SetSelectedObject(field->GetGameObject());
    EXPECT_TRUE(UICamera::GetInputFocused());
    EXPECT_TRUE(UICamera::GetUIFocused());
    // A focused text input counts as interface use of each kind asked here, although no pointer is
    // pressed.
    EXPECT_TRUE(UICamera::GetUIPressed());
    UICamera::SetSelectedObject(nullptr);
    EXPECT_FALSE(UICamera::GetInputFocused());

    UICamera::SetCurrentKey(330);
    Collector::StoreReference(&UICamera::current, eventCamera);
    EXPECT_EQ(starter->GetGameObject(), UICamera::GetControllerFocus()) << "the starting selection before the first entry";
    Collector::StoreReference(&UICamera::current, static_cast<UICamera*>(nullptr));
    // The static slots outlive the test. Clearing them stops them from referring to objects that
    // the teardown destroys.
    for (TE::GameObject** slot : {&s_Field, &s_Entries[0], &s_Entries[1]})
        Collector::StoreReference(slot, static_cast<TE::GameObject*>(nullptr));
}

TEST_F(UICameraTests, TheLastEventPositionFollowsTheControllersHoverAndTheProbesKeepTheirFrame)
{
    // Under the controller the hovered widgets' centre on the screen, else the stored point.
    QuadTestWidget* a = Widget("a", 30, 20, 20, 20);
    // The stored point is deliberately far from the widget, so either answer can be told from the
    // other.
    UICamera::SetLastEventPosition(TE::Vector2{7, 9});
    UICamera::SetHoveredObject(a->GetGameObject());
    EXPECT_EQ(7.0f, UICamera::GetLastEventPosition().x) << "the touch scheme";
    UICamera::SetCurrentKey(330);
    // The centre (30, 20) in world units plus the origin at (120, 80) gives (150, 100). The
    // comparison has a tolerance because the value comes out of a projection.
    EXPECT_NEAR(150.0f, UICamera::GetLastEventPosition().x, 1e-3f);
    EXPECT_NEAR(100.0f, UICamera::GetLastEventPosition().y, 1e-3f);
    UICamera::SetHoveredObject(nullptr);
    EXPECT_EQ(9.0f, UICamera::GetLastEventPosition().y) << "nothing hovered";

    // The probes: an object under a root is interface, the fallback receiver never; each probe
    // answers once a frame.
    auto* root = NewComponent<UIRoot>("root");
    auto* item = NewWrapped("item");
    item->GetTransform()->SetParent(root->GetTransform(), false);
    EXPECT_TRUE(UICamera::IsUIObject(item));
    EXPECT_FALSE(UICamera::IsUIObject(a->GetGameObject())) << "no root above the fixture's panel";
    PointerState* mouse = (*UICamera::mousePointers)[0];
    // Moves the time on without running a camera. Step would let the camera process the mouse
    // record and overwrite the objects that the test places in it.
    auto nextFrame = [this] {
        *platform.clock += 0.1;
        time->Update();
    };
    struct Case
    {
        TE::GameObject* current;
        TE::GameObject* pressed;
        bool over, focused, pressing;
    };
    // In the second case nothing is under the mouse, yet the pressed item alone makes all three
    // probes true: a press that has left the interface still belongs to it.
    for (const Case& c : {Case{item, nullptr, true, true, false}, Case{nullptr, item, true, true, true}, Case{nullptr, nullptr, false, false, false}})
    {
        nextFrame();
        Collector::StoreReference(&mouse->currentObject, c.current);
        Collector::StoreReference(&mouse->pressedObject, c.pressed);
        EXPECT_EQ(c.over, UICamera::GetPointerOverUI());
        EXPECT_EQ(c.focused, UICamera::GetUIFocused());
        EXPECT_EQ(c.pressing, UICamera::GetUIPressed());
        EXPECT_EQ(c.pressed != nullptr, UICamera::IsPressed(item));
        // Changed within the frame, the answers stay.
        Collector::StoreReference(&mouse->currentObject, c.current != nullptr ? nullptr : item);
        // Both objects are now the opposite of what the case set up, so a probe that looked again
        // within the frame would answer differently in at least one case.
        Collector::StoreReference(&mouse->pressedObject, c.pressed != nullptr ? nullptr : item);
        EXPECT_EQ(c.over, UICamera::GetPointerOverUI());
        EXPECT_EQ(c.focused, UICamera::GetUIFocused());
        EXPECT_EQ(c.pressing, UICamera::GetUIPressed());
    }
    nextFrame();
    // The last turn of the loop left the item as both current and pressed object. It lies under a
    // root and would count as interface, so the false answer comes from its being the fallback
    // receiver.
    Collector::StoreReference(&UICamera::fallbackReceiver, item);
    EXPECT_FALSE(UICamera::GetPointerOverUI()) << "the fallback receiver";
    Collector::StoreReference(&mouse->currentObject, static_cast<TE::GameObject*>(nullptr));
    Collector::StoreReference(&mouse->pressedObject, static_cast<TE::GameObject*>(nullptr));
}

// ---- Raycasts ----

TEST_F(UICameraTests, TheDeepestWidgetTheClipShowsWinsAndAnAloneHitNeedsNoDepth)
{
    // Both boxes are centred under the screen point (120, 80), so the depths 3 and 7 alone decide.
    QuadTestWidget* low = Widget("low", 0, 0, 40, 40, 3);
    QuadTestWidget* high = Widget("high", 0, 0, 40, 40, 7);
    ASSERT_TRUE(UICamera::RaycastWidgets(TE::Vector3{120, 80, 0}));
    EXPECT_EQ(high->GetGameObject(), UICamera::raycastHitObject);

    // The high one behind a clip that leaves the point out.
    auto* clipped = NewPanel("clipped", 1);
    clipped->SetClipping(int32_t(UIPanel::ClipMode::SoftEdges));
    clipped->SetBaseClipRegion(TE::Vector4{50, 50, 10, 10});
    // The world position is kept, so the box is still under the point. What changes is the clip,
    // which lies around (50, 50) while the point is at the world's origin.
    high->GetTransform()->SetParent(clipped->GetTransform(), true);
    OxbelTools::CreatePanelsBelow(clipped->GetTransform());
    ASSERT_TRUE(UICamera::RaycastWidgets(TE::Vector3{120, 80, 0}));
    EXPECT_EQ(low->GetGameObject(), UICamera::raycastHitObject);

    // Alone, a widget's depth is not looked at; among several the largest int is never picked.
    EXPECT_TRUE(UICamera::RaycastWidgets(TE::Vector3{120 + 60, 80, 0}) == false);
    // With the low widget gone, the holder's box of 400 is the only one left at world x 100, since
    // the high widget reaches no further than 20.
    TE::Object::DestroyImmediate(low->GetGameObject());
    auto* holder = NewWrapped("holder");
    holder->GetTransform()->SetParent(panel->GetTransform(), false);
    holder->AddComponent<TE::BoxCollider2D>()->SetSize(TE::Vector2{400, 400});
    QuadTestWidget* off = NewQuad("off", holder, 0, material);
    // A disabled widget gives its holder no usable depth. The holder is still reported here
    // because a single hit is taken without comparing depths.
    off->SetEnabled(false);
    ASSERT_TRUE(UICamera::RaycastWidgets(TE::Vector3{120 + 100, 80, 0})) << "the holder alone";
    EXPECT_EQ(holder, UICamera::raycastHitObject);
}

TEST_F(UICameraTests, AlphaViewportEdgesAndNothingHit)
{
    // A collider without a widget of its own under a parent of alpha 0, then 0.001.
    QuadTestWidget* parent = Widget("parent", 0, 0, 20, 20);
    // The parent's own box would be hit first or compete with the child's. With it off, the result
    // depends on the child and the alpha it inherits.
    parent->GetComponent<TE::BoxCollider2D>()->SetEnabled(false);
    auto* child = NewWrapped("child");
    child->GetTransform()->SetParent(parent->GetTransform(), false);
    child->AddComponent<TE::BoxCollider2D>()->SetSize(TE::Vector2{20, 20});
    parent->SetAlpha(0.0f);
    // The frame lets the panel carry the new alpha down to its widgets; without it the raycast
    // would see the old value.
    Step();
    EXPECT_FALSE(UICamera::RaycastWidgets(TE::Vector3{120, 80, 0}));
    parent->SetAlpha(0.001f);
    Step();
    ASSERT_TRUE(UICamera::RaycastWidgets(TE::Vector3{120, 80, 0}));
    EXPECT_EQ(child, UICamera::raycastHitObject);

    // On the viewport's edge is inside; beyond it is not.
    Widget("corner", -120, -80, 4, 4);
    EXPECT_TRUE(UICamera::RaycastWidgets(TE::Vector3{0, 0, 0}));
    // The corner box covers world x from -122 to -118, and this point lies at -121, so the box
    // would be hit. The miss is therefore due to the viewport test.
    EXPECT_FALSE(UICamera::RaycastWidgets(TE::Vector3{-1, 0, 0}));
    // A NaN fails ordinary range comparisons, so a test written as "outside if below or above"
    // would let it pass. Here it has to count as a miss.
    EXPECT_FALSE(UICamera::RaycastWidgets(TE::Vector3{std::nanf(""), 0, 0}));

    // Nothing hit: the fallback receiver, then the observer.
    PointerState* pointer = PointerState::New();
    pointer->position = TE::Vector2{200, 150};
    auto* fallback = NewWrapped("fallback");
    Collector::StoreReference(&UICamera::fallbackReceiver, fallback);
    UICamera::RaycastPointer(pointer);
    EXPECT_EQ(fallback, pointer->currentObject);
    auto* observer = NewWrapped("observer");
    Collector::StoreReference(&UICamera::fallbackReceiver, static_cast<TE::GameObject*>(nullptr));
    Collector::StoreReference(&UICamera::eventObserver, observer);
    UICamera::RaycastPointer(pointer);
    EXPECT_EQ(observer, pointer->currentObject);
    // Each cast moves the former current object to previousObject, so the fallback found by the
    // first cast shows up there after the second.
    EXPECT_EQ(fallback, pointer->previousObject);
}

TEST_F(UICameraTests, TheThreeDimensionalModesGoThroughTheSeamAndHitNothingWithoutIt)
{
    QuadTestWidget* a = Widget("a", 0, 0, 20, 20, 1);
    QuadTestWidget* b = Widget("b", 0, 0, 20, 20, 4);
    eventCamera->raycastMode = int32_t(RaycastMode::UI3D);
    EXPECT_FALSE(UICamera::RaycastWidgets(TE::Vector3{120, 80, 0})) << "no seam";
    static TE::GameObject* s_Objects[2] = {};
    Collector::StoreReference(&s_Objects[0], a->GetGameObject());
    Collector::StoreReference(&s_Objects[1], b->GetGameObject());
    // The physics calls are a shared table of function pointers like the kit links, but the
    // fixture does not save them, so the test has to restore them itself.
    PhysicsCalls saved = GetPhysicsCalls();
    // Fills two hits and claims 99, to show that a count returned through the seam is not used as
    // a loop bound as it stands.
    GetPhysicsCalls().raycastAll = [](TE::Ray, float, int32_t, PhysicsHit* hits, int32_t) {
        for (int32_t i = 0; i < 2; ++i)
            hits[i] = PhysicsHit{s_Objects[i]->GetTransform(), TE::Vector3{0, 0, 0}, TE::Vector3{0, 0, -1}, 10};
        return 99;
    };
    ASSERT_TRUE(UICamera::RaycastWidgets(TE::Vector3{120, 80, 0})) << "an over-long count is held to the buffer";
    // Both hits have distance 10 and the shallower widget is listed first, so choosing b follows
    // from depth 4 against 1.
    EXPECT_EQ(b->GetGameObject(), UICamera::raycastHitObject);
    GetPhysicsCalls().raycast = [](TE::Ray, float, int32_t, PhysicsHit* hit) {
        *hit = PhysicsHit{s_Objects[0]->GetTransform(), TE::Vector3{1, 2, 3}, TE::Vector3{0, 0, -1}, 10};
        return true;
    };
    eventCamera->raycastMode = int32_t(RaycastMode::World3D);
    ASSERT_TRUE(UICamera::RaycastWidgets(TE::Vector3{120, 80, 0}));
    EXPECT_EQ(a->GetGameObject(), UICamera::raycastHitObject);
    // The hit point (1, 2, 3) supplied by the replacement must arrive in the shared state, not
    // just the object.
    EXPECT_EQ(3.0f, UICamera::lastHitPoint.z);
    eventCamera->raycastMode = 7;
    EXPECT_FALSE(UICamera::RaycastWidgets(TE::Vector3{120, 80, 0})) << "an unknown mode hits nothing";
    GetPhysicsCalls() = saved;
    for (TE::GameObject*& slot : s_Objects)
        Collector::StoreReference(&slot, static_cast<TE::GameObject*>(nullptr));
}

TEST_F(UICameraTests, TheRayLengthIsTheSettingAboveZeroElseTheClipRange)
{
    eventCamera->raycastMode = int32_t(RaycastMode::UI3D);
    static float s_Length = 0.0f;
    PhysicsCalls saved = GetPhysicsCalls();
    // Records the length it is asked for and reports no hit. The cast fails each time, which is
    // expected: the length is what the test is after.
    GetPhysicsCalls().raycastAll = [](TE::Ray, float length, int32_t, PhysicsHit*, int32_t) {
        s_Length = length;
        return 0;
    };
    struct Case
    {
        float setting;
        float length;
    };
    // The camera's clips run from -10 to 10.
    for (const Case& c : {Case{0.0f, 20.0f}, Case{-1.0f, 20.0f}, Case{5.0f, 5.0f}, Case{std::numeric_limits<float>::quiet_NaN(), 20.0f}, Case{-1e30f, 20.0f}})
    {
        eventCamera->raycastLength = c.setting;
        // Resets the record to a length that no case expects, so a case in which the replacement
        // is not called at all cannot pass on the previous value.
        s_Length = -1.0f;
        EXPECT_FALSE(UICamera::RaycastWidgets(TE::Vector3{120, 80, 0}));
        // The lower rows fall back to 10 - (-10) = 20. NaN does so because NaN > 0 is false, which
        // is why the setting has to be tested as above zero and not as below or equal to it.
        EXPECT_EQ(c.length, s_Length) << c.setting;
    }
    GetPhysicsCalls() = saved;
}

TEST_F(UICameraTests, AWorldPointTestReportsTheBodyUnlessItsWalkMeetsAPanelOrColliderSendingIsOn)
{
    eventCamera->raycastMode = int32_t(RaycastMode::World2D);
    // A body whose child carries the collider, left of the middle.
    auto* body = NewWrapped("body");
    body->GetTransform()->SetPosition(TE::Vector3{-50, 0, 0});
    body->AddComponent<TE::Rigidbody2D>();
    auto* child = NewWrapped("child");
    // The false argument keeps the child's local position of zero, which puts its box at the
    // body's place, screen x 70. The inner collider reaches screen x 170 in the same way.
    child->GetTransform()->SetParent(body->GetTransform(), false);
    child->AddComponent<TE::BoxCollider2D>()->SetSize(TE::Vector2{20, 20});
    // A body with a panel between it and its collider, right of the middle.
    auto* outer = NewWrapped("outer");
    outer->GetTransform()->SetPosition(TE::Vector3{50, 0, 0});
    outer->AddComponent<TE::Rigidbody2D>();
    UIPanel* between = NewPanel("between");
    between->GetTransform()->SetParent(outer->GetTransform(), false);
    auto* inner = NewWrapped("inner");
    inner->GetTransform()->SetParent(between->GetTransform(), false);
    inner->AddComponent<TE::BoxCollider2D>()->SetSize(TE::Vector2{20, 20});

    struct Case
    {
        bool sendToColliders;
        float x;
        TE::GameObject* expected;
    };
    // The walk goes up from the collider that was hit. On the left it reaches the body; on the
    // right it meets the panel first and stays with the collider. With sendToColliders on, the
    // collider is the answer on both sides.
    for (const Case& c : {Case{false, 70, body}, Case{false, 170, inner}, Case{true, 70, child}, Case{true, 170, inner}})
    {
        eventCamera->sendToColliders = c.sendToColliders;
        ASSERT_TRUE(UICamera::RaycastWidgets(TE::Vector3{c.x, 80, 0})) << c.x;
        EXPECT_EQ(c.expected, UICamera::raycastHitObject) << c.sendToColliders << " at " << c.x;
    }
    // The boxes cover world x from -60 to -40 and from 40 to 60, so the point at 0 touches
    // neither.
    EXPECT_FALSE(UICamera::RaycastWidgets(TE::Vector3{120, 80, 0})) << "nothing between them";
}

// ---- Pointers ----

TEST_F(UICameraTests, TouchesPressSelectClickAndDoubleClick)
{
    Widget("a", 0, 0, 20, 20);
    Tap(120, 80);
    EXPECT_EQ((Strings{"a OnPress true", "a OnSelect true", "a OnPress false", "a OnClick"}), Take());
    Step(0.2f);
    Tap(120, 80);
    // The second tap brings no OnSelect because the object is already selected. The pause of 0.2 s
    // would be short enough for a mouse double click.
    EXPECT_EQ((Strings{"a OnPress true", "a OnPress false", "a OnClick"}), Take()) << "each touch is a new record: only its tap count doubles";
    Step(1.0f);
    Touch(0, 120, 80);
    // The tap count travels in the sample that ends the touch, and that alone adds OnDoubleClick
    // after the ordinary OnClick.
    Touch(3, 120, 80, 0, 2);
    EXPECT_EQ((Strings{"a OnPress true", "a OnPress false", "a OnClick", "a OnDoubleClick"}), Take()) << "tap count 2";
    EXPECT_EQ(0, UICamera::activeTouches->Count()) << "the ended finger went in its frame";
    // A press on nothing deselects.
    Tap(20, 20);
    EXPECT_EQ((Strings{"a OnSelect false"}), Take());
}

TEST_F(UICameraTests, ATouchClicksWithin40PixelsAndDragsBeyond)
{
    Widget("a", 0, 0, 200, 100);
    Touch(0, 100, 80);
    // A move of 39 pixels stays under the limit and is still a click. The second sequence moves
    // 41, becomes a drag and loses its click. The widget is 200 wide, so the finger stays on it
    // both times.
    Touch(1, 139, 80);
    Touch(3, 139, 80);
    EXPECT_EQ((Strings{"a OnPress true", "a OnSelect true", "a OnPress false", "a OnClick"}), Take());
    Touch(0, 100, 80);
    Touch(1, 141, 80);
    Touch(3, 141, 80);
    // The first OnDrag carries the full 41 pixels, so no movement is lost while the limit is being
    // reached. The object is also the one dragged over, as it lies under the finger itself.
    EXPECT_EQ((Strings{"a OnPress true", "a OnDragStart", "a OnDragOver a", "a OnDrag (41, 0)", "a OnDragOut a", "a OnDragEnd", "a OnPress false"}),
              Take());
}

TEST_F(UICameraTests, MouseSlidesOntoANeighbourDropOrNothingAndClicksUnderTenPixels)
{
    eventCamera->touchEnabled = false;
    Widget("a", -10, 0, 20, 20);
    Widget("b", 10, 0, 20, 20);
    // The boxes meet at screen x 120: a covers 100 to 120 and b covers 120 to 140. Moving from 117
    // to 123 is 6 pixels and changes the object.
    Mouse(117, 80);
    Mouse(117, 80, 0);
    Take();
    Mouse(123, 80);
    // The drag begins over the pressed object even though the mouse is already over the neighbour.
    // Only then does the drag leave a for b, so that over and out messages stay paired.
    EXPECT_EQ((Strings{"a OnDragStart", "a OnDragOver a", "a OnDragOut a", "b OnDragOver a", "a OnDrag (6, 0)"}), Take());
    Mouse(123, 80, 1);
    Strings release;
    for (const std::string& line : Take())
        if (line.find("OnHover") == std::string::npos)
            release.push_back(line);
    // The drag ends and the press is released before the neighbour hears of the drop, so an OnDrop
    // handler finds the dragged object already let go. The argument of OnDrop is the dragged
    // object.
    EXPECT_EQ((Strings{"b OnDragOut a", "a OnDragEnd", "a OnPress false", "b OnDrop a"}), release);

    // 3 pixels: a click candidate, but not over the pressed object: nothing.
    Mouse(118, 80);
    Mouse(118, 80, 0);
    Take();
    // From 118 to 121 is too short to start a drag but crosses the border at 120, so the release
    // is over b while a was pressed.
    Mouse(121, 80);
    Mouse(121, 80, 1);
    for (const std::string& line : Take())
        EXPECT_TRUE(line.find("OnClick") == std::string::npos && line.find("OnDrop") == std::string::npos) << line;

    // Two clicks within 0.35 s.
    Mouse(118, 80, 0);
    Mouse(118, 80, 1);
    // With the two frames around it this gives about 0.23 s between the clicks.
    Step(0.2f);
    Take();
    Mouse(118, 80, 0);
    Mouse(118, 80, 1);
    const Strings twice = Take();
    EXPECT_NE(twice.end(), std::find(twice.begin(), twice.end(), "a OnDoubleClick"));
    // This also fails when OnClick is missing: its search then gives the end of the list, which is
    // not before anything.
    EXPECT_LT(std::find(twice.begin(), twice.end(), "a OnClick"), std::find(twice.begin(), twice.end(), "a OnDoubleClick"));

    // 9 pixels on one widget: dragged from 4, still a click; 11: no click.
    Widget("wide", 0, -50, 100, 20);
    // Dragging and clicking have separate limits. Both distances start a drag and so end with
    // OnDragEnd, but only 9 lies within the click distance of 10.
    for (float distance : {9.0f, 11.0f})
    {
        Mouse(100, 30);
        Mouse(100, 30, 0);
        Mouse(100 + distance, 30);
        Take();
        Mouse(100 + distance, 30, 1);
        const Strings heard = Take();
        const bool clicked = std::find(heard.begin(), heard.end(), "wide OnClick") != heard.end();
        EXPECT_EQ(distance < 10.0f, clicked) << distance;
        EXPECT_NE(heard.end(), std::find(heard.begin(), heard.end(), "wide OnDragEnd")) << distance;
    }
}

TEST_F(UICameraTests, ALongPressSendsOnceAndTakesTheClick)
{
    Widget("a", 0, 0, 20, 20);
    Touch(0, 120, 80);
    Take();
    // Set directly and not through Touch, because the finger has to stay down for several frames
    // in a row.
    OxbelTest::Input().touches = {TouchSample{0, 2, TE::Vector2{120, 80}, 1}};
    Step(0.6f);
    Step(0.6f);
    // A third long frame, to show that the message is not repeated for as long as the finger is
    // held.
    Step(0.6f);
    OxbelTest::Input().touches.clear();
    EXPECT_EQ((Strings{"a OnLongPress"}), Take());
    Touch(3, 120, 80);
    EXPECT_EQ((Strings{"a OnPress false"}), Take());
}

TEST_F(UICameraTests, SingleTouchModeUsesFingerOneAndATouchInProgressHidesTheMouse)
{
    eventCamera->multiTouchEnabled = false;
    Widget("a", 0, 0, 20, 20);
    // The device reports fingers 7 and 8, but the single record that results has the id 1. Code
    // that looks a touch up by its device id finds nothing in this mode.
    OxbelTest::Input().touches = {TouchSample{7, 0, TE::Vector2{120, 80}, 1}, TouchSample{8, 0, TE::Vector2{10, 10}, 1}};
    Step();
    ASSERT_EQ(1, UICamera::touchIDs->Count());
    EXPECT_EQ(1, (*UICamera::touchIDs)[0]);
    OxbelTest::Input().touches.clear();
    // A frame without touches right after touches processes no mouse; the next one does.
    eventCamera->multiTouchEnabled = true;
    // No ending sample was sent, so the record of finger 1 would stay. It is removed by hand
    // before the mouse is tried.
    UICamera::DefaultRemoveTouch(1);
    Take();
    Mouse(50, 50);
    EXPECT_EQ(InputScheme::Touch, UICamera::GetCurrentScheme());
    Mouse(60, 50);
    EXPECT_EQ(InputScheme::Mouse, UICamera::GetCurrentScheme());
    // The three mouse buttons have records of their own, and asking for creation does not add
    // another for -4. The removal that follows has to cope with the same id.
    EXPECT_EQ(nullptr, UICamera::DefaultGetTouch(-4, true)) << "no fourth mouse record";
    UICamera::DefaultRemoveTouch(-4);
}

TEST_F(UICameraTests, TheMouseHoverScrollsAndShowsItsTooltipAfterTheDelayOrAtOnceWithShift)
{
    eventCamera->touchEnabled = false;
    eventCamera->tooltipDelay = 0.5f;
    Widget("a", 0, 0, 20, 20);
    Widget("b", 40, 0, 20, 20);
    // Screen x 100 lies outside both widgets, so the next move is what brings the hover.
    Mouse(100, 80);
    Mouse(120, 80);
    EXPECT_EQ((Strings{"a OnHover true"}), Take());
    Step(0.2f);
    EXPECT_TRUE(Take().empty()) << "before the delay";
    // The two waits add up to 0.6 s and pass the delay of 0.5, while the first wait alone did not.
    Step(0.4f);
    EXPECT_EQ((Strings{"a OnTooltip true"}), Take());
    OxbelTest::Input().axes["Mouse ScrollWheel"] = 0.5f;
    Step();
    // The axis is cleared after one frame, or the later frames would scroll again and disturb the
    // expected lists.
    OxbelTest::Input().axes.clear();
    EXPECT_EQ((Strings{"a OnScroll 0.500000"}), Take()) << "the wheel goes to the hovered object";
    Mouse(121, 80);
    EXPECT_TRUE(Take().empty()) << "the tooltip stays while the mouse moves over its object";
    eventCamera->tooltipStaysOnMove = false;
    Mouse(122, 80);
    EXPECT_EQ((Strings{"a OnTooltip false"}), Take());
    Mouse(160, 80);
    EXPECT_EQ((Strings{"a OnHover false", "b OnHover true"}), Take());
    // One frame of a sixtieth of a second is far less than the delay, so the tooltip must come
    // from the held key.
    OxbelTest::Input().held = {304};
    Step();
    OxbelTest::Input().held.clear();
    EXPECT_EQ((Strings{"b OnTooltip true"}), Take()) << "a shift key shows it at once";
}

TEST_F(UICameraTests, TheLeftButtonEmulatesFingerOne)
{
    // Nothing else samples the pointers: a game calls the emulation itself.
    eventCamera->touchEnabled = eventCamera->mouseEnabled = false;
    Widget("a", 0, 0, 20, 20);
    auto emulate = [this](bool down) {
        input->SetMousePosition(120, 80);
        input->SetKeyState(323, down);
        Collector::StoreReference(&UICamera::current, eventCamera);
        eventCamera->EmulateTouchWithMouse();
        Collector::StoreReference(&UICamera::current, static_cast<UICamera*>(nullptr));
        // The Step after the call ends the input frame, so the button change is seen by one
        // emulation call and not again by the next.
        Step();
    };
    emulate(true);
    EXPECT_EQ((Strings{"a OnPress true", "a OnSelect true"}), Take());
    EXPECT_EQ(1, UICamera::activeTouches->Count());
    EXPECT_EQ(InputScheme::Touch, UICamera::GetCurrentScheme());
    emulate(false);
    EXPECT_EQ((Strings{"a OnPress false", "a OnClick"}), Take());
    EXPECT_EQ(0, UICamera::activeTouches->Count());
    Step();
    Collector::StoreReference(&UICamera::current, eventCamera);
    eventCamera->EmulateTouchWithMouse();
    Collector::StoreReference(&UICamera::current, static_cast<UICamera*>(nullptr));
    EXPECT_TRUE(Take().empty()) << "no button, no touch";
}

// ---- Keys and the controller ----

TEST_F(UICameraTests, NavigationAxesRepeatEveryQuarterSecondAndShareAFrameWithTheArrowKey)
{
    auto* focus = NewComponent<EventRecorder>("focus");
    // Key messages go to the object stored here, so the test needs no widget or raycast to give
    // the controller a focus.
    Collector::StoreReference(&UICamera::controllerPointer->currentObject, focus->GetGameObject());
    OxbelTest::Input().axes["Vertical"] = -0.8f;
    for (int i = 0; i < 20; ++i)
        Step(0.05f);
    Strings heard = Take();
    // Twenty frames of 0.05 s make one second. The messages fall about at frames 1, 6, 11 and 16,
    // and the next would come after the loop.
    EXPECT_EQ(4u, std::count(heard.begin(), heard.end(), "focus OnNavigate 274")) << "first frame, then 0.25 s apart over a second";
    OxbelTest::Input().axes["Vertical"] = 0.7f;
    // A full second passes, longer than the repeat interval, so the silence is due to the axis
    // value and not to a pending wait.
    Step(1.0f);
    EXPECT_TRUE(Take().empty()) << "0.7 is inside the dead zone";

    OxbelTest::Input().axes["Vertical"] = -0.8f;
    // Axis and arrow key name the same direction in one frame. Were both passes to report it, the
    // focus would move two steps.
    OxbelTest::Input().down = {274};
    Step(1.0f);
    EXPECT_EQ((Strings{"focus OnNavigate 274"}), Take()) << "the any-key pass skips the arrow used";
    OxbelTest::Input().axes.clear();
    OxbelTest::Input().down = {97, 331};
    eventCamera->keyboardEnabled = false;
    Step();
    EXPECT_EQ((Strings{"focus OnKey 331"}), Take()) << "letters off, joystick buttons on";
}

TEST_F(UICameraTests, SubmitKeysPressTheFocusUnderTheControllerOnly)
{
    Widget("a", 0, 0, 20, 20);
    TE::GameObject* a = UICamera::raycastHitObject;
    (void)a;
    auto* focus = NewComponent<EventRecorder>("focus");
    Collector::StoreReference(&UICamera::controllerPointer->currentObject, focus->GetGameObject());
    OxbelTest::Input().down = {13};
    Step();
    EXPECT_EQ(13, UICamera::currentKey);
    EXPECT_EQ((Strings{"focus OnKey 13"}), Take()) << "outside the controller scheme submit presses nothing";
    UICamera::SetCurrentKey(330);
    int32_t keyAtPress = -1;
    // Reads the key at the moment of the press, because the any-key pass later in the same frame
    // could have changed it. The lambda refers to a local variable, which the fixture accounts for
    // by clearing the reactions first.
    Reactions()["focus OnPress"] = [&keyAtPress] { keyAtPress = UICamera::currentKey; };
    OxbelTest::Input().down = {271};
    Step();
    EXPECT_EQ(13, keyAtPress) << "keypad enter reports submit key A";
    EXPECT_EQ(13, UICamera::currentKey) << "and the any-key pass keeps it";
    OxbelTest::Input().down.clear();
    OxbelTest::Input().up = {271};
    Step();
    // Both frames are in this list since nothing was taken in between. OnKey still names the real
    // key 271, while currentKey was reported as 13.
    EXPECT_EQ((Strings{"focus OnPress true", "focus OnSelect true", "focus OnKey 271", "focus OnPress false", "focus OnClick"}), Take());
    // With submit key A switched off, key 330 has to press the focus by the other setting. There
    // is no OnSelect, as the focus is still selected from before.
    eventCamera->submitKeyA = 0;
    OxbelTest::Input().up.clear();
    OxbelTest::Input().down = {330};
    Step();
    EXPECT_EQ(330, UICamera::currentKey);
    EXPECT_EQ((Strings{"focus OnPress true", "focus OnKey 330"}), Take());
}

TEST_F(UICameraTests, WithoutAFocusTheStickSwitchesToTheControllerAndNavigatesNothing)
{
    OxbelTest::InstallRecordingHooks();
    Widget("a", 0, 0, 20, 20);
    OxbelTest::Input().axes["Vertical"] = -0.8f;
    OxbelTest::Input().axes["Horizontal"] = 0.9f;
    Step();
    EXPECT_EQ(InputScheme::Controller, UICamera::GetCurrentScheme());
    EXPECT_EQ(nullptr, UICamera::controllerPointer->currentObject);
    // Other messages are allowed here, for the change of scheme can cause some; the test rules out
    // navigation alone.
    for (const std::string& line : Take())
        EXPECT_TRUE(line.find("Navigate") == std::string::npos) << line;
}

TEST_F(UICameraTests, AControllerReleaseAwayFromThePressedObjectClicksNothing)
{
    auto* a = NewComponent<EventRecorder>("a");
    auto* b = NewComponent<EventRecorder>("b");
    UICamera::SetCurrentKey(330);
    struct Case
    {
        EventRecorder* releasedOver;
        bool clicks;
    };
    for (const Case& c : {Case{b, false}, Case{a, true}})
    {
        Collector::StoreReference(&UICamera::controllerPointer->currentObject, a->GetGameObject());
        OxbelTest::Input().down = {330};
        Step();
        OxbelTest::Input().down.clear();
        // The focus is moved between press and release, which is what a navigation step with the
        // button held would do.
        Collector::StoreReference(&UICamera::controllerPointer->currentObject, c.releasedOver->GetGameObject());
        OxbelTest::Input().up = {330};
        Step();
        OxbelTest::Input().up.clear();
        const Strings heard = Take();
        EXPECT_NE(heard.end(), std::find(heard.begin(), heard.end(), "a OnPress false"));
        EXPECT_EQ(c.clicks, std::find(heard.begin(), heard.end(), "a OnClick") != heard.end()) << c.releasedOver->GetGameObject()->GetName();
        // Leaving the pressed object with a controller counts neither as a drag nor as a drop, in
        // contrast to the mouse.
        for (const std::string& line : heard)
            EXPECT_TRUE(line.find("OnDrop") == std::string::npos && line.find("OnDrag") == std::string::npos) << line;
        Step(1.0f);
    }
}

// ---- Handlers that destroy ----

TEST_F(UICameraTests, HandlersMayDestroyTheTargetTheCameraOrThemselves)
{
    QuadTestWidget* a = Widget("a", 0, 0, 20, 20);
    Widget("b", 50, 0, 20, 20);
    auto* observer = NewComponent<EventRecorder>("observer");
    Collector::StoreReference(&UICamera::eventObserver, observer->GetGameObject());
    static TE::GameObject* s_Victim = nullptr;
    Collector::StoreReference(&s_Victim, a->GetGameObject());
    // The reaction runs inside the delivery of OnPress, so the camera still holds its pointer to
    // the object when control returns. It has to test the object again before the next message.
    Reactions()["a OnPress"] = [] { TE::Object::DestroyImmediate(s_Victim); };
    Tap(120, 80);
    Strings heard = Take();
    // The observer still hears the press after its target is gone, but the selection, release and
    // click that would follow are dropped.
    EXPECT_EQ((Strings{"a OnPress true", "observer OnPress true"}), heard) << "nothing more for the destroyed target";
    EXPECT_EQ(nullptr, UICamera::GetSelectedObject());

    // The observer destroys the camera as the click is observed.
    Collector::StoreReference(&s_Victim, eventCamera->GetGameObject());
    Reactions().clear();
    // Destroys the camera from within its own processing, at the last message of the click.
    Reactions()["observer OnClick"] = [] { TE::Object::DestroyImmediate(s_Victim); };
    Tap(170, 80);
    heard = Take();
    // Stops the test on an empty record, since back() of an empty vector is undefined.
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ("observer OnClick", heard.back());
    EXPECT_EQ(nullptr, UICamera::GetFirstActive());
    Tap(170, 80);
    EXPECT_TRUE(Take().empty()) << "no camera, no events";

    // A new camera whose hook destroys the hook's own target while a drag runs.
    eventCamera = NewEventCamera("again", 0);
    OxbelTest::InstallRecordingHooks();
    Collector::StoreReference(&UICamera::eventObserver, static_cast<TE::GameObject*>(nullptr));
    QuadTestWidget* c = Widget("c", -50, 0, 20, 20);
    Collector::StoreReference(&s_Victim, c->GetGameObject());
    Reactions().clear();
    // The object destroys itself at the first message of its own drag; 50 pixels are enough to
    // pass the touch limit of 40. The later frames have to run to the end with a dragged object
    // that no longer exists.
    Reactions()["c OnDragStart"] = [] { TE::Object::DestroyImmediate(s_Victim); };
    Touch(0, 70, 80);
    Touch(1, 70 + 50, 80);
    Touch(3, 70 + 50, 80);
    heard = Take();
    EXPECT_NE(heard.end(), std::find(heard.begin(), heard.end(), "c OnDragStart"));
    Collector::StoreReference(&s_Victim, static_cast<TE::GameObject*>(nullptr));
}

TEST_F(UICameraTests, ACameraEndedByAClickHandlerRunsNoMoreOfItsFrame)
{
    // The click ends the camera in the frame a key also went down: the key is not reported.
    for (const bool touch : {true, false})
    {
        eventCamera->touchEnabled = touch;
        Widget(touch ? "t" : "m", 0, 0, 20, 20);
        auto* focus = NewComponent<EventRecorder>("focus");
        // The focus is the place where the key would be heard. Without it the absence of a key
        // message would prove nothing.
        Collector::StoreReference(&UICamera::controllerPointer->currentObject, focus->GetGameObject());
        static TE::GameObject* s_Camera = nullptr;
        Collector::StoreReference(&s_Camera, eventCamera->GetGameObject());
        Reactions().clear();
        Reactions()[touch ? "t OnClick" : "m OnClick"] = [] { TE::Object::DestroyImmediate(s_Camera); };
        if (touch)
        {
            Touch(0, 120, 80);
            // The key goes down in the frame of the release, because keys are handled after
            // pointers: a camera that carried on would add "focus OnKey 97" behind the click.
            OxbelTest::Input().down = {97};
            Touch(3, 120, 80);
        }
        else
        {
            Mouse(120, 80);
            Mouse(120, 80, 0);
            OxbelTest::Input().down = {97};
            Mouse(120, 80, 1);
        }
        OxbelTest::Input().down.clear();
        const Strings heard = Take();
        ASSERT_FALSE(heard.empty()) << touch;
        EXPECT_EQ(touch ? "t OnClick" : "m OnClick", heard.back()) << touch;
        // Processing was cut short, yet current must not keep pointing to the destroyed camera;
        // later code would take it for one still at work.
        EXPECT_EQ(nullptr, UICamera::current);
        Collector::StoreReference(&s_Camera, static_cast<TE::GameObject*>(nullptr));
        TE::Object::DestroyImmediate(focus->GetGameObject());
        // The second turn, with the mouse, needs a living camera again.
        eventCamera = NewEventCamera("again", 0);
    }
}

TEST_F(UICameraTests, APressedObjectDestroyedWhileHeldIsNoInputSource)
{
    QuadTestWidget* a = Widget("a", 0, 0, 20, 20);
    static TE::GameObject* s_Victim = nullptr;
    Collector::StoreReference(&s_Victim, a->GetGameObject());
    Touch(0, 120, 80);
    EXPECT_EQ(1, UICamera::CountInputSources());
    TE::Object::DestroyImmediate(s_Victim);
    // The finger is still down, but a touch counts as a source through its pressed object, and
    // that is gone.
    EXPECT_EQ(0, UICamera::CountInputSources());
    EXPECT_EQ(0, UICamera::GetDragCount());
    Touch(3, 120, 80);
    Collector::StoreReference(&s_Victim, static_cast<TE::GameObject*>(nullptr));
}

// ---- Stored settings ----

TEST_F(UICameraTests, HostileSettingsGiveClearOutcomes)
{
    Widget("a", 0, 0, 20, 20);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The settings are stored data that can hold any value, so each is set to something no editor
    // would offer and the outcome is checked.
    eventCamera->raycastLength = nan;
    EXPECT_TRUE(UICamera::RaycastWidgets(TE::Vector3{120, 80, 0})) << "a NaN length is the clip range";
    eventCamera->raycastLength = -1e30f;
    EXPECT_TRUE(UICamera::RaycastWidgets(TE::Vector3{120, 80, 0}));
    eventCamera->raycastLayers = 0;
    EXPECT_FALSE(UICamera::RaycastWidgets(TE::Vector3{120, 80, 0})) << "no layer";
    // All bits set means all layers, which makes the widget reachable again for the touches below.
    eventCamera->raycastLayers = -1;
    eventCamera->touchDragDistance = nan;
    eventCamera->touchClickDistance = -5;
    eventCamera->tooltipDelay = nan;
    Collector::StoreReference(&eventCamera->navigateXAxis, static_cast<Tarnix::String*>(nullptr));
    Collector::StoreReference(&eventCamera->navigateYAxis, Tarnix::String::New(""));
    // Neither number is a real key code, so looking up these submit keys must not fail while the
    // frames below run.
    eventCamera->submitKeyA = 100000;
    eventCamera->submitKeyB = -7;
    Touch(0, 120, 80);
    Touch(1, 125, 80);
    Touch(3, 125, 80);
    Strings heard = Take();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ("a OnPress true", heard.front());

    // A NaN drag distance is 0 (any movement drags); a negative click distance is squared.
    eventCamera->touchEnabled = false;
    eventCamera->mouseDragDistance = nan;
    // Squaring makes -5 act like 5: the movement of 3 pixels gives 9 against 25. The widget covers
    // screen x 110 to 130, so both positions are on it and the click can count.
    eventCamera->mouseClickDistance = -5;
    Mouse(118, 80);
    Mouse(118, 80, 0);
    Mouse(121, 80);
    Mouse(121, 80, 1);
    heard = Take();
    EXPECT_NE(heard.end(), std::find(heard.begin(), heard.end(), "a OnDragStart"));
    EXPECT_NE(heard.end(), std::find(heard.begin(), heard.end(), "a OnClick")) << "3 pixels is inside a click distance of 5";
}
} // namespace UICameraTest
