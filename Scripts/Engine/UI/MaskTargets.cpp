/*
 * Reaches the two masking interfaces on an object through operations identified by interface, name
 * and argument count, and registers both interfaces with the class builder. Each wrapper hands its
 * arguments to the matching file-level operation, so callers need not know the target's concrete
 * type. The operation names are spelled both in those constants and in the registration, and the
 * two have to agree.
 */
#include "Scripts/Engine/UI/MaskTargets.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/InterfaceOperation.h"

namespace CanvasUI
{
namespace TE = TrelmEngine;

namespace
{
// The last value is the argument count: Cull and SetClipRect take a rectangle and a flag, hence 2.
const InterfaceOperation kGameObject{&IClipTarget::StaticClass, "get_gameObject", 0};
const InterfaceOperation kRecalculateClipping{&IClipTarget::StaticClass, "RecalculateClipping", 0};
const InterfaceOperation kCull{&IClipTarget::StaticClass, "Cull", 2};
const InterfaceOperation kSetClipRect{&IClipTarget::StaticClass, "SetClipRect", 2};
const InterfaceOperation kRecalculateMasking{&IMaskTarget::StaticClass, "RecalculateMasking", 0};
} // namespace

namespace MaskTargetCalls
{
TE::GameObject* GameObjectOf(Tarnix::Object* target)
{
    return static_cast<TE::GameObject*>(kGameObject.Call(target));
}

void RecalculateClipping(Tarnix::Object* target)
{
    kRecalculateClipping.Call(target);
}

void Cull(Tarnix::Object* target, TE::Rect clipRect, bool validRect)
{
    // Holds the addresses of the by-value parameters, in the order of the registered signature, so
    // it is good only until this function returns.
    void* arguments[] = {&clipRect, &validRect};
    kCull.Call(target, arguments);
}

void SetClipRect(Tarnix::Object* target, TE::Rect clipRect, bool validRect)
{
    void* arguments[] = {&clipRect, &validRect};
    kSetClipRect.Call(target, arguments);
}

void RecalculateMasking(Tarnix::Object* target)
{
    kRecalculateMasking.Call(target);
}
} // namespace MaskTargetCalls

void RegisterMaskTargets(Tarnix::Image* image)
{
    using namespace Tarnix;
    ClassBuilder<IClipTarget>(image, kNamespace, "IClipTarget")
        .AbstractMethod<TE::GameObject*()>("get_gameObject")
        .AbstractMethod<void()>("RecalculateClipping")
        .AbstractMethod<TE::RectTransform*()>("get_rectTransform")
        .AbstractMethod<void(TE::Rect, bool)>("Cull")
        .AbstractMethod<void(TE::Rect, bool)>("SetClipRect");
    ClassBuilder<IMaskTarget>(image, kNamespace, "IMaskTarget").AbstractMethod<void()>("RecalculateMasking");
}
} // namespace CanvasUI
