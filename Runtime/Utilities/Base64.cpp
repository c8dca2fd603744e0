/*
 * Decodes Base64 text in one pass that serves both for measuring and for writing. Classify turns
 * each byte into a 6-bit value or a negative marker, and Decode collects the values in groups of
 * up to four and flushes each group as bytes. Base64DecodedSize runs the pass without output and
 * works from the symbol count, and Base64Decode uses that to refuse a buffer that is too small.
 */
#include "Runtime/Utilities/Base64.h"

#include <cstdint>

namespace
{
    // The markers are negative so that they cannot collide with the symbol values 0 to 63.
    const int8_t kSkip = -1;
    const int8_t kInvalid = -2;
    const int8_t kPad = -3;

    int8_t Classify(unsigned char c)
    {
        if (c >= 'A' && c <= 'Z')
            return int8_t(c - 'A');
        if (c >= 'a' && c <= 'z')
            return int8_t(c - 'a' + 26);
        if (c >= '0' && c <= '9')
            return int8_t(c - '0' + 52);
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        if (c == '=')
            return kPad;
        if (c == 0 || c == ' ' || (c >= 9 && c <= 13))
            return kSkip;
        return kInvalid;
    }

    // Walks the text group by group; out null only counts. Returns false for an invalid byte.
    // Never writes more than size bytes.
    bool Decode(const char* text, size_t length, uint8_t* out, size_t size, size_t& written, size_t& symbols)
    {
        written = 0;
        symbols = 0;
        uint32_t group[4];
        size_t k = 0;
        auto flush = [&]()
        {
            // A group of k symbols yields k - 1 bytes, and a single symbol has too few bits for
            // one. "TWE=" has the values 19, 22 and 4, so bits is 0x4D6100 and the bytes 0x4D 0x61
            // ("Ma") are written.
            if (k >= 2 && out != nullptr)
            {
                const uint32_t bits = (group[0] << 18) | (group[1] << 12) | (k > 2 ? group[2] << 6 : 0) | (k > 3 ? group[3] : 0);
                const uint8_t bytes[3] = { uint8_t(bits >> 16), uint8_t(bits >> 8), uint8_t(bits) };
                for (size_t i = 0; i + 1 < k && written < size; ++i)
                    out[written++] = bytes[i];
            }
            // Needed when only counting too, as group has room for just four values.
            k = 0;
        };

        for (size_t i = 0; i < length; ++i)
        {
            const int8_t value = Classify(static_cast<unsigned char>(text[i]));
            if (value == kSkip)
                continue;
            if (value == kInvalid)
                return false;
            if (value == kPad)
            {
                flush();
                continue;
            }
            group[k++] = uint32_t(value);
            ++symbols;
            if (k == 4)
                flush();
        }
        flush();
        return true;
    }
}

size_t Base64DecodedSize(const char* text, size_t length)
{
    size_t written, symbols;
    if (!Decode(text, length, nullptr, 0, written, symbols))
        return 0;
    const size_t rest = symbols % 4;
    return (symbols / 4) * 3 + (rest >= 2 ? rest - 1 : 0);
}

size_t Base64Decode(const char* text, size_t length, void* out, size_t size)
{
    // Tested before the null text, so a null text of length 0 gives 0 and not the upper bound.
    if (length == 0)
        return 0;
    const size_t upperBound = length * 3 / 4 + 3;
    if (text == nullptr)
        return upperBound;
    if (out == nullptr || size == 0)
        return Base64DecodedSize(text, length);
    // The counting pass is run only if size is below the upper bound. For 8 characters the bound
    // is 9, so a buffer of 9 or more goes straight to decoding.
    if (size < upperBound && size < Base64DecodedSize(text, length))
        return 0;
    size_t written, symbols;
    // An invalid byte is noticed only when it is reached, so out may already hold earlier groups
    // when 0 is returned.
    if (!Decode(text, length, static_cast<uint8_t*>(out), size, written, symbols))
        return 0;
    return written;
}
