#pragma once
// The shape module's texture read at each new particle's texture coordinate: nearest or
// bilinear, clipped by one channel against a threshold, multiplied into the particles' colours;
// the particles the clip removed are killed. Lives for one placement call.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Simd/Float4.h"

#include <cstddef>
#include <cstdint>

class ParticleBuffer;
class ShapeModule;

class ShapeTextureSampler
{
public:
    // Filled from the module's texture and texels; without either it samples nothing.
    void Init(const ShapeModule& shape);
    bool HasTexels() const { return m_Texels != nullptr; }

    // The four texels at (u, v), clipped and with the channels the settings leave out at 255.
    void Sample(math4::float4 u, math4::float4 v, ColorRGBA32 out[4]) const;
    // The texels multiplied into the colours of the group at first; with a positive threshold
    // every live particle of the group whose alpha became 0 dies.
    void TintParticles(ParticleBuffer& particles, size_t first, math4::float4 u, math4::float4 v) const;

private:
    ColorRGBA32 Texel(int32_t x, int32_t y) const { return m_Texels[x + m_Width * y]; }
    ColorRGBA32 Bilinear(float x, float y) const;

    const ColorRGBA32* m_Texels = nullptr;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_ClipChannel = 3;
    int32_t m_ClipThreshold = 0;  // the threshold times 256
    bool m_ColorAffects = true;
    bool m_AlphaAffects = true;
    bool m_Bilinear = false;
};
