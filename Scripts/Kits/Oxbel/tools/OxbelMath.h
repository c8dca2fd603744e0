#pragma once
// OxbelMath: the widget kit's geometry and number functions, without state: indices and angles,
// hexadecimal and binary text, colour packing, rectangles between texture coordinates and
// pixels, keeping content inside an area, frame-rate independent damping and springs, pivot
// codes, hit distances to screen quadrilaterals and the pixel height scaled by the screen's
// density (OxbelMath.cpp); the bounds of widget trees, screen points in a transform's space and
// moving and resizing widgets by whole pixels (OxbelMathWidgets.cpp). "Round" is
// Mathf.RoundToInt (halves to even). Main thread for what reads the screen, a camera or a
// widget; the rest any thread.
#include "Platform/Tarnix/Array.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace TrelmEngine
{
class Camera;
class Transform;
struct Bounds;
} // namespace TrelmEngine

namespace Oxbel
{
namespace TE = TrelmEngine;
class UIRectBase;
class UIWidget;

class OxbelMath : public Tarnix::Object
{
    TARNIX_CLASS(OxbelMath, Tarnix::Object)
public:
    // Numbers and angles.
    static float Lerp(float from, float to, float factor);
    static int32_t ClampIndex(int32_t value, int32_t count);
    static int32_t RepeatIndex(int32_t value, int32_t count);
    // Into -180..180 (both ends kept as they are).
    static float WrapAngle(float degrees);
    static float Wrap01(float value);
    static float RotateTowards(float from, float to, float maxAngle);

    // Hexadecimal, binary and colours.
    static int32_t HexToDecimal(char16_t ch);
    static char16_t DecimalToHexChar(int32_t value);
    static Tarnix::String* DecimalToHex8(int32_t value);
    static Tarnix::String* DecimalToHex24(int32_t value);
    static Tarnix::String* DecimalToHex32(int32_t value);
    // RGBA bytes from the highest down, each channel rounded and held to 0..255 (an HDR or NaN
    // channel does not spill into its neighbour).
    static int32_t ColorToInt(TE::Color color);
    static TE::Color IntToColor(int32_t value);
    static TE::Color HexToColor(uint32_t value);
    // The lowest `bits` bits (at most 32), a space before each remaining group of 24, 16 and 8.
    static Tarnix::String* IntToBinary(int32_t value, int32_t bits);

    // Rectangles: texture coordinates (v up) and pixels (y down).
    static TE::Rect ConvertToPixels(TE::Rect rect, int32_t width, int32_t height, bool round);
    static TE::Rect ConvertToTexCoords(TE::Rect rect, int32_t width, int32_t height);
    static TE::Rect SnapRectToPixels(TE::Rect rect);
    static TE::Rect SnapRectToPixels(TE::Rect rect, int32_t width, int32_t height);
    // The offset that moves the content (minRect..maxRect) into the area (minArea..maxArea).
    static TE::Vector2 ConstrainRect(TE::Vector2 minRect, TE::Vector2 maxRect, TE::Vector2 minArea, TE::Vector2 maxArea);

    // Damping and springs, in millisecond steps of at most one second. DampenVelocity damps the
    // velocity in place and answers the step's offset; strength 0 or below keeps the velocity,
    // 1000 or above stops it (no NaN for finite input).
    static TE::Vector3 DampenVelocity(TE::Vector3& velocity, float strength, float deltaTime);
    static TE::Vector2 DampenVelocity(TE::Vector2& velocity, float strength, float deltaTime);
    static float SpringFactor(float strength, float deltaTime);
    static float SpringTowards(float from, float to, float strength, float deltaTime);
    static TE::Vector2 SpringTowards(TE::Vector2 from, TE::Vector2 to, float strength, float deltaTime);
    static TE::Vector3 SpringTowards(TE::Vector3 from, TE::Vector3 to, float strength, float deltaTime);
    static TE::Quaternion SpringTowards(TE::Quaternion from, TE::Quaternion to, float strength, float deltaTime);

