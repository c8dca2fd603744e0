// Batching small sprites: which sprites batch, where runs, blocks and groups end, the per-block
// index budget, the packed colour, and the geometry job's output (rebased indices, transformed
// and mirrored positions, colour and texture coordinates).
#include "Runtime/2D/Renderer/SpriteBatching.h"

#include "Runtime/2D/Renderer/SpriteRendererJobs.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/VertexFormat.h"
#include "Runtime/2D/Utility/SpriteUtility.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace SpriteBatchingTestsDetail
{
    // Sprite meshes as sprites write them (position and texture coordinate), with their nodes.
    class SpriteMeshes
    {
    public:
        // Releases the one reference each mesh was created with. Nodes made by AddSharing add
        // nothing to m_Meshes, so a mesh drawn by several nodes is still released once.
        ~SpriteMeshes()
        {
            for (SharedMeshData* mesh : m_Meshes)
                SharedObject::Release(mesh);
        }

        // vertices along x (x = i, y = 2i, uv = (i, 1)), indices 0, 1, 2, 0, 1, 2, ...
        SpriteNodeData& Add(uint32_t vertices, uint32_t indices, SpriteMaskInteraction maskInteraction = SpriteMaskInteraction::kNone)
        {
            SharedMeshData* mesh = new SharedMeshData(kMemDefault);
            // Both counts are set before the data pointers are fetched, because the loops below
            // write straight into storage of that size.
            SpriteUtility::SetMeshVertexCount(*mesh, vertices);
            SpriteUtility::SetMeshIndexCount(*mesh, indices);
            uint32_t stride = 0;
            uint8_t* data = mesh->GetVertexData().GetChannelDataIfFormat(kShaderChannelVertex, kVertexFormatFloat, 3, stride);
            for (uint32_t i = 0; i < vertices; ++i)
            {
                // One copy of five floats fills position and texture coordinate together, which
                // relies on the two lying next to each other: 20 bytes from the position pointer
                // on. Vertex 2 becomes (2, 4, 0) with uv (2, 1).
                const float vertex[5] = { float(i), float(2 * i), 0.0f, float(i), 1.0f };
                std::memcpy(data + size_t(i) * stride, vertex, sizeof(vertex));
            }
            // The index buffer is addressed as 16-bit values here. A mesh of two vertices gets 0,
            // 1, 0, so no index passes its last vertex; a mesh of four never uses vertex 3. Zero
            // vertices would make the modulo divide by zero, hence the constant 0.
            uint16_t* index = reinterpret_cast<uint16_t*>(mesh->indexBuffer.data());
            for (uint32_t i = 0; i < indices; ++i)
                index[i] = uint16_t(vertices != 0 ? i % std::min(vertices, 3u) : 0);
            m_Meshes.push_back(mesh);
            // Each node has its own allocation, so the reference returned here and the addresses
            // in m_Pointers stay valid while the vectors grow.
            m_Nodes.push_back(std::make_unique<SpriteNodeData>(SpriteNodeData{ nullptr, mesh, ColorRGBAf(1, 1, 1, 1), 0, 0, maskInteraction, nullptr }));
            m_Pointers.push_back(m_Nodes.back().get());
            return *m_Nodes.back();
        }

        // Another node drawing the mesh of node meshIndex.
        void AddSharing(uint32_t meshIndex)
        {
            // Copies the whole node, with its tint, flips and mask interaction. The argument
            // indexes nodes, which equals the mesh index only for nodes added before the first
            // shared one.
            m_Nodes.push_back(std::make_unique<SpriteNodeData>(*m_Nodes[meshIndex]));
            m_Pointers.push_back(m_Nodes.back().get());
        }

        // Every sprite gets a mesh of its own, unlike with AddSharing.
        void AddMany(uint32_t count, uint32_t vertices, uint32_t indices)
        {
            for (uint32_t i = 0; i < count; ++i)
                Add(vertices, indices);
        }

        // The array moves when another node is added, so callers fetch it again after each
        // addition.
        const SpriteNodeData* const* Nodes() const { return m_Pointers.data(); }
        uint32_t Count() const { return uint32_t(m_Pointers.size()); }
        SharedMeshData& Mesh(uint32_t i) { return *m_Meshes[i]; }

    private:
        std::vector<SharedMeshData*> m_Meshes;
        std::vector<std::unique_ptr<SpriteNodeData>> m_Nodes;
        std::vector<const SpriteNodeData*> m_Pointers;
    };

    constexpr uint32_t kPositionAndUV = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
    // Three channels, which is what the attribute limit is counted with below, and the layout with
    // a 24-byte output stride.
    constexpr uint32_t kLayoutP = kPositionAndUV | (1u << kShaderChannelColor);
}

