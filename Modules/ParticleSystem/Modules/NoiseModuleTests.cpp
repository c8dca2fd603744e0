/*
 * Tests the noise module as a whole: defaults, stored form, limits, effect on particles and
 * threading. Most tests fill a bench with seeded particles, adjust a module from EnabledNoise or
 * BusyNoise, call Update and read velocities, rotations or noise streams back; ApplySize is driven
 * by impulses set by hand. Expected pushes are rebuilt from CurlNoise with the same seeded
 * offsets. The threading tests compare runs with differing worker counts or batch splits. Those
 * that replace the job queue create the default one again before they end.
 */
#include "Modules/ParticleSystem/Modules/NoiseModule.h"

#include "Modules/ParticleSystem/Modules/NoiseModuleField.h"
#include "Modules/ParticleSystem/Modules/ParticleModuleTestBench.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Random.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

using namespace math4;

namespace
{
    // Gives the store and read helpers a default-constructible type. It forwards the transfer, so
    // the module's fields sit directly under the root of the stored tree.
    struct StoredNoise
    {
        NoiseModule module{kMemParticles};
        static const char* GetTypeString() { return "NoiseModule"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            module.Transfer(transfer);
        }
    };

    // The stored octave count as it stands, unclamped.
    struct StoredOctaves
    {
        // -1 differs from the 9 that the test stores, so a field that was not read shows up.
        int32_t octaves = -1;
        static const char* GetTypeString() { return "NoiseModule"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(octaves, "octaves");
        }
    };

    NoiseModule EnabledNoise()
    {
        NoiseModule module(kMemParticles);
        module.enabled = true;
        return module;
    }

    // The offsets every particle's sample point gets: 100 x the seed's first three draws.
    Vector3f Offsets(uint32_t seed)
    {
        Random random;
        random.SetSeed(seed);
        // Separate statements keep the draws in the order x, y, z. As arguments of one constructor
        // call their order would be unspecified in C++.
        const float x = 100.0f * random.GetFloat();
        const float y = 100.0f * random.GetFloat();
        const float z = 100.0f * random.GetFloat();
        return Vector3f(x, y, z);
    }

    Vector3f Curl3(const Vector3f& p, float f, float scroll = 0.0f)
    {
        const NoiseVector4 c = CurlNoise<3, false>(Splat(p.x), Splat(p.y), Splat(p.z), scroll, f, NoiseOctaves{1, 2.0f, 0.5f});
        return Vector3f(Lane(c.x, 0), Lane(c.y, 0), Lane(c.z, 0));
    }

    void PlaceParticles(ParticleModuleTestBench& bench, uint32_t seed)
    {
        // The same seed gives the same particles, which lets two benches be compared value by
        // value.
        Random random;
        random.SetSeed(seed);
        for (size_t i = 0; i < bench.Count(); ++i)
        {
            bench.buffer->position.x[i] = random.Range(-20.0f, 20.0f);
            bench.buffer->position.y[i] = random.Range(-20.0f, 20.0f);
            bench.buffer->position.z[i] = random.Range(-20.0f, 20.0f);
            bench.buffer->agePercent[i] = random.Range(0.0f, 100.0f);
        }
        // Rounds up to whole groups of four, so 6 particles clear 8 entries. The pointer from
        // data() is used because the last of them can lie past Count().
        for (size_t i = 0; i < (bench.Count() + 3) / 4 * 4; ++i)
            bench.buffer->rotation.z.data()[i] = 0.0f;
    }

    std::vector<float> AnimatedVelocities(const ParticleModuleTestBench& bench)
    {
        std::vector<float> out;
        for (size_t i = 0; i < bench.Count(); ++i)
            for (const dynamic_array<float>* s : {&bench.buffer->animatedVelocity.x, &bench.buffer->animatedVelocity.y, &bench.buffer->animatedVelocity.z})
                out.push_back((*s)[i]);
        return out;
    }

    // A module that reads every kind of setting: fractal 3-D, separate axes, remap and turning.
    NoiseModule BusyNoise()
    {
        NoiseModule m = EnabledNoise();
        m.octaves = 3;
        m.separateAxes = true;
        // Random between -1 and 2 on y and a curve on z, beside the default strength on x, put
        // differing curve modes into one update.
        m.strengthY.Reset(kModeRandomBetweenScalars, 2.0f);
        m.strengthY.minScalar = -1.0f;
        m.strengthZ.Reset(kModeCurve, 1.5f);
        m.remapEnabled = true;
        m.rotationAmount.Reset(kModeScalar, 3.0f);
        m.frequency = 0.3f;
        return m;
    }
}

