// Billboard geometry read back from a job's vertices: camera-facing quads with pivots, deaths,
// size limits, stretching and flips; the planes of the alignments and the flat modes;
// texture-sheet tiles and sprites; the custom stream layouts against the built-in one, their per-particle
// records and per-corner values.
#include "Modules/ParticleSystem/Geometry/ParticleBillboards.h"
#include "Modules/ParticleSystem/Geometry/ParticleGeometryTestSupport.h"
#include "Modules/ParticleSystem/Geometry/ParticleVertexStreamWriter.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"
#include "Modules/ParticleSystem/Renderer/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace ParticleBillboardTestsDetail
{
    // The positions of one particle's quad: particle p owns vertices 4p to 4p + 3. For an
    // unrotated quad facing the camera they run upper left, upper right, lower right, lower left.
    std::vector<Vector3f> Corners(const std::vector<ParticleTestVertex>& vertices, size_t particle)
    {
        std::vector<Vector3f> corners;
        for (size_t k = 0; k < 4; ++k)
            corners.push_back(vertices[4 * particle + k].position);
        return corners;
    }

    void ExpectNear(const std::vector<Vector3f>& expected, const std::vector<Vector3f>& actual)
    {
        // The sizes are checked before both lists are indexed. A failed ASSERT leaves this helper
        // only; the calling test goes on.
        ASSERT_EQ(expected.size(), actual.size());
        for (size_t k = 0; k < expected.size(); ++k)
        {
            EXPECT_NEAR(expected[k].x, actual[k].x, 1e-5f) << "corner " << k;
            EXPECT_NEAR(expected[k].y, actual[k].y, 1e-5f) << "corner " << k;
            EXPECT_NEAR(expected[k].z, actual[k].z, 1e-5f) << "corner " << k;
        }
    }

    float Length(const Vector3f& v) { return std::sqrt(Dot(v, v)); }

    // Reads a float at a byte offset of a raw vertex stream; memcpy avoids reading a float through
    // a byte pointer, which the aliasing rules do not allow.
    float FloatAt(const std::vector<uint8_t>& bytes, size_t offset)
    {
        float value;
        std::memcpy(&value, bytes.data() + offset, 4);
        return value;
    }
}
using namespace ParticleBillboardTestsDetail;

