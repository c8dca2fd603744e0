/*
 * Checks the lifetime tint mode by mode, then the blend of two gradients at the ends of the random
 * range, the single-particle path, and the whole colour update of the particle system. Most cases
 * start from white particles, so the output bytes are the gradient's own colours. Random modes are
 * checked by changing the ages and expecting the same result.
 */
#include "Modules/ParticleSystem/Buffer/ParticleRecord.h"
#include "Modules/ParticleSystem/Modules/ParticleModuleTestBench.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    Gradient LifetimeKeys(ColorRGBAf from, ColorRGBAf to)
    {
        Gradient gradient;
        const GradientColorKey keys[2] = {{from, 0.0f}, {to, 1.0f}};
        gradient.SetColorKeys(keys, 2);
        return gradient;
    }

    // The colours of the bench's particles, all start colours c, through the module.
    std::vector<ColorRGBA32> Tinted(const ColorModule& module, const ParticleModuleTestBench& bench, ColorRGBA32 c)
    {
        // Sixteen is itself a multiple of 4, so any bench within the limit checked below has room
        // for its last group. The alignment is what Update asks for.
        alignas(16) ColorRGBA32 colors[16];
        EXPECT_LE(bench.Count(), 16u);
        for (ColorRGBA32& color : colors)
            color = c;
        module.Update(*bench.buffer, colors);
        return std::vector<ColorRGBA32>(colors, colors + bench.Count());
    }

    constexpr ColorRGBA32 kWhiteParticle(255, 255, 255, 255);
}

TEST(ColorModuleTests, ModesOfTheGradient)
{
    // Six particles make one full group and one partial group; their ages run from 0 to 100
    // percent in steps of 20.
    ParticleModuleTestBench bench(6);
    for (size_t i = 0; i < 6; ++i)
        bench.buffer->agePercent[i] = 20.0f * float(i);
    ColorModule module(kMemParticles);
    module.enabled = true;
    for (const ColorRGBA32& c : Tinted(module, bench, ColorRGBA32(12, 200, 255, 77)))
        EXPECT_EQ(ColorRGBA32(12, 200, 255, 77), c) << "the default white gradient";

    module.gradient.Reset(kGradientModeColor);
    module.gradient.maxColor = ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f);
    for (const ColorRGBA32& c : Tinted(module, bench, kWhiteParticle))
        EXPECT_EQ(ColorRGBA32(255, 128, 0, 255), c) << "0.5 x 255 + 0.5";

    // Two colours: a grey per particle, the same at every age.
    module.gradient.Reset(kGradientModeRandomBetweenColors);
    // The minimum becomes black, while the maximum must be white again after Reset: the case
    // before left it at (1, 0.5, 0), which would not give greys.
    module.gradient.minColor = ColorRGBAf(0, 0, 0, 1);
    const std::vector<ColorRGBA32> young = Tinted(module, bench, kWhiteParticle);
    // Moving every age by 10 percent shows that age plays no part in this mode.
    for (size_t i = 0; i < 6; ++i)
        bench.buffer->agePercent[i] += 10.0f;
    const std::vector<ColorRGBA32> older = Tinted(module, bench, kWhiteParticle);
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(young[i], older[i]) << i;
        EXPECT_EQ(young[i].r, young[i].g);
        const float r = ParticleRandom01(bench.buffer->randomSeed[i], kColorRandomSalt).value;
        // Black to white at r is r x 255; the tolerance of one leaves room for rounding to a byte.
        EXPECT_NEAR(r * 255.0f, float(young[i].r), 1.0f) << i;
    }
    // Guards against one draw shared by the whole group, which the checks above on equal colours
    // would not notice.
    EXPECT_NE(young[0], young[1]);

    // A random time on the gradient: fixed per particle too.
    module.gradient.Reset(kGradientModeRandomColor);
    module.gradient.EditMaxGradient() = LifetimeKeys(ColorRGBAf(1, 0, 0), ColorRGBAf(0, 0, 1));
    const std::vector<ColorRGBA32> picked = Tinted(module, bench, kWhiteParticle);
    // All ages become equal here, so a result that followed age would turn the six picks into one
    // colour.
    for (size_t i = 0; i < 6; ++i)
        bench.buffer->agePercent[i] = 90.0f;
    EXPECT_EQ(picked, Tinted(module, bench, kWhiteParticle));
}

