#pragma once
// 32-bit float to 16-bit half float, by a 256-entry table indexed by the float's biased
// exponent. Writers of half-float texture, vertex and image data inline FloatToHalf; readers
// widen with HalfToFloat, which is exact.
//
// Rounding: to nearest, ties away from zero (the table keeps one extra low bit and adds 1), so
// a carry may step into the next exponent or into infinity. Values below 2^-25 become signed
// zero, values from 65520 up become infinity, and a NaN stays a quiet NaN (bit 0x100 set)
// keeping its top mantissa bits.

#include <cstdint>
#include <cstring>

// Entry e: base (bits 0-15) and mantissa right-shift (bits 16-23), both in units of half a
// half-float step. Filled at start-up by InitializeHalfConversionTable; read-only afterwards.
extern uint32_t HalfConversionTable[256];

// Fills the table; idempotent. Start-up runs it through the initialisation registry.
void InitializeHalfConversionTable();

inline uint16_t FloatToHalf(float f)
{
    uint32_t w;
    std::memcpy(&w, &f, sizeof(w));
    const uint32_t entry = HalfConversionTable[(w >> 23) & 0xFFu];
    const uint32_t base = entry & 0xFFFFu;
    const uint32_t shift = (entry >> 16) & 31u;
    const uint32_t m = (w & 0x7FFFFFu) >> shift;
    uint32_t h;
    if ((w & 0x7FFFFFFFu) <= 0x7F800000u)
        h = (((base | m) & 0xFFFFu) + 1u) >> 1;
    else
        h = (((base >> 1) | (m >> 1)) & 0x7FFFu) | 0x100u;
    return static_cast<uint16_t>(h | ((w >> 16) & 0x8000u));
}

// Every half is exactly representable as a float: denormals, infinities and NaNs included.
inline float HalfToFloat(uint16_t h)
{
    const uint32_t sign = uint32_t(h & 0x8000u) << 16;
    const uint32_t exponent = (h >> 10) & 0x1Fu;
    uint32_t mantissa = h & 0x3FFu;
    uint32_t w;
    if (exponent == 0x1Fu)
        w = sign | 0x7F800000u | (mantissa << 13);
    else if (exponent != 0)
        w = sign | ((exponent + 112u) << 23) | (mantissa << 13);
    else if (mantissa == 0)
        w = sign;
    else
    {
        // Denormal: normalise the mantissa into the float's implicit bit.
        uint32_t e = 113;
        while ((mantissa & 0x400u) == 0)
        {
            mantissa <<= 1;
            --e;
        }
        w = sign | (e << 23) | ((mantissa & 0x3FFu) << 13);
    }
    float f;
    std::memcpy(&f, &w, sizeof(f));
    return f;
}
