/*
 * Turns a mesh's data and buffer records into what one draw binds. Init takes the references,
 * FillMeshBuffers borrows the records without touching their counts, and Release gives the
 * references up, so a fill has to come between the two. The fill lays down the first mesh's
 * streams, may put a second mesh's behind them, then completes the list and looks up a vertex
 * declaration for the combined layout.
 */
#include "Runtime/Graphics/Mesh/MeshRenderingData.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"

// Overwrites out without releasing what it held, so a filled record goes through Release before it
// is used again.
void MeshRenderingData::Init(MeshRenderingData& out, Mesh& mesh, Mesh* additionalMesh)
{
    out.shared = mesh.AcquireSharedMeshData();
    out.buffers = mesh.AcquireMeshBuffers();
    out.additionalShared = additionalMesh != nullptr ? additionalMesh->AcquireSharedMeshData() : nullptr;
    out.additionalBuffers = additionalMesh != nullptr ? additionalMesh->AcquireMeshBuffers() : nullptr;
}

void MeshRenderingData::Release(MeshRenderingData& data)
{
    SharedObject::Release(data.shared);
    SharedObject::Release(data.buffers);
    SharedObject::Release(data.additionalShared);
    SharedObject::Release(data.additionalBuffers);
}

bool FillMeshBuffers(MeshDrawBuffers& out, const SharedMeshData& shared, const SharedMeshData* additionalShared, const MeshBuffers& buffers,
                     const MeshBuffers* additionalBuffers, uint32_t channelMask, uint32_t flags)
{
    const uint32_t vertexCount = shared.GetVertexData().GetVertexCount();
    if (buffers.vertexFormat == nullptr || vertexCount == 0)
    {
        out = MeshDrawBuffers();
        return false;
    }
    if (flags == 0)
    {
        out.indexBuffer = buffers.indexBuffer;
        out.streamCount = 0;
    }
    // Stops at the first empty slot; the bound on streamCount keeps appended streams inside the
    // array.
    for (int s = 0; s < kMaxVertexStreams && out.streamCount < kMaxVertexStreams && buffers.streams[s].buffer != nullptr; ++s)
        out.streams[out.streamCount++] = VertexStreamSource{ buffers.streams[s].buffer, 0, buffers.streams[s].stride };

    uint32_t available = buffers.vertexFormat->GetChannelMask();
    const MeshVertexFormat* extraFormat = nullptr;
    if (additionalShared != nullptr && additionalBuffers != nullptr && additionalBuffers->vertexFormat != nullptr)
    {
        const int used = buffers.vertexFormat->GetStreamCount(channelMask);
        if (used <= 3 && additionalBuffers->streams[0].buffer != nullptr)
        {
            // Streams past the ones channelMask needs give way to the second mesh: with flags 0,
            // three uploaded and two used, its first stream lands in slot 2.
            out.streamCount = used;
            for (int s = 0; s < kMaxVertexStreams && out.streamCount < kMaxVertexStreams && additionalBuffers->streams[s].buffer != nullptr; ++s)
                out.streams[out.streamCount++] = VertexStreamSource{ additionalBuffers->streams[s].buffer, 0, additionalBuffers->streams[s].stride };
            available |= additionalBuffers->vertexFormat->GetChannelMask();
            extraFormat = additionalBuffers->vertexFormat;
        }
    }
    if ((flags & 1) == 0 && IsGfxDeviceValid())
    {
        GfxDevice& device = GetGfxDevice();
        VertexStreamList list{ out.streams, out.streamCount };
        // Channels of both meshes count as available here. The list carries its own count, hence
        // the copy back.
        AddDefaultVertexStream(device, list, int(vertexCount), channelMask, available);
        out.streamCount = list.count;
        out.declaration = buffers.vertexFormat->GetVertexDeclaration(device, channelMask, extraFormat);
    }
    return out.indexBuffer != nullptr || out.streamCount > 0;
}
