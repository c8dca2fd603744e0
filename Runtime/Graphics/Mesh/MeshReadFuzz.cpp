// libFuzzer target: meshes read from stored bytes, the plain way and the type-tree-checked way,
// compressed or not. Whatever the bytes, every submesh of a mesh that loads lies inside its
// index buffer with indices below the vertex count, its variable bone weights fit its vertices,
// and the triangles, bounds, normals and bone queries over it read only its own bytes; then it is
// uploaded as for a draw, to a device that reads every byte of each buffer it is given. Built
// with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VariableBoneCountWeights.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

#include <cstring>

namespace
{
    TypeTree* s_Tree = nullptr;
    size_t s_InputSize = 0;

    // Reads every byte of a buffer's contents, so an upload past the mesh's store shows as an
    // overflow.
    class TouchingDevice : public RecordingGfxDevice
    {
    public:
        void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override
        {
            Touch(buffer, data);
            RecordingGfxDevice::UpdateBuffer(buffer, data, flags);
        }
        void UpdateBufferContents(GfxBuffer* buffer, const void* data, uint32_t flags) override
        {
            Touch(buffer, data);
            RecordingGfxDevice::UpdateBufferContents(buffer, data, flags);
        }
        volatile uint32_t m_Sum = 0;

    private:
        void Touch(const GfxBuffer* buffer, const void* data)
        {
            if (buffer == nullptr || data == nullptr)
                return;
            const uint8_t* bytes = static_cast<const uint8_t*>(data);
            for (uint32_t i = 0; i < buffer->GetSize(); ++i)
                m_Sum = m_Sum + bytes[i];
        }
    };

    void CheckReadMesh(Mesh& mesh)
    {
        if (mesh.GetStreamData().path.size() > s_InputSize || std::strlen(mesh.GetName()) > s_InputSize)
            __builtin_trap();
        const SharedMeshData& shared = mesh.GetSharedMeshData();
        // Streamed or not: a streamed mesh's layout names its vertex count.
        for (size_t i = 0; i < mesh.GetSubMeshCount(); ++i)
        {
            const SubMesh& range = mesh.GetSubMesh(i);
            if (uint64_t(range.firstByte) + uint64_t(range.indexCount) * shared.GetIndexSize() > shared.indexBuffer.size())
                __builtin_trap();
            for (uint32_t k = 0; k < range.indexCount; ++k)
                if (uint64_t(shared.GetIndex(range, k)) + range.baseVertex >= mesh.GetVertexCount())
                    __builtin_trap();
        }
        const VertexData& vertices = mesh.GetVertexData();
        if (vertices.GetDataPtr() == nullptr && vertices.GetDataSize() != 0 && mesh.GetStreamData().size != vertices.GetDataSize())
            __builtin_trap();
        dynamic_array<int32_t> triangles(kMemTempAlloc);
        mesh.GetAllTriangles(triangles);
        mesh.GetMaxBoneIndex();
        // Variable weights that loaded fit the vertex count; their readers stay inside them.
        const dynamic_array<uint32_t>& variable = shared.variableBoneCountWeights;
        const uint32_t n = mesh.GetVertexCount();
        if (!AreVariableBoneCountWeightsSound(variable, n))
            __builtin_trap();
        if (!variable.empty() && n <= (1u << 16))
        {
            dynamic_array<BoneWeights4> four(n, kMemTempAlloc);
            dynamic_array<BoneWeights2> two(n, kMemTempAlloc);
            dynamic_array<int32_t> one(n, kMemTempAlloc);
            GetBoneWeights4(variable, four.data(), n);
            GetBoneWeights2(variable, two.data(), n);
            GetBoneIndices1(variable, one.data(), n);
            dynamic_array<dynamic_array<int32_t>> lists(kMemTempAlloc);
            BuildBoneVertexLists(variable, lists, n);
        }
        mesh.RecalculateBounds();
        if (mesh.GetVertexCount() <= (1u << 16))
            mesh.RecalculateNormals();
        // Streamed vertices would wait for a read of a file: only inline ones are uploaded here.
        if (mesh.GetStreamData().path.empty())
            mesh.CreateMesh();
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel([] { Mesh::RegisterClass(); });
    SetGfxDevice(new TouchingDevice());
    s_Tree = BuildRunningTypeTreeOf(NewResetObjectOf<Mesh>);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TestLogCapture quiet;
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);
    s_InputSize = size;
    ReadByBothReaders(bytes, *s_Tree, NewResetObjectOf<Mesh>, CheckReadMesh);
    return 0;
}
