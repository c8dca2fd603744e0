/*
 * Turns meshes and procedural requests into draw calls on a GfxDevice. For a mesh, the buffers and
 * the submesh's draw info are gathered first, and DrawRange then submits them as a single range;
 * DrawMeshRaw does only the gathering and leaves the submission to its caller. The procedural
 * functions check the platform's capabilities, issue a draw without vertex streams and then report
 * its vertex or index count to the device. Functions that fetch the global device return silently
 * when it is not valid.
 */
#include "Runtime/Graphics/Mesh/DrawUtil.h"

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderingData.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/Matrix4x4.h"

#include <algorithm>

#define TRELM_LOG_SOURCE "Runtime/Graphics/Mesh/DrawUtil"

namespace DrawUtilDetail
{
    constexpr ShaderType kHullStage = 4;
    constexpr ShaderType kDomainStage = 5;

    // With a tessellation stage bound, quads stay quads (patches) and strips become triangles.
    bool IsTessellating(GfxDevice& device)
    {
        return device.IsShaderActive(kHullStage) || device.IsShaderActive(kDomainStage);
    }

    // Four vertices per quad give 16384 * 4 = 65536 vertices, whose highest index, 65535, is the
    // largest that 16 bits hold.
    constexpr int kMaxQuads16 = 16384;
    // Shader feature bit of compute shaders; indirect arguments are written by them.
    constexpr uint32_t kComputeShaderCaps = 0x4000;

    // Counts of 1 or less pass on every platform; only a real instanced draw needs the capability,
    // and its absence is logged.
    bool CanDrawInstances(int instanceCount)
    {
        if (instanceCount <= 1 || GetGraphicsCaps().instancingSupport != 0)
            return true;
        TRELM_ERROR("Can't do instanced Graphics.DrawProcedural");
        return false;
    }

    // Indirect arguments need compute shaders and random-write buffers to be written at all.
    bool CanDrawIndirect(int argumentBuffer)
    {
        // Capabilities are checked before the buffer, so an unsupported platform logs that error
        // even when the buffer is 0 as well.
        const GraphicsCaps& caps = GetGraphicsCaps();
        if ((caps.shaderCaps & kComputeShaderCaps) == 0 || !caps.hasRandomWrite)
        {
            TRELM_ERROR("Can't do indirect Graphics.DrawProcedural");
            return false;
        }
        if (argumentBuffer == 0)
        {
            TRELM_ERROR("Graphics.DrawProceduralIndirect with invalid buffer");
            return false;
        }
        return true;
    }

}

// Fills buffers and drawInfo without drawing. On false drawInfo is left untouched, so the caller
// must check the result before using it.
bool DrawUtil::DrawMeshRaw(MeshDrawBuffers& buffers, MeshDrawInfo& drawInfo, GfxDevice& device, const MeshRenderingData& data, uint32_t channelMask,
                           uint32_t subset, uint32_t flags)
{
    if (data.shared == nullptr || data.buffers == nullptr)
        return false;
    if (!FillMeshBuffers(buffers, *data.shared, data.additionalShared, *data.buffers, data.additionalBuffers, channelMask, flags))
        return false;
    const size_t count = data.shared->subMeshes.size();
    // Must come before the clamp below, where count - 1 would wrap around for an empty mesh. A
    // subset past the end selects the last submesh: with 3 submeshes, subset 7 draws submesh 2.
    if (count == 0)
        return false;
    drawInfo = MakeSubMeshDrawInfo(data.shared->subMeshes[std::min<size_t>(subset, count - 1)], DrawUtilDetail::IsTessellating(device));
    return true;
}

// Draws nothing when there are no indices or no index buffer, so an empty submesh needs no check
// by the caller.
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

// Draws with whatever world matrix the device currently has. A subset past the end is clamped to
// the last submesh, as in DrawMeshRaw.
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

void DrawUtil::DrawMeshWithMatrix(uint32_t channelMask, Mesh& mesh, int32_t subset, const Matrix4x4f& matrix)
{
    DrawMeshWithMatrix(channelMask, mesh, subset, matrix, 1);
}

