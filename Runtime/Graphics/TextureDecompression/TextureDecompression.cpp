/*
 * Routes one level of block-compressed pixels to the decoder that fits the source and destination
 * codes. DecompressNativeTextureFormat refuses empty sizes, then switches on the source: PVRTC
 * goes straight to its decoder, ETC and EAC go through RunEtc, which checks the source length for
 * decoders that take none, and ASTC reaches RunAstc from the default case. RunAstc hands the ASTC
 * decoder a row callback, so the conversion to the destination format happens here and not in the
 * decoder. Nothing is kept between calls.
 */
#include "Runtime/Graphics/TextureDecompression/TextureDecompression.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImagePixel.h"
#include "Runtime/Graphics/TextureDecompression/AstcDecompression.h"
#include "Runtime/Graphics/TextureDecompression/EtcDecompression.h"
#include "Runtime/Graphics/TextureDecompression/PvrtcDecompression.h"
#include "Runtime/Logging/Console.h"

#include <climits>

namespace
{
    using EtcDecoder = void (*)(uint8_t*, const uint8_t*, int, int, int, int);

    // The block walk indexes blocks with an int; the source must hold them all.
    bool RunEtc(EtcDecoder decode, int bytesPerBlock, int width, int height, const uint8_t* src, size_t srcSize, int dstWidth, int dstHeight,
                uint8_t* dst)
    {
        // At 1 byte per block the size is the block count itself: 6 x 6 pixels round up to 2 x 2 =
        // 4 blocks, so 8-byte blocks need 32 bytes.
        const uint64_t blocks = GetETCSourceSize(width, height, 1);
        // The INT_MAX test comes first, so the product stays below 2^31 * 16 and cannot wrap in 64
        // bits.
        if (blocks > uint64_t(INT_MAX) || blocks * uint64_t(bytesPerBlock) > srcSize)
            return false;
        // The decoder is given no source size and returns nothing, so the test above is what keeps
        // its reads inside src.
        decode(dst, src, width, height, dstWidth, dstHeight);
        return true;
    }

    // Looks at the pixel size alone, not the channel order: ARGB8 passes and still receives bytes
    // in R, G, B, A order.
    bool HasFourBytePixels(int format) { return GetBytesPerPixelForTextureFormat(format) == 4; }

    // Square footprint of an ASTC code (LDR 48..53, HDR 66..71), else 0.
    int AstcFootprint(int format)
    {
        static const int kFootprints[] = { 4, 5, 6, 8, 10, 12 };
        // Indexing by the distance from the 4x4 code needs the codes consecutive and in table
        // order: 50 - 48 = 2 gives footprint 6.
        if (format >= kTexFormatASTC4x4 && format <= kTexFormatASTC12x12)
            return kFootprints[format - kTexFormatASTC4x4];
        if (format >= kTexFormatASTCHDR4x4 && format <= kTexFormatASTCHDR12x12)
            return kFootprints[format - kTexFormatASTCHDR4x4];
        return 0;
    }

    // Context for StoreAstcRow, passed through the decoder as a void pointer. It lives on
    // RunAstc's stack, so it is valid only during that call.
    struct AstcDestination
    {
        uint8_t* pixels;
        int width;
        int format;
        size_t pixelBytes;
    };

    // Stores each decoded texel in the destination format with the image pixel writer.
    void StoreAstcRow(void* user, int y, const float* texels, int count)
    {
        const AstcDestination& dst = *static_cast<const AstcDestination*>(user);
        // Rows are packed with no padding. Widening to size_t before multiplying keeps large
        // images from overflowing int; row 2 of a 20-pixel, 4-byte image starts at byte 160.
        uint8_t* row = dst.pixels + size_t(y) * size_t(dst.width) * dst.pixelBytes;
        for (int x = 0; x < count; ++x, texels += 4)
            WritePixelFloat(row + size_t(x) * dst.pixelBytes, ColorRGBAf(texels[0], texels[1], texels[2], texels[3]), dst.format);
    }

    bool RunAstc(int srcFormat, int dstFormat, int width, int height, const uint8_t* src, size_t srcSize, int dstWidth, int dstHeight,
                 uint8_t* dst)
    {
        const int footprint = AstcFootprint(srcFormat);
        const int pixelBytes = GetBytesPerPixelForTextureFormat(dstFormat);
        // Must precede the conversion to size_t below, where a negative pixel size would turn into
        // a huge stride. DXT1 as a destination is refused here.
        if (!HasPixelLayout(dstFormat) || pixelBytes <= 0)
            return false;
        AstcDestination destination = { dst, dstWidth, dstFormat, size_t(pixelBytes) };
        const AstcDecodeMode mode = IsHDRTextureFormat(srcFormat) ? AstcDecodeMode::kHDR : AstcDecodeMode::kLDR;
        // The footprint is passed for both block axes because the supported ASTC codes are square.
        return DecompressASTC(src, srcSize, width, height, footprint, footprint, mode, HasAlphaTextureFormat(dstFormat), dstWidth, dstHeight,
                              StoreAstcRow, &destination);
    }
}

