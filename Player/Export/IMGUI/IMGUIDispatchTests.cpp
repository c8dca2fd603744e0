// GUI events through OnGUI behaviours: a Layout pass before each input and repaint pass, input
// front to back by depth until one uses it, repaint back to front, a used queued event leaving
// the queue, focus cleared by an unused click, Tab moving the keyboard focus, a behaviour
// destroyed from inside another's OnGUI skipped without harm, an exception in OnGUI logged with
// the dispatch carrying on, a window's title read from a script content, and no OnGUI while the
// script domain unloads.
#include "Modules/IMGUI/GUIManager.h"
#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/GUIWindow.h"
#include "Modules/IMGUI/GUIWindows.h"
#include "Modules/IMGUI/IMGUIModule.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/ScreenManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Containers/String.h"
#include "Player/Export/ExportTestSupport.h"
#include "Player/Export/IMGUI/IMGUITestScripts.h"
#include "Player/Export/Scripting/GameObjectExport.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

namespace IMGUIDispatchTest
{
using IMGUITest::GUIRecorder;

// Runs the GUI manager against recorder behaviours. The recorder's state is static: s_Calls
// collects entries of the form label:type, s_Depths sets the depth per label, and s_OnGUI is the
// hook a test installs to act inside OnGUI.
class IMGUIDispatchTests : public ExportTest::Fixture
{
protected:
    void SetUp() override
    {
        ExportTest::Fixture::SetUp();
        LoadIMGUIModule();
        // Statics and the event queue outlive a single test, so leftovers from the one before are
        // cleared here.
        GUIRecorder::s_Calls.clear();
        GUIRecorder::s_Depths.clear();
        GUIRecorder::s_OnGUI = nullptr;
        GetGUIEventManager().Clear();
    }
    void TearDown() override
    {
        // Several hooks capture locals of the test body by reference, and those are gone by now.
        // The hook is dropped first so that nothing in the teardown below can run it.
        GUIRecorder::s_OnGUI = nullptr;
        ExportTest::Fixture::TearDown();
        // Mirrors SetUp: the module was loaded after the base fixture was ready and is unloaded
        // after it is torn down.
        UnloadIMGUIModule();
    }

    // Builds a game object with a recorder on it and returns the script-side instance, not the
    // native component. The label becomes the prefix of its entries in s_Calls.
    GUIRecorder& AddRecorder(const char* label)
    {
        GameObject& gameObject = NewGameObject(label);
        Trelm::Component* added = AddComponentWithScriptType(gameObject, Scripting::GetClassTypeObject(GUIRecorder::StaticClass()));
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions that return void.
        EXPECT_NE(nullptr, added);
        auto& recorder = *static_cast<GUIRecorder*>(Scripting::ScriptingWrapperFor(added));
        recorder.m_Label = reinterpret_cast<Tarnix::String*>(Scripting::NewString(label));
        return recorder;
    }

    // The types used by these tests are 0 for a mouse press, 1 for its release, 4 for a key press,
    // 7 for repaint and 8 for Layout. The display index is left at its default.
    InputEvent Event(int64_t type, float x = 10.0f, float y = 10.0f)
    {
        InputEvent event;
        event.m_Type = type;
        event.m_MousePosition[0] = x;
        event.m_MousePosition[1] = y;
        return event;
    }

    // Empties the record as it returns it, so the next expectation sees only the calls made since.
    std::vector<std::string> Take()
    {
        std::vector<std::string> calls = GUIRecorder::s_Calls;
        GUIRecorder::s_Calls.clear();
        return calls;
    }
};
} // namespace IMGUIDispatchTest

using namespace IMGUIDispatchTest;

