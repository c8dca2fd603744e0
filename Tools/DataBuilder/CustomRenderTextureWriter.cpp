/*
 * Turns a plain definition of a custom render texture into the engine object, refusing definitions
 * whose values are out of range. The check runs first and answers with a reason in words, where an
 * empty string means accepted. Only then is the object created and filled through its setters, so
 * a refused definition leaves no half-built texture behind.
 */
#include "Tools/DataBuilder/CustomRenderTextureWriter.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Logging/LogTiers.h"

#include <cmath>

#define TRELM_LOG_SOURCE "Tools/DataBuilder/CustomRenderTextureWriter.cpp"

// Stops at the first problem found, so a definition with several faults reports one at a time.
std::string CheckCustomRenderTextureDef(const CustomRenderTextureDef& def)
{
    // The load-time clean-up runs on a copy. If it changes anything, the loaded texture would
    // differ from the definition, so the definition is refused instead of being silently altered.
    RenderTextureDesc loaded = def.desc;
    RenderTexture::SanitizeDesc(loaded);
    if (!(loaded == def.desc))
        return "the render texture's shape is not one it keeps on load (sizes, anti-aliasing, formats, dimension, mips of a depth format or a cube's height)";
    if (def.updateZoneSpace != kCustomRenderTextureZoneSpaceNormalized && def.updateZoneSpace != kCustomRenderTextureZoneSpacePixel)
        return "the update zone space " + std::to_string(def.updateZoneSpace) + " is not 0 (normalized) or 1 (pixels)";
    // NaN compares false with everything, so the sign test alone would let it through. A period of
    // 0 is accepted.
    if (!std::isfinite(def.updatePeriod) || def.updatePeriod < 0.0f)
        return "the update period is not a finite number of seconds";
    if (!std::isfinite(def.initializationColor.r) || !std::isfinite(def.initializationColor.g) || !std::isfinite(def.initializationColor.b)
        || !std::isfinite(def.initializationColor.a))
        return "the initialization colour is not finite";
    if (def.shaderPass < 0)
        return "the shader pass " + std::to_string(def.shaderPass) + " names no pass";
    for (size_t i = 0; i < def.updateZones.size(); ++i)
    {
        const CustomRenderTextureUpdateZone& zone = def.updateZones[i];
        const std::string which = "update zone " + std::to_string(i);
        if (!IsFinite(zone.center) || !IsFinite(zone.size) || !std::isfinite(zone.rotation))
            return which + " is not finite";
        // A size of 0 passes; only negative ones are refused.
        if (zone.size.x < 0.0f || zone.size.y < 0.0f || zone.size.z < 0.0f)
            return which + " has a negative size";
        // -1 is the one negative pass allowed in a zone, whereas the texture's own pass above must
        // be 0 or more.
        if (zone.passIndex < -1)
            return which + "'s pass " + std::to_string(zone.passIndex) + " is neither -1 (the texture's) nor a pass";
    }
    return std::string();
}

// Returns null after logging the reason when the definition is refused, so callers must test the
// result.
CustomRenderTexture* MakeCustomRenderTexture(const CustomRenderTextureDef& def)
{
    const std::string refused = CheckCustomRenderTextureDef(def);
    if (!refused.empty())
    {
        TRELM_ERROR("The custom render texture '%s' is not written: %s", def.name, refused.c_str());
        return nullptr;
    }
    CustomRenderTexture* texture = CreateObjectFromCode<CustomRenderTexture>();
    texture->SetName(def.name);
    texture->SetRenderTextureDesc(def.desc);
    texture->SetMaterial(def.material);
    texture->SetInitializationSource(def.initializationSource);
    texture->SetInitializationMaterial(def.initializationMaterial);
    texture->SetInitializationTexture(def.initializationTexture);
    texture->SetInitializationColor(def.initializationColor);
    texture->SetInitializationMode(def.initializationMode);
    texture->SetUpdateMode(def.updateMode);
    texture->SetUpdatePeriod(def.updatePeriod);
    texture->SetCubemapFaceMask(def.cubemapFaceMask);
    texture->SetShaderPass(def.shaderPass);
    texture->SetUpdateZoneSpace(def.updateZoneSpace);
    // The setter takes the engine's array type, so the zones are copied over in their given order.
    dynamic_array<CustomRenderTextureUpdateZone> zones(kMemTexture);
    for (const CustomRenderTextureUpdateZone& zone : def.updateZones)
        zones.push_back(zone);
    texture->SetUpdateZones(zones);
    texture->SetWrapUpdateZones(def.wrapUpdateZones);
    texture->SetDoubleBuffered(def.doubleBuffered);
    return texture;
}
