// The GUI's controls in real GUI passes (a test behaviour's OnGUI dispatched mouse and key
// events by the engine's GUI module, or touches replayed from a host input file), skins and
// their style cache, windows run by the engine's window pass with their skin and layout, the
// texture fitting, and GUIUtility's pass support.
#include "Scripts/Engine/IMGUI/GUI.h"

#include "Modules/IMGUI/GUIManager.h"
#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/GUIWindows.h"
#include "Modules/IMGUI/IMGUIModule.h"
#include "Platform/Host/HostInputFile.h"
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/TypeObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Player/Export/ExportTestSupport.h"
#include "Player/Export/IMGUI/IMGUITestScripts.h"
#include "Player/Export/Scripting/GameObjectExport.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/NativeTouch.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Input/TestPlatformCalls.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"
#include "Scripts/Engine/IMGUI/Event.h"
#include "Scripts/Engine/IMGUI/GUIAutoLayout.h"
#include "Scripts/Engine/IMGUI/GUIContent.h"
#include "Scripts/Engine/IMGUI/GUILayoutEntry.h"
#include "Scripts/Engine/IMGUI/GUILayoutUtility.h"
#include "Scripts/Engine/IMGUI/GUISkin.h"
#include "Scripts/Engine/IMGUI/GUIStyle.h"
#include "Scripts/Engine/IMGUI/GUITargetAttribute.h"
#include "Scripts/Engine/IMGUI/GUIUtility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace TE = TrelmEngine;

namespace
{
// Game.WindowProbe: a window callback (a static method of one int32) that runs the test's hook.
class WindowProbe : public Tarnix::Object
{
    TARNIX_CLASS(WindowProbe, Tarnix::Object)
public:
    // Does nothing while no hook is set, so a window pass outside a test's own hook is harmless.
    static void Run(int32_t id)
    {
        if (s_Hook)
            s_Hook(id);
    }
    static TE::GUI::WindowFunction* Function()
    {
        // The static's initialiser registers the class on the first call only; later tests in the
        // same process find it registered already.
        static const bool s_Registered = [] {
            Tarnix::ClassBuilder<WindowProbe>(Tarnix::Image::Find(Tarnix::kGameImageFileName), "Game", "WindowProbe").Method("Run", &WindowProbe::Run);
            return true;
        }();
        (void)s_Registered;
        // The 1 is the parameter count, matching Run's single window id.
        return ScriptingTest::StaticMethodDelegate<TE::GUI::WindowFunction>(StaticClass(), "Run", 1);
    }
    // Static because the delegate targets a static method with no instance to hold state. Hooks
    // capture locals of the test body by reference, so they must not outlive it.
    static inline std::function<void(int32_t)> s_Hook;
};

class GUITests : public ExportTest::Fixture
{
protected:
    // Order matters: the base fixture comes up first, then the IMGUI module, then the behaviour
    // whose OnGUI the passes call. The recorder's and the probe's statics outlive a test, so they
    // are reset here as well as in TearDown.
    void SetUp() override
    {
        ExportTest::Fixture::SetUp();
        LoadIMGUIModule();
        platform.screenWidth = 320;
        platform.screenHeight = 240;
        IMGUITest::GUIRecorder::s_Calls.clear();
        IMGUITest::GUIRecorder::s_Depths.clear();
        IMGUITest::GUIRecorder::s_OnGUI = nullptr;
        WindowProbe::s_Hook = nullptr;
        GetGUIEventManager().Clear();
        GameObject& gameObject = NewGameObject("gui");
        Trelm::Component* added = AddComponentWithScriptType(gameObject, Scripting::GetClassTypeObject(IMGUITest::GUIRecorder::StaticClass()));
        // Stops the setup here on failure, since the next line reads through the pointer.
        ASSERT_NE(nullptr, added);
        static_cast<IMGUITest::GUIRecorder*>(Scripting::ScriptingWrapperFor(added))->m_Label = reinterpret_cast<Tarnix::String*>(Scripting::NewString("gui"));
    }
    void TearDown() override
    {
        // The test body has already returned, so its captured locals are gone; both hooks are
        // dropped before the base teardown could cause another call.
        IMGUITest::GUIRecorder::s_OnGUI = nullptr;
        WindowProbe::s_Hook = nullptr;
        // The hot control lives in shared state. A test that ends between press and release would
        // otherwise leave the pointer captured for the next one.
        GetSharedGUIState().m_HotControl = 0;
        ExportTest::Fixture::TearDown();
        UnloadIMGUIModule();
    }

    // Runs the hook in the OnGUI of each pass of an event at the pointer position.
    static void Dispatch(int64_t type, float x, float y, char16_t character = 0)
    {
        // One call can reach the hook more than once: a layout pass comes ahead of the event
        // itself, even for a repaint, and several tests do their work in that pass. Hooks
        // therefore look at the type they are given.
        InputEvent event;
        event.m_Type = type;
        event.m_MousePosition[0] = x;
        event.m_MousePosition[1] = y;
        event.m_Character = static_cast<int16_t>(character);
        GetGUIManagerPtr()->DoGUIEvent(event, type != TE::kEventRepaint);
    }

