/*
 * Checks which thread counts as main, from static construction through a later change by the
 * setter, and that thread-specific values stay separate. Each test joins its helper thread before
 * reading the plain locals that thread wrote.
 */
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Threads/ThreadSpecificValue.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    // Evaluated by a static constructor, before main.
    const bool s_StaticInitSawMainThread = IsMainThread();
}

TEST(CurrentThreadTests, MainThreadIsRecordedBeforeMain)
{
    EXPECT_TRUE(s_StaticInitSawMainThread);
    EXPECT_TRUE(IsMainThread());
    EXPECT_TRUE(CurrentThread::IsCurrent(GetMainThreadID()));

    // Both start true, so the checks below fail unless the helper really writes false.
    bool otherIsMain = true;
    bool otherIsCurrent = true;
    CurrentThread::ThreadID mainID = CurrentThread::GetID();
    std::thread([&] {
        otherIsMain = IsMainThread();
        otherIsCurrent = CurrentThread::IsCurrent(mainID);
    }).join();
    EXPECT_FALSE(otherIsMain);
    EXPECT_FALSE(otherIsCurrent);
}

TEST(CurrentThreadTests, SetterMovesTheMainThread)
{
    CurrentThread::ThreadID original = CurrentThread::GetID();
    bool otherIsMainAfterSet = false;
    std::thread([&] {
        SetCurrentThreadAsMainThread();
        otherIsMainAfterSet = IsMainThread();
    }).join();
    EXPECT_TRUE(otherIsMainAfterSet);
    EXPECT_FALSE(IsMainThread());
    // The recorded main thread is process-wide state, so it is put back for whatever runs later in
    // this process.
    SetCurrentThreadAsMainThread();
    EXPECT_TRUE(IsMainThread());
    EXPECT_TRUE(CurrentThread::IsCurrent(original));
}

TEST(CurrentThreadTests, ThreadSpecificValuesArePerThread)
{
    ThreadSpecificValue<int> depth;
    ThreadSpecificValue<const char*> name;
    EXPECT_EQ(static_cast<int>(depth), 0);
    EXPECT_EQ(static_cast<const char*>(name), nullptr);
    depth = 3;
    name = "main";
    // -1 differs from the expected 0, so a helper that stored nothing would show.
    int otherBefore = -1;
    int otherAfter = -1;
    std::thread([&] {
        otherBefore = depth;
        depth = 7;
        otherAfter = depth;
    }).join();
    EXPECT_EQ(otherBefore, 0);
    EXPECT_EQ(otherAfter, 7);
    EXPECT_EQ(static_cast<int>(depth), 3);
    EXPECT_STREQ(static_cast<const char*>(name), "main");
}
