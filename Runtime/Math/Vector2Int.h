#pragma once
// Two-component int32 vector, laid out as script code's Vector2Int (8 bytes).

#include <cstdint>

struct Vector2Int
{
    int32_t x, y;

    Vector2Int() = default;
    constexpr Vector2Int(int32_t inX, int32_t inY) : x(inX), y(inY) {}
};
static_assert(sizeof(Vector2Int) == 8, "the script value's layout");

inline bool operator==(const Vector2Int& a, const Vector2Int& b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(const Vector2Int& a, const Vector2Int& b) { return !(a == b); }
