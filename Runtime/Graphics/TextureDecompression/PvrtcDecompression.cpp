#include "Runtime/Graphics/TextureDecompression/PvrtcDecompression.h"

#include <algorithm>
#include <bit>

namespace
{
    const int kBlockHeight = 4;
    const int kStandardWeights[4] = { 0, 3, 5, 8 };
    const int kPunchThroughWeights[4] = { 0, 4, 4, 8 };

    inline int Field(uint32_t word, int low, int count) { return int((word >> low) & ((1u << count) - 1)); }
    inline int Expand4To5(int v) { return (v << 1) | (v >> 3); }
    inline int Expand3To5(int v) { return (v << 2) | (v >> 1); }

    // One half of a colour word; the low half's blue has one bit fewer (its lowest bit of the
    // word is the mode flag).
    void UnpackColour(uint32_t half, bool lowHalf, int out[4])
    {
        if (half & 0x8000)
        {
            out[0] = Field(half, 10, 5);
            out[1] = Field(half, 5, 5);
            out[2] = lowHalf ? Expand4To5(Field(half, 1, 4)) : Field(half, 0, 5);
            out[3] = 15;
            return;
        }
        out[0] = Expand4To5(Field(half, 8, 4));
        out[1] = Expand4To5(Field(half, 4, 4));
        out[2] = lowHalf ? Expand3To5(Field(half, 1, 3)) : Expand4To5(Field(half, 0, 4));
        out[3] = Field(half, 12, 3) << 1;
    }

    // A weighted sum of `bits`-bit values to 8 bits; whole values expand by bit replication.
    inline int To8(int sum, int total, int bits)
    {
        const int v = sum * (1 << (8 - bits)) / total;
        return v + (v >> bits);
    }

    void InterpolateColours(const int p[4], const int q[4], const int r[4], const int s[4], int x, int y, int blockWidth, int out[4])
    {
        const int weights[4] = { (blockWidth - x) * (kBlockHeight - y), x * (kBlockHeight - y), (blockWidth - x) * y, x * y };
        const int total = blockWidth * kBlockHeight;
        for (int c = 0; c < 4; ++c)
            out[c] = To8(p[c] * weights[0] + q[c] * weights[1] + r[c] * weights[2] + s[c] * weights[3], total, c == 3 ? 4 : 5);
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
            int low[4], high[4];
            InterpolateBlockColours(x, y, low, high);
            const uint32_t colourWord = ColourWord(x / m_BlockWidth, y / kBlockHeight);
            bool transparent = false;
            const int weight = Weight(x, y, colourWord, transparent);
            // The high half's colour weighs `weight` eighths.
            for (int c = 0; c < 4; ++c)
                out[c] = uint8_t((low[c] * 8 + (high[c] - low[c]) * weight) / 8);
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

        // Both colour images upscaled between the centres of the four blocks around the pixel,
        // wrapping at the edges; the results are in 8 bits.
        void InterpolateBlockColours(int x, int y, int low[4], int high[4]) const
        {
            const int px = x - m_BlockWidth / 2, py = y - kBlockHeight / 2;
            const int bx = FloorDiv(px, m_BlockWidth), by = FloorDiv(py, kBlockHeight);
            int lows[4][4], highs[4][4];
            for (int i = 0; i < 4; ++i)
                PVRTCUnpackColors(ColourWord(bx + (i & 1), by + (i >> 1)), lows[i], highs[i]);
            const int fx = px - bx * m_BlockWidth, fy = py - by * kBlockHeight;
            const auto interpolate = m_TwoBpp ? &PVRTCInterpolateColors2bpp : &PVRTCInterpolateColors4bpp;
            interpolate(lows[0], lows[1], lows[2], lows[3], fx, fy, low);
            interpolate(highs[0], highs[1], highs[2], highs[3], fx, fy, high);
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

void PVRTCUnpackColors(uint32_t colourWord, int low[4], int high[4])
{
    UnpackColour(colourWord & 0xFFFF, true, low);
    UnpackColour(colourWord >> 16, false, high);
}

void PVRTCInterpolateColors4bpp(const int p[4], const int q[4], const int r[4], const int s[4], int x, int y, int out[4])
{
    InterpolateColours(p, q, r, s, x, y, 4, out);
}

void PVRTCInterpolateColors2bpp(const int p[4], const int q[4], const int r[4], const int s[4], int x, int y, int out[4])
{
    InterpolateColours(p, q, r, s, x, y, 8, out);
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
