#pragma once
// The data builder's custom render textures: a CustomRenderTexture made with the stored values
// (its render texture's shape, its materials, initialization and update settings, update zones,
// double buffering), which a scene or asset file then takes. Values the texture would change on
// load, and zones or passes that name nothing, are refused, so what is written is what the
// player reads. Main thread.

#include "Runtime/Graphics/CustomRenderTexture/CustomRenderTexture.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureDesc.h"

#include <cstdint>
#include <string>
#include <vector>

class Material;
class Texture;

struct CustomRenderTextureDef
{
    const char* name = "";
    RenderTextureDesc desc;
    Material* material = nullptr;
    int32_t initializationSource = 0; // 1: from the initialization material
    Material* initializationMaterial = nullptr;
    Texture* initializationTexture = nullptr;
    ColorRGBAf initializationColor{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t initializationMode = 0;   // 1: never queued for explicit initialization
    int32_t updateMode = 0;           // 1: never queued for explicit updates
    float updatePeriod = 0.0f;        // seconds between realtime updates
    uint32_t cubemapFaceMask = 0x3F;  // the cube faces updates draw
    int32_t shaderPass = 0;
    int32_t updateZoneSpace = kCustomRenderTextureZoneSpaceNormalized;
    std::vector<CustomRenderTextureUpdateZone> updateZones;
    bool wrapUpdateZones = false;
    bool doubleBuffered = false;
};

// Empty when the texture keeps the definition as it is; else why it would not.
std::string CheckCustomRenderTextureDef(const CustomRenderTextureDef& def);
// A new custom render texture of the definition; the caller adds it to its file (with the
// materials and textures it names) and destroys it. Null (logged, nothing made) when refused.
CustomRenderTexture* MakeCustomRenderTexture(const CustomRenderTextureDef& def);
