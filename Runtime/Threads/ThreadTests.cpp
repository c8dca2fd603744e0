/*
 * Runs real host threads through start, join, quit flag, naming, priority, hooks, logging and
 * temporary memory, and checks the name, priority and sleep helpers by table. Where a test must
 * look at a thread while it runs, the entry parks on a Semaphore or spins on the quit flag until
 * the test lets it go, so the checks don't race with its end. Plain results are read after a join
 * or a semaphore hand-over, while state that a thread changes by itself is polled with WaitUntil.
 * Lifecycle and console hooks are process-wide, so tests that set them clear them afterwards.
 */
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/ThreadInternal.h"
#include "Runtime/Threads/ThreadStackTop.h"
#include "Runtime/Threads/ThreadsTestSupport.h"
#include "TestSupport/Core/ProcessThreads.h"

#include <gtest/gtest.h>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/Console.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <climits>
#include <set>
#include <string>

namespace
{
    // A set folds equal names into one, so count(name) == 1 means that at least one thread has the
    // name, not exactly one.
    std::set<std::string> HostThreadNames()
    {
        const std::vector<std::string> names = ProcessThreadNames();
        return std::set<std::string>(names.begin(), names.end());
    }

    // Parks a thread until the test signals, which keeps its handle valid while the test inspects
    // it.
    void* WaitOnSemaphore(void* semaphore)
    {
        static_cast<Semaphore*>(semaphore)->WaitForSignal();
        return nullptr;
    }

    void* SpinUntilQuit(void* thread)
    {
        // Ends only once the quit flag is up, so a test that starts this entry has to call
        // SignalQuit or WaitForExit(true), or its join never returns.
        while (!static_cast<Thread*>(thread)->IsQuitSignaled())
            Thread::Sleep(0.0005);
        return nullptr;
    }
}

TEST(ThreadTests, RunsTheEntryAndCanRunAgainAfterTheJoin)
{
    Thread thread;
    std::atomic<int> runs{0};
    auto entry = [](void* counter) -> void* { ++*static_cast<std::atomic<int>*>(counter); return nullptr; };
    for (int round = 1; round <= 2; ++round)
    {
        ASSERT_TRUE(thread.Run(entry, &runs));
        // Polled before the join because WaitForExit clears the flag too and would hide a thread
        // that left it set.
        ASSERT_TRUE(WaitUntil([&] { return !thread.IsRunning(); })) << "the thread clears its running flag itself";
        thread.WaitForExit(false);
        EXPECT_EQ(runs, round);
        // The zero id shows that the join gave up the handle; round 2 then starts a new thread on
        // the same object.
        EXPECT_EQ(thread.GetThreadId(), pthread_t(0));
    }
}

TEST(ThreadTests, WaitForExitRaisesTheQuitFlagAndRunClearsIt)
{
    Thread thread;
    ASSERT_TRUE(thread.Run(SpinUntilQuit, &thread));
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_FALSE(thread.IsQuitSignaled());
    thread.WaitForExit(true);
    EXPECT_FALSE(thread.IsRunning());
    // The flag is still up after the join. If the next Run did not lower it, SpinUntilQuit would
    // return at once.
    EXPECT_TRUE(thread.IsQuitSignaled());

    ASSERT_TRUE(thread.Run(SpinUntilQuit, &thread));
    EXPECT_FALSE(thread.IsQuitSignaled());
    // WaitForExit(false) does not raise the flag, so without this call the join below would wait
    // for ever.
    thread.SignalQuit();
    thread.WaitForExit(false);
    EXPECT_FALSE(thread.IsRunning());
}

TEST(ThreadTests, WaitForExitOnANeverStartedThreadOnlyClearsRunning)
{
    Thread thread;
    // No thread exists yet, so this has to return without a join.
    thread.WaitForExit(false);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.IsQuitSignaled());
}

TEST(ThreadTests, ThreadsNameThemselvesWithTheNameCutForTheHost)
{
    struct Case { const char* name; const char* hostName; };
    // The host keeps 15 bytes: "Background Job." is exactly 15 and the rest is dropped, while
    // "Job.Worker 3" has 12 and stays whole.
    const Case cases[] = {
        {"Background Job.Worker 15", "Background Job."},
        {"Loading.AsyncRead", "Loading.AsyncRe"},
        {"Job.Worker 3", "Job.Worker 3"},
    };
    Semaphore release;
    Thread threads[3];
    for (int i = 0; i < 3; ++i)
    {
        threads[i].SetName(cases[i].name);
        ASSERT_TRUE(threads[i].Run(WaitOnSemaphore, &release));
    }
    for (const Case& c : cases)
        EXPECT_TRUE(WaitUntil([&] { return HostThreadNames().count(c.hostName) == 1; })) << c.hostName;
    for (int i = 0; i < 3; ++i)
    {
        // The Thread object keeps the full name; the cut affects the host's copy.
        EXPECT_STREQ(threads[i].GetName().c_str(), cases[i].name);
        release.Signal();
    }
    // Any of the three may take a given signal, so the joins start after the third one. Joining
    // threads[0] after a single signal could hang.
    for (Thread& thread : threads)
        thread.WaitForExit(false);
}

