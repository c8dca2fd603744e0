#pragma once
// IDecompressor: one front end over the engine's decompression libraries, chosen by the
// compression-type number stored in archive and shader data (CreateDecompressor in
// Compression.h). Decompressor objects hold no state and may be shared between threads; a
// stream context belongs to one caller at a time. Data errors give false and log nothing.

#include <cstddef>
#include <cstdint>

enum CompressionType : int32_t
{
    kCompressionNone = 0,
    kCompressionLzma = 1,
    kCompressionLz4 = 2,
    kCompressionLz4HC = 3
};

class IDecompressor
{
public:
    virtual ~IDecompressor() {}

    // kCompressionLz4 (also for objects made for kCompressionLz4HC) or kCompressionLzma.
    virtual int32_t GetCompressionType() const = 0;

    // The whole block in one call. On success *sourceSize is the bytes consumed and
    // *destinationSize (in: capacity) the bytes produced.
    virtual bool DecompressMemory(const void* source, size_t* sourceSize, void* destination, size_t* destinationSize) = 0;

    // *context null: makes a new context; else resets the given one. decodedSize: the bytes the
    // whole stream decodes to, already bounded by the caller; it bounds the decoder's memory and
    // a stream that decodes past it fails. False: no streaming.
    virtual bool CreateStreamContext(void** context, uint64_t decodedSize) = 0;
    // Null is ignored.
    virtual void DestroyStreamContext(void* context) = 0;
    // Decodes the next piece of a stream. In: the bytes offered and the room; out: the bytes
    // consumed and produced. finishMode 0 stops anywhere, 1 requires the stream to end within
    // the room. After a false result the context must be destroyed or re-created.
    virtual bool DecompressStream(void* context, const void* source, size_t* sourceSize, void* destination, size_t* destinationSize, int finishMode) = 0;
};
