#pragma once
// The slot list embedded in every canvas: one render slot per canvas renderer in hierarchy
// order, the renderers' handles to them, the vertex and index totals the renderers keep, the
// canvas matrix and the canvas's dirty word. Main thread; the batch jobs only read the slots,
// and every operation that empties the list waits for them first.

#include "Modules/UI/CanvasBatchTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct JobFence;
class CanvasSlotList;

// Held by a canvas renderer: where its slot is. Detached: no list, both indices -1.
struct CanvasSlotHandle
{
    CanvasSlotList* list = nullptr;
    int32_t slotIndex = -1;
    int32_t handleIndex = -1;
    int32_t depth = 0;

    bool IsAttached() const { return list != nullptr; }
};

enum CanvasDirtyFlags : uint16_t
{
    kCanvasRebuildBatches = 2,
    kCanvasRebuildOrder = 4,
};

namespace UI
{
    // The slot's canvas-space bounds (its local bounds through its transform; empty bounds stay
    // empty), both rectangle forms and the coplanar flag.
    void UpdateSlotCanvasRect(CanvasRenderSlot& slot);
}

class CanvasSlotList
{
public:
    CanvasSlotList();
    ~CanvasSlotList();
    CanvasSlotList(const CanvasSlotList&) = delete;
    CanvasSlotList& operator=(const CanvasSlotList&) = delete;

    // Appends a default slot for handle and attaches it; both dirty flags are set.
    void RegisterHandle(CanvasSlotHandle& handle);
    // Appends a slot no handle owns (a nested canvas's place), its own index set.
    CanvasRenderSlot& AppendUnownedSlot();
    // The fence of the batch jobs that read this list (its canvas's), waited on before a slot's
    // geometry is dropped: a renderer may still hold a slot here after it lost track of the canvas.
    void SetBatchJobFence(JobFence* fence) { m_BatchJobFence = fence; }
    // Drops the slot's geometry and detaches handle when it is attached here, after the batch
    // jobs are done; the slot stays until the next rebuild. Both dirty flags are set in every case.
    void ReleaseHandle(CanvasSlotHandle& handle);
    // Waits for batchJobFence, detaches every handle, drops every geometry, empties both lists,
    // zeroes the totals and the dirty word. Destroy also frees the lists' storage.
    void Clear(JobFence& batchJobFence);
    void Destroy(JobFence& batchJobFence);

    CanvasRenderSlot& GetSlot(int32_t index) { return m_Slots[index]; }
    const CanvasRenderSlot* GetSlots() const { return m_Slots.data(); }
    int32_t GetSlotCount() const { return int32_t(m_Slots.size()); }
    int32_t GetHandleCount() const { return int32_t(m_Handles.size()); }
    CanvasSlotHandle* GetHandle(int32_t index) const { return m_Handles[index]; }

    uint16_t GetDirtyFlags() const { return m_Dirty; }
    void SetDirty(uint16_t flags) { m_Dirty = uint16_t(m_Dirty | flags); }
    void ClearDirty(uint16_t flags) { m_Dirty = uint16_t(m_Dirty & ~flags); }

    uint32_t vertexTotal = 0;
    uint32_t indexTotal = 0;
    // World to local of the root canvas's transform.
    Matrix4x4f canvasMatrix = Matrix4x4f::identity;

private:
    void Reset(JobFence& batchJobFence);

    dynamic_array<CanvasSlotHandle*> m_Handles;
    dynamic_array<CanvasRenderSlot> m_Slots;
    uint16_t m_Dirty = 0;
    JobFence* m_BatchJobFence = nullptr;
};
