#include "Modules/UI/CanvasSlotList.h"

#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Jobs/Jobs.h"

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

void CanvasSlotList::ReleaseHandle(CanvasSlotHandle& handle)
{
    if (handle.list == this)
    {
        if (handle.slotIndex >= 0 && handle.slotIndex < GetSlotCount())
            SharedObject::Release(m_Slots[handle.slotIndex].geometry);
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
