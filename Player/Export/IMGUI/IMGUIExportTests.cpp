// The GUI's internal calls over their native records: events (a new event, use and type, the
// queue popped into a script event, a disposed event refused before the pop writes through it,
// the type scripts see with GUI disabled), styles (copies with their own name, state and offset
// addresses, free-standing states), and the state calls (hot and keyboard control, window
// rectangles, the new state's values, a missing default skin, the system copy buffer).
#include "Runtime/IMGUI/GUIStyle.h"
#include "Modules/IMGUI/GUIState.h"
#include "Platform/Tarnix/Class.h"
#include "Runtime/Core/Containers/String.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace IMGUIExportTest
{

// One byte, the width of the boolean the bound calls take and return.
typedef unsigned char Bool;

// A script object whose first field holds the record.
ScriptingObjectPtr HandleTo(void* record)
{
    // HandleTo(nullptr) makes an object whose record is gone, as after disposal. That differs from
    // passing no object, and the tests below try both. The handle does not own the record.
    auto* handle = static_cast<ExportTest::NativeHandle*>(ExportTest::NativeHandle::StaticClass()->NewObject());
    handle->m_Ptr = record;
    return reinterpret_cast<ScriptingObjectPtr>(handle);
}

// The initialisers run whenever a test creates this struct, so the calls are looked up per test,
// by strings that must equal the registered ones. Calls with an instance take the script object
// first, while create and destroy work on the raw record.
struct EventCalls
{
    void* (*create)(int32_t) = ExportTest::Resolve<void*(int32_t)>("TrelmEngine.Event::Internal_Create(System.Int32)");
    void (*destroy)(void*) = ExportTest::Resolve<void(void*)>("TrelmEngine.Event::Internal_Destroy(System.IntPtr)");
    int32_t (*rawType)(ScriptingObjectPtr) = ExportTest::Resolve<int32_t(ScriptingObjectPtr)>("TrelmEngine.Event::get_rawType()");
    int32_t (*type)(ScriptingObjectPtr) = ExportTest::Resolve<int32_t(ScriptingObjectPtr)>("TrelmEngine.Event::get_type()");
    void (*setType)(ScriptingObjectPtr, int32_t) = ExportTest::Resolve<void(ScriptingObjectPtr, int32_t)>("TrelmEngine.Event::set_type(TrelmEngine.EventType)");
    void (*use)(ScriptingObjectPtr) = ExportTest::Resolve<void(ScriptingObjectPtr)>("TrelmEngine.Event::Internal_Use()");
    int32_t (*clickCount)(ScriptingObjectPtr) = ExportTest::Resolve<int32_t(ScriptingObjectPtr)>("TrelmEngine.Event::get_clickCount()");
    uint16_t (*character)(ScriptingObjectPtr) = ExportTest::Resolve<uint16_t(ScriptingObjectPtr)>("TrelmEngine.Event::get_character()");
    int32_t (*keyCode)(ScriptingObjectPtr) = ExportTest::Resolve<int32_t(ScriptingObjectPtr)>("TrelmEngine.Event::get_keyCode()");
    ScriptingStringPtr (*commandName)(ScriptingObjectPtr) = ExportTest::Resolve<ScriptingStringPtr(ScriptingObjectPtr)>("TrelmEngine.Event::get_commandName()");
    Bool (*popEvent)(ScriptingObjectPtr) = ExportTest::Resolve<Bool(ScriptingObjectPtr)>("TrelmEngine.Event::PopEvent(TrelmEngine.Event)");
};

std::string Utf8(ScriptingStringPtr string)
{
    return Scripting::StringToCoreString(string).c_str();
}
} // namespace IMGUIExportTest

using namespace IMGUIExportTest;

TEST(IMGUIExportTests, ANewEventAndItsType)
{
    EventCalls calls;
    // The argument is the display the event belongs to, and the caller owns the record until it
    // passes it to destroy.
    void* record = calls.create(2);
    ScriptingObjectPtr event = HandleTo(record);
    // A new event starts as type 11, Ignore; using it below turns it into 12.
    EXPECT_EQ(11, calls.rawType(event));
    EXPECT_EQ(0, calls.clickCount(event));
    EXPECT_EQ(0, calls.character(event));
    EXPECT_EQ(0, calls.keyCode(event));
    EXPECT_EQ("", Utf8(calls.commandName(event))) << "an empty string, never null";
    EXPECT_EQ(2, static_cast<InputEvent*>(record)->m_DisplayIndex);
    calls.use(event);
    EXPECT_EQ(12, calls.rawType(event));
    calls.setType(event, -1);
    EXPECT_EQ(-1, calls.rawType(event));
    // The field is wider than the 32-bit argument. Zero extension would have stored 4294967295,
    // which would no longer equal -1.
    EXPECT_EQ(-1, static_cast<InputEvent*>(record)->m_Type) << "stored sign-extended";

    // With the display's GUI disabled a key press reads as Ignore and a repaint passes.
    GUIState& state = GetGUIState(2);
    state.m_Enabled = 0;
    calls.setType(event, 4);
    EXPECT_EQ(11, calls.type(event));
    calls.setType(event, 7);
    EXPECT_EQ(7, calls.type(event));
    // The display's state outlives this test, so the flag is put back.
    state.m_Enabled = 1;
    calls.destroy(record);
    calls.destroy(nullptr);
}

