#pragma once
// IEnlighten: what the engine asks of the realtime global-illumination module through its
// interface slot (GetIEnlighten; null when the module is left out). Main thread, except scene
// loading's three calls (SceneLoadStarted, LoadSceneData, RegisterSceneData), which come in that
// order on the loading thread under the persistent manager's main lock.

#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/StringFwd.h"

class Object;
class Renderer;
struct ColorRGBAf;
struct EnlightenSceneMapping;
struct SharedLightData;

class IEnlighten
{
public:
    virtual ~IEnlighten() {}
    // An animated "_EmissionColor" of a lightmapped renderer's property block: the new emission
    // reaches the GI without a new albedo render. False when it cannot.
    virtual bool SetRendererEmissiveColor(Renderer& renderer, const ColorRGBAf& emission) = 0;
    // Queues the albedo render of the renderer's system; false when it has none.
    virtual bool QueueRendererAlbedoUpdate(int32_t rendererInstanceID) = 0;
    // The scene's GI data folder from its lightmap settings object; false when its scene
    // mapping holds neither systems nor probe sets.
    virtual bool LoadSceneData(int32_t sceneHandle, Object& lightmapSettings, core::string& data) = 0;
    // The lightmap settings manager, main thread: a scene's load was merged into the lighting
    // set; a scene's slice of the scene mapping was cut out (data empty, the mapping as left).
    virtual void OnSceneLoaded(int32_t sceneHandle) = 0;
    virtual void SyncScene(int32_t sceneHandle, const core::string& data, const EnlightenSceneMapping& mapping) = 0;
    // Reads the folder's GI data as the scene's pending data, then ends the scene-load hold.
    virtual void RegisterSceneData(int32_t sceneHandle, const core::string& data, Object& lightmapSettings) = 0;
    virtual void QueueAllAlbedoUpdates() = 0;
    // The next frame sends the environment again.
    virtual void InvalidateEnvironment() = 0;
    // Holds the frame updates until the loading scene's data is read.
    virtual void SceneLoadStarted() = 0;
    // Every system's input lighting is valid and its atlas textures uploaded with content.
    virtual bool AreAllSystemsReady() = 0;
    virtual bool GetSolveToCompletion() = 0;
    virtual void SetSolveToCompletion(bool solve) = 0;
    virtual int32_t GetEnvironmentResolution() = 0;
    // 6 faces × resolution² × 4 floats, or none to let the sky be rendered again.
    virtual bool SetEnvironmentData(const float* data, size_t count) = 0;
    virtual size_t GetPendingAlbedoUpdateCount() = 0;
    virtual bool GetGPUAlbedoAllowed() = 0;
    virtual void SetGPUAlbedoAllowed(bool allowed) = 0;
    // A camera's light culling, before its jobs start (main thread): the lights it culls.
    virtual void AddFrameLights(const SharedLightData* const* lights, size_t count) = 0;
};
