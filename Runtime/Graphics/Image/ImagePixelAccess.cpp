/*
 * Turns positions in an image into pixel addresses or decoded regions and leaves the conversion of
 * a single pixel to the ImagePixel.h routines. Reads split on the format: uncompressed data is
 * addressed directly through PixelPointer, while compressed data first goes through
 * DecompressImageRegion and is then read from the region at image coordinates. Functions that take
 * a raw pointer treat rows as tightly packed; the two that take an ImageReference get each row
 * start from GetRowPtr. Single-pixel access wraps or clamps its coordinates, except GetImagePixel,
 * whereas rectangles must lie inside the image. Bilinear sampling is built on the other reads, and
 * no mutable state is kept between calls.
 */
#include "Runtime/Graphics/Image/ImagePixelAccess.h"

#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageInternal.h"
#include "Runtime/Graphics/Image/ImagePixel.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Image/ImageRegionDecode.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#define TRELM_LOG_SOURCE "Runtime/Graphics/Image"

namespace
{
    const ColorRGBAf kWhite(1.0f, 1.0f, 1.0f, 1.0f);

    // The text is passed as an argument to "%s", so a percent sign in a message is not taken as a
    // format directive.
    void LogImageError(const char* message) { TRELM_ERROR("%s", message); }

    bool IsCompressedTextureFormat(int format) { return IsCompressedFormat(GetGraphicsFormat(format, false)); }

    // Uncompressed image formats that the single-pixel reads take.
    bool IsReadableImageFormat(int format) { return IsValidImage(1, 1, format) && HasPixelLayout(format); }

    // Rows have no padding here: the stride is width times the pixel size. With width 4 and 4-byte
    // pixels, (2, 1) lies (1 * 4 + 2) * 4 = 24 bytes in. The arithmetic is 64-bit so that large
    // images do not overflow int. The position is not checked, so callers wrap or bound it first.
    const uint8_t* PixelPointer(const void* data, int width, int format, int x, int y)
    {
        const int64_t bpp = GetBytesPerPixelForTextureFormat(format);
        return static_cast<const uint8_t*>(data) + (int64_t(y) * width + x) * bpp;
    }

    // Narrower than the set of codes with a pixel layout: 62, for instance, has a layout but is
    // refused for rectangle reads.
    bool IsRectangleReadFormat(int format)
    {
        switch (format)
        {
            case 1: case 3: case 4: case 5: case 7: case 9: case 14: case 15: case 17: case 20: case 22: case 63: return true;
            default: return false;
        }
    }

    // Differs from the read list in both directions: 14 can be read but not written, while 13, 16,
    // 18, 19 and 62 can be written but not read.
    bool IsRectangleWriteFormat(int format)
    {
        switch (format)
        {
            case 1: case 3: case 4: case 5: case 7: case 9: case 13: case 15: case 16: case 17: case 18: case 19: case 20: case 22: case 62:
            case 63:
                return true;
            default:
                return false;
        }
    }

    // The checks both rectangle reads share; false after logging.
    bool CheckReadRectangle(int width, int height, int x, int y, int blockWidth, int blockHeight)
    {
        // Must come first, because a zero or negative size could pass the upper-bound tests below.
        if (blockWidth <= 0 || blockHeight <= 0)
        {
            LogImageError("Width and height must be positive");
            return false;
        }
        // The last text that applies is the one logged.
        char message[256] = {0};
        // These tests are not chained with else, so a later one overwrites the text of an earlier
        // one. With x = -1, a block width of 6 and an image width of 4, "-1 < 0" is replaced by
        // "-1 + 6 > 4", and one message is logged.
        if (x < 0)
            snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", x);
        if (y < 0)
            snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", y);
        // Widened to 64 bits so that a large x plus the block width cannot overflow and slip past
        // the bound.
        if (int64_t(x) + blockWidth > width)
            snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", x, blockWidth, width);
        if (int64_t(y) + blockHeight > height)
            snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", y, blockHeight, height);
        if (message[0] != 0)
        {
            LogImageError(message);
            return false;
        }
        return true;
    }

