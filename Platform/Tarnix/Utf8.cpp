/*
 * Converts text between UTF-8 and UTF-16 in two passes: a caller measures with a length function,
 * allocates, then converts. Both passes of a direction step through the input with the same
 * helper, DecodeOne or NextCodePoint, so the measured and written lengths agree even for
 * ill-formed input. No function here adds a terminator or keeps state.
 */
#include "Platform/Tarnix/Utf8.h"

namespace Tarnix
{
namespace
{
constexpr uint32_t kReplacement = 0xFFFD;

// Decodes one code point at `text`; an ill-formed sequence yields U+FFFD and consumes its
// maximal subpart (at least one byte).
uint32_t DecodeOne(const unsigned char* text, size_t available, size_t& consumed)
{
    unsigned char lead = text[0];
    // Set before any return, so even a bad lead byte moves the caller's loop forward.
    consumed = 1;
    if (lead < 0x80)
        return lead;
    int continuation;
    uint32_t codePoint;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the first continuation byte
    // C0 and C1 are left out because they could only begin overlong forms; like stray continuation
    // bytes and F5 to FF, they end in the final else.
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        continuation = 1;
        codePoint = lead & 0x1F;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        continuation = 2;
        codePoint = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0; // overlong
        else if (lead == 0xED)
            high = 0x9F; // surrogates
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        continuation = 3;
        codePoint = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90; // overlong
        else if (lead == 0xF4)
            high = 0x8F; // above U+10FFFF
    }
    else
        return kReplacement;

    for (int i = 1; i <= continuation; ++i)
    {
        if (static_cast<size_t>(i) >= available)
            return kReplacement;
        unsigned char byte = text[i];
        // The offending byte is not consumed, as it may start the next character: E2 82 41 gives
        // one U+FFFD for the first two bytes, then "A".
        if (byte < low || byte > high)
            return kReplacement;
        // Only the first continuation byte has a narrowed range; later ones may be anything from
        // 80 to BF.
        low = 0x80;
        high = 0xBF;
        codePoint = (codePoint << 6) | (byte & 0x3F);
        consumed = static_cast<size_t>(i) + 1;
    }
    return codePoint;
}

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Next code point of UTF-16 text; unpaired surrogates yield U+FFFD.
uint32_t NextCodePoint(const char16_t* units, size_t count, size_t& index)
{
    char16_t unit = units[index++];
    // The index already points past the first unit, so it is checked against count before the
    // second is read. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A high surrogate without
    // its partner consumes just itself.
    if (IsHighSurrogate(unit) && index < count && IsLowSurrogate(units[index]))
        return 0x10000 + ((static_cast<uint32_t>(unit) - 0xD800) << 10) + (units[index++] - 0xDC00);
    if (IsHighSurrogate(unit) || IsLowSurrogate(unit))
        return kReplacement;
    return unit;
}

size_t Utf8Bytes(uint32_t codePoint)
{
    return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
}
} // namespace

size_t Utf16LengthOfUtf8(const char* utf8, size_t byteCount)
{
    const unsigned char* text = reinterpret_cast<const unsigned char*>(utf8);
    size_t units = 0;
    for (size_t i = 0; i < byteCount;)
    {
        size_t consumed;
        units += DecodeOne(text + i, byteCount - i, consumed) >= 0x10000 ? 2 : 1;
        i += consumed;
    }
    return units;
}

// Does not check the room in out; the caller must have sized it with Utf16LengthOfUtf8 over the
// same bytes.
size_t DecodeUtf8(const char* utf8, size_t byteCount, char16_t* out)
{
    const unsigned char* text = reinterpret_cast<const unsigned char*>(utf8);
    size_t written = 0;
    for (size_t i = 0; i < byteCount;)
    {
        size_t consumed;
        uint32_t codePoint = DecodeOne(text + i, byteCount - i, consumed);
        i += consumed;
        if (codePoint >= 0x10000)
        {
            // The reverse of the pairing above: 0x1F600 less 0x10000 is 0xF600, whose upper bits
            // 0x3D give D83D and lower ten bits 0x200 give DE00.
            out[written++] = static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
            out[written++] = static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
        }
        else
            out[written++] = static_cast<char16_t>(codePoint);
    }
    return written;
}

size_t Utf8LengthOfUtf16(const char16_t* units, size_t count)
{
    size_t bytes = 0;
    for (size_t i = 0; i < count;)
        bytes += Utf8Bytes(NextCodePoint(units, count, i));
    return bytes;
}

size_t EncodeUtf8(const char16_t* units, size_t count, char* out, size_t capacity)
{
    size_t written = 0;
    for (size_t i = 0; i < count;)
    {
        uint32_t codePoint = NextCodePoint(units, count, i);
        size_t bytes = Utf8Bytes(codePoint);
        // Stops at the first sequence that does not fit, even if a later, shorter one would: two
        // three-byte characters with a capacity of 4 write 3 bytes.
        if (written + bytes > capacity)
            break;
        unsigned char* target = reinterpret_cast<unsigned char*>(out + written);
        switch (bytes)
        {
            case 1:
                target[0] = static_cast<unsigned char>(codePoint);
                break;
            case 2:
                target[0] = static_cast<unsigned char>(0xC0 | (codePoint >> 6));
                target[1] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
                break;
            case 3:
                // For U+20AC the three groups of bits are 2, 2 and 0x2C, giving E2 82 AC.
                target[0] = static_cast<unsigned char>(0xE0 | (codePoint >> 12));
                target[1] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
                target[2] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
                break;
            default:
                target[0] = static_cast<unsigned char>(0xF0 | (codePoint >> 18));
                target[1] = static_cast<unsigned char>(0x80 | ((codePoint >> 12) & 0x3F));
                target[2] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
                target[3] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
                break;
        }
        written += bytes;
    }
    return written;
}
} // namespace Tarnix
