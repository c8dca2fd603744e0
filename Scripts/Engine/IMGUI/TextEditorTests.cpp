// TrelmEngine.TextEditor over the engine's GUI natives: the index rules, the action table by
// code, word searches, the pasteboard, mouse snapping, scrolling and the key bindings of both
// operating-system families reached through parsed key events.
#include "Scripts/Engine/IMGUI/TextEditor.h"

#include "Modules/IMGUI/IMGUIModule.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Scripts/Engine/IMGUI/Event.h"
#include "Scripts/Engine/IMGUI/GUIContent.h"
#include "Scripts/Engine/IMGUI/GUIStyle.h"
#include "Scripts/Engine/IMGUI/GUIUtility.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TE = TrelmEngine;

namespace
{
// Differs from the ids the focus test passes to SetKeyboardControl (7, 8 and 0), so an editor that
// keeps this id never takes the focus by accident.
constexpr int32_t kFieldID = 99;

// Loads the GUI module for each test and keeps the static binding table unchanged across tests,
// since some of them swap it for a table of a chosen family.
class TextEditorTests : public ExportTest::Fixture
{
protected:
    void SetUp() override
    {
        ExportTest::Fixture::SetUp();
        LoadIMGUIModule();
        // Taken before the test body runs, so TearDown can put back the very table that was there,
        // even when that was null.
        m_KeptActions = TE::TextEditor::s_KeyActions;
    }
    void TearDown() override
    {
        // The table is static and would outlive the test; without this, a later test would run
        // with whichever family was installed last.
        Tarnix::Collector::StoreReference(&TE::TextEditor::s_KeyActions, m_KeptActions);
        ExportTest::Fixture::TearDown();
        UnloadIMGUIModule();
    }

    // Passes the length in code units, so a surrogate pair counts as two and the indices in the
    // tests line up with the editor's.
    static Tarnix::String* Str(const std::u16string& text) { return Tarnix::String::NewUtf16(text.data(), static_cast<int32_t>(text.size())); }
    // Copies the characters out so that expectations compare contents and print them on failure,
    // not object addresses. The argument must not be null.
    static std::u16string Units(Tarnix::String* text) { return std::u16string(text->GetChars(), static_cast<size_t>(text->GetLength())); }

    // Builds a field with the given text, cursor and selection anchor. Indices go through the
    // public setters, so a value outside the text or inside a pair arrives corrected, and the
    // reveal flag may already be set on return.
    static TE::TextEditor* Editor(const std::u16string& text, int32_t cursor, int32_t select)
    {
        TE::TextEditor* editor = TE::TextEditor::New();
        editor->m_ControlID = kFieldID; // not the keyboard control: no focus change on the way
        // The text has to come before the indices: the setters clamp to the current text, and
        // against the initial empty text a cursor of 6 would end up at 0.
        editor->SetText(Str(text));
        editor->SetCursorIndex(cursor);
        editor->SetSelectIndex(select);
        return editor;
    }

    Tarnix::Dictionary<TE::Event*, int32_t>* m_KeptActions = nullptr;
};

// The high half comes first, then the low half. In "a" + kPair + "b" the valid indices are
// therefore 0, 1, 3 and 4, and 2 falls between the halves.
const std::u16string kPair = u"\U0001F600"; // two code units
} // namespace

TEST_F(TextEditorTests, StartsWithTheInitialFields)
{
    TE::TextEditor* editor = TE::TextEditor::New();
    EXPECT_EQ(u"", Units(editor->GetText()));
    // Compares addresses: a new editor points at the one shared empty style and has no copy of its
    // own, so a change made through m_Style would reach other users of that style.
    EXPECT_EQ(TE::GUIStyle::GetEmptyStyle(), editor->m_Style);
    EXPECT_EQ(nullptr, editor->m_ScreenKeyboard);
    EXPECT_EQ(nullptr, editor->m_BackupText);
    EXPECT_FALSE(editor->m_Multiline || editor->m_PasswordField || editor->m_HasFocus || editor->m_RevealCursor || editor->m_DragWholeUnits);
    EXPECT_EQ(0, editor->GetCursorIndex() + editor->GetSelectIndex() + editor->m_ControlID + editor->m_DragAnchor + editor->m_DragSnap);
    EXPECT_EQ(0.0f, editor->m_ScrollOffset.x + editor->m_ScrollOffset.y + editor->GetPosition().width);
}