    // Stands in for the platform's screen, set to 320 by 240 in SetUp.
    TestPlatformCalls platform;
};

// Covers x 10 to 110 and y 10 to 40, so (20, 20) and (30, 25) hit it and (200, 200) misses.
const TE::Rect kButton = {10.0f, 10.0f, 100.0f, 30.0f};

// The button's results by event type, for the events after layout.
struct ButtonProbe
{
    // Each entry is the event type, then "click" or "-", then ":used" if the event was consumed.
    // "0:-:used" is a mouse press that did not click but was taken by the button; "1:click:used"
    // is the release that clicked.
    std::vector<std::string> results;
    void Install()
    {
        // Captures this, so the probe must stay alive for as long as events are dispatched.
        IMGUITest::GUIRecorder::s_OnGUI = [this](IMGUITest::GUIRecorder&, int64_t type) {
            const bool clicked = TE::GUI::DrawButton(kButton, Tarnix::String::New("Go"));
            // The raw type is read after the button has run, which is what shows whether the
            // button consumed the event.
            if (type != TE::kEventLayout)
                results.push_back(std::to_string(type) + (clicked ? ":click" : ":-") + (TE::Event::GetCurrent()->GetRawType() == TE::kEventUsed ? ":used" : ""));
        };
    }
};
} // namespace

// The events the button uses mark the mouse used: nothing of the script API is reached that
// would log.
TEST_F(GUITests, AButtonClicksOnAReleaseInsideAfterItsOwnPress)
{
    ButtonProbe probe;
    probe.Install();
    // The test resources hold no default skin: its one report comes with the first pass.
    Dispatch(TE::kEventRepaint, 0.0f, 0.0f);
    // Drops the repaint's own entry, so the list compared below holds just the press and the
    // release.
    probe.results.clear();
    // Capturing starts after the first pass, so the missing-skin report is not counted against the
    // empty log expected at the end.
    TestLogCapture log;
    Dispatch(TE::kEventMouseDown, 20.0f, 20.0f);
    EXPECT_NE(0, GetSharedGUIState().m_HotControl) << "the press captured the pointer";
    Dispatch(TE::kEventMouseUp, 30.0f, 25.0f);
    EXPECT_EQ(std::vector<std::string>({"0:-:used", "1:click:used"}), probe.results);
    EXPECT_EQ(0, GetSharedGUIState().m_HotControl);
    // The click also marks the GUI as changed, which is how a script learns that a control was
    // operated.
    EXPECT_EQ(1, GetGUIState().m_Changed);
    EXPECT_EQ(std::vector<std::string>(), log.Messages());
}

// Three ways to miss: press inside and release outside, release with no press before it, and press
// outside. The first still consumes the release, because the button holds the pointer; the second
// leaves the event unused, because nothing is held any more.
TEST_F(GUITests, AReleaseOutsideOrWithoutTheButtonsPressDoesNotClick)
{
    ButtonProbe probe;
    probe.Install();
    Dispatch(TE::kEventMouseDown, 20.0f, 20.0f);
    Dispatch(TE::kEventMouseUp, 200.0f, 200.0f);
    EXPECT_EQ(std::vector<std::string>({"0:-:used", "1:-:used"}), probe.results) << "the release is consumed, not a click";
    probe.results.clear();
    Dispatch(TE::kEventMouseUp, 20.0f, 20.0f);
    EXPECT_EQ(std::vector<std::string>({"1:-"}), probe.results) << "the button never captured the pointer";
    probe.results.clear();
    Dispatch(TE::kEventMouseDown, 200.0f, 200.0f);
    EXPECT_EQ(0, GetSharedGUIState().m_HotControl) << "a press outside captures nothing";
}

// Keyboard focus is given to the button's own id before the button runs, so a typed space can act
// on it. The id has to be known beforehand, hence ButtonWithID with an id requested here instead
// of DrawButton.
TEST_F(GUITests, ASpaceClicksTheButtonWithKeyboardFocus)
{
    int32_t buttonID = 0;
    std::vector<std::string> results;
    IMGUITest::GUIRecorder::s_OnGUI = [&](IMGUITest::GUIRecorder&, int64_t type) {
        // The same hint in each pass, at the same place in the call order, lets the layout pass
        // and the key pass agree on the id.
        const int32_t id = TE::GUIUtility::GetControlID(12345, TE::kFocusPassive, kButton);
        buttonID = id;
        TE::GUIUtility::SetKeyboardControl(id);
        const bool clicked = TE::GUI::ButtonWithID(kButton, id, TE::GUIContent::TempContent(Tarnix::String::New("Go")), TE::GUI::GetSkin()->GetButton());
        // Layout passes also run this hook; the filter leaves one entry per dispatched key.
        if (type == TE::kEventKeyDown)
            results.push_back(std::string(clicked ? "click" : "-") + (TE::Event::GetCurrent()->GetRawType() == TE::kEventUsed ? ":used" : ""));
    };
    Dispatch(TE::kEventKeyDown, 0.0f, 0.0f, u' ');
    Dispatch(TE::kEventKeyDown, 0.0f, 0.0f, u'x');
    EXPECT_NE(0, buttonID);
    // The space clicks and is consumed; the x neither clicks nor is used, so it stays available to
    // other controls.
    EXPECT_EQ(std::vector<std::string>({"click:used", "-"}), results);
}

