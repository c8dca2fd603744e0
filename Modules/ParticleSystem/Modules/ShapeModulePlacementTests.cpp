/*
 * Runs the shape module on small buffers with a fixed seed and checks where particles land and how
 * they leave. A shared bench owns the buffer, seeds the generator and places one batch per call;
 * the tests set the shape's fields before that call and read positions and velocities back
 * afterwards. The checks go from exact angles of the arc modes, through bounds for each form and
 * the transforms, to the handling of partly filled groups. The last test compares bin counts with
 * a chi-square limit and repeats each run to show that equal seeds give equal particles.
 */
#include "Modules/ParticleSystem/Modules/ShapeModule.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Modules/ParticleModuleTestBench.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/System/ParticleSystemState.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Math/Matrix3x3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

namespace
{
    constexpr double kPi = 3.14159265358979323846;

    // A shape module over a buffer of new particles at the origin, white and unaged.
    struct ShapeBench
    {
        ParticleBuffer* buffer = TRELM_NEW(ParticleBuffer, kMemParticles)(kMemParticles);
        ShapeModule shape{kMemParticles};
        ParticleSystemReadOnlyState settings{kMemParticles};
        ParticleSystemState state;
        Matrix3x3f emitter;

        explicit ShapeBench(int32_t type = kShapeSphere)
        {
            emitter.SetIdentity();
            settings.randomSeed = 12345;
            // Reads the seed from settings, so it has to follow the assignment above; it makes
            // each bench start from the same random state.
            shape.ResetRandomAndPhases(settings);
            shape.type = type;
        }
        ~ShapeBench() { ParticleBuffer::Release(buffer); }
        // The destructor releases the buffer, so a copy would release it twice.
        ShapeBench(const ShapeBench&) = delete;
        ShapeBench& operator=(const ShapeBench&) = delete;

        ParticleBuffer& Particles() { return *buffer; }

        // n particles placed as one batch.
        void Emit(size_t n, ShapeEmissionBatch batch = {})
        {
            ParticleBuffer& b = *buffer;
            // Clears the batch first, which lets a test read an unplaced particle as zero position
            // and velocity.
            ResetForPlacement(b, n);
            shape.Start(settings, state, b, batch, emitter, 0, true, n);
        }

        Vector3f Position(size_t i) const { return Vector3f(buffer->position.x[i], buffer->position.y[i], buffer->position.z[i]); }
        Vector3f Velocity(size_t i) const { return Vector3f(buffer->velocity.x[i], buffer->velocity.y[i], buffer->velocity.z[i]); }
        // Degrees in [0, 360) of the position about z.
        double Angle(size_t i) const
        {
            double a = std::atan2(double(buffer->position.y[i]), double(buffer->position.x[i])) * 180.0 / kPi;
            // The small margin leaves an angle of 0 that was rounded to just below zero near 0
            // instead of turning it into almost 360.
            return a < -1e-6 ? a + 360.0 : a;
        }
    };

    // Compares the raw bytes of the generators, so one draw too many or too few shows up.
    bool SameState(const Random4& a, const Random4& b)
    {
        return std::memcmp(&a, &b, sizeof(Random4)) == 0;
    }

    // The upper 1 % point of the chi-square distribution with df degrees of freedom, by
    // bisection on its CDF (the regularised lower incomplete gamma function by its series).
    double ChiSquareCritical(int df)
    {
        // Each term of the series is the last one times z / (a + n). The terms shrink once a + n
        // exceeds z, and for the degrees of freedom used here that happens long before the loop
        // ends.
        auto cdf = [df](double x) {
            const double a = 0.5 * df, z = 0.5 * x;
            double term = 1.0 / a, sum = term;
            for (int n = 1; n < 1000; ++n)
            {
                term *= z / (a + n);
                sum += term;
            }
            return sum * std::exp(-z + a * std::log(z) - std::lgamma(a));
        };
        // The upper end lies far above the 99 % point. Each pass halves the interval and keeps the
        // point between lo and hi; 200 passes go beyond what a double can resolve. mid stays above
        // 0, so the logarithm is defined.
        double lo = 0.0, hi = 10.0 * df + 100.0;
        for (int i = 0; i < 200; ++i)
        {
            const double mid = 0.5 * (lo + hi);
            (cdf(mid) < 0.99 ? lo : hi) = mid;
        }
        return lo;
    }

