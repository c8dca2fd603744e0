#pragma once
// Integer box (corner and size), laid out as script code's BoundsInt (24 bytes).

#include "Runtime/Math/Vector3Int.h"

struct BoundsInt
{
    Vector3Int m_Position;
    Vector3Int m_Size;
};
static_assert(sizeof(BoundsInt) == 24, "the script value's layout");

inline bool operator==(const BoundsInt& a, const BoundsInt& b) { return a.m_Position == b.m_Position && a.m_Size == b.m_Size; }
