// Trail and ribbon vertices: per-particle strips from the recorded points, texture modes, width
// and colour along the trail, the shadow bias and the lit layout; ribbons by age and track, cut
// by parent and attached to the origin, within their reservation; the pass's trail job on the
// recording device and its draw as one strip.
#include "Modules/ParticleSystem/Geometry/ParticleTrailGeometryJob.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Geometry/ParticleGeometryTestSupport.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Renderer/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/Graphics/LineBuilder/LineBuilder.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace ParticleTrailGeometryTestsDetail
{
    // Fills the output before the job runs. A byte still holding it past the reservation was not
    // overwritten, and a reserved vertex the job skipped keeps it, so comparisons of vertex values
    // fail on skipped vertices too.
    constexpr uint8_t kGuard = 0xCD;

    // Particles at z = -5 before the fixture's camera (the identity view: camera space is the
    // simulation space), with trails on.
    struct TrailFixture : ParticleGeometryFixture
    {
        TrailFixture()
        {
            Trail().enabled = true;
            pass.orthographic = false;
        }
        TrailModule& Trail() { return system.GetModules().trail; }
        ParticleBuffer& Buffer() { return system.GetParticles(); }

        // Particle i's recorded points, oldest first, at times 0.1, 0.2, ...; the update's
        // vertex count for all of them.
        void SetPoints(size_t i, const std::vector<Vector3f>& oldestFirst)
        {
            // The rings must exist before they are resized or written. The loop below doubles the
            // points per trail until all points fit, so slot k can take point k directly with no
            // wrap around the ring. It ends only if EnableTrailRings leaves room for at least one
            // point.
            ParticleBuffer& buffer = Buffer();
            buffer.EnableTrailRings();
            ParticleTrails& trails = buffer.trails;
            while (int64_t(oldestFirst.size()) > trails.GetPointsPerTrail())
                trails.Resize(trails.GetParticleCapacity(), 2 * trails.GetPointsPerTrail());
            trails.Empty(int64_t(i));
            // Taken after the resizing above, since growing the trails may move their storage.
            ParticleTrailPoint* ring = trails.GetPoints(int64_t(i));
            for (size_t k = 0; k < oldestFirst.size(); ++k)
                ring[k] = ParticleTrailPoint{oldestFirst[k].x, oldestFirst[k].y, oldestFirst[k].z, 0.1f * float(k + 1)};
            trails.m_Count[i] = int64_t(oldestFirst.size());
            // Slot 0 holds the oldest point, so the newest is at count - 1. An empty list gives a
            // count of 0 and a newest index of -1.
            trails.m_Newest[i] = int64_t(oldestFirst.size()) - 1;
            int64_t vertices = 0;
            // A trail of c recorded points has c + 1 line points, because the particle itself is
            // the first. Two vertices for each and one more at either end make 2(c + 1) + 2 = 2c +
            // 4, and a trail without points takes none. The sum runs over all particles at each
            // call, so after SetPoints for trails of 1 and 2 points the budget is 6 + 8 = 14.
            for (size_t p = 0; p < buffer.GetParticleCount(); ++p)
                vertices += trails.m_Count[p] != 0 ? 2 * trails.m_Count[p] + 4 : 0;
            buffer.SetTrailVertexBudget(int(vertices));
        }

        // The job's vertices for the current settings, written into exactly the reserved range
        // with a guard after it.
        std::vector<uint8_t> Generate(bool shadowPass = false)
        {
            ParticleSystemGeometryJob main;
            // The particle record is bound first because FillGeometryConstants writes into its
            // constants, which the trail record's Bind then reads.
            ParticleSystemGeometryJob::Bind(main, &system);
            renderer.FillGeometryConstants(system, pass, main.constants, main.settings, shadowPass);
            ParticleTrailGeometryJob job;
            ParticleTrailGeometryJob::Bind(job, &system, &renderer, main.constants, shadowPass);
            const uint32_t count = ParticleTrailGeometryJob::GetVertexCount(job);
            const uint32_t stride = ParticleTrailGeometryJob::GetVertexStride(job);
            // The 256 extra bytes keep a short overrun inside the vector, where the loop below can
            // report the exact byte.
            std::vector<uint8_t> bytes(size_t(count) * stride + 256, kGuard);
            ParticleTrailGeometryJob::Generate(job, bytes.data(), count);
            for (size_t b = size_t(count) * stride; b < bytes.size(); ++b)
                EXPECT_EQ(kGuard, bytes[b]) << "written past the reservation at byte " << b;
            // Cutting the guard off leaves count * stride bytes, so callers can check the
            // reservation through the size alone.
            bytes.resize(size_t(count) * stride);
            return bytes;
        }
        std::vector<LineVertex> Vertices(bool shadowPass = false)
        {
            // Reads the bytes as the plain 24-byte layout. With generateLightingData on, the
            // stride is 52 and the division would give vertices that do not exist, so lit tests
            // take the bytes from Generate instead.
            const std::vector<uint8_t> bytes = Generate(shadowPass);
            std::vector<LineVertex> vertices(bytes.size() / sizeof(LineVertex));
            std::memcpy(vertices.data(), bytes.data(), vertices.size() * sizeof(LineVertex));
            return vertices;
        }
    };

    std::unique_ptr<TrailFixture> OneTrail(const std::vector<Vector3f>& oldestFirst, Vector3f particle = Vector3f(0.0f, 0.0f, -5.0f))
    {
        auto fixture = std::make_unique<TrailFixture>();
        // The particle is white, so with inherited colour the vertices show the trail's own
        // colours unchanged.
        fixture->SetParticles({TestParticle{.position = particle, .color = 0xFFFFFFFFu}});
        fixture->SetPoints(0, oldestFirst);
        return fixture;
    }

    // Ribbon particles along x at z = -5, particle i at x = i, oldest first.
    std::unique_ptr<TrailFixture> Ribbon(size_t n, int32_t tracks)
    {
        auto fixture = std::make_unique<TrailFixture>();
        std::vector<TestParticle> particles(n);
        // Ages fall from 90 by one per particle, which makes particle 0 the oldest and buffer
        // order equal to age order. Tests that need another order overwrite agePercent afterwards.
        // Since x = i, a vertex's x tells which particle it came from.
        for (size_t i = 0; i < n; ++i)
            particles[i] = TestParticle{.position = Vector3f(float(i), 0.0f, -5.0f), .age = 90.0f - float(i), .seed = uint32_t(i + 1), .color = 0xFFFFFFFFu};
        fixture->SetParticles(particles);
        fixture->Trail().mode = kTrailModeRibbon;
        fixture->Trail().ribbonCount = tracks;
        return fixture;
    }

    std::vector<float> Xs(const std::vector<LineVertex>& vertices)
    {
        std::vector<float> xs;
        for (const LineVertex& v : vertices)
            xs.push_back(v.position.x);
        return xs;
    }
}
using namespace ParticleTrailGeometryTestsDetail;