// Clears the static skin first so that the test does not depend on what an earlier pass left
// behind. The label then has to fetch a skin for its style before the check for a running pass
// refuses the call.
TEST_F(GUITests, LabelsAndButtonsOutsideAPassUseTheDefaultSkinOrRefuse)
{
    // Outside a pass the checked entry points refuse; the text forms still find a skin.
    TE::GUI::s_Skin = nullptr;
    EXPECT_NE(std::string::npos, ExportTest::RaisedBy([] { TE::GUI::GetSkin(); }).find("System.ArgumentException"));
    TE::Event* event = TE::Event::New(0);
    // The statics hold collected objects, so they are written through the collector's store and
    // not by plain assignment. The event is taken out again at the end so that it does not stay
    // current for later code.
    Tarnix::Collector::StoreReference(&TE::Event::s_Current, event);
    EXPECT_NE(std::string::npos, ExportTest::RaisedBy([] { TE::GUI::DrawLabel(kButton, Tarnix::String::New("x")); }).find("ArgumentException"))
        << "not a null-reference error from a missing skin";
    EXPECT_NE(nullptr, TE::GUI::s_Skin) << "the default skin was taken for the style";
    Tarnix::Collector::StoreReference(&TE::Event::s_Current, nullptr);
}

// Covers the name lookup of a skin made by hand: built-in styles, custom styles laid over them,
// the fallback for an unknown name, and the rebuild that Apply performs.
TEST_F(GUITests, SkinLookupsIgnoreCaseAndCustomStylesHideBuiltInOnes)
{
    TE::GUISkin* skin = TE::GUISkin::New();
    ASSERT_NE(nullptr, skin);
    TE::GUIStyle* button = skin->GetButton();
    ASSERT_NE(nullptr, button);
    EXPECT_EQ("Button", Tarnix::Utf8Of(button->GetName()));
    EXPECT_EQ(button, skin->FindStyle(Tarnix::String::New("bUTTON")));

    TE::GUIStyle* custom = TE::GUIStyle::New();
    custom->SetName(Tarnix::String::New("label"));
    // Two slots with only the second filled: element 0 stays null, so the lookup has to step over
    // it to reach the custom style.
    auto* customs = Tarnix::ArrayOf<TE::GUIStyle*>::New(2);
    Tarnix::Collector::StoreReference(&customs->Data()[1], custom);
    skin->SetCustomStyles(customs);
    EXPECT_EQ(custom, skin->FindStyle(Tarnix::String::New("Label"))) << "the custom style hides the built-in one; the null element is skipped";
    // Hiding affects lookup by name only; the label property still returns the built-in style.
    EXPECT_NE(custom, skin->GetLabel());

    TestLogCapture log;
    // An unknown name gives the shared error style, not null, and logs one message containing the
    // name asked for.
    EXPECT_EQ(TE::GUISkin::GetErrorStyle(), skin->GetStyle(Tarnix::String::New("nothing")));
    ASSERT_EQ(1u, log.Count());
    EXPECT_NE(std::string::npos, log.Messages()[0].find("nothing"));

    // Renaming a built-in style and calling Apply proves that the names are written again, not
    // just filled in when missing.
    button->SetName(Tarnix::String::New("Renamed"));
    skin->Apply();
    EXPECT_EQ("Button", Tarnix::Utf8Of(button->GetName())) << "a rebuild names the built-in styles again";
}

// Calls the window delegate directly, without the engine's window pass. The skin and the layout
// group seen inside are compared with the arguments, and the caller's skin is read before and
// after to show that it is restored.
TEST_F(GUITests, TheWindowCallbackRunsInItsOwnSkinAndLayoutRecord)
{
    TE::GUISkin* windowSkin = TE::GUISkin::New();
    ASSERT_NE(nullptr, windowSkin);
    std::vector<std::string> seen;
    WindowProbe::s_Hook = [&](int32_t id) {
        seen.push_back(std::to_string(id) + (TE::GUI::GetSkin() == windowSkin ? ":window skin" : ":other skin"));
        TE::GUILayoutGroup* top = TE::GUILayoutUtility::GetTopGroup();
        // The sizes are cut to whole numbers so that the text compares exactly: 120.0 by 80.0 in
        // window 5 reads "top 5 120x80".
        seen.push_back("top " + std::to_string(top->m_WindowID) + " " + std::to_string(int(top->m_MinWidth)) + "x" + std::to_string(int(top->m_MinHeight)));
    };
    TE::GUI::WindowFunction* function = WindowProbe::Function();
    TE::GUISkin* before = nullptr;
    TE::GUISkin* after = nullptr;
    IMGUITest::GUIRecorder::s_OnGUI = [&](IMGUITest::GUIRecorder&, int64_t type) {
        // Limiting the call to the layout pass makes the callback run once for the one dispatch,
        // hence exactly two entries in seen.
        if (type != TE::kEventLayout)
            return;
        before = TE::GUI::GetSkin();
        TE::GUI::CallWindowDelegate(function, 5, 0, windowSkin, 1, 120.0f, 80.0f, TE::GUIStyle::GetEmptyStyle());
        after = TE::GUI::GetSkin();
    };
    Dispatch(TE::kEventRepaint, 0.0f, 0.0f);
    EXPECT_EQ(std::vector<std::string>({"5:window skin", "top 5 120x80"}), seen);
    EXPECT_NE(nullptr, before);
    EXPECT_EQ(before, after) << "the caller's skin is back after the callback";
}

