/*
 * Runs AudioSampleProviderChannel against a real sound system: creation with an unknown ID, a
 * provider with nothing queued, the closing of the system under live channels, and the samples
 * that come out. The fixture keeps every provider and channel it hands out and takes them apart in
 * TearDown, so a test that stops at a failed assertion still cleans up. Sample checks lean on the
 * provider's fade-in, which shifts the queued data 64 frames later in the output. Live counts are
 * compared with a value taken earlier in the same test, because the set behind them is
 * process-wide.
 */
#include "Modules/Audio/Public/provider/AudioSampleProviderChannel.h"

#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Public/AudioSourceTestSupport.h"
#include "Modules/Audio/Public/provider/AudioSampleProvider.h"
#include "Modules/Audio/Public/sound/SoundChannelInstance.h"
#include "Platform/AudioKit/AudioKitWaveReading.h"
#include "Runtime/Core/BootConfig/BootConfigData.h"
#include "Runtime/Utilities/Argv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Owns what the tests create: m_Providers holds IDs for the registry's references, m_Held the
// test's own references, and m_Channels the records still to destroy. A test that destroys a
// channel itself must also take it out of m_Channels.
class AudioSampleProviderChannelTests : public AudioSourceTest
{
protected:
    // Channels go first, while their providers are still held, and the base class comes last so
    // that the kit objects are released before it tears down its own state.
    void TearDown() override
    {
        for (AudioSampleProviderChannel* channel : m_Channels)
            AudioSampleProviderChannel::Destroy(channel);
        for (AudioSampleProvider*& provider : m_Held)
            SharedObject::Release(provider);
        for (uint32_t id : m_Providers)
            AudioSampleProvider::Remove(id);
        AudioSourceTest::TearDown();
    }

    // A registered provider, held by the test until the end.
    AudioSampleProvider& Provider(uint16_t channels, uint32_t rate)
    {
        // Create leaves one reference with the registry and Acquire adds the test's, so the
        // returned reference stays valid even if the registry entry is removed.
        const uint32_t id = AudioSampleProvider::Create(channels, rate);
        m_Providers.push_back(id);
        AudioSampleProvider* provider = nullptr;
        EXPECT_TRUE(AudioSampleProvider::Acquire(id, provider));
        m_Held.push_back(provider);
        return *provider;
    }
    AudioSampleProviderChannel* Channel(const AudioSampleProvider& provider)
    {
        AudioSampleProviderChannel* channel = AudioSampleProviderChannel::Create(provider.GetID());
        // Null is passed on but not recorded, which leaves the caller to assert on it.
        if (channel != nullptr)
            m_Channels.push_back(channel);
        return channel;
    }

    std::vector<uint32_t> m_Providers;
    std::vector<AudioSampleProvider*> m_Held;
    std::vector<AudioSampleProviderChannel*> m_Channels;
};

// Both sides carry the same value, and the phase starts at zero on frame 0, so the sample at any
// frame can be looked up again when the output is compared.
std::vector<float> StereoSine(uint32_t frames, uint32_t rate, float frequency, float amplitude)
{
    std::vector<float> samples(size_t(frames) * 2);
    for (uint32_t f = 0; f < frames; ++f)
        samples[f * 2] = samples[f * 2 + 1] = amplitude * std::sin(2.0f * float(M_PI) * frequency * float(f) / float(rate));
    return samples;
}
} // namespace

TEST_F(AudioSampleProviderChannelTests, AnUnknownProviderGivesNoChannel)
{
    const size_t live = AudioSampleProviderChannel::GetLiveCount();
    EXPECT_EQ(nullptr, AudioSampleProviderChannel::Create(0xFFFFFFF7u));
    // The constructor adds the record to the set before Init fails, so an equal count shows that
    // the failure path removed it.
    EXPECT_EQ(live, AudioSampleProviderChannel::GetLiveCount());
}

TEST_F(AudioSampleProviderChannelTests, ADryProviderPlaysSilenceAndKeepsPlaying)
{
    AudioSampleProvider& provider = Provider(2, 48000);
    const size_t live = AudioSampleProviderChannel::GetLiveCount();
    AudioSampleProviderChannel* channel = Channel(provider);
    ASSERT_NE(nullptr, channel);
    EXPECT_EQ(live + 1, AudioSampleProviderChannel::GetLiveCount());
    EXPECT_EQ(3, provider.GetRefCount()) << "the registry's, the test's and the channel's";

    // Exact zero is expected: nothing was queued, so any other value would come from the padding
    // or from the unit's buffer.
    for (float sample : Mix(4 * 1024))
        ASSERT_EQ(0.0f, sample);
    AudioUpdate();
    ASSERT_NE(nullptr, channel->GetChannel().Get()) << "still there";
    bool playing = false;
    EXPECT_EQ(AudioKit::ResultOk, channel->GetChannel()->isPlaying(&playing));
    EXPECT_TRUE(playing);
    EXPECT_EQ(48000.0f, channel->GetChannel()->m_BaseFrequency);
}

