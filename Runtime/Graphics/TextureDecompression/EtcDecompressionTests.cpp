// Hand-built blocks for each ETC1/ETC2/EAC mode; expected texels worked out by hand from the
// published ETC block formats: their bit layouts, the ETC1 intensity table, the ETC2 distance
// table and the EAC modifier table.
#include "Runtime/Graphics/TextureDecompression/EtcDecompression.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace
{
    // A 64-bit block half built field by field (bit positions as the block format lays them out).
    struct Block
    {
        uint64_t bits = 0;
        Block& Set(int high, int low, uint64_t value)
        {
            const uint64_t mask = ((uint64_t(1) << (high - low + 1)) - 1) << low;
            bits = (bits & ~mask) | ((value << low) & mask);
            return *this;
        }
        // Texel (x, y) gets pixel index msb:lsb.
        Block& Index(int x, int y, int index)
        {
            const int p = 4 * x + y;
            return Set(16 + p, 16 + p, index >> 1).Set(p, p, index & 1);
        }
        Block& AllIndices(int index)
        {
            for (int x = 0; x < 4; ++x)
                for (int y = 0; y < 4; ++y)
                    Index(x, y, index);
            return *this;
        }
        // EAC: texel (x, y) gets the 3-bit modifier index.
        Block& EacIndex(int x, int y, int index)
        {
            const int p = 4 * x + y;
            return Set(47 - 3 * p, 45 - 3 * p, index);
        }
        void Append(std::vector<uint8_t>& out) const
        {
            for (int i = 7; i >= 0; --i)
                out.push_back(uint8_t(bits >> (8 * i)));
        }
    };

    using RGBA = std::array<int, 4>;

    std::vector<uint8_t> Bytes(std::initializer_list<Block> halves)
    {
        std::vector<uint8_t> out;
        for (const Block& b : halves)
            b.Append(out);
        return out;
    }

    std::vector<uint8_t> DecodeRGBA32(void (*decode)(uint8_t*, const uint8_t*, int, int, int, int), const std::vector<uint8_t>& source,
                                      int width = 4, int height = 4)
    {
        std::vector<uint8_t> out(size_t(width) * height * 4, 0xAB);
        decode(out.data(), source.data(), width, height, width, height);
        return out;
    }

    RGBA Pixel(const std::vector<uint8_t>& rgba, int x, int y, int width = 4)
    {
        const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
        return { p[0], p[1], p[2], p[3] };
    }

    // The four texels the mode tests probe get indices 0..3.
    Block& ProbeIndices(Block& b) { return b.Index(0, 0, 0).Index(1, 0, 1).Index(2, 0, 2).Index(3, 0, 3); }
}

TEST(EtcDecompressionTests, IndividualModeUsesFourBitBasesPerSubBlock)
{
    // Base 1 (15, 8, 0) -> (255, 136, 0), base 2 (1, 2, 3) -> (17, 34, 51); codewords 0 {2, 8}
    // and 7 {47, 183}; flip clear: columns 0-1 are sub-block 1.
    Block b;
    b.Set(63, 60, 15).Set(55, 52, 8).Set(47, 44, 0).Set(59, 56, 1).Set(51, 48, 2).Set(43, 40, 3);
    b.Set(39, 37, 0).Set(36, 34, 7).Set(33, 33, 0).Set(32, 32, 0);
    b.Index(0, 0, 1).Index(1, 2, 2).Index(3, 3, 3);
    const std::vector<uint8_t> out = DecodeRGBA32(DecompressETCToRGBA32, Bytes({ b }));
    EXPECT_EQ(Pixel(out, 0, 0), (RGBA{ 255, 144, 8, 255 }));  // +8
    EXPECT_EQ(Pixel(out, 1, 2), (RGBA{ 253, 134, 0, 255 }));  // -2, clamped
    EXPECT_EQ(Pixel(out, 0, 3), (RGBA{ 255, 138, 2, 255 }));  // +2, clamped
    EXPECT_EQ(Pixel(out, 2, 0), (RGBA{ 64, 81, 98, 255 }));   // +47
    EXPECT_EQ(Pixel(out, 3, 3), (RGBA{ 0, 0, 0, 255 }));      // -183, clamped

    b.Set(32, 32, 1); // flip: rows 0-1 are sub-block 1
    const std::vector<uint8_t> flipped = DecodeRGBA32(DecompressETCToRGBA32, Bytes({ b }));
    EXPECT_EQ(Pixel(flipped, 3, 1), (RGBA{ 255, 138, 2, 255 }));
    EXPECT_EQ(Pixel(flipped, 0, 2), (RGBA{ 64, 81, 98, 255 }));
}

