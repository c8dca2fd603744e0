// The billboard kernels' lane math against the C library (rounding, floor, sine, cosine, arc
// cosine), and the four-lane step against one particle at a time: each particle's quad is the
// same bytes whichever group and lane it is drawn in.
#include "Modules/ParticleSystem/Geometry/ParticleBillboardLanes.h"
#include "Modules/ParticleSystem/Geometry/ParticleGeometryTestSupport.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Renderer/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace ParticleBillboardLanesTestsDetail
{
    // Compared as integers, 0.0f and -0.0f differ, while == on floats would call them equal; the
    // sign of a zero result is thus checked too.
    uint32_t Bits(float f)
    {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return u;
    }

    // Ties, both signs of zero, the edges of 2^23, infinities and NaN.
    const std::vector<float> kEdgeValues = {0.0f, -0.0f, 0.5f, -0.5f, 1.5f, -1.5f, 2.5f, -2.5f, 0.49999997f, -0.3f, 0.3f, -1.0f, 1.0f,
                                            1e-40f, -1e-40f, 4194303.5f, -4194304.5f, 8388607.5f, -8388607.5f, 8388608.0f, 16777217.0f,
                                            -3e9f, INFINITY, -INFINITY, NAN, 123.456f, -98765.43f};

    // Runs the four-lane function over kEdgeValues in groups of four and compares each lane with
    // the scalar reference, bit for bit.
    template<class Lanes, class Reference>
    void ExpectBitsOfEveryLane(Lanes lanes, Reference reference)
    {
        for (size_t i = 0; i < kEdgeValues.size(); i += 4)
        {
            float in[4], out[4];
            // The index stops at the last value, so the 27 values make seven full groups: the last
            // one holds entries 24, 25, 26 and 26 again.
            for (int k = 0; k < 4; ++k)
                in[k] = kEdgeValues[std::min(i + size_t(k), kEdgeValues.size() - 1)];
            math4::StoreUnaligned(out, lanes(math4::LoadUnaligned(in)));
            for (int k = 0; k < 4; ++k)
            {
                // A NaN has many bit patterns, so for a NaN input it is enough that the result is
                // a NaN.
                if (std::isnan(in[k]))
                    EXPECT_TRUE(std::isnan(out[k]));
                else
                    EXPECT_EQ(Bits(reference(in[k])), Bits(out[k])) << in[k];
            }
        }
    }
}
using namespace ParticleBillboardLanesTestsDetail;

TEST(ParticleBillboardLanesTests, RoundingAndFloorGiveTheLibraryBits)
{
    // Ties go to even in the default rounding mode: 2.5 gives 2, 1.5 gives 2, and -0.5 gives -0,
    // whose sign bit must match.
    ExpectBitsOfEveryLane([](math4::float4 x) { return billboardlanes::RoundToNearest(x); }, [](float x) { return std::nearbyint(x); });
    // Negative fractions go down: -0.3 truncates to 0, which is above it, so 1 is taken off and -1
    // results.
    ExpectBitsOfEveryLane([](math4::float4 x) { return billboardlanes::Floor(x); }, [](float x) { return std::floor(x); });
}

TEST(ParticleBillboardLanesTests, PolynomialsFollowTheLibrary)
{
    float worstSinCos = 0.0f, worstAcos = 0.0f;
    // Each step fills four lanes, i to i + 3. The angles run from -20 to 20.03 radians, about
    // three turns either way, so the reduction to one turn is covered as well as the polynomial.
    for (int i = -2000; i <= 2000; i += 4)
    {
        float angles[4], cosines[4], s[4], c[4], acos[4];
        for (int k = 0; k < 4; ++k)
        {
            angles[k] = float(i + k) * 0.01f;
            cosines[k] = float(i + k) / 2000.0f;
        }
        math4::float4 sines, cosinesOut;
        billboardlanes::SinCos(math4::LoadUnaligned(angles), sines, cosinesOut);
        math4::StoreUnaligned(s, sines);
        math4::StoreUnaligned(c, cosinesOut);
        math4::StoreUnaligned(acos, billboardlanes::AcosApproximation(math4::LoadUnaligned(cosines)));
        for (int k = 0; k < 4; ++k)
        {
            // The reference is computed in double and then rounded to float, which keeps the
            // library's float error out of the difference.
            worstSinCos = std::max({worstSinCos, std::fabs(s[k] - float(std::sin(double(angles[k])))), std::fabs(c[k] - float(std::cos(double(angles[k]))))});
            // The last group reaches 2003 / 2000 = 1.0015, which has no arc cosine; those lanes
            // are left out of the worst error.
            if (std::fabs(cosines[k]) <= 1.0f)
                worstAcos = std::max(worstAcos, std::fabs(acos[k] - float(std::acos(double(cosines[k])))));
        }
    }
    EXPECT_LT(worstSinCos, 2e-6f);
    EXPECT_LT(worstAcos, 2e-6f);
}