// A window declared from OnGUI and run by the engine's window pass: its callback draws a label
// and a button in the skin given at declaration, and drags the window by its title strip (a
// press there captures the pointer, each drag moves the window by the pointer's travel). Mouse
// positions inside the callback are the window's own.
TEST_F(GUITests, AWindowRunsItsControlsInItsSkinAndIsDraggedByItsTitle)
{
    constexpr int32_t kWindowID = 7;
    constexpr float kTitleHeight = 20.0f;
    // In the window's own coordinates. With the window at (100, 50) it covers (110, 80) to (190,
    // 100) on screen.
    const TE::Rect kWindowButton = {10.0f, 30.0f, 80.0f, 20.0f};
    TE::GUISkin* windowSkin = TE::GUISkin::New();
    ASSERT_NE(nullptr, windowSkin);
    // Shared by two hooks: the declaring call below writes it back in each pass, and the window
    // callback takes the title's width from it.
    TE::Rect windowRect = {100.0f, 50.0f, 160.0f, 120.0f};
    TE::Vector2 grab{};
    std::vector<std::string> seen;
    int clicks = 0;
    WindowProbe::s_Hook = [&](int32_t id) {
        TE::Event& event = *TE::Event::GetCurrent();
        // Read before the controls run, since a button that consumes the event changes its type.
        // The title ends at y 20 and the button starts at y 30, so no press belongs to both.
        const int32_t type = event.GetType();
        if (TE::GUI::GetSkin() != windowSkin)
            seen.push_back(std::to_string(type) + ":other skin");
        TE::GUI::DrawLabel(TE::Rect{10.0f, 5.0f, 100.0f, 20.0f}, Tarnix::String::New("Tasks"));
        if (TE::GUI::DrawButton(kWindowButton, Tarnix::String::New("Go")))
            ++clicks;

        // Requested for every event, not just for presses, so that the id is the same from the
        // press through the drags to the release.
        const int32_t dragID = TE::GUIUtility::GetControlID(777, TE::kFocusPassive);
        const TE::Vector2 pointer = event.GetMousePosition();
        const TE::Rect title = {0.0f, 0.0f, windowRect.width, kTitleHeight};
        if (type == TE::kEventMouseDown && title.Contains(pointer))
        {
            TE::GUIUtility::SetHotControl(dragID);
            // The grab point is relative to the window and stays fixed during the drag, because
            // the window catches up with the pointer after each move.
            grab = pointer;
            event.Use();
        }
        else if (type == TE::kEventMouseDrag && TE::GUIUtility::GetHotControl() == dragID)
        {
            // Starts from the engine's current rectangle, not from windowRect. For the drags
            // below, grab is (50, 5). At (165, 60) the pointer is at (65, 10) inside, a move of
            // (15, 5) to (115, 55); at (180, 75) it is at (65, 20), a move of (15, 15) to (130,
            // 70).
            TE::Rect moved = TE::GUILayoutUtility::Internal_GetWindowRect(id);
            moved.x += pointer.x - grab.x;
            moved.y += pointer.y - grab.y;
            TE::GUILayoutUtility::Internal_MoveWindow(id, moved);
            event.Use();
        }
        else if (type == TE::kEventMouseUp && TE::GUIUtility::GetHotControl() == dragID)
        {
            TE::GUIUtility::SetHotControl(0);
            event.Use();
        }
    };
    TE::GUI::WindowFunction* function = WindowProbe::Function();
    TE::GUISkin* callerSkin = nullptr;
    IMGUITest::GUIRecorder::s_OnGUI = [&](IMGUITest::GUIRecorder&, int64_t) {
        callerSkin = TE::GUI::GetSkin();
        // The rectangle goes in and comes back out, so a move made by the callback survives the
        // next declaration.
        windowRect = TE::GUI::WindowControl(kWindowID, windowRect, function, TE::GUIContent::TempContent(Tarnix::String::New("Window")),
                                            windowSkin->GetWindow(), windowSkin, true);
    };
    auto click = [](float x, float y) {
        Dispatch(TE::kEventMouseDown, x, y);
        Dispatch(TE::kEventMouseUp, x, y);
    };

    Dispatch(TE::kEventRepaint, 0.0f, 0.0f);
    click(120.0f, 90.0f); // the window's button: (110, 80) to (190, 100)
    EXPECT_EQ(1, clicks);
    // Left of the window's edge at x 100. Tested with the button's y, so only the x decides.
    click(20.0f, 90.0f);
    EXPECT_EQ(1, clicks) << "outside the window the window's button is not there";

    Dispatch(TE::kEventMouseDown, 150.0f, 55.0f); // in the title strip
    EXPECT_NE(0, GetSharedGUIState().m_HotControl);
    Dispatch(TE::kEventMouseDrag, 165.0f, 60.0f);
    Dispatch(TE::kEventMouseDrag, 180.0f, 75.0f);
    Dispatch(TE::kEventMouseUp, 180.0f, 75.0f);
    EXPECT_EQ(0, GetSharedGUIState().m_HotControl);
    // The engine's record shows the move at once. The script's copy is checked only after another
    // repaint, whose declaring call fetches it.
    const Rectf moved = GUIWindows::GetWindowRect(GetGUIState(), kWindowID);
    EXPECT_EQ(130.0f, moved.x) << "moved by the pointer's travel";
    EXPECT_EQ(70.0f, moved.y);
    EXPECT_EQ(160.0f, moved.width);
    Dispatch(TE::kEventRepaint, 0.0f, 0.0f);
    EXPECT_EQ(130.0f, windowRect.x) << "the declaring call hands back the moved rectangle";
    EXPECT_EQ(70.0f, windowRect.y);

    // After the move to (130, 70) the button covers (140, 100) to (220, 120): the old spot at
    // (120, 90) misses and (150, 110) hits.
    click(120.0f, 90.0f);
    EXPECT_EQ(1, clicks) << "the button moved with its window";
    click(150.0f, 110.0f);
    EXPECT_EQ(2, clicks);
    EXPECT_EQ(std::vector<std::string>(), seen) << "every event of the callback saw the window's skin";
    ASSERT_NE(nullptr, callerSkin);
    // Without two different skins the check that follows could not tell a restored skin from a
    // leaked one.
    EXPECT_NE(windowSkin, callerSkin);
    EXPECT_EQ(callerSkin, TE::GUI::s_Skin) << "the caller's skin is back after the window pass";
}

