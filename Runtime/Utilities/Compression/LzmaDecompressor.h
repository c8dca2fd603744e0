#pragma once
// LZMA decoding (raw stream after a 5-byte properties header), one-shot and streaming.
// All decoder memory (probabilities, dictionary, stream contexts) is under label "File".

#include "Runtime/Utilities/Compression/IDecompressor.h"

class LzmaDecompressor : public IDecompressor
{
public:
    static constexpr size_t kPropertiesSize = 5;
    static constexpr uint32_t kMinimumDictionarySize = 4096;

    int32_t GetCompressionType() const override { return kCompressionLzma; }
    // A source shorter than the properties header is refused.
    bool DecompressMemory(const void* source, size_t* sourceSize, void* destination, size_t* destinationSize) override;
    // The dictionary is the properties' size, bounded by decodedSize (at least the decoder's
    // 4,096-byte minimum): no match of a stream that decodes to decodedSize reaches further.
    bool CreateStreamContext(void** context, uint64_t decodedSize) override;
    void DestroyStreamContext(void* context) override;
    // The first call must offer at least the 5 property bytes; they count as consumed. Stops
    // when the room is full, at the end mark, or when the input runs out. Output beyond the
    // context's decoded size is a decode error.
    bool DecompressStream(void* context, const void* source, size_t* sourceSize, void* destination, size_t* destinationSize, int finishMode) override;
};
