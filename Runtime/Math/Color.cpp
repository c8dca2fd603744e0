#include "Runtime/Math/Color.h"

#include "Runtime/Math/Simd/Float4.h"

const ColorRGBAf kColorDarkBlueGrey(34.0f / 255.0f, 44.0f / 255.0f, 54.0f / 255.0f, 1.0f);
const ColorRGBAf kColorDarkWarmGrey(35.0f / 255.0f, 31.0f / 255.0f, 32.0f / 255.0f, 1.0f);

ColorRGBA32 ToColorRGBA32(const ColorRGBAf& c)
{
    // The four channels at once: clamped to [0, 1] (the max's NaN gives its second operand, 0,
    // so the conversion never sees a NaN), scaled and rounded half up by truncation.
    using namespace math4;
    const float4 low = Max(LoadUnaligned(&c.r), Splat(0.0f));
    const float4 clamped = Min(low, Splat(1.0f));
    const int4 bytes = TruncateToInt(clamped * Splat(255.0f) + Splat(0.5f));
    return ColorRGBA32(uint8_t(Lane(bytes, 0)), uint8_t(Lane(bytes, 1)), uint8_t(Lane(bytes, 2)), uint8_t(Lane(bytes, 3)));
}
