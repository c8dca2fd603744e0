#pragma once
// The 128-bit decimal of the wire: a 96-bit magnitude in three words (low, middle, high) and a
// flags word with the scale (a power of ten, 0..28) in bits 16..23 and the sign in bit 31. The
// runtime has no decimal type of its own, so the words are kept as they travel.
#include <cstdint>

namespace TrelmEngine
{
namespace Networking
{
struct NetDecimal
{
    int32_t low;
    int32_t middle;
    int32_t high;
    int32_t flags;

    static constexpr uint32_t kSignBit = 0x80000000u;
    static constexpr uint32_t kScaleBits = 0x00FF0000u;
    static bool FlagsValid(int32_t flags)
    {
        const uint32_t bits = static_cast<uint32_t>(flags);
        return (bits & ~(kSignBit | kScaleBits)) == 0 && ((bits & kScaleBits) >> 16) <= 28;
    }
    // Invalid flags raise ArgumentException.
    static NetDecimal FromWords(int32_t low, int32_t middle, int32_t high, int32_t flags);
    bool operator==(const NetDecimal&) const = default;
};
} // namespace Networking
} // namespace TrelmEngine
