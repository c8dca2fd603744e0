/*
 * Fills a block of interleaved samples per Execute call, reading the parameters frame by frame.
 * The sine keeps its phase between calls, so a block continues the wave where the last one ended;
 * the gain holds no state. Both return early, leaving hasData untouched, when the ports don't fit.
 */
#include "Modules/Audio/Public/csas/DSPBasicJobs.h"

#include <cmath>

// Minimum, maximum and default, in the order of the job's Parameter enum.
const DSPParameterDescription DSPSineJob::kParameters[2] = {{0.0f, 24000.0f, 440.0f}, {0.0f, 1.0f, 1.0f}};
const DSPParameterDescription DSPGainJob::kParameters[1] = {{0.0f, 10.0f, 1.0f}};

void DSPSineJob::Execute(DSPJobContext& context)
{
    if (context.outputCount < 1 || context.outputs[0].buffer == nullptr || context.sampleRate == 0)
        return;
    DSPJobPort& out = context.outputs[0];
    const DSPJobParameter& frequency = context.parameters[kFrequency];
    const DSPJobParameter& amplitude = context.parameters[kAmplitude];
    const double step = 1.0 / double(context.sampleRate);
    for (uint32_t f = 0; f < context.frames; ++f)
    {
        const float value = amplitude.At(f) * float(std::sin(2.0 * M_PI * phase));
        for (int32_t c = 0; c < out.channels; ++c)
            out.buffer[size_t(f) * out.channels + c] = value;
        // At 440 Hz and 48000 samples per second this adds about 0.00917 cycles a frame. Dropping
        // whole cycles keeps the phase small, so it loses no precision over time.
        phase += double(frequency.At(f)) * step;
        phase -= std::floor(phase);
    }
    out.hasData = 1;
}

void DSPGainJob::Execute(DSPJobContext& context)
{
    if (context.outputCount < 1 || context.outputs[0].buffer == nullptr || context.inputCount < 1)
        return;
    const DSPJobPort& in = context.inputs[0];
    DSPJobPort& out = context.outputs[0];
    if (in.channels != out.channels)
        return;
    const DSPJobParameter& gain = context.parameters[kGain];
    for (uint32_t f = 0; f < context.frames; ++f)
    {
        const float g = gain.At(f);
        for (int32_t c = 0; c < out.channels; ++c)
            out.buffer[size_t(f) * out.channels + c] = in.buffer[size_t(f) * in.channels + c] * g;
    }
    out.hasData = 1;
}