TEST(ParticleTrailGeometryTests, OnePointMakesATwoPointStrip)
{
    auto f = OneTrail({Vector3f(2.0f, 0.0f, -5.0f)});
    const std::vector<LineVertex> v = f->Vertices();
    // One recorded point gives c = 1 and 2 * 1 + 4 = 6 vertices: three at the particle and three
    // at the point.
    ASSERT_EQ(6u, v.size()) << "2c + 4";
    // From the particle to its point, one unit wide, the v = 1 edge on the +normal side.
    const float xs[6] = {0, 0, 0, 2, 2, 2};
    for (size_t k = 0; k < 6; ++k)
        EXPECT_FLOAT_EQ(xs[k], v[k].position.x) << k;
    EXPECT_EQ(v[0].position.y, v[1].position.y) << "the first vertex doubled";
    EXPECT_EQ(v[4].position.y, v[5].position.y) << "the last vertex doubled";
    // Vertices 1 and 2 are the opposite edges at the particle, so their distance is the trail's
    // width. The absolute value leaves open which edge lies higher; the v checks below tell the
    // edges apart.
    EXPECT_FLOAT_EQ(1.0f, std::fabs(v[1].position.y - v[2].position.y));
    EXPECT_EQ(1.0f, v[0].v);
    EXPECT_EQ(0.0f, v[2].v);
}

