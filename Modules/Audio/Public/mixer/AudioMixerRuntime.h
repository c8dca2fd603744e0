#pragma once
// AudioMixerMemory: one mixer constant turned into kit objects: a channel group per mixer group
// under a muted "MuteGroup", the effect units of each group with their wet and dry connections,
// the mixer's own fader, send, receive and duck units, and a meter fader per group. Each update
// advances the snapshot transition, applies the script overrides, pushes only the changed
// parameters to the kit and suspends the output when nothing is audible.
//
// Main thread only; the units' process steps run on the kit's mixer thread (AudioMixerUnits.h).
// Every failing kit call prints "FMOD error in <file> line <n>: code=<text> (<code>)" and the
// step goes on.

#include "Modules/Audio/Public/mixer/AudioMixerConstant.h"
#include "Platform/AudioKit/AudioKit.h"

#include <cstdint>

namespace audio::memory { class HeapAllocator; }
struct MixerFaderRecord;
struct MixerSendRecord;
struct MixerUnitBlock;
struct MixerUnitState;

struct MixerEffectRecord
{
    AudioKit::Dsp unit;
    AudioKit::DspConnection wetConnection;
    AudioKit::DspConnection dryConnection;
    float wetLevel;            // linear
    MixerSendRecord* send;     // the unit's levels, in the unit block
    float* sideChain;          // the buffer it was handed, or none
    MixerUnitState* unitState; // of the mixer's own units, or none
};

struct AudioMixerMemory
{
    const AudioMixerConstant* constant;
    audio::memory::HeapAllocator* allocator;
    int32_t ownerInstanceID; // context of the log lines

    AudioKit::ChannelGroup* groupChannelGroups;
    AudioKit::Dsp* meterUnits;
    MixerFaderRecord* faderRecords; // in the unit block
    MixerFaderRecord* meterRecords; // in the unit block
    MixerEffectRecord* effects;
    uint8_t* groupMuted;

    uint32_t parameterCount;
    float* startValues;
    float* currentValues;
    float* appliedValues;
    uint8_t* changed;
    float* overrides; // per exposed parameter; negative infinity: none

    float progress;
    float duration; // seconds
    int32_t targetSnapshot;

    AudioKit::ChannelGroup muteGroup;
    MixerUnitBlock* unitBlock;
    uint32_t sideChainFloats; // per buffer: DSP buffer length x output channels
    int32_t sampleRate;
    int32_t outputChannels;
};

// Null when the record cannot be allocated. ownerInstanceID: the mixer's, for the log lines.
AudioMixerMemory* CreateAudioMixerMemory(const AudioMixerConstant& constant, AudioKit::System& system, audio::memory::HeapAllocator& allocator,
    int startSnapshot, bool suspendEnabled, int32_t ownerInstanceID);
// deltaTime: seconds; suspendThreshold: a power ratio (0: never suspend for silence).
void UpdateAudioMixerMemory(AudioMixerMemory& memory, AudioKit::System& system, float deltaTime, float suspendThreshold);
// Without a system (closed, or gone with its manager) only the memory is freed: the kit let
// the units go when it closed.
void DestroyAudioMixerMemory(AudioMixerMemory* memory, AudioKit::System* system);

// A new target resets the transition's start to the current values; the duration always sets.
void StartTransition(AudioMixerMemory& memory, int snapshot, float duration);
void SetOverride(AudioMixerMemory& memory, int exposedParameter, float value);
void ClearOverride(AudioMixerMemory& memory, int exposedParameter);
void ClearAllOverrides(AudioMixerMemory& memory);
// The override when set, else the parameter's current value.
float GetExposedValue(const AudioMixerMemory& memory, int exposedParameter);
// Mute and solo over the group tree into groupMuted and the plug-in units' muted flags.
void ApplyMixerMuteSolo(AudioMixerMemory& memory);
// Every unit's bypass by its stored wet level.
void ApplyMixerBypass(AudioMixerMemory& memory);
// suspend: the master group's head stops pulling; resuming holds the output for a second.
void SetMixerActive(AudioMixerMemory& memory, AudioKit::System& system, bool suspend);
// Any channel in the master group's tree.
bool IsMixerPlaying(const AudioMixerMemory& memory);
// The channel group a source of group plays into: "MuteGroup" when the group is muted.
AudioKit::ChannelGroup GetMixerGroupTarget(const AudioMixerMemory& memory, int group);
