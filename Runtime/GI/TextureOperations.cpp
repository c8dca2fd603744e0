/*
 * Spreads covered texels into uncovered ones and then halves the image, for two texel formats
 * through one set of templates. Process copies the source into the first of two scratch buffers,
 * lets DilatePass go back and forth between them, shrinks the result in place with Downsample and
 * copies it out last. Because the destination is written only by that final copy, it may be the
 * same memory as the source. A format supplies Texel, Valid, Dilate and Average; the rest does not
 * depend on it.
 */
#include "Runtime/GI/TextureOperations.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/FloatConversion.h"

#include <cstring>

namespace
{
    // Bytes for both buffers together. At 4 bytes a texel, 15 x 15 needs 1800 and stays on the
    // stack, while 16 x 16 needs 2048 and is allocated.
    constexpr size_t kStackScratchLimit = 2000;

    // Two cleared image-sized buffers, on the stack when small, else temporary memory.
    class Scratch
    {
    public:
        // An object must not be copied: m_Memory may point into its own m_Stack, and m_Heap is
        // freed by the destructor.
        explicit Scratch(size_t bytes) : m_Bytes(bytes)
        {
            if (2 * bytes < kStackScratchLimit)
                m_Memory = m_Stack;
            else
                m_Memory = m_Heap = static_cast<uint8_t*>(TRELM_MALLOC_ALIGNED(kMemTempAlloc, 2 * bytes, 16));
            // The clearing matters for the second buffer: DilatePass leaves a texel without
            // covered neighbours unwritten, and it must then read as alpha 0. A failed allocation
            // skips this and shows in Valid.
            if (m_Memory)
                memset(m_Memory, 0, 2 * bytes);
        }
        // Only what was allocated is freed: the compiler cannot see that m_Memory is off the stack.
        ~Scratch()
        {
            if (m_Heap)
                TRELM_FREE(kMemTempAlloc, m_Heap);
        }
        bool Valid() const { return m_Memory != nullptr; }
        // i is 0 or 1. The second buffer directly follows the first, at a whole number of texels,
        // which keeps it aligned for Texel.
        uint8_t* Buffer(int i) { return m_Memory + size_t(i) * m_Bytes; }

    private:
        alignas(16) uint8_t m_Stack[kStackScratchLimit];
        uint8_t* m_Memory = nullptr;
        // Null while the stack buffer is in use.
        uint8_t* m_Heap = nullptr;
        size_t m_Bytes;
    };

    struct Rgba8
    {
        typedef ColorRGBA32 Texel;
        static bool Valid(const Texel& t) { return t.a != 0; }
        // Needs count above 0 and only neighbours that pass Valid; otherwise w is 0 and the colour
        // is divided by it.
        static void Dilate(const Texel* in, const int* neighbours, int count, Texel& out)
        {
            float sum[3] = {0, 0, 0}, w = 0;
            for (int k = 0; k < count; ++k)
            {
                const Texel& n = in[neighbours[k]];
                const float weight = float(n.a) / 255.0f;
                sum[0] += float(n.r) / 255.0f * weight;
                sum[1] += float(n.g) / 255.0f * weight;
                sum[2] += float(n.b) / 255.0f * weight;
                w += weight;
            }
            // The conversion truncates. Red 255 at alpha 255 beside blue 255 at alpha 51 has
            // weights 1 and 0.2: red becomes 1 / 1.2 x 255 = 212, blue 42, and alpha, the plain
            // mean over the covered neighbours, 153.
            out.r = uint8_t(sum[0] / w * 255.0f);
            out.g = uint8_t(sum[1] / w * 255.0f);
            out.b = uint8_t(sum[2] / w * 255.0f);
            out.a = uint8_t(w / float(count) * 255.0f);
        }
        static Texel Average(const Texel& a, const Texel& b, const Texel& c, const Texel& d)
        {
            // The sums are formed as int, so 4 x 255 does not overflow. Alpha is averaged like a
            // colour and is not a weight: red 200 beside three cleared texels gives 50.
            return Texel(uint8_t((a.r + b.r + c.r + d.r) / 4), uint8_t((a.g + b.g + c.g + d.g) / 4), uint8_t((a.b + b.b + c.b + d.b) / 4),
                         uint8_t((a.a + b.a + c.a + d.a) / 4));
        }
    };

    // Must stay exactly four 16-bit values, since DilateAndDownsampleHalf casts the caller's
    // uint16_t arrays to it.
    struct HalfTexel { uint16_t c[4]; };

    struct Half4
    {
        typedef HalfTexel Texel;
        // Compared as a float, so a negative zero also counts as uncovered.
        static bool Valid(const Texel& t) { return HalfToFloat(t.c[3]) != 0.0f; }
        // The same weighting as for Rgba8, without the scale of 255 and without a clamp, so
        // emission above 1 keeps its strength.
        static void Dilate(const Texel* in, const int* neighbours, int count, Texel& out)
        {
            float sum[3] = {0, 0, 0}, w = 0;
            for (int k = 0; k < count; ++k)
            {
                const Texel& n = in[neighbours[k]];
                const float weight = HalfToFloat(n.c[3]);
                for (int c = 0; c < 3; ++c)
                    sum[c] += HalfToFloat(n.c[c]) * weight;
                w += weight;
            }
            for (int c = 0; c < 3; ++c)
                out.c[c] = FloatToHalf(sum[c] / w);
            out.c[3] = FloatToHalf(w / float(count));
        }
        static Texel Average(const Texel& a, const Texel& b, const Texel& c, const Texel& d)
        {
            Texel out;
            for (int k = 0; k < 4; ++k)
                out.c[k] = FloatToHalf(0.25f * (HalfToFloat(a.c[k]) + HalfToFloat(b.c[k]) + HalfToFloat(c.c[k]) + HalfToFloat(d.c[k])));
            return out;
        }
    };

