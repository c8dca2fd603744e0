/*
 * Checks the rest of VelocityModule: linear velocity, the speed modifier, travel computed directly
 * from a particle's age, and the stored form with its defaults. Each behaviour test sets the
 * module's curves, runs Update or UpdateProcedural on a bench's buffer, and compares the buffer
 * with values worked by hand or evaluated from the same curves with the same random draws. The
 * three linear axes must share one mode, so tests that change the mode of one change the others as
 * well, except where the refusal itself is tested. Curves with keys are built before use.
 */
#include "Modules/ParticleSystem/Modules/ParticleModuleTestBench.h"
#include "Modules/ParticleSystem/Modules/VelocityModule.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Random.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    Keyframe Key(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
    {
        Keyframe key(time, value);
        key.inSlope = inSlope;
        key.outSlope = outSlope;
        return key;
    }

    void SetKeys(AnimationCurve& curve, const std::vector<Keyframe>& keys)
    {
        curve.Assign(keys.data(), keys.data() + keys.size());
    }

    // A ramp from 0 to 1 over the lifetime, in fast form.
    void Ramp(MinMaxCurve& curve, float scalar)
    {
        curve.Reset(kModeCurve, scalar);
        // The slopes equal the rise between the keys, so the curve is a straight line and its
        // value at time t is t times the scalar.
        SetKeys(curve.EditMaxCurve().curve, {Key(0, 0, 1, 1), Key(1, 1, 1, 1)});
        curve.BuildCurves();
    }

    // Gives the store and read helpers a type that can be created without arguments, since the
    // module needs a memory label. Transfer passes straight through, so the module's fields become
    // direct children of the stored root.
    struct StoredVelocity
    {
        VelocityModule module{kMemParticles};
        static const char* GetTypeString() { return "VelocityModule"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            module.Transfer(transfer);
        }
    };

    // Repeats the generator by hand: draw 1 is the first value after seeding with seed + salt, and
    // its low 23 bits are scaled to the blend weight.
    float Draw(uint32_t seed, uint32_t salt, int draw)
    {
        Random random;
        random.SetSeed(seed + salt);
        uint32_t w = 0;
        for (int k = 0; k < draw; ++k)
            w = random.Get();
        return float(w & 0x7FFFFFu) * kParticleRandomScale;
    }
}

TEST(VelocityModuleTests, MixedLinearModesLogAndChangeNothing)
{
    ParticleModuleTestBench bench(4);
    bench.buffer->EnableSpeedModifier();
    VelocityModule module(kMemParticles);
    module.enabled = true;
    // x is a constant and y a curve, which is the forbidden mix. The speed modifier and radial are
    // also set, and particle 0 is moved off the centre, so that either of those parts would leave
    // a trace if it still ran.
    module.x.Reset(kModeScalar, 1.0f);
    Ramp(module.y, 1.0f);
    module.speedModifier.Reset(kModeScalar, 2.0f);
    module.radial.Reset(kModeScalar, 1.0f);
    bench.buffer->position.x[0] = 1.0f;
    for (int update = 0; update < 2; ++update)
    {
        // A new capture for each update shows that the error is logged every time and not only
        // once.
        TestLogCapture log;
        module.Update(bench.settings, bench.state, *bench.buffer, 0, 4, nullptr, 0.1f);
        EXPECT_EQ(std::vector<std::string>{"Particle Velocity curves must all be in the same mode"}, log.Errors()) << "every update " << update;
    }
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(Vector3f(0, 0, 0), bench.AnimatedVelocity(i)) << i;
        EXPECT_EQ(1.0f, bench.buffer->speedModifier[i]) << i;
    }
    {
        TestLogCapture log;
        // The procedural path must refuse the mix as well, log once and leave the position alone.
        module.UpdateProcedural(bench.settings, bench.state, *bench.buffer);
        EXPECT_EQ(1u, log.Count());
    }
    EXPECT_EQ(Vector3f(1, 0, 0), Vector3f(bench.buffer->position.x[0], bench.buffer->position.y[0], bench.buffer->position.z[0]));
}