using namespace SpriteBatchingTestsDetail;

TEST(SpriteBatching, WhichSpritesBatch)
{
    struct Case
    {
        uint32_t vertices, indices, channels;
        bool batches;
    };
    // The rows sit on both sides of a limit: 300 x 3 = 900 attributes still batch, 300 x 4 = 1,200
    // do not. For indices, 31,999 / 256 is 124 in whole numbers and 32,000 / 256 is 125.
    const Case cases[] = {
        { 300, 900, 3, true },     // 900 attributes
        { 301, 900, 3, false },    // too many vertices
        { 300, 900, 4, false },    // 1,200 attributes
        { 4, 0, 3, false },        // nothing to draw
        { 3, 31999, 3, true },
        { 3, 32000, 3, false },    // index count / 256 past 124
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.vertices << " vertices, " << c.indices << " indices, " << c.channels << " channels");
        SpriteMeshes meshes;
        EXPECT_EQ(c.batches, IsSpriteBatchable(*meshes.Add(c.vertices, c.indices).sharedData, c.channels));
    }

    // A mesh laid out otherwise (a colour channel between position and coordinates) is drawn alone.
    SharedMeshData* coloured = new SharedMeshData(kMemDefault);
    VertexFormatAndDimension formats[kShaderChannelCount];
    for (int c = 0; c < kShaderChannelCount; ++c)
        formats[c] = kDefaultVertexChannelFormats[c];
    coloured->GetVertexData().Resize(4, kLayoutP, ChannelOrder::Identity(), formats);
    // Six indices and four vertices keep this mesh within every size limit, so only its layout can
    // make it fail.
    SpriteUtility::SetMeshIndexCount(*coloured, 6);
    EXPECT_FALSE(IsSpriteBatchable(*coloured, 3));
    // This mesh was created outside the fixture, so its reference is dropped by hand.
    SharedObject::Release(coloured);
}

