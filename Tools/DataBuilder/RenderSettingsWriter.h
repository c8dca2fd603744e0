#pragma once
// RenderSettingsWriter: the render settings every scene the builder writes carries in its level
// file (the level manager of slot 21): a reset RenderSettings with the scene's fog and ambient
// values, stored through the class's own transfer (every field). The spot cookie is left empty:
// the player falls back on the built-in "Soft.psd". Main thread.

#include "Runtime/Math/Color.h"

#include <cstdint>

class DataFolderWriter;
class Material;
class RenderSettings;

struct RenderSettingsDef
{
    bool fog = false;
    int32_t fogMode = 3; // 1 linear, 2 exponential, 3 exponential squared
    ColorRGBAf fogColor { 0.5f, 0.5f, 0.5f, 1.0f };
    float fogDensity = 0.01f;
    float linearFogStart = 0.0f;
    float linearFogEnd = 300.0f;
    // Flat ambient light of the sky colour, whether or not a skybox material is written.
    int32_t ambientMode = 3;
    ColorRGBAf ambientSkyColor { 0.212f, 0.227f, 0.259f, 1.0f };
    // What cameras clearing to the skybox draw around themselves; none by default.
    Material* skyboxMaterial = nullptr;
};

// A RenderSettings of def added to sceneFile; the caller destroys it after the writer's Write.
// Null when it could not be added (logged by the writer).
RenderSettings* AddRenderSettings(DataFolderWriter& writer, const char* sceneFile, const RenderSettingsDef& def = RenderSettingsDef());
