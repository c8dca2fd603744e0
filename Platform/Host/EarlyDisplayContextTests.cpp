#include "Platform/Host/EarlyDisplayContext.h"

#include "Platform/EAGL/EAGLContext.h"
#include "Platform/EAGL/EAGLEarlyContext.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
    std::atomic<int> s_Queries{ 0 };
    std::atomic<int> s_WarmUps{ 0 };
    std::atomic<bool> s_WarmUpDone{ false };
    std::atomic<bool> s_GoAhead{ false };
    std::thread::id s_QueryThread;
    std::atomic<EAGLContext*> s_Made{ nullptr }; // the last context made, with a reference of the test's

    // Long enough that a fork or take not held back by the thread comes before its end.
    void WaitLikeTheDriver()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }

    EAGLContext* MakeNoEarlyContext()
    {
        return nullptr;
    }

    EAGLContext* MakeAnEarlyContext()
    {
        EAGLContext* context = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
        if (context != nullptr)
            context->retain();
        s_Made = context;
        return context;
    }

    int SlowQuery(EAGLContext*)
    {
        s_QueryThread = std::this_thread::get_id();
        WaitLikeTheDriver();
        ++s_Queries;
        return 4096;
    }

    int QuickQuery(EAGLContext*)
    {
        ++s_Queries;
        return 2048;
    }

    // Asked once the test has refused or taken the context.
    int QueryAfterTheGoAhead(EAGLContext*)
    {
        while (!s_GoAhead)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 2048;
    }

    bool SlowWarmUp(EAGLContext*)
    {
        WaitLikeTheDriver();
        ++s_WarmUps;
        s_WarmUpDone = true;
        return true;
    }

    // As the session-bus helper's child does: exec at once (the thread the parent had running
    // is not the child's to end).
    [[noreturn]] void ExecInTheChild()
    {
        execl("/bin/true", "true", static_cast<char*>(nullptr));
        _exit(127);
    }

    void ResetEarlySteps()
    {
        s_Queries = 0;
        s_WarmUps = 0;
        s_WarmUpDone = false;
        s_GoAhead = false;
        s_QueryThread = std::thread::id();
        s_Made = nullptr;
    }

    struct EarlyDisplayContextTests : ::testing::Test
    {
        static void SetUpTestSuite() { EAGLContext::hostUseSurfacelessDisplay(true); }
        void SetUp() override { ResetEarlySteps(); }
        void TearDown() override
        {
            if (s_Made != nullptr)
                s_Made.load()->release();
        }

        // Whether EGL makes OpenGL ES 3 contexts here: the tests that need one skip otherwise.
        bool ContextsAreMade()
        {
            EAGLContext* probe = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
            if (probe == nullptr)
                return false;
            probe->release();
            return true;
        }
    };
}

// An exit from the launch (its start failed) while the thread is in the driver would run the
// driver's destructors under it: the exit's wait refuses the offered context, so a warm-up not
// begun is skipped, and returns only after the thread's end.
TEST_F(EarlyDisplayContextTests, AnExitWaitsForTheRunningThreadAndSkipsItsWarmUp)
{
    const bool contexts = ContextsAreMade();
    for (const bool withContext : { false, true })
    {
        if (withContext && !contexts)
            continue;
        ResetEarlySteps();
        EarlyDisplayContext early({ withContext ? &MakeAnEarlyContext : &MakeNoEarlyContext, &SlowQuery, &SlowWarmUp });
        early.Start();
        // The answer is asked after the offer and takes a while: the refusal comes between.
        while (withContext && EAGLEarlyContext::Sharegroup(kEAGLRenderingAPIOpenGLES3) == nullptr)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EarlyDisplayContext::EndBeforeExit();
        EXPECT_EQ(1, s_Queries) << "the exit's wait came back before the thread's end, context " << withContext;
        EXPECT_EQ(0, s_WarmUps) << "context " << withContext;
        EXPECT_NE(std::this_thread::get_id(), s_QueryThread);
        early.Drop();
        if (s_Made != nullptr)
            s_Made.exchange(nullptr)->release();
    }
}

// The child of a fork made mid-way through the thread would inherit the locks it holds: the
// fork waits for the thread's end, the warm-up after the answer included.
TEST_F(EarlyDisplayContextTests, AForkWaitsForTheRunningThread)
{
    {
        EarlyDisplayContext early({ &MakeNoEarlyContext, &SlowQuery, &SlowWarmUp });
        early.Start();
        const pid_t child = fork();
        if (child == 0)
            ExecInTheChild();
        ASSERT_GT(child, 0);
        EXPECT_EQ(1, s_Queries) << "the fork came before the thread's end";
        int status = 0;
        EXPECT_EQ(child, waitpid(child, &status, 0));
        EXPECT_EQ(4096, early.Largest());
        EXPECT_NE(std::this_thread::get_id(), s_QueryThread);
    }
    if (!ContextsAreMade())
        GTEST_SKIP() << "EGL makes no OpenGL ES 3 context on this machine";
    ResetEarlySteps();
    EarlyDisplayContext early({ &MakeAnEarlyContext, &QuickQuery, &SlowWarmUp });
    early.Start();
    EXPECT_EQ(2048, early.Largest());
    const pid_t child = fork();
    if (child == 0)
        ExecInTheChild();
    ASSERT_GT(child, 0);
    EXPECT_TRUE(s_WarmUpDone) << "the fork came before the warm-up's end";
    int status = 0;
    EXPECT_EQ(child, waitpid(child, &status, 0));
}

