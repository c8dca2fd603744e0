/*
 * Keeps unowned pointers to the registered volumes and rebuilds one render record per volume at
 * each Update, in list order, so a volume's index is its place in both lists. Changed light probes
 * only set flags through a global callback; the next Update with the feature enabled recomputes
 * the flagged volumes. Index lookups by renderers therefore hold from one Update until the list
 * changes.
 */
#include "Runtime/Rendering/Probes/LightProbeProxyVolumeManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Probes/LightProbeProxyVolume.h"
#include "Runtime/Rendering/Lights/LightmapSettings.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <algorithm>

namespace
{
    LightProbeProxyVolumeManager* s_Manager = nullptr;

    RegisterRuntimeInitializeAndCleanup s_Node([](void*) { LightProbeProxyVolumeManager::Initialize(); },
                                               [](void*) { LightProbeProxyVolumeManager::Cleanup(); }, 0);
}

LightProbeProxyVolumeManager* GetLightProbeProxyVolumeManager()
{
    return s_Manager;
}

void LightProbeProxyVolumeManager::Initialize()
{
    // A second call would leak the first manager and register the callback again.
    if (s_Manager != nullptr)
        return;
    s_Manager = TRELM_NEW(LightProbeProxyVolumeManager, kMemRenderer)();
    GlobalCallbacks::Get().LightProbesChanged().Register(&OnLightProbesChanged);
}

void LightProbeProxyVolumeManager::Cleanup()
{
    if (s_Manager == nullptr)
        return;
    // Unregistered before the delete, so no callback arrives for a manager that is gone.
    GlobalCallbacks::Get().LightProbesChanged().Unregister(&OnLightProbesChanged);
    TRELM_DELETE(s_Manager, kMemRenderer);
    s_Manager = nullptr;
}

void LightProbeProxyVolumeManager::OnLightProbesChanged()
{
    if (s_Manager == nullptr)
        return;
    const bool playing = Object::IsWorldPlaying();
    // While playing, only volumes with refresh mode 0 are marked; mode 1 is recomputed at each
    // enabled update anyway. Outside play every volume is marked, whatever its mode.
    for (LightProbeProxyVolume* volume : s_Manager->m_Volumes)
        if (!playing || volume->refreshMode == 0)
            volume->dirty = true;
}

void LightProbeProxyVolumeManager::AddVolume(LightProbeProxyVolume& volume)
{
    // A volume listed twice would get two records, and its index would name the later one.
    if (std::find(m_Volumes.begin(), m_Volumes.end(), &volume) == m_Volumes.end())
        m_Volumes.push_back(&volume);
}

void LightProbeProxyVolumeManager::RemoveVolume(LightProbeProxyVolume& volume)
{
    // Erasing moves the later volumes down one place, so their stored indices are stale until the
    // next Update. Call this before the volume is destroyed, since the list holds its bare
    // address.
    auto it = std::find(m_Volumes.begin(), m_Volumes.end(), &volume);
    if (it != m_Volumes.end())
        m_Volumes.erase(it);
}

int32_t LightProbeProxyVolumeManager::GetProxyVolumeIndex(const Renderer& renderer) const
{
    if (!m_Enabled || renderer.GetLightProbeUsage() != 2)
        return -1;
    const GameObject* owners[2] = { renderer.GetGameObjectPtr(), nullptr };
    if (Object* overrideObject = Object::IDToPointer(renderer.GetLightProbeVolumeOverride().GetInstanceID()))
        if (overrideObject->IsDerivedFrom(GameObject::GetTypeStatic()))
            owners[1] = static_cast<GameObject*>(overrideObject);
    // The renderer's own game object is tried against the whole list before the override. With two
    // volumes on one object, the first in the list wins.
    for (const GameObject* owner : owners)
        for (const LightProbeProxyVolume* volume : m_Volumes)
            if (owner != nullptr && volume->gameObject == owner)
                return volume->index;
    return -1;
}

bool IsLightProbeProxyVolumeSupported()
{
    const GfxDeviceRenderer renderer = GetGfxDevice().GetRenderer();
    const GraphicsCaps& caps = GetGraphicsCaps();
    return (renderer == GfxDeviceRenderer::kMetal || renderer == GfxDeviceRenderer::kOpenGLCore) && caps.hasLightProbeProxyVolumes &&
           caps.IsFormatSupported(kFormatRGBA32_SFloat, kFormatUsageSample);
}

bool IsRealtimeGIUsedForProxyVolumes()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr || !IsRealtimeGIEnabled(settings->GetGISettings()))
        return false;
    const LODGroupManager* lods = GetLODGroupManagerPtr();
    return lods != nullptr && lods->GetRecordCount() > 1;
}

void LightProbeProxyVolumeManager::Update()
{
    // Cleared ahead of the early return, so removing the last volume leaves no old records behind.
    m_RenderData.clear();
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    const GraphicsSettings* graphics = GetGraphicsSettingsPtr();
    m_Enabled = lightmaps != nullptr && lightmaps->HasLightProbes() && IsLightProbeProxyVolumeSupported() && graphics != nullptr &&
                graphics->GetCurrentTierSettings().enableLPPV;
    if (m_Volumes.empty())
        return;
    const bool realtimeGI = IsRealtimeGIUsedForProxyVolumes();
    for (size_t i = 0; i < m_Volumes.size(); ++i)
    {
        LightProbeProxyVolume& volume = *m_Volumes[i];
        volume.index = int16_t(i);
        // Bounds come first because the automatic cell count depends on the box size.
        volume.UpdateBounds();
        volume.UpdateResolution();
        if (m_Enabled)
        {
            // A realtime pair that is present but unwanted, or wanted but absent, forces a
            // recompute even for an on-demand volume.
            const bool realtimeChanged = (volume.GetCurrentTexture(1) != nullptr) != realtimeGI;
            if (realtimeChanged || volume.refreshMode == 1 || volume.dirty)
            {
                // The textures must match the grid before the cells are written, and the upload
                // needs the finished cells.
                volume.EnsureTextures(realtimeGI);
                volume.ComputeSH();
                volume.UploadTextures();
                volume.dirty = false;
            }
        }
        // Filled after the recompute, which flips the buffers, and pushed even while disabled, so
        // that records stay aligned with indices.
        ProxyVolumeRenderData data;
        volume.FillRenderData(data);
        m_RenderData.push_back(data);
    }
}
