// The audio kit's mixer beside a plain float loop: N looping mono voices with volume and pan
// into one stereo block of 1024 frames. The kit pays for its graph (a buffer per voice, the
// group's sum, commands, voice ranking); the peer does only the multiply-adds over the same
// sample buffers.
#include "Platform/AudioKit/AudioKit.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr uint32_t kBlock = 1024;
constexpr uint32_t kSoundFrames = 48000;

std::vector<std::vector<float>> Sines(int voices)
{
    auto sines = std::vector<std::vector<float>>(size_t(voices), std::vector<float>(kSoundFrames));
    for (int v = 0; v < voices; ++v)
        for (uint32_t i = 0; i < kSoundFrames; ++i)
            sines[size_t(v)][i] = float(std::sin(2.0 * M_PI * (110.0 + v) * i / 48000.0));
    return sines;
}

float VoiceVolume(int v) { return 0.5f / float(1 + v % 7); }
float VoicePan(int v) { return float(v % 5) / 2.0f - 1.0f; }

void MixVoices(benchmark::State& state)
{
    const int voices = int(state.range(0));
    const auto sines = Sines(voices);
    AudioKit::System* system = nullptr;
    AudioKit::CreateSystem(&system);
    system->SetOutput(AudioKit::OutputMemory);
    system->SetDSPBufferSize(kBlock, 4);
    system->SetSoftwareChannels(voices);
    if (system->Init(voices, 0, nullptr) != AudioKit::ResultOk)
    {
        state.SkipWithError("init failed");
        return;
    }
    for (int v = 0; v < voices; ++v)
    {
        AudioKit::CreateSoundInfo info;
        info.length = kSoundFrames * sizeof(float);
        info.numChannels = 1;
        info.defaultFrequency = 48000;
        info.format = AudioKit::FormatPcmFloat;
        AudioKit::Sound sound;
        system->CreateSound(reinterpret_cast<const char*>(sines[size_t(v)].data()),
                            AudioKit::ModeOpenRaw | AudioKit::ModeOpenMemoryPoint | AudioKit::ModeLoopNormal, &info, &sound);
        AudioKit::Channel channel;
        system->PlaySound(-1, sound, true, &channel);
        channel.SetVolume(VoiceVolume(v));
        channel.SetPan(VoicePan(v));
        channel.SetPaused(false);
    }
    for (auto _ : state)
    {
        system->MixFrames(kBlock);
        const float* out = nullptr;
        system->GetMixedFrames(&out, nullptr, nullptr);
        benchmark::DoNotOptimize(out[0]);
    }
    system->Release();
    state.SetItemsProcessed(state.iterations() * voices * kBlock);
}
BENCHMARK(MixVoices)->Name("MixVoices/project")->Arg(32)->Arg(256);

// The same multiply-adds: each voice's block of samples, times its two pan gains, into the
// stereo block.
void PlainLoop(benchmark::State& state)
{
    const int voices = int(state.range(0));
    const auto sines = Sines(voices);
    std::vector<float> gains(size_t(voices) * 2);
    for (int v = 0; v < voices; ++v)
    {
        float angle = (VoicePan(v) + 1.0f) * float(M_PI / 4.0);
        gains[2 * size_t(v)] = VoiceVolume(v) * std::cos(angle);
        gains[2 * size_t(v) + 1] = VoiceVolume(v) * std::sin(angle);
    }
    std::vector<float> out(2 * kBlock);
    uint32_t position = 0;
    for (auto _ : state)
    {
        std::fill(out.begin(), out.end(), 0.0f);
        for (int v = 0; v < voices; ++v)
        {
            const float* in = sines[size_t(v)].data() + position;
            const float left = gains[2 * size_t(v)], right = gains[2 * size_t(v) + 1];
            for (uint32_t i = 0; i < kBlock; ++i)
            {
                out[2 * i] += in[i] * left;
                out[2 * i + 1] += in[i] * right;
            }
        }
        position = (position + kBlock) % (kSoundFrames - kBlock);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * voices * kBlock);
}
BENCHMARK(PlainLoop)->Name("MixVoices/peer-floatloop")->Arg(32)->Arg(256);
} // namespace
