#pragma once
// The mixer's fast exponentials: decibels to gain and the meters' one-pole coefficients, with
// a floor-and-quadratic 2^x instead of the library's power function. Any thread.

#include <cstdint>

namespace MixerMath
{
// 2^x: the integer part built in the float's exponent, the fraction by a quadratic; x is
// clamped at -127 below.
float FastExp2(float x);
// log2(x) for x > 0 by the exponent and a cubic in the mantissa.
float FastLog2(float x);
// Gain of a level in decibels; -80 dB and below give 0 exactly.
float DecibelToGain(float decibels);
// 10^(decibels / 10): a power ratio (the suspension threshold), by the same approximation.
float DecibelToPower(float decibels);
// 1 when frames <= 0, else 1 - (1 - a)^(1 / frames), by the fast logarithm and exponential.
float OnePoleCoefficient(float a, float frames);
} // namespace MixerMath
