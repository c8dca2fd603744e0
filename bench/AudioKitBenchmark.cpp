// The audio kit's mixer beside a plain float loop: N looping mono voices with volume and pan
// into one stereo block of 1024 frames. The kit pays for its graph (a buffer per voice, the
// group's sum, commands, voice ranking); the peer does only the multiply-adds over the same
// sample buffers.
//
// Resampling: the same voices at 44.1 kHz into the 48 kHz mix, through the kit's band-limited
// converter, beside the kit's linear interpolator (the cost of the quality) and beside
// libsamplerate's converter driven directly (the floor for that converter).
#include "Platform/AudioKit/AudioKit.h"

#include <benchmark/benchmark.h>
#include <samplerate.h>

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

// The kit mixing the voices, each at rate (Hz) into 48 kHz, through the resampler given.
void MixKitVoices(benchmark::State& state, int rate, int resampler)
{
    const int voices = int(state.range(0));
    const auto sines = Sines(voices);
    AudioKit::System* system = nullptr;
    AudioKit::CreateSystem(&system);
    system->SetOutput(AudioKit::OutputMemory);
    system->SetDSPBufferSize(kBlock, 4);
    system->SetSoftwareFormat(48000, AudioKit::FormatPcmFloat, 0, 0, resampler);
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
        info.defaultFrequency = rate;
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

void MixVoices(benchmark::State& state) { MixKitVoices(state, 48000, AudioKit::ResamplerDefault); }
BENCHMARK(MixVoices)->Name("MixVoices/project")->Arg(32)->Arg(256);

void ResampleBandLimited(benchmark::State& state) { MixKitVoices(state, 44100, AudioKit::ResamplerBandLimited); }
BENCHMARK(ResampleBandLimited)->Name("ResampleVoices/project")->Arg(8)->Arg(32);

void ResampleLinear(benchmark::State& state) { MixKitVoices(state, 44100, AudioKit::ResamplerLinear); }
BENCHMARK(ResampleLinear)->Name("ResampleVoices/peer-linear")->Arg(8)->Arg(32);

// libsamplerate's same converter, one per voice, straight from the looping sines into a block
// per voice, then the pan's multiply-adds into the stereo block.
void ResampleDirect(benchmark::State& state)
{
    const int voices = int(state.range(0));
    const auto sines = Sines(voices);
    std::vector<SRC_STATE*> converters;
    std::vector<uint32_t> positions(size_t(voices), 0);
    for (int v = 0; v < voices; ++v)
    {
        int error = 0;
        converters.push_back(src_new(SRC_SINC_BEST_QUALITY, 1, &error));
    }
    std::vector<float> resampled(kBlock), out(2 * kBlock);
    for (auto _ : state)
    {
        std::fill(out.begin(), out.end(), 0.0f);
        for (int v = 0; v < voices; ++v)
        {
            long made = 0;
            while (made < long(kBlock))
            {
                uint32_t& position = positions[size_t(v)];
                SRC_DATA data{};
                data.data_in = sines[size_t(v)].data() + position;
                data.input_frames = long(kSoundFrames - position);
                data.data_out = resampled.data() + made;
                data.output_frames = long(kBlock) - made;
                data.src_ratio = 48000.0 / 44100.0;
                src_process(converters[size_t(v)], &data);
                position = uint32_t((position + uint32_t(data.input_frames_used)) % kSoundFrames);
                made += data.output_frames_gen;
            }
            float angle = (VoicePan(v) + 1.0f) * float(M_PI / 4.0);
            const float left = VoiceVolume(v) * std::cos(angle), right = VoiceVolume(v) * std::sin(angle);
            for (uint32_t i = 0; i < kBlock; ++i)
            {
                out[2 * i] += resampled[i] * left;
                out[2 * i + 1] += resampled[i] * right;
            }
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    for (SRC_STATE* converter : converters)
        src_delete(converter);
    state.SetItemsProcessed(state.iterations() * voices * kBlock);
}
BENCHMARK(ResampleDirect)->Name("ResampleVoices/peer-libsamplerate")->Arg(8)->Arg(32);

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
