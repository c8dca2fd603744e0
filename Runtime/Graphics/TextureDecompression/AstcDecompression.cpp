/*
 * Turns ASTC blocks into float texels through one scratch buffer that each block row reuses.
 * DecompressASTC checks sizes before it touches the codec, then takes a context from a table
 * shared by all threads and indexed by footprint and profile. One mutex guards the creation of
 * contexts and another in each slot guards their use, so decodes that differ in footprint or
 * profile can run side by side. Error texels are replaced after each block row is decoded and
 * before the sink sees it.
 */
#include "Runtime/Graphics/TextureDecompression/AstcDecompression.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Threads/Mutex.h"

#include <astcenc.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
    // A footprint's position here is its index into s_Contexts, so kFootprintCount must match the
    // length.
    const int kFootprints[] = { 4, 5, 6, 8, 10, 12 };
    const int kFootprintCount = 6;
    // DecompressASTC picks these by position (0 LDR, 1 HDR with LDR alpha, 2 full HDR), so the
    // order must stay in step with it.
    const astcenc_profile kProfiles[] = { ASTCENC_PRF_LDR, ASTCENC_PRF_HDR_RGB_LDR_A, ASTCENC_PRF_HDR };
    const int kProfileCount = 3;

    // A codec context holds per-image decoding state, so one decode runs on it at a time.
    struct CodecContext
    {
        std::atomic<astcenc_context*> context{ nullptr };
        Mutex decodeMutex;
    };

    Mutex s_SetupMutex;
    CodecContext s_Contexts[kFootprintCount][kProfileCount];

    int FootprintIndex(int blockWidth, int blockHeight)
    {
        if (blockWidth != blockHeight)
            return -1;
        for (int i = 0; i < kFootprintCount; ++i)
            if (kFootprints[i] == blockWidth)
                return i;
        return -1;
    }

    // Made once per footprint and profile, the first time a decode needs it; kept for the
    // process's life.
    CodecContext* GetCodecContext(int footprint, int profile)
    {
        CodecContext& slot = s_Contexts[footprint][profile];
        // Once a context exists, callers skip the setup mutex; the acquire pairs with the release
        // store below, so a non-null pointer implies a fully built context.
        if (slot.context.load(std::memory_order_acquire) != nullptr)
            return &slot;
        Mutex::AutoLock lock(s_SetupMutex);
        // Another thread may have built the context while this one waited. The mutex already gives
        // the ordering, so a relaxed load is enough.
        if (slot.context.load(std::memory_order_relaxed) != nullptr)
            return &slot;
        astcenc_config config;
        const unsigned size = unsigned(kFootprints[footprint]);
        astcenc_context* context = nullptr;
        // The context is allocated for one thread, which is why the decode call passes thread
        // index 0. On failure the slot stays null, so the next decode tries the setup again.
        if (astcenc_config_init(kProfiles[profile], size, size, 1, ASTCENC_PRE_FASTEST, ASTCENC_FLG_DECOMPRESS_ONLY, &config) != ASTCENC_SUCCESS ||
            astcenc_context_alloc(&config, 1, &context) != ASTCENC_SUCCESS)
        {
            AstcencErrorHook(__FILE__, __LINE__);
            return nullptr;
        }
        slot.context.store(context, std::memory_order_release);
        return &slot;
    }
}

namespace
{
    // The codec's float output marks error blocks with NaN; its 8-bit output and the format's
    // LDR definition give magenta, which every destination format can store.
    void ReplaceErrorTexels(float* texels, size_t floats)
    {
        // Steps by whole RGBA texels, so the count must be a multiple of 4; a NaN in one channel
        // replaces all four.
        for (size_t i = 0; i < floats; i += 4)
            if (std::isnan(texels[i]) || std::isnan(texels[i + 1]) || std::isnan(texels[i + 2]) || std::isnan(texels[i + 3]))
            {
                texels[i] = 1.0f;
                texels[i + 1] = 0.0f;
                texels[i + 2] = 1.0f;
                texels[i + 3] = 1.0f;
            }
    }
}

void AstcencErrorHook(const char* file, int line)
{
    printf_console("ASTCenc: Internal error: File=%s Line=%d\n", file, line);
}

bool DecompressASTC(const uint8_t* source, size_t sourceSize, int width, int height, int blockWidth, int blockHeight,
                    AstcDecodeMode mode, bool hdrAlpha, int dstWidth, int dstHeight, AstcRowSink sink, void* user)
{
    const int footprint = FootprintIndex(blockWidth, blockHeight);
    if (footprint < 0 || width <= 0 || height <= 0 || dstWidth <= 0 || dstHeight <= 0)
        return false;
    // Rounds up without adding to the width first, which could overflow: 20 texels in blocks of 6
    // give 3 + 1 = 4 blocks.
    const int blocksX = width / blockWidth + (width % blockWidth != 0);
    const int blocksY = height / blockHeight + (height % blockHeight != 0);
    const size_t rowBytes = size_t(blocksX) * 16;
    // A 20 x 20 image in 6 x 6 blocks needs 4 * 4 * 16 = 256 bytes, so 255 are refused.
    if (uint64_t(rowBytes) * uint64_t(blocksY) > sourceSize)
        return false;
    const int profile = mode == AstcDecodeMode::kLDR ? 0 : (hdrAlpha ? 2 : 1);
    CodecContext* codec = GetCodecContext(footprint, profile);
    if (codec == nullptr)
        return false;

    // One block row at a time, decoded as an image of the texels the destination keeps: the
    // codec clips the edge blocks to it.
    const int decodeWidth = int(std::min<int64_t>(dstWidth, int64_t(blocksX) * blockWidth));
    // Counts floats, not texels: a 20-texel row takes 80.
    const size_t texelsPerRow = size_t(decodeWidth) * 4;
    float* texels = static_cast<float*>(TRELM_MALLOC(kMemTempAlloc, texelsPerRow * size_t(blockHeight) * sizeof(float)));
    bool ok = true;
    // Held until the function returns, sink calls included, so a slow sink delays other decodes of
    // the same footprint and profile.
    Mutex::AutoLock lock(codec->decodeMutex);
    astcenc_context* context = codec->context.load(std::memory_order_acquire);
    const astcenc_swizzle swizzle = { ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A };
    for (int row = 0; row < blocksY && row * blockHeight < dstHeight && ok; ++row)
    {
        const int top = row * blockHeight;
        // The last block row may be partial: with 6-texel blocks and 20 destination rows, the
        // fourth starts at 18 and yields 2.
        const int rows = std::min(dstHeight - top, blockHeight);
        void* slices[1] = { texels };
        astcenc_image image = { unsigned(decodeWidth), unsigned(rows), 1, ASTCENC_TYPE_F32, slices };
        // The source steps by full block rows even when the destination is narrower; as each call
        // covers a single block row, the unused blocks are just its tail.
        if (astcenc_decompress_image(context, source + rowBytes * size_t(row), rowBytes, &image, &swizzle, 0) != ASTCENC_SUCCESS)
        {
            AstcencErrorHook(__FILE__, __LINE__);
            ok = false;
            break;
        }
        ReplaceErrorTexels(texels, texelsPerRow * size_t(rows));
        for (int y = 0; y < rows; ++y)
            sink(user, top + y, texels + texelsPerRow * size_t(y), decodeWidth);
    }
    TRELM_FREE(kMemTempAlloc, texels);
    return ok;
}
