/*
 * Checks when, where and in what order queued work runs. Each test has a fresh context that takes
 * the test thread as its main thread, and worker threads attach to the domain before they use it.
 * The callbacks are static methods wrapped in real delegates, and they leave their traces in
 * static members that SetUp resets. Tests call RunPending by hand in place of the player loop,
 * except the last, which goes through ExecuteTasks and the thread's current context.
 */
#include "Scripts/Engine/Core/TrelmSynchronizationContext.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Domain.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Scripts/Engine/EngineScriptsTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

using TrelmEngine::TrelmSynchronizationContext;

namespace
{
// Callbacks as script code writes them; each records the state it ran with.
class ContextWork : public Tarnix::Object
{
    TARNIX_CLASS(ContextWork, Tarnix::Object)

public:
    // The state must be a managed string, as the cast is unchecked.
    static void Record(Tarnix::Object* state)
    {
        s_Ran.push_back(Scripting::StringToCoreString(static_cast<Tarnix::String*>(state)).c_str());
        // Once false it stays false until the next SetUp, so one callback on a wrong thread is
        // enough to fail the test.
        s_RanOnMainThread = s_RanOnMainThread && Tarnix::IsMainThread();
    }
    // Posts "later" to the context it is given.
    static void PostAgain(Tarnix::Object* state)
    {
        s_Ran.push_back("posting");
        // The state here must be the context itself. The post happens while RunPending is going
        // through its frame list, so it lands in the pending queue.
        static_cast<TrelmSynchronizationContext*>(state)->Post(Callback("Record"), Tarnix::String::New("later"));
    }
    static void Fail(Tarnix::Object*) { Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "work failed"); }

    static Tarnix::SendOrPostCallback* Callback(const char* method);
    static inline std::vector<std::string> s_Ran;
    static inline bool s_RanOnMainThread = true;
};

Tarnix::SendOrPostCallback* ContextWork::Callback(const char* method)
{
    // The image and class are built once, by whichever call comes first. Initialisation of a
    // function-local static is thread-safe, which matters because worker threads call this too.
    static Tarnix::Class* const s_Class = [] {
        Tarnix::Image* image = Tarnix::Image::Create("EngineScriptsContextTests.dll");
        return Tarnix::ClassBuilder<ContextWork>(image, "Game", "ContextWork")
            .Method("Record", &ContextWork::Record)
            .Method("PostAgain", &ContextWork::PostAgain)
            .Method("Fail", &ContextWork::Fail)
            .Get();
    }();
    // The target is null because the callbacks are static; the 1 matches their single parameter.
    return static_cast<Tarnix::SendOrPostCallback*>(
        Tarnix::Delegate::Create(Tarnix::SendOrPostCallback::StaticClass(), nullptr, s_Class->FindOwnMethod(method, 1)));
}

Tarnix::String* ManagedText(const char* text)
{
    return Tarnix::String::New(text);
}

// Fails the process instead of hanging CI when a sender is never released.
class ContextWatchdog
{
public:
    // The thread starts in the initialiser list and reads m_Done at once, so m_Done must stay
    // declared before m_Thread.
    explicit ContextWatchdog(int seconds) : m_Thread([this, seconds] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!m_Done.load())
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                std::fprintf(stderr, "watchdog: a sender was never released\n");
                // Ends the whole process, because a sender stuck in its wait could never be
                // joined.
                std::abort();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }) {}
    ~ContextWatchdog()
    {
        // Set before the join; otherwise the thread would go on polling until its deadline and
        // abort a test that had passed.
        m_Done = true;
        m_Thread.join();
    }

private:
    std::atomic<bool> m_Done{false};
    std::thread m_Thread;
};

struct ContextFixture : ::testing::Test
{
    void SetUp() override
    {
        ContextWork::s_Ran.clear();
        ContextWork::s_RanOnMainThread = true;
        // Taking the current thread's id makes a Send from the test body count as one from the
        // main thread.
        context = TrelmSynchronizationContext::New(Tarnix::GetCurrentThreadObject()->GetManagedThreadId());
        ASSERT_NE(nullptr, context);
    }
    TrelmSynchronizationContext* context = nullptr;
};
} // namespace

