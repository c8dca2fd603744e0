// The particles' vertex colours: the start colours tinted by the colour over lifetime and by
// speed, in linear space when the project renders in it.
#include "Modules/ParticleSystem/System/ParticleSystem.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace
{
    // Base-2 logarithm from the exponent bits and a cubic in the mantissa.
    float FastLog2(float x)
    {
        const uint32_t bits = std::bit_cast<uint32_t>(x);
        const float exponent = float(int32_t(bits >> 23) - 127);
        const float m = std::bit_cast<float>((bits & 0x807FFFFFu) | 0x3F800000u) - 1.0f;
        return exponent + m * (1.4379071f + m * (-0.63228822f + m * 0.19438113f));
    }

    // 2^y from a quadratic in the fraction and the integer part written into the exponent.
    float FastExp2(float y)
    {
        y = std::fmax(y, -127.0f);
        const float whole = std::floor(y);
        const float f = y - whole;
        const float power = std::bit_cast<float>(uint32_t((int32_t(whole) << 23) + 0x3F800000));
        return (1.0f + 0.68227011f * f + 0.31772992f * f * f) * power;
    }

    // Each sRGB byte's linear byte, computed once.
    struct LinearTable
    {
        uint8_t values[256];
        LinearTable()
        {
            for (int i = 0; i < 256; ++i)
            {
                const float c = float(i) / 255.0f;
                const float linear = c <= 0.04045f ? c / 12.92f : FastExp2(2.4f * FastLog2((c + 0.055f) / 1.055f));
                values[i] = uint8_t(std::fmin(std::fmax(linear, 0.0f), 1.0f) * 255.0f + 0.5f);
            }
        }
    };
}

void ParticleSystem::UpdateColors(const ParticleBuffer& particles, uint32_t* output, bool toLinear)
{
    const size_t count = particles.GetParticleCount();
    if (count != 0)
        std::memcpy(output, particles.color.data(), count * sizeof(uint32_t));
    if (const ParticleSystemModules* modules = particles.GetModules(); modules != nullptr && count != 0)
    {
        ColorRGBA32* colors = reinterpret_cast<ColorRGBA32*>(output);
        if (modules->color.enabled)
            modules->color.Update(particles, colors);
        if (modules->colorBySpeed.enabled)
            modules->colorBySpeed.UpdateColors(particles, colors);
    }
    if (!toLinear)
        return;
    static const LinearTable table;
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t c = output[i];
        output[i] = uint32_t(table.values[c & 0xFF]) | uint32_t(table.values[(c >> 8) & 0xFF]) << 8 | uint32_t(table.values[(c >> 16) & 0xFF]) << 16 |
                    (c & 0xFF000000u);
    }
}