TEST(NoiseModuleTests, DefaultsAndTheRemapRamp)
{
    const NoiseModule m(kMemParticles);
    EXPECT_FALSE(m.enabled);
    EXPECT_EQ(1.0f, m.strength.scalar);
    EXPECT_EQ(0.5f, m.frequency);
    EXPECT_TRUE(m.damping);
    EXPECT_EQ(1, m.octaves);
    EXPECT_EQ(2, m.quality);
    EXPECT_EQ(0.0f, m.scrollSpeed.scalar);
    EXPECT_EQ(1.0f, m.positionAmount.scalar);
    EXPECT_EQ(0.0f, m.rotationAmount.scalar);
    EXPECT_EQ(0.0f, m.sizeAmount.scalar);
    EXPECT_EQ(0.0f, m.GetScrollOffset());
    for (const MinMaxCurve* remap : {&m.remap, &m.remapY, &m.remapZ})
    {
        EXPECT_EQ(kModeCurve, remap->minMaxState);
        EXPECT_TRUE(remap->IsFastForm());
        const float times[] = {0.0f, 0.25f, 0.5f, 1.0f};
        const float values[] = {-1.0f, -0.5f, 0.0f, 1.0f};
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(values[k], remap->Evaluate(times[k], 1.0f), 1e-6f) << times[k];
    }
}

