#pragma once
// One upload of a 2-D image set to the device: the description callers fill, the mip skip
// (master texture limit, device size limit) and the 1 x 1 replacement for images the device
// cannot take at any kept level. Thread of the device (the main thread when not threaded).

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstddef>
#include <cstdint>

class GfxDevice;

// The Crunch-compressed texture formats (28, 29, 64, 65).
inline bool IsCrunchTextureFormat(int format) { return format == 28 || format == 29 || format == 64 || format == 65; }
inline bool IsPvrtcTextureFormat(int format) { return format >= 30 && format <= 33; }
inline bool IsPowerOfTwoSize(int value) { return value > 0 && (value & (value - 1)) == 0; }

// Upload flag bits.
constexpr int32_t kUploadFlagAlways = 1 << 0;
constexpr int32_t kUploadFlagReadable = 1 << 1;
constexpr int32_t kUploadFlagCrunched = 1 << 2;
constexpr int32_t kUploadFlagCreation5 = 1 << 3;

// Pixels uploaded with kUploadFlagAlways may reach the device after the call returned (a
// render thread reads them by pointer): their owner frees them only after this, which waits
// until the device has read every upload so far (at once without a render thread).
void WaitForUploadedPixelsRead(GfxDevice& device);

struct TextureUploadDesc
{
    TextureID texture = 0;
    const void* data = nullptr;
    uint64_t dataSize = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t mipCount = 1;
    int32_t format = 0; // TextureFormat
    int32_t forcedFallbackFormat = 4;
    int32_t uploadFlags = kUploadFlagAlways;
    int32_t lightmapFormat = 0;
    int32_t colorSpace = 0; // 1 selects the sRGB graphics format
    int32_t mipsToSkip = 0;
    bool padded = false; // the data is smaller than the device size
    bool downscaleFallback = false;
    bool asyncPath = false;
    bool keepPreparedData = false;
};

// The levels an upload drops: the requested count, lowered until the first kept level is
// larger than 7 pixels both ways, one less when padded, at most mipCount - 1; then raised
// while the first kept level exceeds maxSize (never past the last level).
int ComputeMipsToSkip(int requested, int width, int height, int mipCount, bool padded, int maxSize);

// Uploads through the device's 2-D upload, with the graphics format of (format, colour space);
// Crunch data is decompressed first. False (nothing uploaded) without data, when the data is
// short of the levels it describes or when the Crunch data cannot be decompressed (logged).
bool UploadTexture2DData(GfxDevice& device, const TextureUploadDesc& desc);
// The same for data already in a block or pixel format.
bool UploadTexture2DLevels(GfxDevice& device, const TextureUploadDesc& desc);
