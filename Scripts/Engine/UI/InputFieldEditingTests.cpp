// The input field's editing: activation in the late update, key events from the engine's queue
// (moves, selection, the clipboard, deleting, return and escape), the on-screen keyboard's text
// coming back through the validation with done, cancel and hide, pointer presses and drags with
// the outside loop, disabling while editing, and fields destroyed from inside their callbacks.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Scripts/Engine/Core/TouchScreenKeyboard.h"
#include "Scripts/Engine/IMGUI/GUIUtility.h"
#include "Scripts/Engine/TextRendering/TextGenerator.h"
#include "Scripts/Engine/TextRendering/TextRecords.h"
#include "Scripts/Engine/UI/EventData.h"
#include "Scripts/Engine/UI/EventSystem.h"
#include "Scripts/Engine/UI/EventTestScripts.h"
#include "Scripts/Engine/UI/InputField.h"
#include "Scripts/Engine/UI/InputFieldTestFixture.h"
#include "Scripts/Engine/UI/InputFieldTestScripts.h"
#include "Scripts/Engine/UI/StandaloneInputModule.h"
#include "Scripts/Engine/UI/Text.h"
#include "Scripts/Engine/UIModule/CanvasRenderer.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace CanvasUI;
namespace TE = TrelmEngine;
using Strings = std::vector<std::string>;

// A key press: the key code, the character it types and the modifier bits.
struct KeyPress
{
    // Queue narrows this to an unsigned 16-bit value; the largest code used here, 279, still fits.
    int32_t code;
    char16_t character;
    int32_t modifiers;
};
constexpr int32_t kShift = 1;
// HandleKey reads this bit as the shortcut modifier unless the operating system family is the
// command-key one, so the shortcut rows rely on another family.
constexpr int32_t kControl = 2;
constexpr KeyPress kLeft{276, 0, 0};
constexpr KeyPress kRight{275, 0, 0};
constexpr KeyPress kShiftLeft{276, 0, kShift};
constexpr KeyPress kShiftRight{275, 0, kShift};
constexpr KeyPress kWordRight{275, 0, kControl};
constexpr KeyPress kHome{278, 0, 0};
constexpr KeyPress kShiftEnd{279, 0, kShift};
constexpr KeyPress kSelectAll{97, u'a', kControl};
constexpr KeyPress kBackspace{8, 0, 0};
constexpr KeyPress kDelete{127, 0, 0};
constexpr KeyPress kReturn{13, u'\n', 0};
constexpr KeyPress kEscape{27, 0, 0};

// Drives the fixture's field from two sides: key events queued and handled in one OnUpdateSelected
// call, and a test keyboard whose text and status the field picks up in Step. Sent() hands over
// the events since its last call and forgets them, so where it is called decides what each check
// sees.
class InputFieldEditingTests : public CanvasUITest::InputFieldFixture
{
protected:
    // The queue belongs to a global manager and outlives the test, so keys left in it would reach
    // the next field that is edited.
    void TearDown() override
    {
        GetGUIEventManager().Clear();
        InputFieldFixture::TearDown();
    }
    static void Queue(KeyPress key)
    {
        InputEvent event;
        event.m_Type = 4;
        event.m_KeyCode = static_cast<uint16_t>(key.code);
        event.m_Character = static_cast<int16_t>(key.character);
        event.m_Modifiers = key.modifiers;
        GetGUIEventManager().QueueEvent(event);
    }
    // The code is the character itself, so Typed(u'x') has code 120, the cut key; without the
    // control bit HandleKey leaves that case and types the letter.
    static KeyPress Typed(char16_t c) { return KeyPress{c, c, 0}; }
    // Selected and editing with the value; the keyboard, as one that edits in place, leaves the
    // typing to key events.
    void EditWithKeys(const char* value, int32_t anchor, int32_t focus)
    {
        field->SetTextWithoutNotify(Str(value));
        system->SetSelection(field->GetGameObject());
        Step();
        ASSERT_TRUE(field->GetIsFocused());
        // Without it AppendChar and AppendText could turn the characters away, as both return
        // early unless EditsInPlace() holds.
        field->m_KeyboardAllowsInPlaceEditing = true;
        field->SetSelectionAnchorPosition(anchor);
        field->SetSelectionFocusPosition(focus);
        // Throws away what the setup sent, so the caller's next Sent() holds the effects of its
        // own keys.
        Sent();
    }
    // Queues the whole list before one call handles it, so a test can see which keys a finished
    // edit leaves behind. The null event data is allowed: OnUpdateSelected marks it used only if
    // there is one.
    void Press(const std::vector<KeyPress>& keys)
    {
        for (const KeyPress& key : keys)
            Queue(key);
        field->OnUpdateSelected(nullptr);
    }

