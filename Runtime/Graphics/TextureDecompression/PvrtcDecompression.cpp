#include "Runtime/Graphics/TextureDecompression/PvrtcDecompression.h"

#include <algorithm>
#include <bit>

namespace
{
    const int kBlockHeight = 4;
    const int kStandardWeights[4] = { 0, 3, 5, 8 };
    const int kPunchThroughWeights[4] = { 0, 4, 4, 8 };

    // Colours in 5-bit components and a 4-bit alpha, as the block stores them after expansion.
    struct Colour
    {
        int r, g, b, a;
    };

    inline int Field(uint32_t word, int low, int count) { return int((word >> low) & ((1u << count) - 1)); }
    inline int Expand4To5(int v) { return (v << 1) | (v >> 3); }
    inline int Expand3To5(int v) { return (v << 2) | (v >> 1); }

    Colour UnpackColourA(uint32_t colourWord)
    {
        const uint32_t a = colourWord & 0xFFFF;
        if (a & 0x8000)
            return { Field(a, 10, 5), Field(a, 5, 5), Expand4To5(Field(a, 1, 4)), 15 };
        return { Expand4To5(Field(a, 8, 4)), Expand4To5(Field(a, 4, 4)), Expand3To5(Field(a, 1, 3)), Field(a, 12, 3) << 1 };
    }

    Colour UnpackColourB(uint32_t colourWord)
    {
        const uint32_t b = colourWord >> 16;
        if (b & 0x8000)
            return { Field(b, 10, 5), Field(b, 5, 5), Field(b, 0, 5), 15 };
        return { Expand4To5(Field(b, 8, 4)), Expand4To5(Field(b, 4, 4)), Expand4To5(Field(b, 0, 4)), Field(b, 12, 3) << 1 };
    }

    class PvrtcImage
    {
    public:
        PvrtcImage(const uint8_t* source, int blocksX, int blocksY, bool twoBpp)
            : m_Source(source), m_BlocksX(blocksX), m_BlocksY(blocksY), m_BlockWidth(twoBpp ? 8 : 4), m_TwoBpp(twoBpp)
        {
        }

        int PixelWidth() const { return m_BlocksX * m_BlockWidth; }
        int PixelHeight() const { return m_BlocksY * kBlockHeight; }

        void DecodePixel(int x, int y, uint8_t* out) const
        {
            Colour a, b;
            InterpolateColours(x, y, a, b);
            const uint32_t colourWord = ColourWord(x / m_BlockWidth, y / kBlockHeight);
            bool transparent = false;
            const int weight = Weight(x, y, colourWord, transparent);
            // A and B expanded to 8 bits, then blended in eighths.
            const int a8[4] = { a.r, a.g, a.b, a.a };
            const int b8[4] = { b.r, b.g, b.b, b.a };
            for (int c = 0; c < 4; ++c)
                out[c] = uint8_t((a8[c] * 8 + (b8[c] - a8[c]) * weight) / 8);
            if (transparent)
                out[3] = 0;
        }

    private:
        // Interleaves the block coordinates (y in the low bit); the longer side's remaining bits
        // go on top.
        size_t BlockIndex(int bx, int by) const
        {
            const int minBlocks = std::min(m_BlocksX, m_BlocksY);
            size_t index = 0;
            int shift = 0;
            for (int bit = 1; bit < minBlocks; bit <<= 1, ++shift)
            {
                if (by & bit)
                    index |= size_t(1) << (2 * shift);
                if (bx & bit)
                    index |= size_t(1) << (2 * shift + 1);
            }
            const int rest = (m_BlocksX > m_BlocksY ? bx : by) >> shift;
            return index | (size_t(rest) << (2 * shift));
        }

        uint32_t Word(int bx, int by, int word) const
        {
            const uint8_t* p = m_Source + BlockIndex(Wrap(bx, m_BlocksX), Wrap(by, m_BlocksY)) * 8 + word * 4;
            return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
        }
        uint32_t ModulationWord(int bx, int by) const { return Word(bx, by, 0); }
        uint32_t ColourWord(int bx, int by) const { return Word(bx, by, 1); }

        static int Wrap(int v, int count) { return ((v % count) + count) % count; }
        static int FloorDiv(int v, int d) { return v >= 0 ? v / d : -((-v + d - 1) / d); }

        // The A and B images are upscaled bilinearly between the centres of the four blocks
        // around the pixel, wrapping at the edges; the results are in 8 bits.
        void InterpolateColours(int x, int y, Colour& a, Colour& b) const
        {
            const int px = x - m_BlockWidth / 2, py = y - kBlockHeight / 2;
            const int bx = FloorDiv(px, m_BlockWidth), by = FloorDiv(py, kBlockHeight);
            const int fx = px - bx * m_BlockWidth, fy = py - by * kBlockHeight;
            const int weights[4] = { (m_BlockWidth - fx) * (kBlockHeight - fy), fx * (kBlockHeight - fy), (m_BlockWidth - fx) * fy, fx * fy };
            int sumA[4] = {}, sumB[4] = {};
            for (int i = 0; i < 4; ++i)
            {
                const uint32_t word = ColourWord(bx + (i & 1), by + (i >> 1));
                const Colour ca = UnpackColourA(word), cb = UnpackColourB(word);
                const int va[4] = { ca.r, ca.g, ca.b, ca.a }, vb[4] = { cb.r, cb.g, cb.b, cb.a };
                for (int c = 0; c < 4; ++c)
                {
                    sumA[c] += va[c] * weights[i];
                    sumB[c] += vb[c] * weights[i];
                }
            }
            const int total = m_BlockWidth * kBlockHeight;
            a = { To8(sumA[0], total, 5), To8(sumA[1], total, 5), To8(sumA[2], total, 5), To8(sumA[3], total, 4) };
            b = { To8(sumB[0], total, 5), To8(sumB[1], total, 5), To8(sumB[2], total, 5), To8(sumB[3], total, 4) };
        }

