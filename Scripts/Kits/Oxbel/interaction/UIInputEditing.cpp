// The field's filter, insertion at the caret and the parts of the value around the selection.
#include "Scripts/Kits/Oxbel/interaction/UIInput.h"

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

#include <algorithm>
#include <new>

namespace Oxbel
{
namespace
{
// Edits to the value meet in Insert: it splits the value around the selection, filters the new
// characters onto the left part, filters the right part again behind them, stores the result, then
// redraws the label and runs the change callbacks. Deletion takes the same path, since DoBackspace
// only widens the selection and inserts nothing over it. The two selection indices may stand in
// either order, so the text getters sort them by minimum and maximum. Indices count UTF-16 units.
std::u16string UnitsOfText(Tarnix::String* text)
{
    return text != nullptr ? std::u16string(text->GetChars(), size_t(text->GetLength())) : std::u16string();
}

Tarnix::String* TextOfUnits(const std::u16string& units)
{
    // The data pointer and unit count go together, so embedded zeros survive. A failed allocation
    // throws here, which spares the callers a null check.
    Tarnix::String* text = Tarnix::String::NewUtf16(units.data(), int32_t(units.size()));
    if (text == nullptr)
        throw std::bad_alloc();
    return text;
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool IsLower(char16_t c)
{
    return c >= u'a' && c <= u'z';
}

bool IsUpper(char16_t c)
{
    return c >= u'A' && c <= u'Z';
}

bool Holds(const std::u16string& text, char16_t c)
{
    return text.find(c) != std::u16string::npos;
}

char16_t ValidateUnits(UIInput::Validation kind, const std::u16string& text, int32_t pos, char16_t ch)
{
    using V = UIInput::Validation;
    switch (kind)
    {
    case V::Integer:
        if (IsDigit(ch))
            return ch;
        // With Filter passing the text's length as pos, a minus is accepted only as the first
        // character: "-" then "5" gives "-5", while "5" then "-" stays "5".
        return ch == u'-' && pos == 0 && !Holds(text, u'-') ? ch : 0;
    case V::Float:
        if (IsDigit(ch))
            return ch;
        if (ch == u'-')
            return pos == 0 && !Holds(text, u'-') ? ch : 0;
        return ch == u'.' && !Holds(text, u'.') ? ch : 0;
    case V::Alphanumeric: return IsDigit(ch) || IsLower(ch) || IsUpper(ch) ? ch : 0;
    case V::Username:
        if (IsUpper(ch))
            return char16_t(ch - u'A' + u'a');
        return IsLower(ch) || IsDigit(ch) ? ch : 0;
    case V::Name:
    {
        const int32_t length = int32_t(text.size());
        // Clamping makes an append, where pos equals the length, read the final character as both
        // last and next. Empty text counts as following a space, so a first letter is raised.
        // Typing "ann lee" gives "Ann Lee": 'a' meets the assumed space, 'l' the real one.
        const char16_t last = length > 0 ? text[size_t(std::clamp(pos, 0, length - 1))] : u' ';
        const char16_t next = length > 0 ? text[size_t(std::clamp(pos + 1, 0, length - 1))] : u'\n';
        if (IsLower(ch))
            return last == u' ' ? char16_t(ch - u'a' + u'A') : ch;
        if (IsUpper(ch))
            return last == u' ' || last == u'\'' ? ch : char16_t(ch - u'A' + u'a');
        if (ch == u' ')
            return last != u' ' && last != u'\'' && next != u'\'' && next != u' ' ? ch : 0;
        if (ch == u'\'')
            return last != u' ' && last != u'\'' && next != u'\'' && !Holds(text, u'\'') ? ch : 0;
        return 0;
    }
    case V::Filename:
        switch (ch)
        {
        case 9: case 10: case 34: case 42: case 47: case 58: case 59: case 60: case 62: case 92: case 94: case 96: case 124: return 0;
        default: return ch;
        }
    // None would end up here and refuse the character, which is why both callers return early for
    // it.
    default: return 0;
    }
}
} // namespace

char16_t UIInput::Validate(Tarnix::String* text, int32_t pos, char16_t ch)
{
    if (validation == int32_t(Validation::None) || !GetEnabled())
        return ch;
    return ValidateUnits(Validation(validation), UnitsOfText(text), pos, ch);
}

// Judges ch as an append: the position passed on is the length of the text so far. A delegate
// replaces the built-in kinds entirely and is asked even while the component is disabled.
char16_t UIInput::Filter(const std::u16string& text, char16_t ch)
{
    if (onValidate != nullptr)
        return onValidate->Invoke(TextOfUnits(text), int32_t(text.size()), ch);
    if (validation == int32_t(Validation::None) || !GetEnabled())
        return ch;
    return ValidateUnits(Validation(validation), text, int32_t(text.size()), ch);
}

Tarnix::String* UIInput::Validate(Tarnix::String* text)
{
    if (text == nullptr || text->GetLength() == 0)
        return Tarnix::String::Empty();
    std::u16string built;
    built.reserve(size_t(text->GetLength()));
    const char16_t* chars = text->GetChars();
    for (int32_t i = 0; i < text->GetLength(); ++i)
        if (const char16_t c = Filter(built, chars[i]); c != 0)
            built.push_back(c);
    // The cut comes after filtering, so refused characters don't use up the limit. For Integer
    // with a limit of 3, "1a234" is built as "1234" and cut to "123".
    if (characterLimit > 0 && int32_t(built.size()) > characterLimit)
        built.resize(size_t(characterLimit));
    return TextOfUnits(built);
}

void UIInput::Insert(Tarnix::String* text)
{
    std::u16string left = UnitsOfText(GetLeftText());
    const std::u16string right = UnitsOfText(GetRightText());
    const std::u16string typed = UnitsOfText(text);
    for (char16_t c : typed)
    {
        if (c == 8)
        {
            // The backspace works on the builder's text so far: the value and selection follow it.
            Tarnix::Collector::StoreReference(&valueText, TextOfUnits(left + right));
            // Collapsing the selection at the end of the left part makes DoBackspace remove that
            // part's last character. It re-enters Insert and runs callbacks, hence the liveness
            // check and the fresh read of the left text.
            selectionStartIndex = selectionEndIndex = int32_t(left.size());
            DoBackspace();
            if (!IsLive(this))
                return;
            left = UnitsOfText(GetLeftText());
            continue;
        }
        // The text right of the caret counts too: with a limit of 5, "ab" before and "cd" after,
        // one typed character fits and the rest are dropped.
        if (characterLimit > 0 && int32_t(left.size() + right.size()) >= characterLimit)
            break;
        if (const char16_t filtered = Filter(left, c); filtered != 0)
            left.push_back(filtered);
    }
    selectionStartIndex = selectionEndIndex = int32_t(left.size());
    std::u16string whole = left;
    // The right part must be judged again because its neighbours have changed. In an Integer field
    // holding "-5", typing 3 at the start makes the old minus land at position 1, where it is
    // refused, leaving "35".
    for (char16_t c : right)
        if (const char16_t filtered = Filter(whole, c); filtered != 0)
            whole.push_back(filtered);
    Tarnix::Collector::StoreReference(&valueText, TextOfUnits(whole));
    UpdateLabel();
    ExecuteOnChange();
}

void UIInput::DoBackspace()
{
    Tarnix::String* value = GetValue();
    if (value->GetLength() == 0)
        return;
    if (selectionStartIndex == selectionEndIndex)
    {
        if (selectionStartIndex < 1)
            return;
        // A bare caret becomes a one-character range: from 3..3 to 3..2, so Insert drops the
        // character at index 2. An existing selection is removed as it stands.
        --selectionEndIndex;
    }
    Insert(Tarnix::String::Empty());
}

Tarnix::String* UIInput::GetLeftText()
{
    Tarnix::String* value = GetValue();
    const int32_t end = std::min({selectionStartIndex, selectionEndIndex, value->GetLength()});
    if (end <= 0 || value->GetLength() == 0)
        return Tarnix::String::Empty();
    return TextOfUnits(std::u16string(value->GetChars(), size_t(end)));
}

Tarnix::String* UIInput::GetRightText()
{
    Tarnix::String* value = GetValue();
    const int32_t start = std::max({selectionStartIndex, selectionEndIndex, 0});
    if (start >= value->GetLength())
        return Tarnix::String::Empty();
    return TextOfUnits(std::u16string(value->GetChars() + start, size_t(value->GetLength() - start)));
}

Tarnix::String* UIInput::GetSelection()
{
    Tarnix::String* value = GetValue();
    const int32_t length = value->GetLength();
    // Either drag direction gives the same text: start 5 and end 2 in "abcdef" become 2..5, which
    // is "cde".
    const int32_t a = std::clamp(std::min(selectionStartIndex, selectionEndIndex), 0, length);
    const int32_t b = std::clamp(std::max(selectionStartIndex, selectionEndIndex), 0, length);
    if (a == b)
        return Tarnix::String::Empty();
    return TextOfUnits(std::u16string(value->GetChars() + a, size_t(b - a)));
}
} // namespace Oxbel
