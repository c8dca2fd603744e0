// Queue and consume of 1,024-frame stereo blocks through a sample provider, beside the direct
// single-producer single-consumer loop a user would write: a plain float ring of one second
// with two atomic positions. Both keep one block queued ahead, so the provider never fades.
#include "Modules/Audio/Public/provider/AudioSampleProvider.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t kRate = 48000;
constexpr uint32_t kChannels = 2;
constexpr uint32_t kBlock = 1024;

// A ring for one pushing and one popping thread. Both positions count floats since the start and
// are reduced modulo the size only on access, so equal positions mean empty and a difference of
// 96000 means full, with no slot kept spare.
struct PlainRing
{
    std::vector<float> storage = std::vector<float>(size_t(kRate) * kChannels);
    std::atomic<uint64_t> read{0};
    std::atomic<uint64_t> write{0};

    // Takes as many floats as fit and returns that number, 0 when full.
    size_t Push(const float* samples, size_t count)
    {
        uint64_t w = write.load(std::memory_order_relaxed);
        // The acquire pairs with the release store in Pop: room seen here has already been copied
        // out and may be overwritten. The own position needs no ordering, as only this side stores
        // it.
        const size_t room = storage.size() - size_t(w - read.load(std::memory_order_acquire));
        count = std::min(count, room);
        // Runs at most twice, as count never exceeds the storage. With w at 94208, a block of 2048
        // floats goes in as 1792 up to the end, then 256 from the start.
        for (size_t done = 0; done < count;)
        {
            const size_t at = size_t(w % storage.size());
            const size_t piece = std::min(count - done, storage.size() - at);
            std::memcpy(storage.data() + at, samples + done, piece * sizeof(float));
            done += piece;
            w += piece;
        }
        // Published after the copies, so a reader that sees the new position also sees the
        // samples.
        write.store(w, std::memory_order_release);
        return count;
    }
    size_t Pop(float* out, size_t count)
    {
        uint64_t r = read.load(std::memory_order_relaxed);
        // Returns fewer than asked, down to 0, when less is queued.
        count = std::min(count, size_t(write.load(std::memory_order_acquire) - r));
        for (size_t done = 0; done < count;)
        {
            const size_t at = size_t(r % storage.size());
            const size_t piece = std::min(count - done, storage.size() - at);
            std::memcpy(out + done, storage.data() + at, piece * sizeof(float));
            done += piece;
            r += piece;
        }
        read.store(r, std::memory_order_release);
        return count;
    }
};

void BM_SampleProviderQueueConsume(benchmark::State& state)
{
    // The pointer filled in by Acquire is released at the end, before the id is removed.
    const uint32_t id = AudioSampleProvider::Create(kChannels, kRate);
    AudioSampleProvider* provider = nullptr;
    AudioSampleProvider::Acquire(id, provider);
    std::vector<float> block(size_t(kBlock) * kChannels, 0.25f);
    std::vector<float> out(block.size());
    provider->QueueFrames(block.data(), kBlock);
    for (auto _ : state)
    {
        provider->QueueFrames(block.data(), kBlock);
        // The count passed here is in floats, 1024 * 2 = 2048, while QueueFrames is given frames.
        benchmark::DoNotOptimize(provider->ConsumeFrames(out.data(), out.size()));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
    SharedObject::Release(provider);
    AudioSampleProvider::Remove(id);
}
BENCHMARK(BM_SampleProviderQueueConsume);

void BM_PlainRingQueueConsume(benchmark::State& state)
{
    PlainRing ring;
    std::vector<float> block(size_t(kBlock) * kChannels, 0.25f);
    std::vector<float> out(block.size());
    ring.Push(block.data(), block.size());
    for (auto _ : state)
    {
        ring.Push(block.data(), block.size());
        // Push and Pop run on the same thread, so the atomics are timed without contention. At
        // most two blocks, 4096 of 96000 floats, are queued, so neither call falls short.
        benchmark::DoNotOptimize(ring.Pop(out.data(), out.size()));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_PlainRingQueueConsume);
} // namespace

BENCHMARK_MAIN();
