/*
 * Builds a mip chain inside one buffer, computing each level from the level just before it. The
 * caller's buffer must already have room for all levels down to 1 x 1 x 1. A level with a single
 * slice is one box-scaled BlitImage; a deeper one shrinks two neighbouring slices separately and
 * merges them with AverageInto. The temporary slice this needs is allocated at the first such
 * level and freed at the end.
 */
#include "Runtime/Graphics/Image/ImageMipMaps.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageBlit.h"
#include "Runtime/Graphics/Image/ImageInternal.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/FloatConversion.h"

#include <algorithm>
#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Graphics/Image"

namespace
{
    // b := average of a and b, element by element at the format's component width.
    void AverageInto(const uint8_t* a, uint8_t* b, size_t bytes, int format)
    {
        if (IsHalfTextureFormat(format))
        {
            for (size_t i = 0; i + 2 <= bytes; i += 2)
            {
                uint16_t x, y;
                // Copied through memcpy because byte pointers carry no alignment guarantee for
                // wider types.
                std::memcpy(&x, a + i, 2);
                std::memcpy(&y, b + i, 2);
                const uint16_t average = FloatToHalf((HalfToFloat(x) + HalfToFloat(y)) * 0.5f);
                std::memcpy(b + i, &average, 2);
            }
        }
        else if (IsFloatTextureFormat(format))
        {
            for (size_t i = 0; i + 4 <= bytes; i += 4)
            {
                float x, y;
                std::memcpy(&x, a + i, 4);
                std::memcpy(&y, b + i, 4);
                const float average = (x + y) * 0.5f;
                std::memcpy(b + i, &average, 4);
            }
        }
        else
        {
            // The sum is formed in unsigned, so it cannot wrap at 255; halves round down, as 10
            // and 31 give 20.
            for (size_t i = 0; i < bytes; ++i)
                b[i] = uint8_t((unsigned(a[i]) + b[i]) >> 1);
        }
    }
}

void CreateMipMaps(void* data, int width, int height, int depth, int format)
{
    // A zero size is reported, while null data, negative sizes and a depth below 1 return silently
    // below.
    if (width == 0 || height == 0)
    {
        TRELM_WARNING("Invalid width (%d) or height (%d) used for creating mipmaps.", width,
            height);
        return;
    }
    if (data == nullptr || width < 0 || height < 0 || depth < 1)
        return;
    const int64_t bpp = GetBytesPerPixelForTextureFormat(format);
    // The number of levels below the top one: a largest side of 4 gives 2 (4, 2, 1), and so does 5
    // (5, 2, 1).
    const int levels = ImageInternal::HighestBit(uint32_t(std::max({width, height, depth})));
    uint8_t* level = static_cast<uint8_t*>(data);
    int w = width, h = height, d = depth;
    uint8_t* slice = nullptr;
    for (int i = 0; i < levels; ++i)
    {
        // 64-bit, because bpp is: the byte counts of large levels do not overflow int.
        const int64_t sliceBytes = bpp * w * h;
        uint8_t* next = level + sliceBytes * d;
        const int nw = std::max(1, w / 2), nh = std::max(1, h / 2), nd = std::max(1, d / 2);
        const int64_t nextSliceBytes = bpp * nw * nh;
        if (d == 1)
        {
            BlitImage(ImageReference(nw, nh, int(bpp * nw), format, next), ImageReference(w, h, int(bpp * w), format, level), kImageBlitBoxScale);
        }
        else
        {
            // One temporary slice for every level: the first one is the largest.
            if (slice == nullptr)
                slice = static_cast<uint8_t*>(TRELM_MALLOC(kMemTempAlloc, size_t(bpp + nextSliceBytes)));
            const ImageReference scratch(nw, nh, int(bpp * nw), format, slice);
            // Depth 3 gives nd = 1, so only slices 0 and 1 are read; 2j + 1 stays below d.
            for (int j = 0; j < nd; ++j)
            {
                const ImageReference target(nw, nh, int(bpp * nw), format, next + nextSliceBytes * j);
                BlitImage(target, ImageReference(w, h, int(bpp * w), format, level + sliceBytes * (2 * j)), kImageBlitBoxScale);
                BlitImage(scratch, ImageReference(w, h, int(bpp * w), format, level + sliceBytes * (2 * j + 1)), kImageBlitBoxScale);
                // The first slice was scaled straight into its final place, so it serves as both
                // input and result here.
                AverageInto(slice, next + nextSliceBytes * j, size_t(nextSliceBytes), format);
            }
        }
        // The level just written becomes the next source, so levels must be built in this order.
        level = next;
        w = nw;
        h = nh;
        d = nd;
    }
    if (slice != nullptr)
        TRELM_FREE(kMemTempAlloc, slice);
}
