/*
 * Does the pixel work behind the image blits: copying, converting, scaling, flipping and clearing.
 * The entry points first turn away images without data or size and formats they cannot handle,
 * because the helpers do not check again. Unscaled work ends in CopyRect, which moves whole rows
 * when the formats match and otherwise converts pixel by pixel. Scaling samples and blends in
 * float colour, then writes each result in the destination format.
 */
#include "Runtime/Graphics/Image/ImageBlitKit.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageInternal.h"
#include "Runtime/Graphics/Image/ImagePixel.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Graphics/Image"

namespace
{
    bool HasData(const ImageReference& image) { return image.GetImageData() != nullptr && image.GetWidth() > 0 && image.GetHeight() > 0; }

    // 16-bit and float formats keep their precision through a float colour; the 8-bit ones go
    // through bytes, so narrowing keeps the top bits.
    bool NeedsFloatPath(int format) { return IsHDRTextureFormat(format) || format == kTexFormatR16; }

    // Holds one format pair and picks its route once, so the choice is not worked out again for
    // each pixel. A float need on either side selects float: R16 to RGBA8 and RGBA8 to R16 both
    // take it.
    class PixelConverter
    {
    public:
        PixelConverter(int sourceFormat, int destinationFormat)
            : m_Source(sourceFormat), m_Destination(destinationFormat), m_Float(NeedsFloatPath(sourceFormat) || NeedsFloatPath(destinationFormat))
        {
        }

        void Convert(const uint8_t* source, uint8_t* destination) const
        {
            if (m_Float)
                WritePixelFloat(destination, ReadPixelFloat(source, m_Source), m_Destination);
            else
                WritePixel32(destination, ReadPixel32(source, m_Source), m_Destination);
        }

    private:
        int m_Source;
        int m_Destination;
        bool m_Float;
    };

    // Copies or converts a w x h rectangle between two row-addressed images.
    void CopyRect(const ImageReference& source, int sx, int sy, const ImageReference& destination, int dx, int dy, int w, int h)
    {
        const int sourceBpp = GetBytesPerPixelForTextureFormat(source.GetFormat());
        const int destinationBpp = GetBytesPerPixelForTextureFormat(destination.GetFormat());
        const bool same = source.GetFormat() == destination.GetFormat();
        const PixelConverter converter(source.GetFormat(), destination.GetFormat());
        for (int row = 0; row < h; ++row)
        {
            // Rows are looked up one at a time through GetRowPtr, so the two images may differ in
            // pitch and a flipped view with a negative step works too.
            const uint8_t* from = source.GetRowPtr(sy + row) + int64_t(sx) * sourceBpp;
            uint8_t* to = destination.GetRowPtr(dy + row) + int64_t(dx) * destinationBpp;
            if (same)
            {
                // This is memmove rather than memcpy because both references may point into the
                // same image, where the two row ranges can overlap.
                std::memmove(to, from, size_t(w) * size_t(sourceBpp));
                continue;
            }
            for (int column = 0; column < w; ++column)
                converter.Convert(from + int64_t(column) * sourceBpp, to + int64_t(column) * destinationBpp);
        }
    }

    ColorRGBAf Sample(const ImageReference& image, int x, int y, int bpp)
    {
        return ReadPixelFloat(image.GetRowPtr(y) + int64_t(x) * bpp, image.GetFormat());
    }

