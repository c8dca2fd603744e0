// The engine's locks beside their standard peers. The uncontended paths must stay a couple of
// atomic operations: no system call unless a thread actually has to sleep.
#include "Runtime/Threads/CountingSemaphore.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Threads/SimpleLock.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <mutex>
#include <semaphore>
#include <shared_mutex>

namespace
{
    void EngineReadWriteLockRead(benchmark::State& state)
    {
        // Static, so that the one, two and four threads of the thread range below all take the
        // same lock. A lock local to the call would give each thread its own and hide what shared
        // readers cost each other.
        static ReadWriteLock lock;
        for (auto _ : state)
        {
            lock.ReadLock();
            lock.ReadUnlock();
        }
    }
    BENCHMARK(EngineReadWriteLockRead)->ThreadRange(1, 4);

    void StdSharedMutexRead(benchmark::State& state)
    {
        // Shared by the threads for the same reason as the engine's lock above, so the two read
        // cases stay comparable.
        static std::shared_mutex lock;
        for (auto _ : state)
        {
            lock.lock_shared();
            lock.unlock_shared();
        }
    }
    BENCHMARK(StdSharedMutexRead)->ThreadRange(1, 4);

    void EngineReadWriteLockWrite(benchmark::State& state)
    {
        // Local, because this case is registered without a thread range: one thread runs it and
        // the lock is never contended.
        ReadWriteLock lock;
        for (auto _ : state)
        {
            lock.WriteLock();
            lock.WriteUnlock();
        }
    }
    BENCHMARK(EngineReadWriteLockWrite);

    void StdSharedMutexWrite(benchmark::State& state)
    {
        std::shared_mutex lock;
        for (auto _ : state)
        {
            lock.lock();
            lock.unlock();
        }
    }
    BENCHMARK(StdSharedMutexWrite);

    void EngineSimpleLock(benchmark::State& state)
    {
        SimpleLock lock;
        for (auto _ : state)
        {
            lock.Lock();
            lock.Unlock();
        }
    }
    BENCHMARK(EngineSimpleLock);

    void StdMutex(benchmark::State& state)
    {
        std::mutex lock;
        for (auto _ : state)
        {
            lock.lock();
            lock.unlock();
        }
    }
    BENCHMARK(StdMutex);

    void EngineCountingSemaphoreSignalWait(benchmark::State& state)
    {
        // The count starts at zero, so the signal has to come before the wait in each round. The
        // other way round, the only thread would sleep with nobody left to wake it.
        CountingSemaphore semaphore(0, UINT64_MAX);
        for (auto _ : state)
        {
            semaphore.Signal(1);
            semaphore.Wait();
        }
    }
    BENCHMARK(EngineCountingSemaphoreSignalWait);

    void StdCountingSemaphoreReleaseAcquire(benchmark::State& state)
    {
        // Also starts at zero; release before acquire keeps the single thread from blocking.
        std::counting_semaphore<> semaphore(0);
        for (auto _ : state)
        {
            semaphore.release();
            semaphore.acquire();
        }
    }
    BENCHMARK(StdCountingSemaphoreReleaseAcquire);
}
