/*
 * Approximates powers of two and base-2 logarithms by splitting a float into exponent and
 * mantissa, and builds the decibel and smoothing conversions on that pair.
 */
#include "Modules/Audio/Public/mixer/AudioMixerMath.h"

#include <cmath>
#include <cstring>

namespace MixerMath
{
namespace
{
    // 3.3229959 rather than log2(10): the constant the gains of stored mixers were tuned with.
    constexpr float kDecibelFactor = 0.05f * 3.3229959f;
    constexpr float kPowerFactor = 0.1f * 3.3229959f;
}

float FastExp2(float x)
{
    // fmax also turns a NaN into -127, which ends as 0 below.
    const float t = std::fmax(x, -127.0f);
    const float i = std::floor(t);
    const float f = t - i;
    // The quadratic gives 1 at f = 0 and about 2 at f = 1, so neighbouring octaves join without a
    // step.
    const float mantissa = (0.31772992f * f + 0.68227011f) * f + 1.0f;
    // 2^i directly in the exponent field; i stays within -127..127 for any finite gain wanted.
    const int32_t exponent = int32_t(i) + 127;
    if (exponent <= 0)
        return 0.0f;
    if (exponent >= 255)
        return INFINITY;
    const uint32_t bits = uint32_t(exponent) << 23;
    float power;
    std::memcpy(&power, &bits, sizeof(power));
    return mantissa * power;
}

float FastLog2(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof(bits));
    const int32_t e = int32_t((bits >> 23) & 0xFF) - 127;
    const uint32_t mantissaBits = (bits & 0x007FFFFFu) | 0x3F800000u;
    float onePlusM;
    std::memcpy(&onePlusM, &mantissaBits, sizeof(onePlusM));
    const float m = onePlusM - 1.0f;
    return float(e) + m * 1.4379071f + m * m * (0.19438113f * m - 0.6322882f);
}

float DecibelToGain(float decibels)
{
    // Written as a negated test so that NaN gives silence too. Worked value: -20 dB becomes
    // 2^-3.323, that is 1.6075 / 16, about 0.1005.
    if (!(decibels > -80.0f))
        return 0.0f;
    return FastExp2(decibels * kDecibelFactor);
}

float DecibelToPower(float decibels)
{
    return FastExp2(decibels * kPowerFactor);
}

float OnePoleCoefficient(float a, float frames)
{
    if (frames <= 0.0f)
        return 1.0f;
    return 1.0f - FastExp2(FastLog2(1.0f - a) / frames);
}
} // namespace MixerMath
