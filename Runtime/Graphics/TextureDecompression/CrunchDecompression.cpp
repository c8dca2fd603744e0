/*
 * Unpacks a Crunch stream by driving the kit in a fixed order: begin, texture information, one
 * unpack for each level, end. The level sizes are summed first to size a single buffer, then the
 * same walk runs again to place each level in it. A failure on the way ends the context if it is
 * still open, frees what was allocated, logs one error and returns null. The caller's size is the
 * stream's length on entry and is overwritten only on success.
 */
#include "Runtime/Graphics/TextureDecompression/CrunchDecompression.h"

#include "Platform/Crunch/CrunchKit.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>

#define TRELM_LOG_SOURCE "Runtime/Graphics/CrunchCompression"

namespace
{
    const int kMaxCrunchLevel = 15;
    // Indexed by the kit's format code. It covers more codes than the switch below: code 5, for
    // one, has a block size here but keeps the caller's format.
    const uint32_t kBytesPerBlock[13] = { 8, 16, 16, 16, 16, 16, 16, 16, 16, 8, 8, 8, 16 };

    // Takes the line from the caller so that the log points at the check that failed.
    void CrunchError(const char* message, int line) { TRELM_ERROR_AT_LINE(line, 0, "%s", message); }

    // The kit's block format codes that have a texture format; others leave the caller's.
    int TextureFormatOfCrunchFormat(uint32_t crunchFormat, int callerFormat)
    {
        switch (crunchFormat)
        {
            case 0: return kTexFormatDXT1;
            case 1: return kTexFormatDXT3;
            case 2: return kTexFormatDXT5;
            case 10: return kTexFormatETC_RGB;
            case 12: return kTexFormatETC2_RGBA8;
            default: return callerFormat;
        }
    }

    // Partial blocks count as whole ones: 25 pixels take 7 blocks and 1 pixel takes 1.
    uint32_t BlocksAcross(int pixels) { return uint32_t(pixels / 4 + (pixels % 4 != 0)); }

    // Bytes of one image's level as the kit writes it: whole 4 x 4 blocks.
    uint64_t LevelBytes(uint32_t bytesPerBlock, int width, int height)
    {
        // The first factor is widened so the product is 64-bit. At 8 bytes a block, 25 x 15 gives
        // 8 * 7 * 4 = 224.
        return uint64_t(bytesPerBlock) * BlocksAcross(width) * BlocksAcross(height);
    }

    // Ends the kit's unpacking of a stream that failed before its end.
    void Abandon(const CrunchKitCalls& kit, CrunchUnpackContext context)
    {
        // A null context means the stream never opened, so there is nothing to end.
        if (context != nullptr)
            kit.unpackEnd(context);
    }

    // For failures before the buffer exists; the later exits free the buffer themselves.
    void* FailLevels(const CrunchKitCalls& kit, CrunchUnpackContext context, int line)
    {
        Abandon(kit, context);
        CrunchError("Failed unpacking crunch mip level.", line);
        return nullptr;
    }
}

void* DecompressCrunchTextureData(const void* data, uint32_t& size, int& format, int mipCount, int width, int height, int imageCount,
                                  MemLabelId label, int firstMip)
{
    return DecompressCrunchTextureDataWithKit(GetPlatformCrunchKit(), data, size, format, mipCount, width, height, imageCount, label, firstMip);
}

