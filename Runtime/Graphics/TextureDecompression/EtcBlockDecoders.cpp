/*
 * Turns one 64-bit block word into at most sixteen pixels. Colour blocks go through
 * DecodeColorBlock, which picks the mode and has a mode decoder fill sixteen row-major texels; EAC
 * blocks go through DecodeEacBlock, which fills sixteen bytes. WriteTexels then copies the wanted
 * corner of that array, and the store function it receives decides which bytes of a pixel change.
 * Where two decoders share a pixel, a store that overwrites the whole pixel has to run before the
 * one that fills in part of it. ReadNoBlock and DecodeNothing stand in for the second part of
 * single-part formats.
 */
#include "Runtime/Graphics/TextureDecompression/EtcBlockDecoders.h"

#include <algorithm>
#include <cstring>

// Bit positions as the ETC block format lays them out: the 8 block bytes read big-endian,
// texel (x, y) at bit position 4x + y.
namespace etc
{
namespace
{
    struct Texel
    {
        uint8_t r, g, b, a;
    };
    using Texels = Texel[16]; // [4y + x]

    // Each row holds a small and a large magnitude. Bit 0 of a texel's index picks between them
    // and bit 1 negates, so in row 0 the indices 0 to 3 mean +2, +8, -2 and -8.
    const int kIntensityModifiers[8][2] = {
        { 2, 8 }, { 5, 17 }, { 9, 29 }, { 13, 42 }, { 18, 60 }, { 24, 80 }, { 33, 106 }, { 47, 183 },
    };
    const int kDistances[8] = { 3, 6, 11, 16, 23, 32, 41, 64 };
    // Columns 4 to 7 are the bitwise complements of columns 0 to 3 (-3 pairs with 2, -15 with 14),
    // so the top bit of the 3-bit index selects the non-negative side.
    const int kEacModifiers[16][8] = {
        { -3, -6, -9, -15, 2, 5, 8, 14 }, { -3, -7, -10, -13, 2, 6, 9, 12 },
        { -2, -5, -8, -13, 1, 4, 7, 12 }, { -2, -4, -6, -13, 1, 3, 5, 12 },
        { -3, -6, -8, -12, 2, 5, 7, 11 }, { -3, -7, -9, -11, 2, 6, 8, 10 },
        { -4, -7, -8, -11, 3, 6, 7, 10 }, { -3, -5, -8, -11, 2, 4, 7, 10 },
        { -2, -6, -8, -10, 1, 5, 7, 9 }, { -2, -5, -8, -10, 1, 4, 7, 9 },
        { -2, -4, -8, -10, 1, 3, 7, 9 }, { -2, -5, -7, -10, 1, 4, 6, 9 },
        { -3, -4, -7, -10, 2, 3, 6, 9 }, { -1, -2, -3, -10, 0, 1, 2, 9 },
        { -4, -6, -8, -9, 3, 5, 7, 8 }, { -3, -5, -7, -9, 2, 4, 6, 8 },
    };

    // Both ends are inclusive. The mask is built in 64 bits and needs a field narrower than 64;
    // the widest one read here has 8 bits.
    inline int Bits(uint64_t block, int high, int low)
    {
        return int((block >> low) & ((uint64_t(1) << (high - low + 1)) - 1));
    }
    inline int Bit(uint64_t block, int position) { return int((block >> position) & 1); }
    inline uint8_t Clamp255(int v) { return uint8_t(std::clamp(v, 0, 255)); }
    inline int SignExtend3(int v) { return (v & 4) ? v - 8 : v; }
    // The Expand helpers copy a code's top bits into the freed low bits, so 0 stays 0 and the
    // largest code reaches exactly 255: 5-bit 31 gives 248 | 7 = 255, and 16 gives 128 | 4 = 132.
    inline int Expand4(int v) { return v * 17; }
    inline int Expand5(int v) { return (v << 3) | (v >> 2); }
    inline int Expand6(int v) { return (v << 2) | (v >> 4); }
    inline int Expand7(int v) { return (v << 1) | (v >> 6); }
    // The two bits of an index lie 16 positions apart. p runs down the columns while the output
    // arrays run along the rows, so mixing up the two orders would transpose the block.
    inline int TexelIndex(uint64_t block, int p) { return (Bit(block, 16 + p) << 1) | Bit(block, p); }

