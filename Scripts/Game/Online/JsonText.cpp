/*
 * Turns JSON number text into 32-bit floats and back, and holds two small text helpers. ReadFloat
 * checks the grammar itself while it builds an unsigned ASCII copy, lets from_chars do the
 * rounding, then puts the sign back. WriteFloat goes the other way into a caller's buffer. No
 * state is kept between calls.
 */
#include "Scripts/Game/Online/JsonText.h"

#include "Scripts/Game/GameNames.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace Game::JsonText
{
namespace
{
// The class library's white space for numbers: tab to carriage return, and space.
bool IsNumberSpace(char16_t c)
{
    // Wider than IsSkip: vertical tab and form feed also lie in this range.
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

bool IsDigit(char16_t c)
{
    // ASCII digits only, so the casts to char in ReadFloat lose nothing.
    return c >= u'0' && c <= u'9';
}
} // namespace

void Trim(const char16_t* text, int32_t& begin, int32_t& end)
{
    // A range of nothing but skip characters ends empty, with begin moved up to end.
    while (begin < end && IsSkip(text[begin]))
        ++begin;
    while (end > begin && IsSkip(text[end - 1]))
        --end;
}

bool ReadFloat(const char16_t* text, int32_t length, float& value)
{
    int32_t i = 0;
    int32_t end = length;
    while (i < end && IsNumberSpace(text[i]))
        ++i;
    while (end > i && IsNumberSpace(text[end - 1]))
        --end;
    // The grammar is checked here; from_chars then reads the ASCII copy, which it rounds
    // correctly and never reads through the locale.
    std::string ascii;
    ascii.reserve(static_cast<size_t>(end - i));
    bool negative = false;
    // The sign stays out of the copy because from_chars rejects a leading '+'.
    if (i < end && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    int32_t digits = 0;
    // The decimal exponent of the first non-zero digit (d.ddd x 10^m), for telling an overflow
    // from an underflow; numbers of no non-zero digit are zero and never out of range.
    int64_t magnitude = 0;
    bool seenNonZero = false;
    int64_t integerDigits = 0;
    int64_t leadingFractionZeros = 0;
    for (; i < end && IsDigit(text[i]); ++i, ++digits)
    {
        ascii.push_back(static_cast<char>(text[i]));
        if (seenNonZero || text[i] != u'0')
        {
            seenNonZero = true;
            ++integerDigits;
        }
    }
    if (i < end && text[i] == u'.')
    {
        ascii.push_back('.');
        for (++i; i < end && IsDigit(text[i]); ++i, ++digits)
        {
            ascii.push_back(static_cast<char>(text[i]));
            if (!seenNonZero && text[i] == u'0')
                ++leadingFractionZeros;
            else
                seenNonZero = true;
        }
    }
    // "5." and ".5" pass; "." and an empty text fail here.
    if (digits == 0)
        return false;
    int64_t exponent = 0;
    if (i < end && (text[i] == u'e' || text[i] == u'E'))
    {
        ascii.push_back('e');
        ++i;
        bool negativeExponent = false;
        if (i < end && (text[i] == u'+' || text[i] == u'-'))
        {
            negativeExponent = text[i] == u'-';
            ascii.push_back(static_cast<char>(text[i++]));
        }
        if (i == end || !IsDigit(text[i]))
            return false;
        for (; i < end && IsDigit(text[i]); ++i)
        {
            ascii.push_back(static_cast<char>(text[i]));
            // Growth stops once the exponent reaches 1000000000, so a long run of exponent digits
            // can't overflow; the digits still go into the copy.
            if (exponent < 1000000000)
                exponent = exponent * 10 + (text[i] - u'0');
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != end)
        return false;
    // "123e5" gives 2 + 5 = 7; "0.0012" has two leading fraction zeros and gives -3.
    magnitude = (integerDigits > 0 ? integerDigits - 1 : -leadingFractionZeros - 1) + exponent;
    float read = 0.0f;
    const std::from_chars_result result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), read);
    if (result.ec == std::errc::result_out_of_range)
    {
        // from_chars reports both directions with the same code: "1e39" has magnitude 39 and
        // fails, "1e-50" has -50 and reads as zero.
        if (magnitude >= 0)
            return false;
        read = 0.0f;
    }
    else if (result.ec != std::errc() || result.ptr != ascii.data() + ascii.size())
        return false;
    value = negative ? -read : read;
    return true;
}

int32_t WriteFloat(float value, char* out)
{
    const char* fixed = nullptr;
    if (std::isnan(value))
        fixed = GameNames::kJsonNotANumber;
    else if (std::isinf(value))
        fixed = value < 0 ? GameNames::kJsonNegativeInfinity : GameNames::kJsonPositiveInfinity;
    if (fixed)
    {
        const size_t length = std::strlen(fixed);
        std::memcpy(out, fixed, length);
        return static_cast<int32_t>(length);
    }
    // No terminating zero is written, so the caller must use the returned count; out needs room
    // for kFloatTextCapacity characters.
    const std::to_chars_result result = std::to_chars(out, out + kFloatTextCapacity, value, std::chars_format::general, 7);
    for (char* c = out; c < result.ptr; ++c)
        if (*c == 'e')
            *c = 'E';
    return static_cast<int32_t>(result.ptr - out);
}

void AppendAscii(std::u16string& out, const char* text)
{
    // Going through unsigned char keeps a byte above 0x7F from being sign-extended.
    for (; *text; ++text)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
}
} // namespace Game::JsonText
