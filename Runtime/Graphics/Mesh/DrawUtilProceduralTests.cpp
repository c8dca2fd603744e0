// Procedural draws on a capturing device: quads natively or through the shared quad indices,
// the 16,384-quad rule for 16-bit indices, the instancing and indirect capability checks with
// their messages, the frame statistics, and a mesh drawn at a matrix with the matrix restored.

#include "Runtime/Graphics/Mesh/DrawUtil.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Matrix4x4.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // Keeps the procedural draws and the world matrices set.
    class ProceduralCapturingDevice : public RecordingGfxDevice
    {
    public:
        // What count holds depends on the kind: vertices for a direct draw, indices for an indexed
        // one, and the argument buffer's handle for both indirect ones, whose instances stay 0.
        struct Call
        {
            std::string kind;
            int topology;
            int count;
            int instances;
            GfxBuffer* indices;
        };
        // The procedural overrides only record and never forward to the base device. They add
        // nothing to the frame statistics either, so the counts the tests read come from outside
        // them.
        void DrawNullGeometry(int topology, int vertexCount, int instanceCount) override
        {
            calls.push_back(Call{"direct", topology, vertexCount, instanceCount, nullptr});
        }
        void DrawIndexedNullGeometry(int topology, GfxBuffer* indices, int indexCount, int instanceCount, int) override
        {
            calls.push_back(Call{"indexed", topology, indexCount, instanceCount, indices});
        }
        // The offset is dropped, so no test here checks it; the handle goes into count.
        void DrawNullGeometryIndirect(int topology, int argumentBuffer, uint32_t) override
        {
            calls.push_back(Call{"indirect", topology, argumentBuffer, 0, nullptr});
        }
        void DrawIndexedNullGeometryIndirect(int topology, GfxBuffer* indices, int argumentBuffer, uint32_t) override
        {
            calls.push_back(Call{"indexed indirect", topology, argumentBuffer, 0, indices});
        }
        // The base call keeps its own record. The world matrix has to be read here, during the
        // draw, because DrawMeshWithMatrix has put the old one back by the time it returns.
        void DrawBuffers(GfxBuffer* indices, int indexSize, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                         VertexDeclaration* declaration) override
        {
            RecordingGfxDevice::DrawBuffers(indices, indexSize, streams, streamCount, ranges, rangeCount, declaration);
            meshDrawMatrices.push_back(GetWorldMatrix());
        }
        std::vector<Call> calls;
        std::vector<Matrix4x4f> meshDrawMatrices;
    };

    // The capabilities a test changes, restored after it.
    struct SavedCaps
    {
        // Members initialise in declaration order, so this reference must stay first: the copies
        // below read through it.
        GraphicsCaps& caps = GetGraphicsCaps();
        bool nativeQuad = caps.hasNativeQuad;
        bool indices32 = caps.has32BitIndexBuffer;
        int32_t instancing = caps.instancingSupport;
        uint32_t shaderCaps = caps.shaderCaps;
        bool randomWrite = caps.hasRandomWrite;
        // Runs with the fixture's destruction, so the capabilities come back even when an ASSERT
        // leaves a test early.
        ~SavedCaps()
        {
            caps.hasNativeQuad = nativeQuad;
            caps.has32BitIndexBuffer = indices32;
            caps.instancingSupport = instancing;
            caps.shaderCaps = shaderCaps;
            caps.hasRandomWrite = randomWrite;
        }
    };

    // GoogleTest builds a new fixture for each test, so the recorded calls start empty. The
    // capabilities are global and would leak into later tests without m_Caps.
    class DrawUtilProceduralTests : public ::testing::Test
    {
    protected:
        DrawUtilProceduralTests() { SetGfxDevice(&m_Device); }
        // The body runs before the members are destroyed, so the global device pointer is cleared
        // while m_Device still exists.
        ~DrawUtilProceduralTests() override { SetGfxDevice(nullptr); }

        ProceduralCapturingDevice m_Device;
        SavedCaps m_Caps;
    };
}

