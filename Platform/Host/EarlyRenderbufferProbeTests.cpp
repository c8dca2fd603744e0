#include "Platform/Host/EarlyRenderbufferProbe.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
    std::atomic<int> s_Queries{ 0 };
    std::atomic<bool> s_QueryDone{ false };
    std::thread::id s_QueryThread;

    // Long enough that a fork not held back by the probe comes before its end.
    int SlowQuery()
    {
        s_QueryThread = std::this_thread::get_id();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ++s_Queries;
        s_QueryDone = true;
        return 4096;
    }

    void ResetQuery()
    {
        s_Queries = 0;
        s_QueryDone = false;
        s_QueryThread = std::thread::id();
    }
}

// The child of a fork made mid-way through the probe would inherit the locks its thread holds:
// the fork waits for the thread's end.
TEST(EarlyRenderbufferProbeTests, AForkWaitsForTheRunningProbe)
{
    ResetQuery();
    EarlyRenderbufferProbe probe(&SlowQuery);
    probe.Start();
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    ASSERT_GT(child, 0);
    EXPECT_TRUE(s_QueryDone) << "the fork came before the probe's end";
    int status = 0;
    EXPECT_EQ(child, waitpid(child, &status, 0));
    EXPECT_EQ(4096, probe.Largest());
    EXPECT_NE(std::this_thread::get_id(), s_QueryThread);
}

// Asked once, on the probe's thread when started, else on the caller's; a dropped answer is
// asked again.
TEST(EarlyRenderbufferProbeTests, TheAnswerIsAskedOnceUntilDropped)
{
    ResetQuery();
    {
        EarlyRenderbufferProbe probe(&SlowQuery);
        EXPECT_EQ(4096, probe.Largest());
        EXPECT_EQ(std::this_thread::get_id(), s_QueryThread);
        EXPECT_EQ(4096, probe.Largest());
        EXPECT_EQ(1, s_Queries);
        probe.Drop();
        EXPECT_EQ(4096, probe.Largest());
        EXPECT_EQ(2, s_Queries);
    }
    ResetQuery();
    {
        EarlyRenderbufferProbe probe(&SlowQuery);
        probe.Start();
        probe.Drop();
        EXPECT_EQ(1, s_Queries) << "a drop waits for the thread";
        EXPECT_EQ(4096, probe.Largest());
        EXPECT_EQ(2, s_Queries);
    }
    ResetQuery();
    {
        EarlyRenderbufferProbe probe(&SlowQuery);
        probe.Start();
    }
    EXPECT_EQ(1, s_Queries) << "the probe's end waits for the thread";
}
