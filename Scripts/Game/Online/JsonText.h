#pragma once
// The JSON value model's text pieces: the skip set, trimming, and 32-bit floats read and
// written in the invariant culture (the process's locale never changes them). Any thread.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace Game::JsonText
{
// Space, tab, line feed, carriage return.
inline bool IsSkip(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// The range [begin, end) without skip characters at either end.
void Trim(const char16_t* text, int32_t& begin, int32_t& end);

// Optional sign, digits with an optional '.', an optional exponent, surrounding white space.
// False for anything else and for a value beyond the float range; a value too small for a float
// reads as zero.
bool ReadFloat(const char16_t* text, int32_t length, float& value);

// Seven significant digits, general format ("1.5", "1E-07", "1.677722E+07"); the non-finite
// values as "Infinity", "-Infinity" and "NaN". Answers the characters written (at most 24).
int32_t WriteFloat(float value, char* out);
constexpr int32_t kFloatTextCapacity = 32;

// The truncating float-to-integer cast, saturated so that no float is undefined as an integer:
// NaN reads 0, values beyond the range the nearest end.
template<class I>
I Truncate(float value)
{
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<float>(std::numeric_limits<I>::min()))
        return std::numeric_limits<I>::min();
    if (value >= static_cast<float>(std::numeric_limits<I>::max()))
        return std::numeric_limits<I>::max();
    return static_cast<I>(value);
}

// Appends ASCII or UTF-8-free ASCII text as UTF-16 units.
void AppendAscii(std::u16string& out, const char* text);
} // namespace Game::JsonText
