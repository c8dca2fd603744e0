#include "Runtime/Utilities/Compression/Compression.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Compression/Lz4Decompressor.h"
#include "Runtime/Utilities/Compression/LzmaDecompressor.h"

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
            DebugStringToFileFormat("Runtime/Utilities/Compression/Compression", 51, LogMode::kError, 0,
                "Decompressing this format (%d) is not supported on this platform.", compressionType);
            return nullptr;
    }
}