TEST_F(IMGUIDispatchTests, InputGoesFrontToBackAndRepaintBackToFront)
{
    AddRecorder("a");
    AddRecorder("b");
    AddRecorder("c");
    GUIRecorder::s_Depths = {{"a", 1}, {"b", 1}, {"c", 0}};
    InputEvent down = Event(0);
    GetGUIManagerPtr()->DoGUIEvent(down, true);
    // Input goes to depth 0 first, so c leads although it was added last; a and b share depth 1
    // and keep their list order.
    EXPECT_EQ(std::vector<std::string>({"a:8", "b:8", "c:8", "c:0", "a:0", "b:0"}), Take())
        << "Layout in list order, then the lowest depth first";

    InputEvent repaint = Event(7);
    GetGUIManagerPtr()->DoGUIEvent(repaint, false);
    // The Layout pass keeps list order here too. Only the second pass is the input order c, a, b
    // reversed, ties included.
    EXPECT_EQ(std::vector<std::string>({"a:8", "b:8", "c:8", "b:7", "a:7", "c:7"}), Take()) << "the lowest depth is drawn last";
}

TEST_F(IMGUIDispatchTests, TheBehaviourThatUsesAnEventEndsItsInputPass)
{
    AddRecorder("a");
    AddRecorder("b");
    // Marking the current event as used is how a behaviour claims it. Layout is let through, so b
    // still has its Layout call before the press is claimed.
    GUIRecorder::s_OnGUI = [](GUIRecorder& recorder, int64_t type) {
        if (type == 0 && Scripting::StringToCoreString(reinterpret_cast<ScriptingStringPtr>(recorder.m_Label)) == "a")
            GetGUIState().GetCurrentEvent().m_Type = kEventUsed;
    };
    InputEvent down = Event(0);
    InputEvent untouched = Event(1);
    GetGUIEventManager().QueueEvent(down);
    GetGUIEventManager().QueueEvent(untouched);
    GetGUIManagerPtr()->ProcessQueuedEvents();
    // The press stops at a:0 and b:0 is missing. The release then gets a Layout pass of its own
    // and, with nobody using it, reaches both behaviours.
    EXPECT_EQ(std::vector<std::string>({"a:8", "b:8", "a:0", "a:8", "b:8", "a:1", "b:1"}), Take());
    ASSERT_EQ(1u, GetGUIEventManager().GetEventCount()) << "the used event left the queue";
    EXPECT_EQ(1, GetGUIEventManager().GetEvent(0).m_Type);
}

// A behaviour takes the oldest event out while another is dispatched (as Event.PopEvent does):
// the used events that left are not looked for by their old index, which now names an event
// nobody used, and the events behind the taken one are still dispatched.
TEST_F(IMGUIDispatchTests, OnlyTheUsedEventsStillQueuedLeaveTheQueue)
{
    AddRecorder("a");
    std::vector<int64_t> dispatched;
    GUIRecorder::s_OnGUI = [&](GUIRecorder&, int64_t type) {
        if (type == 8)
            return;
        dispatched.push_back(type);
        // Uses the first and the last of the three events, so that one used event sits on each
        // side of the unused release.
        if (type == 0 || type == 4)
            GetGUIState().GetCurrentEvent().m_Type = kEventUsed;
        if (type == 1)
        {
            // Used events are still queued while later ones are dispatched, so the oldest entry is
            // the press that was already used. The queued copy keeps type 0, as the used mark was
            // made on the current event.
            InputEvent taken;
            EXPECT_TRUE(GetGUIEventManager().PopEvent(taken));
            EXPECT_EQ(0, taken.m_Type);
        }
    };
    GetGUIEventManager().QueueEvent(Event(0));
    GetGUIEventManager().QueueEvent(Event(1));
    GetGUIEventManager().QueueEvent(Event(4));
    GetGUIManagerPtr()->ProcessQueuedEvents();
    EXPECT_EQ(std::vector<int64_t>({0, 1, 4}), dispatched);
    // After the pop the queue holds the release and the key press. Removing by old index would hit
    // the release at index 0 and miss the key press, which has moved from index 2 to 1.
    ASSERT_EQ(1u, GetGUIEventManager().GetEventCount()) << "the key press was used and left; the release stays";
    EXPECT_EQ(1, GetGUIEventManager().GetEvent(0).m_Type);
}

