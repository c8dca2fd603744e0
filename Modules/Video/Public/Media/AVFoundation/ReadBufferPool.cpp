/*
 * Keeps a stack of returned buffers per size class and allocates a fresh one when the class asked
 * for is empty. A returned buffer goes to the back with age zero, and each trim frees from the
 * front and ages the rest, so a class stays sorted from oldest to newest. One atomic count over
 * the classes drives the timer: the release that lifts it from zero starts the timer, and a trim
 * that finds it at zero stops it. Taking the last buffer leaves the timer running until that next
 * trim.
 */
#include "Modules/Video/Public/Media/AVFoundation/ReadBufferPool.h"

#include "Platform/Foundation/Dispatch.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Threads/SimpleLock.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace
{
constexpr int kClassCount = 8;
constexpr uint64_t kSmallestBuffer = 131072;
constexpr size_t kBufferAlignment = 16;
constexpr uint64_t kTickNanoseconds = 1000000000ull;

struct PooledReadBuffer
{
    void* buffer;
    uint32_t age; // timer ticks since it was returned
};

struct SizeClass
{
    ReadWriteSpinLock lock;
    // Oldest first: acquire takes from the back, the trim from the front.
    dynamic_array<PooledReadBuffer> entries{kMemVideo};
};

struct ReadBufferPool
{
    SizeClass classes[kClassCount];
};

// Can dip below zero for a moment: a release puts its buffer in the class before counting it, so
// another thread may take the buffer and subtract first.
std::atomic<int32_t> s_PooledCount{0};
std::atomic<ReadBufferPool*> s_Pool{nullptr};
std::mutex s_PoolCreation;
SimpleLock s_TimerLock;
dispatch_source_t s_TrimTimer = nullptr;
std::atomic<bool> s_TimerEnabled{true};

ReadBufferPool& Pool()
{
    // The acquire load pairs with the release store below, so a thread that sees the pointer also
    // sees the finished pool. The second load can be relaxed because the mutex already orders it.
    ReadBufferPool* pool = s_Pool.load(std::memory_order_acquire);
    if (pool != nullptr)
        return *pool;
    std::lock_guard<std::mutex> lock(s_PoolCreation);
    pool = s_Pool.load(std::memory_order_relaxed);
    if (pool == nullptr)
    {
        pool = TRELM_NEW(ReadBufferPool, kMemVideo)();
        s_Pool.store(pool, std::memory_order_release);
    }
    return *pool;
}

uint64_t ClassBytes(int sizeClass)
{
    // Class 0 gives 131,072 bytes, class 5 gives 131,072 << 5 = 4,194,304.
    return kSmallestBuffer << sizeClass;
}

void CleanupPool(void*)
{
    // Buffers go before the pool object, whose entries hold plain pointers and free nothing
    // themselves.
    ReleaseReadBufferPool();
    std::lock_guard<std::mutex> lock(s_PoolCreation);
    if (ReadBufferPool* pool = s_Pool.exchange(nullptr))
        TRELM_DELETE(pool, kMemVideo);
}

RegisterRuntimeInitializeAndCleanup s_PoolCleanup(nullptr, &CleanupPool);
} // namespace

int ReadBufferClass(uint64_t size)
{
    // ceil(log2 size) - 17, at least 0; sizes past 16 MiB share the last class.
    int sizeClass = 0;
    // For 131,073 bytes class 0 is too small, so the loop steps to class 1, whose 262,144 bytes
    // end it.
    while (sizeClass < kClassCount - 1 && ClassBytes(sizeClass) < size)
        ++sizeClass;
    return sizeClass;
}

void* AcquireReadBuffer(uint64_t size)
{
    const int sizeClass = ReadBufferClass(size);
    SizeClass& entries = Pool().classes[sizeClass];
    {
        ReadWriteSpinLock::AutoWriteLock lock(entries.lock);
        if (!entries.entries.empty())
        {
            void* buffer = entries.entries.back().buffer;
            entries.entries.pop_back();
            s_PooledCount.fetch_sub(1);
            return buffer;
        }
    }
    // Allocated at the full class size, not the requested one, so that a later request of the same
    // class can reuse it.
    return TRELM_MALLOC_ALIGNED(kMemVideo, ClassBytes(sizeClass), kBufferAlignment);
}

void ReleaseReadBuffer(void* buffer, uint64_t size)
{
    if (buffer == nullptr)
        return;
    SizeClass& entries = Pool().classes[ReadBufferClass(size)];
    {
        ReadWriteSpinLock::AutoWriteLock lock(entries.lock);
        // Age zero at the back keeps the ages from rising towards the back, which lets the trim
        // stop at the first entry it keeps.
        entries.entries.push_back(PooledReadBuffer{buffer, 0});
    }
    // fetch_add returns the old count, so only the step from 0 to 1 takes the timer lock; other
    // releases skip it.
    if (s_PooledCount.fetch_add(1) + 1 == 1)
        UpdateReadBufferTrimTimer();
}

