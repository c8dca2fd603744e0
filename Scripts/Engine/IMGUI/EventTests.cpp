// TrelmEngine.Event over the engine's event records (the key parser's table, content equality,
// Use, PopEvent on a disposed event, the master event) and the shared GUI contents.
#include "Scripts/Engine/IMGUI/Event.h"

#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/IMGUIModule.h"
#include "Platform/Tarnix/String.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputEvent.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"
#include "Scripts/Engine/IMGUI/GUIContent.h"
#include "Scripts/Engine/IMGUI/IMGUINames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace TE = TrelmEngine;

namespace
{
// Runs each test with the IMGUI module loaded and an empty input queue, so that queue counts in a
// test cover only what it queued itself.
class EventTests : public ExportTest::Fixture
{
protected:
    void SetUp() override
    {
        ExportTest::Fixture::SetUp();
        LoadIMGUIModule();
        GetGUIEventManager().Clear();
    }
    void TearDown() override
    {
        // The queue is emptied while the module is still loaded; unloading is the last step.
        GetGUIEventManager().Clear();
        ExportTest::Fixture::TearDown();
        UnloadIMGUIModule();
    }

    static TE::Event* Parse(const char* key) { return TE::Event::ParseKeyEvent(Tarnix::String::New(key)); }

    // Fills the engine record directly, because Event offers no setter for the pointer position.
    static TE::Event* MouseEvent(int32_t type, float x, float y, int32_t modifiers)
    {
        TE::Event* event = TE::Event::New(0);
        auto* record = static_cast<InputEvent*>(event->m_NativeEvent);
        record->m_Type = type;
        record->m_MousePosition[0] = x;
        record->m_MousePosition[1] = y;
        record->m_Modifiers = modifiers;
        return event;
    }
};

// Only Set yields a bit. The rows are parsed without prefixes, so there is no other modifier that
// a different change could keep, and 0 is expected.
int32_t ExpectedModifiers(TE::IMGUINames::FunctionKeyChange change)
{
    return change == TE::IMGUINames::FunctionKeyChange::Set ? TE::kModifierFunctionKey : 0;
}
} // namespace

TEST_F(EventTests, EveryKeyNameRowParsesToItsKey)
{
    std::set<std::string> names;
    std::set<int32_t> keyCodes;
    for (const TE::IMGUINames::KeyName& row : TE::IMGUINames::kKeyNames)
    {
        SCOPED_TRACE(row.name);
        names.insert(row.name);
        keyCodes.insert(row.keyCode);
        TE::Event* event = Parse(row.name);
        EXPECT_EQ(TE::kEventKeyDown, event->GetType());
        EXPECT_EQ(row.keyCode, event->GetKeyCode());
        EXPECT_EQ(row.character, event->GetCharacter());
        EXPECT_EQ(ExpectedModifiers(row.functionKey), event->GetModifiers());
    }
    // The set drops repeats, so a row that takes over another row's name leaves 48. Adding a key
    // with a new name means raising this count.
    EXPECT_EQ(49u, names.size()) << "every row has a name of its own";
    // 268 is the gap between KeypadDivide (267) and KeypadMinus (269) in the KeyCode name table
    // too.
    EXPECT_EQ(0u, keyCodes.count(268)) << "no row yields the keypad's multiply";
}

