/*
 * Checks the orbital and radial part of VelocityModule, which turns particles about a centre,
 * pushes them away from it and stores the result as the velocity that lands them there after one
 * step. A bench holds the module next to the particle buffer: a test sets curves, places
 * particles, runs either the whole update or the orbital stage alone, then reads the animated
 * velocity. The earlier tests use cases worked by hand, and the last compares the stage with a
 * scalar reference assembled from small helpers. Key-based curves must be built before they are
 * evaluated. A bench used for a second measurement needs its velocities cleared, because results
 * add up.
 */
#include "Modules/ParticleSystem/Modules/ParticleModuleTestBench.h"
#include "Modules/ParticleSystem/Modules/VelocityModule.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    constexpr float kTwoPi = 6.28318531f;

    // Slopes default to 0, so a key given only a time and a value is flat on both sides. Different
    // in and out slopes make a corner at the key.
    Keyframe Key(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
    {
        Keyframe key(time, value);
        key.inSlope = inSlope;
        key.outSlope = outSlope;
        return key;
    }

    // Only hands the keys over. The curve's fast form comes from BuildCurves, so callers run that
    // after the last key change.
    void SetKeys(AnimationCurve& curve, const std::vector<Keyframe>& keys)
    {
        curve.Assign(keys.data(), keys.data() + keys.size());
    }

    // The constructor body can set module.enabled because members are initialised before the body
    // runs. Step goes through Update and so includes the other velocity stages, while Orbit calls
    // the orbital stage directly with a range and per-particle steps of the test's choosing.
    struct OrbitalBench : ParticleModuleTestBench
    {
        explicit OrbitalBench(size_t n) : ParticleModuleTestBench(n) { module.enabled = true; }

        void Place(size_t i, const Vector3f& p)
        {
            buffer->position.x[i] = p.x;
            buffer->position.y[i] = p.y;
            buffer->position.z[i] = p.z;
        }
        Vector3f Position(size_t i) const { return Vector3f(buffer->position.x[i], buffer->position.y[i], buffer->position.z[i]); }
        void Step(float h) { module.Update(settings, state, *buffer, 0, Count(), nullptr, h); }
        // The stage alone, over [first, end), even when every value is zero.
        void Orbit(size_t first, size_t end, const float* steps, float h)
        {
            // The frames start empty and are filled by the next line, which must come before
            // UpdateOrbital because the stage takes its transforms from the pass. A null steps
            // pointer makes h the step of the whole range.
            OrbitalPass pass{*buffer, first, end, {}, steps, h};
            VelocityModule::GetOrbitalFrames(settings, state, pass.frames);
            module.UpdateOrbital(pass);
        }

        VelocityModule module{kMemParticles};
    };

    // The cosine and sine the stage computes, in the stage's polynomial and folding, written
    // again from their definitions.
    float PolynomialSinTurn(float u)
    {
        // An odd polynomial for sin(2 pi u) with u in turns, meant for u from -0.25 to 0.25. At u
        // = 0.25 the bracket comes to about 4.0, so the result is about 1. The grouping of the
        // terms decides the rounding, and the kernel test compares with ==, so regrouping them can
        // break that test.
        const float u2 = u * u, u4 = u2 * u2, u8 = u4 * u4;
        return u * ((6.283185f - 41.34166f * u2) + u4 * (81.60182f - 76.56862f * u2) + 39.65703f * u8);
    }

    float Nearest(float x)
    {
        // Floats from 2^23 up to 2^24 are spaced 1 apart, so adding 2^23 rounds the fraction away
        // and subtracting it leaves the nearest integer: 2.7 becomes 8388611, then 3. The constant
        // takes the sign of x because -2.7 + 8388608 would fall below 2^23, where the spacing is
        // 0.5, and give -2.5.
        const float c = std::copysign(8388608.0f, x);
        return (x + c) - c;
    }

    void PolynomialSinCos(float radians, float& s, float& c)
    {
        // Radians become turns. Taking away the nearest whole turn leaves -0.5 to 0.5, and 0.25
        // minus its absolute value lies in the polynomial's range, where its sine equals the
        // wanted cosine. For a quarter turn b is 0.25, the folded value is 0 and so is the cosine.
        const float b = radians * 0.15915494f;
        c = PolynomialSinTurn(0.25f - std::fabs(b - Nearest(b)));
        // The sine is the cosine a quarter turn earlier, so the same folding serves again. For b =
        // 0.25 the shifted value is 0, the folded one 0.25, and the sine comes out as about 1.
        const float shifted = b - 0.25f;
        s = PolynomialSinTurn(0.25f - std::fabs(shifted - Nearest(shifted)));
    }
}