    struct Rgb
    {
        int r, g, b;
    };
    inline Texel Offset(Rgb c, int d, uint8_t alpha)
    {
        return { Clamp255(c.r + d), Clamp255(c.g + d), Clamp255(c.b + d), alpha };
    }

    void DecodeIndividualOrDifferential(uint64_t block, bool differential, bool punchThrough, Texels out)
    {
        Rgb base[2];
        if (differential)
        {
            const int r = Bits(block, 63, 59), g = Bits(block, 55, 51), b = Bits(block, 47, 43);
            base[0] = { Expand5(r), Expand5(g), Expand5(b) };
            // The deltas run from -4 to 3 and are added before expansion: red 10 with delta bits 6
            // gives 10 - 2 = 8, which expands to 66. DecodeColorBlock has already sent sums
            // outside 0 to 31 to other modes, so Expand5 gets a valid code.
            base[1] = { Expand5(r + SignExtend3(Bits(block, 58, 56))), Expand5(g + SignExtend3(Bits(block, 50, 48))),
                        Expand5(b + SignExtend3(Bits(block, 42, 40))) };
        }
        else
        {
            base[0] = { Expand4(Bits(block, 63, 60)), Expand4(Bits(block, 55, 52)), Expand4(Bits(block, 47, 44)) };
            base[1] = { Expand4(Bits(block, 59, 56)), Expand4(Bits(block, 51, 48)), Expand4(Bits(block, 43, 40)) };
        }
        const int codewords[2] = { Bits(block, 39, 37), Bits(block, 36, 34) };
        const bool flip = Bit(block, 32) != 0;
        const bool transparentIndex2 = punchThrough && Bit(block, 33) == 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
            {
                // A set flip bit splits the block into top and bottom halves, a clear one into
                // left and right. The half selects both the base colour and the modifier row.
                const int sub = flip ? (y >= 2) : (x >= 2);
                const int index = TexelIndex(block, 4 * x + y);
                const int* pair = kIntensityModifiers[codewords[sub]];
                int modifier = (index & 1) ? pair[1] : pair[0];
                if (index & 2)
                    modifier = -modifier;
                Texel& t = out[4 * y + x];
                // In a non-opaque punch-through block index 2 loses its colour and index 0 becomes
                // the plain base colour; indices 1 and 3 still add and subtract the large
                // modifier.
                if (transparentIndex2 && index == 2)
                    t = { 0, 0, 0, 0 };
                else
                    t = Offset(base[sub], (transparentIndex2 && index == 0) ? 0 : modifier, 255);
            }
    }

    // T and H modes: each texel picks one of four paint colours; with punch-through and the
    // opaque flag clear, index 2 is transparent black.
    void PaintTexels(uint64_t block, const Texel paint[4], bool punchThrough, Texels out)
    {
        const bool transparentIndex2 = punchThrough && Bit(block, 33) == 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
            {
                const int index = TexelIndex(block, 4 * x + y);
                out[4 * y + x] = (transparentIndex2 && index == 2) ? Texel{ 0, 0, 0, 0 } : paint[index];
            }
    }

    void DecodeT(uint64_t block, bool punchThrough, Texels out)
    {
        // Bits 63-61 and 58 carry no colour, since their values produce the red overflow that
        // selects this mode. The distance index likewise steps over bit 33: bits 35-34 = 2 with
        // bit 32 = 1 pick entry 5, a distance of 32.
        const Rgb c1 = { Expand4((Bits(block, 60, 59) << 2) | Bits(block, 57, 56)), Expand4(Bits(block, 55, 52)), Expand4(Bits(block, 51, 48)) };
        const Rgb c2 = { Expand4(Bits(block, 47, 44)), Expand4(Bits(block, 43, 40)), Expand4(Bits(block, 39, 36)) };
        const int d = kDistances[(Bits(block, 35, 34) << 1) | Bit(block, 32)];
        const Texel paint[4] = { Offset(c1, 0, 255), Offset(c2, d, 255), Offset(c2, 0, 255), Offset(c2, -d, 255) };
        PaintTexels(block, paint, punchThrough, out);
    }

