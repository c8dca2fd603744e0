#pragma once
// The dynamic vertex and index buffers a canvas's geometry job writes and its batches draw
// from. Counted: the canvas's batch data holds one reference, every intermediate renderer
// drawing from the buffers another; the last release returns both buffers to the device.

#include "Runtime/Threads/SharedObject.h"

#include <cstdint>

class GfxBuffer;
class GfxDevice;

namespace UI
{
    class CanvasGeometryBuffers : public SharedObject
    {
    public:
        // Dynamic buffers of at least one byte each; either may be null when the device
        // refused it.
        CanvasGeometryBuffers(GfxDevice& device, uint32_t vertexBytes, uint32_t indexBytes);
        ~CanvasGeometryBuffers() override;

        GfxBuffer* GetVertexBuffer() const { return m_VertexBuffer; }
        GfxBuffer* GetIndexBuffer() const { return m_IndexBuffer; }
        uint32_t GetVertexBytes() const;
        uint32_t GetIndexBytes() const;

    private:
        GfxDevice& m_Device;
        GfxBuffer* m_VertexBuffer;
        GfxBuffer* m_IndexBuffer;
    };
}
