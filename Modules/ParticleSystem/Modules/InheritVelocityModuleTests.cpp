/*
 * Checks when and where the emitter's velocity reaches the particles: in the steps for the current
 * mode, once at emission for an initial constant, and through the birth velocity columns for an
 * initial curve. Tests set the simulation space, the emitter velocity and the curve on a bench,
 * call StartParticles or Update directly, and compare the velocity and the animated velocity
 * separately, because telling the two apart is the point. The last two tests store modes and
 * constants outside their limits and check what is loaded.
 */
#include "Modules/ParticleSystem/Modules/ParticleModuleTestBench.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"

#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // The curve is still the scalar 0 from the constructor's Reset, so a test that expects
    // movement must set it.
    InheritVelocityModule Inherit(int32_t mode)
    {
        InheritVelocityModule module(kMemParticles);
        module.enabled = true;
        module.m_Mode = mode;
        return module;
    }

    // The 0-to-1 ramp turned round: 1 at birth, 0 at the end of the life.
    void SetFading(MinMaxCurve& curve)
    {
        // Reset comes first, to put the curve in curve mode with a multiplier of 1. The keys are
        // replaced after that, and the evaluation forms must then be rebuilt from them.
        curve.Reset(kModeCurve, 1.0f);
        AnimationCurve& keys = curve.EditMaxCurve().curve;
        const Keyframe fade[2] = {Keyframe(0.0f, 1.0f), Keyframe(1.0f, 0.0f)};
        keys.Assign(fade, fade + 2);
        curve.BuildCurves();
    }

    // Passes the transfer straight to the module, so the stored root is the module itself and can
    // be swapped with RawInherit below.
    struct StoredInherit
    {
        InheritVelocityModule module{kMemParticles};
        static const char* GetTypeString() { return "InheritVelocityModule"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            module.Transfer(transfer);
        }
    };

    // The stored layout as another writer may fill it, before any limiting.
    struct RawInherit
    {
        // Names and order must follow the module's own Transfer, including the alignment after the
        // one-byte flag. Nothing is limited here, so the bytes keep the out-of-range mode.
        bool enabled = true;
        int32_t mode = 5;
        MinMaxCurve curve{kMemParticles};
        static const char* GetTypeString() { return "InheritVelocityModule"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(enabled, "enabled");
            transfer.Align();
            transfer.Transfer(mode, "m_Mode");
            transfer.Transfer(curve, "m_Curve");
        }
    };
}

// The value is 1, so the expected result is the emitter velocity itself or nothing. The single
// constant also takes Update's plain loop, without the curve kernel.
TEST(InheritVelocityModuleTests, CurrentModeAddsTheEmitterVelocityInWorldSpaceOnly)
{
    struct Case { int32_t space; Vector3f emitter; Vector3f expected; const char* what; };
    const Case cases[] = {
        {kSimulationSpaceWorld, {1, -2, 3}, {1, -2, 3}, "world: the emitter velocity"},
        {kSimulationSpaceWorld, {0, 0, 0}, {0, 0, 0}, "a still emitter adds nothing"},
        {kSimulationSpaceLocal, {1, -2, 3}, {0, 0, 0}, "local: nothing"},
        {kSimulationSpaceCustom, {1, -2, 3}, {0, 0, 0}, "custom: nothing"},
    };
    for (const Case& c : cases)
    {
        ParticleModuleTestBench bench(5);
        bench.settings.moveWithTransform = c.space;
        bench.state.emitterVelocity = c.emitter;
        InheritVelocityModule module = Inherit(kInheritVelocityCurrent);
        module.m_Curve.Reset(kModeScalar, 1.0f);
        for (int step = 0; step < 2; ++step)
        {
            // Update adds to the animated velocity. Without clearing, the second step would read
            // (2, -4, 6) in the first case.
            for (size_t i = 0; i < 5; ++i)
                bench.SetAnimatedVelocity(i, Vector3f(0, 0, 0));
            module.Update(bench.settings, bench.state, *bench.buffer, 0, 5);
            for (size_t i = 0; i < 5; ++i)
                EXPECT_EQ(c.expected, bench.AnimatedVelocity(i)) << c.what << " step " << step;
        }
    }
}