    void DecodeH(uint64_t block, bool punchThrough, Texels out)
    {
        // The bits skipped here (63, 55-53 and 50) keep the red sum in range and push the green
        // one out, which is how the block reaches this mode.
        const Rgb c1 = { Expand4(Bits(block, 62, 59)), Expand4((Bits(block, 58, 56) << 1) | Bit(block, 52)),
                         Expand4((Bit(block, 51) << 3) | Bits(block, 49, 47)) };
        const Rgb c2 = { Expand4(Bits(block, 46, 43)), Expand4(Bits(block, 42, 39)), Expand4(Bits(block, 38, 35)) };
        // The lowest distance bit is not stored but implied by the order of the two colours, with
        // red the most significant and a tie counting as 1. With bit 34 set, bit 32 clear and c1
        // >= c2, the index is 4 + 0 + 1 = 5, a distance of 32; exchanging two different colours
        // would change it.
        const int order = ((c1.r << 16) | (c1.g << 8) | c1.b) >= ((c2.r << 16) | (c2.g << 8) | c2.b) ? 1 : 0;
        const int d = kDistances[(Bit(block, 34) << 2) | (Bit(block, 32) << 1) | order];
        const Texel paint[4] = { Offset(c1, d, 255), Offset(c1, -d, 255), Offset(c2, d, 255), Offset(c2, -d, 255) };
        PaintTexels(block, paint, punchThrough, out);
    }

    void DecodePlanar(uint64_t block, Texels out)
    {
        // o is the colour at texel (0, 0), while h and v belong to the points four texels right
        // and four down, just outside the block. The scattered pieces leave out the bits that
        // steer the mode tests.
        const Rgb o = { Expand6(Bits(block, 62, 57)), Expand7((Bit(block, 56) << 6) | Bits(block, 54, 49)),
                        Expand6((Bit(block, 48) << 5) | (Bits(block, 44, 43) << 3) | Bits(block, 41, 39)) };
        const Rgb h = { Expand6((Bits(block, 38, 34) << 1) | Bit(block, 32)), Expand7(Bits(block, 31, 25)), Expand6(Bits(block, 24, 19)) };
        const Rgb v = { Expand6(Bits(block, 18, 13)), Expand7(Bits(block, 12, 6)), Expand6(Bits(block, 5, 0)) };
        // Sums stepped across the block: +(H - O) per column, +(V - O) per row.
        Rgb rowStart = { 4 * o.r + 2, 4 * o.g + 2, 4 * o.b + 2 };
        for (int y = 0; y < 4; ++y)
        {
            Rgb sum = rowStart;
            for (int x = 0; x < 4; ++x)
            {
                // A sum is four times the colour plus 2, so the shift divides with rounding. With
                // red 0 in o and 255 in h, the top row's sums 2, 257, 512 and 767 give 0, 64, 128
                // and 191. Steep slopes can leave the byte range, hence the clamp.
                out[4 * y + x] = { Clamp255(sum.r >> 2), Clamp255(sum.g >> 2), Clamp255(sum.b >> 2), 255 };
                sum.r += h.r - o.r;
                sum.g += h.g - o.g;
                sum.b += h.b - o.b;
            }
            rowStart.r += v.r - o.r;
            rowStart.g += v.g - o.g;
            rowStart.b += v.b - o.b;
        }
    }

    void DecodeColorBlock(uint64_t block, bool punchThrough, Texels out)
    {
        // Bit 33 tells individual from differential mode only for opaque formats. With
        // punch-through it is the opaque flag instead, so those blocks go straight to the overflow
        // tests.
        if (!punchThrough && Bit(block, 33) == 0)
            return DecodeIndividualOrDifferential(block, false, false, out);
        // The tests must stay in the order red, green, blue, as a later channel counts only when
        // the earlier ones are in range. The unsigned cast makes negative sums huge, so one
        // comparison catches both 30 + 3 = 33 and 1 - 2 = -1.
        if (unsigned(Bits(block, 63, 59) + SignExtend3(Bits(block, 58, 56))) > 31)
            return DecodeT(block, punchThrough, out);
        if (unsigned(Bits(block, 55, 51) + SignExtend3(Bits(block, 50, 48))) > 31)
            return DecodeH(block, punchThrough, out);
        // A planar block has no texel indices, so it stays fully opaque even in the punch-through
        // format.
        if (unsigned(Bits(block, 47, 43) + SignExtend3(Bits(block, 42, 40))) > 31)
            return DecodePlanar(block, out);
        DecodeIndividualOrDifferential(block, true, punchThrough, out);
    }