TEST(IMGUIExportTests, PopEventTakesTheQueueOldestFirstAndRefusesADisposedEvent)
{
    EventCalls calls;
    GetGUIEventManager().Clear();
    void* record = calls.create(0);
    ScriptingObjectPtr event = HandleTo(record);
    // Type 3 is neither the type of a new event nor one of those queued later, so reading it back
    // shows that the failed pop wrote nothing.
    calls.setType(event, 3);
    EXPECT_EQ(0, calls.popEvent(event));
    EXPECT_EQ(3, calls.rawType(event)) << "an empty queue leaves the event alone";

    InputEvent first, second;
    first.m_Type = 0;
    first.SetCommandName("first");
    second.m_Type = 1;
    GetGUIEventManager().QueueEvent(first);
    GetGUIEventManager().QueueEvent(second);
    EXPECT_EQ(1, calls.popEvent(event));
    EXPECT_EQ(0, calls.rawType(event));
    // The pop fills the script's record with the whole event, its command name included, not just
    // the type.
    EXPECT_EQ("first", Utf8(calls.commandName(event)));
    EXPECT_EQ(1, calls.popEvent(event));
    EXPECT_EQ(1, calls.rawType(event));
    EXPECT_EQ(0, calls.popEvent(event));
    calls.destroy(record);

    // A disposed event has a zero record: refused before the queue is touched.
    GetGUIEventManager().QueueEvent(first);
    // The two ways of having no record are refused alike: an object with a null record, and no
    // object at all.
    EXPECT_EQ(ExportTest::kSelfRefused, ExportTest::RaisedBy([&] { calls.popEvent(HandleTo(nullptr)); }));
    EXPECT_EQ(ExportTest::kSelfRefused, ExportTest::RaisedBy([&] { calls.popEvent(nullptr); }));
    // The queued event is still there. Had the pop come before the check, the event would have
    // been lost.
    EXPECT_EQ(1u, GetGUIEventManager().GetEventCount());
    GetGUIEventManager().Clear();
}

TEST(IMGUIExportTests, AStateShowingAFreedEventGetsItsOwnBack)
{
    EventCalls calls;
    auto* setNative = ExportTest::Resolve<void(void*)>("TrelmEngine.Event::Internal_SetNativeEvent(System.IntPtr)");
    void* record = calls.create(1);
    setNative(record);
    // The state is picked by the event's display index, 1, and then refers to the record itself
    // rather than a copy.
    EXPECT_EQ(record, &GetGUIState(1).GetCurrentEvent());
    calls.destroy(record);
    // Freeing the record must detach it from the state; otherwise the current event would point at
    // released memory.
    EXPECT_NE(record, &GetGUIState(1).GetCurrentEvent());
    EXPECT_EQ(1, GetGUIState(1).GetCurrentEvent().m_DisplayIndex);
}