    ColorRGBAf Lerp(const ColorRGBAf& a, const ColorRGBAf& b, float t)
    {
        return ColorRGBAf(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
    }

    void ScaleBilinear(const ImageReference& source, const ImageReference& destination)
    {
        const int sw = source.GetWidth(), sh = source.GetHeight();
        const int dw = destination.GetWidth(), dh = destination.GetHeight();
        const int sourceBpp = GetBytesPerPixelForTextureFormat(source.GetFormat());
        const int destinationBpp = GetBytesPerPixelForTextureFormat(destination.GetFormat());
        for (int y = 0; y < dh; ++y)
        {
            // Pixel centres are matched, hence the halves. Scaling 4 rows to 2, y = 0 gives 0.5 *
            // 4 / 2 - 0.5 = 0.5, midway between rows 0 and 1. Scaling 2 rows to 4 it gives -0.25,
            // which the clamp turns into 0 so that no row before the first is read.
            const float fy = std::clamp((y + 0.5f) * float(sh) / float(dh) - 0.5f, 0.0f, float(sh - 1));
            const int y0 = int(fy);
            const int y1 = std::min(y0 + 1, sh - 1);
            for (int x = 0; x < dw; ++x)
            {
                const float fx = std::clamp((x + 0.5f) * float(sw) / float(dw) - 0.5f, 0.0f, float(sw - 1));
                const int x0 = int(fx);
                const int x1 = std::min(x0 + 1, sw - 1);
                const ColorRGBAf top = Lerp(Sample(source, x0, y0, sourceBpp), Sample(source, x1, y0, sourceBpp), fx - x0);
                const ColorRGBAf bottom = Lerp(Sample(source, x0, y1, sourceBpp), Sample(source, x1, y1, sourceBpp), fx - x0);
                WritePixelFloat(destination.GetRowPtr(y) + int64_t(x) * destinationBpp, Lerp(top, bottom, fy - y0), destination.GetFormat());
            }
        }
    }

    // The source pixels a destination pixel covers along one axis, with their overlap weights.
    struct Span
    {
        // Both indices are inclusive; start and end are the edges in source pixels and may be
        // fractional.
        int first;
        int last;
        float start;
        float end;
        // Pixel i runs from i to i + 1; the result is the length of it inside the span, and is
        // negative for a pixel wholly outside.
        float Weight(int i) const { return std::min(end, float(i + 1)) - std::max(start, float(i)); }
    };

    // For five source pixels into two, index 0 covers 0 to 2.5, so first is 0 and last is 2 with
    // weights 1, 1 and 0.5. Index 1 covers 2.5 to 5 and takes the other half of pixel 2.
    Span Cover(int index, int sourceSize, int destinationSize)
    {
        Span span;
        span.start = float(index) * float(sourceSize) / float(destinationSize);
        span.end = float(index + 1) * float(sourceSize) / float(destinationSize);
        span.first = std::min(int(span.start), sourceSize - 1);
        // An end that falls exactly on a pixel edge does not take in the next pixel: 2.0 gives
        // last 1. The clamp keeps at least one pixel in the span and holds it inside the image.
        span.last = std::clamp(int(std::ceil(span.end)) - 1, span.first, sourceSize - 1);
        return span;
    }

    void ScaleBox(const ImageReference& source, const ImageReference& destination)
    {
        const int sourceBpp = GetBytesPerPixelForTextureFormat(source.GetFormat());
        const int destinationBpp = GetBytesPerPixelForTextureFormat(destination.GetFormat());
        for (int y = 0; y < destination.GetHeight(); ++y)
        {
            const Span rows = Cover(y, source.GetHeight(), destination.GetHeight());
            for (int x = 0; x < destination.GetWidth(); ++x)
            {
                const Span columns = Cover(x, source.GetWidth(), destination.GetWidth());
                float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
                float total = 0.0f;
                for (int sy = rows.first; sy <= rows.last; ++sy)
                    for (int sx = columns.first; sx <= columns.last; ++sx)
                    {
                        const float weight = std::max(rows.Weight(sy), 0.0f) * std::max(columns.Weight(sx), 0.0f);
                        const ColorRGBAf c = Sample(source, sx, sy, sourceBpp);
                        sum[0] += c.r * weight;
                        sum[1] += c.g * weight;
                        sum[2] += c.b * weight;
                        sum[3] += c.a * weight;
                        total += weight;
                    }
                // Dividing by the summed weight gives a true average when enlarging too: 2 pixels
                // to 4 gives weights of only 0.5 per axis. A zero total yields a zero colour
                // instead of a division by zero.
                const float inverse = total > 0.0f ? 1.0f / total : 0.0f;
                const ColorRGBAf average(sum[0] * inverse, sum[1] * inverse, sum[2] * inverse, sum[3] * inverse);
                WritePixelFloat(destination.GetRowPtr(y) + int64_t(x) * destinationBpp, average, destination.GetFormat());
            }
        }
    }
}

namespace
{
    // The constant false lets a check end in this call, logging and failing in one expression.
    bool LogUnsupportedPair(int sourceFormat, int destinationFormat)
    {
        TRELM_ERROR("Remapping between formats %d -> %d is not supported",
            sourceFormat, destinationFormat);
        return false;
    }

