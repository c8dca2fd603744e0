#pragma once
// The text generator's per-character and per-line output records, as the native generator
// writes them. Any thread.
#include "Scripts/Engine/Core/VectorTypes.h"

#include <cstddef>

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
struct UICharInfo
{
    TARNIX_VALUE_TYPE(UICharInfo)
    Vector2 cursorPosition;
    float advanceWidth;
};
static_assert(sizeof(UICharInfo) == 12);

struct UILineInfo
{
    TARNIX_VALUE_TYPE(UILineInfo)
    int32_t firstCharIndex;
    int32_t height;
    float top;
    float leading;
};
static_assert(sizeof(UILineInfo) == 16);

void RegisterTextRecords(Tarnix::Image* module);
} // namespace TrelmEngine
