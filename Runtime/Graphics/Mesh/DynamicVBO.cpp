/*
 * Provides short-lived vertex and index memory and draws from it: a shared pair of buffers for
 * each thread, and temporary buffers whose lists belong to one thread at a time. A chunk passes
 * through GetChunkImpl, which reserves and maps it, ReleaseChunk, which ends the writes and turns
 * quads into triangles where the device lacks them, and DrawChunk, in that order. Where a shared
 * chunk starts is kept in the thread's record and not in the chunk, so its offset holds only until
 * that thread reserves the same kind again. Whether reservations append or restart at 0 is decided
 * once for the process. The device layer reaches this code through the hooks that
 * InstallDynamicVBO sets.
 */
#include "Runtime/Graphics/Mesh/DynamicVBO.h"

#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Graphics/Mesh/ThreadedDynamicVBO.h"
#include "Runtime/Graphics/Mesh/VertexTransform.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/DynamicVBOHooks.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/ThreadSpecificValue.h"

#include <algorithm>
#include <atomic>
#include <thread>

#define TRELM_LOG_SOURCE "Runtime/Graphics/Mesh/DynamicVBO"

namespace DynamicVBODetail
{
    // The smallest shared buffers; larger requests are rounded up to the granularities below. 100
    // vertex bytes still make a buffer of 1,048,576 bytes, and 1,048,577 bytes make one of
    // 1,114,112 (17 x 65,536).
    constexpr uint64_t kMinimumVertexBytes = 1024 * 1024;
    constexpr uint64_t kMinimumIndexBytes = 128 * 1024;
    constexpr uint64_t kVertexGranularity = 64 * 1024;
    constexpr uint64_t kIndexGranularity = 2 * 1024;
    // Quads drawn per batch when their indices are generated: 16-bit values up to 16,383.
    constexpr uint32_t kQuadBatchVertices = 16384;

    // The shared buffers of one thread: index 0 vertices, 1 indices.
    struct ThreadBuffers : AtomicLink
    {
        DynamicBufferChunk chunks[2];
        // Byte offset of the latest reservation in each buffer; GetDynamicBufferChunkOffset
        // reports it.
        uint64_t chunkStart[2] = {};
        // First byte after the latest reservation, where append mode looks for room next.
        uint64_t cursor[2] = {};
    };

    // Records are never freed while the process runs: workers keep theirs in the slot.
    AtomicStack& Records()
    {
        // The static is a plain pointer, so no destructor runs at exit and a thread that is still
        // working finds the stack intact.
        static AtomicStack* stack = AtomicStack::Create();
        return *stack;
    }

    ThreadSpecificValue<ThreadBuffers*>& Slot()
    {
        // A thread that has stored nothing yet is expected to read null here, which
        // GetThreadDynamicBuffers takes as its first use.
        static ThreadSpecificValue<ThreadBuffers*> slot;
        return slot;
    }

    // One mode for the whole process: the first device to reserve decides it for later ones too,
    // until it is reset.
    std::atomic<int32_t> s_Mode{kDynamicBufferModeUndecided};

    // Anything that is not the vertex kind maps to 1, including kind 0, so callers for whom 0
    // means no chunk must test for it first.
    int SlotIndex(uint32_t kind) { return kind == kDynamicBufferVertices ? 0 : 1; }

    // Works for any granularity, not just powers of two: 100 rounded to a stride of 12 gives 108.
    // A granularity of 0 returns the value as it is instead of dividing by zero.
    uint64_t RoundUp(uint64_t value, uint64_t granularity)
    {
        return granularity == 0 ? value : (value + granularity - 1) / granularity * granularity;
    }

    // Of the renderers here, Metal maps its dynamic buffers persistently.
    bool IsPersistent(GfxDeviceRenderer renderer) { return renderer == GfxDeviceRenderer::kMetal; }

    // The record is both pushed on the shared stack and stored in the thread's slot. The slot
    // makes later calls cheap, and the stack lets ReleaseSharedBuffers reach the buffers of other
    // threads.
    ThreadBuffers& GetThreadDynamicBuffers()
    {
        ThreadBuffers* record = Slot();
        if (record == nullptr)
        {
            record = TRELM_NEW(ThreadBuffers, kMemGfxDevice)();
            Records().Push(record);
            Slot() = record;
        }
        return *record;
    }

