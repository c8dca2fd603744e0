/*
 * Checks the list's rule that a change succeeds only against the expected word, first on one
 * thread with fixed tags and then with adders racing an exchange. The single-threaded tests set a
 * known head and tag, try one operation and read both halves back. The stress test counts links
 * instead, since which adds win differs from run to run.
 */
#include "Runtime/Threads/AtomicList.h"

#include "Runtime/Threads/AtomicNode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
    // The list only points at these links and never frees them, so they can be plain members.
    struct ListFixture : ::testing::Test
    {
        AtomicList list;
        AtomicLink links[4];
        ListFixture() { list.Init(); }
    };
}

TEST_F(ListFixture, AddPutsChainInFrontWhileTagMatches)
{
    list.Set(&links[0], 6);
    // The caller links the chain's inside; Add writes only the last link's next, which is why
    // links[2] must lead to links[0] afterwards.
    links[1].SetNext(&links[2]);
    EXPECT_TRUE(list.Add(&links[1], &links[2], 6));

    uint64_t tag = 0;
    EXPECT_EQ(&links[1], list.Load(tag));
    EXPECT_EQ(6u, tag);
    EXPECT_EQ(&links[0], links[2].Next());
}

TEST_F(ListFixture, AddWithOtherTagFailsAndLeavesListUnchanged)
{
    list.Set(&links[0], 7);
    EXPECT_FALSE(list.Add(&links[1], &links[1], 6));
    EXPECT_EQ(&links[0], list.LoadHead());
    EXPECT_EQ(7u, list.LoadTag());
}

TEST_F(ListFixture, ExchangeTakesChainAndSetsTag)
{
    list.Set(&links[0], 3);
    EXPECT_EQ(&links[0], list.Exchange(4));
    EXPECT_EQ(nullptr, list.LoadHead());
    EXPECT_EQ(4u, list.LoadTag());
}

TEST_F(ListFixture, CompareClearAndBumpNeedsBothHeadAndTag)
{
    // Each failing call has one half right and the other wrong, which proves that both are
    // compared. The word must survive both attempts for the final call with {links[0], 10} to
    // succeed.
    list.Set(&links[0], 10);
    EXPECT_EQ(nullptr, list.CompareClearAndBump(&links[1], 10)) << "stale head";
    EXPECT_EQ(nullptr, list.CompareClearAndBump(&links[0], 9)) << "stale tag";
    EXPECT_EQ(&links[0], list.LoadHead());

    EXPECT_EQ(&links[0], list.CompareClearAndBump(&links[0], 10));
    EXPECT_EQ(nullptr, list.LoadHead());
    EXPECT_EQ(11u, list.LoadTag());
}

TEST_F(ListFixture, CompareReplaceAndBumpNeedsBothHeadAndTag)
{
    list.Set(&links[0], 10);
    EXPECT_FALSE(list.CompareReplaceAndBump(&links[1], 10, &links[2])) << "stale head";
    EXPECT_FALSE(list.CompareReplaceAndBump(&links[0], 9, &links[2])) << "stale tag";
    EXPECT_EQ(&links[0], list.LoadHead());
    EXPECT_EQ(10u, list.LoadTag());

    EXPECT_TRUE(list.CompareReplaceAndBump(&links[0], 10, &links[2]));
    EXPECT_EQ(&links[2], list.LoadHead());
    EXPECT_EQ(11u, list.LoadTag());
}

// Adders race one exchange that moves the tag on: every link is either in the taken chain or
// was refused, never both and never lost (how a completing job group meets its dependents).
TEST(AtomicListStressTests, AddsRacingAnExchangeAreSeenOrRefused)
{
    constexpr int kAdders = 4;
    constexpr int kPerAdder = 2000;
    for (int round = 0; round < 20; ++round)
    {
        AtomicList list;
        // The adders expect tag 1, so every Add that comes after the exchange to 2 is refused.
        list.Set(nullptr, 1);
        std::vector<AtomicLink> links(kAdders * kPerAdder);
        std::atomic<int> refused{0};
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int a = 0; a < kAdders; ++a)
            threads.emplace_back([&, a] {
                // Holding the threads until all are started makes their adds more likely to
                // overlap the exchange.
                while (!go.load())
                {
                }
                for (int i = 0; i < kPerAdder; ++i)
                {
                    // Each adder has its own range of indexes, so no link is added twice: adder 1
                    // uses 2000 to 3999.
                    AtomicLink* link = &links[a * kPerAdder + i];
                    if (!list.Add(link, link, 1))
                        refused.fetch_add(1);
                }
            });
        go = true;
        std::this_thread::yield();
        AtomicLink* taken = list.Exchange(2);
        for (std::thread& thread : threads)
            thread.join();

        // The chain is walked only after the joins, when no adder can still be writing a link.
        int seen = 0;
        for (AtomicLink* link = taken; link != nullptr; link = link->Next())
            ++seen;
        EXPECT_EQ(nullptr, list.LoadHead());
        // With 4 adders of 2000 links, taken and refused must sum to 8000; a lost link makes the
        // sum smaller.
        EXPECT_EQ(kAdders * kPerAdder, seen + refused.load());
    }
}
