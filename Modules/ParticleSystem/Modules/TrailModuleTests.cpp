#include "Modules/ParticleSystem/Modules/TrailModule.h"

#include "Modules/ParticleSystem/Modules/ParticleModuleTestBench.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Modules/ParticleSystem/System/ParticleSystemTestTypes.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
    // n particles with trail rings, one second of life, and a trail module on with the
    // defaults but a minimum distance of 0.
    struct TrailBench : ParticleModuleTestBench
    {
        explicit TrailBench(size_t n) : ParticleModuleTestBench(n)
        {
            buffer->EnableTrailRings();
            trail.enabled = true;
            trail.minVertexDistance = 0.0f;
        }
        void Step(float dt) { trail.Update(settings, state, *buffer, 0, Count(), dt); }
        void Move(size_t i, float dx)
        {
            buffer->position.x[i] += dx;
        }
        int64_t Points(size_t i) const { return buffer->trails.m_Count[i]; }
        // Oldest first.
        std::vector<ParticleTrailPoint> Trail(size_t i) const
        {
            const ParticleTrails& trails = buffer->trails;
            std::vector<ParticleTrailPoint> points;
            for (int64_t k = 0; k < trails.m_Count[i]; ++k)
                points.push_back(trails.m_Points[size_t(int64_t(i) * trails.GetPointsPerTrail() + (trails.m_Oldest[i] + k) % trails.GetPointsPerTrail())]);
            return points;
        }
        TrailModule trail{kMemParticles};
    };
}

TEST(TrailModuleTests, DefaultsAndStoredLimits)
{
    TrailModule trail(kMemParticles);
    EXPECT_FALSE(trail.enabled);
    EXPECT_EQ(kTrailModePerParticle, trail.mode);
    EXPECT_EQ(1.0f, trail.ratio);
    EXPECT_EQ(0.2f, trail.minVertexDistance);
    EXPECT_EQ(0.5f, trail.shadowBias);
    EXPECT_EQ(1, trail.ribbonCount);
    EXPECT_TRUE(trail.dieWithParticles && trail.sizeAffectsWidth && trail.inheritParticleColor);
    EXPECT_FALSE(trail.worldSpace || trail.sizeAffectsLifetime || trail.generateLightingData || trail.splitSubEmitterRibbons ||
                 trail.attachRibbonsToTransform);

    // The stored order and types.
    Stored layout = Store(trail);
    const char* const kNames[] = {"enabled", "mode", "ratio", "lifetime", "minVertexDistance", "textureMode", "ribbonCount", "shadowBias",
                                  "worldSpace", "dieWithParticles", "sizeAffectsWidth", "sizeAffectsLifetime", "inheritParticleColor",
                                  "generateLightingData", "splitSubEmitterRibbons", "attachRibbonsToTransform", "colorOverLifetime",
                                  "widthOverTrail", "colorOverTrail"};
    TypeTreeIterator field = layout.tree.Root().Children();
    for (const char* name : kNames)
    {
        ASSERT_FALSE(field.IsNull()) << name;
        EXPECT_STREQ(name, field.Name());
        field = field.Next();
    }
    EXPECT_TRUE(field.IsNull());
    EXPECT_NE(0u, layout.tree.Root().Children().GetNode().m_MetaFlag & 0x4000) << "aligned after enabled";

    // Out-of-range values come back in range from either reader.
    TrailModule source(kMemParticles);
    source.mode = 7;
    source.ratio = 3.0f;
    source.lifetime.scalar = 2.0f;
    source.lifetime.minScalar = -1.0f;
    source.minVertexDistance = -0.5f;
    source.textureMode = 9;
    source.ribbonCount = -3;
    source.shadowBias = std::numeric_limits<float>::quiet_NaN();
    source.widthOverTrail.scalar = -2.0f;
    source.worldSpace = true;
    Stored stored = Store(source);
    for (int pass = 0; pass < 2; ++pass)
    {
        TrailModule read(kMemParticles);
        pass == 0 ? CheckedReadValue(stored, read) : StreamReadValue(stored, read);
        EXPECT_EQ(kTrailModeRibbon, read.mode);
        EXPECT_EQ(1.0f, read.ratio);
        EXPECT_EQ(1.0f, read.lifetime.scalar);
        EXPECT_EQ(0.0f, read.lifetime.minScalar);
        EXPECT_EQ(0.0f, read.minVertexDistance);
        EXPECT_EQ(kTrailTextureTilePerSegment, read.textureMode);
        EXPECT_EQ(1, read.ribbonCount);
        EXPECT_EQ(0.0f, read.shadowBias) << "NaN is inside no range";
        EXPECT_EQ(0.0f, read.widthOverTrail.scalar);
        EXPECT_TRUE(read.worldSpace);
        EXPECT_TRUE(read.IsResetRequested()) << "mode and space changed";
    }
    // The same settings read again change nothing: no request.
    TrailModule unchanged(kMemParticles);
    unchanged.mode = kTrailModeRibbon;
    unchanged.worldSpace = true;
    StreamReadValue(stored, unchanged);
    EXPECT_FALSE(unchanged.IsResetRequested());
}

