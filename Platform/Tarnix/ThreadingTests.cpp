// Threads: attachment, engine threads allocating while another collects, monitors, type
// initialisers and the main-thread finaliser pump.
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Domain.h"
#include "Platform/Tarnix/Finalizers.h"
#include "Platform/Tarnix/GCHandle.h"
#include "Platform/Tarnix/Invocation.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/Method.h"
#include "Platform/Tarnix/Monitor.h"
#include "Platform/Tarnix/RuntimeTestTypes.h"
#include "Runtime/Threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>

namespace
{
using namespace Tarnix;

// A plain function rather than a lambda at each use: the fixture passes its address as a thread
// hook, and the suppression race further down calls it directly, because a std::thread does not
// run those hooks.
void AttachEngineThread()
{
    AttachCurrentThread(GetDomain());
}

void DetachEngineThread()
{
    DetachCurrentThread();
}

// Engine threads attach from their start routine through the process-wide hooks.
class ThreadingTests : public ::testing::Test
{
protected:
    // The hooks must be in place before a test body calls Run on a ::Thread. TearDown clears them
    // again, so threads started by later suites are not attached by this fixture.
    void SetUp() override { ::Thread::SetLifecycleHooks(&AttachEngineThread, &DetachEngineThread); }
    void TearDown() override { ::Thread::SetLifecycleHooks(nullptr, nullptr); }
};

// The second half uses a std::thread, which the engine hooks do not reach, so that every step from
// unattached to attached and back is made by hand and can be observed.
TEST_F(ThreadingTests, OneDomainAndAttachedThreads)
{
    ASSERT_NE(GetDomain(), nullptr);
    EXPECT_STREQ(GetDomain()->GetFriendlyName(), "TARNIX Root Domain");
    EXPECT_STREQ(GetDomain()->GetRuntimeVersion(), "v4.0.30319");
    EXPECT_TRUE(IsMainThread());
    EXPECT_TRUE(IsCurrentThreadAttached());
    ASSERT_NE(GetCurrentThreadObject(), nullptr);
    EXPECT_EQ(GetCurrentThreadObject()->GetClass()->GetFullName(), std::string("System.Threading.Thread"));

    // Apart from `after`, each flag starts at the opposite of the expected answer, so a step that
    // was skipped fails the test.
    bool before = true, after = true, same = false, detached = true, registered = true;
    std::thread foreign([&] {
        before = IsCurrentThreadAttached();
        ThreadObject* thread = AttachCurrentThread(GetDomain());
        // Attaching is not counted: after these two attachments the single detach below must leave
        // the thread fully detached.
        same = thread && thread == AttachCurrentThread(GetDomain()) && thread != nullptr;
        after = IsCurrentThreadAttached();
        DetachCurrentThread();
        detached = IsCurrentThreadAttached();
        registered = Collector::IsCurrentThreadRegistered();
    });
    foreign.join();
    EXPECT_FALSE(before);
    EXPECT_TRUE(after);
    EXPECT_TRUE(same) << "attaching twice answers the same thread object";
    EXPECT_FALSE(detached);
    EXPECT_FALSE(registered) << "detaching unregisters what attaching registered";
}

// Gives the calling thread garbage of its own: a list that has to grow to 200 entries, and the
// strings in it, all unreachable once the function returns.
__attribute__((noinline)) void AllocateAFew()
{
    List<String*>* names = List<String*>::New();
    for (int i = 0; i < 200; ++i)
        names->Add(String::New("short-lived"));
}

TEST(ThreadAttachmentTests, ThreadsThatEndAttachedAreDetached)
{
    // Threads the engine did not start (audio, web callbacks) attach and never detach.
    TarnixTest::Watchdog watchdog("threads ending attached");
    // Taken before the first thread starts, so a handle left behind by any of the three shows as a
    // higher count at the end.
    uint32_t handles = GCHandle::GetCount();
    for (int i = 0; i < 3; ++i)
    {
        std::thread callback([] {
            // ASSERT_NE returns from the enclosing function on failure, here only the lambda. The
            // thread then ends early while the test itself goes on.
            ASSERT_NE(AttachCurrentThread(GetDomain()), nullptr);
            AllocateAFew();
        });
        callback.join();
    }
    TarnixTest::CollectFully(); // stopping the world must not signal the ended threads
    EXPECT_EQ(GCHandle::GetCount(), handles) << "their thread objects' handles went with them";
}

// Serves as both the number of threads started and the count ForceCollections waits for. If the
// two differed, the collector would stop early or run to its bound.
constexpr int kAllocators = 4;

// Shared by the allocators and the collecting thread, hence atomic throughout. It lives on the
// test's stack, so the test must wait for all the threads before it returns.
struct StressState
{
    std::atomic<int> allocatorsDone{0};
    std::atomic<int> collections{0};
    std::atomic<int> corrupt{0};
    std::atomic<bool> attached{true};
};

// Start routine of an allocator. The two kinds of thread wait on each other: allocators go on
// until 20 collections have happened, and the collector goes on until the allocators are done. The
// limit of 5000 on both sides keeps a stall from becoming a hang.
void* AllocateLists(void* data)
{
    auto* state = static_cast<StressState*>(data);
    if (!IsCurrentThreadAttached())
        state->attached = false;
    // Bounded: at least 150 rounds, more until 20 collections overlapped them.
    for (int round = 0; round < 5000 && (round < 150 || state->collections.load() < 20); ++round)
    {
        // Only this thread's stack leads to the list, so a collection forced by the other thread
        // has to find it there while the loop is running.
        List<String*>* names = List<String*>::New();
        // The texts of one round differ from those of the next: round 2 writes n200 to n239 and
        // round 3 starts at n300. Memory taken back too early and reused by a later round
        // therefore reads as a wrong text.
        for (int i = 0; i < 40; ++i)
            names->Add(String::New(("n" + std::to_string(round * 100 + i)).c_str()));
        // Read back only after all 40 were added, which leaves time for collections between the
        // writing and the check.
        for (int i = 0; i < 40; ++i)
            if (TarnixTest::ToUtf8((*names)[i]) != "n" + std::to_string(round * 100 + i))
                ++state->corrupt;
    }
    // Reached on both ways out of the loop, by enough collections or by the bound, so the
    // collecting thread does get its signal to stop.
    ++state->allocatorsDone;
    return nullptr;
}

// Start routine of the collecting thread. It counts a collection only after Collect returned, so
// an allocator that reads 20 knows that 20 were completed.
void* ForceCollections(void* data)
{
    auto* state = static_cast<StressState*>(data);
    for (int i = 0; i < 5000 && state->allocatorsDone.load() < kAllocators; ++i)
    {
        Collector::Collect();
        ++state->collections;
    }
    return nullptr;
}

TEST_F(ThreadingTests, EngineThreadsAllocateWhileAnotherForcesCollections)
{
    TarnixTest::Watchdog watchdog("allocation stress");
    StressState state;
    ::Thread allocators[kAllocators];
    ::Thread collector;
    collector.SetName("TarnixCollect");
    // Started first, so that the allocators meet collections from their first rounds. It cannot
    // finish early, since allocatorsDone is still 0.
    ASSERT_TRUE(collector.Run(&ForceCollections, &state));
    for (::Thread& allocator : allocators)
    {
        allocator.SetName("TarnixAllocate");
        ASSERT_TRUE(allocator.Run(&AllocateLists, &state));
    }
    // The allocators are waited for first because their ends are what lets the collector leave its
    // loop.
    for (::Thread& allocator : allocators)
        allocator.WaitForExit(false);
    collector.WaitForExit(false);
    EXPECT_TRUE(state.attached) << "the engine's start routine attached every thread";
    // The same 20 as in AllocateLists. It fails when the allocators ran out of their 5000 rounds
    // before enough collections overlapped them.
    EXPECT_GE(state.collections.load(), 20);
    EXPECT_EQ(state.corrupt.load(), 0);
}

// Takes the lock twice on one thread and counts the exits back down, with a second thread checking
// in between that the lock really excludes others.
TEST(MonitorTests, RecursiveOwnershipAndFaults)
{
    Object* gate = String::New("gate"); // an atomic object: its header word is not scanned
    EXPECT_FALSE(Monitor::IsEntered(gate));
    Monitor::Enter(gate);
    Monitor::Enter(gate);
    EXPECT_TRUE(Monitor::IsEntered(gate));
    bool otherGot = true;
    std::thread other([&] {
        AttachCurrentThread(GetDomain());
        // A wait of 0 asks for an immediate answer. A blocking Enter would hang here, because this
        // test holds the lock until after the join.
        otherGot = Monitor::TryEnter(gate, 0);
    });
    other.join();
    EXPECT_FALSE(otherGot);
    Monitor::Exit(gate);
    EXPECT_TRUE(Monitor::IsEntered(gate)) << "one level left";
    Monitor::Exit(gate);
    EXPECT_FALSE(Monitor::IsEntered(gate));

    // True only when the action raised a managed exception that answers to the expected class.
    // Returning normally gives false, and a C++ exception of another type passes through and fails
    // the test.
    auto raises = [](auto action, Class* expected) {
        try
        {
            action();
        }
        catch (const ManagedException& raised)
        {
            return raised.GetExceptionOf(expected) != nullptr;
        }
        return false;
    };
    // Both levels were given back above, so the gate has no owner and Exit and Pulse must refuse.
    EXPECT_TRUE(raises([&] { Monitor::Exit(gate); }, SynchronizationLockException::StaticClass()));
    EXPECT_TRUE(raises([&] { Monitor::Pulse(gate); }, SynchronizationLockException::StaticClass()));
    EXPECT_TRUE(raises([] { Monitor::Enter(nullptr); }, ArgumentNullException::StaticClass()));
}

// Ownership must not be judged by something a new thread can inherit, such as a reused stack
// address. The lock stays with the thread that ended, and a later thread can neither own it nor
// take it.
TEST(MonitorTests, ALaterThreadDoesNotOwnTheLockOfAThreadThatEnded)
{
    TarnixTest::Watchdog watchdog("abandoned lock");
    Object* gate = Game::Asset::StaticClass()->NewObject();
    std::thread owner([&] {
        AttachCurrentThread(GetDomain());
        Monitor::Enter(gate); // and ends holding it
    });
    owner.join();
    // Later threads often get the ended thread's stack and thread-local block again.
    for (int i = 0; i < 4; ++i)
    {
        bool entered = true, got = true;
        std::thread later([&] {
            AttachCurrentThread(GetDomain());
            entered = Monitor::IsEntered(gate);
            got = Monitor::TryEnter(gate, 0);
            // Gives the lock back if it was wrongly obtained, so the next round starts from the
            // same state and reports on its own.
            if (got)
                Monitor::Exit(gate);
        });
        later.join();
        EXPECT_FALSE(entered) << i;
        EXPECT_FALSE(got) << i;
    }
}

TEST(MonitorTests, WaitReleasesTheLockUntilPulsed)
{
    TarnixTest::Watchdog watchdog("monitor wait and pulse");
    Object* box = Game::Asset::StaticClass()->NewObject();
    // Steps of the waiter: 0 before the lock, 1 when it holds both levels and is about to wait, 2
    // when both came back, -1 when they did not.
    std::atomic<int> stage{0};
    bool pulsed = false;
    std::thread waiter([&] {
        AttachCurrentThread(GetDomain());
        Monitor::Enter(box);
        Monitor::Enter(box);
        // Set while the lock is held. The main thread can then enter only after Wait has let go,
        // so its pulse cannot come before the wait begins.
        stage = 1;
        // The limit turns a lost pulse into a false result instead of a thread that never ends.
        pulsed = Monitor::Wait(box, 10000);
        bool stillTwice = Monitor::IsEntered(box);
        Monitor::Exit(box);
        // After one Exit the lock must still be owned, which shows that Wait restored the count of
        // two and not just the ownership.
        stage = stillTwice && Monitor::IsEntered(box) ? 2 : -1;
        Monitor::Exit(box);
        DetachCurrentThread();
    });
    while (stage.load() != 1)
        std::this_thread::yield();
    Monitor::Enter(box); // possible only once Wait released both levels
    Monitor::Pulse(box);
    Monitor::Exit(box);
    // `pulsed` is a plain bool written by the waiter, so it may be read only after the join.
    waiter.join();
    EXPECT_TRUE(pulsed);
    EXPECT_EQ(stage.load(), 2) << "Wait took back both levels";

    Monitor::Enter(box);
    // Wait must take the lock back on a timeout too, which the next two lines rely on.
    EXPECT_FALSE(Monitor::Wait(box, 1)) << "no pulse: timed out";
    EXPECT_TRUE(Monitor::IsEntered(box));
    Monitor::Exit(box);
}

TEST(TypeInitializerTests, RunsOnceAndReentrantly)
{
    const Method* get = Game::Counter::StaticClass()->FindOwnMethod("Get", 0);
    Exception* exception = nullptr;
    // The initialiser runs once per process, so only the first pass (of --gtest_repeat) sees it
    // not run yet.
    static bool s_FirstPass = true;
    if (std::exchange(s_FirstPass, false))
    {
        EXPECT_EQ(Game::Counter::s_Runs, 0) << "not before first use";
    }
    // The first call triggers the initialiser and the second must find it done, so s_Runs stays at
    // 1 after both.
    EXPECT_EQ(UnboxAs<int32_t>(Invoke(get, nullptr, nullptr, &exception)), 42);
    EXPECT_EQ(UnboxAs<int32_t>(Invoke(get, nullptr, nullptr, &exception)), 42);
    EXPECT_EQ(Game::Counter::s_Runs, 1);
}

TEST(TypeInitializerTests, FailureIsRaisedOnEveryUse)
{
    const Method* get = Game::Broken::StaticClass()->FindOwnMethod("Get", 0);
    // The first attempt runs the initialiser and the second must not: it gets a new
    // TypeInitializationException around the exception kept from the first run. That is why s_Runs
    // is 1 after two failures.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        Exception* exception = nullptr;
        Invoke(get, nullptr, nullptr, &exception);
        ASSERT_NE(exception, nullptr);
        EXPECT_EQ(exception->GetClass(), TypeInitializationException::StaticClass());
        ASSERT_NE(exception->m_InnerException, nullptr);
        EXPECT_EQ(exception->m_InnerException->GetClass(), ArgumentException::StaticClass());
    }
    EXPECT_EQ(Game::Broken::s_Runs, 1);
}

