/*
 * Edits the text of a GUI field: it keeps the content, a cursor index and a select index, and
 * turns keys, mouse positions and clipboard text into changes of these three. A key event is
 * looked up in a shared table of bindings, and the code found there picks the action to run.
 * Indices count UTF-16 units and pass through setters that keep them inside the text and off the
 * middle of a surrogate pair. Actions ask for the cursor to be revealed; the scroll update answers
 * that request, and drawing uses the resulting offset.
 */
#include "Scripts/Engine/IMGUI/TextEditor.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Input.h"
#include "Scripts/Engine/Core/RectOffset.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SystemInfo.h"
#include "Scripts/Engine/Core/TouchScreenKeyboard.h"
#include "Scripts/Engine/IMGUI/Event.h"
#include "Scripts/Engine/IMGUI/GUIContent.h"
#include "Scripts/Engine/IMGUI/GUIStyle.h"
#include "Scripts/Engine/IMGUI/GUIUtility.h"
#include "Scripts/Engine/IMGUI/IMGUIChecks.h"
#include "Scripts/Engine/IMGUI/IMGUINames.h"

#include <algorithm>
#include <locale.h>
#include <new>
#include <string>
#include <wctype.h>

namespace TrelmEngine
{
namespace TextEditorUnits
{
// The mask keeps the top six bits, which tell the halves of a pair apart: 0xDC00 to 0xDFFF is a
// second half, 0xD800 to 0xDBFF a first half.
bool IsLowSurrogate(char16_t unit) { return (unit & 0xFC00) == 0xDC00; }
bool IsHighSurrogate(char16_t unit) { return (unit & 0xFC00) == 0xD800; }

// The class library's white space: the space separators, 9 to 13, 0x85.
bool IsWhiteSpace(char16_t c)
{
    return c == u' ' || (c >= 9 && c <= 13) || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Letters and digits by the C library's Unicode tables (the built-in UTF-8 locale, the same on
// every run, unlike the process locale).
bool IsLetterOrDigit(char32_t codePoint)
{
    // ASCII is answered without the locale, so plain letters and digits are still recognised if
    // the locale can't be created.
    if (codePoint < 0x80)
        return (codePoint >= u'a' && codePoint <= u'z') || (codePoint >= u'A' && codePoint <= u'Z') || (codePoint >= u'0' && codePoint <= u'9');
    // Created on the first call that gets this far and kept for the life of the process; a
    // function-local static is initialised once even when threads race for it.
    static const locale_t s_Utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    // Without the locale, letters beyond ASCII classify as symbols, which changes where words end
    // but raises nothing.
    if (s_Utf8 == static_cast<locale_t>(0))
        return false;
    return iswalnum_l(static_cast<wint_t>(codePoint), s_Utf8) != 0;
}

// The key texts (the key parser's syntax) of the bindings, in the order of their codes.
struct Binding
{
    // Parsed into an event when the table is built; the code beside it is one of the cases of
    // PerformAction.
    const char* key;
    int32_t code;
};
// Added for all families before the family's own table. The "#" forms move the cursor and leave
// the select index as the anchor, except "#backspace", which deletes just as the plain key does.
const Binding kCommonBindings[] = {
    {IMGUINames::kKeyLeft, kCursorLeft},
    {IMGUINames::kKeyRight, kCursorRight},
    {IMGUINames::kKeyUp, kCursorUp},
    {IMGUINames::kKeyDown, kCursorDown},
    {"#left", kExtendLeft},
    {"#right", kExtendRight},
    {"#up", kExtendUp},
    {"#down", kExtendDown},
    {IMGUINames::kKeyDelete, kDeleteForward},
    {IMGUINames::kKeyBackspace, kDeleteBackward},
    {"#backspace", kDeleteBackward},
};
// Family 1: option moves by words and paragraphs, command by lines and the whole text, and the
// control-key line editing.
const Binding kFamilyOneBindings[] = {
    {"home", kCursorVisualLineStart},
    {"end", kCursorVisualLineEnd},
    {"&left", kCursorWordLeft},
    {"&right", kCursorWordRight},
    {"&up", kCursorParagraphPrevious},
    {"&down", kCursorParagraphNext},
    {"%left", kCursorVisualLineStart},
    {"%right", kCursorVisualLineEnd},
    {"%up", kCursorTextStart},
    {"%down", kCursorTextEnd},
    {"#home", kExtendTextStart},
    {"#end", kExtendTextEnd},
    {"#%left", kGrowToVisualLineStart},
    {"#%right", kGrowToVisualLineEnd},
    {"#%up", kExtendParagraphPrevious},
    {"#%down", kExtendParagraphNext},
    {"#&left", kExtendWordLeft},
    {"#&right", kExtendWordRight},
    {"#&up", kExtendParagraphPrevious},
    {"#&down", kExtendParagraphNext},
    {"#^a", kGrowToVisualLineStart},
    {"#^e", kGrowToVisualLineEnd},
    {"#^p", kExtendTextStart},
    {"#^n", kExtendTextEnd},
    {"%a", kSelectEverything},
    {"%x", kCut},
    {"%c", kCopy},
    {"%v", kPaste},
    {"^d", kDeleteForward},
    {"^h", kDeleteBackward},
    {"^b", kCursorLeft},
    {"^f", kCursorRight},
    {"^a", kCursorLineStart},
    {"^e", kCursorLineEnd},
    {"&delete", kDeleteWordForward},
    {"&backspace", kDeleteWordBackward},
    {"%backspace", kDeleteToLineStart},
};
// Every other family: control moves by words and paragraphs, command to word ends, the
// insert-key clipboard forms.
const Binding kOtherFamilyBindings[] = {
    {"home", kCursorVisualLineStart},
    {"end", kCursorVisualLineEnd},
    {"^left", kCursorWordLeft},
    {"^right", kCursorWordRight},
    {"^up", kCursorParagraphPrevious},
    {"^down", kCursorParagraphNext},
    {"%left", kCursorPreviousWordEnd},
    {"%right", kCursorNextWordStart},
    {"%up", kCursorParagraphPrevious},
    {"%down", kCursorParagraphNext},
    {"#^left", kExtendPreviousWordEnd},
    {"#^right", kExtendNextWordStart},
    {"#^up", kExtendParagraphPrevious},
    {"#^down", kExtendParagraphNext},
    {"#home", kExtendVisualLineStart},
    {"#end", kExtendVisualLineEnd},
    {"^delete", kDeleteWordForward},
    {"^backspace", kDeleteWordBackward},
    {"%backspace", kDeleteToLineStart},
    {"^a", kSelectEverything},
    {"^x", kCut},
    {"^c", kCopy},
    {"^v", kPaste},
    {"#delete", kCut},
    {"^insert", kCopy},
    {"#insert", kPaste},
};

// N is deduced from the array, so a binding can be added to a table without a count to update.
template<size_t N>
void MapKeys(Tarnix::Dictionary<Event*, int32_t>* actions, const Binding (&bindings)[N])
{
    for (const Binding& binding : bindings)
        actions->Set(Event::ParseKeyEvent(Tarnix::String::New(binding.key)), binding.code);
}

// Copies by length and not up to a terminator, so a zero unit inside the text survives. A null
// string gives an empty copy.
std::u16string Units(Tarnix::String* text)
{
    return text != nullptr ? std::u16string(text->GetChars(), static_cast<size_t>(text->GetLength())) : std::u16string();
}

Tarnix::String* StringOf(const std::u16string& units)
{
    return Tarnix::String::NewUtf16(units.data(), static_cast<int32_t>(units.size()));
}
} // namespace TextEditorUnits

using namespace TextEditorUnits;

// Style() and Content() raise on null, so both references are filled before any other method runs.
// They are written through the collector's store, as are the other collected references set in
// this class's methods.
void TextEditor::Ctor()
{
    Tarnix::Collector::StoreReference(&m_Style, GUIStyle::GetEmptyStyle());
    Tarnix::Collector::StoreReference(&m_Content, GUIContent::New());
}

TextEditor* TextEditor::New()
{
    // NewObject reports failure as null, which becomes bad_alloc here, before the constructor
    // could touch the object.
    auto* editor = static_cast<TextEditor*>(StaticClass()->NewObject());
    if (editor == nullptr)
        throw std::bad_alloc();
    editor->Ctor();
    return editor;
}

GUIStyle* TextEditor::Style() { return NotNull(m_Style); }
GUIContent* TextEditor::Content() { return NotNull(m_Content); }

// A content without a string counts as length 0, so loops bounded by Length() don't reach At() in
// that case.
int32_t TextEditor::Length()
{
    Tarnix::String* text = Content()->GetText();
    return text != nullptr ? text->GetLength() : 0;
}

// Has no check of its own: the caller must make sure that 0 <= index < Length(), which also rules
// out a null string.
char16_t TextEditor::At(int32_t index) { return Content()->GetText()->GetChars()[index]; }

Tarnix::String* TextEditor::GetText() { return Content()->GetText(); }

// The new text goes in first, because both indices are then corrected against it: with the cursor
// at 5 in "hello", setting "hi" moves it to 2. The fields are written directly, so no change hook
// runs and no reveal is requested.
void TextEditor::SetText(Tarnix::String* value)
{
    Content()->SetText(value != nullptr ? value : Tarnix::String::Empty());
    m_CursorIndex = EnsureValidCodePointIndex(m_CursorIndex);
    m_SelectIndex = EnsureValidCodePointIndex(m_SelectIndex);
}

void TextEditor::SetCursorIndex(int32_t value)
{
    // The comparison is with the corrected value, not the one passed in. With the cursor at the
    // end of a 5-unit text, asking for 9 gives 5 again, so neither the reveal nor the hook
    // follows.
    const int32_t old = m_CursorIndex;
    m_CursorIndex = EnsureValidCodePointIndex(value);
    if (m_CursorIndex != old)
    {
        m_RevealCursor = true;
        OnCursorIndexChange();
    }
}

void TextEditor::SetSelectIndex(int32_t value)
{
    // Unlike the cursor, a moved select index doesn't ask for a reveal; scrolling follows the
    // cursor alone.
    const int32_t old = m_SelectIndex;
    m_SelectIndex = EnsureValidCodePointIndex(value);
    if (m_SelectIndex != old)
        OnSelectIndexChange();
}

void TextEditor::SetPosition(Rect value)
{
    // An unchanged rectangle returns before the scroll update, so a pending reveal request also
    // stays pending.
    if (value.x == m_Position.x && value.y == m_Position.y && value.width == m_Position.width && value.height == m_Position.height)
        return;
    m_Position = value;
    UpdateScrollOffset();
}

void TextEditor::SetDragWholeUnits(bool value)
{
    // The anchor is taken from the cursor at the moment of this call, whichever value is passed,
    // so the cursor has to be placed before it. SelectToPosition measures whole-unit drags from
    // this anchor.
    m_DragWholeUnits = value;
    m_DragAnchor = m_CursorIndex;
}

void TextEditor::OnDetectFocusChange()
{
    // At most one branch runs: after the first, the keyboard control still belongs to another id,
    // so the second test fails.
    const int32_t keyboardControl = GUIUtility::GetKeyboardControl();
    if (m_HasFocus && keyboardControl != m_ControlID)
        OnLostFocus();
    if (!m_HasFocus && keyboardControl == m_ControlID)
        OnFocus();
}

void TextEditor::OnFocus()
{
    // A multi-line field starts with the cursor at the top and nothing selected. A single-line one
    // selects its whole text, so that typing replaces it.
    if (m_Multiline)
    {
        SetSelectIndex(0);
        SetCursorIndex(0);
    }
    else
        SelectEverything();
    m_HasFocus = true;
}

void TextEditor::OnLostFocus()
{
    // The scroll goes back to the origin, so a field without focus shows the beginning of its
    // text.
    m_HasFocus = false;
    m_ScrollOffset = Vector2{0, 0};
}

// --- editing ---

void TextEditor::ReplaceRange(int32_t start, int32_t end, const char16_t* units, int32_t count)
{
    // Edits a copy and stores it as a new string; on "abcd", start 1, end 3 and count 0 give "ad".
    // The indices aren't touched, so the caller moves them. It needs 0 <= start <= end with start
    // inside the text: a larger start makes replace throw, and an end below start would wrap to a
    // huge count and erase the rest of the text.
    std::u16string text = Units(Content()->GetText());
    text.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), units, static_cast<size_t>(count));
    Content()->SetText(StringOf(text));
}