TEST(EtcDecompressionTests, DifferentialModeAddsSignedDeltas)
{
    // R 10 with dR -2, G 20 with dG +3, B 0: bases (82, 165, 0) and (66, 189, 0); codewords 0.
    Block b;
    b.Set(63, 59, 10).Set(58, 56, 6).Set(55, 51, 20).Set(50, 48, 3).Set(47, 43, 0).Set(42, 40, 0);
    b.Set(33, 33, 1);
    const std::vector<uint8_t> out = DecodeRGBA32(DecompressETCToRGBA32, Bytes({ b }));
    EXPECT_EQ(Pixel(out, 1, 3), (RGBA{ 84, 167, 2, 255 }));
    EXPECT_EQ(Pixel(out, 2, 0), (RGBA{ 68, 191, 2, 255 }));
}

TEST(EtcDecompressionTests, RedOverflowSelectsTMode)
{
    // R 31 + dR 1 = 32: T mode. Colour 1 R = bits 60-59 (11) then 57-56 (01) = 13 -> 221,
    // G 2 -> 34, B 3 -> 51; colour 2 (8, 8, 8) -> 136; distance index 2 * 2 + 1 = 5 -> 32.
    Block b;
    b.Set(63, 59, 31).Set(58, 56, 1).Set(55, 52, 2).Set(51, 48, 3).Set(47, 44, 8).Set(43, 40, 8).Set(39, 36, 8);
    b.Set(35, 34, 2).Set(33, 33, 1).Set(32, 32, 1);
    ProbeIndices(b);
    const std::vector<uint8_t> out = DecodeRGBA32(DecompressETCToRGBA32, Bytes({ b }));
    EXPECT_EQ(Pixel(out, 0, 0), (RGBA{ 221, 34, 51, 255 }));
    EXPECT_EQ(Pixel(out, 1, 0), (RGBA{ 168, 168, 168, 255 }));
    EXPECT_EQ(Pixel(out, 2, 0), (RGBA{ 136, 136, 136, 255 }));
    EXPECT_EQ(Pixel(out, 3, 0), (RGBA{ 104, 104, 104, 255 }));

    // R 31 + dR 0 stays differential (G and B in range): base 1 is (255, ...).
    Block d;
    d.Set(63, 59, 31).Set(58, 56, 0).Set(33, 33, 1);
    EXPECT_EQ(Pixel(DecodeRGBA32(DecompressETCToRGBA32, Bytes({ d })), 0, 0), (RGBA{ 255, 2, 2, 255 }));
}

TEST(EtcDecompressionTests, GreenOverflowSelectsHMode)
{
    // G 30 + dG 3 overflows; R 8 + dR -4 does not. Colour 1 = (8, bits 58-56 100 then bit 52 1 = 9,
    // bit 51 0 then bits 49-47 110 = 6) -> (136, 153, 102); colour 2 (2, 2, 2) -> 34.
    Block b;
    b.Set(63, 63, 0).Set(62, 59, 8).Set(58, 56, 4).Set(55, 53, 7).Set(52, 52, 1).Set(51, 51, 0).Set(50, 48, 3).Set(47, 47, 0);
    b.Set(46, 43, 2).Set(42, 39, 2).Set(38, 35, 2).Set(34, 34, 0).Set(33, 33, 1).Set(32, 32, 1);
    ProbeIndices(b);
    // Colour 1 >= colour 2: distance index 0 * 4 + 1 * 2 + 1 = 3 -> 16.
    const std::vector<uint8_t> out = DecodeRGBA32(DecompressETCToRGBA32, Bytes({ b }));
    EXPECT_EQ(Pixel(out, 0, 0), (RGBA{ 152, 169, 118, 255 }));
    EXPECT_EQ(Pixel(out, 1, 0), (RGBA{ 120, 137, 86, 255 }));
    EXPECT_EQ(Pixel(out, 2, 0), (RGBA{ 50, 50, 50, 255 }));
    EXPECT_EQ(Pixel(out, 3, 0), (RGBA{ 18, 18, 18, 255 }));

    // Equal colours also set the low distance bit: index 1 -> 6 with bits 34 and 32 clear.
    b.Set(46, 43, 8).Set(42, 39, 9).Set(38, 35, 6).Set(32, 32, 0);
    EXPECT_EQ(Pixel(DecodeRGBA32(DecompressETCToRGBA32, Bytes({ b })), 0, 0), (RGBA{ 142, 159, 108, 255 }));
}