TEST_F(TextEditorTests, TextAndIndicesStayInsideTheTextAndOffSurrogateHalves)
{
    TE::TextEditor* editor = Editor(u"abcdef", 6, 4);
    // The index setters used by Editor raise this flag, so it is cleared here to show that SetText
    // leaves it alone.
    editor->m_RevealCursor = false;
    // The old indices 6 and 4 both lie beyond the new length of 2, so both land on 2 and the
    // selection disappears.
    editor->SetText(Str(u"ab"));
    EXPECT_EQ(2, editor->GetCursorIndex());
    EXPECT_EQ(2, editor->GetSelectIndex());
    EXPECT_FALSE(editor->m_RevealCursor) << "the text setter writes the fields directly";

    editor->SetText(nullptr);
    EXPECT_EQ(u"", Units(editor->GetText()));
    EXPECT_EQ(0, editor->GetCursorIndex());

    editor->SetText(Str(u"a" + kPair + u"b"));
    editor->SetCursorIndex(2); // the low half
    editor->SetSelectIndex(-5);
    // An index inside a pair moves forward: 2 becomes 3, past the low half, and not back to 1. The
    // negative anchor becomes 0.
    EXPECT_EQ(3, editor->GetCursorIndex());
    EXPECT_EQ(0, editor->GetSelectIndex());
    EXPECT_TRUE(editor->m_RevealCursor);
    editor->SetCursorIndex(99);
    // The length itself is a valid index, the place after the last character: 1 + 2 + 1 units make
    // 4.
    EXPECT_EQ(4, editor->GetCursorIndex());
}

