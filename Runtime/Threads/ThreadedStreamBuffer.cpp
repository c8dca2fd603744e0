/*
 * Carries bytes from a writer to a reader and holds the slow paths behind the inline Reserve and
 * Obtain. Each side works on private offsets and a cached end, and touches the other side's
 * published position only when a request passes that end. The overflow handlers then start a new
 * lap if needed, refresh the end and, in threaded mode, spin and finally sleep. Data becomes
 * visible to the reader, and space to the writer, only when a position is published. Create and
 * Grow change both sides without synchronisation, so they must not run while the other thread uses
 * the buffer.
 */
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Threads/CpuPause.h"
#include "Runtime/Threads/Semaphore.h"

#include <algorithm>

// The shared words use sequentially consistent stores and loads: a side raises its flag and then
// re-reads the other's position, while the other publishes its position and then clears the
// flag. Only a total order on those four accesses keeps a wake-up from being lost.

#define TRELM_LOG_SOURCE "Runtime/Threads/ThreadedStreamBuffer"

namespace
{
    const char* const kSourceTag = "Runtime/Threads/ThreadedStreamBuffer";
    constexpr int kSpinsBeforeSleep = 10000;
    constexpr uint32_t kMinimumGrowSize = 4096;

    // A distance can be negative: a reader that has moved on to the lap at 1024 while the writer
    // is still at 1000 gets -24, which becomes 0 readable bytes. One beyond the buffer is cut to
    // its size.
    uint32_t ClampDistance(int64_t distance, uint32_t size)
    {
        return uint32_t(std::clamp<int64_t>(distance, 0, size));
    }
}

ThreadedStreamBuffer::ThreadedStreamBuffer(MemLabelId label)
    : m_Mode(kModeReadOnly)
    , m_MaxNonStallingSize(0)
    , m_OwnedBuffer(nullptr)
    , m_Label(label)
    , m_WriterSemaphore(nullptr)
    , m_ReaderSemaphore(nullptr)
    , m_ReaderSpinHook(nullptr)
{
}

ThreadedStreamBuffer::ThreadedStreamBuffer(Mode mode, uint32_t size, MemLabelId label)
    : ThreadedStreamBuffer(label)
{
    Create(mode, size);
}

ThreadedStreamBuffer::ThreadedStreamBuffer(const void* data, uint32_t size)
    : ThreadedStreamBuffer(kMemDefault)
{
    // The const_cast only lets a view share the reader state of owned buffers; the reader
    // functions never write through it.
    m_Reader.buffer = static_cast<char*>(const_cast<void*>(data));
    // The whole block counts as already written, so Obtain can serve it without asking for a
    // writer.
    m_Reader.end = size;
    m_Reader.size = size;
    m_WriterShared.position.store(size, std::memory_order_relaxed);
    m_MaxNonStallingSize = 2147483647;
}

ThreadedStreamBuffer::~ThreadedStreamBuffer()
{
    if (m_OwnedBuffer != nullptr)
        FreeLabelled(m_OwnedBuffer, m_Label);
    // Neither side may still be waiting at this point: the semaphores go without any hand-shake.
    TRELM_DELETE(m_WriterSemaphore, kMemThread);
    TRELM_DELETE(m_ReaderSemaphore, kMemThread);
}

// Relaxed stores are enough because no other thread may use the buffer during a reset. Replacing
// the side states also drops their buffer pointers, which Create sets again when its size is not
// 0.
void ThreadedStreamBuffer::Reset()
{
    m_ReaderShared.position.store(0, std::memory_order_relaxed);
    m_ReaderShared.otherWaiting.store(0, std::memory_order_relaxed);
    m_WriterShared.position.store(0, std::memory_order_relaxed);
    m_WriterShared.otherWaiting.store(0, std::memory_order_relaxed);
    m_Reader = SideState();
    m_Writer = SideState();
}

void ThreadedStreamBuffer::Create(Mode mode, uint32_t size)
{
    m_Mode = mode;
    Reset();
    // With size 0 both sides stay without a buffer; in growable mode the first write then
    // allocates one through Grow.
    if (size != 0)
    {
        m_OwnedBuffer = static_cast<char*>(ReallocateLabelled(m_OwnedBuffer, size, 64, m_Label, kAllocateOptionNone, kSourceTag, 205));
        m_Reader.buffer = m_Writer.buffer = m_OwnedBuffer;
        m_Reader.size = m_Writer.size = size;
        // All of the buffer is writable, while the reader's end stays 0 because nothing has been
        // written.
        m_Writer.end = size;
    }
    if (mode == kModeThreaded)
    {
        // Semaphores from an earlier Create are kept and used again.
        if (m_WriterSemaphore == nullptr)
            m_WriterSemaphore = TRELM_NEW(Semaphore, kMemThread)();
        if (m_ReaderSemaphore == nullptr)
            m_ReaderSemaphore = TRELM_NEW(Semaphore, kMemThread)();
        m_MaxNonStallingSize = int32_t(size / 2);
    }
    else
    {
        m_MaxNonStallingSize = 2147483647;
    }
}