// Not inlined, so the object pointers stay in a stack frame that is gone before the caller
// collects. Otherwise a stack scan could keep more of them alive.
__attribute__((noinline)) void MakeMortals(int count)
{
    for (int i = 0; i < count; ++i)
        Game::Mortal::StaticClass()->NewObject();
}

TEST(FinalizerTests, RunOnlyFromTheMainThreadPump)
{
    // Empties the queue before the counter is reset, so mortals left over from an earlier test are
    // not counted here.
    Finalizers::RunPending();
    Game::Mortal::s_Finalized = 0;
    MakeMortals(200);
    TarnixTest::CollectFully();
    // Tempts the collector to run finalisers off the main thread, first by many allocations and
    // then by an explicit collection.
    std::thread allocating([] {
        AttachCurrentThread(GetDomain());
        for (int i = 0; i < 20000; ++i)
            String::New("allocating after the collection");
        Collector::Collect();
        DetachCurrentThread();
    });
    allocating.join();
    EXPECT_EQ(Game::Mortal::s_Finalized.load(), 0) << "collections only queue finalisers";
    EXPECT_TRUE(Finalizers::HasPending());

    // -1 tells a pump that was never called from one that ran and reported 0.
    int32_t foreignRan = -1;
    {
        TarnixTest::LogCapture log;
        std::thread foreign([&] {
            AttachCurrentThread(GetDomain());
            foreignRan = Finalizers::RunPending();
            DetachCurrentThread();
        });
        foreign.join();
        EXPECT_TRUE(log.Contains("main thread only"));
    }
    EXPECT_EQ(foreignRan, 0);
    EXPECT_EQ(Game::Mortal::s_Finalized.load(), 0);

    // The same queue that the foreign thread was refused is now emptied, which shows that the
    // refusal lost nothing.
    EXPECT_GT(Finalizers::RunPending(), 0);
    int32_t finalized = Game::Mortal::s_Finalized.load();
    EXPECT_GT(finalized, 100) << "most of 200 dead objects (the stack scan may keep a few)";
    EXPECT_EQ(Game::Mortal::s_OffMainThread.load(), 0);

    // A second collection may find the few objects that a stack scan kept before, so the total may
    // rise, but never above the 200 made.
    TarnixTest::CollectFully();
    Finalizers::RunPending();
    EXPECT_LE(Game::Mortal::s_Finalized.load(), 200) << "each object is finalised once";
}

