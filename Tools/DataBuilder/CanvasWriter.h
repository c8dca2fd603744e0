#pragma once
// The canvas of a scene's game object, as the data builder writes it: the game object's
// transform becomes a rect transform and a canvas takes the stored values; canvas renderers and
// canvas groups likewise. Values a component would change on load are refused, so what is
// written is what the player reads. Main thread.

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasGroup.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Runtime/Core/Containers/String.h"

class GameObject;

// Empty when the canvas keeps the values as they are; else why it would not.
core::string CheckCanvasValues(const UI::CanvasStoredValues& values);
// The game object's new canvas; null (logged, nothing added) when the values are refused or
// the game object takes no canvas.
UI::Canvas* AddCanvas(GameObject& gameObject, const UI::CanvasStoredValues& values);

// The stored values of a canvas group (defaults: opaque, interactable, blocking raycasts).
struct CanvasGroupStoredValues
{
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

// The game object's new canvas renderer; null (logged) when the game object takes none.
UI::CanvasRenderer* AddCanvasRenderer(GameObject& gameObject, bool cullTransparentMesh);
// The game object's new canvas group; null (logged, nothing added) for an alpha outside 0..1
// (NaN included) or when the game object takes none.
UI::CanvasGroup* AddCanvasGroup(GameObject& gameObject, const CanvasGroupStoredValues& values);