bool TextEditor::DeleteSelection()
{
    // The selection can run either way, so the ends are sorted first. In "hello world" with cursor
    // 11 and select 5, units 5 to 11 go and both indices land on 5. False means that there was
    // nothing to remove.
    if (!GetHasSelection())
        return false;
    const int32_t low = std::min(m_CursorIndex, m_SelectIndex);
    const int32_t high = std::max(m_CursorIndex, m_SelectIndex);
    ReplaceRange(low, high, nullptr, 0);
    SetBoth(low);
    return true;
}

void TextEditor::ReplaceSelection(Tarnix::String* replacement)
{
    DeleteSelection();
    const int32_t count = NotNull(replacement)->GetLength();
    // Read after the delete, when the cursor marks the spot where the selection began. With 1 to 3
    // selected in "abcd", "XYZ" is put in at 1, giving "aXYZd" and both indices at 4.
    const int32_t at = m_CursorIndex;
    ReplaceRange(at, at, replacement->GetChars(), count);
    SetCursorIndex(at + count);
    // Takes the cursor as the setter corrected it, not at + count, so that the two can't differ.
    SetSelectIndex(m_CursorIndex);
}

// Takes one UTF-16 unit, so a character stored as a surrogate pair needs two calls, first half
// first.
void TextEditor::Insert(char16_t character) { ReplaceSelection(Tarnix::String::NewUtf16(&character, 1)); }

bool TextEditor::DeleteForward()
{
    if (GetHasSelection())
        return DeleteSelection();
    if (m_CursorIndex >= Length())
        return false;
    // The removed text lies after the cursor, so neither index has to move. A surrogate pair goes
    // as a whole because the end comes from NextCodePointIndex.
    ReplaceRange(m_CursorIndex, NextCodePointIndex(m_CursorIndex), nullptr, 0);
    return true;
}

bool TextEditor::DeleteBackward()
{
    if (GetHasSelection())
        return DeleteSelection();
    if (m_CursorIndex <= 0)
        return false;
    // Found before the text changes. With a surrogate pair at 3 and 4 and the cursor at 5 this
    // gives 3, so both halves are removed together.
    const int32_t p = PreviousCodePointIndex(m_CursorIndex);
    ReplaceRange(p, m_CursorIndex, nullptr, 0);
    SetBoth(p);
    return true;
}