TEST(ThreadTests, HostNameCutKeepsWholeCharacters)
{
    struct Case { const char* name; const char* expected; };
    const Case cases[] = {
        {"", ""},
        {"exactly15bytes!", "exactly15bytes!"},
        {"sixteen bytes!!!", "sixteen bytes!!"},
        // "Grüße" in UTF-8: the cut at 15 would split the two-byte "ß" (bytes 14 and 15).
        {"Worker Gr\xC3\xBC\xC3\x9F\xC3\x9F\xC3\x9F", "Worker Gr\xC3\xBC\xC3\x9F\xC3\x9F"},
        {"Worker Gr\xC3\xBC\xC3\x9F\xC3\x9F" "ab", "Worker Gr\xC3\xBC\xC3\x9F\xC3\x9F"},
    };
    for (const Case& c : cases)
    {
        // Room for 15 bytes and the terminator: "sixteen bytes!!!" has 16 and loses its last one,
        // "exactly15bytes!" fits.
        char out[16];
        ThreadInternal::MakeHostThreadName(c.name, out);
        EXPECT_STREQ(out, c.expected) << c.name;
    }
}

TEST(ThreadTests, PriorityLevelTable)
{
    // Levels 2 and 3 share priority 25, so a priority alone does not always identify its level.
    const int priorities[] = {15, 20, 25, 25, 35, 45};
    for (int level = 0; level <= 5; ++level)
        EXPECT_EQ(PlatformThread::PriorityForLevel(level), priorities[level]) << level;
    // Levels outside 0 to 5 get 25, the priority of the middle levels.
    EXPECT_EQ(PlatformThread::PriorityForLevel(7), 25);
    EXPECT_EQ(PlatformThread::PriorityForLevel(-1), 25);

    struct Reverse { int priority; int currentLevel; int expected; };
    // {25, 3, 2}: the lower of the two levels with priority 25 wins, even when the current level
    // is 3. {30, 3, 3} and {0, 1, 1}: a priority that is not in the table leaves the current level
    // as it was.
    const Reverse reverse[] = {{15, 3, 0}, {20, 3, 1}, {25, 3, 2}, {35, 0, 4}, {45, 0, 5}, {30, 3, 3}, {0, 1, 1}};
    for (const Reverse& r : reverse)
        EXPECT_EQ(PlatformThread::LevelForPriority(r.priority, r.currentLevel), r.expected) << r.priority;
}

TEST(ThreadTests, LevelIsKeptAndPriorityInForceIsTheHostsOwn)
{
    Semaphore release;
    Thread thread;
    // There is no thread to apply this to yet, so the object has to remember the level.
    thread.SetPriority(5);
    ASSERT_TRUE(thread.Run(WaitOnSemaphore, &release));
    EXPECT_EQ(thread.GetPriority(), 5);
    thread.SetPriority(0);
    EXPECT_EQ(thread.GetPriority(), 0);

    int policy;
    sched_param parameters;
    // The thread is still parked on the semaphore, so its id is valid here; after the join it
    // would be zero.
    ASSERT_EQ(pthread_getschedparam(thread.GetThreadId(), &policy, &parameters), 0);
    // Neither level 5 nor level 0 moved the thread out of the default policy: GetPriority gives
    // the requested level, GetPriorityInForce what the host uses.
    EXPECT_EQ(policy, SCHED_OTHER);
    EXPECT_EQ(thread.GetPriorityInForce(), parameters.sched_priority);

    release.Signal();
    thread.WaitForExit(false);
}