TEST(SpriteBatching, RunsEndAtMaskInteractionLimitsAndLargeSprites)
{
    {
        SpriteMeshes meshes;
        meshes.Add(4, 6, SpriteMaskInteraction::kVisibleInsideMask);
        meshes.Add(4, 6, SpriteMaskInteraction::kVisibleOutsideMask);
        meshes.Add(4, 6, SpriteMaskInteraction::kVisibleOutsideMask);
        // The returned end is an index into the whole array, not a length: from sprite 1 the run
        // covers sprites 1 and 2 and ends at 3.
        EXPECT_EQ(1u, FindSpriteRunEnd(meshes.Nodes(), meshes.Count(), 0, kLayoutP, true)) << "mask interactions 1 and 2: two runs";
        EXPECT_EQ(3u, FindSpriteRunEnd(meshes.Nodes(), meshes.Count(), 1, kLayoutP, true));
        EXPECT_EQ(2u, FindSpriteRunEnd(meshes.Nodes(), meshes.Count(), 1, kLayoutP, false)) << "without dynamic batching each sprite is alone";
    }
    {
        SpriteMeshes meshes;
        meshes.Add(301, 6);
        meshes.Add(4, 6);
        meshes.Add(300, 6);
        meshes.Add(4, 6);
        EXPECT_EQ(1u, FindSpriteRunEnd(meshes.Nodes(), meshes.Count(), 0, kLayoutP, true)) << "301 vertices: drawn alone";
        // 300 x 3 = 900 attributes is exactly the limit, so sprite 2 does not cut the run short.
        EXPECT_EQ(4u, FindSpriteRunEnd(meshes.Nodes(), meshes.Count(), 1, kLayoutP, true)) << "300 vertices with 3 channels batch";
    }
    {
        // 218 x 300 = 65,400 vertices; the 219th would pass 65,535.
        SpriteMeshes meshes;
        // The 218 sprites have only 1,308 indices, far from the index limit, so it is the vertex
        // total that ends the run: one more sprite would make 65,700.
        meshes.AddMany(220, 300, 6);
        EXPECT_EQ(218u, FindSpriteRunEnd(meshes.Nodes(), meshes.Count(), 0, kLayoutP, true));
    }
    {
        // Five of 6,400 indices make 32,000; the sixth starts the next run.
        SpriteMeshes meshes;
        meshes.AddMany(7, 4, 6400);
        // A run may reach 32,000 indices exactly. A group may not, as the group test below shows,
        // so a full run can still be split into two groups.
        EXPECT_EQ(5u, FindSpriteRunEnd(meshes.Nodes(), meshes.Count(), 0, kLayoutP, true));
        EXPECT_EQ(7u, FindSpriteRunEnd(meshes.Nodes(), meshes.Count(), 5, kLayoutP, true));
    }
    {
        // Sprites cycling through shared meshes: every repeat counts towards the limits, and a
        // mesh that cannot batch still ends the run after the others repeated.
        SpriteMeshes meshes;
        meshes.Add(300, 6);
        meshes.Add(300, 6);
        // The 220 nodes alternate between two meshes of 300 vertices. The end must be the same 218
        // as with separate meshes, because every drawn copy takes its own space in the vertex
        // buffer.
        for (uint32_t i = 2; i < 220; ++i)
            meshes.AddSharing(i % 2);
        EXPECT_EQ(218u, FindSpriteRunEnd(meshes.Nodes(), meshes.Count(), 0, kLayoutP, true));
        SpriteMeshes cycling;
        cycling.Add(4, 6);
        cycling.Add(4, 6);
        cycling.AddSharing(0);
        cycling.AddSharing(1);
        // This is node 4 but mesh 2, since the two shared nodes before it created no mesh.
        cycling.Add(301, 6);
        cycling.AddSharing(0);
        EXPECT_EQ(4u, FindSpriteRunEnd(cycling.Nodes(), cycling.Count(), 0, kLayoutP, true));
        // More meshes than the checked table holds, cycled twice, then one that cannot batch:
        // a mesh whose slots are all taken by others is checked, never taken as known.
        SpriteMeshes crowd;
        for (uint32_t i = 0; i < 200; ++i)
            crowd.Add(4, 6);
        for (uint32_t i = 0; i < 200; ++i)
            crowd.AddSharing(i);
        crowd.Add(301, 6);
        crowd.AddSharing(0);
        // 400 sprites come to 1,600 vertices and 2,400 indices, within both run limits, so only
        // the 301-vertex mesh at node 400 can end the run.
        EXPECT_EQ(400u, FindSpriteRunEnd(crowd.Nodes(), crowd.Count(), 0, kLayoutP, true));
    }
}

TEST(SpriteBatching, ChannelMaskWidening)
{
    constexpr uint32_t vertex = 1u << kShaderChannelVertex, colour = 1u << kShaderChannelColor;
    constexpr uint32_t uv0 = 1u << kShaderChannelTexCoord0, uv1 = 1u << kShaderChannelTexCoord1, uv3 = 1u << kShaderChannelTexCoord3;
    constexpr uint32_t uv2 = 1u << kShaderChannelTexCoord2;
    // The gap at colour stays open: widening spans only the requested colour and
    // texture-coordinate channels, and here uv0 is both the lowest and the highest of them.
    EXPECT_EQ(vertex | uv0, WidenSpriteChannelMask(vertex | uv0));
    // From colour to uv1 the range takes in uv0, which was not requested.
    EXPECT_EQ(vertex | colour | uv0 | uv1, WidenSpriteChannelMask(vertex | colour | uv1));
    EXPECT_EQ(uv1 | uv2 | uv3, WidenSpriteChannelMask(uv1 | uv3));
    EXPECT_EQ(3u, CountChannels(vertex | colour | uv0));
}

TEST(SpriteBatching, BlockIndexBudgetFollowsTheWorkers)
{
    // 32,000 / 4 gives 8,000, while 32,000 / 16 would give 2,000 and is raised to the minimum of
    // 4,000. Zero workers count as one, which also avoids a division by zero.
    const std::pair<int, uint32_t> cases[] = { { 8, 4000 }, { 4, 8000 }, { 16, 4000 }, { 1, 32000 }, { 0, 32000 } };
    for (const auto& [workers, budget] : cases)
        EXPECT_EQ(budget, ComputeSpriteBlockIndexBudget(workers)) << workers << " workers";
}