namespace
{
    // Planar block with origin (r, g, b) and the mode forced by B + dB overflowing: the unused
    // bits 47-45 are set and bit 63, 55 and 42 clear (origin components of all ones).
    Block PlanarAllOnesOrigin()
    {
        Block b;
        b.Set(62, 57, 63).Set(56, 56, 1).Set(54, 49, 63).Set(48, 48, 1).Set(44, 43, 3).Set(41, 39, 7);
        b.Set(47, 45, 7).Set(33, 33, 1);
        return b;
    }
}

TEST(EtcDecompressionTests, BlueOverflowSelectsPlanarMode)
{
    Block b = PlanarAllOnesOrigin();
    b.Set(38, 34, 31).Set(32, 32, 1).Set(31, 25, 127).Set(24, 19, 63).Set(18, 13, 63).Set(12, 6, 127).Set(5, 0, 63);
    const std::vector<uint8_t> out = DecodeRGBA32(DecompressETCToRGBA32, Bytes({ b }));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Pixel(out, x, y), (RGBA{ 255, 255, 255, 255 }));

    // H and V of 0: (4 * 255 + 2 - 255 (x + y)) / 4, clamped at 0 once the sum goes negative.
    b.Set(38, 34, 0).Set(32, 32, 0).Set(31, 0, 0);
    const std::vector<uint8_t> ramp = DecodeRGBA32(DecompressETCToRGBA32, Bytes({ b }));
    const int expected[4][4] = { { 255, 191, 128, 64 }, { 191, 128, 64, 0 }, { 128, 64, 0, 0 }, { 64, 0, 0, 0 } };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Pixel(ramp, x, y), (RGBA{ expected[y][x], expected[y][x], expected[y][x], 255 })) << x << "," << y;
}

TEST(EtcDecompressionTests, PunchThroughIndexTwoIsTransparentBlackUnlessOpaqueOrPlanar)
{
    // The differential block of DifferentialModeAddsSignedDeltas with codeword 0 {2, 8}.
    Block b;
    b.Set(63, 59, 10).Set(58, 56, 6).Set(55, 51, 20).Set(50, 48, 3);
    ProbeIndices(b);
    b.Set(33, 33, 1); // opaque: plain differential
    std::vector<uint8_t> out = DecodeRGBA32(DecompressETC2A1ToRGBA32, Bytes({ b }));
    EXPECT_EQ(Pixel(out, 0, 0), (RGBA{ 84, 167, 2, 255 }));
    EXPECT_EQ(Pixel(out, 2, 0), (RGBA{ 64, 187, 0, 255 }));

    b.Set(33, 33, 0); // transparent: index 0 unmodified, 2 transparent black, 1 and 3 +-b
    out = DecodeRGBA32(DecompressETC2A1ToRGBA32, Bytes({ b }));
    EXPECT_EQ(Pixel(out, 0, 0), (RGBA{ 82, 165, 0, 255 }));
    EXPECT_EQ(Pixel(out, 1, 0), (RGBA{ 90, 173, 8, 255 }));
    EXPECT_EQ(Pixel(out, 2, 0), (RGBA{ 0, 0, 0, 0 }));
    EXPECT_EQ(Pixel(out, 3, 0), (RGBA{ 58, 181, 0, 255 }));

    // T mode (as in RedOverflowSelectsTMode) with the flag clear: index 2 transparent.
    Block t;
    t.Set(63, 59, 31).Set(58, 56, 1).Set(55, 52, 2).Set(51, 48, 3).Set(47, 44, 8).Set(43, 40, 8).Set(39, 36, 8);
    t.Set(35, 34, 2).Set(32, 32, 1);
    ProbeIndices(t);
    out = DecodeRGBA32(DecompressETC2A1ToRGBA32, Bytes({ t }));
    EXPECT_EQ(Pixel(out, 1, 0), (RGBA{ 168, 168, 168, 255 }));
    EXPECT_EQ(Pixel(out, 2, 0), (RGBA{ 0, 0, 0, 0 }));

    // Planar texels stay opaque.
    Block p = PlanarAllOnesOrigin();
    p.Set(33, 33, 0).Set(38, 34, 31).Set(32, 32, 1).Set(31, 25, 127).Set(24, 19, 63).Set(18, 13, 63).Set(12, 6, 127).Set(5, 0, 63);
    out = DecodeRGBA32(DecompressETC2A1ToRGBA32, Bytes({ p }));
    EXPECT_EQ(Pixel(out, 2, 0), (RGBA{ 255, 255, 255, 255 }));

    // Without punch-through the same bits (flag clear) are an individual-mode block.
    out = DecodeRGBA32(DecompressETCToRGBA32, Bytes({ b }));
    EXPECT_EQ(Pixel(out, 0, 0), (RGBA{ 87, 172, 2, 255 })); // bases (5, 10, 0) x 17, +2
}

