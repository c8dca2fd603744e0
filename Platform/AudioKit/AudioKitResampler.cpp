#include "Platform/AudioKit/AudioKitResampler.h"

#include "Platform/AudioKit/AudioKitInternal.h"

#include <samplerate.h>

#include <cmath>

namespace AudioKit
{
namespace
{
// The best sinc: its band reaches 97 % of Nyquist, so tones up to 0.45 of the rate keep 136 dB
// (the medium one's 90 % band cut them to 13 dB). It costs about four times the medium one's work
// and three times its memory (434 KB a mono converter).
constexpr int kConverter = SRC_SINC_BEST_QUALITY;
} // namespace

VoiceResampler* NewResampler(int channels)
{
    VoiceResampler* resampler = KitNew<VoiceResampler>();
    if (resampler == nullptr)
        return nullptr;
    int error = 0;
    resampler->state = src_new(kConverter, channels, &error);
    resampler->channels = channels;
    if (resampler->state == nullptr)
    {
        KitDelete(resampler);
        return nullptr;
    }
    return resampler;
}

void FreeResampler(VoiceResampler* resampler)
{
    if (resampler == nullptr)
        return;
    src_delete(resampler->state);
    KitDelete(resampler);
}

void ResetResampler(VoiceResampler& resampler) { src_reset(resampler.state); }

uint32_t Resample(VoiceResampler& resampler, double step, VoiceTape& tape, float* out, uint32_t frames)
{
    // The ratio changes at the block's first frame, as the cursor's step does (no ramp).
    const double ratio = 1.0 / step;
    src_set_ratio(resampler.state, ratio);
    uint32_t made = 0;
    // Each pass either takes input or makes output; a pass that does neither has a dry tape.
    while (made < frames)
    {
        const uint32_t want = uint32_t(std::ceil(double(frames - made) * step)) + 1;
        const float* in = nullptr;
        const uint32_t available = tape.Peek(&in, want);
        SRC_DATA data{};
        data.data_in = in;
        data.input_frames = long(available);
        data.data_out = out + size_t(made) * size_t(resampler.channels);
        data.output_frames = long(frames - made);
        data.src_ratio = ratio;
        if (src_process(resampler.state, &data) != 0)
            break;
        tape.Advance(uint32_t(data.input_frames_used));
        made += uint32_t(data.output_frames_gen);
        if (data.input_frames_used == 0 && data.output_frames_gen == 0)
            break;
    }
    return made;
}
} // namespace AudioKit