TEST(TrailModuleTests, RatioChoosesByTheSeedAlone)
{
    TrailBench bench(40);
    // Ratio 1: everyone.
    for (size_t i = 0; i < bench.Count(); ++i)
        bench.Move(i, 1.0f);
    bench.Step(0.1f);
    for (size_t i = 0; i < bench.Count(); ++i)
        EXPECT_EQ(1, bench.Points(i));

    // Ratio 0: no new points, old ones still expire (lifetime 1 s).
    bench.trail.ratio = 0.0f;
    for (int frame = 0; frame < 5; ++frame)
    {
        for (size_t i = 0; i < bench.Count(); ++i)
            bench.Move(i, 1.0f);
        bench.Step(0.3f);
    }
    for (size_t i = 0; i < bench.Count(); ++i)
        EXPECT_EQ(0, bench.Points(i)) << "expired";

    // Ratio 0.3: the particles whose choice value is at most 0.3, in every frame.
    bench.trail.ratio = 0.3f;
    size_t chosen = 0;
    for (int frame = 0; frame < 3; ++frame)
    {
        for (size_t i = 0; i < bench.Count(); ++i)
            bench.Move(i, 1.0f);
        bench.Step(0.1f);
    }
    for (size_t i = 0; i < bench.Count(); ++i)
    {
        const bool picked = ParticleRandom01(bench.buffer->randomSeed[i], kTrailChoiceSalt).value <= 0.3f;
        EXPECT_EQ(picked ? 3 : 0, bench.Points(i)) << i;
        chosen += picked ? 1 : 0;
    }
    EXPECT_GT(chosen, 4u);
    EXPECT_LT(chosen, 24u);
}

TEST(TrailModuleTests, PointsFollowMovementAndExpire)
{
    TrailBench bench(2);
    // Particle 0 moves every step, particle 1 stands still.
    for (int step = 0; step < 3; ++step)
    {
        bench.Move(0, 0.001f);
        bench.Step(0.25f);
    }
    EXPECT_EQ(3, bench.Points(0)) << "any movement adds a point at distance 0";
    EXPECT_EQ(1, bench.Points(1)) << "a still particle holds one point";
    EXPECT_FLOAT_EQ(0.25f, bench.Trail(1)[0].time);
    // Its point expires once the clock passes 1 s after it; a fresh one is recorded at once.
    bench.Step(0.5f);
    EXPECT_FLOAT_EQ(0.25f, bench.Trail(1)[0].time) << "1.25 is not past 0.25 + 1";
    bench.Step(0.5f);
    ASSERT_EQ(1, bench.Points(1));
    EXPECT_FLOAT_EQ(1.75f, bench.Trail(1)[0].time) << "refreshed in the step it expired";

    // A positive minimum distance: short moves add nothing.
    TrailBench spaced(1);
    spaced.trail.minVertexDistance = 0.5f;
    spaced.Step(0.1f);
    spaced.Move(0, 0.4f);
    spaced.Step(0.1f);
    EXPECT_EQ(1, spaced.Points(0));
    spaced.Move(0, 0.2f);
    spaced.Step(0.1f);
    EXPECT_EQ(2, spaced.Points(0));

    // Lifetime 0: every older point expires in each step, the step's point stays.
    TrailBench brief(1);
    brief.trail.lifetime.Reset(kModeScalar, 0.0f);
    for (int step = 0; step < 4; ++step)
    {
        brief.Move(0, 1.0f);
        brief.Step(0.1f);
        ASSERT_EQ(1, brief.Points(0));
        EXPECT_FLOAT_EQ(float(step + 1), brief.Trail(0)[0].x);
    }
}

