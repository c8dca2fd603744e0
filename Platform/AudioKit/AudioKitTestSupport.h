#pragma once
// A kit system on the memory output (48 kHz, stereo, blocks of 1024) for sample-exact tests, and
// sounds made from float samples.
#include "Platform/AudioKit/AudioKit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace AudioKitTest
{
constexpr int kRate = 48000;
constexpr uint32_t kBlock = 1024;

// A 440 Hz sine of frames frames at kRate, amplitude 1.
std::vector<float> Sine(uint32_t frames, double hz = 440.0);

class KitFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Creates and initialises the system (SetUp does it with these defaults).
    void Start(int virtualChannels = 64, int realChannels = 64, int resampler = AudioKit::ResamplerDefault);

    AudioKit::Sound MakeSound(const std::vector<float>& samples, int channels = 1, uint32_t mode = 0);
    AudioKit::Channel Play(AudioKit::Sound sound, bool paused = false);
    // Mixes frames and returns them (interleaved stereo).
    std::vector<float> Mix(uint32_t frames);

    AudioKit::System* m_System = nullptr;
    AudioKit::ChannelGroup m_Master;
};

// Counts allocations made on a thread while it mixes a block (between the system callback's
// begin and end of the mix, which MarkMixing, installed as the callback, marks), through the
// sanitizer's allocator hooks. False where there are none (no counting).
extern std::atomic<int> g_MixerAllocations;
bool CountMixerAllocations();
AudioKit::Result MarkMixing(AudioKit::System* system, int32_t type, void* data1, void* data2);

// Expects every sample of actual to be within 1e-6 of expected, naming the first that is not.
void ExpectSamples(const std::vector<float>& actual, const std::vector<double>& expected, const char* what);
} // namespace AudioKitTest
