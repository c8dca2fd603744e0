#pragma once
// TrelmEngine.RectTransformUtility, in "TrelmEngine.UIModule.dll": the geometry UI input uses.
// Screen points meet a rectangle on its plane; without a camera a screen point is a ray from
// z = -100 straight into the screen. Null objects passed to the engine mean none. Main thread.
#include "Scripts/Engine/Core/Ray.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class Camera;
class Canvas;
class RectTransform;
class Transform;

class RectTransformUtility : public Tarnix::Object
{
    TARNIX_CLASS(RectTransformUtility, Tarnix::Object)
public:
    static bool ScreenPointInRectangle(RectTransform* rect, Vector2 screenPoint, Camera* cam);
    // False when the ray runs parallel to the rectangle's plane or meets it at or behind its
    // origin; worldPoint is then (0, 0, 0). A null rect raises NullReferenceException.
    static bool ScreenPointToWorldPointInRectangle(RectTransform* rect, Vector2 screenPoint, Camera* cam, Vector3& worldPoint);
    // The hit in the rectangle's own space; (0, 0) on a miss.
    static bool ScreenPointToLocalPointInRectangle(RectTransform* rect, Vector2 screenPoint, Camera* cam, Vector2& localPoint);
    static Ray ScreenPointToRay(Camera* cam, Vector2 screenPos);
    // Without a camera the point's z is dropped.
    static Vector2 WorldToScreenPoint(Camera* cam, Vector3 worldPoint);
    // Flips the pivot on the axis (0 x, 1 y; other values raise IndexOutOfRangeException) and,
    // without keepPlacement, the anchored position and the anchors. Children are flipped whole.
    // A null or destroyed rect is left alone.
    static void MirrorLayoutOnAxis(RectTransform* rect, int32_t axis, bool keepPlacement, bool recursive);
    // Swaps x and y of the pivot and size and, without keepPlacement, of the anchored position
    // and the anchors. Children are swapped whole. A null or destroyed rect is left alone.
    static void SwapLayoutAxes(RectTransform* rect, bool keepPlacement, bool recursive);
    static Vector2 PixelAdjustPoint(Vector2 point, Transform* elementTransform, Canvas* canvas);
    static Rect PixelAdjustRect(RectTransform* rectTransform, Canvas* canvas);
};

void RegisterRectTransformUtility(Tarnix::Image* module);
} // namespace TrelmEngine
