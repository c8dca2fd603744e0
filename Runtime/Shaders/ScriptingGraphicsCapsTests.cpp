// The script view of the capabilities, over a caps record each test fills.
#include "Runtime/Shaders/ScriptingGraphicsCaps.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"

#include <gtest/gtest.h>

namespace
{
    // Each usage number is a bit position, so usage 0 reads kSample and usage 4 reads kRender.
    constexpr uint32_t kSample = 1u << 0;
    constexpr uint32_t kRender = 1u << 4;

    TEST(ScriptingGraphicsCapsTests, ShaderLevelIsTheHighestLevelTheBitsReach)
    {
        struct Case
        {
            uint32_t caps;
            int32_t level;
        };
        // 0x21 and 0xE3 need all of their bits, while 0x400 and 0x800 each suffice alone. The
        // first row takes the fallback for no match, and the last shows that a higher bit wins
        // without the bits between.
        const Case cases[] = {
            {0x0, 30}, {0x1, 20}, {0x21, 25}, {0xE3, 30}, {0x8, 30}, {0x400, 35}, {0x800, 35}, {0x1000, 40},
            {0x4000, 45}, {0x100000, 45}, {0x20000, 46}, {0x40000, 50}, {0x4000 | 0x20000, 50}, {0x1 | 0x1000, 40},
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.level, ScriptingGraphicsCaps::ShaderLevelFromCaps(c.caps)) << std::hex << c.caps;
    }

    // The refusals come from two different checks: 35 lies inside the table but maps to format 0,
    // while -1, 72 and 999 are stopped by the range check. 72 is the first code past the end.
    TEST(ScriptingGraphicsCapsTests, TextureFormatsAnswerForTheirLinearGraphicsFormat)
    {
        GraphicsCaps caps;
        caps.formatCaps[kFormatRGBA8_UNorm] = kSample;
        EXPECT_TRUE(ScriptingGraphicsCaps::SupportsTextureFormat(caps, kTexFormatRGBA8));
        EXPECT_FALSE(ScriptingGraphicsCaps::SupportsTextureFormat(caps, 35)) << "a row without a graphics format";
        EXPECT_FALSE(ScriptingGraphicsCaps::SupportsTextureFormat(caps, -1));
        EXPECT_FALSE(ScriptingGraphicsCaps::SupportsTextureFormat(caps, 72));
        EXPECT_FALSE(ScriptingGraphicsCaps::SupportsTextureFormat(caps, 999));
    }

    // The expected value is computed from the format: RGB24 is neither float nor compressed, so
    // the chain is probed and the answer is true. DXT1 is compressed, so only its own empty entry
    // counts and the answer is false.
    TEST(ScriptingGraphicsCapsTests, OnlyPlainFormatsCountThroughTheirFallbackChain)
    {
        // RGB24 and the compressed DXT1 each lack the sample bit; their fallbacks have it.
        for (int textureFormat : {int(kTexFormatRGB8), 10})
        {
            // A fresh record for each format, so the fallback bit set for the first cannot answer
            // for the second.
            GraphicsCaps caps;
            const uint32_t format = uint32_t(GetGraphicsFormat(textureFormat, false));
            const uint32_t fallback = GetGraphicsFormatDesc(format).fallbackFormat;
            // Without a fallback the bit below would land on entry 0 and the case would prove
            // nothing, so the test stops here.
            ASSERT_NE(0u, fallback) << textureFormat;
            caps.formatCaps[fallback] = kSample;
            EXPECT_EQ(!IsCompressedFormat(format), ScriptingGraphicsCaps::SupportsTextureFormat(caps, textureFormat)) << textureFormat;
        }
    }

    TEST(ScriptingGraphicsCapsTests, FallbackChainsThatLoopEndUnanswered)
    {
        // A walk that did not notice a loop would hang here instead of failing an expectation.
        GraphicsCaps caps; // nothing supported: every chain is walked to its end or its loop
        for (int textureFormat = 0; textureFormat < kTextureFormatTableCount; ++textureFormat)
            EXPECT_FALSE(ScriptingGraphicsCaps::SupportsTextureFormat(caps, textureFormat)) << textureFormat;
    }