// Mortals whose finalisers were suppressed, every other one locked once (its lock record still
// goes through the pump).
__attribute__((noinline)) void MakeSuppressedMortals(int count)
{
    for (int i = 0; i < count; ++i)
    {
        Object* mortal = Game::Mortal::StaticClass()->NewObject();
        // The scope is the whole body of the if, so the lock is already released when Suppress is
        // called. With 200 mortals, the 100 at even indexes get locked.
        if (i % 2 == 0)
            Monitor::Scope lock(mortal);
        Finalizers::Suppress(mortal);
    }
}

TEST(FinalizerTests, ASuppressedFinaliserDoesNotRun)
{
    Finalizers::RunPending();
    Game::Mortal::s_Finalized = 0;
    MakeSuppressedMortals(200);
    // The 50 unsuppressed mortals are the control: without them, a pump that ran no finalisers at
    // all would pass.
    MakeMortals(50);
    TarnixTest::CollectFully();
    Finalizers::RunPending();
    EXPECT_LE(Game::Mortal::s_Finalized.load(), 50) << "only the mortals made without a suppression";
    EXPECT_GT(Game::Mortal::s_Finalized.load(), 0);
}

// Mortals suppressed first and locked for the first time after: the lock must not bring the
// finaliser back.
__attribute__((noinline)) void MakeMortalsLockedAfterSuppression(int count)
{
    for (int i = 0; i < count; ++i)
    {
        Object* mortal = Game::Mortal::StaticClass()->NewObject();
        Finalizers::Suppress(mortal);
        Monitor::Scope lock(mortal);
    }
}

