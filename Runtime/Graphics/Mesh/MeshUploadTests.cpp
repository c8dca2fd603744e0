// Mesh upload on the recording device: a static mesh makes its buffers once and recreates
// them when changed, a dynamic one is rewritten in place every frame; the "data stays valid"
// flag on shared bytes but not on converted quads; draw ranges of converted submeshes,
// primitive counts, the bounds guard, data dropped after a non-readable upload, and the
// buffers released when the mesh goes.

#include "Runtime/Graphics/Mesh/Mesh.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
    // Installs a recording device for each test and checks at the end that no buffer outlives its
    // mesh. Tests make meshes through Make or MakeSquare, which register them for destruction, and
    // then read the device's list of calls or the bytes it stored.
    class MeshUploadTests : public ::testing::Test
    {
    protected:
        void SetUp() override { SetGfxDevice(&m_Device); }
        void TearDown() override
        {
            // The meshes go while the device is still installed, so that their buffers are
            // released through it before the live count is checked. IDs are kept instead of
            // pointers, so a mesh that is already gone is simply skipped.
            for (int32_t id : m_Meshes)
                if (Object* mesh = Object::IDToPointer(id))
                    Object::DestroyObject(mesh);
            EXPECT_EQ(0, m_Device.GetLiveBufferCount());
            // The device is a member of the fixture and is about to be destroyed, so the global
            // pointer must not outlast it.
            SetGfxDevice(nullptr);
        }
        Mesh* Make()
        {
            Mesh* mesh = CreateObjectFromCode<Mesh>();
            m_Meshes.push_back(mesh->GetInstanceID());
            return mesh;
        }
        // Four vertices in a quad, drawn as two triangles.
        Mesh* MakeSquare(float z = 0.0f)
        {
            Mesh* mesh = Make();
            const Vector3f positions[4] = { Vector3f(0, 0, z), Vector3f(1, 0, z), Vector3f(1, 1, z), Vector3f(0, 1, z) };
            EXPECT_TRUE(mesh->SetVertices(positions, 4));
            const uint32_t indices[6] = { 0, 1, 2, 0, 2, 3 };
            EXPECT_TRUE(mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, 0, 0));
            return mesh;
        }
        // Matches the whole operation name, which must be followed by a space or the end of the
        // call. "UpdateBuffer" therefore does not count "UpdateBufferContents".
        int Count(const char* operation) const
        {
            int count = 0;
            for (const std::string& call : m_Device.Calls())
                if (call.compare(0, std::strlen(operation), operation) == 0 && (call.size() == std::strlen(operation) || call[std::strlen(operation)] == ' '))
                    ++count;
            return count;
        }
        // Returns the last word of each matching call as text, in call order; for buffer updates
        // that is the flags value.
        std::vector<std::string> UpdateFlags(const char* operation) const
        {
            std::vector<std::string> flags;
            for (const std::string& call : m_Device.Calls())
                if (call.compare(0, std::strlen(operation) + 1, std::string(operation) + " ") == 0)
                    flags.push_back(call.substr(call.rfind(' ') + 1));
            return flags;
        }
        RecordingGfxDevice m_Device;
        std::vector<int32_t> m_Meshes;
    };

    TEST_F(MeshUploadTests, AStaticMeshMakesItsBuffersOnceAndRecreatesThemWhenChanged)
    {
        Mesh* mesh = MakeSquare();
        mesh->CreateMesh();
        // One buffer for the single vertex stream and one for the indices.
        EXPECT_EQ(2, Count("CreateBuffer"));
        EXPECT_EQ(0, mesh->GetFlags() & (Mesh::kVertexDataDirty | Mesh::kIndexDataDirty));
        const MeshBuffers& buffers = mesh->GetUploadedBuffers();
        ASSERT_NE(nullptr, buffers.indexBuffer);
        // Six indices of 2 bytes each.
        EXPECT_EQ(12u, buffers.indexBuffer->GetSize());
        ASSERT_NE(nullptr, buffers.streams[0].buffer);
        // Three floats of position; the mesh has no other channel.
        EXPECT_EQ(12u, buffers.streams[0].stride);
        // Float 2 of the stream is the z of the first vertex, the value the tests change to tell
        // uploads apart.
        EXPECT_EQ(0.0f, reinterpret_cast<const float*>(m_Device.GetBufferData(buffers.streams[0].buffer))[2]);
        EXPECT_NE(nullptr, buffers.vertexFormat);
        // The shared bytes stay valid: the device holds the shared data until it is done.
        EXPECT_EQ((std::vector<std::string>{ "1", "1" }), UpdateFlags("UpdateBuffer"));

        m_Device.ClearCalls();
        // Nothing is dirty at this point, so this call must create no buffer.
        mesh->CreateMesh();
        EXPECT_EQ(0, Count("CreateBuffer"));
        const Vector3f moved[4] = { Vector3f(0, 0, 5), Vector3f(1, 0, 5), Vector3f(1, 1, 5), Vector3f(0, 1, 5) };
        ASSERT_TRUE(mesh->SetVertices(moved, 4));
        mesh->CreateMesh();
        // Only the vertices were set again, so the stream's buffer is replaced and the index
        // buffer stays.
        EXPECT_EQ(1, Count("DeleteBuffer"));
        EXPECT_EQ(1, Count("CreateBuffer"));
        EXPECT_EQ(5.0f, reinterpret_cast<const float*>(m_Device.GetBufferData(mesh->GetUploadedBuffers().streams[0].buffer))[2]);
    }

    TEST_F(MeshUploadTests, ADynamicMeshIsRewrittenInPlaceEveryFrame)
    {
        Mesh* mesh = MakeSquare();
        mesh->MarkDynamic();
        mesh->CreateMesh();
        EXPECT_EQ(2, Count("CreateBuffer"));
        const GfxBuffer* vertexBuffer = mesh->GetUploadedBuffers().streams[0].buffer;
        EXPECT_EQ(kGfxBufferUsageDynamic, vertexBuffer->GetDesc().usage);
        m_Device.ClearCalls();
        for (int frame = 1; frame <= 3; ++frame)
        {
            const float z = float(frame);
            const Vector3f positions[4] = { Vector3f(0, 0, z), Vector3f(1, 0, z), Vector3f(1, 1, z), Vector3f(0, 1, z) };
            ASSERT_TRUE(mesh->SetVertices(positions, 4));
            // The same number of indices with the winding reversed: the bytes change but the
            // buffer description does not, which is what allows a rewrite in place.
            const uint32_t indices[6] = { 0, 2, 1, 0, 3, 2 };
            ASSERT_TRUE(mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, 0, 0));
            mesh->CreateMesh();
            // Read through the pointer taken before the loop, which also shows that the buffer was
            // never replaced.
            EXPECT_EQ(z, reinterpret_cast<const float*>(m_Device.GetBufferData(vertexBuffer))[2]);
        }
        EXPECT_EQ(0, Count("CreateBuffer"));
        EXPECT_EQ(0, Count("DeleteBuffer"));
        // Three frames with one vertex and one index update each.
        EXPECT_EQ(6, Count("UpdateBufferContents"));
        EXPECT_EQ(vertexBuffer, mesh->GetUploadedBuffers().streams[0].buffer);
    }

    TEST_F(MeshUploadTests, RenderWorkKeepsTheBuffersItHoldsWhileTheMeshUploadsAnew)
    {
        Mesh* mesh = MakeSquare();
        mesh->CreateMesh();
        MeshBuffers* held = mesh->AcquireMeshBuffers();
        GfxBuffer* oldStream = held->streams[0].buffer;
        // One vertex more than before, so the stream needs a buffer of another size.
        const Vector3f grown[5] = {};
        ASSERT_TRUE(mesh->SetVertices(grown, 5));
        mesh->CreateMesh();
        // The reference taken above made the upload work on a copy of the set, while the held one
        // keeps its old stream.
        EXPECT_NE(held, &mesh->GetUploadedBuffers());
        EXPECT_EQ(oldStream, held->streams[0].buffer);
        EXPECT_NE(oldStream, mesh->GetUploadedBuffers().streams[0].buffer);
        // Gives back the reference from AcquireMeshBuffers; otherwise the old buffers would still
        // be live when TearDown counts them.
        SharedObject::Release(held);
    }

    TEST_F(MeshUploadTests, QuadsAndStripsUploadAsTriangleListsAfterTheStoredIndices)
    {
        Mesh* mesh = Make();
        const Vector3f positions[4] = { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0) };
        ASSERT_TRUE(mesh->SetVertices(positions, 4));
        mesh->SetSubMeshCount(2, false);
        const uint32_t quads[6] = { 0, 1, 2, 3, 0, 1 };
        const uint32_t strip[4] = { 0, 1, 3, 2 };
        ASSERT_TRUE(mesh->SetIndices(quads, 6, 0, kPrimitiveQuads, 0, 0));
        ASSERT_TRUE(mesh->SetIndices(strip, 4, 1, kPrimitiveTriangleStrip, 0, 0));
        mesh->CreateMesh();
        // One whole quad: the 2 indices left over are dropped.
        const MeshDrawInfo quadDraw = mesh->GetSubMeshDrawInfo(0, false);
        EXPECT_EQ(kPrimitiveTriangles, quadDraw.topology);
        EXPECT_EQ(6u, quadDraw.indexCount);
        // The stored part is 6 + 4 indices of 2 bytes, so the first derived list starts at byte
        // 20.
        EXPECT_EQ(20u, quadDraw.firstByte);
        const MeshDrawInfo stripDraw = mesh->GetSubMeshDrawInfo(1, false);
        EXPECT_EQ(kPrimitiveTriangleStrip, stripDraw.topology);
        // Without tessellation the strip is drawn from its stored indices, which follow the 12
        // bytes of the quad range.
        EXPECT_EQ(12u, stripDraw.firstByte);
        EXPECT_EQ(kPrimitiveTriangles, mesh->GetSubMeshDrawInfo(1, true).topology);
        EXPECT_EQ(6u, mesh->GetSubMeshDrawInfo(1, true).indexCount);
        // Quads remain quads for tessellation, the opposite of the strip.
        EXPECT_EQ(kPrimitiveQuads, mesh->GetSubMeshDrawInfo(0, true).topology);

        const GfxBuffer* indexBuffer = mesh->GetUploadedBuffers().indexBuffer;
        // 10 stored indices, 6 from the quad and 6 from the strip: 22 of 2 bytes each.
        ASSERT_EQ(44u, indexBuffer->GetSize());
        const uint16_t* uploaded = reinterpret_cast<const uint16_t*>(m_Device.GetBufferData(indexBuffer));
        // Skips the 10 stored indices. The quad 0 1 2 3 becomes 0 1 2 and 0 2 3. The strip 0 1 3 2
        // becomes 0 1 3 and 3 1 2, with the first two indices of the second triangle swapped to
        // keep the winding.
        EXPECT_EQ((std::vector<uint16_t>{ 0, 1, 2, 0, 2, 3, 0, 1, 3, 3, 1, 2 }), std::vector<uint16_t>(uploaded + 10, uploaded + 22));
        // The converted copy is freed after the upload: the device may not keep the pointer.
        EXPECT_EQ((std::vector<std::string>{ "1", "0" }), UpdateFlags("UpdateBuffer"));
    }

    TEST_F(MeshUploadTests, PrimitiveCountsByTopology)
    {
        Mesh* mesh = Make();
        const Vector3f positions[8] = {};
        ASSERT_TRUE(mesh->SetVertices(positions, 8));
        const int topologies[6] = { kPrimitiveTriangles, kPrimitiveTriangleStrip, kPrimitiveQuads, kPrimitiveLines, kPrimitiveLineStrip, kPrimitivePoints };
        // In the order of the topologies: 6 / 3 triangles, 5 - 2 in the strip, two quads of two
        // triangles each, 4 / 2 lines, 3 - 1 in the line strip and 2 points.
        const uint32_t counts[6] = { 6, 5, 8, 4, 3, 2 };
        mesh->SetSubMeshCount(6, false);
        const uint32_t indices[8] = { 0, 1, 2, 3, 4, 5, 6, 7 };
        for (int i = 0; i < 6; ++i)
            ASSERT_TRUE(mesh->SetIndices(indices, counts[i], uint32_t(i), topologies[i], 0, 0));
        // 2 + 3 + 4 + 2 + 2 + 2.
        EXPECT_EQ(15u, mesh->GetPrimitiveCount());
    }

    TEST_F(MeshUploadTests, NonFiniteBoundsClearTheMeshWithTheNameInTheMessage)
    {
        Mesh* mesh = MakeSquare();
        mesh->SetName("broken");
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // One NaN component is enough to make the squared length of the center NaN. The vertices
        // themselves are fine, so it is the bounds alone that trigger the guard.
        mesh->SetBounds(AABB(Vector3f(nan, 0, 0), Vector3f(1, 1, 1)));
        TestLogCapture log;
        mesh->CreateMesh();
        ASSERT_EQ(1u, log.Count());
        // A find result of 0 means the message begins with this text.
        EXPECT_EQ(0u, log.Messages()[0].find("Mesh 'broken': abnormal mesh bounds"));
        EXPECT_EQ(0u, mesh->GetVertexCount());
        // Clearing removes the vertices but leaves the channel layout in place.
        EXPECT_TRUE(mesh->HasChannel(kShaderChannelVertex));
        EXPECT_EQ(Vector3f::zero, mesh->GetBounds().GetExtent());
        // The guard returns before any buffer is made, so the square never reaches the device.
        EXPECT_EQ(0, Count("CreateBuffer"));
    }

    TEST_F(MeshUploadTests, ANonReadableUploadDropsWhatIsNoLongerNeeded)
    {
        // Both passes upload as non-readable; only the bone weights set in the second one make the
        // data stay.
        for (bool keepVertices : { false, true })
        {
            Mesh* mesh = MakeSquare();
            if (keepVertices)
            {
                const BoneWeights4 weights[4] = {};
                ASSERT_TRUE(mesh->SetBoneWeights(weights, 4));
            }
            mesh->UploadMeshData(true);
            EXPECT_FALSE(mesh->IsReadable());
            // Skinning still needs the vertices of a mesh with bone weights.
            EXPECT_EQ(keepVertices, mesh->HasVertexDataInMemory());
            // The indices follow the vertices: either all 6 of them at 2 bytes remain, or none.
            EXPECT_EQ(keepVertices ? 12u : 0u, mesh->GetSharedMeshData().indexBuffer.size());
            EXPECT_NE(nullptr, mesh->GetUploadedBuffers().streams[0].buffer);
        }
        // Without a device nothing is uploaded and nothing dropped.
        SetGfxDevice(nullptr);
        Mesh* unuploaded = MakeSquare();
        unuploaded->UploadMeshData(true);
        // The upload returns early when there is no device, so the only copy of the vertices must
        // survive.
        EXPECT_TRUE(unuploaded->HasVertexDataInMemory());
        // TearDown destroys the meshes of the loop above, whose buffers have to be released
        // through this device.
        SetGfxDevice(&m_Device);
    }

    TEST_F(MeshUploadTests, MarkingDynamicDirtiesEverythingOnlyTheFirstTime)
    {
        Mesh* mesh = MakeSquare();
        mesh->CreateMesh();
        mesh->MarkDynamic();
        // The upload had cleared both dirty flags, so their presence here comes from MarkDynamic.
        EXPECT_EQ(Mesh::kVertexDataDirty | Mesh::kIndexDataDirty | Mesh::kDynamic, mesh->GetFlags());
        mesh->CreateMesh();
        mesh->MarkDynamic();
        // The second call finds the mesh already dynamic and returns, which leaves the flags as
        // the upload left them.
        EXPECT_EQ(Mesh::kDynamic, mesh->GetFlags());
    }
}

