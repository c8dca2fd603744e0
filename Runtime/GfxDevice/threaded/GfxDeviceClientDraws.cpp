// The client's draws and the pass and scope bookkeeping that rides with them.
// The streams and ranges of a draw are copied into the stream; the vertex declaration, which
// lives with the device, travels as its pointer.
// The worker's reads are in GfxDeviceWorkerCommands.cpp, beside the same command ids.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/GfxDevice/threaded/GfxCommandId.h"
#include "Runtime/GfxDevice/threaded/GfxCommandLayouts.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

using namespace GfxCommandStream;

void GfxDeviceClient::DrawBuffers(GfxBuffer* indices, int indexSize, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                                  VertexDeclaration* declaration)
{
    if (!m_Serialize)
        return m_RealDevice->DrawBuffers(indices, indexSize, streams, streamCount, ranges, rangeCount, declaration);
    const int32_t s = streamCount > 0 ? streamCount : 0;
    const int32_t r = rangeCount > 0 ? rangeCount : 0;
    WriteCommand(kGfxCmd_DrawBuffers);
    WriteValue(Stream(), GfxDrawBuffersCommand{indices, indexSize, s, r, declaration});
    if (s != 0)
        memcpy(ReserveBlock(Stream(), size_t(s) * sizeof(VertexStreamSource), true), streams, size_t(s) * sizeof(VertexStreamSource));
    if (r != 0)
        memcpy(ReserveBlock(Stream(), size_t(r) * sizeof(DrawBuffersRange), false), ranges, size_t(r) * sizeof(DrawBuffersRange));
    Stream().Submit();
}

void GfxDeviceClient::DrawBuffersIndirect(GfxBuffer* indices, const VertexStreamSource* streams, int streamCount, VertexDeclaration* declaration, int topology, int argumentBuffer,
                                          uint32_t argumentOffset)
{
    if (!m_Serialize)
        return m_RealDevice->DrawBuffersIndirect(indices, streams, streamCount, declaration, topology, argumentBuffer, argumentOffset);
    const int32_t s = streamCount > 0 ? streamCount : 0;
    WriteCommand(kGfxCmd_DrawBuffersIndirect);
    WriteValue(Stream(), GfxDrawBuffersIndirectCommand{indices, s, declaration, topology, argumentBuffer, argumentOffset});
    if (s != 0)
        memcpy(ReserveBlock(Stream(), size_t(s) * sizeof(VertexStreamSource), true), streams, size_t(s) * sizeof(VertexStreamSource));
    Stream().Submit();
}

void GfxDeviceClient::IncrementPassCount()
{
    if (!m_Serialize)
        return m_RealDevice->IncrementPassCount();
    WriteCommand(kGfxCmd_IncrementPassCount);
}

void GfxDeviceClient::CloseDeviceScope(int scope)
{
    if (!m_Serialize)
        return m_RealDevice->CloseDeviceScope(scope);
    WriteCommand(kGfxCmd_CloseDeviceScope);
    WriteValue<int64_t>(Stream(), int64_t(scope));
    Stream().Submit();
}
