// The draw order of the three sort modes (keys compared as unsigned bits, dead particles keyed
// 0, the order padded with its last entry), the sorts against std::sort on every size around
// the insertion-sort cut-off and with an exhausted depth budget, and the normals' bend.
#include "Modules/ParticleSystem/Geometry/ParticleDrawOrder.h"
#include "Modules/ParticleSystem/Geometry/ParticleGeometryTestSupport.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Renderer/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace ParticleDrawOrderTestsDetail
{
    // The draw order of the fixture's particles under a sort mode, the constants after.
    std::vector<uint32_t> DrawOrder(ParticleGeometryFixture& fixture, uint16_t sortMode, ParticleGeometryConstants* out = nullptr)
    {
        // The mode is set on the renderer first because FillGeometryConstants hands the settings
        // on to the job, and PrepareParticles reads them from there.
        fixture.renderer.GetWritableSettings().sortMode = sortMode;
        ParticleSystemGeometryJob job;
        // Bind points the job at the fixture's live particles without taking a reference, so this
        // job is not passed to Release afterwards.
        ParticleSystemGeometryJob::Bind(job, &fixture.system);
        fixture.renderer.FillGeometryConstants(fixture.system, fixture.pass, job.constants, job.settings, false);
        ParticleGeometryScratch scratch;
        ParticleGeometryScratch::Allocate(scratch, fixture.system.GetParticles().GetParticleCount(), false, true);
        PrepareParticles(scratch, *job.buffer, job.constants, job.settings);
        std::vector<uint32_t> order;
        // scratch.count is the particle count rounded up to a multiple of four, so five particles
        // give eight entries and the padding can be checked too.
        for (size_t i = 0; i < scratch.count; ++i)
            order.push_back(scratch.order[i].index);
        ParticleGeometryScratch::Free(scratch);
        if (out != nullptr)
            *out = job.constants;
        return order;
    }

    // The bit pattern as an integer, the form in which the sorts compare keys: 1.0f gives
    // 0x3F800000 and -1.0f gives 0xBF800000, so the negative number is the larger one here.
    uint32_t Bits(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return bits;
    }
}
using namespace ParticleDrawOrderTestsDetail;

TEST(ParticleDrawOrderTests, SortModes)
{
    ParticleGeometryFixture fixture;
    fixture.pass.orthographic = false;
    // Distances 3, 9, 1, 5, 7 from the camera at the origin; remaining lives 0.5, 0.1, 0.9,
    // 0 (past its life) and 0.3 seconds.
    fixture.SetParticles({TestParticle{.position = Vector3f(0, 0, -3), .age = 50},
                          TestParticle{.position = Vector3f(0, 0, -9), .age = 90},
                          TestParticle{.position = Vector3f(0, 0, -1), .age = 10},
                          TestParticle{.position = Vector3f(0, 0, -5), .age = 120},
                          TestParticle{.position = Vector3f(0, 0, -7), .age = 70}});
    // By distance the particles rank 9, 7, 5, 3, 1, which are indices 1, 4, 3, 0, 2; the last
    // index then fills the three spare entries.
    EXPECT_EQ((std::vector<uint32_t>{1, 4, 3, 0, 2, 2, 2, 2}), DrawOrder(fixture, kParticleSortByDistance)) << "farthest first, padded to 8";
    EXPECT_EQ((std::vector<uint32_t>{2, 0, 4, 1, 3, 3, 3, 3}), DrawOrder(fixture, kParticleSortOldestInFront)) << "least life left last";
    EXPECT_EQ((std::vector<uint32_t>{3, 1, 4, 0, 2, 2, 2, 2}), DrawOrder(fixture, kParticleSortYoungestInFront)) << "least life left first";
    // The particles all lie on the z axis, so depth ranks them as distance does and the same order
    // is expected from the orthographic path.
    fixture.pass.orthographic = true;
    EXPECT_EQ((std::vector<uint32_t>{1, 4, 3, 0, 2, 2, 2, 2}), DrawOrder(fixture, kParticleSortByDistance)) << "orthographic depth";
}

TEST(ParticleDrawOrderTests, SortsMatchTheStandardSort)
{
    for (size_t n : {0u, 1u, 2u, 31u, 32u, 33u, 200u, 1000u})
    {
        // A budget of n is what callers pass. A budget of 0 is used up from the start, so the sort
        // has to finish correctly without any depth left.
        for (size_t budget : {n, size_t(0)})
        {
            SCOPED_TRACE(::testing::Message() << n << " entries, budget " << budget);
            std::vector<ParticleSortEntry> entries(n);
            // A fixed seed gives the same keys on each run. They are multiples of 0.5 from -500 to
            // 499.5, so there are only 2000 possible values and large inputs can hold duplicates.
            uint32_t state = 12345;
            for (size_t i = 0; i < n; ++i)
            {
                state = state * 1664525u + 1013904223u;
                // Negative keys too: the unsigned order puts them after every positive one.
                entries[i] = {uint32_t(i), float(int32_t(state >> 8) % 2000 - 1000) * 0.5f};
            }
            std::vector<ParticleSortEntry> descending = entries, ascending = entries;
            SortParticlesDescending(descending.data(), descending.data() + n, budget);
            SortParticlesAscending(ascending.data(), ascending.data() + n, budget);
            // Only key bits are compared, not indices, because entries with equal keys may end up
            // in either order. Among the negatives the larger magnitude has the larger bits, so
            // ascending order puts -0.5 before -500.
            std::vector<uint32_t> keys;
            for (const ParticleSortEntry& e : entries)
                keys.push_back(Bits(e.key));
            std::sort(keys.begin(), keys.end());
            for (size_t i = 0; i < n; ++i)
            {
                EXPECT_EQ(keys[i], Bits(ascending[i].key)) << i;
                EXPECT_EQ(keys[n - 1 - i], Bits(descending[i].key)) << i;
            }
        }
    }
}

TEST(ParticleDrawOrderTests, NormalBend)
{
    // The rows agree with a unit normal: for a billboard, bend times the square root of two and
    // normalZ have squares that add up to one. At direction 0.5 that is 0.7071 and 0.7071. The
    // stretched row expects the full bend of 1 where the billboard has 0.7071.
    const struct Case
    {
        uint16_t mode;
        float normalDirection;
        float bend;
        float normalZ;
    } cases[] = {
        {kParticleRenderBillboard, 1.0f, 0.0f, 1.0f},
        {kParticleRenderBillboard, 0.0f, 0.70710677f, 0.0f},
        {kParticleRenderStretchedBillboard, 0.0f, 1.0f, 0.0f},
        {kParticleRenderBillboard, 0.5f, 0.5f, 0.70710677f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << ", direction " << c.normalDirection);
        ParticleGeometryFixture fixture;
        fixture.renderer.SetRenderMode(c.mode);
        fixture.renderer.GetWritableSettings().normalDirection = c.normalDirection;
        fixture.SetParticles({TestParticle{}});
        ParticleGeometryConstants constants;
        // Only the constants matter here, and DrawOrder copies them after PrepareParticles has set
        // the bend and base normal. The returned order is ignored.
        DrawOrder(fixture, kParticleSortNone, &constants);
        EXPECT_NEAR(c.bend, constants.normalBend, 1e-6f);
        EXPECT_NEAR(c.normalZ, constants.baseNormal.z, 1e-6f);
    }
}
