#include "Platform/Tarnix/NumberParse.h"

#include "Platform/Tarnix/String.h"

#include <charconv>
#include <string>

namespace Tarnix
{
namespace
{
bool IsWhite(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// The text without its surrounding white space, as ASCII; false when another character is left.
bool Trimmed(const String* text, std::string& out)
{
    if (text == nullptr)
        return false;
    const char16_t* units = text->GetChars();
    int32_t begin = 0, end = text->GetLength();
    while (begin < end && IsWhite(units[begin]))
        ++begin;
    while (end > begin && IsWhite(units[end - 1]))
        --end;
    out.clear();
    for (int32_t i = begin; i < end; ++i)
    {
        if (units[i] > 0x7F)
            return false;
        out += char(units[i]);
    }
    return !out.empty();
}

// from_chars reads no "+": a leading plus goes, a second sign stays and refuses.
const char* AfterPlus(const std::string& text)
{
    return text[0] == '+' ? text.data() + 1 : text.data();
}

// The whole text (trimmed) as one number of T in the given base or float format.
template<class T, class Format>
bool ParseWhole(const String* text, T& result, Format format)
{
    std::string digits;
    if (!Trimmed(text, digits))
        return false;
    const char* begin = AfterPlus(digits);
    const char* end = digits.data() + digits.size();
    if (begin == end || *begin == '+')
        return false;
    T value{};
    const auto [stop, error] = std::from_chars(begin, end, value, format);
    if (error != std::errc() || stop != end)
        return false;
    result = value;
    return true;
}
} // namespace

bool ParseInt32(const String* text, int32_t& result)
{
    return ParseWhole(text, result, 10);
}

bool ParseSingle(const String* text, float& result)
{
    return ParseWhole(text, result, std::chars_format::general);
}

bool ParseDouble(const String* text, double& result)
{
    return ParseWhole(text, result, std::chars_format::general);
}
} // namespace Tarnix
