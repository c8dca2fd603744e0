// The batch renderer on a recording device: which meshes may join a dynamic batch (vertex and
// attribute limits, base vertex), small meshes merged into one draw in world space (quads as
// triangles, strips joined), a lone qualifying entry drawn by itself, and pieces of a static
// batch drawn as merged ranges of one draw; with the pass's instancing batcher the run draws
// instanced.

#include "Runtime/Rendering/RenderNodes/BatchRendering.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Culling/CullingTestSupport.h"
#include "Runtime/Rendering/RenderNodes/InstancingBatcher.h"
#include "Runtime/Rendering/RenderNodes/MeshNode.h"
#include "Runtime/Rendering/RenderNodes/MeshNodeTestSupport.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderingData.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

namespace BatchRenderingTestsDetail
{
    // With only the position channel in the mask, a batched vertex is three floats, and VertexX
    // relies on that 12-byte size.
    constexpr uint32_t kPositions = 1u << kShaderChannelVertex;

    // Each test builds meshes and nodes through the helpers, renders into m_Device and reads back
    // the recorded draws and buffer bytes. The device is also installed as the current one,
    // because mesh uploads and node callbacks are not handed a device by the tests.
    class BatchRenderingTests : public ::testing::Test
    {
    protected:
        BatchRenderingTests() : m_Jobs(2), m_Queue(kMemTempJobAlloc)
        {
            SetGfxDevice(&m_Device);
            InstallDynamicVBO();
            ResetDynamicBufferModeForTests();
        }
        ~BatchRenderingTests() override
        {
            // Teardown order matters: the node data lets go of the meshes before they are
            // destroyed, and the dynamic buffers are released while the device that made them
            // still exists. The device is uninstalled last.
            for (MeshRenderingData& data : m_Data)
                MeshRenderingData::Release(data);
            // Meshes are remembered by instance ID, not by pointer, so one that is already gone is
            // looked up as null and skipped.
            for (int id : m_Meshes)
                if (Object* mesh = Object::IDToPointer(id))
                    Object::DestroyObject(mesh);
            ReleaseAllDynamicBuffers(m_Device);
            ResetDynamicBufferModeForTests();
            SetGfxDevice(nullptr);
        }

        // A mesh of count vertices along x, one sub-mesh of the topology over its indices.
        Mesh& MakeMesh(uint32_t count, const std::vector<uint32_t>& indices, int topology, uint32_t baseVertex = 0)
        {
            Mesh& mesh = *CreateObjectFromCode<Mesh>();
            m_Meshes.push_back(mesh.GetInstanceID());
            std::vector<Vector3f> positions;
            // Vertex i sits at x = i, so a world-space x tells both node and vertex: vertex 2 of a
            // node at 10 comes out as 12.
            for (uint32_t i = 0; i < count; ++i)
                positions.push_back(Vector3f(float(i), 0, 0));
            EXPECT_TRUE(mesh.SetVertices(positions.data(), count));
            EXPECT_TRUE(mesh.SetIndices(indices.data(), uint32_t(indices.size()), 0, topology, 0, baseVertex));
            mesh.UploadMeshData(false);
            return mesh;
        }

        // A mesh node at x for the mesh.
        uint32_t AddNode(Mesh& mesh, float x, uint32_t staticPieces = 0) { return AddMeshTestNode(m_Queue, m_Data, mesh, x, staticPieces); }

        // Leaves settings.instancing null, so these runs can take the static, dynamic or
        // one-by-one path but not the instanced one.
        void Render(const std::vector<RenderNodeDrawEntry>& entries, bool dynamicBatching = true)
        {
            BatchRenderSettings settings;
            settings.dynamicBatching = dynamicBatching;
            RenderBatch(m_Device, m_Queue, entries.data(), uint32_t(entries.size()), settings, kPositions);
        }

        // firstIndexByte counts bytes, so it is added to the byte pointer before the cast to
        // 16-bit indices. The indices are copied out as stored, without the range's base vertex
        // added.
        std::vector<uint16_t> Indices(const NullGfxDevice::RecordedDraw& draw, const DrawBuffersRange& range) const
        {
            const uint16_t* first = reinterpret_cast<const uint16_t*>(m_Device.GetBufferData(draw.indices) + range.firstIndexByte);
            return std::vector<uint16_t>(first, first + range.indexCount);
        }

