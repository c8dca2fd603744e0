// ASTC decoding through the codec library: hand-built blocks of each kind (LDR and HDR constant
// colour, the error block, a one-partition luminance block with a full weight grid), and whole
// images against the reference decodes of Debian's astcenc 4.2 program.
//
// The fixtures in TestData/Astc were made once with astcenc 4.2.0 from the two small inputs
// beside them (ldr.png 20 x 20 RGBA, hdr.hdr 10 x 10 Radiance, both written by a short script of
// gradients, a hard edge and noise):
//   astcenc -cl ldr.png ldr-6x6.astc 6x6 -medium;   astcenc -dl ldr-6x6.astc ldr-6x6.ktx
//   astcenc -cl ldr.png ldr-12x12.astc 12x12 -medium; astcenc -dl ldr-12x12.astc ldr-12x12.ktx
//   astcenc -cH hdr.hdr hdr-4x4.astc 4x4 -medium;   astcenc -dH hdr-4x4.astc hdr-4x4.ktx
// The .astc files are a 16-byte header and the blocks; the .ktx files hold the reference decode
// (8-bit RGBA for LDR, half-float RGB for HDR) after a 64-byte header and a 4-byte image size.
#include "Runtime/Graphics/TextureDecompression/AstcDecompression.h"

#include "TestSupport/Core/ConsoleCapture.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace
{
    struct DecodedImage
    {
        int width = 0, height = 0;
        std::vector<float> texels; // RGBA floats, row-major
        std::vector<int> rowCounts;
    };

    void CollectRow(void* user, int y, const float* texels, int count)
    {
        DecodedImage& image = *static_cast<DecodedImage*>(user);
        image.rowCounts[size_t(y)] = count;
        std::memcpy(&image.texels[size_t(y) * size_t(image.width) * 4], texels, size_t(count) * 4 * sizeof(float));
    }

    bool Decode(const std::vector<uint8_t>& blocks, int width, int height, int footprint, AstcDecodeMode mode, bool hdrAlpha, int dstWidth,
                int dstHeight, DecodedImage& out)
    {
        out.width = dstWidth;
        out.height = dstHeight;
        out.texels.assign(size_t(dstWidth) * size_t(dstHeight) * 4, -1.0f);
        out.rowCounts.assign(size_t(dstHeight), 0);
        return DecompressASTC(blocks.data(), blocks.size(), width, height, footprint, footprint, mode, hdrAlpha, dstWidth, dstHeight,
                              CollectRow, &out);
    }

    std::array<float, 4> Texel(const DecodedImage& image, int x, int y)
    {
        const float* t = &image.texels[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
        return { t[0], t[1], t[2], t[3] };
    }

    int ToUnorm8(float v) { return int(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f + 0.5f); }

    float HalfToFloat(uint16_t h)
    {
        const int exponent = (h >> 10) & 31, mantissa = h & 1023;
        const float sign = (h & 0x8000) ? -1.0f : 1.0f;
        if (exponent == 0)
            return sign * std::ldexp(float(mantissa), -24);
        if (exponent == 31)
            return mantissa ? NAN : sign * INFINITY;
        return sign * std::ldexp(float(mantissa + 1024), exponent - 25);
    }

    std::vector<uint8_t> ReadFixture(const std::string& name)
    {
        std::ifstream file(std::string(TRELM_TEXTURE_DECOMPRESSION_TEST_DATA) + "/Astc/" + name, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
    }

    uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

    // An .astc file: footprint, size and blocks.
    struct AstcFile
    {
        int blockX = 0, blockY = 0, width = 0, height = 0;
        std::vector<uint8_t> blocks;
    };
    AstcFile ReadAstc(const std::string& name)
    {
        const std::vector<uint8_t> bytes = ReadFixture(name);
        AstcFile file;
        if (bytes.size() < 16)
            return file;
        file.blockX = bytes[4];
        file.blockY = bytes[5];
        file.width = bytes[7] | bytes[8] << 8 | bytes[9] << 16;
        file.height = bytes[10] | bytes[11] << 8 | bytes[12] << 16;
        file.blocks.assign(bytes.begin() + 16, bytes.end());
        return file;
    }

    // The pixel bytes of an uncompressed .ktx (no key-value data).
    std::vector<uint8_t> ReadKtxPixels(const std::string& name)
    {
        const std::vector<uint8_t> bytes = ReadFixture(name);
        if (bytes.size() < 68 || Le32(&bytes[60]) != 0)
            return {};
        const uint32_t size = Le32(&bytes[64]);
        if (bytes.size() < 68 + size_t(size))
            return {};
        return std::vector<uint8_t>(bytes.begin() + 68, bytes.begin() + 68 + size);
    }

    // 128-bit block built from little-endian bit positions.
    struct AstcBlock
    {
        std::array<uint8_t, 16> bytes{};
        AstcBlock& Set(int low, int count, uint64_t value)
        {
            for (int i = 0; i < count; ++i)
                if ((value >> i) & 1)
                    bytes[size_t((low + i) / 8)] |= uint8_t(1 << ((low + i) % 8));
            return *this;
        }
        std::vector<uint8_t> Repeat(int count) const
        {
            std::vector<uint8_t> out;
            for (int i = 0; i < count; ++i)
                out.insert(out.end(), bytes.begin(), bytes.end());
            return out;
        }
    };

    // Constant-colour block with no extent: 16-bit UNORM (LDR) or half-float (HDR) components.
    AstcBlock VoidExtent(bool hdr, uint16_t r, uint16_t g, uint16_t b, uint16_t a)
    {
        AstcBlock block;
        block.Set(0, 9, 0x1FC).Set(9, 1, hdr ? 1 : 0).Set(10, 2, 3).Set(12, 52, (uint64_t(1) << 52) - 1);
        return block.Set(64, 16, r).Set(80, 16, g).Set(96, 16, b).Set(112, 16, a);
    }
}

TEST(AstcDecompressionTests, HandBuiltBlocksOfEachKind)
{
    DecodedImage image;

    // LDR constant colour: UNORM16 / 65535.
    ASSERT_TRUE(Decode(VoidExtent(false, 0xFFFF, 0x8080, 0, 0x3333).Repeat(1), 4, 4, 4, AstcDecodeMode::kLDR, false, 4, 4, image));
    EXPECT_EQ(ToUnorm8(Texel(image, 3, 3)[0]), 255);
    EXPECT_EQ(ToUnorm8(Texel(image, 3, 3)[1]), 128);
    EXPECT_EQ(ToUnorm8(Texel(image, 3, 3)[2]), 0);
    EXPECT_EQ(ToUnorm8(Texel(image, 3, 3)[3]), 51);

    // HDR constant colour: half floats 8, 1, 0.5, 1 in the HDR profile...
    const AstcBlock hdr = VoidExtent(true, 0x4800, 0x3C00, 0x3800, 0x3C00);
    ASSERT_TRUE(Decode(hdr.Repeat(1), 4, 4, 4, AstcDecodeMode::kHDR, true, 4, 4, image));
    EXPECT_EQ(Texel(image, 1, 2), (std::array<float, 4>{ 8.0f, 1.0f, 0.5f, 1.0f }));
    // ...and the error colour (magenta) in the LDR profile, as is every reserved block mode (the
    // codec's float output gives NaN there; the decoder hands over the colour its 8-bit output has).
    ASSERT_TRUE(Decode(hdr.Repeat(1), 4, 4, 4, AstcDecodeMode::kLDR, false, 4, 4, image));
    EXPECT_EQ(Texel(image, 1, 2), (std::array<float, 4>{ 1.0f, 0.0f, 1.0f, 1.0f }));
    ASSERT_TRUE(Decode(AstcBlock().Repeat(1), 4, 4, 4, AstcDecodeMode::kLDR, false, 4, 4, image));
    EXPECT_EQ(Texel(image, 0, 0), (std::array<float, 4>{ 1.0f, 0.0f, 1.0f, 1.0f }));

    // One partition, luminance endpoints (mode 0) 10 and 200 at 8 bits, a 4 x 4 grid of 2-bit
    // weights (block mode 0x42: R = 4, four levels, A = 2, B = 0; 32 weight bits, inside the 24..96 the
    // format allows) stored bit-reversed from bit 127: the diagonal takes weight 3 (endpoint 1).
    AstcBlock lum;
    lum.Set(0, 11, 0x42).Set(11, 2, 0).Set(13, 4, 0).Set(17, 8, 10).Set(25, 8, 200);
    for (int i = 0; i < 16; ++i)
        if (i % 4 == i / 4)
            lum.Set(126 - 2 * i, 2, 3);
    ASSERT_TRUE(Decode(lum.Repeat(1), 4, 4, 4, AstcDecodeMode::kLDR, false, 4, 4, image));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const std::array<float, 4> t = Texel(image, x, y);
            const int expected = x == y ? 200 : 10;
            EXPECT_EQ(ToUnorm8(t[0]), expected) << x << "," << y;
            EXPECT_EQ(ToUnorm8(t[1]), expected);
            EXPECT_EQ(ToUnorm8(t[2]), expected);
            EXPECT_EQ(ToUnorm8(t[3]), 255);
        }
}

TEST(AstcDecompressionTests, LdrImagesEqualTheReferenceDecode)
{
    for (const char* name : { "ldr-6x6", "ldr-12x12" })
    {
        SCOPED_TRACE(name);
        const AstcFile file = ReadAstc(std::string(name) + ".astc");
        const std::vector<uint8_t> reference = ReadKtxPixels(std::string(name) + ".ktx");
        ASSERT_EQ(file.width, 20);
        ASSERT_EQ(reference.size(), size_t(20 * 20 * 4));
        DecodedImage image;
        ASSERT_TRUE(Decode(file.blocks, 20, 20, file.blockX, AstcDecodeMode::kLDR, false, 20, 20, image));
        int mismatches = 0;
        for (int i = 0; i < 20 * 20 * 4; ++i)
            mismatches += ToUnorm8(image.texels[size_t(i)]) != reference[size_t(i)];
        EXPECT_EQ(mismatches, 0);
        EXPECT_EQ(image.rowCounts, std::vector<int>(20, 20));
    }
}

TEST(AstcDecompressionTests, HdrImageEqualsTheReferenceDecode)
{
    const AstcFile file = ReadAstc("hdr-4x4.astc");
    const std::vector<uint8_t> reference = ReadKtxPixels("hdr-4x4.ktx"); // half-float RGB
    ASSERT_EQ(reference.size(), size_t(10 * 10 * 3 * 2));
    DecodedImage image;
    ASSERT_TRUE(Decode(file.blocks, 10, 10, 4, AstcDecodeMode::kHDR, true, 10, 10, image));
    int mismatches = 0;
    bool aboveOne = false;
    for (int i = 0; i < 10 * 10; ++i)
        for (int c = 0; c < 3; ++c)
        {
            const float expected = HalfToFloat(uint16_t(reference[size_t(i * 6 + c * 2)] | reference[size_t(i * 6 + c * 2 + 1)] << 8));
            mismatches += image.texels[size_t(i * 4 + c)] != expected;
            aboveOne |= expected > 1.0f;
        }
    EXPECT_EQ(mismatches, 0);
    EXPECT_TRUE(aboveOne);
}

TEST(AstcDecompressionTests, ThreadsDecodingAtOnceShareTheCodecContexts)
{
    // Four workers, two footprints, first use of each context at the same time: each decode
    // still equals the reference.
    TestWatchdog watchdog("concurrent ASTC decodes");
    const char* names[] = { "ldr-6x6", "ldr-12x12", "ldr-6x6", "ldr-12x12" };
    int mismatches[4] = {};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&, t] {
            const AstcFile file = ReadAstc(std::string(names[t]) + ".astc");
            const std::vector<uint8_t> reference = ReadKtxPixels(std::string(names[t]) + ".ktx");
            for (int round = 0; round < 8; ++round)
            {
                DecodedImage image;
                if (reference.size() != 1600 || !Decode(file.blocks, 20, 20, file.blockX, AstcDecodeMode::kLDR, false, 20, 20, image))
                {
                    ++mismatches[t];
                    continue;
                }
                for (int i = 0; i < 1600; ++i)
                    mismatches[t] += ToUnorm8(image.texels[size_t(i)]) != reference[size_t(i)];
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(mismatches[0] + mismatches[1] + mismatches[2] + mismatches[3], 0);
}

TEST(AstcDecompressionTests, EdgeBlocksAreClippedToTheDestination)
{
    // 6 x 6 blocks over 20 x 20: 4 x 4 blocks decoded, rows of 20 texels handed over, 20 rows.
    const AstcFile file = ReadAstc("ldr-6x6.astc");
    DecodedImage image;
    ASSERT_TRUE(Decode(file.blocks, 20, 20, 6, AstcDecodeMode::kLDR, false, 20, 20, image));
    EXPECT_EQ(image.rowCounts, std::vector<int>(20, 20));
    // A destination raised to the blocks' 24 x 24 gets the edge blocks' outer texels too.
    ASSERT_TRUE(Decode(file.blocks, 20, 20, 6, AstcDecodeMode::kLDR, false, 24, 24, image));
    EXPECT_EQ(image.rowCounts, std::vector<int>(24, 24));
    EXPECT_GE(Texel(image, 23, 23)[3], 0.0f);
}

TEST(AstcDecompressionTests, RefusesBadFootprintsSizesAndShortSources)
{
    const AstcFile file = ReadAstc("ldr-6x6.astc");
    DecodedImage image;
    std::vector<uint8_t> shortSource(file.blocks.begin(), file.blocks.end() - 1);
    EXPECT_FALSE(Decode(shortSource, 20, 20, 6, AstcDecodeMode::kLDR, false, 20, 20, image));
    EXPECT_FALSE(Decode(file.blocks, 20, 20, 7, AstcDecodeMode::kLDR, false, 20, 20, image));
    EXPECT_FALSE(Decode(file.blocks, 0, 20, 6, AstcDecodeMode::kLDR, false, 20, 20, image));
    EXPECT_FALSE(DecompressASTC(file.blocks.data(), file.blocks.size(), 20, 20, 6, 5, AstcDecodeMode::kLDR, false, 20, 20, CollectRow, &image));
    EXPECT_EQ(image.rowCounts, std::vector<int>(20, 0));
}

TEST(AstcDecompressionTests, ErrorHookPrintsFileAndLine)
{
    ConsoleCapture console;
    AstcencErrorHook("astcenc_decompress.cpp", 42);
    EXPECT_EQ(console.Text(), "ASTCenc: Internal error: File=astcenc_decompress.cpp Line=42\n");
}