    void DecodeEacBlock(uint64_t block, uint8_t out[16])
    {
        const int base = Bits(block, 63, 56);
        const int multiplier = Bits(block, 55, 52);
        const int* modifiers = kEacModifiers[Bits(block, 51, 48)];
        // Texel indices are 3 bits each, from bits 47-45 for the first texel down to 2-0 for the
        // last, in column order. With base 100, multiplier 3 and table row 0, index 3 gives 100 -
        // 45 = 55 and index 7 gives 100 + 42 = 142. A multiplier of 0 makes all texels equal the
        // base.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                out[4 * y + x] = Clamp255(base + multiplier * modifiers[Bits(block, 47 - 3 * (4 * x + y), 45 - 3 * (4 * x + y))]);
    }

    // The source stride stays 4 even when fewer columns are written, so clipped blocks keep their
    // right texels. writeWidth and writeHeight must not exceed 4, or the reads run past the array.
    template<typename Value, typename Store>
    void WriteTexels(const Value* values, uint8_t* destination, int rowPitchBytes, int writeWidth, int writeHeight, int pixelStep, Store store)
    {
        for (int y = 0; y < writeHeight; ++y)
        {
            uint8_t* pixel = destination + size_t(y) * size_t(rowPitchBytes);
            for (int x = 0; x < writeWidth; ++x, pixel += pixelStep)
                store(pixel, values[4 * y + x]);
        }
    }

    // memcpy lets the word sit at any address; its two bytes are in the host's order.
    inline uint16_t LoadWord(const uint8_t* p)
    {
        uint16_t w;
        std::memcpy(&w, p, 2);
        return w;
    }
    inline void StoreWord(uint8_t* p, uint16_t w) { std::memcpy(p, &w, 2); }
    inline uint16_t PackRGB565(const Texel& t) { return uint16_t(((t.r >> 3) << 11) | ((t.g >> 2) << 5) | (t.b >> 3)); }
    // The low nibble stays 0 so that callers can OR alpha in: 0xAB, 0xCD, 0xEF packs to 0xACE0.
    inline uint16_t PackRGB444(const Texel& t) { return uint16_t(((t.r >> 4) << 12) | ((t.g >> 4) << 8) | ((t.b >> 4) << 4)); }

    void StoreRGBA32(uint8_t* p, const Texel& t)
    {
        p[0] = t.r;
        p[1] = t.g;
        p[2] = t.b;
        p[3] = t.a;
    }
    void StoreRGBA4444(uint8_t* p, const Texel& t) { StoreWord(p, uint16_t(PackRGB444(t) | (t.a >> 4))); }

