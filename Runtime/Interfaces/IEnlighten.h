#pragma once
// IEnlighten: what scene loading and light culling ask of the realtime global-illumination
// module through its interface slot (GetIEnlighten; null when the module is left out). Scene
// loading's calls come in the order used, on the loading thread, under the persistent manager's
// main lock.

#include <cstdint>

#include "Runtime/Core/Containers/StringFwd.h"

class Object;
class Renderer;
struct ColorRGBAf;
struct EnlightenSceneMapping;
struct LightCullingJobHeader;

class IEnlighten
{
public:
    virtual ~IEnlighten() {}
    virtual void SceneLoadStarted() = 0;
    // The scene's realtime GI data from its lightmap settings object; false when it has none.
    virtual bool LoadSceneData(int32_t sceneHandle, Object& lightmapSettings, core::string& data) = 0;
    virtual void RegisterSceneData(int32_t sceneHandle, const core::string& data, Object& lightmapSettings) = 0;
    // A camera's light culling, before its jobs start (main thread): the frame's pre-made
    // light entries.
    virtual void AddFrameLights(const LightCullingJobHeader& lights) = 0;
    // An animated "_EmissionColor" of a lightmapped renderer's property block (main thread).
    virtual void RendererEmissionChanged(Renderer& renderer, const ColorRGBAf& emission) = 0;
    // The lightmap settings manager, main thread: a scene's load was merged into the lighting
    // set; a scene's slice of the scene mapping was cut out (data empty, the mapping as left).
    virtual void OnSceneLoaded(int32_t sceneHandle) = 0;
    virtual void SyncScene(int32_t sceneHandle, const core::string& data, const EnlightenSceneMapping& mapping) = 0;
};