bool TextEditor::DeleteWordBackward()
{
    if (GetHasSelection())
        return DeleteSelection();
    // In "foo bar" with the cursor at 7 this is 4, leaving "foo "; a second call takes the space
    // and the word before it. It equals the cursor at the start of the text, where there is
    // nothing to delete.
    const int32_t p = FindPreviousWordEnd(m_CursorIndex);
    if (p == m_CursorIndex)
        return false;
    ReplaceRange(p, m_CursorIndex, nullptr, 0);
    SetBoth(p);
    return true;
}

bool TextEditor::DeleteWordForward()
{
    if (GetHasSelection())
        return DeleteSelection();
    // From white space other than a space, tab or line feed the next word start is the cursor
    // itself: nothing is removed, so nothing is reported changed.
    const int32_t p = FindNextWordStart(m_CursorIndex);
    if (m_CursorIndex >= Length() || p == m_CursorIndex)
        return false;
    ReplaceRange(m_CursorIndex, p, nullptr, 0);
    return true;
}

bool TextEditor::DeleteToLineStart()
{
    if (GetHasSelection())
        return DeleteSelection();
    int32_t p = m_CursorIndex;
    // Stops just after a line feed, so the break itself stays: in "ab\ncd" with the cursor at 5 it
    // stops at 3. At the start of a line nothing is deleted.
    while (p > 0 && At(p - 1) != u'\n')
        --p;
    if (p == m_CursorIndex)
        return false;
    ReplaceRange(p, m_CursorIndex, nullptr, 0);
    SetBoth(p);
    return true;
}

bool TextEditor::Cut()
{
    // A password is neither copied nor removed by a cut.
    if (m_PasswordField)
        return false;
    // The copy has to come first, since the delete removes the selected text and collapses the
    // indices.
    Copy();
    return DeleteSelection();
}

void TextEditor::Copy()
{
    // With no selection the clipboard keeps what it had.
    if (!GetHasSelection() || m_PasswordField)
        return;
    // The style supplies the text as rendered, rather than a plain slice of the stored units.
    GUIUtility::SetSystemCopyBuffer(Style()->GetSelectedRenderedText(GetLocalPosition(), Content(), m_SelectIndex, m_CursorIndex));
}

bool TextEditor::Paste()
{
    Tarnix::String* pasted = GUIUtility::GetSystemCopyBuffer();
    if (Tarnix::IsNullOrEmpty(pasted))
        return false;
    // A single-line field turns line breaks into spaces, so "a\r\nb\rc" is pasted as "a b c". A
    // multi-line field takes the text unchanged.
    if (!m_Multiline)
    {
        std::u16string text = Units(pasted);
        std::u16string joined;
        joined.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i)
        {
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                continue; // "\r\n" is one break
            joined += text[i] == u'\n' || text[i] == u'\r' ? u' ' : text[i];
        }
        pasted = StringOf(joined);
    }
    ReplaceSelection(pasted);
    return true;
}

void TextEditor::SaveBackup()
{
    // Keeping the reference is enough: an edit stores a new string in the content and leaves this
    // one as it was.
    Tarnix::Collector::StoreReference(&m_BackupText, GetText());
    m_BackupCursor = m_CursorIndex;
    m_BackupSelect = m_SelectIndex;
}

// --- indices, words and lines ---

int32_t TextEditor::ClassifyChar(int32_t index)
{
    // The text length is itself a valid cursor position but has no character, so it raises as
    // well. Callers therefore test p < length first or step back from the end.
    if (index < 0 || index >= Length())
        Tarnix::RaiseArgumentOutOfRange("index");
    const char16_t unit = At(index);
    if (IsWhiteSpace(unit))
        return kCharWhiteSpace;
    char32_t codePoint = unit;
    // Joins the two halves into one code point: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 =
    // 0x1F600. The second half is read only after checking that it lies inside the text.
    if (IsHighSurrogate(unit) && index + 1 < Length() && IsLowSurrogate(At(index + 1)))
        codePoint = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (At(index + 1) - 0xDC00);
    else if (IsHighSurrogate(unit) || IsLowSurrogate(unit))
        return kCharSymbol; // half a pair is no letter
    // The apostrophe counts with the letters, which keeps "don't" one word for the searches below.
    if (codePoint == u'\'' || IsLetterOrDigit(codePoint))
        return kCharLetterLike;
    return kCharSymbol;
}

// The upper bound is the length, not the last unit, because the cursor may stand after the last
// character.
int32_t TextEditor::ClampTextIndex(int32_t index) { return std::clamp(index, 0, Length()); }

bool TextEditor::IsValidCodePointIndex(int32_t index)
{
    const int32_t length = Length();
    if (index < 0 || index > length)
        return false;
    // Accepted before the surrogate test, since At(length) would read past the text.
    if (index == 0 || index == length)
        return true;
    return !IsLowSurrogate(At(index));
}

int32_t TextEditor::EnsureValidCodePointIndex(int32_t index)
{
    index = ClampTextIndex(index);
    // A position inside a pair moves forward past it: with a pair at 3 and 4, index 4 becomes 5.
    return IsValidCodePointIndex(index) ? index : NextCodePointIndex(index);
}

int32_t TextEditor::NextCodePointIndex(int32_t index)
{
    // Steps over one unit and then over any second halves that follow, so a pair counts as one
    // step. At the end of the text the index stays where it is.
    const int32_t length = Length();
    if (index < length)
        ++index;
    while (index < length && IsLowSurrogate(At(index)))
        ++index;
    return index;
}

int32_t TextEditor::PreviousCodePointIndex(int32_t index)
{
    // The mirror of NextCodePointIndex: from 5, with a pair at 3 and 4, it first reaches 4 and
    // then 3. Index 0 stays 0.
    if (index > 0)
        --index;
    while (index > 0 && IsLowSurrogate(At(index)))
        --index;
    return index;
}

int32_t TextEditor::IndexOfEndOfLine(int32_t index)
{
    // Gives the position of the line feed itself, not the one after it, or the length when none
    // follows.
    const int32_t length = Length();
    for (int32_t i = std::max(index, 0); i < length; ++i)
    {
        if (At(i) == u'\n')
            return i;
    }
    return length;
}

int32_t TextEditor::LastLineFeedAtOrBefore(int32_t index)
{
    // An index past the end starts at the last unit, and an empty text skips the loop. The -1 for
    // "none found" is chosen so that adding 1 gives the start of the line in either case.
    for (int32_t i = std::min(index, Length() - 1); i >= 0; --i)
    {
        if (At(i) == u'\n')
            return i;
    }
    return -1;
}

int32_t TextEditor::FindNextWordStart(int32_t p)
{
    // Skips the run of like characters at p, then the white space after it if that begins with a
    // space: "foo bar" goes from 0 to 3 and on to 4. In "a\nb" it stops on the line feed at 1,
    // since only a space starts the second skip.
    const int32_t length = Length();
    p = ClampTextIndex(p);
    if (p == length)
        return p;
    const int32_t c = ClassifyChar(p);
    if (c == kCharWhiteSpace)
    {
        // A tab or line feed is a step of its own, so indents and line breaks are crossed one by
        // one.
        if (At(p) == u'\t' || At(p) == u'\n')
            return NextCodePointIndex(p);
    }
    else
    {
        while (p < length && ClassifyChar(p) == c)
            p = NextCodePointIndex(p);
    }
    // The run may have reached the end, where At(p) below has nothing to read.
    if (p == length)
        return length;
    if (At(p) == u' ')
    {
        while (p < length && ClassifyChar(p) == kCharWhiteSpace)
            p = NextCodePointIndex(p);
    }
    return p;
}

