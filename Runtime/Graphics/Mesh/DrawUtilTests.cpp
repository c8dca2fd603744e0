// Drawing mesh subsets on a capturing device: the ranges of triangles, quads and strips from
// rendering data, the subset clamp, rendering data that outlives the mesh, and the sprite-mask
// stencil states.

#include "Runtime/Graphics/Mesh/DrawUtil.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderingData.h"
#include "Runtime/2D/Masking/SpriteMaskStencil.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // Keeps each draw's ranges and the stencil descriptions asked for.
    class CapturingDevice : public RecordingGfxDevice
    {
    public:
        // Ranges are appended one by one, so draws counts ranges while drawnStreams has one entry
        // per call.
        void DrawBuffers(GfxBuffer* indices, int indexSize, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                         VertexDeclaration* declaration) override
        {
            RecordingGfxDevice::DrawBuffers(indices, indexSize, streams, streamCount, ranges, rangeCount, declaration);
            draws.insert(draws.end(), ranges, ranges + rangeCount);
            drawnStreams.push_back(streamCount);
        }
        // The returned handle points into the stencils vector, so it stays valid only while the
        // vector does not reallocate; SetUp reserves the room.
        const DeviceStencilState* CreateStencilState(const GfxStencilState& desc) override
        {
            stencils.push_back(desc);
            return reinterpret_cast<const DeviceStencilState*>(&stencils.back());
        }
        // Plays a bound hull stage (4).
        bool IsShaderActive(ShaderType stage) override
        {
            // Called for the base device's own record. Its answer is dropped, so that tessellating
            // alone decides and the other stages report inactive.
            RecordingGfxDevice::IsShaderActive(stage);
            return tessellating && stage == 4;
        }
        bool tessellating = false;
        std::vector<DrawBuffersRange> draws;
        std::vector<int> drawnStreams;
        std::vector<GfxStencilState> stencils;
    };

    class DrawUtilTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Room for eight descriptions. A ninth would move the vector and leave the handles
            // already given out dangling.
            m_Device.stencils.reserve(8);
            SetGfxDevice(&m_Device);
        }
        void TearDown() override
        {
            // Meshes are kept by instance id because a test may destroy its own, as the first one
            // does; a stored pointer would dangle, while the lookup lets the loop skip it. They go
            // before the device is cleared below.
            for (int32_t id : m_Meshes)
                if (Object* mesh = Object::IDToPointer(id))
                    Object::DestroyObject(mesh);
            SetGfxDevice(nullptr);
        }
        // Eight vertices; submesh 0 triangles, 1 quads, 2 a strip.
        Mesh* MakeThreeSubMeshes()
        {
            Mesh* mesh = CreateObjectFromCode<Mesh>();
            m_Meshes.push_back(mesh->GetInstanceID());
            // The positions can all be zero: the tests look at ranges and counts, never at where a
            // vertex lies.
            const Vector3f positions[8] = {};
            EXPECT_TRUE(mesh->SetVertices(positions, 8));
            mesh->SetSubMeshCount(3, false);
            const uint32_t triangles[3] = { 0, 1, 2 };
            const uint32_t quads[8] = { 0, 1, 2, 3, 4, 5, 6, 7 };
            const uint32_t strip[5] = { 2, 3, 4, 5, 6 };
            EXPECT_TRUE(mesh->SetIndices(triangles, 3, 0, kPrimitiveTriangles, 0, 0));
            EXPECT_TRUE(mesh->SetIndices(quads, 8, 1, kPrimitiveQuads, 0, 0));
            // The last argument is the base vertex. Indices 2 to 6 with base 1 reach vertices 3 to
            // 7, still inside the eight.
            EXPECT_TRUE(mesh->SetIndices(strip, 5, 2, kPrimitiveTriangleStrip, 0, 1));
            return mesh;
        }
        CapturingDevice m_Device;
        std::vector<int32_t> m_Meshes;
    };

    // One channel, so the draws below bind a single vertex stream.
    constexpr uint32_t kPositions = 1u << kShaderChannelVertex;

    TEST_F(DrawUtilTests, RawRangesFollowEachTopology)
    {
        Mesh* mesh = MakeThreeSubMeshes();
        mesh->CreateMesh();
        MeshRenderingData data;
        MeshRenderingData::Init(data, *mesh, nullptr);
        // The byte offsets follow from 2-byte indices stored in submesh order: triangles at 0 (3 x
        // 2 = 6 bytes), quads at 6 (8 x 2 = 16), the strip at 22 (5 x 2 = 10), which ends at 32.
        struct Expected
        {
            int32_t topology;
            uint32_t firstByte, indexCount, baseVertex;
        };
        // The stored indices take 32 bytes; the two quads follow as 12 triangle indices.
        const Expected expected[3] = { { kPrimitiveTriangles, 0, 3, 0 }, { kPrimitiveTriangles, 32, 12, 0 }, { kPrimitiveTriangleStrip, 22, 5, 1 } };
        for (uint32_t subset = 0; subset < 3; ++subset)
        {
            SCOPED_TRACE(subset);
            // Fresh structures for each subset, so that nothing left from the one before can
            // satisfy the checks.
            MeshDrawBuffers buffers;
            MeshDrawInfo info;
            ASSERT_TRUE(DrawUtil::DrawMeshRaw(buffers, info, m_Device, data, kPositions, subset, 0));
            EXPECT_EQ(expected[subset].topology, info.topology);
            EXPECT_EQ(expected[subset].firstByte, info.firstByte);
            EXPECT_EQ(expected[subset].indexCount, info.indexCount);
            EXPECT_EQ(expected[subset].baseVertex, info.baseVertex);
            EXPECT_EQ(1, buffers.streamCount);
            EXPECT_NE(nullptr, buffers.indexBuffer);
        }

        // A bound tessellation stage draws quads as patches and strips as triangles, which
        // follow the quads' triangles at 32 + 12 * 2 bytes.
        m_Device.tessellating = true;
        // Patches use the stored quads, 8 indices from byte 6. The strip of 5 indices holds 3
        // triangles, hence 9 indices, and starts at 32 + 24 = 56.
        const Expected patches[3] = { { kPrimitiveTriangles, 0, 3, 0 }, { kPrimitiveQuads, 6, 8, 0 }, { kPrimitiveTriangles, 56, 9, 1 } };
        for (uint32_t subset = 0; subset < 3; ++subset)
        {
            SCOPED_TRACE(subset);
            MeshDrawBuffers buffers;
            MeshDrawInfo info;
            ASSERT_TRUE(DrawUtil::DrawMeshRaw(buffers, info, m_Device, data, kPositions, subset, 0));
            EXPECT_EQ(patches[subset].topology, info.topology);
            EXPECT_EQ(patches[subset].firstByte, info.firstByte);
            EXPECT_EQ(patches[subset].indexCount, info.indexCount);
        }
        // Needed for the last check: with tessellation on, the strip would give 9 triangle indices
        // instead of 5.
        m_Device.tessellating = false;

        // The data outlives the mesh; the buffers it names stay until the mesh deletes them,
        // but the ranges still come from the data it holds.
        MeshDrawBuffers buffers;
        MeshDrawInfo info;
        Object::DestroyObject(mesh);
        // Subset 9 clamps to the last submesh, 2, whose strip has 5 indices.
        EXPECT_TRUE(DrawUtil::DrawMeshRaw(buffers, info, m_Device, data, kPositions, 9, 0));
        EXPECT_EQ(5u, info.indexCount);
        // The data keeps its share after the mesh is gone, so the test has to release it; shared
        // becomes null afterwards.
        MeshRenderingData::Release(data);
        EXPECT_EQ(nullptr, data.shared);
    }

    TEST_F(DrawUtilTests, DrawMeshUploadsAndDrawsTheClampedSubset)
    {
        Mesh* mesh = MakeThreeSubMeshes();
        // CreateMesh is not called first, so DrawMesh has to upload the mesh itself. Subset 7
        // clamps to min(7, 2) = 2, the strip.
        DrawUtil::DrawMesh(kPositions, *mesh, 7, nullptr);
        ASSERT_EQ(1u, m_Device.draws.size());
        EXPECT_EQ(kPrimitiveTriangleStrip, m_Device.draws[0].topology);
        EXPECT_EQ(5u, m_Device.draws[0].indexCount);
        EXPECT_EQ(1, m_Device.draws[0].baseVertex);
        DrawUtil::DrawMesh(kPositions, *mesh, 1, nullptr);
        ASSERT_EQ(2u, m_Device.draws.size());
        EXPECT_EQ(kPrimitiveTriangles, m_Device.draws[1].topology);
        // Two quads of 4 indices drawn as two triangles each: 2 x 6 = 12.
        EXPECT_EQ(12u, m_Device.draws[1].indexCount);

        // Without submeshes nothing is drawn.
        mesh->SetSubMeshCount(0, false);
        // With a count of 0 there is no last submesh to clamp to, so the number of draws stays at
        // 2.
        DrawUtil::DrawMesh(kPositions, *mesh, 0, nullptr);
        EXPECT_EQ(2u, m_Device.draws.size());
    }

    TEST_F(DrawUtilTests, SpriteMaskInteractionsTestTheStencilAgainstOne)
    {
        EXPECT_NE(nullptr, CreateSpriteMaskStencilState(m_Device, SpriteMaskInteraction::kNone));
        // Even without an interaction a state is made, but with the stencil test off; the loop
        // below therefore starts at 1.
        EXPECT_FALSE(m_Device.stencils[0].enabled);
        const DeviceStencilState* inside = CreateSpriteMaskStencilState(m_Device, SpriteMaskInteraction::kVisibleInsideMask);
        CreateSpriteMaskStencilState(m_Device, SpriteMaskInteraction::kVisibleOutsideMask);
        ASSERT_EQ(3u, m_Device.stencils.size());
        for (size_t i = 1; i < 3; ++i)
        {
            EXPECT_TRUE(m_Device.stencils[i].enabled);
            EXPECT_EQ(0xFF, m_Device.stencils[i].readMask);
            // The mask is only read: with a write mask of 0 the sprite's own draw cannot change
            // the stencil.
            EXPECT_EQ(0, m_Device.stencils[i].writeMask);
            EXPECT_EQ(m_Device.stencils[i].frontCompare, m_Device.stencils[i].backCompare);
            EXPECT_EQ(0, m_Device.stencils[i].frontPass);
        }
        // The reference is on the left of the comparison. With reference 1, 1 <= stencil passes
        // for 1 and above, and 1 > stencil passes for 0 only, so a pixel is visible in exactly one
        // of the two modes.
        EXPECT_EQ(kCompareLessEqual, m_Device.stencils[1].frontCompare);
        EXPECT_EQ(kCompareGreater, m_Device.stencils[2].frontCompare);
        // 3 lies outside the interactions used above: the result is null, and the unchanged count
        // shows that the device was not asked for a state.
        EXPECT_EQ(nullptr, CreateSpriteMaskStencilState(m_Device, SpriteMaskInteraction(3)));
        EXPECT_EQ(3u, m_Device.stencils.size());
        // Drops the calls recorded so far, so that the one expected below comes from setting the
        // state.
        m_Device.ClearCalls();
        SetSpriteMaskStencilState(m_Device, inside);
        ASSERT_EQ(1u, m_Device.Calls().size());
        // The recorded call ends with the stencil reference, which has to be the 1 that the
        // comparisons rely on.
        EXPECT_EQ(" 1", m_Device.Calls()[0].substr(m_Device.Calls()[0].size() - 2));
    }
}