TEST(ParticleTrailGeometryTests, TextureModes)
{
    // Four points behind the particle: a straight trail 3 long in four segments.
    const std::vector<Vector3f> points = {Vector3f(3.0f, 0, -5), Vector3f(2.25f, 0, -5), Vector3f(1.5f, 0, -5), Vector3f(0.75f, 0, -5)};
    struct Case
    {
        int32_t mode;
        float u[5];
    };
    // The points lie 0.75 apart. Stretch divides the distance by the length, 0.75 / 3 = 0.25,
    // while Tile keeps the distance itself. StretchPerSegment divides the segment index by the
    // four segments, which equals Stretch here because the segments are equally long, and
    // TilePerSegment is the index.
    const Case cases[] = {
        {kTrailTextureStretch, {0, 0.25f, 0.5f, 0.75f, 1}},
        {kTrailTextureTile, {0, 0.75f, 1.5f, 2.25f, 3}},
        {kTrailTextureStretchPerSegment, {0, 0.25f, 0.5f, 0.75f, 1}},
        {kTrailTextureTilePerSegment, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases)
    {
        // A new fixture for each mode, so that no setting carries over from the case before.
        auto f = OneTrail(points);
        f->Trail().textureMode = c.mode;
        const std::vector<LineVertex> v = f->Vertices();
        ASSERT_EQ(12u, v.size());
        // Three vertices at each end, two at each inner point.
        const int point[12] = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4};
        for (size_t k = 0; k < 12; ++k)
            EXPECT_NEAR(c.u[point[k]], v[k].u, 1e-5f) << "mode " << c.mode << " vertex " << k;
    }
}

TEST(ParticleTrailGeometryTests, WidthAndColourRunFromTheParticleToTheTail)
{
    // The line runs from the particle at x = 0 over 2 to the oldest point at 4. That gives
    // vertices 0 to 2 at the particle, 3 and 4 in the middle and 5 to 7 at the tail.
    auto f = OneTrail({Vector3f(4.0f, 0, -5), Vector3f(2.0f, 0, -5)});
    TrailModule& trail = f->Trail();
    trail.widthOverTrail.Reset(kModeCurve, 2.0f); // 0 at the particle, 2 at the tail
    trail.colorOverTrail.Reset(kGradientModeGradient);
    GradientColorKey keys[2] = {{ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(0, 0, 1, 1), 1.0f}};
    trail.colorOverTrail.EditMaxGradient().SetColorKeys(keys, 2);
    const std::vector<LineVertex> v = f->Vertices();
    ASSERT_EQ(8u, v.size());
    EXPECT_NEAR(0.0f, v[0].position.y - v[2].position.y, 1e-5f) << "no width at the particle";
    // Vertex 7 repeats vertex 6, the other edge of the tail, so 5 and 7 span its full width.
    EXPECT_NEAR(2.0f, std::fabs(v[5].position.y - v[7].position.y), 1e-4f) << "the full width at the tail";
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), v[0].color) << "red, times a white particle";
    EXPECT_EQ(ColorRGBA32(0, 0, 255, 255), v[7].color);

    // Without the particle's colour: colour over lifetime times colour over trail on white.
    auto plain = OneTrail({Vector3f(2.0f, 0, -5)});
    plain->Buffer().color[0] = 0xFF0000FFu; // red particle
    plain->Trail().inheritParticleColor = false;
    plain->Trail().colorOverLifetime.maxColor = ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f);
    plain->Trail().colorOverTrail.maxColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 0.5f);
    const std::vector<LineVertex> p = plain->Vertices();
    // Lifetime colour (0, 1, 0, 1) times trail colour (1, 1, 1, 0.5) is (0, 1, 0, 0.5), and 0.5 *
    // 255 = 127.5 is stored as 128. If the red particle still took part, its zero green would turn
    // the result black.
    EXPECT_EQ(ColorRGBA32(0, 255, 0, 128), p[0].color);
}

