// The integer vectors: exact equality against other boxed types, the two hashes and wrapping
// arithmetic.
#include "Scripts/Engine/Core/VectorInt.h"

#include "Platform/Tarnix/Boxing.h"

#include <gtest/gtest.h>

using TrelmEngine::Vector2Int;
using TrelmEngine::Vector3Int;

// Both forms of Equals are covered, typed and boxed, since each has its own code path.
TEST(VectorIntTests, EqualityAndHashes)
{
    EXPECT_TRUE((Vector2Int{1, 2}.Equals(Vector2Int{1, 2})));
    EXPECT_FALSE((Vector2Int{1, 2}.Equals(Vector2Int{2, 1})));
    EXPECT_TRUE((Vector2Int{1, 2}.Equals(Tarnix::Box(Vector2Int{1, 2}))));
    // The first two components match, so it is the type of the box that makes this false.
    EXPECT_FALSE((Vector2Int{1, 2}.Equals(Tarnix::Box(Vector3Int{1, 2, 0}))));
    // The cast selects the object overload; null compares as unequal and does not raise.
    EXPECT_FALSE((Vector2Int{1, 2}.Equals(static_cast<Tarnix::Object*>(nullptr))));
    EXPECT_FALSE((Vector3Int{1, 2, 3}.Equals(Tarnix::Box(Vector2Int{1, 2}))));
    EXPECT_TRUE((Vector3Int{1, 2, 3} == Vector3Int{1, 2, 3}));

    // x ^ (y << 2): 1 ^ 4.
    EXPECT_EQ(5, (Vector2Int{1, 1}.GetHashCode()));
    // 1 ^ (1 << 4) ^ (1 >> 28) ^ (1 >> 4) ^ (1 << 28) = 1 ^ 16 ^ 268435456.
    EXPECT_EQ(268435473, (Vector3Int{1, 1, 1}.GetHashCode()));
    // Negative components shift in ones from the right: -1 >> 28 is -1.
    EXPECT_EQ(0 ^ static_cast<int32_t>(0xFFFFFFF0u) ^ -1 ^ 0 ^ 0, (Vector3Int{0, -1, 0}.GetHashCode()));
    // A boxed vector must hash like the plain one, or a lookup by one would miss the other.
    EXPECT_EQ(Tarnix::Box(Vector3Int{4, 5, 6})->GetHashCode(), (Vector3Int{4, 5, 6}.GetHashCode()));
}

TEST(VectorIntTests, ArithmeticWraps)
{
    EXPECT_TRUE((Vector3Int{2147483647, 0, 0} + Vector3Int{1, 0, 0}).Equals(Vector3Int{-2147483647 - 1, 0, 0}));
    // x wraps from the lowest value to the highest, while y is an ordinary 5 - 7.
    EXPECT_TRUE((Vector3Int{-2147483647 - 1, 5, 0} - Vector3Int{1, 7, 0}).Equals(Vector3Int{2147483647, -2, 0}));
    // GetZero returns a copy, so changing cell leaves the shared zero alone.
    Vector3Int cell = Vector3Int::GetZero();
    cell.Set(3, 4, 5);
    cell.SetX(-3);
    EXPECT_TRUE(cell.Equals(Vector3Int{-3, 4, 5}));
}