    // The decision is computed before the compare-and-swap, so no thread ever reads a mode
    // that is about to change.
    int32_t DecideMode(const GfxDevice& device)
    {
        int32_t mode = s_Mode.load(std::memory_order_acquire);
        if (mode != kDynamicBufferModeUndecided)
            return mode;
        const GfxDeviceRenderer renderer = device.GetRenderer();
        const bool whole = (IsGfxRendererGLES(renderer) && !GetGraphicsCaps().dynamicBuffersAppendOnGLES) || IsPersistent(renderer);
        const int32_t decided = whole ? kDynamicBufferModeWholeBuffer : kDynamicBufferModeAppend;
        // When another thread decided first, the failed exchange loads that thread's value into
        // mode, so both return the same answer.
        if (s_Mode.compare_exchange_strong(mode, decided, std::memory_order_acq_rel))
            return decided;
        return mode;
    }

    // Frees what the chunk owns and then resets it, so a second call on the same chunk does
    // nothing.
    void ReleaseChunkBuffer(GfxDevice& device, DynamicBufferChunk& chunk)
    {
        if (chunk.deviceData != nullptr)
            TRELM_DELETE(chunk.deviceData, kMemGfxDevice);
        if (chunk.buffer != nullptr)
            device.DeleteBuffer(chunk.buffer);
        chunk = DynamicBufferChunk();
    }

    // A buffer of at least bytes; its chunk is cleared when the size does not fit a buffer or
    // the device refuses it, so that writes into it fail.
    void CreateSharedBuffer(GfxDevice& device, DynamicBufferChunk& chunk, uint32_t kind, uint64_t bytes, int32_t mode)
    {
        const bool vertices = kind == kDynamicBufferVertices;
        // Computed in 64 bits, so that a size that rounds past 32 bits is seen by the check below
        // and not cut short.
        const uint64_t size = RoundUp(std::max(bytes, vertices ? kMinimumVertexBytes : kMinimumIndexBytes), vertices ? kVertexGranularity : kIndexGranularity);
        chunk = DynamicBufferChunk();
        if (size > UINT32_MAX)
            return;
        DynamicVBOScratchMemory* deviceData = nullptr;
        // The device may fill deviceData through the reference; on success the chunk owns it
        // together with the buffer.
        GfxBuffer* buffer = device.CreateDynamicVBOBuffer(deviceData, static_cast<uint32_t>(size), vertices ? kGfxBufferTargetVertex : kGfxBufferTargetIndex, mode);
        if (buffer == nullptr)
        {
            // The device data can exist although the buffer was refused, and no chunk would own it
            // then.
            if (deviceData != nullptr)
                TRELM_DELETE(deviceData, kMemGfxDevice);
            return;
        }
        if (deviceData == nullptr)
            device.UpdateBuffer(buffer, nullptr, 0);
        chunk.buffer = buffer;
        chunk.kind = kind;
        chunk.deviceData = deviceData;
    }

    // Temporary buffers: in use this frame, and the free ones of each kind. One thread owns them
    // (the first that allocates); the lists take no lock.
    struct TemporaryBuffers
    {
        // Filled by AllocateTemporaryDynamicBuffer and emptied by RecycleTemporaryDynamicBuffers.
        dynamic_array<DynamicBufferChunk> inUse{kMemGfxDevice};
        dynamic_array<DynamicBufferChunk> freeLists[2] = {dynamic_array<DynamicBufferChunk>(kMemGfxDevice), dynamic_array<DynamicBufferChunk>(kMemGfxDevice)};
        // A default id means that no thread owns the lists yet.
        std::atomic<std::thread::id> owner{};
        DynamicTemporaryBufferPool pool;
    };

    TemporaryBuffers& Temporaries()
    {
        static TemporaryBuffers temporaries;
        return temporaries;
    }

    // The owner claims the lists on first use; any other thread is refused (logged).
    bool IsTemporaryOwner(const char* operation)
    {
        TemporaryBuffers& temporaries = Temporaries();
        const std::thread::id self = std::this_thread::get_id();
        std::thread::id owner{};
        // The exchange succeeds only while nobody owns the lists. Otherwise it loads the current
        // owner, and the second test lets that thread pass on its later calls.
        if (temporaries.owner.compare_exchange_strong(owner, self) || owner == self)
            return true;
        TRELM_ERROR("%s called from a thread that does not own the temporary dynamic buffers", operation);
        return false;
    }