TEST(VelocityModuleOrbitalTests, RangesAndStepsThatMoveNothing)
{
    OrbitalBench bench(8);
    // With radial 1 and the centre at the origin, a particle at (2, 0, 0) gets velocity (1, 0, 0)
    // whatever its step, so a skipped particle is easy to tell from a moved one.
    bench.module.radial.Reset(kModeScalar, 1.0f);
    for (size_t i = 0; i < 8; ++i)
        bench.Place(i, Vector3f(2, 0, 0));

    // An empty range and a reversed one. For (8, 4) a count taken as end - first would wrap round
    // in size_t, so the stage has to compare the two before it counts.
    bench.Orbit(4, 4, nullptr, 0.5f);
    bench.Orbit(8, 4, nullptr, 0.5f);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(Vector3f(0, 0, 0), bench.AnimatedVelocity(i)) << "first not below end " << i;

    // Five particles are two whole groups: the spare slots take results too.
    bench.Orbit(0, 5, nullptr, 0.5f);
    for (size_t i = 0; i < 8; ++i)
        ExpectNearVector(Vector3f(1, 0, 0), bench.AnimatedVelocity(i), 1e-6f, "a range of five writes eight");

    // Each particle's own step; at most 1e-6 (and negative) moves nothing.
    for (size_t i = 0; i < 8; ++i)
        bench.SetAnimatedVelocity(i, Vector3f(0, 0, 0));
    // Only five steps exist although the group of four that holds particle 4 also has slots 5 to
    // 7. Those slots are expected to stay at zero.
    const float steps[5] = {0.0f, -0.5f, 1e-6f, 2e-6f, 0.25f};
    // The 9.0f must be ignored once steps are given. If it were used, particles 0 to 2 would also
    // get a velocity of 1.
    bench.Orbit(0, 5, steps, 9.0f);
    for (size_t i : {0u, 1u, 2u, 5u, 6u, 7u})
        EXPECT_EQ(Vector3f(0, 0, 0), bench.AnimatedVelocity(i)) << i;
    // 2 + 2e-6 rounds to a few units of 2.4e-7: the velocity is that rounding over the step.
    EXPECT_NEAR(1.0f, bench.AnimatedVelocity(3).x, 0.15f) << "a step just above 1e-6";
    // Traced: the push is 1 * 0.25 / 2 = 0.125 of the distance, the particle lands at 2.25, and
    // 0.25 / 0.25 gives 1.
    ExpectNearVector(Vector3f(1, 0, 0), bench.AnimatedVelocity(4), 1e-6f, "a step of 0.25 s");
}