    // Takes each bin as equally likely, so callers must cut a shape into parts of equal
    // probability. Counts of 30 and 20 expect 25 each and give 1 + 1 = 2.
    double ChiSquare(const std::vector<int>& counts)
    {
        double total = 0.0;
        for (int c : counts)
            total += c;
        const double expected = total / double(counts.size());
        double statistic = 0.0;
        for (int c : counts)
            statistic += (c - expected) * (c - expected) / expected;
        return statistic;
    }

    // A box coordinate on a face: the thickness factor t (1 - 0) + (1 - t) is 1 to a rounding.
    bool OnFace(float c)
    {
        return std::fabs(std::fabs(c) - 0.5f) < 1e-6f;
    }

    // The clamp puts a fraction of exactly 1, or one that rounding took slightly outside, into the
    // end bin: Bin(1.0, 4) is 3 rather than 4.
    int Bin(double fraction, int bins)
    {
        const int b = int(fraction * bins);
        return b < 0 ? 0 : (b >= bins ? bins - 1 : b);
    }
}

TEST(ShapeModulePlacementTests, ArcModesPlaceAtTheirAngles)
{
    struct Case
    {
        const char* name;
        float arc;
        int32_t mode;
        float spread;
        size_t count;
        std::vector<double> angles;  // each particle's, or with many particles the set they take
    };
    // The steps of 108 do not divide the full turn; the expected 324 shows that the shorter
    // remainder still counts as a step.
    const Case cases[] = {
        {"burst spread, full turn", 360.0f, kMultiModeBurstSpread, 0.0f, 4, {0, 90, 180, 270}},
        {"burst spread, half turn", 180.0f, kMultiModeBurstSpread, 0.0f, 3, {0, 90, 180}},
        {"burst spread, one", 180.0f, kMultiModeBurstSpread, 0.0f, 1, {0}},
        {"random, quarter steps", 360.0f, kMultiModeRandom, 0.25f, 2000, {0, 90, 180, 270}},
        {"random, steps of 108", 360.0f, kMultiModeRandom, 0.3f, 2000, {0, 108, 216, 324}},
    };
    for (const Case& c : cases)
    {
        ShapeBench bench(kShapeCircle);
        // Thickness 0 puts each particle on the rim, where its position gives a well-defined
        // angle.
        bench.shape.radiusThickness = 0.0f;
        bench.shape.arc.value = c.arc;
        bench.shape.arc.mode = c.mode;
        bench.shape.arc.spread = c.spread;
        bench.Emit(c.count);
        // Equal sizes mean one expected angle per particle, in order. Otherwise the angles are a
        // set: each particle must match one of them and together they must take them all.
        if (c.count == c.angles.size())
        {
            for (size_t i = 0; i < c.count; ++i)
                EXPECT_NEAR(c.angles[i], bench.Angle(i), 1e-3) << c.name << " particle " << i;
            continue;
        }
        std::set<long> seen;
        for (size_t i = 0; i < c.count; ++i)
        {
            const double a = bench.Angle(i);
            bool onStep = false;
            for (double expected : c.angles)
                onStep = onStep || std::fabs(a - expected) < 1e-3;
            ASSERT_TRUE(onStep) << c.name << ": " << a;
            // Rounded to whole degrees, so tiny differences within one step do not count as
            // separate values.
            seen.insert(std::lround(a));
        }
        EXPECT_EQ(c.angles.size(), seen.size()) << c.name << ": every step taken";
    }
}