TEST_F(DrawUtilProceduralTests, QuadsDrawNativelyOrAsTrianglesOfTheSharedQuadIndices)
{
    // Lives for the whole test, so the error list checked further down covers each draw made up to
    // that point.
    TestLogCapture log;
    GetGraphicsCaps().hasNativeQuad = false;
    GetGraphicsCaps().has32BitIndexBuffer = false;
    // A quad takes 4 vertices and becomes 6 indices: 7 vertices give 7 / 4 = 1 quad and 6 indices.
    // 65,536 vertices give 16,384 quads whose highest index is 65,535, the last value 16 bits can
    // hold.
    const struct Case
    {
        const char* what;
        int topology, vertices;
        std::string kind;
        int drawnTopology, drawnCount;
    } cases[] = {
        {"one quad as two triangles", kPrimitiveQuads, 4, "indexed", kPrimitiveTriangles, 6},
        {"a partial quad is dropped", kPrimitiveQuads, 7, "indexed", kPrimitiveTriangles, 6},
        {"16,384 quads fit 16-bit indices", kPrimitiveQuads, 65536, "indexed", kPrimitiveTriangles, 16384 * 6},
        {"other topologies draw as they are", kPrimitiveLines, 10, "direct", kPrimitiveLines, 10},
    };
    for (const Case& c : cases)
    {
        m_Device.calls.clear();
        DrawUtil::DrawProcedural(c.topology, c.vertices, 1);
        // An ASSERT rather than an EXPECT, since the lines after it index calls[0].
        ASSERT_EQ(1u, m_Device.calls.size()) << c.what;
        EXPECT_EQ(c.kind, m_Device.calls[0].kind) << c.what;
        EXPECT_EQ(c.drawnTopology, m_Device.calls[0].topology) << c.what;
        EXPECT_EQ(c.drawnCount, m_Device.calls[0].count) << c.what;
        // The pointer is compared too: the quads have to use the device's shared buffer, not one
        // made for the draw.
        if (c.kind == "indexed")
            EXPECT_EQ(m_Device.GetQuadIndexBuffer(16384), m_Device.calls[0].indices) << c.what;
    }
    EXPECT_TRUE(log.Errors().empty());

    // Fewer than four vertices draw nothing, silently.
    m_Device.calls.clear();
    // 3 / 4 is 0 quads. That this logs nothing is proved below, where the error list holds just
    // the message of the next draw.
    DrawUtil::DrawProcedural(kPrimitiveQuads, 3, 1);
    EXPECT_TRUE(m_Device.calls.empty());
    // 16,385 quads need 32-bit indices.
    DrawUtil::DrawProcedural(kPrimitiveQuads, 65540, 1);
    // 65,540 vertices are 16,385 quads with a highest index of 65,539, past the 16-bit range, so
    // the draw is refused.
    EXPECT_TRUE(m_Device.calls.empty());
    EXPECT_EQ(std::vector<std::string>{"Too much quads for DrawProcedural (platform does not support 32bits index buffer)"}, log.Errors());
    // Only this capability changes, so the same draw going through shows that the index width
    // alone stopped it. The refused draws left calls empty, which is why one call is expected
    // without clearing.
    GetGraphicsCaps().has32BitIndexBuffer = true;
    DrawUtil::DrawProcedural(kPrimitiveQuads, 65540, 1);
    ASSERT_EQ(1u, m_Device.calls.size());
    EXPECT_EQ(16385 * 6, m_Device.calls[0].count);

    // Native quads stay quads.
    GetGraphicsCaps().hasNativeQuad = true;
    // Cleared so that calls[0] is the native draw and not the 32-bit one before it.
    m_Device.calls.clear();
    DrawUtil::DrawProcedural(kPrimitiveQuads, 4, 1);
    ASSERT_EQ(1u, m_Device.calls.size());
    EXPECT_EQ("direct", m_Device.calls[0].kind);
    EXPECT_EQ(kPrimitiveQuads, m_Device.calls[0].topology);
}

