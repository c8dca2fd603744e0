#pragma once
// The enumeration names of EventType, EventModifiers and KeyCode as script code spells them:
// their text forms (a value without a name prints as its number), and KeyCode's name parse.
#include <cstdint>
#include <string>

namespace TrelmEngine
{
namespace EventEnumNames
{
std::string EventTypeText(int32_t type);
// Flags: the set bits' names joined with ", ", lowest first,
// "None" for 0; bits without a name leave the whole word as its number.
std::string ModifiersText(int32_t modifiers);
std::string KeyCodeText(int32_t keyCode);
// A KeyCode name, case ignored, or a decimal number (sign allowed), surrounding spaces ignored.
// False for anything else.
bool TryParseKeyCode(const std::u16string& text, int32_t& keyCode);
} // namespace EventEnumNames
} // namespace TrelmEngine