TEST(ShapeModulePlacementTests, LoopingModesFollowThePhase)
{
    struct Case
    {
        const char* name;
        int32_t mode;
        float arc;
        float phase;
        double angle;
    };
    // Over a half-turn arc: the loop wraps into [0, 180), the ping-pong folds back at 180.
    const Case cases[] = {
        {"loop", kMultiModeLoop, 180.0f, 0.25f, 90.0},
        {"loop past the arc", kMultiModeLoop, 180.0f, 0.75f, 90.0},
        {"loop, negative phase", kMultiModeLoop, 180.0f, -0.25f, 90.0},
        {"loop, far negative", kMultiModeLoop, 180.0f, -1.25f, 90.0},
        {"loop, no arc", kMultiModeLoop, 0.0f, 0.3f, 0.0},
        {"ping-pong up", kMultiModePingPong, 180.0f, 0.125f, 45.0},
        {"ping-pong at the turn", kMultiModePingPong, 180.0f, 0.5f, 180.0 * (1.0 - 0.000001)},
        {"ping-pong down", kMultiModePingPong, 180.0f, 0.625f, 135.0},
        {"ping-pong back at 0", kMultiModePingPong, 180.0f, 1.0f, 0.0},
        {"ping-pong, no arc", kMultiModePingPong, 0.0f, 0.3f, 0.0},
    };
    for (const Case& c : cases)
    {
        ShapeBench bench(kShapeCircle);
        bench.shape.radiusThickness = 0.0f;
        bench.shape.arc.value = c.arc;
        bench.shape.arc.mode = c.mode;
        bench.shape.m_ArcPhase = c.phase;
        // Equal phases remove the effect of the birth fraction, so all four particles must share
        // one angle. A phase of 0.75 is 270 degrees and wraps to 90 on the half-turn arc; for the
        // ping-pong 0.625 is 225, which comes back to 135.
        bench.shape.m_ArcPhasePrev = c.phase;
        bench.Emit(4);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(c.angle, bench.Angle(i), 2e-3) << c.name;
    }
    // Each particle of a batch between the step's two phases by its birth fraction.
    ShapeBench bench(kShapeCircle);
    bench.shape.radiusThickness = 0.0f;
    bench.shape.arc.value = 360.0f;
    bench.shape.arc.mode = kMultiModeLoop;
    bench.shape.m_ArcPhase = 0.5f;
    bench.shape.m_ArcPhasePrev = 0.25f;
    // The fraction step is 0.5 and the offset 0. Phase 0.5 is 180 degrees and the previous 0.25 is
    // 90, so particles move back from 180 towards 90 and the fourth stays at the clamp.
    bench.Emit(4, {0.5f, 0.0f});
    const double expected[] = {180.0, 135.0, 90.0, 90.0};  // fractions 0, 0.5, 1, and 1 clamped
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(expected[i], bench.Angle(i), 2e-3) << i;
}

