// A dynamic batch of meshes on the threaded device: the main thread records the batch's
// geometry job and draw, and the render thread replays them later, when the frame's nodes and
// the meshes themselves may be gone; the job must still read the meshes it was given.
#include "Runtime/Rendering/RenderNodes/BatchRendering.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Culling/CullingTestSupport.h"
#include "Runtime/Rendering/RenderNodes/MeshNode.h"
#include "Runtime/Rendering/RenderNodes/MeshNodeTestSupport.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClientTestSupport.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderingData.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

namespace DynamicBatchThreadedTestsDetail
{
    struct DynamicBatchThreadedTests : ThreadedDeviceFixture
    {
        DynamicBatchThreadedTests() : m_Jobs(2) {}

        void SetUp() override
        {
            InstallDynamicVBO();
            ResetDynamicBufferModeForTests();
            MakeDevice(kGfxThreadingModeThreaded, &DeclaringRecordingGfxDevice::Create);
        }
        void TearDown() override
        {
            for (MeshRenderingData& data : m_Data)
                MeshRenderingData::Release(data);
            m_Data.clear();
            for (int id : m_Meshes)
                if (Object* mesh = Object::IDToPointer(id))
                    Object::DestroyObject(mesh);
            StopGfxDeviceWorkerThread();
            if (device != nullptr)
                ReleaseAllDynamicBuffers(*device);
            ThreadedDeviceFixture::TearDown();
            // The device's declarations went with it.
            GetMeshVertexFormatManager().ClearDeclarations();
            ResetDynamicBufferModeForTests();
        }

        // A triangle of vertices at x = 0, 1, 2, uploaded.
        Mesh& MakeTriangle()
        {
            Mesh& mesh = *CreateObjectFromCode<Mesh>();
            m_Meshes.push_back(mesh.GetInstanceID());
            const Vector3f positions[3] = { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(2, 0, 0) };
            const uint32_t indices[3] = { 0, 1, 2 };
            EXPECT_TRUE(mesh.SetVertices(positions, 3));
            EXPECT_TRUE(mesh.SetIndices(indices, 3, 0, kPrimitiveTriangles, 0, 0));
            mesh.UploadMeshData(false);
            return mesh;
        }

        // A mesh node at x for the mesh.
        uint32_t AddNode(Mesh& mesh, float x) { return AddMeshTestNode(m_Queue, m_Data, mesh, x); }

        CullingTestJobQueue m_Jobs;
        RenderNodeQueue m_Queue{ kMemTempJobAlloc };
        std::deque<MeshRenderingData> m_Data;
        std::vector<int> m_Meshes;
    };
}

using namespace DynamicBatchThreadedTestsDetail;

// Once the frame's node data is released and the meshes destroyed, the batch's references are
// the last: they must last until the render thread has run the job (under AddressSanitizer a
// read of a freed mesh stops the test).
TEST_F(DynamicBatchThreadedTests, TheJobReadsMeshesDestroyedBeforeTheRenderThreadRunsIt)
{
    TestWatchdog watchdog("DynamicBatchThreadedTests: the render thread never ran the batch");
    Mesh& first = MakeTriangle();
    Mesh& second = MakeTriangle();
    const std::vector<RenderNodeDrawEntry> entries = { { AddNode(first, 10), 0 }, { AddNode(second, 20), 0 } };
    BatchRenderSettings settings;
    settings.dynamicBatching = true;
    // A first frame looks the batch's vertex layout up on the device, which waits for it.
    RenderBatch(*device, m_Queue, entries.data(), uint32_t(entries.size()), settings, 1u << kShaderChannelVertex);
    device->AcquireThreadOwnership();
    recording->ClearCalls();
    device->ReleaseThreadOwnership();

    HoldRenderThread();
    RenderBatch(*device, m_Queue, entries.data(), uint32_t(entries.size()), settings, 1u << kShaderChannelVertex);

    // The frame ends and the meshes are destroyed, all before the render thread goes on.
    for (MeshRenderingData& data : m_Data)
        MeshRenderingData::Release(data);
    m_Data.clear();
    for (int id : m_Meshes)
        Object::DestroyObject(Object::IDToPointer(id));
    m_Meshes.clear();
    LetRenderThreadGo();
    SyncedCalls();

    EXPECT_EQ(1, recording->Count("DrawBuffers")) << "both meshes in one draw";
    EXPECT_EQ((std::vector<float>{ 10, 11, 12, 20, 21, 22 }), LastDrawVertices<float>());
}