int32_t TextEditor::FindPreviousWordEnd(int32_t p)
{
    p = ClampTextIndex(p);
    if (p == 0)
        return 0;
    // Starts from the character before p, because p itself lies after the text being searched.
    p = PreviousCodePointIndex(p);
    // Spaces alone are skipped here. On a tab or line feed the search ends at once, so from 2 in
    // "a\n" the result is 1 and the word before the break is left alone.
    while (p > 0 && At(p) == u' ')
        p = PreviousCodePointIndex(p);
    const int32_t c = ClassifyChar(p);
    if (c != kCharWhiteSpace)
    {
        while (p > 0 && ClassifyChar(PreviousCodePointIndex(p)) == c)
            p = PreviousCodePointIndex(p);
    }
    return p;
}

int32_t TextEditor::FindNextSeparator(int32_t p)
{
    // Passes whatever isn't a letter first and then the word: in "foo, bar" 0 leads to 3, and 3
    // leads to 8.
    const int32_t length = Length();
    p = ClampTextIndex(p);
    while (p < length && ClassifyChar(p) != kCharLetterLike)
        p = NextCodePointIndex(p);
    while (p < length && ClassifyChar(p) == kCharLetterLike)
        p = NextCodePointIndex(p);
    return p;
}

int32_t TextEditor::FindPreviousSeparator(int32_t p)
{
    // The return for 0 also covers the empty text, where ClassifyChar below would raise.
    p = ClampTextIndex(p);
    if (p == 0)
        return 0;
    p = PreviousCodePointIndex(p);
    while (p > 0 && ClassifyChar(p) != kCharLetterLike)
        p = PreviousCodePointIndex(p);
    while (p > 0 && ClassifyChar(p) == kCharLetterLike)
        p = PreviousCodePointIndex(p);
    // The loop stops either on the separator before the word or on index 0 with the word still
    // running. In "foo, bar" from 8 it stops on the space at 4 and answers 5; from 5 it reaches 0,
    // a letter, and answers 0.
    return ClassifyChar(p) != kCharLetterLike ? NextCodePointIndex(p) : p;
}

int32_t TextEditor::FindEndOfClassification(int32_t p, int32_t direction)
{
    // Direction 0 searches forward, any other value backward, for the end of the run of like
    // characters at p. In "foo bar", 5 gives 7 forward and 4 backward.
    const int32_t length = Length();
    if (length == 0)
        return 0;
    p = ClampTextIndex(p);
    // The end of the text has no character to classify, so the last one stands in for it.
    if (p == length)
        p = PreviousCodePointIndex(p);
    const int32_t c = ClassifyChar(p);
    if (direction == 0)
    {
        do
        {
            p = NextCodePointIndex(p);
            if (p == length)
                return length;
        } while (ClassifyChar(p) == c);
        return p;
    }
    do
    {
        p = PreviousCodePointIndex(p);
        // Index 0 has nothing before it to stop on, so it's decided here whether the first
        // character still belongs to the run.
        if (p == 0)
            return ClassifyChar(0) == c ? 0 : NextCodePointIndex(0);
    } while (ClassifyChar(p) == c);
    return NextCodePointIndex(p);
}

// PixelOf and IndexAt use the same rectangle, style and content, so a pixel from one can be
// shifted and handed to the other.
Vector2 TextEditor::PixelOf(int32_t index) { return Style()->GetCursorPixelPosition(GetLocalPosition(), Content(), index); }

int32_t TextEditor::IndexAt(Vector2 pixel) { return Style()->GetCursorStringIndex(GetLocalPosition(), Content(), pixel); }

int32_t TextEditor::GetVisualLineStart(int32_t index)
{
    // Keeps the height of the index and goes to the left edge, so a wrapped row has its own start
    // even where the text has no line feed.
    const Vector2 pixel = PixelOf(index);
    return IndexAt(Vector2{0, pixel.y});
}

int32_t TextEditor::GetVisualLineEnd(int32_t index)
{
    // Aims far to the right on the same row, beyond where its text is expected to end, and lets
    // the style pick the nearest index.
    const Vector2 pixel = PixelOf(index);
    return IndexAt(Vector2{pixel.x + 5000, pixel.y});
}

// --- the actions ---

void TextEditor::SetBoth(int32_t index)
{
    SetCursorIndex(index);
    SetSelectIndex(index);
}

void TextEditor::SwapIndices()
{
    // The cursor is saved first because its setter overwrites it before the select index is set.
    const int32_t cursor = m_CursorIndex;
    SetCursorIndex(m_SelectIndex);
    SetSelectIndex(cursor);
}

void TextEditor::MeasurePixels()
{
    m_CursorPixel = PixelOf(m_CursorIndex);
    m_SelectPixel = PixelOf(m_SelectIndex);
}

void TextEditor::MoveVertically(float step, bool extend)
{
    // The cursor's pixel is measured afresh, since the step is relative to where the cursor stands
    // now. A step of -1 aims just above the cursor's position, and the line height plus 5 aims
    // into the row below. With extend set, the select index stays as the anchor.
    MeasurePixels();
    m_CursorPixel.y += step;
    const int32_t index = IndexAt(m_CursorPixel);
    if (!extend)
        SetSelectIndex(index);
    SetCursorIndex(index);
}

void TextEditor::CursorLeft()
{
    // With a selection, the key collapses it to its lower end and moves no further: cursor 7 and
    // select 3 both become 3. Without one, the cursor steps back one code point.
    if (!GetHasSelection())
    {
        SetCursorIndex(PreviousCodePointIndex(m_SelectIndex));
        SetSelectIndex(m_CursorIndex);
    }
    else if (m_CursorIndex > m_SelectIndex)
        SetCursorIndex(m_SelectIndex);
    else
        SetSelectIndex(m_CursorIndex);
}

void TextEditor::CursorRight()
{
    if (!GetHasSelection())
    {
        SetCursorIndex(NextCodePointIndex(m_SelectIndex));
        // A focus change noticed here can reset both indices; the next line then collapses the
        // selection onto whatever cursor is left.
        OnDetectFocusChange();
        SetSelectIndex(m_CursorIndex);
    }
    else if (m_CursorIndex < m_SelectIndex)
        SetCursorIndex(m_SelectIndex);
    else
        SetSelectIndex(m_CursorIndex);
}

void TextEditor::CursorUp()
{
    // A selection first collapses to its higher end, so with 3 to 8 selected the move up starts at
    // 8. CursorDown collapses to the lower end and starts at 3.
    if (m_SelectIndex < m_CursorIndex)
        SetSelectIndex(m_CursorIndex);
    else
        SetCursorIndex(m_SelectIndex);
    MoveVertically(-1, false);
}

void TextEditor::CursorDown()
{
    if (m_CursorIndex < m_SelectIndex)
        SetSelectIndex(m_CursorIndex);
    else
        SetCursorIndex(m_SelectIndex);
    MoveVertically(Style()->GetLineHeight() + 5, false);
}

void TextEditor::CursorLineStart()
{
    // Works on lines split by line feeds, not on wrapped rows as CursorVisualLineStart does. It
    // starts from the lower end of a selection, CursorLineEnd from the higher one.
    int32_t p = std::min(m_CursorIndex, m_SelectIndex);
    while (p > 0 && At(p - 1) != u'\n')
        --p;
    SetBoth(p);
}

void TextEditor::CursorLineEnd()
{
    int32_t p = std::max(m_CursorIndex, m_SelectIndex);
    const int32_t length = Length();
    while (p < length && At(p) != u'\n')
        ++p;
    SetBoth(p);
}

