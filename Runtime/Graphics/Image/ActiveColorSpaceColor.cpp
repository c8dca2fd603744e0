/*
 * Turns a float colour into 8-bit channels, with red, green and blue put through the sRGB curve
 * first when linear output is asked for.
 */
#include "Runtime/Graphics/Image/ActiveColorSpaceColor.h"

#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Math/ColorSpaceConversion.h"

ColorRGBA32 ColorToColorSpace32(const ColorRGBAf& color, bool linearColorSpace)
{
    if (!linearColorSpace)
        return ToColorRGBA32(color);
    return ToColorRGBA32(ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a));
}

ColorRGBA32 ColorToActiveColorSpace32(const ColorRGBAf& color)
{
    // Uninitialized counts as Gamma here: only Linear runs the curve.
    return ColorToColorSpace32(color, GetActiveColorSpace() == ColorSpace::Linear);
}
