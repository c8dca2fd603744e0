/*
 * Checks the speed limit and the drag against velocities worked out by hand, and the module's
 * stored form. The kernel tests fill a small bench of particles, call Update directly and read the
 * velocities back, often with counts such as 5 or 6 that leave the last group of four partly
 * filled. Many of them leave enabled false, since Update does not read it. The storage test writes
 * out-of-range values through StoredClamp and reads them back with both readers.
 */
#include "Modules/ParticleSystem/Modules/ParticleModuleTestBench.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"

#include "Runtime/Math/Random.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // The step at which the damping factor equals dampen itself, so one step removes exactly that
    // fraction of the excess.
    constexpr float kThirtieth = 1.0f / 30.0f;

    // The drag keeps the 0 it is constructed with, so only the limit acts in tests that use this
    // module.
    ClampVelocityModule MagnitudeLimit(float limit, float dampen)
    {
        ClampVelocityModule module(kMemParticles);
        module.enabled = true;
        module.magnitude.Reset(kModeScalar, limit);
        module.dampen = dampen;
        return module;
    }

    // The module's constructor wants a memory label, while the storage helpers get a value that
    // can be made without arguments. Transfer passes straight through, so the module's fields lie
    // directly under the root of the stored tree.
    struct StoredClamp
    {
        ClampVelocityModule module{kMemParticles};
        static const char* GetTypeString() { return "ClampVelocityModule"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            module.Transfer(transfer);
        }
    };

}

TEST(ClampVelocityModuleTests, TheLimitPullsBackByTheDampenedExcess)
{
    struct Case { float limit; float dampen; float step; Vector3f velocity; Vector3f animated; Vector3f expected; const char* what; };
    // Speed 5 over limit 1 is an excess of 4. At dampen 0.5 one thirtieth removes 2 and leaves 3;
    // two thirtieths remove 0.75 * 4 = 3 and leave 2. In the animated case 3 + 2 = 5 is cut to 2,
    // and taking off the animated 2 stores 0.
    const Case cases[] = {
        {1.0f, 0.0f, kThirtieth, {5, 0, 0}, {0, 0, 0}, {5, 0, 0}, "dampen 0 leaves the speed"},
        {2.0f, 1.0f, kThirtieth, {5, 0, 0}, {0, 0, 0}, {2, 0, 0}, "dampen 1 drops to the limit at once"},
        {1.0f, 0.5f, kThirtieth, {5, 0, 0}, {0, 0, 0}, {3, 0, 0}, "half the excess in 1/30 s"},
        {1.0f, 0.5f, 2 * kThirtieth, {0, 5, 0}, {0, 0, 0}, {0, 2, 0}, "three quarters of it in 2/30 s"},
        {2.0f, 1.0f, kThirtieth, {0, 0, -1}, {0, 0, 0}, {0, 0, -1}, "below the limit"},
        {2.0f, 1.0f, kThirtieth, {3, 0, 0}, {2, 0, 0}, {0, 0, 0}, "animated velocity counts towards the speed"},
        {2.0f, 1.0f, kThirtieth, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, "a zero velocity stays zero"},
    };
    for (const Case& c : cases)
    {
        ParticleModuleTestBench bench(3);
        bench.SetVelocity(0, c.velocity);
        bench.SetAnimatedVelocity(0, c.animated);
        MagnitudeLimit(c.limit, c.dampen).Update(bench.settings, bench.state, *bench.buffer, 0, bench.Count(), nullptr, c.step);
        ExpectNearVector(c.expected, bench.Velocity(0), 2e-6f, c.what);
        // No tolerance: the animated velocity is an input and must come back bit for bit.
        ExpectNearVector(c.animated, bench.AnimatedVelocity(0), 0.0f, c.what);
    }
}

TEST(ClampVelocityModuleTests, EachParticleOfAGroupDampsByItsOwnStep)
{
    // Six particles make one full group and one with two lanes past the end.
    ParticleModuleTestBench bench(6);
    for (size_t i = 0; i < 6; ++i)
        bench.SetVelocity(i, Vector3f(5, 0, 0));
    const float steps[6] = {kThirtieth, 2 * kThirtieth, 0.0f, kThirtieth, kThirtieth, 2 * kThirtieth};
    // The single step of 99 s must be ignored when an array is given. Were it used, every particle
    // would drop to the limit of 1, which none of the expected values is.
    MagnitudeLimit(1.0f, 0.5f).Update(bench.settings, bench.state, *bench.buffer, 0, 6, steps, 99.0f);
    // The speeds follow the factors 0.5, 0.75 and 0 on an excess of 4: 3, 2 and, for the step of
    // 0, an untouched 5.
    const float expected[6] = {3.0f, 2.0f, 5.0f, 3.0f, 3.0f, 2.0f};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(expected[i], bench.Velocity(i).x, 2e-6f) << i;
}