TEST_F(AudioSampleProviderChannelTests, ClosingTheSoundSystemReleasesEveryChannel)
{
    AudioSampleProvider& provider = Provider(2, 48000);
    AudioSampleProviderChannel* first = Channel(provider);
    AudioSampleProviderChannel* second = Channel(provider);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    // Copies taken as an outside holder would have them. They must turn null through the shared
    // weak record, not merely because the record dropped its own handle.
    const SoundChannel handedOut[] = {first->GetChannel(), second->GetChannel()};
    const size_t live = AudioSampleProviderChannel::GetLiveCount();
    m_Audio->ReloadSoundSystem();
    ASSERT_NE(nullptr, m_Audio->GetFMODSystem());
    for (const SoundChannel& channel : handedOut)
        EXPECT_EQ(nullptr, channel.Get());
    EXPECT_FALSE(first->GetDSP());
    EXPECT_FALSE(second->GetDSP());
    EXPECT_EQ(live, AudioSampleProviderChannel::GetLiveCount()) << "the records stay";
    first->Release(); // again: nothing left to release
    AudioSampleProviderChannel::Destroy(first);
    // first was created first, so it is the front entry; left in, TearDown would destroy it a
    // second time.
    m_Channels.erase(m_Channels.begin());
    EXPECT_EQ(live - 1, AudioSampleProviderChannel::GetLiveCount());
}

// A source adopts the channel; a stereo sine queued into the provider reaches the WAV output as
// it is after the fade-in (64 frames of silence, then 64 fading in).
TEST_F(AudioSampleProviderChannelTests, ASineThroughASourceEndsInTheWavOutput)
{
    const std::string path = m_Scratch.Path() + "/provider.wav";
    // Set ahead of the reload, because the output is chosen when the sound system opens.
    GetBootConfigData().Set("audio-output", ("wav:" + path).c_str());
    // As a headless run: the WAV is mixed when asked, not paced by the wall clock.
    struct BatchMode
    {
        // Switched by constructor and destructor, so an assertion that returns early still
        // restores the mode.
        BatchMode() { SetBatchMode(true); }
        ~BatchMode() { SetBatchMode(false); }
    } batch;
    m_Audio->ReloadSoundSystem();
    ASSERT_NE(nullptr, m_Audio->GetFMODSystem());
    int32_t outputType = 0;
    m_Audio->GetFMODSystem()->GetOutput(&outputType);
    ASSERT_EQ(AudioKit::OutputWaveFile, outputType);

    // Twice the 4096 frames mixed below, so the provider cannot run dry and fade out during the
    // comparison, and well inside its one-second ring of 48000 frames.
    constexpr uint32_t kFrames = 8 * 1024;
    AudioSampleProvider& provider = Provider(2, 48000);
    const std::vector<float> sine = StereoSine(kFrames, 48000, 440.0f, 0.5f);
    ASSERT_EQ(kFrames, provider.QueueFrames(sine.data(), kFrames));
    AudioSampleProviderChannel* channel = Channel(provider);
    ASSERT_NE(nullptr, channel);
    AudioSource& source = Source(nullptr);
    source.AddChannel(channel->GetChannel());
    // Mixed here rather than by the manager's update, whose share follows the wall clock.
    ASSERT_EQ(AudioKit::ResultOk, m_Audio->GetFMODSystem()->MixFrames(4 * 1024));
    m_Audio->CloseSoundSystem();

    SF_INFO info;
    const std::vector<float> written = AudioKitTest::ReadWave(path, &info);
    ASSERT_EQ(2, info.channels);
    ASSERT_EQ(4 * 1024, info.frames);
    for (uint32_t f = 0; f < 64; ++f)
        ASSERT_EQ(0.0f, written[f * 2]) << f;
    // A float WAV: the mix as it was.
    for (uint32_t f = 128; f < 4 * 1024; ++f)
    {
        // Output frame f carries sine frame f - 64: frame 128 is compared with sine frame 64.
        // Frames 64 to 127 are left out because the fade-in still scales them.
        ASSERT_NEAR(sine[(f - 64) * 2], written[f * 2], 1e-6f) << f;
        ASSERT_NEAR(sine[(f - 64) * 2 + 1], written[f * 2 + 1], 1e-6f) << f;
    }
}

// The kit runs the unit at the output's two channels: a mono provider is read at its own pace
// and heard on both.
TEST_F(AudioSampleProviderChannelTests, AMonoProviderPlaysAtItsPaceOnBothSpeakers)
{
    AudioSampleProvider& provider = Provider(1, 48000);
    const std::vector<float> constant(4096, 0.5f);
    ASSERT_EQ(4096u, provider.QueueFrames(constant.data(), 4096));
    AudioSampleProviderChannel* channel = Channel(provider);
    ASSERT_NE(nullptr, channel);
    Source(nullptr).AddChannel(channel->GetChannel());

    const std::vector<float> out = Mix(2048);
    // The first read starts with 64 frames of silence: 2048 - 64 frames taken.
    EXPECT_EQ(4096u - 1984u, provider.GetStoredFrames());
    // Starts after the 64 silent and 64 fading frames, where the gain has reached one and the
    // constant must come through exactly.
    for (uint32_t f = 128; f < 2048; ++f)
    {
        ASSERT_EQ(0.5f, out[f * 2]) << f;
        ASSERT_EQ(0.5f, out[f * 2 + 1]) << f;
    }
}
