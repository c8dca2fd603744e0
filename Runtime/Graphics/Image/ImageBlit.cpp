/*
 * Offers image operations on views of pixel memory. The unresampled blits, the flip and the clear
 * hand their pixel work to ImageBlitKit, whose blit functions take the source first while these
 * take the destination first. FlippedView and ClipImage move no pixels; they build a reference
 * with another start, size or row step. Border padding and the copy of compressed blocks are done
 * here directly, with row copies.
 */
#include "Runtime/Graphics/Image/ImageBlit.h"

#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageBlitKit.h"
#include "Runtime/Graphics/Image/ImageInternal.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Image/ImageResample.h"
#include "Runtime/Graphics/Image/ImageSize.h"

#include <algorithm>
#include <cstring>

namespace
{
    // The same pixels read last row first.
    ImageReference FlippedView(const ImageReference& image)
    {
        if (image.GetImageData() == nullptr)
            return image;
        // The view starts at the last row and steps by the negated pitch, so its row 0 is the
        // image's last row and its last row is the image's first.
        return ImageReference(image.GetWidth(), image.GetHeight(), -image.GetRowBytes(), image.GetFormat(), image.GetRowPtr(image.GetHeight() - 1));
    }

    // Bytes of one block of the formats CopyCompressedImagePadded copies.
    int CompressedBlockBytes(int format)
    {
        switch (format)
        {
            case kTexFormatDXT1: case kTexFormatBC4: case kTexFormatETC_RGB: case kTexFormatEAC_R: case kTexFormatEAC_RSigned:
            case kTexFormatETC2_RGB: case kTexFormatETC2_RGBA1:
                return 8;
            default:
                return 16;
        }
    }
}

void BlitImage(const ImageReference& destination, const ImageReference& source, ImageBlitMode mode)
{
    if (destination.GetImageData() == nullptr || source.GetImageData() == nullptr)
        return;
    // The other modes are passed on as plain numbers, so the enum values must stay 0 for copy, 1
    // for bilinear and 2 for box to match ConvertScale.
    if (mode == kImageBlitResample)
        BlitImageResampled(destination, source);
    else
        ImageBlitKit::ConvertScale(source, destination, int(mode));
}

void BlitImageAt(const ImageReference& destination, int x, int y, const ImageReference& source)
{
    if (x == 0 && y == 0)
        ImageBlitKit::ConvertScale(source, destination, kImageBlitCopy);
    else
        ImageBlitKit::BlitAt(source, destination, x, y);
}

void BlitImageAtFlipped(const ImageReference& destination, int x, int y, const ImageReference& source)
{
    // Flipping comes before clipping: at y = 0 a 4-row source put into 2 rows delivers its rows 3
    // and 2.
    const ImageReference flipped = FlippedView(source);
    if (x == 0 && y == 0)
        ImageBlitKit::ConvertScale(flipped, destination, kImageBlitCopy);
    else
        ImageBlitKit::BlitAt(flipped, destination, x, y);
}

ImageReference ClipImage(const ImageReference& image, int x, int y, int width, int height)
{
    // The origin is clamped first, then the size against what is left: on a 10-wide image x = 7
    // with width 5 gives left 7 and w 3, and x = 12 gives left 10 and w 0.
    const int left = std::clamp(x, 0, std::max(image.GetWidth(), 0));
    const int top = std::clamp(y, 0, std::max(image.GetHeight(), 0));
    const int w = int(std::clamp<int64_t>(width, 0, image.GetWidth() - left));
    const int h = int(std::clamp<int64_t>(height, 0, image.GetHeight() - top));
    uint8_t* data = nullptr;
    if (image.GetImageData() != nullptr && w > 0 && h > 0)
        data = image.GetRowPtr(top) + int64_t(left) * GetBytesPerPixelForTextureFormat(image.GetFormat());
    // The row step of the whole image is kept, so the view addresses the same memory and writes
    // through it land in the image.
    return ImageReference(w, h, image.GetRowBytes(), image.GetFormat(), data);
}

void FlipImageY(const ImageReference& image)
{
    ImageBlitKit::FlipRows(image);
}

void ClearImage(const ImageReference& image, const ColorRGBA32& color, int mask)
{
    ImageBlitKit::Clear(image, color, mask);
}

void PadImageBorder(const ImageReference& image, int usedWidth, int usedHeight)
{
    uint8_t* data = image.GetImageData();
    const int width = image.GetWidth(), height = image.GetHeight();
    if (data == nullptr || usedWidth <= 0 || usedHeight <= 0)
        return;
    usedWidth = std::min(usedWidth, width);
    usedHeight = std::min(usedHeight, height);
    const int bpp = GetBytesPerPixelForTextureFormat(image.GetFormat());
    // Columns are extended before rows, so the last used row already has its full width when it is
    // copied down, which fills the corner too. With 3 x 2 used of 4 x 4, pixel (3, 1) becomes a
    // copy of (2, 1) and then reaches rows 2 and 3.
    for (int y = 0; y < usedHeight; ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        const uint8_t* last = row + int64_t(usedWidth - 1) * bpp;
        for (int x = usedWidth; x < width; ++x)
            std::memcpy(row + int64_t(x) * bpp, last, size_t(bpp));
    }
    const size_t rowBytes = size_t(width) * size_t(bpp);
    for (int y = usedHeight; y < height; ++y)
        std::memcpy(image.GetRowPtr(y), image.GetRowPtr(usedHeight - 1), rowBytes);
}

void CopyCompressedImagePadded(int format, const void* source, int sourceWidth, int sourceHeight, void* destination, int destinationWidth,
    int destinationHeight, bool clearPadding)
{
    // The destination is the padded image: a smaller one would be written past its end.
    if (source == nullptr || destination == nullptr || sourceWidth <= 0 || sourceHeight <= 0 || destinationWidth < sourceWidth ||
        destinationHeight < sourceHeight)
        return;
    const int blockBytes = CompressedBlockBytes(format);
    const int edge = GetBlockDimension(format);
    // Sizes count whole blocks, a partial one rounded up: for DXT1 a width of 5 gives 2 blocks or
    // 16 bytes, and a destination 16 wide gives 4 blocks or 32 bytes, leaving 16 bytes of padding
    // per row.
    const int64_t sourceRowBytes = blockBytes * ImageInternal::CeilDiv(sourceWidth, edge);
    const int64_t destinationRowBytes = blockBytes * ImageInternal::CeilDiv(destinationWidth, edge);
    const int64_t sourceRows = ImageInternal::CeilDiv(sourceHeight, edge);
    const int64_t destinationRows = ImageInternal::CeilDiv(destinationHeight, edge);
    const uint8_t* from = static_cast<const uint8_t*>(source);
    uint8_t* to = static_cast<uint8_t*>(destination);
    for (int64_t row = 0; row < sourceRows; ++row)
    {
        std::memcpy(to + row * destinationRowBytes, from + row * sourceRowBytes, size_t(sourceRowBytes));
        if (clearPadding)
            std::memset(to + row * destinationRowBytes + sourceRowBytes, 0, size_t(destinationRowBytes - sourceRowBytes));
    }
    if (clearPadding && destinationRows > sourceRows)
        std::memset(to + sourceRows * destinationRowBytes, 0, size_t((destinationRows - sourceRows) * destinationRowBytes));
}