TEST(SpriteBatching, BlocksAndGroups)
{
    // The same two arrays serve every case below. The exact sizes asserted after each call show
    // that a plan replaces the previous contents instead of adding to them.
    dynamic_array<SpriteBatchGroupPlan> groups(kMemTempAlloc);
    dynamic_array<SpriteBatchBlockPlan> blocks(kMemTempAlloc);
    {
        // The 65th sprite starts the next block.
        SpriteMeshes meshes;
        meshes.AddMany(65, 4, 6);
        // 65 sprites have 390 indices, well below the budget of 4,000, so the limit of 64 sprites
        // is what closes the first block.
        PlanSpriteBatchGroups(meshes.Nodes(), meshes.Count(), 4000, groups, blocks);
        ASSERT_EQ(1u, groups.size());
        ASSERT_EQ(2u, blocks.size());
        EXPECT_EQ(64u, blocks[0].spriteCount);
        EXPECT_EQ(256u, blocks[0].vertexCount);
        EXPECT_EQ(384u, blocks[0].indexCount);
        EXPECT_EQ(64u, blocks[1].firstSprite);
        EXPECT_EQ(1u, blocks[1].spriteCount);
        EXPECT_EQ(260u, groups[0].vertexCount);
        EXPECT_EQ(390u, groups[0].indexCount);
    }
    {
        // A block closes once its indices reach the budget: 5 x 900 >= 4,000.
        SpriteMeshes meshes;
        meshes.AddMany(12, 300, 900);
        // Four sprites hold 3,600 indices and leave the block open; the fifth makes 4,500 and
        // closes it. A block may therefore pass its budget by up to one sprite. Twelve sprites
        // split into 5, 5 and 2.
        PlanSpriteBatchGroups(meshes.Nodes(), meshes.Count(), 4000, groups, blocks);
        ASSERT_EQ(3u, blocks.size());
        EXPECT_EQ(5u, blocks[0].spriteCount);
        EXPECT_EQ(5u, blocks[1].spriteCount);
        EXPECT_EQ(2u, blocks[2].spriteCount);
        EXPECT_EQ(8000u, ComputeSpriteBlockIndexBudget(4));
        PlanSpriteBatchGroups(meshes.Nodes(), meshes.Count(), 8000, groups, blocks);
        ASSERT_EQ(2u, blocks.size());
        // Eight sprites give 7,200 indices, still under 8,000, and the ninth gives 8,100.
        EXPECT_EQ(9u, blocks[0].spriteCount);
    }
    {
        // A sprite that would bring its group to 32,000 indices starts the next group.
        SpriteMeshes meshes;
        meshes.AddMany(41, 4, 800);
        PlanSpriteBatchGroups(meshes.Nodes(), meshes.Count(), 4000, groups, blocks);
        ASSERT_EQ(2u, groups.size());
        // 39 x 800 = 31,200. The 40th sprite would make exactly 32,000, which already counts as
        // too many, so it and the 41st form the second group with 1,600.
        EXPECT_EQ(31200u, groups[0].indexCount);
        EXPECT_EQ(1600u, groups[1].indexCount);
        // Both groups index one shared block list, and the second begins where the first stops.
        EXPECT_EQ(groups[0].blockCount, groups[1].firstBlock);
    }
    {
        // At most 88 blocks a group.
        SpriteMeshes meshes;
        // Each block has 64 x 3 = 192 indices and all 89 together 17,088, below both the block
        // budget and the group's index limit. That leaves the block count as the only reason for a
        // second group.
        meshes.AddMany(89 * 64, 3, 3);
        PlanSpriteBatchGroups(meshes.Nodes(), meshes.Count(), 4000, groups, blocks);
        ASSERT_EQ(2u, groups.size());
        EXPECT_EQ(88u, groups[0].blockCount);
        EXPECT_EQ(1u, groups[1].blockCount);
        EXPECT_EQ(88u * 64u, blocks[88].firstSprite);
    }
}

