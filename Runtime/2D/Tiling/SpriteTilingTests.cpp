/*
 * Exercises the tiling first as plain functions on sections and counts, then end to end through
 * the prepare and schedule steps with a real job. Build waits for the job, so the tests can read
 * the mesh directly afterwards. The expected numbers all rest on a sprite that measures 1 x 1 in
 * local units.
 */
#include "Runtime/2D/Tiling/SpriteTiling.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Jobs/Jobs.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
    // A 32 x 32 pixel sprite at 32 pixels per unit (1 x 1 local), pivot at its centre, UVs 0..1.
    SpriteTilingSource Sprite(float border)
    {
        // The border is in pixels, so Sprite(8) has borders of 0.25 in local units.
        return SpriteTilingSource{ Vector4f(border, border, border, border), Vector2f(32, 32), Vector2f(0.5f, 0.5f), 32.f, { 0, 0, 1, 1 } };
    }

    // Mesh data the test keeps a reference of its own to.
    struct HeldMesh
    {
        // This first reference belongs to the test and keeps the mesh readable after the job has
        // released its own.
        SharedMeshData* mesh = TRELM_NEW(SharedMeshData, kMemDefault)(kMemDefault);
        ~HeldMesh() { SharedObject::Release(mesh); }
        // Adds the reference that PrepareGeometry consumes; passing the bare pointer would give
        // away the test's own.
        SharedMeshData* Give() { mesh->AddRef(); return mesh; }

        Vector2f Position(uint32_t vertex) const { return Read(kShaderChannelVertex, vertex); }
        Vector2f UV(uint32_t vertex) const { return Read(kShaderChannelTexCoord0, vertex); }
        // Copies the first two floats of the vertex at the channel's stride, which leaves out the
        // z of a position.
        Vector2f Read(int channel, uint32_t vertex) const
        {
            const VertexData& data = mesh->GetVertexData();
            Vector2f value;
            memcpy(&value, data.GetChannelDataPtr(channel) + vertex * data.GetChannelStride(channel), sizeof(value));
            return value;
        }
        uint16_t Index(uint32_t i) const { return reinterpret_cast<const uint16_t*>(mesh->indexBuffer.data())[i]; }
    };

    // False means the stretched quad was written during preparation. True is returned only after
    // the fence is synced, since before that the job may still be writing.
    bool Build(HeldMesh& held, const Vector2f& size, int32_t drawMode, bool adaptive, const SpriteTilingSource& sprite, float threshold = 0.5f)
    {
        SpriteTilingPlan plan;
        if (!SpriteTiling::PrepareGeometry(held.Give(), size, drawMode, adaptive, sprite, plan, threshold))
            return false;
        JobFence fence;
        EXPECT_TRUE(SpriteTiling::ScheduleGeometryJob(fence, drawMode, plan));
        // The reference must have left the plan, or two owners would release it.
        EXPECT_EQ(nullptr, plan.meshData);
        SyncFence(fence);
        return true;
    }
}

// Runs ComputeSections with the pivot at the centre and compares the first section, the last index
// and the count.
TEST(SpriteTilingTests, SectionsOfTheGrid)
{
    struct Case
    {
        const char* name;
        float border;
        Vector2f size;
        int32_t count;
        int32_t firstIndex;
        Vector2f firstDestination, firstSize;
    };
    const Case cases[] =
    {
        { "nine at own size", 0.25f, Vector2f(1, 1), 9, 0, Vector2f(-0.5f, -0.5f), Vector2f(0.25f, 0.25f) },
        { "no borders: centre only", 0, Vector2f(1, 1), 1, 4, Vector2f(-0.5f, -0.5f), Vector2f(1, 1) },
        // Narrower than both borders: corners shrink to half, no middle column.
        { "corners shrink", 0.25f, Vector2f(0.25f, 1), 6, 0, Vector2f(-0.125f, -0.5f), Vector2f(0.125f, 0.25f) },
        // Mirrored in x: shifted by the negative width.
        { "negative width", 0.25f, Vector2f(-1, 1), 9, 0, Vector2f(-0.5f, -0.5f), Vector2f(0.25f, 0.25f) },
        { "zero size", 0.25f, Vector2f(0, 0), 0, 0, Vector2f(0, 0), Vector2f(0, 0) },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SpriteTilingSection sections[9];
        // Starts at a value no case expects, so a count that was never written fails the test.
        int32_t count = -1;
        const Vector2f origin(-0.5f * c.size.x, -0.5f * c.size.y);
        SpriteTiling::ComputeSections(Vector4f(c.border, c.border, c.border, c.border), origin, c.size, Vector2f(1, 1), sections, count);
        ASSERT_EQ(c.count, count);
        // With no sections the first and last entries are unset and must not be read.
        if (count == 0)
            continue;
        EXPECT_EQ(c.firstIndex, sections[0].index);
        EXPECT_FLOAT_EQ(c.firstDestination.x, sections[0].destinationPosition.x);
        EXPECT_FLOAT_EQ(c.firstDestination.y, sections[0].destinationPosition.y);
        EXPECT_FLOAT_EQ(c.firstSize.x, sections[0].destinationSize.x);
        EXPECT_FLOAT_EQ(c.firstSize.y, sections[0].destinationSize.y);
        // With borders the top-right corner is the last section even when the middle column is
        // gone; without them only the centre, 4, remains.
        EXPECT_EQ(c.border > 0 ? 8 : 4, sections[count - 1].index);
    }
}

