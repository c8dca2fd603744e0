/*
 * Creates a canvas's vertex and index buffers on construction and deletes them on destruction.
 * Both go through a device held by reference, which therefore has to outlive the last release. A
 * buffer the device refused stays null: it is skipped on deletion and reports a size of 0.
 */
#include "Modules/UI/CanvasGeometryBuffers.h"

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"

#include <algorithm>

namespace
{
    GfxBuffer* CreateDynamicBuffer(GfxDevice& device, uint32_t target, uint32_t bytes, uint32_t stride)
    {
        GfxBufferDesc desc;
        // A canvas without geometry asks for 0 bytes and gets a buffer of 1.
        desc.size = std::max(bytes, 1u);
        desc.target = target;
        desc.usage = kGfxBufferUsageDynamic;
        desc.stride = stride;
        // Storage made at once, as every device's buffers are before their first write: the
        // geometry jobs map it (the Metal device maps nothing before then).
        GfxBuffer* buffer = device.CreateBuffer(desc);
        if (buffer != nullptr)
            device.UpdateBuffer(buffer, nullptr, 0);
        return buffer;
    }
}

namespace UI
{
    // The index stride of 2 matches the 16-bit indices the geometry job writes.
    CanvasGeometryBuffers::CanvasGeometryBuffers(GfxDevice& device, uint32_t vertexBytes, uint32_t indexBytes)
        : SharedObject(kMemGfxDevice)
        , m_Device(device)
        , m_VertexBuffer(CreateDynamicBuffer(device, kGfxBufferTargetVertex, vertexBytes, 0))
        , m_IndexBuffer(CreateDynamicBuffer(device, kGfxBufferTargetIndex, indexBytes, 2))
    {
    }

    CanvasGeometryBuffers::~CanvasGeometryBuffers()
    {
        if (m_VertexBuffer != nullptr)
            m_Device.DeleteBuffer(m_VertexBuffer);
        if (m_IndexBuffer != nullptr)
            m_Device.DeleteBuffer(m_IndexBuffer);
    }

    uint32_t CanvasGeometryBuffers::GetVertexBytes() const { return m_VertexBuffer != nullptr ? m_VertexBuffer->GetSize() : 0; }
    uint32_t CanvasGeometryBuffers::GetIndexBytes() const { return m_IndexBuffer != nullptr ? m_IndexBuffer->GetSize() : 0; }
}