TEST(ThreadTests, LifecycleHooksRunOnTheNewThreadAroundTheEntry)
{
    static std::atomic<int> s_Sequence{0};
    static std::atomic<int> s_StartedAt{0};
    static std::atomic<int> s_ExitedAt{0};
    static std::atomic<pthread_t> s_HookThread{0};
    // Captureless hooks need statics; start from zero so the test also holds under --gtest_repeat.
    s_Sequence = 0;
    s_StartedAt = 0;
    s_ExitedAt = 0;
    // Hooks and entry draw numbers from one counter, so 1, 2 and 3 prove the order start hook,
    // entry, exit hook.
    Thread::SetLifecycleHooks(
        [] { s_StartedAt = ++s_Sequence; s_HookThread = pthread_self(); },
        [] { s_ExitedAt = ++s_Sequence; });

    std::atomic<int> entryAt{0};
    std::atomic<pthread_t> entryThread{0};
    struct Context { std::atomic<int>* at; std::atomic<pthread_t>* thread; } context = {&entryAt, &entryThread};
    Thread thread;
    ASSERT_TRUE(thread.Run([](void* c) -> void* {
        Context* context = static_cast<Context*>(c);
        *context->at = ++s_Sequence;
        *context->thread = pthread_self();
        return nullptr;
    }, &context));
    thread.WaitForExit(false);
    // Cleared after the join, because the exit hook runs after the entry returns. Hooks left in
    // place would also run in the threads of later tests.
    Thread::SetLifecycleHooks(nullptr, nullptr);

    EXPECT_EQ(s_StartedAt, 1);
    EXPECT_EQ(entryAt, 2);
    EXPECT_EQ(s_ExitedAt, 3);
    EXPECT_TRUE(pthread_equal(s_HookThread.load(), entryThread.load()));
}

// The script runtime's clean-up clears the hooks while job workers may still be starting or
// ending; under ThreadSanitizer a hook set without care is a reported race.
TEST(ThreadTests, LifecycleHooksMayChangeWhileThreadsStartAndEnd)
{
    static std::atomic<int> s_Calls{0};
    s_Calls = 0;
    const Thread::LifecycleHook count = [] { ++s_Calls; };
    constexpr int kThreads = 8;
    Thread threads[kThreads];
    for (Thread& thread : threads)
        ASSERT_TRUE(thread.Run([](void*) -> void* { return nullptr; }, nullptr));
    // Even steps install the hook and odd ones remove it, so a thread may meet either state at its
    // start and at its end.
    for (int i = 0; i < 64; ++i)
        Thread::SetLifecycleHooks(i % 2 == 0 ? count : nullptr, i % 2 == 0 ? count : nullptr);
    for (Thread& thread : threads)
        thread.WaitForExit(false);
    Thread::SetLifecycleHooks(nullptr, nullptr);
    // Timing decides which threads find a hook, so only the limit is fixed: 8 threads with one
    // start and one exit call each make at most 16.
    EXPECT_LE(s_Calls.load(), 2 * kThreads);
}

TEST(ThreadTests, SleepIntervalSplit)
{
    struct Case { double seconds; int64_t wholeSeconds; long nanoseconds; };
    // Fractions are cut to whole microseconds: 400 ns gives 0 and 1900 ns gives 1000. Negative
    // times round the seconds down, which keeps the nanoseconds from going negative: -0.5 becomes
    // -1 s plus 500000000 ns.
    const Case cases[] = {
        {1.5, 1, 500000000},
        {0.0000004, 0, 0},
        {0.0, 0, 0},
        {0.25, 0, 250000000},
        {2.0000019, 2, 1000},
        {-0.5, -1, 500000000},
    };
    for (const Case& c : cases)
    {
        const ThreadInternal::SleepInterval interval = ThreadInternal::SplitSleepInterval(c.seconds);
        EXPECT_EQ(interval.seconds, c.wholeSeconds) << c.seconds;
        EXPECT_EQ(interval.nanoseconds, c.nanoseconds) << c.seconds;
    }
}

TEST(ThreadTests, StartRoutineRecordsTheStackTop)
{
    struct Result { const void* top; const void* local; } result = {nullptr, nullptr};
    Thread thread;
    ASSERT_TRUE(thread.Run([](void* r) -> void* {
        int local = 0;
        static_cast<Result*>(r)->top = GetCurrentThreadStackTop();
        static_cast<Result*>(r)->local = &local;
        return nullptr;
    }, &result));
    // The thread writes result without atomics; the join makes it readable here.
    thread.WaitForExit(false);

    // Stacks grow down: the entry's locals lie just below the recorded top.
    ASSERT_NE(result.top, nullptr);
    // Compared as integers: the local is gone with its thread, and its address serves only as a
    // number.
    const uintptr_t top = reinterpret_cast<uintptr_t>(result.top);
    const uintptr_t local = reinterpret_cast<uintptr_t>(result.local);
    EXPECT_LT(local, top);
    EXPECT_LT(top - local, 64u * 1024u);
    EXPECT_EQ(GetCurrentThreadStackTop(), nullptr) << "the test's own thread never recorded one";
}

namespace
{
    // Captures the console output of log records, from any thread.
    class LoggedLines
    {
    public:
        // The instance is set before the hook goes in, and the destructor undoes the two in
        // reverse order, because Capture uses s_Instance without a null check. One object may
        // exist at a time.
        LoggedLines() { s_Instance = this; SetConsoleHooks({&Capture}); }
        ~LoggedLines() { SetConsoleHooks({}); s_Instance = nullptr; }
        std::string Text() { std::lock_guard<std::mutex> guard(m_Mutex); return m_Text; }

