#pragma once
// LZ4 block decoding (plain and high-compression data use the same decoder). One-shot only.

#include "Runtime/Utilities/Compression/IDecompressor.h"

class Lz4Decompressor : public IDecompressor
{
public:
    int32_t GetCompressionType() const override { return kCompressionLz4; }
    // Sizes above 2,147,483,646 are refused untouched; true only when some bytes came out.
    // The source size is left as given; on failure *destinationSize becomes 0.
    bool DecompressMemory(const void* source, size_t* sourceSize, void* destination, size_t* destinationSize) override;
    bool CreateStreamContext(void**, uint64_t) override { return false; }
    void DestroyStreamContext(void*) override {}
    bool DecompressStream(void*, const void*, size_t*, void*, size_t*, int) override { return false; }
};
