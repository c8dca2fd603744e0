/*
 * Checks rotation over lifetime and rotation by speed against values worked out by hand or from
 * the particles' own seeds. SpinBench supplies a buffer with the angular velocity columns and
 * recomputes the expected direction of a particle, while SpinRamp gives a curve whose value equals
 * its time, so that a result shows directly which time was evaluated. StoredModule and
 * ExpectFieldNames cover the stored form. Since the updates add to the columns, a test either
 * takes a fresh bench or clears the column before a second update.
 */
#include "Modules/ParticleSystem/Modules/InitialModule.h"
#include "Modules/ParticleSystem/Modules/ParticleModuleTestBench.h"
#include "Modules/ParticleSystem/Modules/RotationBySpeedModule.h"
#include "Modules/ParticleSystem/Modules/RotationModule.h"
#include "Modules/ParticleSystem/Modules/ParticleSpeedRange.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"

#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    // A ramp from 0 to 1 over the curve's time, in fast form.
    void SpinRamp(MinMaxCurve& curve)
    {
        curve.Reset(kModeCurve, 1.0f);
        Keyframe keys[2] = {Keyframe(0.0f, 0.0f), Keyframe(1.0f, 1.0f)};
        // With both slopes equal to the rise over the run, the cubic between the keys is a
        // straight line, so the value at 0.2 is 0.2.
        keys[0].inSlope = keys[0].outSlope = keys[1].inSlope = keys[1].outSlope = 1.0f;
        curve.EditMaxCurve().curve.Assign(keys, keys + 2);
        // Has to follow the key edit: the fast form is built from the keys, and
        // AddIntegratedRotation depends on a polynomial form.
        curve.BuildCurves();
    }

    struct SpinBench : ParticleModuleTestBench
    {
        explicit SpinBench(size_t n, bool threeD = false) : ParticleModuleTestBench(n)
        {
            // Without these columns Update returns at once and the tests would compare nothing.
            buffer->EnableAngularVelocity();
            if (threeD)
                buffer->EnableRotation3D();
        }
        // The angular velocity of one particle; x and y read as 0 without 3-D rotation, when their
        // columns must not be indexed.
        Vector3f Spin(size_t i) const
        {
            const bool all = buffer->GetStreams().hasRotation3D;
            return Vector3f(all ? buffer->angularVelocity.x[i] : 0.0f, all ? buffer->angularVelocity.y[i] : 0.0f, buffer->angularVelocity.z[i]);
        }
        // The expected direction, drawn from the seed with the salt and strict comparison that the
        // modules use, so no direction is written into the tests as a constant.
        float Sign(size_t i, float threshold) const
        {
            return ParticleRandom01(buffer->randomSeed[i], kRotationDirectionSalt).value > threshold ? 1.0f : -1.0f;
        }
    };

    // Wraps a module as an object of its own for the store and read helpers: it constructs without
    // arguments, supplying the memory label itself, and passes the type name and the transfer
    // through.
    template<class Module>
    struct StoredModule
    {
        Module module{kMemParticles};
        static const char* GetTypeString() { return Module::GetTypeString(); }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            module.Transfer(transfer);
        }
    };

    // Stores a copy of the module and walks the top-level fields of its type tree, which must
    // match names in number, order and spelling.
    template<class Module>
    void ExpectFieldNames(Module& module, std::vector<const char*> names)
    {
        StoredModule<Module> written;
        written.module = module;
        Stored stored = Store(written);
        TypeTreeIterator child = stored.tree.Root().Children();
        for (const char* name : names)
        {
            // An assertion, not an expectation: it leaves the function before Name() is asked of
            // an iterator that has run out.
            ASSERT_FALSE(child.IsNull()) << name;
            EXPECT_STREQ(name, child.Name());
            child = child.Next();
        }
        // Catches a field stored beyond the listed ones.
        EXPECT_TRUE(child.IsNull());
    }
}

TEST(RotationModuleTests, DefaultsSpinAboutZInTheParticlesDirection)
{
    SpinBench bench(6, true);
    RotationModule module(kMemParticles);
    module.enabled = true;
    module.x.Reset(kModeScalar, 5.0f);  // ignored without separate axes
    module.Update(*bench.buffer, 0.0f, 0, 6);
    // Exact equality holds because a constant times 1 or -1, added to a column of zeros, is not
    // rounded.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(Vector3f(0, 0, 0.7853982f * bench.Sign(i, 0.0f)), bench.Spin(i)) << i;

    // Separate axes: x, y and z by their own values, one random pick for all three.
    SpinBench three(5, true);
    module.separateAxes = true;
    module.x.Reset(kModeRandomBetweenScalars, 3.0f);
    module.x.minScalar = 1.0f;
    module.y.Reset(kModeScalar, -2.0f);
    SpinRamp(module.curve);
    // Ages 0, 20, 40, 60 and 80 put the ramp at 0, 0.2, 0.4, 0.6 and 0.8, the z values expected
    // below.
    for (size_t i = 0; i < 5; ++i)
        three.buffer->agePercent[i] = 20.0f * float(i);
    module.Update(*three.buffer, 0.5f, 0, 5);
    for (size_t i = 0; i < 5; ++i)
    {
        // One r per particle: at r = 0.25 the x value is 1 + 2 * 0.25 = 1.5, and the sign then
        // turns all three axes together.
        const float r = ParticleRandom01(three.buffer->randomSeed[i], kRotationRandomSalt).value;
        const float sign = three.Sign(i, 0.5f);
        ExpectNearVector(Vector3f(1.0f + 2.0f * r, -2.0f, 0.2f * float(i)) * sign, three.Spin(i), 1e-6f, "separate axes");
    }

    // Without the angular velocity columns nothing changes.
    ParticleModuleTestBench bare(4);
    module.Update(*bare.buffer, 0.0f, 0, 4);
    EXPECT_FALSE(bare.buffer->GetStreams().hasAngularVelocity);
}