TEST(TrailModuleTests, TwoPointTrailsKeepOnePointOlderThanTheirLifetime)
{
    TrailBench bench(1);
    bench.trail.lifetime.Reset(kModeScalar, 0.5f);
    for (int step = 0; step < 4; ++step)
    {
        bench.Move(0, 1.0f);
        bench.Step(0.2f);
    }
    // Lifetime 0.5 s: at clock 0.8 the point of 0.2 is older than that, but the one after it
    // (0.4) is not, so 0.2 stays for the geometry to shorten towards.
    const std::vector<ParticleTrailPoint> trail = bench.Trail(0);
    ASSERT_EQ(4u, trail.size());
    bench.Step(0.2f); // clock 1.0: 1.0 > 0.4 + 0.5 drops 0.2
    EXPECT_FLOAT_EQ(0.4f, bench.Trail(0)[0].time);
}

TEST(TrailModuleTests, LifetimeScalesWithTheParticle)
{
    TrailBench bench(1);
    bench.buffer->invStartLifetime[0] = 0.5f; // a life of 2 s
    bench.trail.lifetime.Reset(kModeScalar, 0.25f);
    EXPECT_FLOAT_EQ(0.5f, bench.trail.GetLifetime(*bench.buffer, 0));
    bench.trail.sizeAffectsLifetime = true;
    bench.buffer->EnableSize3D();
    bench.buffer->startSize.x[0] = 2.0f;
    bench.buffer->startSize.y[0] = 5.0f;
    bench.buffer->startSize.z[0] = 3.0f;
    EXPECT_FLOAT_EQ(2.5f, bench.trail.GetLifetime(*bench.buffer, 0)) << "the largest of the three sizes";
}

TEST(TrailModuleTests, FullRingsDoubleForEveryParticleInOrder)
{
    TrailBench bench(3);
    const int64_t P = bench.buffer->trails.GetPointsPerTrail();
    for (int64_t step = 0; step < P; ++step)
    {
        bench.Move(0, 1.0f);
        if (step % 2 == 0)
            bench.Move(1, 1.0f);
        bench.Step(0.01f);
    }
    ASSERT_EQ(P, bench.Points(0));
    bench.Move(0, 1.0f);
    bench.Step(0.01f);
    EXPECT_EQ(2 * P, bench.buffer->trails.GetPointsPerTrail());
    const std::vector<ParticleTrailPoint> first = bench.Trail(0);
    ASSERT_EQ(size_t(P + 1), first.size());
    for (size_t k = 0; k < first.size(); ++k)
        EXPECT_FLOAT_EQ(float(k + 1), first[k].x) << "oldest first, the newest after the old ones";
    const std::vector<ParticleTrailPoint> second = bench.Trail(1);
    for (size_t k = 1; k < second.size(); ++k)
        EXPECT_LT(second[k - 1].time, second[k].time) << "the other rings keep their order";
    EXPECT_EQ(1, bench.Points(2));
}

TEST(TrailModuleTests, SpaceChangeEmptiesEveryTrailOnce)
{
    TrailBench bench(2);
    bench.Step(0.1f);
    bench.Move(0, 1.0f);
    bench.Step(0.1f);
    ASSERT_EQ(2, bench.Points(0));
    // A stored form with world-space trails.
    TrailModule worldTrails(kMemParticles);
    worldTrails.enabled = true;
    worldTrails.worldSpace = true;
    Stored stored = Store(worldTrails);
    StreamReadValue(stored, bench.trail);
    bench.trail.minVertexDistance = 0.0f;
    ASSERT_TRUE(bench.trail.IsResetRequested());
    // Moved by the local-to-world matrix: points are now world points.
    bench.state.frame.simulationToWorld.SetTranslate(Vector3f(10.0f, 0.0f, 0.0f));
    bench.Step(0.1f);
    EXPECT_FALSE(bench.trail.IsResetRequested());
    ASSERT_EQ(1, bench.Points(0)) << "emptied, then the step's point";
    EXPECT_FLOAT_EQ(11.0f, bench.Trail(0)[0].x);
    bench.Move(0, 1.0f);
    bench.Step(0.1f);
    EXPECT_EQ(2, bench.Points(0)) << "once";
}