TEST(ParticleTrailGeometryTests, ShadowBiasMovesPointsOnlyInShadowPasses)
{
    auto f = OneTrail({Vector3f(2.0f, 0, -5)});
    f->Trail().shadowBias = 0.0f;
    // The baseline has no bias at all, so byte equality with the next run shows that a bias of 3
    // leaves an ordinary pass untouched, not merely close.
    const std::vector<uint8_t> none = f->Generate();
    f->Trail().shadowBias = 3.0f;
    EXPECT_EQ(none, f->Generate()) << "a pass that casts no shadows ignores the bias";
    const std::vector<LineVertex> shadow = f->Vertices(true);
    // The width is 1, so the point moves by 3 * 1 towards the camera, from z = -5 to -2.
    EXPECT_NEAR(-5.0f + 3.0f * 1.0f, shadow[0].position.z, 1e-5f) << "bias x width along the camera's z";
}

TEST(ParticleTrailGeometryTests, LightingDataChangesOnlyTheLayout)
{
    auto f = OneTrail({Vector3f(3.0f, 1.0f, -5), Vector3f(1.5f, 0.5f, -5)});
    // Taken from the same fixture before the flag is switched, so a difference found below comes
    // from the flag alone.
    const std::vector<LineVertex> plain = f->Vertices();
    f->Trail().generateLightingData = true;
    const std::vector<uint8_t> bytes = f->Generate();
    // Two recorded points make 8 vertices, 8 * 52 = 416 bytes in the lit layout against 8 * 24 =
    // 192 in the plain one.
    ASSERT_EQ(plain.size() * 52, bytes.size());
    for (size_t k = 0; k < plain.size(); ++k)
    {
        LineVertexLit lit;
        std::memcpy(&lit, bytes.data() + 52 * k, 52);
        EXPECT_EQ(0, std::memcmp(&plain[k].position, &lit.position, 12)) << k;
        EXPECT_EQ(plain[k].color, lit.color);
        EXPECT_EQ(plain[k].u, lit.u);
        EXPECT_EQ(plain[k].v, lit.v);
        EXPECT_EQ(Vector3f(0, 0, 1), lit.normal) << "the camera's z axis";
        EXPECT_EQ(1.0f, lit.tangent.w);
        // The trail lies in the plane z = -5, so its direction has no z part.
        EXPECT_NEAR(0.0f, lit.tangent.z, 1e-6f);
    }
}

TEST(ParticleTrailGeometryTests, TrailsOfOneSystemAreJoinedByDoubledEnds)
{
    auto f = std::make_unique<TrailFixture>();
    f->SetParticles({TestParticle{.position = Vector3f(0, 0, -5)}, TestParticle{.position = Vector3f(0, 3, -5), .seed = 2}});
    f->SetPoints(0, {Vector3f(2, 0, -5)});
    // The second call counts both trails again and leaves the budget at 6 + 8 = 14. With only the
    // first trail's 6 the second would have no room.
    f->SetPoints(1, {Vector3f(2, 3, -5), Vector3f(1, 3, -5)});
    const std::vector<LineVertex> v = f->Vertices();
    ASSERT_EQ(6u + 8u, v.size());
    // Vertices 4 and 5 are equal, as are 6 and 7, so each triangle of the strip that spans both
    // trails repeats a vertex and has no area. Each trail also takes an even number of vertices,
    // so the next one starts at an even index and keeps the same winding.
    EXPECT_EQ(0, std::memcmp(&v[4], &v[5], sizeof(LineVertex))) << "the first trail's last vertex doubled";
    EXPECT_EQ(0, std::memcmp(&v[6], &v[7], sizeof(LineVertex))) << "the second trail's first vertex doubled";
    // The vertex lies on an edge, half the unit width from the particle at y = 3, so 2.5 and 3.5
    // both pass.
    EXPECT_NEAR(3.0f, v[6].position.y, 0.5001f) << "the second trail starts at its particle";
}