void DrawUtil::DrawMeshWithMatrix(uint32_t channelMask, Mesh& mesh, int32_t subset, const Matrix4x4f& matrix, int transformType)
{
    if (!IsGfxDeviceValid())
        return;
    GfxDevice& device = GetGfxDevice();
    // A copy, not a reference, so the caller's matrix survives the change on the next line and can
    // be put back at the end.
    const Matrix4x4f saved = device.GetWorldMatrix();
    device.SetWorldMatrixAndType(matrix, transformType);
    // A negative subset means every submesh. It has to be caught before the cast to unsigned,
    // which would turn -1 into a huge index that DrawMesh clamps to the last submesh.
    if (subset < 0)
    {
        const size_t count = mesh.GetSubMeshCount();
        for (size_t i = 0; i < count; ++i)
            DrawMesh(channelMask, mesh, uint32_t(i), nullptr);
    }
    else
    {
        DrawMesh(channelMask, mesh, uint32_t(subset), nullptr);
    }
    device.SetWorldMatrix(saved);
}

void DrawUtil::DrawProcedural(int topology, int vertexCount, int instanceCount)
{
    using namespace DrawUtilDetail;
    if (!IsGfxDeviceValid() || !CanDrawInstances(instanceCount))
        return;
    GfxDevice& device = GetGfxDevice();
    // Used only for the statistics, where 0 or fewer instances count as one; the draw calls
    // receive instanceCount unchanged.
    const uint64_t instances = uint64_t(std::max(instanceCount, 1));
    // Quads go straight to the device if it draws them natively or a tessellation stage takes them
    // as patches. Otherwise they are drawn as indexed triangles below.
    if (topology != kPrimitiveQuads || GetGraphicsCaps().hasNativeQuad || IsTessellating(device))
    {
        device.DrawNullGeometry(topology, vertexCount, instanceCount);
        // The clamp to 0 comes before the unsigned cast, which would turn a negative count into an
        // enormous one.
        device.CountProceduralDraw(uint64_t(std::max(vertexCount, 0)) * instances);
        return;
    }
    if (vertexCount < 4)
        return;
    // Leftover vertices are dropped: 10 vertices make 2 quads, drawn with 12 indices, and 3
    // instances of them are counted as 36.
    const int quads = vertexCount / 4;
    // One quad over the limit, 16385, would need vertex index 65539, which does not fit in 16
    // bits.
    if (quads > kMaxQuads16 && !GetGraphicsCaps().has32BitIndexBuffer)
    {
        TRELM_ERROR("Too much quads for DrawProcedural (platform does not support 32bits index buffer)");
        return;
    }
    GfxBuffer* indices = device.GetQuadIndexBuffer(quads);
    if (indices == nullptr)
    {
        TRELM_ERROR("Unable to create ProceduralQuad Index Buffer");
        return;
    }
    device.DrawIndexedNullGeometry(kPrimitiveTriangles, indices, quads * 6, instanceCount, 0);
    device.CountProceduralDraw(uint64_t(quads) * 6 * instances);
}

void DrawUtil::DrawProceduralIndexed(int topology, GfxBuffer* indices, int indexCount, int instanceCount)
{
    using namespace DrawUtilDetail;
    if (!IsGfxDeviceValid() || !CanDrawInstances(instanceCount))
        return;
    GfxDevice& device = GetGfxDevice();
    device.DrawIndexedNullGeometry(topology, indices, indexCount, instanceCount, 0);
    // Counts indices, not distinct vertices, with the same clamps as in DrawProcedural.
    device.CountProceduralDraw(uint64_t(std::max(indexCount, 0)) * uint64_t(std::max(instanceCount, 1)));
}

void DrawUtil::DrawProceduralIndirect(int topology, int argumentBuffer, uint32_t argumentOffset)
{
    using namespace DrawUtilDetail;
    if (!IsGfxDeviceValid() || !CanDrawIndirect(argumentBuffer))
        return;
    // The vertex count is in the argument buffer and not known here, so the number of quads to
    // build triangle indices for cannot be worked out as in DrawProcedural.
    if (topology == kPrimitiveQuads && !GetGraphicsCaps().hasNativeQuad)
    {
        TRELM_ERROR("DrawProceduralIndirect can't draw quads if platform does not support quad topology");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.DrawNullGeometryIndirect(topology, argumentBuffer, argumentOffset);
    // The draw is reported with a count of 0, as its size is known only from the argument buffer.
    device.CountProceduralDraw(0);
}

// The caller supplies the index buffer and the argument buffer supplies the counts, so the size is
// again reported as 0.
void DrawUtil::DrawProceduralIndexedIndirect(int topology, GfxBuffer* indices, int argumentBuffer, uint32_t argumentOffset)
{
    using namespace DrawUtilDetail;
    if (!IsGfxDeviceValid() || !CanDrawIndirect(argumentBuffer))
        return;
    GfxDevice& device = GetGfxDevice();
    device.DrawIndexedNullGeometryIndirect(topology, indices, argumentBuffer, argumentOffset);
    device.CountProceduralDraw(0);
}