    // The render thread's client ships its chunks to the real device's dynamic VBO.
    DynamicVBO* CreateDynamicVBO(GfxDevice& device)
    {
        // The derived client has to be looked for first, since it is a GfxDevice as well and would
        // otherwise get the plain implementation.
        if (GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(&device))
            return TRELM_NEW(ThreadedDynamicVBO, device.GetMemoryLabel())(*client);
        return TRELM_NEW(DynamicVBO, device.GetMemoryLabel())(device);
    }
    // Must use the label that CreateDynamicVBO allocated with, hence the same device.
    void DestroyDynamicVBO(GfxDevice& device, DynamicVBO* vbo) { TRELM_DELETE(vbo, device.GetMemoryLabel()); }
    // Adapts the hook's signature. The count is 32-bit here, so its product with the element size
    // fits in 64 bits.
    void ReserveSharedBuffer(GfxDevice& device, uint32_t kind, uint32_t count, uint32_t elementSize) { EnsureSharedDynamicBuffer(device, kind, count, elementSize); }
}

// Fills the whole table before handing it over. It has to run before a device needs its dynamic
// VBO, as the dynamic batch tests do in SetUp.
void InstallDynamicVBO()
{
    DynamicVBOHooks hooks;
    hooks.create = &DynamicVBODetail::CreateDynamicVBO;
    hooks.destroy = &DynamicVBODetail::DestroyDynamicVBO;
    hooks.reserveSharedBuffer = &DynamicVBODetail::ReserveSharedBuffer;
    hooks.resolveChunk = &ResolveDynamicBufferChunk;
    hooks.chunkOffset = &GetDynamicBufferChunkOffset;
    hooks.releaseAll = &ReleaseAllDynamicBuffers;
    // Member functions need an object, so the lambdas take the VBO as their first argument and
    // forward the rest.
    hooks.getChunk = [](DynamicVBO& vbo, uint32_t stride, uint32_t maxVertices, uint32_t indexSize, uint32_t maxIndices, int topology, void** vertices, void** indices) {
        return vbo.GetChunkImpl(stride, maxVertices, indexSize, maxIndices, topology, vertices, indices);
    };
    hooks.releaseChunk = [](DynamicVBO& vbo, uint32_t vertices, uint32_t indices) { vbo.ReleaseChunk(vertices, indices); };
    hooks.drawChunk = [](DynamicVBO& vbo, VertexDeclaration* declaration) { vbo.DrawChunk(declaration); };
    hooks.releaseSharedBuffers = [](DynamicVBO& vbo) { vbo.ReleaseSharedBuffers(); };
    hooks.transformVertices = &TransformInterleavedVertices;
    hooks.transformedVertexSize = &TransformedVertexSize;
    SetDynamicVBOHooks(hooks);
}

// ---------------------------------------------------------------- shared buffers
void EnsureSharedDynamicBuffer(GfxDevice& device, uint32_t kind, uint64_t count, uint32_t elementSize)
{
    using namespace DynamicVBODetail;
    const uint64_t bytes = count * elementSize; // both 32-bit: no overflow
    ThreadBuffers& record = GetThreadDynamicBuffers();
    const int index = SlotIndex(kind);
    DynamicBufferChunk& slot = record.chunks[index];
    const int32_t mode = DecideMode(device);
    // First use, or the first after a release. On success the code goes on to reserve below; on
    // failure the slot stays empty, which callers see as a null buffer.
    if (slot.buffer == nullptr)
    {
        CreateSharedBuffer(device, slot, index == 0 ? kDynamicBufferVertices : kDynamicBufferIndices, bytes, mode);
        record.chunkStart[index] = 0;
        record.cursor[index] = 0;
        if (slot.buffer == nullptr)
            return;
    }
    // Appending applies only to buffers without device data.
    if (mode == kDynamicBufferModeAppend && slot.deviceData == nullptr)
    {
        // The start is rounded to a whole element because DrawChunk passes it as a vertex number,
        // not as a byte offset. With the cursor at 100 and 16-byte vertices the chunk starts at
        // 112, vertex 7.
        const uint64_t start = RoundUp(record.cursor[index], elementSize);
        // Example: in a buffer of 1,048,576 bytes with the cursor at 1,048,000, 100 vertices of 16
        // bytes would end at 1,049,600. They do not fit, so the chunk goes back to offset 0 below.
        if (slot.buffer->GetSize() >= start + bytes)
        {
            record.chunkStart[index] = start;
            record.cursor[index] = start + bytes;
            return;
        }
    }
    // Buffers with device data are renewed through AcquireChunk on each reservation, so their
    // chunks start at 0 in either mode.
    if (slot.deviceData != nullptr)
    {
        slot.deviceData->AcquireChunk(slot.buffer, bytes);
        record.chunkStart[index] = 0;
        record.cursor[index] = bytes;
        return;
    }
    // Reached in whole-buffer mode, or when appending ran out of room. A buffer that is too small
    // is released before the larger one is made, so a failure leaves the slot empty and not with
    // the old buffer.
    if (slot.buffer->GetSize() < bytes)
    {
        ReleaseChunkBuffer(device, slot);
        CreateSharedBuffer(device, slot, index == 0 ? kDynamicBufferVertices : kDynamicBufferIndices, bytes, mode);
    }
    record.chunkStart[index] = 0;
    // Without a buffer the cursor must not claim any bytes.
    record.cursor[index] = slot.buffer != nullptr ? bytes : 0;
}

