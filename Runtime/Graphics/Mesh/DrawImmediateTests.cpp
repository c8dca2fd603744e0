// The device's immediate mode over the dynamic VBO on the recording device: chunks of 768
// vertices (a strip continued from its last two vertices, lists split on primitive boundaries),
// the vertex as written, the shader check at the end, and the state's resets.

#include "Runtime/GfxDevice/DrawImmediate.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace DrawImmediateTestsDetail
{
    // Each test sends vertices through the device's immediate calls and reads back the recorded
    // draws. The x coordinate serves as a vertex's identity, so a list of x values shows which
    // vertices a draw holds and in what order.
    class DrawImmediateTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InstallDynamicVBO();
            ResetDynamicBufferModeForTests();
            // Most tests need a bound program, since ImmediateEnd otherwise logs an error and
            // draws nothing.
            BindProgram(true);
        }
        void TearDown() override
        {
            // The device is still alive here, because gtest destroys the fixture's members only
            // after TearDown returns.
            ReleaseAllDynamicBuffers(m_Device);
            ResetDynamicBufferModeForTests();
        }

        // A vertex program bound, as a material's SetPass leaves it, or none.
        void BindProgram(bool bound)
        {
            // Only the address of this static is used, as a non-null pointer for entry 1; the
            // entries without an initialiser are null.
            static int s_Program;
            GpuProgram* const programs[6] = { nullptr, bound ? reinterpret_cast<GpuProgram*>(&s_Program) : nullptr };
            m_Device.SetShadersThreadable(programs, nullptr, nullptr);
        }

        // Vertices with x = first, first + 1, ... in the topology.
        void Vertices(int first, int count)
        {
            for (int i = 0; i < count; ++i)
                m_Device.ImmediateVertex(float(first + i), 0, 0);
        }

        // The vertices the draw drew.
        std::vector<ImmediateVertexData> Drawn(size_t draw) const
        {
            // at() throws on a missing draw or range, so the test fails there instead of reading
            // past the end.
            const NullGfxDevice::RecordedDraw& record = m_Device.GetDraws().at(draw);
            const DrawBuffersRange& range = record.ranges.at(0);
            // An ASSERT cannot be used here, because it needs a function that returns void.
            EXPECT_EQ(sizeof(ImmediateVertexData), record.streams[0].stride);
            // The first vertex lies at the stream's offset plus firstVertex strides. With the
            // 88-byte vertex, a range that starts at vertex 768 begins 67584 bytes after that
            // offset.
            const uint8_t* bytes = m_Device.GetBufferData(record.streams[0].buffer) + record.streams[0].offset + size_t(range.firstVertex) * sizeof(ImmediateVertexData);
            std::vector<ImmediateVertexData> vertices(range.vertexCount);
            std::memcpy(vertices.data(), bytes, vertices.size() * sizeof(ImmediateVertexData));
            return vertices;
        }
        std::vector<float> DrawnX(size_t draw) const
        {
            std::vector<float> x;
            for (const ImmediateVertexData& vertex : Drawn(draw))
                x.push_back(vertex.position[0]);
            return x;
        }
        // The expected counterpart of Vertices: Run(766, 2) is { 766, 767 }. Integers this small
        // are exact as floats, so comparing with equality is sound.
        static std::vector<float> Run(int first, int count)
        {
            std::vector<float> x;
            for (int i = 0; i < count; ++i)
                x.push_back(float(first + i));
            return x;
        }

        RecordingGfxDevice m_Device;
    };

    // The first chunk takes 768 vertices and leaves 232; with the two repeated ones the second
    // holds 234. That makes 766 + 232 = 998 triangles, the same as an unsplit strip of 1000. The
    // repeat starts at the even vertex 766, so the alternating winding carries on unchanged.
    TEST_F(DrawImmediateTests, AStripOf1000VerticesDrawsAsChunksOf768And234)
    {
        m_Device.ImmediateBegin(kPrimitiveTriangleStrip, -1);
        Vertices(0, 1000);
        m_Device.ImmediateEnd();
        ASSERT_EQ(2u, m_Device.GetDraws().size());
        EXPECT_EQ(kPrimitiveTriangleStrip, m_Device.GetDraws()[0].ranges[0].topology);
        EXPECT_EQ(Run(0, 768), DrawnX(0));
        // The second chunk begins with the strip's vertices 767 and 768, so no triangle is lost.
        std::vector<float> second = Run(766, 2);
        const std::vector<float> rest = Run(768, 232);
        second.insert(second.end(), rest.begin(), rest.end());
        EXPECT_EQ(second, DrawnX(1));
    }

    TEST_F(DrawImmediateTests, ListsSplitOnPrimitiveBoundaries)
    {
        struct Case
        {
            int topology;
            int vertices;
            std::vector<std::vector<float>> draws;
        };
        // Each case gives the topology, the number of vertices sent and the x values expected in
        // each draw.
        const Case cases[] = {
            // 768 vertices are 256 triangles: drawn when the chunk fills; the 769th opens the next.
            { kPrimitiveTriangles, 768, { Run(0, 768) } },
            { kPrimitiveTriangles, 771, { Run(0, 768), Run(768, 3) } },
            { kPrimitiveLines, 770, { Run(0, 768), Run(768, 2) } },
            // A line strip loses the segment between its chunks.
            { kPrimitiveLineStrip, 770, { Run(0, 768), Run(768, 2) } },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.topology);
            SCOPED_TRACE(c.vertices);
            // Drops the draws of the previous case, so that the counts and draw indices below
            // start from zero.
            m_Device.ClearCalls();
            m_Device.ImmediateBegin(c.topology, -1);
            Vertices(0, c.vertices);
            // For exactly 768 vertices this draw is also the last one: ImmediateEnd must not add
            // an empty second draw.
            if (c.vertices >= 768)
                EXPECT_EQ(1u, m_Device.GetDraws().size()) << "the full chunk draws before the end";
            m_Device.ImmediateEnd();
            ASSERT_EQ(c.draws.size(), m_Device.GetDraws().size());
            for (size_t d = 0; d < c.draws.size(); ++d)
                EXPECT_EQ(c.draws[d], DrawnX(d));
        }
    }

    // Attributes are current state that ImmediateVertex copies into the vertex, so a setter
    // affects the vertices after it and stays in force until changed.
    TEST_F(DrawImmediateTests, TheVertexCarriesEveryAttributeAndUnitFourIsIgnored)
    {
        m_Device.ImmediateBegin(kPrimitiveTriangles, -1);
        // The first vertex has the defaults: white, everything else 0.
        m_Device.ImmediateVertex(1, 2, 3);
        m_Device.ImmediateNormal(0, 0, -1);
        m_Device.ImmediateColor(0.25f, 0.5f, 0.75f, 1);
        // Sets all four units; the next call then replaces unit 2 alone, which is why the expected
        // vertex has { 4, 5, 6 } there and { 7, 8, 9 } in the others.
        m_Device.ImmediateTexCoordAll(7, 8, 9);
        m_Device.ImmediateTexCoord(2, 4, 5, 6);
        // Units 4 and -1 lie outside the four stored ones. The value 100 would show up in the
        // comparison if either call wrote into the vertex.
        m_Device.ImmediateTexCoord(4, 100, 100, 100);
        m_Device.ImmediateTexCoord(-1, 100, 100, 100);
        m_Device.ImmediateVertex(4, 5, 6);
        m_Device.ImmediateVertex(7, 8, 9);
        m_Device.ImmediateEnd();
        ASSERT_EQ(1u, m_Device.GetDraws().size());
        const std::vector<ImmediateVertexData> drawn = Drawn(0);
        ASSERT_EQ(3u, drawn.size());
        const ImmediateVertexData first = { { 1, 2, 3 }, { 0, 0, 0 }, { 1, 1, 1, 1 }, { { 0, 0, 0 }, { 0, 0, 0 }, { 0, 0, 0 }, { 0, 0, 0 } } };
        const ImmediateVertexData second = { { 4, 5, 6 }, { 0, 0, -1 }, { 0.25f, 0.5f, 0.75f, 1 }, { { 7, 8, 9 }, { 7, 8, 9 }, { 4, 5, 6 }, { 7, 8, 9 } } };
        // Compares the bytes of the whole vertex, so a value in the wrong attribute fails as well
        // as a wrong value.
        EXPECT_EQ(0, std::memcmp(&first, &drawn[0], sizeof(first)));
        EXPECT_EQ(0, std::memcmp(&second, &drawn[1], sizeof(second)));
        // No setter ran between the second and third vertices, so the third keeps the colour.
        EXPECT_EQ(7.0f, drawn[2].position[0]);
        EXPECT_EQ(0.25f, drawn[2].color[0]);
    }

    TEST_F(DrawImmediateTests, TheLayoutPlacesTheMasksChannels)
    {
        const VertexChannelsInfo all = ImmediateModeState::ChannelsForMask(~0u);
        // Expected byte offsets by channel, with -1 for a channel that must be absent even though
        // the mask asks for all. Each offset adds the sizes before it: 12 bytes of position, 12 of
        // normal, 16 of colour, then 12 for each texture coordinate, as in 24 + 16 = 40.
        const int offsets[kVertexChannelCount] = { 0, 12, -1, 24, 40, 52, 64, 76, -1, -1, -1, -1, -1, -1 };
        for (int channel = 0; channel < kVertexChannelCount; ++channel)
        {
            SCOPED_TRACE(channel);
            const VertexChannelDesc& desc = all.channels[channel];
            if (offsets[channel] < 0)
            {
                EXPECT_FALSE(all.IsPresent(channel));
                continue;
            }
            EXPECT_EQ(0, desc.stream);
            EXPECT_EQ(offsets[channel], desc.offset);
            EXPECT_EQ(0, desc.format);
            // Only the low four bits of the dimension are compared; colour has four components and
            // the other channels three.
            EXPECT_EQ(channel == 3 ? 4 : 3, desc.dimension & 15);
        }
        // Position and texture coordinate 0 only.
        const VertexChannelsInfo some = ImmediateModeState::ChannelsForMask(0x11);
        // Bit n of the mask selects channel n: 0x11 has bits 0 and 4 set.
        for (int channel = 0; channel < kVertexChannelCount; ++channel)
            EXPECT_EQ(channel == 0 || channel == 4, some.IsPresent(channel)) << channel;
    }

    TEST_F(DrawImmediateTests, TooFewVerticesReleaseTheChunkAndDrawNothing)
    {
        m_Device.ImmediateBegin(kPrimitiveTriangles, -1);
        Vertices(0, 2);
        m_Device.ImmediateEnd();
        EXPECT_TRUE(m_Device.GetDraws().empty());
        // The chunk that the two vertices opened still has its write ended once, although nothing
        // is drawn.
        EXPECT_EQ(1, m_Device.Count("EndBufferWrite"));
        // Closed: the next primitive opens its own chunk.
        m_Device.ImmediateBegin(kPrimitiveTriangles, -1);
        // Starting at 10 makes any vertex left over from the abandoned primitive visible in the
        // drawn x values.
        Vertices(10, 3);
        m_Device.ImmediateEnd();
        ASSERT_EQ(1u, m_Device.GetDraws().size());
        EXPECT_EQ(Run(10, 3), DrawnX(0));
    }

    // The second begin neither changes the topology nor drops the vertex already sent. The two
    // vertices therefore form one line; as triangles they would have been too few to draw.
    TEST_F(DrawImmediateTests, BeginWhileOpenKeepsTheFirstPrimitive)
    {
        m_Device.ImmediateBegin(kPrimitiveLines, -1);
        m_Device.ImmediateVertex(0, 0, 0);
        m_Device.ImmediateBegin(kPrimitiveTriangles, 0);
        m_Device.ImmediateVertex(1, 0, 0);
        m_Device.ImmediateEnd();
        ASSERT_EQ(1u, m_Device.GetDraws().size());
        EXPECT_EQ(kPrimitiveLines, m_Device.GetDraws()[0].ranges[0].topology);
        EXPECT_EQ(Run(0, 2), DrawnX(0));
    }

    // The missing program is reported at the end of the primitive, and its chunk must still be
    // closed there.
    TEST_F(DrawImmediateTests, WithoutAPassTheEndLogsAndDrawsNothing)
    {
        BindProgram(false);
        TestLogCapture log;
        m_Device.ImmediateBegin(kPrimitiveTriangles, -1);
        Vertices(0, 3);
        m_Device.ImmediateEnd();
        EXPECT_TRUE(m_Device.GetDraws().empty());
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("GL.End requires material.SetPass before!", log.Messages()[0]);
        // The prefix is 31 characters long, so the check ignores whatever follows it, such as the
        // file extension.
        EXPECT_EQ("Runtime/GfxDevice/DrawImmediate", log.Files()[0].substr(0, 31));
        EXPECT_EQ(1, m_Device.Count("EndBufferWrite"));
        // The primitive closed: with a pass the next one draws.
        BindProgram(true);
        m_Device.ImmediateBegin(kPrimitiveTriangles, -1);
        Vertices(0, 3);
        m_Device.ImmediateEnd();
        EXPECT_EQ(1u, m_Device.GetDraws().size());
        // The count is still the one message from before, so the second primitive logged nothing.
        EXPECT_EQ(1u, log.Count());
    }

    // The state is invalidated inside an open primitive: the current colour and texture
    // coordinates return to their defaults, yet the primitive stays open and its single point is
    // drawn.
    TEST_F(DrawImmediateTests, InvalidatingTheStateResetsTheVertexAndReleasingFreesTheState)
    {
        m_Device.ImmediateBegin(kPrimitivePoints, -1);
        m_Device.ImmediateColor(0, 0, 0, 0);
        m_Device.ImmediateTexCoordAll(5, 5, 5);
        m_Device.InvalidateState();
        m_Device.ImmediateVertex(0, 0, 0);
        m_Device.ImmediateEnd();
        ASSERT_EQ(1u, m_Device.GetDraws().size());
        const ImmediateVertexData drawn = Drawn(0).at(0);
        EXPECT_EQ(1.0f, drawn.color[3]);
        EXPECT_EQ(0.0f, drawn.texCoords[3][0]);

        // An immediate primitive after the device released its shared buffers draws nothing.
        m_Device.ReleaseSharedBuffers();
        // Removes the point's draw from the record, so that the check for no draws covers only the
        // triangle below.
        m_Device.ClearCalls();
        m_Device.ImmediateBegin(kPrimitiveTriangles, -1);
        Vertices(0, 3);
        m_Device.ImmediateEnd();
        EXPECT_TRUE(m_Device.GetDraws().empty());
    }
}
