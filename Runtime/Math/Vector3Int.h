#pragma once
// Three-component int32 vector: cell coordinates of grids and tile maps. Laid out as script
// code's Vector3Int (12 bytes), so it crosses internal calls by address.

#include <cstdint>

struct Vector3Int
{
    int32_t x, y, z;

    Vector3Int() = default;
    constexpr Vector3Int(int32_t inX, int32_t inY, int32_t inZ) : x(inX), y(inY), z(inZ) {}
};
static_assert(sizeof(Vector3Int) == 12, "the script value's layout");

inline bool operator==(const Vector3Int& a, const Vector3Int& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline bool operator!=(const Vector3Int& a, const Vector3Int& b) { return !(a == b); }