TEST(IMGUIExportTests, StylesAndTheirStates)
{
    auto* create = ExportTest::Resolve<void*(ScriptingObjectPtr)>("TrelmEngine.GUIStyle::Internal_Create(TrelmEngine.GUIStyle)");
    auto* copy = ExportTest::Resolve<void*(ScriptingObjectPtr, ScriptingObjectPtr)>("TrelmEngine.GUIStyle::Internal_Copy(TrelmEngine.GUIStyle,TrelmEngine.GUIStyle)");
    auto* destroy = ExportTest::Resolve<void(void*)>("TrelmEngine.GUIStyle::Internal_Destroy(System.IntPtr)");
    auto* setName = ExportTest::Resolve<void(ScriptingObjectPtr, ScriptingStringPtr)>("TrelmEngine.GUIStyle::set_name(System.String)");
    auto* getName = ExportTest::Resolve<ScriptingStringPtr(ScriptingObjectPtr)>("TrelmEngine.GUIStyle::get_name()");
    auto* statePtr = ExportTest::Resolve<void*(ScriptingObjectPtr, int32_t)>("TrelmEngine.GUIStyle::GetStyleStatePtr(System.Int32)");
    auto* offsetPtr = ExportTest::Resolve<void*(ScriptingObjectPtr, int32_t)>("TrelmEngine.GUIStyle::GetRectOffsetPtr(System.Int32)");
    auto* initState = ExportTest::Resolve<void*()>("TrelmEngine.GUIStyleState::Init()");
    auto* cleanupState = ExportTest::Resolve<void(ScriptingObjectPtr)>("TrelmEngine.GUIStyleState::Cleanup()");
    auto* flashSpeed = ExportTest::Resolve<float()>("TrelmEngine.GUISettings::Internal_GetCursorFlashSpeed()");

    // Returns a bare record that the test owns. It is wrapped in a handle because the property
    // calls expect a script object.
    GUIStyle* style = static_cast<GUIStyle*>(create(nullptr));
    ScriptingObjectPtr styleObject = HandleTo(style);
    setName(styleObject, Scripting::NewString("button"));
    GUIStyle* copied = static_cast<GUIStyle*>(copy(nullptr, styleObject));
    // The original is renamed after the copy was made, so a name shared between the two would show
    // up as "box" in the copy.
    setName(styleObject, Scripting::NewString("box"));
    EXPECT_EQ("button", Utf8(getName(HandleTo(copied)))) << "a copy has its own name";
    EXPECT_TRUE(copied->m_RichText && copied->m_StretchWidth);

    EXPECT_EQ(&style->m_Normal, statePtr(styleObject, 0));
    EXPECT_EQ(&style->m_OnFocused, statePtr(styleObject, 7));
    // Scripts address the states by index, so the eight must lie one after another in the record.
    // Reordering or inserting a state changes what an index means.
    EXPECT_EQ(7, static_cast<GUIStyleState*>(statePtr(styleObject, 7)) - static_cast<GUIStyleState*>(statePtr(styleObject, 0)));
    EXPECT_EQ(&style->m_Overflow, offsetPtr(styleObject, 3));
    // Valid indices are 0 to 7; the next one gives null instead of an address past the last state.
    EXPECT_EQ(nullptr, statePtr(styleObject, 8));

    GUIStyleState* state = static_cast<GUIStyleState*>(initState());
    EXPECT_EQ(0, state->m_Background);
    // A free-standing state starts with no background and opaque black text.
    EXPECT_EQ(0.0f, state->m_TextColor.r);
    EXPECT_EQ(1.0f, state->m_TextColor.a);
    cleanupState(HandleTo(state));
    EXPECT_EQ(2.0f, flashSpeed());

    EXPECT_EQ(ExportTest::kSelfRefused, ExportTest::RaisedBy([&] { getName(HandleTo(nullptr)); }));
    // The copy and the original are separate records, so each is destroyed on its own; null is
    // accepted as well.
    destroy(copied);
    destroy(style);
    destroy(nullptr);
}

TEST(IMGUIExportTests, DrawAndMeasureCallsRefuseANullStyleBeforeTheContent)
{
    auto* calcSize = ExportTest::Resolve<void(ScriptingObjectPtr, ScriptingObjectPtr, void*)>(
        "TrelmEngine.GUIStyle::Internal_CalcSize_Injected(TrelmEngine.GUIContent,TrelmEngine.Vector2&)");
    // Starts at -1 so that values really written can be told apart from untouched ones.
    float size[2] = {-1, -1};
    TestLogCapture log;
    // Both the style and the content are missing here, so the error raised shows which check comes
    // first. The empty log confirms it, since converting null content logs a message.
    EXPECT_EQ(ExportTest::kSelfRefused, ExportTest::RaisedBy([&] { calcSize(HandleTo(nullptr), nullptr, size); }));
    EXPECT_EQ(0u, log.Count()) << "the null content was never converted";

    // A style on the stack will do, because the handle just stores its address and never frees it.
    GUIStyle style;
    style.m_Padding = RectOffset{1, 2, 3, 4};
    calcSize(HandleTo(&style), nullptr, size);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("GUIContent is null. Use GUIContent.none.", log.Messages()[0]);
    // Null content measures as nothing, which leaves only the padding: 1 + 2 = 3 across and 3 + 4
    // = 7 down.
    EXPECT_EQ(3.0f, size[0]);
    EXPECT_EQ(7.0f, size[1]);
}