DynamicBufferChunk GetDynamicBufferForTopology(GfxDevice& device, uint32_t kind, uint32_t count, uint32_t elementSize)
{
    // The reservation comes first because it can replace the thread's buffer; a pointer read
    // before it could be stale.
    device.GetDynamicBufferForTopology(kind, count, elementSize);
    DynamicBufferChunk chunk;
    chunk.kind = kind;
    // Behind the render thread the space is reserved there: the chunk is a reference that the
    // worker resolves to its own buffer.
    const GfxDeviceClient* client = dynamic_cast<const GfxDeviceClient*>(&device);
    // The result has a kind but no buffer, which IsDynamicBufferChunkUsable accepts as a
    // reference.
    if (client != nullptr && client->IsSerializing())
        return chunk;
    chunk.buffer = DynamicVBODetail::GetThreadDynamicBuffers().chunks[DynamicVBODetail::SlotIndex(kind)].buffer;
    // Kind 0 marks the failure. With its kind left set, the chunk would look like a reference
    // still to be resolved.
    if (chunk.buffer == nullptr)
        chunk.kind = 0;
    return chunk;
}

bool IsDynamicBufferChunkUsable(const DynamicBufferChunk& chunk)
{
    // A standalone chunk needs its own buffer. A shared one may lack it as long as its kind says
    // which buffer to look up.
    return chunk.buffer != nullptr || (chunk.isStandalone == 0 && chunk.kind != 0);
}

// Reads the calling thread's record, so it must run on the thread that reserved the chunk and
// before that thread reserves the same kind again. A standalone chunk has its buffer to itself and
// starts at 0.
uint64_t GetDynamicBufferChunkOffset(const DynamicBufferChunk& chunk)
{
    if (chunk.isStandalone != 0 || chunk.kind == 0)
        return 0;
    return DynamicVBODetail::GetThreadDynamicBuffers().chunkStart[DynamicVBODetail::SlotIndex(chunk.kind)];
}

DynamicBufferChunk ResolveDynamicBufferChunk(const DynamicBufferChunk& chunk)
{
    if (chunk.isStandalone != 0 || chunk.kind == 0)
        return chunk;
    // Only the buffer and the kind are filled in. The device data stays with the thread's record,
    // which owns it.
    DynamicBufferChunk resolved;
    resolved.buffer = DynamicVBODetail::GetThreadDynamicBuffers().chunks[DynamicVBODetail::SlotIndex(chunk.kind)].buffer;
    resolved.kind = chunk.kind;
    return resolved;
}

bool UsesPersistentDynamicBuffers(const GfxDevice& device) { return DynamicVBODetail::IsPersistent(device.GetRenderer()); }

int32_t GetDynamicBufferMode() { return DynamicVBODetail::s_Mode.load(std::memory_order_acquire); }

// Buffers that exist already keep the mode they were created with, so release them before
// resetting.
void ResetDynamicBufferModeForTests() { DynamicVBODetail::s_Mode.store(kDynamicBufferModeUndecided, std::memory_order_release); }

// ---------------------------------------------------------------- temporary buffers
void SetDynamicTemporaryBufferPool(const DynamicTemporaryBufferPool& pool) { DynamicVBODetail::Temporaries().pool = pool; }