// Keeps the buffer at its grown size, so the next recording allocates only if it gets longer. The
// reader's own offset is not touched.
void ThreadedStreamBuffer::ResetWriter()
{
    m_Writer.position = 0;
    m_WriterShared.position.store(0, std::memory_order_seq_cst);
}

// ---------------------------------------------------------------------------------------------
// Writer

void ThreadedStreamBuffer::SendWriteSignal()
{
    // The exchange lets just one side claim a raised flag. If the writer gets the 1, it owes one
    // signal; if the reader takes its flag back first, the writer reads 0 and leaves the semaphore
    // alone, so no surplus signal builds up.
    if (m_WriterShared.otherWaiting.exchange(0, std::memory_order_seq_cst) != 0)
        m_ReaderSemaphore->Signal();
}

// With a ring of 1024, a writer in the lap at 1024 and a reader at 300, the end is 1024 + (300 -
// 1024) = 300: offsets from 300 on still hold unread data. The signed 32-bit difference stays
// right when positions wrap, provided that they are less than 2^31 apart.
void ThreadedStreamBuffer::UpdateWritableEnd(uint32_t readerPosition)
{
    // The ring holds one buffer of data ahead of the reader. Both blocks have the same size.
    m_Writer.end = ClampDistance(int64_t(m_Writer.size) + int32_t(readerPosition - m_Writer.bufferOffset), m_Writer.size);
}

// Takes the largest of twice the size, the need and 4096: from 4096 bytes, a need of 5000 gives
// 8192 and one of 20000 gives 20000. The block may move, so pointers from earlier Reserve calls
// are no longer valid.
void ThreadedStreamBuffer::Grow(uint32_t needed)
{
    // Computed in 64 bits, since doubling a size of 2^31 or more would wrap in 32.
    const uint64_t doubled = 2 * uint64_t(m_Writer.size);
    const uint32_t newSize = uint32_t(std::min<uint64_t>(std::max<uint64_t>(doubled, needed > kMinimumGrowSize ? needed : kMinimumGrowSize), UINT32_MAX));
    m_OwnedBuffer = static_cast<char*>(ReallocateLabelled(m_OwnedBuffer, newSize, 64, m_Label, kAllocateOptionNone, kSourceTag, 205));
    m_Reader.buffer = m_Writer.buffer = m_OwnedBuffer;
    m_Reader.size = m_Writer.size = newSize;
    m_Writer.end = newSize;
}

ThreadedStreamBuffer::Range ThreadedStreamBuffer::HandleWriteOverflow(Range range)
{
    if (m_Mode != kModeThreaded)
    {
        // A plain buffer has no reader to wait for: it grows rather than being written past
        // its end; only a recording buffer is meant to.
        TRELM_ASSERT_MSG(m_Mode == kModeGrowable, "ThreadedStreamBuffer: write past the end of a plain buffer");
        Grow(range.end);
        return range;
    }
    // With a ring of 1024, 100 bytes at offset 1000 become [0, 100) of the next lap. The reader
    // makes the same decision from its own request, so it has to ask for blocks of the same sizes
    // in the same order, or the two sides wrap at different places.
    if (range.end > m_Writer.size)
    {
        range.end -= range.start;
        range.start = 0;
        m_Writer.position = 0;
        m_Writer.bufferOffset += m_Writer.size;
    }
    // Writers split blocks larger than the ring; one that does not would wait for ever, which
    // is worse than ending here with the sizes.
    if (range.end > m_Writer.size)
        TRELM_FATAL("ThreadedStreamBuffer: a block of %u bytes is larger than the ring of %u bytes", unsigned(range.end), unsigned(m_Writer.size));

    uint32_t readerPosition = m_ReaderShared.position.load(std::memory_order_seq_cst);
    UpdateWritableEnd(readerPosition);
    if (range.end > m_Writer.end)
    {
        // What was written before the wait reaches the reader first: a writer that waits on a
        // reader starved of unpublished bytes would wait for ever.
        const uint32_t reserved = m_Writer.position;
        // range.start can lie past the position when a chunk is aligned. Since this publishes all
        // earlier reservations, their bytes must be filled in before the next Reserve.
        m_Writer.position = range.start;
        Submit();
        m_Writer.position = reserved;
    }
    for (int spin = 0; spin < kSpinsBeforeSleep && range.end > m_Writer.end; ++spin)
    {
        readerPosition = m_ReaderShared.position.load(std::memory_order_seq_cst);
        UpdateWritableEnd(readerPosition);
    }
    while (range.end > m_Writer.end)
    {
        // The flag goes up before the position is read again: a reader that publishes after that
        // read finds the flag and signals.
        m_ReaderShared.otherWaiting.store(1, std::memory_order_seq_cst);
        const uint32_t current = m_ReaderShared.position.load(std::memory_order_seq_cst);
        // If the reader has moved and the flag can be taken back, no signal is due and the loop
        // tries again. If the exchange gives 0, the reader has already claimed the flag, so the
        // writer goes on to the semaphore and uses up that signal.
        if (current != readerPosition && m_ReaderShared.otherWaiting.exchange(0, std::memory_order_seq_cst) != 0)
        {
            readerPosition = current;
            UpdateWritableEnd(readerPosition);
            continue;
        }
        // Never both asleep: a reader that waits is woken before the writer sleeps.
        if (m_WriterShared.otherWaiting.exchange(0, std::memory_order_seq_cst) != 0)
            m_ReaderSemaphore->Signal();
        if (m_Writer.waitNotification != nullptr)
            m_Writer.waitNotification(1);
        m_WriterSemaphore->WaitForSignal();
        if (m_Writer.waitNotification != nullptr)
            m_Writer.waitNotification(0);
        // A wake-up promises only that something changed; the space freed may still be too small,
        // and then the loop waits again.
        readerPosition = m_ReaderShared.position.load(std::memory_order_seq_cst);
        UpdateWritableEnd(readerPosition);
    }
    return range;
}

