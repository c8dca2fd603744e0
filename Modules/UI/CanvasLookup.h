#pragma once
// The canvas module's shared lookups: a component's transform, the canvas on a transform's game
// object or the nearest one above it, and the canvases' two transform change systems. Main
// thread.

#include "Modules/UI/Canvas.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"

namespace UI
{
    inline Transform* TransformOf(const Trelm::Component& component)
    {
        GameObject* gameObject = component.GetGameObjectPtr();
        return gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    }

    inline Canvas* CanvasOn(const Transform& transform)
    {
        GameObject* gameObject = transform.GetGameObjectPtr();
        return gameObject != nullptr ? static_cast<Canvas*>(gameObject->FindComponentByTypeIndex(Canvas::GetTypeStatic())) : nullptr;
    }

    // The nearest canvas on transform's game object or an ancestor's.
    inline Canvas* FindCanvasInAncestors(Transform* transform)
    {
        for (; transform != nullptr; transform = transform->GetParent())
            if (Canvas* canvas = CanvasOn(*transform))
                return canvas;
        return nullptr;
    }

    // "gTransformGlobalTRSChangeSystem" and "gSiblingHierarchyChangeSystem" (-1 outside the
    // class's life).
    int32_t GetCanvasTRSSystem();
    int32_t GetCanvasSiblingSystem();
}