TEST_F(DrawUtilProceduralTests, InstancesNeedInstancingAndDrawsCountInTheStatistics)
{
    TestLogCapture log;
    GetGraphicsCaps().instancingSupport = 0;
    // The statistics are compared with these starting values, so the test does not depend on them
    // being zero.
    const uint64_t drawsBefore = m_Device.GetFrameStats().drawCalls;
    const uint64_t verticesBefore = m_Device.GetFrameStats().vertices;
    DrawUtil::DrawProcedural(kPrimitiveTriangles, 9, 1);
    // A null index buffer will do, as the capturing device only stores the pointer.
    DrawUtil::DrawProceduralIndexed(kPrimitiveTriangles, nullptr, 6, 1);
    EXPECT_EQ(2u, m_Device.calls.size()) << "one instance never asks for instancing";
    EXPECT_TRUE(log.Errors().empty());
    // Two and three instances are both refused. Each logs once, and the indexed draw uses the same
    // message as the direct one.
    DrawUtil::DrawProcedural(kPrimitiveTriangles, 9, 2);
    DrawUtil::DrawProceduralIndexed(kPrimitiveTriangles, nullptr, 6, 3);
    EXPECT_EQ(2u, m_Device.calls.size());
    EXPECT_EQ(std::vector<std::string>(2, "Can't do instanced Graphics.DrawProcedural"), log.Errors());

    GetGraphicsCaps().instancingSupport = 1;
    DrawUtil::DrawProcedural(kPrimitiveTriangles, 9, 4);
    ASSERT_EQ(3u, m_Device.calls.size());
    // The refused draws recorded nothing, so the first instanced draw is the third call, at index
    // 2.
    EXPECT_EQ(4, m_Device.calls[2].instances);
    // Three draws: 9 + 6 + 9 x 4 vertices.
    EXPECT_EQ(drawsBefore + 3, m_Device.GetFrameStats().drawCalls);
    // Vertices count once per instance: 9 x 1 + 6 x 1 + 9 x 4 = 51. The two refused draws, 9 x 2
    // and 6 x 3, are not in the sum.
    EXPECT_EQ(verticesBefore + 9 + 6 + 36, m_Device.GetFrameStats().vertices);
}

