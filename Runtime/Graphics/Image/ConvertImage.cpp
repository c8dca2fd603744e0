/*
 * Converts a run of equally sized slices from one graphics format to another by one of two routes.
 * Block-compressed sources go slice by slice to the native texture decoder; the rest are wrapped
 * in image references and copied by BlitImage. Both routes work on texture formats, so the
 * graphics formats are translated first, while slice sizes come from the graphics formats.
 * ConvertImage takes the same path with the destination pitch worked out from the width.
 */
#include "Runtime/Graphics/Image/ConvertImage.h"

#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageBlit.h"
#include "Runtime/Graphics/Image/ImageBlitKit.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Image/NativeTextureDecoder.h"

bool ConvertImageSlices(uint32_t sourceFormat, const void* sourceData, uint32_t destinationFormat, void* destinationData, int destinationRowBytes,
    int width, int height, int sliceCount)
{
    if (sourceData == nullptr || destinationData == nullptr || width <= 0 || height <= 0)
        return false;
    const int sourceTextureFormat = GraphicsFormatToTextureFormat(sourceFormat);
    const int destinationTextureFormat = GraphicsFormatToTextureFormat(destinationFormat);
    const uint64_t sourceSliceBytes = ComputeTextureSize(width, height, sourceFormat);
    const uint64_t destinationSliceBytes = ComputeTextureSize(width, height, destinationFormat);
    const uint8_t* source = static_cast<const uint8_t*>(sourceData);
    uint8_t* destination = static_cast<uint8_t*>(destinationData);
    // The first slice that fails ends the call; slices decoded before it stay in the destination.
    if (IsCompressedFormat(sourceFormat))
    {
        // Every slice: cube faces and array slices decoded in software all reach the destination.
        for (int slice = 0; slice < sliceCount; ++slice)
            if (!DecodeNativeTexture(sourceTextureFormat, destinationTextureFormat, width, height, source + uint64_t(slice) * sourceSliceBytes,
                    size_t(sourceSliceBytes), width, height, destination + uint64_t(slice) * destinationSliceBytes))
                return false;
        return true;
    }

    // BlitImage returns nothing, so an unsupported pair has to be caught here for the caller to
    // get false. Checking before the loop also logs it once rather than per slice.
    if (!ImageBlitKit::CheckFormatPair(sourceTextureFormat, destinationTextureFormat))
        return false;
    for (int slice = 0; slice < sliceCount; ++slice)
    {
        // The reference takes a writable pointer, but the blit only reads from this side.
        const ImageReference from(width, height, int(GetRowSize(width, sourceFormat)), sourceTextureFormat, const_cast<uint8_t*>(source));
        const ImageReference to(width, height, destinationRowBytes, destinationTextureFormat, destination);
        BlitImage(to, from, kImageBlitCopy);
        source += sourceSliceBytes;
        destination += destinationSliceBytes;
    }
    return true;
}

bool ConvertImage(uint32_t sourceFormat, const void* sourceData, uint32_t destinationFormat, void* destinationData, int width, int height,
    int sliceCount)
{
    return ConvertImageSlices(sourceFormat, sourceData, destinationFormat, destinationData, int(GetRowSize(width, destinationFormat)), width, height,
        sliceCount);
}
