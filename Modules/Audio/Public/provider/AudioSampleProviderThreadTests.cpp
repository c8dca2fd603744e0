// One producer and one consumer thread on one provider: every frame arrives once and in order.
// Run under ThreadSanitizer as well.
#include "Modules/Audio/Public/provider/AudioSampleProvider.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(AudioSampleProviderThreads, TenSecondsOfStereoPassWithoutLossOrRepeat)
{
    constexpr uint32_t kRate = 48000;
    constexpr uint32_t kFrames = 10 * kRate;
    constexpr uint32_t kBlock = 1024;
    const uint32_t id = AudioSampleProvider::Create(2, kRate);
    AudioSampleProvider* provider = nullptr;
    ASSERT_TRUE(AudioSampleProvider::Acquire(id, provider));
    std::atomic<bool> produced{false};

    // Frame i holds i in its left channel and -i in its right; blocks of varying size, only what
    // fits (the consumer only makes room).
    std::thread producer([&] {
        std::vector<float> block;
        uint32_t next = 0;
        uint32_t seed = 7;
        while (next < kFrames)
        {
            seed = seed * 1664525u + 1013904223u;
            const uint32_t want = std::min(kFrames - next, 1 + (seed >> 8) % 1500);
            const uint32_t frames = std::min(want, provider->GetFreeFrames());
            if (frames == 0)
            {
                std::this_thread::yield();
                continue;
            }
            block.resize(size_t(frames) * 2);
            for (uint32_t f = 0; f < frames; ++f)
            {
                block[f * 2] = static_cast<float>(next + f);
                block[f * 2 + 1] = -static_cast<float>(next + f);
            }
            ASSERT_EQ(frames, provider->QueueFrames(block.data(), frames));
            next += frames;
        }
        produced.store(true);
    });

    // The consumer reads a block only when more than a block is queued (a read that empties the
    // ring fades out), so after the fade-in every frame arrives at full gain.
    std::vector<float> received;
    received.reserve(size_t(kFrames) * 2);
    std::vector<float> out(kBlock * 2);
    bool first = true;
    while (true)
    {
        const bool done = produced.load();
        const uint32_t stored = provider->GetStoredFrames();
        if (stored <= kBlock && !done)
        {
            std::this_thread::yield();
            continue;
        }
        if (stored == 0)
            break;
        const uint32_t frames = provider->ConsumeFrames(out.data(), out.size());
        const size_t skip = first ? AudioSampleProvider::kFadeFrames * 2 : 0; // the fade-in's silence
        first = false;
        received.insert(received.end(), out.begin() + skip, out.begin() + frames * 2);
    }
    producer.join();

    ASSERT_EQ(size_t(kFrames) * 2, received.size());
    // The first and last 64 frames are faded; every other frame is exact.
    for (uint32_t f = AudioSampleProvider::kFadeFrames; f < kFrames - AudioSampleProvider::kFadeFrames; ++f)
    {
        ASSERT_EQ(static_cast<float>(f), received[f * 2]) << f;
        ASSERT_EQ(-static_cast<float>(f), received[f * 2 + 1]) << f;
    }
    SharedObject::Release(provider);
    EXPECT_TRUE(AudioSampleProvider::Remove(id));
}
