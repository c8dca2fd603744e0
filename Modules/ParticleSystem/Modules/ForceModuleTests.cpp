/*
 * Checks the force module's stepped, closed-form, bounding-box and stored behaviour against values
 * worked out by hand, against the engine's own random generator and against a fine numerical
 * integration. The stepped tests build a bench holding the system's settings, its state and a
 * particle buffer, run Update over a range that starts at 0 and read the velocities back. The
 * closed-form tests first set a particle's age and inverse lifetime, since the result depends on
 * both, and then compare velocity and position. Ranges of five particles are used where the second
 * group of four must be reached. The last test stores the module through a small wrapper and reads
 * it back with two readers.
 */
#include "Modules/ParticleSystem/Modules/ParticleModuleTestBench.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"

#include "Runtime/Math/Random.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // Seconds per step: a force of -9.81 changes the velocity by -9.81 * 0.02 = -0.1962.
    constexpr float kForceStep = 0.02f;

    // An enabled module whose three axes are plain scalars, so its result depends neither on the
    // particle's age nor on its random seed.
    ForceModule Constant(const Vector3f& f)
    {
        ForceModule module(kMemParticles);
        module.enabled = true;
        module.x.Reset(kModeScalar, f.x);
        module.y.Reset(kModeScalar, f.y);
        module.z.Reset(kModeScalar, f.z);
        return module;
    }

    // Lets the random tests loop over the axes in draw order: 0 is x, 1 is y, and whatever else is
    // passed reads z.
    float AxisOf(const Vector3f& v, int a)
    {
        return a == 0 ? v.x : a == 1 ? v.y : v.z;
    }


    // A system turned 90 degrees about z: local x is world y, local y world -x.
    void TurnAboutZ(ParticleSystemState& state)
    {
        Matrix4x4f turn = Matrix4x4f::identity;
        // The first index is the row. Column 0 becomes (0, 1, 0) and column 1 becomes (-1, 0, 0);
        // the z column stays as in the identity.
        turn.Get(0, 0) = 0.0f, turn.Get(1, 0) = 1.0f, turn.Get(0, 1) = -1.0f, turn.Get(1, 1) = 0.0f;
        state.frame.simulationToWorld = turn;
        // The two matrices must describe the same turn: a world force in a local system needs one
        // direction, a local force in a world system the other.
        Matrix4x4f::Invert_Full(turn, state.frame.worldToSimulation);
    }

    // Gives the transfer helpers a root type with a name. It forwards straight to the module and
    // adds no level of its own, so the module's fields are the direct children of the stored root.
    struct StoredForce
    {
        ForceModule module{kMemParticles};
        static const char* GetTypeString() { return "ForceModule"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            module.Transfer(transfer);
        }
    };
}

TEST(ForceModuleTests, AConstantForceAddsForceTimesStepInTheSimulationSpace)
{
    // expected is the force as seen in the simulation space; the test multiplies it by the step.
    // Where the force's space and the simulation space agree, the turn must make no difference.
    struct Case { int32_t space; bool inWorld; bool turned; Vector3f expected; const char* what; };
    const Case cases[] = {
        {kSimulationSpaceLocal, false, false, {0, -9.81f, 0}, "local force, local system"},
        {kSimulationSpaceLocal, false, true, {0, -9.81f, 0}, "local force on a turned system"},
        {kSimulationSpaceLocal, true, true, {-9.81f, 0, 0}, "world force on a turned local system: world -y is local -x"},
        {kSimulationSpaceWorld, true, true, {0, -9.81f, 0}, "world force, world system"},
        {kSimulationSpaceWorld, false, true, {9.81f, 0, 0}, "local force on a turned world system: local -y is world +x"},
    };
    for (const Case& c : cases)
    {
        // Five particles reach one particle into the second group of four, so index 4 shows that
        // the tail of the range is stepped too.
        ParticleModuleTestBench bench(5);
        bench.settings.moveWithTransform = c.space;
        if (c.turned)
            TurnAboutZ(bench.state);
        ForceModule module = Constant(Vector3f(0, -9.81f, 0));
        module.inWorldSpace = c.inWorld;
        // A starting velocity other than zero shows that the force is added and does not replace
        // what is there: (1, 1, 1) becomes (1, 0.8038, 1) in the first case.
        bench.SetVelocity(4, Vector3f(1, 1, 1));
        module.Update(bench.settings, bench.state, *bench.buffer, 0, 5, nullptr, kForceStep);
        ExpectNearVector(c.expected * kForceStep, bench.Velocity(0), 1e-6f, c.what);
        ExpectNearVector(Vector3f(1, 1, 1) + c.expected * kForceStep, bench.Velocity(4), 1e-6f, c.what);
    }
}