    CanvasUITest::TestKeyboard keyboard;
};

// Positions are caret boundaries: 0 stands before the "h", 6 before the "w" and 11 after the "d".
// A row that changes nothing must also send nothing.
TEST_F(InputFieldEditingTests, KeysMoveSelectAndDeleteOverTheValue)
{
    struct Row
    {
        const char* name;
        // The anchor is the end that stays, the focus the end that Shift moves; an anchor above
        // the focus is a backward selection.
        int32_t anchor, focus;
        std::vector<KeyPress> keys;
        const char* value;
        int32_t endAnchor, endFocus;
        Strings sent;
    };
    // Left over 2 to 8 goes to the lower end, 2, rather than one step from the focus. Select all
    // leaves the anchor at 11 and the focus at 0. Deleting from 11 back to 6 erases five
    // characters from 6 on and brings the anchor down to 6. The shifted shortcut has both bits, so
    // ctrlOnly is false and the "A" is inserted at 11, giving 12. The tab changes nothing, as a
    // single-line field swallows it before AppendChar.
    const Row kRows[] = {
        {"right", 0, 0, {kRight, kRight}, "hello world", 2, 2, {}},
        {"shift right", 0, 0, {kShiftRight, kShiftRight}, "hello world", 0, 2, {}},
        {"left collapses", 2, 8, {kLeft}, "hello world", 2, 2, {}},
        {"shift left", 5, 5, {kShiftLeft}, "hello world", 5, 4, {}},
        {"word", 0, 0, {kWordRight}, "hello world", 6, 6, {}},
        {"home, shift end", 4, 4, {kHome, kShiftEnd}, "hello world", 0, 11, {}},
        {"select all", 3, 3, {kSelectAll}, "hello world", 11, 0, {}},
        {"backspace", 5, 5, {kBackspace}, "hell world", 4, 4, {"\"hell world\""}},
        {"backspace at 0", 0, 0, {kBackspace}, "hello world", 0, 0, {}},
        {"backspace over a selection", 0, 6, {kBackspace}, "world", 0, 0, {"\"world\""}},
        {"delete", 5, 5, {kDelete}, "helloworld", 5, 5, {"\"helloworld\""}},
        {"delete at the end", 11, 11, {kDelete}, "hello world", 11, 11, {}},
        {"delete backwards selection", 11, 6, {kDelete}, "hello ", 6, 6, {"\"hello \""}},
        {"typing replaces the selection", 6, 11, {Typed(u'W')}, "hello W", 7, 7, {"\"hello W\""}},
        // With shift the shortcut letters type themselves.
        {"shortcut with shift types", 11, 11, {KeyPress{97, u'A', kControl | kShift}}, "hello worldA", 12, 12, {"\"hello worldA\""}},
        {"a tab in a single line", 11, 11, {KeyPress{9, u'\t', 0}}, "hello world", 11, 11, {}},
    };
    for (const Row& row : kRows)
    {
        SCOPED_TRACE(row.name);
        EditWithKeys("hello world", row.anchor, row.focus);
        Press(row.keys);
        EXPECT_EQ(row.value, Value());
        EXPECT_EQ(row.endAnchor, field->GetSelectionAnchorPosition());
        EXPECT_EQ(row.endFocus, field->GetSelectionFocusPosition());
        EXPECT_EQ(row.sent, Sent());
        EXPECT_TRUE(field->GetIsFocused());
        EXPECT_EQ(0u, GetGUIEventManager().GetEventCount());
    }
}