TEST(VelocityModuleOrbitalTests, TurnsAndPushesAboutTheCentre)
{
    // Only orbitalY: + ((cos wh - 1) / h, 0, -(sin wh) / h). Reference values from numpy in float32
    // with the same polynomial, folding and reciprocal of the step (w = 1.7, h = 0.02).
    {
        OrbitalBench bench(1);
        bench.module.orbitalY.Reset(kModeScalar, 1.7f);
        bench.Place(0, Vector3f(1, 0, 0));
        bench.Step(0.02f);
        // An exact comparison, so a change to the polynomial, the folding or the way the step is
        // divided out shows up here. The x value is about 5e-6 away from the true one below,
        // because an error of about 1e-7 in the cosine is divided by 0.02.
        EXPECT_EQ(Vector3f(-0.028902292f, 0.0f, -1.6996721f), bench.AnimatedVelocity(0));
        // The polynomial against the true sine and cosine (numpy, double): within 2e-7 / h.
        ExpectNearVector(Vector3f(-0.02889721607393647f, 0.0f, -1.6996724855975724f), bench.AnimatedVelocity(0), 2e-7f / 0.02f + 1e-6f, "true");
    }
    // The rows below are filled in member order. The rates in orbital are radians per second,
    // radial is units per second, and landing is where the particle should be after h seconds.
    struct Case
    {
        Vector3f orbital, offset;
        float radial, h;
        Vector3f place, landing;
        const char* what;
    };
    // The third row traced: the particle is (0.6, 0.8, 0) from the centre, a distance of 1. Radial
    // 2 for 0.5 s adds 1, which doubles the offset to (1.2, 1.6, 0) and lands at (2.2, 1.6, 0). In
    // the fourth, -4 * 0.5 = -2 turns a distance of 1 into -1.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, 3.0f, 0.1f, {2, 0, 0}, {2.3f, 0, 0}, "radial rho at (2, 0, 0) adds (rho, 0, 0)"},
        {{0, 0, 0}, {1, 1, 1}, 3.0f, 0.1f, {1, 1, 1}, {1, 1, 1}, "at the centre nothing"},
        {{0, 0, 0}, {1, 0, 0}, 2.0f, 0.5f, {1.6f, 0.8f, 0}, {2.2f, 1.6f, 0}, "radial 2 for 0.5 s moves 1 unit further out"},
        {{0, 0, 0}, {0, 0, 0}, -4.0f, 0.5f, {1, 0, 0}, {-1, 0, 0}, "a pull past the centre carries through to the other side"},
        {{0, kTwoPi, 0}, {0, 0, 0}, 0.0f, 0.25f, {1, 0, 0}, {0, 0, -1}, "a quarter turn about y"},
        {{0, 0, 0}, {5, -2, 7}, 0.0f, 0.25f, {3, 1, 4}, {3, 1, 4}, "offsets alone move nothing"},
    };
    for (const Case& c : cases)
    {
        OrbitalBench bench(1);
        VelocityModule& m = bench.module;
        m.orbitalX.Reset(kModeScalar, c.orbital.x);
        m.orbitalY.Reset(kModeScalar, c.orbital.y);
        m.orbitalZ.Reset(kModeScalar, c.orbital.z);
        m.orbitalOffsetX.Reset(kModeScalar, c.offset.x);
        m.orbitalOffsetY.Reset(kModeScalar, c.offset.y);
        m.orbitalOffsetZ.Reset(kModeScalar, c.offset.z);
        m.radial.Reset(kModeScalar, c.radial);
        bench.Place(0, c.place);
        bench.Orbit(0, 1, nullptr, c.h);
        // The stage stores displacement divided by the step, so multiplying by the same h gives
        // the landing point back.
        const Vector3f landed = c.place + bench.AnimatedVelocity(0) * c.h;
        ExpectNearVector(c.landing, landed, 2e-7f * 4.0f, c.what);
        // Rows that end where they began must give exactly zero, not just a small velocity, so a
        // resting particle does not creep through rounding.
        if (c.landing == c.place)
            EXPECT_EQ(Vector3f(0, 0, 0), bench.AnimatedVelocity(0)) << c.what;
    }

    // Two axes at once (and three): a proper rotation keeps the distance to the centre.
    OrbitalBench bench(4);
    bench.module.orbitalX.Reset(kModeScalar, 1.3f);
    bench.module.orbitalZ.Reset(kModeScalar, -0.7f);
    bench.module.orbitalOffsetX.Reset(kModeScalar, 0.5f);
    // Must match the orbitalOffsetX set above, because the distances below are measured from it.
    const Vector3f centre(0.5f, 0, 0);
    const Vector3f places[4] = {{0.3f, -1.2f, 2.0f}, {3, 0, 0}, {0, 0, -2}, {-1, 2, 1}};
    for (size_t i = 0; i < 4; ++i)
        bench.Place(i, places[i]);
    // The first pass turns about x and z, the second about all three axes. Radial stays at its
    // default, so only rotation acts and the distance to the centre may not change.
    for (float orbitalY : {0.0f, 2.1f})
    {
        bench.module.orbitalY.Reset(kModeScalar, orbitalY);
        // The second pass would otherwise add its result to that of the first.
        for (size_t i = 0; i < 4; ++i)
            bench.SetAnimatedVelocity(i, Vector3f(0, 0, 0));
        bench.Step(0.1f);
        for (size_t i = 0; i < 4; ++i)
        {
            const Vector3f landed = places[i] + bench.AnimatedVelocity(i) * 0.1f;
            EXPECT_NEAR(Magnitude(places[i] - centre), Magnitude(landed - centre), 2e-6f) << i;
            // A velocity of zero would also keep the distance, so this makes sure that each
            // particle really moved.
            EXPECT_GT(Magnitude(landed - places[i]), 0.01f) << i;
        }
    }
}

