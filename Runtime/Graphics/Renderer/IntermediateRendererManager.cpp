/*
 * Maps a camera ID to its own heap-allocated renderer list and passes clears and lock changes on
 * to the lists. The single instance lives between the Create and Destroy callbacks registered
 * below. A list enters the map in GetCameraRenderers on the first request for its ID and leaves it
 * in RemoveCamera; clears only empty it. The manager's lock count runs in step with its lists'
 * counts, so a list made in mid-lock can join at the same depth.
 */
#include "Runtime/Graphics/Renderer/IntermediateRendererManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/VersionedIndexFreeList.h"

#define TRELM_LOG_SOURCE "./Runtime/Graphics/IntermediateRendererManager"

namespace IntermediateRendererManagerDetail
{
    IntermediateRendererManager* s_Instance = nullptr;

    void Create(void*)
    {
        s_Instance = TRELM_NEW(IntermediateRendererManager, kMemRenderer)();
    }

    void Destroy(void*)
    {
        TRELM_DELETE(s_Instance, kMemRenderer);
        s_Instance = nullptr;
    }

    // Inside the renderer pools' lifetime (order -1): the kinds' blocks go back before their
    // pools do; and inside the handle list's (order 0), which takes the handle back.
    RegisterRuntimeInitializeAndCleanup s_ManagerNode(&Create, &Destroy, 1);
}

IntermediateRendererManager* IntermediateRendererManager::GetPtr()
{
    return IntermediateRendererManagerDetail::s_Instance;
}

IntermediateRendererManager& IntermediateRendererManager::Get()
{
    TRELM_ASSERT_MSG(IntermediateRendererManagerDetail::s_Instance != nullptr, "IntermediateRendererManager used outside start-up and shut-down");
    return *IntermediateRendererManagerDetail::s_Instance;
}

IntermediateRendererManager::IntermediateRendererManager()
    : m_Lists(kMemRenderer)
    , m_Handle(GetGlobalHandleList().Allocate())
{
}

IntermediateRendererManager::~IntermediateRendererManager()
{
    for (const auto& entry : m_Lists)
        TRELM_DELETE(entry.value(), kMemRenderer);
    GetGlobalHandleList().Free(m_Handle);
}

IntermediateRenderers& IntermediateRendererManager::GetCameraRenderers(int32_t cameraID)
{
    if (IntermediateRenderers* list = m_Lists.lookup(cameraID))
        return *list;
    // Starts at the manager's lock depth: made at depth 2, the list returns to 0 after two
    // unlocks. Starting at 0, it would accept additions during the lock and then trip its own
    // assert on the first unlock.
    IntermediateRenderers* list = TRELM_NEW(IntermediateRenderers, kMemRenderer)(m_LockCount);
    // The map stores the pointer, so the reference handed out stays valid when other cameras'
    // lists are added.
    m_Lists.insert(cameraID, list);
    return *list;
}

const IntermediateRenderers* IntermediateRendererManager::FindCameraRenderers(int32_t cameraID) const
{
    return m_Lists.lookup(cameraID);
}

void IntermediateRendererManager::ClearCameraRenderers(int32_t cameraID, size_t startIndex)
{
    if (IntermediateRenderers* list = m_Lists.lookup(cameraID))
        list->Clear(startIndex);
}

void IntermediateRendererManager::ClearAll()
{
    for (const auto& entry : m_Lists)
        entry.value()->Clear(0);
}

void IntermediateRendererManager::RemoveCamera(int32_t cameraID)
{
    auto found = m_Lists.find(cameraID);
    if (found == m_Lists.end())
        return;
    IntermediateRenderers* list = found.value();
    m_Lists.erase(found);
    // A renderer's destructor finds the list already out of the map.
    TRELM_DELETE(list, kMemRenderer);
}

void IntermediateRendererManager::SetLocked(bool locked)
{
    // Locks nest: after two locks and one unlock the count is 1 and the lists still refuse
    // changes.
    m_LockCount += locked ? 1 : -1;
    TRELM_ASSERT_MSG(m_LockCount >= 0, "IntermediateRendererManager lock count below zero");
    for (const auto& entry : m_Lists)
        entry.value()->SetLocked(locked);
}
