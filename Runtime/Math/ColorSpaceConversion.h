#pragma once
// Conversions between colour descriptions. Any thread.

struct ColorRGBAf;

// The linear RGB tint of a black body at the given correlated colour temperature (kelvin,
// clamped to 1,000-40,000), each channel in [0, 1], alpha 1.
ColorRGBAf CorrelatedColorTemperatureToRGB(float kelvin);

// The sRGB transfer curve, for one channel. Values above 1 (HDR) and NaN follow a plain power
// of 2.2; exactly 1 maps to exactly 1 both ways, and the inverse maps values at or below 0 to 0.
float GammaToLinearSpace(float value);
float LinearToGammaSpace(float value);
