/*
 * Checks the decoding entry point from outside: which format pairs are decoded, how short a source
 * may be, and what gets written. Destinations are mostly pre-filled with 0xAB, so a write after a
 * refusal or past the image shows up as a changed byte. The ASTC tests load block files and
 * reference decodes from the test data directory and compare the results value by value. The
 * half-float test must set up the conversion table before it decodes.
 */
#include "Runtime/Graphics/TextureDecompression/TextureDecompression.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Math/FloatConversion.h"
#include "TestSupport/Core/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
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
        // Sized for four bytes a pixel, the widest destination among the cases that decode, so
        // narrower formats such as R8 fit in it too.
        std::vector<uint8_t> destination(8 * 8 * 4, 0xAB);
        EXPECT_EQ(DecompressNativeTextureFormat(c.source, c.destination, 8, 8, source.data(), source.size(), 8, 8, destination.data()), c.decoded)
            << c.source << " -> " << c.destination;
        if (!c.decoded)
        {
            // A refusal has to leave the whole buffer alone, not just return false.
            EXPECT_EQ(destination, std::vector<uint8_t>(8 * 8 * 4, 0xAB));
        }
    }
}

TEST(TextureDecompressionTests, PvrtcFourByFourReadsTwoByTwoBlocks)
{
    // PVRTC blends neighbouring blocks, so even a 4 x 4 image, one block in area, needs 2 x 2
    // blocks of 8 bytes: 32 in total.
    const std::vector<uint8_t> blocks(32, 0x00); // exactly 2 x 2 blocks
    std::vector<uint8_t> destination(4 * 4 * 4, 0xAB);
    EXPECT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGB4, kTexFormatRGBA8, 4, 4, blocks.data(), blocks.size(), 4, 4, destination.data()));
    // Shows that something was written, without fixing the colours that all-zero blocks give.
    EXPECT_NE(destination, std::vector<uint8_t>(4 * 4 * 4, 0xAB));
    // Same buffer with the size given as 31, one byte short of the four blocks.
    EXPECT_FALSE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGB4, kTexFormatRGBA8, 4, 4, blocks.data(), 31, 4, 4, destination.data()));
}

TEST(TextureDecompressionTests, RefusesSourcesShorterThanTheirBlocks)
{
    // 6 x 6 ETC needs 2 x 2 blocks (32 bytes), more than the bits-per-pixel size of 18 bytes.
    const std::vector<uint8_t> source(31);
    // Big enough for the 8 x 8 destination of the first call; the 4 x 4 calls use just the start
    // of it.
    std::vector<uint8_t> destination(8 * 8 * 4, 0xAB);
    EXPECT_FALSE(DecompressNativeTextureFormat(kTexFormatETC_RGB, kTexFormatRGBA8, 6, 6, source.data(), source.size(), 8, 8, destination.data()));
    // One 4 x 4 block of this format takes 16 bytes, so 15 is one too few.
    EXPECT_FALSE(DecompressNativeTextureFormat(kTexFormatETC2_RGBA8, kTexFormatRGBA8, 4, 4, source.data(), 15, 4, 4, destination.data()));
    // A width of 0 is refused before the format is looked at, although 31 bytes would hold a 4 x 4
    // block.
    EXPECT_FALSE(DecompressNativeTextureFormat(kTexFormatETC_RGB, kTexFormatRGBA8, 0, 4, source.data(), source.size(), 4, 4, destination.data()));
    // One comparison covers the three calls above, since none of them may write.
    EXPECT_EQ(destination, std::vector<uint8_t>(8 * 8 * 4, 0xAB));
}

TEST(TextureDecompressionTests, FallbackWarningNamesTheGraphicsFormat)
{
    ConsoleCapture console;
    WarnFormatNotSupported(120);
    EXPECT_EQ(console.Text(), "WARNING: " + std::string(GetFormatString(120).c_str()) + " format is not supported, decompressing texture\n");
    // The line above takes the expected name from GetFormatString as well, so it would pass with a
    // wrong name. This ties 120 to an ETC2 format independently.
    EXPECT_NE(console.Text().find("ETC2"), std::string::npos);
}

namespace
{
    // Returns the file's bytes after its first skip bytes, which hold the header in front of the
    // block or pixel data.
    std::vector<uint8_t> ReadAstcFixture(const std::string& name, size_t skip)
    {
        std::ifstream file(std::string(TRELM_TEXTURE_DECOMPRESSION_TEST_DATA) + "/Astc/" + name, std::ios::binary);
        // A file that cannot be opened gives an empty vector, which the size assertions in the
        // tests then report.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
        // The length test comes first because begin() + skip past the end would be undefined.
        return bytes.size() < skip ? std::vector<uint8_t>() : std::vector<uint8_t>(bytes.begin() + long(skip), bytes.end());
    }
}

