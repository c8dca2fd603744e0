#pragma once
// Conversions between colour descriptions. Any thread.

struct ColorRGBAf;

// The linear RGB tint of a black body at the given correlated colour temperature (kelvin,
// clamped to 1,000-40,000), each channel in [0, 1], alpha 1.
ColorRGBAf CorrelatedColorTemperatureToRGB(float kelvin);
