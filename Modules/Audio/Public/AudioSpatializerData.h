#pragma once
// SpatializerData: the block a spatializer plug-in reads for its source (and the manager's
// shared listener-level block): both matrices, the source's 3-D values and the plug-in's own
// distance-attenuation callback. Written on the main thread, read by the plug-in's unit on the
// mixer thread without a lock (a unit may see it half updated).

#include <cstddef>
#include <cstdint>

// The plug-in's attenuation for a distance: 0 with *attenuationOut set, anything else keeps
// the source's own gain. state: what the effect host hands the plug-in with its unit.
using AudioDistanceAttenuationCallback = int32_t (*)(void* state, float distanceIn, float attenuationIn, float* attenuationOut);

struct SpatializerData
{
    float listenerMatrix[16];
    float sourceMatrix[16];
    float spatialBlend;
    float reverbZoneMix;
    float spread;
    float stereoPan;
    AudioDistanceAttenuationCallback distanceAttenuation;
    float minDistance;
    float maxDistance;
};
static_assert(sizeof(SpatializerData) == 160, "the plug-ins' layout");
static_assert(offsetof(SpatializerData, distanceAttenuation) == 144, "the plug-ins' layout");

// Both matrices identity, everything else 0.
void ResetSpatializerData(SpatializerData& data);
