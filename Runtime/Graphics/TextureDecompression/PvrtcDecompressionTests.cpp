// PVRTC (version 1) decoding with hand-built blocks: colour unpacking, the bilinear upscale of the
// A and B images between block centres (wrapping), the modulation weights 0, 3/8, 5/8, 1, punch-
// through, and 2 bpp's 1-bit and interpolated (checkerboard) modulation. Expected values worked
// out by hand from the format's definition.
#include "Runtime/Graphics/TextureDecompression/PvrtcDecompression.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
    using PvrtcRGBA = std::array<int, 4>;

    struct PvrtcBlock
    {
        uint32_t modulation = 0;
        uint32_t colour = 0; // bit 0 mode, bits 0-15 colour A, 16-31 colour B
    };

    uint32_t OpaqueA(int r5, int g5, int b4) { return 0x8000u | uint32_t(r5 << 10) | uint32_t(g5 << 5) | uint32_t(b4 << 1); }
    uint32_t OpaqueB(int r5, int g5, int b5) { return (0x8000u | uint32_t(r5 << 10) | uint32_t(g5 << 5) | uint32_t(b5)) << 16; }

    // Blocks given in Morton order.
    std::vector<uint8_t> Encode(const std::vector<PvrtcBlock>& blocks)
    {
        std::vector<uint8_t> out;
        for (const PvrtcBlock& b : blocks)
            for (uint32_t word : { b.modulation, b.colour })
                for (int i = 0; i < 4; ++i)
                    out.push_back(uint8_t(word >> (8 * i)));
        return out;
    }

    PvrtcRGBA PvrtcPixel(const std::vector<uint8_t>& rgba, int x, int y, int width)
    {
        const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
        return { p[0], p[1], p[2], p[3] };
    }

    uint32_t Modulation4(int value)
    {
        uint32_t m = 0;
        for (int i = 0; i < 16; ++i)
            m |= uint32_t(value) << (2 * i);
        return m;
    }
}

TEST(PvrtcDecompressionTests, FourByFourImageReadsTwoByTwoBlocks)
{
    // Colour A red 0, 8, 16, 24 (5 bits) in blocks (0, 0), (1, 0), (0, 1), (1, 1); Morton order
    // puts y in the low bit: indices 0 (0, 0), 1 (0, 1), 2 (1, 0), 3 (1, 1).
    std::vector<PvrtcBlock> blocks(4);
    blocks[0].colour = OpaqueA(0, 0, 0);
    blocks[1].colour = OpaqueA(16, 0, 0);
    blocks[2].colour = OpaqueA(8, 0, 0);
    blocks[3].colour = OpaqueA(24, 0, 0);
    const std::vector<uint8_t> source = Encode(blocks);
    std::vector<uint8_t> out(4 * 4 * 4, 0xAB);
    ASSERT_TRUE(DecompressPVRTC(source.data(), source.size(), 4, 4, false, out.data(), 4, 4));
    EXPECT_EQ(PvrtcPixel(out, 0, 0, 4), (PvrtcRGBA{ 99, 0, 0, 255 })); // all four blocks equally: red 12
    EXPECT_EQ(PvrtcPixel(out, 2, 2, 4), (PvrtcRGBA{ 0, 0, 0, 255 }));  // block (0, 0)'s centre
    EXPECT_EQ(PvrtcPixel(out, 3, 3, 4), (PvrtcRGBA{ 49, 0, 0, 255 })); // (9 * 0 + 3 * 8 + 3 * 16 + 24) / 16 = 6

    // A source one byte short of the four blocks is refused, nothing written.
    std::vector<uint8_t> untouched(4 * 4 * 4, 0xAB);
    EXPECT_FALSE(DecompressPVRTC(source.data(), source.size() - 1, 4, 4, false, untouched.data(), 4, 4));
    EXPECT_EQ(untouched, std::vector<uint8_t>(4 * 4 * 4, 0xAB));
}