    // Hit testing, pivots, screen.
    static float DistancePointToLineSegment(TE::Vector2 point, TE::Vector2 start, TE::Vector2 end);
    // 0 inside the quadrilateral, else the distance to its nearest edge. A null array raises
    // NullReferenceException, one of fewer than four corners IndexOutOfRangeException.
    static float DistanceToRectangle(Tarnix::ArrayOf<TE::Vector2>* screenCorners, TE::Vector2 point);
    static float DistanceToRectangle(Tarnix::ArrayOf<TE::Vector3>* worldCorners, TE::Vector2 point, TE::Camera* camera);
    // The pivot code's place in the rectangle (bottom-left (0, 0)); codes outside 0..8 give (0, 0).
    static TE::Vector2 GetPivotOffset(int32_t pivot);
    // Per axis exactly 0 or 1 picks the edge, anything else the middle.
    static int32_t GetPivot(TE::Vector2 offset);
    // The height at 96 dpi scaled to the screen's density, odd results one up.
    static int32_t ScaleHeightByDpi(float height);
    // The screen point (pixels) in the transform's space, z dropped, through the camera that
    // draws its layer; without one a warning and the point unchanged.
    static TE::Vector2 ScreenToLocal(TE::Vector2 position, TE::Transform* relativeTo);

    // Overlays over what another camera draws (tools/OxbelMathOverlay.cpp); the interface camera
    // is the one drawing the element's layer. A screen point in relativeTo's parent's space (its
    // own without a parent); no camera for its layer: a warning and the point unchanged.
    static TE::Vector2 ScreenToParentLocal(TE::Transform* relativeTo, TE::Vector2 screenPos);
    // worldCamera's world point as uiCamera's, in relativeTo's parent's space when it has one.
    static TE::Vector3 WorldToOverlayPoint(TE::Vector3 worldPos, TE::Camera* worldCamera, TE::Camera* uiCamera, TE::Transform* relativeTo);
    // The target's local position there; a missing camera leaves it where it is.
    static void PlaceOverlay(TE::Transform* target, TE::Vector3 worldPos, TE::Camera* worldCamera, TE::Camera* uiCamera);
    static void PlaceOverlay(TE::Transform* target, TE::Vector3 worldPos, TE::Camera* worldCamera);
    static void PlaceOverlay(TE::Transform* target, TE::Transform* follow);

    // Widget bounds. World space: the enabled widgets on active objects under the transform;
    // none (or none enabled) gives empty bounds at the transform's position, no transform empty
    // bounds at the origin.
    static TE::Bounds CalculateAbsoluteWidgetBounds(TE::Transform* transform);
    // In relativeTo's space: the content's widgets and, below the content itself, the corners of
    // clipping panels in place of what they hold (a disabled panel hides its subtree); objects
    // inactive in the hierarchy count only with considerInactive. Nothing found: empty bounds at
    // the origin.
    static TE::Bounds CalculateRelativeWidgetBounds(TE::Transform* relativeTo, TE::Transform* content, bool considerInactive, bool considerChildren);
    // In the transform's own space; inactive widgets count when the transform's object is itself
    // inactive (or when asked).
    static TE::Bounds CalculateRelativeWidgetBoundsSelf(TE::Transform* transform);
    static TE::Bounds CalculateRelativeWidgetBoundsSelf(TE::Transform* transform, bool considerInactive);
    static TE::Bounds CalculateRelativeWidgetBoundsActive(TE::Transform* relativeTo, TE::Transform* content);

    // Moving and resizing by whole pixels: amounts are floor(x + 0.5), in the widget's own
    // unrotated axes for edges and in the parent's for drags; anchored sides follow.
    static void MoveRect(UIRectBase* rect, float x, float y);
    static void MoveWidget(UIRectBase* rect, float x, float y) { MoveRect(rect, x, y); }
    // Moves the four edges within the size limits (a centred axis moves by even amounts; the
    // minimum wins when the limits cross).
    static void AdjustWidget(UIWidget* widget, float left, float bottom, float right, float top);
    static void AdjustWidget(UIWidget* widget, float left, float bottom, float right, float top, int32_t minWidth, int32_t minHeight);
    static void AdjustWidget(UIWidget* widget, float left, float bottom, float right, float top, int32_t minWidth, int32_t minHeight,
                             int32_t maxWidth, int32_t maxHeight);
    // A drag (x, y) of the handle at the pivot code; for the centre code (x, y) is the wanted
    // size. Codes outside 0..8 do nothing.
    static void ResizeWidget(UIWidget* widget, int32_t pivot, float x, float y);
    static void ResizeWidget(UIWidget* widget, int32_t pivot, float x, float y, int32_t minWidth, int32_t minHeight, int32_t maxWidth,
                             int32_t maxHeight);
};

void RegisterOxbelMath(Tarnix::Image* game);
} // namespace Oxbel
