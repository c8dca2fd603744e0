/*
 * Decodes the blocks that cover a pixel rectangle into a temporary buffer and reads single pixels
 * back from it. DecompressImageRegion widens the rectangle to block edges, decodes it, and hands
 * the buffer to the region together with its origin, size and pixel type. Read and Read32 then
 * take whole-image coordinates, which PixelAt shifts by that origin, so a region must be filled
 * before it is read.
 */
#include "Runtime/Graphics/Image/ImageRegionDecode.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageInternal.h"
#include "Runtime/Graphics/Image/ImagePixel.h"
#include "Runtime/Graphics/Image/ImageSize.h"
#include "Runtime/Graphics/Image/NativeTextureDecoder.h"

#include <algorithm>

bool IsRegionDecodableTextureFormat(int format)
{
    return format == kTexFormatETC_RGB || (format >= kTexFormatEAC_R && format <= kTexFormatETC2_RGBA8) ||
           (format >= kTexFormatASTC4x4 && format <= kTexFormatASTC12x12) || format == kTexFormatETC_RGBCrunched ||
           format == kTexFormatETC2_RGBA8Crunched || (format >= kTexFormatASTCHDR4x4 && format <= kTexFormatASTCHDR12x12);
}

bool IsPVRTCTextureFormat(int format) { return format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4; }

DecodedImageRegion::~DecodedImageRegion()
{
    if (m_Data != nullptr)
        TRELM_FREE(kMemTempAlloc, m_Data);
}

const uint8_t* DecodedImageRegion::PixelAt(int x, int y) const
{
    const int bpp = m_IsFloat ? 16 : 4;
    // Rows are tightly packed. With origin (4, 8), width 8 and 4-byte pixels, pixel (6, 9) lies at
    // (1 * 8 + 2) * 4 = 40 bytes.
    return m_Data + (int64_t(y - m_Y) * m_Width + (x - m_X)) * bpp;
}

ColorRGBAf DecodedImageRegion::Read(int x, int y) const
{
    return ReadPixelFloat(PixelAt(x, y), m_IsFloat ? kTexFormatRGBA32Float : kTexFormatRGBA8);
}

ColorRGBA32 DecodedImageRegion::Read32(int x, int y) const
{
    return ReadPixel32(PixelAt(x, y), m_IsFloat ? kTexFormatRGBA32Float : kTexFormatRGBA8);
}

bool DecompressImageRegion(const void* data, int width, int height, int format, int x, int y, int regionWidth, int regionHeight,
    DecodedImageRegion& region)
{
    if (data == nullptr || width <= 0 || height <= 0 || regionWidth <= 0 || regionHeight <= 0)
        return false;
    const bool isFloat = format == kTexFormatBC6H || (format >= kTexFormatASTCHDR4x4 && format <= kTexFormatASTCHDR12x12);
    const int target = isFloat ? kTexFormatRGBA32Float : kTexFormatRGBA8;
    const int edge = GetBlockDimension(format);
    const bool whole = x == 0 && y == 0 && regionWidth == width && regionHeight == height;
    int left = 0, top = 0, decodedWidth = width, decodedHeight = height;
    if (!whole && !IsPVRTCTextureFormat(format))
    {
        // The start rounds down and the end rounds up to a block edge. For x = 5, regionWidth = 6
        // and edge = 4, left is 4 and decodedWidth is 12 - 4 = 8.
        left = x / edge * edge;
        top = y / edge * edge;
        decodedWidth = int(ImageInternal::CeilDiv(int64_t(x) + regionWidth, edge) * edge) - left;
        decodedHeight = int(ImageInternal::CeilDiv(int64_t(y) + regionHeight, edge) * edge) - top;
    }
    const uint64_t bytes = CalculateImageSize(decodedWidth, decodedHeight, target);
    uint8_t* buffer = static_cast<uint8_t*>(TRELM_MALLOC(kMemTempAlloc, size_t(bytes)));

    const uint8_t* source = static_cast<const uint8_t*>(data);
    const int64_t sourceBytes = int64_t(CalculateImageSize(width, height, format));
    bool decoded = true;
    // PVRTC pixels blend data from neighbouring blocks, so a cut-out strip would not decode to the
    // same pixels.
    if (whole || IsPVRTCTextureFormat(format))
        decoded = DecodeNativeTexture(format, target, width, height, source, size_t(sourceBytes), decodedWidth, decodedHeight, buffer);
    else
    {
        // Block row by block row: the blocks of one row from the first column on lie together.
        const int64_t blockBytes = GetBlockSize(GetGraphicsFormat(format, false));
        const int64_t sourceRowBytes = blockBytes * ImageInternal::CeilDiv(width, edge);
        const int64_t decodedRowBytes = int64_t(decodedWidth) * GetBytesPerPixelForTextureFormat(target) * edge;
        for (int row = 0; decoded && row < decodedHeight / edge; ++row)
        {
            // With 8-byte blocks, edge 4 and width 16, a block row takes 32 bytes; top = 4 and
            // left = 8 start at 32 + 2 * 8 = 48.
            const int64_t offset = (top / edge + row) * sourceRowBytes + (left / edge) * blockBytes;
            // The size passed is what remains of the source after the offset, held at 0 so that a
            // negative remainder does not turn into a huge size_t.
            decoded = DecodeNativeTexture(format, target, decodedWidth, edge, source + offset, size_t(std::max<int64_t>(sourceBytes - offset, 0)),
                decodedWidth, edge, buffer + row * decodedRowBytes);
        }
    }
    if (!decoded)
    {
        TRELM_FREE(kMemTempAlloc, buffer);
        return false;
    }
    // The region changes only after a successful decode: a failure leaves its earlier pixels
    // readable, and a reused region gives up its old buffer here.
    if (region.m_Data != nullptr)
        TRELM_FREE(kMemTempAlloc, region.m_Data);
    region.m_Data = buffer;
    region.m_X = left;
    region.m_Y = top;
    region.m_Width = decodedWidth;
    region.m_Height = decodedHeight;
    region.m_BlockEdge = edge;
    region.m_IsFloat = isFloat;
    return true;
}