TEST_F(IMGUIDispatchTests, AnUnusedClickClearsTheKeyboardFocusAndTabMovesIt)
{
    AddRecorder("a");
    // Two keyboard-focusable controls.
    GUIRecorder::s_OnGUI = [](GUIRecorder&, int64_t) {
        // Registered again on each pass, the way a control asks for its identifier whenever OnGUI
        // runs. The hints differ, and no rectangle is given.
        GetGUIState().GetControlID(1, kFocusKeyboard, nullptr);
        GetGUIState().GetControlID(2, kFocusKeyboard, nullptr);
    };
    InputEvent layout = Event(8);
    GetGUIManagerPtr()->DoGUIEvent(layout, true);
    // Registering focusable controls does not focus one by itself.
    EXPECT_EQ(0, GetGUIState(0).m_KeyboardControl);

    InputEvent tab = Event(4);
    tab.m_Character = 9;
    GetGUIManagerPtr()->DoGUIEvent(tab, true);
    const int32_t focused = GetGUIState(0).m_KeyboardControl;
    // The identifier is not fixed in advance, so the test remembers it and checks the later steps
    // relative to it.
    EXPECT_NE(0, focused) << "Tab focuses the first focusable control";
    // Sends the same record again, which relies on it still being a key press after the first
    // dispatch.
    GetGUIManagerPtr()->DoGUIEvent(tab, true);
    EXPECT_EQ(focused + 1, GetGUIState(0).m_KeyboardControl) << "then the next";
    InputEvent shiftTab = tab;
    shiftTab.m_Modifiers = 1;
    GetGUIManagerPtr()->DoGUIEvent(shiftTab, true);
    EXPECT_EQ(focused, GetGUIState(0).m_KeyboardControl) << "Shift+Tab goes back";

    // The hook only registers controls and leaves the event alone, so this press counts as unused.
    InputEvent down = Event(0);
    GetGUIManagerPtr()->DoGUIEvent(down, true);
    EXPECT_EQ(0, GetGUIState(0).m_KeyboardControl) << "a click nobody used clears the focus";
}

TEST_F(IMGUIDispatchTests, ABehaviourDestroyedByAnotherIsSkipped)
{
    GUIRecorder& a = AddRecorder("a");
    AddRecorder("b");
    ::Object* victim = static_cast<::Object*>(a.m_CachedPtr);
    // Destroys a during b's Layout call, when a has already had its own. The dispatch is then
    // about to start an input pass in which a would otherwise come first.
    GUIRecorder::s_OnGUI = [&](GUIRecorder& recorder, int64_t type) {
        if (type == 8 && Scripting::StringToCoreString(reinterpret_cast<ScriptingStringPtr>(recorder.m_Label)) == "b" && victim != nullptr)
        {
            GameObjectUtility::DestroyObjectFully(victim);
            // Nulling the pointer makes this happen once; the repaint below runs another Layout
            // pass through the same hook.
            victim = nullptr;
        }
    };
    InputEvent down = Event(0);
    GetGUIManagerPtr()->DoGUIEvent(down, true);
    EXPECT_EQ(std::vector<std::string>({"a:8", "b:8", "b:0"}), Take()) << "a was destroyed during Layout and gets no input";
    InputEvent repaint = Event(7);
    GetGUIManagerPtr()->DoGUIEvent(repaint, false);
    EXPECT_EQ(std::vector<std::string>({"b:8", "b:7"}), Take());
}