TEST(InheritVelocityModuleTests, CurrentModeTwoConstantsDrawPerParticle)
{
    ParticleModuleTestBench bench(6);
    bench.settings.moveWithTransform = kSimulationSpaceWorld;
    bench.state.emitterVelocity = Vector3f(2, 0, 0);
    InheritVelocityModule module = Inherit(kInheritVelocityCurrent);
    module.m_Curve.Reset(kModeRandomBetweenScalars, 1.0f);
    // The weight lies between -1 and 1, so particles of one emitter may drift with it or against
    // it.
    module.m_Curve.minScalar = -1.0f;
    module.Update(bench.settings, bench.state, *bench.buffer, 0, 6);
    for (size_t i = 0; i < 6; ++i)
    {
        // The one-particle draw must match the four-wide draw inside the kernel. With r = 0.75 the
        // weight is 0.5 and the velocity 1. Six particles take this into a second group.
        const float r = ParticleRandom01(bench.buffer->randomSeed[i], kInheritVelocitySalt).value;
        EXPECT_FLOAT_EQ(2.0f * (-1.0f + r * 2.0f), bench.AnimatedVelocity(i).x) << i;
    }
}

TEST(InheritVelocityModuleTests, InitialConstantActsOnceAtEmission)
{
    ParticleModuleTestBench bench(3);
    bench.settings.moveWithTransform = kSimulationSpaceWorld;
    bench.state.emitterVelocity = Vector3f(4, 0, 0);
    InheritVelocityModule module = Inherit(kInheritVelocityInitial);
    module.m_Curve.Reset(kModeScalar, 0.5f);
    // Run in world space with a moving emitter, so the only reason for adding nothing is that a
    // constant belongs to the emission.
    module.Update(bench.settings, bench.state, *bench.buffer, 0, 3);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(Vector3f(0, 0, 0), bench.AnimatedVelocity(i)) << "the update changes nothing";
    // Gives one new particle a velocity of its own: the share 4 * 0.5 = 2 must be added to it,
    // giving (2, 1, 0).
    bench.SetVelocity(1, Vector3f(0, 1, 0));
    // The range [1, 3) leaves particle 0 out.
    module.StartParticles(*bench.buffer, 1, 3, nullptr, 0.0f, bench.state.emitterVelocity);
    EXPECT_EQ(Vector3f(0, 0, 0), bench.Velocity(0)) << "outside the new range";
    EXPECT_EQ(Vector3f(2, 1, 0), bench.Velocity(1));
    EXPECT_EQ(Vector3f(2, 0, 0), bench.Velocity(2));
    // A constant is used up at emission, so no columns are wanted although the mode is initial.
    EXPECT_FALSE(module.NeedsBirthVelocity());

    module.m_Mode = kInheritVelocityCurrent;
    // Particle 0 is in the range this time and still at zero, so an added share would show on it.
    module.StartParticles(*bench.buffer, 0, 3, nullptr, 0.0f, bench.state.emitterVelocity);
    EXPECT_EQ(Vector3f(0, 0, 0), bench.Velocity(0)) << "current mode adds nothing at emission";
}