void* DecompressCrunchTextureDataWithKit(const CrunchKitCalls& kit, const void* data, uint32_t& size, int& format, int mipCount, int width,
                                         int height, int imageCount, MemLabelId label, int firstMip)
{
    CrunchUnpackContext context = kit.unpackBegin(data, size);
    CrunchTextureInfo info = {};
    info.structSize = sizeof(info);
    if (!kit.getTextureInfo(context, &info))
    {
        Abandon(kit, context);
        CrunchError("Failed getting crunch texture info.", __LINE__);
        return nullptr;
    }
    // Checked before the format is used, so a stream without this marker leaves the caller's
    // format untouched.
    if (info.userData0 != 1)
    {
        Abandon(kit, context);
        CrunchError("The texture could not be loaded because it has been encoded with an older version of Crunch. This can happen when "
                    "loading RoruzEzizuds containing Crunch-compressed textures built with Trelm version prior to 2017.3",
                    __LINE__);
        return nullptr;
    }
    format = TextureFormatOfCrunchFormat(info.format, format);

    // Codes outside the table get 0, which the next check turns into a failure.
    const uint32_t bytesPerBlock = info.format < 13 ? kBytesPerBlock[info.format] : 0;
    // The level count bounds the shifts and the chain walk below, so it is checked before them.
    if (width <= 0 || height <= 0 || imageCount <= 0 || mipCount <= 0 || mipCount - 1 > kMaxCrunchLevel || bytesPerBlock == 0)
        return FailLevels(kit, context, __LINE__);
    // Clamped at both ends: with 3 levels, a first mip of 9 becomes 2 and a negative one becomes
    // 0.
    const int first = std::max(0, std::min(mipCount - 1, firstMip));
    // Level 2 of 100 x 60 is 25 x 15; a side that shifts down to 0 is held at 1.
    const int levelWidth = std::max(1, width >> first), levelHeight = std::max(1, height >> first);
    // One image's chain from the first level; the whole buffer must fit the 32-bit size the
    // caller keeps.
    uint64_t chainBytes = 0;
    for (int level = first, w = levelWidth, h = levelHeight; level < mipCount; ++level, w = std::max(1, w / 2), h = std::max(1, h / 2))
        chainBytes += LevelBytes(bytesPerBlock, w, h);
    const uint64_t totalBytes = chainBytes * uint64_t(imageCount);
    if (totalBytes == 0 || totalBytes > UINT32_MAX)
        return FailLevels(kit, context, __LINE__);

    uint8_t* buffer = static_cast<uint8_t*>(TRELM_MALLOC_ALIGNED(label, size_t(totalBytes), 16));
    // One pointer for each image, refilled for every level.
    void** destinations = static_cast<void**>(TRELM_MALLOC(kMemTempAlloc, sizeof(void*) * size_t(imageCount)));
    uint64_t levelOffset = 0;
    bool unpacked = true;
    // Must step through the same sizes as the sum above, or levels would overlap or run past the
    // buffer. Images lie chainBytes apart: with a 304-byte chain whose first level takes 224, the
    // second level of image 1 starts at 304 + 224 = 528.
    for (int level = first, w = levelWidth, h = levelHeight; level < mipCount && unpacked; ++level, w = std::max(1, w / 2), h = std::max(1, h / 2))
    {
        const uint64_t levelBytes = LevelBytes(bytesPerBlock, w, h);
        for (int image = 0; image < imageCount; ++image)
            destinations[image] = buffer + uint64_t(image) * chainBytes + levelOffset;
        // Each destination is bounded by its level's size.
        unpacked = kit.unpackLevel(context, destinations, uint32_t(levelBytes), bytesPerBlock * BlocksAcross(w), uint32_t(level));
        levelOffset += levelBytes;
    }
    // Freed before the result is looked at, so both outcomes release it.
    TRELM_FREE(kMemTempAlloc, destinations);
    if (!unpacked)
    {
        Abandon(kit, context);
        TRELM_FREE(label, buffer);
        CrunchError("Failed unpacking crunch mip level.", __LINE__);
        return nullptr;
    }
    // The unpacked levels count only if the kit also ends cleanly. Abandon is not called here,
    // since the context has already been handed to unpackEnd.
    if (!kit.unpackEnd(context))
    {
        TRELM_FREE(label, buffer);
        CrunchError("Failed crunch end.", __LINE__);
        return nullptr;
    }
    size = uint32_t(totalBytes);
    return buffer;
}