TEST(PvrtcDecompressionTests, ModulationWeightsAndPunchThrough)
{
    struct Case
    {
        int value;
        bool punchThrough;
        PvrtcRGBA expected;
    };
    // A red (255, 0, 0), B blue (0, 0, 255): (A * 8 + (B - A) * w) / 8.
    const Case cases[] = {
        { 0, false, { 255, 0, 0, 255 } }, { 1, false, { 159, 0, 95, 255 } }, { 2, false, { 95, 0, 159, 255 } },
        { 3, false, { 0, 0, 255, 255 } }, { 1, true, { 127, 0, 127, 255 } }, { 2, true, { 127, 0, 127, 0 } },
    };
    for (const Case& c : cases)
    {
        PvrtcBlock block;
        block.modulation = Modulation4(c.value);
        block.colour = OpaqueA(31, 0, 0) | OpaqueB(0, 0, 31) | (c.punchThrough ? 1u : 0u);
        const std::vector<uint8_t> source = Encode(std::vector<PvrtcBlock>(4, block));
        std::vector<uint8_t> out(8 * 8 * 4);
        ASSERT_TRUE(DecompressPVRTC(source.data(), source.size(), 8, 8, false, out.data(), 8, 8));
        EXPECT_EQ(PvrtcPixel(out, 5, 3, 8), c.expected) << c.value << " " << c.punchThrough;
    }
}

TEST(PvrtcDecompressionTests, TranslucentColoursExpandToFiveAndFourBits)
{
    // A: alpha 7, red 15, green 0, blue 7 (3:4:4:3); B: alpha 0, red 0, green 15, blue 0 (3:4:4:4).
    PvrtcBlock block;
    block.colour = (uint32_t(7 << 12) | uint32_t(15 << 8) | uint32_t(7 << 1)) | (uint32_t(15 << 4) << 16);
    const std::vector<uint8_t> source = Encode(std::vector<PvrtcBlock>(4, block));
    std::vector<uint8_t> out(8 * 8 * 4);
    ASSERT_TRUE(DecompressPVRTC(source.data(), source.size(), 8, 8, false, out.data(), 8, 8));
    EXPECT_EQ(PvrtcPixel(out, 1, 6, 8), (PvrtcRGBA{ 255, 0, 255, 238 })); // alpha 14 of 15
    block.modulation = Modulation4(3);
    const std::vector<uint8_t> toB = Encode(std::vector<PvrtcBlock>(4, block));
    ASSERT_TRUE(DecompressPVRTC(toB.data(), toB.size(), 8, 8, false, out.data(), 8, 8));
    EXPECT_EQ(PvrtcPixel(out, 1, 6, 8), (PvrtcRGBA{ 0, 255, 0, 0 }));
}

TEST(PvrtcDecompressionTests, UnpackedColoursOfOpaqueAndTranslucentHalves)
{
    struct Case
    {
        uint32_t word;
        PvrtcRGBA low, high;
    };
    const Case cases[] = {
        // Opaque low half (blue 4 bits widened, mode bit ignored), translucent high half.
        {OpaqueA(31, 0, 10) | 1u | (uint32_t(5 << 12 | 15 << 8 | 3 << 4 | 8) << 16), {31, 0, 21, 15}, {31, 6, 17, 10}},
        // Translucent low half (blue 3 bits), opaque high half.
        {uint32_t(7 << 12 | 1 << 8 | 2 << 4 | 5 << 1) | OpaqueB(3, 17, 29), {2, 4, 22, 14}, {3, 17, 29, 15}},
    };
    for (const Case& c : cases)
    {
        PvrtcRGBA low, high;
        PVRTCUnpackColors(c.word, low.data(), high.data());
        EXPECT_EQ(c.low, low) << std::hex << c.word;
        EXPECT_EQ(c.high, high) << std::hex << c.word;
    }
}

TEST(PvrtcDecompressionTests, InterpolationWeighsQuartersIn4BppAndEighthsIn2Bpp)
{
    const PvrtcRGBA black{0, 0, 0, 0}, white{31, 31, 31, 15}, mid{16, 16, 16, 8};
    PvrtcRGBA out;
    PVRTCInterpolateColors4bpp(mid.data(), mid.data(), mid.data(), mid.data(), 3, 1, out.data());
    EXPECT_EQ((PvrtcRGBA{132, 132, 132, 136}), out); // whole values widen by bit replication
    PVRTCInterpolateColors4bpp(white.data(), white.data(), white.data(), white.data(), 0, 0, out.data());
    EXPECT_EQ((PvrtcRGBA{255, 255, 255, 255}), out);
    // Two columns right of p's centre: half-way in 4 bpp, a quarter of the way in 2 bpp.
    PVRTCInterpolateColors4bpp(black.data(), white.data(), black.data(), white.data(), 2, 0, out.data());
    EXPECT_EQ((PvrtcRGBA{127, 127, 127, 127}), out);
    PVRTCInterpolateColors2bpp(black.data(), white.data(), black.data(), white.data(), 2, 0, out.data());
    EXPECT_EQ((PvrtcRGBA{63, 63, 63, 63}), out);
    // One row down in 4 bpp: a quarter of r and s.
    PVRTCInterpolateColors4bpp(black.data(), black.data(), white.data(), white.data(), 0, 1, out.data());
    EXPECT_EQ((PvrtcRGBA{63, 63, 63, 63}), out);
}

