#pragma once
// LZMA decoding (raw stream after a 5-byte properties header), one-shot and streaming.
// All decoder memory (probabilities, dictionary, stream contexts) is under label "File".

#include "Runtime/Utilities/Compression/IDecompressor.h"

class LzmaDecompressor : public IDecompressor
{
public:
    static constexpr size_t kPropertiesSize = 5;

    int32_t GetCompressionType() const override { return kCompressionLzma; }
    // A source shorter than the properties header is refused.
    bool DecompressMemory(const void* source, size_t* sourceSize, void* destination, size_t* destinationSize) override;
    bool CreateStreamContext(void** context) override;
    void DestroyStreamContext(void* context) override;
    // The first call must offer at least the 5 property bytes; they count as consumed. Stops
    // when the room is full, at the end mark, or when the input runs out.
    bool DecompressStream(void* context, const void* source, size_t* sourceSize, void* destination, size_t* destinationSize, int finishMode) override;
};