// The birth velocity drifts the particle, fading to nothing over its life, whatever the
// emitter does later.
TEST(InheritVelocityModuleTests, InitialCurveFadesTheBirthVelocity)
{
    ParticleModuleTestBench bench(3);
    bench.settings.moveWithTransform = kSimulationSpaceWorld;
    InheritVelocityModule module = Inherit(kInheritVelocityInitial);
    SetFading(module.m_Curve);
    EXPECT_TRUE(module.NeedsBirthVelocity());
    // NeedsBirthVelocity only reports the need; it does not create the columns. Until they are
    // enabled this call must pass without writing anything.
    module.StartParticles(*bench.buffer, 0, 3, nullptr, 0.0f, Vector3f(2, 0, -4));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(Vector3f(0, 0, 0), bench.Velocity(i)) << "a curve is not added at emission without its columns";
    // From here the same call stores (2, 0, -4) for the three particles, still without touching
    // their velocity.
    bench.buffer->EnableBirthVelocity();
    module.StartParticles(*bench.buffer, 0, 3, nullptr, 0.0f, Vector3f(2, 0, -4));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(Vector3f(0, 0, 0), bench.Velocity(i)) << "nor with them";
    // A large present velocity, so that reading it instead of the stored one could not be missed.
    bench.state.emitterVelocity = Vector3f(100, 100, 100);
    const float ages[3] = {0.0f, 50.0f, 100.0f};
    // The fading curve at ages 0, 50 and 100 percent. The middle particle gets (1, 0, -2), half of
    // its birth velocity.
    const float weights[3] = {1.0f, 0.5f, 0.0f};
    for (size_t i = 0; i < 3; ++i)
        bench.buffer->agePercent[i] = ages[i];
    module.Update(bench.settings, bench.state, *bench.buffer, 0, 3);
    for (size_t i = 0; i < 3; ++i)
    {
        const Vector3f v = bench.AnimatedVelocity(i);
        EXPECT_NEAR(2.0f * weights[i], v.x, 1e-5f) << i;
        EXPECT_EQ(0.0f, v.y) << i;
        EXPECT_NEAR(-4.0f * weights[i], v.z, 1e-5f) << i;
    }
}

// The emitter moves and the space is world, so the zero result comes from the absent columns.
// Update must not fall back to the emitter's present velocity.
TEST(InheritVelocityModuleTests, InitialCurveWithoutBirthColumnsAddsNothing)
{
    ParticleModuleTestBench bench(2);
    bench.settings.moveWithTransform = kSimulationSpaceWorld;
    bench.state.emitterVelocity = Vector3f(1, 1, 1);
    InheritVelocityModule module = Inherit(kInheritVelocityInitial);
    SetFading(module.m_Curve);
    module.Update(bench.settings, bench.state, *bench.buffer, 0, 2);
    EXPECT_EQ(Vector3f(0, 0, 0), bench.AnimatedVelocity(0));
}

TEST(InheritVelocityModuleTests, StoredValuesAreLimited)
{
    struct Case { int32_t mode; float constant; int32_t mode2; float constant2; };
    // The first two cases lie outside the limits on either side, the last two inside, where both
    // values must come back unchanged. 100000 and 0.5 have exact float forms, so equality can be
    // tested.
    const Case cases[] = {{5, 1e6f, 1, 100000.0f}, {-2, -1e6f, 0, -100000.0f}, {1, 0.5f, 1, 0.5f}, {0, 2.0f, 0, 2.0f}};
    for (const Case& c : cases)
    {
        StoredInherit written;
        written.module.enabled = true;
        written.module.m_Mode = c.mode;
        written.module.m_Curve.Reset(kModeScalar, c.constant);
        Stored stored = Store(written);
        // The stored bytes still hold the value from before the limiting, so the reads below have
        // to limit it again themselves.
        EXPECT_EQ(c.mode2, written.module.m_Mode) << "limited in memory after the write";
        for (int pass = 0; pass < 2; ++pass)
        {
            StoredInherit read;
            pass == 0 ? CheckedReadValue(stored, read) : StreamReadValue(stored, read);
            EXPECT_TRUE(read.module.enabled);
            EXPECT_EQ(c.mode2, read.module.m_Mode) << c.mode << " pass " << pass;
            EXPECT_EQ(c.constant2, read.module.m_Curve.scalar) << c.constant << " pass " << pass;
        }
    }
}

// A stored mode written by another writer, before any limiting.
TEST(InheritVelocityModuleTests, AnyStoredModeLoadsAsOneOfTheTwo)
{
    // The two extremes of the type show that the sign alone decides and that nothing wraps:
    // INT32_MIN gives 0, INT32_MAX gives 1.
    for (int32_t mode : {5, -2, INT32_MIN, INT32_MAX})
    {
        RawInherit raw;
        raw.mode = mode;
        raw.curve.Reset(kModeScalar, 1e6f);
        // Written by the raw type, so the module's own writing code has no part in what is read
        // back.
        Stored stored = Store(raw);
        StoredInherit read;
        CheckedReadValue(stored, read);
        EXPECT_EQ(mode > 0 ? 1 : 0, read.module.m_Mode) << mode;
        EXPECT_EQ(100000.0f, read.module.m_Curve.scalar);
    }
}
