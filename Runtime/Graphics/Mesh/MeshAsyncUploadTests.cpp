// Streamed vertices through the asynchronous upload: the loading thread's awake queues them
// (the mesh shows the device layout without bytes), the main thread's awake waits and takes
// the buffers over, converted to the device's formats on the way when it needs others; a
// failed read, a mesh destroyed while its upload runs, the collision prebake from the read
// vertices, quads, and the stored form of a streamed mesh with its hostile variants.

#include "Runtime/Graphics/Mesh/Mesh.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/AsyncUpload/AsyncUploadManager.h"
#include "Runtime/Graphics/Mesh/MeshAsyncUpload.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    constexpr uint32_t kStreamOffset = 16;

    class MeshAsyncUploadTests : public FileSystemTest
    {
    protected:
        void SetUp() override
        {
            FileSystemTest::SetUp();
            CreateAsyncReadManager();
            // A ring kept between uploads: freeing it schedules a job the test program's
            // shut-down (jobs before the manager) could not wait for.
            m_Settings = MeshAsyncUpload::GetSettings();
            MeshAsyncUpload::SetSettings(AsyncUploadSettings{ 1, true });
            m_Caps = GetGraphicsCaps();
            // A device that reads every vertex format.
            for (uint32_t& dimensions : GetGraphicsCaps().vertexFormatDimensions)
                dimensions = 0xF;
            SetGfxDevice(&m_Device);
        }
        void TearDown() override
        {
            for (int32_t id : m_Meshes)
                if (Object* mesh = Object::IDToPointer(id))
                    Object::DestroyObject(mesh);
            EXPECT_EQ(0, m_Device.GetLiveBufferCount());
            SetGfxDevice(nullptr);
            GetGraphicsCaps() = m_Caps;
            MeshAsyncUpload::SetSettings(m_Settings);
            DestroyAsyncReadManager();
            FileSystemTest::TearDown();
        }
        Mesh* Make()
        {
            Mesh* mesh = CreateObjectFromCode<Mesh>();
            m_Meshes.push_back(mesh->GetInstanceID());
            return mesh;
        }
        // A square of four coloured vertices (two triangles, or one quad), not readable.
        Mesh* MakeSquare(int topology = kPrimitiveTriangles)
        {
            Mesh* mesh = Make();
            mesh->SetName("square");
            const Vector3f positions[4] = { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0) };
            EXPECT_TRUE(mesh->SetVertices(positions, 4));
            const ColorRGBA32 colours[4] = { ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 255), ColorRGBA32(0, 0, 255, 255), ColorRGBA32(255, 255, 255, 0) };
            mesh->SetColors32(colours, 4);
            const uint16_t triangles[6] = { 0, 1, 2, 0, 2, 3 };
            const uint16_t quad[4] = { 0, 1, 2, 3 };
            EXPECT_TRUE(mesh->SetIndices(topology == kPrimitiveQuads ? quad : triangles, topology == kPrimitiveQuads ? 4 : 6, 0, topology, Mesh::kIndices16Bit, 0));
            mesh->SetIsReadable(false);
            return mesh;
        }
        // Moves the mesh's vertex bytes into a file at kStreamOffset and names it as the stream.
        void StreamVertices(Mesh& mesh, const std::string& file = "mesh.resS")
        {
            const VertexData& vertices = mesh.GetVertexData();
            m_StreamedBytes.assign(vertices.GetDataPtr(), vertices.GetDataPtr() + vertices.GetDataSize());
            m_Scratch.Write("mesh.resS", std::string(kStreamOffset, 'x') + std::string(m_StreamedBytes.begin(), m_StreamedBytes.end()));
            StreamingInfo& stream = mesh.GetStreamDataForWriting();
            stream.path.assign((m_Scratch / file).c_str());
            stream.offset = kStreamOffset;
            stream.size = uint32_t(vertices.GetDataSize());
        }
        std::vector<uint8_t> Bytes(const GfxBuffer* buffer) const
        {
            const uint8_t* data = m_Device.GetBufferData(buffer);
            return data != nullptr ? std::vector<uint8_t>(data, data + buffer->GetSize()) : std::vector<uint8_t>();
        }
        static int CountErrors(const TestLogCapture& log, const std::string& text)
        {
            int count = 0;
            for (size_t i = 0; i < log.Messages().size(); ++i)
                count += (log.Modes()[i] & 1) != 0 && log.Messages()[i].find(text) != std::string::npos ? 1 : 0;
            return count;
        }

        RecordingGfxDevice m_Device;
        GraphicsCaps m_Caps;
        AsyncUploadSettings m_Settings{};
        std::vector<int32_t> m_Meshes;
        std::vector<uint8_t> m_StreamedBytes;
        TestWatchdog m_Watchdog{"MeshAsyncUploadTests"};
    };
}

