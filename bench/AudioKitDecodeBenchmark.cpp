// Decoding a 10 s stereo Ogg Vorbis clip at 44.1 kHz: the audio kit's whole-sample open from
// memory against libsndfile's sf_readf_float called directly over the same bytes (what the kit
// decodes with, so the ratio is the kit's own cost: sniffing, the page check, its buffer).
#include "Platform/AudioKit/AudioKit.h"
#include "Tools/DataBuilder/AudioClipWriter.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
// Encodes the clip on the first call only; later calls from either benchmark get the same bytes,
// which live until the process ends and so can be pointed at without a copy.
const std::vector<uint8_t>& Clip()
{
    static const std::vector<uint8_t> bytes = [] {
        AudioClipSamples clip;
        clip.channels = 2;
        clip.frequency = 44100;
        // 441000 frames at 44100 Hz make the 10 s. Channel 0 carries 220 Hz and channel 1 330 Hz,
        // so the two differ, and the peaks add up to at most 0.3 + 0.1 = 0.4, well short of
        // clipping.
        for (uint32_t i = 0; i < 441000; ++i)
            for (int c = 0; c < 2; ++c)
                clip.interleaved.push_back(float(0.3 * std::sin(2.0 * M_PI * (220.0 + 110.0 * c) * i / 44100.0) +
                                                 0.1 * std::sin(2.0 * M_PI * 3000.0 * i / 44100.0)));
        std::vector<uint8_t> encoded;
        EncodeAudioClip(clip, AudioClipVorbis, &encoded, 0.5);
        return encoded;
    }();
    return bytes;
}

void DecodeThroughKit(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = Clip();
    AudioKit::System* system = nullptr;
    AudioKit::CreateSystem(&system);
    system->SetOutput(AudioKit::OutputMemory);
    system->Init(8, 0, nullptr);
    AudioKit::CreateSoundInfo info;
    // The length is that of the encoded bytes, not of the decoded samples.
    info.length = uint32_t(bytes.size());
    for (auto _ : state)
    {
        AudioKit::Sound sound;
        if (system->CreateSound(reinterpret_cast<const char*>(bytes.data()), AudioKit::ModeOpenMemoryPoint | AudioKit::ModeCreateSample,
                                &info, &sound) != AudioKit::ResultOk)
        {
            state.SkipWithError("the kit refused the clip");
            break;
        }
        // Release and update sit inside the timed loop, so the cost of freeing counts too and
        // sounds do not pile up between iterations.
        sound.Release();
        system->Update(); // frees it
    }
    system->Release();
}

// The read cursor handed to the callbacks below as their user pointer. It borrows the bytes and
// must outlive the SNDFILE opened on it.
struct Memory
{
    const std::vector<uint8_t>* bytes;
    sf_count_t position;
};

void DecodeThroughLibsndfile(benchmark::State& state)
{
    // The order is fixed by libsndfile: length, seek, read, write, tell. Write takes nothing, as
    // the clip is only read.
    SF_VIRTUAL_IO io = {
        [](void* user) { return sf_count_t(static_cast<Memory*>(user)->bytes->size()); },
        [](sf_count_t offset, int whence, void* user) {
            Memory& m = *static_cast<Memory*>(user);
            // SEEK_SET falls through to base 0. With 1000 bytes, SEEK_END and an offset of -10
            // give 990.
            m.position = (whence == SEEK_CUR ? m.position : whence == SEEK_END ? sf_count_t(m.bytes->size()) : 0) + offset;
            return m.position;
        },
        [](void* out, sf_count_t count, void* user) {
            Memory& m = *static_cast<Memory*>(user);
            // Cuts the last read short: at 900 of 1000 bytes a request for 200 gets 100, and the
            // next gets 0, the end of the data.
            const sf_count_t n = std::clamp<sf_count_t>(sf_count_t(m.bytes->size()) - m.position, 0, count);
            std::memcpy(out, m.bytes->data() + m.position, size_t(n));
            m.position += n;
            return n;
        },
        [](const void*, sf_count_t, void*) { return sf_count_t(0); },
        [](void* user) { return static_cast<Memory*>(user)->position; }};
    for (auto _ : state)
    {
        Memory memory{&Clip(), 0};
        // libsndfile wants the format field zero when opening a file for reading.
        SF_INFO info = {};
        SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &memory);
        if (file == nullptr)
        {
            state.SkipWithError("libsndfile refused the clip");
            break;
        }
        // Sized only after the open, which fills in frames and channels. Plain new float[] leaves
        // the memory unset, so no zero fill is timed.
        std::unique_ptr<float[]> samples(new float[size_t(info.frames) * size_t(info.channels)]);
        benchmark::DoNotOptimize(sf_readf_float(file, samples.get(), info.frames));
        sf_close(file);
    }
}
} // namespace

BENCHMARK(DecodeThroughKit)->Name("DecodeVorbis10s/project")->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeThroughLibsndfile)->Name("DecodeVorbis10s/peer-libsndfile")->Unit(benchmark::kMillisecond);
