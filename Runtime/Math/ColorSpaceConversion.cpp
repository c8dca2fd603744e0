/*
 * Evaluates piecewise fits for colour temperature and a piecewise gamma curve, with no shared
 * state. The temperature path scales kelvin to thousands, then picks a fit for each channel and
 * limits the quotients with Saturate. The two gamma functions mirror each other's linear and power
 * segments but treat negative input differently.
 */
#include "Runtime/Math/ColorSpaceConversion.h"

#include "Runtime/Math/Color.h"

#include <algorithm>
#include <cmath>

namespace
{
    float Saturate(float v)
    {
        // NaN fails the first comparison and becomes 0.
        return v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f;
    }
}

ColorRGBAf CorrelatedColorTemperatureToRGB(float kelvin)
{
    // Rational fits in thousands of kelvin; the red and green fits change at 6,570 K.
    const float t = kelvin < 1000.0f ? 1.0f : std::min(kelvin, 40000.0f) / 1000.0f;
    const float t2 = t * t;
    float r;
    float g;
    float b;
    if (t < 6.57f)
    {
        r = 1.0f;
        g = Saturate((414.271f * t - 399.809f + 111.543f * t2) / (164.143f * t + 2779.24f + 84.7356f * t2));
    }
    else
    {
        // This denominator crosses zero near t = 3.53, so the fit only works on this branch, where
        // it is at least about 2.79.
        r = Saturate((0.216422f * t + 1.35651f + 0.000633715f * t2) / (0.918711f * t - 3.24223f));
        g = Saturate((734.616f * t + 1370.38f + 0.689955f * t2) / (1699.87f * t - 4625.69f));
    }
    if (t > 6.57f)
        b = 1.0f;
    else
        b = Saturate((-523.53f * t + 348.963f + 183.62f * t2) / (-214.52f * t + 2848.82f + 78.8614f * t2));
    return ColorRGBAf(r, g, b, 1.0f);
}

float GammaToLinearSpace(float value)
{
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, 2.2f);
}

float LinearToGammaSpace(float value)
{
    // Negatives are lost here, whereas GammaToLinearSpace keeps their sign through its linear
    // segment.
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return value * 12.92f;
    if (value < 1.0f)
        return 1.055f * std::pow(value, 0.41666669f) + -0.055f; // one ulp above the float nearest 1/2.4
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, 0.45454547f); // 1/2.2
}
