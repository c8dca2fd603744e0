// Clips written by the data builder, read back by the player's audio kit.
#include "Tools/DataBuilder/AudioClipWriter.h"

#include "Platform/AudioKit/AudioKit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Makes an interleaved sine of amplitude 0.5 in which channel c carries 440 * (c + 1) Hz, so two
// channels hold 440 and 880 Hz. The vector ends up with frames * channels samples.
AudioClipSamples Sine(int channels, int frequency, uint32_t frames)
{
    AudioClipSamples clip;
    clip.channels = channels;
    clip.frequency = frequency;
    for (uint32_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            clip.interleaved.push_back(float(0.5 * std::sin(2.0 * M_PI * 440.0 * (c + 1) * i / frequency)));
    return clip;
}

// Runs the audio kit on its memory output, so that clips are decoded by the kit without a sound
// device.
class AudioClipWriterTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(AudioKit::CreateSystem(&m_System), AudioKit::ResultOk);
        ASSERT_EQ(m_System->SetOutput(AudioKit::OutputMemory), AudioKit::ResultOk);
        ASSERT_EQ(m_System->Init(8, 0, nullptr), AudioKit::ResultOk);
    }
    void TearDown() override { EXPECT_EQ(m_System->Release(), AudioKit::ResultOk); }

    // The kit's decode of the bytes.
    std::vector<float> Read(const std::vector<uint8_t>& bytes, int* channels, float* frequency)
    {
        AudioKit::CreateSoundInfo info;
        // A bare pointer says nothing about its size, so the kit is given the byte count.
        info.length = uint32_t(bytes.size());
        AudioKit::Sound sound;
        EXPECT_EQ(m_System->CreateSound(reinterpret_cast<const char*>(bytes.data()), AudioKit::ModeOpenMemory, &info, &sound),
                  AudioKit::ResultOk);
        // Asked in bytes because Lock below takes its range in bytes.
        uint32_t length = 0;
        EXPECT_EQ(sound.GetLength(&length, AudioKit::TimeUnitPcmBytes), AudioKit::ResultOk);
        EXPECT_EQ(sound.GetFormat(nullptr, nullptr, channels, nullptr), AudioKit::ResultOk);
        EXPECT_EQ(sound.GetDefaults(frequency, nullptr), AudioKit::ResultOk);
        void *first = nullptr, *second = nullptr;
        uint32_t firstLength = 0, secondLength = 0;
        EXPECT_EQ(sound.Lock(0, length, &first, &second, &firstLength, &secondLength), AudioKit::ResultOk);
        // The locked block is read as floats, so 800 bytes are 200 samples across all channels.
        // They are copied here because the block belongs to the sound, which is released next.
        std::vector<float> samples(static_cast<float*>(first), static_cast<float*>(first) + firstLength / sizeof(float));
        EXPECT_EQ(sound.Release(), AudioKit::ResultOk);
        return samples;
    }

    AudioKit::System* m_System = nullptr;
};

TEST_F(AudioClipWriterTests, PcmAndVorbisClipsReadBackThroughTheKit)
{
    // 22057 frames are half a second and 7 more. The odd count makes the size check fail if
    // encoding or decoding rounds the clip to whole blocks.
    const AudioClipSamples clip = Sine(2, 44100, 22050 + 7);
    for (int32_t format : {int32_t(AudioClipPcm), int32_t(AudioClipVorbis)})
    {
        SCOPED_TRACE(format);
        std::vector<uint8_t> bytes;
        ASSERT_EQ(EncodeAudioClip(clip, format, &bytes, 0.8), "");
        int channels = 0;
        float frequency = 0.0f;
        const std::vector<float> read = Read(bytes, &channels, &frequency);
        EXPECT_EQ(channels, 2);
        EXPECT_EQ(frequency, 44100.0f);
        ASSERT_EQ(read.size(), clip.interleaved.size()); // the exact frame count, also for Vorbis
        // 16-bit PCM within a step (libsndfile's clipping conversion truncates); Vorbis within
        // what a lossy codec keeps of a sine.
        const double tolerance = format == AudioClipPcm ? 1.0 / 32767.0 + 1e-7 : 0.05;
        // Both sides are interleaved alike: in stereo, index 5 is the right sample of frame 2 in
        // each.
        for (size_t i = 0; i < read.size(); ++i)
            ASSERT_NEAR(read[i], clip.interleaved[i], tolerance) << "sample " << i;
    }
}

// EncodeAudioClip stops at the first rule that is broken, so each case starts from valid samples
// and breaks just one.
TEST_F(AudioClipWriterTests, WhatThePlayerCannotReadIsRefused)
{
    // Filled beforehand, so that the emptiness check shows that a refusal also clears old content.
    std::vector<uint8_t> bytes{1, 2, 3};
    AudioClipSamples clip = Sine(1, 48000, 100);
    EXPECT_EQ(EncodeAudioClip(clip, 7, &bytes), "compression format 7 is not written (PCM 0 and Vorbis 1 are)");
    EXPECT_TRUE(bytes.empty());
    clip.channels = 0;
    EXPECT_EQ(EncodeAudioClip(clip, AudioClipPcm, &bytes), "a clip has 1 to 8 channels, not 0");
    clip = Sine(2, 48000, 100);
    // 200 samples become 199, which leaves the last frame without its right channel.
    clip.interleaved.pop_back();
    EXPECT_EQ(EncodeAudioClip(clip, AudioClipPcm, &bytes), "the samples are not whole frames of 2 channels");
    clip = Sine(1, 48000, 100);
    // One bad value among 100 is enough, since the check goes through the samples until it finds
    // one.
    clip.interleaved[5] = NAN;
    EXPECT_EQ(EncodeAudioClip(clip, AudioClipVorbis, &bytes), "a sample is not a finite number");
    clip = Sine(1, 100, 100);
    EXPECT_EQ(EncodeAudioClip(clip, AudioClipPcm, &bytes), "a clip's frequency is 1000 to 192000 Hz, not 100");
    EXPECT_TRUE(bytes.empty());
}

// Values outside -1..1 have to stop at full scale: 2 reads back as about 1 and -2 as about -1. If
// they wrapped round, a loud peak would come back at a wrong level. The 0.25 shows that samples
// within range keep their value.
TEST_F(AudioClipWriterTests, PcmPastFullScaleIsClipped)
{
    AudioClipSamples clip;
    clip.channels = 1;
    clip.frequency = 48000;
    clip.interleaved = {2.0f, -2.0f, 0.25f};
    std::vector<uint8_t> bytes;
    ASSERT_EQ(EncodeAudioClip(clip, AudioClipPcm, &bytes), "");
    int channels = 0;
    float frequency = 0.0f;
    const std::vector<float> read = Read(bytes, &channels, &frequency);
    ASSERT_EQ(read.size(), 3u);
    // The tolerance of 0.0001 is a little over three 16-bit steps.
    EXPECT_NEAR(read[0], 1.0f, 1e-4);
    EXPECT_NEAR(read[1], -1.0f, 1e-4);
    EXPECT_NEAR(read[2], 0.25f, 1e-4);
}
} // namespace