TEST(SpriteBatching, PackedColourInGammaAndLinearSpace)
{
    // sRGB 0.5 is linear 0.2140 (IEC 61966-2-1): byte 55.
    EXPECT_EQ(0xFF0080FFu, PackSpriteVertexColor(ColorRGBAf(1, 0.5f, 0, 1), false));
    // Red is the lowest byte and alpha the highest. Green 0.5 becomes 0x37, which is 55, in linear
    // space but 0x80 without conversion; alpha 0.5 is 0x80 here too.
    EXPECT_EQ(0x800037FFu, PackSpriteVertexColor(ColorRGBAf(1, 0.5f, 0, 0.5f), true)) << "alpha stays as it is";
    // A colour read from data may hold NaN: its channel packs as 0 in either space.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(0xFF0000FFu, PackSpriteVertexColor(ColorRGBAf(1, nan, 0, 1), false));
    EXPECT_EQ(0x0000FF00u, PackSpriteVertexColor(ColorRGBAf(nan, 1, nan, nan), true));
}

TEST(SpriteBatching, GeometryJobWritesRebasedIndicesAndTransformedVertices)
{
    SpriteMeshes meshes;
    meshes.Add(3, 3).color = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    // Two vertices with three indices give 0, 1, 0, so the rebased result 3, 4, 3 differs from a
    // plain count upwards.
    SpriteNodeData& flipped = meshes.Add(2, 3);
    flipped.flipX = 1;
    flipped.color = ColorRGBAf(0.0f, 1.0f, 0.0f, 0.0f);
    const SharedMeshData& first = meshes.Mesh(0);
    // The count before filling is the baseline that the later checks compare with.
    const int32_t references = first.GetRefCount();

    Matrix4x4f matrices[2];
    matrices[0].SetTranslate(Vector3f(10, 0, 0));
    matrices[1].SetTranslate(Vector3f(0, 20, 0));
    const Matrix4x4f* matrixPointers[2] = { &matrices[0], &matrices[1] };
    const uint32_t colors[2] = { 0xFF0000FFu, 0x0000FF00u };
    // Without linear conversion, pure red and green pack to exactly the two values in colors.
    SpriteTintPacker tints(false);
    dynamic_array<SpriteBatchGroupPlan> groups(kMemTempAlloc);
    dynamic_array<SpriteBatchBlockPlan> blocks(kMemTempAlloc);
    // A budget of 1 closes each block after one sprite: two blocks, one job each.
    PlanSpriteBatchGroups(meshes.Nodes(), meshes.Count(), 1, groups, blocks);
    ASSERT_EQ(1u, groups.size());
    ASSERT_EQ(2u, groups[0].blockCount);

    SpriteBatchJobData* data = AllocateSpriteBatchJobData(groups[0].blockCount);
    ASSERT_NE(nullptr, data);
    SpriteMeshHolds holds;
    FillSpriteBatchJobData(*data, meshes.Nodes(), matrixPointers, tints, groups[0], blocks.data(), kLayoutP, holds);
    EXPECT_EQ(references, first.GetRefCount()) << "counted, not yet taken";
    holds.Take();
    EXPECT_EQ(references + 1, first.GetRefCount()) << "the job holds the mesh once its references are taken";
    // Filling stores each block's totals and strides in its slot. The write pointers are still
    // missing and are set by hand below.
    EXPECT_EQ(3u, data->slots[0].vertexCount);
    EXPECT_EQ(24u, data->slots[1].vertexStride);
    EXPECT_EQ(2u, data->slots[1].indexStride);
    EXPECT_EQ(kSpriteBatchFlipX, data->blocks[1].sprites[0].flags);

    // The filler bytes make any vertex or index the job fails to write show up in the comparisons.
    std::vector<uint8_t> vertices(5 * 24, 0xCD);
    std::vector<uint16_t> indices(6, 0xCDCD);
    // Where the device points each block's record: consecutive ranges of the group's chunk.
    data->slots[0].vertices = vertices.data();
    data->slots[0].indices = indices.data();
    // The second block begins after the first one's three vertices, 72 bytes in, and after its
    // three indices.
    data->slots[1].vertices = vertices.data() + 3 * 24;
    data->slots[1].indices = indices.data() + 3;
    // The blocks run in reverse order on purpose: workers may take them in any order, so block 1
    // must find its vertex base of 3 in its own data and not depend on block 0 having run.
    SpriteBatchGeometryJob(data, 1);
    SpriteBatchGeometryJob(data, 0);
    EXPECT_EQ((std::vector<uint16_t>{ 0, 1, 2, 3, 4, 3 }), indices) << "the second sprite's indices follow its first vertex, 3";

    struct OutputVertex
    {
        float x, y, z;
        uint32_t color;
        float u, v;
    };
    static_assert(sizeof(OutputVertex) == 24);
    OutputVertex out[5];
    // Copying the bytes into the struct array avoids reading a byte buffer through a pointer of
    // another type.
    std::memcpy(out, vertices.data(), sizeof(out));
    // The first sprite's vertex 1 goes from (1, 2) to (11, 2). The second sprite's vertex 1 is
    // mirrored to (-1, 2) and then moved up by 20 to (-1, 22). A mirrored zero may come out as -0,
    // which compares equal to 0.
    const float expected[5][2] = { { 10, 0 }, { 11, 2 }, { 12, 4 }, { 0, 20 }, { -1, 22 } };
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i][0], out[i].x) << "flipX mirrors the second sprite before its translation";
        EXPECT_EQ(expected[i][1], out[i].y);
        EXPECT_EQ(0.0f, out[i].z);
        EXPECT_EQ(i < 3 ? colors[0] : colors[1], out[i].color);
        // The texture coordinate starts again at 0 for each sprite and keeps its sign: a flip
        // changes positions only.
        EXPECT_EQ(float(i < 3 ? i : i - 3), out[i].u);
        EXPECT_EQ(1.0f, out[i].v);
    }

    holds.Release();
    EXPECT_EQ(references, first.GetRefCount());
    // The job function was called directly, so the job's last step, which would free the data,
    // does not run here.
    FreeSpriteBatchJobData(data);
}

