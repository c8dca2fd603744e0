#pragma once
// A reader/writer lock that sleeps on semaphores. Fair to writers: once a writer is counted, new
// readers queue, and a leaving writer releases every queued reader at once before the next writer.
// Not recursive. Any thread.

#include "Runtime/Threads/Semaphore.h"

#include <atomic>
#include <cstdint>

class ReadWriteLock
{
public:
    ReadWriteLock() = default;
    ReadWriteLock(const ReadWriteLock&) = delete;
    ReadWriteLock& operator=(const ReadWriteLock&) = delete;

    void ReadLock();
    void ReadUnlock();
    void WriteLock();
    void WriteUnlock();

    // Snapshots for tests and diagnostics: readers queued behind a writer, and writers counted
    // (the holder plus those waiting).
    int64_t QueuedReaders() const;
    int64_t CountedWriters() const;

    class AutoReadLock
    {
    public:
        explicit AutoReadLock(ReadWriteLock& lock) : m_Lock(lock) { m_Lock.ReadLock(); }
        ~AutoReadLock() { m_Lock.ReadUnlock(); }
        AutoReadLock(const AutoReadLock&) = delete;
        AutoReadLock& operator=(const AutoReadLock&) = delete;

    private:
        ReadWriteLock& m_Lock;
    };

    class AutoWriteLock
    {
    public:
        explicit AutoWriteLock(ReadWriteLock& lock) : m_Lock(lock) { m_Lock.WriteLock(); }
        ~AutoWriteLock() { m_Lock.WriteUnlock(); }
        AutoWriteLock(const AutoWriteLock&) = delete;
        AutoWriteLock& operator=(const AutoWriteLock&) = delete;

    private:
        ReadWriteLock& m_Lock;
    };

private:
    // Three signed 21-bit fields: bits 0-20 active readers, 21-41 readers waiting for the
    // writers, 42-62 writers (the holder plus those waiting).
    std::atomic<int64_t> m_State{0};
    Semaphore m_ReadSemaphore;
    Semaphore m_WriteSemaphore;
};
