#pragma once
// ProbeSamplingContext: what sampling light probes needs for one camera render. Only the
// scene's ambient probe exists here (no light-probe set is ever baked into the lightmap
// data), so every object samples the ambient probe: its spherical harmonics and the seven
// shader vectors computed from them once per render.

#include "Runtime/Math/SphericalHarmonicsL2.h"

#include <cstdint>

class RenderSettings;

struct ProbeSamplingContext
{
    SphericalHarmonicsL2 ambientProbe;
    SHShaderConstants ambientConstants;
    // Bit 0: the probe set has probes; bit 1: and tetrahedra. Never set here.
    uint8_t flags = 0;

    // The settings' ambient probe; a black one without settings.
    void Init(const RenderSettings* settings);
};
