#include "Runtime/Graphics/TextureDecompression/TextureDecompression.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/TestSupport/Core/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <vector>

TEST(TextureDecompressionTests, DispatchesByFormatAndDestination)
{
    struct Case
    {
        int source, destination;
        bool decoded;
    };
    const Case cases[] = {
        { kTexFormatETC_RGB, kTexFormatB5G6R5, true },
        { kTexFormatETC2_RGB, kTexFormatRGBA8, true },
        // A destination without a decoder writes nothing and reports it (it used to say true and
        // leave the caller uploading an unwritten buffer).
        { kTexFormatETC_RGB, kTexFormatRGBA4, false },
        { kTexFormatETC2_RGB, kTexFormatARGB8, false },
        { kTexFormatETC2_RGBA1, kTexFormatB5G6R5, false },
        { kTexFormatETC2_RGBA8, kTexFormatRGBA4, true },
        { kTexFormatETC2_RGBA1, kTexFormatRGBA8, true },
        { kTexFormatEAC_R, kTexFormatR8, true },
        { kTexFormatEAC_R, kTexFormatARGB8, true }, // four-byte pixels: RGBA32 layout
        { kTexFormatEAC_R, kTexFormatB5G6R5, false }, // would write four bytes into two
        { kTexFormatEAC_RG, kTexFormatRG8, true },
        { kTexFormatEAC_RSigned, kTexFormatRGBA8, false },
        { kTexFormatEAC_RGSigned, kTexFormatRGBA8, false },
        { kTexFormatPVRTC_RGBA4, kTexFormatRGBA8, true },
        { kTexFormatPVRTC_RGB2, kTexFormatRGB8, false }, // three-byte pixels
        { kTexFormatDXT1, kTexFormatRGBA8, false },  // no decoder outside 30..71
        { kTexFormatDXT1Crunched, kTexFormatRGBA8, false },
        { 60, kTexFormatRGBA8, false },
        { 72, kTexFormatRGBA8, false },
    };
    const std::vector<uint8_t> source(256, 0x5A); // 16 x 16 PVRTC 2 bpp, more than any 8 x 8 level
    for (const Case& c : cases)
    {
        std::vector<uint8_t> destination(8 * 8 * 4, 0xAB);
        EXPECT_EQ(DecompressNativeTextureFormat(c.source, c.destination, 8, 8, source.data(), source.size(), 8, 8, destination.data()), c.decoded)
            << c.source << " -> " << c.destination;
        if (!c.decoded)
        {
            EXPECT_EQ(destination, std::vector<uint8_t>(8 * 8 * 4, 0xAB));
        }
    }
}

TEST(TextureDecompressionTests, PvrtcFourByFourReadsTwoByTwoBlocks)
{
    const std::vector<uint8_t> blocks(32, 0x00); // exactly 2 x 2 blocks
    std::vector<uint8_t> destination(4 * 4 * 4, 0xAB);
    EXPECT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGB4, kTexFormatRGBA8, 4, 4, blocks.data(), blocks.size(), 4, 4, destination.data()));
    EXPECT_NE(destination, std::vector<uint8_t>(4 * 4 * 4, 0xAB));
    EXPECT_FALSE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGB4, kTexFormatRGBA8, 4, 4, blocks.data(), 31, 4, 4, destination.data()));
}

TEST(TextureDecompressionTests, RefusesSourcesShorterThanTheirBlocks)
{
    // 6 x 6 ETC needs 2 x 2 blocks (32 bytes), more than the bits-per-pixel size of 18 bytes.
    const std::vector<uint8_t> source(31);
    std::vector<uint8_t> destination(8 * 8 * 4, 0xAB);
    EXPECT_FALSE(DecompressNativeTextureFormat(kTexFormatETC_RGB, kTexFormatRGBA8, 6, 6, source.data(), source.size(), 8, 8, destination.data()));
    EXPECT_FALSE(DecompressNativeTextureFormat(kTexFormatETC2_RGBA8, kTexFormatRGBA8, 4, 4, source.data(), 15, 4, 4, destination.data()));
    EXPECT_FALSE(DecompressNativeTextureFormat(kTexFormatETC_RGB, kTexFormatRGBA8, 0, 4, source.data(), source.size(), 4, 4, destination.data()));
    EXPECT_EQ(destination, std::vector<uint8_t>(8 * 8 * 4, 0xAB));
}

TEST(TextureDecompressionTests, FallbackWarningNamesTheGraphicsFormat)
{
    ConsoleCapture console;
    WarnFormatNotSupported(120);
    EXPECT_EQ(console.Text(), "WARNING: " + std::string(GetFormatString(120).c_str()) + " format is not supported, decompressing texture\n");
    EXPECT_NE(console.Text().find("ETC2"), std::string::npos);
}