    // in and out must be different buffers: filling in place would let a texel filled earlier in
    // the same scan feed the next one. As it is, a pass grows the covered area by one texel,
    // diagonals included.
    template<typename Format>
    void DilatePass(const typename Format::Texel* in, typename Format::Texel* out, int32_t width, int32_t height, const uint32_t* chartIds)
    {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
            {
                const int index = y * width + x;
                if (Format::Valid(in[index]))
                {
                    out[index] = in[index];
                    continue;
                }
                // Room for the whole 3 x 3 window; the centre is uncovered here and filters itself
                // out, so at most eight are used.
                int neighbours[9];
                int count = 0;
                for (int32_t ny = y - 1; ny <= y + 1; ++ny)
                    for (int32_t nx = x - 1; nx <= x + 1; ++nx)
                    {
                        // Tested before the index is formed, because a column of -1 would
                        // otherwise land on the end of the previous row.
                        if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                            continue;
                        const int n = ny * width + nx;
                        if (!Format::Valid(in[n]) || (chartIds && chartIds[n] != chartIds[index]))
                            continue;
                        neighbours[count++] = n;
                    }
                // No covered neighbour: the texel keeps what the destination held.
                if (count > 0)
                    Format::Dilate(in, neighbours, count, out[index]);
            }
    }

    // Works in place, from the front: the write index y * halfWidth + x never passes the block
    // being read, and later blocks lie further on. An image of 5 x 3 becomes 2 x 1.
    template<typename Format>
    void Downsample(typename Format::Texel* image, int32_t& width, int32_t& height)
    {
        const int32_t halfWidth = width / 2, halfHeight = height / 2;
        for (int32_t y = 0; y < halfHeight; ++y)
            for (int32_t x = 0; x < halfWidth; ++x)
            {
                const typename Format::Texel* row = image + (2 * y) * width;
                const typename Format::Texel* next = row + width;
                const typename Format::Texel average = Format::Average(row[2 * x], row[2 * x + 1], next[2 * x], next[2 * x + 1]);
                image[y * halfWidth + x] = average;
            }
        // Both are references, so the caller's next level and its final copy see the new size.
        width = halfWidth;
        height = halfHeight;
    }

    template<typename Format>
    void Process(const typename Format::Texel* source, int32_t width, int32_t height, int downsampleCount, int dilationPasses, typename Format::Texel* destination,
                 const uint32_t* chartIds)
    {
        typedef typename Format::Texel Texel;
        // Here, and when the scratch memory cannot be had, the destination is left as it was.
        if (!source || !destination || width <= 0 || height <= 0)
            return;
        // Widened before multiplying, so the product is not formed in 32-bit int.
        const size_t bytes = size_t(width) * size_t(height) * sizeof(Texel);
        Scratch scratch(bytes);
        if (!scratch.Valid())
            return;
        Texel* current = reinterpret_cast<Texel*>(scratch.Buffer(0));
        Texel* other = reinterpret_cast<Texel*>(scratch.Buffer(1));
        memcpy(current, source, bytes);
        for (int pass = 0; pass < dilationPasses; ++pass)
        {
            // A texel that no pass has written keeps what its buffer began with: zeros in the
            // second, the source's own value in the first. Its alpha is 0 in both.
            DilatePass<Format>(current, other, width, height, chartIds);
            Texel* swap = current;
            current = other;
            other = swap;
        }
        // Ends early once a side reaches 0. A 1 x 3 image goes to 0 x 1, and the copy below then
        // moves no bytes.
        for (int level = 0; level < downsampleCount && width > 0 && height > 0; ++level)
            Downsample<Format>(current, width, height);
        memcpy(destination, current, size_t(width) * size_t(height) * sizeof(Texel));
    }
}

void DilateAndDownsample(const ColorRGBA32* source, int32_t width, int32_t height, int downsampleCount, int dilationPasses, ColorRGBA32* destination,
                         const uint32_t* chartIds)
{
    // Dilation runs before any halving, so chartIds is indexed at the full source size.
    Process<Rgba8>(source, width, height, downsampleCount, dilationPasses, destination, chartIds);
}

void DilateAndDownsampleHalf(const uint16_t* source, int32_t width, int32_t height, int downsampleCount, int dilationPasses, uint16_t* destination,
                             const uint32_t* chartIds)
{
    Process<Half4>(reinterpret_cast<const HalfTexel*>(source), width, height, downsampleCount, dilationPasses, reinterpret_cast<HalfTexel*>(destination), chartIds);
}
