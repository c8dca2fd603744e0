#pragma once
// The blocks spatializer and ambisonic-decoder plug-ins read: SpatializerData for a source's
// spatializer (and the manager's shared listener-level block), AmbisonicData for the decoder of
// a source's ambisonic channels. Both matrices, the source's 3-D values and the plug-in's own
// distance-attenuation callback. Written on the main thread, read by the plug-in's unit on the
// mixer thread without a lock (a unit may see a block half updated).

#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

// The plug-in's attenuation for a distance: 0 with *attenuationOut set, anything else keeps
// the source's own gain. state: what the effect host hands the plug-in with its unit.
using AudioDistanceAttenuationCallback = int32_t (*)(void* state, float distanceIn, float attenuationIn, float* attenuationOut);

// What both blocks begin with, in this order.
struct SpatialPluginBlock
{
    float listenerMatrix[16];
    float sourceMatrix[16];
    float spatialBlend;
    float reverbZoneMix;
    float spread;
    float stereoPan;
    AudioDistanceAttenuationCallback distanceAttenuation;
};
static_assert(sizeof(SpatialPluginBlock) == 152, "the plug-ins' layout");
static_assert(offsetof(SpatialPluginBlock, distanceAttenuation) == 144, "the plug-ins' layout");

// Both matrices identity, everything else 0.
void ResetSpatialPluginBlock(SpatialPluginBlock& block);

struct SpatializerData
{
    SpatialPluginBlock spatial;
    float minDistance;
    float maxDistance;
};
static_assert(sizeof(SpatializerData) == 160, "the plug-ins' layout");

// The common part reset, both distances 0.
void ResetSpatializerData(SpatializerData& data);

struct AmbisonicData
{
    explicit AmbisonicData(MemLabelId label);

    SpatialPluginBlock spatial;
    int32_t outputChannels;
    float volume;
    // The decoder's parameter values; +infinity: not set by script (read back from the unit).
    dynamic_array<float> parameters;
};
static_assert(offsetof(AmbisonicData, outputChannels) == 152, "the plug-ins' layout");
static_assert(offsetof(AmbisonicData, volume) == 156, "the plug-ins' layout");
