#include "Modules/ParticleSystem/Modules/ShapeTextureSampler.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Modules/ShapeModule.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    constexpr float kKilledAge = 100.00001f;

    uint8_t Channel(const ColorRGBA32& c, int index)
    {
        return reinterpret_cast<const uint8_t*>(&c)[index];
    }

    // x * y / 255 rounded to the nearest integer.
    uint32_t MultiplyBytes(uint32_t x, uint32_t y)
    {
        const uint32_t t = x * y + 128u;
        return (t + (t >> 8)) >> 8;
    }

    // Column or row of a coordinate scaled by the size: at most 0.9999 of the way and not below
    // the first, so any value lands inside.
    float Scaled(float coordinate, int32_t size)
    {
        return (coordinate < 0.9999f ? (coordinate > 0.0f ? coordinate : 0.0f) : 0.9999f) * float(size);
    }
}

void ShapeTextureSampler::Init(const ShapeModule& shape)
{
    if (shape.m_CachedTexture == nullptr || shape.m_TexturePixels.empty())
        return;
    // The size the texels were read at: the update job never asks the texture itself.
    m_Texels = shape.m_TexturePixels.data();
    m_Width = shape.m_TextureWidth;
    m_Height = shape.m_TextureHeight;
    m_ClipChannel = shape.m_TextureClipChannel;
    m_ClipThreshold = int32_t(shape.m_TextureClipThreshold * 256.0f);
    m_ColorAffects = shape.m_TextureColorAffectsParticles;
    m_AlphaAffects = shape.m_TextureAlphaAffectsParticles;
    m_Bilinear = shape.m_TextureBilinearFiltering;
}

ColorRGBA32 ShapeTextureSampler::Bilinear(float x, float y) const
{
    x = std::max(x - 0.5f, 0.0f);
    y = std::max(y - 0.5f, 0.0f);
    const int32_t x0 = std::min(int32_t(x), m_Width - 1), y0 = std::min(int32_t(y), m_Height - 1);
    const int32_t x1 = std::min(x0 + 1, m_Width - 1), y1 = std::min(y0 + 1, m_Height - 1);
    // Weights of 0 to 254 out of 256; the arithmetic shifts floor the signed differences.
    const int32_t fx = int32_t((x - std::floor(x)) * 255.0f);
    const int32_t fy = int32_t((y - std::floor(y)) * 255.0f);
    const ColorRGBA32 t00 = Texel(x0, y0), t10 = Texel(x1, y0), t01 = Texel(x0, y1), t11 = Texel(x1, y1);
    ColorRGBA32 result;
    uint8_t* out = reinterpret_cast<uint8_t*>(&result);
    for (int c = 0; c < 4; ++c)
    {
        const int32_t a = Channel(t00, c), b = Channel(t10, c), e = Channel(t01, c), f = Channel(t11, c);
        const int32_t top = a + (((b - a) * fx) >> 8);
        const int32_t bottom = e + (((f - e) * fx) >> 8);
        out[c] = uint8_t(top + (((bottom - top) * fy) >> 8));
    }
    return result;
}

void ShapeTextureSampler::Sample(math4::float4 u, math4::float4 v, ColorRGBA32 out[4]) const
{
    for (int lane = 0; lane < 4; ++lane)
    {
        const float x = Scaled(math4::Lane(u, lane), m_Width);
        const float y = Scaled(math4::Lane(v, lane), m_Height);
        ColorRGBA32 texel = m_Bilinear ? Bilinear(x, y) : Texel(std::min(int32_t(x), m_Width - 1), std::min(int32_t(y), m_Height - 1));
        if (int32_t(Channel(texel, m_ClipChannel)) < m_ClipThreshold)
            texel.a = 0;
        else
        {
            if (!m_ColorAffects)
                texel.r = texel.g = texel.b = 255;
            if (!m_AlphaAffects)
                texel.a = 255;
        }
        out[lane] = texel;
    }
}

void ShapeTextureSampler::TintParticles(ParticleBuffer& particles, size_t first, math4::float4 u, math4::float4 v) const
{
    ColorRGBA32 texels[4];
    Sample(u, v, texels);
    const size_t count = particles.GetParticleCount();
    for (int lane = 0; lane < 4; ++lane)
    {
        const size_t i = first + size_t(lane);
        if (i >= count)
            break;
        uint32_t colour = particles.color[i];
        uint32_t tinted = 0;
        for (int c = 0; c < 4; ++c)
            tinted |= MultiplyBytes((colour >> (8 * c)) & 0xFFu, Channel(texels[lane], c)) << (8 * c);
        particles.color[i] = tinted;
        if (m_ClipThreshold > 0 && (tinted >> 24) == 0)
            particles.agePercent[i] = kKilledAge;
    }
}
