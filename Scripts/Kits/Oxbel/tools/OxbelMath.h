#pragma once
// OxbelMath: the widget kit's geometry and number functions, without state: indices and angles,
// hexadecimal and binary text, colour packing, rectangles between texture coordinates and
// pixels, keeping content inside an area, frame-rate independent damping and springs, pivot
// codes, hit distances to screen quadrilaterals and the pixel height scaled by the screen's
// density. "Round" is Mathf.RoundToInt (halves to even). Main thread for what reads the screen
// or a camera; the rest any thread.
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
}

namespace Oxbel
{
namespace TE = TrelmEngine;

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
};

void RegisterOxbelMath(Tarnix::Image* game);
} // namespace Oxbel