TEST(ClampVelocityModuleTests, SeparateAxesLimitEachComponent)
{
    ParticleModuleTestBench bench(1);
    ClampVelocityModule module(kMemParticles);
    module.separateAxis = true;
    module.dampen = 1.0f;
    for (MinMaxCurve* axis : {&module.x, &module.y, &module.z})
        axis->Reset(kModeScalar, 2.0f);
    bench.SetVelocity(0, Vector3f(-4, 1, 0));
    module.Update(bench.settings, bench.state, *bench.buffer, 0, 1, nullptr, kThirtieth);
    // Nothing is rotated here and dampen is 1, so the result is exact: -4 goes to -2 with its sign
    // kept, while 1 and 0 are within the limit of 2.
    ExpectNearVector(Vector3f(-2, 1, 0), bench.Velocity(0), 0.0f, "same space");

    // World axes in a local system turned 90 degrees about z: world x is local -y.
    Matrix4x4f turn = Matrix4x4f::identity;
    // Get takes row and column, so local x maps to world y and local y to world -x.
    turn.Get(0, 0) = 0.0f, turn.Get(1, 0) = 1.0f, turn.Get(0, 1) = -1.0f, turn.Get(1, 1) = 0.0f;
    Matrix4x4f back = Matrix4x4f::identity;
    Matrix4x4f::Invert_Full(turn, back);
    bench.state.frame.simulationToWorld = turn;
    // The module turns speeds into its own axes with one matrix and back with the other, so the
    // two must be inverses of each other.
    bench.state.frame.worldToSimulation = back;
    module.inWorldSpace = true;
    module.x.Reset(kModeScalar, 0.5f);
    bench.SetVelocity(0, Vector3f(0, -3, 1));  // world (3, 0, 1)
    bench.SetAnimatedVelocity(0, Vector3f(0, -1, 0));
    module.Update(bench.settings, bench.state, *bench.buffer, 0, 1, nullptr, kThirtieth);
    // The total is (0, -4, 1) in local axes and (4, 0, 1) in world ones. World x is cut to 0.5,
    // while z stays below its limit of 2. Turned back this is (0, -0.5, 1), and subtracting the
    // animated (0, -1, 0) leaves (0, 0.5, 1).
    ExpectNearVector(Vector3f(0, 0.5f, 1), bench.Velocity(0), 1e-6f, "world x 4 limited to 0.5, the animated part kept");
    ExpectNearVector(Vector3f(0, -1, 0), bench.AnimatedVelocity(0), 0.0f, "animated velocity stays");
    const Vector3f total = turn.MultiplyVector3x3(bench.Velocity(0) + bench.AnimatedVelocity(0));
    ExpectNearVector(Vector3f(0.5f, 0, 1), total, 1e-6f, "velocity plus animated velocity is the limited world speed");
}

// The limits are random, so the test works out each particle's three draws with a separate
// generator and compares them with the speeds that remain.
TEST(ClampVelocityModuleTests, PerAxisTwoConstantsTakeDrawsOneToThree)
{
    ParticleModuleTestBench bench(5);
    ClampVelocityModule module(kMemParticles);
    module.separateAxis = true;
    module.dampen = 1.0f;
    for (MinMaxCurve* axis : {&module.x, &module.y, &module.z})
    {
        // Bounds of 0 and 10 make the limit simply ten times the random value.
        axis->Reset(kModeRandomBetweenScalars, 10.0f);
        axis->minScalar = 0.0f;
    }
    for (size_t i = 0; i < 5; ++i)
        bench.SetVelocity(i, Vector3f(20, -20, 20));
    module.Update(bench.settings, bench.state, *bench.buffer, 0, 5, nullptr, kThirtieth);
    // The fifth particle lies in the second group, so a seed taken by lane and not by particle
    // would show up there.
    for (size_t i = 0; i < 5; ++i)
    {
        Random reference;  // the engine's own generator, seeded with seed + salt
        reference.SetSeed(bench.buffer->randomSeed[i] + kClampVelocityLimitSalt);
        float limits[3];
        // Three calls in a row on one generator stand for x, y and z. The low 23 bits are scaled
        // in the same way as the particle random values.
        for (float& limit : limits)
            limit = 10.0f * (float(reference.Get() & 0x7FFFFF) * kParticleRandomScale);
        EXPECT_NEAR(limits[0], bench.Velocity(i).x, 1e-5f) << i;
        EXPECT_NEAR(-limits[1], bench.Velocity(i).y, 1e-5f) << i;
        EXPECT_NEAR(limits[2], bench.Velocity(i).z, 1e-5f) << i;
    }
    ParticleRandomStream4 stream(bench.buffer->randomSeed.data(), kClampVelocityLimitSalt);
    const math4::float4 first = stream.Next(), single = ParticleRandom01x4(bench.buffer->randomSeed.data(), kClampVelocityLimitSalt);
    // Compared exactly, since both must come from the same bits. A magnitude limit therefore draws
    // the same value as the x limit of the same particle.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(math4::Lane(single, k), math4::Lane(first, k)) << "the first draw is the magnitude's value";
}

