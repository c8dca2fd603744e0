#pragma once
// The LOD group of a scene's game object, as the data builder writes it: a LODGroup component
// with its stored fields and the renderers of each level, which the scene file then takes with
// the game object. Settings the group would repair on load are refused, so what is written is
// what the player reads. Main thread.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <vector>

class GameObject;
class LODGroup;
class Renderer;

struct LODLevelSettings
{
    // In (0, 1], each below the one before.
    float screenRelativeHeight = 0.5f;
    // In [0, 1].
    float fadeTransitionWidth = 0.0f;
    std::vector<Renderer*> renderers;
};

struct LODGroupSettings
{
    Vector3f localReferencePoint = Vector3f::zero;
    float size = 1.0f;
    int32_t fadeMode = 0; // 0 none, 1 cross-fade, 2 fade across each LOD
    bool animateCrossFading = false;
    bool lastLODIsBillboard = false;
    std::vector<LODLevelSettings> lods;
};

// Empty when the group keeps the settings as they are; else why it would not.
core::string CheckLODGroupSettings(const LODGroupSettings& settings);
// The game object's new LOD group; null (logged, nothing added) when the settings are refused
// or the game object takes no LOD group.
LODGroup* AddLODGroup(GameObject& gameObject, const LODGroupSettings& settings);