TEST(NoiseModuleTests, StoredValuesAreLimitedAfterEveryField)
{
    // The first five values are stored, the last five are expected after a read. The rows pass
    // both ends of the limits: octaves 1 to 4, frequency 0.0001 to 100000, quality 0 to 2, scale 1
    // to 4 and multiplier 0 to 1.
    struct Case { int32_t octaves; float frequency; int32_t quality; float scale; float multiplier;
                  int32_t wantOctaves; float wantFrequency; int32_t wantQuality; float wantScale; float wantMultiplier; };
    const Case cases[] = {
        {0, 0.0f, -1, 0.5f, 1.5f, 1, 0.0001f, 0, 1.0f, 1.0f},
        {1, -3.0f, 3, 10.0f, -0.2f, 1, 0.0001f, 2, 4.0f, 0.0f},
        {-5, 1e9f, 1, 2.5f, 0.25f, 1, 100000.0f, 1, 2.5f, 0.25f},
        {7, 2.0f, 0, 4.0f, 0.0f, 4, 2.0f, 0, 4.0f, 0.0f},
        {2, 0.5f, 2, 1.0f, 1.0f, 2, 0.5f, 2, 1.0f, 1.0f},
        {3, 0.5f, 2, 1.0f, 1.0f, 3, 0.5f, 2, 1.0f, 1.0f},
        {4, 0.5f, 2, 1.0f, 1.0f, 4, 0.5f, 2, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        StoredNoise written;
        NoiseModule& m = written.module;
        m.enabled = true;
        m.octaves = c.octaves;
        m.frequency = c.frequency;
        m.quality = c.quality;
        m.octaveScale = c.scale;
        m.octaveMultiplier = c.multiplier;
        // Strength and remap values are held to plus or minus 100000, while positionAmount keeps
        // the same 1e6.
        m.strength.Reset(kModeScalar, 1e6f);
        m.remapZ.Reset(kModeRandomBetweenScalars, 5.0f);
        m.remapZ.minScalar = -1e7f;
        m.positionAmount.Reset(kModeScalar, 1e6f);
        m.separateAxes = true;
        m.remapEnabled = true;
        Stored stored = Store(written);
        for (int pass = 0; pass < 2; ++pass)
        {
            // A new module for each pass, so the second read cannot succeed on values left by the
            // first.
            StoredNoise read;
            pass == 0 ? CheckedReadValue(stored, read) : StreamReadValue(stored, read);
            const NoiseModule& r = read.module;
            EXPECT_EQ(c.wantOctaves, r.octaves) << c.octaves;
            EXPECT_EQ(c.wantFrequency, r.frequency) << c.frequency;
            EXPECT_EQ(c.wantQuality, r.quality) << c.quality;
            EXPECT_EQ(c.wantScale, r.octaveScale) << c.scale;
            EXPECT_EQ(c.wantMultiplier, r.octaveMultiplier) << c.multiplier;
            EXPECT_EQ(100000.0f, r.strength.scalar);
            EXPECT_EQ(-100000.0f, r.remapZ.minScalar);
            EXPECT_EQ(1e6f, r.positionAmount.scalar) << "the amounts are not limited";
            EXPECT_TRUE(r.enabled && r.separateAxes && r.remapEnabled && r.damping) << pass;
        }
    }
}

TEST(NoiseModuleTests, AWriteStoresTheValueAndThenLimitsIt)
{
    StoredNoise written;
    written.module.octaves = 9;
    Stored stored = Store(written);
    // The limit runs after the transfer when writing too: the module drops to 4 while the stored
    // number stays 9. StoredOctaves can show this because it applies no limit of its own.
    EXPECT_EQ(4, written.module.octaves);
    StoredOctaves raw;
    CheckedReadValue(stored, raw);
    EXPECT_EQ(9, raw.octaves);

    // Renaming or moving a field in the module's Transfer changes the stored layout and fails
    // here; the null check after the loop catches a field added at the end.
    const char* names[] = {"enabled",        "strength",    "strengthY", "strengthZ", "separateAxes", "frequency",      "damping",
                           "octaves",        "octaveMultiplier", "octaveScale", "quality", "scrollSpeed", "remap", "remapY",
                           "remapZ",         "remapEnabled", "positionAmount", "rotationAmount", "sizeAmount"};
    TypeTreeIterator child = stored.tree.Root().Children();
    for (const char* name : names)
    {
        // Leaves the test before a null iterator is used.
        ASSERT_FALSE(child.IsNull()) << name;
        EXPECT_STREQ(name, child.Name()) << "stored in this order";
        child = child.Next();
    }
    EXPECT_TRUE(child.IsNull());
}

TEST(NoiseModuleTests, DefaultsPushByTwiceTheCurlAndDampingDividesByTheFrequency)
{
    ParticleModuleTestBench bench(6);
    bench.settings.randomSeed = 77;
    PlaceParticles(bench, 5);
    NoiseModule m = EnabledNoise();
    m.Update(bench.settings, *bench.buffer, 0, bench.Count(), nullptr, 0.02f, 0.0f);
    const Vector3f offsets = Offsets(77);
    std::vector<Vector3f> pushed;
    for (size_t i = 0; i < bench.Count(); ++i)
    {
        const Vector3f p(bench.buffer->position.x[i], bench.buffer->position.y[i], bench.buffer->position.z[i]);
        // The push is strength 1 divided by frequency 0.5, thus twice the curl. The step of 0.02
        // does not scale it.
        const Vector3f c = Curl3(p + offsets, 0.5f);
        EXPECT_EQ(c * 2.0f, bench.AnimatedVelocity(i)) << i;
        pushed.push_back(bench.AnimatedVelocity(i));
        // Clears the first push so that the second run is measured alone. With a scroll speed of 0
        // both runs see the same field.
        bench.SetAnimatedVelocity(i, Vector3f(0, 0, 0));
    }
    m.damping = false;
    m.Update(bench.settings, *bench.buffer, 0, bench.Count(), nullptr, 0.02f, 0.0f);
    for (size_t i = 0; i < bench.Count(); ++i)
        EXPECT_EQ(pushed[i] * 0.5f, bench.AnimatedVelocity(i)) << "damping off halves the push " << i;
}

TEST(NoiseModuleTests, AmountsOfZeroLeaveTheMotionAndStillFillTheStreams)
{
    ParticleModuleTestBench bench(4);
    PlaceParticles(bench, 9);
    bench.buffer->EnableNoiseSum();
    bench.buffer->EnableNoiseImpulse();
    NoiseModule m = EnabledNoise();
    m.positionAmount.Reset(kModeScalar, 0.0f);
    m.Update(bench.settings, *bench.buffer, 0, 4, nullptr, 0.25f, 0.0f);
    // The second step tells the two streams apart: the impulse is overwritten and holds the noise
    // once, while the sum adds noise x 0.25 twice, which makes 0.5.
    m.Update(bench.settings, *bench.buffer, 0, 4, nullptr, 0.25f, 0.0f);
    const Vector3f offsets = Offsets(bench.settings.randomSeed);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(Vector3f(0, 0, 0), bench.AnimatedVelocity(i));
        EXPECT_EQ(0.0f, bench.buffer->rotation.z[i]);
        const Vector3f p(bench.buffer->position.x[i], bench.buffer->position.y[i], bench.buffer->position.z[i]);
        const Vector3f noise = Curl3(p + offsets, 0.5f) * 2.0f;
        const ParticleBuffer& b = *bench.buffer;
        EXPECT_EQ(noise, Vector3f(b.noiseImpulse.x[i], b.noiseImpulse.y[i], b.noiseImpulse.z[i])) << i;
        ExpectNearVector(noise * 0.5f, Vector3f(b.noiseSum.x[i], b.noiseSum.y[i], b.noiseSum.z[i]), 1e-6f, "two steps of 0.25 s");
    }
}

