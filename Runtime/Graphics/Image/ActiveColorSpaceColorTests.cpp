/*
 * Runs a table of colours through ColorToActiveColorSpace32 with the active colour space faked by
 * a hook. The hook is a plain function, so each case hands its space over through a static that
 * the function reads. Expected bytes are the converted value times 255, rounded: 0.21404 gives
 * 54.6 and so 55, while 0.0030960 gives 0.79 and so 1.
 */
#include "Runtime/Graphics/Image/ActiveColorSpaceColor.h"

#include "Runtime/Graphics/Format/TextureFormatHooks.h"

#include <gtest/gtest.h>

namespace
{
    ColorSpace s_Space = ColorSpace::Gamma;
    ColorSpace TestColorSpace() { return s_Space; }

    TEST(ActiveColorSpaceColorTests, ConvertsInLinearSpaceOnlyAndKeepsAlpha)
    {
        struct Case
        {
            ColorSpace space;
            ColorRGBAf in;
            uint8_t r, g, b, a;
        };
        // Linear values from the sRGB curve: 0.5 -> 0.21404, 0.25 -> 0.05087, 0.04 -> 0.0030960.
        const Case cases[] = {
            {ColorSpace::Gamma, {0.5f, 0.5f, 0.5f, 1.0f}, 128, 128, 128, 255},
            {ColorSpace::Linear, {0.5f, 0.5f, 0.5f, 1.0f}, 55, 55, 55, 255},
            {ColorSpace::Linear, {0.25f, 0.04f, 1.0f, 0.5f}, 13, 1, 255, 128},
            {ColorSpace::Uninitialized, {0.25f, 0.04f, 1.0f, 0.5f}, 64, 10, 255, 128},
            // Out of range: HDR values clamp after the curve, negatives give 0.
            {ColorSpace::Linear, {2.0f, -0.5f, 0.0f, 1.5f}, 255, 0, 0, 255},
        };
        SetTextureFormatHooks({ &TestColorSpace });
        for (const Case& c : cases)
        {
            s_Space = c.space;
            const ColorRGBA32 out = ColorToActiveColorSpace32(c.in);
            EXPECT_EQ(c.r, out.r) << int(c.space);
            EXPECT_EQ(c.g, out.g) << int(c.space);
            EXPECT_EQ(c.b, out.b) << int(c.space);
            EXPECT_EQ(c.a, out.a) << int(c.space);
        }
        // The hooks are global; setting an empty set takes the test's function out again.
        SetTextureFormatHooks({});
    }
}
