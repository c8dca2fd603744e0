/*
 * Converts between script strings and UTF-8 std::string, and builds message texts from formats
 * with numbered slots. NameOf goes through IsLive before it reads a name.
 */
#include "Scripts/Kits/Targeting/TargetingTexts.h"

#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/EngineObjects.h"

#include <charconv>

namespace Targeting
{
bool IsLive(TrelmEngine::Object* object)
{
    return TrelmEngine::Object::op_Implicit(object);
}

std::string Utf8(Tarnix::String* text)
{
    return Tarnix::Utf8Of(text);
}

Tarnix::String* Text(const std::string& utf8)
{
    return Tarnix::String::NewWithLength(utf8.data(), utf8.size());
}

std::string FloatText(float value)
{
    char digits[32];
    // to_chars ignores the locale and writes no terminating null, so the result's end pointer
    // gives the length; 0.5f becomes "0.5".
    const auto result = std::to_chars(digits, digits + sizeof(digits), value);
    return std::string(digits, result.ptr);
}
std::string Fill(const char* format, std::initializer_list<std::string> values)
{
    std::string text = format;
    size_t index = 0;
    for (const std::string& value : values)
    {
        std::string slot = "{";
        slot += std::to_string(index++);
        slot += '}';
        // Replaces the first occurrence of the slot; "{0}: {1}" with "A" and "B" becomes "A: {1}",
        // then "A: B".
        const size_t at = text.find(slot);
        if (at != std::string::npos)
            text.replace(at, slot.size(), value);
    }
    return text;
}

std::string NameOf(TrelmEngine::Object* object)
{
    return IsLive(object) ? Utf8(object->GetName()) : "null";
}
} // namespace Targeting