TEST(RotationModuleTests, AboutHalfTurnBackwardAndKeepTheirDirection)
{
    constexpr size_t kParticles = 10000;
    SpinBench bench(kParticles);
    // The multiplier is odd, so its products stay distinct in the low 32 bits and no two particles
    // share a seed.
    for (size_t i = 0; i < kParticles; ++i)
        bench.buffer->randomSeed[i] = uint32_t(i * 2654435761u);
    RotationModule module(kMemParticles);
    module.enabled = true;
    module.Update(*bench.buffer, 0.5f, 0, kParticles);
    std::vector<float> first(kParticles);
    size_t backward = 0;
    for (size_t i = 0; i < kParticles; ++i)
    {
        first[i] = bench.buffer->angularVelocity.z[i];
        backward += first[i] < 0.0f ? 1 : 0;
        // Cleared because the next update adds to it; the changed age then shows that the
        // direction follows from the seed and not from the time of life.
        bench.buffer->angularVelocity.z[i] = 0.0f;
        bench.buffer->agePercent[i] = 75.0f;
    }
    // Binomial(10000, 0.5): five standard deviations are 250.
    EXPECT_NEAR(5000.0, double(backward), 250.0);
    module.Update(*bench.buffer, 0.5f, 0, kParticles);
    for (size_t i = 0; i < kParticles; ++i)
        ASSERT_EQ(first[i], bench.buffer->angularVelocity.z[i]) << "the same direction later in life " << i;

    // Threshold 1: every particle backward.
    SpinBench all(8);
    module.Update(*all.buffer, 1.0f, 0, 8);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(-0.7853982f, all.buffer->angularVelocity.z[i]) << i;
}

TEST(RotationModuleTests, IntegratedRotationSinceBirth)
{
    SpinBench bench(5);
    RotationModule module(kMemParticles);
    module.enabled = true;
    // The angle gained is 2 s * (1.5 * 0.5) = 1.5 rad, so a start at 0.25 ends at 1.75 forward or
    // -1.25 backward.
    module.curve.Reset(kModeScalar, 1.5f);
    for (size_t i = 0; i < 5; ++i)
    {
        bench.buffer->agePercent[i] = 50.0f;
        bench.buffer->invStartLifetime[i] = 0.5f;  // 2 s, 1 s old
        bench.buffer->rotation.z[i] = 0.25f;
    }
    module.AddIntegratedRotation(*bench.buffer, 0.5f);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(0.25f + 1.5f * bench.Sign(i, 0.5f), bench.buffer->rotation.z[i]) << i;

    // A ramp 0 -> 1 over the life: 2 s x (0.5^2 / 2) = 0.25 rad turned, as the steps would.
    SpinBench ramped(1);
    SpinRamp(module.curve);
    ramped.buffer->agePercent[0] = 50.0f;
    ramped.buffer->rotation.z[0] = 0.0f;
    ramped.buffer->invStartLifetime[0] = 0.5f;
    module.AddIntegratedRotation(*ramped.buffer, 0.0f);
    EXPECT_NEAR(0.25f * ramped.Sign(0, 0.0f), ramped.buffer->rotation.z[0], 1e-6f);
}