// With a steps array the common step must be ignored: 9.0 would show at once in the results. The
// last share of 0 must leave its particle unmoved. The comparison can be exact, because 0.5 and
// 0.25 have exact float forms and the force is 1.
TEST(ForceModuleTests, EachParticleStepsByItsOwnShare)
{
    ParticleModuleTestBench bench(3);
    ForceModule module = Constant(Vector3f(1, 0, 0));
    const float steps[3] = {0.5f, 0.25f, 0.0f};
    module.Update(bench.settings, bench.state, *bench.buffer, 0, 3, steps, 9.0f);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(steps[i], bench.Velocity(i).x) << i;
}

TEST(ForceModuleTests, RandomPartsAreFixedPerParticleUnlessDrawnPerFrame)
{
    ParticleSystemReadOnlyState seeded(kMemParticles);
    seeded.randomSeed = 77;
    // Runs two steps on a fresh bench and a freshly seeded module, so two calls with the same flag
    // start from the same generator states. With a step of one second and velocities cleared
    // before each step, out[step][i] is the force itself.
    auto twoSteps = [&](bool perFrame, Vector3f out[2][5]) {
        ParticleModuleTestBench bench(5);
        ForceModule module(kMemParticles);
        module.SeedRandom(seeded);
        module.randomizePerFrame = perFrame;
        for (MinMaxCurve* axis : {&module.x, &module.y, &module.z})
        {
            // The upper constant is 1 and the lower -1, so a random value r gives -1 + 2r; r =
            // 0.25 gives -0.5.
            axis->Reset(kModeRandomBetweenScalars, 1.0f);
            axis->minScalar = -1.0f;
        }
        for (int step = 0; step < 2; ++step)
        {
            // Without this the second step would hold the sum of two forces, and the fixed case
            // could not be compared step against step.
            for (size_t i = 0; i < 5; ++i)
                bench.SetVelocity(i, Vector3f(0, 0, 0));
            module.Update(bench.settings, bench.state, *bench.buffer, 0, 5, nullptr, 1.0f);
            for (size_t i = 0; i < 5; ++i)
                out[step][i] = bench.Velocity(i);
        }
    };
    Vector3f fixed[2][5], perFrame[2][5], again[2][5];
    twoSteps(false, fixed);
    twoSteps(true, perFrame);
    twoSteps(true, again);
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(fixed[0][i], fixed[1][i]) << "the same force every step " << i;
        // Draws 1, 2, 3 of the engine's generator seeded with seed + salt.
        Random reference;
        // This needs the bench to give particle i the random seed i + 1; a change to the bench's
        // seeds breaks the check, not the module.
        reference.SetSeed(uint32_t(i + 1) + kForceRandomSalt);
        for (int a = 0; a < 3; ++a)
        {
            // The low 23 bits of a draw are scaled to the random value. The loop takes the draws
            // in the order x, y, z, so changing that order in the module would fail here.
            const float r = float(reference.Get() & 0x7FFFFF) * kParticleRandomScale;
            EXPECT_NEAR(-1.0f + 2.0f * r, AxisOf(fixed[0][i], a), 1e-6f) << i << " axis " << a;
        }
        // Vectors are compared as a whole, so one differing axis is enough.
        EXPECT_NE(perFrame[0][i], perFrame[1][i]) << "drawn anew " << i;
        EXPECT_EQ(perFrame[0][i], again[0][i]) << "two systems of one seed agree";
        EXPECT_EQ(perFrame[1][i], again[1][i]);
    }
    // Generator k serves the k-th particle of each group, three draws per group and step.
    Random generator;
    // The system's seed is 77, so generator 1 starts from 77 + 367 = 444. It serves particle 1,
    // and in the second group the place of particle 5.
    generator.SetSeed(77 + 367);
    for (int a = 0; a < 3; ++a)
    {
        const float r = float(generator.Get() & 0x7FFFFF) * kParticleRandomScale;
        EXPECT_NEAR(-1.0f + 2.0f * r, AxisOf(perFrame[0][1], a), 1e-6f) << a;
    }
    // Five particles make two groups, and a group takes three draws from the generator even where
    // its particle lies past the end. Step one therefore uses six draws: three for particle 1,
    // checked above, and three skipped here. The seventh is particle 1's x in step two.
    for (int skip = 0; skip < 3; ++skip)
        generator.Get();  // particle 5's group
    const float r = float(generator.Get() & 0x7FFFFF) * kParticleRandomScale;
    EXPECT_NEAR(-1.0f + 2.0f * r, perFrame[1][1].x, 1e-6f);
}