DynamicBufferChunk AllocateTemporaryDynamicBuffer(GfxDevice& device, uint32_t kind, uint32_t size)
{
    using namespace DynamicVBODetail;
    DynamicBufferChunk chunk;
    // Failures come back as an empty chunk. The owner test runs first and logs for a foreign
    // thread, while an unknown kind is refused without a message.
    if (!IsTemporaryOwner("AllocateTemporaryDynamicBuffer") || (kind != kDynamicBufferVertices && kind != kDynamicBufferIndices))
        return chunk;
    // Size 0 counts as 1 and so still gets a full granule, 65,536 vertex bytes or 2,048 index
    // bytes. 5,000 index bytes become 6,144.
    const uint64_t rounded = RoundUp(std::max<uint64_t>(size, 1), kind == kDynamicBufferVertices ? kVertexGranularity : kIndexGranularity);
    if (rounded > UINT32_MAX)
        return chunk;
    TemporaryBuffers& temporaries = Temporaries();
    chunk.isStandalone = 1;
    chunk.kind = kind;
    if (UsesPersistentDynamicBuffers(device) || temporaries.pool.get == nullptr)
    {
        // The free list's last buffer that is large enough, else a new one.
        dynamic_array<DynamicBufferChunk>& freeList = temporaries.freeLists[SlotIndex(kind)];
        // The list's size stands for not found, as no index can reach it. The search runs from the
        // back and stops at the first buffer that is large enough, not at the best fit.
        size_t found = freeList.size();
        for (size_t i = freeList.size(); i-- > 0;)
            if (freeList[i].buffer->GetSize() >= rounded)
            {
                found = i;
                break;
            }
        if (found == freeList.size())
        {
            DynamicVBOScratchMemory* deviceData = nullptr;
            GfxBuffer* buffer = device.CreateDynamicVBOBuffer(deviceData, static_cast<uint32_t>(rounded), kind == kDynamicBufferVertices ? kGfxBufferTargetVertex : kGfxBufferTargetIndex, kDynamicBufferModeWholeBuffer);
            if (buffer == nullptr)
            {
                if (deviceData != nullptr)
                    TRELM_DELETE(deviceData, kMemGfxDevice);
                return DynamicBufferChunk();
            }
            // The new chunk goes on the free list first, so that new and reused buffers both leave
            // through the same pop below.
            DynamicBufferChunk made = chunk;
            made.buffer = buffer;
            made.deviceData = deviceData;
            freeList.push_back(made);
        }
        else if (found != freeList.size() - 1)
            std::swap(freeList[found], freeList[freeList.size() - 1]);
        // The chosen chunk is at the back by now, either just pushed or swapped there, so removing
        // it moves no other entry.
        chunk = freeList.back();
        freeList.pop_back();
        // Only buffers with device data are mapped here; for the others mappedData keeps its
        // initial value.
        if (chunk.deviceData != nullptr)
        {
            chunk.deviceData->AcquireChunk(chunk.buffer, rounded);
            chunk.mappedData = device.BeginBufferWriteAll(chunk.buffer);
        }
    }
    else
    {
        chunk.buffer = temporaries.pool.get(rounded, kind == kDynamicBufferVertices ? kGfxBufferTargetVertex : kGfxBufferTargetIndex, 0);
        if (chunk.buffer == nullptr)
            return DynamicBufferChunk();
    }
    // The caller gets a copy and must not free the buffer: the entry in this list is what brings
    // it back at the next recycle.
    temporaries.inUse.push_back(chunk);
    return chunk;
}

// Takes back each temporary buffer handed out since the last call, so chunks from before it must
// no longer be written to.
void RecycleTemporaryDynamicBuffers()
{
    using namespace DynamicVBODetail;
    TemporaryBuffers& temporaries = Temporaries();
    // The empty test comes first, so a thread that recycles nothing neither claims the lists nor
    // logs an error.
    if (temporaries.inUse.empty() || !IsTemporaryOwner("RecycleTemporaryDynamicBuffers"))
        return;
    for (DynamicBufferChunk& chunk : temporaries.inUse)
    {
        chunk.mappedData = nullptr;
        // Chunks with device data have to go to the free lists: the pool's calls carry only the
        // buffer, and the device data would be lost.
        if (chunk.deviceData != nullptr || temporaries.pool.release == nullptr)
            temporaries.freeLists[SlotIndex(chunk.kind)].push_back(chunk);
        else
            temporaries.pool.release(chunk.buffer, 0);
    }
    temporaries.inUse.clear();
}