TEST(NoiseModuleTests, SeparateAxesChooseThePerAxisCurves)
{
    auto run = [](NoiseModule& m) {
        ParticleModuleTestBench bench(4);
        PlaceParticles(bench, 3);
        m.Update(bench.settings, *bench.buffer, 0, 4, nullptr, 0.1f, 0.0f);
        return AnimatedVelocities(bench);
    };
    // The default ramp rounds a little and clamps large values: both runs remap.
    NoiseModule plain = EnabledNoise();
    plain.remapEnabled = true;
    const std::vector<float> base = run(plain);
    NoiseModule ignored = EnabledNoise();
    ignored.strengthY.Reset(kModeScalar, 5.0f);
    ignored.strengthZ.Reset(kModeScalar, -7.0f);
    ignored.remapY.Reset(kModeScalar, 3.0f);
    ignored.remapEnabled = true;
    EXPECT_EQ(base, run(ignored)) << "with separate axes off only strength and remap count";
    ignored.separateAxes = true;
    // Replaces the constant set above with the shared ramp, so the strengths 1, 5 and -7 are what
    // separates this run from the base.
    ignored.remapY = ignored.remap;
    const std::vector<float> perAxis = run(ignored);
    for (size_t i = 0; i < perAxis.size(); i += 3)
    {
        EXPECT_EQ(base[i], perAxis[i]);
        EXPECT_NEAR(5.0f * base[i + 1], perAxis[i + 1], 1e-5f * std::max(1.0f, std::fabs(perAxis[i + 1])));
        EXPECT_NEAR(-7.0f * base[i + 2], perAxis[i + 2], 1e-5f * std::max(1.0f, std::fabs(perAxis[i + 2])));
    }
}

TEST(NoiseModuleTests, OneDimensionalNoiseReadsOneCoordinatePerAxis)
{
    auto push = [](const Vector3f& p) {
        ParticleModuleTestBench bench(1);
        bench.buffer->position.x[0] = p.x, bench.buffer->position.y[0] = p.y, bench.buffer->position.z[0] = p.z;
        NoiseModule m = EnabledNoise();
        // Quality 0 selects the 1-D noise. Which coordinate each axis reads follows from the first
        // entries of the three points in CurlNoise.
        m.quality = 0;
        m.Update(bench.settings, *bench.buffer, 0, 1, nullptr, 0.1f, 0.0f);
        return bench.AnimatedVelocity(0);
    };
    const Vector3f base = push(Vector3f(0.3f, 0.6f, 0.9f));
    const Vector3f movedX = push(Vector3f(1.7f, 0.6f, 0.9f));
    const Vector3f movedY = push(Vector3f(0.3f, 2.1f, 0.9f));
    const Vector3f movedZ = push(Vector3f(0.3f, 0.6f, -1.4f));
    // Exact equality is meant: a component that does not read the moved coordinate must not change
    // by a single bit.
    EXPECT_TRUE(base.x == movedX.x && base.y == movedX.y && base.z != movedX.z) << "z reads X + 100";
    EXPECT_TRUE(base.x != movedY.x && base.y == movedY.y && base.z == movedY.z) << "x reads Y";
    EXPECT_TRUE(base.x == movedZ.x && base.y != movedZ.y && base.z == movedZ.z) << "y reads Z";
}

