// The input field's caret moves: by character and by word, by line over the laid-out value,
// to either end, and the whole value selected.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/TextRendering/TextGenerator.h"
#include "Scripts/Engine/TextRendering/TextRecords.h"
#include "Scripts/Engine/UI/InputField.h"
#include "Scripts/Engine/UI/InputFieldStrings.h"

#include <algorithm>
#include <string_view>

namespace CanvasUI
{
namespace TE = TrelmEngine;
using InputFieldStrings::View;

namespace
{
// The characters that end a word.
constexpr char16_t kWordSeparators[] = {u' ', u'.', u',', u'\t', u'\r', u'\n'};

// Only an exact match with one of the six units counts. Other punctuation, such as a hyphen or a
// semicolon, is part of a word.
bool IsSeparator(char16_t unit)
{
    return std::find(std::begin(kWordSeparators), std::end(kWordSeparators), unit) != std::end(kWordSeparators);
}

float CursorX(TE::TextGenerator* generator, int32_t index)
{
    return (*generator->GetCharactersList())[index].cursorPosition.x;
}

// The first index of [from, end) whose cursor is at or right of x, else end.
int32_t FirstAtOrRightOf(TE::TextGenerator* generator, int32_t from, int32_t end, float x)
{
    // The scan stops at the first match. With cursors at x 0, 8, 16 and 24 from index 10, an x of
    // 12 gives 12; an x of 30 matches none and gives end, so callers choose end as the place to
    // land on a shorter line.
    for (int32_t i = from; i < end; ++i)
        if (CursorX(generator, i) >= x)
            return i;
    return end;
}
} // namespace

Tarnix::ArrayOf<char16_t>* InputField::GetWordSeparators()
{
    // Made on the first call, then the same array is handed to each caller. IsSeparator reads the
    // constant table, so writing to this array does not change how words are split.
    if (s_WordSeparators == nullptr)
    {
        auto* separators = Tarnix::ArrayOf<char16_t>::New(static_cast<int32_t>(std::size(kWordSeparators)));
        for (size_t i = 0; i < std::size(kWordSeparators); ++i)
            (*separators)[static_cast<int32_t>(i)] = kWordSeparators[i];
        Tarnix::Collector::Store(&s_WordSeparators, separators);
    }
    return s_WordSeparators;
}

void InputField::SetBoth(int32_t position)
{
    SetCaretPositionInternal(position);
    SetCaretSelectPositionInternal(position);
}

void InputField::MoveLeft(bool shift, bool ctrl)
{
    // Without shift, a move over a selection only collapses it to its left end, and ctrl is
    // ignored. Caret 7 with focus 3 puts both at 3, not 2.
    if (HasTextSelection() && !shift)
    {
        SetBoth(std::min(GetCaretPositionInternal(), GetCaretSelectPositionInternal()));
        return;
    }
    // The step starts from the focus, the end that moves under shift. At focus 0 this is -1,
    // passed to the setters as it is.
    const int32_t position = ctrl ? PrevWordStart() : GetCaretSelectPositionInternal() - 1;
    if (shift)
        SetCaretSelectPositionInternal(position);
    else
        SetBoth(position);
}

void InputField::MoveRight(bool shift, bool ctrl)
{
    if (HasTextSelection() && !shift)
    {
        SetBoth(std::max(GetCaretPositionInternal(), GetCaretSelectPositionInternal()));
        return;
    }
    const int32_t position = ctrl ? NextWordStart() : GetCaretSelectPositionInternal() + 1;
    if (shift)
        SetCaretSelectPositionInternal(position);
    else
        SetBoth(position);
}

void InputField::MoveUp(bool shift, bool goToFirstChar)
{
    // Collapses to the upper end first, so the line move below starts there: caret 4 and focus 12
    // move up from 4.
    if (HasTextSelection() && !shift)
        SetBoth(std::min(GetCaretPositionInternal(), GetCaretSelectPositionInternal()));
    const int32_t position = GetMultiLine() ? CharacterOneLineUp(GetCaretSelectPositionInternal(), goToFirstChar) : 0;
    if (!shift)
        SetCaretPositionInternal(position);
    SetCaretSelectPositionInternal(position);
}

void InputField::MoveDown(bool shift, bool goToLastChar)
{
    if (HasTextSelection() && !shift)
        SetBoth(std::max(GetCaretPositionInternal(), GetCaretSelectPositionInternal()));
    // A single-line value has no line below, so down means its end, as up means 0. This branch
    // reads m_Text directly and needs it to be non-null.
    const int32_t position = GetMultiLine() ? CharacterOneLineDown(GetCaretSelectPositionInternal(), goToLastChar) : m_Text->GetLength();
    if (!shift)
        SetCaretPositionInternal(position);
    SetCaretSelectPositionInternal(position);
}

void InputField::MoveTextStart(bool shift)
{
    if (shift)
        SetCaretSelectPositionInternal(0);
    else
        SetBoth(0);
    // The single-step and line moves leave this refresh to their caller, as DragOutsideStep shows.
    UpdateLabel();
}

void InputField::MoveTextEnd(bool shift)
{
    const int32_t length = m_Text->GetLength();
    if (shift)
        SetCaretSelectPositionInternal(length);
    else
        SetBoth(length);
    UpdateLabel();
}

void InputField::SelectAll()
{
    // The focus goes to the start, so a following shift move changes the selection's start while
    // its end stays put.
    SetCaretPositionInternal(m_Text->GetLength());
    SetCaretSelectPositionInternal(0);
}

int32_t InputField::NextWordStart()
{
    const std::u16string_view value = View(m_Text);
    const auto length = static_cast<int32_t>(value.size());
    // Starts one past the focus, so a separator right at the focus is not looked at. In "ab cd",
    // focus 0 finds the space at 2 and gives 3; focus 3 finds none and gives the length, 5.
    const int32_t from = GetCaretSelectPositionInternal() + 1;
    if (from >= length)
        return length;
    for (int32_t i = from; i < length; ++i)
        if (IsSeparator(value[static_cast<size_t>(i)]))
            return i + 1;
    return length;
}

int32_t InputField::PrevWordStart()
{
    const std::u16string_view value = View(m_Text);
    // Starts two back, to step over a separator just before the focus: in "ab cd", focus 5 gives
    // 3, and focus 3 gives 0 instead of staying at 3. The min keeps the index inside a value
    // shorter than the focus, and a negative start skips the loop.
    const int32_t from = std::min(GetCaretSelectPositionInternal() - 2, static_cast<int32_t>(value.size()) - 1);
    for (int32_t i = from; i >= 0; --i)
        if (IsSeparator(value[static_cast<size_t>(i)]))
            return i + 1;
    return 0;
}

int32_t InputField::CharacterOneLineUp(int32_t pos, bool goToFirstChar)
{
    TE::TextGenerator* cache = InputTextCache();
    if (pos >= cache->GetCharacterCount())
        return 0;
    const int32_t line = LineOfCharacter(pos, cache);
    if (line <= 0)
        return goToFirstChar ? 0 : pos;
    // The last index of the line above, the fallback when that line is shorter. With "hello" and a
    // line break before the current line at 6, end is 5, the caret place after the "o".
    const int32_t end = LineStartIndex(cache, line) - 1;
    return FirstAtOrRightOf(cache, LineStartIndex(cache, line - 1), end, CursorX(cache, pos));
}

int32_t InputField::CharacterOneLineDown(int32_t pos, bool goToLastChar)
{
    TE::TextGenerator* cache = InputTextCache();
    if (pos >= cache->GetVisibleCharacterCount())
        return m_Text->GetLength();
    const int32_t line = LineOfCharacter(pos, cache);
    // There is no line below the last one, so the flag decides between the end of the value and
    // staying put.
    if (line + 1 >= cache->GetLineCount())
        return goToLastChar ? m_Text->GetLength() : pos;
    const int32_t end = LineEndIndex(cache, line + 1);
    return FirstAtOrRightOf(cache, LineStartIndex(cache, line + 1), end, CursorX(cache, pos));
}
} // namespace CanvasUI
