#include "Runtime/Graphics/Mesh/MeshBuffers.h"

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"

MeshBuffers::MeshBuffers(MemLabelId label, const MeshBuffers& source)
    : SharedObject(label)
    , indexBuffer(source.indexBuffer)
    , vertexFormat(source.vertexFormat)
{
    for (int i = 0; i < kMaxVertexStreams; ++i)
        streams[i] = source.streams[i];
}

bool BufferDescriptionsEqual(const GfxBufferDesc& a, const GfxBufferDesc& b)
{
    return a.size == b.size && a.target == b.target && a.usage == b.usage && a.flags == b.flags && a.stride == b.stride && a.id == b.id;
}

void MeshBuffers::ReleaseBuffer(GfxDevice& device, GfxBuffer*& buffer)
{
    if (buffer == nullptr)
        return;
    const int32_t id = buffer->GetDesc().id;
    device.DeleteBuffer(buffer);
    buffer = nullptr;
    if (id != 0)
        device.ReleaseResourceID(id);
}

void MeshBuffers::ReleaseVertexBuffer(GfxDevice& device, int stream)
{
    ReleaseBuffer(device, streams[stream].buffer);
    streams[stream].stride = 0;
}

void MeshBuffers::ReleaseAll(GfxDevice& device)
{
    ReleaseIndexBuffer(device);
    for (int i = 0; i < kMaxVertexStreams; ++i)
        ReleaseVertexBuffer(device, i);
    vertexFormat = nullptr;
}

void MeshBuffers::UpdateIndexBuffer(GfxDevice& device, const GfxBufferDesc& desc, const void* data, uint32_t flags)
{
    if (indexBuffer != nullptr && BufferDescriptionsEqual(indexBuffer->GetDesc(), desc))
    {
        const uint32_t usage = desc.usage;
        if (usage == 1 || usage == 2 || usage == 4)
        {
            device.UpdateBufferContents(indexBuffer, data, flags);
            return;
        }
    }
    ReleaseIndexBuffer(device);
    indexBuffer = device.CreateBuffer(desc);
    if (indexBuffer != nullptr)
        device.UpdateBuffer(indexBuffer, data, flags);
}
