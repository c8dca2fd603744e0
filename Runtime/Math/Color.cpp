#include "Runtime/Math/Color.h"

namespace
{
    uint8_t ToByte(float v)
    {
        // Written so that NaN takes the 0 branch: the conversion below never sees it.
        const float clamped = v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f;
        return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
    }
}

const ColorRGBAf kColorDarkBlueGrey(34.0f / 255.0f, 44.0f / 255.0f, 54.0f / 255.0f, 1.0f);
const ColorRGBAf kColorDarkWarmGrey(35.0f / 255.0f, 31.0f / 255.0f, 32.0f / 255.0f, 1.0f);

ColorRGBA32 ToColorRGBA32(const ColorRGBAf& c)
{
    return ColorRGBA32(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
}