TEST(VelocityModuleOrbitalTests, ASpeedModifierDoublesTheTurnAndHalvesTheVelocity)
{
    OrbitalBench bench(4);
    // Comes before the loop below, which writes the buffer's speedModifier values.
    bench.buffer->EnableSpeedModifier();
    bench.module.orbitalY.Reset(kModeScalar, 1.0f);
    bench.module.radial.Reset(kModeScalar, 0.5f);
    const float modifiers[4] = {2.0f, 0.0f, 1.0f, 1e-10f};
    for (size_t i = 0; i < 4; ++i)
    {
        bench.Place(i, Vector3f(1, 0, 0));
        bench.buffer->speedModifier[i] = modifiers[i];
    }
    const float h = 0.1f;
    // Calls the stage alone because Update would first write the module's own speed modifier over
    // the four values set here.
    bench.Orbit(0, 4, nullptr, h);
    for (size_t i : {1u, 3u})
        EXPECT_EQ(Vector3f(0, 0, 0), bench.AnimatedVelocity(i)) << "a modifier within 1e-9 adds nothing " << i;
    // Integrated with the modifier again, the particle lands on the doubled turn and push.
    for (size_t i : {0u, 2u})
    {
        float s, c;
        // The reference turns and pushes over modifier * h. For modifier 2 that is 0.2 rad and a
        // distance of 1 + 0.5 * 2 * 0.1 = 1.1, so the particle lands near (1.078, 0, -0.219).
        PolynomialSinCos(modifiers[i] * h, s, c);
        const float out = 1.0f + 0.5f * modifiers[i] * h;
        const Vector3f landed = Vector3f(1, 0, 0) + bench.AnimatedVelocity(i) * (h * modifiers[i]);
        ExpectNearVector(Vector3f(c * out, 0, -s * out), landed, 1e-6f, "doubled turn");
    }
}

TEST(VelocityModuleOrbitalTests, RandomValuesReachBothConstants)
{
    // Seeds whose first radial draw has its low 23 bits all set (6381987) or all clear
    // (13227669), found with numpy over the generator's closed form.
    const uint32_t seeds[2] = {6381987u, 13227669u};
    // Checks the seeds before relying on them: if the generator or the salt changes, the failure
    // appears here and not as a puzzling velocity further down. All 23 bits set stands for a blend
    // weight of 1, all clear for 0.
    EXPECT_EQ(0x7FFFFFu, ParticleRandom01(seeds[0], kVelocityRadialSalt).r & 0x7FFFFFu);
    EXPECT_EQ(0u, ParticleRandom01(seeds[1], kVelocityRadialSalt).r & 0x7FFFFFu);
    OrbitalBench bench(2);
    // The blend is minScalar + r * (scalar - minScalar), so weight 1 gives 1 + 2 = 3 and weight 0
    // gives 1. Reset takes only the upper constant, so the lower one is set separately.
    bench.module.radial.Reset(kModeRandomBetweenScalars, 3.0f);
    bench.module.radial.minScalar = 1.0f;
    for (size_t i = 0; i < 2; ++i)
    {
        bench.buffer->randomSeed[i] = seeds[i];
        bench.Place(i, Vector3f(2, 0, 0));
    }
    bench.Step(0.25f);
    EXPECT_FLOAT_EQ(3.0f, bench.AnimatedVelocity(0).x) << "scalar";
    EXPECT_FLOAT_EQ(1.0f, bench.AnimatedVelocity(1).x) << "minScalar";

    // A radial pick between two constants whose upper one is 0 still pulls.
    OrbitalBench pulled(1);
    pulled.module.radial.Reset(kModeRandomBetweenScalars, 0.0f);
    pulled.module.radial.minScalar = -1.0f;
    // The check for whether the stage is needed has to look at minScalar too. Testing scalar alone
    // would find 0 here and drop the pull.
    EXPECT_TRUE(pulled.module.HasOrbitalStage());
    // This seed draws weight 0, so the particle gets exactly the lower constant, -1.
    pulled.buffer->randomSeed[0] = seeds[1];
    pulled.Place(0, Vector3f(2, 0, 0));
    pulled.Step(0.25f);
    EXPECT_FLOAT_EQ(-1.0f, pulled.AnimatedVelocity(0).x);
    pulled.module.radial.minScalar = 0.0f;
    EXPECT_FALSE(pulled.module.HasOrbitalStage()) << "two zero constants";
}

