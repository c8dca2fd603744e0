#include "Runtime/Allocator/QueueAllocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <random>

TEST(QueueAllocatorTests, FullRingWaitsForTheOldestThenWraps)
{
    QueueAllocator queue;
    queue.Create(64, kMemDefault);
    EXPECT_TRUE(queue.IsEmpty());

    // 20 bytes take 28 with the header: two fit, the third does not.
    char* first = static_cast<char*>(queue.Allocate(20));
    char* second = static_cast<char*>(queue.Allocate(20));
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(28, second - first);
    EXPECT_EQ(nullptr, queue.Allocate(20));

    // Once the oldest is freed, the third wraps to offset 0 in front of the second.
    queue.Free(first);
    char* third = static_cast<char*>(queue.Allocate(20));
    EXPECT_EQ(first, third);

    // Freeing the newer entry does not make room while the older one is live.
    queue.Free(third);
    EXPECT_EQ(nullptr, queue.Allocate(20));
    EXPECT_FALSE(queue.IsEmpty());
    queue.Free(second);
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(first, queue.Allocate(20));

    EXPECT_EQ(nullptr, queue.Allocate(61)); // 72 with the header: larger than the ring
    EXPECT_EQ(nullptr, queue.Allocate(0xFFFFFFFFu));
    queue.Destroy();
}

TEST(QueueAllocatorTests, WrappedRingUsesOnlyTheGapBeforeTheOldest)
{
    QueueAllocator queue;
    queue.Create(100, kMemDefault);
    void* a = queue.Allocate(24); // 32 at 0
    void* b = queue.Allocate(24); // 32 at 32
    void* c = queue.Allocate(24); // 32 at 64
    ASSERT_NE(nullptr, c);
    queue.Free(a);
    queue.Free(b);
    void* d = queue.Allocate(8);  // 16: 96 + 16 > 100, wraps to 0
    ASSERT_EQ(a, d);
    void* e = queue.Allocate(40); // 48: gap 16..64 holds it
    EXPECT_EQ(static_cast<char*>(a) + 16, e);
    EXPECT_EQ(nullptr, queue.Allocate(1)); // 12 > the gap 64..64
}

// Random first-in-first-out traffic against a model: entries never overlap and keep their bytes.
TEST(QueueAllocatorTests, RandomFifoTrafficKeepsEntriesIntact)
{
    QueueAllocator queue;
    queue.Create(1000, kMemDefault);
    std::mt19937 random(7);
    struct Live { unsigned char* data; uint32_t size; unsigned char fill; };
    std::deque<Live> live;
    int wraps = 0;
    unsigned char* previous = nullptr;
    for (int step = 0; step < 20000; ++step)
    {
        if (live.empty() || random() % 3 != 0)
        {
            const uint32_t size = random() % 120 + 1;
            unsigned char* data = static_cast<unsigned char*>(queue.Allocate(size));
            if (data != nullptr)
            {
                if (previous != nullptr && data < previous)
                    ++wraps;
                previous = data;
                const unsigned char fill = static_cast<unsigned char>(step);
                memset(data, fill, size);
                live.push_back(Live{ data, size, fill });
                continue;
            }
        }
        const Live oldest = live.front();
        live.pop_front();
        for (uint32_t i = 0; i < oldest.size; ++i)
            ASSERT_EQ(oldest.fill, oldest.data[i]) << "step " << step;
        queue.Free(oldest.data);
    }
    EXPECT_GT(wraps, 10);
}
