#pragma once
// Hashes of what the realtime GI is lit by, compared each frame so that work is redone only
// when its input changed: the ambient environment (the skybox material with the sun, trilight or
// flat ambient), one material's saved properties, one light's GI-relevant parameters. And the
// gathering of the scene's lights the GI lights the scene with. Main thread.

#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

class Light;
class Material;
class RenderSettings;
struct SharedLightData;

// Of the active scene's render settings; zero without them.
Hash128 ComputeAmbientHash();
Hash128 ComputeAmbientHash(const RenderSettings& settings);
// Zero for none. Properties hash as a set: their order does not matter.
Hash128 ComputeMaterialHash(Material* material);
// Positions and matrices count to a thousandth; a directional light's position not at all.
Hash128 ComputeLightHash(const SharedLightData& light);

enum GILightSelection
{
    kGILightsRealtime = 0,
    kGILightsBakedOrMixed = 1,
    kGILightsAll = 2
};
// Appends the light manager's enabled, active, scene-owned lights of the selection (with
// positiveIntensity, only those of intensity above 0); returns how many were appended.
size_t CollectGILights(dynamic_array<Light*>& out, int selection, bool positiveIntensity);
size_t CollectRealtimeGILights(dynamic_array<Light*>& out);