TEST_F(IMGUIDispatchTests, AnExceptionInOnGUIIsLoggedAndTheNextBehaviourStillRuns)
{
    AddRecorder("a");
    AddRecorder("b");
    GUIRecorder::s_OnGUI = [](GUIRecorder& recorder, int64_t type) {
        if (type != 0 || Scripting::StringToCoreString(reinterpret_cast<ScriptingStringPtr>(recorder.m_Label)) != "a")
            return;
        // The clip is pushed and deliberately not popped before the throw, so the dispatch has to
        // restore the state itself.
        Vector2f scroll(0.0f, 0.0f);
        GetGUIState().GetClipState().Push(GetGUIState().GetCurrentEvent(), Rectf(0, 0, 5, 5), scroll, Vector2f(0, 0));
        Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "broken control");
    };
    // Created before the dispatch, so the message logged during it is captured.
    TestLogCapture log;
    InputEvent down = Event(0);
    GetGUIManagerPtr()->DoGUIEvent(down, true);
    EXPECT_EQ(std::vector<std::string>({"a:8", "b:8", "a:0", "b:0"}), Take());
    bool logged = false;
    // Searches for the text within a message, since the logged line may carry more than the
    // exception's own words.
    for (const std::string& message : log.Messages())
        logged = logged || message.find("broken control") != std::string::npos;
    EXPECT_TRUE(logged);
    // These three checks show that nothing of the failed call is left in the display's state: no
    // clip, no OnGUI nesting and no current control list.
    EXPECT_EQ(0u, GetGUIState(0).GetClipState().GetDepth()) << "the thrower's clip was dropped";
    EXPECT_EQ(0, GetGUIState(0).m_OnGUIDepth);
    EXPECT_EQ(nullptr, GetGUIState(0).m_ControlIDList);
}

TEST_F(IMGUIDispatchTests, AWindowTakesItsTitleFromTheScriptContent)
{
    // Resolve looks the call up by its signature string and returns it as the type given here, so
    // that type has to match the bound function parameter for parameter.
    auto* doWindow = ExportTest::Resolve<void(int32_t, int32_t, const void*, ScriptingObjectPtr, ScriptingObjectPtr, ScriptingObjectPtr,
                                              ScriptingObjectPtr, unsigned char, void*)>(
        "TrelmEngine.GUI::Internal_DoWindow_Injected(System.Int32,System.Int32,TrelmEngine.Rect&,TrelmEngine.GUI/WindowFunction,"
        "TrelmEngine.GUIContent,TrelmEngine.GUIStyle,System.Object,System.Boolean,TrelmEngine.Rect&)");
    // A script object with text and tooltip fields, filled in the way a script would fill its
    // content; no image is set.
    auto* content = static_cast<IMGUITest::TestContent*>(IMGUITest::TestContent::StaticClass()->NewObject());
    content->m_Text = reinterpret_cast<Tarnix::String*>(Scripting::NewString("Title"));
    content->m_Tooltip = reinterpret_cast<Tarnix::String*>(Scripting::NewString("Tip"));
    const Rectf rect(10, 20, 30, 40);
    Rectf result(0, 0, 0, 0);
    // Window 7 with the rectangle forced and with null function, style and skin. Drawing is not
    // needed, as the content is stored on the window by this call.
    doWindow(7, 0, &rect, nullptr, reinterpret_cast<ScriptingObjectPtr>(content), nullptr, nullptr, 1, &result);
    EXPECT_EQ(20.0f, result.y);
    ASSERT_EQ(1u, GUIWindows::GetWindowCount(GetGUIState()));
    const GUIWindow& window = *GUIWindows::GetWindow(GetGUIState(), 0);
    EXPECT_EQ(5, window.m_Title.GetLength());
    EXPECT_EQ('T', window.m_Title.GetText()[0]);
    EXPECT_EQ(3, window.m_Tooltip.GetLength());
    EXPECT_TRUE(window.m_ForceRect);
    EXPECT_EQ(0, window.m_Image);
}