namespace
{
// Replays a host input file's touch lines tick by tick as the platform publishes them (view
// points to pixels, y counted from the bottom) through the touch-to-mouse bridge; each tick's
// queued GUI events then go to the OnGUI behaviours. Every finger that is down has a line in
// each tick that publishes touches.
class TouchReplay
{
public:
    TouchReplay()
    {
        // The bridge needs an input manager in its slot, so one is installed for the lifetime of
        // this object.
        m_Input = CreateObjectFromCode<InputManager>();
        SetManagerBySlot(ManagerContext::kInputManager, m_Input);
        // The bridge remembers its last call: start with no button down.
        NativeTouch lifted{};
        lifted.phase = kTouchEnded;
        // An ended touch followed by an empty tick brings the bridge to rest whatever an earlier
        // test left. The events this may queue are cleared below, so that the replay starts with
        // none of them.
        Publish({lifted}, 600);
        Publish({}, 600);
        m_Input->InputEndFrame();
        GetGUIEventManager().Clear();
    }
    ~TouchReplay()
    {
        GetGUIEventManager().Clear();
        // The slot is emptied before the manager is destroyed, so that it never points at a dead
        // object.
        SetManagerBySlot(ManagerContext::kInputManager, nullptr);
        Object::DestroyObject(m_Input);
    }

    void Run(const std::string& text)
    {
        HostInputFile file;
        std::string error;
        // A failed ASSERT returns from Run only; the calling test goes on and its own expectations
        // then fail as well.
        ASSERT_TRUE(ParseHostInputFile(text, file, error)) << error;
        const double scale = file.screen.scale;
        // In pixels: a screen line of 120 points at scale 2 gives 240, the height set in the
        // fixture.
        const int screenHeight = static_cast<int>(file.screen.height * scale);
        // Has no increment of its own: the inner loop advances next past the lines of one tick.
        // The first line always matches its own tick, so each round makes progress. Lines of a
        // tick must be adjacent, and ticks without lines are not run at all.
        for (size_t next = 0; next < file.events.size();)
        {
            const long tick = file.events[next].tick;
            std::vector<NativeTouch> touches;
            for (; next < file.events.size() && file.events[next].tick == tick; ++next)
            {
                const HostInputEvent& line = file.events[next];
                if (line.kind != HostInputEvent::Kind::kTouch)
                    continue;
                NativeTouch touch{};
                touch.fingerId = line.finger;
                touch.position[0] = static_cast<float>(line.x * scale);
                // Flips y after scaling. A line at (10, 8) with scale 2 and height 240 becomes x
                // 20 and y 224 from the bottom, which is 16 from the top and so inside the button.
                touch.position[1] = static_cast<float>(screenHeight - line.y * scale);
                touch.phase = line.phase;
                touch.tapCount = static_cast<int32_t>(line.tapCount);
                touch.type = NativeTouchType(line.touchType);
                touches.push_back(touch);
            }
            // Publishing queues the mouse events and processing hands them to OnGUI, so the queue
            // may be cleared only after both.
            Publish(touches, screenHeight);
            GetGUIManagerPtr()->ProcessQueuedEvents();
            // The frame's end, as the player loop has it: the queue emptied, the deltas cleared.
            GetGUIEventManager().Clear();
            m_Input->InputEndFrame();
        }
    }

private:
    static void Publish(const std::vector<NativeTouch>& touches, int screenHeight)
    {
        PublishedTouches published;
        published.touches = touches.data();
        published.count = static_cast<int>(touches.size());
        // Ended, cancelled and indirect touches are still published, but do not count as active. A
        // tick holding just a release therefore has count 1 and activeCount 0.
        published.activeCount = static_cast<int>(std::count_if(touches.begin(), touches.end(), [](const NativeTouch& touch) {
            return touch.phase != kTouchEnded && touch.phase != kTouchCanceled && touch.type != NativeTouchType::kIndirect;
        }));
        published.screenHeight = screenHeight;
        // The published record only points into the caller's vector, which must stay alive until
        // this returns.
        SimulateMouseWithTouches(0, published);
    }

