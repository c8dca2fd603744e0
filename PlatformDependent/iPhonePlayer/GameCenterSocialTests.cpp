#include "PlatformDependent/iPhonePlayer/GameCenterSocial.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
std::vector<intptr_t> s_Delivered;

void Record(ScriptingObjectPtr, intptr_t data)
{
    s_Delivered.push_back(data);
}

// Queues the next completion from inside its own delivery.
void RecordAndQueueAnother(ScriptingObjectPtr, intptr_t data)
{
    s_Delivered.push_back(data);
    GameCenterSocial::QueueCompletion(&Record, nullptr, data + 1);
}

void Drain()
{
    while (GameCenterSocial::GetQueuedCompletionCount() > 0)
        GameCenterSocial::ProcessCallbackQueue();
    s_Delivered.clear();
}
} // namespace

TEST(GameCenterSocialTests, WithoutTheFrameworkTheBackEndReportsItMissing)
{
    EXPECT_FALSE(GameCenterSocial::Instance().IsGameKitPresent());
    EXPECT_STREQ("/System/Library/Frameworks/GameKit.framework", GameCenterSocial::kFrameworkPath);
}

TEST(GameCenterSocialTests, EachPumpDeliversTheOldestCompletionOnly)
{
    Drain();
    GameCenterSocial::ProcessCallbackQueue();
    EXPECT_TRUE(s_Delivered.empty());

    GameCenterSocial::QueueCompletion(&Record, nullptr, 1);
    GameCenterSocial::QueueCompletion(&RecordAndQueueAnother, nullptr, 10);
    GameCenterSocial::ProcessCallbackQueue();
    EXPECT_EQ(std::vector<intptr_t>({ 1 }), s_Delivered);
    // A delivery that queues another does not wait for the queue's lock; the new one comes next.
    GameCenterSocial::ProcessCallbackQueue();
    EXPECT_EQ(std::vector<intptr_t>({ 1, 10 }), s_Delivered);
    EXPECT_EQ(1u, GameCenterSocial::GetQueuedCompletionCount());
    GameCenterSocial::ProcessCallbackQueue();
    EXPECT_EQ(std::vector<intptr_t>({ 1, 10, 11 }), s_Delivered);
    EXPECT_EQ(0u, GameCenterSocial::GetQueuedCompletionCount());
}

// Framework threads queue while the main thread pumps; every completion arrives once, each
// thread's in its order. A watchdog ends the wait.
TEST(GameCenterSocialTests, CompletionsQueuedFromOtherThreadsArriveOnceInTheirOrder)
{
    Drain();
    constexpr int kThreads = 3;
    constexpr int kPerThread = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([t] {
            for (int i = 0; i < kPerThread; ++i)
                GameCenterSocial::QueueCompletion(&Record, nullptr, t * kPerThread + i);
        });
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (s_Delivered.size() < size_t(kThreads * kPerThread) && std::chrono::steady_clock::now() < deadline)
        GameCenterSocial::ProcessCallbackQueue();
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_EQ(size_t(kThreads * kPerThread), s_Delivered.size());
    std::vector<intptr_t> last(kThreads, -1);
    for (intptr_t value : s_Delivered)
    {
        const int thread = int(value / kPerThread);
        EXPECT_GT(value, last[thread]);
        last[thread] = value;
    }
    s_Delivered.clear();
}

// The data a request fills in, made off the main thread, reaches scripts on the main thread only,
// before the answer queued after it: each pump call runs the immediate entries at the front and
// then one answer.
TEST(GameCenterSocialTests, ImmediateDeliveriesOffTheMainThreadWaitForThePumpInOrder)
{
    Drain();
    GameCenterSocial::DeliverOrQueueImmediate(&Record, nullptr, 7);
    EXPECT_EQ(std::vector<intptr_t>({ 7 }), s_Delivered) << "on the main thread: at once";
    EXPECT_EQ(0u, GameCenterSocial::GetQueuedCompletionCount());
    s_Delivered.clear();

    std::thread framework([] {
        GameCenterSocial::DeliverOrQueueImmediate(&Record, nullptr, 1);
        GameCenterSocial::DeliverOrQueueImmediate(&Record, nullptr, 2);
        GameCenterSocial::QueueCompletion(&Record, nullptr, 3);
        GameCenterSocial::DeliverOrQueueImmediate(&Record, nullptr, 4);
        GameCenterSocial::QueueCompletion(&Record, nullptr, 5);
        GameCenterSocial::QueueCompletion(&Record, nullptr, 6);
    });
    framework.join();
    EXPECT_TRUE(s_Delivered.empty()) << "nothing ran on the framework's thread";
    GameCenterSocial::ProcessCallbackQueue();
    EXPECT_EQ(std::vector<intptr_t>({ 1, 2, 3 }), s_Delivered);
    GameCenterSocial::ProcessCallbackQueue();
    EXPECT_EQ(std::vector<intptr_t>({ 1, 2, 3, 4, 5 }), s_Delivered);
    GameCenterSocial::ProcessCallbackQueue();
    EXPECT_EQ(std::vector<intptr_t>({ 1, 2, 3, 4, 5, 6 }), s_Delivered);
    EXPECT_EQ(0u, GameCenterSocial::GetQueuedCompletionCount());
    s_Delivered.clear();
}