void TextEditor::CursorTextStart() { SetBoth(0); }
void TextEditor::CursorTextEnd() { SetBoth(Length()); }

void TextEditor::CursorVisualLineStart()
{
    const int32_t p = GetVisualLineStart(std::min(m_CursorIndex, m_SelectIndex));
    SetSelectIndex(p);
    SetCursorIndex(p);
}

void TextEditor::CursorVisualLineEnd()
{
    const int32_t p = GetVisualLineEnd(std::max(m_CursorIndex, m_SelectIndex));
    SetSelectIndex(p);
    SetCursorIndex(p);
}

void TextEditor::CursorWordLeft()
{
    // Drops to the lower end of the selection before searching, so the word found lies before the
    // whole selection.
    SetCursorIndex(std::min(m_CursorIndex, m_SelectIndex));
    SetCursorIndex(FindPreviousSeparator(m_CursorIndex));
    SetSelectIndex(m_CursorIndex);
}

void TextEditor::CursorWordRight()
{
    // Starts from the higher end, so the search runs past the whole selection.
    SetCursorIndex(std::max(m_CursorIndex, m_SelectIndex));
    const int32_t p = FindNextSeparator(m_CursorIndex);
    SetSelectIndex(p);
    SetCursorIndex(p);
}

void TextEditor::CursorParagraphNext()
{
    SetCursorIndex(std::max(m_CursorIndex, m_SelectIndex));
    // The search begins one further on, so a cursor already standing on a line feed goes to the
    // next: in "ab\ncd\nef", 2 leads to 5.
    if (m_CursorIndex < Length())
        SetBoth(IndexOfEndOfLine(m_CursorIndex + 1));
}

void TextEditor::CursorParagraphPrevious()
{
    SetCursorIndex(std::min(m_CursorIndex, m_SelectIndex));
    // Looking from two back skips the line feed just before the cursor, so the start of a line
    // leads to the line above: in "ab\ncd", 3 gives 0, while 5 gives 3.
    if (m_CursorIndex < 2)
        SetBoth(0);
    else
        SetBoth(LastLineFeedAtOrBefore(m_CursorIndex - 2) + 1);
}

void TextEditor::CursorNextWordStart()
{
    // With a selection this collapses it, as the plain arrow key does, and skips no word.
    if (GetHasSelection())
    {
        CursorRight();
        return;
    }
    const int32_t p = FindNextWordStart(m_CursorIndex);
    SetSelectIndex(p);
    SetCursorIndex(p);
}

void TextEditor::CursorPreviousWordEnd()
{
    if (GetHasSelection())
    {
        CursorLeft();
        return;
    }
    const int32_t p = FindPreviousWordEnd(m_CursorIndex);
    SetSelectIndex(p);
    SetCursorIndex(p);
}

void TextEditor::ExtendLeft()
{
    // After SelectCurrentWord the cursor stands at one end of the word. If that's the right end,
    // swapping makes the left end the moving one: a word from 4 to 7 with the cursor at 7 becomes
    // cursor 3, select 7. The flag is cleared, so later steps don't swap.
    if (m_JustSelectedWord && m_CursorIndex > m_SelectIndex)
        SwapIndices();
    m_JustSelectedWord = false;
    SetCursorIndex(PreviousCodePointIndex(m_CursorIndex));
}

void TextEditor::ExtendRight()
{
    if (m_JustSelectedWord && m_CursorIndex < m_SelectIndex)
        SwapIndices();
    m_JustSelectedWord = false;
    SetCursorIndex(NextCodePointIndex(m_CursorIndex));
}

void TextEditor::ExtendUp() { MoveVertically(-1, true); }
void TextEditor::ExtendDown() { MoveVertically(Style()->GetLineHeight() + 5, true); }
void TextEditor::ExtendTextStart() { SetCursorIndex(0); }
void TextEditor::ExtendTextEnd() { SetCursorIndex(Length()); }

void TextEditor::GrowToVisualLineStart()
{
    // The selection can only grow here. If the cursor is already the lower end it moves to the
    // start of its row; otherwise the old cursor becomes the anchor. With cursor 8 and select 5 on
    // a row starting at 2, the result is cursor 2, select 8.
    if (m_CursorIndex < m_SelectIndex)
    {
        SetCursorIndex(GetVisualLineStart(m_CursorIndex));
        return;
    }
    const int32_t oldCursor = m_CursorIndex;
    SetCursorIndex(GetVisualLineStart(m_SelectIndex));
    SetSelectIndex(oldCursor);
}

void TextEditor::GrowToVisualLineEnd()
{
    // The same rule toward the right: with cursor 5 and select 8 on a row ending at 12, the result
    // is cursor 12, select 5.
    if (m_SelectIndex < m_CursorIndex)
    {
        SetCursorIndex(GetVisualLineEnd(m_CursorIndex));
        return;
    }
    const int32_t oldCursor = m_CursorIndex;
    SetCursorIndex(GetVisualLineEnd(m_SelectIndex));
    SetSelectIndex(oldCursor);
}

// Moves the cursor alone, so the selection may shrink or turn over around the anchor, which the
// Grow forms avoid.
void TextEditor::ExtendVisualLineStart() { SetCursorIndex(GetVisualLineStart(m_CursorIndex)); }
void TextEditor::ExtendVisualLineEnd() { SetCursorIndex(GetVisualLineEnd(m_CursorIndex)); }

void TextEditor::ExtendWordRight()
{
    const int32_t anchor = m_SelectIndex;
    const int32_t oldCursor = m_CursorIndex;
    // CursorWordRight starts from the higher of the two indices, so the selection is collapsed to
    // the cursor for the call and the anchor is put back afterwards.
    SetSelectIndex(m_CursorIndex);
    CursorWordRight();
    SetSelectIndex(anchor);
    // A move that started before the anchor stops at it: in "foo bar" with cursor 0 and anchor 2,
    // the word end at 3 is cut back to 2. A further call then extends beyond the anchor.
    if (oldCursor < anchor)
        SetCursorIndex(std::min(m_CursorIndex, m_SelectIndex));
}

void TextEditor::ExtendWordLeft()
{
    const int32_t anchor = m_SelectIndex;
    const int32_t oldCursor = m_CursorIndex;
    SetSelectIndex(m_CursorIndex);
    CursorWordLeft();
    SetSelectIndex(anchor);
    // The same stop on the way left: with cursor 7 and anchor 5 in "foo bar", the word start at 4
    // becomes 5.
    if (anchor < oldCursor)
        SetCursorIndex(std::max(m_CursorIndex, m_SelectIndex));
}

void TextEditor::ExtendPreviousWordEnd() { SetCursorIndex(FindPreviousWordEnd(m_CursorIndex)); }
void TextEditor::ExtendNextWordStart() { SetCursorIndex(FindNextWordStart(m_CursorIndex)); }

void TextEditor::ExtendParagraphNext()
{
    if (m_CursorIndex >= Length())
        return;
    const bool wasBefore = m_CursorIndex < m_SelectIndex;
    SetCursorIndex(IndexOfEndOfLine(m_CursorIndex + 1));
    // A jump that would cross the anchor ends on it, leaving nothing selected; the next one goes
    // on from there.
    if (wasBefore && m_CursorIndex > m_SelectIndex)
        SetCursorIndex(m_SelectIndex);
}