// x decides the kernel; an axis lacking what it reads is read in its own mode.
TEST(ForceModuleTests, MixedAxisModes)
{
    ParticleModuleTestBench bench(4);
    for (size_t i = 0; i < 4; ++i)
        bench.buffer->agePercent[i] = 50.0f;
    ForceModule module(kMemParticles);
    module.x.Reset(kModeScalar, 1.0f);
    module.y.Reset(kModeCurve, 4.0f);  // the ramp times 4: 2 at half age
    module.Update(bench.settings, bench.state, *bench.buffer, 0, 4, nullptr, 1.0f);
    // The y axis gives 4 and not the ramp's 2, because x's constant kernel reads y's scalar
    // whatever mode y is in.
    ExpectNearVector(Vector3f(1, 4, 0), bench.Velocity(0), 1e-6f, "x constant: y reads its scalar");

    // The x curve gives 2 * 0.5 = 1 at half age. The y axis has no curve for that kernel to read,
    // so its own constant 3 must come through.
    module.x.Reset(kModeCurve, 2.0f);
    module.y.Reset(kModeScalar, 3.0f);
    for (size_t i = 0; i < 4; ++i)
        bench.SetVelocity(i, Vector3f(0, 0, 0));
    module.Update(bench.settings, bench.state, *bench.buffer, 0, 4, nullptr, 1.0f);
    ExpectNearVector(Vector3f(1, 3, 0), bench.Velocity(2), 1e-5f, "x a curve: constant y keeps its own mode");
}

