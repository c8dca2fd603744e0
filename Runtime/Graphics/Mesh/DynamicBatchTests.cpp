// The device's dynamic batches over the dynamic VBO: meshes transformed into one chunk and
// drawn once with the identity matrix, their indices rebased (quads as triangles), the batch
// statistics; no batch without Begin; a mesh too large for the chunk is refused.

#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/VertexTransform.h"
#include "Runtime/Math/Matrix4x4.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace DynamicBatchTestsDetail
{
    class DynamicBatchTests : public ::testing::Test
    {
    protected:
        void SetUp() override { InstallDynamicVBO(); ResetDynamicBufferModeForTests(); }
        void TearDown() override
        {
            ReleaseAllDynamicBuffers(m_Device);
            ResetDynamicBufferModeForTests();
        }

        // What the last draw drew: its indices and the x of each vertex.
        std::vector<uint16_t> DrawnIndices() const
        {
            const NullGfxDevice::RecordedDraw& draw = m_Device.GetDraws().back();
            const uint16_t* indices = reinterpret_cast<const uint16_t*>(m_Device.GetBufferData(draw.indices) + draw.ranges[0].firstIndexByte);
            return std::vector<uint16_t>(indices, indices + draw.ranges[0].indexCount);
        }
        std::vector<float> DrawnX(uint32_t stride) const
        {
            const NullGfxDevice::RecordedDraw& draw = m_Device.GetDraws().back();
            const uint8_t* vertices = m_Device.GetBufferData(draw.streams[0].buffer) + draw.streams[0].offset + size_t(draw.ranges[0].baseVertex) * stride;
            std::vector<float> x(draw.ranges[0].vertexCount);
            for (size_t i = 0; i < x.size(); ++i)
                std::memcpy(&x[i], vertices + i * stride, 4);
            return x;
        }

        RecordingGfxDevice m_Device;
    };

    // A unit quad along x at 0..3, with a colour word after each position.
    struct Vertex
    {
        float position[3];
        uint32_t color;
    };
    const Vertex kQuad[4] = { { { 0, 0, 0 }, 1 }, { { 1, 0, 0 }, 2 }, { { 2, 0, 0 }, 3 }, { { 3, 0, 0 }, 4 } };
    const uint16_t kQuadIndices[4] = { 0, 1, 2, 3 };

    TEST_F(DynamicBatchTests, TwoQuadsDrawAsOneBatchOfTriangles)
    {
        Matrix4x4f moved;
        moved.SetTranslate(Vector3f(10, 0, 0));
        m_Device.BeginDynamicBatch(0, 0, 16, nullptr, 8, 8, kPrimitiveQuads);
        m_Device.DynamicBatchMesh(Matrix4x4f::identity, kQuad, 0, 4, kQuadIndices, 4, 0, sizeof(Vertex), 4);
        m_Device.DynamicBatchMesh(moved, kQuad, 0, 4, kQuadIndices, 4, 0, sizeof(Vertex), 4);
        m_Device.EndDynamicBatch(0);
        ASSERT_EQ(1u, m_Device.GetDraws().size());
        EXPECT_EQ((std::vector<uint16_t>{ 0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7 }), DrawnIndices());
        EXPECT_EQ((std::vector<float>{ 0, 1, 2, 3, 10, 11, 12, 13 }), DrawnX(16));
        const GfxDeviceStats& stats = m_Device.GetFrameStats();
        EXPECT_EQ(1u, stats.dynamicBatches);
        EXPECT_EQ(2u, stats.dynamicBatchedMeshes);
        // Four triangles, not the quad formula over the twelve written indices.
        EXPECT_EQ(4u, stats.dynamicBatchedPrimitives);
        EXPECT_EQ(8u, stats.dynamicBatchedVertices);
    }

    TEST_F(DynamicBatchTests, StripsJoinAndASubRangeIsRebased)
    {
        const uint16_t strip[5] = { 1, 2, 3, 4, 5 };
        Vertex six[6];
        for (int i = 0; i < 6; ++i)
            six[i] = { { float(i), 0, 0 }, 0 };
        m_Device.BeginDynamicBatch(0, 0, 16, nullptr, 9, 12, kPrimitiveTriangleStrip);
        m_Device.DynamicBatchMesh(Matrix4x4f::identity, kQuad, 0, 4, kQuadIndices, 4, 0, sizeof(Vertex), 4);
        // The second mesh's vertices 1..5 follow the first's four.
        m_Device.DynamicBatchMesh(Matrix4x4f::identity, six, 1, 5, strip, 5, 0, sizeof(Vertex), 4);
        m_Device.EndDynamicBatch(0);
        EXPECT_EQ((std::vector<uint16_t>{ 0, 1, 2, 3, 3, 4, 4, 5, 6, 7, 8, 8 }), DrawnIndices());
        EXPECT_EQ((std::vector<float>{ 0, 1, 2, 3, 1, 2, 3, 4, 5 }), DrawnX(16));
        EXPECT_EQ(10u, m_Device.GetFrameStats().dynamicBatchedPrimitives);
    }

    TEST_F(DynamicBatchTests, NothingHappensWithoutAnOpenBatch)
    {
        m_Device.DynamicBatchMesh(Matrix4x4f::identity, kQuad, 0, 4, kQuadIndices, 4, 0, sizeof(Vertex), 4);
        m_Device.EndDynamicBatch(0);
        // A chunk the dynamic VBO refuses (no stride) opens nothing either.
        m_Device.BeginDynamicBatch(0, 0, 0, nullptr, 4, 4, kPrimitiveQuads);
        m_Device.DynamicBatchMesh(Matrix4x4f::identity, kQuad, 0, 4, kQuadIndices, 4, 0, sizeof(Vertex), 4);
        m_Device.EndDynamicBatch(0);
        EXPECT_TRUE(m_Device.GetDraws().empty());
        EXPECT_EQ(0u, m_Device.GetFrameStats().dynamicBatches);
    }

    TEST_F(DynamicBatchTests, AMeshPastTheChunkIsRefused)
    {
        m_Device.BeginDynamicBatch(0, 0, 16, nullptr, 6, 12, kPrimitiveQuads);
        m_Device.DynamicBatchMesh(Matrix4x4f::identity, kQuad, 0, 4, kQuadIndices, 4, 0, sizeof(Vertex), 4);
        TestLogCapture log;
        m_Device.DynamicBatchMesh(Matrix4x4f::identity, kQuad, 0, 4, kQuadIndices, 4, 0, sizeof(Vertex), 4);
        // Another vertex size than the batch's stride would write past each vertex.
        m_Device.DynamicBatchMesh(Matrix4x4f::identity, kQuad, 0, 2, kQuadIndices, 4, kTransformConstantColor, sizeof(Vertex), 4);
        EXPECT_EQ(2u, log.Count());
        m_Device.EndDynamicBatch(0);
        EXPECT_EQ((std::vector<uint16_t>{ 0, 1, 2, 0, 2, 3 }), DrawnIndices());
        EXPECT_EQ(1u, m_Device.GetFrameStats().dynamicBatchedMeshes);
    }
}
