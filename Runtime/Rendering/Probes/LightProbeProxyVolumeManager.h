#pragma once
// LightProbeProxyVolumeManager: the registered proxy volumes and, per camera render, their
// bounds, resolution and (when dirty) recomputed textures, and the render-data records that
// renderers using a volume read by its index. A runtime static; main thread.

#include "Runtime/Rendering/Loops/DeferredUtils.h"
#include "Runtime/Utilities/dynamic_array.h"

class Renderer;
struct LightProbeProxyVolume;

class LightProbeProxyVolumeManager
{
public:
    static void Initialize();
    static void Cleanup();

    void AddVolume(LightProbeProxyVolume& volume);
    void RemoveVolume(LightProbeProxyVolume& volume);
    const dynamic_array<LightProbeProxyVolume*>& GetVolumes() const { return m_Volumes; }

    // Every volume's bounds and resolution, its textures when it needs them, its record.
    void Update();
    bool IsEnabled() const { return m_Enabled; }
    // The renderer's volume: the one on its game object, else on its volume override (when that
    // is loaded); -1 while the manager is off, for a renderer not using proxy volumes, or
    // without one. Read by node fills on jobs between updates.
    int32_t GetProxyVolumeIndex(const Renderer& renderer) const;
    const dynamic_array<ProxyVolumeRenderData>& GetRenderData() const { return m_RenderData; }

private:
    static void OnLightProbesChanged();

    dynamic_array<LightProbeProxyVolume*> m_Volumes{ kMemRenderer };
    dynamic_array<ProxyVolumeRenderData> m_RenderData{ kMemRenderer };
    bool m_Enabled = false;
};

// Null before Initialize.
LightProbeProxyVolumeManager* GetLightProbeProxyVolumeManager();

// The device renders proxy volumes: a renderer that has them (Metal, desktop OpenGL), the
// capability, and four-float 3-D textures it samples.
bool IsLightProbeProxyVolumeSupported();
// Realtime GI feeds the volumes: bake type 4 supported, realtime lightmaps on, and a LOD group
// exists (renderers past LOD 0 take the additional probes).
bool IsRealtimeGIUsedForProxyVolumes();