TEST_F(EventTests, PrefixesCharactersAndKeyCodeNames)
{
    struct Case
    {
        const char* key;
        char16_t character;
        int32_t keyCode;
        int32_t modifiers;
    };
    // Modifier values add up from prefixes and the row's own bit: "&%#z" is 4 + 8 + 1 = 13, and
    // "#left" is 1 + 64 = 65.
    const Case cases[] = {
        {"a", u'a', 97, 0},
        {"A", u'a', 97, 0},                                       // lower-cased before the lookup
        {"^a", 0, 97, TE::kModifierControl},                      // a modifier clears the character
        {"&%#z", 0, 122, TE::kModifierAlt | TE::kModifierCommand | TE::kModifierShift},
        {"UP", 0, 273, TE::kModifierFunctionKey},
        {"#left", 0, 276, TE::kModifierShift | TE::kModifierFunctionKey},
        {"return", u'\n', 13, 0},                                 // the row clears the function-key bit
        {"^space", u' ', 32, TE::kModifierControl},
        {"KeypadEnter", 0, 271, 0},                               // a KeyCode name, case ignored
        {"keypaddivide", 0, 267, 0},
        {"300", 0, 300, 0},                                       // a number is the code itself
        {"", 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        // A fresh capture for each case makes the zero count at the end speak for this key alone.
        TestLogCapture log;
        TE::Event* event = Parse(c.key);
        EXPECT_EQ(TE::kEventKeyDown, event->GetType());
        EXPECT_EQ(c.character, event->GetCharacter());
        EXPECT_EQ(c.keyCode, event->GetKeyCode());
        EXPECT_EQ(c.modifiers, event->GetModifiers());
        EXPECT_EQ(0u, log.Count());
    }
    // Null text gives a key-down event with key code 0, like the empty string in the table.
    TE::Event* null = TE::Event::ParseKeyEvent(nullptr);
    EXPECT_EQ(TE::kEventKeyDown, null->GetType());
    EXPECT_EQ(0, null->GetKeyCode());
}

TEST_F(EventTests, AnUnknownNameLogsAnErrorAndKeepsThePrefixes)
{
    // A lone prefix counts as an unknown name and logs, although the wholly empty text in the test
    // above logs nothing.
    for (const char* key : {"#", "^nosuchkey"})
    {
        SCOPED_TRACE(key);
        TestLogCapture log;
        TE::Event* event = Parse(key);
        // Asserted rather than expected, since the next check indexes the first message.
        ASSERT_EQ(1u, log.Count());
        EXPECT_NE(std::string::npos, log.Messages()[0].find("No key is named"));
        EXPECT_EQ(TE::kEventKeyDown, event->GetType());
        EXPECT_EQ(0, event->GetKeyCode());
        EXPECT_EQ(key[0] == '#' ? TE::kModifierShift : TE::kModifierControl, event->GetModifiers());
    }
}

TEST_F(EventTests, EqualityGoesByContent)
{
    // Mouse events: the position, modifiers apart from the caps-lock bit (drags: presses read as
    // ignored outside a clip the mouse is in).
    TE::Event* a = MouseEvent(TE::kEventMouseDrag, 3.0f, 4.0f, TE::kModifierShift);
    // The masks are 1 and 33; they differ only in bit 32, which equality ignores.
    TE::Event* b = MouseEvent(TE::kEventMouseDrag, 3.0f, 4.0f, TE::kModifierShift | TE::kModifierStateBit);
    EXPECT_TRUE(a->Equals(b));
    // Each of the next three events differs from the first in one part only: position, type, then
    // modifiers.
    EXPECT_FALSE(a->Equals(MouseEvent(TE::kEventMouseDrag, 3.5f, 4.0f, TE::kModifierShift)));
    EXPECT_FALSE(a->Equals(MouseEvent(TE::kEventMouseMove, 3.0f, 4.0f, TE::kModifierShift)));
    EXPECT_FALSE(a->Equals(MouseEvent(TE::kEventMouseDrag, 3.0f, 4.0f, 0)));
    // Null and an object of another class compare unequal instead of raising.
    EXPECT_FALSE(a->Equals(nullptr));
    EXPECT_FALSE(a->Equals(Tarnix::String::New("event")));

    // Key events: the key code, not the character.
    TE::Event* key = Parse("x");
    TE::Event* other = Parse("x");
    other->SetCharacter(u'y');
    EXPECT_TRUE(key->Equals(other));
    // Equal events must hash alike, or a binding table keyed by parsed events would miss its
    // entries.
    EXPECT_EQ(key->GetHashCode(), Parse("x")->GetHashCode());
    // The code of 'x' is 120, so the hash is 120 * 37 = 4440, with no modifier bits to merge in.
    EXPECT_EQ((120 * 37) | 0, key->GetHashCode());
    EXPECT_FALSE(key->Equals(Parse("#x")));

    // Command events never compare equal, even to the same content.
    TE::Event* command = MouseEvent(TE::kEventFirstCommand, 0.0f, 0.0f, 0);
    EXPECT_FALSE(command->Equals(MouseEvent(TE::kEventFirstCommand, 0.0f, 0.0f, 0)));
    // The same object still equals itself, whatever its type.
    EXPECT_TRUE(command->Equals(command));
    EXPECT_EQ(37, command->GetHashCode());
}

TEST_F(EventTests, TextForms)
{
    // The character appears as its number, 97 for 'a', and is left out when it is 0, as in the
    // "#up" case. That case has mask 1 + 64 = 65, hence the two modifier names.
    EXPECT_EQ("KeyDown event, character 97, modifiers None, key A", ScriptingTest::Utf8(Parse("a")->ToString()));
    EXPECT_EQ("KeyDown event, modifiers Shift, FunctionKey, key UpArrow", ScriptingTest::Utf8(Parse("#up")->ToString()));
    EXPECT_EQ("Repaint", ScriptingTest::Utf8(MouseEvent(TE::kEventRepaint, 0.0f, 0.0f, 0)->ToString()));
}

TEST_F(EventTests, UseInARepaintWarnsAndStillConsumes)
{
    TE::Event* repaint = MouseEvent(TE::kEventRepaint, 0.0f, 0.0f, 0);
    {
        // The inner scope ends this capture before the quiet one further down starts.
        TestLogCapture log;
        repaint->Use();
        ASSERT_EQ(1u, log.Count());
        EXPECT_NE(std::string::npos, log.Messages()[0].find("Repaint"));
    }
    EXPECT_EQ(TE::kEventUsed, repaint->GetRawType());

    TE::Event* down = MouseEvent(TE::kEventMouseDown, 0.0f, 0.0f, 0);
    TestLogCapture quiet;
    down->Use();
    EXPECT_EQ(0u, quiet.Count());
    // The raw type is checked because GetType can report a mouse press as ignored when it lies
    // outside a clip.
    EXPECT_EQ(TE::kEventUsed, down->GetRawType());
}

TEST_F(EventTests, PopEventFillsALiveEventAndRefusesADisposedOne)
{
    InputEvent queued;
    queued.m_Type = TE::kEventKeyDown;
    queued.m_KeyCode = 97;
    GetGUIEventManager().QueueEvent(queued);

    TE::Event* disposed = TE::Event::New(0);
    // Finalize clears m_NativeEvent, which leaves a live script object without a record: the state
    // PopEvent has to refuse.
    disposed->Finalize();
    EXPECT_EQ(nullptr, disposed->m_NativeEvent);
    EXPECT_NE(std::string::npos, ExportTest::RaisedBy([&] { TE::Event::PopEvent(disposed); }).find("_trelm_self"));
    EXPECT_NE(std::string::npos, ExportTest::RaisedBy([&] { TE::Event::PopEvent(nullptr); }).find("_trelm_self"));
    // The refusal comes before anything is dequeued, so the event is still there for the valid
    // target below.
    EXPECT_EQ(1u, GetGUIEventManager().GetEventCount()) << "nothing was taken for the refused target";

    TE::Event* target = TE::Event::New(0);
    EXPECT_TRUE(TE::Event::PopEvent(target));
    EXPECT_EQ(97, target->GetKeyCode());
    // The call before took the only queued event, so this one reports an empty queue.
    EXPECT_FALSE(TE::Event::PopEvent(target));
}

TEST_F(EventTests, TheMasterEventIsOneObjectRetargetedPerDisplay)
{
    TE::Event::Internal_MakeMasterEventCurrent(0);
    TE::Event* first = TE::Event::GetCurrent();
    ASSERT_NE(nullptr, first);
    // Comparing addresses shows that the master event points at the GUI state's own record and not
    // at a copy, so a change made through it reaches that state.
    EXPECT_EQ(first->m_NativeEvent, &GetGUIState(0).GetCurrentEvent());

    TE::Event::Internal_MakeMasterEventCurrent(1);
    // The same object now points at display 1's record. A reference kept from display 0 therefore
    // reads the other display after this call.
    EXPECT_EQ(first, TE::Event::GetCurrent());
    EXPECT_EQ(1, static_cast<InputEvent*>(first->m_NativeEvent)->m_DisplayIndex);
    EXPECT_EQ(first->m_NativeEvent, &GetGUIState(1).GetCurrentEvent());
}

TEST_F(EventTests, TemporaryContentsAreSharedAndCleared)
{
    TE::GUIContent* first = TE::GUIContent::TempContent(Tarnix::String::New("one"));
    TE::GUIContent* second = TE::GUIContent::TempContent(Tarnix::String::New("two"));
    // The second call refills the one shared object, so the first pointer reads "two" as well. A
    // temporary content has to be used up before the next one is requested.
    EXPECT_EQ(first, second);
    EXPECT_EQ("two", ScriptingTest::Utf8(first->GetText()));
    EXPECT_EQ("", ScriptingTest::Utf8(first->GetTooltip()));

    TE::GUIContent* null = TE::GUIContent::TempContent(nullptr);
    // Null text stays null in the shared content, while the tooltip is still set to a string.
    EXPECT_EQ(nullptr, null->GetText());
    EXPECT_NE(nullptr, null->GetTooltip());

    TE::GUIContent* source = TE::GUIContent::New(Tarnix::String::New("t"), nullptr, nullptr);
    TE::GUIContent* copy = TE::GUIContent::Copy(source);
    // Pointers are compared here: the copy shares the source's string object.
    EXPECT_EQ(source->GetText(), copy->GetText());
    EXPECT_EQ(nullptr, copy->GetTooltip()) << "a null tooltip is copied as null";
    EXPECT_NE("", ExportTest::RaisedBy([] { TE::GUIContent::Copy(nullptr); }));

    // Puts a tooltip on the shared text content, so that the clear has both fields to reset: the
    // text to null, the tooltip to the empty string.
    TE::GUIContent::TempContent(Tarnix::String::New("kept"))->SetTooltip(Tarnix::String::New("tip"));
    TE::GUIContent::ClearTempContents();
    EXPECT_EQ(nullptr, TE::GUIContent::s_Text->GetText());
    EXPECT_EQ("", ScriptingTest::Utf8(TE::GUIContent::s_Text->GetTooltip()));
    EXPECT_EQ("", ScriptingTest::Utf8(TE::GUIContent::GetNone()->GetText()));
}