// x decides the kernel; an axis lacking what that kernel reads is read in its own mode.
TEST(ClampVelocityModuleTests, MixedAxisModesNeverReadAnAbsentCurve)
{
    ParticleModuleTestBench bench(4);
    ClampVelocityModule module(kMemParticles);
    module.separateAxis = true;
    module.dampen = 1.0f;
    module.x.Reset(kModeCurve, 3.0f);  // the 0-to-1 ramp times 3: 1.5 at half age
    module.y.Reset(kModeScalar, 2.0f);
    module.z.Reset(kModeCurve, 4.0f);
    for (size_t i = 0; i < 4; ++i)
    {
        // Half age puts the ramp at 0.5, so z's limit is 4 * 0.5 = 2, while y's constant 2 does
        // not depend on age.
        bench.buffer->agePercent[i] = 50.0f;
        bench.SetVelocity(i, Vector3f(9, 9, 9));
    }
    module.Update(bench.settings, bench.state, *bench.buffer, 0, 4, nullptr, kThirtieth);
    ExpectNearVector(Vector3f(1.5f, 2.0f, 2.0f), bench.Velocity(3), 1e-5f, "x curve, y constant, z curve");

    // z stays in curve mode from the first half and y joins it. With x constant the kernel reads
    // only scalars, so the limits are 5 and 4 and not the 2.5 and 2 that the ramps would give at
    // half age.
    module.x.Reset(kModeScalar, 1.0f);
    module.y.Reset(kModeCurve, 5.0f);
    for (size_t i = 0; i < 4; ++i)
        bench.SetVelocity(i, Vector3f(9, 9, 9));
    module.Update(bench.settings, bench.state, *bench.buffer, 0, 4, nullptr, kThirtieth);
    ExpectNearVector(Vector3f(1.0f, 5.0f, 4.0f), bench.Velocity(0), 1e-5f, "x constant: y and z give their scalars");
}

TEST(ClampVelocityModuleTests, DragSlowsAndNeverReverses)
{
    struct Case { bool bySize; bool byVelocity; float drag; float step; float speed; float startSize; float expected; const char* what; };
    // The squared speed takes off 0.01 * 3 * 3 = 0.09. A size of 2 has the cross-section pi * 1 *
    // 1, so one second takes pi from 5. At 100 s the loss of 900 is far more than the speed, and
    // the result must be 0.
    const Case cases[] = {
        {false, false, 1.0f, 0.5f, 3.0f, 1.0f, 2.5f, "1 unit per second"},
        {false, false, 1.0f, 10.0f, 3.0f, 1.0f, 0.0f, "stops at 0"},
        {false, true, 1.0f, 0.01f, 3.0f, 1.0f, 3.0f - 0.09f, "times the squared speed"},
        {false, true, 1.0f, 100.0f, 3.0f, 1.0f, 0.0f, "a large step stops at 0"},
        {true, false, 1.0f, 1.0f, 5.0f, 2.0f, 5.0f - 3.14159265f, "times the cross-section of diameter 2"},
        {false, false, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f, "a zero velocity stays zero"},
    };
    for (const Case& c : cases)
    {
        ParticleModuleTestBench bench(1);
        // dampen stays 0, so no limit runs before the drag.
        ClampVelocityModule module(kMemParticles);
        module.drag.Reset(kModeScalar, c.drag);
        module.multiplyDragByParticleSize = c.bySize;
        module.multiplyDragByParticleVelocity = c.byVelocity;
        bench.buffer->startSize.x[0] = c.startSize;
        // (0.6, 0, 0.8) has length 1, so the vector's length is the case's speed. Two non-zero
        // components also let the checks below notice a reversed direction.
        bench.SetVelocity(0, Vector3f(0.6f * c.speed, 0, 0.8f * c.speed));
        module.Update(bench.settings, bench.state, *bench.buffer, 0, 1, nullptr, c.step);
        const Vector3f v = bench.Velocity(0);
        EXPECT_NEAR(c.expected, Magnitude(v), 2e-5f) << c.what;
        EXPECT_GE(v.x, 0.0f) << c.what;
        EXPECT_GE(v.z, 0.0f) << c.what;
    }
}