TEST(VelocityModuleOrbitalTests, AFastFormPastTheEndOfLifeKeepsItsLastSegment)
{
    OrbitalBench bench(1);
    MinMaxCurve& radial = bench.module.radial;
    radial.Reset(kModeCurve, 2.0f);
    // The second half falls in a straight line from 1 to -1 with slope -4. Ending on a steep slope
    // matters, because a flat end would give the same value at a clamped and an unclamped time.
    SetKeys(radial.EditMaxCurve().curve, {Key(0, 0, 0, 2), Key(0.5f, 1, 2, -4), Key(1, -1, -4, 0)});
    ASSERT_TRUE(radial.BuildCurves());
    const PolynomialCurve& form = radial.GetMaxRecord()->polynomial;
    // The segment is chosen with the time limited to 0.99999, so the split must lie below that for
    // segment 1 to be the one used.
    ASSERT_LT(form.timeValue, 0.99999f);
    bench.buffer->agePercent[0] = 100.00001f;
    bench.Place(0, Vector3f(1, 0, 0));
    bench.Step(0.1f);
    // Slightly above 1. The limit applies only to the choice of segment, and the polynomial itself
    // is evaluated at this time.
    const float t = 100.00001f * 0.01f;
    const float* c = form.segments[1];
    const float u = t - form.timeValue;
    // The coefficients run from the cubic term down to the constant, and u counts from the start
    // of the segment. There is no multiplication by the scalar 2, since the fast form already
    // contains it. The slope is therefore -8, and stopping at 0.99999 would shift the result by
    // about 8e-5, well outside the 1e-5 tolerance.
    const float expected = ((c[0] * u + c[1]) * u + c[2]) * u + c[3];
    EXPECT_NEAR(expected, bench.AnimatedVelocity(0).x, 1e-5f);
    EXPECT_NE(form.Evaluate(0.99999f), expected) << "evaluated at the unclamped time";
}

TEST(VelocityModuleOrbitalTests, TheOrbitIsTakenInTheSystemsLocalSpace)
{
    // A system turned 90 degrees about z and moved to (5, 0, 0): local x is world y.
    Matrix4x4f localToWorld = Matrix4x4f::identity;
    localToWorld.Get(0, 0) = 0.0f, localToWorld.Get(1, 0) = 1.0f, localToWorld.Get(0, 1) = -1.0f, localToWorld.Get(1, 1) = 0.0f;
    localToWorld.Get(0, 3) = 5.0f;
    // Both spaces get the same turned and moved system. In local space the orbit frames must
    // ignore it and be the identity, while in world space they must carry it.
    for (int32_t space : {kSimulationSpaceLocal, kSimulationSpaceWorld})
    {
        OrbitalBench bench(1);
        bench.settings.moveWithTransform = space;
        bench.state.frame.simulationToWorld = localToWorld;
        Matrix4x4f::Invert_Full(localToWorld, bench.state.frame.worldToSimulation);
        OrbitalFrames frames;
        VelocityModule::GetOrbitalFrames(bench.settings, bench.state, frames);
        bench.module.radial.Reset(kModeScalar, 1.0f);
        bench.module.orbitalOffsetX.Reset(kModeScalar, 1.0f);
        if (space == kSimulationSpaceLocal)
        {
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r)
                {
                    // Reads the frame as columns: c picks the column and r the component within
                    // it. Column 3 holds the translation and is checked after the loops.
                    EXPECT_EQ(r == c ? 1.0f : 0.0f, (&frames.toOrbit[c].x)[r]);
                    EXPECT_EQ(r == c ? 1.0f : 0.0f, (&frames.fromOrbit[c].x)[r]);
                }
            EXPECT_EQ(Vector4f(0, 0, 0, 0), frames.toOrbit[3]);
            // The centre is the offset in particle space.
            bench.Place(0, Vector3f(3, 0, 0));
            bench.Step(0.5f);
            ExpectNearVector(Vector3f(1, 0, 0), bench.AnimatedVelocity(0), 1e-6f, "local");
        }
        else
        {
            // Local (3, 0, 0) is world (5, 3, 0), 2 units out along local x, world y.
            bench.Place(0, Vector3f(5, 3, 0));
            bench.Step(0.5f);
            // The centre, local (1, 0, 0), is world (5, 1, 0). The push of 1 along local x
            // therefore has to come back as world y.
            ExpectNearVector(Vector3f(0, 1, 0), bench.AnimatedVelocity(0), 1e-6f, "world");
        }
    }
}

