#include "Runtime/Threads/SingleProducerRing.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace
{
    void* RingValue(uintptr_t value) { return reinterpret_cast<void*>(value); }
    uintptr_t RingNumber(void* value) { return reinterpret_cast<uintptr_t>(value); }

    // A small ring, so that it is full again and again.
    struct SingleProducerRingTests : ::testing::Test
    {
        SingleProducerRing* ring = SingleProducerRing::Create(4, kMemThread);
        ~SingleProducerRingTests() override { SingleProducerRing::Destroy(ring, kMemThread); }
    };
}

// Values come out in the order they went in, a full ring refuses the next push until one is
// taken, and positions keep working over many laps of the cells.
TEST_F(SingleProducerRingTests, KeepsOrderRefusesWhenFullAndWrapsAround)
{
    EXPECT_TRUE(ring->IsEmpty());
    EXPECT_EQ(nullptr, ring->Pop());
    uintptr_t pushed = 1;
    uintptr_t popped = 1;
    for (int lap = 0; lap < 50; ++lap)
    {
        while (ring->Push(RingValue(pushed)))
            ++pushed;
        EXPECT_EQ(4u, pushed - popped) << "lap " << lap;
        EXPECT_FALSE(ring->IsEmpty());
        // Take one or three, so the full point moves around the cells.
        const int take = lap % 2 == 0 ? 1 : 3;
        for (int i = 0; i < take; ++i)
            EXPECT_EQ(popped++, RingNumber(ring->Pop()));
    }
    while (void* value = ring->Pop())
        EXPECT_EQ(popped++, RingNumber(value));
    EXPECT_EQ(pushed, popped);
    EXPECT_TRUE(ring->IsEmpty());
}

// A conditional pop takes the oldest values while they are accepted, up to its limit, and never
// looks past a refused one; the producer's backlog is exact after a refresh and never below the
// truth.
TEST_F(SingleProducerRingTests, PopIfTakesOnlyAcceptedOldestValues)
{
    const auto odd = [](void* value) { return RingNumber(value) % 2 == 1; };
    void* values[4] = {};
    EXPECT_EQ(0u, ring->PopIf(odd, values, 4)) << "empty";
    for (uintptr_t value : {1, 3})
        ASSERT_TRUE(ring->Push(RingValue(value)));
    EXPECT_EQ(2u, ring->PopIf(odd, values, 4)) << "stops at the tail";
    EXPECT_EQ(1u, RingNumber(values[0]));
    EXPECT_EQ(3u, RingNumber(values[1]));

    for (uintptr_t value : {5, 7, 9, 4})
        ASSERT_TRUE(ring->Push(RingValue(value)));
    EXPECT_EQ(4u, ring->BacklogSeen()) << "the producer looked at the head when the ring seemed full";
    EXPECT_EQ(2u, ring->PopIf(odd, values, 2)) << "no more than asked for";
    EXPECT_EQ(5u, RingNumber(values[0]));
    EXPECT_EQ(7u, RingNumber(values[1]));
    EXPECT_EQ(1u, ring->PopIf(odd, values, 4)) << "stops before the refused 4";
    EXPECT_EQ(9u, RingNumber(values[0]));
    EXPECT_EQ(0u, ring->PopIf(odd, values, 4)) << "4 is refused";
    EXPECT_EQ(4u, ring->BacklogSeen()) << "the producer has not looked at the head since";
    EXPECT_EQ(1u, ring->RefreshBacklog());
    EXPECT_EQ(4u, RingNumber(ring->Pop()));
    EXPECT_EQ(0u, ring->RefreshBacklog());
    EXPECT_TRUE(ring->IsEmpty());
}

// One producer and three consumers at once: every value is taken exactly once, and each
// consumer sees the values in the order pushed.
TEST_F(SingleProducerRingTests, ConsumersTakeEveryValueOnceInOrder)
{
    constexpr uintptr_t kValues = 30000;
    constexpr int kConsumers = 3;
    std::vector<std::atomic<int>> taken(kValues + 1);
    std::atomic<uintptr_t> total{0};
    std::atomic<bool> outOfOrder{false};
    std::atomic<bool> stop{false};
    // 64 cells (still 468 laps): with 4, every fourth value waited for a consumer to be
    // scheduled, and on a machine loaded 60 on 8 cores 30,000 values did not pass in a minute.
    SingleProducerRing* wide = SingleProducerRing::Create(64, kMemThread);
    std::vector<std::thread> consumers;
    for (int c = 0; c < kConsumers; ++c)
    {
        consumers.emplace_back([&] {
            uintptr_t last = 0;
            while (!stop.load())
            {
                void* value = wide->Pop();
                if (value == nullptr)
                {
                    // Spinning threads would starve the producer on a loaded machine.
                    std::this_thread::yield();
                    continue;
                }
                const uintptr_t number = RingNumber(value);
                if (number <= last)
                    outOfOrder.store(true);
                last = number;
                taken[number].fetch_add(1);
                total.fetch_add(1);
            }
        });
    }
    // The watchdog: a lost value would keep the count short for ever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (uintptr_t value = 1; value <= kValues;)
    {
        if (wide->Push(RingValue(value)))
            ++value;
        else if (std::chrono::steady_clock::now() > deadline)
            break;
        else
            std::this_thread::yield();
    }
    while (total.load() < kValues && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    stop.store(true);
    for (std::thread& consumer : consumers)
        consumer.join();
    EXPECT_EQ(kValues, total.load());
    EXPECT_FALSE(outOfOrder.load());
    int once = 0;
    for (uintptr_t value = 1; value <= kValues; ++value)
        once += taken[value].load() == 1 ? 1 : 0;
    EXPECT_EQ(static_cast<int>(kValues), once);
    EXPECT_TRUE(wide->IsEmpty());
    SingleProducerRing::Destroy(wide, kMemThread);
}