// Places 4000 particles per shape at radius 2 and tests a geometric condition on each one. Cone
// length and donut radius are not set here, so the bounds 5 and 0.2 depend on the module's
// starting values.
TEST(ShapeModulePlacementTests, EachShapeKeepsItsParticlesOnItsForm)
{
    struct Case
    {
        const char* name;
        int32_t type;
        float thickness;
        std::function<bool(const Vector3f& p, const Vector3f& v)> holds;
    };
    // Returns a check that captures r by value, so it remains valid after the lambda call ends.
    auto onSurface = [](float r) { return [r](const Vector3f& p, const Vector3f&) { return std::fabs(Magnitude(p) - r) < 1e-4f; }; };
    const Case cases[] = {
        {"sphere surface", kShapeSphere, 0.0f, onSurface(2.0f)},
        {"sphere volume", kShapeSphere, 1.0f, [](const Vector3f& p, const Vector3f&) { return Magnitude(p) <= 2.0f * 1.0055f; }},
        {"sphere leaves along its radius", kShapeSphere, 0.5f,
         [](const Vector3f& p, const Vector3f& v) { return Magnitude(Cross(p, v)) < 1e-4f && Dot(p, v) > 0.0f; }},
        {"hemisphere", kShapeHemisphere, 1.0f, [](const Vector3f& p, const Vector3f& v) { return p.z >= 0.0f && v.z >= 0.0f; }},
        {"circle edge", kShapeCircle, 0.0f, [](const Vector3f& p, const Vector3f&) { return std::fabs(Magnitude(p) - 2.0f) < 1e-4f && p.z == 0.0f; }},
        {"circle disc", kShapeCircle, 1.0f, [](const Vector3f& p, const Vector3f&) { return Magnitude(p) <= 2.0f + 1e-5f && p.z == 0.0f; }},
        {"cone base, never the centre", kShapeCone, 1.0f,
         [](const Vector3f& p, const Vector3f& v) {
             // Back to units of the radius, to compare with the floor that EmitCone puts on the
             // squared radius at full thickness.
             const float rho = Magnitude(p) / 2.0f;
             return rho >= std::sqrt(0.001f) - 1e-5f && rho <= 1.0f + 1e-5f && p.z == 0.0f && v.z > 0.0f;
         }},
        {"cone volume", kShapeConeVolume, 1.0f, [](const Vector3f& p, const Vector3f&) { return p.z >= 0.0f && p.z <= 5.0f + 1e-4f; }},
        {"edge", kShapeSingleSidedEdge, 1.0f,
         [](const Vector3f& p, const Vector3f& v) { return std::fabs(p.x) <= 2.0f && p.y == 0.0f && p.z == 0.0f && std::fabs(v.y - 1.0f) < 1e-6f; }},
        {"donut", kShapeDonut, 1.0f,
         [](const Vector3f& p, const Vector3f&) {
             // Distance from the ring's centre line in the xy plane; together with z it gives the
             // distance from the middle of the tube.
             const float ring = std::sqrt(p.x * p.x + p.y * p.y) - 2.0f;
             return std::sqrt(ring * ring + p.z * p.z) <= 0.2f + 1e-5f;
         }},
        {"box", kShapeBox, 1.0f,
         [](const Vector3f& p, const Vector3f& v) { return std::fabs(p.x) <= 0.5f && std::fabs(p.z) <= 0.5f && std::fabs(v.z - 1.0f) < 1e-6f; }},
        {"box shell, on a face", kShapeBoxShell, 1.0f,
         [](const Vector3f& p, const Vector3f&) {
             // One coordinate at 0.5 or -0.5 is enough, since a shell snaps a single axis.
             return OnFace(p.x) || OnFace(p.y) || OnFace(p.z);
         }},
        {"box edge, on an edge", kShapeBoxEdge, 1.0f,
         [](const Vector3f& p, const Vector3f&) {
             // An edge is where two faces meet, so at least two coordinates must be at their
             // limit; three would be a corner.
             return int(OnFace(p.x)) + int(OnFace(p.y)) + int(OnFace(p.z)) >= 2;
         }},
        {"rectangle", kShapeRectangle, 1.0f,
         [](const Vector3f& p, const Vector3f& v) { return p.x >= -0.5f && p.x < 0.5f && p.y >= -0.5f && p.y < 0.5f && p.z == 0.0f && std::fabs(v.z - 1.0f) < 1e-6f; }},
    };
    for (const Case& c : cases)
    {
        ShapeBench bench(c.type);
        bench.shape.radius.value = 2.0f;
        bench.shape.radiusThickness = c.thickness;
        bench.Emit(4000);
        for (size_t i = 0; i < 4000; ++i)
            ASSERT_TRUE(c.holds(bench.Position(i), bench.Velocity(i))) << c.name << " particle " << i;
    }
}

// Tells the order of the transforms apart by giving each one its own visible effect on position or
// direction.
TEST(ShapeModulePlacementTests, TheShapeAndEmitterTransformsApply)
{
    // A box stretched (2, 1, 1) about its centre, moved to z = 5, turned a quarter about x (so
    // +z points to -y), in an emitter frame that doubles lengths.
    ShapeBench bench(kShapeBox);
    bench.shape.m_Scale = Vector3f(2.0f, 1.0f, 1.0f);
    bench.shape.m_Position = Vector3f(0.0f, 0.0f, 5.0f);
    bench.shape.m_Rotation = Vector3f(90.0f, 0.0f, 0.0f);
    bench.emitter.SetIdentity();
    bench.emitter.Scale(Vector3f(2.0f, 2.0f, 2.0f));
    bench.Emit(400);
    for (size_t i = 0; i < 400; ++i)
    {
        const Vector3f p = bench.Position(i), v = bench.Velocity(i);
        // Half a unit, stretched by 2 in the shape and doubled by the emitter, gives a limit of 2.
        ASSERT_LE(std::fabs(p.x), 2.0f) << i;
        // The offset is not turned with the shape: z = 5 stays on z and doubles to 10. The quarter
        // turn brings the box's y extent onto z, half a unit on each side, doubled to 1.
        ASSERT_NEAR(10.0f, p.z, 1.0f + 1e-4f) << i;
        ASSERT_NEAR(0.0f, v.x, 1e-5f);
        ASSERT_NEAR(-2.0f, v.y, 1e-5f) << "the direction is unit in shape space, then scaled by the emitter";
        ASSERT_NEAR(0.0f, v.z, 1e-5f);
    }
    // The hierarchy's shape scale multiplies the offsets.
    ShapeBench scaled(kShapeSphere);
    scaled.shape.radiusThickness = 0.0f;
    scaled.state.frame.shapeScale = Vector3f(1.0f, 1.0f, 3.0f);
    scaled.Emit(400);
    float highest = 0.0f;
    for (size_t i = 0; i < 400; ++i)
        highest = std::max(highest, scaled.Position(i).z);
    // The stretched sphere reaches up to 3. A twelfth of its surface lies above 2.5, so 400
    // particles give about 33 there, while a missing scale would stop at 1.
    EXPECT_GT(highest, 2.5f);
    EXPECT_LE(highest, 3.0f + 1e-4f);
}