// ---- the kernel family against a scalar reference ------------------------------------------

namespace
{
    // The values of one group in one kind; the plain kind mixes modes 1 and 2.
    void MakeGroupValue(MinMaxCurve& curve, CurveEvaluationKind kind, int member, float scale)
    {
        // Each member gets its own constants, so swapped axes show up as wrong values. With scale
        // 1, members 0, 1 and 2 have a = 0.6, 0.9, 1.2 and b = 0.2, -0.3, -0.8.
        const float a = scale * (0.6f + 0.3f * float(member)), b = scale * (0.2f - 0.5f * float(member));
        switch (kind)
        {
            case kCurveKindConstant: curve.Reset(kModeScalar, a); break;
            case kCurveKindTwoConstants:
                curve.Reset(kModeRandomBetweenScalars, a);
                curve.minScalar = b;
                break;
            case kCurveKindFastCurve:
            case kCurveKindTwoFastCurves:
                curve.Reset(kind == kCurveKindFastCurve ? kModeCurve : kModeRandomBetweenCurves, a);
                SetKeys(curve.EditMaxCurve().curve, {Key(0, 0.2f, 0, 1), Key(0.4f, 1, 1, -2), Key(1, -0.5f, -2, 0)});
                if (kind == kCurveKindTwoFastCurves)
                    SetKeys(curve.EditMinCurve().curve, {Key(0, -1, 0, 1.5f), Key(1, 0.5f, 1.5f, 0)});
                break;
            case kCurveKindPlain:
            {
                // Member 1 blends two curves and the others use one, so a plain group makes the
                // kernel handle both modes side by side. The seven keys are too many for the two
                // segments of the fast form.
                curve.Reset(member == 1 ? kModeRandomBetweenCurves : kModeCurve, a);
                const float w = 0.3f * float(member);
                SetKeys(curve.EditMaxCurve().curve,
                        {Key(0, 1), Key(0.15f, -1 + w), Key(0.3f, 0.5f), Key(0.5f, 2, 1, -1), Key(0.7f, -0.5f), Key(0.9f, 1 - w), Key(1, 0)});
                if (member == 1)
                    SetKeys(curve.EditMinCurve().curve, {Key(0, -1), Key(0.2f, 0), Key(0.4f, -2), Key(0.6f, 1), Key(0.8f, -1), Key(1, 0.5f)});
                break;
            }
        }
        curve.BuildCurves();
        // Confirms that the keys led to the intended kind, since otherwise a combination could
        // test the wrong kernel. ASSERT_EQ needs a void function and returns from this helper
        // only, not from the calling test.
        ASSERT_EQ(kind, GetCurveEvaluationKind(curve)) << member;
    }

    // Draws are counted from 1, and the earlier ones are generated and dropped to reach the wanted
    // one. The sum seed + salt may wrap, which is well defined for uint32_t. The low 23 bits are
    // scaled to a weight from 0 to 1.
    float ReferenceDraw(uint32_t seed, uint32_t salt, int draw)
    {
        Random random;
        random.SetSeed(seed + salt);
        uint32_t w = 0;
        for (int k = 0; k < draw; ++k)
            w = random.Get();
        return float(w & 0x7FFFFFu) * 1.19209304e-7f;
    }

    float ReferenceFastForm(const PolynomialCurve& form, float t)
    {
        // The limit keeps the end of life out of a segment that starts at 1: with the split at 1
        // and t = 1, 0.99999 is below the split and the first segment is used.
        const bool second = std::fmin(t, 0.99999f) >= form.timeValue;
        const float u = second ? t - form.timeValue : t;
        const float* c = form.segments[second ? 1 : 0];
        return c[3] + u * (c[2] + u * (c[1] + u * c[0]));
    }

