/*
 * Drives frames by hand: the tests register callbacks, call TriggerAll once per simulated frame
 * and compare what has run so far. The queues are process-wide and hold plain pointers, so a test
 * must run everything it registered before its local callbacks go out of scope. Results gather in
 * file-level state, which each test resets first. The later tests cover registration from several
 * threads at once, and DelayedDeletor, whose frees show in a count of live objects.
 */
#include "Runtime/Core/Callbacks/EndOfFrameCallback.h"

#include "Runtime/Core/Callbacks/DelayedDeletor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{
    std::vector<std::string> s_Ran;

    struct Recorder : EndOfFrameCallback
    {
        std::string name;
        Recorder* chained = nullptr; // registered for this frame while running
        bool chainedNextFrame = false;
        explicit Recorder(std::string n) : name(std::move(n)) {}
        void Invoke() override
        {
            s_Ran.push_back(name);
            if (chained != nullptr)
                Register(chained, chainedNextFrame);
        }
    };
}

TEST(EndOfFrameCallbackTests, RunsThisFrameNowAndNextFrameOneFrameLater)
{
    s_Ran.clear();
    Recorder now("now"), later("later"), chainedNow("chained now"), chainedLater("chained later");
    now.chained = &chainedNow;
    later.chained = &chainedLater;
    later.chainedNextFrame = true;
    // Registered before "now" yet run after it: the frame flag decides, not the order of
    // registration.
    EndOfFrameCallback::Register(&later, true);
    EndOfFrameCallback::Register(&now, false);

    EndOfFrameCallback::TriggerAll();
    EXPECT_EQ(s_Ran, (std::vector<std::string> { "now", "chained now" }));
    // "later" runs in this frame and chains for the next one, so "chained later" needs a third
    // trigger.
    EndOfFrameCallback::TriggerAll();
    EXPECT_EQ(s_Ran, (std::vector<std::string> { "now", "chained now", "later" }));
    EndOfFrameCallback::TriggerAll();
    EXPECT_EQ(s_Ran.back(), "chained later");
    // Both queues are empty by now; a fourth frame must leave the count at 4.
    EndOfFrameCallback::TriggerAll();
    EXPECT_EQ(s_Ran.size(), 4u);
}

TEST(EndOfFrameCallbackTests, DestroyQueuesRunsBothQueues)
{
    s_Ran.clear();
    Recorder a("a"), b("b");
    EndOfFrameCallback::Register(&a, false);
    EndOfFrameCallback::Register(&b, true);
    EndOfFrameCallback::DestroyQueues();
    // Only the number of runs is checked, so the order between the two queues stays open.
    EXPECT_EQ(s_Ran.size(), 2u);
}

namespace
{
    std::atomic<int> s_CountedRuns{0};

    struct Counted : EndOfFrameCallback
    {
        // Kept beside the total, since a correct total could hide one object that ran twice and
        // another that never ran.
        std::atomic<int> runs{0};
        void Invoke() override
        {
            runs.fetch_add(1, std::memory_order_relaxed);
            s_CountedRuns.fetch_add(1, std::memory_order_relaxed);
        }
    };

    struct Tracked
    {
        static int s_Live;
        Tracked() { ++s_Live; }
        ~Tracked() { --s_Live; }
    };
    int Tracked::s_Live = 0;
}

TEST(EndOfFrameCallbackTests, ProducersOnSeveralThreadsEachRunOnce)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    // Sized once and never grown, because the queues keep pointers to the elements.
    std::vector<Counted> callbacks(kThreads * kPerThread);
    s_CountedRuns = 0;
    std::atomic<int> finished{0};
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t)
    {
        producers.emplace_back([&, t] {
            // Each thread has its own range: thread 2 with i = 5 registers element 2 * 2000 + 5 =
            // 4005. Odd i goes to the next frame's queue, even i to this frame's.
            for (int i = 0; i < kPerThread; ++i)
                EndOfFrameCallback::Register(&callbacks[t * kPerThread + i], (i & 1) != 0);
            finished.fetch_add(1);
        });
    }
    // The main thread keeps triggering while the producers push into both queues.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The deadline ends only this triggering; the joins below still wait for every producer.
    while (finished.load() < kThreads && std::chrono::steady_clock::now() < deadline)
        EndOfFrameCallback::TriggerAll();
    for (std::thread& producer : producers)
        producer.join();
    // A registration racing the parity flip may land one frame late, never lost.
    for (int frame = 0; frame < 3; ++frame)
        EndOfFrameCallback::TriggerAll();

    EXPECT_EQ(kThreads * kPerThread, s_CountedRuns.load());
    for (const Counted& callback : callbacks)
        ASSERT_EQ(1, callback.runs.load());
}

TEST(EndOfFrameCallbackTests, DelayedDeletorFreesAtTheEndOfTheNextFrame)
{
    Tracked::s_Live = 0;
    DelayedDeletor<Tracked>::Schedule(TRELM_NEW(Tracked, kMemDefault)(), kMemDefault);
    EXPECT_EQ(1, Tracked::s_Live);
    EndOfFrameCallback::TriggerAll();
    // The first trigger only made the object's queue current, so it is still alive; the second one
    // frees it.
    EXPECT_EQ(1, Tracked::s_Live);
    EndOfFrameCallback::TriggerAll();
    EXPECT_EQ(0, Tracked::s_Live);

    // Static clean-up frees what still waits.
    DelayedDeletor<Tracked>::Schedule(TRELM_NEW(Tracked, kMemDefault)(), kMemDefault);
    EndOfFrameCallback::DestroyQueues();
    EXPECT_EQ(0, Tracked::s_Live);
}
