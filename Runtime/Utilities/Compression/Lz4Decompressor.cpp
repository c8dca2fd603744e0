#include "Runtime/Utilities/Compression/Lz4Decompressor.h"

#include <lz4.h>

namespace
{
    // The decoder counts in int.
    constexpr size_t kMaximumSize = 2147483646;
}

bool Lz4Decompressor::DecompressMemory(const void* source, size_t* sourceSize, void* destination, size_t* destinationSize)
{
    if (*sourceSize > kMaximumSize || *destinationSize > kMaximumSize)
        return false;
    const int produced = LZ4_decompress_safe(static_cast<const char*>(source), static_cast<char*>(destination), int(*sourceSize), int(*destinationSize));
    // A negative result is the decoder's error code; it has no place in an unsigned size.
    *destinationSize = produced > 0 ? size_t(produced) : 0;
    return produced > 0;
}