TEST_F(ContextFixture, PostedWorkRunsOnTheMainThreadAtTheNextRunInOrder)
{
    std::thread worker([this] {
        // Comes before the delegates and strings are made, since those are managed objects.
        Tarnix::AttachCurrentThread(Tarnix::GetDomain());
        context->Post(ContextWork::Callback("Record"), ManagedText("first"));
        // Goes through a copy, so "second" can only appear in the original's run if both share one
        // queue.
        context->CreateCopy()->Post(ContextWork::Callback("Record"), ManagedText("second"));
        Tarnix::DetachCurrentThread();
    });
    worker.join();
    // The worker has finished by now, so an empty record shows that Post only queues.
    EXPECT_TRUE(ContextWork::s_Ran.empty());
    context->RunPending();
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), ContextWork::s_Ran);
    EXPECT_TRUE(ContextWork::s_RanOnMainThread);
}

TEST_F(ContextFixture, WorkPostedByACallbackWaitsForTheFollowingRun)
{
    // The context is its own callback's state, which lets PostAgain post back to it during the
    // run.
    context->Post(ContextWork::Callback("PostAgain"), context);
    context->RunPending();
    // "later" is already queued at this point, but the run had taken its entries before the
    // callback posted it.
    EXPECT_EQ((std::vector<std::string>{"posting"}), ContextWork::s_Ran);
    context->RunPending();
    EXPECT_EQ((std::vector<std::string>{"posting", "later"}), ContextWork::s_Ran);
}

TEST_F(ContextFixture, SendFromTheMainThreadRunsAtOnce)
{
    context->Send(ContextWork::Callback("Record"), ManagedText("now"));
    // No RunPending comes before this check, so the callback must have run inside Send.
    EXPECT_EQ((std::vector<std::string>{"now"}), ContextWork::s_Ran);
}

// A failing entry is logged, the next one still runs and its waiting sender is released.
TEST_F(ContextFixture, AFailingCallbackIsLoggedAndItsSenderReleased)
{
    // Allows 30 seconds. Without it the loop below would spin for ever if the sender were never
    // released.
    ContextWatchdog watchdog(30);
    EngineScriptsTest::GetRecorded().loggedExceptions.clear();
    // Atomic because the sender thread writes it while the main thread polls it.
    std::atomic<bool> sent{false};
    std::thread sender([this, &sent] {
        Tarnix::AttachCurrentThread(Tarnix::GetDomain());
        context->Send(ContextWork::Callback("Fail"), nullptr);
        // Reached only after Send returns, which takes a run that has invoked the failing entry
        // and signalled its event.
        sent = true;
        Tarnix::DetachCurrentThread();
    });
    context->Post(ContextWork::Callback("Record"), ManagedText("after"));
    // The sender's entry may come before or after the posted one; run until both ran.
    while (!sent.load())
    {
        context->RunPending();
        std::this_thread::yield();
    }
    sender.join();
    context->RunPending();
    // A single "after" shows that the failure did not stop the other entry and that no later run
    // repeated it.
    EXPECT_EQ((std::vector<std::string>{"after"}), ContextWork::s_Ran);
    EXPECT_EQ((std::vector<std::string>{"InvalidOperationException: work failed"}), EngineScriptsTest::GetRecorded().loggedExceptions);
}

TEST_F(ContextFixture, ExecuteTasksRunsOnlyAContextOfExactlyThisClass)
{
    // The current context outlives the test, so it is kept here and put back at the end.
    Tarnix::SynchronizationContext* installed = Tarnix::SynchronizationContext::GetCurrent();
    context->Post(ContextWork::Callback("Record"), ManagedText("queued"));
    // A plain base-class context, for which ExecuteTasks must do nothing.
    Tarnix::SynchronizationContext::SetSynchronizationContext(
        static_cast<Tarnix::SynchronizationContext*>(Tarnix::SynchronizationContext::StaticClass()->NewObject()));
    TrelmSynchronizationContext::ExecuteTasks();
    EXPECT_TRUE(ContextWork::s_Ran.empty());
    Tarnix::SynchronizationContext::SetSynchronizationContext(context);
    TrelmSynchronizationContext::ExecuteTasks();
    // The entry skipped by the first ExecuteTasks was still queued and runs now that its context
    // is current.
    EXPECT_EQ((std::vector<std::string>{"queued"}), ContextWork::s_Ran);

    // Initialising keeps a context that is there; without one it installs its own.
    TrelmSynchronizationContext::InitializeSynchronizationContext();
    EXPECT_EQ(context, Tarnix::SynchronizationContext::GetCurrent());
    // Removes the current context so that the next call takes the installing path instead of
    // returning early.
    Tarnix::SynchronizationContext::SetSynchronizationContext(nullptr);
    TrelmSynchronizationContext::InitializeSynchronizationContext();
    EXPECT_EQ(TrelmSynchronizationContext::StaticClass(), Tarnix::SynchronizationContext::GetCurrent()->GetClass());
    Tarnix::SynchronizationContext::SetSynchronizationContext(installed);
}
