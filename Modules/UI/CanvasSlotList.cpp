/*
 * Keeps a canvas's render slots and the handles that point into them by index. Registering appends
 * to both arrays, while releasing only empties the entries, so the indices held by other handles
 * stay right until the whole list is reset. Geometry is let go only after a wait on a batch job
 * fence.
 */
#include "Modules/UI/CanvasSlotList.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Jobs/Jobs.h"

#include <cmath>

namespace UI
{
    void UpdateSlotCanvasRect(CanvasRenderSlot& slot)
    {
        // Empty bounds keep these values: rectA becomes all +infinity, rectB all -infinity, and
        // coplanar is false.
        Vector3f min = Vector3f::infinity, max = -Vector3f::infinity;
        if (slot.localBoundsMin.x <= slot.localBoundsMax.x)
        {
            AABB world;
            TransformBoxAbs(AABB((slot.localBoundsMin + slot.localBoundsMax) * 0.5f, (slot.localBoundsMax - slot.localBoundsMin) * 0.5f), slot.transform, world);
            min = world.GetMin();
            max = world.GetMax();
        }
        slot.canvasBoundsMin = min;
        slot.canvasBoundsMax = max;
        // Two rectangles overlap or touch when one's rectA is no greater than the other's rectB in
        // all four components. For x ranges 1..3 and 2..5: 1 <= 5 and -3 <= -2.
        slot.rectA = Vector4f(min.x, min.y, -max.x, -max.y);
        slot.rectB = Vector4f(max.x, max.y, -min.x, -min.y);
        slot.coplanar = std::fabs(min.z) <= 0.001f && std::fabs(max.z) <= 0.001f;
    }
}

CanvasSlotList::CanvasSlotList() = default;

CanvasSlotList::~CanvasSlotList()
{
    JobFence none;
    Destroy(none);
}

void CanvasSlotList::RegisterHandle(CanvasSlotHandle& handle)
{
    handle.list = this;
    handle.slotIndex = int32_t(m_Slots.size());
    m_Slots.emplace_back();
    handle.handleIndex = int32_t(m_Handles.size());
    m_Handles.push_back(&handle);
    SetDirty(kCanvasRebuildOrder | kCanvasRebuildBatches);
}

CanvasRenderSlot& CanvasSlotList::AppendUnownedSlot()
{
    CanvasRenderSlot& slot = m_Slots.emplace_back();
    slot.ownIndex = int32_t(m_Slots.size()) - 1;
    SetDirty(kCanvasRebuildBatches);
    return slot;
}

void CanvasSlotList::ReleaseHandle(CanvasSlotHandle& handle)
{
    if (handle.list == this)
    {
        if (m_BatchJobFence != nullptr)
            SyncFence(*m_BatchJobFence);
        if (handle.slotIndex >= 0 && handle.slotIndex < GetSlotCount())
            SharedObject::Release(m_Slots[handle.slotIndex].geometry);
        // Nulled, not erased, because erasing would shift the entries that other handles'
        // handleIndex refers to.
        if (handle.handleIndex >= 0 && handle.handleIndex < GetHandleCount())
            m_Handles[handle.handleIndex] = nullptr;
        handle = CanvasSlotHandle();
    }
    SetDirty(kCanvasRebuildBatches | kCanvasRebuildOrder);
}

void CanvasSlotList::Reset(JobFence& batchJobFence)
{
    SyncFence(batchJobFence);
    for (CanvasSlotHandle* handle : m_Handles)
        if (handle != nullptr && handle->list == this)
            *handle = CanvasSlotHandle();
    m_Handles.clear();
    for (CanvasRenderSlot& slot : m_Slots)
        SharedObject::Release(slot.geometry);
    m_Slots.clear();
    vertexTotal = 0;
    indexTotal = 0;
    m_Dirty = 0;
}

void CanvasSlotList::Clear(JobFence& batchJobFence)
{
    Reset(batchJobFence);
}

void CanvasSlotList::Destroy(JobFence& batchJobFence)
{
    Reset(batchJobFence);
    m_Handles.clear_dealloc();
    m_Slots.clear_dealloc();
}
