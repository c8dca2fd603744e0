#include "Modules/ParticleSystem/System/ParticleSystem.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Against the IEC 61966-2-1 transfer curve (published: sRGB 0.5 is linear 0.2140411, byte 128
// is 0.2158605): the fast curve stays within 0.75 of an 8-bit step, so every stored byte is
// within 1.25 of the exact value; alpha kept.
TEST(ParticleSystemColorsTests, LinearColoursFollowTheStandardCurve)
{
    ParticleBuffer* buffer = TRELM_NEW(ParticleBuffer, kMemParticles)(kMemParticles);
    buffer->Resize(256);
    for (uint32_t i = 0; i < 256; ++i)
        buffer->color[i] = i | (255 - i) << 8 | i << 16 | (i ^ 0x5A) << 24;
    std::vector<uint32_t> out(256);
    ParticleSystem::UpdateColors(*buffer, out.data(), false);
    EXPECT_EQ(std::vector<uint32_t>(buffer->color.begin(), buffer->color.end()), out) << "gamma space: the start colours";

    ParticleSystem::UpdateColors(*buffer, out.data(), true);
    auto standard = [](float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); };
    EXPECT_NEAR(0.2140411f, standard(0.5f), 1e-6f);
    EXPECT_NEAR(0.2158605f, standard(128.0f / 255.0f), 1e-6f);
    for (uint32_t i = 0; i < 256; ++i)
    {
        EXPECT_NEAR(standard(i / 255.0f) * 255.0f, float(out[i] & 0xFF), 1.25f) << i;
        EXPECT_NEAR(standard((255 - i) / 255.0f) * 255.0f, float((out[i] >> 8) & 0xFF), 1.25f) << i;
        EXPECT_EQ(out[i] & 0xFF, (out[i] >> 16) & 0xFF) << i;
        EXPECT_EQ(i ^ 0x5A, out[i] >> 24) << "alpha unchanged";
    }
    EXPECT_EQ(55u, out[128] & 0xFF) << "0.2158605 of 255";
    ParticleBuffer::Release(buffer);
}