    TEST(ScriptingGraphicsCapsTests, FormatUsagesAddTheirConditions)
    {
        GraphicsCaps caps;
        // Bit 0x2 is usage 1. The record grants R8_SNorm both usages, so the two refusals below
        // can only come from the extra condition on its texture format.
        caps.formatCaps[kFormatR8_SNorm] = kSample | 0x2;
        caps.formatCaps[kFormatRGBA8_UNorm] = kSample | 0x2 | kRender | (1u << 6);
        caps.formatCaps[kFormatRGB8_UNorm] = kSample | kRender | (1u << 8);
        // Guards the premise of the next two expectations: if the table gained a texture format
        // for R8_SNorm, the test would stop here.
        ASSERT_EQ(0u, GetGraphicsFormatDesc(kFormatR8_SNorm).textureFormat);
        EXPECT_FALSE(ScriptingGraphicsCaps::IsFormatSupported(caps, kFormatR8_SNorm, 0)) << "no texture format maps to it";
        EXPECT_FALSE(ScriptingGraphicsCaps::IsFormatSupported(caps, kFormatR8_SNorm, 1));
        EXPECT_TRUE(ScriptingGraphicsCaps::IsFormatSupported(caps, kFormatRGBA8_UNorm, 0));
        EXPECT_TRUE(ScriptingGraphicsCaps::IsFormatSupported(caps, kFormatRGBA8_UNorm, 1));
        EXPECT_TRUE(ScriptingGraphicsCaps::IsFormatSupported(caps, kFormatRGBA8_UNorm, 6)) << "the bit alone";
        // 6 + 32 is 38, and 38 modulo 32 is 6, the bit set above.
        EXPECT_TRUE(ScriptingGraphicsCaps::IsFormatSupported(caps, kFormatRGBA8_UNorm, 6 + 32)) << "bit numbers wrap at 32";
        EXPECT_FALSE(ScriptingGraphicsCaps::IsFormatSupported(caps, 0, 0));
        EXPECT_FALSE(ScriptingGraphicsCaps::IsFormatSupported(caps, -1, 0));
        EXPECT_FALSE(ScriptingGraphicsCaps::IsFormatSupported(caps, kGraphicsFormatCount, 0));

        // With renderTargetsByGraphicsFormat unset, the render bit counts only if the format also
        // has a render texture format. The expectation follows the table, so it holds whichever
        // way that row is filled.
        const bool rgb8HasRenderTextureFormat = GetGraphicsFormatDesc(kFormatRGB8_UNorm).renderTextureFormat != kNoRenderTextureFormat;
        EXPECT_EQ(rgb8HasRenderTextureFormat, ScriptingGraphicsCaps::IsFormatSupported(caps, kFormatRGB8_UNorm, 4));
        // With the flag set, the render bit alone decides usage 4. R8_SNorm still fails below
        // because the flag does not stand in for a missing bit.
        caps.renderTargetsByGraphicsFormat = true;
        EXPECT_TRUE(ScriptingGraphicsCaps::IsFormatSupported(caps, kFormatRGB8_UNorm, 4));
        EXPECT_TRUE(ScriptingGraphicsCaps::IsFormatSupported(caps, kFormatRGB8_UNorm, 8));
        EXPECT_FALSE(ScriptingGraphicsCaps::IsFormatSupported(caps, kFormatR8_SNorm, 4)) << "no render bit";
    }

    // The two defaults differ, so swapped kinds would be caught. Kinds 2 and -1 cover both sides
    // of the valid range.
    TEST(ScriptingGraphicsCapsTests, DefaultFormatsByKind)
    {
        GraphicsCaps caps;
        caps.defaultFormat = kFormatRGBA8_SRGB;
        caps.defaultHDRFormat = 48;
        EXPECT_EQ(int32_t(kFormatRGBA8_SRGB), ScriptingGraphicsCaps::GetGraphicsFormat(caps, 0));
        EXPECT_EQ(48, ScriptingGraphicsCaps::GetGraphicsFormat(caps, 1));
        EXPECT_EQ(0, ScriptingGraphicsCaps::GetGraphicsFormat(caps, 2));
        EXPECT_EQ(0, ScriptingGraphicsCaps::GetGraphicsFormat(caps, -1));
    }
}
