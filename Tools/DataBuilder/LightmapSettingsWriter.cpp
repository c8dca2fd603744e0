/*
 * Turns a LightmapSettingsDef into a LightmapSettings object and hands it to the data folder
 * writer under the scene's file name. The lightmaps are appended first, because that step can
 * refuse them; the probes, mode, GI switches and mapping follow, and the writer gets the finished
 * object last. A failure at either end destroys the object and returns null, while on success it
 * passes to the caller.
 */
#include "Tools/DataBuilder/LightmapSettingsWriter.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Probes/LightProbes.h"
#include "Runtime/Rendering/Lights/LightmapSettings.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Tools/DataBuilder/DataFolderWriter.h"

LightmapSettings* AddLightmapSettings(DataFolderWriter& writer, const char* sceneFile, const LightmapSettingsDef& def)
{
    LightmapSettings* settings = CreateObjectFromCode<LightmapSettings>();
    dynamic_array<LightmapData> lightmaps(kMemDefault);
    for (const LightmapTextures& textures : def.lightmaps)
    {
        LightmapData& data = lightmaps.emplace_back();
        data.m_Lightmap = PPtr<Texture2D>(textures.color);
        data.m_DirLightmap = PPtr<Texture2D>(textures.direction);
        data.m_ShadowMask = PPtr<Texture2D>(textures.shadowMask);
    }
    // The scene range the append records is not stored: the loader gives the scene its own.
    if (!settings->AppendLightmaps(0, lightmaps))
    {
        Object::DestroyObject(settings);
        return nullptr;
    }
    settings->SetLightProbes(def.lightProbes);
    settings->SetUseShadowmask(def.useShadowmask);
    // The data is unshared before the mode is set, so the change stays with this object and does
    // not reach another holder of the same record.
    settings->UnshareData();
    settings->GetOrCreateSharedLightingData().m_LightmapsMode = def.lightmapsMode;
    GISettings& gi = settings->GetGISettingsForWriting();
    gi.m_EnableBakedLightmaps = def.enableBakedLightmaps;
    gi.m_EnableRealtimeLightmaps = def.enableRealtimeLightmaps;
    // Copied by value, so the caller's mapping need not outlive this call.
    if (def.sceneMapping != nullptr)
        settings->GetEnlightenSceneMapping() = *def.sceneMapping;
    // Zero means the writer did not take the object, so it is still this function's to destroy.
    if (writer.Add(*settings, sceneFile) == 0)
    {
        Object::DestroyObject(settings);
        return nullptr;
    }
    return settings;
}
