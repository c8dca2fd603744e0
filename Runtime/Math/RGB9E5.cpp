#include "Runtime/Math/RGB9E5.h"

#include "Runtime/Math/Color.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float kMaxRGB9E5 = 65408.0f; // (511 / 512) x 2^16

    float ClampChannel(float value)
    {
        // The comparisons are false for NaN, which so becomes 0.
        if (!(value > 0.0f))
            return 0.0f;
        return std::min(value, kMaxRGB9E5);
    }

    uint32_t Mantissa(float value, float scale) { return uint32_t(std::floor(value / scale + 0.5f)); }
}

// The shared-exponent encoding GPUs sample: a common 5-bit exponent, three 9-bit mantissas.
uint32_t PackRGB9E5(float r, float g, float b)
{
    r = ClampChannel(r);
    g = ClampChannel(g);
    b = ClampChannel(b);
    const float largest = std::max({r, g, b});
    int exponent = -16;
    if (largest > 0.0f)
    {
        int binaryExponent;
        std::frexp(largest, &binaryExponent); // largest = f x 2^binaryExponent, f in [0.5, 1)
        exponent = std::max(binaryExponent - 1, -16);
    }
    float scale = std::ldexp(1.0f, exponent - 8);
    if (Mantissa(largest, scale) == 512)
    {
        scale *= 2.0f;
        ++exponent;
    }
    return Mantissa(r, scale) | (Mantissa(g, scale) << 9) | (Mantissa(b, scale) << 18) | (uint32_t(exponent + 16) << 27);
}

ColorRGBAf UnpackRGB9E5(uint32_t packed)
{
    const float scale = std::ldexp(1.0f, int(packed >> 27) - 24);
    return ColorRGBAf(float(packed & 0x1FFu) * scale, float((packed >> 9) & 0x1FFu) * scale, float((packed >> 18) & 0x1FFu) * scale, 1.0f);
}
