/*
 * Implements the mixer's fader, send, receive and ducking units as kit callbacks over plain
 * process functions. MakeMixerUnitDescription picks the callbacks for a kind and attaches the
 * unit's state; each read callback takes its record and side-chain buffer from that state and
 * hands them to the matching process function. Sends add into a side-chain buffer, and a receive
 * or duck unit reads it and may then clear it for the next round. Create and release callbacks
 * must balance, since they count references on the block the state points to.
 */
#include "Modules/Audio/Public/mixer/AudioMixerUnits.h"

#include "Modules/Audio/Public/mixer/AudioMixerMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The hold decay is a factor per step: at 48000 Hz, 48000 steps multiply to 10^-0.5, about 0.316,
// so a released hold loses about two thirds of its value in a second. A rate of zero yields a
// factor of 0 instead of a division by zero.
void SetMixerMeterCoefficients(MixerFaderRecord& record, int sampleRate)
{
    const float rate = float(sampleRate);
    record.rmsCoefficient = MixerMath::OnePoleCoefficient(0.99f, 0.3f * rate);
    // Meter multiplies the falling peak by this factor, whereas the RMS coefficient is the
    // fraction of a gap closed per step; hence the complement here.
    record.peakDecay = 1.0f - MixerMath::OnePoleCoefficient(0.9f, 1.7f * rate);
    // 10^(-0.5 / r) as 2^(log2(10) x -0.5 / r) by the fast exponential.
    record.holdDecay = rate > 0.0f ? MixerMath::FastExp2(3.3219281f * -0.5f / rate) : 0.0f;
    // Two seconds, counted down once per frame: 96000 at 48000 Hz.
    record.holdTime = int32_t(2.0f * rate);
}

// With gain and frame counter both at 0, the first processed frame computes a target at once and
// the output rises from silence over eight frames.
void ResetMixerDuckState(MixerDuckState& state)
{
    // Indexed by MixerDuckParameter and equal to the defaults listed in DuckParameters, so a
    // change to one table belongs in the other.
    static const float kDefaults[kDuckParameterCount] = { -10.0f, 2.0f, 0.1f, 0.3f, 0.0f, 10.0f, 1.0f };
    state.level = 0.0f;
    state.gain = 0.0f;
    state.gainStep = 0.0f;
    for (int i = 0; i < kDuckParameterCount; ++i)
        state.parameters[i].store(kDefaults[i], std::memory_order_relaxed);
    state.framesUntilTarget = 0;
}

void RetainMixerUnitBlock(MixerUnitBlock* block)
{
    // Relaxed order is enough because the block must already be kept alive by another reference
    // while this one is added.
    block->references.fetch_add(1, std::memory_order_relaxed);
}