bool DecompressNativeTextureFormat(int srcFormat, int dstFormat, int width, int height, const uint8_t* srcData, size_t srcSize,
                                   int dstWidth, int dstHeight, uint8_t* dstData)
{
    if (width <= 0 || height <= 0 || dstWidth <= 0 || dstHeight <= 0)
        return false;
    switch (srcFormat)
    {
        case kTexFormatPVRTC_RGB2:
        case kTexFormatPVRTC_RGBA2:
        case kTexFormatPVRTC_RGB4:
        case kTexFormatPVRTC_RGBA4:
            // The PVRTC decoder is not told the destination format and writes four bytes a pixel,
            // so narrower pixels would be overrun.
            if (!HasFourBytePixels(dstFormat))
                return false;
            // The comparison is true for the two 2-bit codes and relies on their being numbered
            // below the 4-bit ones.
            return DecompressPVRTC(srcData, srcSize, width, height, srcFormat <= kTexFormatPVRTC_RGBA2, dstData, dstWidth, dstHeight);
        case kTexFormatETC_RGB:
        case kTexFormatETC2_RGB:
            // ETC2 decoders also accept ETC1 blocks, so both codes share the same decoders and
            // 8-byte blocks.
            if (dstFormat == kTexFormatB5G6R5)
                return RunEtc(DecompressETCToRGB565, 8, width, height, srcData, srcSize, dstWidth, dstHeight, dstData);
            if (dstFormat == kTexFormatRGBA8)
                return RunEtc(DecompressETCToRGBA32, 8, width, height, srcData, srcSize, dstWidth, dstHeight, dstData);
            return false;
        case kTexFormatETC2_RGBA1:
            if (dstFormat == kTexFormatRGBA4)
                return RunEtc(DecompressETC2A1ToRGBA4444, 8, width, height, srcData, srcSize, dstWidth, dstHeight, dstData);
            if (dstFormat == kTexFormatRGBA8)
                return RunEtc(DecompressETC2A1ToRGBA32, 8, width, height, srcData, srcSize, dstWidth, dstHeight, dstData);
            return false;
        case kTexFormatETC2_RGBA8:
            // Blocks here take 16 bytes, 8 for alpha and 8 for colour, so the same level needs
            // twice the source of the RGB formats.
            if (dstFormat == kTexFormatRGBA4)
                return RunEtc(DecompressETC2RGBA8ToRGBA4444, 16, width, height, srcData, srcSize, dstWidth, dstHeight, dstData);
            if (dstFormat == kTexFormatRGBA8)
                return RunEtc(DecompressETC2RGBA8ToRGBA32, 16, width, height, srcData, srcSize, dstWidth, dstHeight, dstData);
            return false;
        case kTexFormatEAC_R:
            if (dstFormat == kTexFormatR8)
                return RunEtc(DecompressEACRToR8, 8, width, height, srcData, srcSize, dstWidth, dstHeight, dstData);
            // Tested after R8, which has its own decoder. B5G6R5 has two-byte pixels and falls
            // through to the refusal.
            if (HasFourBytePixels(dstFormat))
                return RunEtc(DecompressEACRToRGBA32, 8, width, height, srcData, srcSize, dstWidth, dstHeight, dstData);
            return false;
        case kTexFormatEAC_RG:
            if (dstFormat == kTexFormatRG8)
                return RunEtc(DecompressEACRGToRG16, 16, width, height, srcData, srcSize, dstWidth, dstHeight, dstData);
            if (HasFourBytePixels(dstFormat))
                return RunEtc(DecompressEACRGToRGBA32, 16, width, height, srcData, srcSize, dstWidth, dstHeight, dstData);
            return false;
        default:
            // Codes without a case above, such as the signed EAC ones, also land here; footprint 0
            // turns them away.
            if (AstcFootprint(srcFormat) != 0)
                return RunAstc(srcFormat, dstFormat, width, height, srcData, srcSize, dstWidth, dstHeight, dstData);
            return false;
    }
}

// Takes a graphics format number, not one of the TextureFormat codes that the decoding function
// switches on.
void WarnFormatNotSupported(uint32_t graphicsFormat)
{
    printf_console("WARNING: %s format is not supported, decompressing texture\n", GetFormatString(graphicsFormat).c_str());
}
