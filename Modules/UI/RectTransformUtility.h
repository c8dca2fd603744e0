#pragma once
// RectTransformUtility: hit-testing a screen point against a rect transform, and snapping a
// point or a rectangle to the pixel grid of a pixel-perfect canvas. Null arguments are allowed
// everywhere (a destroyed script object arrives as null). Main thread.

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class Camera;
class Transform;

namespace UI
{
    class Canvas;
    class RectTransform;
}

namespace RectTransformUtility
{
    // With a camera: the camera's ray through the point hits the rectangle's world quad. Without
    // one: the point lies in the quad's x-y projection, its edges included.
    bool PointInRectangle(const Vector2f& screenPoint, UI::RectTransform* rect, Camera* camera);
    // The point as seen by element, snapped to the pixels of the highest pixel-perfect canvas
    // of the run starting at canvas. Unchanged off pixel perfection, on a world canvas, or at
    // scale factor 0.
    Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, UI::Canvas* canvas);
    // The rectangle of rect with its edges' midpoints snapped the same way.
    Rectf PixelAdjustRect(UI::RectTransform* rect, UI::Canvas* canvas);
}
