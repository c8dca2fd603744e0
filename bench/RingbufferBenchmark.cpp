// The loading thread's hand-off ring (dynamic_ringbuffer) beside the locked standard queue it
// stands in for: single-thread bursts (the cost per element, growth by blocks included) and one
// producer with one consumer on two threads.
#include "Runtime/Containers/dynamic_ringbuffer.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

namespace
{
    // A burst of n pushes then n pops; a fresh ring each time grows from 1024 elements.
    void RingBurst(benchmark::State& state)
    {
        const int64_t n = state.range(0);
        for (auto _ : state)
        {
            // The ring is built inside the timed loop, so its allocation counts too. With n = 1000
            // the burst stays below the 1024 starting size, while 100000 goes far past it and
            // brings in the cost of growth.
            dynamic_ringbuffer<int32_t> ring(1024, dynamic_ringbuffer<int32_t>::kUnlimited, kMemDefault);
            for (int64_t i = 0; i < n; ++i)
                ring.push_back(int32_t(i));
            int64_t sum = 0;
            int32_t value = 0;
            // front copies the oldest element into value and returns false once the ring is empty,
            // which ends the loop. It does not remove the element, so pop_front has to follow.
            while (ring.front(value))
            {
                sum += value;
                ring.pop_front();
            }
            // Without a visible use of sum the compiler could drop the reads that the loop is
            // there to time.
            benchmark::DoNotOptimize(sum);
        }
        // One item is a push together with its pop, here and in the locked version, so the rates
        // compare directly.
        state.SetItemsProcessed(state.iterations() * n);
    }
    BENCHMARK(RingBurst)->Name("RingBurst/project")->Arg(1000)->Arg(100000);

    void LockedDequeBurst(benchmark::State& state)
    {
        const int64_t n = state.range(0);
        for (auto _ : state)
        {
            std::deque<int32_t> queue;
            std::mutex mutex;
            for (int64_t i = 0; i < n; ++i)
            {
                std::lock_guard<std::mutex> lock(mutex);
                queue.push_back(int32_t(i));
            }
            int64_t sum = 0;
            for (;;)
            {
                // The empty test, the read and the pop share one lock. The break leaves the scope,
                // so the lock is released on that path too.
                std::lock_guard<std::mutex> lock(mutex);
                if (queue.empty())
                    break;
                sum += queue.front();
                queue.pop_front();
            }
            benchmark::DoNotOptimize(sum);
        }
        state.SetItemsProcessed(state.iterations() * n);
    }
    BENCHMARK(LockedDequeBurst)->Name("RingBurst/peer-glibc")->Arg(1000)->Arg(100000);

    constexpr int64_t kHandOffCount = 200000;

    void RingHandOff(benchmark::State& state)
    {
        for (auto _ : state)
        {
            dynamic_ringbuffer<int32_t> ring(1024, dynamic_ringbuffer<int32_t>::kUnlimited, kMemDefault);
            // The lambda holds the ring by reference, so the join below must come before the ring
            // goes out of scope at the end of the iteration.
            std::thread producer([&ring] {
                for (int64_t i = 0; i < kHandOffCount; ++i)
                    ring.push_back(int32_t(i));
            });
            int64_t received = 0;
            int32_t value = 0;
            // The consumer counts elements instead of stopping at an empty ring, because empty may
            // only mean that the producer is behind. It spins without yielding until all 200000
            // have arrived.
            while (received < kHandOffCount)
            {
                if (ring.front(value))
                {
                    ring.pop_front();
                    ++received;
                }
            }
            producer.join();
        }
        state.SetItemsProcessed(state.iterations() * kHandOffCount);
    }
    // Wall time is measured because the work is spread over two threads; the default would be the
    // CPU time of the main thread alone.
    BENCHMARK(RingHandOff)->Name("RingHandOff/project")->UseRealTime();

    void LockedDequeHandOff(benchmark::State& state)
    {
        for (auto _ : state)
        {
            std::deque<int32_t> queue;
            std::mutex mutex;
            std::thread producer([&] {
                for (int64_t i = 0; i < kHandOffCount; ++i)
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    queue.push_back(int32_t(i));
                }
            });
            int64_t received = 0;
            while (received < kHandOffCount)
            {
                // The lock lasts for one turn of the loop and is taken even when the queue turns
                // out empty, so the polling itself competes with the producer.
                std::lock_guard<std::mutex> lock(mutex);
                if (!queue.empty())
                {
                    queue.pop_front();
                    ++received;
                }
            }
            producer.join();
        }
        state.SetItemsProcessed(state.iterations() * kHandOffCount);
    }
    BENCHMARK(LockedDequeHandOff)->Name("RingHandOff/peer-glibc")->UseRealTime();
}