// Position 20, length 10 and alignment 16 give [32, 48); with alignment 4 they give [20, 32). The
// minimum of 4 also keeps RoundUp from dividing by zero. Writer and reader both use this function,
// which keeps their chunk offsets equal.
ThreadedStreamBuffer::Range ThreadedStreamBuffer::ChunkRange(uint32_t position, uint32_t length, uint32_t alignment) const
{
    const uint32_t padded = RoundUp(length, std::max<uint32_t>(alignment, 4));
    const uint32_t start = alignment > 4 ? RoundUp(position, alignment) : position;
    return Range{ start, start + padded };
}

void ThreadedStreamBuffer::WriteStreamingData(const void* data, uint32_t size, bool forceSignal, uint32_t alignment, uint32_t chunkSize)
{
    TRELM_ASSERT_MSG(chunkSize > 0, "ThreadedStreamBuffer: streaming needs a chunk size");
    // A step of 0 would never end the loop, so the data goes as one chunk.
    if (chunkSize == 0)
        chunkSize = size > 0 ? size : 1;
    Write<uint32_t>(size);
    const char* source = static_cast<const char*>(data);
    for (uint32_t written = 0; written < size; written += chunkSize, source += chunkSize)
    {
        const uint32_t length = std::min(chunkSize, size - written);
        Range range = ChunkRange(m_Writer.position, length, alignment);
        if (range.end > m_Writer.end)
            range = HandleWriteOverflow(range);
        // Moving the private position before the copy is harmless, because the reader sees nothing
        // of the chunk until Submit.
        m_Writer.position = range.end;
        memcpy(m_Writer.buffer + range.start, source, length);
        Submit();
        // Leaves before written can wrap: with size 4000000000 and chunks of 3000000000, the next
        // step would give 1705032704, which is below size and would start another round.
        if (size - written <= chunkSize)
            break;
    }
    // With size 0 the loop does not run, and this is what publishes the size header.
    PublishWriterPosition();
    if (forceSignal || m_WriterShared.otherWaiting.load(std::memory_order_seq_cst) != 0)
        SendWriteSignal();
}

// ---------------------------------------------------------------------------------------------
// Reader

void ThreadedStreamBuffer::SendReadSignal()
{
    // Release calls this without testing the flag. In the modes without semaphores the flag is
    // never raised, so the null pointer is not reached.
    if (m_ReaderShared.otherWaiting.exchange(0, std::memory_order_seq_cst) != 0)
        m_WriterSemaphore->Signal();
}

// For a reader in the lap at 1024 and a writer at 1324, the end is 300. If the reader is still in
// the lap at 0, the distance of 1324 is cut to 1024 and the rest of its lap is readable.
void ThreadedStreamBuffer::UpdateReadableEnd(uint32_t writerPosition)
{
    m_Reader.end = ClampDistance(int32_t(writerPosition - m_Reader.bufferOffset), m_Reader.size);
}