// Uses seven particles, so the second group has one lane with no particle behind it, and the
// rectangle, which takes just two draws per group and no arc.
TEST(ShapeModulePlacementTests, AWholeGroupIsComputedAndOnlyLiveLanesWritten)
{
    ShapeBench bench(kShapeRectangle);
    ParticleBuffer& particles = bench.Particles();
    particles.Reserve(8);
    particles.Resize(8);
    // Marks slot 7 while it still belongs to the buffer. After the shrink to seven it is the spare
    // lane's slot, and a write there would destroy the marker.
    particles.position.x.data()[7] = 99.0f;
    particles.velocity.y.data()[7] = 99.0f;
    // Copied before Start as the reference that is advanced by hand below.
    Random4 expected = bench.shape.m_Random;
    particles.Resize(7);
    bench.shape.Start(bench.settings, bench.state, particles, {}, bench.emitter, 0, true, 7);
    EXPECT_EQ(99.0f, particles.position.x.data()[7]) << "past the particles";
    EXPECT_EQ(99.0f, particles.velocity.y.data()[7]);
    // The last live particle shares its group with the spare lane and must still be written.
    EXPECT_NEAR(1.0f, particles.velocity.z[6], 1e-6f);
    uint32_t scratch[4];
    for (int draw = 0; draw < 4; ++draw)  // two groups of two draws
        expected.Get(scratch);
    EXPECT_TRUE(SameState(expected, bench.shape.m_Random));

    // Legacy, mesh-like and unknown numbers leave the batch and the generator alone.
    for (int32_t type : {int32_t(kShapeSphereShell), int32_t(kShapeMesh), int32_t(kShapeSprite), 25})
    {
        ShapeBench untouched(type);
        const Random4 before = untouched.shape.m_Random;
        untouched.Emit(8);
        EXPECT_TRUE(SameState(before, untouched.shape.m_Random)) << type;
        for (size_t i = 0; i < 8; ++i)
            EXPECT_EQ(0.0f, Magnitude(untouched.Position(i)) + Magnitude(untouched.Velocity(i))) << type;
    }
}

