/*
 * Turns the description of a 2-D image set into a single UploadTexture2D call on the device.
 * UploadTexture2DData first unpacks Crunch input into a temporary buffer and describes that buffer
 * in a copy of the caller's description. UploadTexture2DLevels then chooses the first level to
 * keep, checks the data length and makes the call. Nothing is remembered between uploads; the size
 * limit is read from the graphics capabilities each time.
 */
#include "Runtime/Graphics/Texture/TextureUpload.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/TextureDecompression/CrunchDecompression.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>

#define TRELM_LOG_SOURCE "Runtime/Graphics/Texture"

namespace
{

    // One pixel of ARGB32 (format 5) for an image no level of which the device can take.
    const uint8_t kReplacementPixel[4] = {255, 128, 128, 255};
    constexpr int kReplacementFormat = 5;
}

int ComputeMipsToSkip(int requested, int width, int height, int mipCount, bool padded, int maxSize)
{
    int skip = std::max(requested, 0);
    // For 64 x 32 with 3 requested, 32 >> 3 is 4, too small, while 32 >> 2 is 8, so 2 levels are
    // skipped, or 1 when padded.
    while (skip > 0 && ((width >> skip) <= 7 || (height >> skip) <= 7))
        --skip;
    if (padded && skip > 0)
        --skip;
    skip = std::min(skip, std::max(mipCount - 1, 0));
    // With maxSize 2048, an 8192 x 8192 image with a full chain skips 2 levels. With only one
    // level it stays at 0 and still too large, which UploadTexture2DLevels handles.
    while (skip < mipCount - 1 && (std::max(width >> skip, 1) > maxSize || std::max(height >> skip, 1) > maxSize))
        ++skip;
    return skip;
}

void WaitForUploadedPixelsRead(GfxDevice& device)
{
    const uint32_t fence = device.InsertCPUFence();
    // Zero means there is no fence to wait on.
    if (fence != 0)
        device.WaitOnCPUFence(fence);
}

bool UploadTexture2DData(GfxDevice& device, const TextureUploadDesc& desc)
{
    if (desc.data == nullptr)
        return false;
    TextureUploadDesc decrunched = desc;
    void* crunchOutput = nullptr;
    if (IsCrunchTextureFormat(desc.format) || (desc.uploadFlags & kUploadFlagCrunched) != 0)
    {
        // The size is passed as 32 bits; a longer one becomes 0 rather than being cut to its low
        // bits. After the call, size and format describe the decompressed output.
        uint32_t size = desc.dataSize <= UINT32_MAX ? uint32_t(desc.dataSize) : 0;
        int format = desc.format;
        crunchOutput = DecompressCrunchTextureData(desc.data, size, format, desc.mipCount, desc.width, desc.height, 1, kMemTempAlloc, 0);
        TRELM_ERROR_FAIL_COND_V(crunchOutput == nullptr, false, "Failed to decompress Crunch texture data (size %dx%d format %d mips %d)", desc.width, desc.height, desc.format, desc.mipCount);
        decrunched.data = crunchOutput;
        decrunched.dataSize = size;
        decrunched.format = format;
        // The output is freed right after the upload, so the device must not be allowed to read it
        // later, as kUploadFlagAlways would permit.
        decrunched.uploadFlags &= ~(kUploadFlagAlways | kUploadFlagCrunched);
    }
    const bool uploaded = UploadTexture2DLevels(device, decrunched);
    if (crunchOutput != nullptr)
        TRELM_FREE(kMemTempAlloc, crunchOutput);
    return uploaded;
}

bool UploadTexture2DLevels(GfxDevice& device, const TextureUploadDesc& desc)
{
    const int maxSize = GetGraphicsCaps().maxTextureSize;
    const int mipCount = std::max(desc.mipCount, 1);
    const int skip = ComputeMipsToSkip(desc.mipsToSkip, desc.width, desc.height, mipCount, desc.padded, maxSize);
    const uint64_t offset = SharedTextureData::GetMipOffset(desc.width, desc.height, desc.format, skip);
    int width = std::max(desc.width >> skip, 1);
    int height = std::max(desc.height >> skip, 1);
    int format = desc.format;
    int levels = mipCount - skip;
    // The device reads every kept level from the data: data short of them is refused.
    const uint64_t needed = SharedTextureData::GetImageSize(width, height, format, levels);
    // At four bytes a pixel, a 16 x 16 image with 5 levels and 1 skipped needs 1024 bytes of
    // offset plus 340 for the kept levels, 1364 in all.
    TRELM_ERROR_FAIL_COND_V(offset + needed > desc.dataSize, false, "Texture data of %llu bytes is too small for %d levels of %dx%d in format %d (%llu bytes); nothing is uploaded",
        static_cast<unsigned long long>(desc.dataSize), mipCount, desc.width, desc.height, desc.format,
        static_cast<unsigned long long>(offset + needed));
    const void* data = static_cast<const uint8_t*>(desc.data) + offset;
    uint64_t size = desc.dataSize - offset;
    // Reached when even the last level is over the limit. Data, size, format and level count
    // change together, because the device reads them as one description.
    if (width > maxSize || height > maxSize)
    {
        data = kReplacementPixel;
        size = sizeof(kReplacementPixel);
        width = height = 1;
        format = kReplacementFormat;
        levels = 1;
    }
    // The sRGB variant falls back to the linear one where the table has none.
    GraphicsFormat graphics = GetGraphicsFormat(format, desc.colorSpace == 1);
    if (graphics == kFormatNone)
        graphics = GetGraphicsFormat(format, false);
    device.UploadTexture2D(desc.texture, 2, data, size_t(size), width, height, int(graphics), levels, uint32_t(desc.uploadFlags), desc.lightmapFormat);
    return true;
}