TEST_F(IMGUIDispatchTests, ALockedCursorMovesTheMouseOffTheGUI)
{
    AddRecorder("a");
    std::vector<float> seen;
    GUIRecorder::s_OnGUI = [&](GUIRecorder&, int64_t type) {
        // Records the press alone; the Layout pass before it would otherwise add entries of its
        // own.
        if (type == 0)
            seen.push_back(GetGUIState().GetCurrentEvent().m_MousePosition[0]);
    };
    GetScreenManager().SetCursorLockState(ScreenManager::CursorLockMode::kLocked);
    InputEvent down = Event(0, 30.0f, 40.0f);
    GetGUIManagerPtr()->DoGUIEvent(down, true);
    GetScreenManager().SetCursorLockState(ScreenManager::CursorLockMode::kNone);
    GetGUIManagerPtr()->DoGUIEvent(down, true);
    // The lock moves the position to -10000 for the behaviours only. The second dispatch reuses
    // the same record and sees 30 again, so the caller's event was not overwritten.
    EXPECT_EQ(std::vector<float>({-10000.0f, 30.0f}), seen);
}

TEST_F(IMGUIDispatchTests, ARepaintTakesTheMouseOfTheDisplaysLastQueuedEventOnTheDisplaysAskedFor)
{
    AddRecorder("a");
    std::vector<std::string> seen;
    GUIRecorder::s_OnGUI = [&](GUIRecorder&, int64_t type) {
        const InputEvent& event = GetGUIState().GetCurrentEvent();
        if (type == 7)
            seen.push_back(std::to_string(event.m_DisplayIndex) + "@" + std::to_string(static_cast<int>(event.m_MousePosition[0])));
    };
    // The events carry different positions, 30 on display 0 and 99 on display 1, so a mix-up
    // between displays would show in the result.
    InputEvent other = Event(1, 99.0f, 0.0f);
    other.m_DisplayIndex = 1;
    GetGUIEventManager().QueueEvent(Event(0, 30.0f, 40.0f));
    GetGUIEventManager().QueueEvent(other);
    GetGUIManagerPtr()->ProcessQueuedEvents();
    // The queue is emptied before repainting, so the position must come from what was remembered
    // per display and not from events still waiting.
    GetGUIEventManager().Clear();
    GetGUIManagerPtr()->RepaintDisplay(0);
    GetGUIManagerPtr()->RepaintDisplay(1);
    EXPECT_EQ(std::vector<std::string>({"0@30"}), seen)
        << "display 0 repaints where its last event left the mouse; the behaviour asks for no other display";
}

TEST_F(IMGUIDispatchTests, WithoutBehavioursEventsPassStraightThrough)
{
    InputEvent down = Event(0);
    // With nobody to run OnGUI, the event must come back with its type unchanged and the mouse not
    // reported as used.
    GetGUIManagerPtr()->DoGUIEvent(down, true);
    EXPECT_EQ(0, down.m_Type);
    EXPECT_FALSE(GetGUIManagerPtr()->GetMouseUsed());
}

TEST_F(IMGUIDispatchTests, NoOnGUIRunsWhileTheScriptDomainUnloads)
{
    AddRecorder("a");
    // This hook would use the press if it ran, so an unchanged type is evidence that it did not.
    GUIRecorder::s_OnGUI = [](GUIRecorder&, int64_t type) {
        if (type == 0)
            GetGUIState().GetCurrentEvent().m_Type = kEventUsed;
    };
    GlobalCallbacks::Get().BeforeScriptDomainUnload().Invoke();
    InputEvent down = Event(0);
    GetGUIManagerPtr()->DoGUIEvent(down, true);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(0, down.m_Type) << "not used";

    // The reload callback is what lets OnGUI run again; the same recorder takes part without being
    // added anew.
    GlobalCallbacks::Get().AfterScriptDomainReload().Invoke();
    InputEvent again = Event(0);
    GetGUIManagerPtr()->DoGUIEvent(again, true);
    EXPECT_EQ(std::vector<std::string>({"a:8", "a:0"}), Take());
    // The used mark set on the current event is copied back into the caller's record.
    EXPECT_EQ(kEventUsed, again.m_Type);
}
