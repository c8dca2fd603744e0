#include "Modules/Audio/Public/provider/AudioSampleProvider.h"

#include "Runtime/Logging/LogTiers.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace
{
// The fade table's gain at entry i, computed apart from the provider's table.
float TableGain(int i)
{
    return i >= 64 ? 1.0f : static_cast<float>(0.5 - 0.5 * std::cos(i * M_PI / 64.0));
}

struct Provider
{
    explicit Provider(uint16_t channels, uint32_t rate) : id(AudioSampleProvider::Create(channels, rate))
    {
        EXPECT_TRUE(AudioSampleProvider::Acquire(id, object));
    }
    ~Provider()
    {
        AudioSampleProvider::Remove(id);
        if (object != nullptr)
            SharedObject::Release(object);
    }
    AudioSampleProvider* operator->() { return object; }

    uint32_t Queue(float value, uint32_t frames)
    {
        std::vector<float> samples(size_t(frames) * object->GetChannelCount(), value);
        return object->QueueFrames(samples.data(), frames);
    }
    uint32_t Consume(std::vector<float>& out, size_t samples)
    {
        out.assign(samples, -9.0f);
        return object->ConsumeFrames(out.data(), samples);
    }

    uint32_t id;
    AudioSampleProvider* object = nullptr;
};

struct Heard
{
    std::vector<uint32_t> frames;
    static void Record(void* self, uint32_t, uint32_t count) { static_cast<Heard*>(self)->frames.push_back(count); }
};
} // namespace

TEST(AudioSampleProviderRegistry, IDsLookupsAndTheLastReference)
{
    const uint32_t first = AudioSampleProvider::Create(2, 100);
    const uint32_t second = AudioSampleProvider::Create(1, 100);
    EXPECT_NE(0u, first);
    EXPECT_NE(first, second);
    EXPECT_TRUE(AudioSampleProvider::Exists(first));
    EXPECT_EQ(0u, AudioSampleProvider::Create(0, 100)) << "no channels";
    EXPECT_EQ(0u, AudioSampleProvider::Create(2, 0)) << "no frames";

    // Acquire replaces what the reference held; an unknown ID leaves it alone.
    AudioSampleProvider* held = nullptr;
    ASSERT_TRUE(AudioSampleProvider::Acquire(first, held));
    EXPECT_EQ(2, held->GetRefCount());
    EXPECT_EQ(2u, held->GetChannelCount());
    AudioSampleProvider* firstObject = held;
    ASSERT_TRUE(AudioSampleProvider::Acquire(second, held));
    EXPECT_EQ(1, firstObject->GetRefCount()) << "the first reference was released";
    EXPECT_FALSE(AudioSampleProvider::Acquire(0xFFFFFFF0u, held));
    EXPECT_EQ(second, held->GetID());

    // Removed while held: gone from the registry, destroyed with the last reference.
    int deleted = 0;
    held->SetDeletedHandler([](void* count, AudioSampleProvider*) { ++*static_cast<int*>(count); }, &deleted);
    EXPECT_TRUE(AudioSampleProvider::Remove(second));
    EXPECT_FALSE(AudioSampleProvider::Remove(second));
    EXPECT_FALSE(AudioSampleProvider::Exists(second));
    EXPECT_EQ(0, deleted);
    SharedObject::Release(held);
    EXPECT_EQ(1, deleted);
    EXPECT_TRUE(AudioSampleProvider::Remove(first));
    EXPECT_FALSE(AudioSampleProvider::SetScriptObject(first, nullptr));
}

TEST(AudioSampleProviderRegistry, TheCounterSkipsZeroWhenItWraps)
{
    AudioSampleProvider::SetIDCounterForTests(0xFFFFFFFEu);
    const uint32_t last = AudioSampleProvider::Create(1, 10);
    const uint32_t wrapped = AudioSampleProvider::Create(1, 10);
    EXPECT_EQ(0xFFFFFFFFu, last);
    EXPECT_EQ(1u, wrapped);
    AudioSampleProvider::Remove(last);
    AudioSampleProvider::Remove(wrapped);
}

TEST(AudioSampleProviderQueue, AFullRingKeepsWhatFitsAndReportsTheRest)
{
    Provider p(1, 4);
    Heard overflow;
    p->SetOverflowHandler(&Heard::Record, &overflow);
    TestLogCapture log;
    EXPECT_EQ(4u, p.Queue(1.0f, 10));
    EXPECT_EQ(std::vector<uint32_t>{6}, overflow.frames);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("AudioSampleProvider buffer overflow. 6 sample frames discarded.", log.Messages()[0]);
    EXPECT_EQ(LogMode::kWarning, log.Modes()[0]);

    // Refusals queue nothing and say nothing.
    EXPECT_EQ(0u, p->QueueFrames(nullptr, 3));
    p->SetQueueEnabled(false);
    EXPECT_EQ(0u, p.Queue(1.0f, 1));
    EXPECT_EQ(1u, log.Count());
}

TEST(AudioSampleProviderQueue, FramesAvailableWhenTheFreeSpaceFallsToTheThreshold)
{
    Provider p(2, 100);
    Heard available;
    p->SetFramesAvailableHandler(&Heard::Record, &available);
    p->SetFreeFrameLowThreshold(40);
    p.Queue(0.5f, 50); // 100 -> 50 free: not yet
    EXPECT_TRUE(available.frames.empty());
    p.Queue(0.5f, 20); // 50 -> 30 free: crossed
    EXPECT_EQ(std::vector<uint32_t>{70}, available.frames) << "faded out: no frames held back for a fade";
    p.Queue(0.5f, 5); // below the threshold, told once already
    EXPECT_EQ(1u, available.frames.size());
}