TEST(ForceModuleTests, ProceduralForceIsItsIntegralsSinceBirth)
{
    ParticleModuleTestBench bench(3);
    // Three different lifetimes show that the integrals run in seconds and not in normalised age.
    const float lifetimes[3] = {2.0f, 4.0f, 1.0f};
    const float ages[3] = {1.0f, 3.0f, 0.5f};  // seconds
    for (size_t i = 0; i < 3; ++i)
    {
        bench.buffer->invStartLifetime[i] = 1.0f / lifetimes[i];
        // Age is stored as a percentage of the lifetime: 3 of 4 seconds is 75. The closed form has
        // to get the seconds back from this and the inverse lifetime.
        bench.buffer->agePercent[i] = 100.0f * ages[i] / lifetimes[i];
    }
    ForceModule module = Constant(Vector3f(2, 0, -1));
    // One call replaces all steps since birth, and takes no step length. Particle 1, at 3 seconds,
    // gets velocity (6, 0, -3) and position (9, 0, -4.5). These are gains, so the expectations
    // rely on the bench starting both at zero.
    module.UpdateProcedural(bench.settings, bench.state, *bench.buffer);
    for (size_t i = 0; i < 3; ++i)
    {
        const float a = ages[i];
        ExpectNearVector(Vector3f(2, 0, -1) * a, bench.Velocity(i), 1e-5f, "c a");
        const Vector3f p(bench.buffer->position.x[i], bench.buffer->position.y[i], bench.buffer->position.z[i]);
        ExpectNearVector(Vector3f(2, 0, -1) * (a * a * 0.5f), p, 1e-5f, "c a^2 / 2");
    }
}

// The closed forms of a curve force against stepping the same force in small steps.
TEST(ForceModuleTests, ProceduralCurvesMatchSmallSteps)
{
    // The first pass has the three curves in their fast form; the second puts z alone in the
    // segmented form, so the axes are mixed.
    for (bool fast : {true, false})
    {
        ForceModule module(kMemParticles);
        module.x.Reset(kModeCurve, 3.0f);
        module.y.Reset(kModeCurve, -2.0f);
        module.z.Reset(kModeCurve, 1.0f);
        if (!fast)
        {
            // Four keys: only the segmented form holds it.
            const Keyframe keys[4] = {Keyframe(0.0f, 0.0f), Keyframe(0.3f, 1.0f), Keyframe(0.6f, -0.5f), Keyframe(1.0f, 0.25f)};
            module.z.EditMaxCurve().curve.Assign(keys, keys + 4);
            // Editing the keys does not refresh the forms used for evaluation; they must be
            // rebuilt before the curve is read.
            module.z.BuildCurves();
        }
        // Guards the premise of the pass: if four keys ever fitted the fast form, the second pass
        // would silently test the first one's path again.
        ASSERT_EQ(fast, module.x.IsFastForm() && module.z.IsFastForm());
        ParticleModuleTestBench closed(1), stepped(1);
        const float lifetime = 2.0f, age = 1.5f, h = 0.0005f;
        closed.buffer->invStartLifetime[0] = stepped.buffer->invStartLifetime[0] = 1.0f / lifetime;
        closed.buffer->agePercent[0] = 100.0f * age / lifetime;
        module.UpdateProcedural(closed.settings, closed.state, *closed.buffer);
        ParticleBuffer& s = *stepped.buffer;
        // 1.5 / 0.0005 is 3000 steps. The added 0.5 rounds to the nearest count, since the float
        // quotient may fall just below 3000 and be cut to 2999.
        for (int n = 0; n < int(age / h + 0.5f); ++n)
        {
            // Midpoint rule: the force at the middle of each step.
            s.agePercent[0] = 100.0f * (float(n) + 0.5f) * h / lifetime;
            const Vector3f before = stepped.Velocity(0);
            module.Update(stepped.settings, stepped.state, s, 0, 1, nullptr, h);
            const Vector3f after = stepped.Velocity(0);
            // The force is constant within a step, so the velocity is linear there and the mean of
            // its two ends gives the exact displacement for that step.
            s.position.x[0] += (before.x + after.x) * 0.5f * h;
            s.position.y[0] += (before.y + after.y) * 0.5f * h;
            s.position.z[0] += (before.z + after.z) * 0.5f * h;
        }
        // The tolerance is wider than elsewhere because it takes in the error of the stepping and
        // the rounding of 3000 float additions.
        ExpectNearVector(stepped.Velocity(0), closed.Velocity(0), 1e-3f, fast ? "fast velocity" : "segmented velocity");
        const Vector3f p(closed.buffer->position.x[0], closed.buffer->position.y[0], closed.buffer->position.z[0]);
        ExpectNearVector(Vector3f(s.position.x[0], s.position.y[0], s.position.z[0]), p, 1e-3f, fast ? "fast position" : "segmented position");
    }
}

