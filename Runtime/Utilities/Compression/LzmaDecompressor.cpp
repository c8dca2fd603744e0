/*
 * Decodes LZMA data with the LZMA SDK, either a whole block in one call or a stream fed in pieces.
 * A stream's state lives in a heap context that CreateStreamContext makes or resets,
 * DecompressStream advances and DestroyStreamContext frees. The dictionary and probabilities are
 * allocated only when the first stream call brings the property bytes, with the dictionary cut to
 * the decoded size given at creation. Each call also checks its output against that size.
 */
#include "Runtime/Utilities/Compression/LzmaDecompressor.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <lzma/LzmaDec.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
    const char* const kLzmaDecompressorTag = "Runtime/Utilities/Compression/LzmaDecompressor";

    // The decoder's requests may be large (the dictionary size comes from the data): a request
    // that cannot be met fails the decode instead of reporting out of memory.
    void* AllocateForDecoder(void*, size_t size)
    {
        return AllocateLabelled(size, 16, kMemFile, kAllocateOptionMayFail, kLzmaDecompressorTag, 11);
    }

    void FreeForDecoder(void*, void* address)
    {
        FreeLabelled(address, kMemFile);
    }

    // Neither callback uses its first argument, so this one table serves one-shot decodes and all
    // stream contexts.
    ISzAlloc s_DecoderAllocator = { AllocateForDecoder, FreeForDecoder };

    struct LzmaStreamContext
    {
        CLzmaDec state;
        // Doubles as the ownership flag: it is set once state holds buffers from LzmaDec_Allocate
        // and decides whether LzmaDec_Free runs.
        bool propertiesRead;
        uint64_t decodedSize;
        // Never exceeds decodedSize, because DecompressStream refuses excess output before adding
        // it; the subtraction there relies on this.
        uint64_t produced;
    };

    void ResetContext(LzmaStreamContext& context, uint64_t decodedSize)
    {
        // Clears the buffer pointers without freeing them, so a context that owns buffers must
        // release them first.
        LzmaDec_Construct(&context.state);
        context.propertiesRead = false;
        context.decodedSize = decodedSize;
        context.produced = 0;
    }

    // The stored properties with their dictionary size lowered to what the stream can use: a
    // stream of decodedSize bytes never refers further back than that.
    void BoundDictionary(const Byte* stored, uint64_t decodedSize, Byte* bounded)
    {
        memcpy(bounded, stored, LzmaDecompressor::kPropertiesSize);
        const uint32_t named = uint32_t(stored[1]) | uint32_t(stored[2]) << 8 | uint32_t(stored[3]) << 16 | uint32_t(stored[4]) << 24;
        // Compared in 64 bits, so a decodedSize above 4 GiB is not truncated. With 1 GiB named,
        // 65,536 decoded bytes give 65,536, while 10 give 10, raised to 4,096 below.
        uint32_t size = uint32_t(std::min<uint64_t>(named, decodedSize));
        size = std::max<uint32_t>(size, LzmaDecompressor::kMinimumDictionarySize);
        for (int i = 0; i < 4; ++i)
            bounded[1 + i] = Byte(size >> (8 * i));
    }
}

bool LzmaDecompressor::DecompressMemory(const void* source, size_t* sourceSize, void* destination, size_t* destinationSize)
{
    // Also keeps the unsigned subtraction below from wrapping.
    if (*sourceSize < kPropertiesSize)
        return false;
    const Byte* bytes = static_cast<const Byte*>(source);
    SizeT consumed = *sourceSize - kPropertiesSize;
    SizeT produced = *destinationSize;
    ELzmaStatus status;
    // The destination itself serves as the dictionary, so no dictionary bound is needed here.
    const SRes result = LzmaDecode(static_cast<Byte*>(destination), &produced, bytes + kPropertiesSize, &consumed,
        bytes, kPropertiesSize, LZMA_FINISH_ANY, &status, &s_DecoderAllocator);
    if (result != SZ_OK)
        return false;
    *sourceSize = consumed + kPropertiesSize;
    *destinationSize = produced;
    return true;
}