TEST_F(DrawUtilProceduralTests, IndirectDrawsCheckTheirCapabilitiesBufferAndQuads)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasNativeQuad = false;
    // Each refused case breaks one condition and meets the others, so a message points at one
    // check; the order of the checks is not covered. Handle 5 stands for no real buffer, as the
    // device only records it.
    const struct Case
    {
        const char* what;
        bool compute, randomWrite;
        int buffer, topology;
        bool indexed;
        const char* error; // null: drawn
    } cases[] = {
        {"no compute shaders", false, true, 5, kPrimitiveTriangles, false, "Can't do indirect Graphics.DrawProcedural"},
        {"no random write", true, false, 5, kPrimitiveTriangles, true, "Can't do indirect Graphics.DrawProcedural"},
        {"buffer handle 0", true, true, 0, kPrimitiveTriangles, false, "Graphics.DrawProceduralIndirect with invalid buffer"},
        {"indexed, handle 0", true, true, 0, kPrimitiveTriangles, true, "Graphics.DrawProceduralIndirect with invalid buffer"},
        {"quads without quad topology", true, true, 5, kPrimitiveQuads, false, "DrawProceduralIndirect can't draw quads if platform does not support quad topology"},
        {"indexed quads are not checked", true, true, 5, kPrimitiveQuads, true, nullptr},
        {"drawn", true, true, 5, kPrimitiveTriangles, false, nullptr},
    };
    for (const Case& c : cases)
    {
        // Declared inside the loop so that each case starts with an empty error list.
        TestLogCapture log;
        // The whole word is replaced, so the case decides the result whatever the platform
        // reported; m_Caps puts the old word back.
        caps.shaderCaps = c.compute ? 0x4000u : 0u;
        caps.hasRandomWrite = c.randomWrite;
        m_Device.calls.clear();
        // The statistics add up over the cases, so each case takes its own starting values.
        const uint64_t draws = m_Device.GetFrameStats().drawCalls;
        const uint64_t vertices = m_Device.GetFrameStats().vertices;
        if (c.indexed)
            DrawUtil::DrawProceduralIndexedIndirect(c.topology, nullptr, c.buffer, 16);
        else
            DrawUtil::DrawProceduralIndirect(c.topology, c.buffer, 16);
        if (c.error != nullptr)
        {
            EXPECT_TRUE(m_Device.calls.empty()) << c.what;
            EXPECT_EQ(std::vector<std::string>{c.error}, log.Errors()) << c.what;
            // A refused draw must not show up in the statistics.
            EXPECT_EQ(draws, m_Device.GetFrameStats().drawCalls) << c.what;
            continue;
        }
        ASSERT_EQ(1u, m_Device.calls.size()) << c.what;
        // For an indirect draw this is the buffer handle, not a number of vertices.
        EXPECT_EQ(c.buffer, m_Device.calls[0].count) << c.what;
        EXPECT_TRUE(log.Errors().empty()) << c.what;
        EXPECT_EQ(draws + 1, m_Device.GetFrameStats().drawCalls) << c.what;
        EXPECT_EQ(vertices, m_Device.GetFrameStats().vertices) << "the counts are on the GPU";
    }
}

TEST_F(DrawUtilProceduralTests, AMeshAtAMatrixDrawsItsSubmeshesAndRestoresTheWorldMatrix)
{
    Mesh& mesh = *CreateObjectFromCode<Mesh>();
    const Vector3f positions[6] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(2, 0, 0), Vector3f(3, 0, 0), Vector3f(2, 1, 0)};
    ASSERT_TRUE(mesh.SetVertices(positions, 6));
    mesh.SetSubMeshCount(2, false);
    // The two submeshes share no vertex, and there are two so that subset -1 has more than one to
    // draw.
    const uint32_t first[3] = {0, 1, 2}, second[3] = {3, 4, 5};
    ASSERT_TRUE(mesh.SetIndices(first, 3, 0, kPrimitiveTriangles, 0, 0));
    ASSERT_TRUE(mesh.SetIndices(second, 3, 1, kPrimitiveTriangles, 0, 0));
    mesh.CreateMesh();

    // The old matrix moves x by -4 and the new one y by 7. As they differ in separate cells, the
    // drawn matrix and the restored one cannot be mistaken for each other.
    Matrix4x4f before = Matrix4x4f::identity;
    before.Get(0, 3) = -4.0f;
    m_Device.SetWorldMatrix(before);
    Matrix4x4f placed = Matrix4x4f::identity;
    placed.Get(1, 3) = 7.0f;
    const uint32_t positionsChannel = 1u << kShaderChannelVertex;
    DrawUtil::DrawMeshWithMatrix(positionsChannel, mesh, -1, placed);
    ASSERT_EQ(2u, m_Device.meshDrawMatrices.size()) << "every submesh";
    for (const Matrix4x4f& drawn : m_Device.meshDrawMatrices)
        EXPECT_EQ(7.0f, drawn.Get(1, 3));
    EXPECT_EQ(-4.0f, m_Device.GetWorldMatrix().Get(0, 3)) << "restored";
    m_Device.meshDrawMatrices.clear();
    // The overload with an explicit transform type, and subset 1 instead of -1: a single draw.
    DrawUtil::DrawMeshWithMatrix(positionsChannel, mesh, 1, placed, 0);
    EXPECT_EQ(1u, m_Device.meshDrawMatrices.size()) << "the one submesh";
    Object::DestroyObject(&mesh);
}
