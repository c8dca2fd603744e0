/*
 * Checks the wheel's slot arithmetic by driving it with made-up times instead of a real clock.
 * Each test schedules Items through their embedded link and moves time forward by calling FireDue
 * or NextDue, so the times at which entries come out can be compared exactly. Items are declared
 * before the timer: it is then destroyed first, while the links its destructor detaches still
 * exist.
 */
#include "Modules/TNET/TNETTimer.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace TNET;

namespace
{
    struct Item
    {
        TNETTimerLink link;
        uint32_t expected = 0;
        uint32_t fired = 0;
        int list = 0;
    };

    // The wheel knows only links, so the owning Item is found by stepping back over the link's
    // offset within it.
    Item* ItemOf(TNETTimerLink* link) { return reinterpret_cast<Item*>(reinterpret_cast<char*>(link) - offsetof(Item, link)); }

    // Fires everything due at now, in the worker's list order, stamping each item.
    int FireDue(TNETTimer& timer, uint32_t now)
    {
        static const int kOrder[] = {kTimerConnect, kTimerPing, kTimerResend, kTimerSend, kTimerAckFlush};
        int fired = 0;
        while (TNETTimerBucket* bucket = timer.NextDue(now))
        {
            for (int list : kOrder)
            {
                while (TNETTimerLink* link = bucket->lists[list].PopFront())
                {
                    Item* item = ItemOf(link);
                    EXPECT_EQ(item->list, list);
                    // Stamps the time of the call, not the slot's due time; the two agree only
                    // when the caller steps the clock finely enough.
                    item->fired = now;
                    ++fired;
                }
            }
        }
        return fired;
    }
}

TEST(TNETTimerTests, DelayUnderOneTickFiresInTheNextSlot)
{
    Item item;
    TNETTimer timer(10, 1000, 1003);
    item.list = kTimerPing;
    // The base is 1003 rounded down to 1000. 1003 + 3 also rounds down to 1000, which gives offset
    // 0, raised to 1, so the slot is due at 1010.
    ASSERT_TRUE(timer.Schedule(kTimerPing, &item.link, 3, 1003));
    EXPECT_EQ(timer.GetNextTime(), 1010u);
    EXPECT_EQ(FireDue(timer, 1009), 0);
    EXPECT_EQ(FireDue(timer, 1010), 1);
    EXPECT_FALSE(item.link.IsLinked());
    EXPECT_FALSE(timer.IsArmed());
}

TEST(TNETTimerTests, DelayBeyondTheReachFiresInTheLastSlot)
{
    Item item;
    TNETTimer timer(1, 100, 0);
    EXPECT_EQ(timer.GetSlotCount(), 101u);
    item.list = kTimerResend;
    // 101 slots allow an offset of at most 100, so the delay of 5000 is cut to 100.
    ASSERT_TRUE(timer.Schedule(kTimerResend, &item.link, 5000, 0));
    EXPECT_EQ(FireDue(timer, 99), 0);
    EXPECT_EQ(FireDue(timer, 100), 1);
}

TEST(TNETTimerTests, AnItemIsInOneSlotAtATime)
{
    Item item;
    TNETTimer timer(1, 50, 0);
    item.list = kTimerPing;
    ASSERT_TRUE(timer.Schedule(kTimerPing, &item.link, 10, 0));
    EXPECT_FALSE(timer.Schedule(kTimerConnect, &item.link, 5, 0));
    EXPECT_EQ(FireDue(timer, 5), 0);
    // Slot 10 stays flagged after this, so the call at time 10 gets an empty bucket and counts no
    // firing.
    item.link.Unlink();
    EXPECT_EQ(FireDue(timer, 10), 0);
    EXPECT_TRUE(timer.Schedule(kTimerPing, &item.link, 1, 10));
    EXPECT_EQ(FireDue(timer, 11), 1);
}

TEST(TNETTimerTests, ItemsScheduledFromAFiringSlotGoLater)
{
    Item item;
    TNETTimer timer(2, 40, 0);
    ASSERT_TRUE(timer.Schedule(kTimerPing, &item.link, 4, 0));
    uint32_t firings = 0;
    for (uint32_t now = 0; now <= 40; ++now)
    {
        while (TNETTimerBucket* bucket = timer.NextDue(now))
        {
            // This inner loop ends only because a rescheduled link never lands in the bucket being
            // drained.
            while (TNETTimerLink* link = bucket->lists[kTimerPing].PopFront())
            {
                ++firings;
                ASSERT_EQ(now % 2, 0u);
                // A zero delay still waits for the next slot.
                ASSERT_TRUE(timer.Schedule(kTimerPing, link, 0, now));
            }
        }
    }
    EXPECT_EQ(firings, 19u); // 4, 6, ..., 40
}

// Against the slot rule computed here: stepping the clock by 1 ms, each item fires at
// floor(now) + clamp((floor(now + delay) - floor(now)) / tick, 1, S - 1) ticks, floor being
// the tick grid from the creation time, across the 32-bit wrap of the clock (2^32 is no
// multiple of 5).
TEST(TNETTimerTests, RandomSchedulesFireAtTheirSlotTimes)
{
    const uint32_t tick = 5;
    const uint32_t reach = 400;
    // 4096 ms before the clock wraps, so the wrap comes well within the steps that schedule items.
    const uint32_t start = 0xFFFFF000u;
    std::vector<Item> items(300); // outlives the timer, which detaches what is still linked
    TNETTimer timer(tick, reach, start);
    const uint32_t slots = timer.GetSlotCount();
    std::mt19937 random(41103);
    size_t next = 0;
    uint32_t now = start;
    for (int step = 0; step < 12000; ++step, ++now)
    {
        // Firing first brings the wheel's base up to the current tick, the same base the expected
        // time below is worked out from.
        FireDue(timer, now);
        if (step < 10000 && next < items.size() && random() % 20 == 0)
        {
            Item& item = items[next++];
            item.list = int(random() % kTimerListCount);
            const uint32_t delay = random() % 700;
            // The grid of ticks counts from the creation time, also past the wrap.
            const uint32_t base = start + (now - start) / tick * tick;
            const uint32_t target = start + (now + delay - start) / tick * tick;
            uint32_t offset = (target - base) / tick;
            // With 81 slots the largest offset is 80, or 400 ms, so longer delays are cut. At step
            // 7 with delay 12, base is start + 5 and target start + 15, giving offset 2 and an
            // expected time of start + 15.
            offset = offset < 1 ? 1 : (offset > slots - 1 ? slots - 1 : offset);
            item.expected = base + offset * tick;
            ASSERT_TRUE(timer.Schedule(TimerListKind(item.list), &item.link, delay, now));
        }
    }
    // Guards against a run that passes because it scheduled hardly anything. The last 2000 steps
    // schedule nothing, which leaves time for every slot to fire.
    ASSERT_GT(next, 100u);
    for (size_t i = 0; i < next; ++i)
        EXPECT_EQ(items[i].fired, items[i].expected) << i;
}

TEST(TNETTimerTests, WrapAroundComparisons)
{
    // 5 - 0xFFFFFFF0 wraps to 21, which is positive as a signed value, so 5 counts as later.
    EXPECT_TRUE(IsLater(5, 0xFFFFFFF0u));
    EXPECT_FALSE(IsLater(0xFFFFFFF0u, 5));
    EXPECT_FALSE(IsLater(7, 7));
    EXPECT_TRUE(IsLater16(3, 65530));
    EXPECT_FALSE(IsLater16(65530, 3));
}
