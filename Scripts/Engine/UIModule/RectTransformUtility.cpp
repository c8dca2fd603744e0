/*
 * Converts screen points to rays and to positions on a UI rectangle, and mirrors or transposes
 * rectangle layouts. The point conversions are stacked: the local form calls the world form, which
 * gets a ray from ScreenPointToRay and meets it with the rectangle's plane. The flips read and
 * write layout properties through the RectTransform accessors and recurse into child rectangles.
 * The hit test and the pixel adjustments are passed to the engine through internal calls.
 */
#include "Scripts/Engine/UIModule/RectTransformUtility.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Plane.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UIModule/Canvas.h"

namespace TrelmEngine
{
// Named, not anonymous: files compiled together must not meet each other's call sites.
namespace RectTransformUtilityScriptCalls
{
using Tarnix::InternalCallSite;
// Each string spells out the engine signature, with & marking arguments passed by address. The C++
// parameter list has to stay in step with it.
InternalCallSite<bool(Vector2*, RectTransform*, Camera*)> s_PointInRectangle(
    "TrelmEngine.RectTransformUtility::PointInRectangle_Injected(TrelmEngine.Vector2&,TrelmEngine.RectTransform,TrelmEngine.Camera)");
// The result comes back through the last pointer instead of a return value.
InternalCallSite<void(Vector2*, Transform*, Canvas*, Vector2*)> s_PixelAdjustPoint(
    "TrelmEngine.RectTransformUtility::PixelAdjustPoint_Injected(TrelmEngine.Vector2&,TrelmEngine.Transform,TrelmEngine.Canvas,TrelmEngine.Vector2&)");
InternalCallSite<void(RectTransform*, Canvas*, Rect*)> s_PixelAdjustRect(
    "TrelmEngine.RectTransformUtility::PixelAdjustRect_Injected(TrelmEngine.RectTransform,TrelmEngine.Canvas,TrelmEngine.Rect&)");

// Uses the engine's equality instead of a pointer test, so a wrapper whose native object was
// destroyed counts as gone too.
bool IsGone(Object* object) { return Object::op_Equality(object, nullptr); }

Vector2 Transposed(Vector2 v) { return {v.y, v.x}; }

// Each live child that is exactly a rect transform, the count re-read as the walk goes.
template<class Visit>
void ForEachRectChild(RectTransform* rect, Visit visit)
{
    for (int32_t i = 0; i < rect->GetChildCount(); ++i)
    {
        Transform* child = rect->GetChild(i);
        // The exact class match is what makes the cast below valid. A child with a plain Transform
        // is skipped together with everything under it.
        if (child != nullptr && child->GetClass() == RectTransform::StaticClass() && !IsGone(child))
            visit(static_cast<RectTransform*>(child));
    }
}
} // namespace RectTransformUtilityScriptCalls

bool RectTransformUtility::ScreenPointInRectangle(RectTransform* rect, Vector2 screenPoint, Camera* cam)
{
    return RectTransformUtilityScriptCalls::s_PointInRectangle(&screenPoint, rect, cam);
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(RectTransform* rect, Vector2 screenPoint, Camera* cam, Vector3& worldPoint)
{
    // Cleared before anything can fail, so the caller reads zero after a miss.
    worldPoint = Vector3{0, 0, 0};
    Ray ray = ScreenPointToRay(cam, screenPoint);
    if (rect == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "");
    // The rectangle lies in its local z = 0 plane, so its local -z axis turned into world space is
    // the normal, and its position is a point on the plane.
    Plane plane = Plane::FromNormalAndPoint(rect->GetRotation() * Vector3{0, 0, -1}, rect->GetPosition());
    float enter = 0;
    // enter is the distance along the ray. A plane at z = -150 seen from an origin at z = -100
    // gives -50, a miss; a distance of exactly 0 or NaN is a miss as well.
    if (!plane.Raycast(ray, enter) || !(enter > 0))
        return false;
    worldPoint = ray.GetPoint(enter);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(RectTransform* rect, Vector2 screenPoint, Camera* cam, Vector2& localPoint)
{
    localPoint = Vector2{0, 0};
    Vector3 world{};
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, cam, world))
        return false;
    // The hit lies on the rectangle's plane, so local z is about zero and can be dropped.
    Vector3 local = rect->InverseTransformPoint(world);
    localPoint = Vector2{local.x, local.y};
    return true;
}

Ray RectTransformUtility::ScreenPointToRay(Camera* cam, Vector2 screenPos)
{
    if (!RectTransformUtilityScriptCalls::IsGone(cam))
        return cam->ScreenPointToRay(Vector3{screenPos.x, screenPos.y, 0}, Camera::MonoOrStereoscopicEye::Mono);
    // Without a camera, screen x and y are used directly as world x and y. An unrotated rectangle
    // at z = -100 or lower is therefore never hit.
    return Ray{Vector3{screenPos.x, screenPos.y, -100}, Vector3{0, 0, 1}};
}

Vector2 RectTransformUtility::WorldToScreenPoint(Camera* cam, Vector3 worldPoint)
{
    if (RectTransformUtilityScriptCalls::IsGone(cam))
        return {worldPoint.x, worldPoint.y};
    Vector3 screen = cam->WorldToScreenPoint(worldPoint, Camera::MonoOrStereoscopicEye::Mono);
    return {screen.x, screen.y};
}

void RectTransformUtility::MirrorLayoutOnAxis(RectTransform* rect, int32_t axis, bool keepPlacement, bool recursive)
{
    // Returns before axis is used, so an invalid axis raises nothing when the rectangle is gone.
    if (RectTransformUtilityScriptCalls::IsGone(rect))
        return;
    // Children go first and always with keepPlacement false, so their positions and anchors flip
    // even when this rectangle keeps its own.
    if (recursive)
        RectTransformUtilityScriptCalls::ForEachRectChild(rect, [axis](RectTransform* child) { MirrorLayoutOnAxis(child, axis, false, true); });
    Vector2 pivot = rect->GetPivot();
    // A pivot of 0.25 becomes 0.75. An axis other than 0 or 1 raises here, before any property is
    // written.
    pivot.SetItem(axis, 1 - pivot.GetItem(axis));
    rect->SetPivot(pivot);
    if (keepPlacement)
        return;
    Vector2 position = rect->GetAnchoredPosition();
    position.SetItem(axis, -position.GetItem(axis));
    rect->SetAnchoredPosition(position);
    // Both anchors are read before either is written, because each new one comes from the opposite
    // old one. That keeps min below max: 0.2 and 0.7 become 0.3 and 0.8.
    Vector2 a = rect->GetAnchorMin();
    Vector2 b = rect->GetAnchorMax();
    Vector2 anchorMin = a;
    Vector2 anchorMax = b;
    anchorMin.SetItem(axis, 1 - b.GetItem(axis));
    anchorMax.SetItem(axis, 1 - a.GetItem(axis));
    rect->SetAnchorMin(anchorMin);
    rect->SetAnchorMax(anchorMax);
}

void RectTransformUtility::SwapLayoutAxes(RectTransform* rect, bool keepPlacement, bool recursive)
{
    if (RectTransformUtilityScriptCalls::IsGone(rect))
        return;
    if (recursive)
        RectTransformUtilityScriptCalls::ForEachRectChild(rect, [](RectTransform* child) { SwapLayoutAxes(child, false, true); });
    // Pivot and size describe the rectangle's own shape, so they are swapped even when
    // keepPlacement holds the rest.
    rect->SetPivot(RectTransformUtilityScriptCalls::Transposed(rect->GetPivot()));
    rect->SetSizeDelta(RectTransformUtilityScriptCalls::Transposed(rect->GetSizeDelta()));
    if (keepPlacement)
        return;
    rect->SetAnchoredPosition(RectTransformUtilityScriptCalls::Transposed(rect->GetAnchoredPosition()));
    rect->SetAnchorMin(RectTransformUtilityScriptCalls::Transposed(rect->GetAnchorMin()));
    rect->SetAnchorMax(RectTransformUtilityScriptCalls::Transposed(rect->GetAnchorMax()));
}

Vector2 RectTransformUtility::PixelAdjustPoint(Vector2 point, Transform* elementTransform, Canvas* canvas)
{
    Vector2 result{};
    // The point is passed as the address of this call's own copy, and the engine writes its answer
    // into result.
    RectTransformUtilityScriptCalls::s_PixelAdjustPoint(&point, elementTransform, canvas, &result);
    return result;
}

Rect RectTransformUtility::PixelAdjustRect(RectTransform* rectTransform, Canvas* canvas)
{
    Rect result{};
    RectTransformUtilityScriptCalls::s_PixelAdjustRect(rectTransform, canvas, &result);
    return result;
}

void RegisterRectTransformUtility(Tarnix::Image* module)
{
    using U = RectTransformUtility;
    // Out(3) applies to the method named just before it and counts parameters from zero, so 3 is
    // the trailing worldPoint or localPoint reference.
    Tarnix::ClassBuilder<U>(module, "TrelmEngine", "RectTransformUtility", RegistrationHelpers::kStaticClass)
        .Method("ScreenPointInRectangle", &U::ScreenPointInRectangle)
        .Method("ScreenPointToWorldPointInRectangle", &U::ScreenPointToWorldPointInRectangle)
        .Out(3)
        .Method("ScreenPointToLocalPointInRectangle", &U::ScreenPointToLocalPointInRectangle)
        .Out(3)
        .Method("ScreenPointToRay", &U::ScreenPointToRay)
        .Method("WorldToScreenPoint", &U::WorldToScreenPoint)
        .Method("MirrorLayoutOnAxis", &U::MirrorLayoutOnAxis)
        .Method("SwapLayoutAxes", &U::SwapLayoutAxes)
        .Method("PixelAdjustPoint", &U::PixelAdjustPoint)
        .Method("PixelAdjustRect", &U::PixelAdjustRect);
}
} // namespace TrelmEngine
