// The input field's built-in validation. Letters and their case come from ICU's character
// properties, so a name is judged alike under every locale.
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/InputField.h"
#include "Scripts/Engine/UI/InputFieldStrings.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <string_view>

namespace CanvasUI
{
namespace
{
using InputFieldStrings::View;

bool Contains(std::u16string_view text, char16_t unit)
{
    return text.find(unit) != std::u16string_view::npos;
}

bool IsAsciiAlphanumeric(char16_t ch)
{
    return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9');
}

bool IsBlankOrApostrophe(char16_t ch)
{
    return ch == u' ' || ch == u'\'';
}

// ICU's simple case mapping of a UTF-16 unit; a mapping outside that plane keeps the unit.
char16_t MapCase(char16_t ch, bool upper)
{
    const UChar32 mapped = upper ? u_toupper(ch) : u_tolower(ch);
    return mapped <= 0xFFFF ? static_cast<char16_t>(mapped) : ch;
}
} // namespace

// Returns the character to insert, which may differ from the one typed, or 0 to refuse it. Nothing
// is stored here.
char16_t InputField::ValidateChar(Tarnix::String* text, int32_t pos, char16_t ch)
{
    if (m_CharacterValidation == CharacterValidation::None || !GetEnabled())
        return ch;
    switch (m_CharacterValidation)
    {
    case CharacterValidation::Integer:
    case CharacterValidation::Decimal:
        return ValidateNumber(text, pos, ch);
    case CharacterValidation::Alphanumeric:
        return IsAsciiAlphanumeric(ch) ? ch : 0;
    case CharacterValidation::Name:
        return ValidateName(text, pos, ch);
    case CharacterValidation::EmailAddress:
        return ValidateEmail(text, pos, ch);
    default:
        return 0;
    }
}

char16_t InputField::ValidateNumber(Tarnix::String* text, int32_t pos, char16_t ch)
{
    const std::u16string_view units = View(text);
    const int32_t caret = GetCaretPositionInternal();
    const int32_t select = GetCaretSelectPositionInternal();
    const bool startsWithDash = !units.empty() && units.front() == u'-';
    const bool cursorBeforeDash = pos == 0 && startsWithDash;
    // The selection may run either way, so both orders are tested. With "-5" and positions 0 and
    // 2, typing 7 at 0 replaces the dash and is accepted; with both positions at 0 it would land
    // before the dash and is refused.
    const bool dashInSelection = startsWithDash && ((caret == 0 && select > 0) || (select == 0 && caret > 0));
    const bool selectionAtStart = caret == 0 || select == 0;
    if (cursorBeforeDash && !dashInSelection)
        return 0;
    if (ch >= u'0' && ch <= u'9')
        return ch;
    // A dash also passes when either end of the selection is at 0, whatever pos says.
    if (ch == u'-')
        return pos == 0 || selectionAtStart ? ch : 0;
    // Point and comma share one allowance, so "1.2,3" becomes "1.23" and "1,5.2" becomes "1,52".
    if ((ch == u'.' || ch == u',') && m_CharacterValidation == CharacterValidation::Decimal)
        return Contains(units, u'.') || Contains(units, u',') ? 0 : ch;
    return 0;
}

char16_t InputField::ValidateName(Tarnix::String* text, int32_t pos, char16_t ch)
{
    const std::u16string_view units = View(text);
    const auto length = static_cast<int32_t>(units.size());
    // Clamping keeps the reads of both neighbours inside the text.
    pos = std::clamp(pos, 0, length);
    const char16_t prev = pos > 0 ? units[pos - 1] : u'\0';
    const bool nextBlocks = pos < length && IsBlankOrApostrophe(units[pos]);
    // Each UTF-16 unit is judged alone. Half of a surrogate pair is no letter, so letters beyond
    // the first plane end at the final 0.
    if (u_isalpha(ch))
    {
        if (u_islower(ch) && (pos == 0 || prev == u' '))
            return MapCase(ch, true);
        // Capitals are lowered inside a word, so "JOHN" becomes "John". After an apostrophe
        // neither case is changed: "O'n" and "O'N" both stand.
        if (u_isupper(ch) && pos > 0 && !IsBlankOrApostrophe(prev))
            return MapCase(ch, false);
        return ch;
    }
    // No space may lead or touch another space or an apostrophe: " ann  lee" becomes "Ann Lee".
    if (ch == u' ')
        return pos == 0 || IsBlankOrApostrophe(prev) || nextBlocks ? 0 : ch;
    if (ch == u'\'')
    {
        // One apostrophe per name, so "d'art'y" becomes "D'arty". Unlike a space, it may come
        // first.
        if (Contains(units, u'\'') || (pos > 0 && IsBlankOrApostrophe(prev)) || nextBlocks)
            return 0;
        return ch;
    }
    return 0;
}

char16_t InputField::ValidateEmail(Tarnix::String* text, int32_t pos, char16_t ch)
{
    const std::u16string_view units = View(text);
    if (IsAsciiAlphanumeric(ch))
        return ch;
    if (ch == u'@' && !Contains(units, u'@'))
        return ch;
    if (Contains(kEmailPunctuation, ch))
        return ch;
    if (ch != u'.')
        return 0;
    // Refused beside another full stop: the characters on either side of the insertion point.
    const auto length = static_cast<int32_t>(units.size());
    // A position equal to the length is valid and has no character after it. In "a.b" a full stop
    // is refused at 1, where one follows, and at 2, where one precedes; in "ab." at 1 the
    // neighbours are a and b, so it passes.
    pos = std::clamp(pos, 0, length);
    const bool dotBefore = pos > 0 && units[pos - 1] == u'.';
    const bool dotAfter = pos < length && units[pos] == u'.';
    return dotBefore || dotAfter ? 0 : ch;
}
} // namespace CanvasUI
