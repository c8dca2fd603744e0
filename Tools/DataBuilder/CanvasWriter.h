#pragma once
// The canvas of a scene's game object, as the data builder writes it: the game object's
// transform becomes a rect transform and a canvas takes the stored
// values. Values the canvas would change on load are refused, so what is written is what the
// player reads. The canvas renderer and canvas group are written by their own stored forms.
// Main thread.

#include "Modules/UI/Canvas.h"
#include "Runtime/Core/Containers/String.h"

class GameObject;

// Empty when the canvas keeps the values as they are; else why it would not.
core::string CheckCanvasValues(const UI::CanvasStoredValues& values);
// The game object's new canvas; null (logged, nothing added) when the values are refused or
// the game object takes no canvas.
UI::Canvas* AddCanvas(GameObject& gameObject, const UI::CanvasStoredValues& values);