    float ReferenceValue(const MinMaxCurve& curve, CurveEvaluationKind kind, float t, float r)
    {
        switch (kind)
        {
            case kCurveKindConstant: return curve.scalar;
            case kCurveKindTwoConstants: return curve.minScalar + r * (curve.scalar - curve.minScalar);
            case kCurveKindFastCurve: return ReferenceFastForm(curve.GetMaxRecord()->polynomial, t);
            case kCurveKindTwoFastCurves:
            {
                const float lo = ReferenceFastForm(curve.GetMinRecord()->polynomial, t);
                return lo + r * (ReferenceFastForm(curve.GetMaxRecord()->polynomial, t) - lo);
            }
            case kCurveKindPlain: break;
        }
        // Plain curves are evaluated unscaled and multiplied by the scalar here, unlike the fast
        // forms above. The mode is read from the curve and not from the kind, because a plain
        // group mixes one-curve and two-curve members.
        const float hi = curve.GetMaxRecord()->curve.Evaluate(t) * curve.scalar;
        if (curve.minMaxState != kModeRandomBetweenCurves)
            return hi;
        const float lo = curve.GetMinRecord()->curve.Evaluate(t) * curve.scalar;
        return lo + r * (hi - lo);
    }

    // One particle's orbital step written out from its definition.
    Vector3f ReferenceOrbitalStep(const Vector3f& p, float h, bool modified, float modifier, const Vector3f& w, const Vector3f& o, float rho,
                                  const Matrix4x4f& toOrbit, const Matrix4x4f& fromOrbit)
    {
        // The result is multiplied by this reciprocal and not divided by h, because the two can
        // round differently. A step of 1e-6 or less gives 0 and so no velocity.
        const float k = h > 1e-6f ? 1.0f / h : 0.0f;
        const float d = modified ? h * modifier : h;
        float sx, cx, sy, cy, sz, cz;
        PolynomialSinCos(d * w.x, sx, cx);
        PolynomialSinCos(d * w.y, sy, cy);
        PolynomialSinCos(d * w.z, sz, cz);
        const float* t = toOrbit.m_Data;
        // The matrices are stored by column, so elements 12 to 14 are the translation. The centre
        // is subtracted after the transform because offsets are given in orbit space.
        const Vector3f l(t[0] * p.x + t[4] * p.y + t[8] * p.z + t[12] - o.x, t[1] * p.x + t[5] * p.y + t[9] * p.z + t[13] - o.y,
                         t[2] * p.x + t[6] * p.y + t[10] * p.z + t[14] - o.z);
        // Rotation about z first, then x, then y. With only y turning, (1, 0, 0) goes to (cy, 0,
        // -sy).
        Vector3f q((cy * cz + sx * sy * sz) * l.x + (sx * sy * cz - cy * sz) * l.y + (cx * sy) * l.z,
                   (cx * sz) * l.x + (cx * cz) * l.y + (0.0f - sx) * l.z,
                   (cy * sx * sz - sy * cz) * l.x + (cy * sx * cz + sy * sz) * l.y + (cx * cy) * l.z);
        const float squared = q.x * q.x + q.y * q.y + q.z * q.z;
        // At the centre there is no outward direction and the division would be by zero, so the
        // push is skipped.
        if (squared > 1e-30f)
        {
            const float push = (rho * d) / std::sqrt(squared);
            q = Vector3f(q.x + q.x * push, q.y + q.y * push, q.z + q.z * push);
        }
        const Vector3f delta(q.x - l.x, q.y - l.y, q.z - l.z);
        const float* f = fromOrbit.m_Data;
        // A displacement has no position, so the translation of fromOrbit is left out.
        Vector3f e(f[0] * delta.x + f[4] * delta.y + f[8] * delta.z, f[1] * delta.x + f[5] * delta.y + f[9] * delta.z,
                   f[2] * delta.x + f[6] * delta.y + f[10] * delta.z);
        // Integration multiplies by the modifier again, so it is divided out here. A modifier
        // within 1e-9 of zero gives no velocity instead of a huge one.
        if (modified)
            e = std::fabs(modifier) > 1e-9f ? Vector3f(e.x / modifier, e.y / modifier, e.z / modifier) : Vector3f(0, 0, 0);
        return Vector3f(e.x * k, e.y * k, e.z * k);
    }
}

