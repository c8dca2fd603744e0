#pragma once
// A byte ring of variable-length records for many writers and exactly one reader.
// A record is a uint32 payload length followed by the payload, padded to a multiple of 4; it may
// wrap around the buffer's end. Writers reserve by compare-and-swap, fill the payload, and commit;
// records become readable strictly in reservation order (a writer that reserved later waits, 1 µs
// per try, until every earlier one committed). The reader never blocks.

#include <atomic>
#include <cstdint>

class MultiWriterSingleReaderAtomicCircularBuffer
{
public:
    // size: bytes, a power of two from 8 to 2^30 (other sizes are reported and rounded up);
    // the buffer is taken from label "Thread".
    explicit MultiWriterSingleReaderAtomicCircularBuffer(uint32_t size);
    ~MultiWriterSingleReaderAtomicCircularBuffer();
    MultiWriterSingleReaderAtomicCircularBuffer(const MultiWriterSingleReaderAtomicCircularBuffer&) = delete;
    MultiWriterSingleReaderAtomicCircularBuffer& operator=(const MultiWriterSingleReaderAtomicCircularBuffer&) = delete;

    // Writers, any thread. The record's header, or null when there is no room now. A record that
    // can never fit (4 + payload, padded, at least the buffer's size) is always refused.
    void* Reserve(uint32_t payloadLength);
    // Copies length bytes to the record's payload at offset, wrapping at the buffer's end.
    void WritePayload(void* record, const void* source, uint32_t offset, uint32_t length);
    // Copies like WritePayload when source is set and length > 0, then publishes the record.
    void Commit(void* record, const void* source, uint32_t offset, uint32_t length);

    // Reader only. Payload length of the next committed record, 0 when none.
    uint32_t PeekLength() const;
    // Copies the next committed record's payload (PeekLength bytes) and frees its room; false
    // when there is none.
    bool Read(void* destination);

    uint32_t GetSize() const { return m_Size; }

private:
    static uint32_t RecordSize(uint32_t payloadLength) { return (payloadLength + 7) & ~3u; }

    uint8_t* m_Start;
    uint8_t* m_End;
    int32_t m_Size;
    std::atomic<int32_t> m_Read{0};
    std::atomic<int32_t> m_Committed{0};
    std::atomic<int32_t> m_Reserved{0};
};
