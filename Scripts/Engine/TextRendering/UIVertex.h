#pragma once
// TrelmEngine.UIVertex: one vertex as the native canvas renderer and text generator read and
// write lists of it: 76 bytes, no padding. Any thread.
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/VectorTypes.h"

#include <cstddef>

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
struct UIVertex
{
    TARNIX_VALUE_TYPE(UIVertex)
    Vector3 position;
    Vector3 normal;
    Vector4 tangent;
    Color32 color;
    Vector2 uv0;
    Vector2 uv1;
    Vector2 uv2;
    Vector2 uv3;

    // White, (1, 0, 0, -1), and a vertex at the origin facing -z with those and zero texture
    // coordinates.
    static const Color32 s_DefaultColor;
    static const Vector4 s_DefaultTangent;
    static const UIVertex s_DefaultVertex;
};
static_assert(sizeof(UIVertex) == 76 && offsetof(UIVertex, normal) == 12 && offsetof(UIVertex, tangent) == 24 &&
              offsetof(UIVertex, color) == 40 && offsetof(UIVertex, uv0) == 44 && offsetof(UIVertex, uv3) == 68);

void RegisterUIVertex(Tarnix::Image* image);
} // namespace TrelmEngine
