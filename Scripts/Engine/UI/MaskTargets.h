#pragma once
// What masks ask of the elements below them: a clip target re-chooses its rect mask and takes
// the clip rectangle and cull state it is handed; a mask target recomputes its stencil material.
// Both are called on any implementing object by their operations' names. Main thread.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/Rect.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class GameObject;
class RectTransform;
} // namespace TrelmEngine

namespace CanvasUI
{
// Operations in slot order: get_gameObject, RecalculateClipping(), get_rectTransform,
// Cull(Rect clipRect, bool validRect), SetClipRect(Rect clipRect, bool validRect).
struct IClipTarget
{
    TARNIX_INTERFACE(IClipTarget)
};
// One operation: RecalculateMasking().
struct IMaskTarget
{
    TARNIX_INTERFACE(IMaskTarget)
};

namespace MaskTargetCalls
{
TrelmEngine::GameObject* GameObjectOf(Tarnix::Object* target);
void RecalculateClipping(Tarnix::Object* target);
void Cull(Tarnix::Object* target, TrelmEngine::Rect clipRect, bool validRect);
void SetClipRect(Tarnix::Object* target, TrelmEngine::Rect clipRect, bool validRect);
void RecalculateMasking(Tarnix::Object* target);
} // namespace MaskTargetCalls

void RegisterMaskTargets(Tarnix::Image* image);
} // namespace CanvasUI