TEST_F(InputFieldEditingTests, TheClipboardTakesTheSelectionButNothingOfAPassword)
{
    EditWithKeys("hello world", 6, 11);
    // Copying leaves value and selection alone, so the cut that follows works on the same 6 to 11.
    Press({KeyPress{99, u'c', kControl}});
    EXPECT_EQ("world", Tarnix::Utf8Of(TE::GUIUtility::GetSystemCopyBuffer()));
    Press({KeyPress{120, u'x', kControl}});
    EXPECT_EQ("hello ", Value());
    EXPECT_EQ("world", Tarnix::Utf8Of(TE::GUIUtility::GetSystemCopyBuffer()));
    EXPECT_EQ(Strings{"\"hello \""}, Sent());

    // Pasted line breaks stay out of a single-line field; control characters are dropped.
    TE::GUIUtility::SetSystemCopyBuffer(Str("big\r\nnew\x01 york"));
    // The caret is at 6 after the cut. The two line-break units and the control character fall out
    // and 3 + 3 + 5 characters remain, so the caret ends at 6 + 11 = 17.
    Press({KeyPress{118, u'v', kControl}});
    EXPECT_EQ("hello bignew york", Value());
    EXPECT_EQ(17, field->GetCaretPosition());

    field->SetInputType(InputType::Password);
    // With the focus still at 17 this selects everything, so the empty clipboard below comes from
    // the password type and not from an empty selection.
    field->SetSelectionAnchorPosition(0);
    Press({KeyPress{99, u'c', kControl}});
    EXPECT_EQ("", Tarnix::Utf8Of(TE::GUIUtility::GetSystemCopyBuffer()));

    // A multi-line field keeps them.
    field->SetInputType(InputType::Standard);
    field->SetLineType(LineType::MultiLineNewline);
    EditWithKeys("", 0, 0);
    TE::GUIUtility::SetSystemCopyBuffer(Str("a\nb"));
    Press({KeyPress{118, u'v', kControl}});
    EXPECT_EQ("a\nb", Value());
}

TEST_F(InputFieldEditingTests, ReturnFinishesOrBreaksTheLineAndEscapeRestores)
{
    struct Row
    {
        LineType line;
        bool finishes;
        const char* value;
    };
    const Row kRows[] = {
        {LineType::SingleLine, true, "ab"},
        {LineType::MultiLineSubmit, true, "ab"},
        {LineType::MultiLineNewline, false, "ab\n"},
    };
    for (const Row& row : kRows)
    {
        SCOPED_TRACE(static_cast<int>(row.line));
        field->SetLineType(row.line);
        EditWithKeys("ab", 2, 2);
        // The "c" behind Return tells the outcomes apart: a finished edit leaves it in the queue,
        // a continuing one types it on the new line.
        Press({kReturn, Typed(u'c')});
        EXPECT_EQ(!row.finishes, field->GetIsFocused());
        if (row.finishes)
        {
            EXPECT_EQ(row.value, Value());
            EXPECT_EQ(Strings{"end \"ab\""}, Sent());
            EXPECT_EQ(1u, GetGUIEventManager().GetEventCount()) << "what followed stays queued";
            GetGUIEventManager().Clear();
        }
        else
        {
            EXPECT_EQ("ab\nc", Value());
        }
        system->SetSelection(nullptr);
        Sent();
    }

    // Escape puts back the value from before the edit, with its event, then ends.
    field->SetLineType(LineType::SingleLine);
    EditWithKeys("before", 6, 6);
    // The value runs "befor", "beforX", then back to "before". HandleKey only sets the canceled
    // flag on Escape; the old value returns in DeactivateInputField, which sends the change before
    // the end event.
    Press({kBackspace, Typed(u'X'), kEscape});
    EXPECT_FALSE(field->GetIsFocused());
    EXPECT_TRUE(field->GetWasCanceled());
    EXPECT_EQ("before", Value());
    EXPECT_EQ((Strings{"\"befor\"", "\"beforX\"", "\"before\"", "end \"before\""}), Sent());
}