TEST(SpriteBatching, QuadIndicesAreRebasedBySixteenBitSums)
{
    // Quads (four vertices, six indices: 0 1 2 0 1 2 as the fixture writes them) take the
    // vector path; a block whose base is near the 16-bit end wraps each index on its own.
    SpriteMeshes meshes;
    meshes.Add(4, 6);
    meshes.Add(4, 6);
    const Matrix4x4f matrix = Matrix4x4f::identity;
    const Matrix4x4f* matrices[2] = { &matrix, &matrix };
    dynamic_array<SpriteBatchGroupPlan> groups(kMemTempAlloc);
    dynamic_array<SpriteBatchBlockPlan> blocks(kMemTempAlloc);
    PlanSpriteBatchGroups(meshes.Nodes(), meshes.Count(), 4000, groups, blocks);
    // Twelve indices stay under the budget, so both quads share one block and the second quad's
    // base comes from the running total within it.
    ASSERT_EQ(1u, blocks.size());
    for (uint32_t base : { 0u, 65533u })
    {
        SCOPED_TRACE(base);
        SpriteBatchJobData* data = AllocateSpriteBatchJobData(groups[0].blockCount);
        ASSERT_NE(nullptr, data);
        SpriteTintPacker tints(false);
        SpriteMeshHolds holds;
        FillSpriteBatchJobData(*data, meshes.Nodes(), matrices, tints, groups[0], blocks.data(), kLayoutP, holds);
        holds.Take();
        // Replaces the base that filling took from the plan. With 65,533 the first quad uses
        // 65,533 to 65,535; the second starts at 65,537, which wraps to 1 in 16 bits.
        data->blocks[0].vertexBase = base;
        std::vector<uint8_t> vertices(8 * 24, 0);
        // Two more entries than the twelve indices. Storing eight 16-bit values at once for the
        // last quad would overwrite exactly these two.
        std::vector<uint16_t> indices(14, 0xCDCD);
        data->slots[0].vertices = vertices.data();
        data->slots[0].indices = indices.data();
        SpriteBatchGeometryJob(data, 0);
        std::vector<uint16_t> expected;
        for (uint32_t sprite = 0; sprite < 2; ++sprite)
            for (uint32_t index : { 0u, 1u, 2u, 0u, 1u, 2u })
                expected.push_back(uint16_t(index + base + 4 * sprite));
        expected.push_back(0xCDCD);
        expected.push_back(0xCDCD);
        EXPECT_EQ(expected, indices) << "six indices a quad, nothing written past them";
        FreeSpriteBatchJobData(data);
    }
}

