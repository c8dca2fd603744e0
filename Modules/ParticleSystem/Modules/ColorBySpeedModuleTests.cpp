/*
 * Checks the speed tint at three levels: the module alone through one-particle helpers, the module
 * within the particle system's colour update, and its stored form. The helpers use a black to
 * white gradient on a white particle, so the red byte that comes back is the gradient's own value
 * and can be compared with a number worked out by hand.
 */
#include "Modules/ParticleSystem/Buffer/ParticleRecord.h"
#include "Modules/ParticleSystem/Modules/ParticleModuleTestBench.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"

#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // Sets colour keys at both ends and no alpha keys, so alpha stays at the gradient's default.
    Gradient SpeedKeys(ColorRGBAf from, ColorRGBAf to)
    {
        Gradient gradient;
        const GradientColorKey keys[2] = {{from, 0.0f}, {to, 1.0f}};
        gradient.SetColorKeys(keys, 2);
        return gradient;
    }

    // Black to white over the range: a white particle's red channel is the gradient's.
    ColorBySpeedModule Greys(const Vector2f& range)
    {
        ColorBySpeedModule module(kMemParticles);
        module.enabled = true;
        module.range = range;
        module.gradient.EditMaxGradient() = SpeedKeys(ColorRGBAf(0, 0, 0), ColorRGBAf(1, 1, 1));
        return module;
    }

    // The speed is split 0.6 to 0.8 over two axes and over both velocity columns. As 0.36 + 0.64 =
    // 1, the combined length is the speed asked for, and leaving out either column would change
    // the result.
    uint8_t RedAtSpeed(const ColorBySpeedModule& module, float speed)
    {
        ParticleModuleTestBench bench(1);
        bench.SetVelocity(0, Vector3f(speed * 0.6f, 0, 0));
        bench.SetAnimatedVelocity(0, Vector3f(0, speed * 0.8f, 0));
        // One particle still needs four entries, since the update works in groups of four.
        alignas(16) ColorRGBA32 colors[4];
        for (ColorRGBA32& c : colors)
            c = ColorRGBA32(255, 255, 255, 255);
        module.UpdateColors(*bench.buffer, colors);
        return colors[0].r;
    }

    // Gives the module a default constructor, which its label parameter denies it, so the test can
    // create one to read into; the transfer is passed straight on.
    struct StoredColorBySpeed
    {
        ColorBySpeedModule module{kMemParticles};
        static const char* GetTypeString() { return "ColorBySpeedModule"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            module.Transfer(transfer);
        }
    };
}

TEST(ColorBySpeedModuleTests, SpeedsReadTheGradientThroughTheRange)
{
    struct Case
    {
        Vector2f range;
        float speed;
        int red;
        const char* what;
    };
    // A blend reading at 0.5 of 0 to 255: weight 127, 0 + (255 x 127 + 128) / 256 = 127.
    const Case cases[] = {
        {{0, 10}, 5.0f, 127, "half way"},  {{0, 10}, 20.0f, 255, "past the top"}, {{10, 10}, 10.0f, 0, "(10, 10) at 10"},
        {{10, 10}, 10.05f, 127, "(10, 10) at 10.05"}, {{10, 10}, 10.1f, 255, "(10, 10) at 10.1"}, {{5, 0}, 0.0f, 255, "reversed at rest"},
        {{5, 0}, 5.0f, 0, "reversed at 5"},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.red, int(RedAtSpeed(Greys(c.range), c.speed)), 1) << c.what;

    // e = 128 on 255 gives 128 in both rules; a black gradient 0.
    ColorBySpeedModule module = Greys(Vector2f(0, 1));
    // A single colour ignores speed, so the batch call at speed 3 and the record at rest must
    // agree.
    module.gradient.Reset(kGradientModeColor);
    module.gradient.maxColor = ColorRGBAf(128 / 255.0f, 0, 0, 1);
    EXPECT_EQ(128, RedAtSpeed(module, 3.0f));
    ParticleRecord record{};
    ColorRGBA32 one(255, 255, 255, 255);
    module.ApplyToParticle(record, one);
    EXPECT_EQ(ColorRGBA32(128, 0, 0, 255), one);

    // One particle at speed 5 of (0, 10): the gradient at 0.5 by its keys.
    ColorBySpeedModule greys = Greys(Vector2f(0, 10));
    // The components 3 and 4 lie on different axes in different velocities: sqrt(9 + 16) = 5, half
    // of the range.
    record.velocity[0] = 3.0f;
    record.animatedVelocity[1] = 4.0f;
    ColorRGBA32 single(255, 255, 255, 255);
    greys.ApplyToParticle(record, single);
    const ColorRGBA32 e = greys.gradient.Evaluate(0.5f, 0.0f);
    // For c = 255 the shift returns e itself, as 255 (e + 1) is 256 (e + 1) less at most 256; the
    // white particle therefore shows the gradient's byte.
    EXPECT_EQ(uint8_t((255u * (e.r + 1u)) >> 8), single.r);
}

