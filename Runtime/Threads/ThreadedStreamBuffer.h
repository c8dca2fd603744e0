#pragma once
// ThreadedStreamBuffer: a byte stream from exactly one writer thread to exactly one reader thread
// through a ring, without a lock. Each side publishes its absolute stream position (it only
// grows, wrapping at 2^32); a side that cannot go on spins up to 10000 times, then raises its
// "waiting" flag and sleeps on its semaphore until the other side clears the flag and signals.
// The same class serves without threads as a growable recording buffer (mode 2) and as a
// read-only view over an existing block (mode 1).
//
//   Writer ........ Reserve, Write, Submit, WriteStreamingData, ResetWriter, GetCurrentSize
//   Reader ........ Obtain, Read, Release, ReadStreamingData, GetReadBuffer
//   Hooks ......... SetWriterWaitNotification, SetReaderWaitNotification, SetReaderIdleCallback,
//                   SetReaderSpinHook
//
// Blocks never straddle the end of the ring: a reservation that would run past it starts at
// offset 0 of the next lap and the tail of the lap stays unused. Threaded writers split blocks
// larger than GetMaxNonStallingSize (half the ring) or stream them with WriteStreamingData.

#include "Runtime/Allocator/MemoryLabels.h"

#include <atomic>
#include <cstdint>
#include <cstring>

class Semaphore;

class ThreadedStreamBuffer
{
public:
    enum Mode : int32_t
    {
        kModeThreaded = 0,   // ring between two threads; semaphores exist
        kModeReadOnly = 1,   // plain buffer or read-only view; never waits
        kModeGrowable = 2    // recording: a write that does not fit grows the buffer
    };

    // [start, end): offsets in the buffer.
    struct Range
    {
        uint32_t start;
        uint32_t end;
    };

    // 1 before the side sleeps, 0 after it woke.
    typedef void WaitNotification(int sleeping);
    // Called on every reader spin; true when it did useful work (the spin count starts again).
    typedef bool ReaderIdleCallback();
    // Called on every reader spin and right before and after the reader sleeps.
    typedef void ReaderSpinHook(ThreadedStreamBuffer* buffer);

    explicit ThreadedStreamBuffer(MemLabelId label = kMemDefault);
    ThreadedStreamBuffer(Mode mode, uint32_t size, MemLabelId label = kMemDefault);
    // A read-only view over data[0, size); nothing is owned.
    ThreadedStreamBuffer(const void* data, uint32_t size);
    virtual ~ThreadedStreamBuffer();
    ThreadedStreamBuffer(const ThreadedStreamBuffer&) = delete;
    ThreadedStreamBuffer& operator=(const ThreadedStreamBuffer&) = delete;

    // Sets the mode and (size > 0) the owned buffer, 64-byte aligned; positions start at 0 and
    // the wait notifications and idle callback are cleared.
    void Create(Mode mode, uint32_t size);

    Mode GetMode() const { return Mode(m_Mode); }
    // 2147483647 for modes 1 and 2, half the ring for mode 0.
    int32_t GetMaxNonStallingSize() const { return m_MaxNonStallingSize; }

    // -- Writer thread -----------------------------------------------------------------------
    // Room for size bytes at the write position (waiting for the reader or growing as needed).
    void* Reserve(uint32_t size)
    {
        Range range = { m_Writer.position, m_Writer.position + size };
        if (range.end > m_Writer.end)
            range = HandleWriteOverflow(range);
        m_Writer.position = range.end;
        return m_Writer.buffer + range.start;
    }
    template<class T> void Write(const T& value) { memcpy(Reserve(sizeof(T)), &value, sizeof(T)); }
    // Publishes everything reserved so far and wakes a waiting reader.
    void Submit()
    {
        PublishWriterPosition();
        if (m_WriterShared.otherWaiting.load(std::memory_order_seq_cst) != 0)
            SendWriteSignal();
    }
    virtual void SendWriteSignal();
    // A block of any size in chunks (a 4-byte size header first): each chunk starts at a
    // multiple of alignment when alignment > 4, is padded to a multiple of max(alignment, 4)
    // and is published as soon as it is copied. forceSignal: wake the reader at the end even
    // when it is not known to wait.
    void WriteStreamingData(const void* data, uint32_t size, bool forceSignal, uint32_t alignment, uint32_t chunkSize);
    // Empties a recording buffer for reuse.
    void ResetWriter();
    // The offset of the next reservation in the buffer (before any wrap it may need).
    uint32_t GetWriteOffset() const { return m_Writer.position; }
    // Mode 2: the bytes recorded; otherwise the buffer size.
    uint32_t GetCurrentSize() const { return m_Mode == kModeGrowable ? m_Writer.position : m_Writer.size; }
    void SetWriterWaitNotification(WaitNotification* notification) { m_Writer.waitNotification = notification; }

