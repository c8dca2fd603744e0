#pragma once
// Built-in unit types of System::CreateDSPByType. The mixer's own effect numbers (1..999) map
// onto these; a type the table does not know is refused (80), so the mixer names it.
#include <cstdint>

namespace AudioKit
{
enum DspType : int32_t
{
    DspTypeUnknown = 0,     // pass-through
    DspTypeMixer = 1,       // pass-through: a summing point
    DspTypeGain = 2,        // parameter 0: linear gain 0..10 (default 1)
    DspTypeLowPass = 3,     // first-order Butterworth (bilinear, cutoff pre-warped, held below Nyquist); parameter 0: cutoff Hz 10..22000 (default 5000)
    DspTypeHighPass = 4,    // likewise; parameter 0: cutoff Hz 10..22000 (default 5000)
    DspTypeOscillator = 5,  // sine; parameter 0: frequency Hz 1..22000 (default 220), ignores its input
    // Feedback echo: out = dry x + wet e, e[n] = x[n - d] + decay e[n - d]. Parameters: 0 delay ms
    // 1..5000 (500), 1 decay 0..1 (0.5), 2 dry level 0..1 (1), 3 wet level 0..1 (1).
    DspTypeEcho = 6,
    // Soft clipper y = (1 + k) x / (1 + k |x|), k = 2 level / (1 - level) (level held at 0.99 at
    // most). Parameter 0: level 0..1 (0.5).
    DspTypeDistortion = 7,
    // Raises the loudest sample heard so far to full scale: gain min(maximum, 1 / max(peak,
    // threshold)), rising over the fade time (one pole: 1 - 1/e of the way after it), falling at
    // once. Parameters: 0 fade time ms 0..20000 (5000), 1 threshold 0..1 (0.1), 2 maximum gain
    // 1..100000 (20).
    DspTypeNormalise = 8,
    // Peaking biquad: gain at the centre, bandwidth in octaves. Parameters: 0 centre Hz
    // 20..22000 (8000, held below Nyquist), 1 bandwidth octaves 0.2..5 (1), 2 linear gain 0.05..3 (1).
    DspTypeParametricEq = 9,
    // Feed-forward peak compressor, channels linked, one-pole detector. Parameters: 0 threshold
    // dB -60..0 (0), 1 ratio 1..50 (2.5), 2 attack ms 0.1..1000 (20), 3 release ms 10..5000
    // (100), 4 make-up gain dB 0..30 (0).
    DspTypeCompressor = 10,
    // A swept delay: out = dry x + wet x(t - d), d = delay (1 + depth sin(2 pi rate t)), read
    // between frames linearly. Parameters: 0 dry 0..1 (0.5), 1 wet 0..1 (0.5), 2 delay ms
    // 0.1..100 (40), 3 rate Hz 0..20 (0.8), 4 depth 0..1 (0.03).
    DspTypeChorus = 11,
    // The same with d sweeping from 0 to depth x 10 ms and back: d = depth x 5 ms (1 + sin(2 pi
    // rate t)). Parameters: 0 dry 0..1 (0.45), 1 wet 0..1 (0.55), 2 depth 0.01..1 (1), 3 rate Hz
    // 0..20 (0.1).
    DspTypeFlange = 12,
    // Delay-line pitch shifter: two taps half a window apart sweep the line at 1 - ratio frames
    // per frame, crossfaded by sin^2 of their place in the window. Parameters: 0 pitch ratio
    // 0.5..2 (1: the input unchanged), 1 window ms 10..100 (40).
    DspTypePitchShift = 13,
    // Schroeder reverb: four parallel feedback combs (29.7, 37.1, 41.1, 43.7 ms, each falling
    // 60 dB in the decay time), their mean through two allpasses (5 and 1.7 ms, gain 0.7); out =
    // dry x + wet reverb. Parameters: 0 decay time s 0.1..20 (1.5), 1 dry 0..1 (1), 2 wet 0..1 (0.3).
    DspTypeReverb = 14,
    DspTypeNone = 0x10000   // "no unit": CreateDSPByType refuses it
};

struct DspParameterInfo
{
    const char* name;
    float min, max, defaultValue;
};

constexpr int kMaxBuiltInParameters = 5;

// The name and parameters of a built-in type (nullptr for a type the kit does not have).
struct DspTypeInfo
{
    const char* name;
    int numParameters;
    DspParameterInfo parameters[kMaxBuiltInParameters];
};
const DspTypeInfo* DspTypeInfoOf(int32_t type);
} // namespace AudioKit