ThreadedStreamBuffer::Range ThreadedStreamBuffer::HandleReadOverflow(Range range)
{
    // Moves to the next lap by the writer's rule, even if the writer has not got there yet; the
    // end is then 0 until it does.
    if (range.end > m_Reader.size)
    {
        range.end -= range.start;
        range.start = 0;
        m_Reader.position = 0;
        m_Reader.bufferOffset += m_Reader.size;
    }
    uint32_t writerPosition = m_WriterShared.position.load(std::memory_order_seq_cst);
    UpdateReadableEnd(writerPosition);
    if (range.end <= m_Reader.end)
        return range;
    if (m_Mode != kModeThreaded)
    {
        // No writer runs beside a plain buffer or a view: the data will never be there.
        TRELM_ASSERT_MSG(false, "ThreadedStreamBuffer: read past the end of the data");
        return range;
    }
    // The end never exceeds the ring size, so the wait for a larger block could not finish.
    if (range.end - range.start > m_Reader.size)
        TRELM_FATAL("ThreadedStreamBuffer: a block of %u bytes is larger than the ring of %u bytes", unsigned(range.end - range.start), unsigned(m_Reader.size));

    int spins = 0;
    while (range.end > m_Reader.end)
    {
        if (ReaderSpinHook* hook = m_ReaderSpinHook.load(std::memory_order_acquire))
            hook(this);
        if (m_Reader.idleCallback != nullptr)
        {
            // As long as the callback reports work, the count restarts and the reader does not go
            // to sleep.
            if (m_Reader.idleCallback())
            {
                spins = 0;
                writerPosition = m_WriterShared.position.load(std::memory_order_seq_cst);
                UpdateReadableEnd(writerPosition);
                continue;
            }
            CpuPause();
        }
        if (spins < kSpinsBeforeSleep)
        {
            ++spins;
            writerPosition = m_WriterShared.position.load(std::memory_order_seq_cst);
            UpdateReadableEnd(writerPosition);
            continue;
        }

        // The same hand-shake as in HandleWriteOverflow with the roles swapped: raise the flag,
        // read the position again, then withdraw the flag or sleep.
        m_WriterShared.otherWaiting.store(1, std::memory_order_seq_cst);
        const uint32_t current = m_WriterShared.position.load(std::memory_order_seq_cst);
        if (current != writerPosition && m_WriterShared.otherWaiting.exchange(0, std::memory_order_seq_cst) != 0)
        {
            writerPosition = current;
            UpdateReadableEnd(writerPosition);
            continue;
        }
        // Wakes the writer without releasing anything: bytes obtained since the last published
        // position stay reserved for the reader.
        if (m_ReaderShared.otherWaiting.exchange(0, std::memory_order_seq_cst) != 0)
            m_WriterSemaphore->Signal();
        if (m_Reader.waitNotification != nullptr)
            m_Reader.waitNotification(1);
        if (ReaderSpinHook* hook = m_ReaderSpinHook.load(std::memory_order_acquire))
            hook(this);
        m_ReaderSemaphore->WaitForSignal();
        if (ReaderSpinHook* hook = m_ReaderSpinHook.load(std::memory_order_acquire))
            hook(this);
        if (m_Reader.waitNotification != nullptr)
            m_Reader.waitNotification(0);
        writerPosition = m_WriterShared.position.load(std::memory_order_seq_cst);
        UpdateReadableEnd(writerPosition);
    }
    return range;
}

void ThreadedStreamBuffer::ReadStreamingData(void* destination, uint32_t size, bool forceSignal, uint32_t alignment, uint32_t chunkSize)
{
    if (chunkSize == 0)
        chunkSize = size > 0 ? size : 1;
    // Steps over the size header without using its value; the caller has to know the size.
    Obtain(sizeof(uint32_t));
    char* target = static_cast<char*>(destination);
    for (uint32_t done = 0; done < size; done += chunkSize)
    {
        const uint32_t length = std::min(chunkSize, size - done);
        Range range = ChunkRange(m_Reader.position, length, alignment);
        if (range.end > m_Reader.end)
            range = HandleReadOverflow(range);
        m_Reader.position = range.end;
        if (target != nullptr)
        {
            memcpy(target, m_Reader.buffer + range.start, length);
            target += chunkSize;
        }
        // Published after the copy, so the writer cannot overwrite the chunk while it is read.
        // Doing it for each chunk lets data larger than the ring pass through.
        m_ReaderShared.position.store(m_Reader.bufferOffset + m_Reader.position, std::memory_order_seq_cst);
        if (m_ReaderShared.otherWaiting.load(std::memory_order_seq_cst) != 0)
            SendReadSignal();
        if (size - done <= chunkSize)
            break;
    }
    // Covers size 0, where only the header was consumed. Like the store in the loop, it also gives
    // back everything obtained earlier, so older Obtain pointers must no longer be used.
    m_ReaderShared.position.store(m_Reader.bufferOffset + m_Reader.position, std::memory_order_seq_cst);
    if (forceSignal || m_ReaderShared.otherWaiting.load(std::memory_order_seq_cst) != 0)
        SendReadSignal();
}
