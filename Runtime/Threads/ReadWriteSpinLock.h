#pragma once
// A reader/writer lock that never sleeps, for very short critical sections (allocator
// statistics, keyword maps, marker lists). Any thread.
// m_Counter: 0 free, 1..n readers inside, kWriterValue a writer inside.

#include <atomic>
#include <cstdint>

class ReadWriteSpinLock
{
public:
    // The 32-bit pattern of -15, zero-extended: a writer holds the lock.
    static constexpr int64_t kWriterValue = 4294967281LL;
    // Spins between two yields of the time slice.
    static constexpr int kSpinsPerYield = 100;

    class AutoReadLock
    {
    public:
        explicit AutoReadLock(ReadWriteSpinLock& lock) : m_Lock(lock) { m_Lock.ReadLock(); }
        ~AutoReadLock() { m_Lock.ReadUnlock(); }
        AutoReadLock(const AutoReadLock&) = delete;
        AutoReadLock& operator=(const AutoReadLock&) = delete;

    private:
        ReadWriteSpinLock& m_Lock;
    };

    class AutoWriteLock
    {
    public:
        explicit AutoWriteLock(ReadWriteSpinLock& lock) : m_Lock(lock) { m_Lock.WriteLock(); }
        ~AutoWriteLock() { m_Lock.WriteUnlock(); }
        AutoWriteLock(const AutoWriteLock&) = delete;
        AutoWriteLock& operator=(const AutoWriteLock&) = delete;

    private:
        ReadWriteSpinLock& m_Lock;
    };

    void ReadLock();
    void ReadUnlock() { m_Counter.fetch_sub(1, std::memory_order_release); }
    void WriteLock();
    void WriteUnlock() { m_Counter.store(0, std::memory_order_release); }

    // The raw counter, for diagnostics and tests.
    int64_t GetCounter() const { return m_Counter.load(std::memory_order_relaxed); }

private:
    std::atomic<int64_t> m_Counter{0};
};
