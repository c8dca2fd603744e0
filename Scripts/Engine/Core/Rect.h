#pragma once
// TrelmEngine.Rect, the script API's axis-aligned rectangle: the minimum corner (x, y) and the
// extents (width, height), which may be negative. Any thread.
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
};
static_assert(sizeof(Rect) == 16 && offsetof(Rect, width) == 8 && offsetof(Rect, height) == 12);

void RegisterRect(Tarnix::Image* coreModule);
} // namespace TrelmEngine