TEST(ClampVelocityModuleTests, ADragOfOnlyALowerBoundIsOff)
{
    ParticleModuleTestBench bench(1);
    ClampVelocityModule module(kMemParticles);
    module.drag.Reset(kModeRandomBetweenScalars, 0.0f);
    // Set directly after Reset, so the lower bound lies above the upper one of 0. Update looks
    // only at the upper bound, held in scalar.
    module.drag.minScalar = 5.0f;
    module.multiplyDragByParticleVelocity = false;
    bench.SetVelocity(0, Vector3f(3, 0, 0));
    module.Update(bench.settings, bench.state, *bench.buffer, 0, 1, nullptr, 1.0f);
    // Exact equality is right here: the kernel does not run, so the velocity does not even pass
    // through the rounding of a division.
    EXPECT_EQ(3.0f, bench.Velocity(0).x);
}

TEST(ClampVelocityModuleTests, StoredValuesAreLimited)
{
    StoredClamp written;
    ClampVelocityModule& m = written.module;
    m.enabled = true;
    m.dampen = 2.0f;
    m.x.Reset(kModeScalar, -1.0f);
    m.magnitude.Reset(kModeRandomBetweenScalars, 3.0f);
    m.magnitude.minScalar = -4.0f;
    m.drag.Reset(kModeScalar, 200000.0f);
    m.separateAxis = true;
    m.inWorldSpace = true;
    m.multiplyDragByParticleSize = false;
    // The write stores the values as they were set and limits the module afterwards. The stored
    // data still has a dampen of 2, so the loop below tests the limiting done by the reads.
    Stored stored = Store(written);
    EXPECT_EQ(1.0f, m.dampen) << "limited in memory after the write";
    // The first pass goes through the checked reader and the second through the plain stream
    // reader, each into a new module.
    for (int pass = 0; pass < 2; ++pass)
    {
        StoredClamp read;
        pass == 0 ? CheckedReadValue(stored, read) : StreamReadValue(stored, read);
        const ClampVelocityModule& r = read.module;
        EXPECT_TRUE(r.enabled) << pass;
        EXPECT_EQ(1.0f, r.dampen) << pass;
        EXPECT_EQ(0.0f, r.x.scalar) << pass;
        EXPECT_EQ(3.0f, r.magnitude.scalar) << pass;
        EXPECT_EQ(0.0f, r.magnitude.minScalar) << pass;
        EXPECT_EQ(100000.0f, r.drag.scalar) << pass;
        EXPECT_TRUE(r.separateAxis && r.inWorldSpace && !r.multiplyDragByParticleSize && r.multiplyDragByParticleVelocity) << pass;
    }
    // "enabled" comes first because the base class's Transfer runs before the module's own fields.
    const char* names[] = {"enabled", "x", "y", "z", "magnitude", "separateAxis", "inWorldSpace", "multiplyDragByParticleSize",
                           "multiplyDragByParticleVelocity", "dampen", "drag"};
    const TypeTreeIterator root = stored.tree.Root();
    TypeTreeIterator child = root.Children();
    for (const char* name : names)
    {
        // This has to stop the test: if a field is lacking there is no child whose name the next
        // line could read.
        ASSERT_FALSE(child.IsNull()) << name;
        EXPECT_STREQ(name, child.Name()) << "stored in this order";
        child = child.Next();
    }
}

TEST(ClampVelocityModuleTests, ResetKeepsTheLimits)
{
    ClampVelocityModule module(kMemParticles);
    EXPECT_EQ(1.0f, module.magnitude.scalar);
    EXPECT_EQ(0.0f, module.drag.scalar);
    // Both curves are changed from their defaults, so the checks after Reset tell a value that was
    // kept from one that was set again: the limit stays 7 and the drag returns to 0.
    module.magnitude.Reset(kModeScalar, 7.0f);
    module.drag.Reset(kModeScalar, 2.0f);
    module.dampen = 0.5f;
    module.Reset();
    EXPECT_EQ(7.0f, module.magnitude.scalar);
    EXPECT_EQ(0.0f, module.drag.scalar);
    EXPECT_EQ(0.0f, module.dampen);
    EXPECT_TRUE(module.multiplyDragByParticleSize && module.multiplyDragByParticleVelocity);
}
