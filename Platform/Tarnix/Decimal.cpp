#include "Platform/Tarnix/Decimal.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"

#include <cmath>

namespace Tarnix
{
namespace
{
typedef unsigned __int128 Wide;

constexpr const char* kOverflowMessage = "Value was either too large or too small for a Decimal.";
constexpr Wide kMaxMantissa = (Wide(1) << 96) - 1;

Wide PowerOfTen(int power)
{
    Wide result = 1;
    while (power-- > 0)
        result *= 10;
    return result;
}

double DoublePowerOfTen(int power)
{
    static const double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14,
                                     1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22, 1e23, 1e24, 1e25, 1e26, 1e27, 1e28, 1e29,
                                     1e30, 1e31, 1e32, 1e33, 1e34, 1e35, 1e36, 1e37, 1e38, 1e39, 1e40, 1e41, 1e42, 1e43};
    return kPowers[power];
}

Decimal Make(Wide mantissa, int scale, bool negative)
{
    Decimal result;
    result.m_Lo = int32_t(uint32_t(mantissa));
    result.m_Mid = int32_t(uint32_t(mantissa >> 32));
    result.m_Hi = int32_t(uint32_t(mantissa >> 64));
    result.m_Flags = int32_t(uint32_t(scale) << Decimal::kScaleShift | (negative && mantissa != 0 ? Decimal::kSignMask : 0u));
    return result;
}

// The e of |value| in [2^(e-1), 2^e): what the class library reads from the exponent bits (large
// for infinities and not-a-number, very small for zero).
int BinaryExponent(double value)
{
    if (std::isnan(value) || std::isinf(value))
        return 4096;
    if (value == 0)
        return -4096;
    int exponent = 0;
    std::frexp(value, &exponent);
    return exponent;
}

// The class library's conversion of a binary float with `digits` significant decimal digits:
// the value is scaled by a power of ten (estimated from its binary exponent through
// log10(2) ≈ 19728 / 2^16) into [10^(digits-1), 10^digits), rounded half to even to an integer,
// and the power taken back out again, dropping the trailing zeros it can.
Decimal FromBinary(double value, int digits, int maxTrailingZeros)
{
    const int exponent = BinaryExponent(value);
    // The largest scale, 10^28, is just above 2^93: anything below 2^-95 rounds to zero.
    if (exponent < -94)
        return Make(0, 0, false);
    if (exponent > 96)
        RaiseNew(OverflowException::StaticClass(), kOverflowMessage);
    const bool negative = value < 0;
    double scaled = std::fabs(value);
    const double upper = DoublePowerOfTen(digits);
    int power = (digits - 1) - ((exponent * 19728) >> 16);
    if (power >= 0)
    {
        if (power > Decimal::kMaxScale)
            power = Decimal::kMaxScale;
        scaled *= DoublePowerOfTen(power);
    }
    else if (power != -1 || scaled >= upper)
        scaled /= DoublePowerOfTen(-power);
    else
        power = 0;
    if (scaled < upper / 10 && power < Decimal::kMaxScale)
    {
        scaled *= 10;
        ++power;
    }
    uint64_t mantissa = uint64_t(scaled);
    const double rest = scaled - double(mantissa);
    if (rest > 0.5 || (rest == 0.5 && (mantissa & 1) != 0))
        ++mantissa;
    if (mantissa == 0)
        return Make(0, 0, false);
    if (power < 0)
    {
        const Wide whole = Wide(mantissa) * PowerOfTen(-power);
        if (whole > kMaxMantissa)
            RaiseNew(OverflowException::StaticClass(), kOverflowMessage);
        return Make(whole, 0, negative);
    }
    // The scale never drops below zero, nor by more than the digits below the leading one.
    for (int drop = power < maxTrailingZeros ? power : maxTrailingZeros; drop > 0 && mantissa % 10 == 0; --drop)
    {
        mantissa /= 10;
        --power;
    }
    return Make(mantissa, power, negative);
}

// Trailing zeros removed from the integer and the scale alike.
void Normalise(Wide& mantissa, int& scale)
{
    while (scale > 0 && mantissa != 0 && mantissa % 10 == 0)
    {
        mantissa /= 10;
        --scale;
    }
    if (mantissa == 0)
        scale = 0;
}
} // namespace

Decimal Decimal::FromSingle(float value)
{
    return FromBinary(value, 7, 6);
}

Decimal Decimal::FromDouble(double value)
{
    return FromBinary(value, 15, 14);
}

double Decimal::ToDouble(Decimal value)
{
    const uint64_t low = uint64_t(uint32_t(value.m_Mid)) << 32 | uint32_t(value.m_Lo);
    const double whole = double(low) + double(uint32_t(value.m_Hi)) * 18446744073709551616.0;
    const double result = whole / DoublePowerOfTen(value.GetScale() <= kMaxScale ? value.GetScale() : kMaxScale);
    return value.IsNegative() ? -result : result;
}

bool Decimal::Equals(const Decimal& other) const
{
    Wide a = GetMantissa(), b = other.GetMantissa();
    int scaleA = GetScale(), scaleB = other.GetScale();
    Normalise(a, scaleA);
    Normalise(b, scaleB);
    return a == b && scaleA == scaleB && (a == 0 || IsNegative() == other.IsNegative());
}

int32_t Decimal::GetHashCode() const
{
    Wide mantissa = GetMantissa();
    int scale = GetScale();
    Normalise(mantissa, scale);
    const uint64_t folded = uint64_t(mantissa) ^ uint64_t(mantissa >> 64) ^ (uint64_t(scale) << 56) ^ (mantissa != 0 && IsNegative() ? 1u : 0u);
    return int32_t(uint32_t(folded) ^ uint32_t(folded >> 32));
}

void RegisterDecimal(Image* corlib)
{
    constexpr uint16_t kPrivate = FieldAttributes::Private;
    constexpr uint16_t kConversion = MethodAttributes::Public | MethodAttributes::Static | MethodAttributes::SpecialName;
    ClassBuilder<Decimal>(corlib, "System", "Decimal", TypeAttributes::Public | TypeAttributes::Sealed | TypeAttributes::SequentialLayout)
        .Field("flags", &Decimal::m_Flags, kPrivate)
        .Field("hi", &Decimal::m_Hi, kPrivate)
        .Field("lo", &Decimal::m_Lo, kPrivate)
        .Field("mid", &Decimal::m_Mid, kPrivate)
        .Method("op_Explicit", &Decimal::FromSingle, kConversion)
        .Method("op_Explicit", &Decimal::FromDouble, kConversion)
        .Method("ToDouble", &Decimal::ToDouble)
        .Method("Equals", static_cast<bool (Decimal::*)(const Decimal&) const>(&Decimal::Equals))
        .Method("GetHashCode", &Decimal::GetHashCode, MethodAttributes::Public | MethodAttributes::Virtual);
}
} // namespace Tarnix
