#pragma once
// The line and trail renderers of a scene's game objects, as the data builder writes them: the
// component with its points (lines), its lifetime and point distance (trails), the shared
// settings record and one material, which the scene file then takes with the game object.
// Settings the renderer would repair on load are refused, so what is written is what the
// player reads. Main thread.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <vector>

class GameObject;
class LineRenderer;
class Material;
class TrailRenderer;

// The settings record both kinds share.
struct RibbonSettings
{
    float widthMultiplier = 1.0f;
    // Width keys (time, value); none: one key (0, 1).
    std::vector<std::pair<float, float>> widthKeys;
    // Colour keys (time in [0, 1], colour with its alpha), at most 8; none: white.
    std::vector<std::pair<float, ColorRGBAf>> colorKeys;
    int32_t cornerVertices = 0; // 0..90
    int32_t capVertices = 0;    // 0..90
    int32_t alignment = 0;      // 0 the camera, 1 the transform's Z axis
    int32_t textureMode = 0;    // 0..3
    Material* material = nullptr;
};

struct LineRendererSettings
{
    RibbonSettings ribbon;
    std::vector<Vector3f> positions;
    bool useWorldSpace = true;
    bool loop = false;
};

struct TrailRendererSettings
{
    RibbonSettings ribbon;
    float time = 5.0f;             // > 0 seconds
    float minVertexDistance = 0.1f; // >= 0
};

// Empty when the renderer keeps the settings as they are; else why it would not.
core::string CheckRibbonSettings(const RibbonSettings& settings);
// The game object's new renderer; null (logged, nothing added) when the settings are refused or
// the game object takes no such renderer.
LineRenderer* AddLineRenderer(GameObject& gameObject, const LineRendererSettings& settings);
TrailRenderer* AddTrailRenderer(GameObject& gameObject, const TrailRendererSettings& settings);