    // -- Reader thread -----------------------------------------------------------------------
    // The next size bytes, waiting for the writer as needed.
    const void* Obtain(uint32_t size)
    {
        Range range = { m_Reader.position, m_Reader.position + size };
        if (range.end > m_Reader.end)
            range = HandleReadOverflow(range);
        m_Reader.position = range.end;
        return m_Reader.buffer + range.start;
    }
    template<class T> T Read() { T value; memcpy(&value, Obtain(sizeof(T)), sizeof(T)); return value; }
    // Hands everything obtained so far back to the writer and wakes it when it waits.
    void Release()
    {
        m_ReaderShared.position.store(m_Reader.bufferOffset + m_Reader.position, std::memory_order_seq_cst);
        SendReadSignal();
    }
    void SendReadSignal();
    // The reader side of WriteStreamingData with the same size, alignment and chunk size;
    // destination null skips the data.
    void ReadStreamingData(void* destination, uint32_t size, bool forceSignal, uint32_t alignment, uint32_t chunkSize);
    const char* GetReadBuffer() const { return m_Reader.buffer; }
    // The offset of the next Obtain in the buffer (before any wrap it may need).
    uint32_t GetReadOffset() const { return m_Reader.position; }
    void SetReaderWaitNotification(WaitNotification* notification) { m_Reader.waitNotification = notification; }
    void SetReaderIdleCallback(ReaderIdleCallback* callback) { m_Reader.idleCallback = callback; }
    // Any thread.
    void SetReaderSpinHook(ReaderSpinHook* hook) { m_ReaderSpinHook.store(hook, std::memory_order_release); }

protected:
    // Slow paths of Reserve and Obtain: wrap, grow or wait until [start, end) is available;
    // the range that was granted (moved to offset 0 after a wrap).
    virtual Range HandleReadOverflow(Range range);
    virtual Range HandleWriteOverflow(Range range);

private:
    struct SideState
    {
        char* buffer = nullptr;
        uint32_t position = 0;       // offset in the buffer
        uint32_t end = 0;            // readable / writable up to here
        uint32_t size = 0;
        uint32_t bufferOffset = 0;   // absolute stream position of the buffer start
        WaitNotification* waitNotification = nullptr;
        ReaderIdleCallback* idleCallback = nullptr;   // reader only
    };

    // One side's published position and the other side's waiting flag, on their own line.
    struct alignas(64) SharedWord
    {
        std::atomic<uint32_t> position{0};
        std::atomic<int32_t> otherWaiting{0};
    };

    void PublishWriterPosition() { m_WriterShared.position.store(m_Writer.bufferOffset + m_Writer.position, std::memory_order_seq_cst); }
    void UpdateWritableEnd(uint32_t readerPosition);
    void UpdateReadableEnd(uint32_t writerPosition);
    void Grow(uint32_t needed);
    void Reset();
    static uint32_t RoundUp(uint32_t value, uint32_t multiple) { return (value + multiple - 1) / multiple * multiple; }
    Range ChunkRange(uint32_t position, uint32_t length, uint32_t alignment) const;

    int32_t m_Mode;
    int32_t m_MaxNonStallingSize;
    char* m_OwnedBuffer;
    MemLabelId m_Label;
    Semaphore* m_WriterSemaphore;   // the writer sleeps here when the ring is full
    Semaphore* m_ReaderSemaphore;   // the reader sleeps here when it is empty
    // Published reader position + the writer-waiting flag.
    SharedWord m_ReaderShared;
    // Published writer position + the reader-waiting flag.
    SharedWord m_WriterShared;
    alignas(64) SideState m_Reader;
    alignas(64) SideState m_Writer;
    std::atomic<ReaderSpinHook*> m_ReaderSpinHook;
};
