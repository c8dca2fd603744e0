#pragma once
// AudioEffectInternal: one known effect of the effect registry the audio manager keeps (its
// plug-in name, its definition flags and the kit unit description made from it). The native
// plug-in host that fills the registry is not in this build; the manager owns the records it is
// given and frees them at its clean-up.

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

struct AudioEffectInternal
{
    enum Flags : uint64_t
    {
        kSideChainTarget = 1,
        kSpatializer = 2,
        kAmbisonicDecoder = 4,
        // As a source's spatializer its input connection stays at gain 1.
        kSpatializerKeepsInputGain = 8
    };

    explicit AudioEffectInternal(MemLabelId label) : name(label) {}

    core::string name;
    uint64_t flags = 0;
    AudioKit::DspDescription description;
};
