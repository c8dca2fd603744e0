/*
 * Fills and draws the quad on a recording device, then inspects the bytes in its vertex buffer and
 * the draws it logged. The fixture sets up the dynamic buffer before each test and releases it
 * afterwards, so no buffer state carries over between tests.
 */
#include "Runtime/Graphics/Mesh/ScreenQuad.h"

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ScreenQuadTestsDetail
{
    class ScreenQuadTests : public ::testing::Test
    {
    protected:
        void SetUp() override { InstallDynamicVBO(); ResetDynamicBufferModeForTests(); }
        void TearDown() override
        {
            // The buffers are released here while m_Device, a member of the fixture, is still
            // alive.
            ReleaseAllDynamicBuffers(m_Device);
            ResetDynamicBufferModeForTests();
        }

        // The four vertices the last fill wrote, read back from the device's buffer.
        void ReadQuad(ScreenQuadVertex (&out)[4])
        {
            const DynamicBufferChunk& chunk = m_Device.GetDynamicVBO()->GetVertexChunk();
            ASSERT_NE(nullptr, chunk.buffer);
            const uint8_t* bytes = m_Device.GetBufferData(chunk.buffer);
            ASSERT_NE(nullptr, bytes);
            std::memcpy(out, bytes + GetDynamicBufferChunkOffset(chunk), sizeof(out));
        }

        RecordingGfxDevice m_Device;
    };

    TEST_F(ScreenQuadTests, CornersCarryTheRectangleWithVReversedWhenFlipped)
    {
        // The rectangle spans u 0.25 to 0.75 and v 0.5 to 0.75. Flipping swaps the two v values at
        // each corner and leaves positions and u alone.
        const Rectf uv(0.25f, 0.5f, 0.5f, 0.25f);
        struct Case { bool flip; float v[4]; };
        const Case cases[] = {
            { false, { 0.5f, 0.75f, 0.75f, 0.5f } },
            { true, { 0.75f, 0.5f, 0.5f, 0.75f } },
        };
        const float positions[4][2] = { { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 0 } };
        const float u[4] = { 0.25f, 0.25f, 0.75f, 0.75f };
        for (const Case& c : cases)
        {
            ASSERT_TRUE(FillScreenQuad(m_Device, c.flip, uv));
            ScreenQuadVertex quad[4];
            ReadQuad(quad);
            for (int i = 0; i < 4; ++i)
            {
                SCOPED_TRACE(testing::Message() << "flip " << c.flip << " corner " << i);
                EXPECT_EQ(positions[i][0], quad[i].x);
                EXPECT_EQ(positions[i][1], quad[i].y);
                EXPECT_FLOAT_EQ(0.1f, quad[i].z);
                EXPECT_FLOAT_EQ(u[i], quad[i].u);
                EXPECT_FLOAT_EQ(c.v[i], quad[i].v);
            }
        }
    }

    TEST_F(ScreenQuadTests, DrawsTwoTrianglesOfTwentyByteVerticesForEveryCall)
    {
        ASSERT_TRUE(FillScreenQuad(m_Device, false, Rectf(0.0f, 0.0f, 1.0f, 1.0f)));
        // Drops whatever the fill recorded, so that the list below holds just the two draws made
        // from that single fill.
        m_Device.ClearCalls();
        DrawScreenQuad(m_Device);
        DrawScreenQuad(m_Device);
        const auto& draws = m_Device.GetDraws();
        ASSERT_EQ(2u, draws.size());
        for (const auto& draw : draws)
        {
            // One stream with a stride of 20 means position and texture coordinate are interleaved
            // in the same record.
            ASSERT_EQ(1u, draw.streams.size());
            EXPECT_EQ(20u, draw.streams[0].stride);
            ASSERT_EQ(1u, draw.ranges.size());
            EXPECT_EQ(kPrimitiveTriangles, draw.ranges[0].topology);
            EXPECT_EQ(6u, draw.ranges[0].indexCount);
            EXPECT_EQ(4u, draw.ranges[0].vertexCount);
        }
    }
}
