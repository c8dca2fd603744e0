#include "Runtime/Utilities/Compression/Compression.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Utilities/Compression/Lz4Decompressor.h"
#include "Runtime/Utilities/Compression/LzmaDecompressor.h"

#define TRELM_LOG_SOURCE "Runtime/Utilities/Compression/Compression"

namespace
{
    // An LZ4 sequence's longest match adds 255 bytes per length byte; literals cost a byte each.
    constexpr uint64_t kLz4MaximumExpansion = 255;
    // The range coder narrows by at least 31/2048 per binary decision, so one input byte carries
    // at most 364 decisions; the cheapest output, the longest repeat of the last distance (273
    // bytes), takes 14 of them: about 7,100 bytes per input byte, rounded up with room to spare.
    constexpr uint64_t kLzmaMaximumExpansion = 8300;
}

IDecompressor* CreateDecompressor(int32_t compressionType, MemLabelId label)
{
    switch (compressionType)
    {
        case kCompressionNone:
            return nullptr;
        case kCompressionLz4:
        case kCompressionLz4HC:
            return TRELM_NEW(Lz4Decompressor, label)();
        case kCompressionLzma:
            return TRELM_NEW(LzmaDecompressor, label)();
        default:
            TRELM_ERROR_AT_LINE(51, 0, "Decompressing this format (%d) is not supported on this platform.", compressionType);
            return nullptr;
    }
}

uint64_t GetMaximumDecompressedSize(int32_t compressionType, uint64_t compressedSize)
{
    uint64_t expansion;
    switch (compressionType)
    {
        case kCompressionNone:
            return compressedSize;
        case kCompressionLz4:
        case kCompressionLz4HC:
            expansion = kLz4MaximumExpansion;
            break;
        case kCompressionLzma:
            expansion = kLzmaMaximumExpansion;
            break;
        default:
            return UINT64_MAX;
    }
    return compressedSize > UINT64_MAX / expansion ? UINT64_MAX : compressedSize * expansion;
}
