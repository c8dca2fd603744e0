#pragma once
// The first node kinds of the DSP graph: a sine oscillator and a gain. Each works on port 0 of
// any channel count; parameters follow their keys frame by frame.

#include "Modules/Audio/Public/csas/DSPGraphTypes.h"

#include <cstdint>

// Writes amplitude x sin(2 pi frequency t) into every channel of output 0.
struct DSPSineJob
{
    enum Parameter : int32_t
    {
        kFrequency = 0, // Hz, 0 .. 24000 (default 440)
        kAmplitude = 1  // 0 .. 1 (default 1)
    };
    static const DSPParameterDescription kParameters[2];

    void Execute(DSPJobContext& context);

    double phase = 0.0; // cycles, 0 .. 1
};

// Output 0 = input 0 x gain, frame by frame.
struct DSPGainJob
{
    enum Parameter : int32_t
    {
        kGain = 0 // 0 .. 10 (default 1)
    };
    static const DSPParameterDescription kParameters[1];

    void Execute(DSPJobContext& context);
};
