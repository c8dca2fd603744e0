#pragma once
// AudioEffectInternal: one known effect of the effect registry the audio manager keeps. An
// effect comes from a native plug-in library's definition (its counted EffectDescription, kit
// callbacks that reach the plug-in through the effect state), from a built-in kit unit type,
// or is made in place with a kit description of its own. GetAll refreshes the plug-in part of
// the registry from the loaded plug-in libraries. Main thread.

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct AmbisonicData;
struct AudioPluginEffectDefinition;
struct EffectDescription;
struct SpatializerData;

struct AudioEffectInternal
{
    enum Flags : uint64_t
    {
        kSideChainTarget = 1,
        kSpatializer = 2,
        kAmbisonicDecoder = 4,
        // As a source's spatializer its input connection stays at gain 1.
        kSpatializerKeepsInputGain = 8,
        // Without spatializer data of its own its state points at the listener-level block.
        kUsesListenerData = 16
    };

    // Made in place: the caller fills the name, flags and kit description.
    explicit AudioEffectInternal(MemLabelId label);
    // From a plug-in's definition: its description with one reference, and the kit callbacks
    // that reach the plug-in.
    AudioEffectInternal(MemLabelId label, const AudioPluginEffectDefinition& definition);
    ~AudioEffectInternal();
    AudioEffectInternal(const AudioEffectInternal&) = delete;
    AudioEffectInternal& operator=(const AudioEffectInternal&) = delete;

    // The registry refreshed (plug-in effects no library publishes any more removed, new ones
    // appended); empty while audio is disabled or no kit system runs.
    static AudioEffectInternal** GetAll(size_t& count);
    // The refreshed registry's effects whose flags share a bit with mask.
    static void GetByFlags(uint64_t mask, dynamic_array<AudioEffectInternal*>& effects);
    // A unit of the effect, or null. A plug-in effect gets an effect state holding effectData,
    // the side-chain buffer and the ambisonic block; its spatializer data (flag 2) goes to
    // *spatializer when asked, else with flag 16 the state points at the manager's listener
    // block.
    static AudioKit::Dsp CreateDSP(const AudioEffectInternal& effect, AudioKit::System& system, void* effectData, float* sideChainBuffer,
        AmbisonicData* ambisonic, SpatializerData** spatializer);
    // Sets or clears the muted flag of a plug-in unit's effect state; nothing for other units.
    static void SetUnitMuted(AudioKit::Dsp unit, bool muted);

    core::string name;
    uint64_t flags = 0;
    // For a plug-in effect, its kit callbacks and parameters; the user data is set per unit.
    AudioKit::DspDescription description;
    // Null for effects made in place.
    EffectDescription* effect = nullptr;
    // Found in the last refresh.
    bool seen = true;
    // The kit's built-in unit type, 0 for the others.
    int32_t builtInType = 0;
};
