/*
 * Holds the rectangle's edge setters, hit tests, comparisons and text form, and registers them for
 * scripts. The maximum edges are not stored but computed as corner plus extent, so changing x or y
 * alone moves the whole rectangle. The tests accept negative extents without reordering the edges;
 * WithPositiveExtent is the step that does so, and the inverse form of Overlaps runs both
 * rectangles through it.
 */
#include "Scripts/Engine/Core/Rect.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/BoxedValueEquals.h"
#include "Scripts/Engine/Core/InvariantText.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
Rect Rect::MinMaxRect(float xmin, float ymin, float xmax, float ymax) { return {xmin, ymin, xmax - xmin, ymax - ymin}; }

Vector2 Rect::NormalizedToPoint(Rect rectangle, Vector2 normalizedCoordinates)
{
    // With x = 10 and width = 20, a coordinate of 0.25 gives 15 and 1.5 clamps to 30. With a
    // negative width the point runs from x down to the lower edge.
    return {Mathf::Lerp(rectangle.x, rectangle.GetXMax(), normalizedCoordinates.x),
            Mathf::Lerp(rectangle.y, rectangle.GetYMax(), normalizedCoordinates.y)};
}

void Rect::SetXMin(float value)
{
    // The right edge has to be taken before x changes, or the old width would be added to the new
    // x. With x = 2 and width = 5, a value of 4 keeps the edge at 7 and leaves width 3; a value of
    // 9 goes past it and leaves width -2.
    const float right = width + x;
    x = value;
    width = right - value;
}

void Rect::SetYMin(float value)
{
    const float top = height + y;
    y = value;
    height = top - value;
}

bool Rect::Contains(Vector2 point) const
{
    // With x = 0 and width = 10, 0 is inside and 10 is outside. A zero width contains nothing, and
    // a NaN coordinate fails its comparisons.
    return point.x >= x && point.x < x + width && point.y >= y && point.y < y + height;
}

bool Rect::Overlaps(Rect other) const
{
    // Spans 0 to 10 and 10 to 20 fail on 10 < 10. A rectangle of zero size still overlaps when it
    // lies strictly inside the other: at 5 with width 0, both 5 > 0 and 5 < 10 hold.
    return other.x + other.width > x && other.x < x + width && other.y + other.height > y && other.y < y + height;
}

bool Rect::Overlaps(Rect other, bool allowInverse) const
{
    if (!allowInverse)
        return Overlaps(other);
    return WithPositiveExtent(*this).Overlaps(WithPositiveExtent(other));
}

// Each axis is handled on its own: x = 10 with width = -4 has its other edge at 6, so it becomes x
// = 6 with width = 4. Reads come from the argument and writes go to the copy, so no step sees a
// half-changed rectangle. Zero and positive extents come back unchanged.
Rect Rect::WithPositiveExtent(Rect rectangle)
{
    Rect result = rectangle;
    const float right = rectangle.x + rectangle.width;
    if (rectangle.x > right)
    {
        result.x = right;
        result.width = rectangle.x - right;
    }
    const float top = rectangle.y + rectangle.height;
    if (rectangle.y > top)
    {
        result.y = top;
        result.height = rectangle.y - top;
    }
    return result;
}

bool operator==(Rect a, Rect b) { return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height; }
// Joined with || so that it stays the exact opposite of ==: a NaN field makes == false and this
// true.
bool operator!=(Rect a, Rect b) { return a.x != b.x || a.y != b.y || a.width != b.width || a.height != b.height; }

bool Rect::Equals(const Rect& other) const
{
    return Tarnix::FloatingEquals(x, other.x) && Tarnix::FloatingEquals(y, other.y) && Tarnix::FloatingEquals(width, other.width) &&
           Tarnix::FloatingEquals(height, other.height);
}

bool Rect::Equals(Tarnix::Object* other) const { return EqualsBoxedValue(*this, other); }

// A rectangle (x 1, y 2, width 3, height 4) is combined as 1, 3, 2, 4; another order would change
// the hash values.
int32_t Rect::GetHashCode() const { return CombineHashes(HashOfFloat(x), HashOfFloat(width), HashOfFloat(y), HashOfFloat(height)); }

Tarnix::String* Rect::ToString() const
{
    return InvariantText::Format("(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})", {BoxFloat(x), BoxFloat(y), BoxFloat(width), BoxFloat(height)});
}

void RegisterRect(Tarnix::Image* coreModule)
{
    using namespace RegistrationHelpers;
    // get_xMin shares GetX, but set_xMin must not share SetX: SetX moves the rectangle, while
    // SetXMin resizes it against a fixed right edge. The same holds for y. Member and Static name
    // the signature wherever a method is overloaded.
    Tarnix::ClassBuilder<Rect>(coreModule, "TrelmEngine", "Rect", kValueType)
        .Field("x", &Rect::x)
        .Field("y", &Rect::y)
        .Field("width", &Rect::width)
        .Field("height", &Rect::height)
        .Method("get_zero", &Rect::GetZero)
        .Method("MinMaxRect", &Rect::MinMaxRect)
        .Method("NormalizedToPoint", &Rect::NormalizedToPoint)
        .Method("get_x", &Rect::GetX)
        .Method("get_y", &Rect::GetY)
        .Method("get_width", &Rect::GetWidth)
        .Method("get_height", &Rect::GetHeight)
        .Method("set_x", &Rect::SetX)
        .Method("set_y", &Rect::SetY)
        .Method("set_width", &Rect::SetWidth)
        .Method("set_height", &Rect::SetHeight)
        .Method("get_xMin", &Rect::GetX)
        .Method("get_yMin", &Rect::GetY)
        .Method("get_position", &Rect::GetPosition)
        .Method("get_min", &Rect::GetPosition)
        .Method("get_size", &Rect::GetSize)
        .Method("get_center", &Rect::GetCenter)
        .Method("get_max", &Rect::GetMax)
        .Method("get_xMax", &Rect::GetXMax)
        .Method("get_yMax", &Rect::GetYMax)
        .Method("set_xMin", &Rect::SetXMin)
        .Method("set_yMin", &Rect::SetYMin)
        .Method("set_xMax", &Rect::SetXMax)
        .Method("set_yMax", &Rect::SetYMax)
        .Method("Contains", Member<Rect, bool(Vector2) const>(&Rect::Contains))
        .Method("Contains", Member<Rect, bool(Vector3) const>(&Rect::Contains))
        .Method("Overlaps", Member<Rect, bool(Rect) const>(&Rect::Overlaps))
        .Method("Overlaps", Member<Rect, bool(Rect, bool) const>(&Rect::Overlaps))
        .Method("WithPositiveExtent", &Rect::WithPositiveExtent)
        .Method("op_Equality", Static<bool(Rect, Rect)>(&operator==))
        .Method("op_Inequality", Static<bool(Rect, Rect)>(&operator!=))
        .Method("Equals", Member<Rect, bool(const Rect&) const>(&Rect::Equals))
        .Method("Equals", Member<Rect, bool(Tarnix::Object*) const>(&Rect::Equals), kOverride)
        .Method("GetHashCode", &Rect::GetHashCode, kOverride)
        .Method("ToString", &Rect::ToString, kOverride);
}
} // namespace TrelmEngine