TEST(VelocityModuleOrbitalTests, EveryKernelAgreesWithTheScalarReference)
{
    const CurveEvaluationKind kinds[5] = {kCurveKindTwoConstants, kCurveKindConstant, kCurveKindTwoFastCurves, kCurveKindFastCurve, kCurveKindPlain};
    // A world-space system, turned, scaled and moved, so both orbit frames take part.
    Matrix4x4f localToWorld = Matrix4x4f::identity;
    localToWorld.SetBasis(Vector3f(1.6f, 1.2f, 0.0f), Vector3f(-1.2f, 1.6f, 0.0f), Vector3f(0.0f, 0.0f, 2.0f));
    localToWorld.Get(0, 3) = 1.0f, localToWorld.Get(1, 3) = -2.0f, localToWorld.Get(2, 3) = 3.0f;
    Matrix4x4f worldToLocal;
    Matrix4x4f::Invert_Full(localToWorld, worldToLocal);
    constexpr size_t kParticles = 1000;
    constexpr float kStep = 0.02f;
    // The fixed seed makes each run repeat the same particles, and since the generator is created
    // outside the loops, every combination gets fresh ones.
    Random values;
    values.SetSeed(12345);
    auto uniform = [&](float lo, float hi) { return lo + values.GetFloat() * (hi - lo); };
    int combinations = 0;
    for (CurveEvaluationKind orbitalKind : kinds)
        for (CurveEvaluationKind offsetKind : kinds)
            for (CurveEvaluationKind radialKind : kinds)
            {
                OrbitalBench bench(kParticles);
                bench.settings.moveWithTransform = kSimulationSpaceWorld;
                bench.state.frame.simulationToWorld = localToWorld;
                bench.state.frame.worldToSimulation = worldToLocal;
                bench.buffer->EnableSpeedModifier();
                VelocityModule& m = bench.module;
                MinMaxCurve* orbital[3] = {&m.orbitalX, &m.orbitalY, &m.orbitalZ};
                MinMaxCurve* offset[3] = {&m.orbitalOffsetX, &m.orbitalOffsetY, &m.orbitalOffsetZ};
                for (int a = 0; a < 3; ++a)
                {
                    MakeGroupValue(*orbital[a], orbitalKind, a, 3.0f);
                    MakeGroupValue(*offset[a], offsetKind, a, 1.0f);
                }
                // Member 1 makes the plain kind of radial a blend of two curves.
                MakeGroupValue(m.radial, radialKind, 1, 2.0f);
                ParticleBuffer& b = *bench.buffer;
                for (size_t i = 0; i < kParticles; ++i)
                {
                    bench.Place(i, Vector3f(uniform(-3, 3), uniform(-3, 3), uniform(-3, 3)));
                    b.randomSeed[i] = values.Get();
                    // Every 97th particle is just past the end of its life and every 13th has a
                    // modifier of 0, so both edge cases sit in groups next to ordinary particles.
                    b.agePercent[i] = i % 97 == 0 ? 100.00001f : uniform(0, 100);
                    b.speedModifier[i] = i % 13 == 0 ? 0.0f : uniform(0.25f, 2.0f);
                }
                bench.Orbit(0, kParticles, nullptr, kStep);

                int mismatches = 0;
                for (size_t i = 0; i < kParticles; ++i)
                {
                    const float t = b.agePercent[i] * 0.01f;
                    const uint32_t seed = b.randomSeed[i];
                    Vector3f w, o;
                    // The three axes share one salt and take draws 1, 2 and 3 in order. Radial has
                    // its own salt and uses draw 1.
                    for (int a = 0; a < 3; ++a)
                    {
                        (&w.x)[a] = ReferenceValue(*orbital[a], orbitalKind, t, ReferenceDraw(seed, kVelocityOrbitalSalt, a + 1));
                        (&o.x)[a] = ReferenceValue(*offset[a], offsetKind, t, ReferenceDraw(seed, kVelocityOffsetSalt, a + 1));
                    }
                    const float rho = ReferenceValue(m.radial, radialKind, t, ReferenceDraw(seed, kVelocityRadialSalt, 1));
                    const Vector3f expected =
                        ReferenceOrbitalStep(bench.Position(i), kStep, true, b.speedModifier[i], w, o, rho, worldToLocal, localToWorld);
                    const Vector3f actual = bench.AnimatedVelocity(i);
                    // Compared with == and no tolerance, so the kernels and the reference must do
                    // their arithmetic in the same order. Any mismatch fails the test, but only
                    // the first three of a combination are printed.
                    if (!(expected == actual) && mismatches++ < 3)
                        ADD_FAILURE() << "kinds " << orbitalKind << " " << offsetKind << " " << radialKind << " particle " << i << ": (" << expected.x
                                      << ", " << expected.y << ", " << expected.z << ") != (" << actual.x << ", " << actual.y << ", " << actual.z << ")";
                }
                ++combinations;
            }
    // 5 * 5 * 5 kinds, which shows that no combination was skipped.
    EXPECT_EQ(125, combinations);
}
