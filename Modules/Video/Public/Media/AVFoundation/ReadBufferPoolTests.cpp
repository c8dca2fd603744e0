#include "Modules/Video/Public/Media/AVFoundation/ReadBufferPool.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Ticks of the test's own: the timer is not started meanwhile.
struct ReadBufferPoolTests : ::testing::Test
{
    void SetUp() override { SetReadBufferTrimTimerEnabled(false); }
    void TearDown() override
    {
        ReleaseReadBufferPool();
        SetReadBufferTrimTimerEnabled(true);
    }
};
} // namespace

TEST_F(ReadBufferPoolTests, SizesFallIntoPowerOfTwoClasses)
{
    struct Row
    {
        uint64_t size;
        int sizeClass;
    };
    const Row rows[] = {{0, 0}, {1, 0}, {131072, 0}, {131073, 1}, {262144, 1}, {4194304, 5}, {16777216, 7}, {20000000, 7}};
    for (const Row& row : rows)
        EXPECT_EQ(row.sizeClass, ReadBufferClass(row.size)) << row.size;
}

TEST_F(ReadBufferPoolTests, TheLastReturnedBufferOfAClassIsTakenFirst)
{
    void* first = AcquireReadBuffer(131073);
    void* second = AcquireReadBuffer(200000);
    ASSERT_NE(first, second);
    // The whole class is there to write.
    static_cast<char*>(first)[262143] = 1;
    ReleaseReadBuffer(first, 131073);
    ReleaseReadBuffer(second, 200000);
    EXPECT_EQ(2, PooledReadBufferCount());
    EXPECT_EQ(2u, PooledReadBuffersOfClass(1));
    EXPECT_EQ(0u, PooledReadBuffersOfClass(0));
    EXPECT_EQ(second, AcquireReadBuffer(262144));
    EXPECT_EQ(first, AcquireReadBuffer(262144));
    EXPECT_EQ(0, PooledReadBufferCount());
    ReleaseReadBuffer(first, 262144);
    ReleaseReadBuffer(second, 262144);
}

TEST_F(ReadBufferPoolTests, IdleBuffersGoSoonerTheMoreAClassHolds)
{
    struct Row
    {
        int buffers;
        int ticks;
        size_t left;
    };
    // A lone buffer lives ten ticks; of nine the oldest goes at the third; of two the older at
    // the tenth, leaving one that goes at the eleventh.
    const Row rows[] = {{1, 10, 1}, {1, 11, 0}, {9, 2, 9}, {9, 3, 8}, {2, 9, 2}, {2, 10, 1}, {2, 11, 0}};
    for (const Row& row : rows)
    {
        std::vector<void*> buffers;
        for (int i = 0; i < row.buffers; ++i)
            buffers.push_back(AcquireReadBuffer(1));
        for (void* buffer : buffers)
            ReleaseReadBuffer(buffer, 1);
        for (int tick = 0; tick < row.ticks; ++tick)
            TrimReadBufferPool();
        EXPECT_EQ(row.left, PooledReadBuffersOfClass(0)) << row.buffers << " buffers, " << row.ticks << " ticks";
        EXPECT_EQ(int32_t(row.left), PooledReadBufferCount());
        ReleaseReadBufferPool();
    }
}

TEST_F(ReadBufferPoolTests, TheTimerRunsWhileThePoolHoldsBuffers)
{
    SetReadBufferTrimTimerEnabled(true);
    EXPECT_FALSE(ReadBufferTrimTimerRunning());
    void* buffer = AcquireReadBuffer(1);
    ReleaseReadBuffer(buffer, 1);
    EXPECT_TRUE(ReadBufferTrimTimerRunning());
    EXPECT_EQ(buffer, AcquireReadBuffer(1));
    // The next tick finds the pool empty and stops the timer.
    TrimReadBufferPool();
    EXPECT_FALSE(ReadBufferTrimTimerRunning());
    ReleaseReadBuffer(buffer, 1);
}
