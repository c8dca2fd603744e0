#pragma once
// TrelmEngine.CanvasGroup, in "TrelmEngine.UIModule.dll": a group's alpha and interaction flags,
// read through the engine, and the canvas UI's raycast filter. A null or destroyed group raises
// NullReferenceException. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class Camera;

class CanvasGroup : public Component
{
    TARNIX_CLASS(CanvasGroup, Component)
public:
    float GetAlpha();
    // Clamped to [0, 1] by the engine.
    void SetAlpha(float value);
    bool GetInteractable();
    bool GetBlocksRaycasts();
    bool GetIgnoreParentGroups();
    // The group filters by its flag alone: the point and camera are not looked at.
    bool AcceptsRaycastAt(Vector2 screenPoint, Camera* eventCamera);
};

void RegisterCanvasGroup(Tarnix::Image* module);
} // namespace TrelmEngine