TEST(ForceModuleTests, WorldBoundsTurnIntoTheSystem)
{
    ForceModule force = Constant(Vector3f(3, 0, 0));
    Matrix4x4f worldToLocal = Matrix4x4f::identity;
    // World x goes to local -y and world y to local x.
    worldToLocal.SetBasis(Vector3f(0.0f, -1.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f));
    Vector3f low, high;
    // A constant 3 over 2 seconds moves a particle by 3 * 2 * 2 / 2 = 6. The box also holds the
    // start at 0, and a local force must leave the matrix unused.
    force.GetBounds(low, high, worldToLocal, 2.0f);
    EXPECT_EQ(Vector3f(0, 0, 0), low);
    EXPECT_EQ(Vector3f(6, 0, 0), high);
    force.inWorldSpace = true;
    force.GetBounds(low, high, worldToLocal, 2.0f);
    // The corner (6, 0, 0) turns into (0, -6, 0), so the minimum and maximum have to be sorted
    // again after the turn.
    ExpectNearVector(Vector3f(0, -6, 0), low, 1e-5f, "world +x is local -y");
    ExpectNearVector(Vector3f(0, 0, 0), high, 1e-5f, "world +x is local -y");
}

TEST(ForceModuleTests, StoredFormAndSeeds)
{
    StoredForce written;
    ForceModule& m = written.module;
    m.enabled = true;
    m.x.Reset(kModeScalar, 250000.0f);  // no clamp
    m.y.Reset(kModeCurve, -2.0f);
    m.inWorldSpace = true;
    m.randomizePerFrame = true;
    Stored stored = Store(written);
    // Pass 0 uses the checked reader, pass 1 the stream reader; both must give the same module.
    for (int pass = 0; pass < 2; ++pass)
    {
        StoredForce read;
        pass == 0 ? CheckedReadValue(stored, read) : StreamReadValue(stored, read);
        EXPECT_TRUE(read.module.enabled && read.module.inWorldSpace && read.module.randomizePerFrame) << pass;
        EXPECT_EQ(250000.0f, read.module.x.scalar) << pass;
        EXPECT_EQ(kModeCurve, read.module.y.minMaxState) << pass;
        // Reading must also rebuild the evaluation form, which is not among the stored fields
        // listed below.
        EXPECT_TRUE(read.module.y.IsFastForm()) << pass;
    }
    const char* names[] = {"enabled", "x", "y", "z", "inWorldSpace", "randomizePerFrame"};
    TypeTreeIterator child = stored.tree.Root().Children();
    // Fixes the names, the order and the end of the stored fields. The assertion stops the test
    // before a missing child would be read, and the null check after the loop catches an added
    // field.
    for (const char* name : names)
    {
        ASSERT_FALSE(child.IsNull()) << name;
        EXPECT_STREQ(name, child.Name());
        child = child.Next();
    }
    EXPECT_TRUE(child.IsNull());

    ParticleSystemReadOnlyState settings(kMemParticles);
    settings.randomSeed = 1000;
    m.SeedRandom(settings);
    for (uint32_t k = 0; k < 4; ++k)
    {
        Random expected;
        // The four seeds are 1000, 1367, 1734 and 2101.
        expected.SetSeed(1000 + 367 * k);
        EXPECT_EQ(expected.w, m.m_Random[k].w) << k;
    }
    // The y axis held a curve until now, so this shows that the mode goes back to a scalar along
    // with the value.
    m.Reset();
    EXPECT_FALSE(m.enabled || m.inWorldSpace || m.randomizePerFrame);
    EXPECT_EQ(0.0f, m.y.scalar);
    EXPECT_EQ(kModeScalar, m.y.minMaxState);
}
