#pragma once
// TrelmEngine.Networking.MessageBuffer: the growable byte array with one cursor under every
// message (writes and reads share it), and FloatBits, which reinterprets raw words as floats.
// Every access of the array is bounds-checked and fails with IndexOutOfRangeException; bytes
// beyond the cursor that a longer former message left are not cleared. Main thread.
#include "Platform/Tarnix/Object.h"

#include <cstdint>
#include <string>

namespace Tarnix
{
class Image;
template<class T> class ArrayOf;
}

namespace TrelmEngine
{
namespace Networking
{
struct NetDecimal;

// A view of the first `count` bytes of an array from `offset`; no copy.
struct ByteSegment
{
    Tarnix::ArrayOf<uint8_t>* array;
    int32_t offset;
    int32_t count;
};

class MessageBuffer : public Tarnix::Object
{
    TARNIX_CLASS(MessageBuffer, Tarnix::Object)
public:
    static constexpr int32_t kInitialSize = 64;
    // Growth past this many bytes warns (and goes on).
    static constexpr int64_t kLargeSize = 134217728;

    // A fresh 64-byte array, cursor 0.
    void Ctor();
    // Wraps the array (shared, not copied), cursor 0. A null array raises NullReferenceException.
    void Ctor(Tarnix::ArrayOf<uint8_t>* bytes);
    static MessageBuffer* New();
    static MessageBuffer* New(Tarnix::ArrayOf<uint8_t>* bytes);

    uint32_t GetCursor() const { return m_Cursor; }
    // The backing array's length, not the bytes written.
    int32_t GetCapacity() const;
    Tarnix::ArrayOf<uint8_t>* GetBytes() { return m_Bytes; }
    // Reads stop here: the array's length, or less for a buffer bounded to a received size.
    uint32_t GetReadEnd() const;
    // Bytes a read may still take from the cursor on.
    uint32_t GetRemaining() const;
    // Bounds reads to the first `end` bytes (at most the array's length); writes are unaffected.
    void BoundReads(uint32_t end);

    uint8_t GetByte();
    // Copies `count` bytes from the cursor into `destination` and advances. Too few bytes left:
    // nothing copied; a destination shorter than count: the bytes that fit, then the failure;
    // the cursor stays in both cases.
    void GetBytes(Tarnix::ArrayOf<uint8_t>* destination, uint32_t count);
    // The read-past-end failure for a read of `count` bytes at the cursor.
    [[noreturn]] void RaiseReadPastEnd(uint32_t count);

    void PutByte(uint8_t value);
    void PutBytes2(uint8_t b0, uint8_t b1);
    void PutBytes4(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);
    void PutBytes8(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4, uint8_t b5, uint8_t b6, uint8_t b7);
    // count bytes of C++ memory at the cursor (the writer's encodings and its text scratch).
    void PutSpan(const uint8_t* data, uint16_t count);
    // The source's first count bytes at the cursor. A count past the source fails at the first
    // missing byte with the bytes before it stored and the cursor unmoved.
    void PutBytes(Tarnix::ArrayOf<uint8_t>* source, uint16_t count);
    // The source's first count bytes at absolute positions from targetOffset; the cursor moves
    // up to targetOffset + count when it was below. The room asked for wraps at 65,536.
    void PutBytesAt(Tarnix::ArrayOf<uint8_t>* source, uint16_t targetOffset, uint16_t count);
    // Makes cursor + count less than the array's length (growth by 1.5).
    void EnsureRoom(uint16_t count);
    // cursor - 4 into bytes 0 and 1, little-endian; the cursor stays.
    void StampPayloadLength();

    ByteSegment UsedSegment() { return {m_Bytes, 0, static_cast<int32_t>(m_Cursor)}; }
    void Rewind() { m_Cursor = 0; }
    // A null array raises NullReferenceException.
    void Reset(Tarnix::ArrayOf<uint8_t>* bytes);
    // "MessageBuffer length <capacity> cursor <cursor>".
    Tarnix::String* ToString() override;
    std::string Describe() const;

    Tarnix::ArrayOf<uint8_t>* m_Bytes;
    uint32_t m_Cursor;
    // -1 while reads may take the whole array; else one past the last readable byte.
    int32_t m_ReadEnd;

private:
    uint8_t* Reserve(uint32_t count);
    void Grow(uint64_t needed);
};

class FloatBits : public Tarnix::Object
{
    TARNIX_CLASS(FloatBits, Tarnix::Object)
public:
    static float ToFloat(uint32_t bits);
    static double ToDouble(uint64_t bits);
    static uint32_t FromFloat(float value);
    static uint64_t FromDouble(double value);
    // The decimal whose sixteen bytes the two words are, the first word giving the first eight.
    // Flags outside the sign and the scale raise ArgumentException.
    static NetDecimal ToDecimal(uint64_t first, uint64_t second);
};

void RegisterMessageBuffer(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