TEST(IMGUIExportTests, HotAndKeyboardControlWindowsAndTheNewState)
{
    auto* grab = ExportTest::Resolve<void(int32_t)>("TrelmEngine.GUI::GrabMouseControl(System.Int32)");
    auto* has = ExportTest::Resolve<Bool(int32_t)>("TrelmEngine.GUI::HasMouseControl(System.Int32)");
    auto* release = ExportTest::Resolve<void()>("TrelmEngine.GUI::ReleaseMouseControl()");
    auto* hot = ExportTest::Resolve<int32_t()>("TrelmEngine.GUIUtility::Internal_GetHotControl()");
    auto* setKeyboard = ExportTest::Resolve<void(int32_t)>("TrelmEngine.GUIUtility::Internal_SetKeyboardControl(System.Int32)");
    auto* keyboard = ExportTest::Resolve<int32_t()>("TrelmEngine.GUIUtility::Internal_GetKeyboardControl()");
    auto* windowRect = ExportTest::Resolve<void(int32_t, void*)>("TrelmEngine.GUILayoutUtility::Internal_GetWindowRect_Injected(System.Int32,TrelmEngine.Rect&)");
    auto* pixelsPerPoint = ExportTest::Resolve<float()>("TrelmEngine.GUIUtility::get_pixelsPerPoint()");
    auto* depth = ExportTest::Resolve<int32_t()>("TrelmEngine.GUIUtility::get_guiDepth()");
    auto* exitGUI = ExportTest::Resolve<void()>("TrelmEngine.GUIUtility::Internal_ExitGUI()");
    auto* controlID = ExportTest::Resolve<int32_t(int32_t, int32_t, const void*)>(
        "TrelmEngine.GUIUtility::GetControlID_Injected(System.Int32,TrelmEngine.FocusType,TrelmEngine.Rect&)");

    // Grabbing stores the identifier that both queries read back; no control with that number
    // needs to exist.
    grab(5);
    EXPECT_EQ(1, has(5));
    EXPECT_EQ(5, hot());
    release();
    EXPECT_EQ(0, hot());
    setKeyboard(-1);
    // -1 is not kept as a focus value; the getter still reports 0, no focus.
    EXPECT_EQ(0, keyboard());
    setKeyboard(9);
    EXPECT_EQ(9, keyboard());
    // Focus is cleared again, because the state is shared with tests that run later.
    setKeyboard(0);

    // Filled with non-zero values so that the zeros written for an unknown window can be seen.
    Rectf rect(1, 2, 3, 4);
    windowRect(12345, &rect);
    EXPECT_EQ(0.0f, rect.x);
    EXPECT_EQ(0.0f, rect.height);
    EXPECT_EQ(1.0f, pixelsPerPoint());
    EXPECT_EQ(0, depth());
    exitGUI();
    EXPECT_EQ(0, depth());
    const Rectf any(0, 0, 1, 1);
    const int32_t id = controlID(1, 0, &any);
    // The hint and the rectangle are the same in both calls, yet the identifiers differ by one, so
    // neither decides the result here.
    EXPECT_EQ(id + 1, controlID(1, 0, &any)) << "outside OnGUI the counter hands them out";
}

TEST(IMGUIExportTests, TheSystemCopyBufferKeepsTheTextSetLast)
{
    auto* get = ExportTest::Resolve<ScriptingStringPtr()>("TrelmEngine.GUIUtility::get_systemCopyBuffer()");
    auto* set = ExportTest::Resolve<void(ScriptingStringPtr)>("TrelmEngine.GUIUtility::set_systemCopyBuffer(System.String)");
    set(Scripting::NewString("caf\xc3\xa9 \xe2\x82\xac"));
    EXPECT_EQ("caf\xc3\xa9 \xe2\x82\xac", Utf8(get()));
    // Nine UTF-8 bytes become six units: the accented letter takes two bytes and the euro sign
    // three, but each is a single UTF-16 unit.
    EXPECT_EQ(6, Scripting::GetStringLength(get())) << "UTF-16 units";
    set(nullptr);
    // Setting null empties the buffer, and reading it back still has to give a string object.
    ScriptingStringPtr empty = get();
    ASSERT_NE(nullptr, empty) << "an empty string, never null";
    EXPECT_EQ(0, Scripting::GetStringLength(empty));
}

TEST(IMGUIExportTests, AMissingDefaultSkinIsReportedAsNull)
{
    auto* defaultSkin = ExportTest::Resolve<ScriptingObjectPtr(int32_t)>("TrelmEngine.GUIUtility::Internal_GetDefaultSkin(System.Int32)");
    TestLogCapture log;
    // The search result is remembered for the whole process, so this outcome depends on the skin
    // being absent at the first request, whichever test makes it.
    EXPECT_EQ(nullptr, defaultSkin(0));
    // Exactly one message is expected for one call; a second call would log again although the
    // search is not repeated.
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Failed to find default skin in editor resources!", log.Messages()[0]);
    EXPECT_EQ("Modules/IMGUI/GUIUtility", log.Files()[0]);
}
