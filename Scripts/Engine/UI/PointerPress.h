#pragma once
// The press and release steps the standalone and the touch module share. A press bubbles
// pointer-down (the object that took it, else the nearest click receiver, is pressed), counts
// clicks on one object less than 0.3 s apart and finds the drag receiver; a release sends up,
// then click when released over the pressed object's click receiver, else drop when a drag ran,
// then end-drag. Main thread.
#include "Scripts/Engine/UI/PointerModule.h"

namespace CanvasUI
{
namespace PointerPress
{
inline constexpr float kDoubleClickWindow = 0.3f;

// The press steps; `touch` adds the hover step of touches. Stores the pointer as the module's
// input pointer event.
void Press(PointerModuleBase& module, UIPointerEventData* pointer, bool touch, UIPointerEventData*& inputPointerEvent);
// Release steps 1 to 5 over the target: up, click or drop, end-drag, drag state cleared.
void Release(UIPointerEventData* pointer, TrelmEngine::GameObject* target);
// A touch's press and release; the release bubbles exit from the entered object.
void TouchPress(PointerModuleBase& module, UIPointerEventData* pointer, bool pressed, bool released, UIPointerEventData*& inputPointerEvent);
} // namespace PointerPress
} // namespace CanvasUI