bool LzmaDecompressor::CreateStreamContext(void** context, uint64_t decodedSize)
{
    LzmaStreamContext* stream = static_cast<LzmaStreamContext*>(*context);
    if (stream == nullptr)
    {
        stream = static_cast<LzmaStreamContext*>(AllocateLabelled(sizeof(LzmaStreamContext), 16, kMemFile, kAllocateOptionNone, kLzmaDecompressorTag, 50));
        if (stream == nullptr)
            return false;
        // Leaves the fields unset; ResetContext below fills in those that later calls read.
        new (stream) LzmaStreamContext;
    }
    else if (stream->propertiesRead)
    {
        LzmaDec_Free(&stream->state, &s_DecoderAllocator);
    }
    ResetContext(*stream, decodedSize);
    *context = stream;
    return true;
}

void LzmaDecompressor::DestroyStreamContext(void* context)
{
    LzmaStreamContext* stream = static_cast<LzmaStreamContext*>(context);
    if (stream == nullptr)
        return;
    if (stream->propertiesRead)
        LzmaDec_Free(&stream->state, &s_DecoderAllocator);
    FreeLabelled(stream, kMemFile);
}

bool LzmaDecompressor::DecompressStream(void* context, const void* source, size_t* sourceSize, void* destination, size_t* destinationSize, int finishMode)
{
    LzmaStreamContext* stream = static_cast<LzmaStreamContext*>(context);
    if (stream == nullptr)
        return false;
    const Byte* bytes = static_cast<const Byte*>(source);
    size_t consumed = 0;
    if (!stream->propertiesRead)
    {
        if (*sourceSize < kPropertiesSize)
            return false;
        Byte properties[kPropertiesSize];
        BoundDictionary(bytes, stream->decodedSize, properties);
        // On failure propertiesRead stays false, so destroying the context does not try to free
        // decoder buffers.
        if (LzmaDec_Allocate(&stream->state, properties, kPropertiesSize, &s_DecoderAllocator) != SZ_OK)
            return false;
        LzmaDec_Init(&stream->state);
        stream->propertiesRead = true;
        consumed = kPropertiesSize;
    }

    const ELzmaFinishMode mode = finishMode == 0 ? LZMA_FINISH_ANY : LZMA_FINISH_END;
    size_t produced = 0;
    // With no room the loop is skipped, and a first call then takes just the property bytes.
    while (produced < *destinationSize)
    {
        // One byte more than the stream may still give: a decoder that fills it has run past
        // the decoded size.
        const uint64_t left = stream->decodedSize - stream->produced;
        const size_t room = *destinationSize - produced;
        // With decodedSize 12,000, 11,000 produced and room for 1000, all 1000 are asked for. On
        // the next call left is 0 and one byte is asked for, which only an overlong stream
        // delivers. The extra byte always fits, since this branch needs room > left.
        SizeT outLength = room <= left ? room : SizeT(left) + 1;
        SizeT inLength = *sourceSize - consumed;
        ELzmaStatus status;
        if (LzmaDec_DecodeToBuf(&stream->state, static_cast<Byte*>(destination) + produced, &outLength, bytes + consumed, &inLength, mode, &status) != SZ_OK)
            return false;
        if (outLength > left)
            return false;
        consumed += inLength;
        produced += outLength;
        stream->produced += outLength;
        // Later input can resume after NEEDS_MORE_INPUT, because the decoder keeps its position in
        // state.
        if (status == LZMA_STATUS_FINISHED_WITH_MARK || status == LZMA_STATUS_NEEDS_MORE_INPUT)
            break;
        // Input that ends where the stream may end (no mark) makes no further progress.
        if (inLength == 0 && outLength == 0)
            break;
    }
    *sourceSize = consumed;
    *destinationSize = produced;
    return true;
}