    // Scaling reads and writes every pixel, so both formats need a layout.
    bool CheckScalablePair(int sourceFormat, int destinationFormat)
    {
        return (HasPixelLayout(sourceFormat) && HasPixelLayout(destinationFormat)) || LogUnsupportedPair(sourceFormat, destinationFormat);
    }
}

bool ImageBlitKit::CheckFormatPair(int sourceFormat, int destinationFormat)
{
    // Equal formats copy their rows whatever their layout.
    if (sourceFormat == destinationFormat && GetBytesPerPixelForTextureFormat(sourceFormat) > 0)
        return true;
    return CheckScalablePair(sourceFormat, destinationFormat);
}

void ImageBlitKit::ConvertScale(const ImageReference& source, const ImageReference& destination, int mode)
{
    if (!HasData(source) || !HasData(destination))
        return;
    const bool sameSize = source.GetWidth() == destination.GetWidth() && source.GetHeight() == destination.GetHeight();
    // Equal sizes need no scaling in any mode and take the copy, which also allows matching
    // formats without a pixel layout. In mode 0 the smaller width and height win: 8 x 8 into 4 x 4
    // copies the top-left 4 x 4 pixels.
    if (mode == 0 || sameSize)
    {
        if (!CheckFormatPair(source.GetFormat(), destination.GetFormat()))
            return;
        const int w = std::min(source.GetWidth(), destination.GetWidth());
        const int h = std::min(source.GetHeight(), destination.GetHeight());
        CopyRect(source, 0, 0, destination, 0, 0, w, h);
    }
    else if (!CheckScalablePair(source.GetFormat(), destination.GetFormat()))
        return;
    else if (mode == 1)
        ScaleBilinear(source, destination);
    else
        ScaleBox(source, destination);
}

void ImageBlitKit::BlitAt(const ImageReference& source, const ImageReference& destination, int x, int y)
{
    if (!HasData(source) || !HasData(destination) || !CheckFormatPair(source.GetFormat(), destination.GetFormat()))
        return;
    // Clip against the destination on every side.
    const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    // The sums are 64-bit since x plus the width could overflow int. For x = -3, a source 8 wide
    // and a destination 4 wide, left is 0 and right is min(5, 4) = 4, so the copy starts at source
    // column 3 and is 4 wide.
    const int64_t right = std::min<int64_t>(int64_t(x) + source.GetWidth(), destination.GetWidth());
    const int64_t bottom = std::min<int64_t>(int64_t(y) + source.GetHeight(), destination.GetHeight());
    if (right <= left || bottom <= top)
        return;
    CopyRect(source, int(left - x), int(top - y), destination, int(left), int(top), int(right - left), int(bottom - top));
}

void ImageBlitKit::FlipRows(const ImageReference& image)
{
    if (!HasData(image) || image.GetHeight() < 2)
        return;
    // The pixels of a row only: a clipped view's rows run on into pixels that are not its own.
    const size_t rowBytes = size_t(image.GetWidth()) * size_t(GetBytesPerPixelForTextureFormat(image.GetFormat()));
    uint8_t* row = static_cast<uint8_t*>(TRELM_MALLOC(kMemTempAlloc, rowBytes));
    // Rows are swapped from the outside in; with an odd height the middle row stays where it is.
    for (int top = 0, bottom = image.GetHeight() - 1; top < bottom; ++top, --bottom)
    {
        std::memcpy(row, image.GetRowPtr(top), rowBytes);
        std::memcpy(image.GetRowPtr(top), image.GetRowPtr(bottom), rowBytes);
        std::memcpy(image.GetRowPtr(bottom), row, rowBytes);
    }
    TRELM_FREE(kMemTempAlloc, row);
}

void ImageBlitKit::Clear(const ImageReference& image, const ColorRGBA32& color, int mask)
{
    if (!HasData(image))
        return;
    TRELM_ERROR_FAIL_COND(IsHDRTextureFormat(image.GetFormat()), "Clearing float images not supported in player");
    if (!HasPixelLayout(image.GetFormat()))
    {
        LogUnsupportedSetPixelFormat(image.GetFormat());
        return;
    }
    const int bpp = GetBytesPerPixelForTextureFormat(image.GetFormat());
    const bool writeColor = (mask & 1) != 0, writeAlpha = (mask & 2) != 0;
    for (int y = 0; y < image.GetHeight(); ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        for (int x = 0; x < image.GetWidth(); ++x)
        {
            uint8_t* pixel = row + int64_t(x) * bpp;
            // The pixel is read first so that channels outside the mask are written back from what
            // was there: with mask 2 the colour is kept and alpha replaced.
            ColorRGBA32 c = ReadPixel32(pixel, image.GetFormat());
            if (writeColor)
            {
                c.r = color.r;
                c.g = color.g;
                c.b = color.b;
            }
            if (writeAlpha)
                c.a = color.a;
            WritePixel32(pixel, c, image.GetFormat());
        }
    }
}
