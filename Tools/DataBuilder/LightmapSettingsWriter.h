#pragma once
// LightmapSettingsWriter: a scene's baked lighting in its level file (the level manager of
// slot 22): the lightmaps in lightmap-index order, the scene's light probes, the lightmaps'
// mode, which GI the scene uses, the shadow-mask switch and, for realtime GI, the scene mapping
// the GI baker fills. Stored through the class's own transfer. The textures and the probes are
// the caller's to write into their asset file. Main thread.

#include "Runtime/Rendering/Lights/EnlightenSceneMapping.h"

#include <cstdint>
#include <vector>

class DataFolderWriter;
class LightProbes;
class LightmapSettings;
class Texture2D;

struct LightmapTextures
{
    Texture2D* color = nullptr;
    Texture2D* direction = nullptr;
    Texture2D* shadowMask = nullptr;
};

struct LightmapSettingsDef
{
    std::vector<LightmapTextures> lightmaps;
    LightProbes* lightProbes = nullptr;
    int32_t lightmapsMode = 0; // 0 "Non-Directional", 1 "Directional"
    bool enableBakedLightmaps = true;
    bool enableRealtimeLightmaps = false;
    bool useShadowmask = true;
    // Realtime GI's renderers, systems, atlases and probe sets; null for none.
    const EnlightenSceneMapping* sceneMapping = nullptr;
};

// A LightmapSettings of def added to sceneFile; the caller destroys it after the writer's
// Write. Null when it could not be added (logged by the writer) or holds more lightmaps than
// the settings take (logged by them).
LightmapSettings* AddLightmapSettings(DataFolderWriter& writer, const char* sceneFile, const LightmapSettingsDef& def);