        // A weighted sum of `bits`-bit values to 8 bits; whole values expand by bit replication.
        static int To8(int sum, int total, int bits)
        {
            const int v = sum * (1 << (8 - bits)) / total;
            return v + (v >> bits);
        }

        // The pixel's modulation weight in eighths of B.
        int Weight(int x, int y, uint32_t colourWord, bool& transparent) const
        {
            if (!m_TwoBpp)
            {
                const int value = Field(ModulationWord(x / 4, y / 4), 2 * ((y % 4) * 4 + x % 4), 2);
                if (!(colourWord & 1))
                    return kStandardWeights[value];
                transparent = value == 2;
                return kPunchThroughWeights[value];
            }
            const int bx = x / 8, by = y / 4;
            const int lx = x % 8, ly = y % 4;
            if (!(colourWord & 1) || ((lx ^ ly) & 1) == 0)
                return StoredWeight2Bpp(x, y);
            switch (InterpolationMode(ModulationWord(bx, by)))
            {
                case 1:
                    return (StoredWeight2Bpp(x - 1, y) + StoredWeight2Bpp(x + 1, y) + StoredWeight2Bpp(x, y - 1) + StoredWeight2Bpp(x, y + 1) + 2) / 4;
                case 2:
                    return (StoredWeight2Bpp(x - 1, y) + StoredWeight2Bpp(x + 1, y) + 1) / 2;
                default:
                    return (StoredWeight2Bpp(x, y - 1) + StoredWeight2Bpp(x, y + 1) + 1) / 2;
            }
        }

        // Checkerboard blocks: the low bit of the first stored value picks both neighbours' kinds
        // (clear: four neighbours); when set, the low bit of the eleventh picks vertical (set) or
        // horizontal (clear).
        static int InterpolationMode(uint32_t modulation)
        {
            if (!(modulation & 1))
                return 1;
            return (modulation & (1u << 20)) ? 3 : 2;
        }

        // The weight a 2 bpp block stores for a pixel (any pixel of a 1-bit block, a checkerboard
        // pixel otherwise); coordinates wrap around the image.
        int StoredWeight2Bpp(int x, int y) const
        {
            x = Wrap(x, PixelWidth());
            y = Wrap(y, PixelHeight());
            const int bx = x / 8, by = y / 4, lx = x % 8, ly = y % 4;
            const uint32_t modulation = ModulationWord(bx, by);
            if (!(ColourWord(bx, by) & 1))
                return ((modulation >> (ly * 8 + lx)) & 1) ? 8 : 0;
            const int slot = (ly * 8 + lx) / 2;
            int value = Field(modulation, 2 * slot, 2);
            // The mode flags stand in the low bit of slot 0 and, when that is set, of slot 10:
            // those values repeat their high bit.
            if (slot == 0 || (slot == 10 && (modulation & 1)))
                value = (value & 2) ? 3 : 0;
            return kStandardWeights[value];
        }

        const uint8_t* m_Source;
        int m_BlocksX, m_BlocksY, m_BlockWidth;
        bool m_TwoBpp;
    };
}

bool DecompressPVRTC(const uint8_t* source, size_t sourceSize, int width, int height, bool twoBitsPerPixel,
                     uint8_t* destination, int dstWidth, int dstHeight)
{
    if (width <= 0 || height <= 0 || dstWidth <= 0 || dstHeight <= 0)
        return false;
    const int blockWidth = twoBitsPerPixel ? 8 : 4;
    const int blocksX = std::max(2, width / blockWidth + (width % blockWidth != 0));
    const int blocksY = std::max(2, height / kBlockHeight + (height % kBlockHeight != 0));
    if (!std::has_single_bit(unsigned(blocksX)) || !std::has_single_bit(unsigned(blocksY)))
        return false;
    if (uint64_t(blocksX) * uint64_t(blocksY) * 8 > sourceSize)
        return false;
    const PvrtcImage image(source, blocksX, blocksY, twoBitsPerPixel);
    const int writeWidth = std::min(dstWidth, image.PixelWidth());
    const int writeHeight = std::min(dstHeight, image.PixelHeight());
    for (int y = 0; y < writeHeight; ++y)
    {
        uint8_t* row = destination + size_t(y) * size_t(dstWidth) * 4;
        for (int x = 0; x < writeWidth; ++x)
            image.DecodePixel(x, y, row + size_t(x) * 4);
    }
    return true;
}
