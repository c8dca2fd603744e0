/*
 * Turns bytes into Base64 text and back, three bytes to four characters through a 24-bit group.
 * The encoder indexes the alphabet and the decoder inverts it by character ranges, so the two must
 * change together. The decoder accepts just what the encoder can write, which lets any accepted
 * text encode back to itself.
 */
#include "Scripts/Engine/Networking/Match/Base64Text.h"

namespace TrelmEngine
{
namespace Networking
{
namespace Match
{
namespace
{
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int ValueOf(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    // '=' ends here too, so padding in a wrong place is refused like any foreign character.
    return -1;
}
} // namespace

// Missing bytes of the last group count as zero and their characters become '='. The single byte
// 0xFF makes the triple 0xFF0000, sextets 63 and 48, hence "/w==".
std::string EncodeBase64(const uint8_t* bytes, size_t count)
{
    std::string text;
    text.reserve((count + 2) / 3 * 4);
    for (size_t i = 0; i < count; i += 3)
    {
        const uint32_t a = bytes[i];
        const uint32_t b = i + 1 < count ? bytes[i + 1] : 0;
        const uint32_t c = i + 2 < count ? bytes[i + 2] : 0;
        const uint32_t triple = (a << 16) | (b << 8) | c;
        text += kAlphabet[(triple >> 18) & 63];
        text += kAlphabet[(triple >> 12) & 63];
        text += i + 1 < count ? kAlphabet[(triple >> 6) & 63] : '=';
        text += i + 2 < count ? kAlphabet[triple & 63] : '=';
    }
    return text;
}

// Empty text succeeds with no bytes. "/w==" gives 0xFF, while "/x==" is refused: x is 49, and 49 &
// 15 leaves a dropped bit set.
bool DecodeBase64(const std::string& text, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    if (text.size() % 4 != 0)
        return false;
    for (size_t i = 0; i < text.size(); i += 4)
    {
        const bool last = i + 4 == text.size();
        int values[4];
        int padding = 0;
        for (int j = 0; j < 4; ++j)
        {
            const char c = text[i + size_t(j)];
            if (c == '=' && last && j >= 2)
            {
                values[j] = 0;
                ++padding;
                continue;
            }
            // Nothing but padding may follow padding.
            if (padding > 0)
            {
                bytes.clear();
                return false;
            }
            values[j] = ValueOf(c);
            if (values[j] < 0)
            {
                bytes.clear();
                return false;
            }
        }
        // Bits the padding drops must be zero: each byte string has one text.
        if ((padding == 1 && (values[2] & 3) != 0) || (padding == 2 && (values[1] & 15) != 0))
        {
            bytes.clear();
            return false;
        }
        const uint32_t triple = uint32_t(values[0]) << 18 | uint32_t(values[1]) << 12 | uint32_t(values[2]) << 6 | uint32_t(values[3]);
        bytes.push_back(uint8_t(triple >> 16));
        if (padding < 2)
            bytes.push_back(uint8_t(triple >> 8));
        if (padding < 1)
            bytes.push_back(uint8_t(triple));
    }
    return true;
}
} // namespace Match
} // namespace Networking
} // namespace TrelmEngine