// Sorts 100000 particles per shape into equally likely bins and accepts the counts below the 1 %
// limit. The seed is fixed, so a shape passes or fails the same way on each run.
TEST(ShapeModulePlacementTests, DistributionsAreUniformOverEachShape)
{
    // Critical values against the published table (NIST/SEMATECH e-Handbook of Statistical
    // Methods, 1.3.6.7.4, upper 1 % points; the same as scipy's chi2.ppf(0.99, df)).
    EXPECT_NEAR(30.578, ChiSquareCritical(15), 1e-3);
    EXPECT_NEAR(41.638, ChiSquareCritical(23), 1e-3);
    constexpr size_t kParticles = 100000;
    struct Case
    {
        const char* name;
        int32_t type;
        float thickness;
        int bins;
        // The bin of a particle's position p (radius 1, donut tube 0.5).
        std::function<int(const Vector3f& p)> bin;
    };
    // Angle about z as a fraction of a turn, with atan2's negative half moved up into [0.5, 1).
    auto turn = [](const Vector3f& p) { double a = std::atan2(double(p.y), double(p.x)) / (2.0 * kPi); return a < 0.0 ? a + 1.0 : a; };
    const Case cases[] = {
        // Equal areas of a sphere: equal steps of height and of turn.
        {"sphere surface", kShapeSphere, 0.0f, 16, [&](const Vector3f& p) { return 4 * Bin(0.5 * (p.z + 1.0), 4) + Bin(turn(p), 4); }},
        // Equal volumes: equal steps of the cubed radius, and of height on the unit sphere.
        {"sphere volume", kShapeSphere, 1.0f, 16,
         [&](const Vector3f& p) {
             // The cubed radius is uniform for a filled ball, and dividing z by r leaves the
             // height of the direction alone, so the two can be binned separately.
             const double r = Magnitude(p);
             return 4 * Bin(r * r * r, 4) + Bin(0.5 * (p.z / r + 1.0), 4);
         }},
        // Equal areas of a disc: equal steps of the squared radius (the cone's from 0.001 up).
        {"circle", kShapeCircle, 1.0f, 16,
         [&](const Vector3f& p) { return 4 * Bin(double(p.x * p.x + p.y * p.y), 4) + Bin(turn(p), 4); }},
        {"cone", kShapeCone, 1.0f, 16,
         [&](const Vector3f& p) { return 4 * Bin((double(p.x * p.x + p.y * p.y) - 0.001) / 0.999, 4) + Bin(turn(p), 4); }},
        // The donut spreads evenly over its ring angle and its tube angle.
        {"donut", kShapeDonut, 0.0f, 16,
         [&](const Vector3f& p) {
             // With thickness 0 each particle lies on the tube's surface. The tube is narrower
             // than the ring, so ring and z together give the tube angle without ambiguity.
             const double ring = std::sqrt(double(p.x * p.x + p.y * p.y)) - 1.0;
             double psi = std::atan2(double(p.z), ring) / (2.0 * kPi);
             psi = psi < 0.0 ? psi + 1.0 : psi;
             return 4 * Bin(psi, 4) + Bin(turn(p), 4);
         }},
        // Six faces, each in four quarters.
        {"box shell", kShapeBoxShell, 0.0f, 24,
         [&](const Vector3f& p) {
             const float c[3] = {p.x, p.y, p.z};
             for (int axis = 0; axis < 3; ++axis)
                 if (OnFace(c[axis]))
                 {
                     // The first axis found on a face sets the face number, its sign the side, and
                     // the other two the quarter. For (0.5, -0.2, 0.3) this is 4 * 1 + 0 + 1 = bin
                     // 5.
                     const float a = c[(axis + 1) % 3], b = c[(axis + 2) % 3];
                     return 4 * (2 * axis + int(c[axis] > 0.0f)) + 2 * int(a >= 0.0f) + int(b >= 0.0f);
                 }
             // A particle on no face gives -1, which the assertion below reports before it can be
             // used as an index.
             return -1;
         }},
    };
    for (const Case& c : cases)
    {
        ShapeBench bench(c.type);
        bench.shape.radiusThickness = c.thickness;
        bench.shape.donutRadius = 0.5f;
        bench.Emit(kParticles);
        std::vector<int> counts(size_t(c.bins), 0);
        for (size_t i = 0; i < kParticles; ++i)
        {
            const int b = c.bin(bench.Position(i));
            ASSERT_GE(b, 0) << c.name << " particle " << i;
            ++counts[size_t(b)];
        }
        // One degree of freedom fewer than bins, because the counts must add up to the number of
        // particles.
        EXPECT_LT(ChiSquare(counts), ChiSquareCritical(c.bins - 1)) << c.name;

        // The same seed places the same particles.
        ShapeBench again(c.type);
        again.shape.radiusThickness = c.thickness;
        again.shape.donutRadius = 0.5f;
        again.Emit(kParticles);
        // Compares bytes, not values within a tolerance, so a change in draw order or arithmetic
        // between the two runs would show.
        EXPECT_EQ(0, std::memcmp(bench.Particles().position.x.data(), again.Particles().position.x.data(), kParticles * sizeof(float))) << c.name;
        EXPECT_EQ(0, std::memcmp(bench.Particles().velocity.z.data(), again.Particles().velocity.z.data(), kParticles * sizeof(float))) << c.name;
    }
}
