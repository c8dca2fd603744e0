#pragma once
// The shared-exponent RGB9E5 colour encoding of texture format 22 (nine mantissa bits per
// channel, one five-bit exponent with bias 15). Any thread.

#include <cstdint>

struct ColorRGBAf;

// Channels clamped to [0, 65408] (NaN and values at or below 0 give 0): red bits 0..8, green
// 9..17, blue 18..26, exponent 27..31.
uint32_t PackRGB9E5(float r, float g, float b);
// (r, g, b, 1).
ColorRGBAf UnpackRGB9E5(uint32_t packed);