    // Reads a rectangle as float or byte colours, by the two readers given for stored and
    // decoded pixels.
    template<typename TColor, typename ReadUncompressed, typename ReadDecoded>
    bool ReadRectangle(const void* data, int width, int height, int format, int x, int y, int blockWidth, int blockHeight, TColor* colors,
        ReadUncompressed readUncompressed, ReadDecoded readDecoded)
    {
        // Null pointers short-circuit ahead of the rectangle check, so they fail without a log.
        if (data == nullptr || colors == nullptr || !CheckReadRectangle(width, height, x, y, blockWidth, blockHeight))
            return false;
        if (!IsCompressedTextureFormat(format))
        {
            if (!IsRectangleReadFormat(format))
            {
                LogUnsupportedGetPixelFormat(format);
                return false;
            }
            // Source positions are absolute but output indices are relative to the block: for a 2
            // x 2 block at (1, 0), colors[3] comes from pixel (2, 1).
            for (int row = 0; row < blockHeight; ++row)
                for (int column = 0; column < blockWidth; ++column)
                    colors[int64_t(row) * blockWidth + column] = readUncompressed(PixelPointer(data, width, format, x + column, y + row));
            return true;
        }
        // PVRTC is accepted only when the rectangle is the entire image; other compressed formats
        // must be decodable by region.
        const bool whole = x == 0 && y == 0 && blockWidth == width && blockHeight == height;
        if (!IsRegionDecodableTextureFormat(format) && !(IsPVRTCTextureFormat(format) && whole))
        {
            LogImageError("Cannot access pixel data of compressed texture formats which cannot be partially decompressed (such as Crunch).");
            return false;
        }
        // Decoding goes into a separate region and is copied out only after success, so a failed
        // decode leaves colors as it was.
        DecodedImageRegion region;
        if (!DecompressImageRegion(data, width, height, format, x, y, blockWidth, blockHeight, region))
        {
            LogUnsupportedGetPixelFormat(format);
            return false;
        }
        for (int row = 0; row < blockHeight; ++row)
            for (int column = 0; column < blockWidth; ++column)
                colors[int64_t(row) * blockWidth + column] = readDecoded(region, x + column, y + row);
        return true;
    }

    // Blends each channel on its own; for finite channels t = 0 gives a and t = 1 gives b.
    ColorRGBAf Mix(const ColorRGBAf& a, const ColorRGBAf& b, float t)
    {
        return ColorRGBAf(a.r * (1.0f - t) + b.r * t, a.g * (1.0f - t) + b.g * t, a.b * (1.0f - t) + b.b * t, a.a * (1.0f - t) + b.a * t);
    }
}

int WrapImageCoordinate(int value, int size, bool clamp)
{
    // Guards both paths below: the remainder would divide by zero, and std::clamp needs an upper
    // limit not below the lower one.
    if (size <= 0)
        return 0;
    if (clamp)
        return std::clamp(value, 0, size - 1);
    // The C++ remainder takes the sign of the dividend, so -5 % 4 is -1 and needs the size added
    // to reach 3, while -4 % 4 is already 0.
    const int wrapped = value % size;
    return wrapped < 0 ? wrapped + size : wrapped;
}

// Does not wrap: a position outside the image, or an image without data, gives white without a
// log.
ColorRGBAf GetImagePixel(const ImageReference& image, int x, int y)
{
    if (image.GetImageData() == nullptr || x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight())
        return kWhite;
    return ReadPixelFloat(image.GetRowPtr(y) + int64_t(x) * GetBytesPerPixelForTextureFormat(image.GetFormat()), image.GetFormat());
}

void SetImagePixel(const ImageReference& image, int x, int y, bool clampX, bool clampY, const ColorRGBAf& color)
{
    if (image.GetImageData() == nullptr)
        return;
    // Wrapping comes before the address is formed, so x = -1 on a width of 4 writes column 3, or
    // column 0 when clamped.
    x = WrapImageCoordinate(x, image.GetWidth(), clampX);
    y = WrapImageCoordinate(y, image.GetHeight(), clampY);
    WritePixelFloat(image.GetRowPtr(y) + int64_t(x) * GetBytesPerPixelForTextureFormat(image.GetFormat()), color, image.GetFormat());
}

ColorRGBAf GetTexturePixel(const void* data, int width, int height, int format, bool clampX, bool clampY, int x, int y)
{
    if (data == nullptr || width <= 0 || height <= 0)
        return kWhite;
    x = WrapImageCoordinate(x, width, clampX);
    y = WrapImageCoordinate(y, height, clampY);
    if (!IsCompressedTextureFormat(format) && IsReadableImageFormat(format))
        return ReadPixelFloat(PixelPointer(data, width, format, x, y), format);
    // Only the blocks needed for one pixel are requested. If decoding fails, control falls through
    // to the same log and white result as an unsupported format.
    if (IsRegionDecodableTextureFormat(format))
    {
        DecodedImageRegion region;
        if (DecompressImageRegion(data, width, height, format, x, y, 1, 1, region))
            return region.Read(x, y);
    }
    LogUnsupportedGetPixelFormat(format);
    return kWhite;
}

