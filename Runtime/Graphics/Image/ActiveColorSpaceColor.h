#pragma once
// Colours made ready for 8-bit vertex data, which the shaders read as-is in either colour space.
// Any thread.

#include "Runtime/Math/Color.h"

// In linear colour space red, green and blue go from sRGB to linear first; alpha stays. Each
// channel is then clamped to [0, 1] (NaN to 0) and rounded to 8 bits.
ColorRGBA32 ColorToColorSpace32(const ColorRGBAf& color, bool linearColorSpace);
// The same in the active colour space.
ColorRGBA32 ColorToActiveColorSpace32(const ColorRGBAf& color);