void ReleaseAllDynamicBuffers(GfxDevice& device)
{
    using namespace DynamicVBODetail;
    TemporaryBuffers& temporaries = Temporaries();
    // Ownership matters only while there is something to free, so releasing empty lists from
    // another thread logs nothing.
    if (!temporaries.inUse.empty() || !temporaries.freeLists[0].empty() || !temporaries.freeLists[1].empty())
    {
        if (IsTemporaryOwner("ReleaseAllDynamicBuffers"))
        {
            // Moves the chunks in use to the free lists, or back to the pool, so that the loop
            // below also frees those.
            RecycleTemporaryDynamicBuffers();
            for (dynamic_array<DynamicBufferChunk>& freeList : temporaries.freeLists)
            {
                for (DynamicBufferChunk& chunk : freeList)
                    ReleaseChunkBuffer(device, chunk);
                freeList.clear();
            }
        }
    }
    // The next device may be driven by another thread.
    temporaries.owner.store(std::thread::id());
    // The shared buffers are freed only through a device that has a dynamic VBO.
    if (DynamicVBO* vbo = device.GetDynamicVBO())
        vbo->ReleaseSharedBuffers();
}

// ---------------------------------------------------------------- DynamicVBO
DynamicVBO::DynamicVBO(GfxDevice& device) : m_Device(device), m_QuadScratch(kMemDefault) {}

DynamicVBO::~DynamicVBO() = default;

// Reserves and maps room for the given maximum counts; zero indices mean an unindexed chunk. On
// failure both pointers are null and the chunk draws nothing. On success ReleaseChunk must follow
// to end the writes.
bool DynamicVBO::GetChunkImpl(uint32_t vertexStride, uint32_t maxVertices, uint32_t indexSize, uint32_t maxIndices, int topology, void** outVertices, void** outIndices)
{
    // The old state goes first, so a failure below cannot end a write or draw a chunk that belongs
    // to an earlier call.
    m_VertexChunk = DynamicBufferChunk();
    m_IndexChunk = DynamicBufferChunk();
    m_VertexStride = vertexStride;
    m_VertexCount = maxVertices;
    m_IndexSize = indexSize;
    m_IndexCount = maxIndices;
    m_Topology = topology;
    m_HasIndices = maxIndices != 0;
    m_QuadIndicesGenerated = false;
    void* vertices = nullptr;
    void* indices = nullptr;
    // Widened before multiplying, since the product of two 32-bit values can exceed 32 bits.
    const uint64_t vertexBytes = static_cast<uint64_t>(vertexStride) * maxVertices;
    const uint64_t indexBytes = static_cast<uint64_t>(indexSize) * maxIndices;
    bool ok = true;
    // For quads that need converting, the caller writes its indices into CPU memory. ReleaseChunk
    // reads them back and writes 6 for each 4, so they cannot go straight into the index buffer.
    const bool quadPath = topology == kPrimitiveQuads && !GetGraphicsCaps().hasNativeQuad;
    if (quadPath)
    {
        // The scratch array and the triangles made from it use 16-bit indices. The size must be 2
        // here even when the chunk has no indices.
        if (indexSize != 2)
            ok = false;
        else
        {
            m_QuadScratch.resize_uninitialized(maxIndices);
            indices = m_QuadScratch.data();
            if (m_HasIndices && indices == nullptr)
                ok = false;
        }
    }
    // Zero vertex bytes reserve nothing and are not a failure here; the vertex pointer stays null.
    if (ok && vertexBytes > 0)
    {
        m_VertexChunk = GetDynamicBufferForTopology(m_Device, kDynamicBufferVertices, maxVertices, vertexStride);
        vertices = m_VertexChunk.buffer != nullptr ? m_Device.BeginBufferWrite(m_VertexChunk.buffer, GetDynamicBufferChunkOffset(m_VertexChunk), vertexBytes) : nullptr;
        if (vertices == nullptr)
        {
            // Cleared so that ReleaseChunk below does not end a write that never began.
            m_VertexChunk = DynamicBufferChunk();
            ok = false;
        }
    }
    if (ok && indexBytes > 0 && !quadPath)
    {
        m_IndexChunk = GetDynamicBufferForTopology(m_Device, kDynamicBufferIndices, maxIndices, indexSize);
        indices = m_IndexChunk.buffer != nullptr ? m_Device.BeginBufferWrite(m_IndexChunk.buffer, GetDynamicBufferChunkOffset(m_IndexChunk), indexBytes) : nullptr;
        if (indices == nullptr)
        {
            m_IndexChunk = DynamicBufferChunk();
            ok = false;
        }
    }
    if (!ok)
    {
        // If the vertices were mapped and the indices then failed, the vertex write is still open;
        // this ends it with 0 bytes.
        ReleaseChunk(0, 0);
        m_VertexChunk = DynamicBufferChunk();
        m_IndexChunk = DynamicBufferChunk();
        // A negative topology makes DrawChunk return at once.
        m_Topology = -1;
        vertices = nullptr;
        indices = nullptr;
    }
    if (outVertices != nullptr)
        *outVertices = vertices;
    if (outIndices != nullptr)
        *outIndices = indices;
    return ok;
}