TEST(VelocityModuleTests, LinearVelocityByKindIntoTheSimulationSpace)
{
    struct Case
    {
        int mode;
        const char* what;
    };
    const Case cases[] = {{kModeScalar, "constants"}, {kModeRandomBetweenScalars, "two constants"}, {kModeCurve, "curves"}, {kModeRandomBetweenCurves, "two curves"}};
    for (const Case& c : cases)
    {
        ParticleModuleTestBench bench(6);
        VelocityModule module(kMemParticles);
        module.enabled = true;
        MinMaxCurve* axes[3] = {&module.x, &module.y, &module.z};
        for (int a = 0; a < 3; ++a)
        {
            MinMaxCurve& axis = *axes[a];
            // The scalars are 1, 2 and 3 and the lower constants 0, -2 and -4, so a mix-up between
            // axes changes the result. In the curve modes the scalar multiplies the keys instead.
            axis.Reset(c.mode, 1.0f + float(a));
            axis.minScalar = -2.0f * float(a);
            if (MinMaxCurve::UsesMaxCurve(c.mode))
                SetKeys(axis.EditMaxCurve().curve, {Key(0, 0.5f, 1, 1), Key(1, 1.5f, 1, 1)});
            if (MinMaxCurve::UsesMinCurve(c.mode))
                SetKeys(axis.EditMinCurve().curve, {Key(0, -1, 0, 0), Key(1, -1, 0, 0)});
            axis.BuildCurves();
        }
        for (size_t i = 0; i < 6; ++i)
        {
            bench.buffer->agePercent[i] = 15.0f * float(i);
            // Starts from a velocity that is not zero, to show that the module adds to it and does
            // not replace it.
            bench.SetAnimatedVelocity(i, Vector3f(0.25f, 0, 0));
        }
        module.Update(bench.settings, bench.state, *bench.buffer, 0, 6, nullptr, 0.1f);
        for (size_t i = 0; i < 6; ++i)
        {
            Vector3f expected(0.25f, 0, 0);
            // x, y and z use draws 1, 2 and 3 of the same salt. The modes without a random choice
            // do not depend on the weight.
            for (int a = 0; a < 3; ++a)
                (&expected.x)[a] += axes[a]->Evaluate(bench.buffer->agePercent[i] * 0.01f, Draw(bench.buffer->randomSeed[i], kVelocityLinearSalt, a + 1));
            ExpectNearVector(expected, bench.AnimatedVelocity(i), 1e-6f, c.what);
        }
    }

    // World-space velocity in a local system scaled by 2 and turned 90 degrees about z: the
    // world vector times the scale per axis, then into local space (world x is local -y).
    ParticleModuleTestBench bench(4);
    Matrix4x4f localToWorld = Matrix4x4f::identity;
    localToWorld.SetBasis(Vector3f(0, 2, 0), Vector3f(-2, 0, 0), Vector3f(0, 0, 2));
    bench.state.frame.simulationToWorld = localToWorld;
    Matrix4x4f::Invert_Full(localToWorld, bench.state.frame.worldToSimulation);
    // The scale is set on its own in the frame, apart from the matrix, and has to agree with the
    // length of the basis vectors.
    bench.state.frame.emitterScale = Vector3f(2, 2, 2);
    VelocityModule module(kMemParticles);
    module.enabled = true;
    module.inWorldSpace = true;
    module.x.Reset(kModeScalar, 1.0f);
    module.z.Reset(kModeScalar, 0.5f);
    module.Update(bench.settings, bench.state, *bench.buffer, 0, 4, nullptr, 0.1f);
    // Traced: (1, 0, 0.5) times the scale is (2, 0, 1). The inverse matrix turns world x into
    // local -y and halves the lengths, which gives (0, -1, 0.5).
    ExpectNearVector(Vector3f(0, -1, 0.5f), bench.AnimatedVelocity(3), 1e-6f, "world velocity in a scaled, turned local system");
}