// Asked once, on the thread when started, else on the caller's; a dropped answer is asked again.
TEST_F(EarlyDisplayContextTests, TheAnswerIsAskedOnceUntilDropped)
{
    {
        EarlyDisplayContext early({ &MakeNoEarlyContext, &SlowQuery, &SlowWarmUp });
        EXPECT_EQ(4096, early.Largest());
        EXPECT_EQ(std::this_thread::get_id(), s_QueryThread);
        EXPECT_EQ(4096, early.Largest());
        EXPECT_EQ(1, s_Queries);
        early.Drop();
        EXPECT_EQ(4096, early.Largest());
        EXPECT_EQ(2, s_Queries);
    }
    ResetEarlySteps();
    {
        EarlyDisplayContext early({ &MakeNoEarlyContext, &SlowQuery, &SlowWarmUp });
        early.Start();
        early.Drop();
        EXPECT_EQ(1, s_Queries) << "a drop waits for the thread";
        EXPECT_EQ(4096, early.Largest());
        EXPECT_EQ(2, s_Queries);
    }
    ResetEarlySteps();
    {
        EarlyDisplayContext early({ &MakeNoEarlyContext, &SlowQuery, &SlowWarmUp });
        early.Start();
    }
    EXPECT_EQ(1, s_Queries) << "the end waits for the thread";
    EXPECT_EQ(0, s_WarmUps) << "warmed without a context";
}

// The launch's screen check has its answer before the warm-up ends; the display takes the
// context the main context joined without waiting, even before the warm-up begins (which still
// runs then), and the taken context becomes current elsewhere only after the warm-up.
TEST_F(EarlyDisplayContextTests, TheAnswerComesBeforeTheWarmUpAndTheTakenContextWaitsForIt)
{
    if (!ContextsAreMade())
        GTEST_SKIP() << "EGL makes no OpenGL ES 3 context on this machine";
    for (const bool beforeTheWarmUp : { false, true })
    {
        ResetEarlySteps();
        EarlyDisplayContext early({ &MakeAnEarlyContext, beforeTheWarmUp ? &QueryAfterTheGoAhead : &QuickQuery, &SlowWarmUp });
        early.Start();
        while (s_Made == nullptr || EAGLEarlyContext::Sharegroup(kEAGLRenderingAPIOpenGLES3) == nullptr)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EAGLSharegroup* sharegroup = EAGLEarlyContext::Sharegroup(kEAGLRenderingAPIOpenGLES3);
        EXPECT_EQ(s_Made.load()->sharegroup(), sharegroup);
        EAGLContext* main = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3, sharegroup);
        ASSERT_NE(nullptr, main);
        EAGLContext* taken = EAGLEarlyContext::Take(main->API(), main->sharegroup());
        s_GoAhead = true; // the take came first
        EXPECT_EQ(2048, early.Largest());
        EXPECT_EQ(s_Made.load(), taken) << beforeTheWarmUp;
        EXPECT_FALSE(s_WarmUpDone) << "the take or the answer waited for the warm-up";
        EXPECT_TRUE(EAGLEarlyContext::Lent(taken)) << beforeTheWarmUp;
        EXPECT_TRUE(EAGLContext::setCurrentContext(taken)) << beforeTheWarmUp;
        EXPECT_TRUE(s_WarmUpDone) << "current before the warm-up's end";
        EXPECT_FALSE(EAGLEarlyContext::Lent(taken));
        EAGLContext::setCurrentContext(nullptr);
        early.Drop();
        EXPECT_EQ(1, s_WarmUps.load()) << beforeTheWarmUp << ": a take is no refusal";
        EXPECT_EQ(2, s_Made.load()->retainCount()) << "the drop let go of the taken context";
        if (taken != nullptr)
            taken->release();
        main->release();
        s_Made.load()->release();
        s_Made = nullptr;
    }
}

// A display that will not multisample refuses the context: a warm-up not begun is skipped,
// and the context goes with the thread's end; a headless fallback's drop lets go of an offer
// nobody took.
TEST_F(EarlyDisplayContextTests, ARefusalSkipsTheWarmUpAndADropEndsTheOffer)
{
    if (!ContextsAreMade())
        GTEST_SKIP() << "EGL makes no OpenGL ES 3 context on this machine";
    {
        EarlyDisplayContext early({ &MakeAnEarlyContext, &QueryAfterTheGoAhead, &SlowWarmUp });
        early.Start();
        while (s_Made == nullptr || EAGLEarlyContext::Refused())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EAGLEarlyContext::Refuse();
        s_GoAhead = true;
        EXPECT_EQ(2048, early.Largest());
        early.Drop();
        EXPECT_EQ(0, s_WarmUps);
        EXPECT_EQ(1, s_Made.load()->retainCount()) << "the refused context was kept";
    }
    s_Made.load()->release();
    ResetEarlySteps();
    {
        EarlyDisplayContext early({ &MakeAnEarlyContext, &QuickQuery, &SlowWarmUp });
        early.Start();
        EXPECT_EQ(2048, early.Largest());
        early.Drop();
        ASSERT_NE(nullptr, s_Made.load());
        EXPECT_TRUE(EAGLEarlyContext::Refused());
        EXPECT_EQ(1, s_Made.load()->retainCount()) << "the dropped offer's context was kept";
    }
}