    InputManager* m_Input = nullptr;
};
} // namespace

// Scripted touches from an input file: the screen's button clicks on a release inside after its
// own press, not on one outside; a window is dragged by its title and its button follows it.
TEST_F(GUITests, AnInputFileClicksButtonsAndDragsAWindowByItsTitle)
{
    constexpr float kTitleHeight = 20.0f;
    // The window starts below the screen's button, so a touch on one cannot land on the other.
    TE::Rect windowRect = {100.0f, 120.0f, 160.0f, 100.0f};
    TE::Vector2 grab{};
    std::vector<std::string> clicks;
    WindowProbe::s_Hook = [&](int32_t id) {
        TE::Event& event = *TE::Event::GetCurrent();
        if (TE::GUI::DrawButton(TE::Rect{10.0f, 30.0f, 80.0f, 20.0f}, Tarnix::String::New("Go")))
            clicks.push_back("window");
        const int32_t dragID = TE::GUIUtility::GetControlID(777, TE::kFocusPassive);
        const TE::Vector2 pointer = event.GetMousePosition();
        if (event.GetType() == TE::kEventMouseDown && TE::Rect{0.0f, 0.0f, windowRect.width, kTitleHeight}.Contains(pointer))
        {
            TE::GUIUtility::SetHotControl(dragID);
            grab = pointer;
            event.Use();
        }
        else if (event.GetType() == TE::kEventMouseDrag && TE::GUIUtility::GetHotControl() == dragID)
        {
            TE::Rect moved = TE::GUILayoutUtility::Internal_GetWindowRect(id);
            // The press at pixel (150, 130) grabs (50, 10). At (164, 110) the pointer is at (64,
            // -10) inside, a move of (14, -20) to (114, 100); at (180, 90) it is at (66, -10), a
            // move of (16, -20) to (130, 80).
            moved.x += pointer.x - grab.x;
            moved.y += pointer.y - grab.y;
            TE::GUILayoutUtility::Internal_MoveWindow(id, moved);
            event.Use();
        }
        else if (event.GetType() == TE::kEventMouseUp && TE::GUIUtility::GetHotControl() == dragID)
        {
            TE::GUIUtility::SetHotControl(0);
            event.Use();
        }
    };
    TE::GUI::WindowFunction* function = WindowProbe::Function();
    IMGUITest::GUIRecorder::s_OnGUI = [&](IMGUITest::GUIRecorder&, int64_t) {
        if (TE::GUI::DrawButton(kButton, Tarnix::String::New("Go")))
            clicks.push_back("screen");
        windowRect = TE::GUI::ShowWindow(3, windowRect, function, Tarnix::String::New("Tasks"));
    };

    TouchReplay replay;
    // Each touch line gives tick, finger, phase, x and y, with positions in points at scale 2. The
    // release at tick 5 is pixel (160, 100), outside both the screen's button and the window,
    // whose top is at 120.
    replay.Run("trelm-input 1\n"
               "screen 160 120 2 0 0 0 0\n"
               "# the screen's button, (10, 10) to (110, 40) in pixels: pressed and released inside\n"
               "1 touch 0 0 10 8\n"
               "2 touch 0 3 12 9\n"
               "# pressed inside, released outside\n"
               "4 touch 0 0 10 8\n"
               "5 touch 0 3 80 50\n"
               "# the window's title at (100, 120) pixels, dragged by (30, -40)\n"
               "7 touch 1 0 75 65\n"
               "8 touch 1 1 82 55\n"
               "9 touch 1 1 90 45\n"
               "10 touch 1 3 90 45\n"
               "# the window's button, now at (140, 110) to (220, 130)\n"
               "12 touch 0 0 80 60\n"
               "13 touch 0 3 81 61\n");
    // A single "screen" shows that the release outside added nothing, and "window" shows that the
    // button was hit at its new place.
    EXPECT_EQ(std::vector<std::string>({"screen", "window"}), clicks);
    EXPECT_EQ(130.0f, windowRect.x);
    EXPECT_EQ(80.0f, windowRect.y);
}