void TextEditor::ExtendParagraphPrevious()
{
    if (m_CursorIndex < 2)
    {
        SetBoth(0);
        return;
    }
    const bool wasAfter = m_CursorIndex > m_SelectIndex;
    SetCursorIndex(LastLineFeedAtOrBefore(m_CursorIndex - 2) + 1);
    // In "ab\ncd" with cursor 5 and anchor 4, the line start at 3 lies beyond the anchor, so the
    // cursor stops at 4.
    if (wasAfter && m_CursorIndex < m_SelectIndex)
        SetCursorIndex(m_SelectIndex);
}

void TextEditor::SelectEverything()
{
    // The cursor goes to the front and the select index to the end, so a reveal shows the
    // beginning of the text.
    SetCursorIndex(0);
    SetSelectIndex(Length());
}

void TextEditor::SelectNothing() { SetSelectIndex(m_CursorIndex); }

// --- the mouse ---

void TextEditor::MoveCursorToPosition(Vector2 position)
{
    MoveCursorToPositionInternal(position, (NotNull(Event::GetCurrent())->GetModifiers() & kModifierShift) != 0);
}

void TextEditor::MoveCursorToPositionInternal(Vector2 position, bool shift)
{
    // The scroll offset turns a position in the visible field into one in the whole text. With
    // shift held, the cursor stays and this index alone moves to the click.
    SetSelectIndex(IndexAt(Vector2{position.x + m_ScrollOffset.x, position.y + m_ScrollOffset.y}));
    if (!shift)
        SetCursorIndex(m_SelectIndex);
    OnDetectFocusChange();
}

void TextEditor::SelectToPosition(Vector2 position)
{
    int32_t p = IndexAt(Vector2{position.x + m_ScrollOffset.x, position.y + m_ScrollOffset.y});
    if (!m_DragWholeUnits)
    {
        SetCursorIndex(p);
        return;
    }
    p = ClampTextIndex(p);
    // The text may have become shorter since the anchor was taken, so it's brought back into range
    // before use.
    m_DragAnchor = ClampTextIndex(m_DragAnchor);
    const int32_t length = Length();
    if (m_DragSnap == 0)
    {
        // Both ends grow outward to whole runs. In "foo bar baz" with the anchor at 5, dragging to
        // 9 gives cursor 11 and select 4, while dragging back to 1 gives cursor 0 and select 7, so
        // the anchor's word stays selected either way.
        const bool before = p < m_DragAnchor;
        SetCursorIndex(FindEndOfClassification(p, before ? 1 : 0));
        SetSelectIndex(FindEndOfClassification(m_DragAnchor, before ? 0 : 1));
        return;
    }
    // Any snap other than 0 works by lines. In "ab\ncd\nef" with the anchor at 4, dragging to 7
    // gives cursor 8 and select 3.
    if (p >= m_DragAnchor)
    {
        SetCursorIndex(p < length ? IndexOfEndOfLine(p) : length);
        SetSelectIndex(LastLineFeedAtOrBefore(std::max(0, m_DragAnchor - 2)) + 1);
        return;
    }
    SetCursorIndex(p >= 1 ? LastLineFeedAtOrBefore(std::max(0, p - 2)) + 1 : 0);
    SetSelectIndex(LastLineFeedAtOrBefore(std::min(length - 1, m_DragAnchor)));
}

void TextEditor::SelectCurrentWord()
{
    // Saved because the first setter moves the cursor, and both searches must start from the same
    // place. In "foo bar" at 5 with no selection, the cursor goes to 7 and the select index to 4.
    const int32_t cursor = m_CursorIndex;
    const bool before = cursor < m_SelectIndex;
    SetCursorIndex(FindEndOfClassification(cursor, before ? 1 : 0));
    SetSelectIndex(FindEndOfClassification(cursor, before ? 0 : 1));
    m_JustSelectedWord = true;
}

void TextEditor::SelectCurrentParagraph()
{
    // The added 1 takes the line feed into the selection; on the last line it exceeds the length
    // and the setter clamps it. In "ab\ncd\nef" with both indices at 4, the cursor goes to 6 and
    // the select index to 3.
    if (m_CursorIndex < Length())
        SetCursorIndex(IndexOfEndOfLine(m_CursorIndex) + 1);
    if (m_SelectIndex != 0)
        SetSelectIndex(LastLineFeedAtOrBefore(m_SelectIndex - 1) + 1);
}

// --- keys ---

Tarnix::Dictionary<Event*, int32_t>* TextEditor::BuildKeyActions(int32_t family)
{
    auto* actions = Tarnix::Dictionary<Event*, int32_t>::New();
    if (actions == nullptr)
        throw std::bad_alloc();
    MapKeys(actions, kCommonBindings);
    if (family == 1)
        MapKeys(actions, kFamilyOneBindings);
    else
        MapKeys(actions, kOtherFamilyBindings);
    return actions;
}

void TextEditor::InitKeyActions()
{
    // The table is static and built once, on the first key event, then shared by all editors.
    if (s_KeyActions != nullptr)
        return;
    Tarnix::Collector::StoreReference(&s_KeyActions, BuildKeyActions(SystemInfo::GetOperatingSystemFamily()));
}

bool TextEditor::HandleKeyEvent(Event* event)
{
    InitKeyActions();
    const int32_t modifiers = NotNull(event)->GetModifiers();
    // The event itself is the lookup key, so this bit is masked off for the search and the action.
    // The full modifiers are put back below for whoever handles the event next.
    event->SetModifiers(modifiers & ~kModifierStateBit);
    bool handled = false;
    int32_t code = 0;
    if (s_KeyActions->TryGetValue(event, code))
    {
        PerformAction(code);
        // The result says that the key is bound, not that the text changed: what PerformAction
        // returns isn't passed on.
        handled = true;
    }
    event->SetModifiers(modifiers);
    return handled;
}

bool TextEditor::PerformAction(int32_t code)
{
    // Set for every code, so a key pressed after scrolling away brings the cursor back into view
    // even if its index doesn't change.
    m_RevealCursor = true;
    switch (code)
    {
    case kCursorLeft: CursorLeft(); break;
    case kCursorRight: CursorRight(); break;
    case kCursorUp: CursorUp(); break;
    case kCursorDown: CursorDown(); break;
    case kCursorLineStart: CursorLineStart(); break;
    case kCursorLineEnd: CursorLineEnd(); break;
    case kCursorTextStart: CursorTextStart(); break;
    case kCursorTextEnd: CursorTextEnd(); break;
    case kCursorVisualLineStart: CursorVisualLineStart(); break;
    case kCursorVisualLineEnd: CursorVisualLineEnd(); break;
    case kCursorWordLeft: CursorWordLeft(); break;
    case kCursorWordRight: CursorWordRight(); break;
    case kCursorParagraphNext: CursorParagraphNext(); break;
    case kCursorParagraphPrevious: CursorParagraphPrevious(); break;
    case kCursorNextWordStart: CursorNextWordStart(); break;
    case kCursorPreviousWordEnd: CursorPreviousWordEnd(); break;
    case kExtendLeft: ExtendLeft(); break;
    case kExtendRight: ExtendRight(); break;
    case kExtendUp: ExtendUp(); break;
    case kExtendDown: ExtendDown(); break;
    case kExtendTextStart: ExtendTextStart(); break;
    case kExtendTextEnd: ExtendTextEnd(); break;
    case kGrowToVisualLineStart: GrowToVisualLineStart(); break;
    case kGrowToVisualLineEnd: GrowToVisualLineEnd(); break;
    case kExtendVisualLineStart: ExtendVisualLineStart(); break;
    case kExtendVisualLineEnd: ExtendVisualLineEnd(); break;
    case kExtendWordLeft: ExtendWordLeft(); break;
    case kExtendWordRight: ExtendWordRight(); break;
    case kExtendPreviousWordEnd: ExtendPreviousWordEnd(); break;
    case kExtendNextWordStart: ExtendNextWordStart(); break;
    case kExtendParagraphPrevious: ExtendParagraphPrevious(); break;
    case kExtendParagraphNext: ExtendParagraphNext(); break;
    // The cases that return directly report whether they edited the text. Moves, selections and
    // Copy break out to the false at the end.
    case kDeleteForward: return DeleteForward();
    case kDeleteBackward: return DeleteBackward();
    case kDeleteWordBackward: return DeleteWordBackward();
    case kDeleteWordForward: return DeleteWordForward();
    case kDeleteToLineStart: return DeleteToLineStart();
    case kCut: return Cut();
    case kCopy: Copy(); break;
    case kPaste: return Paste();
    case kSelectEverything: SelectEverything(); break;
    case kSelectNothing: SelectNothing(); break;
    // An unknown code is logged and otherwise changes no text or index.
    default: Debug::Log(Tarnix::String::New(("TextEditor: no action for code " + std::to_string(code)).c_str())); break;
    }
    return false;
}