TEST(ColorModuleTests, TwoGradientsBlendByAByteOfTheDraw)
{
    // Seeds whose colour draw has its low 23 bits clear (r = 0) or equal 0x7FFFFE (r just below
    // 1, a factor of 254), found with numpy over the generator's closed form.
    ParticleModuleTestBench bench(2);
    bench.buffer->randomSeed[0] = 1511836u;
    bench.buffer->randomSeed[1] = 4386700u;
    // Confirms the two seeds before they are used, so a change in the generator or the salt fails
    // here and not as a puzzling colour below.
    EXPECT_EQ(0.0f, ParticleRandom01(1511836u, kColorRandomSalt).value);
    EXPECT_EQ(254, int(ParticleRandom01(4386700u, kColorRandomSalt).value * 255.0f));
    ColorModule module(kMemParticles);
    module.gradient.Reset(kGradientModeRandomBetweenGradients);
    // Each gradient has one colour from end to end, so the ages need not be set.
    module.gradient.EditMinGradient() = LifetimeKeys(ColorRGBAf(0, 0, 0), ColorRGBAf(0, 0, 0));
    module.gradient.EditMaxGradient() = LifetimeKeys(ColorRGBAf(1, 1, 1), ColorRGBAf(1, 1, 1));
    const std::vector<ColorRGBA32> colors = Tinted(module, bench, kWhiteParticle);
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 255), colors[0]) << "the minimum gradient";
    // The blend stops short of white: 255 x 254 / 256 is just over 253. Alpha is 255 in both
    // gradients, so it has no distance to cover and stays whole.
    EXPECT_EQ(ColorRGBA32(253, 253, 253, 255), colors[1]) << "0 to 255 by 254 ends at 253";
}

TEST(ColorModuleTests, OneParticlesColourAndBothRoundingRules)
{
    ColorModule module(kMemParticles);
    module.gradient.Reset(kGradientModeColor);
    ParticleModuleTestBench bench(1);
    for (uint8_t value : {uint8_t(255), uint8_t(128)})
    {
        module.gradient.maxColor = ColorRGBAf(value / 255.0f, value / 255.0f, value / 255.0f, 1.0f);
        // Both rules give 64 for 128 by 128: the batch has x = 16512 and (16512 + 64) >> 8 = 64,
        // one particle has (128 x 129) >> 8 = 64.
        const uint8_t expected = value == 255 ? 255 : 64;
        EXPECT_EQ(ColorRGBA32(expected, expected, expected, 255), Tinted(module, bench, ColorRGBA32(value, value, value, 255))[0]) << "batch";
        ParticleRecord record{};
        record.startLifetime = 2.0f;
        record.remainingLifetime = 1.0f;
        ColorRGBA32 c(value, value, value, 255);
        module.EvaluateParticleColor(record, c);
        EXPECT_EQ(ColorRGBA32(expected, expected, expected, 255), c) << "one particle";
    }
    // A start lifetime of 0 samples the start of the gradient; otherwise the particle's age.
    module.gradient.Reset(kGradientModeGradient);
    module.gradient.EditMaxGradient() = LifetimeKeys(ColorRGBAf(1, 0, 0), ColorRGBAf(0, 0, 1));
    // The empty record has a start lifetime of 0, so red, the first key, is expected.
    ParticleRecord record{};
    ColorRGBA32 c = kWhiteParticle;
    module.EvaluateParticleColor(record, c);
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), c);
    // Nothing remains of 4, so the age is (4 - 0) / 4 = 1 and the last key, blue, is expected.
    record.startLifetime = 4.0f;
    record.remainingLifetime = 0.0f;
    c = kWhiteParticle;
    module.EvaluateParticleColor(record, c);
    EXPECT_EQ(ColorRGBA32(0, 0, 255, 255), c);
}

TEST(ColorModuleTests, TheDrawnColoursGoThroughTheModule)
{
    ParticleModuleTestBench bench(5);
    ParticleSystemModules* modules = ParticleSystemModules::Create(kMemParticles);
    bench.buffer->AdoptModules(modules);
    for (size_t i = 0; i < 5; ++i)
        bench.buffer->color[i] = 0xFFFFFFFFu;
    // Five particles raised to a multiple of 4 need eight entries.
    alignas(16) uint32_t out[8];
    ParticleSystem::UpdateColors(*bench.buffer, out, false);
    EXPECT_EQ(0xFFFFFFFFu, out[4]) << "disabled: untouched";
    modules->color.enabled = true;
    modules->color.gradient.Reset(kGradientModeColor);
    modules->color.gradient.maxColor = ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f);
    ParticleSystem::UpdateColors(*bench.buffer, out, false);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(0xFF0080FFu, out[i]) << i;
    // The tint goes to the output array alone; writing it back would darken the particles again at
    // each update.
    EXPECT_EQ(0xFFFFFFFFu, bench.buffer->color[0]) << "the start colours stay";
}
