#pragma once
// System.Decimal: a 96-bit unsigned integer (hi:mid:lo) scaled by a power of ten (0 to 28, bits
// 16-23 of the flags) with the sign in bit 31 of the flags, laid out as the class library does.
// What the script code here needs of it: made from a float (7 significant digits) or a double
// (15), both rounded half to even as the class library rounds them, and turned into a double.
// A value it cannot hold (infinite, not a number, beyond about ±7.9 × 10^28) raises
// OverflowException; one too small for 28 decimal places is zero.
#include "Platform/Tarnix/Object.h"

#include <cstdint>

namespace Tarnix
{
class Image;

struct Decimal
{
    TARNIX_VALUE_TYPE(Decimal)
    static constexpr uint32_t kSignMask = 0x80000000u;
    static constexpr int kScaleShift = 16;
    static constexpr int kMaxScale = 28;

    static Decimal FromSingle(float value);
    static Decimal FromDouble(double value);
    // The class library's conversion: the integer over ten to the scale, in double arithmetic.
    static double ToDouble(Decimal value);

    int32_t GetScale() const { return int32_t((uint32_t(m_Flags) >> kScaleShift) & 0xFF); }
    bool IsNegative() const { return (uint32_t(m_Flags) & kSignMask) != 0; }
    // The 96-bit integer.
    unsigned __int128 GetMantissa() const
    {
        return (unsigned __int128)uint32_t(m_Hi) << 64 | (unsigned __int128)uint32_t(m_Mid) << 32 | uint32_t(m_Lo);
    }
    // By value: 1.0 equals 1.00, and 0 is 0 whatever its sign.
    bool Equals(const Decimal& other) const;
    int32_t GetHashCode() const;

    int32_t m_Flags;
    int32_t m_Hi;
    int32_t m_Lo;
    int32_t m_Mid;
};
static_assert(sizeof(Decimal) == 16);

void RegisterDecimal(Image* corlib);
} // namespace Tarnix
