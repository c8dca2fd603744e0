/*
 * Copies a webcam's current frame into a caller's buffer by wrapping both in image references and
 * letting the blitter convert between the formats.
 */
#include "Runtime/Video/BaseWebCamTexture.h"

#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageBlit.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Logging/LogTiers.h"

#define TRELM_LOG_SOURCE "Runtime/Video/BaseWebCamTexture"

bool BaseWebCamTexture::CopyPixels(int destinationFormat, void* destination, size_t destinationSize) const
{
    if (!IsPlaying())
    {
        TRELM_ERROR("Cannot get pixels when webcam is not running");
        return false;
    }
    const int width = GetWidth();
    const int height = GetHeight();
    const uint32_t sourceRowBytes = GetRowBytesForTextureFormat(width, GetPixelFormat());
    const uint32_t destinationRowBytes = GetRowBytesForTextureFormat(width, destinationFormat);
    // The sign tests come first, so a negative height is never cast to a huge unsigned value. The
    // product is taken in 64 bits to avoid wrapping: 2 rows of 16 bytes need 32, so a size of 31
    // is refused.
    if (width < 0 || height < 0 || uint64_t(height) * destinationRowBytes > destinationSize)
    {
        TRELM_ERROR("Buffer is too small to get image data");
        return false;
    }
    const ImageReference source(width, height, int(sourceRowBytes), GetPixelFormat(), const_cast<void*>(GetCurrentFrameData()));
    const ImageReference target(width, height, int(destinationRowBytes), destinationFormat, destination);
    BlitImage(target, source, kImageBlitCopy);
    return true;
}
