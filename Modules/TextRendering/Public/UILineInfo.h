#pragma once
// One laid-out line as the script API publishes it (16 bytes, packed as the script struct).

#include <cstdint>

struct UILineInfo
{
    int32_t startCharIdx;
    int32_t height;
    float topY;
    float leading;
};
static_assert(sizeof(UILineInfo) == 16, "the script struct's layout");