TEST_F(GUITests, TexturesFitTheirRectangle)
{
    struct Case
    {
        TE::ScaleMode mode;
        float aspect;
        TE::Rect screen;
        TE::Rect source;
    };
    const TE::Rect position = {10.0f, 20.0f, 200.0f, 100.0f};
    // The target is 200 by 100, aspect 2. Cropping a square texture keeps half its height, so the
    // source starts at 0.25 and is 0.5 high. Fitting the square gives a width of 100, centred at x
    // 10 + 50 = 60; fitting aspect 4 gives a height of 50, centred at y 20 + 25 = 45.
    const Case cases[] = {
        {TE::ScaleMode::StretchToFill, 1.0f, position, {0.0f, 0.0f, 1.0f, 1.0f}},
        {TE::ScaleMode::ScaleAndCrop, 1.0f, position, {0.0f, 0.25f, 1.0f, 0.5f}},
        {TE::ScaleMode::ScaleToFit, 1.0f, {60.0f, 20.0f, 100.0f, 100.0f}, {0.0f, 0.0f, 1.0f, 1.0f}},
        {TE::ScaleMode::ScaleAndCrop, 2.0f, position, {0.0f, 0.0f, 1.0f, 1.0f}},  // equal aspects: the second branch, s = 1
        {TE::ScaleMode::ScaleToFit, 2.0f, position, {0.0f, 0.0f, 1.0f, 1.0f}},
        {TE::ScaleMode::ScaleToFit, 4.0f, {10.0f, 45.0f, 200.0f, 50.0f}, {0.0f, 0.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        // Names the failing case as mode times ten plus aspect, as the comparisons below are the
        // same lines for all cases.
        SCOPED_TRACE(static_cast<int>(c.mode) * 10 + static_cast<int>(c.aspect));
        TE::Rect screen{};
        TE::Rect source{};
        EXPECT_TRUE(TE::GUI::FitTextureRects(position, c.mode, c.aspect, screen, source));
        EXPECT_FLOAT_EQ(c.screen.x, screen.x);
        EXPECT_FLOAT_EQ(c.screen.y, screen.y);
        EXPECT_FLOAT_EQ(c.screen.width, screen.width);
        EXPECT_FLOAT_EQ(c.screen.height, screen.height);
        EXPECT_FLOAT_EQ(c.source.x, source.x);
        EXPECT_FLOAT_EQ(c.source.y, source.y);
        EXPECT_FLOAT_EQ(c.source.width, source.width);
        EXPECT_FLOAT_EQ(c.source.height, source.height);
    }
    TE::Rect untouched = {1.0f, 2.0f, 3.0f, 4.0f};
    TE::Rect alsoUntouched = untouched;
    // A mode outside the enumeration returns false and leaves the output rectangle as the caller
    // set it.
    EXPECT_FALSE(TE::GUI::FitTextureRects(position, static_cast<TE::ScaleMode>(7), 1.0f, untouched, alsoUntouched));
    EXPECT_FLOAT_EQ(3.0f, untouched.width);
}

TEST_F(GUITests, ExitExceptionsAndStateObjects)
{
    EXPECT_FALSE(TE::GUIUtility::IsExitException(nullptr));
    Tarnix::Exception* exit = Tarnix::Exception::Create(TE::GUIExitException::StaticClass(), "exit");
    EXPECT_TRUE(TE::GUIUtility::IsExitException(exit));
    EXPECT_FALSE(TE::GUIUtility::IsExitException(Tarnix::Exception::FromName("System", "ArgumentException", "other")));

    Tarnix::TypeObject* contentType = static_cast<Tarnix::TypeObject*>(Scripting::GetClassTypeObject(TE::GUIContent::StaticClass()));
    // State objects are kept per id and checked by class. Asking again with the same class returns
    // the same object; asking with another class under id 41 replaces it, so the first object
    // cannot be had back even with its original class.
    Tarnix::Object* first = TE::GUIUtility::GetStateObject(contentType, 41);
    EXPECT_EQ(first, TE::GUIUtility::GetStateObject(contentType, 41));
    Tarnix::Object* replaced = TE::GUIUtility::GetStateObject(static_cast<Tarnix::TypeObject*>(Scripting::GetClassTypeObject(TE::GUISettings::StaticClass())), 41);
    EXPECT_EQ(TE::GUISettings::StaticClass(), replaced->GetClass());
    EXPECT_NE(first, TE::GUIUtility::GetStateObject(contentType, 41)) << "another class replaced the stored object";
    EXPECT_FALSE(TE::GUIUtility::ProcessEvent(1, nullptr));
    // Even an exit exception is reported as not handled here.
    EXPECT_FALSE(TE::GUIUtility::EndContainerGUIFromException(exit));
}

// The calls are made inside a running pass, so the check for a pass succeeds and the null argument
// is what fails. RaisedBy turns each exception into text, which lets all three calls run in the
// one repaint.
TEST_F(GUITests, ANullStyleOrWindowFunctionIsANullReferenceInAPass)
{
    std::vector<std::string> raised;
    IMGUITest::GUIRecorder::s_OnGUI = [&](IMGUITest::GUIRecorder&, int64_t type) {
        if (type != TE::kEventRepaint)
            return;
        raised.push_back(ExportTest::RaisedBy([] { TE::GUI::DrawBox(kButton, TE::GUIContent::GetNone(), nullptr); }));
        raised.push_back(ExportTest::RaisedBy([] { TE::GUI::DrawLabel(kButton, nullptr, TE::GUIStyle::GetEmptyStyle()); }));
        raised.push_back(ExportTest::RaisedBy([] { TE::GUI::CallWindowDelegate(nullptr, 3, 0, nullptr, 0, 10.0f, 10.0f, nullptr); }));
    };
    Dispatch(TE::kEventRepaint, 0.0f, 0.0f);
    ASSERT_EQ(3u, raised.size());
    for (const std::string& text : raised)
        EXPECT_NE(std::string::npos, text.find("System.NullReferenceException")) << text;
}

namespace
{
// Game.TargetedGUI: a GUI method marked for displays 1 and 2 (mask 6), and a plain one.
class TargetedGUI : public Tarnix::Object
{
    TARNIX_CLASS(TargetedGUI, Tarnix::Object)
public:
    void OnGUI() {}
    void Plain() {}
    static Tarnix::TypeObject* Type()
    {
        static const bool s_Registered = [] {
            // MemberAttribute applies to the method registered just before it, so its place in the
            // chain matters: after Plain it would mark the wrong method. Mask 6 is binary 110,
            // bits 1 and 2.
            Tarnix::ClassBuilder<TargetedGUI>(Tarnix::Image::Find(Tarnix::kGameImageFileName), "Game", "TargetedGUI")
                .Method("OnGUI", &TargetedGUI::OnGUI)
                .MemberAttribute([] { return TE::GUITargetAttribute::New(6); })
                .Method("Plain", &TargetedGUI::Plain);
            return true;
        }();
        (void)s_Registered;
        return static_cast<Tarnix::TypeObject*>(Scripting::GetClassTypeObject(StaticClass()));
    }
};
} // namespace

// Covers a marked method, a method without the attribute and a name that does not exist; the last
// two are both -1 and cannot be told apart by the caller.
TEST_F(GUITests, TheTargetAttributeGivesTheGUIMethodsDisplays)
{
    EXPECT_EQ(6, TE::GUITargetAttribute::GetGUITargetAttrValue(TargetedGUI::Type(), Tarnix::String::New("OnGUI")));
    EXPECT_EQ(-1, TE::GUITargetAttribute::GetGUITargetAttrValue(TargetedGUI::Type(), Tarnix::String::New("Plain")));
    EXPECT_EQ(-1, TE::GUITargetAttribute::GetGUITargetAttrValue(TargetedGUI::Type(), Tarnix::String::New("Missing")));
}

// A row of a 50-point space and an 80 by 20 button: the layout event declares them, the engine's
// end of the pass arranges the screen, and the press and release land on the placed button.
TEST_F(GUITests, AnAutomaticallyLaidOutButtonClicksWhereTheLayoutPlacedIt)
{
    std::vector<std::string> clicks;
    IMGUITest::GUIRecorder::s_OnGUI = [&](IMGUITest::GUIRecorder&, int64_t type) {
        // The same sequence of row, space and button runs in the layout pass and in the event
        // pass, since the second pass takes its rectangles from what the first one declared.
        TE::GUIAutoLayout::BeginRow(nullptr);
        TE::GUIAutoLayout::AddSpace(50.0f);
        auto* options = TE::GUIAutoLayoutOptions::New(2);
        Tarnix::Collector::StoreReference(&options->Data()[0], TE::GUIAutoLayout::OptionFixedWidth(80.0f));
        Tarnix::Collector::StoreReference(&options->Data()[1], TE::GUIAutoLayout::OptionFixedHeight(20.0f));
        if (TE::GUIAutoLayout::AutoButton(Tarnix::String::New("Go"), options))
            clicks.push_back(std::to_string(type));
        TE::GUIAutoLayout::EndRow();
    };
    // The space fills x 0 to 50 and the button x 50 to 130, so 40 misses while 60 and 125 hit. The
    // far release also shows that the fixed width of 80 was honoured.
    Dispatch(TE::kEventMouseDown, 40.0f, 10.0f);
    Dispatch(TE::kEventMouseUp, 40.0f, 10.0f);
    EXPECT_TRUE(clicks.empty()) << "the space lies before the button";
    Dispatch(TE::kEventMouseDown, 60.0f, 10.0f);
    Dispatch(TE::kEventMouseUp, 125.0f, 15.0f);
    // The one entry is type 1, the mouse release: neither the press nor a layout pass reports a
    // click.
    EXPECT_EQ(std::vector<std::string>({"1"}), clicks);
}
