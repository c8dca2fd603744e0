/*
 * Passes variable-length records from many writers to one reader through a power-of-two ring. A
 * writer claims space with Reserve, fills it through WritePayload or Commit, and Commit publishes
 * it; the reader asks PeekLength for the size and copies out with Read. m_Reserved ends the
 * claimed space, m_Committed ends what the reader may see, and m_Read ends what writers may reuse.
 * A record is a 4-byte length, then the payload padded to 4 bytes.
 */
#include "Runtime/Threads/MultiWriterSingleReaderAtomicCircularBuffer.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"

#include <cstring>

namespace
{
    // The positions wrap with a mask: other sizes are raised to the next power of two.
    uint32_t RingSize(uint32_t requested)
    {
        TRELM_ASSERT_MSG(requested >= 8 && (requested & (requested - 1)) == 0 && requested <= 0x40000000u, "MultiWriterSingleReaderAtomicCircularBuffer: the size must be a power of two from 8 to 2^30");
        // 100 becomes 128. Stopping at 2^30 keeps the shift from overflowing and lets position
        // plus record size fit in int32_t in Reserve.
        uint32_t size = 8;
        while (size < requested && size < 0x40000000u)
            size <<= 1;
        return size;
    }
}

MultiWriterSingleReaderAtomicCircularBuffer::MultiWriterSingleReaderAtomicCircularBuffer(uint32_t requestedSize)
    : m_Size(static_cast<int32_t>(RingSize(requestedSize)))
{
    const uint32_t size = static_cast<uint32_t>(m_Size);
    m_Start = static_cast<uint8_t*>(TRELM_MALLOC_ALIGNED(kMemThread, size, 16));
    m_End = m_Start + size;
}

MultiWriterSingleReaderAtomicCircularBuffer::~MultiWriterSingleReaderAtomicCircularBuffer()
{
    TRELM_FREE(kMemThread, m_Start);
}

// Returns null instead of waiting when the record does not fit. A reserved record must be
// committed, since later Commit calls wait for it.
void* MultiWriterSingleReaderAtomicCircularBuffer::Reserve(uint32_t payloadLength)
{
    const uint32_t recordSize = RecordSize(payloadLength);
    // Larger records would wrap more than once and slip past the room test below, overwriting
    // unread records; one of exactly the size would make the ring look empty.
    if (payloadLength > 0xFFFFFFF0u || recordSize >= static_cast<uint32_t>(m_Size))
        return nullptr;

    const int32_t mask = m_Size - 1;
    for (;;)
    {
        int32_t write = m_Reserved.load(std::memory_order_acquire);
        const int32_t read = m_Read.load(std::memory_order_acquire);
        if (read - write == 1 || (read == 0 && write == mask))
            return nullptr;
        const int32_t end = write + static_cast<int32_t>(recordSize);
        // A record may not end exactly at the read position, because equal positions mean empty.
        // With size 64, read 16 and write 48, a 32-byte record ends at 80, wraps to 16 and is
        // refused; 28 bytes wrap to 12 and fit.
        const bool noRoom = write < read ? end >= read : ((end & mask) >= read && end != (end & mask));
        if (noRoom)
            return nullptr;
        if (m_Reserved.compare_exchange_weak(write, end & mask, std::memory_order_seq_cst))
        {
            uint8_t* record = m_Start + write;
            // Positions are multiples of 4, so the length never straddles the end; only the
            // payload can wrap.
            memcpy(record, &payloadLength, sizeof(payloadLength));
            return record;
        }
    }
}

void MultiWriterSingleReaderAtomicCircularBuffer::WritePayload(void* record, const void* source, uint32_t offset, uint32_t length)
{
    const uint8_t* from = static_cast<const uint8_t*>(source);
    uint8_t* destination = static_cast<uint8_t*>(record) + 4 + offset;
    // In a ring of 64, 10 bytes for a record at 56 begin at 60: 4 go before the end and 6 at the
    // start.
    if (destination < m_End)
    {
        const size_t beforeEnd = static_cast<size_t>(m_End - destination);
        const size_t first = length < beforeEnd ? length : beforeEnd;
        memcpy(destination, from, first);
        memcpy(m_Start, from + first, length - first);
    }
    else
    {
        memcpy(m_Start + (destination - m_End), from, length);
    }
}

void MultiWriterSingleReaderAtomicCircularBuffer::Commit(void* record, const void* source, uint32_t offset, uint32_t length)
{
    // A null source publishes what WritePayload already stored.
    if (source != nullptr && length > 0)
        WritePayload(record, source, offset, length);

    uint32_t payloadLength;
    memcpy(&payloadLength, record, sizeof(payloadLength));
    const int32_t recordSize = static_cast<int32_t>(RecordSize(payloadLength));
    const int32_t mask = m_Size - 1;
    for (;;)
    {
        int32_t committed = m_Committed.load(std::memory_order_acquire);
        // Publish in reservation order: wait until every earlier record is committed.
        if (record == m_Start + committed)
        {
            // The release half makes the payload visible to the reader, which loads m_Committed
            // with acquire before it copies.
            if (m_Committed.compare_exchange_strong(committed, (committed + recordSize) & mask, std::memory_order_acq_rel))
                return;
            continue;
        }
        Thread::Sleep(0.000001);
    }
}

// 0 also stands for a committed record with an empty payload; Read tells the two apart by
// returning true for it.
uint32_t MultiWriterSingleReaderAtomicCircularBuffer::PeekLength() const
{
    const int32_t read = m_Read.load(std::memory_order_relaxed);
    if (read == m_Committed.load(std::memory_order_acquire))
        return 0;
    uint32_t payloadLength;
    memcpy(&payloadLength, m_Start + read, sizeof(payloadLength));
    return payloadLength;
}

bool MultiWriterSingleReaderAtomicCircularBuffer::Read(void* destination)
{
    const int32_t read = m_Read.load(std::memory_order_relaxed);
    if (read == m_Committed.load(std::memory_order_acquire))
        return false;

    uint32_t payloadLength;
    memcpy(&payloadLength, m_Start + read, sizeof(payloadLength));
    // Only the payload: the padding is not the caller's and its buffer need not hold it.
    uint8_t* to = static_cast<uint8_t*>(destination);
    const uint8_t* payload = m_Start + read + 4;
    if (payload >= m_End)
        payload = m_Start + (payload - m_End);
    const size_t beforeEnd = static_cast<size_t>(m_End - payload);
    const size_t first = payloadLength < beforeEnd ? payloadLength : beforeEnd;
    memcpy(to, payload, first);
    memcpy(to + first, m_Start, payloadLength - first);

    // A 5-byte payload takes 8 padded bytes plus 4 for the length, so the position moves by 12. It
    // is stored only after the copy, because from then on writers may overwrite the record.
    const int32_t padded = static_cast<int32_t>((payloadLength + 3) & ~3u);
    m_Read.store((read + padded + 4) & (m_Size - 1), std::memory_order_release);
    return true;
}
