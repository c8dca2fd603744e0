#pragma once
// LightmapSettingsManager: keeps the one set of baked lighting that lights every loaded scene
// (the lightmap settings of manager slot 22, the active scene's) consistent as scenes come and
// go. An additively loaded scene's lightmaps, light probes and realtime-GI scene mapping are
// appended and its renderers' lightmap indices moved to match; an unloaded scene's slices are
// cut out and the remaining renderers' indices move back; a new active scene takes the
// accumulated set over. It also remembers each loaded scene's own lightmap and render
// settings. A runtime static driven by the global scene events; main thread.

#include "Runtime/Rendering/Lights/EnlightenSceneMapping.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AwakeFromLoadQueue;
class LightmapSettings;
class RenderSettings;
class Renderer;
class TrelmScene;

class LightmapSettingsManager
{
public:
    // Makes the manager and registers its handlers (scene unloaded, scene awake after load,
    // active scene changed, all scenes cleared, scenes merged); Cleanup undoes both.
    static void Initialize();
    static void Cleanup();

    // Stores each non-null settings under the scene, replacing an earlier entry.
    void RegisterScene(int32_t sceneHandle, LightmapSettings* lightmapSettings, RenderSettings* renderSettings);
    void UnregisterScene(int32_t sceneHandle);
    void Clear();
    // Null when the scene has none registered.
    LightmapSettings* GetSceneLightmapSettings(int32_t sceneHandle) const { return m_LightmapSettings.lookup(sceneHandle); }
    RenderSettings* GetSceneRenderSettings(int32_t sceneHandle) const { return m_RenderSettings.lookup(sceneHandle); }

    // The handlers, public for the scene loader's tests.
    static void OnSceneLoaded(int32_t sceneHandle, AwakeFromLoadQueue& loaded, int loadMode);
    static void OnSceneUnloaded(int32_t sceneHandle);
    static void OnActiveSceneChanged(TrelmScene* previous, TrelmScene* active);
    static void OnScenesMerged(TrelmScene* source, TrelmScene* destination);
    static void ClearCallback();

private:
    core::hash_map<int32_t, RenderSettings*> m_RenderSettings;
    core::hash_map<int32_t, LightmapSettings*> m_LightmapSettings;
};

// Null before Initialize and after Cleanup.
LightmapSettingsManager* GetLightmapSettingsManager();

// Static indices (low half) at or above the static threshold and below the markers 0xFFFE and
// 0xFFFF move by its shift, realtime indices (high half) by the realtime pair; 16-bit wrap.
void ShiftLightmapIndices(const dynamic_array<Renderer*>& renderers, LightmapIndexShift staticShift, LightmapIndexShift realtimeShift);

// The first manager of the loaded scene that is of that class.
LightmapSettings* FindLoadedLightmapSettings(const AwakeFromLoadQueue& loaded);
RenderSettings* FindLoadedRenderSettings(const AwakeFromLoadQueue& loaded);