    private:
        static int Capture(int, const char* format, va_list args)
        {
            // vsnprintf cuts a longer record to 1023 characters and still terminates it.
            char line[1024];
            vsnprintf(line, sizeof(line), format, args);
            std::lock_guard<std::mutex> guard(s_Instance->m_Mutex);
            s_Instance->m_Text += line;
            return 0;
        }
        static LoggedLines* s_Instance;
        std::mutex m_Mutex;
        std::string m_Text;
    };
    LoggedLines* LoggedLines::s_Instance = nullptr;
}

TEST(ThreadTests, CreationFailureIsLoggedAndLeavesTheThreadNotRunning)
{
    LoggedLines log;
    // A stack below the host minimum is refused before any thread exists.
    Thread thread;
    thread.SetName("Refused");
    // One byte of stack makes the host refuse with EINVAL, the "Invalid argument" in the text
    // expected below.
    EXPECT_FALSE(thread.Run(SpinUntilQuit, &thread, 1));
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.GetThreadId(), pthread_t(0));
    EXPECT_NE(log.Text().find("Failed to create thread 'Refused' (stack size 1): Invalid argument"), std::string::npos) << log.Text();
    thread.WaitForExit(true);

    // The object is still usable.
    ASSERT_TRUE(thread.Run(SpinUntilQuit, &thread));
    thread.WaitForExit(true);
}

TEST(ThreadTests, JoiningItselfIsLoggedAndClearsTheHandle)
{
#if defined(TRELM_THREAD_SANITIZER)
    GTEST_SKIP() << "ThreadSanitizer's join interceptor aborts on a self-join";
#endif
    LoggedLines log;
    struct Context { Thread thread; Semaphore idTaken; } context;
    context.thread.SetName("Selfish");
    ASSERT_TRUE(context.thread.Run([](void* c) -> void* {
        Context* context = static_cast<Context*>(c);
        // Held back until the test has copied the id, because the self-join clears it.
        context->idTaken.WaitForSignal();
        context->thread.WaitForExit(false);
        return nullptr;
    }, &context));
    const pthread_t id = context.thread.GetThreadId();
    context.idTaken.Signal();
    ASSERT_TRUE(WaitUntil([&] { return !context.thread.IsRunning(); }));

    // The handle is gone, so the owner's join returns at once; reap the thread directly.
    context.thread.WaitForExit(false);
    // The refused self-join left the thread unreaped. This join also makes sure that the thread is
    // done with context, which lives on this stack, before the test returns.
    EXPECT_EQ(pthread_join(id, nullptr), 0);
    const std::string text = log.Text();
    EXPECT_NE(text.find("***Thread 'Selfish' tried to join itself!***"), std::string::npos) << text;
    EXPECT_NE(text.find("Error joining threads: " + std::to_string(EDEADLK)), std::string::npos) << text;
}

TEST(ThreadTests, EveryThreadHasItsOwnTemporaryStackWhileItRuns)
{
    BaseAllocator* temp = GetMemoryManager().GetAllocator(kMemTempAlloc);
    ASSERT_NE(temp, nullptr);
    // The baseline for the checks below, which hold only if no other thread's temporary stack
    // comes or goes meanwhile.
    const size_t reservedBefore = temp->GetReservedMemorySize();

    struct Context
    {
        BaseAllocator* temp;
        Semaphore checked;
        Semaphore release;
        bool assigned = false;
        bool served = false;
    } context;
    context.temp = temp;
    Thread thread;
    thread.SetTempAllocatorSize(32 * 1024);
    ASSERT_TRUE(thread.Run([](void* c) -> void* {
        Context* context = static_cast<Context*>(c);
        context->assigned = context->temp->IsAssigned();
        void* scratch = AllocateLabelled(100, 16, kMemTempAlloc, kAllocateOptionNone, "Tests/Thread", 1);
        // Contains tells memory of the temporary allocator from a block supplied by another one.
        context->served = scratch != nullptr && context->temp->Contains(scratch);
        FreeLabelled(scratch, kMemTempAlloc);
        context->checked.Signal();
        // Keeps the thread, and with it its temporary stack, alive while the test measures the
        // reservation.
        context->release.WaitForSignal();
        return nullptr;
    }, &context));

    // The signal follows the writes to both bools, so they can be read here although they are not
    // atomic.
    context.checked.WaitForSignal();
    EXPECT_TRUE(context.assigned);
    EXPECT_TRUE(context.served);
    EXPECT_EQ(temp->GetReservedMemorySize(), reservedBefore + 32 * 1024);
    context.release.Signal();
    thread.WaitForExit(false);
    EXPECT_EQ(temp->GetReservedMemorySize(), reservedBefore) << "the thread's stack is released at exit";
}