TEST(ParticleTrailGeometryTests, RibbonsJoinTracksOfParticlesOldestFirst)
{
    auto f = Ribbon(10, 3);
    const std::vector<LineVertex> v = f->Vertices();
    // 2 * 10 + 2 * min(10, 3) = 26. In age order, particle i goes to track i mod 3: 0, 3, 6, 9,
    // then 1, 4, 7, then 2, 5, 8. The tracks take 10, 8 and 8 vertices.
    ASSERT_EQ(26u, v.size()) << "2n + 2 min(n, R)";
    const std::vector<float> expected = {0, 0, 0, 3, 3, 6, 6, 9, 9, 9, 1, 1, 1, 4, 4, 7, 7, 7, 2, 2, 2, 5, 5, 8, 8, 8};
    for (size_t k = 0; k < v.size(); ++k)
        EXPECT_NEAR(expected[k], v[k].position.x, 1e-4f) << k;

    // Attached: each track gains the origin.
    f->Trail().attachRibbonsToTransform = true;
    const std::vector<LineVertex> attached = f->Vertices();
    // One more point in each of the three tracks adds 3 * 2 vertices to the 26. Track 0 now has
    // five points and takes vertices 0 to 11.
    ASSERT_EQ(32u, attached.size());
    // Track 0's last point (vertices 9 to 11, the last doubled) is the origin.
    EXPECT_NEAR(0.0f, 0.5f * (attached[9].position.x + attached[10].position.x), 1e-4f) << "track 0 ends at the origin";
    // The mean of both edges is the centre line. The origin is at z = 0 and the particles at -5,
    // so z tells them apart even where x would agree.
    EXPECT_NEAR(0.0f, 0.5f * (attached[9].position.z + attached[10].position.z), 1e-4f);

    // Per-segment u along a ribbon of four, oldest to youngest.
    auto four = Ribbon(4, 1);
    four->Trail().textureMode = kTrailTextureTilePerSegment;
    const std::vector<LineVertex> u = four->Vertices();
    ASSERT_EQ(10u, u.size());
    const float us[10] = {0, 0, 0, 1, 1, 2, 2, 3, 3, 3};
    for (size_t k = 0; k < 10; ++k)
        EXPECT_FLOAT_EQ(us[k], u[k].u) << k;

    // The oldest particle is found by age, not by its place in the buffer.
    auto shuffled = Ribbon(3, 1);
    // The ages become 10, 89 and 95 for particles 0, 1 and 2, which reverses the age order while
    // the buffer order stays.
    shuffled->Buffer().agePercent[0] = 10.0f;
    shuffled->Buffer().agePercent[2] = 95.0f;
    const std::vector<float> order = Xs(shuffled->Vertices());
    EXPECT_EQ((std::vector<float>{2, 2, 2, 1, 1, 0, 0, 0}), order);
}

TEST(ParticleTrailGeometryTests, ShortRibbonsBecomeFillers)
{
    auto f = Ribbon(2, 5);
    const std::vector<LineVertex> v = f->Vertices();
    // Five tracks are asked for but only min(2, 5) = 2 are used, so 2 * 2 + 2 * 2 = 8. A track of
    // one particle has no line to draw and fills its 4 vertices with zero-area ones, which keeps
    // the count as reserved.
    ASSERT_EQ(8u, v.size()) << "two tracks of one particle";
    for (const LineVertex& vertex : v)
    {
        EXPECT_EQ(Vector3f(0, 0, 0), vertex.position) << "the camera's position";
        EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), vertex.color);
        EXPECT_EQ(0.0f, vertex.u);
        EXPECT_EQ(0.0f, vertex.v);
    }
    // One particle attached to the origin: a ribbon with its values at both ends.
    auto one = Ribbon(1, 1);
    one->Buffer().position.x[0] = 3.0f;
    one->Buffer().color[0] = 0xFF00FF00u;
    one->Trail().attachRibbonsToTransform = true;
    const std::vector<LineVertex> a = one->Vertices();
    // One particle plus the origin makes two points: 2 * 1 + 2 * 1 + 2 * 1 = 6 vertices. The
    // origin has no particle of its own, so the colour checks below expect the particle's green
    // there too.
    ASSERT_EQ(6u, a.size());
    EXPECT_NEAR(3.0f, 0.5f * (a[0].position.x + a[2].position.x), 1e-4f) << "from the particle";
    EXPECT_NEAR(0.0f, 0.5f * (a[3].position.x + a[4].position.x), 1e-4f) << "to the origin";
    EXPECT_EQ(a[0].color, a[5].color);
    EXPECT_EQ(ColorRGBA32(0, 255, 0, 255), a[5].color);
}