// Runs each move through PerformAction, so the mapping from code to method is covered along with
// the move itself.
TEST_F(TextEditorTests, MovesAndSelectionsByActionCode)
{
    struct Case
    {
        const char* name;
        std::u16string text;
        // The cursor is the end that moves and select is the anchor that stays; a selection may
        // run either way, so cursor 3 with select 1 covers the same text as 1 with 3.
        int32_t cursor, select, code, wantCursor, wantSelect;
    };
    // "hello" fills 0 to 4, the space is 5, "world" fills 6 to 10 and the end is 11. Word right
    // from 0 stops at 5, after the word, while next word start goes on to 6.
    const std::u16string twoWords = u"hello world";
    // The line feeds are at 2 and 5, so the lines start at 0, 3 and 6 and the end is 8. Paragraph
    // next from 0 stops on the line feed at 2, while paragraph previous from 7 stops after the one
    // at 5, on 6.
    const std::u16string lines = u"ab\ncd\nef";
    // A plain move with a selection collapses it to one edge and goes no further: cursor 3 and
    // anchor 1 with left give 1 and 1. Extending by word or paragraph does not jump over the
    // anchor: from cursor 1 with anchor 3 the word would end at 5, but the cursor stops at 3.
    const Case cases[] = {
        {"right at the end stays", u"abc", 3, 3, TE::kCursorRight, 3, 3},
        {"left over a pair", u"a" + kPair, 3, 3, TE::kCursorLeft, 1, 1},
        {"right over a pair", u"a" + kPair + u"b", 1, 1, TE::kCursorRight, 3, 3},
        {"left ends a selection at its start", u"abcd", 3, 1, TE::kCursorLeft, 1, 1},
        {"right ends a selection at its end", u"abcd", 1, 3, TE::kCursorRight, 3, 3},
        {"line start", lines, 4, 4, TE::kCursorLineStart, 3, 3},
        {"line end", lines, 3, 3, TE::kCursorLineEnd, 5, 5},
        {"text start", lines, 4, 5, TE::kCursorTextStart, 0, 0},
        {"text end", lines, 4, 1, TE::kCursorTextEnd, 8, 8},
        {"word right", twoWords, 0, 0, TE::kCursorWordRight, 5, 5},
        {"word left", twoWords, 11, 11, TE::kCursorWordLeft, 6, 6},
        {"word left from inside the first word", twoWords, 3, 3, TE::kCursorWordLeft, 0, 0},
        {"paragraph next", lines, 0, 0, TE::kCursorParagraphNext, 2, 2},
        {"paragraph previous", lines, 7, 7, TE::kCursorParagraphPrevious, 6, 6},
        {"paragraph previous near the start", lines, 1, 1, TE::kCursorParagraphPrevious, 0, 0},
        {"next word start", twoWords, 0, 0, TE::kCursorNextWordStart, 6, 6},
        {"previous word end", twoWords, 11, 11, TE::kCursorPreviousWordEnd, 6, 6},
        {"next word start with a selection acts as right", twoWords, 1, 4, TE::kCursorNextWordStart, 4, 4},
        {"extend left", u"abc", 2, 2, TE::kExtendLeft, 1, 2},
        {"extend right", u"abc", 2, 2, TE::kExtendRight, 3, 2},
        {"extend to text start", u"abc", 2, 1, TE::kExtendTextStart, 0, 1},
        {"extend to text end", u"abc", 0, 1, TE::kExtendTextEnd, 3, 1},
        {"extend word right", twoWords, 0, 0, TE::kExtendWordRight, 5, 0},
        {"extend word left", twoWords, 11, 11, TE::kExtendWordLeft, 6, 11},
        {"extend word right stops at the anchor", twoWords, 1, 3, TE::kExtendWordRight, 3, 3},
        {"extend to next word start", twoWords, 0, 0, TE::kExtendNextWordStart, 6, 0},
        {"extend to previous word end", twoWords, 11, 11, TE::kExtendPreviousWordEnd, 6, 11},
        {"extend paragraph next", lines, 0, 0, TE::kExtendParagraphNext, 2, 0},
        {"extend paragraph next stops at the anchor", lines, 0, 1, TE::kExtendParagraphNext, 1, 1},
        {"extend paragraph previous", lines, 4, 4, TE::kExtendParagraphPrevious, 3, 4},
        {"extend paragraph previous near the start", lines, 1, 2, TE::kExtendParagraphPrevious, 0, 0},
        {"select everything", u"abc", 1, 1, TE::kSelectEverything, 0, 3},
        {"select nothing", u"abc", 0, 3, TE::kSelectNothing, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new editor for each case, because the editor remembers more than text and indices,
        // such as the flag left by a word selection, which alters the next extension.
        TE::TextEditor* editor = Editor(c.text, c.cursor, c.select);
        // False means only that the text is unchanged; it does not tell whether the cursor moved
        // or whether the code has an action.
        EXPECT_FALSE(editor->PerformAction(c.code)) << "a move reports no text change";
        EXPECT_EQ(c.wantCursor, editor->GetCursorIndex());
        EXPECT_EQ(c.wantSelect, editor->GetSelectIndex());
        EXPECT_EQ(c.text, Units(editor->GetText()));
    }
}

TEST_F(TextEditorTests, EditsByActionCode)
{
    struct Case
    {
        const char* name;
        std::u16string text;
        int32_t cursor, select, code;
        bool changed;
        std::u16string wantText;
        // One number serves both indices, since a deletion collapses the selection and the cases
        // that change nothing start without one.
        int32_t wantIndex;
    };
    // Deleting a word forward also takes the blanks up to the next word: from 0, "hello world"
    // loses units 0 to 5 and leaves "world". Deleting to the line start keeps the line feed before
    // it, so at 3 in "ab\ncd" there is nothing to remove and the lines are not joined.
    const Case cases[] = {
        {"backspace at 0 changes nothing", u"abc", 0, 0, TE::kDeleteBackward, false, u"abc", 0},
        {"backspace", u"abc", 2, 2, TE::kDeleteBackward, true, u"ac", 1},
        {"backspace removes a whole pair", u"a" + kPair, 3, 3, TE::kDeleteBackward, true, u"a", 1},
        {"backspace deletes the selection", u"abcd", 3, 1, TE::kDeleteBackward, true, u"ad", 1},
        {"delete at the end changes nothing", u"abc", 3, 3, TE::kDeleteForward, false, u"abc", 3},
        {"delete", u"abc", 0, 0, TE::kDeleteForward, true, u"bc", 0},
        {"delete removes a whole pair", kPair + u"b", 0, 0, TE::kDeleteForward, true, u"b", 0},
        {"word backward", u"hello world", 11, 11, TE::kDeleteWordBackward, true, u"hello ", 6},
        {"word backward at 0", u"hello", 0, 0, TE::kDeleteWordBackward, false, u"hello", 0},
        {"word forward", u"hello world", 0, 0, TE::kDeleteWordForward, true, u"world", 0},
        {"word forward at the end", u"hello", 5, 5, TE::kDeleteWordForward, false, u"hello", 5},
        {"word forward before a no-break space removes nothing", u"a\u00a0b", 1, 1, TE::kDeleteWordForward, false, u"a\u00a0b", 1},
        {"to line start", u"ab\ncd", 5, 5, TE::kDeleteToLineStart, true, u"ab\n", 3},
        {"to line start at a line start", u"ab\ncd", 3, 3, TE::kDeleteToLineStart, false, u"ab\ncd", 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TE::TextEditor* editor = Editor(c.text, c.cursor, c.select);
        EXPECT_EQ(c.changed, editor->PerformAction(c.code));
        EXPECT_EQ(c.wantText, Units(editor->GetText()));
        EXPECT_EQ(c.wantIndex, editor->GetCursorIndex());
        EXPECT_EQ(c.wantIndex, editor->GetSelectIndex());
    }
}

TEST_F(TextEditorTests, ReplaceSelectionAndInsertPutTheCursorAfterTheNewText)
{
    TE::TextEditor* editor = Editor(u"abcd", 1, 3);
    // Units 1 and 2 give way to three new ones, so both indices end at 1 + 3 = 4.
    editor->ReplaceSelection(Str(u"XYZ"));
    EXPECT_EQ(u"aXYZd", Units(editor->GetText()));
    EXPECT_EQ(4, editor->GetCursorIndex());
    EXPECT_EQ(4, editor->GetSelectIndex());
    // With nothing selected the character goes in at the cursor, 4, and pushes both indices to 5.
    editor->Insert(u'!');
    EXPECT_EQ(u"aXYZ!d", Units(editor->GetText()));
    EXPECT_EQ(5, editor->GetCursorIndex());
}

TEST_F(TextEditorTests, WordSearches)
{
    struct Case
    {
        const char* name;
        std::u16string text;
        int32_t from;
        int32_t nextWordStart, previousWordEnd;
    };
    // A forward search leaves the current run and then skips white space: "ab   cd" from 0 passes
    // the word at 2 and the blanks at 5. In "ab+-cd" it stops at 2, because the change from
    // letters to symbols is a boundary by itself. Backwards the blanks go first: from 5 in "ab
    // cd" over them to 2, then over "ab" to 0.
    const Case cases[] = {
        {"a word followed by spaces", u"ab   cd", 0, 5, 0},
        {"a tab", u"ab\tcd", 2, 3, 0},
        {"a line feed", u"ab\ncd", 2, 3, 0},
        {"symbols are their own class", u"ab+-cd", 0, 2, 0},
        {"the apostrophe is letter-like", u"don't go", 0, 6, 0},
        {"at the end", u"ab cd", 5, 5, 3},
        {"from after spaces", u"ab   cd", 5, 7, 0},
        {"letters of other scripts", u"\u00e9t\u00e9 \u4e16\u754c", 0, 4, 0},
        {"a pair is a symbol", u"a" + kPair + u"b", 1, 3, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TE::TextEditor* editor = Editor(c.text, 0, 0);
        EXPECT_EQ(c.nextWordStart, editor->FindNextWordStart(c.from));
        EXPECT_EQ(c.previousWordEnd, editor->FindPreviousWordEnd(c.from));
    }
    TE::TextEditor* editor = Editor(u"ab cd", 0, 0);
    EXPECT_EQ(TE::kCharLetterLike, editor->ClassifyChar(0));
    EXPECT_EQ(TE::kCharWhiteSpace, editor->ClassifyChar(2));
    // Direction 0 gives the index after the run, here 2, the position of the space.
    EXPECT_EQ(2, editor->FindEndOfClassification(0, 0));
    // Direction 1 gives the index of the run's first character: from "d" at 4 back to "c" at 3.
    EXPECT_EQ(3, editor->FindEndOfClassification(4, 1));
    EXPECT_EQ(5, editor->FindEndOfClassification(5, 0)) << "from the end, the last character's run";
    // An empty text has no character to classify, so the search answers 0 where ClassifyChar would
    // raise.
    EXPECT_EQ(0, Editor(u"", 0, 0)->FindEndOfClassification(0, 1));
    // 5 is the length of "ab cd": a valid cursor position, but no character stands there, so
    // classifying it raises.
    EXPECT_NE(nullptr, ScriptingTest::RaisedAs<Tarnix::ArgumentOutOfRangeException>([&] { editor->ClassifyChar(5); }));
}

TEST_F(TextEditorTests, PasteJoinsLinesInASingleLineEditorOnly)
{
    struct Case
    {
        const char* name;
        bool multiline;
        std::u16string pasted;
        bool changed;
        std::u16string wantText;
    };
    // A carriage return with its line feed counts as one break and becomes one space, as does
    // either of them alone; replacing each unit by itself would give two spaces between "one" and
    // "two".
    const Case cases[] = {
        {"two lines into one", false, u"one\r\ntwo\nthree\rfour", true, u"[one two three four]"},
        {"multi-line keeps the breaks", true, u"one\r\ntwo", true, u"[one\r\ntwo]"},
        {"an empty pasteboard pastes nothing", false, u"", false, u"[]"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TE::GUIUtility::SetSystemCopyBuffer(Str(c.pasted));
        // The cursor stands between the brackets, so text put in the wrong place or a lost
        // neighbour shows up in the result.
        TE::TextEditor* editor = Editor(u"[]", 1, 1);
        editor->m_Multiline = c.multiline;
        EXPECT_EQ(c.changed, editor->PerformAction(TE::kPaste));
        EXPECT_EQ(c.wantText, Units(editor->GetText()));
        // The last index before the closing bracket is the end of the pasted text: "[one\r\ntwo]"
        // has 10 units, so the cursor is at 9 = 1 + 8. With an empty pasteboard this gives 1, the
        // unmoved cursor.
        EXPECT_EQ(static_cast<int32_t>(c.wantText.size()) - 1, editor->GetCursorIndex());
    }
}

TEST_F(TextEditorTests, CopyAndCutAreRefusedForPasswordFields)
{
    TE::TextEditor* editor = Editor(u"secret", 0, 0);
    editor->SelectEverything();
    // The expected text is asked from the style and not written out as "secret", because Copy
    // stores what the style renders for the selection. It is taken here, before Cut empties the
    // field.
    Tarnix::String* rendered = editor->m_Style->GetSelectedRenderedText(editor->GetLocalPosition(), editor->m_Content, 6, 0);

    // A marker that no copy here would produce: finding it again proves that the pasteboard was
    // not written, not even with an empty string.
    TE::GUIUtility::SetSystemCopyBuffer(Str(u"kept"));
    editor->m_PasswordField = true;
    editor->Copy();
    EXPECT_EQ(u"kept", Units(TE::GUIUtility::GetSystemCopyBuffer()));
    // When the copy is refused, Cut must not delete either, or the selected text would be lost
    // without having reached the pasteboard.
    EXPECT_FALSE(editor->Cut());
    EXPECT_EQ(u"secret", Units(editor->GetText()));
    EXPECT_EQ(u"kept", Units(TE::GUIUtility::GetSystemCopyBuffer()));

    editor->m_PasswordField = false;
    editor->Copy();
    EXPECT_EQ(Units(rendered), Units(TE::GUIUtility::GetSystemCopyBuffer())) << "the style's rendered selection";
    // Puts the marker back, because the Copy above already stored the rendered text and would hide
    // a Cut that writes nothing.
    TE::GUIUtility::SetSystemCopyBuffer(Str(u"kept"));
    EXPECT_TRUE(editor->PerformAction(TE::kCut));
    EXPECT_EQ(u"", Units(editor->GetText()));
    EXPECT_EQ(Units(rendered), Units(TE::GUIUtility::GetSystemCopyBuffer()));

    TE::GUIUtility::SetSystemCopyBuffer(Str(u"kept"));
    Editor(u"abc", 1, 1)->Copy();
    EXPECT_EQ(u"kept", Units(TE::GUIUtility::GetSystemCopyBuffer())) << "nothing selected, nothing copied";
}

TEST_F(TextEditorTests, SaveBackupKeepsTextAndBothIndices)
{
    TE::TextEditor* editor = Editor(u"abcdef", 4, 2);
    editor->SaveBackup();
    // Removes units 2 and 3 and moves both indices to 2, so the values checked below can only come
    // from the backup fields.
    editor->DeleteSelection();
    EXPECT_EQ(u"abcdef", Units(editor->m_BackupText));
    EXPECT_EQ(4, editor->m_BackupCursor);
    EXPECT_EQ(2, editor->m_BackupSelect);
}

TEST_F(TextEditorTests, WordAndLineSnapping)
{
    TE::TextEditor* editor = Editor(u"hello world", 2, 2);
    // Index 2 lies in "hello", which covers 0 to 5. The cursor goes to the word's end and the
    // anchor to its start.
    editor->SelectCurrentWord();
    EXPECT_EQ(5, editor->GetCursorIndex());
    EXPECT_EQ(0, editor->GetSelectIndex());
    EXPECT_TRUE(editor->m_JustSelectedWord);
    // The flag makes this first extension swap the two ends instead of stepping: the cursor goes
    // from 5 to 0 and the anchor from 0 to 5, where a plain step would have given 4 and 0.
    editor->PerformAction(TE::kExtendLeft);
    EXPECT_EQ(0, editor->GetCursorIndex()) << "after a word selection, extending left starts from the word's start";
    EXPECT_EQ(5, editor->GetSelectIndex());

    TE::TextEditor* lines = Editor(u"ab\ncd\nef", 4, 4);
    // The selected line includes its line feed: "cd" starts at 3, the break is at 5 and the cursor
    // ends after it at 6.
    lines->SelectCurrentParagraph();
    EXPECT_EQ(6, lines->GetCursorIndex());
    EXPECT_EQ(3, lines->GetSelectIndex());

    // A whole-word drag from inside "world" back to the text's first index (the natives place
    // every point at index 0 without a font).
    TE::TextEditor* drag = Editor(u"hello world", 8, 8);
    drag->SetDragWholeUnits(true);
    // Switching whole units on records the current index as the place the drag started from, so
    // the cursor must be set before the switch.
    EXPECT_EQ(8, drag->m_DragAnchor);
    // Snap 0 extends the selection by words, 1 by lines.
    drag->SetDragSnap(0);
    // The target 0 lies before the drag's start at 8, so the cursor takes the start of the word at
    // the target and the anchor moves to the end of the word around 8, which is 11. Both words are
    // then wholly selected.
    drag->SelectToPosition(TE::Vector2{0, 0});
    EXPECT_EQ(0, drag->GetCursorIndex());
    EXPECT_EQ(11, drag->GetSelectIndex());

    TE::TextEditor* lineDrag = Editor(u"ab\ncd\nef", 7, 7);
    lineDrag->SetDragWholeUnits(true);
    lineDrag->SetDragSnap(1);
    lineDrag->SelectToPosition(TE::Vector2{0, 0});
    EXPECT_EQ(0, lineDrag->GetCursorIndex());
    EXPECT_EQ(5, lineDrag->GetSelectIndex());

    TE::TextEditor* plain = Editor(u"hello", 3, 3);
    // Without whole units only the cursor follows the mouse and the anchor stays where it was.
    plain->SelectToPosition(TE::Vector2{0, 0});
    EXPECT_EQ(0, plain->GetCursorIndex());
    EXPECT_EQ(3, plain->GetSelectIndex());
}

TEST_F(TextEditorTests, ScrollOffsetStaysAtZeroForANarrowContent)
{
    TE::TextEditor* editor = Editor(u"ab", 2, 2);
    editor->m_ScrollOffset = TE::Vector2{40, 12};
    editor->m_RevealCursor = true;
    // The rectangle differs from the initial one, so the setter refreshes the scroll offset. The
    // refresh also uses up the request to reveal the cursor, which is why the flag is false
    // afterwards.
    editor->SetPosition(TE::Rect{0, 0, 200, 20});
    EXPECT_EQ(0.0f, editor->m_ScrollOffset.x);
    EXPECT_EQ(0.0f, editor->m_ScrollOffset.y);
    EXPECT_FALSE(editor->m_RevealCursor);

    // An offset that a refresh would set back to 0; that it survives shows that the setter
    // compares the rectangles first.
    editor->m_ScrollOffset = TE::Vector2{40, 0};
    editor->SetPosition(TE::Rect{0, 0, 200, 20});
    EXPECT_EQ(40.0f, editor->m_ScrollOffset.x) << "the same rectangle changes nothing";
}

TEST_F(TextEditorTests, FocusFollowsTheKeyboardControl)
{
    TE::TextEditor* editor = Editor(u"abc", 1, 1);
    // Replaces the id given by Editor, so that this field becomes the one with the focus as soon
    // as the keyboard control is 7.
    editor->m_ControlID = 7;
    TE::GUIUtility::SetKeyboardControl(7);
    editor->DetectFocusChange();
    EXPECT_TRUE(editor->m_HasFocus);
    EXPECT_EQ(0, editor->GetCursorIndex()) << "a single-line field selects everything";
    EXPECT_EQ(3, editor->GetSelectIndex());

    // A visible offset, so that the reset on losing the focus can be told from a value that was 0
    // all along.
    editor->m_ScrollOffset = TE::Vector2{5, 5};
    TE::GUIUtility::SetKeyboardControl(8);
    editor->DetectFocusChange();
    EXPECT_FALSE(editor->m_HasFocus);
    EXPECT_EQ(0.0f, editor->m_ScrollOffset.x);

    TE::TextEditor* area = Editor(u"abc", 2, 1);
    area->m_Multiline = true;
    // Called directly, without a keyboard control change. A multi-line field drops its selection
    // and puts the cursor at the start, where a single-line field selects its text.
    area->OnFocus();
    EXPECT_EQ(0, area->GetCursorIndex());
    EXPECT_EQ(0, area->GetSelectIndex());
    // The keyboard control is static state; left at 8 it would carry over into the next test.
    TE::GUIUtility::SetKeyboardControl(0);
}

TEST_F(TextEditorTests, CodesWithoutAnActionOnlyLog)
{
    TE::TextEditor* editor = Editor(u"abc", 1, 1);
    // 8, 9, 24 and 25 are the gaps in the enum, 46 follows the last code and -1 lies below the
    // first.
    for (const int32_t code : {8, 9, 24, 25, 46, -1})
    {
        // A new capture for each code, so the count of one message belongs to that code alone.
        TestLogCapture log;
        EXPECT_FALSE(editor->PerformAction(code));
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("TextEditor: no action for code " + std::to_string(code), log.Messages()[0]);
        EXPECT_EQ(1, editor->GetCursorIndex());
    }
}

TEST_F(TextEditorTests, EveryBindingOfBothFamiliesReachesItsCode)
{
    struct Binding
    {
        const char* key;
        int32_t code;
    };
    // The codes are plain numbers and not enum names, so renumbering an action fails here. The
    // prefix is part of the key: "left" and "#left" are separate bindings.
    const std::vector<Binding> common = {
        {"left", 0},  {"right", 1},  {"up", 2},      {"down", 3},       {"#left", 18},     {"#right", 19},
        {"#up", 20},  {"#down", 21}, {"delete", 36}, {"backspace", 37}, {"#backspace", 37},
    };
    const std::vector<Binding> familyOne = {
        {"home", 10},    {"end", 11},     {"&left", 12},     {"&right", 13},      {"&up", 15},        {"&down", 14},
        {"%left", 10},   {"%right", 11},  {"%up", 6},        {"%down", 7},        {"#home", 22},      {"#end", 23},
        {"#%left", 26},  {"#%right", 27}, {"#%up", 34},      {"#%down", 35},      {"#&left", 30},     {"#&right", 31},
        {"#&up", 34},    {"#&down", 35},  {"#^a", 26},       {"#^e", 27},         {"#^p", 22},        {"#^n", 23},
        {"%a", 44},      {"%x", 41},      {"%c", 42},        {"%v", 43},          {"^d", 36},         {"^h", 37},
        {"^b", 0},       {"^f", 1},       {"^a", 4},         {"^e", 5},           {"&delete", 39},    {"&backspace", 38},
        {"%backspace", 40},
    };
    const std::vector<Binding> otherFamily = {
        {"home", 10},     {"end", 11},     {"^left", 12},      {"^right", 13},      {"^up", 15},         {"^down", 14},
        {"%left", 17},    {"%right", 16},  {"%up", 15},        {"%down", 14},       {"#^left", 32},      {"#^right", 33},
        {"#^up", 34},     {"#^down", 35},  {"#home", 28},      {"#end", 29},        {"^delete", 39},     {"^backspace", 38},
        {"%backspace", 40}, {"^a", 44},    {"^x", 41},         {"^c", 42},          {"^v", 43},          {"#delete", 41},
        {"^insert", 42},  {"#insert", 43},
    };
    // Guards the lists above: a binding dropped from the table and from its list together would
    // otherwise go unnoticed.
    ASSERT_EQ(37u, familyOne.size());
    ASSERT_EQ(26u, otherFamily.size());
    // 3 stands for any family other than 1; it must give the same table as 0.
    for (const int32_t family : {1, 0, 3})
    {
        SCOPED_TRACE(family);
        const std::vector<Binding>& list = family == 1 ? familyOne : otherFamily;
        Tarnix::Dictionary<TE::Event*, int32_t>* actions = TE::TextEditor::BuildKeyActions(family);
        // Two bindings that share a key would leave fewer entries than the lists have: 11 + 37 =
        // 48 for family 1, 11 + 26 = 37 for the others.
        EXPECT_EQ(static_cast<int32_t>(common.size() + list.size()), actions->Count()) << "no binding replaces another";
        for (const std::vector<Binding>* part : {&common, &list})
        {
            for (const Binding& binding : *part)
            {
                SCOPED_TRACE(binding.key);
                int32_t code = -1;
                // The lookup uses a newly parsed event, so it succeeds only if the table matches
                // events by key and modifiers, not by object.
                EXPECT_TRUE(actions->TryGetValue(TE::Event::ParseKeyEvent(Tarnix::String::New(binding.key)), code));
                EXPECT_EQ(binding.code, code);
            }
        }
    }
}

TEST_F(TextEditorTests, HandleKeyEventRunsTheBoundActionIgnoringCapsLock)
{
    // Installs a fixed family, so the keys below do not depend on the platform the tests run on.
    Tarnix::Collector::StoreReference(&TE::TextEditor::s_KeyActions, TE::TextEditor::BuildKeyActions(0));
    TE::TextEditor* editor = Editor(u"hello world", 11, 11);

    TE::Event* wordLeft = TE::Event::ParseKeyEvent(Tarnix::String::New("^left"));
    // No binding has this extra bit, so a lookup with the modifiers as they stand would miss.
    // HandleKeyEvent leaves it out for the lookup and then puts it back, because the event belongs
    // to the caller.
    const int32_t modifiers = wordLeft->GetModifiers() | TE::kModifierStateBit;
    wordLeft->SetModifiers(modifiers);
    EXPECT_TRUE(editor->HandleKeyEvent(wordLeft));
    EXPECT_EQ(6, editor->GetCursorIndex());
    EXPECT_EQ(modifiers, wordLeft->GetModifiers()) << "the caller's modifiers come back";

    // The cursor is at 6 after the word move, so the space at 5 goes and ten units remain; hence
    // the 10 expected for the anchor below.
    EXPECT_TRUE(editor->HandleKeyEvent(TE::Event::ParseKeyEvent(Tarnix::String::New("backspace"))));
    EXPECT_EQ(u"helloworld", Units(editor->GetText()));
    EXPECT_TRUE(editor->HandleKeyEvent(TE::Event::ParseKeyEvent(Tarnix::String::New("^a"))));
    EXPECT_EQ(0, editor->GetCursorIndex());
    EXPECT_EQ(10, editor->GetSelectIndex());
    EXPECT_FALSE(editor->HandleKeyEvent(TE::Event::ParseKeyEvent(Tarnix::String::New("x")))) << "unbound";
    EXPECT_FALSE(editor->HandleKeyEvent(TE::Event::ParseKeyEvent(Tarnix::String::New("&left")))) << "family 1 only";
    EXPECT_EQ(u"helloworld", Units(editor->GetText()));

    // The table is shared by all editors, so this switches the bindings for the earlier editor as
    // well.
    Tarnix::Collector::StoreReference(&TE::TextEditor::s_KeyActions, TE::TextEditor::BuildKeyActions(1));
    TE::TextEditor* mac = Editor(u"hello world", 11, 11);
    EXPECT_TRUE(mac->HandleKeyEvent(TE::Event::ParseKeyEvent(Tarnix::String::New("&backspace"))));
    EXPECT_EQ(u"hello ", Units(mac->GetText()));

    // Emptied so that InitKeyActions has to build the table itself from the platform's family.
    Tarnix::Collector::StoreReference(&TE::TextEditor::s_KeyActions, static_cast<Tarnix::Dictionary<TE::Event*, int32_t>*>(nullptr));
    TE::TextEditor::InitKeyActions();
    ASSERT_NE(nullptr, TE::TextEditor::s_KeyActions);
    // 11 common bindings and 26 of the other list; family 1 would give 48.
    EXPECT_EQ(37, TE::TextEditor::s_KeyActions->Count()) << "this platform reports family 0";
}

TEST_F(TextEditorTests, DrawCursorOutsideAGUIPassRaisesAndRestoresTheStyleAndTheContent)
{
    // DrawCursor hands the position for the input method's composition to the input manager, so
    // one has to be in its slot before the call.
    InputManager* input = CreateObjectFromCode<InputManager>();
    SetManagerBySlot(ManagerContext::kInputManager, input);
    TE::TextEditor* editor = Editor(u"abc", 1, 1);
    // A style of its own, since DrawCursor changes the style's content offset while it draws and a
    // new editor points at the shared empty style.
    Tarnix::Collector::StoreReference(&editor->m_Style, TE::GUIStyle::New());
    // Written straight to the fields: SetPosition would refresh the scroll offset, and the sums
    // below need known values.
    editor->m_Position = TE::Rect{10, 20, 100, 30};
    editor->m_ScrollOffset = TE::Vector2{3, 4};
    const TE::Vector2 offset = editor->m_Style->GetContentOffset();
    // The exception leaves in the middle of drawing, after the other text and the shifted offset
    // have been put in place, so the checks below show that both are undone on that path too.
    EXPECT_NE(nullptr, ScriptingTest::RaisedAs<Tarnix::ArgumentException>([&] { editor->DrawCursor(Str(u"other")); }));
    EXPECT_EQ(u"abc", Units(editor->GetText()));
    EXPECT_EQ(offset.x, editor->m_Style->GetContentOffset().x);
    EXPECT_EQ(offset.y, editor->m_Style->GetContentOffset().y);
    const float* composition = input->GetCompositionCursorPos();
    // The cursor's pixel plus the field's origin minus the scroll offset: 10 - 3 adds 7 across,
    // and 20 - 4 plus one line height goes down, which puts the composition below the cursor's
    // line. It is written before the exception is raised.
    EXPECT_EQ(editor->m_CursorPixel.x + 10 - 3, composition[0]);
    EXPECT_EQ(editor->m_CursorPixel.y + 20 + editor->m_Style->GetLineHeight() - 4, composition[1]);
    // The slot is cleared before the manager is destroyed, so it never refers to a dead object.
    SetManagerBySlot(ManagerContext::kInputManager, nullptr);
    Object::DestroyObject(input);
}