TEST_F(MeshAsyncUploadTests, StreamedVerticesArriveInTheDeviceBuffersAtTheAwake)
{
    Mesh* mesh = MakeSquare();
    StreamVertices(*mesh);
    const std::vector<uint8_t> indices(mesh->GetSharedMeshData().indexBuffer.begin(), mesh->GetSharedMeshData().indexBuffer.end());
    mesh->AwakeFromLoadThreaded();
    ASSERT_TRUE(mesh->HasPendingAsyncUpload());
    EXPECT_EQ(nullptr, mesh->GetVertexData().GetDataPtr());
    EXPECT_EQ(4u, mesh->GetVertexCount());
    // Not readable: the device keeps the indices.
    EXPECT_TRUE(mesh->GetSharedMeshData().indexBuffer.empty());

    mesh->AwakeFromLoad(0);
    EXPECT_FALSE(mesh->HasPendingAsyncUpload());
    const MeshBuffers& buffers = mesh->GetUploadedBuffers();
    ASSERT_NE(nullptr, buffers.streams[0].buffer);
    EXPECT_EQ(m_StreamedBytes, Bytes(buffers.streams[0].buffer));
    EXPECT_EQ(mesh->GetVertexData().GetStream(0).stride, buffers.streams[0].stride);
    ASSERT_NE(nullptr, buffers.indexBuffer);
    EXPECT_EQ(indices, Bytes(buffers.indexBuffer));
    EXPECT_NE(nullptr, buffers.vertexFormat);
    EXPECT_EQ(0, mesh->GetFlags() & (Mesh::kVertexDataDirty | Mesh::kIndexDataDirty));
    EXPECT_NE(0u, mesh->GetMeshID());
    EXPECT_EQ(2, m_Device.GetLiveBufferCount());
}

TEST_F(MeshAsyncUploadTests, VerticesTheDeviceCannotReadAreConvertedOnTheWay)
{
    // No 8-bit normalised channels: colours become halves.
    GetGraphicsCaps().vertexFormatDimensions[kVertexFormatUNorm8] = 0;
    Mesh* mesh = MakeSquare();
    StreamVertices(*mesh);
    mesh->AwakeFromLoadThreaded();
    ASSERT_TRUE(mesh->HasPendingAsyncUpload());
    // The CPU layout already shows what the device gets.
    EXPECT_EQ(MakeVertexFormatAndDimension(kVertexFormatFloat16, 4), mesh->GetVertexData().GetChannel(kShaderChannelColor).GetFormatAndDimension());
    mesh->AwakeFromLoad(0);

    const VertexData& layout = mesh->GetVertexData();
    const MeshBuffers& buffers = mesh->GetUploadedBuffers();
    const ChannelInfo& colour = layout.GetChannel(kShaderChannelColor);
    const GfxBuffer* stream = buffers.streams[colour.stream].buffer;
    ASSERT_NE(nullptr, stream);
    const std::vector<uint8_t> bytes = Bytes(stream);
    const uint32_t stride = layout.GetStream(colour.stream).stride;
    ASSERT_EQ(size_t(4 * stride), bytes.size());
    // Vertex 3 is (1, 1, 1, 0): three halves of 1.0 and one of 0.
    uint16_t halves[4];
    std::memcpy(halves, bytes.data() + 3 * stride + colour.offset, sizeof(halves));
    EXPECT_EQ(0x3C00, halves[0]);
    EXPECT_EQ(0x3C00, halves[1]);
    EXPECT_EQ(0x3C00, halves[2]);
    EXPECT_EQ(0x0000, halves[3]);
    // Positions pass unchanged: vertex 2 is (1, 1, 0).
    Vector3f position;
    std::memcpy(&position, bytes.data() + 2 * stride + layout.GetChannel(kShaderChannelVertex).offset, sizeof(position));
    EXPECT_EQ(Vector3f(1, 1, 0), position);
}