TEST_F(InputFieldEditingTests, TheKeyboardOpensWithTheFieldsSettingsAndItsTextComesBackValidated)
{
    field->SetContentType(ContentType::IntegerNumber);
    field->SetCharacterLimit(4);
    field->SetText(Str("12"));
    Sent();
    // A tap: activation waits for the next late update.
    UIPointerEventData* tap = Pointer({10.0f, 10.0f});
    field->OnPointerClick(tap);
    EXPECT_FALSE(field->GetIsFocused());
    Step();
    ASSERT_TRUE(field->GetIsFocused());
    EXPECT_EQ(field->GetGameObject(), system->GetSelection());
    EXPECT_EQ(1, keyboard.opens);
    EXPECT_EQ("12", keyboard.text);
    EXPECT_EQ(4, keyboard.keyboardType) << "the number pad";
    EXPECT_EQ(4, keyboard.characterLimit);
    EXPECT_FALSE(keyboard.secure);
    EXPECT_FALSE(keyboard.multiline);
    EXPECT_EQ(2, field->GetSelectionAnchorPosition()) << "the caret at the end, nothing selected";
    EXPECT_EQ(2, field->GetSelectionFocusPosition());

    // Letters vanish from the field and from the keyboard in the same frame; the limit cuts.
    keyboard.text = "12a3-45";
    keyboard.told.clear();
    Step();
    EXPECT_EQ("1234", Value());
    EXPECT_EQ(Strings{"text 1234"}, keyboard.told);
    EXPECT_EQ(4, field->GetCaretPosition());
    EXPECT_EQ(Strings{"\"1234\""}, Sent());
    // The keyboard is unchanged since the last frame: the corrected text that the field wrote
    // there must not count as new typing.
    Step();
    EXPECT_TRUE(Sent().empty()) << "nothing new typed";

    // Done ends the edit with the keyboard's text and one end-edit event.
    keyboard.text = "9";
    // Text and status change in one frame, so the last text must be taken before the edit ends,
    // which gives a change event and then the end.
    keyboard.status = KeyboardStatus::Done;
    Step();
    EXPECT_FALSE(field->GetIsFocused());
    EXPECT_EQ("9", Value());
    EXPECT_EQ((Strings{"\"9\"", "end \"9\""}), Sent());
    EXPECT_EQ(nullptr, field->GetTouchScreenKeyboard());
    Step();
    EXPECT_TRUE(Sent().empty());
}

TEST_F(InputFieldEditingTests, CancelRestoresTheOldTextAndHidingEndsLikeDone)
{
    struct Row
    {
        const char* name;
        KeyboardStatus status;
        const char* value;
        Strings sent;
    };
    // In both rows the status arrives together with a text not seen before, "old!?". It is taken
    // and sent first; then cancel puts "old" back with a change event of its own, while lost focus
    // keeps the new text.
    const Row kRows[] = {
        {"cancel", KeyboardStatus::Canceled, "old", {"\"old!\"", "\"old!?\"", "\"old\"", "end \"old\""}},
        {"lost focus", KeyboardStatus::LostFocus, "old!?", {"\"old!\"", "\"old!?\"", "end \"old!?\""}},
    };
    for (const Row& row : kRows)
    {
        SCOPED_TRACE(row.name);
        field->SetTextWithoutNotify(Str("old"));
        field->ActivateInputField();
        Step();
        ASSERT_TRUE(field->GetIsFocused());
        keyboard.text = "old!";
        Step();
        keyboard.status = row.status;
        keyboard.text = "old!?";
        Step();
        EXPECT_FALSE(field->GetIsFocused());
        EXPECT_EQ(row.value, Value());
        EXPECT_EQ(row.sent, Sent());
        system->SetSelection(nullptr);
    }

    // A submitting multi-line field ends at the keyboard's line feed, keeping what came before.
    field->SetLineType(LineType::MultiLineSubmit);
    field->SetTextWithoutNotify(Str(""));
    field->ActivateInputField();
    Step();
    Sent();
    // The carriage return counts as the line break. The "more" after it is dropped, and the
    // keyboard's text is cut back to "line" as well.
    keyboard.text = "line\rmore";
    Step();
    EXPECT_FALSE(field->GetIsFocused());
    EXPECT_EQ("line", Value());
    EXPECT_EQ("line", keyboard.text);
    // Only the end event is expected here, although the value went from empty to "line".
    EXPECT_EQ(Strings{"end \"line\""}, Sent());
}

