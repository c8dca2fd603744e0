#pragma once
// Integer rectangle (corner and size), laid out as script code's RectInt (16 bytes).

#include <cstdint>

struct RectInt
{
    int32_t x, y, width, height;
};
static_assert(sizeof(RectInt) == 16, "the script value's layout");

inline bool operator==(const RectInt& a, const RectInt& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
