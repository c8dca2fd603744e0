/*
 * Keeps cameras sorted by depth on two lists and lets a render pass work without those lists
 * changing under it. Outside a pass, adding first takes the camera's ID out of the lists, so a
 * repeated add re-sorts the camera or moves it to the other list instead of duplicating it.
 * Requests made during a pass are queued and later replayed through the same functions. The single
 * manager instance is created and destroyed here, and the script API's camera listing reads its
 * lists.
 */
#include "Runtime/Rendering/Cameras/RenderManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Culling/CullingGroupManager.h"
#include "Runtime/Rendering/Environment/Flares.h"
#include "Runtime/Rendering/Environment/HaloManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"

#include <algorithm>

namespace
{
    RenderManager* s_RenderManager = nullptr;

    void Erase(RenderManager::CameraContainer& list, int32_t instanceID)
    {
        // Removal keeps the remaining entries in order, which the depth order relies on, and
        // compares IDs without resolving them.
        list.erase(std::remove_if(list.begin(), list.end(), [instanceID](const PPtr<Camera>& entry) { return entry.GetInstanceID() == instanceID; }),
                   list.end());
    }

    // Before the first camera of strictly greater depth; unresolved entries are passed over.
    void InsertByDepth(RenderManager::CameraContainer& list, Camera& camera)
    {
        // With depths -1, 0 and 5 listed, a new 0 stops at the 5 and lands behind the old 0. If no
        // greater depth is found, position is end() and the camera is appended.
        auto position = list.begin();
        for (; position != list.end(); ++position)
        {
            Camera* listed = position->Get();
            if (listed != nullptr && listed->GetDepth() > camera.GetDepth())
                break;
        }
        list.insert(position, PPtr<Camera>(&camera));
    }
}

RenderManager::RenderManager()
    : m_Cameras(kMemRenderer)
    , m_OffScreenCameras(kMemRenderer)
    , m_CamerasToAdd(kMemRenderer)
    , m_CamerasToRemove(kMemRenderer)
    , m_Projectors(kMemRenderer)
{
}

void RenderManager::InitializeClass()
{
    // A repeated call keeps the existing manager and its cameras.
    if (s_RenderManager != nullptr)
        return;
    s_RenderManager = TRELM_NEW(RenderManager, kMemRenderer)();
    CreateHaloManager();
    CreateFlareManager();
    CreateCullingGroupManager();
}

void RenderManager::CleanupClass()
{
    // Torn down in the reverse of the creation order, the render manager last. Nulling the pointer
    // lets InitializeClass create a new manager later.
    DestroyCullingGroupManager();
    DestroyFlareManager();
    DestroyHaloManager();
    TRELM_DELETE(s_RenderManager, kMemRenderer);
    s_RenderManager = nullptr;
}

RenderManager& GetRenderManager()
{
    return *s_RenderManager;
}

RenderManager* GetRenderManagerPtr()
{
    return s_RenderManager;
}

void RenderManager::AddProjector(Projector& projector)
{
    // A projector already listed keeps its place in the drawing order.
    if (std::find(m_Projectors.begin(), m_Projectors.end(), &projector) == m_Projectors.end())
        m_Projectors.push_back(&projector);
}

void RenderManager::RemoveProjector(Projector& projector)
{
    m_Projectors.erase(std::remove(m_Projectors.begin(), m_Projectors.end(), &projector), m_Projectors.end());
}

void RenderManager::AddCamera(Camera* camera)
{
    if (camera == nullptr)
        return;
    const int32_t id = camera->GetInstanceID();
    if (m_InsideRenderOrCull)
    {
        // The latest request wins, so an earlier removal is cancelled. The camera may be queued
        // twice; the replay erases before it inserts, so it still ends up listed once.
        Erase(m_CamerasToRemove, id);
        m_CamerasToAdd.push_back(PPtr<Camera>(camera));
        return;
    }
    Erase(m_CamerasToAdd, id);
    Erase(m_CamerasToRemove, id);
    Erase(m_Cameras, id);
    Erase(m_OffScreenCameras, id);
    // The target texture is read at this point, which for a queued camera is the replay, not the
    // request.
    InsertByDepth(camera->GetTargetTexture() != nullptr ? m_OffScreenCameras : m_Cameras, *camera);
}

void RenderManager::RemoveCamera(Camera* camera)
{
    if (camera != nullptr)
        RemoveCameraID(camera->GetInstanceID());
}

void RenderManager::RemoveCameraID(int32_t id)
{
    Erase(m_CamerasToAdd, id);
    Erase(m_CamerasToRemove, id);
    if (m_InsideRenderOrCull)
    {
        // Queued even if the camera is on neither sorted list; the replay then finds nothing to
        // erase there.
        m_CamerasToRemove.push_back(PPtr<Camera>(id));
        return;
    }
    Erase(m_Cameras, id);
    Erase(m_OffScreenCameras, id);
    // Chosen after the erasures, so the front entry cannot be the camera being removed. During a
    // pass the current camera is left alone until the replay.
    if (m_CurrentCamera == id)
        m_CurrentCamera = m_Cameras.empty() ? 0 : m_Cameras.front().GetInstanceID();
}

// Call this with the pass flag already cleared; otherwise the calls below would queue the entries
// again instead of applying them.
void RenderManager::AddRemovePendingCameras()
{
    // Copies: each call below edits the pending lists. Removals go by ID: a camera destroyed
    // during the pass no longer resolves, and its entries still have to go.
    CameraContainer removals(m_CamerasToRemove);
    m_CamerasToRemove.clear();
    for (const PPtr<Camera>& entry : removals)
        RemoveCameraID(entry.GetInstanceID());
    CameraContainer additions(m_CamerasToAdd);
    m_CamerasToAdd.clear();
    // A camera destroyed since it was queued resolves to null, which AddCamera ignores.
    for (const PPtr<Camera>& entry : additions)
        AddCamera(entry.Get());
}

void RenderManager::SetCurrentCamera(Camera* camera)
{
    // The stack state stays as it was, unlike in the overload below.
    m_CurrentCamera = camera != nullptr ? camera->GetInstanceID() : 0;
}

void RenderManager::SetCurrentCamera(Camera* camera, CameraStackRenderingState* stackState)
{
    m_CurrentCamera = camera != nullptr ? camera->GetInstanceID() : 0;
    m_CurrentStackState = stackState;
}

Camera* RenderManager::GetCurrentCamera() const
{
    return PPtr<Camera>(m_CurrentCamera).Get();
}

void RenderManager::ResetAspectOfAutoCameras()
{
    for (const PPtr<Camera>& entry : m_Cameras)
    {
        Camera* camera = entry.Get();
        if (camera != nullptr && camera->IsImplicitAspect())
            camera->ResetAspect();
    }
}

int CameraScripting::GetAllCamerasCount()
{
    const RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? int(manager->GetOnscreenCameras().size() + manager->GetOffscreenCameras().size()) : 0;
}

int CameraScripting::GetAllCameras(Camera** out, int capacity)
{
    const RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr || out == nullptr)
        return 0;
    int written = 0;
    for (const RenderManager::CameraContainer* list : { &manager->GetOnscreenCameras(), &manager->GetOffscreenCameras() })
    {
        for (const PPtr<Camera>& entry : *list)
        {
            // Tested before the write, so a capacity of zero or less writes nothing.
            if (written >= capacity)
                return written;
            out[written++] = entry.Get();
        }
    }
    return written;
}