namespace
{
    // EAC: base, multiplier, table, and the index of every texel.
    Block Eac(int base, int multiplier, int table, int index = 0)
    {
        Block b;
        b.Set(63, 56, base).Set(55, 52, multiplier).Set(51, 48, table);
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 4; ++y)
                b.EacIndex(x, y, index);
        return b;
    }
}

TEST(EtcDecompressionTests, EacChannelClampsAndReadsIndicesColumnMajor)
{
    struct Case
    {
        Block block;
        int expected;
    };
    const Case cases[] = {
        { Eac(250, 15, 0, 7), 255 }, // 250 + 15 * 14
        { Eac(3, 1, 0, 3), 0 },      // 3 - 15
        { Eac(100, 2, 13, 0), 98 },  // 100 + 2 * -1
        { Eac(100, 0, 5, 3), 100 },  // multiplier 0: the base
        { Eac(128, 3, 14, 6), 149 }, // 128 + 3 * 7
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> r8(16, 0xAB);
        DecompressEACRToR8(r8.data(), Bytes({ c.block }).data(), 4, 4, 4, 4);
        EXPECT_EQ(r8[5], c.expected);
        const std::vector<uint8_t> rgba = DecodeRGBA32(DecompressEACRToRGBA32, Bytes({ c.block }));
        EXPECT_EQ(Pixel(rgba, 1, 1), (RGBA{ c.expected, 0, 0, 255 }));
    }

    // Texel (x, y) reads bits 47 - 3 (4x + y) down: (1, 0) is the fifth index, (0, 1) the second.
    Block b = Eac(100, 1, 0);
    b.EacIndex(1, 0, 7).EacIndex(0, 1, 3);
    std::vector<uint8_t> r8(16);
    DecompressEACRToR8(r8.data(), Bytes({ b }).data(), 4, 4, 4, 4);
    EXPECT_EQ(r8[1], 114);
    EXPECT_EQ(r8[4], 85);
    EXPECT_EQ(r8[0], 97);
}

TEST(EtcDecompressionTests, TwoPartFormatsFillTheirOwnChannels)
{
    Block colour;
    colour.Set(63, 59, 10).Set(58, 56, 6).Set(55, 51, 20).Set(50, 48, 3).Set(33, 33, 1);
    const std::vector<uint8_t> rgba8 = Bytes({ Eac(200, 0, 0), colour });

    const std::vector<uint8_t> rgba32 = DecodeRGBA32(DecompressETC2RGBA8ToRGBA32, rgba8);
    EXPECT_EQ(Pixel(rgba32, 0, 0), (RGBA{ 84, 167, 2, 200 }));

    // RGBA4444: the alpha half writes the whole word first, the colour half keeps its nibble.
    std::vector<uint16_t> words(16, 0xFFFF);
    DecompressETC2RGBA8ToRGBA4444(reinterpret_cast<uint8_t*>(words.data()), rgba8.data(), 4, 4, 4, 4);
    EXPECT_EQ(words[0], uint16_t((84 >> 4) << 12 | (167 >> 4) << 8 | (2 >> 4) << 4 | (200 >> 4)));

    // EAC RG: red half into R (the pixel reset to (0, 0, 0, 255)), green half into G.
    const std::vector<uint8_t> rg = Bytes({ Eac(10, 0, 0), Eac(20, 0, 0) });
    EXPECT_EQ(Pixel(DecodeRGBA32(DecompressEACRGToRGBA32, rg), 3, 3), (RGBA{ 10, 20, 0, 255 }));
    std::vector<uint8_t> rg16(32, 0xAB);
    DecompressEACRGToRG16(rg16.data(), rg.data(), 4, 4, 4, 4);
    EXPECT_EQ(rg16[30], 10);
    EXPECT_EQ(rg16[31], 20);
}

