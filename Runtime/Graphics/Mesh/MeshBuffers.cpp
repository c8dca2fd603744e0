#include "Runtime/Graphics/Mesh/MeshBuffers.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Threads/Mutex.h"

#include <map>

namespace MeshBuffersDetail
{
    // Device buffers that more than one record names since an owner unshared its record while
    // render work held it: how many records name each, and whether the owner has let go of
    // it. The last record to let go deletes it, so work holding an older record never draws
    // from a deleted buffer. A buffer named by its owner's record alone has no entry.
    struct SharedBuffer
    {
        int32_t records = 1;
        bool released = false;
    };

    struct SharedBuffers
    {
        typedef std::pair<GfxBuffer* const, SharedBuffer> Entry;
        Mutex lock;
        std::map<GfxBuffer*, SharedBuffer, std::less<GfxBuffer*>, stl_allocator<Entry, kMemGeometryId>> map;
    };

    // Empty whenever no render work holds an unshared record, so nothing is left at exit.
    SharedBuffers s_SharedBuffers;

    void DeleteDeviceBuffer(GfxDevice& device, GfxBuffer* buffer)
    {
        const int32_t id = buffer->GetDesc().id;
        device.DeleteBuffer(buffer);
        if (id != 0)
            device.ReleaseResourceID(id);
    }

    void AddRecord(GfxBuffer* buffer)
    {
        if (buffer == nullptr)
            return;
        SharedBuffers& shared = s_SharedBuffers;
        Mutex::AutoLock lock(shared.lock);
        ++shared.map[buffer].records;
    }

    // One record no longer names the buffer; true when it was the last and the owner had let go.
    bool DropRecord(GfxBuffer* buffer, bool owner)
    {
        SharedBuffers& shared = s_SharedBuffers;
        Mutex::AutoLock lock(shared.lock);
        auto found = shared.map.find(buffer);
        if (found == shared.map.end())
            return owner;
        SharedBuffer& entry = found->second;
        --entry.records;
        entry.released |= owner;
        const bool deleteNow = entry.records == 0 && entry.released;
        if (entry.records == 0 || (entry.records == 1 && !entry.released))
            shared.map.erase(found);
        return deleteNow;
    }
}

MeshBuffers::MeshBuffers(MemLabelId label, const MeshBuffers& source)
    : SharedObject(label)
    , indexBuffer(source.indexBuffer)
    , vertexFormat(source.vertexFormat)
{
    MeshBuffersDetail::AddRecord(indexBuffer);
    for (int i = 0; i < kMaxVertexStreams; ++i)
    {
        streams[i] = source.streams[i];
        MeshBuffersDetail::AddRecord(streams[i].buffer);
    }
}

MeshBuffers::~MeshBuffers()
{
    GfxBuffer* named[1 + kMaxVertexStreams] = { indexBuffer };
    for (int i = 0; i < kMaxVertexStreams; ++i)
        named[1 + i] = streams[i].buffer;
    // A buffer only this record names stays with its owner as before (nothing to do here).
    for (GfxBuffer* buffer : named)
        if (buffer != nullptr && MeshBuffersDetail::DropRecord(buffer, false) && IsGfxDeviceValid())
            MeshBuffersDetail::DeleteDeviceBuffer(GetGfxDevice(), buffer);
}

bool BufferDescriptionsEqual(const GfxBufferDesc& a, const GfxBufferDesc& b)
{
    return a.size == b.size && a.target == b.target && a.usage == b.usage && a.flags == b.flags && a.stride == b.stride && a.id == b.id;
}

void MeshBuffers::ReleaseBuffer(GfxDevice& device, GfxBuffer*& buffer)
{
    if (buffer == nullptr)
        return;
    if (MeshBuffersDetail::DropRecord(buffer, true))
        MeshBuffersDetail::DeleteDeviceBuffer(device, buffer);
    buffer = nullptr;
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
