#pragma once
// The mixer's own kit units: the embedded fader and the meter fader ("EmbeddedFader",
// "VUFader"), send, receive and the side-chain compressor "Duck Volume"; their records and
// process steps.
//
// Threads: the process steps run on the kit's mixer thread. The main thread shares only the
// words marked atomic (target gains, flags, hold counters, activity, wet levels, the duck's
// parameters); the rest is the mixer thread's. Every unit holds a reference on the block its
// records live in (MixerUnitBlock), dropped by its release callback once the kit has let the
// unit go, so no record is freed under a running process step.

#include "Modules/Audio/Public/AudioAllocator.h"
#include "Platform/AudioKit/AudioKit.h"

#include <atomic>
#include <cstdint>

constexpr int kMixerMeterChannels = 8;

struct MixerFaderRecord
{
    enum Flags : int32_t
    {
        kApplyGain = 1 << 0,
        kMeter = 1 << 1,
        kDetectActivity = 1 << 2
    };
    struct ChannelMeter
    {
        float peak, peakHold, rms, rmsHold;
        int32_t peakHoldCounter, rmsHoldCounter;
    };

    std::atomic<float> targetGain;
    float currentGain;
    float rmsCoefficient;
    float peakDecay;
    float holdDecay;
    std::atomic<float> activityLevel; // power
    int32_t holdTime;                 // samples
    std::atomic<int32_t> flags;
    std::atomic<int32_t> suspendHoldCounter;
    ChannelMeter channels[kMixerMeterChannels];
    float maxPeak, maxPeakHold, maxRms, maxRmsHold;
};

// Coefficients of the meters for a sample rate: RMS, peak decay, hold decay and hold time.
void SetMixerMeterCoefficients(MixerFaderRecord& record, int sampleRate);

// The duck unit's parameters, in the kit's parameter order.
enum MixerDuckParameter
{
    kDuckThreshold,   // dB
    kDuckRatio,
    kDuckAttackTime,  // s
    kDuckReleaseTime, // s
    kDuckMakeUpGain,  // dB
    kDuckKnee,        // dB
    kDuckSideChainMix, // 0..1
    kDuckParameterCount
};

struct MixerDuckState
{
    float level;    // detector power
    float gain;
    float gainStep; // per frame
    std::atomic<float> parameters[kDuckParameterCount];
    int32_t framesUntilTarget;
};

void ResetMixerDuckState(MixerDuckState& state);

// A send's or an effect's levels: the wet level the main thread sets, the send level the
// mixer thread ramps.
struct MixerSendRecord
{
    std::atomic<float> wet;
    float sendLevel;
};

struct MixerUnitBlock;

// What each process step is handed: the output rate, its side-chain buffer (or none) and its
// own record. flags bit 2 (4): muted.
struct MixerUnitState
{
    MixerUnitBlock* block;
    int32_t sampleRate;
    float* sideChain;
    uint32_t sideChainFloats;
    bool clearsSideChain;
    void* record;
    std::atomic<uint32_t> flags;
};

// One allocation for the units' records, states and side-chain buffers, counted: the runtime
// holds one reference, each created unit another.
struct MixerUnitBlock
{
    std::atomic<int32_t> references;
    audio::memory::HeapAllocator allocator;
};
void RetainMixerUnitBlock(MixerUnitBlock* block);
// Frees the block with its last reference.
void ReleaseMixerUnitBlock(MixerUnitBlock* block);

enum class MixerUnitKind
{
    kEmbeddedFader,
    kVUFader,
    kSend,
    kReceive,
    kDuckVolume
};
// The unit's description; its user data is state.
AudioKit::DspDescription MakeMixerUnitDescription(MixerUnitKind kind, MixerUnitState* state);

// The process steps over frames x channels interleaved floats (in may equal out).
void ProcessMixerFader(MixerFaderRecord& record, const float* in, float* out, uint32_t frames, int channels);
void ProcessMixerSend(MixerSendRecord& record, float* sideChain, uint32_t sideChainFloats, const float* in, float* out, uint32_t frames, int channels);
void ProcessMixerReceive(const float* sideChain, uint32_t sideChainFloats, const float* in, float* out, uint32_t frames, int channels);
void ProcessMixerDuck(MixerDuckState& state, int sampleRate, const float* sideChain, uint32_t sideChainFloats, const float* in, float* out,
    uint32_t frames, int channels);