TEST(FinalizerTests, AFirstLockAfterSuppressionDoesNotRestoreTheFinaliser)
{
    Finalizers::RunPending();
    Game::Mortal::s_Finalized = 0;
    MakeMortalsLockedAfterSuppression(200);
    TarnixTest::CollectFully();
    // The pump's result counts lock records as well as finalisers, so it can be above 0 while
    // s_Finalized stays 0.
    EXPECT_GT(Finalizers::RunPending(), 0) << "the lock records still go through the pump";
    EXPECT_EQ(Game::Mortal::s_Finalized.load(), 0);
}

// Each mortal is suppressed on this thread while another thread locks it for the first time:
// whichever comes first, the finaliser stays suppressed and the lock record is still freed.
__attribute__((noinline)) void RaceSuppressionWithFirstLocks(int32_t count)
{
    // The array keeps the mortals reachable from both threads until the join, so none can be
    // collected during the race.
    ArrayOf<Object*>* mortals = ArrayOf<Object*>::New(count);
    for (int32_t i = 0; i < count; ++i)
        (*mortals)[i] = Game::Mortal::StaticClass()->NewObject();
    std::atomic<bool> go{false};
    std::thread locker([&] {
        AttachEngineThread();
        while (!go.load())
            std::this_thread::yield();
        // Walks the array in the same direction as the suppressing loop below, so the two threads
        // tend to meet on the same objects.
        for (int32_t i = 0; i < count; ++i)
            Monitor::Scope lock((*mortals)[i]);
        DetachEngineThread();
    });
    go = true;
    for (int32_t i = 0; i < count; ++i)
        Finalizers::Suppress((*mortals)[i]);
    // The lambda refers to locals of this function, so the thread must have ended before they go.
    locker.join();
}

TEST(FinalizerTests, ASuppressionRacingAFirstLockStaysSuppressed)
{
    Finalizers::RunPending();
    Game::Mortal::s_Finalized = 0;
    // 20 rounds of 500 give 10000 chances for the two orders to occur, and the mortals of a
    // finished round are already garbage while the next one runs.
    for (int round = 0; round < 20; ++round)
        RaceSuppressionWithFirstLocks(500);
    TarnixTest::CollectFully();
    Finalizers::RunPending();
    // Exactly 0 can be asked for here: objects that a stack scan keeps alive only lower the count.
    EXPECT_EQ(Game::Mortal::s_Finalized.load(), 0);
}
} // namespace
