/*
 * Turns event types, modifier masks and key codes into text and parses key-code text back, all
 * from static name tables. Event types and key codes share one linear lookup that falls back to
 * the decimal number, while modifier text is put together flag by flag. Key-code parsing tries a
 * number before it tries the names. The tables are built on first use and stay constant, so no
 * set-up call is needed.
 */
#include "Scripts/Engine/IMGUI/EventEnumNames.h"

#include <cstring>
#include <vector>

namespace TrelmEngine
{
namespace EventEnumNames
{
namespace EnumTables
{
struct Named
{
    int32_t value;
    std::string name;
};

// Only the values the engine gives a name; the others print as their numbers.
const std::vector<Named>& EventTypes()
{
    static const std::vector<Named> s_Names = {
        {0, "MouseDown"}, {1, "MouseUp"}, {2, "MouseMove"},   {3, "MouseDrag"},   {4, "KeyDown"},   {5, "KeyUp"},
        {6, "ScrollWheel"}, {7, "Repaint"}, {8, "Layout"}, {9, "DragUpdated"}, {10, "DragPerform"}, {11, "Ignore"},
        {12, "Used"},
    };
    return s_Names;
}

// ModifiersText prints names in row order, so the rows stay ascending. Bit 32 (kModifierStateBit)
// has no row, so a mask that holds it prints as a number: 33 gives "33", not "Shift".
const std::vector<Named>& Modifiers()
{
    static const std::vector<Named> s_Names = {
        {1, "Shift"}, {2, "Control"}, {4, "Alt"}, {8, "Command"}, {64, "FunctionKey"},
    };
    return s_Names;
}

// The keys the event parser and the text forms produce: the named ones, the keypad digits, the
// function keys and the letters (a plain character key has its character's code).
std::vector<Named> MakeKeyCodes()
{
    std::vector<Named> names = {
        {0, "None"},          {8, "Backspace"},      {9, "Tab"},            {13, "Return"},       {27, "Escape"},
        {32, "Space"},        {127, "Delete"},       {266, "KeypadPeriod"}, {267, "KeypadDivide"}, {269, "KeypadMinus"},
        {270, "KeypadPlus"},  {271, "KeypadEnter"},  {272, "KeypadEquals"}, {273, "UpArrow"},      {274, "DownArrow"},
        {275, "RightArrow"},  {276, "LeftArrow"},    {277, "Insert"},       {278, "Home"},         {279, "End"},
        {280, "PageUp"},      {281, "PageDown"},
    };
    // The keypad digits take codes 256 to 265, just below KeypadPeriod at 266.
    for (int digit = 0; digit <= 9; ++digit)
        names.push_back({256 + digit, std::string("Keypad").append(1, char('0' + digit))});
    // The code is that of the lower-case letter, the name is upper case: 'C' gives 97 + 2 = 99,
    // named "C".
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        names.push_back({97 + (letter - 'A'), std::string(1, letter)});
    // F1 is 282, right after PageDown at 281, and F15 is 296.
    for (int key = 1; key <= 15; ++key)
        names.push_back({281 + key, std::string("F").append(std::to_string(key))});
    return names;
}

const std::vector<Named>& KeyCodes()
{
    static const std::vector<Named> s_Names = MakeKeyCodes();
    return s_Names;
}

std::string NameOf(const std::vector<Named>& names, int32_t value)
{
    for (const Named& named : names)
        if (named.value == value)
            return named.name;
    return std::to_string(value);
}

char16_t LowerAscii(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
}

bool EqualsIgnoringAsciiCase(const std::u16string& text, const std::string& name)
{
    // Equal sizes let the loop below index both strings with one counter.
    if (text.size() != name.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (LowerAscii(text[i]) != LowerAscii(static_cast<char16_t>(static_cast<unsigned char>(name[i]))))
            return false;
    return true;
}

// Writes value only on success, so the caller's variable survives text that is not a number.
bool TryParseDecimal(const std::u16string& text, int32_t& value)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    // Catches empty text as well as a lone sign.
    if (i == text.size())
        return false;
    int64_t magnitude = 0;
    for (; i < text.size(); ++i)
    {
        if (text[i] < u'0' || text[i] > u'9')
            return false;
        magnitude = magnitude * 10 + (text[i] - u'0');
        // One more than INT32_MAX is let through so that "-2147483648" parses. Testing after each
        // digit also keeps the 64-bit sum from overflowing on long input.
        if (magnitude > int64_t(INT32_MAX) + 1)
            return false;
    }
    // Without a minus sign 2147483648 does not fit and is refused here.
    if (!negative && magnitude > INT32_MAX)
        return false;
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
}
} // namespace EnumTables
using namespace EnumTables;

std::string EventTypeText(int32_t type)
{
    return NameOf(EventTypes(), type);
}

std::string ModifiersText(int32_t modifiers)
{
    if (modifiers == 0)
        return "None";
    int32_t named = 0;
    for (const Named& flag : Modifiers())
        named |= flag.value;
    if ((modifiers & ~named) != 0)
        return std::to_string(modifiers);
    std::string text;
    for (const Named& flag : Modifiers())
        if ((modifiers & flag.value) != 0)
            text += (text.empty() ? "" : ", ") + flag.name;
    return text;
}

std::string KeyCodeText(int32_t keyCode)
{
    return NameOf(KeyCodes(), keyCode);
}

bool TryParseKeyCode(const std::u16string& text, int32_t& keyCode)
{
    const size_t first = text.find_first_not_of(u' ');
    if (first == std::u16string::npos)
        return false;
    // A non-space character exists at this point, so the search from the end succeeds: "  up " has
    // first 2 and last 3, giving "up".
    const std::u16string trimmed = text.substr(first, text.find_last_not_of(u' ') - first + 1);
    if (TryParseDecimal(trimmed, keyCode))
        return true;
    for (const Named& named : KeyCodes())
        if (EqualsIgnoringAsciiCase(trimmed, named.name))
        {
            keyCode = named.value;
            return true;
        }
    return false;
}
} // namespace EventEnumNames
} // namespace TrelmEngine