TEST_F(MeshAsyncUploadTests, AFailedReadKeepsNoBuffersAndSaysSo)
{
    Mesh* mesh = MakeSquare();
    StreamVertices(*mesh, "missing.resS");
    TestLogCapture log;
    mesh->AwakeFromLoadThreaded();
    ASSERT_TRUE(mesh->HasPendingAsyncUpload());
    mesh->AwakeFromLoad(0);
    EXPECT_EQ(1, CountErrors(log, "Failed loading async data for mesh"));
    EXPECT_EQ(nullptr, mesh->GetUploadedBuffers().streams[0].buffer);
    EXPECT_EQ(nullptr, mesh->GetUploadedBuffers().indexBuffer);
    EXPECT_EQ(0, m_Device.GetLiveBufferCount());
}

TEST_F(MeshAsyncUploadTests, AMeshDestroyedWhileItsUploadRunsTakesTheBuffersAlong)
{
    Mesh* mesh = MakeSquare();
    StreamVertices(*mesh);
    mesh->AwakeFromLoadThreaded();
    ASSERT_TRUE(mesh->HasPendingAsyncUpload());
    Object::DestroyObject(mesh);
    EXPECT_EQ(0, m_Device.GetLiveBufferCount());
}

namespace
{
// What the physics module's prebake would cook from: the mesh as the hook sees it.
struct PrebakeSight
{
    int calls = 0;
    std::vector<Vector3f> positions;
    size_t indexBytes = 0;
};
PrebakeSight s_Prebake;

void RecordPrebake(Mesh& mesh)
{
    ++s_Prebake.calls;
    s_Prebake.positions.clear();
    if (mesh.GetVertexData().GetDataPtr() != nullptr)
        for (uint32_t i = 0; i < mesh.GetVertexCount(); ++i)
            s_Prebake.positions.push_back(mesh.GetPositions()[i]);
    s_Prebake.indexBytes = mesh.GetSharedMeshData().indexBuffer.size();
}
}

TEST_F(MeshAsyncUploadTests, AStreamedMeshThatAsksForCollisionMeshesIsPrebakedFromTheReadVertices)
{
    const MeshCollisionHooks saved = GetMeshCollisionHooks();
    MeshCollisionHooks hooks;
    hooks.prebake = &RecordPrebake;
    SetMeshCollisionHooks(hooks);
    for (int32_t flags : { 0, Mesh::kBakeTriangleCollision })
    {
        SCOPED_TRACE(flags);
        s_Prebake = PrebakeSight();
        Mesh* mesh = MakeSquare();
        mesh->SetMeshUsageFlags(flags);
        StreamVertices(*mesh);
        mesh->AwakeFromLoadThreaded();
        mesh->AwakeFromLoad(0);
        if (flags == 0)
            EXPECT_EQ(0, s_Prebake.calls);
        else
        {
            ASSERT_EQ(1, s_Prebake.calls);
            ASSERT_EQ(4u, s_Prebake.positions.size());
            EXPECT_EQ(Vector3f(1, 1, 0), s_Prebake.positions[2]);
            EXPECT_EQ(12u, s_Prebake.indexBytes);
        }
        // Afterwards the mesh is as any streamed one that cannot be read.
        EXPECT_EQ(nullptr, mesh->GetVertexData().GetDataPtr());
        EXPECT_EQ(4u, mesh->GetVertexCount());
        EXPECT_TRUE(mesh->GetSharedMeshData().indexBuffer.empty());
        ASSERT_NE(nullptr, mesh->GetUploadedBuffers().streams[0].buffer);
        EXPECT_EQ(m_StreamedBytes, Bytes(mesh->GetUploadedBuffers().streams[0].buffer));
    }
    SetMeshCollisionHooks(saved);
}