TEST(RotationModuleTests, StoredForms)
{
    RotationModule rotation(kMemParticles);
    rotation.separateAxes = true;
    ExpectFieldNames(rotation, {"enabled", "x", "y", "curve", "separateAxes"});
    RotationBySpeedModule bySpeed(kMemParticles);
    // The by-speed module stores its range last, after separateAxes.
    ExpectFieldNames(bySpeed, {"enabled", "x", "y", "curve", "separateAxes", "range"});

    // A stored range below 0 loads as 0.
    StoredModule<RotationBySpeedModule> written;
    written.module.range = Vector2f(-2.0f, 3.0f);
    written.module.curve.Reset(kModeCurve, 2.0f);
    // Writing puts the value down before limiting it, so the stored data really carries -2 and the
    // limit seen below is the reader's work.
    Stored stored = Store(written);
    // Both ways of reading must limit the range and rebuild the curve's fast form, hence one pass
    // for each.
    for (int pass = 0; pass < 2; ++pass)
    {
        StoredModule<RotationBySpeedModule> read;
        pass == 0 ? CheckedReadValue(stored, read) : StreamReadValue(stored, read);
        EXPECT_EQ(Vector2f(0.0f, 3.0f), read.module.range) << pass;
        EXPECT_TRUE(read.module.curve.IsFastForm()) << pass;
    }
    // Reset has to bring back the defaults after separateAxes was changed above.
    rotation.Reset();
    bySpeed.Reset();
    EXPECT_EQ(0.7853982f, rotation.curve.scalar);
    EXPECT_EQ(0.7853982f, bySpeed.curve.scalar);
    EXPECT_EQ(Vector2f(0.0f, 1.0f), bySpeed.range);
    EXPECT_FALSE(rotation.separateAxes || bySpeed.separateAxes);
}

TEST(RotationBySpeedModuleTests, SpeedRangesMapOntoCurveTimes)
{
    struct Case
    {
        Vector2f range;
        float speed, t;
        const char* what;
    };
    // For unequal ends t = (speed - first) / (second - first), limited to 0..1: range (1, 3) at 2
    // gives 0.5, and the reversed (5, 0) at 1 gives -4 / -5 = 0.8. Equal ends r use the scale r
    // and the offset -r * r instead: (10, 10) at 10.05 gives 100.5 - 100 = 0.5.
    const Case cases[] = {
        {{1, 3}, 2.0f, 0.5f, "inside"},     {{1, 3}, 5.0f, 1.0f, "above"},     {{1, 3}, 0.5f, 0.0f, "below"},
        {{0, 1}, 0.0f, 0.0f, "at rest"},    {{0, 0}, 7.0f, 0.0f, "(0, 0)"},    {{2, 2}, 2.25f, 0.5f, "(2, 2): 2 speed - 4"},
        {{10, 10}, 10.0f, 0.0f, "(10, 10)"}, {{10, 10}, 10.05f, 0.5f, "(10, 10)"}, {{10, 10}, 10.1f, 1.0f, "(10, 10)"},
        {{5, 0}, 1.0f, 0.8f, "reversed"},   {{5, 0}, 6.0f, 0.0f, "reversed"},
    };
    for (const Case& c : cases)
    {
        SpinBench bench(4, true);
        // The two velocities are perpendicular with 0.6 and 0.8 of the speed, so their sum has
        // exactly that length: speed 5 gives (0, 3, 4). Leaving out either part would give a
        // different curve time.
        bench.SetVelocity(0, Vector3f(0, c.speed * 0.6f, 0));
        bench.SetAnimatedVelocity(0, Vector3f(0, 0, c.speed * 0.8f));
        RotationBySpeedModule module(kMemParticles);
        module.enabled = true;
        module.range = c.range;
        SpinRamp(module.curve);
        module.x.Reset(kModeScalar, 9.0f);  // ignored without separate axes
        // The threshold comes last here, whereas RotationModule::Update takes it before the range
        // of particles.
        module.Update(*bench.buffer, 0, 4, 0.0f);
        // The range's scale multiplies an error in the speed: for (10, 10) an error of 1e-5
        // becomes 1e-4 in t.
        EXPECT_NEAR(c.t * bench.Sign(0, 0.0f), bench.buffer->angularVelocity.z[0], 2e-4f) << c.what;
        EXPECT_EQ(0.0f, bench.buffer->angularVelocity.x[0]) << c.what;
    }
    EXPECT_EQ(Vector2f(10.0f, -100.0f), RangeToScaleOffset(Vector2f(10.0f, 10.0f)));
    EXPECT_EQ(Vector2f(0.0f, 0.0f), RangeToScaleOffset(Vector2f(0.0f, 0.0f)));

    // Directions: threshold 0 all forward, 1 all backward; separate axes by their own values.
    for (float threshold : {0.0f, 1.0f})
    {
        SpinBench bench(8, true);
        RotationBySpeedModule module(kMemParticles);
        module.enabled = true;
        module.separateAxes = true;
        // Constants and picks between constants ignore the curve time, so the bench's speeds have
        // no part in the expected values.
        module.x.Reset(kModeScalar, 2.0f);
        module.y.Reset(kModeRandomBetweenScalars, 1.0f);
        module.y.minScalar = 0.5f;
        module.Update(*bench.buffer, 0, 8, threshold);
        for (size_t i = 0; i < 8; ++i)
        {
            const float sign = threshold == 0.0f ? 1.0f : -1.0f;
            // The pick uses this module's own salt, so y lies between 0.5 and 1 independently of
            // the direction draw.
            const float r = ParticleRandom01(bench.buffer->randomSeed[i], kRotationBySpeedRandomSalt).value;
            ExpectNearVector(Vector3f(2.0f, 0.5f + 0.5f * r, 0.7853982f) * sign, bench.Spin(i), 1e-6f, "direction");
        }
    }
}