// --- scrolling and drawing ---

void TextEditor::UpdateScrollOffsetIfNeeded(Event* event)
{
    const int32_t type = NotNull(event)->GetType();
    // Repaint and layout events leave the scroll offset alone, so it changes on the other event
    // types.
    if (type != kEventRepaint && type != kEventLayout)
        UpdateScrollOffset();
}

void TextEditor::UpdateScrollOffset()
{
    GUIStyle* style = Style();
    // Measured with the field at 0,0, so the pixel is relative to the text and can be compared
    // with the scroll offset.
    m_CursorPixel = style->GetCursorPixelPosition(Rect{0, 0, m_Position.width, m_Position.height}, Content(), m_CursorIndex);
    RectOffset* padding = NotNull(style->GetPadding());
    const Rect view = padding->Remove(m_Position);
    const float contentWidth = style->CalcSize(Content()).x;
    const float contentHeight = style->CalcHeight(Content(), m_Position.width);
    const float left = static_cast<float>(padding->GetLeft());
    const float top = static_cast<float>(padding->GetTop());
    const float bottom = static_cast<float>(padding->GetBottom());

    // Text narrower than the field needs no horizontal scroll, whatever the cursor does.
    if (contentWidth < m_Position.width)
        m_ScrollOffset.x = 0;
    else if (m_RevealCursor)
    {
        // The added pixel leaves room for the cursor itself. With a view 100 wide, no scroll and
        // the cursor at 150, the offset becomes 50. The next test handles a cursor hidden on the
        // left, and wins if both apply.
        if (m_CursorPixel.x + 1 > m_ScrollOffset.x + view.width)
            m_ScrollOffset.x = m_CursorPixel.x - view.width;
        if (m_CursorPixel.x < m_ScrollOffset.x + left)
            m_ScrollOffset.x = m_CursorPixel.x - left;
    }

    if (contentHeight < view.height)
        m_ScrollOffset.y = 0;
    else
    {
        if (m_RevealCursor)
        {
            const float lineHeight = style->GetLineHeight();
            // The whole line has to fit. With a view 60 high, top padding 4, line height 15 and
            // the cursor at 100, 115 exceeds 64, so the offset becomes 51.
            if (m_CursorPixel.y + lineHeight > m_ScrollOffset.y + view.height + top)
                m_ScrollOffset.y = m_CursorPixel.y - view.height - top + lineHeight;
            if (m_CursorPixel.y < m_ScrollOffset.y + top)
                m_ScrollOffset.y = m_CursorPixel.y - top;
        }
        // Pulls the offset back when the text has become shorter, so no blank area stays below it:
        // content 200 high, view 60, padding 4 and 4 and offset 180 give 132.
        if (m_ScrollOffset.y > 0 && contentHeight - m_ScrollOffset.y < view.height + top + bottom)
            m_ScrollOffset.y = contentHeight - view.height - top - bottom;
    }
    // The step above can go below zero when the text barely fills the view: 64 - 60 - 4 - 4 gives
    // -4.
    if (m_ScrollOffset.y < 0)
        m_ScrollOffset.y = 0;
    // The request is used up, so later updates leave the offset where the user scrolled until the
    // cursor moves again or another action runs.
    m_RevealCursor = false;
}

void TextEditor::DrawCursor(Tarnix::String* newText)
{
    GUIContent* content = Content();
    GUIStyle* style = Style();
    // The content is borrowed for the drawing; Restore puts this string back at the end. The text
    // goes in through the content, not through SetText, so the indices aren't clamped to it.
    Tarnix::String* keptText = content->GetText();
    int32_t cursor = m_CursorIndex;
    Tarnix::String* composition = Input::GetCompositionString();
    const bool composing = !Tarnix::IsNullOrEmpty(composition);
    if (composing)
    {
        const std::u16string text = Units(NotNull(newText));
        const size_t length = text.size();
        // The text passed in may be shorter than the editor's own, so the indices are checked
        // against it. Otherwise substr would throw a C++ exception in place of a script one.
        if (static_cast<size_t>(m_CursorIndex) > length || static_cast<size_t>(m_SelectIndex) > length)
            Tarnix::RaiseArgumentOutOfRange("startIndex");
        // Shows the unfinished input in place: with both indices at 2 in "hello", composing "xy"
        // draws "hexyllo" and measures the cursor at 4. The editor's indices don't move.
        content->SetText(StringOf(text.substr(0, static_cast<size_t>(m_CursorIndex)) + Units(composition) + text.substr(static_cast<size_t>(m_SelectIndex))));
        cursor += composition->GetLength();
    }
    else
        content->SetText(newText);

    // The style is shared by every field of the skin and the content by the caller: both get
    // their state back also when a draw raises (outside a GUI pass, say).
    struct Restore
    {
        GUIStyle* style;
        GUIContent* content;
        Tarnix::String* text;
        Vector2 offset;
        // Stays false until the style's offset has been read and changed. If measuring raises
        // before that, the text alone is put back.
        bool offsetSet;
        ~Restore()
        {
            if (offsetSet)
            {
                style->SetContentOffset(offset);
                style->SetInternalClipOffset(Vector2{0, 0});
            }
            content->SetText(text);
        }
    } restore{style, content, keptText, Vector2{0, 0}, false};

    m_CursorPixel = style->GetCursorPixelPosition(Rect{0, 0, m_Position.width, m_Position.height}, content, cursor);
    restore.offset = style->GetContentOffset();
    const Vector2 keptOffset = restore.offset;
    // Shifts the text by the scroll on top of the style's own offset, which is why the old value
    // has to be kept.
    style->SetContentOffset(Vector2{keptOffset.x - m_ScrollOffset.x, keptOffset.y - m_ScrollOffset.y});
    restore.offsetSet = true;
    style->SetInternalClipOffset(m_ScrollOffset);
    // Places the input method's window one line height below the top of the cursor's line, in the
    // coordinates of m_Position with the scroll taken off.
    Input::SetCompositionCursorPos(Vector2{m_CursorPixel.x + m_Position.x - m_ScrollOffset.x,
                                           m_CursorPixel.y + m_Position.y + style->GetLineHeight() - m_ScrollOffset.y});
    // During composition the composed units are highlighted in place of the selection.
    if (composing)
        style->DrawWithTextSelection(m_Position, content, m_ControlID, m_CursorIndex, m_CursorIndex + composition->GetLength(), true);
    else
        style->DrawWithTextSelection(m_Position, content, m_ControlID, m_CursorIndex, m_SelectIndex, false);
}