namespace
{
    // Calls MeshBuffers directly with a local device passed as an argument, without a mesh or an
    // installed global device.
    TEST(MeshBuffersTests, AnIndexUpdateRewritesInPlaceOnlyForRewritableUsages)
    {
        RecordingGfxDevice device;
        const uint16_t indices[3] = { 0, 1, 2 };
        for (uint32_t usage : { 0u, 2u })
        {
            SCOPED_TRACE(usage);
            MeshBuffers buffers(kMemDefault);
            GfxBufferDesc desc;
            desc.size = sizeof(indices);
            desc.target = kGfxBufferTargetIndex;
            desc.usage = usage;
            desc.stride = 2;
            buffers.UpdateIndexBuffer(device, desc, indices, 0);
            GfxBuffer* first = buffers.indexBuffer;
            ASSERT_NE(nullptr, first);
            // Drops the calls of the first update, so the count below covers the second one alone.
            device.ClearCalls();
            buffers.UpdateIndexBuffer(device, desc, indices, 0);
            const bool inPlace = usage == 2;
            // A recreated buffer may come back at the freed one's address: the calls tell the two apart.
            if (inPlace)
            {
                EXPECT_EQ(first, buffers.indexBuffer);
            }
            // A rewrite is a single call. Otherwise there are three, beginning with the delete of
            // the old buffer.
            ASSERT_EQ(inPlace ? 1u : 3u, device.Calls().size());
            EXPECT_EQ(0u, device.Calls()[0].find(inPlace ? "UpdateBufferContents" : "DeleteBuffer"));
            // Released by hand while the device still exists, so the live count can be checked for
            // each usage in turn.
            buffers.ReleaseAll(device);
            EXPECT_EQ(0, device.GetLiveBufferCount());
        }
    }
}