TEST(AudioSampleProviderConsume, FadesInAtTheStartAndOutWhenDry)
{
    for (bool padding : {false, true})
    {
        SCOPED_TRACE(padding ? "padding" : "no padding");
        Provider p(2, 1000);
        p->SetSilencePadding(padding);
        ASSERT_EQ(300u, p.Queue(1.0f, 300));
        std::vector<float> out;

        // 64 frames of silence, then the data faded in over 64 frames.
        ASSERT_EQ(200u, p.Consume(out, 400));
        for (int frame = 0; frame < 200; ++frame)
        {
            const float expected = frame < 64 ? 0.0f : TableGain(frame - 64);
            ASSERT_NEAR(expected, out[frame * 2], 1e-6f) << frame;
            ASSERT_EQ(out[frame * 2], out[frame * 2 + 1]) << "one gain for both channels";
        }
        EXPECT_EQ(164u, p->GetStoredFrames());
        EXPECT_FALSE(p->IsFadedOut());

        // Dry after 164 frames: their last 64 fade out; the rest is zero or not delivered.
        ASSERT_EQ(padding ? 200u : 164u, p.Consume(out, 400));
        for (int frame = 0; frame < 164; ++frame)
            ASSERT_NEAR(frame < 100 ? 1.0f : TableGain(63 - (frame - 100)), out[frame * 2], 1e-6f) << frame;
        for (int frame = 164; frame < 200; ++frame)
            ASSERT_EQ(padding ? 0.0f : -9.0f, out[frame * 2]) << frame;
        EXPECT_TRUE(p->IsFadedOut());

        // Empty: silence of the whole request with padding, nothing without.
        ASSERT_EQ(padding ? 200u : 0u, p.Consume(out, 400));
        EXPECT_EQ(padding ? 0.0f : -9.0f, out[399]);
        EXPECT_EQ(0u, p.Consume(out, 1)) << "less than a frame";
    }
}

TEST(AudioSampleProviderConsume, SkippedFramesEndInAFadeAndNewDataFadesIn)
{
    Provider p(1, 1000);
    p.Queue(1.0f, 200);
    std::vector<float> out;
    ASSERT_EQ(150u, p.Consume(out, 150));
    ASSERT_EQ(114u, p->GetStoredFrames());
    p->SkipQueuedFrames();
    EXPECT_EQ(114, p->GetPendingSkipFrames());
    p.Queue(2.0f, 300);

    ASSERT_EQ(200u, p.Consume(out, 200));
    for (int frame = 0; frame < 200; ++frame)
    {
        float expected = 2.0f;
        if (frame < 64)
            expected = TableGain(63 - frame);
        else if (frame < 128)
            expected = 2.0f * TableGain(frame - 64);
        ASSERT_NEAR(expected, out[frame], 1e-6f) << frame;
    }
    EXPECT_EQ(0, p->GetPendingSkipFrames());
    EXPECT_EQ(164u, p->GetStoredFrames()) << "300 new frames less the 136 read";
}

TEST(AudioSampleProviderConsume, ConsumeDisabledAndSpeedZeroLeaveTheRing)
{
    for (int variant = 0; variant < 2; ++variant)
    {
        Provider p(1, 1000);
        p.Queue(1.0f, 100);
        if (variant == 0)
            p->SetSpeed(0.0f);
        else
            p->SetConsumeEnabled(false);
        std::vector<float> out;
        const uint32_t frames = p.Consume(out, 200);
        EXPECT_EQ(variant == 0 ? 64u : 0u, frames) << "speed 0 keeps the fade-in's silence";
        EXPECT_EQ(100u, p->GetStoredFrames()) << variant;
    }
}

// The reader's frame counts at speeds 2 and 0.5 from the seed the speed 1 reads leave (0),
// on a ramp so the kept stretches are visible.
TEST(AudioSampleProviderSpeed, FasterAndSlowerReadsGiveTheAlgorithmsCounts)
{
    Provider p(1, 4000);
    std::vector<float> ramp(2000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(i);
    ASSERT_EQ(2000u, p->QueueFrames(ramp.data(), 2000));
    std::vector<float> out;
    ASSERT_EQ(128u, p.Consume(out, 128)); // the fade-in at speed 1: 64 frames read
    ASSERT_EQ(1936u, p->GetStoredFrames());

    // Speed 2: 200 frames taken, 100 out; the crossfade is 96 frames at offset 12345 % 4 = 1, so
    // the last 3 frames are the chunk's last 3.
    p->SetSpeed(2.0f);
    ASSERT_EQ(100u, p.Consume(out, 100));
    EXPECT_EQ(1736u, p->GetStoredFrames());
    EXPECT_EQ((std::vector<float>{261.0f, 262.0f, 263.0f}), std::vector<float>(out.begin() + 97, out.end()));
    EXPECT_EQ(64.0f, out[0]) << "before the offset: the head as it is";
    EXPECT_NEAR(65.0f * TableGain(63), out[1], 1e-3f) << "the crossfade starts on the head's falling side";

    // Back at speed 1 the history and the seed are cleared.
    p->SetSpeed(1.0f);
    ASSERT_EQ(100u, p.Consume(out, 100));
    EXPECT_EQ(1636u, p->GetStoredFrames());

    // Speed 0.5: half the window taken, the rest repeated from the history, every read whole
    // (also the first ones, while the history is shorter than a jump back).
    p->SetSpeed(0.5f);
    for (int i = 0; i < 21; ++i)
    {
        ASSERT_EQ(100u, p.Consume(out, 100)) << i;
        ASSERT_EQ(1636u - 50u * (i + 1), p->GetStoredFrames()) << i;
        ASSERT_FALSE(p->IsFadedOut()) << i;
    }
    EXPECT_LT(p->GetHistorySamples(), 600u);
}