TEST(NoiseModuleTests, TheFieldScrollsInRegularStepsOnly)
{
    ParticleModuleTestBench bench(4);
    NoiseModule m = EnabledNoise();
    m.scrollSpeed.Reset(kModeScalar, 2.0f);
    // Speed 2 times a step of 0.5 moves the offset by 1. A regular step is one number with a null
    // steps pointer.
    m.Update(bench.settings, *bench.buffer, 0, 4, nullptr, 0.5f, 1.0f);
    EXPECT_EQ(1.0f, m.GetScrollOffset());
    const float steps[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    m.Update(bench.settings, *bench.buffer, 0, 4, steps, 0.0f, 1.0f);
    EXPECT_EQ(1.0f, m.GetScrollOffset()) << "new particles' steps do not scroll";
    m.Update(bench.settings, *bench.buffer, 0, 0, nullptr, 0.5f, 1.0f);
    EXPECT_EQ(2.0f, m.GetScrollOffset()) << "a regular step scrolls with no particles too";
    // Two constants scroll at the upper one.
    m.scrollSpeed.Reset(kModeRandomBetweenScalars, 4.0f);
    m.scrollSpeed.minScalar = -4.0f;
    m.Update(bench.settings, *bench.buffer, 0, 4, nullptr, 0.25f, 1.0f);
    // 4 x 0.25 adds 1 to the 2 from before. The lower constant would have given 1 and the mean 2,
    // so 3 singles out the upper one.
    EXPECT_EQ(3.0f, m.GetScrollOffset());
    m.Reset();
    EXPECT_EQ(0.0f, m.GetScrollOffset());
}

TEST(NoiseModuleTests, RotationAmountTurnsUnlessItsScalarIsZero)
{
    struct Case { float scalar; float minScalar; bool turns; };
    // The second case has a range up to 5, yet nothing turns, because the decision looks at scalar
    // alone.
    for (const Case& c : {Case{5.0f, 0.0f, true}, Case{0.0f, 5.0f, false}})
    {
        ParticleModuleTestBench bench(4);
        PlaceParticles(bench, 4);
        NoiseModule m = EnabledNoise();
        m.rotationAmount.Reset(kModeRandomBetweenScalars, c.scalar);
        m.rotationAmount.minScalar = c.minScalar;
        m.Update(bench.settings, *bench.buffer, 0, 4, nullptr, 0.5f, 0.0f);
        bool turned = false;
        for (size_t i = 0; i < 4; ++i)
            turned = turned || bench.buffer->rotation.z[i] != 0.0f;
        EXPECT_EQ(c.turns, turned) << c.scalar;
    }
    // A constant turns by amount x step x pi / 360 x noise.z.
    ParticleModuleTestBench bench(1);
    // A position amount of 1 and a start velocity of 0 make the animated velocity equal to the
    // noise, so its z can stand for noise.z in the check.
    PlaceParticles(bench, 4);
    NoiseModule m = EnabledNoise();
    m.rotationAmount.Reset(kModeScalar, 2.0f);
    m.Update(bench.settings, *bench.buffer, 0, 1, nullptr, 0.5f, 0.0f);
    EXPECT_NEAR(2.0f * 0.5f * 0.008726646f * bench.AnimatedVelocity(0).z, bench.buffer->rotation.z[0], 1e-7f);
}

TEST(NoiseModuleTests, AnUnknownDimensionLogsAndLeavesTheParticles)
{
    ParticleModuleTestBench bench(4);
    PlaceParticles(bench, 1);
    NoiseModule m = EnabledNoise();
    // Setting the field directly skips the limit of a transfer, which would turn 3 into 2.
    m.quality = 3;
    m.scrollSpeed.Reset(kModeScalar, 1.0f);
    TestLogCapture log;
    m.Update(bench.settings, *bench.buffer, 0, 4, nullptr, 0.5f, 0.0f);
    // One message for the call, not one per particle. The scroll check at the end shows that the
    // offset still advances, by 1 x 0.5.
    EXPECT_EQ(std::vector<std::string>{"Unexpected number of dimensions passed to particle noise"}, log.Errors());
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(Vector3f(0, 0, 0), bench.AnimatedVelocity(i));
    EXPECT_EQ(0.5f, m.GetScrollOffset());
}

TEST(NoiseModuleTests, BatchesHoldWholeGroupsOfFour)
{
    struct Case { size_t n; size_t count; size_t length; };
    // In these rows a batch holds at most 500 particles. 1001 needs 3 batches; 1001 / 3 rounds up
    // to 334, which in whole groups of four is 336. 501 gives 2 batches of 251, rounded up to 252,
    // and 3 particles still take a full group of 4.
    for (const Case& c : {Case{1001, 3, 336}, Case{500, 1, 500}, Case{501, 2, 252}, Case{3, 1, 4}, Case{0, 0, 0}, Case{10000, 20, 500}})
    {
        // The range starts at 8, so a split computed from the end index in place of the number of
        // particles would fail.
        const NoiseBatches b = GetNoiseBatches(8, 8 + c.n);
        EXPECT_EQ(c.count, b.count) << c.n;
        EXPECT_EQ(c.length, b.length) << c.n;
    }
    // Long ranges whose rounded length leaves nothing for the last batches keep none empty.
    for (size_t n = 40000; n < 80000; n += 997)
    {
        const NoiseBatches b = GetNoiseBatches(0, n);
        // The length must keep groups of four whole, the batches must cover the range, and the
        // last one must still start inside it.
        EXPECT_EQ(0u, b.length % 4);
        EXPECT_GE(b.count * b.length, n);
        EXPECT_LT((b.count - 1) * b.length, n) << n;
    }
}

TEST(NoiseModuleTests, SizesScaleByTheImpulse)
{
    ParticleModuleTestBench bench(4);
    bench.buffer->EnableNoiseImpulse();
    bench.buffer->EnableSize();
    // An impulse of -1 gives the factor 0, 0 gives 1 and 1 gives 2. The -3 shows that lower
    // impulses stop at 0 and do not make a size negative.
    const float impulses[4] = {-1.0f, 1.0f, 0.0f, -3.0f};
    const float expected[4] = {0.0f, 2.0f, 1.0f, 0.0f};
    for (size_t i = 0; i < 4; ++i)
    {
        bench.buffer->noiseImpulse.x[i] = impulses[i];
        // 7 is none of the expected sizes, so it shows whether a call wrote the size or left it
        // alone.
        bench.buffer->size.x[i] = 7.0f;
    }
    NoiseModule m = EnabledNoise();
    m.ApplySize(*bench.buffer, false, 0, 4);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(7.0f, bench.buffer->size.x[i]) << "a size amount of 0 leaves the sizes";
    m.sizeAmount.Reset(kModeScalar, 2.0f);
    m.ApplySize(*bench.buffer, false, 0, 4);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i], bench.buffer->size.x[i]) << "from the start size " << i;
    for (size_t i = 0; i < 4; ++i)
        bench.buffer->size.x[i] = 3.0f;
    // With true the factor applies to the 3 already in the buffer, where false began from the
    // start size.
    m.ApplySize(*bench.buffer, true, 0, 4);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(3.0f * expected[i], bench.buffer->size.x[i]) << "from the written size " << i;

    // With 3-D sizes each axis takes its own impulse component.
    bench.buffer->EnableSize3D();
    for (size_t i = 0; i < 4; ++i)
    {
        bench.buffer->noiseImpulse.y[i] = 1.0f;
        bench.buffer->noiseImpulse.z[i] = -1.0f;
        // Start sizes of 1 make the y and z results equal to the factors: 2 for impulse 1 and 0
        // for impulse -1.
        bench.buffer->startSize.y[i] = bench.buffer->startSize.z[i] = 1.0f;
    }
    m.ApplySize(*bench.buffer, false, 0, 4);
    EXPECT_EQ(2.0f, bench.buffer->size.y[0]);
    EXPECT_EQ(0.0f, bench.buffer->size.z[0]);
}

