#pragma once
// RaycastResult: one hit a raycaster reports, ordered by the event system. An empty result has
// every field zero or null; a cleared one has the normal (0, 1, 0). Valid while both its game
// object and its raycaster are alive. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace CanvasUI
{
class EventRaycaster;

struct RaycastResult
{
    TARNIX_VALUE_TYPE(RaycastResult)

    TrelmEngine::GameObject* GetGameObject() const { return m_GameObject; }
    void SetGameObject(TrelmEngine::GameObject* object) { m_GameObject = object; }
    bool IsValid() const;
    void Clear();
    // Empty when not valid; else labelled parts.
    Tarnix::String* ToString() const;

    TrelmEngine::GameObject* m_GameObject;
    EventRaycaster* module;
    float distance;
    float index;
    int32_t depth;
    int32_t sortingLayer;
    int32_t sortingOrder;
    TrelmEngine::Vector3 worldPosition;
    TrelmEngine::Vector3 worldNormal;
    TrelmEngine::Vector2 screenPosition;
};

// After the raycaster's class is declared.
void RegisterRaycastResult(Tarnix::Image* image);
} // namespace CanvasUI