        // The x of every vertex the draw's range covers.
        std::vector<float> VertexX(const NullGfxDevice::RecordedDraw& draw) const
        {
            const DrawBuffersRange& range = draw.ranges[0];
            // The start is the stream's byte offset plus the range's base vertex in 12-byte steps;
            // a base vertex of 4 skips 48 bytes. Only the first four bytes of each vertex, its x,
            // are then read.
            const uint8_t* vertices = m_Device.GetBufferData(draw.streams[0].buffer) + draw.streams[0].offset + size_t(range.baseVertex) * 12;
            std::vector<float> x(range.vertexCount);
            for (size_t i = 0; i < x.size(); ++i)
                std::memcpy(&x[i], vertices + i * 12, 4);
            return x;
        }

        // Members are destroyed in reverse order, so the node queue goes before the job queue and
        // both go before the device.
        RecordingGfxDevice m_Device;
        CullingTestJobQueue m_Jobs;
        RenderNodeQueue m_Queue;
        // A deque keeps its existing elements in place when one is appended, so addresses of
        // earlier node data stay valid as nodes are added.
        std::deque<MeshRenderingData> m_Data;
        std::vector<int> m_Meshes;
    };

    TEST_F(BatchRenderingTests, MeshesJoinDynamicBatchesWithinTheVertexAndAttributeLimits)
    {
        // Each failing row breaks one limit only. 301 vertices with one channel is just 301
        // attributes but one vertex too many; 300 with three channels is exactly 900 and passes;
        // 300 with four is 1200. The last row is tiny and fails on its base vertex alone.
        struct Case
        {
            uint32_t vertices;
            uint32_t channels;
            uint32_t baseVertex;
            bool batchable;
        } cases[] = {
            { 301, 1, 0, false },
            { 300, 3, 0, true },
            { 300, 4, 0, false },
            { 10, 1, 1, false },
        };
        // One mesh serves all the rows, because the vertex count and base vertex under test are
        // passed as arguments rather than read from a sub-mesh.
        Mesh& mesh = MakeMesh(301, { 0, 1, 2 }, kPrimitiveTriangles);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.vertices * 10 + c.channels);
            // Sets the lowest c.channels bits, so 3 gives 0x7. The mask is handed over as already
            // filled.
            const uint32_t filled = (1u << c.channels) - 1;
            EXPECT_EQ(c.batchable, CanBatchMesh(mesh.GetSharedMeshData(), filled, c.vertices, c.baseVertex));
        }
        // Bits 3 and 6 are the ends of the filled span, so 4 and 5 are added: 0x8 + 0x10 + 0x20 +
        // 0x40 = 0x78. Bit 0 lies outside the span's range and passes through without pulling in
        // bits 1 and 2. The next mask has nothing in that range and comes back unchanged.
        EXPECT_EQ(0x1u | 0x78u, FillBatchChannelMask(0x1u | (1u << 3) | (1u << 6)));
        EXPECT_EQ(0x7u, FillBatchChannelMask(0x7u));
    }

    TEST_F(BatchRenderingTests, SmallQuadMeshesDrawAsOneBatchInWorldSpace)
    {
        // The eight indices are two quads over the same four vertices, so the index count and the
        // vertex count of the batch differ.
        Mesh& quad = MakeMesh(4, { 0, 1, 2, 3, 0, 1, 2, 3 }, kPrimitiveQuads);
        const uint32_t a = AddNode(quad, 10);
        const uint32_t b = AddNode(quad, 20);
        Render({ { a, 0 }, { b, 0 } });
        ASSERT_EQ(1u, m_Device.GetDraws().size());
        const NullGfxDevice::RecordedDraw& draw = m_Device.GetDraws()[0];
        EXPECT_EQ(kPrimitiveTriangles, draw.ranges[0].topology);
        // Each mesh's 8 quad indices become 12 triangle indices.
        EXPECT_EQ((std::vector<uint16_t>{ 0, 1, 2, 0, 2, 3, 0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 4, 5, 6, 4, 6, 7 }), Indices(draw, draw.ranges[0]));
        // The second mesh's vertices follow the first's four, which is why its indices above start
        // at 4. Its x values start at 20 because each node's own transform has been applied to its
        // vertices.
        EXPECT_EQ((std::vector<float>{ 10, 11, 12, 13, 20, 21, 22, 23 }), VertexX(draw));
    }

    // Mesh nodes' batch callback: the run through the batch renderer, batched only while the
    // batch allows dynamic batching.
    TEST_F(BatchRenderingTests, MeshNodesBatchCallbackDrawsTheRunThroughTheBatchRenderer)
    {
        Mesh& quad = MakeMesh(4, { 0, 1, 2, 3, 0, 1, 2, 3 }, kPrimitiveQuads);
        const std::vector<RenderNodeDrawEntry> entries = { { AddNode(quad, 10), 0 }, { AddNode(quad, 20), 0 } };
        for (const bool dynamicBatching : { true, false })
        {
            // Clearing the record between the two passes keeps the first pass's draw out of the
            // second's count.
            m_Device.ClearCalls();
            const RenderNodeBatch batch = { entries.data(), uint32_t(entries.size()), nullptr, dynamicBatching };
            MeshNode::DrawBatch(m_Queue, batch, kPositions);
            EXPECT_EQ(dynamicBatching ? 1u : 2u, m_Device.GetDraws().size()) << dynamicBatching;
        }
    }

    // Strips are joined by repeating indices, which adds triangles without area. Between the
    // strips the last index 3 and the next first index 4 are each doubled, so the second strip
    // starts at position 6, an even place that keeps its winding. The five-index strip ends with 8
    // repeated. The total is 4 + 2 + 5 + 1 = 12, and the draw's index count must include the extra
    // ones.
    TEST_F(BatchRenderingTests, StripsJoinedInOneBatchCountWhatTheyWrite)
    {
        Mesh& four = MakeMesh(4, { 0, 1, 2, 3 }, kPrimitiveTriangleStrip);
        Mesh& five = MakeMesh(5, { 0, 1, 2, 3, 4 }, kPrimitiveTriangleStrip);
        Render({ { AddNode(four, 0), 0 }, { AddNode(five, 0), 0 } });
        ASSERT_EQ(1u, m_Device.GetDraws().size());
        const NullGfxDevice::RecordedDraw& draw = m_Device.GetDraws()[0];
        EXPECT_EQ(12u, draw.ranges[0].indexCount);
        EXPECT_EQ((std::vector<uint16_t>{ 0, 1, 2, 3, 3, 4, 4, 5, 6, 7, 8, 8 }), Indices(draw, draw.ranges[0]));
    }

    TEST_F(BatchRenderingTests, EntriesThatCannotJoinDrawAlone)
    {
        Mesh& triangle = MakeMesh(3, { 0, 1, 2 }, kPrimitiveTriangles);
        // The fourth vertex is needed by the base vertex: indices 0 to 2 shifted by 1 read
        // vertices 1 to 3.
        Mesh& shifted = MakeMesh(4, { 0, 1, 2 }, kPrimitiveTriangles, 1);
        struct Case
        {
            const char* name;
            std::vector<uint32_t> nodes;
            bool dynamicBatching;
            size_t draws;
        };
        const uint32_t one = AddNode(triangle, 0);
        const uint32_t two = AddNode(triangle, 1);
        const uint32_t based = AddNode(shifted, 2);
        // In the base vertex row the shifted mesh cannot join, which leaves the plain triangle
        // with no partner, so both draw alone. The last row uses the same two nodes as the
        // "batching off" row and differs only in the setting.
        const Case cases[] = {
            { "a single entry", { one }, true, 1 },
            { "batching off", { one, two }, false, 2 },
            { "a base vertex", { based, one }, true, 2 },
            { "two that batch", { one, two }, true, 1 },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            m_Device.ClearCalls();
            std::vector<RenderNodeDrawEntry> entries;
            for (uint32_t node : c.nodes)
                entries.push_back({ node, 0 });
            Render(entries, c.dynamicBatching);
            // An ASSERT, since the check below indexes the first draw and must not run on an empty
            // list.
            ASSERT_EQ(c.draws, m_Device.GetDraws().size());
            // Alone, a node draws from its mesh's own buffers.
            if (c.draws == c.nodes.size())
                EXPECT_EQ(3u, m_Device.GetDraws()[0].ranges[0].indexCount);
        }
    }

    TEST_F(BatchRenderingTests, StaticBatchPiecesDrawAsMergedRangesOfOneDraw)
    {
        Mesh& combined = *CreateObjectFromCode<Mesh>();
        m_Meshes.push_back(combined.GetInstanceID());
        std::vector<Vector3f> positions;
        for (int i = 0; i < 9; ++i)
            positions.push_back(Vector3f(float(i), 0, 0));
        ASSERT_TRUE(combined.SetVertices(positions.data(), 9));
        // The sub-meshes must exist before the loop below fills them by index.
        combined.SetSubMeshCount(3, true);
        const uint32_t pieces[3][3] = { { 0, 1, 2 }, { 3, 4, 5 }, { 6, 7, 8 } };
        for (uint32_t s = 0; s < 3; ++s)
            ASSERT_TRUE(combined.SetIndices(pieces[s], 3, s, kPrimitiveTriangles, 0, 0));
        combined.UploadMeshData(false);
        std::vector<uint32_t> nodes;
        // All three nodes share the combined mesh and are marked as static pieces; the entry's
        // second value picks the sub-mesh that is drawn.
        for (uint32_t s = 0; s < 3; ++s)
            nodes.push_back(AddNode(combined, 0, 3));

        // Sub-meshes 0 and 1 are neighbours in the index buffer (indices 0 to 2 and 3 to 5), so
        // they merge into a single range of 6 indices over 6 vertices.
        Render({ { nodes[0], 0 }, { nodes[1], 1 } });
        ASSERT_EQ(1u, m_Device.GetDraws().size());
        ASSERT_EQ(1u, m_Device.GetDraws()[0].ranges.size());
        EXPECT_EQ(6u, m_Device.GetDraws()[0].ranges[0].indexCount);
        EXPECT_EQ(6u, m_Device.GetDraws()[0].ranges[0].vertexCount);

        m_Device.ClearCalls();
        // Leaving out sub-mesh 1 opens a gap, so the draw keeps two ranges. The second begins at
        // index 6, and 6 indices of 2 bytes put it at byte 12.
        Render({ { nodes[0], 0 }, { nodes[2], 2 } });
        ASSERT_EQ(1u, m_Device.GetDraws().size());
        ASSERT_EQ(2u, m_Device.GetDraws()[0].ranges.size());
        EXPECT_EQ(12u, m_Device.GetDraws()[0].ranges[1].firstIndexByte);
    }

    TEST_F(BatchRenderingTests, APassWithAnInstancingBatcherDrawsTheRunInstanced)
    {
        GpuProgramParameters params;
        // Room for 250 elements of 64 bytes, the size of one 4x4 float matrix. The struct and the
        // matrix parameter below describe the same layout, and the batcher is set up from it.
        const int cb = params.AddConstantBuffer("TrelmInstancing_PerDraw0", 250 * 64, 0);
        params.GetConstantBuffers()[cb].isInstancingBuffer = true;
        const int structure = params.AddStructParam(cb, "TrelmInstancing", 0, 250, 64, nullptr);
        params.AddValueParam("trelm_ObjectToWorldArray", 0, 0, 0, 4, 4, cb, kGpuValueMatrix, structure, nullptr);
        // Only the first stage has parameters; the remaining elements of the array are initialised
        // to null.
        const GpuProgramParameters* stages[kInstancingStageCount] = { &params };
        InstancingBatcher batcher;
        batcher.SetupFromPrograms(stages);
        ASSERT_TRUE(batcher.IsUsable());

        Mesh& triangle = MakeMesh(3, { 0, 1, 2 }, kPrimitiveTriangles);
        const std::vector<RenderNodeDrawEntry> entries = { { AddNode(triangle, 0), 0 }, { AddNode(triangle, 1), 0 }, { AddNode(triangle, 2), 0 } };
        BatchRenderSettings settings;
        // Dynamic batching keeps its default of false, so a single draw here cannot come from
        // merging the meshes on the CPU.
        settings.instancing = &batcher;
        RenderBatch(m_Device, m_Queue, entries.data(), uint32_t(entries.size()), settings, kPositions);
        m_Queue.SyncDependencies();
        ASSERT_EQ(1u, m_Device.GetDraws().size());
        // Three instances of a three-index triangle: the index count stays that of one mesh, where
        // a merged batch would hold 9.
        EXPECT_EQ(3u, m_Device.GetDraws()[0].ranges[0].instanceCount);
        EXPECT_EQ(3u, m_Device.GetDraws()[0].ranges[0].indexCount);
    }
}
