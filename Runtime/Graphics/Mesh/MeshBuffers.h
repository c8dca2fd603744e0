#pragma once
// The device buffers of one uploaded geometry: an index buffer, one vertex buffer per stream
// and the interned vertex format they were laid out with. Reference counted so that render
// work can keep a consistent set while the owner uploads into a fresh copy. Copies share the
// buffers; the owner lets go of them (ReleaseAll), and a buffer is deleted once neither the
// owner nor any copy names it (main thread).

#include "Runtime/Graphics/Mesh/VertexFormat.h"
#include "Runtime/Threads/SharedObject.h"

#include <cstdint>

class GfxBuffer;
class GfxDevice;
class MeshVertexFormat;
struct GfxBufferDesc;

class MeshBuffers : public SharedObject
{
public:
    struct Stream
    {
        GfxBuffer* buffer = nullptr;
        uint32_t stride = 0;
    };

    explicit MeshBuffers(MemLabelId label) : SharedObject(label) {}
    // The same buffers and format, with one reference of its own.
    MeshBuffers(MemLabelId label, const MeshBuffers& source);
    ~MeshBuffers() override;

    GfxBuffer* indexBuffer = nullptr;
    Stream streams[kMaxVertexStreams];
    MeshVertexFormat* vertexFormat = nullptr;

    // The owner lets go: deletes the buffer on the device and gives its resource ID back, or,
    // while a copy still names it, leaves that to the last copy. Nulls the pointer.
    static void ReleaseBuffer(GfxDevice& device, GfxBuffer*& buffer);
    void ReleaseIndexBuffer(GfxDevice& device) { ReleaseBuffer(device, indexBuffer); }
    void ReleaseVertexBuffer(GfxDevice& device, int stream);
    // Index buffer, then the four streams; the vertex format is forgotten.
    void ReleaseAll(GfxDevice& device);
    // Rewrites the index buffer in place when its description equals desc and its usage lets
    // it be rewritten (1, 2 or 4); otherwise makes a new one from desc and fills it.
    void UpdateIndexBuffer(GfxDevice& device, const GfxBufferDesc& desc, const void* data, uint32_t flags);
};

// Equal in size, target, usage, flags, stride and resource ID.
bool BufferDescriptionsEqual(const GfxBufferDesc& a, const GfxBufferDesc& b);
