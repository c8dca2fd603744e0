// Type initialisers and monitors used from several threads at once. Every case runs under a
// watchdog: a lost wake-up or a deadlock fails the run instead of hanging it.
#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Domain.h"
#include "Platform/Tarnix/Invocation.h"
#include "Platform/Tarnix/Method.h"
#include "Platform/Tarnix/Monitor.h"
#include "Platform/Tarnix/RuntimeTestTypes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using namespace Tarnix;

int32_t CallGetOnThisThread(Class* klass)
{
    return UnboxAs<int32_t>(Invoke(klass->FindOwnMethod("Get", 0), nullptr, nullptr, nullptr));
}

struct CycleOutcome
{
    int32_t a = 0;
    int32_t b = 0;
    int32_t aSawB = -1;
    int32_t bSawA = -1;
    bool logged = false;
};

CycleOutcome RunInitialiserCycle()
{
    TarnixTest::LogCapture log;
    int32_t a = 0, b = 0;
    std::thread first([&] {
        AttachCurrentThread(GetDomain());
        a = CallGetOnThisThread(Game::CycleA::StaticClass());
    });
    std::thread second([&] {
        AttachCurrentThread(GetDomain());
        b = CallGetOnThisThread(Game::CycleB::StaticClass());
    });
    first.join();
    second.join();
    return {a, b, Game::CycleA::s_SawOther, Game::CycleB::s_SawOther, log.Contains("wait for each other")};
}

TEST(TypeInitializerTests, InitialisersThatUseEachOtherFromTwoThreadsBothFinish)
{
    TarnixTest::Watchdog watchdog("type initialiser cycle");
    // Initialisers run once per process: later passes check the first pass's outcome.
    static const CycleOutcome outcome = RunInitialiserCycle();
    EXPECT_EQ(outcome.a, 1);
    EXPECT_EQ(outcome.b, 2);
    // The thread that closed the wait cycle went on and saw the other class still initialising;
    // the other thread waited for it and saw the finished class.
    EXPECT_TRUE((outcome.aSawB == 2 && outcome.bSawA == 0) || (outcome.aSawB == 0 && outcome.bSawA == 1))
        << outcome.aSawB << " " << outcome.bSawA;
    EXPECT_TRUE(outcome.logged);
}

struct RaceOutcome
{
    int32_t runs = 0;
    int32_t wrongValues = 0;
};

RaceOutcome RaceToFirstUse()
{
    constexpr int kThreads = 4;
    std::atomic<bool> go{false};
    std::atomic<int32_t> wrong{0};
    std::thread threads[kThreads];
    for (std::thread& thread : threads)
        thread = std::thread([&] {
            AttachCurrentThread(GetDomain());
            while (!go.load())
                std::this_thread::yield();
            if (CallGetOnThisThread(Game::SlowStart::StaticClass()) != 42)
                ++wrong;
        });
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    return {Game::SlowStart::s_Runs.load(), wrong.load()};
}

TEST(TypeInitializerTests, ThreadsRacingToFirstUseWaitForOneRun)
{
    TarnixTest::Watchdog watchdog("type initialiser race");
    static const RaceOutcome outcome = RaceToFirstUse(); // once per process, as above
    EXPECT_EQ(outcome.runs, 1);
    EXPECT_EQ(outcome.wrongValues, 0) << "every thread saw the finished initialiser";
}

TEST(MonitorTests, ContendedLockCountsEveryIncrementAndPulseAllWakesEveryWaiter)
{
    TarnixTest::Watchdog watchdog("contended monitor");
    constexpr int kThreads = 4;
    constexpr int kIncrements = 2000;
    auto* counter = static_cast<Game::Player*>(Game::Player::StaticClass()->NewObject());
    std::thread adders[kThreads];
    for (std::thread& adder : adders)
        adder = std::thread([&] {
            AttachCurrentThread(GetDomain());
            for (int i = 0; i < kIncrements; ++i)
            {
                Monitor::Scope lock(counter);
                ++counter->m_Hits;
            }
        });
    for (std::thread& adder : adders)
        adder.join();
    EXPECT_EQ(counter->m_Hits, kThreads * kIncrements);

    int waiting = 0;
    bool released = false;
    int woken = 0;
    std::thread waiters[kThreads];
    for (std::thread& waiter : waiters)
        waiter = std::thread([&] {
            AttachCurrentThread(GetDomain());
            Monitor::Scope lock(counter);
            ++waiting;
            while (!released)
                Monitor::Wait(counter, 10000);
            ++woken;
        });
    for (bool all = false; !all; std::this_thread::yield())
    {
        Monitor::Scope lock(counter);
        all = waiting == kThreads; // each is inside Wait once it let the lock go
        if (all)
        {
            released = true;
            Monitor::PulseAll(counter);
        }
    }
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(woken, kThreads);
}
} // namespace