// Each case draws one particle and checks its four corners. A pivot is counted in particle sizes:
// (1, 0, 0) moves a quad of size 1 from x = -0.5..0.5 to 0.5..1.5.
TEST(ParticleBillboardTests, ViewAlignedQuads)
{
    const struct Case
    {
        const char* what;
        Vector3f pivot;
        float age;
        float maxSize;  // relative to an orthographic view of height 1
        std::vector<Vector3f> corners;
    } cases[] = {
        {"size 1 at the origin", Vector3f(0, 0, 0), 10, 1000, {Vector3f(-0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 0), Vector3f(0.5f, -0.5f, 0), Vector3f(-0.5f, -0.5f, 0)}},
        {"pivot (1, 0, 0): one size along the right axis", Vector3f(1, 0, 0), 10, 1000,
         {Vector3f(0.5f, 0.5f, 0), Vector3f(1.5f, 0.5f, 0), Vector3f(1.5f, -0.5f, 0), Vector3f(0.5f, -0.5f, 0)}},
        {"dead: four vertices at the centre", Vector3f(0, 0, 0), 100, 1000, {Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0)}},
        {"orthographic max size 0.2: half size 0.1", Vector3f(0, 0, 0), 10, 0.2f,
         {Vector3f(-0.1f, 0.1f, 0), Vector3f(0.1f, 0.1f, 0), Vector3f(0.1f, -0.1f, 0), Vector3f(-0.1f, -0.1f, 0)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ParticleGeometryFixture fixture;
        fixture.pass.sizeScale = 1.0f;
        // The limit is a share of the view's height, which is 1 here: 1000 leaves the size of 1
        // alone, and 0.2 cuts it to 0.2, so the corners lie 0.1 from the centre on each axis.
        fixture.renderer.GetWritableSettings().maxParticleSize = c.maxSize;
        fixture.renderer.GetWritableSettings().pivot = c.pivot;
        fixture.SetParticles({TestParticle{.age = c.age}});
        const std::vector<ParticleTestVertex> vertices = fixture.GenerateVertices();
        // Room is made for whole groups of four particles, so a single one still yields 4 x 4
        // vertices.
        ASSERT_EQ(16u, vertices.size()) << "four particles' room";
        ExpectNear(c.corners, Corners(vertices, 0));
        // Checked for the dead particle too: its quad has no area, but its vertices still carry
        // colour and texture coordinates.
        EXPECT_EQ(0xFF336699u, vertices[0].color);
        // Corner 0 is the upper left one and v runs upwards, hence (0, 1).
        EXPECT_EQ(0.0f, vertices[0].uv[0]);
        EXPECT_EQ(1.0f, vertices[0].uv[1]);
    }
}

// The length is speed times velocityScale plus size times lengthScale, 2 x 0.5 + 1 x 2 = 3, and
// the width stays the size, 1. Without a velocity there is no direction to stretch along and the
// quad collapses.
TEST(ParticleBillboardTests, StretchedQuadsFollowTheVelocity)
{
    const struct Case
    {
        const char* what;
        Vector3f velocity;
        float length, width;
    } cases[] = {
        {"speed 2 across the view: 2 x 0.5 + 1 x 2 long", Vector3f(2, 0, 0), 3.0f, 1.0f},
        {"no velocity: collapsed to its head", Vector3f(0, 0, 0), 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ParticleGeometryFixture fixture;
        fixture.renderer.SetRenderMode(kParticleRenderStretchedBillboard);
        fixture.renderer.GetWritableSettings().velocityScale = 0.5f;
        fixture.renderer.GetWritableSettings().lengthScale = 2.0f;
        fixture.SetParticles({TestParticle{.position = Vector3f(0, 0, -5), .velocity = c.velocity}});
        const std::vector<Vector3f> corners = Corners(fixture.GenerateVertices(), 0);
        // Corners 0 and 1 are joined by an edge along the stretch, corners 0 and 3 by the edge
        // across it.
        EXPECT_NEAR(c.length, Length(corners[1] - corners[0]), 1e-5f);
        EXPECT_NEAR(c.width, Length(corners[3] - corners[0]), 1e-5f);
        // Corners 0 and 3 form the head. Their x values cancel out when the middle of that edge is
        // at the particle's x, which is 0.
        EXPECT_NEAR(0.0f, corners[0].x + corners[3].x, 1e-5f) << "the head at the particle";
    }
}

TEST(ParticleBillboardTests, FlipsSheetsAndRoll)
{
    // A flip chance of 1 on x mirrors every particle: corners take the UVs 1, 0, 3, 2.
    ParticleGeometryFixture fixture;
    fixture.renderer.GetWritableSettings().flip = Vector3f(1, 0, 0);
    // Two different seeds: with a chance of 1 the flip must happen whatever the seed draws.
    fixture.SetParticles({TestParticle{.seed = 5}, TestParticle{.seed = 77}});
    const std::vector<ParticleTestVertex> vertices = fixture.GenerateVertices();
    // Unflipped, u reads 0, 1, 1, 0 round the corners; taking the values of corners 1, 0, 3, 2
    // turns that into 1, 0, 0, 1.
    const float expectedU[4] = {1, 0, 0, 1};
    for (size_t p = 0; p < 2; ++p)
        for (size_t k = 0; k < 4; ++k)
            EXPECT_EQ(expectedU[k], vertices[4 * p + k].uv[0]) << p << ", " << k;
    uint8_t permutation[4];
    // A flip on x swaps corners 0 with 1 and 2 with 3, a flip on y swaps 0 with 3 and 1 with 2.
    // Both together exchange opposite corners, which gives 2, 3, 0, 1.
    ApplyRandomFlip(Vector3f(1, 1, 0), 5, permutation);
    EXPECT_EQ((std::vector<uint8_t>{2, 3, 0, 1}), std::vector<uint8_t>(permutation, permutation + 4));
    // With a chance of 0 on every axis the corners keep their own coordinates.
    ApplyRandomFlip(Vector3f(0, 0, 0), 5, permutation);
    EXPECT_EQ((std::vector<uint8_t>{0, 1, 2, 3}), std::vector<uint8_t>(permutation, permutation + 4));

    // A 4 x 2 sheet at 5.5: cell 5, row 1.
    Vector2f uv[4];
    // The fraction is dropped, leaving cell 5: column 5 mod 4 = 1 and row 5 / 4 = 1. Rows count
    // from the top while v runs upwards, so u covers 0.25 to 0.5 and v goes from 0.5 down to 0.
    ComputeSheetUVs(5.5f, 4, 2, uv);
    EXPECT_EQ(Vector2f(0.25f, 0.5f), uv[0]);
    EXPECT_EQ(Vector2f(0.5f, 0.5f), uv[1]);
    EXPECT_EQ(Vector2f(0.5f, 0.0f), uv[2]);
    EXPECT_EQ(Vector2f(0.25f, 0.0f), uv[3]);

    // The camera's roll: none for an upright camera, a quarter turn about the view axis.
    EXPECT_NEAR(0.0f, ComputeCameraRoll(Quaternionf::identity), 1e-5f);
    // The sine and cosine of 45 degrees, half the angle of a quarter turn, as a quaternion stores
    // it. The test takes the magnitude of the roll, so either sign passes.
    const float half = 0.70710677f;
    EXPECT_NEAR(1.5707964f, std::fabs(ComputeCameraRoll(Quaternionf(0, 0, half, half))), 1e-4f);
}

TEST(ParticleBillboardTests, CustomStreams)
{
    // The built-in list as a custom one writes the built-in bytes.
    ParticleGeometryFixture builtIn;
    const std::vector<TestParticle> particles = {TestParticle{.position = Vector3f(1, 2, 3), .rotation = 0.5f, .seed = 9},
                                                 TestParticle{.size = 2.0f, .seed = 10}};
    builtIn.SetParticles(particles);
    const std::vector<uint8_t> expected = builtIn.Generate();
    ParticleGeometryFixture custom;
    custom.SetParticles(particles);
    // Stream numbers in the order they are laid out in the vertex; 0 is the position in all the
    // lists of this test.
    const uint8_t list[] = {0, 1, 3, 4};
    custom.renderer.GetWritableSettings().useCustomVertexStreams = true;
    custom.renderer.SetVertexStreams(list, 4);
    // Compares the whole buffers, so layout, stride and values must all agree with the built-in
    // path.
    EXPECT_EQ(expected, custom.Generate());

    // The stride is 12 bytes of position plus 4 for each further float: two random values give 20,
    // a three-part size 24. A stream listed twice is written twice with the same value, and a
    // particle without 3-D sizes repeats its one size on the three axes.
    const struct Case
    {
        const char* what;
        std::vector<uint8_t> list;
        std::vector<Vector3f> sizes3D;
        uint16_t stride;
        // Per vertex of particle 0 and 1: the floats after the position.
        std::vector<std::vector<float>> values;
    } cases[] = {
        {"two fixed random values", {0, 23, 23}, {}, 20,
         {{ParticleRandom01(9, 0x3FB09A55).value, ParticleRandom01(9, 0x3FB09A55).value},
          {ParticleRandom01(10, 0x3FB09A55).value, ParticleRandom01(10, 0x3FB09A55).value}}},
        {"3-D sizes", {0, 14}, {Vector3f(1, 2, 3), Vector3f(2, 2, 2)}, 24, {{1, 2, 3}, {2, 2, 2}}},
        {"uniform sizes", {0, 14}, {}, 24, {{1, 1, 1}, {2, 2, 2}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ParticleGeometryFixture fixture;
        fixture.SetParticles(particles, c.sizes3D);
        fixture.renderer.GetWritableSettings().useCustomVertexStreams = true;
        fixture.renderer.SetVertexStreams(c.list.data(), c.list.size());
        const std::vector<uint8_t> bytes = fixture.Generate();
        // Checked before the loop, because the byte offsets below are worked out from the expected
        // stride.
        ASSERT_EQ(c.stride, fixture.renderer.GetSettings().layout.stride);
        // These are per-particle values, so all four corners must repeat them. With a stride of
        // 24, value 1 at corner 2 of particle 1 lies at 6 x 24 + 12 + 4 = 160.
        for (size_t p = 0; p < 2; ++p)
            for (size_t k = 0; k < 4; ++k)
                for (size_t v = 0; v < c.values[p].size(); ++v)
                    EXPECT_EQ(c.values[p][v], FloatAt(bytes, (4 * p + k) * c.stride + 12 + 4 * v)) << p << ", " << k << ", " << v;
    }

    // The corner index reads 0 to 3 on every quad; the centre repeats on every corner.
    ParticleGeometryFixture corners;
    corners.SetParticles(particles);
    // Position, corner index, centre: 12 + 4 + 12 = 28 bytes. The index is at byte 12 and the
    // centre at 16, so the centre's z is at byte 24.
    const uint8_t cornerList[] = {0, 11, 10};
    corners.renderer.GetWritableSettings().useCustomVertexStreams = true;
    corners.renderer.SetVertexStreams(cornerList, 3);
    const std::vector<uint8_t> bytes = corners.Generate();
    for (size_t p = 0; p < 2; ++p)
        for (size_t k = 0; k < 4; ++k)
        {
            // The index is stored as a float and starts again at 0 with each particle.
            EXPECT_EQ(float(k), FloatAt(bytes, (4 * p + k) * 28 + 12));
            EXPECT_EQ(particles[p].position.z, FloatAt(bytes, (4 * p + k) * 28 + 24));
        }
}

// Calls the record writer directly with hand-made scratch data instead of generating geometry, so
// the sheet position is known exactly.
TEST(ParticleBillboardTests, FrameStreamsFromTheSheetPosition)
{
    ParticleGeometryFixture fixture;
    fixture.SetParticles({TestParticle{}});
    const ParticleBuffer& buffer = fixture.system.GetParticles();
    const uint8_t list[] = {0, 8, 9, 21, 46};
    ParticleGeometryConstants constants;
    constants.totalFrames = 8.0f;
    // The sheet position is held as a share of the whole sheet: 5.5 / 8 = 0.6875, and times
    // totalFrames it is 5.5 again. The whole number is the frame with its fraction, the blend the
    // fraction alone, 0.5.
    float frames[4] = {5.5f / 8.0f, 0, 0, 0};
    uint32_t colors[4] = {};
    ParticleGeometryScratch scratch;
    scratch.colors = colors;
    scratch.frames = frames;
    // A full group of four, so colors, frames and records each have four entries although one
    // particle is set and just its record is checked.
    scratch.count = 4;
    // A record is 12 bytes, three floats, and the first of them is the frame blend: the listed
    // position takes no room in it.
    uint8_t records[4 * 12] = {};
    ParticleVertexStreamTargets targets;
    WriteParticleStreamRecords(list, records, 12, false, constants, 0, buffer, scratch, targets, false);
    float values[3];
    std::memcpy(values, records, 12);
    // Exact comparison works for the blend and the frame number, since 0.6875, 5.5 and 0.5 are
    // exact in binary; 0.1 is not, so the age is compared with a tolerance of a few units in the
    // last place.
    EXPECT_EQ(0.5f, values[0]) << "frame blend";
    EXPECT_EQ(5.5f, values[1]) << "frame number";
    EXPECT_FLOAT_EQ(0.1f, values[2]) << "normalised age";
}

TEST(ParticleBillboardTests, AlignmentsAndFlatQuads)
{
    // A camera turned a quarter turn about y: its right axis is -z, its up axis y.
    const float half = 0.70710677f;
    // SetTRInverse builds the world-to-camera matrix from the camera's own position and rotation,
    // so the turn is given as the camera's and not inverted here.
    Matrix4x4f view;
    view.SetTRInverse(Vector3f(0, 0, 0), Quaternionf(0, half, 0, half));
    // The expected plane is given by the world axis it is perpendicular to. The turned camera
    // looks along x, so view-aligned quads are flat in x, while the facing case has its particle
    // out along z and is flat in z. A quad of size 1 has its corners at half its diagonal, 0.7071;
    // the horizontal and vertical modes give 0.5, a quad with sides of 0.7071.
    const struct Case
    {
        const char* what;
        uint16_t mode;
        int32_t alignment;
        Vector3f position;
        Vector3f velocity;
        // The world axis each corner's offset from the centre has no part along.
        int flatAxis;
        float cornerDistance;
    } cases[] = {
        {"view: in the camera's plane", kParticleRenderBillboard, kParticleAlignView, Vector3f(3, 0, 0), Vector3f(0, 0, 0), 0, 0.70710677f},
        {"world: in the xy plane", kParticleRenderBillboard, kParticleAlignWorld, Vector3f(3, 0, 0), Vector3f(0, 0, 0), 2, 0.70710677f},
        {"facing: towards the camera's position", kParticleRenderBillboard, kParticleAlignFacing, Vector3f(0, 0, -3), Vector3f(0, 0, 0), 2, 0.70710677f},
        {"velocity: across the direction of travel", kParticleRenderBillboard, kParticleAlignVelocity, Vector3f(3, 0, 0), Vector3f(0, 2, 0), 1, 0.70710677f},
        {"horizontal: on the ground", kParticleRenderHorizontalBillboard, kParticleAlignView, Vector3f(3, 0, 0), Vector3f(0, 0, 0), 1, 0.5f},
        {"vertical: upright, facing the camera", kParticleRenderVerticalBillboard, kParticleAlignView, Vector3f(3, 0, 0), Vector3f(0, 0, 0), 0, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ParticleGeometryFixture fixture;
        fixture.pass.viewMatrix = view;
        fixture.renderer.SetRenderMode(c.mode);
        fixture.renderer.GetWritableSettings().renderAlignment = c.alignment;
        // A roll of 0.3 moves the corners within the quad's plane, but changes neither the plane
        // nor their distance from the centre, the two things checked.
        fixture.SetParticles({TestParticle{.position = c.position, .velocity = c.velocity, .rotation = 0.3f}});
        const std::vector<Vector3f> corners = Corners(fixture.GenerateVertices(), 0);
        for (const Vector3f& corner : corners)
        {
            const Vector3f offset = corner - c.position;
            // As an array, so that the case's flatAxis can pick the component.
            const float components[3] = {offset.x, offset.y, offset.z};
            EXPECT_NEAR(0.0f, components[c.flatAxis], 1e-5f);
            EXPECT_NEAR(c.cornerDistance, Length(offset), 1e-4f);
        }
    }
}

TEST(ParticleBillboardTests, TheSheetModuleGivesEachQuadItsTile)
{
    // 4 frames a second on a 2 x 2 sheet: a particle 0.25 s older shows the next tile.
    ParticleGeometryFixture fixture;
    std::vector<TestParticle> particles;
    for (int i = 0; i < 5; ++i)
        particles.push_back(TestParticle{.position = Vector3f(float(i), 0.0f, -2.0f), .age = 25.0f * float(i), .lifetime = 1.0f, .seed = uint32_t(i + 1)});
    fixture.SetParticles(particles);
    UVModule& sheet = fixture.system.GetModules().uv;
    sheet.enabled = true;
    sheet.tilesX = sheet.tilesY = 2;
    sheet.timeMode = kUVTimeFramesPerSecond;
    sheet.fps = 4.0f;
    const std::vector<ParticleTestVertex> vertices = fixture.GenerateVertices();
    for (size_t p = 0; p < 5; ++p)
    {
        Vector2f uv[4];
        // Particle 4 is at 1 s, frame 4, which wraps round to tile 0. Particle 3 has column 1 and
        // row 1, so u covers 0.5 to 1 and v 0.5 down to 0.
        ComputeSheetUVs(float(p % 4), 2, 2, uv);
        for (size_t k = 0; k < 4; ++k)
            EXPECT_EQ(uv[k], Vector2f(vertices[4 * p + k].uv[0], vertices[4 * p + k].uv[1])) << "particle " << p << ", corner " << k;
    }
}

// The sprite's rectangle sets the quad's proportions, its pivot the point that sits on the
// particle, and its place in the texture the UVs.
TEST(ParticleBillboardTests, SpriteModeScalesMovesAndMapsEachQuadByItsSprite)
{
    RecordingGfxDevice device;
    // A copy of the global capabilities, because the next line changes them in place; the end of
    // the test puts them back for the tests that follow.
    const GraphicsCaps caps = GetGraphicsCaps();
    GetGraphicsCaps().npotSupport = NPOTSupport::kFull;
    SetGfxDevice(&device);
    {
        // A 64 x 32 texture: sprite 0 its left square (pivot at the centre), sprite 1 the lower
        // half of its right square with the pivot at its lower left corner.
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        ASSERT_TRUE(texture->InitTexture(64, 32, kTexFormatRGBA8, 0, 1, 1, nullptr));
        Sprite* square = CreateObjectFromCode<Sprite>();
        square->Initialize(texture, Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f), 0, kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0), false, 100.f, -1.f, nullptr,
                           nullptr, false, nullptr);
        Sprite* half = CreateObjectFromCode<Sprite>();
        half->Initialize(texture, Rectf(32, 0, 32, 16), Vector2f(0.0f, 0.0f), 0, kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0), false, 100.f, -1.f, nullptr,
                         nullptr, false, nullptr);
        // The particle has size 2 at the origin. Sprite 1 is 32 x 16 texels, so its quad is 2 wide
        // and 1 high, and its lower left pivot puts it at x 0..2, y 0..1. Its UVs are 32 / 64 =
        // 0.5 to 1 across and 0 to 16 / 32 = 0.5 upwards.
        const struct Case
        {
            const char* what;
            float frame;
            std::vector<Vector3f> corners;
            Vector2f uv[4];
        } cases[] = {
            {"frame 0.2: sprite 0", 0.2f, {Vector3f(-1, 1, 0), Vector3f(1, 1, 0), Vector3f(1, -1, 0), Vector3f(-1, -1, 0)},
             {Vector2f(0, 1), Vector2f(0.5f, 1), Vector2f(0.5f, 0), Vector2f(0, 0)}},
            {"frame 0.6: sprite 1, half as high, from its corner", 0.6f, {Vector3f(0, 1, 0), Vector3f(2, 1, 0), Vector3f(2, 0, 0), Vector3f(0, 0, 0)},
             {Vector2f(0.5f, 0.5f), Vector2f(1, 0.5f), Vector2f(1, 0), Vector2f(0.5f, 0)}},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            ParticleGeometryFixture fixture;
            fixture.SetParticles({TestParticle{.size = 2.0f}});
            UVModule& sheet = fixture.system.GetModules().uv;
            sheet.enabled = true;
            sheet.mode = kUVModeSprites;
            // Emptied first, so that the two sprites pushed next have the indices 0 and 1.
            sheet.sprites.clear();
            sheet.sprites.push_back(SpriteData{PPtr<Object>(square)});
            sheet.sprites.push_back(SpriteData{PPtr<Object>(half)});
            // The curve gives a share of the sprite list: 0.2 x 2 = 0.4 picks sprite 0 and 0.6 x 2
            // = 1.2 picks sprite 1.
            sheet.frameOverTime.Reset(kModeScalar, c.frame);
            const std::vector<ParticleTestVertex> vertices = fixture.GenerateVertices();
            // The draw must bind the texture the sprites were cut from, which both of them share.
            EXPECT_EQ(texture->GetTextureID(), fixture.renderer.GetDrawData().textureID);
            ASSERT_EQ(2u, sheet.spriteUVs.size());
            ExpectNear(c.corners, Corners(vertices, 0));
            for (size_t k = 0; k < 4; ++k)
                EXPECT_EQ(c.uv[k], Vector2f(vertices[k].uv[0], vertices[k].uv[1])) << "corner " << k;
        }
        // The sprites go before the texture they refer to, and all three while the recording
        // device is still set.
        Object::DestroyObject(half);
        Object::DestroyObject(square);
        Object::DestroyObject(texture);
    }
    // The device is a local of this test, so the global pointer to it is cleared before it goes
    // out of scope.
    SetGfxDevice(nullptr);
    GetGraphicsCaps() = caps;
}