TEST_F(InputFieldEditingTests, ABackwardSelectionReachesTheKeyboardAsItsForwardRange)
{
    const struct
    {
        int32_t anchor, focus, start, length;
    } kRows[] = {{2, 5, 2, 3}, {5, 2, 2, 3}, {4, 4, 4, 0}, {7, 0, 0, 7}};
    for (const auto& row : kRows)
    {
        // The range starts at the lower position and its length is the distance, so 5 to 2 gives
        // start 2 and length 3, and a bare caret at 4 gives length 0.
        const TE::IntRange range = InputField::KeyboardSelection(row.anchor, row.focus);
        EXPECT_EQ(row.start, range.start);
        EXPECT_EQ(row.length, range.length);
    }
}

TEST_F(InputFieldEditingTests, WithoutAnInputModuleTheFieldStillActivatesAndEnds)
{
    TE::Object::DestroyImmediate(module);
    ASSERT_FALSE(IsAlive(system->GetActiveModule()));
    field->SetTextWithoutNotify(Str("abc"));
    field->ActivateInputField();
    Step();
    EXPECT_TRUE(field->GetIsFocused());
    EXPECT_EQ(1, keyboard.opens);
    field->DeactivateInputField();
    EXPECT_FALSE(field->GetIsFocused());
    EXPECT_EQ(Strings{"end \"abc\""}, Sent());
    EXPECT_TRUE(ScriptKitTest::Recorded().empty());
}

TEST_F(InputFieldEditingTests, PressesPlaceTheCaretAndDragsSelectScrollingWhileOutside)
{
    // The caret is the field's own here, so pointers may edit. The field spans screen x 0 to 60,
    // its text's local x is the screen's less 30.
    field->SetShouldHideMobileInput(true);
    field->SetTextWithoutNotify(Str("abcdefghijklmnopqrstuvwxyz"));
    UIPointerEventData* press = Pointer({5.0f, 15.0f});
    // This first press selects the field and asks for the edit; it doesn't place the caret, which
    // activation puts at the end.
    field->OnPointerDown(press);
    EXPECT_EQ(field->GetGameObject(), system->GetSelection());
    Step();
    ASSERT_TRUE(field->GetIsFocused());
    const int32_t drawStart = field->m_DrawStart;
    // The drag below walks the focus to drawStart - 3, so there must be that many hidden
    // characters to scroll through.
    ASSERT_GT(drawStart, 4) << "the caret at the end scrolled the value";

    // Pressed again while editing: the caret goes to the boundary nearest the point.
    TE::TextGenerator* generator = Laid();
    // Takes a boundary within the label's shown part and returns its screen x. The same boundary's
    // position in the value is drawStart higher.
    auto cursorX = [&](int32_t i) { return 30.0f + (*generator->GetCharactersList())[i].cursorPosition.x; };
    press->position = {cursorX(2) + 0.5f, 15.0f};
    field->OnPointerDown(press);
    EXPECT_EQ(drawStart + 2, field->GetSelectionAnchorPosition());
    EXPECT_EQ(drawStart + 2, field->GetSelectionFocusPosition());
    EXPECT_TRUE(press->GetUsed());

    // A drag moves the focus; left of the text a loop on real time extends the selection one
    // character each 0.05 s, scrolling the label, until the drag ends.
    field->OnBeginDrag(press);
    press->position = {cursorX(4) + 0.5f, 15.0f};
    field->OnDrag(press);
    EXPECT_EQ(drawStart + 2, field->GetSelectionAnchorPosition());
    EXPECT_EQ(drawStart + 4, field->GetSelectionFocusPosition());
    EXPECT_EQ(nullptr, field->m_DragCoroutine);
    press->position = {-20.0f, 15.0f};
    field->OnDrag(press);
    ASSERT_NE(nullptr, field->m_DragCoroutine);
    const int32_t outside = field->GetSelectionFocusPosition();
    // Counted from the first shown character, not from the old focus at drawStart + 4.
    EXPECT_EQ(drawStart - 1, outside) << "the first step at once";
    Frame(0.06);
    EXPECT_EQ(outside - 1, field->GetSelectionFocusPosition());
    EXPECT_EQ(outside - 1, field->m_DrawStart);
    Frame(0.06);
    EXPECT_EQ(outside - 2, field->GetSelectionFocusPosition());
    field->OnEndDrag(press);
    // Frames after the end let the loop stop, and would show up as further steps if it had not.
    Frame(0.06);
    Frame(0.06);
    EXPECT_EQ(nullptr, field->m_DragCoroutine);
    EXPECT_EQ(outside - 2, field->GetSelectionFocusPosition());
    EXPECT_EQ(drawStart + 2, field->GetSelectionAnchorPosition());
}