TEST(ParticleTrailGeometryTests, SplitRibbonsKeepParentsApartWithinTheReservation)
{
    // Two parents alternating in age: 7 for even particles, 9 for odd ones.
    auto f = Ribbon(6, 1);
    // The key array has to be enabled before it is indexed.
    f->Buffer().EnableRibbonSplitKey();
    for (size_t i = 0; i < 6; ++i)
        f->Buffer().ribbonSplitKey[i] = i % 2 == 0 ? 7u : 9u;
    f->Trail().splitSubEmitterRibbons = true;
    const std::vector<LineVertex> v = f->Vertices();
    // Without splitting, six particles in one track take 2 * 6 + 2 = 14 vertices. Each parent's
    // three particles now form a ribbon of 8, so 16 of the 28 are used and the other 12 stay zero.
    ASSERT_EQ(2u * (12u + 2u), v.size()) << "the reservation doubled";
    const std::vector<float> xs = Xs(v);
    EXPECT_EQ((std::vector<float>{1, 1, 1, 3, 3, 5, 5, 5, 0, 0, 0, 2, 2, 4, 4, 4}), std::vector<float>(xs.begin(), xs.begin() + 16))
        << "the higher group first, each oldest first";
    const LineVertex zero{};
    for (size_t k = 16; k < v.size(); ++k)
        EXPECT_EQ(0, std::memcmp(&zero, &v[k], sizeof(LineVertex))) << "the rest zero";

    // Every particle its own parent, ribbons attached: more than the doubled reservation holds.
    auto many = Ribbon(20, 1);
    many->Buffer().EnableRibbonSplitKey();
    for (size_t i = 0; i < 20; ++i)
        many->Buffer().ribbonSplitKey[i] = uint32_t(i);
    many->Trail().splitSubEmitterRibbons = true;
    many->Trail().attachRibbonsToTransform = true;
    const std::vector<LineVertex> full = many->Vertices(); // the guard is checked inside
    // Each of the 20 ribbons has two points and needs 6 vertices, 120 in all, but only 2 * (2 * 20
    // + 2 + 2) = 88 are reserved. After 14 ribbons the cursor is at 84, and a fifteenth would end
    // at 90, so it is left out whole.
    ASSERT_EQ(2u * (40u + 4u), full.size());
    // 14 ribbons of 6 fit in 88; the last 4 repeat the last vertex written.
    for (size_t k = 84; k < 88; ++k)
        EXPECT_EQ(0, std::memcmp(&full[83], &full[k], sizeof(LineVertex))) << k;
}

namespace ParticleTrailGeometryTestsDetail
{
    // Gives each test its own recording device, set as the current one, and puts the dynamic
    // buffers back to a known state before and after.
    class ParticleTrailJobTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InstallDynamicVBO();
            ResetDynamicBufferModeForTests();
            SetGfxDevice(&m_Device);
        }
        void TearDown() override
        {
            GetGeometryJobTasks().TakeJobCount();
            // The buffers are released through the device while it is still the current one. The
            // member itself is destroyed only after TearDown.
            ReleaseAllDynamicBuffers(m_Device);
            ResetDynamicBufferModeForTests();
            SetGfxDevice(nullptr);
        }
        RecordingGfxDevice m_Device;
    };
}

