/*
 * Converts text in one pass, a code point at a time: a decoding step takes one from the input and
 * moves the input pointer on, and an encoder writes it and returns the advanced output pointer.
 * Output space is not checked, so the caller's buffer must be sized for the worst case beforehand.
 * The overload that fills an array does this itself: it sizes the array for the worst case, runs
 * the pointer version and trims the result.
 */
#include "Runtime/Core/Containers/UnicodeConversion.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
    // Bytes of the sequence a lead byte announces; 1 for bytes that cannot lead one.
    int SequenceLength(uint8_t lead)
    {
        if (lead < 0x80)
            return 1;
        if ((lead & 0xE0) == 0xC0)
            return 2;
        if ((lead & 0xF0) == 0xE0)
            return 3;
        if ((lead & 0xF8) == 0xF0)
            return 4;
        // Reached by continuation bytes, 0x80 to 0xBF, and by 0xF8 to 0xFF.
        return 1;
    }

    // Needs cursor before end, since the lead byte is read at once. The cursor moves by at least
    // one byte, so the calling loop finishes.
    uint32_t DecodeUTF8(const uint8_t*& cursor, const uint8_t* end)
    {
        uint8_t lead = *cursor;
        int length = SequenceLength(lead);
        // A sequence cut off by the end of the input: the lead byte stands for itself.
        if (length > end - cursor)
            length = 1;
        const uint8_t* b = cursor;
        cursor += length;
        switch (length)
        {
            case 2: return (uint32_t(lead & 0x1F) << 6) | (b[1] & 0x3F);
            case 3: return (uint32_t(lead & 0x0F) << 12) | (uint32_t(b[1] & 0x3F) << 6) | (b[2] & 0x3F);
            case 4: return (uint32_t(lead & 0x07) << 18) | (uint32_t(b[1] & 0x3F) << 12) | (uint32_t(b[2] & 0x3F) << 6) | (b[3] & 0x3F);
            default: return lead;
        }
    }

    // 0xD7C0 is 0xD800 - (0x10000 >> 10), which folds the subtraction of 0x10000 into the high
    // unit. 0x1F600 gives 0x7D + 0xD7C0 = 0xD83D, then 0x200 | 0xDC00 = 0xDE00.
    uint16_t* EncodeUTF16(uint32_t cp, uint16_t* out)
    {
        if (cp < 0x10000)
        {
            *out++ = static_cast<uint16_t>(cp);
            return out;
        }
        *out++ = static_cast<uint16_t>((cp >> 10) + 0xD7C0);
        *out++ = static_cast<uint16_t>((cp & 0x3FF) | 0xDC00);
        return out;
    }

    char* EncodeUTF8(uint32_t cp, char* out)
    {
        if (cp < 0x80)
        {
            *out++ = static_cast<char>(cp);
        }
        else if (cp < 0x800)
        {
            *out++ = static_cast<char>(0xC0 | (cp >> 6));
            *out++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
        else if (cp <= 0xFFFF)
        {
            *out++ = static_cast<char>(0xE0 | (cp >> 12));
            *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
        else
        {
            *out++ = static_cast<char>(0xF0 | (cp >> 18));
            *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
        return out;
    }
}

bool ConvertUTF8toUTF16(const char* text, size_t byteLength, uint16_t* units, size_t* unitCount)
{
    const uint8_t* cursor = reinterpret_cast<const uint8_t*>(text);
    const uint8_t* end = cursor + byteLength;
    uint16_t* out = units;
    while (cursor < end)
        out = EncodeUTF16(DecodeUTF8(cursor, end), out);
    *unitCount = static_cast<size_t>(out - units);
    return true;
}

bool ConvertUTF8toUTF16(const core::string& text, dynamic_array<uint16_t>& units)
{
    size_t byteLength = text.size();
    // The old units are dropped before any growth, as none of them are wanted.
    units.resize_uninitialized(0);
    if (units.capacity() < byteLength)
        units.reserve(byteLength, true);
    // The size is raised to the worst case first, so that every unit written lies within the
    // array; four bytes that become a pair are later trimmed from 4 to 2.
    units.resize_uninitialized(byteLength);
    size_t unitCount = 0;
    ConvertUTF8toUTF16(text.c_str(), byteLength, units.data(), &unitCount);
    units.resize_uninitialized(unitCount);
    return true;
}

bool ConvertUTF16toUTF8(const uint16_t* units, size_t unitCount, char* bytes, size_t* byteCount)
{
    const uint16_t* end = units + unitCount;
    char* out = bytes;
    while (units < end)
    {
        // Moving on at once makes units point at the follower, which is why the pair test checks
        // the end again. The constant removes both surrogate marks and adds 0x10000: (0xD83D <<
        // 10) + 0xDE00 - 0x35FDC00 = 0x1F600.
        uint32_t cp = *units++;
        // A high surrogate pairs only with a low one that follows; any other surrogate is
        // unpaired and becomes U+FFFD, leaving the next unit to be read on its own.
        if ((cp & 0xFC00) == 0xD800 && units < end && (*units & 0xFC00) == 0xDC00)
            cp = (cp << 10) + *units++ - 0x35FDC00;
        else if ((cp & 0xF800) == 0xD800)
            cp = 0xFFFD;
        // A single unit yields at most three bytes and a pair four for its two units, so 3 *
        // unitCount is enough.
        out = EncodeUTF8(cp, out);
    }
    *byteCount = static_cast<size_t>(out - bytes);
    return true;
}