TEST_F(InputFieldEditingTests, DisablingWhileEditingEndsTheEditAndDropsTheCaretMesh)
{
    field->SetShouldHideMobileInput(true);
    field->SetTextWithoutNotify(Str("abc"));
    field->ActivateInputField();
    Step();
    // The mesh is built in this phase, so without the call there would be nothing to see dropped.
    field->Rebuild(RebuildPhase::PreRenderLate);
    ASSERT_NE(nullptr, field->m_Mesh);
    field->SetEnabled(false);
    EXPECT_FALSE(field->GetIsFocused());
    EXPECT_EQ(nullptr, field->m_Mesh);
    EXPECT_EQ(Strings{"end \"abc\""}, Sent());
    EXPECT_FALSE(keyboard.visible);
    // Enabled again, the label follows the text's changes as before.
    field->SetEnabled(true);
    field->SetText(Str("xyz"));
    EXPECT_EQ("xyz", Shown());
}

// Each callback destroys the very field that is calling it. The pointer can still be used
// afterwards, so the test asks IsDestroyed() and runs another late update on the destroyed field.
TEST_F(InputFieldEditingTests, AFieldDestroyedInsideItsCallbacksStopsCleanly)
{
    enum class Where
    {
        ValueFromKeyboard,
        EndEdit,
        Validator,
        ValueFromKey,
    };
    for (Where where : {Where::ValueFromKeyboard, Where::EndEdit, Where::Validator, Where::ValueFromKey})
    {
        SCOPED_TRACE(static_cast<int>(where));
        TE::GameObject* object = Track("Doomed", {60.0f, 30.0f});
        auto* doomed = object->AddComponent<InputField>();
        auto* killer = object->AddComponent<CanvasUITest::InputFieldProbe>();
        auto* label = Stretched("Text", object)->AddComponent<Text>();
        label->UseDefaultFont();
        doomed->SetTextComponent(label);
        if (where == Where::EndEdit)
            doomed->GetOnEndEdit()->Subscribe(killer->VanishAction());
        else if (where == Where::Validator)
            doomed->SetOnValidateInput(killer->VanishingValidator());
        else
            doomed->GetOnValueChanged()->Subscribe(killer->VanishAction());
        doomed->ActivateInputField();
        system->Update();
        doomed->LateUpdate();
        ASSERT_TRUE(doomed->GetIsFocused());
        if (where == Where::ValueFromKey)
        {
            doomed->m_KeyboardAllowsInPlaceEditing = true;
            // The change event for "x" destroys the field, so the loop in OnUpdateSelected must
            // stop before it takes "y".
            Queue(Typed(u'x'));
            Queue(Typed(u'y'));
            doomed->OnUpdateSelected(nullptr);
        }
        else
        {
            keyboard.text = "typed";
            if (where == Where::EndEdit)
                keyboard.status = KeyboardStatus::Done;
            doomed->LateUpdate();
        }
        EXPECT_TRUE(doomed->IsDestroyed());
        // One more late update and a frame after the destruction must raise nothing; both logs are
        // checked once, after all the cases.
        doomed->LateUpdate();
        Frame(0.1);
        GetGUIEventManager().Clear();
        system->SetSelection(nullptr);
    }
    EXPECT_TRUE(Errors().empty());
    EXPECT_TRUE(Exceptions().empty());
}
} // namespace
