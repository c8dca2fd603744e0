#include "Platform/AudioKit/AudioKitEffects.h"

#include "Platform/AudioKit/AudioKitDspTypes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace AudioKit
{
struct EffectState
{
    int32_t type = 0;
    int rate = 0;
    int channels = 0;
    uint32_t delayFrames = 0; // the ring's length (echo)
    // From here on cleared by ClearEffectState.
    uint32_t write = 0;
    double gain = 1.0;     // normalise: the gain applied now
    double peak = 0.0;     // normalise: the loudest sample heard
    double envelope = 0.0; // compressor: the detector's level
    double phase = 0.0;    // chorus, flange: the sweep's phase in turns
    uint32_t lineWrite[6] = {}; // reverb: each line's write frame
    double biquad[8][2] = {};
    float* Delay() { return reinterpret_cast<float*>(this + 1); }
};

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kLongestEchoMs = 5000.0;

constexpr double kLongestChorusMs = 200.0; // a 100 ms delay swung by its whole depth
constexpr double kLongestFlangeMs = 10.0;
constexpr double kLongestPitchWindowMs = 100.0;
// The reverb's four parallel combs and two allpasses in series (the classic Schroeder lengths).
constexpr double kReverbLineMs[6] = {29.7, 37.1, 41.1, 43.7, 5.0, 1.7};
constexpr double kReverbAllpassGain = 0.7;

uint32_t ReverbLineFrames(int line, int rate) { return std::max(1u, uint32_t(std::lround(kReverbLineMs[line] * double(rate) / 1000.0))); }

// The delay line's frames: the longest delay, and for a swept one a frame to interpolate past it.
uint32_t DelayFrames(int32_t type, int rate)
{
    if (type == DspTypeReverb)
    {
        uint32_t frames = 0;
        for (int line = 0; line < 6; ++line)
            frames += ReverbLineFrames(line, rate);
        return frames;
    }
    const double ms = type == DspTypeEcho ? kLongestEchoMs : type == DspTypeChorus ? kLongestChorusMs : type == DspTypeFlange ? kLongestFlangeMs
                                                                                                                  : type == DspTypePitchShift ? kLongestPitchWindowMs : 0.0;
    if (ms == 0.0)
        return 0;
    return uint32_t(std::ceil(ms * double(rate) / 1000.0)) + (type == DspTypeEcho ? 0u : 2u);
}

// A one-pole smoothing coefficient reaching 1 - 1/e of a step after ms milliseconds.
double Coefficient(double ms, int rate) { return ms <= 0.0 ? 0.0 : std::exp(-1000.0 / (ms * double(rate))); }

void Echo(EffectState& s, const float* p, const float* in, float* out, uint32_t frames)
{
    // A feedback delay: what comes back after the delay goes round again, weakened by decay.
    const int channels = s.channels;
    const uint32_t ring = s.delayFrames;
    const uint32_t delay = std::clamp(uint32_t(std::lround(double(p[0]) * double(s.rate) / 1000.0)), 1u, ring);
    const float decay = p[1], dry = p[2], wet = p[3];
    float* line = s.Delay();
    uint32_t write = s.write;
    for (uint32_t f = 0; f < frames; ++f)
    {
        const uint32_t read = write >= delay ? write - delay : write + ring - delay;
        for (int c = 0; c < channels; ++c)
        {
            const float x = in[size_t(f) * size_t(channels) + size_t(c)];
            const float echo = line[size_t(read) * size_t(channels) + size_t(c)];
            line[size_t(write) * size_t(channels) + size_t(c)] = x + decay * echo;
            out[size_t(f) * size_t(channels) + size_t(c)] = dry * x + wet * echo;
        }
        write = write + 1 == ring ? 0 : write + 1;
    }
    s.write = write;
}

// out = dry x + wet x(t - d(t)), d(t) = centre + swing sin(2 pi hz t) frames, read between
// frames by linear interpolation: the chorus's and the flange's sweep.
void SweptDelay(EffectState& s, float dry, float wet, double centre, double swing, double hz, const float* in, float* out, uint32_t frames)
{
    const int channels = s.channels;
    const uint32_t ring = s.delayFrames;
    const double step = hz / double(s.rate), longest = double(ring - 2);
    float* line = s.Delay();
    uint32_t write = s.write;
    for (uint32_t f = 0; f < frames; ++f)
    {
        const double delay = std::clamp(centre + swing * std::sin(2.0 * kPi * s.phase), 0.0, longest);
        const uint32_t whole = uint32_t(delay);
        const float fraction = float(delay - double(whole));
        const uint32_t newer = write >= whole ? write - whole : write + ring - whole;
        const uint32_t older = newer == 0 ? ring - 1 : newer - 1;
        for (int c = 0; c < channels; ++c)
        {
            const size_t i = size_t(f) * size_t(channels) + size_t(c);
            line[size_t(write) * size_t(channels) + size_t(c)] = in[i];
            const float delayed = (1.0f - fraction) * line[size_t(newer) * size_t(channels) + size_t(c)] +
                                  fraction * line[size_t(older) * size_t(channels) + size_t(c)];
            out[i] = dry * in[i] + wet * delayed;
        }
        write = write + 1 == ring ? 0 : write + 1;
        s.phase += step;
        s.phase -= std::floor(s.phase);
    }
    s.write = write;
}

void Chorus(EffectState& s, const float* p, const float* in, float* out, uint32_t frames)
{
    const double centre = double(p[2]) * double(s.rate) / 1000.0;
    SweptDelay(s, p[0], p[1], centre, double(p[4]) * centre, p[3], in, out, frames);
}

void Flange(EffectState& s, const float* p, const float* in, float* out, uint32_t frames)
{
    // The delay sweeps from 0 to depth x 10 ms and back.
    const double half = double(p[2]) * kLongestFlangeMs / 2.0 * double(s.rate) / 1000.0;
    SweptDelay(s, p[0], p[1], half, half, p[3], in, out, frames);
}

void PitchShift(EffectState& s, const float* p, const float* in, float* out, uint32_t frames)
{
    // Two taps sweep the delay line at 1 - ratio frames per frame, which plays what they read
    // ratio times as fast; each jumps back across the window where its weight, sin^2 of its place
    // in the window, is 0, half a window apart so the weights sum to 1. Ratio 1 passes the input.
    const int channels = s.channels;
    const uint32_t ring = s.delayFrames;
    const double ratio = p[0];
    const double window = std::min(double(p[1]) * double(s.rate) / 1000.0, double(ring - 2));
    float* line = s.Delay();
    uint32_t write = s.write;
    for (uint32_t f = 0; f < frames; ++f)
    {
        for (int c = 0; c < channels; ++c)
            line[size_t(write) * size_t(channels) + size_t(c)] = in[size_t(f) * size_t(channels) + size_t(c)];
        if (ratio == 1.0)
            std::memcpy(out + size_t(f) * size_t(channels), in + size_t(f) * size_t(channels), size_t(channels) * sizeof(float));
        else
        {
            float* o = out + size_t(f) * size_t(channels);
            std::fill(o, o + channels, 0.0f);
            for (double place : {s.phase, s.phase + 0.5 - std::floor(s.phase + 0.5)})
            {
                const double weight = std::pow(std::sin(kPi * place), 2.0);
                const double delay = place * window;
                const uint32_t whole = uint32_t(delay);
                const float fraction = float(delay - double(whole));
                const uint32_t newer = write >= whole ? write - whole : write + ring - whole;
                const uint32_t older = newer == 0 ? ring - 1 : newer - 1;
                for (int c = 0; c < channels; ++c)
                    o[c] += float(weight) * ((1.0f - fraction) * line[size_t(newer) * size_t(channels) + size_t(c)] +
                                             fraction * line[size_t(older) * size_t(channels) + size_t(c)]);
            }
            s.phase += (1.0 - ratio) / window;
            s.phase -= std::floor(s.phase);
        }
        write = write + 1 == ring ? 0 : write + 1;
    }
    s.write = write;
}

void SchroederReverb(EffectState& s, const float* p, const float* in, float* out, uint32_t frames)
{
    // Each comb feeds back with the gain that takes it down 60 dB in the decay time; their mean
    // goes through the two allpasses, which thicken the echoes without changing the decay. The
    // lines lie one after another in the delay block, each of all channels.
    const int channels = s.channels;
    const double decay = p[0];
    const float dry = p[1], wet = p[2];
    uint32_t length[6], start[6];
    float gain[4];
    uint32_t offset = 0;
    for (int line = 0; line < 6; ++line)
    {
        length[line] = ReverbLineFrames(line, s.rate);
        start[line] = offset;
        offset += length[line];
        if (line < 4)
            gain[line] = float(std::pow(10.0, -3.0 * double(length[line]) / double(s.rate) / decay));
    }
    float* block = s.Delay();
    auto at = [&](int line, uint32_t frame, int c) -> float& {
        return block[(size_t(start[line]) + size_t(frame)) * size_t(channels) + size_t(c)];
    };
    const float g = float(kReverbAllpassGain);
    for (uint32_t f = 0; f < frames; ++f)
    {
        for (int c = 0; c < channels; ++c)
        {
            const size_t i = size_t(f) * size_t(channels) + size_t(c);
            const float x = in[i];
            float sum = 0.0f;
            for (int line = 0; line < 4; ++line)
            {
                // The ring's oldest frame is the one about to be written: it left d frames ago.
                float& w = at(line, s.lineWrite[line], c);
                const float delayed = w;
                w = x + gain[line] * delayed;
                sum += delayed;
            }
            float v = 0.25f * sum;
            for (int line = 4; line < 6; ++line)
            {
                float& w = at(line, s.lineWrite[line], c);
                const float delayed = w;
                w = v + g * delayed;
                v = -g * w + delayed;
            }
            out[i] = dry * x + wet * v;
        }
        for (int line = 0; line < 6; ++line)
            s.lineWrite[line] = s.lineWrite[line] + 1 == length[line] ? 0 : s.lineWrite[line] + 1;
    }
}

void Distortion(const EffectState& s, const float* p, const float* in, float* out, uint32_t frames)
{
    // y = (1 + k) x / (1 + k |x|), k = 2 level / (1 - level): level 0 passes the signal, full
    // scale stays full scale, and the curve steepens towards a square wave as level nears 1.
    const double level = std::min(double(p[0]), 0.99);
    const float k = float(2.0 * level / (1.0 - level));
    const size_t count = size_t(frames) * size_t(s.channels);
    for (size_t i = 0; i < count; ++i)
        out[i] = (1.0f + k) * in[i] / (1.0f + k * std::fabs(in[i]));
}

void Normalise(EffectState& s, const float* p, const float* in, float* out, uint32_t frames)
{
    // Raises the loudest sample heard so far towards full scale: the gain that would, never more
    // than the maximum gain, and for peaks below the threshold the threshold's. It rises over the
    // fade time (a one-pole glide) and falls at once, so a louder peak never overshoots.
    const int channels = s.channels;
    const double rise = Coefficient(double(p[0]), s.rate);
    const double threshold = p[1], maximum = p[2];
    for (uint32_t f = 0; f < frames; ++f)
    {
        const float* x = in + size_t(f) * size_t(channels);
        for (int c = 0; c < channels; ++c)
            s.peak = std::max(s.peak, double(std::fabs(x[c])));
        const double floor = std::max(s.peak, threshold);
        const double target = floor > 0.0 ? std::min(maximum, 1.0 / floor) : maximum;
        s.gain = target < s.gain ? target : target + rise * (s.gain - target);
        for (int c = 0; c < channels; ++c)
            out[size_t(f) * size_t(channels) + size_t(c)] = float(double(x[c]) * s.gain);
    }
}

void ParametricEq(EffectState& s, const float* p, const float* in, float* out, uint32_t frames)
{
    // A peaking biquad (the audio cookbook's): gain at the centre, its bandwidth in octaves
    // between the half-gain (in dB) points; transposed direct form II in doubles.
    const int channels = s.channels;
    const double centre = std::min(double(p[0]), 0.49 * double(s.rate));
    const double a = std::sqrt(double(p[2]));
    const double w0 = 2.0 * kPi * centre / double(s.rate);
    const double alpha = std::sin(w0) * std::sinh(std::log(2.0) / 2.0 * double(p[1]) * w0 / std::sin(w0));
    const double a0 = 1.0 + alpha / a;
    const double b0 = (1.0 + alpha * a) / a0, b1 = -2.0 * std::cos(w0) / a0, b2 = (1.0 - alpha * a) / a0;
    const double a1 = b1, a2 = (1.0 - alpha / a) / a0;
    for (uint32_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
        {
            const size_t i = size_t(f) * size_t(channels) + size_t(c);
            double* z = s.biquad[c];
            const double x = in[i];
            const double y = b0 * x + z[0];
            z[0] = b1 * x - a1 * y + z[1];
            z[1] = b2 * x - a2 * y;
            out[i] = float(y);
        }
}

void Compressor(EffectState& s, const float* p, const float* in, float* out, uint32_t frames)
{
    // A feed-forward peak compressor, its channels linked: the detector follows the loudest
    // channel with the attack time rising and the release time falling; above the threshold
    // the level grows 1/ratio dB per dB; the make-up gain applies throughout.
    const int channels = s.channels;
    const double threshold = p[0], slope = 1.0 - 1.0 / double(p[1]), makeup = p[4];
    const double attack = Coefficient(double(p[2]), s.rate), release = Coefficient(double(p[3]), s.rate);
    for (uint32_t f = 0; f < frames; ++f)
    {
        const float* x = in + size_t(f) * size_t(channels);
        double level = 0.0;
        for (int c = 0; c < channels; ++c)
            level = std::max(level, double(std::fabs(x[c])));
        const double k = level > s.envelope ? attack : release;
        s.envelope = level + k * (s.envelope - level);
        const double over = 20.0 * std::log10(std::max(s.envelope, 1e-10)) - threshold;
        const double gain = std::pow(10.0, (makeup - (over > 0.0 ? over * slope : 0.0)) / 20.0);
        for (int c = 0; c < channels; ++c)
            out[size_t(f) * size_t(channels) + size_t(c)] = float(double(x[c]) * gain);
    }
}
} // namespace

bool IsEffectType(int32_t type) { return type >= DspTypeEcho && type <= DspTypeReverb; }

size_t EffectStateBytes(int32_t type, int rate, int channels)
{
    size_t bytes = sizeof(EffectState);
    bytes += size_t(DelayFrames(type, rate)) * size_t(channels) * sizeof(float);
    return bytes;
}

EffectState* MakeEffectState(void* block, int32_t type, int rate, int channels)
{
    EffectState* state = new (block) EffectState;
    state->type = type;
    state->rate = rate;
    state->channels = channels;
    state->delayFrames = DelayFrames(type, rate);
    ClearEffectState(*state);
    return state;
}

void ClearEffectState(EffectState& s)
{
    s.write = 0;
    s.gain = 1.0;
    s.peak = 0.0;
    s.envelope = 0.0;
    s.phase = 0.0;
    std::memset(s.lineWrite, 0, sizeof(s.lineWrite));
    std::memset(s.biquad, 0, sizeof(s.biquad));
    std::memset(s.Delay(), 0, size_t(s.delayFrames) * size_t(s.channels) * sizeof(float));
}

void ProcessEffect(EffectState& s, const float* parameters, const float* in, float* out, uint32_t frames)
{
    switch (s.type)
    {
    case DspTypeEcho: Echo(s, parameters, in, out, frames); break;
    case DspTypeDistortion: Distortion(s, parameters, in, out, frames); break;
    case DspTypeNormalise: Normalise(s, parameters, in, out, frames); break;
    case DspTypeParametricEq: ParametricEq(s, parameters, in, out, frames); break;
    case DspTypeCompressor: Compressor(s, parameters, in, out, frames); break;
    case DspTypeChorus: Chorus(s, parameters, in, out, frames); break;
    case DspTypeFlange: Flange(s, parameters, in, out, frames); break;
    case DspTypePitchShift: PitchShift(s, parameters, in, out, frames); break;
    case DspTypeReverb: SchroederReverb(s, parameters, in, out, frames); break;
    default: std::memcpy(out, in, size_t(frames) * size_t(s.channels) * sizeof(float)); break;
    }
}
} // namespace AudioKit
