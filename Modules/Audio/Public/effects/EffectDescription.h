#pragma once
// EffectDescription: the engine's counted copy of one plug-in effect definition (its callbacks,
// flags and name, its parameter definitions), with the kit parameter descriptions made from
// them. The registry's effect holds one reference and every unit's effect state one more, so a
// unit outlives its effect leaving the registry. References are taken and dropped on the main
// thread (a unit's release runs there too).

#include "Modules/Audio/Public/effects/AudioPluginInterface.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>

struct EffectDescription
{
    explicit EffectDescription(const AudioPluginEffectDefinition& source);

    // The plug-in's definition; its parameter pointer points at parameters below and its name
    // ends within its 32 characters.
    AudioPluginEffectDefinition definition;
    dynamic_array<AudioPluginParameterDefinition> parameters;
    dynamic_array<AudioKit::DspParameterDescription> kitParameters;
    // The parameters' description texts, each ended by a zero, that kitParameters point into.
    dynamic_array<char> texts;
    std::atomic<int32_t> references { 1 };
};

// A new description with one reference.
EffectDescription* CreateEffectDescription(const AudioPluginEffectDefinition& definition);
void RetainEffectDescription(EffectDescription& description);
// The last reference frees it.
void ReleaseEffectDescription(EffectDescription* description);