TEST(EtcDecompressionTests, SixteenBitPackings)
{
    Block b; // differential: (84, 167, 2) in columns 0-1, (68, 191, 2) in 2-3
    b.Set(63, 59, 10).Set(58, 56, 6).Set(55, 51, 20).Set(50, 48, 3).Set(33, 33, 1);
    std::vector<uint16_t> words(16);
    DecompressETCToRGB565(reinterpret_cast<uint8_t*>(words.data()), Bytes({ b }).data(), 4, 4, 4, 4);
    EXPECT_EQ(words[0], uint16_t((84 >> 3) << 11 | (167 >> 2) << 5 | (2 >> 3)));
    EXPECT_EQ(words[3], uint16_t((68 >> 3) << 11 | (191 >> 2) << 5 | (2 >> 3)));

    Block t; // the transparent T-mode block of the punch-through test
    t.Set(63, 59, 31).Set(58, 56, 1).Set(55, 52, 2).Set(51, 48, 3).Set(47, 44, 8).Set(43, 40, 8).Set(39, 36, 8);
    t.Set(35, 34, 2).Set(32, 32, 1);
    ProbeIndices(t);
    DecompressETC2A1ToRGBA4444(reinterpret_cast<uint8_t*>(words.data()), Bytes({ t }).data(), 4, 4, 4, 4);
    EXPECT_EQ(words[0], uint16_t(0xD23F)); // (221, 34, 51, 255)
    EXPECT_EQ(words[2], uint16_t(0x0000));
}

TEST(EtcDecompressionTests, DriverClipsEdgeBlocksToTheDestination)
{
    // Four blocks, each a distinct flat colour (individual mode, grey level 17 * (i + 1)).
    std::vector<uint8_t> source;
    for (int i = 0; i < 4; ++i)
    {
        Block b;
        b.Set(63, 60, i + 1).Set(59, 56, i + 1).Set(55, 52, i + 1).Set(51, 48, i + 1).Set(47, 44, i + 1).Set(43, 40, i + 1);
        b.AllIndices(0);
        b.Append(source);
    }
    auto grey = [](int i) { return 17 * (i + 1) + 2; };

    // 2 x 2 source: one block, written whole into a 4 x 4 destination and clipped into a 2 x 2.
    std::vector<uint8_t> full = DecodeRGBA32(DecompressETCToRGBA32, source, 4, 4);
    std::vector<uint8_t> block(4 * 4 * 4, 0xAB);
    DecompressETCToRGBA32(block.data(), source.data(), 2, 2, 4, 4);
    EXPECT_EQ(block, full);
    std::vector<uint8_t> clipped(2 * 2 * 4, 0xAB);
    DecompressETCToRGBA32(clipped.data(), source.data(), 2, 2, 2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(Pixel(clipped, x, y, 2), (RGBA{ grey(0), grey(0), grey(0), 255 }));

    // 6 x 6 source into 8 x 8: four blocks, each written 4 x 4, in row order.
    std::vector<uint8_t> wide(8 * 8 * 4, 0xAB);
    DecompressETCToRGBA32(wide.data(), source.data(), 6, 6, 8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const int i = (y / 4) * 2 + x / 4;
            EXPECT_EQ(Pixel(wide, x, y, 8), (RGBA{ grey(i), grey(i), grey(i), 255 })) << x << "," << y;
        }

    // 6 x 6 into a 6 x 6 destination: the edge blocks write 2 columns and 2 rows (ASan checks
    // that nothing lands past the buffer).
    std::vector<uint8_t> exact(6 * 6 * 4, 0xAB);
    DecompressETCToRGBA32(exact.data(), source.data(), 6, 6, 6, 6);
    EXPECT_EQ(Pixel(exact, 5, 5, 6), (RGBA{ grey(3), grey(3), grey(3), 255 }));
    EXPECT_EQ(GetETCSourceSize(6, 6, 8), 32u);
    EXPECT_EQ(GetETCSourceSize(0, 6, 8), 0u);
}
