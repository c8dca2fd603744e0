#include "Runtime/Graphics/Mesh/DrawUtil.h"

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderingData.h"

#include <algorithm>

namespace DrawUtilDetail
{
    constexpr ShaderType kHullStage = 4;
    constexpr ShaderType kDomainStage = 5;

    // With a tessellation stage bound, quads stay quads (patches) and strips become triangles.
    bool IsTessellating(GfxDevice& device)
    {
        return device.IsShaderActive(kHullStage) || device.IsShaderActive(kDomainStage);
    }
}

bool DrawUtil::DrawMeshRaw(MeshDrawBuffers& buffers, MeshDrawInfo& drawInfo, GfxDevice& device, const MeshRenderingData& data, uint32_t channelMask,
                           uint32_t subset, uint32_t flags)
{
    if (data.shared == nullptr || data.buffers == nullptr)
        return false;
    if (!FillMeshBuffers(buffers, *data.shared, data.additionalShared, *data.buffers, data.additionalBuffers, channelMask, flags))
        return false;
    const size_t count = data.shared->subMeshes.size();
    if (count == 0)
        return false;
    drawInfo = MakeSubMeshDrawInfo(data.shared->subMeshes[std::min<size_t>(subset, count - 1)], DrawUtilDetail::IsTessellating(device));
    return true;
}

void DrawUtil::DrawRange(GfxDevice& device, const MeshDrawBuffers& buffers, const MeshDrawInfo& drawInfo)
{
    if (drawInfo.indexCount == 0 || buffers.indexBuffer == nullptr)
        return;
    DrawBuffersRange range;
    range.topology = drawInfo.topology;
    range.firstIndexByte = drawInfo.firstByte;
    range.indexCount = drawInfo.indexCount;
    range.baseVertex = int32_t(drawInfo.baseVertex);
    range.firstVertex = drawInfo.firstVertex;
    range.vertexCount = drawInfo.vertexCount;
    device.DrawBuffers(buffers.indexBuffer, int(buffers.indexBuffer->GetStride()), buffers.streams, buffers.streamCount, &range, 1, buffers.declaration);
}

void DrawUtil::DrawMesh(uint32_t channelMask, Mesh& mesh, uint32_t subset, Mesh* additionalMesh)
{
    if (!IsGfxDeviceValid())
        return;
    MeshDrawBuffers buffers;
    mesh.GetMeshBuffers(buffers, channelMask, additionalMesh, 0);
    const size_t count = mesh.GetSubMeshCount();
    if (buffers.streamCount == 0 || count == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    DrawRange(device, buffers, mesh.GetSubMeshDrawInfo(std::min<size_t>(subset, count - 1), DrawUtilDetail::IsTessellating(device)));
}