// Takes the counts actually written, which may be smaller than those reserved.
void DynamicVBO::ReleaseChunk(uint32_t vertices, uint32_t indices)
{
    // Never more than was reserved: the writes below end what the chunk mapped.
    m_VertexCount = std::min(vertices, m_VertexCount);
    m_IndexCount = std::min(indices, m_IndexCount);
    // Has to run before the index write is ended below, because the conversion opens that write
    // and sets the final index count. It also changes the topology to triangles or -1, so a chunk
    // is converted once.
    if (m_Topology == kPrimitiveQuads && !GetGraphicsCaps().hasNativeQuad)
    {
        ConvertQuads();
        m_QuadScratch.clear();
    }
    if (m_VertexChunk.buffer != nullptr)
        m_Device.EndBufferWrite(m_VertexChunk.buffer, static_cast<size_t>(m_VertexCount) * m_VertexStride);
    if (m_IndexChunk.buffer != nullptr)
        m_Device.EndBufferWrite(m_IndexChunk.buffer, static_cast<size_t>(m_IndexCount) * m_IndexSize);
}

// Quads become two triangles each (a, b, c, a, c, d). Every whole quad of the scratch indices
// is converted; without scratch data one batch's worth of indices serves every batch.
void DynamicVBO::ConvertQuads()
{
    const bool fromScratch = m_HasIndices && m_IndexCount > 0;
    // 10 vertices without indices give 10 / 4 = 2 quads. 40,000 are capped at 16,384 vertices, so
    // 4,096 quads are generated and DrawChunk repeats them.
    const uint32_t quads = fromScratch ? m_IndexCount / 4 : std::min(m_VertexCount, DynamicVBODetail::kQuadBatchVertices) / 4;
    m_IndexCount = 0;
    // Without a whole quad, or without room for its triangles, nothing is drawn: the device
    // cannot draw quads itself.
    if (quads == 0)
    {
        m_Topology = -1;
        return;
    }
    // Six indices of 2 bytes for each quad, the 12 bytes per quad that the write below maps.
    m_IndexChunk = GetDynamicBufferForTopology(m_Device, kDynamicBufferIndices, quads * 6, 2);
    uint16_t* out = m_IndexChunk.buffer != nullptr ? static_cast<uint16_t*>(m_Device.BeginBufferWrite(m_IndexChunk.buffer, GetDynamicBufferChunkOffset(m_IndexChunk), static_cast<size_t>(quads) * 12)) : nullptr;
    if (out == nullptr)
    {
        m_IndexChunk = DynamicBufferChunk();
        m_Topology = -1;
        return;
    }
    for (uint32_t k = 0; k < quads; ++k)
    {
        uint16_t a, b, c, d;
        if (fromScratch)
        {
            a = m_QuadScratch[4 * k];
            b = m_QuadScratch[4 * k + 1];
            c = m_QuadScratch[4 * k + 2];
            d = m_QuadScratch[4 * k + 3];
        }
        else
        {
            a = static_cast<uint16_t>(4 * k);
            b = static_cast<uint16_t>(4 * k + 1);
            c = static_cast<uint16_t>(4 * k + 2);
            d = static_cast<uint16_t>(4 * k + 3);
        }
        // The triangles share the diagonal a to c and keep the quad's winding. Generated quad k =
        // 1 gives 4, 5, 6, 4, 6, 7.
        const uint16_t six[6] = {a, b, c, a, c, d};
        std::copy(six, six + 6, out + 6 * k);
    }
    m_IndexCount = quads * 6;
    m_IndexSize = 2;
    // Tells DrawChunk that the indices cover one batch only and have to be reused with a growing
    // base vertex.
    m_QuadIndicesGenerated = !fromScratch;
    m_Topology = kPrimitiveTriangles;
}