TEST(ColorBySpeedModuleTests, RunsAfterTheColourModuleAndOnlyWhenEnabled)
{
    ParticleModuleTestBench bench(3);
    ParticleSystemModules* modules = ParticleSystemModules::Create(kMemParticles);
    bench.buffer->AdoptModules(modules);
    for (size_t i = 0; i < 3; ++i)
    {
        bench.buffer->color[i] = 0xFFFFFFFFu;
        // Speed 0.5 in the default range of (0, 1) reads the middle of the gradient.
        bench.SetVelocity(i, Vector3f(0.5f, 0, 0));
    }
    modules->colorBySpeed.gradient.EditMaxGradient() = SpeedKeys(ColorRGBAf(0, 0, 0), ColorRGBAf(1, 1, 1));
    // Three particles, with room for the full group of four.
    alignas(16) uint32_t out[4];
    ParticleSystem::UpdateColors(*bench.buffer, out, false);
    EXPECT_EQ(0xFFFFFFFFu, out[0]) << "disabled: untouched";
    modules->colorBySpeed.enabled = true;
    modules->color.enabled = true;
    modules->color.gradient.Reset(kGradientModeColor);
    modules->color.gradient.maxColor = ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f);
    ParticleSystem::UpdateColors(*bench.buffer, out, false);
    // (255, 128, 0, 255) by the colour module, then times the grey 127 at speed 0.5.
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(127u, out[i] & 0xFFu) << i;
        // Green sits in the second byte: 128 x 127 + 128 = 16384, and (16384 + 64) >> 8 = 64.
        EXPECT_EQ(64u, (out[i] >> 8) & 0xFFu) << i;
        EXPECT_EQ(0u, (out[i] >> 16) & 0xFFu) << i;
    }
}

TEST(ColorBySpeedModuleTests, StoredForm)
{
    StoredColorBySpeed written;
    // The negative end shows the clamp on reading, and the mode differs from the default, so a
    // field that was never read would be noticed.
    written.module.range = Vector2f(-2.0f, 3.0f);
    written.module.gradient.Reset(kGradientModeRandomColor);
    Stored stored = Store(written);
    // The first pass uses the checked reader and the second the plain stream; both must end with
    // the same values.
    for (int pass = 0; pass < 2; ++pass)
    {
        StoredColorBySpeed read;
        pass == 0 ? CheckedReadValue(stored, read) : StreamReadValue(stored, read);
        EXPECT_EQ(Vector2f(0.0f, 3.0f), read.module.range) << pass;
        EXPECT_EQ(kGradientModeRandomColor, read.module.gradient.minMaxState) << pass;
    }
    const char* names[] = {"enabled", "gradient", "range"};
    TypeTreeIterator child = stored.tree.Root().Children();
    for (const char* name : names)
    {
        ASSERT_FALSE(child.IsNull()) << name;
        EXPECT_STREQ(name, child.Name());
        child = child.Next();
    }
    // With the loop above, this pins the exact set and order of the stored fields: an extra one at
    // the end would fail here.
    EXPECT_TRUE(child.IsNull());
    written.module.Reset();
    EXPECT_EQ(Vector2f(0.0f, 1.0f), written.module.range);
    EXPECT_EQ(kGradientModeGradient, written.module.gradient.minMaxState);
}
