#pragma once
// TrelmEngine.Rect, the script API's axis-aligned rectangle: the minimum corner (x, y) and the
// extents (width, height), which may be negative. All computed here; any thread.
//
// Contains takes the minimum edges as inside and the maximum edges as outside; Overlaps is
// strict, so rectangles that only touch do not overlap. A negative extent contains nothing
// unless the rectangle first passes through WithPositiveExtent.
#include "Scripts/Engine/Core/VectorTypes.h"

namespace TrelmEngine
{
struct Rect
{
    TARNIX_VALUE_TYPE(Rect)
    float x;
    float y;
    float width;
    float height;

    static Rect GetZero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static Rect FromPositionAndSize(Vector2 position, Vector2 size) { return {position.x, position.y, size.x, size.y}; }
    // From the edges: width = xmax - xmin, height = ymax - ymin.
    static Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax);
    // The point at the normalised coordinates (each clamped to [0, 1]) inside the rectangle.
    static Vector2 NormalizedToPoint(Rect rectangle, Vector2 normalizedCoordinates);

    float GetX() const { return x; }
    float GetY() const { return y; }
    float GetWidth() const { return width; }
    float GetHeight() const { return height; }
    void SetX(float value) { x = value; }
    void SetY(float value) { y = value; }
    void SetWidth(float value) { width = value; }
    void SetHeight(float value) { height = value; }
    Vector2 GetPosition() const { return {x, y}; }
    Vector2 GetSize() const { return {width, height}; }
    Vector2 GetCenter() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vector2 GetMax() const { return {x + width, y + height}; }
    float GetXMax() const { return x + width; }
    float GetYMax() const { return y + height; }
    // Moves the minimum edge and keeps the maximum edge.
    void SetXMin(float value);
    void SetYMin(float value);
    // Moves the maximum edge and keeps the minimum edge.
    void SetXMax(float value) { width = value - x; }
    void SetYMax(float value) { height = value - y; }

    bool Contains(Vector2 point) const;
    // z is ignored.
    bool Contains(Vector3 point) const { return Contains(Vector2{point.x, point.y}); }
    bool Overlaps(Rect other) const;
    // With allowInverse, both rectangles pass through WithPositiveExtent first.
    bool Overlaps(Rect other, bool allowInverse) const;
    // Per axis, a negative extent moves the edge to edge + extent and makes the extent positive.
    static Rect WithPositiveExtent(Rect rectangle);

    // Exact per component under the class library's float equality (NaN equals NaN).
    bool Equals(const Rect& other) const;
    bool Equals(Tarnix::Object* other) const;
    // x, width, y, height combined in that order (not the field order).
    int32_t GetHashCode() const;
    Tarnix::String* ToString() const;
};
static_assert(sizeof(Rect) == 16 && offsetof(Rect, width) == 8 && offsetof(Rect, height) == 12);

// The float == test per field: NaN is unequal to itself.
bool operator==(Rect a, Rect b);
bool operator!=(Rect a, Rect b);

void RegisterRect(Tarnix::Image* coreModule);
} // namespace TrelmEngine