TEST_F(ParticleTrailJobTests, ThePassSchedulesOneTrailJobPerSystem)
{
    TestWatchdog watchdog("particle trail jobs");
    auto a = OneTrail({Vector3f(2, 0, -5)});
    auto b = Ribbon(10, 3);
    b->renderer.SetRenderMode(kParticleRenderNone); // trails alone
    // Generated directly on this thread before anything is scheduled, as the reference the job's
    // output must match byte for byte.
    const std::vector<uint8_t> expected[2] = {a->Generate(), b->Generate()};
    ParticleSystemRenderer* renderers[2] = {&a->renderer, &b->renderer};
    ParticleSystemGeometryJob::ScheduleAll(renderers, 2, a->pass);
    ParticleRendererDrawData& first = a->renderer.GetWritableDrawData();
    ParticleRendererDrawData& second = b->renderer.GetWritableDrawData();
    ASSERT_GE(first.trailGeometryJob, 0);
    EXPECT_EQ(first.trailGeometryJob, second.trailGeometryJob) << "one slot for the pass";
    EXPECT_EQ(first.geometryJob, first.trailGeometryJob) << "with the particles'";
    EXPECT_EQ(6u, first.trailVertexCount);
    EXPECT_EQ(26u, second.trailVertexCount);
    // One particle still reserves a full group of four quads: 16 vertices of 36 bytes put the
    // trails at byte 576. The first trail takes 6 * 24 = 144 bytes, so the second system's begins
    // at 720.
    EXPECT_EQ(16u * 36u, first.trailVertexOffset) << "after the first renderer's four quads";
    EXPECT_EQ(16u * 36u + 6u * 24u, second.trailVertexOffset);
    EXPECT_EQ(-1, second.geometryJob) << "no billboards in render mode None";
    int job = first.trailGeometryJob;
    // The job writes the vertices and gives back the buffer references, so it must be ended before
    // the bytes or the counts below are read.
    m_Device.EndGeometryJob(job);
    // A record's offset counts from the start of the pass's chunk, so the chunk's own place in the
    // buffer is added first.
    const uint8_t* base = m_Device.GetBufferData(first.trailVertices.buffer) + GetDynamicBufferChunkOffset(first.trailVertices);
    EXPECT_EQ(expected[0], std::vector<uint8_t>(base + first.trailVertexOffset, base + first.trailVertexOffset + expected[0].size()));
    EXPECT_EQ(expected[1], std::vector<uint8_t>(base + second.trailVertexOffset, base + second.trailVertexOffset + expected[1].size()));
    EXPECT_EQ(1, a->Buffer().GetReferenceCount()) << "the jobs gave their references back";
    EXPECT_EQ(1, b->Buffer().GetReferenceCount());
}

TEST_F(ParticleTrailJobTests, AJobOutlivesItsSystem)
{
    auto f = OneTrail({Vector3f(2, 0, -5)});
    ParticleSystemGeometryJob main;
    ParticleSystemGeometryJob::Bind(main, &f->system);
    // Constants and record are filled while the system still exists; after its destruction the job
    // has only what it copied and the buffer it holds.
    f->renderer.FillGeometryConstants(f->system, f->pass, main.constants, main.settings, false);
    ParticleTrailGeometryJob job;
    ParticleTrailGeometryJob::Bind(job, &f->system, &f->renderer, main.constants, false);
    // Stands for the reference a scheduled job holds. The count of 1 after the destruction is this
    // one alone, so the system has given back its own.
    job.buffer->AddReference();
    GameObjectUtility::DestroyObjectFully(&f->system);
    ASSERT_EQ(1, job.buffer->GetReferenceCount());
    std::vector<uint8_t> vertices(6 * 24);
    // The one recorded point needs 6 vertices, exactly the 6 * 24 bytes provided. Generate reads
    // the particles and modules through the buffer, which the reference above keeps alive.
    ParticleTrailGeometryJob::Generate(job, vertices.data(), 6);
    ParticleTrailGeometryJob::Release(job);
    EXPECT_EQ(nullptr, job.buffer);
}