void DynamicVBO::DrawChunk(VertexDeclaration* declaration)
{
    // The stride test also protects the division below.
    if (m_Topology < 0 || m_VertexChunk.buffer == nullptr || m_VertexCount == 0 || m_VertexStride == 0)
        return;
    // No index buffer means an unindexed draw, but an index buffer with no indices means that
    // there is nothing to draw.
    if (m_IndexChunk.buffer != nullptr && m_IndexCount == 0)
        return;
    const uint64_t vertexOffset = GetDynamicBufferChunkOffset(m_VertexChunk);
    // The chunk's place is passed as a vertex number while the stream offset keeps its default.
    // The reservation started on a multiple of the stride, so the division is exact: byte 4,800 at
    // stride 48 is vertex 100.
    const uint32_t vertexBase = static_cast<uint32_t>((vertexOffset + m_VertexStride - 1) / m_VertexStride);
    VertexStreamSource streams[2];
    streams[0].buffer = m_VertexChunk.buffer;
    streams[0].stride = m_VertexStride;
    DrawBuffersRange range;
    range.topology = m_Topology;
    range.vertexCount = m_VertexCount;
    range.instanceCount = 1;
    // The vertex number goes into baseVertex for an indexed draw and into firstVertex for an
    // unindexed one; the other field keeps its default.
    if (m_IndexChunk.buffer != nullptr)
    {
        range.firstIndexByte = static_cast<uint32_t>(GetDynamicBufferChunkOffset(m_IndexChunk));
        range.indexCount = m_IndexCount;
        range.baseVertex = static_cast<int32_t>(vertexBase);
    }
    else
        range.firstVertex = vertexBase;
    int streamCount = 1;
    if (declaration != nullptr && declaration->usesStream[1] != 0)
    {
        int stride = 0;
        // The base vertex shifts the second stream as well, so it must reach the last vertex drawn
        // and not just hold vertexCount entries: base 100 with 50 vertices needs 150.
        const uint64_t needed = static_cast<uint64_t>(range.firstVertex) + static_cast<uint32_t>(range.baseVertex) + range.vertexCount;
        streams[1].buffer = m_Device.GetDynamicBuffer(0, static_cast<int>(std::min<uint64_t>(needed, INT32_MAX)), &stride);
        streams[1].stride = static_cast<uint32_t>(stride);
        streamCount = 2;
    }
    if (!m_QuadIndicesGenerated)
    {
        m_Device.DrawBuffers(m_IndexChunk.buffer, static_cast<int>(m_IndexSize), streams, streamCount, &range, 1, declaration);
        return;
    }
    // Each pass reuses the same indices and moves the base vertex on. 40,000 vertices draw as
    // 16,384, 16,384 and 7,232, with 24,576, 24,576 and 10,848 indices.
    for (uint32_t remaining = m_VertexCount; remaining > 0;)
    {
        const uint32_t batch = std::min(remaining, DynamicVBODetail::kQuadBatchVertices);
        range.vertexCount = batch;
        range.indexCount = batch / 4 * 6;
        // A last batch of fewer than 4 vertices holds no whole quad and is skipped.
        if (range.indexCount > 0)
            m_Device.DrawBuffers(m_IndexChunk.buffer, 2, streams, streamCount, &range, 1, declaration);
        range.baseVertex += static_cast<int32_t>(batch);
        remaining -= batch;
    }
}

// Frees the shared buffers of every recorded thread, not just the caller's. The records are
// changed without a lock, so no other thread may be reserving or writing shared chunks meanwhile.
void DynamicVBO::ReleaseSharedBuffers()
{
    using namespace DynamicVBODetail;
    // Detaches the whole list, so this thread can walk it alone.
    AtomicLink* first = Records().PopAll();
    AtomicLink* last = nullptr;
    for (AtomicLink* link = first; link != nullptr; link = link->Next())
    {
        ThreadBuffers* record = static_cast<ThreadBuffers*>(link);
        for (int i = 0; i < 2; ++i)
        {
            ReleaseChunkBuffer(m_Device, record->chunks[i]);
            // With the offsets at 0 as well, the thread's next reservation starts over like a
            // first use.
            record->chunkStart[i] = 0;
            record->cursor[i] = 0;
        }
        last = link;
    }
    // The records go back in one step because the threads' slots still point at them, and a later
    // release has to find them again.
    if (first != nullptr)
        Records().PushAll(first, last);
}