void ReleaseMixerUnitBlock(MixerUnitBlock* block)
{
    // fetch_sub returns the count before the decrement, so 1 marks the last holder. The
    // acquire-release order makes the other holders' earlier writes visible before the block is
    // destroyed.
    if (block->references.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // Copied out first, because the block's own allocator ends with the destructor and is still
    // needed to free the memory.
    audio::memory::HeapAllocator allocator = block->allocator;
    block->~MixerUnitBlock();
    allocator.Free(block);
}

namespace MixerUnitSteps
{
    // A higher value replaces the hold and restarts the timer; an equal one does not. With
    // holdTime 2, the hold stays unchanged for two further calls and starts to decay on the third.
    void HoldFollow(float value, float& hold, int32_t& counter, int32_t holdTime, float holdDecay)
    {
        if (value > hold)
        {
            hold = value;
            counter = holdTime;
            return;
        }
        // Taken before the decrement, so the call that brings the counter from 1 to 0 still holds.
        const bool released = counter < 1;
        if (counter > 0)
            --counter;
        if (released)
            hold = hold * holdDecay + 1e-16f;
    }

    void Meter(MixerFaderRecord& record, const float* out, uint32_t frames, int channels)
    {
        // Channels past the meter array are left out of the metering, but the sample index below
        // still steps by the full channel count.
        const int metered = std::min(channels, kMixerMeterChannels);
        for (uint32_t frame = 0; frame < frames; ++frame)
        {
            float maxPeak = 0.0f, maxPeakHold = 0.0f, maxRms = 0.0f, maxRmsHold = 0.0f;
            for (int c = 0; c < metered; ++c)
            {
                MixerFaderRecord::ChannelMeter& meter = record.channels[c];
                const float x = out[frame * uint32_t(channels) + uint32_t(c)];
                // This smooths the squared sample, so the stored value is a power and no root is
                // taken. The tiny offset keeps the value from decaying into denormals, which are
                // slow to compute on many processors.
                meter.rms += (x * x - meter.rms) * record.rmsCoefficient + 1e-16f;
                HoldFollow(meter.rms, meter.rmsHold, meter.rmsHoldCounter, record.holdTime, record.holdDecay);
                float p = std::fabs(x);
                // A rise is taken at once; a fall only scales the old peak down by one decay step.
                if (p < meter.peak)
                    p = meter.peak * record.peakDecay + 1e-16f;
                meter.peak = p;
                HoldFollow(meter.peak, meter.peakHold, meter.peakHoldCounter, record.holdTime, record.holdDecay);
                maxPeak = std::max(maxPeak, meter.peak);
                maxPeakHold = std::max(maxPeakHold, meter.peakHold);
                maxRms = std::max(maxRms, meter.rms);
                maxRmsHold = std::max(maxRmsHold, meter.rmsHold);
            }
            // Overwritten each frame, so after the call these hold the loudest channel's values as
            // of the last frame. With zero frames they keep their earlier values.
            record.maxPeak = maxPeak;
            record.maxPeakHold = maxPeakHold;
            record.maxRms = maxRms;
            record.maxRmsHold = maxRmsHold;
        }
    }

    // Smooths the power of the loudest channel in each frame. The running level stays in a local
    // and is published once at the end, so other threads see one value per block.
    void DetectActivity(MixerFaderRecord& record, const float* out, uint32_t frames, int channels)
    {
        float level = record.activityLevel.load(std::memory_order_relaxed);
        for (uint32_t frame = 0; frame < frames; ++frame)
        {
            float peak = 0.0f;
            for (int c = 0; c < channels; ++c)
                peak = std::max(peak, std::fabs(out[frame * uint32_t(channels) + uint32_t(c)]));
            level += (peak * peak - level) * record.rmsCoefficient + 1e-16f;
        }
        record.activityLevel.store(level, std::memory_order_relaxed);
        const int32_t hold = record.suspendHoldCounter.load(std::memory_order_relaxed);
        // Counts down in frames and stops at zero: 1000 left with a block of 1024 gives 0, not
        // -24.
        if (hold > 0)
            record.suspendHoldCounter.store(std::max<int32_t>(hold - int32_t(frames), 0), std::memory_order_relaxed);
    }

    // Must run after the buffer has been read. Sends accumulate with +=, so without the clear the
    // last block's signal would be summed into the next.
    void ClearSideChain(MixerUnitState& unit)
    {
        if (unit.clearsSideChain && unit.sideChain != nullptr)
            std::memset(unit.sideChain, 0, unit.sideChainFloats * sizeof(float));
    }

    // The cast is unchecked: pluginData has to point to a MixerUnitState, the type
    // MakeMixerUnitDescription sets as user data.
    MixerUnitState& StateOf(AudioKit::DspState* state)
    {
        return *static_cast<MixerUnitState*>(state->pluginData);
    }

    AudioKit::Result Create(AudioKit::DspState* state)
    {
        RetainMixerUnitBlock(StateOf(state).block);
        return AudioKit::ResultOk;
    }

    AudioKit::Result Release(AudioKit::DspState* state)
    {
        ReleaseMixerUnitBlock(StateOf(state).block);
        return AudioKit::ResultOk;
    }

    AudioKit::Result ReadFader(AudioKit::DspState* state, const float* in, float* out, uint32_t length, int, int outChannels)
    {
        ProcessMixerFader(*static_cast<MixerFaderRecord*>(StateOf(state).record), in, out, length, outChannels);
        return AudioKit::ResultOk;
    }

    AudioKit::Result ReadSend(AudioKit::DspState* state, const float* in, float* out, uint32_t length, int, int outChannels)
    {
        MixerUnitState& unit = StateOf(state);
        ProcessMixerSend(*static_cast<MixerSendRecord*>(unit.record), unit.sideChain, unit.sideChainFloats, in, out, length, outChannels);
        return AudioKit::ResultOk;
    }

    AudioKit::Result ReadReceive(AudioKit::DspState* state, const float* in, float* out, uint32_t length, int, int outChannels)
    {
        MixerUnitState& unit = StateOf(state);
        ProcessMixerReceive(unit.sideChain, unit.sideChainFloats, in, out, length, outChannels);
        ClearSideChain(unit);
        return AudioKit::ResultOk;
    }

    AudioKit::Result ReadDuck(AudioKit::DspState* state, const float* in, float* out, uint32_t length, int, int outChannels)
    {
        MixerUnitState& unit = StateOf(state);
        ProcessMixerDuck(*static_cast<MixerDuckState*>(unit.record), unit.sampleRate, unit.sideChain, unit.sideChainFloats, in, out, length,
            outChannels);
        ClearSideChain(unit);
        return AudioKit::ResultOk;
    }

    // An index out of range is ignored yet still reports success. The value is stored as given,
    // without clamping, and ProcessMixerDuck picks it up at its next block.
    AudioKit::Result SetDuckParameter(AudioKit::DspState* state, int index, float value)
    {
        if (index >= 0 && index < kDuckParameterCount)
            static_cast<MixerDuckState*>(StateOf(state).record)->parameters[index].store(value, std::memory_order_relaxed);
        return AudioKit::ResultOk;
    }

    // Index 0: the detector level, 1: the gain, both in decibels.
    AudioKit::Result GetDuckParameter(AudioKit::DspState* state, int index, float* value, char* valueText)
    {
        const MixerDuckState& duck = *static_cast<MixerDuckState*>(StateOf(state).record);
        // The level is a power and takes a factor of 10, the gain an amplitude and takes 20. Any
        // index other than 0 reads the gain.
        const float result = index == 0 ? 10.0f * std::log10(duck.level) : 20.0f * std::log10(duck.gain);
        if (value != nullptr)
            *value = result;
        if (valueText != nullptr)
            valueText[0] = 0;
        return AudioKit::ResultOk;
    }

    AudioKit::DspParameterDescription DuckParameter(const char* name, const char* label, const char* description, float min, float max, float value)
    {
        AudioKit::DspParameterDescription parameter;
        // At most size minus one characters are copied, and strncpy fills the rest of that span
        // with zeros for shorter names.
        std::strncpy(parameter.name, name, sizeof(parameter.name) - 1);
        std::strncpy(parameter.label, label, sizeof(parameter.label) - 1);
        parameter.description = description;
        parameter.min = min;
        parameter.max = max;
        parameter.defaultValue = value;
        return parameter;
    }

    const AudioKit::DspParameterDescription* DuckParameters()
    {
        // Built on the first call and kept for the program's life, so descriptions can point at
        // it. Entries must follow the order of MixerDuckParameter, since the kit's index selects
        // the stored value directly.
        static const AudioKit::DspParameterDescription kParameters[kDuckParameterCount] = {
            DuckParameter("Threshold", "dB", "Sidechain threshold above which ducking is applied", -80.0f, 0.0f, -10.0f),
            DuckParameter("Ratio", "%", "Ducking ratio", 0.2f, 10.0f, 2.0f),
            DuckParameter("Attack Time", "s", "Attack time for sidechain level detector", 0.0f, 10.0f, 0.1f),
            DuckParameter("Release Time", "s", "Release time for sidechain level detector", 0.0f, 10.0f, 0.3f),
            DuckParameter("Make-up Gain", "dB", "Make-up gain", -80.0f, 40.0f, 0.0f),
            DuckParameter("Knee", "dB", "Sharpness of compression curve knee", 0.0f, 50.0f, 10.0f),
            DuckParameter("Sidechain Mix", "%",
                "Sidechain/source mix. If set to 100% the compressor detects level entirely from sidechain signal.", 0.0f, 1.0f, 1.0f),
        };
        return kParameters;
    }

    // Gives the fraction of the gap to close per step so that about 1% remains after the given
    // count. 4800 samples give 1 - 0.01^(1/4800), about 0.00096. A time of zero gives 1, which
    // makes the detector follow its input at once.
    float DetectorCoefficient(float seconds, int sampleRate, int channels)
    {
        const float samples = seconds * float(sampleRate) * float(channels);
        // 0x3C23D700, just below 0.01.
        return samples > 0.0f ? 1.0f - std::pow(0.00999999f, 1.0f / samples) : 1.0f;
    }
}

AudioKit::DspDescription MakeMixerUnitDescription(MixerUnitKind kind, MixerUnitState* state)
{
    using namespace MixerUnitSteps;
    AudioKit::DspDescription description;
    const char* name = "";
    switch (kind)
    {
    case MixerUnitKind::kEmbeddedFader: name = "EmbeddedFader"; description.read = ReadFader; break;
    case MixerUnitKind::kVUFader: name = "VUFader"; description.read = ReadFader; break;
    case MixerUnitKind::kSend: name = "Send"; description.read = ReadSend; break;
    case MixerUnitKind::kReceive: name = "Receive"; description.read = ReadReceive; break;
    case MixerUnitKind::kDuckVolume:
        name = "Duck Volume";
        description.read = ReadDuck;
        description.setParameter = SetDuckParameter;
        description.getParameter = GetDuckParameter;
        description.numParameters = kDuckParameterCount;
        description.parameters = DuckParameters();
        break;
    }
    std::strncpy(description.name, name, sizeof(description.name) - 1);
    description.create = Create;
    description.release = Release;
    // Only the pointer is stored, so the state has to outlive the unit made from this description.
    description.userData = state;
    return description;
}

// Applies a gain ramp or copies the input through, then measures the result as the flags ask.
void ProcessMixerFader(MixerFaderRecord& record, const float* in, float* out, uint32_t frames, int channels)
{
    const int32_t flags = record.flags.load(std::memory_order_relaxed);
    const float target = record.targetGain.load(std::memory_order_relaxed);
    // A target within 0.001 of unity counts as no gain and takes the copy path. The frame check
    // keeps the step below from dividing by zero.
    if ((flags & MixerFaderRecord::kApplyGain) != 0 && std::fabs(target - 1.0f) >= 0.001f && frames > 0)
    {
        float gain = record.currentGain;
        // The ramp spans the block and is applied before each increment: from 0 to 0.5 over four
        // frames the gains are 0, 0.125, 0.25 and 0.375, and 0.5 is left as the next block's
        // start.
        const float step = (target - gain) / float(frames);
        for (uint32_t frame = 0; frame < frames; ++frame)
        {
            for (int c = 0; c < channels; ++c)
                out[frame * uint32_t(channels) + uint32_t(c)] = in[frame * uint32_t(channels) + uint32_t(c)] * gain;
            gain += step;
        }
        record.currentGain = gain;
    }
    else if (in != out)
        std::memcpy(out, in, size_t(frames) * size_t(channels) * sizeof(float));
    // Both measurements read the output, so they see the signal after the gain.
    if ((flags & MixerFaderRecord::kMeter) != 0)
        MixerUnitSteps::Meter(record, out, frames, channels);
    if ((flags & MixerFaderRecord::kDetectActivity) != 0)
        MixerUnitSteps::DetectActivity(record, out, frames, channels);
}

// The dry signal passes through unchanged; the scaled copy is added to the side chain, so several
// sends can share one buffer.
void ProcessMixerSend(MixerSendRecord& record, float* sideChain, uint32_t sideChainFloats, const float* in, float* out, uint32_t frames, int channels)
{
    const uint32_t samples = frames * uint32_t(channels);
    if (in != out)
        std::memcpy(out, in, samples * sizeof(float));
    if (sideChain == nullptr || samples == 0)
        return;
    const float wet = record.wet.load(std::memory_order_relaxed);
    float level = record.sendLevel;
    // The ramp advances per sample, not per frame, so neighbouring channels of a frame get
    // slightly different levels.
    const float step = (wet - level) / float(samples);
    const uint32_t reached = std::min(samples, sideChainFloats);
    for (uint32_t i = 0; i < reached; ++i)
    {
        sideChain[i] += in[i] * level;
        level += step;
    }
    // If the side chain was too short for the block, the ramp stopped early; the level is then set
    // to its target so the next block starts there.
    record.sendLevel = samples == reached ? level : wet;
}

// Samples beyond the side chain, or with none attached, pass through as they are.
void ProcessMixerReceive(const float* sideChain, uint32_t sideChainFloats, const float* in, float* out, uint32_t frames, int channels)
{
    const uint32_t samples = frames * uint32_t(channels);
    for (uint32_t i = 0; i < samples; ++i)
        out[i] = in[i] + (sideChain != nullptr && i < sideChainFloats ? sideChain[i] : 0.0f);
}

// Follows the loudest channel's power, turns it into a target gain every eight frames and glides
// the applied gain towards it.
void ProcessMixerDuck(MixerDuckState& state, int sampleRate, const float* sideChain, uint32_t sideChainFloats, const float* in, float* out,
    uint32_t frames, int channels)
{
    float p[kDuckParameterCount];
    // Read once, so a change from another thread takes effect at a block boundary rather than in
    // the middle of the curve.
    for (int i = 0; i < kDuckParameterCount; ++i)
        p[i] = state.parameters[i].load(std::memory_order_relaxed);
    const float attack = MixerUnitSteps::DetectorCoefficient(p[kDuckAttackTime], sampleRate, channels);
    const float release = MixerUnitSteps::DetectorCoefficient(p[kDuckReleaseTime], sampleRate, channels);
    const float makeUp = std::pow(10.0f, p[kDuckMakeUpGain] * 0.05f);
    // Scales power so that the threshold lands at 1: -10 dB gives a factor of 10, which maps a
    // level of 0.1 to 1.
    const float thresholdFactor = std::pow(10.0f, -p[kDuckThreshold] * 0.1f);
    const float knee = p[kDuckKnee];
    const float kneeFactor = std::pow(10.0f, -knee * 0.1f);
    // The half converts from power to amplitude. With ratio 2 the exponent is -0.25, so a level 20
    // dB over the threshold (v = 100) gets a gain of 0.316, or -10 dB, and ends 10 dB over it.
    const float exponent = (1.0f / p[kDuckRatio] - 1.0f) * 0.5f;
    // Chosen so the knee's curve meets the straight part at its upper edge. For a knee of 0 the
    // divisor 1 just avoids a division by zero, as the knee range is then empty.
    const float kneeSlope = exponent * 0.025f / (knee > 0.0f ? knee : 1.0f);
    const float mix = p[kDuckSideChainMix];
    for (uint32_t frame = 0; frame < frames; ++frame)
    {
        const uint32_t first = frame * uint32_t(channels);
        // A floor of -110 dB in power, so silence does not drive the detector to zero.
        float d = 1e-11f;
        for (int c = 0; c < channels; ++c)
        {
            const float x = in[first + uint32_t(c)];
            const float side = sideChain != nullptr && first + uint32_t(c) < sideChainFloats ? sideChain[first + uint32_t(c)] : 0.0f;
            // A mix of 0 listens to the unit's own input, 1 to the side chain alone; missing
            // side-chain samples count as silence.
            const float mixed = x + (side - x) * mix;
            d = std::max(d, mixed * mixed);
        }
        state.level += (d - state.level) * (d > state.level ? attack : release) + 1e-16f;
        // The counter lives in the state, so the eight-frame rhythm continues across blocks of any
        // length.
        if (--state.framesUntilTarget <= 0)
        {
            state.framesUntilTarget = 8;
            const float v = state.level * thresholdFactor;
            float target;
            if (v < kneeFactor)
                target = makeUp;
            else if (v < 1.0f / kneeFactor)
            {
                // t runs from 0 at the knee's lower edge to twice the knee at its upper edge. With
                // knee 10 and ratio 2, v = 1 gives t = 10 and a gain of 0.866; at v = 10 it
                // reaches 0.562, the same as v^-0.25.
                const float t = 10.0f * std::log10(v) + knee;
                target = makeUp * std::pow(10.0f, t * kneeSlope * t);
            }
            else
                target = makeUp * std::pow(v, exponent);
            // One eighth of the gap per frame reaches the target just as the next one is computed.
            state.gainStep = (target - state.gain) * 0.125f;
        }
        state.gain += state.gainStep;
        for (int c = 0; c < channels; ++c)
            out[first + uint32_t(c)] = in[first + uint32_t(c)] * state.gain;
    }
}