TEST(NoiseModuleTests, TheBatchSplitGivesTheInlineResults)
{
    ParticleModuleTestBench whole(1500);
    ParticleModuleTestBench groups(1500);
    PlaceParticles(whole, 21);
    PlaceParticles(groups, 21);
    NoiseModule a = BusyNoise();
    NoiseModule b = BusyNoise();
    a.Update(whole.settings, *whole.buffer, 0, 1500, nullptr, 0.1f, 0.0f);
    // Four particles fit in one batch, while 1500 are split. BusyNoise leaves the scroll speed at
    // its default of 0, so these 375 regular steps do not move the field from one group to the
    // next.
    for (size_t i = 0; i < 1500; i += 4)
        b.Update(groups.settings, *groups.buffer, i, i + 4, nullptr, 0.1f, 0.0f);
    EXPECT_EQ(AnimatedVelocities(groups), AnimatedVelocities(whole));
}

TEST(NoiseModuleTests, TenThousandParticlesAreByteEqualOnOneWorkerAndOnAll)
{
    auto run = [] {
        ParticleModuleTestBench bench(10000);
        PlaceParticles(bench, 12);
        bench.buffer->EnableNoiseImpulse();
        NoiseModule m = BusyNoise();
        m.scrollSpeed.Reset(kModeScalar, 1.5f);
        // The steps scroll the field by 1.5 x 0.05 = 0.075 each, so the runs also have to agree on
        // the offset carried from step to step.
        for (int step = 0; step < 3; ++step)
            m.Update(bench.settings, *bench.buffer, 0, bench.Count(), nullptr, 0.05f, 0.0f);
        std::vector<float> out = AnimatedVelocities(bench);
        out.insert(out.end(), bench.buffer->rotation.z.begin(), bench.buffer->rotation.z.begin() + 10000);
        out.insert(out.end(), bench.buffer->noiseImpulse.y.begin(), bench.buffer->noiseImpulse.y.begin() + 10000);
        return out;
    };
    // Four workers whatever the machine has: on two cores the default queue has only one.
    DestroyJobQueue();
    CreateJobQueue("Job", "Worker", 4);
    ASSERT_EQ(4, GetJobQueueThreadCount());
    const std::vector<float> all = run();
    DestroyJobQueue();
    CreateJobQueue("Job", "Worker", 1);
    ASSERT_EQ(1, GetJobQueueThreadCount());
    const std::vector<float> one = run();
    DestroyJobQueue();
    // -1 brings back the default worker count. This comes before the comparison, so a mismatch
    // does not leave later tests with one worker.
    CreateJobQueue("Job", "Worker", -1);
    ASSERT_EQ(all.size(), one.size());
    // Compares bytes and not float values, so 0 and -0 count as different.
    EXPECT_EQ(0, std::memcmp(all.data(), one.data(), all.size() * sizeof(float)));
}