namespace
{
    // A system that emits only when told, each particle moving along +x at 1 unit a second for
    // its second of life, with per-particle trails of points at any distance.
    ParticleSystem& AddTrailSystem(ParticleTestScene& scene)
    {
        ParticleSystem& system = scene.Add();
        ParticleSystemModules& modules = system.GetModules();
        modules.emission.enabled = false;
        modules.shape.enabled = false;
        modules.initial.startLifetime.Reset(kModeScalar, 1.0f);
        modules.initial.startSpeed.Reset(kModeScalar, 1.0f);
        modules.trail.enabled = true;
        modules.trail.minVertexDistance = 0.0f;
        system.SimulateStep(0, 0.01f);
        return system;
    }
}

// The system records each new particle's first point before it moves, every step's point after
// it, and hands the geometry 2c + 4 vertices per trail of c points.
TEST(TrailModuleTests, SystemRecordsAtEmissionAndAfterEachStep)
{
    ParticleTestScene scene;
    ParticleSystem& system = AddTrailSystem(scene);
    ParticleBuffer& buffer = system.GetParticles();
    ASSERT_TRUE(buffer.GetStreams().hasTrailRings);
    const float clock = system.GetModules().trail.GetClock();
    system.Emit(1);
    ASSERT_EQ(1u, buffer.GetParticleCount());
    ASSERT_EQ(1, buffer.trails.m_Count[0]);
    const ParticleTrailPoint first = buffer.trails.GetPoints(0)[buffer.trails.m_Oldest[0]];
    EXPECT_EQ(buffer.position.x[0], first.x) << "where it was born";
    EXPECT_EQ(clock, first.time) << "at the current clock";

    // Steps below the longest particle step (0.03 s) are not split.
    system.SimulateStep(0, 0.02f);
    system.SimulateStep(0, 0.02f);
    EXPECT_EQ(3, buffer.trails.m_Count[0]);
    EXPECT_EQ(2 * 3 + 4, buffer.GetTrailVertexBudget());

    // Ribbons keep no points.
    system.GetModules().trail.mode = kTrailModeRibbon;
    system.SimulateStep(0, 0.1f);
    EXPECT_EQ(0, buffer.GetTrailVertexBudget());
}

TEST(TrailModuleTests, DeadParticlesStayForTheirTrails)
{
    ParticleTestScene scene;
    ParticleSystem& system = AddTrailSystem(scene);
    TrailModule& trail = system.GetModules().trail;
    trail.dieWithParticles = false;
    trail.lifetime.Reset(kModeScalar, 0.5f); // half a second of a 1 s life
    ParticleBuffer& buffer = system.GetParticles();
    system.Emit(1);
    for (int step = 0; step < 12; ++step)
        system.SimulateStep(0, 0.1f);
    ASSERT_EQ(1u, buffer.GetParticleCount()) << "past its life, kept while it has points";
    EXPECT_GT(buffer.agePercent[0], 100.0f);
    const float x = buffer.position.x[0];
    const int64_t points = buffer.trails.m_Count[0];
    ASSERT_GT(points, 0);
    system.SimulateStep(0, 0.1f);
    EXPECT_EQ(x, buffer.position.x[0]) << "it stays where it died";
    EXPECT_EQ(0.0f, buffer.velocity.x[0]);
    EXPECT_LT(buffer.trails.m_Count[0], points) << "no new points, old ones expire";
    for (int step = 0; step < 10 && buffer.GetParticleCount() != 0; ++step)
        system.SimulateStep(0, 0.1f);
    EXPECT_EQ(0u, buffer.GetParticleCount()) << "removed once its ring is empty";

    // With the default, a particle dies with its life.
    trail.dieWithParticles = true;
    system.Emit(1);
    for (int step = 0; step < 11; ++step)
        system.SimulateStep(0, 0.1f);
    EXPECT_EQ(0u, buffer.GetParticleCount());
}