TEST(SpriteBatching, MeshHoldsTakeAndDropEachCountedReferenceOnce)
{
    // More meshes than the table has slots, counted in turns: some spill to the list. Each
    // take adds what was counted since the last; the release drops all that was taken.
    SpriteMeshes meshes;
    // 300 meshes cannot fit the table's 128 slots, so at least 172 counts depend on the spill
    // list.
    for (int i = 0; i < 300; ++i)
        meshes.Add(3, 3);
    std::vector<int32_t> before;
    for (uint32_t i = 0; i < meshes.Count(); ++i)
        before.push_back(meshes.Mesh(i).GetRefCount());
    // Counts the expected references per mesh across all rounds, since nothing is released between
    // them.
    std::vector<int32_t> counted(meshes.Count(), 0);
    {
        // The inner scope ends the holds before the last check, which tests their destructor.
        SpriteMeshHolds holds;
        for (int round = 0; round < 3; ++round)
        {
            // The step grows with the round: every mesh, then every second, then every third. Mesh
            // 1 is counted once and mesh 6 three times, so a count credited to the wrong mesh
            // shows.
            for (uint32_t i = 0; i < meshes.Count(); i += 1 + uint32_t(round))
            {
                holds.Count(&meshes.Mesh(i));
                ++counted[i];
            }
            holds.Take();
            for (uint32_t i = 0; i < meshes.Count(); ++i)
                ASSERT_EQ(before[i] + counted[i], meshes.Mesh(i).GetRefCount()) << "round " << round << ", mesh " << i;
        }
        // Counted without a take, so the release must ignore it; dropping it as well would leave
        // mesh 0 one reference below its start.
        holds.Count(&meshes.Mesh(0));
        holds.Release();
        for (uint32_t i = 0; i < meshes.Count(); ++i)
            ASSERT_EQ(before[i], meshes.Mesh(i).GetRefCount()) << "released: mesh " << i << ", the count never taken not dropped";
        holds.Count(&meshes.Mesh(5));
        holds.Take();
        EXPECT_EQ(before[5] + 1, meshes.Mesh(5).GetRefCount()) << "usable again after a release";
    }
    EXPECT_EQ(before[5], meshes.Mesh(5).GetRefCount()) << "the holds drop what they took when they go";
}

TEST(SpriteBatching, FlipsMirrorTheSpriteBeforeItsWholeTransform)
{
    // Rotated, scaled and moved: a flip must mirror the sprite's own x or y before all of it,
    // as scaling the matrix by -1 on that axis does.
    SpriteMeshes meshes;
    meshes.Add(3, 3);
    const uint8_t* source = meshes.Mesh(0).GetVertexData().GetChannelDataPtr(kShaderChannelVertex);
    Matrix4x4f matrix;
    // The rotation mixes x and y, the scale differs per axis and the translation is not zero, so
    // mirroring at any later point would give other positions.
    matrix.SetTRS(Vector3f(5, 6, 7), Quaternionf(0.0f, 0.0f, 0.2588190f, 0.9659258f), Vector3f(2, 3, 1));
    struct Case { bool flipX, flipY; };
    const Case cases[] = { { false, false }, { true, false }, { false, true }, { true, true } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "flipX " << c.flipX << ", flipY " << c.flipY);
        Matrix4x4f mirrored = matrix;
        // Scaling the finished matrix acts on the sprite's own axes, before rotation and
        // translation, and so gives a reference computed independently of the flip arguments.
        mirrored.Scale(Vector3f(c.flipX ? -1.0f : 1.0f, c.flipY ? -1.0f : 1.0f, 1.0f));
        // Six floats match the 24-byte stride: three for position, one slot holding the packed
        // colour and two for the texture coordinate. Only the position is compared.
        float out[3][6];
        WriteSpriteVertices(source, 3, matrix, c.flipX, c.flipY, 0x11223344u, 24, out);
        for (int i = 0; i < 3; ++i)
        {
            const Vector3f expected = mirrored.MultiplyPoint3x4(Vector3f(float(i), float(2 * i), 0.0f));
            // The two paths may round differently, so the comparison allows a few units in the
            // last place.
            EXPECT_FLOAT_EQ(expected.x, out[i][0]) << i;
            EXPECT_FLOAT_EQ(expected.y, out[i][1]) << i;
            EXPECT_FLOAT_EQ(expected.z, out[i][2]) << i;
        }
    }
}
