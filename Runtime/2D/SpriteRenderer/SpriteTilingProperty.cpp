/*
 * Compares and validates the values that describe a sprite's tiling, without changing them.
 */
#include "Runtime/2D/SpriteRenderer/SpriteTilingProperty.h"

#include <cmath>

namespace SpriteTilingPropertyDetail
{
    bool IsFiniteVector(const Vector2f& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
}

// The threshold matches within 1e-6, so 0.75 equals 0.7500005. A NaN threshold makes the result
// false, even against itself.
bool SpriteTilingProperty::operator==(const SpriteTilingProperty& other) const
{
    return border.x == other.border.x && border.y == other.border.y && border.z == other.border.z && border.w == other.border.w &&
           pivot == other.pivot && oldSize == other.oldSize && newSize == other.newSize && drawMode == other.drawMode &&
           adaptiveTiling == other.adaptiveTiling && std::fabs(adaptiveTilingThreshold - other.adaptiveTilingThreshold) <= 1e-6f;
}

// Stricter than its name: both sizes must also be non-negative. Zero passes, and the threshold
// isn't looked at.
bool SpriteTilingProperty::IsFinite() const
{
    using SpriteTilingPropertyDetail::IsFiniteVector;
    return std::isfinite(border.x) && std::isfinite(border.y) && std::isfinite(border.z) && std::isfinite(border.w) && IsFiniteVector(pivot) &&
           IsFiniteVector(oldSize) && IsFiniteVector(newSize) && oldSize.x >= 0.0f && oldSize.y >= 0.0f && newSize.x >= 0.0f && newSize.y >= 0.0f;
}
