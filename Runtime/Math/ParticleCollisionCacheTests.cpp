/*
 * Checks how positions and directions fold into keys, and that storing and looking up agree on
 * them. The key tests call the static functions directly, while the store test carries one cache
 * through its steps, so its later counts depend on the earlier stores.
 */
#include "Runtime/Math/ParticleCollisionCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(ParticleCollisionCacheTests, DirectionClasses)
{
    struct Case { Vector3f d; int expected; };
    // The zero vector falls to class 1 because 0 > 0 is false; the last two cases pin ties, x
    // before y before z.
    const Case cases[] =
    {
        { Vector3f(1, 0, 0), 0 }, { Vector3f(-1, 0.5f, 0), 1 }, { Vector3f(0, 0, 0), 1 },
        { Vector3f(0.1f, 2, -1), 2 }, { Vector3f(0, -2, 1), 3 }, { Vector3f(0, 1, 3), 4 }, { Vector3f(0, 1, -3), 5 },
        { Vector3f(1, 1, 1), 0 }, { Vector3f(0, 1, 1), 2 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ParticleCollisionCache::DirectionClass(c.d)) << c.d.x << " " << c.d.y << " " << c.d.z;
}

TEST(ParticleCollisionCacheTests, CellsAreFourTimesTallerThanWide)
{
    const Vector3f down(0, -1, 0);
    EXPECT_NE(ParticleCollisionCache::MakeKey(Vector3f(1.9f, 0, 0), down, 1.0f), ParticleCollisionCache::MakeKey(Vector3f(2.1f, 0, 0), down, 1.0f));
    // Heights are divided by 4: 1.9 and 2.1 give 0.475 and 0.525, both cell 0, while 3.9 and 4.1
    // below straddle the boundary.
    EXPECT_EQ(ParticleCollisionCache::MakeKey(Vector3f(0, 1.9f, 0), down, 1.0f), ParticleCollisionCache::MakeKey(Vector3f(0, 2.1f, 0), down, 1.0f));
    EXPECT_NE(ParticleCollisionCache::MakeKey(Vector3f(0, 3.9f, 0), down, 1.0f), ParticleCollisionCache::MakeKey(Vector3f(0, 4.1f, 0), down, 1.0f));
    // Flooring puts -0.1 in cell -1 and 0.1 in cell 0; truncating toward zero would merge them.
    EXPECT_NE(ParticleCollisionCache::MakeKey(Vector3f(0, 0, -0.1f), down, 1.0f), ParticleCollisionCache::MakeKey(Vector3f(0, 0, 0.1f), down, 1.0f));
    // Same cell, another direction class: another key.
    EXPECT_NE(ParticleCollisionCache::MakeKey(Vector3f(0, 0, 0), down, 1.0f), ParticleCollisionCache::MakeKey(Vector3f(0, 0, 0), Vector3f(0, 1, 0), 1.0f));
}

TEST(ParticleCollisionCacheTests, StoreOverwritesAndLookupFindsTheCell)
{
    ParticleCollisionCache cache;
    const Vector3f direction(0.2f, -1, 0);
    EXPECT_TRUE(cache.Store(Vector3f(0.25f, 0.5f, 0.75f), direction, Vector3f(1, 2, 3), Vector3f(4, 5, 6), 7, 8, 1.0f));
    Vector3f a, b;
    int32_t valueA = 0, valueB = 0;
    // Another position and direction with the same key: 3.9 / 4 still floors to 0, and -y still
    // dominates.
    ASSERT_TRUE(cache.Lookup(Vector3f(0.9f, 3.9f, 0.1f), Vector3f(0, -5, 1), a, b, valueA, valueB, 1.0f));
    EXPECT_EQ(2.0f, a.y);
    EXPECT_EQ(6.0f, b.z);
    EXPECT_EQ(7, valueA);
    EXPECT_EQ(8, valueB);
    EXPECT_FALSE(cache.Lookup(Vector3f(0.9f, 3.9f, 0.1f), Vector3f(0, 5, 1), a, b, valueA, valueB, 1.0f));

    cache.Store(Vector3f(0.5f, 0.5f, 0.5f), direction, Vector3f(9, 9, 9), Vector3f(0, 0, 0), 1, 2, 1.0f);
    EXPECT_EQ(1u, cache.GetCount());
    ASSERT_TRUE(cache.Lookup(Vector3f(0.25f, 0.5f, 0.75f), direction, a, b, valueA, valueB, 1.0f));
    EXPECT_EQ(9.0f, a.x);
    EXPECT_EQ(1, valueA);

    for (int i = 1; i <= 1000; ++i)
        cache.Store(Vector3f(float(i), float(i % 7) * 4, float(-i)), direction, a, b, i, -i, 1.0f);
    // x alone makes the 1000 cells distinct and none has x cell 0, so the entry stored earlier is
    // the extra one.
    EXPECT_EQ(1001u, cache.GetCount());
    // For i = 500 the stored y is 500 % 7 * 4 = 12; 12.5 / 4 floors to 3 as 12 / 4 does, and
    // -499.5 floors to -500.
    ASSERT_TRUE(cache.Lookup(Vector3f(500.5f, 12.5f, -499.5f), direction, a, b, valueA, valueB, 1.0f));
    EXPECT_EQ(500, valueA);
}

TEST(ParticleCollisionCacheTests, WildPositionsStayDefined)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vector3f d(1, 0, 0);
    // Both values exceed the int32 range and saturate to the same cell number.
    EXPECT_EQ(ParticleCollisionCache::MakeKey(Vector3f(inf, 0, 0), d, 1.0f), ParticleCollisionCache::MakeKey(Vector3f(1e30f, 0, 0), d, 1.0f));
    EXPECT_EQ(ParticleCollisionCache::MakeKey(Vector3f(nan, 0, 0), d, 1.0f), ParticleCollisionCache::MakeKey(Vector3f(0.5f, 0, 0), d, 1.0f));
}
