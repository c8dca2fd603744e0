#pragma once
// The light utilities between a light's shared data and the shaders: the per-light shader
// constants, refreshed on every light change. Main thread.

struct LightShaderConstants;
struct SharedLightData;

// Fills constants from the light's type, matrices, final colour and range; a type outside 0..4
// logs "Unsupported light type" and changes nothing type-specific.
void PrecomputeLightShaderConstants(const SharedLightData& light, LightShaderConstants& constants);