namespace
{
    // Holds plain pointers to the test's locals, so the test must not return before the job is
    // done.
    struct UpdateJob
    {
        NoiseModule* module;
        ParticleModuleTestBench* bench;
    };

    void RunNoiseUpdate(void* data)
    {
        UpdateJob& job = *static_cast<UpdateJob*>(data);
        job.module->Update(job.bench->settings, *job.bench->buffer, 0, job.bench->Count(), nullptr, 0.1f, 0.0f);
    }
}

// The update job takes the only worker; its wait for its own batches must run them itself.
TEST(NoiseModuleTests, AnUpdateJobOnTheOnlyWorkerRunsItsOwnBatches)
{
    DestroyJobQueue();
    CreateJobQueue("Job", "Worker", 1);
    // 4000 particles need several batches, so the job has to wait for other jobs while it occupies
    // the sole worker.
    ParticleModuleTestBench bench(4000);
    PlaceParticles(bench, 8);
    NoiseModule m = BusyNoise();
    UpdateJob job{&m, &bench};
    JobFence fence;
    ScheduleJob(fence, &RunNoiseUpdate, &job);
    // A watchdog: a wait that does not help would never finish.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polling with a sleep leaves the work to the worker, and it allows a deadline, which
    // SyncFence does not take.
    while (!IsFenceDone(fence))
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            ADD_FAILURE() << "the update job's wait for its noise batches hung";
            // Returning is not possible here: the stuck job still uses the bench, the module and
            // the job struct on this stack.
            std::abort();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    SyncFence(fence);
    DestroyJobQueue();
    CreateJobQueue("Job", "Worker", -1);

    ParticleModuleTestBench inline4(4000);
    PlaceParticles(inline4, 8);
    NoiseModule n = BusyNoise();
    // The reference goes in groups of four, each too small to be split, so it does not depend on
    // how batches are scheduled.
    for (size_t i = 0; i < 4000; i += 4)
        n.Update(inline4.settings, *inline4.buffer, i, i + 4, nullptr, 0.1f, 0.0f);
    EXPECT_EQ(AnimatedVelocities(inline4), AnimatedVelocities(bench));
}