    // Building the word byte by byte gives the same result on any host byte order and needs no
    // alignment.
    uint64_t ReadBigEndian64(const uint8_t* p)
    {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v = (v << 8) | p[i];
        return v;
    }
}

uint64_t ReadBlock64(const uint8_t* source, int blockIndex) { return ReadBigEndian64(source + size_t(blockIndex) * 8); }
uint64_t ReadBlock128First(const uint8_t* source, int blockIndex) { return ReadBigEndian64(source + size_t(blockIndex) * 16); }
uint64_t ReadBlock128Second(const uint8_t* source, int blockIndex) { return ReadBigEndian64(source + size_t(blockIndex) * 16 + 8); }
uint64_t ReadNoBlock(const uint8_t*, int) { return 0; }

void DecodeETC2ColorRGBA32(uint64_t block, uint8_t* destination, int rowPitchBytes, int writeWidth, int writeHeight, int pixelStep)
{
    Texels texels;
    DecodeColorBlock(block, false, texels);
    WriteTexels(texels, destination, rowPitchBytes, writeWidth, writeHeight, pixelStep, StoreRGBA32);
}

void DecodeETC2ColorRGB565(uint64_t block, uint8_t* destination, int rowPitchBytes, int writeWidth, int writeHeight, int pixelStep)
{
    Texels texels;
    DecodeColorBlock(block, false, texels);
    WriteTexels(texels, destination, rowPitchBytes, writeWidth, writeHeight, pixelStep,
                [](uint8_t* p, const Texel& t) { StoreWord(p, PackRGB565(t)); });
}

void DecodeETC2ColorRGBA4444(uint64_t block, uint8_t* destination, int rowPitchBytes, int writeWidth, int writeHeight, int pixelStep)
{
    Texels texels;
    DecodeColorBlock(block, false, texels);
    // Bits 3-0 of the word are read back before the store, so the alpha pass must already have
    // written them.
    WriteTexels(texels, destination, rowPitchBytes, writeWidth, writeHeight, pixelStep,
                [](uint8_t* p, const Texel& t) { StoreWord(p, uint16_t(PackRGB444(t) | (LoadWord(p) & 0xF))); });
}

void DecodeETC2ColorKeepAlphaRGBA32(uint64_t block, uint8_t* destination, int rowPitchBytes, int writeWidth, int writeHeight, int pixelStep)
{
    Texels texels;
    DecodeColorBlock(block, false, texels);
    WriteTexels(texels, destination, rowPitchBytes, writeWidth, writeHeight, pixelStep, [](uint8_t* p, const Texel& t) {
        p[0] = t.r;
        p[1] = t.g;
        p[2] = t.b;
    });
}

void DecodeETC2A1RGBA32(uint64_t block, uint8_t* destination, int rowPitchBytes, int writeWidth, int writeHeight, int pixelStep)
{
    Texels texels;
    DecodeColorBlock(block, true, texels);
    WriteTexels(texels, destination, rowPitchBytes, writeWidth, writeHeight, pixelStep, StoreRGBA32);
}

void DecodeETC2A1RGBA4444(uint64_t block, uint8_t* destination, int rowPitchBytes, int writeWidth, int writeHeight, int pixelStep)
{
    Texels texels;
    DecodeColorBlock(block, true, texels);
    WriteTexels(texels, destination, rowPitchBytes, writeWidth, writeHeight, pixelStep, StoreRGBA4444);
}

void DecodeEACAlphaRGBA32(uint64_t block, uint8_t* destination, int rowPitchBytes, int writeWidth, int writeHeight, int pixelStep)
{
    uint8_t values[16];
    DecodeEacBlock(block, values);
    WriteTexels(values, destination, rowPitchBytes, writeWidth, writeHeight, pixelStep, [](uint8_t* p, uint8_t v) { p[3] = v; });
}

void DecodeEACAlphaRGBA4444(uint64_t block, uint8_t* destination, int rowPitchBytes, int writeWidth, int writeHeight, int pixelStep)
{
    uint8_t values[16];
    DecodeEacBlock(block, values);
    // An alpha of 0xB7 stores 0x000B. The colour nibbles are cleared, so running this after the
    // colour pass would erase the colour.
    WriteTexels(values, destination, rowPitchBytes, writeWidth, writeHeight, pixelStep,
                [](uint8_t* p, uint8_t v) { StoreWord(p, uint16_t(v >> 4)); });
}

void DecodeEACRedRGBA32(uint64_t block, uint8_t* destination, int rowPitchBytes, int writeWidth, int writeHeight, int pixelStep)
{
    uint8_t values[16];
    DecodeEacBlock(block, values);
    // All four bytes are replaced, so a green pass over the same pixels has to come afterwards.
    WriteTexels(values, destination, rowPitchBytes, writeWidth, writeHeight, pixelStep,
                [](uint8_t* p, uint8_t v) { StoreRGBA32(p, Texel{ v, 0, 0, 255 }); });
}

void DecodeEACGreen(uint64_t block, uint8_t* destination, int rowPitchBytes, int writeWidth, int writeHeight, int pixelStep)
{
    uint8_t values[16];
    DecodeEacBlock(block, values);
    WriteTexels(values, destination, rowPitchBytes, writeWidth, writeHeight, pixelStep, [](uint8_t* p, uint8_t v) { p[1] = v; });
}

void DecodeEACChannel(uint64_t block, uint8_t* destination, int rowPitchBytes, int writeWidth, int writeHeight, int pixelStep)
{
    uint8_t values[16];
    DecodeEacBlock(block, values);
    WriteTexels(values, destination, rowPitchBytes, writeWidth, writeHeight, pixelStep, [](uint8_t* p, uint8_t v) { p[0] = v; });
}

void DecodeNothing(uint64_t, uint8_t*, int, int, int, int) {}
}
