// The commands of the client's dynamic VBO (ThreadedDynamicVBO, above the device): a released
// chunk's bytes, its draw and the release of the shared buffers. The worker's reads are in
// GfxDeviceWorkerCommands.cpp, beside the same command ids.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/GfxDevice/threaded/GfxCommandId.h"
#include "Runtime/GfxDevice/threaded/GfxCommandLayouts.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

using namespace GfxCommandStream;

void GfxDeviceClient::WriteDynamicVBOChunk(const GfxDynamicVBOChunkCommand& chunk, const void* vertices, const void* indices)
{
    WriteCommand(kGfxCmd_DynamicVBOReleaseChunk);
    WriteValue(Stream(), chunk);
    // Always streamed, whatever the size: the chunk's memory is freed on return.
    Stream().WriteStreamingData(vertices, chunk.vertices * chunk.vertexStride, false, kChunkAlignment, kChunkSize);
    if (chunk.indices > 0)
        Stream().WriteStreamingData(indices, chunk.indices * chunk.indexSize, false, kChunkAlignment, kChunkSize);
    Stream().Submit();
}

void GfxDeviceClient::WriteDynamicVBODraw(VertexDeclaration* declaration)
{
    WriteCommand(kGfxCmd_DynamicVBODrawChunk);
    WriteValue<VertexDeclaration*>(Stream(), declaration);
    Stream().Submit();
}

void GfxDeviceClient::WriteDynamicVBOEndFrame()
{
    WriteCommand(kGfxCmd_DynamicVBOEndFrame);
    Stream().Submit();
}