TEST(SpriteTilingTests, TileCountsContinuousAndAdaptive)
{
    struct Case
    {
        const char* name;
        float sourceExtent, destinationExtent;
        bool adaptive;
        uint32_t tilesPerAxis;
    };
    // The two adaptive 2.3 cases show that the leftover is compared with source extent times
    // threshold. Both leave 0.3 of a tile: for extent 1 the limit is 0.5, so 2 tiles; for extent
    // 0.5 it is 0.25, so 3.
    const Case cases[] =
    {
        { "continuous 2.5", 1, 2.5f, false, 3 },
        { "continuous 2", 1, 2, false, 2 },
        { "adaptive 2.3, extent 1", 1, 2.3f, true, 2 },
        { "adaptive 2.3, extent 0.5", 0.5f, 1.15f, true, 3 },
        { "adaptive below one tile", 1, 0.2f, true, 1 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both axes get the same extents, so the expected totals are the square of the tiles per
        // axis.
        SpriteTilingSection section = { 4, Vector2f(0, 0), Vector2f(c.sourceExtent, c.sourceExtent), Vector2f(0, 0), Vector2f(c.destinationExtent, c.destinationExtent) };
        uint32_t vertices = 0, indices = 0;
        SpriteTiling::CountGeometry(&section, 1, 2, c.adaptive, 0.5f, vertices, indices);
        EXPECT_EQ(4 * c.tilesPerAxis * c.tilesPerAxis, vertices);
        EXPECT_EQ(6 * c.tilesPerAxis * c.tilesPerAxis, indices);
        SpriteTiling::CountGeometry(&section, 1, 1, c.adaptive, 0.5f, vertices, indices);
        EXPECT_EQ(4u, vertices); // sliced: one quad
    }
}

// Drawn at its own size, a sliced sprite has to show the image undistorted, so every vertex must
// agree with its UV.
TEST(SpriteTilingTests, SlicedAtOwnSizeMatchesTheSprite)
{
    HeldMesh held;
    ASSERT_TRUE(Build(held, Vector2f(1, 1), 1, false, Sprite(8)));
    // Nine sections of one quad each: 36 vertices and 54 indices, and two bytes per index in the
    // buffer.
    EXPECT_EQ(36u, held.mesh->GetVertexData().GetVertexCount());
    EXPECT_EQ(54u * 2, held.mesh->indexBuffer.size());
    ASSERT_EQ(1u, held.mesh->subMeshes.size());
    EXPECT_EQ(54u, held.mesh->subMeshes[0].indexCount);
    for (uint32_t v = 0; v < 36; ++v)
    {
        // Unsliced sprite: position + 0.5 is the UV.
        EXPECT_NEAR(held.Position(v).x + 0.5f, held.UV(v).x, 1e-6f) << v;
        EXPECT_NEAR(held.Position(v).y + 0.5f, held.UV(v).y, 1e-6f) << v;
    }
    // The two triangles of the first quad, both running clockwise from its lower-left vertex.
    const uint16_t expected[] = { 0, 2, 1, 0, 3, 2 };
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(expected[i], held.Index(i)) << i;
}

// A size of 2.5 gives three tiles per axis, the last of them half visible.
TEST(SpriteTilingTests, ContinuousTilingCutsTheLastTileInPositionAndUV)
{
    HeldMesh held;
    ASSERT_TRUE(Build(held, Vector2f(2.5f, 2.5f), 2, false, Sprite(0)));
    ASSERT_EQ(36u, held.mesh->GetVertexData().GetVertexCount());
    // Tiles run from -1.25; the last column's right edge is at 1.25 with u = 0.5.
    const uint32_t lastTile = 8 * 4;
    // Within a quad, vertex 0 is the lower-left and vertex 2 the upper-right corner. The ninth
    // tile starts at -1.25 + 2 = 0.75.
    EXPECT_FLOAT_EQ(1.25f, held.Position(lastTile + 2).x);
    EXPECT_FLOAT_EQ(1.25f, held.Position(lastTile + 2).y);
    EXPECT_FLOAT_EQ(0.75f, held.Position(lastTile + 0).x);
    EXPECT_FLOAT_EQ(0.5f, held.UV(lastTile + 2).x);
    EXPECT_FLOAT_EQ(0.5f, held.UV(lastTile + 2).y);
    EXPECT_FLOAT_EQ(1.f, held.UV(2).x); // a whole tile
}

// The leftover 0.3 is below the threshold 0.5, so 2.3 is covered by two tiles of 1.15 that each
// show the full image.
TEST(SpriteTilingTests, AdaptiveTilingStretchesWholeTiles)
{
    HeldMesh held;
    ASSERT_TRUE(Build(held, Vector2f(2.3f, 1), 2, true, Sprite(0)));
    ASSERT_EQ(8u, held.mesh->GetVertexData().GetVertexCount());
    // The first tile runs from -1.15 to 0.
    EXPECT_FLOAT_EQ(-1.15f + 1.15f, held.Position(2).x);
    EXPECT_FLOAT_EQ(1.f, held.UV(2).x);
}

// Covers both ways into the fallback: too much geometry, which logs an error, and no geometry,
// which stays silent.
TEST(SpriteTilingTests, TooManyVerticesOrNoSectionGiveTheStretchedQuad)
{
    struct Case
    {
        const char* name;
        Vector2f size;
        const char* error;
    };
    // At 128 x 128 there are 16384 tiles, one more than fits under the vertex limit. The huge size
    // drives the count into its ceiling.
    const Case cases[] =
    {
        { "65,536 vertices", Vector2f(128, 128), "Cannot generate 9 slice most likely because the size is too big. Requires 65536 vertices and 98304 indices" },
        { "huge size", Vector2f(1e30f, 1e30f), "Cannot generate 9 slice most likely because the size is too big." },
        { "zero size", Vector2f(0, 0), nullptr },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HeldMesh held;
        TestLogCapture log;
        EXPECT_FALSE(Build(held, c.size, 2, false, Sprite(0)));
        if (c.error == nullptr)
            EXPECT_EQ(0u, log.Count());
        else
        {
            ASSERT_EQ(1u, log.Count());
            // Finding the text at position 0 makes this a prefix match, so the huge case need not
            // state its totals.
            EXPECT_EQ(0u, log.Messages()[0].find(c.error));
        }
        // The fallback resizes the buffers itself, so four vertices are expected whatever was
        // requested.
        ASSERT_EQ(4u, held.mesh->GetVertexData().GetVertexCount());
        EXPECT_FLOAT_EQ(-0.5f * c.size.x, held.Position(0).x);
        EXPECT_FLOAT_EQ(0.5f * c.size.y, held.Position(1).y);
        EXPECT_EQ(1.f, held.UV(2).x);
        EXPECT_EQ(1.f, held.UV(2).y);
        // The fallback lists its corners in a different order from the tiled quads, hence
        // different indices.
        const uint16_t expected[] = { 0, 1, 3, 1, 2, 3 };
        for (uint32_t i = 0; i < 6; ++i)
            EXPECT_EQ(expected[i], held.Index(i)) << i;
        EXPECT_EQ(1u, held.mesh->subMeshes.size());
    }
}

// Checks that the generator trusts the real buffer sizes and not the counts made earlier.
TEST(SpriteTilingTests, JobStopsAtBuffersSmallerThanThePlan)
{
    HeldMesh held;
    SpriteTilingPlan plan;
    // Two tiles need 8 vertices and 12 indices.
    ASSERT_TRUE(SpriteTiling::PrepareGeometry(held.Give(), Vector2f(2, 1), 2, false, Sprite(0), plan, 0.5f));
    // Sizes are in bytes, so this leaves 6 indices. It has to happen between preparing and
    // scheduling.
    held.mesh->indexBuffer.resize_zeroed(6 * 2); // room for one of the two quads' indices
    TestLogCapture log;
    JobFence fence;
    SpriteTiling::ScheduleGeometryJob(fence, 2, plan);
    SyncFence(fence);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Only allocated 8,6 but needs 8, 12 for Sprite tiling generation", log.Messages()[0]);
    // The submesh was described from the shrunken buffer, not from the plan.
    EXPECT_EQ(6u, held.mesh->subMeshes[0].indexCount);
}