TEST_F(MeshAsyncUploadTests, StreamedQuadsUploadTheirTriangleLists)
{
    Mesh* mesh = MakeSquare(kPrimitiveQuads);
    StreamVertices(*mesh);
    mesh->AwakeFromLoadThreaded();
    mesh->AwakeFromLoad(0);
    const GfxBuffer* indices = mesh->GetUploadedBuffers().indexBuffer;
    ASSERT_NE(nullptr, indices);
    // The stored quad, then (0, 1, 2) and (0, 2, 3).
    const uint16_t expected[10] = { 0, 1, 2, 3, 0, 1, 2, 0, 2, 3 };
    EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(expected), reinterpret_cast<const uint8_t*>(expected + 10)), Bytes(indices));
    const MeshDrawInfo draw = mesh->GetSubMeshDrawInfo(0, false);
    EXPECT_EQ(kPrimitiveTriangles, draw.topology);
    EXPECT_EQ(8u, draw.firstByte);
    EXPECT_EQ(6u, draw.indexCount);
}

TEST_F(MeshAsyncUploadTests, TheStoredFormOfAStreamedMeshAndItsHostileVariants)
{
    // Readable, so it keeps the indices the stored form needs.
    Mesh* source = MakeSquare();
    source->SetIsReadable(true);
    StreamVertices(*source);
    source->AwakeFromLoadThreaded();
    source->AwakeFromLoad(0);
    // The layout without bytes and the stream, as a streamed mesh is stored.
    Stored stored = StoreObject(*source);

    Mesh* read = Make();
    {
        TestLogCapture log;
        CheckedReadInto(*read, stored);
        EXPECT_EQ(0u, log.Count()) << (log.Count() != 0 ? log.Messages()[0] : "");
    }
    EXPECT_EQ(4u, read->GetVertexCount());
    EXPECT_EQ(nullptr, read->GetVertexData().GetDataPtr());
    EXPECT_EQ(source->GetStreamData().size, read->GetStreamData().size);
    EXPECT_EQ(std::string(source->GetStreamData().path.c_str()), std::string(read->GetStreamData().path.c_str()));
    read->AwakeFromLoadThreaded();
    read->AwakeFromLoad(0);
    ASSERT_NE(nullptr, read->GetUploadedBuffers().streams[0].buffer);
    EXPECT_EQ(m_StreamedBytes, Bytes(read->GetUploadedBuffers().streams[0].buffer));

    // A stream that does not hold the layout's bytes, or no stream at all: an empty mesh and
    // one error, and nothing is queued.
    for (uint32_t size : { source->GetStreamData().size - 1, source->GetStreamData().size + 1, 0u })
    {
        source->GetStreamDataForWriting().size = size;
        if (size == 0)
            source->GetStreamDataForWriting().path.assign("");
        Stored hostile = StoreObject(*source);
        Mesh* mesh = Make();
        TestLogCapture log;
        CheckedReadInto(*mesh, hostile);
        EXPECT_EQ(1, CountErrors(log, "are neither stored nor streamed whole")) << size;
        EXPECT_EQ(0u, mesh->GetVertexCount()) << size;
        EXPECT_TRUE(mesh->GetStreamData().path.empty()) << size;
        mesh->AwakeFromLoadThreaded();
        EXPECT_FALSE(mesh->HasPendingAsyncUpload()) << size;
    }

    // A whole stream that its file cannot hold (one byte past the end, no file): refused at
    // load with one error naming the mesh and the file, and nothing is queued.
    source->GetStreamDataForWriting() = read->GetStreamData();
    for (const bool missing : {false, true})
    {
        StreamingInfo& stream = source->GetStreamDataForWriting();
        const std::string path = m_Scratch / (missing ? "missing.resS" : "mesh.resS");
        stream.path.assign(path.c_str());
        stream.offset = kStreamOffset + (missing ? 0 : 1);
        Stored hostile = StoreObject(*source);
        Mesh* mesh = Make();
        TestLogCapture log;
        CheckedReadInto(*mesh, hostile);
        EXPECT_EQ(1, CountErrors(log, "Mesh '" + std::string(source->GetName()) + "': its streamed data (" + std::to_string(stream.size) +
                                          " bytes at offset " + std::to_string(stream.offset) + ") does not fit in \"" + path + "\"")) << missing;
        EXPECT_EQ(1u, log.Count()) << missing;
        EXPECT_EQ(0u, mesh->GetVertexCount()) << missing;
        mesh->AwakeFromLoadThreaded();
        EXPECT_FALSE(mesh->HasPendingAsyncUpload()) << missing;
    }
}
