#pragma once
// System.IO.Stream, the readable and seekable byte source script code hands the engine, and
// MemoryStream, a read-only stream over a byte array. The base class offers nothing: it cannot
// read or seek, and reading, seeking or asking its length raises NotSupportedException. A
// subclass overrides what it offers.
#include "Platform/Tarnix/Array.h"

#include <cstdint>

namespace Tarnix
{
class Image;

enum class SeekOrigin : int32_t
{
    Begin = 0,
    Current = 1,
    End = 2,
};
TARNIX_ENUM(SeekOrigin)

class Stream : public Object
{
    TARNIX_CLASS(Stream, Object)

public:
    virtual bool GetCanRead() { return false; }
    virtual bool GetCanSeek() { return false; }
    virtual int64_t GetLength();
    // Up to `count` bytes into buffer[offset...]; the number read, 0 at the end.
    virtual int32_t Read(ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count);
    // The new position.
    virtual int64_t Seek(int64_t offset, SeekOrigin origin);

protected:
    // Raises what Read raises for a null buffer, a negative offset or count, or a range past
    // the buffer's end.
    static void CheckReadRange(ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count);
};

class MemoryStream : public Stream
{
    TARNIX_CLASS(MemoryStream, Stream)

public:
    // A stream over the whole array (not copied), at position 0; a null array raises
    // ArgumentNullException. Null when the collector is out of memory.
    static MemoryStream* New(ArrayOf<uint8_t>* buffer);
    void Ctor(ArrayOf<uint8_t>* buffer);

    bool GetCanRead() override { return true; }
    bool GetCanSeek() override { return true; }
    int64_t GetLength() override;
    int64_t GetPosition() const { return m_Position; }
    int32_t Read(ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count) override;
    // A position before the start raises IOException, one past 2^31 - 1
    // ArgumentOutOfRangeException, an unknown origin ArgumentException; past the end is allowed
    // (reads there give 0 bytes).
    int64_t Seek(int64_t offset, SeekOrigin origin) override;

    ArrayOf<uint8_t>* m_Buffer;
    int64_t m_Position;
};

void RegisterStreams(Image* corlib);
} // namespace Tarnix
