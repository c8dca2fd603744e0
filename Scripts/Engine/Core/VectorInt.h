#pragma once
// TrelmEngine.Vector2Int and TrelmEngine.Vector3Int: integer grid coordinates (the game's
// cells), computed entirely here. Equality is exact; arithmetic wraps in two's complement.
// Any thread.
#include "Platform/Tarnix/Object.h"

#include <cstddef>
#include <cstdint>

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace TrelmEngine
{
struct Vector2Int
{
    TARNIX_VALUE_TYPE(Vector2Int)
    int32_t x;
    int32_t y;

    int32_t GetX() const { return x; }
    int32_t GetY() const { return y; }
    bool Equals(const Vector2Int& other) const { return x == other.x && y == other.y; }
    bool Equals(Tarnix::Object* other) const;
    // x ^ (y << 2).
    int32_t GetHashCode() const;
    Tarnix::String* ToString() const;
};
static_assert(sizeof(Vector2Int) == 8 && offsetof(Vector2Int, y) == 4);

struct Vector3Int
{
    TARNIX_VALUE_TYPE(Vector3Int)
    int32_t x;
    int32_t y;
    int32_t z;

    static const Vector3Int s_Zero;

    void Set(int32_t newX, int32_t newY, int32_t newZ);
    int32_t GetX() const { return x; }
    void SetX(int32_t value) { x = value; }
    int32_t GetY() const { return y; }
    void SetY(int32_t value) { y = value; }
    int32_t GetZ() const { return z; }
    bool Equals(const Vector3Int& other) const { return x == other.x && y == other.y && z == other.z; }
    bool Equals(Tarnix::Object* other) const;
    // x ^ (y << 4) ^ (y >> 28) ^ (z >> 4) ^ (z << 28), arithmetic right shifts.
    int32_t GetHashCode() const;
    Tarnix::String* ToString() const;

    static Vector3Int GetZero() { return s_Zero; }
};
static_assert(sizeof(Vector3Int) == 12 && offsetof(Vector3Int, y) == 4 && offsetof(Vector3Int, z) == 8);

inline constexpr Vector3Int Vector3Int::s_Zero{0, 0, 0};

Vector3Int operator+(Vector3Int a, Vector3Int b);
Vector3Int operator-(Vector3Int a, Vector3Int b);
inline bool operator==(Vector3Int a, Vector3Int b) { return a.Equals(b); }

// Vector2Int, then Vector3Int.
void RegisterVectorIntTypes(Tarnix::Image* coreModule);
} // namespace TrelmEngine