TEST(ParticleBillboardLanesTests, EveryLaneGivesTheQuadOfItsParticleAlone)
{
    // Seven particles (the last group padded), each in a different state, a dead one among them:
    // drawn four at a time against each drawn alone.
    std::vector<TestParticle> particles;
    // Runs parallel to particles: entry i is the 3-D size of particle i, used just by the cases
    // with size3D set.
    std::vector<Vector3f> sizes;
    for (int i = 0; i < 7; ++i)
    {
        // Particle 4 is the dead one at age 100; the others have ages of at most 72. Position,
        // velocity, rotation and seed change with i, so a value taken from the wrong lane shows up
        // as different bytes.
        particles.push_back(TestParticle{.position = Vector3f(float(i) - 3.0f, 0.5f * float(i % 3), -2.0f - float(i)),
                                         .velocity = Vector3f(0.3f * float(i), 1.0f - 0.2f * float(i), 0.1f),
                                         .size = 0.5f + 0.1f * float(i),
                                         .rotation = 0.7f * float(i) - 2.0f,
                                         .age = i == 4 ? 100.0f : 12.0f * float(i),
                                         .seed = 1000u + 37u * uint32_t(i)});
        sizes.push_back(Vector3f(0.5f + 0.1f * float(i), 1.0f - 0.05f * float(i), 1.0f));
    }
    // In the names, "full" goes with the cases that have 3-D sizes and "compact" with those that
    // have one size per particle.
    const struct Case
    {
        const char* what;
        uint16_t mode;
        int32_t alignment;
        bool size3D;
        bool rotation3D;
    } cases[] = {
        {"view, compact", kParticleRenderBillboard, kParticleAlignView, false, false},
        {"facing, full, 3-D rotation", kParticleRenderBillboard, kParticleAlignFacing, true, true},
        {"velocity, compact, 3-D rotation", kParticleRenderBillboard, kParticleAlignVelocity, false, true},
        {"stretched, full", kParticleRenderStretchedBillboard, kParticleAlignView, true, false},
        {"horizontal, full", kParticleRenderHorizontalBillboard, kParticleAlignView, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new fixture for every call, so the run of seven and the runs of one share no state but
        // the case's settings.
        auto generate = [&](const std::vector<TestParticle>& chosen, const std::vector<Vector3f>& chosenSizes) {
            ParticleGeometryFixture fixture;
            fixture.renderer.SetRenderMode(c.mode);
            fixture.renderer.GetWritableSettings().renderAlignment = c.alignment;
            // A flip chance of one half on x and y makes the outcome depend on the particle's
            // seed, so the flips must follow the particle from lane to lane as well.
            fixture.renderer.GetWritableSettings().flip = Vector3f(0.5f, 0.5f, 0.0f);
            fixture.pass.orthographic = false;
            fixture.pass.cameraPosition = Vector3f(0.2f, 0.1f, 1.0f);
            fixture.SetParticles(chosen, c.size3D ? chosenSizes : std::vector<Vector3f>{});
            if (c.rotation3D)
            {
                // The x and y angles are added after SetParticles has filled the buffer. Particle
                // 0, with rotation -2, gets x = -1 and y = 3.
                ParticleBuffer& buffer = fixture.system.GetParticles();
                buffer.EnableRotation3D();
                for (size_t i = 0; i < chosen.size(); ++i)
                {
                    buffer.rotation.x[i] = chosen[i].rotation * 0.5f;
                    buffer.rotation.y[i] = 1.0f - chosen[i].rotation;
                }
            }
            return fixture.Generate();
        };
        const std::vector<uint8_t> together = generate(particles, sizes);
        // Seven particles are padded to two groups of four, so the buffer has room for eight quads
        // and an eighth of it is one quad.
        const size_t quad = together.size() / 8;
        for (size_t i = 0; i < particles.size(); ++i)
        {
            // Alone, a particle is drawn in lane 0 of the first group, so its quad is at the start
            // of the buffer. Particle 5 in the run of seven sits in lane 1 of the second group,
            // and its bytes at 5 * quad must be the same.
            const std::vector<uint8_t> alone = generate({particles[i]}, {sizes[i]});
            EXPECT_EQ(0, std::memcmp(together.data() + i * quad, alone.data(), quad)) << "particle " << i;
        }
    }
}
