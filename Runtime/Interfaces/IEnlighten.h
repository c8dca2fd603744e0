#pragma once
// IEnlighten: what scene loading asks of the realtime global-illumination module through its
// interface slot (GetIEnlighten; null when the module is left out), in the order used.
// Loading thread, under the persistent manager's main lock.

#include <cstdint>

#include "Runtime/Core/Containers/StringFwd.h"

class Object;

class IEnlighten
{
public:
    virtual ~IEnlighten() {}
    virtual void SceneLoadStarted() = 0;
    // The scene's realtime GI data from its lightmap settings object; false when it has none.
    virtual bool LoadSceneData(int32_t sceneHandle, Object& lightmapSettings, core::string& data) = 0;
    virtual void RegisterSceneData(int32_t sceneHandle, const core::string& data, Object& lightmapSettings) = 0;
};
