// The id pool: ids from 1, the last freed reused first, foreign and repeated frees ignored.

#include "Runtime/Utilities/IDPool.h"

#include <gtest/gtest.h>

TEST(IDPoolTests, FreedIdsComeBackLastFirstAndStrayFreesAreIgnored)
{
    IDPool pool;
    EXPECT_EQ(1u, pool.Allocate());
    EXPECT_EQ(2u, pool.Allocate());
    EXPECT_EQ(3u, pool.Allocate());
    pool.Free(1);
    pool.Free(3);
    pool.Free(3);
    pool.Free(0);
    pool.Free(40);
    EXPECT_EQ(3u, pool.Allocate());
    EXPECT_EQ(1u, pool.Allocate());
    EXPECT_EQ(4u, pool.Allocate());
}