TEST(VelocityModuleTests, SpeedModifierPerParticleAndPerGroupOfFour)
{
    ParticleModuleTestBench bench(8);
    bench.buffer->EnableSpeedModifier();
    for (size_t i = 0; i < 8; ++i)
        bench.buffer->agePercent[i] = 10.0f * float(i);
    VelocityModule module(kMemParticles);
    module.enabled = true;

    // Between 0 and 1 the blended value is the random weight itself, so the buffer can be compared
    // with the draw directly.
    module.speedModifier.Reset(kModeRandomBetweenScalars, 1.0f);
    module.speedModifier.minScalar = 0.0f;
    module.Update(bench.settings, bench.state, *bench.buffer, 0, 8, nullptr, 0.1f);
    for (size_t group : {0u, 4u})
    {
        // The weight comes from the seed of the first particle in the group, and the other three
        // share it.
        const float r = ParticleRandom01(bench.buffer->randomSeed[group], kVelocitySpeedModifierSalt).value;
        for (size_t i = group; i < group + 4; ++i)
            EXPECT_EQ(r, bench.buffer->speedModifier[i]) << "two constants: one value per group of four " << i;
    }
    // Rules out one single value for the whole range.
    EXPECT_NE(bench.buffer->speedModifier[0], bench.buffer->speedModifier[4]);

    // Two curves: each particle at its own age, the blend weight of its group.
    module.speedModifier.Reset(kModeRandomBetweenCurves, 2.0f);
    // The upper curve stays at 2 and the lower one rises from 0 to 2. Particle 5, at half its
    // life, therefore gets 1 + r, with r drawn from the seed of particle 4.
    SetKeys(module.speedModifier.EditMaxCurve().curve, {Key(0, 1, 0, 0), Key(1, 1, 0, 0)});
    SetKeys(module.speedModifier.EditMinCurve().curve, {Key(0, 0, 1, 1), Key(1, 1, 1, 1)});
    module.speedModifier.BuildCurves();
    module.Update(bench.settings, bench.state, *bench.buffer, 0, 8, nullptr, 0.1f);
    for (size_t i = 0; i < 8; ++i)
    {
        // The integer division rounds down to the start of the group: 6 / 4 * 4 is 4.
        const float r = ParticleRandom01(bench.buffer->randomSeed[i / 4 * 4], kVelocitySpeedModifierSalt).value;
        EXPECT_NEAR(module.speedModifier.Evaluate(bench.buffer->agePercent[i] * 0.01f, r), bench.buffer->speedModifier[i], 1e-6f) << i;
    }

    // Constant 2 with an orbit: the swept angle per step doubles (the integration multiplies by
    // the modifier again), the linear velocity stays and is doubled by the integration alone.
    module.speedModifier.Reset(kModeScalar, 2.0f);
    module.x.Reset(kModeScalar, 0.0f);
    module.orbitalZ.Reset(kModeScalar, 1.5f);
    ParticleModuleTestBench orbit(4);
    orbit.buffer->EnableSpeedModifier();
    orbit.buffer->position.x[0] = 1.0f;
    const float h = 0.05f;
    module.Update(orbit.settings, orbit.state, *orbit.buffer, 0, 4, nullptr, h);
    EXPECT_EQ(2.0f, orbit.buffer->speedModifier[0]);
    // The modifier appears in the step again, as it does in integration. The swept angle is 1.5 *
    // 2 * 0.05 = 0.15 rad, and the particle stays at distance 1.
    const Vector3f landed = Vector3f(1, 0, 0) + orbit.AnimatedVelocity(0) * (h * 2.0f);
    ExpectNearVector(Vector3f(std::cos(1.5f * 2 * h), std::sin(1.5f * 2 * h), 0), landed, 1e-6f, "twice the angle, on the orbit");
}