namespace
{
// Cancelling waits for a tick in flight, which may itself ask for the timer lock: the timer is
// taken out under the lock and cancelled after it.
void StopTimer(dispatch_source_t timer)
{
    if (timer != nullptr)
        dispatch_release(timer);
}
} // namespace

void UpdateReadBufferTrimTimer()
{
    dispatch_source_t stopped = nullptr;
    {
        SimpleLock::AutoLock lock(s_TimerLock);
        // The count is read again under the timer lock, since other threads may have changed it
        // after the caller looked.
        if (s_PooledCount.load() <= 0)
        {
            stopped = s_TrimTimer;
            s_TrimTimer = nullptr;
        }
        else if (s_TrimTimer == nullptr && s_TimerEnabled.load())
        {
            s_TrimTimer = dispatch_source_create_timer(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_LOW, 0));
            // The last argument is the leeway: the system may delay a tick by up to a second.
            dispatch_source_set_timer(s_TrimTimer, DISPATCH_TIME_NOW, kTickNanoseconds, kTickNanoseconds);
            dispatch_source_set_event_handler(s_TrimTimer, [] { TrimReadBufferPool(); });
            dispatch_resume(s_TrimTimer);
        }
    }
    StopTimer(stopped);
}

void TrimReadBufferPool()
{
    // Buffers are collected here and freed after the class lock is dropped, so threads using the
    // class don't wait on the allocator.
    dynamic_array<void*> freed(kMemTempAlloc);
    for (SizeClass& entries : Pool().classes)
    {
        {
            ReadWriteSpinLock::AutoWriteLock lock(entries.lock);
            // The limit is worked out again after each removal. Nine buffers returned together
            // have age 2 at the third tick, over the limit max(1, 10 - 9) = 1, so one goes; the
            // eight left have limit 2 and stay. The signed arithmetic keeps 10 - r from wrapping
            // when a class holds more than ten.
            size_t removed = 0;
            const size_t count = entries.entries.size();
            // A class with few buffers keeps them longer.
            while (removed < count && entries.entries[removed].age > uint32_t(std::max<int64_t>(1, 10 - int64_t(count - removed))))
            {
                freed.push_back(entries.entries[removed].buffer);
                ++removed;
            }
            entries.entries.erase(entries.entries.begin(), entries.entries.begin() + removed);
            for (PooledReadBuffer& entry : entries.entries)
                ++entry.age;
        }
        s_PooledCount.fetch_sub(int32_t(freed.size()));
        for (void* buffer : freed)
            TRELM_FREE(kMemVideo, buffer);
        freed.clear();
    }
    // Also true when acquires, not this trim, emptied the pool.
    if (s_PooledCount.load() == 0)
        UpdateReadBufferTrimTimer();
}

int32_t PooledReadBufferCount()
{
    return s_PooledCount.load();
}

size_t PooledReadBuffersOfClass(int sizeClass)
{
    // The index isn't checked: it must be 0 to 7.
    SizeClass& entries = Pool().classes[sizeClass];
    ReadWriteSpinLock::AutoWriteLock lock(entries.lock);
    return entries.entries.size();
}

void SetReadBufferTrimTimerEnabled(bool enabled)
{
    // Only gates the next start: false doesn't stop a running timer, and true starts none until a
    // later update.
    s_TimerEnabled.store(enabled);
}

bool ReadBufferTrimTimerRunning()
{
    SimpleLock::AutoLock lock(s_TimerLock);
    return s_TrimTimer != nullptr;
}

void ReleaseReadBufferPool()
{
    // The timer first: no tick runs while the buffers go.
    dispatch_source_t stopped = nullptr;
    {
        SimpleLock::AutoLock lock(s_TimerLock);
        stopped = s_TrimTimer;
        s_TrimTimer = nullptr;
    }
    StopTimer(stopped);
    // Read directly, not through Pool(), so that a clean-up with no pool doesn't create one.
    ReadBufferPool* pool = s_Pool.load(std::memory_order_acquire);
    if (pool == nullptr)
        return;
    for (SizeClass& entries : pool->classes)
    {
        ReadWriteSpinLock::AutoWriteLock lock(entries.lock);
        for (const PooledReadBuffer& entry : entries.entries)
            TRELM_FREE(kMemVideo, entry.buffer);
        s_PooledCount.fetch_sub(int32_t(entries.entries.size()));
        entries.entries.clear();
    }
}
