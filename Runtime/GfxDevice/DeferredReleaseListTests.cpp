#include "Runtime/GfxDevice/DeferredReleaseList.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    std::vector<int> s_DeferredReleased;
    void RememberReleased(void* object) { s_DeferredReleased.push_back(*static_cast<int*>(object)); }
}

TEST(DeferredReleaseListTests, ItemsGoOnceTheirKeyHasPassed)
{
    int values[4] = { 1, 2, 3, 4 };
    s_DeferredReleased.clear();
    DeferredReleaseList list;
    // Keys 10, 20, 30, 40: the list reads 40, 30, 20, 10 from the front.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(list.Add(10u * (i + 1), &RememberReleased, &values[i]));

    EXPECT_FALSE(list.ReleaseUpTo(5)); // no item at or below 5: nothing goes
    EXPECT_TRUE(s_DeferredReleased.empty());
    EXPECT_FALSE(list.ReleaseUpTo(25)); // 20 is the first not above 25: it stays, 10 goes
    EXPECT_EQ((std::vector<int>{ 1 }), s_DeferredReleased);
    EXPECT_FALSE(list.ReleaseUpTo(30));
    EXPECT_EQ((std::vector<int>{ 1, 2 }), s_DeferredReleased);
    EXPECT_TRUE(list.ReleaseUpTo(40)); // the latest key passed: everything goes, in list order
    EXPECT_EQ((std::vector<int>{ 1, 2, 4, 3 }), s_DeferredReleased);
}

TEST(DeferredReleaseListTests, DestroyingTheListReleasesWhatWaits)
{
    int value = 9;
    s_DeferredReleased.clear();
    {
        DeferredReleaseList list;
        list.Add(1, &RememberReleased, &value);
        list.Retain();
        EXPECT_FALSE(list.Release());
        EXPECT_TRUE(list.Release());
    }
    EXPECT_EQ((std::vector<int>{ 9 }), s_DeferredReleased);
}