TEST(VelocityModuleTests, ProceduralTravelSinceBirth)
{
    ParticleModuleTestBench bench(5);
    VelocityModule module(kMemParticles);
    module.enabled = true;
    module.x.Reset(kModeScalar, 3.0f);
    module.y.Reset(kModeScalar, 0.0f);
    module.z.Reset(kModeScalar, -1.0f);
    for (size_t i = 0; i < 5; ++i)
    {
        bench.buffer->agePercent[i] = 50.0f;
        bench.buffer->invStartLifetime[i] = 0.5f;  // 2 s: 1 s old
    }
    // The travel is velocity times age in seconds, here 0.5 * 2 s = 1 s, so position and velocity
    // come out as the same numbers.
    module.UpdateProcedural(bench.settings, bench.state, *bench.buffer);
    for (size_t i = 0; i < 5; ++i)
    {
        ExpectNearVector(Vector3f(3, 0, -1), Vector3f(bench.buffer->position.x[i], bench.buffer->position.y[i], bench.buffer->position.z[i]), 1e-6f,
                         "constant");
        ExpectNearVector(Vector3f(3, 0, -1), bench.AnimatedVelocity(i), 1e-6f, "constant");
    }

    // A ramp 0 -> 2 over a 2 s life, half way: travelled 2 x (0.5^2 / 2) x 2 = 0.5, now at 1.
    ParticleModuleTestBench ramped(1);
    Ramp(module.x, 2.0f);
    // y and z become ramps of height 0 because constants next to the curve on x would be refused
    // as mixed modes.
    Ramp(module.y, 0.0f);
    Ramp(module.z, 0.0f);
    ramped.buffer->agePercent[0] = 50.0f;
    ramped.buffer->invStartLifetime[0] = 0.5f;
    module.UpdateProcedural(ramped.settings, ramped.state, *ramped.buffer);
    EXPECT_NEAR(0.5f, ramped.buffer->position.x[0], 1e-5f);
    EXPECT_NEAR(1.0f, ramped.AnimatedVelocity(0).x, 1e-5f);
}

TEST(VelocityModuleTests, StoredFormAndDefaults)
{
    StoredVelocity written;
    VelocityModule& m = written.module;
    m.enabled = true;
    m.x.Reset(kModeScalar, 250000.0f);  // no limits
    Ramp(m.orbitalY, -2.0f);
    m.radial.Reset(kModeRandomBetweenScalars, 1.0f);
    m.radial.minScalar = -3.0f;
    m.speedModifier.Reset(kModeScalar, 0.5f);
    m.inWorldSpace = true;
    Stored stored = Store(written);
    // The same stored data is read once by each of the two readers, into a new module each time,
    // so nothing carries over between passes.
    for (int pass = 0; pass < 2; ++pass)
    {
        StoredVelocity read;
        pass == 0 ? CheckedReadValue(stored, read) : StreamReadValue(stored, read);
        const VelocityModule& r = read.module;
        EXPECT_TRUE(r.enabled && r.inWorldSpace) << pass;
        EXPECT_EQ(250000.0f, r.x.scalar) << pass;
        EXPECT_EQ(kModeCurve, r.orbitalY.minMaxState) << pass;
        // BuildCurves is not called here, so reading must itself leave the curve in fast form.
        EXPECT_TRUE(r.orbitalY.IsFastForm()) << pass;
        EXPECT_EQ(-3.0f, r.radial.minScalar) << pass;
        EXPECT_EQ(0.5f, r.speedModifier.scalar) << pass;
    }
    // The names and order of the stored fields. A field that is added, renamed or moved in the
    // module's Transfer has to be changed here too.
    const char* names[] = {"enabled", "x", "y", "z", "orbitalX", "orbitalY", "orbitalZ", "orbitalOffsetX", "orbitalOffsetY", "orbitalOffsetZ",
                           "radial", "speedModifier", "inWorldSpace"};
    TypeTreeIterator child = stored.tree.Root().Children();
    for (const char* name : names)
    {
        ASSERT_FALSE(child.IsNull()) << name;
        EXPECT_STREQ(name, child.Name());
        child = child.Next();
    }
    // No stored field may follow the last name in the list.
    EXPECT_TRUE(child.IsNull());

    m.Reset();
    EXPECT_FALSE(m.enabled || m.inWorldSpace);
    for (const MinMaxCurve* c : {&m.x, &m.orbitalY, &m.radial})
    {
        EXPECT_EQ(kModeScalar, c->minMaxState);
        EXPECT_EQ(0.0f, c->scalar);
    }
    // The modifier is a factor, so its neutral default is 1 where the other curves have 0.
    EXPECT_EQ(1.0f, m.speedModifier.scalar);
    EXPECT_FALSE(m.HasOrbitalStage());
}