TEST(PvrtcDecompressionTests, TwoBitsPerPixelModulation)
{
    // A black, B white: the output grey is 255 * weight / 8.
    const uint32_t colours = OpaqueA(0, 0, 0) | OpaqueB(31, 31, 31);
    auto decode = [&](uint32_t modulation, uint32_t mode) {
        PvrtcBlock block{ modulation, colours | mode };
        const std::vector<uint8_t> source = Encode(std::vector<PvrtcBlock>(4, block));
        std::vector<uint8_t> out(16 * 8 * 4);
        EXPECT_TRUE(DecompressPVRTC(source.data(), source.size(), 16, 8, true, out.data(), 16, 8));
        return out;
    };

    // 1 bit a pixel: bit (8y + x).
    const std::vector<uint8_t> oneBit = decode(1u << 1, 0);
    EXPECT_EQ(PvrtcPixel(oneBit, 1, 0, 16)[0], 255);
    EXPECT_EQ(PvrtcPixel(oneBit, 0, 0, 16)[0], 0);
    EXPECT_EQ(PvrtcPixel(oneBit, 9, 4, 16)[0], 255); // the same bit of block (1, 1)

    // Checkerboard: slot 1 is pixel (2, 0) (weight 8), slot 4 pixel (1, 1) (weight 3). Pixel
    // (1, 0) is not stored: its neighbours are (0, 0), (2, 0), (1, 1) and (1, -1), which wraps to
    // (1, 7), slot 12 of the block below (weight 0).
    const uint32_t stored = (3u << 2) | (1u << 8);
    const std::vector<uint8_t> fourWay = decode(stored, 1);
    EXPECT_EQ(PvrtcPixel(fourWay, 2, 0, 16)[0], 255);
    EXPECT_EQ(PvrtcPixel(fourWay, 1, 0, 16)[0], 95);  // (0 + 8 + 3 + 0 + 2) / 4 = 3
    const std::vector<uint8_t> horizontal = decode(stored | 1u, 1);
    EXPECT_EQ(PvrtcPixel(horizontal, 1, 0, 16)[0], 127); // (0 + 8 + 1) / 2 = 4
    const std::vector<uint8_t> vertical = decode(stored | 1u | (1u << 20), 1);
    EXPECT_EQ(PvrtcPixel(vertical, 1, 0, 16)[0], 63);   // (3 + 0 + 1) / 2 = 2
    EXPECT_EQ(PvrtcPixel(vertical, 4, 2, 16)[0], 0);    // slot 10's flag bit reads as its high bit (0)
    // Without the first flag, slot 10 is a plain value: 1 is weight 3.
    EXPECT_EQ(PvrtcPixel(decode(stored | (1u << 20), 1), 4, 2, 16)[0], 95);
}

TEST(PvrtcDecompressionTests, RefusesBlockCountsOutsideMortonOrder)
{
    const std::vector<uint8_t> source(6 * 8);
    std::vector<uint8_t> out(12 * 8 * 4);
    EXPECT_FALSE(DecompressPVRTC(source.data(), source.size(), 12, 8, false, out.data(), 12, 8)); // 3 x 2 blocks
    EXPECT_FALSE(DecompressPVRTC(source.data(), source.size(), 0, 8, false, out.data(), 12, 8));
    // A 1 x 1 image still decodes 2 x 2 blocks; only its one pixel is written.
    std::vector<uint8_t> one(4);
    EXPECT_TRUE(DecompressPVRTC(source.data(), 32, 1, 1, false, one.data(), 1, 1));
}
