/*
 * Builds a RenderSettings object from a RenderSettingsDef and hands it to a DataFolderWriter under
 * the given scene file. On success the object stays alive for the caller; when the writer refuses
 * it, it is destroyed here and null is returned.
 */
#include "Tools/DataBuilder/RenderSettingsWriter.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Environment/RenderSettings.h"
#include "Tools/DataBuilder/DataFolderWriter.h"

RenderSettings* AddRenderSettings(DataFolderWriter& writer, const char* sceneFile, const RenderSettingsDef& def)
{
    RenderSettings* settings = CreateObjectFromCode<RenderSettings>();
    settings->SetSpotCookie(nullptr);
    settings->SetFogMode(def.fogMode);
    settings->SetFogColor(def.fogColor);
    settings->SetFogDensity(def.fogDensity);
    settings->SetLinearFogRange(def.linearFogStart, def.linearFogEnd);
    settings->SetUseFog(def.fog);
    settings->SetAmbientMode(def.ambientMode);
    // The ambient colours go in through one call, so the equator and ground colours the object
    // already has are passed back unchanged.
    settings->SetAmbientColors(def.ambientSkyColor, settings->GetAmbientEquatorColor(), settings->GetAmbientGroundColor());
    settings->SetSkyboxMaterial(def.skyboxMaterial);
    settings->CheckConsistency();
    if (writer.Add(*settings, sceneFile) == 0)
    {
        Object::DestroyObject(settings);
        return nullptr;
    }
    return settings;
}