// Fixtures and their reference decodes: see AstcDecompressionTests.cpp for how astcenc made them.
TEST(TextureDecompressionTests, Astc6x6Of20x20WritesOnlyTheImage)
{
    const std::vector<uint8_t> blocks = ReadAstcFixture("ldr-6x6.astc", 16);   // 4 x 4 blocks
    const std::vector<uint8_t> reference = ReadAstcFixture("ldr-6x6.ktx", 68); // 8-bit RGBA
    // 20 / 6 rounds up to 4 blocks a side, and an ASTC block takes 16 bytes whatever its
    // footprint: 4 * 4 * 16 = 256.
    ASSERT_EQ(blocks.size(), 16u * 16u);
    ASSERT_EQ(reference.size(), 20u * 20u * 4u);
    // The image, then guard bytes the 24 x 24 texels of the blocks must not reach.
    std::vector<uint8_t> destination(20 * 20 * 4 + 4 * 24 * 4, 0xAB);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatASTC6x6, kTexFormatRGBA8, 20, 20, blocks.data(), blocks.size(), 20, 20, destination.data()));
    EXPECT_TRUE(std::equal(reference.begin(), reference.end(), destination.begin()));
    // The image ends at 20 * 20 * 4 = 1600. The remaining 384 bytes would be hit if the blocks
    // were stored as 24 x 24 texels.
    EXPECT_EQ(std::vector<uint8_t>(destination.begin() + 1600, destination.end()), std::vector<uint8_t>(4 * 24 * 4, 0xAB));

    // DXT1 has no pixel layout for the writer, so the call fails whatever the source holds.
    EXPECT_FALSE(DecompressNativeTextureFormat(kTexFormatASTC6x6, kTexFormatDXT1, 20, 20, blocks.data(), blocks.size(), 20, 20, destination.data()));
    // Read as 4x4 blocks the image needs 25 * 16 = 400 bytes, and the fixture has 256.
    EXPECT_FALSE(DecompressNativeTextureFormat(kTexFormatASTC4x4, kTexFormatRGBA8, 20, 20, // 5 x 5 blocks
                                               blocks.data(), blocks.size(), 20, 20, destination.data()));
}

TEST(TextureDecompressionTests, AstcHdrDecodesToHalfFloats)
{
    const std::vector<uint8_t> blocks = ReadAstcFixture("hdr-4x4.astc", 16);
    const std::vector<uint8_t> reference = ReadAstcFixture("hdr-4x4.ktx", 68); // half-float RGB
    ASSERT_EQ(reference.size(), 10u * 10u * 6u);
    // Has to run before the decode, because storing RGBA16Float texels converts floats to halves.
    InitializeHalfConversionTable(); // start-up's work, for the pixel writer
    std::vector<uint16_t> halves(10 * 10 * 4);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatASTCHDR4x4, kTexFormatRGBA16Float, 10, 10, blocks.data(), blocks.size(), 10, 10,
                                              reinterpret_cast<uint8_t*>(halves.data())));
    // Counting gives one failure with a total instead of up to 400 separate ones.
    int mismatches = 0;
    for (int i = 0; i < 100; ++i)
    {
        // The reference stores three halves a pixel, 6 bytes, low byte first; the decoded pixel
        // has four, hence the strides 6 and 4. Pixel 1, green: halves[5] against bytes 8 and 9.
        for (int c = 0; c < 3; ++c)
            mismatches += halves[size_t(i * 4 + c)] != uint16_t(reference[size_t(i * 6 + c * 2)] | reference[size_t(i * 6 + c * 2 + 1)] << 8);
        // The reference has no alpha; 0x3C00 is 1.0 as a half float.
        mismatches += halves[size_t(i * 4 + 3)] != 0x3C00; // alpha 1
    }
    EXPECT_EQ(mismatches, 0);

    // Shared-exponent RGB keeps the values (to its precision).
    std::vector<uint32_t> shared(10 * 10);
    // This format packs a pixel into 32 bits, so one uint32_t per pixel is enough.
    EXPECT_TRUE(DecompressNativeTextureFormat(kTexFormatASTCHDR4x4, kTexFormatRGB9E5Float, 10, 10, blocks.data(), blocks.size(), 10, 10,
                                              reinterpret_cast<uint8_t*>(shared.data())));
    EXPECT_NE(shared[0], 0u);
}