ColorRGBAf GetImagePixelBilinear(const void* data, int width, int height, int format, bool clampX, bool clampY, float u, float v)
{
    const bool compressed = IsCompressedTextureFormat(format);
    // The format is checked once up front, so an unsupported one logs a single error instead of
    // one for each of the four fetches. It also precedes the null check, so a bad format is
    // reported even without data.
    if (compressed ? !IsRegionDecodableTextureFormat(format) : !IsReadableImageFormat(format))
    {
        LogUnsupportedGetPixelFormat(format);
        return kWhite;
    }
    if (data == nullptr || width <= 0 || height <= 0)
        return kWhite;
    // There is no half-pixel offset: whole coordinates fall exactly on a pixel, and u = 0.375 on a
    // width of 4 is x = 1.5, midway between columns 1 and 2.
    const float fxAll = u * float(width), fyAll = v * float(height);
    // Floor, not truncation, keeps the fraction from going negative: -0.25 gives cell -1 with
    // fraction 0.75.
    const float fx0 = std::floor(fxAll), fy0 = std::floor(fyAll);
    const float fx = fxAll - fx0, fy = fyAll - fy0;
    // Far outside coordinates wrap or clamp like any other; keep them inside int first.
    const int x0 = int(std::clamp(fx0, -1.0e9f, 1.0e9f)), y0 = int(std::clamp(fy0, -1.0e9f, 1.0e9f));
    ColorRGBAf c[4];
    // A 2 x 2 cell wholly inside the image is fetched with one region decode. At an edge the
    // wrapped neighbours may lie on opposite sides of the image, so each is fetched alone. Both
    // branches fill c in the same row-major order.
    if (compressed && x0 >= 0 && y0 >= 0 && x0 + 1 < width && y0 + 1 < height)
    {
        if (!GetImagePixels(data, width, height, format, x0, y0, 2, 2, c))
            return kWhite;
    }
    else
    {
        c[0] = GetTexturePixel(data, width, height, format, clampX, clampY, x0, y0);
        c[1] = GetTexturePixel(data, width, height, format, clampX, clampY, x0 + 1, y0);
        c[2] = GetTexturePixel(data, width, height, format, clampX, clampY, x0, y0 + 1);
        c[3] = GetTexturePixel(data, width, height, format, clampX, clampY, x0 + 1, y0 + 1);
    }
    // Blends along x within each of the two rows, then along y between the results.
    return Mix(Mix(c[0], c[1], fx), Mix(c[2], c[3], fx), fy);
}

bool GetImagePixels(const void* data, int width, int height, int format, int x, int y, int blockWidth, int blockHeight, ColorRGBAf* colors)
{
    return ReadRectangle(data, width, height, format, x, y, blockWidth, blockHeight, colors,
        [format](const uint8_t* p) { return ReadPixelFloat(p, format); },
        [](const DecodedImageRegion& region, int px, int py) { return region.Read(px, py); });
}

bool GetImagePixels32(const void* data, int width, int height, int format, int x, int y, int blockWidth, int blockHeight, ColorRGBA32* colors)
{
    return ReadRectangle(data, width, height, format, x, y, blockWidth, blockHeight, colors,
        [format](const uint8_t* p) { return ReadPixel32(p, format); },
        [](const DecodedImageRegion& region, int px, int py) { return region.Read32(px, py); });
}

// All checks run before the first write, so a refused call leaves the image unchanged. Their order
// decides which error is logged when several apply: a compressed format comes first, an
// uncompressed format outside the write list last.
bool SetImagePixels(void* data, int width, int height, int format, int x, int y, int blockWidth, int blockHeight, int colorCount,
    const ColorRGBAf* colors)
{
    if (data == nullptr || colors == nullptr)
        return false;
    if (IsCompressedTextureFormat(format))
    {
        LogUnsupportedSetPixelFormat(format);
        return false;
    }
    if (blockWidth <= 0 || blockHeight <= 0)
    {
        LogImageError("Width and height must be positive");
        return false;
    }
    // Relies on the size check above, since a single negative side would make the product negative
    // and let any count pass. More colours than needed are accepted.
    if (int64_t(colorCount) < int64_t(blockWidth) * blockHeight)
    {
        LogImageError("Array size must be at least width*height");
        return false;
    }
    if (x < 0 || y < 0 || int64_t(x) + blockWidth > width || int64_t(y) + blockHeight > height)
    {
        LogImageError("Texture rectangle is out of bounds");
        return false;
    }
    if (!IsRectangleWriteFormat(format))
    {
        LogUnsupportedSetPixelFormat(format);
        return false;
    }
    for (int row = 0; row < blockHeight; ++row)
        for (int column = 0; column < blockWidth; ++column)
            WritePixelFloat(const_cast<uint8_t*>(PixelPointer(data, width, format, x + column, y + row)), colors[int64_t(row) * blockWidth + column],
                format);
    return true;
}