void RegisterTextEditor(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef TextEditor T;
    // These four methods are registered as virtual, so script classes deriving from this one can
    // override them.
    constexpr uint16_t kVirtual = MethodAttributes::Public | MethodAttributes::Virtual;
    // The left-hand names are what scripts use. The position and both indices are private fields,
    // reached through the accessors, so that the setters' corrections and hooks apply. Helpers
    // such as ReplaceRange and MoveVertically aren't registered.
    ClassBuilder<T>(module, "TrelmEngine", "TextEditor", TypeAttributes::Public)
        .FieldAs("screenKeyboard", &T::m_ScreenKeyboard, GetClassType(TouchScreenKeyboard::StaticClass()))
        .Field("controlId", &T::m_ControlID)
        .FieldAs("style", &T::m_Style, GetClassType(GUIStyle::StaticClass()))
        .Field("multiline", &T::m_Multiline)
        .Field("passwordField", &T::m_PasswordField)
        .Field("hasFocus", &T::m_HasFocus)
        .Field("scrollOffset", &T::m_ScrollOffset)
        .FieldAs("content", &T::m_Content, GetClassType(GUIContent::StaticClass()))
        .Field("m_Position", &T::m_Position, FieldAttributes::Private)
        .Field("m_CursorIndex", &T::m_CursorIndex, FieldAttributes::Private)
        .Field("m_SelectIndex", &T::m_SelectIndex, FieldAttributes::Private)
        .Field("revealCursor", &T::m_RevealCursor)
        .Field("cursorPixel", &T::m_CursorPixel)
        .Field("selectPixel", &T::m_SelectPixel)
        .Field("dragWholeUnits", &T::m_DragWholeUnits)
        .Field("dragAnchor", &T::m_DragAnchor)
        .Field("dragSnap", &T::m_DragSnap)
        .Field("justSelectedWord", &T::m_JustSelectedWord)
        .Field("backupText", &T::m_BackupText)
        .Field("backupCursor", &T::m_BackupCursor)
        .Field("backupSelect", &T::m_BackupSelect)
        .StaticField("keyActions", &T::s_KeyActions, kPrivateStatic)
        .Method(".ctor", &T::Ctor, kConstructor)
        .Constructor<&T::Ctor>()
        .Method("get_localPosition", &T::GetLocalPosition, kVirtual)
        .Method("OnDetectFocusChange", &T::OnDetectFocusChange, kVirtual)
        .Method("OnCursorIndexChange", &T::OnCursorIndexChange, kVirtual)
        .Method("OnSelectIndexChange", &T::OnSelectIndexChange, kVirtual)
        .Method("get_text", &T::GetText, kAccessor)
        .Method("set_text", &T::SetText, kAccessor)
        .Method("get_cursorIndex", &T::GetCursorIndex, kAccessor)
        .Method("set_cursorIndex", &T::SetCursorIndex, kAccessor)
        .Method("get_selectIndex", &T::GetSelectIndex, kAccessor)
        .Method("set_selectIndex", &T::SetSelectIndex, kAccessor)
        .Method("get_position", &T::GetPosition, kAccessor)
        .Method("set_position", &T::SetPosition, kAccessor)
        .Method("get_hasSelection", &T::GetHasSelection, kAccessor)
        .Method("SetDragSnap", &T::SetDragSnap)
        .Method("SetDragWholeUnits", &T::SetDragWholeUnits)
        .Method("OnFocus", &T::OnFocus)
        .Method("OnLostFocus", &T::OnLostFocus)
        .Method("DetectFocusChange", &T::DetectFocusChange)
        .Method("DeleteSelection", &T::DeleteSelection)
        .Method("ReplaceSelection", &T::ReplaceSelection)
        .Method("Insert", &T::Insert)
        .Method("DeleteForward", &T::DeleteForward)
        .Method("DeleteBackward", &T::DeleteBackward)
        .Method("DeleteWordBackward", &T::DeleteWordBackward)
        .Method("DeleteWordForward", &T::DeleteWordForward)
        .Method("DeleteToLineStart", &T::DeleteToLineStart)
        .Method("Cut", &T::Cut)
        .Method("Copy", &T::Copy)
        .Method("Paste", &T::Paste)
        .Method("SaveBackup", &T::SaveBackup)
        .Method("CursorLeft", &T::CursorLeft)
        .Method("CursorRight", &T::CursorRight)
        .Method("CursorUp", &T::CursorUp)
        .Method("CursorDown", &T::CursorDown)
        .Method("CursorLineStart", &T::CursorLineStart)
        .Method("CursorLineEnd", &T::CursorLineEnd)
        .Method("CursorTextStart", &T::CursorTextStart)
        .Method("CursorTextEnd", &T::CursorTextEnd)
        .Method("CursorVisualLineStart", &T::CursorVisualLineStart)
        .Method("CursorVisualLineEnd", &T::CursorVisualLineEnd)
        .Method("CursorWordLeft", &T::CursorWordLeft)
        .Method("CursorWordRight", &T::CursorWordRight)
        .Method("CursorParagraphNext", &T::CursorParagraphNext)
        .Method("CursorParagraphPrevious", &T::CursorParagraphPrevious)
        .Method("CursorNextWordStart", &T::CursorNextWordStart)
        .Method("CursorPreviousWordEnd", &T::CursorPreviousWordEnd)
        .Method("ExtendLeft", &T::ExtendLeft)
        .Method("ExtendRight", &T::ExtendRight)
        .Method("ExtendUp", &T::ExtendUp)
        .Method("ExtendDown", &T::ExtendDown)
        .Method("ExtendTextStart", &T::ExtendTextStart)
        .Method("ExtendTextEnd", &T::ExtendTextEnd)
        .Method("GrowToVisualLineStart", &T::GrowToVisualLineStart)
        .Method("GrowToVisualLineEnd", &T::GrowToVisualLineEnd)
        .Method("ExtendVisualLineStart", &T::ExtendVisualLineStart)
        .Method("ExtendVisualLineEnd", &T::ExtendVisualLineEnd)
        .Method("ExtendWordLeft", &T::ExtendWordLeft)
        .Method("ExtendWordRight", &T::ExtendWordRight)
        .Method("ExtendPreviousWordEnd", &T::ExtendPreviousWordEnd)
        .Method("ExtendNextWordStart", &T::ExtendNextWordStart)
        .Method("ExtendParagraphPrevious", &T::ExtendParagraphPrevious)
        .Method("ExtendParagraphNext", &T::ExtendParagraphNext)
        .Method("SelectEverything", &T::SelectEverything)
        .Method("SelectNothing", &T::SelectNothing)
        .Method("MoveCursorToPosition", &T::MoveCursorToPosition)
        .Method("SelectToPosition", &T::SelectToPosition)
        .Method("SelectCurrentWord", &T::SelectCurrentWord)
        .Method("SelectCurrentParagraph", &T::SelectCurrentParagraph)
        .Method("HandleKeyEvent", &T::HandleKeyEvent)
        .Method("PerformAction", &T::PerformAction)
        .Method("UpdateScrollOffset", &T::UpdateScrollOffset)
        .Method("UpdateScrollOffsetIfNeeded", &T::UpdateScrollOffsetIfNeeded)
        .Method("DrawCursor", &T::DrawCursor);
}
} // namespace TrelmEngine
