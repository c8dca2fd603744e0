/*
 * Drives a manager with scripted operations and checks what happened from a shared log.
 * TestOperation writes a line when it performs and when it integrates, and the usual completion
 * callback writes a third, so the order of lines shows how the two threads interleave. Tests steer
 * timing through the operation's gate, slice count and activation flag. The fixture holds a
 * reference to each operation it makes, so its state can be read after the manager has let it go,
 * and TearDown stops the manager before freeing what the callbacks point to.
 */
#include "Runtime/PreloadManager/PreloadManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/PreloadManager/PreloadManagerOperation.h"
#include "TestSupport/ObjectModel/SerializeTestTypes.h"
#include "Runtime/Threads/CurrentThread.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
    // What the operations did, in order, from both threads.
    class OperationLog
    {
    public:
        void Add(const std::string& line)
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Lines.push_back(line);
        }
        void Clear()
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Lines.clear();
        }
        // Returns a copy, so a test can walk it while the loading thread goes on logging.
        std::vector<std::string> Lines()
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            return m_Lines;
        }

    private:
        std::mutex m_Mutex;
        std::vector<std::string> m_Lines;
    };

    // Watchdog for the waits below: a wait that would hang fails the test instead.
    bool WaitUntil(const std::function<bool()>& done, const std::function<void()>& step = nullptr)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            if (step)
                step();
            else
                std::this_thread::yield();
        }
        return true;
    }

    // With its defaults it performs at once, finishes integration in the first slice and completes
    // without being held. Tests change the fields below to close the perform gate, delay it, ask
    // for more slices, hold activation or claim the loading thread.
    class TestOperation : public PreloadManagerOperation
    {
    public:
        TestOperation(const char* name, OperationLog& log) : PreloadManagerOperation(kMemSceneLoad), m_Name(name), m_Log(log) {}

        void Perform() override
        {
            // Linux thread names hold 15 characters and a terminator, which is why the log shows
            // "Loading.Preload" for the manager's thread.
            char thread[16] = {};
            pthread_getname_np(pthread_self(), thread, sizeof(thread));
            m_Log.Add(std::string("perform ") + m_Name + " on " + thread);
            // Raised before the gate, so a test can tell that the thread has taken this operation
            // and is still inside Perform.
            m_Started.store(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(m_PerformDelayMs));
            // A closed gate holds the loading thread here. On a timeout the extra log line upsets
            // the tests that count lines, and the operation still goes on.
            if (!WaitUntil([this] { return m_Released.load(); }))
                m_Log.Add("perform gate timed out");
            SetProgress(0.9f);
        }
        bool IntegrateTimeSliced(int budgetMs) override
        {
            EXPECT_TRUE(IsMainThread());
            m_LastBudget = budgetMs;
            ++m_SliceCalls;
            if (m_ReleaseOnIntegrate)
                m_Released.store(true);
            // With m_SlicedSteps at 2, calls 1 and 2 return false and call 3 returns true; further
            // calls stay true.
            return m_SliceCalls > m_SlicedSteps;
        }
        void IntegrateMainThread() override
        {
            EXPECT_TRUE(IsMainThread());
            m_Log.Add(std::string("integrate ") + m_Name);
            SetProgress(1.0f);
        }
        bool GetAllowSceneActivation() const override { return m_Allow.load(); }
        void SetAllowSceneActivation(bool allow) override { m_Allow.store(allow); }
        bool MustCompleteNextFrame() const override { return m_MustComplete; }
        bool CanPerformWhileIntegrating() const override { return m_CanPerformWhileIntegrating; }

        std::string m_Name;
        OperationLog& m_Log;
        std::atomic<bool> m_Released{ true };
        std::atomic<bool> m_Started{ false };
        std::atomic<bool> m_Allow{ true };
        // These plain fields are set before AddToQueue, whose mutex makes them visible to the
        // loading thread, or are used on the main thread only.
        bool m_MustComplete = false;
        bool m_CanPerformWhileIntegrating = true;
        // Main thread only: the first integration step lets the perform finish.
        bool m_ReleaseOnIntegrate = false;
        int m_PerformDelayMs = 0;
        int m_SlicedSteps = 0;
        int m_SliceCalls = 0;
        int m_LastBudget = -1;
    };

    struct Completion
    {
        OperationLog* log;
        const char* name;
        bool cleanedUp = false;
    };

    // Position of line in lines; lines.size() when absent.
    size_t IndexOf(const std::vector<std::string>& lines, const std::string& line)
    {
        // An absent second line would satisfy a less-than check, so the tests that compare
        // positions also check the number of lines.
        return size_t(std::find(lines.begin(), lines.end(), line) - lines.begin());
    }

    void LogCompletion(Object*, void* userData)
    {
        Completion& completion = *static_cast<Completion*>(userData);
        EXPECT_TRUE(IsMainThread());
        completion.log->Add(std::string("complete ") + completion.name);
    }

    void MarkCleanedUp(void* userData)
    {
        static_cast<Completion*>(userData)->cleanedUp = true;
    }

    class PreloadManagerTests : public ::testing::Test
    {
    protected:
        // The creation reference stays with the fixture, so the pointer returned remains valid
        // until TearDown, whether or not the operation is ever queued.
        TestOperation* Make(const char* name)
        {
            TestOperation* operation = TRELM_NEW(TestOperation, kMemSceneLoad)(name, m_Log);
            // Allocated one by one, so the address given to the callback survives growth of the
            // vector. The name points into the operation, which the fixture keeps alive.
            m_Completions.push_back(new Completion{ &m_Log, operation->m_Name.c_str() });
            // A completion callback runs only while its owner exists.
            operation->SetCoroutineCallback(&LogCompletion, m_Owner, m_Completions.back(), &MarkCleanedUp);
            m_Operations.push_back(operation);
            return operation;
        }
        // Frames until every operation is done; false when the watchdog ran out.
        bool RunFramesUntilDone()
        {
            return WaitUntil([this] { return !m_Manager.HasPendingOperations(); }, [this] { m_Manager.UpdatePreloading(); });
        }
        // The order matters: Stop first, so the manager drops its references and runs outstanding
        // clean-ups while the completions exist; then the operations, then the completions they
        // point to, and the owner last.
        void TearDown() override
        {
            m_Manager.Stop();
            for (TestOperation* operation : m_Operations)
                SharedObject::Release(operation);
            for (Completion* completion : m_Completions)
                delete completion;
            Object::DestroyObject(m_Owner);
        }

        Object* m_Owner = CreateObjectFromCode<TestReferencingObject>();
        OperationLog m_Log;
        PreloadManager m_Manager;
        std::vector<TestOperation*> m_Operations;
        std::vector<Completion*> m_Completions;
    };
}

// Values outside 0 to 4 must give the default; -1 does so through the conversion to unsigned in
// GetBudgetForPriority.
TEST(PreloadManagerBudgetTests, ThePriorityTableGivesTheFrameBudget)
{
    const struct
    {
        int priority;
        int budgetMs;
    } cases[] = { { 0, 2 }, { 1, 4 }, { 2, 10 }, { 3, 4 }, { 4, 50 }, { 5, 4 }, { -1, 4 }, { 1000, 4 } };
    for (const auto& c : cases)
        EXPECT_EQ(c.budgetMs, PreloadManager::GetBudgetForPriority(c.priority)) << "priority " << c.priority;
}

TEST_F(PreloadManagerTests, OperationsPerformOnTheLoadingThreadAndCompleteInQueueOrder)
{
    TestOperation* a = Make("A");
    TestOperation* b = Make("B");
    // A's first two slices return false and each ends its frame, so A needs at least three frames,
    // during which the thread is free to perform B.
    a->m_SlicedSteps = 2;
    m_Manager.AddToQueue(a);
    m_Manager.AddToQueue(b);
    // One reference from the fixture, one from the queue.
    EXPECT_EQ(2, a->GetRefCount());
    // Queueing alone starts nothing; the first step does.
    EXPECT_FALSE(m_Manager.IsLoadingThreadRunning());
    EXPECT_EQ(PreloadManager::kDefaultThreadPriority, m_Manager.GetThreadPriority());
    ASSERT_TRUE(RunFramesUntilDone());
    EXPECT_TRUE(m_Manager.IsLoadingThreadRunning());

    // B may perform before or after A integrates; completions keep the queue order.
    const std::vector<std::string> lines = m_Log.Lines();
    ASSERT_EQ(6u, lines.size());
    EXPECT_EQ("perform A on Loading.Preload", lines[0]);
    EXPECT_LT(IndexOf(lines, "perform A on Loading.Preload"), IndexOf(lines, "perform B on Loading.Preload"));
    EXPECT_LT(IndexOf(lines, "perform B on Loading.Preload"), IndexOf(lines, "integrate B"));
    EXPECT_LT(IndexOf(lines, "integrate A"), IndexOf(lines, "complete A"));
    EXPECT_LT(IndexOf(lines, "complete A"), IndexOf(lines, "integrate B"));
    EXPECT_EQ("complete B", lines[5]);
    EXPECT_TRUE(a->IsDone());
    EXPECT_FLOAT_EQ(1.0f, a->GetProgress());
    EXPECT_EQ(4, a->m_LastBudget) << "priority 1: 4 ms per frame";
    EXPECT_TRUE(m_Completions[0]->cleanedUp);
    // The manager dropped its references.
    EXPECT_EQ(1, a->GetRefCount());
    EXPECT_EQ(1, b->GetRefCount());
}

TEST_F(PreloadManagerTests, AHigherPriorityRunsFirstButCannotOvertakeAnOperationTheThreadTook)
{
    TestOperation* first = Make("first");
    // The closed gate keeps the thread inside Perform while the other two are queued, so its next
    // pop sees both.
    first->m_Released.store(false);
    m_Manager.AddToQueue(first);
    m_Manager.UpdatePreloading();
    ASSERT_TRUE(WaitUntil([first] { return first->m_Started.load(); }));
    TestOperation* low = Make("low");
    TestOperation* high = Make("high");
    // The pop compares raw values, so 5 wins over 0 although the budget table ends at 4.
    high->SetPriority(5);
    m_Manager.AddToQueue(low);
    m_Manager.AddToQueue(high);
    first->m_Released.store(true);
    ASSERT_TRUE(RunFramesUntilDone());
    const std::vector<std::string> lines = m_Log.Lines();
    ASSERT_EQ(9u, lines.size());
    EXPECT_EQ("perform first on Loading.Preload", lines[0]);
    // The thread takes high before low; completion follows the order of taking.
    std::vector<std::string> performs, completions;
    for (const std::string& line : lines)
    {
        // In "perform high on Loading.Preload" the name starts at 8 and the next space is at 12,
        // so four characters are taken.
        if (line.rfind("perform", 0) == 0)
            performs.push_back(line.substr(8, line.find(' ', 8) - 8));
        if (line.rfind("complete", 0) == 0)
            completions.push_back(line.substr(9));
    }
    EXPECT_EQ((std::vector<std::string>{ "first", "high", "low" }), performs);
    EXPECT_EQ((std::vector<std::string>{ "first", "high", "low" }), completions);
}

TEST_F(PreloadManagerTests, HeldActivationKeepsTheOperationPerformedAndBlocksTheNextUntilAllowed)
{
    TestOperation* held = Make("held");
    TestOperation* next = Make("next");
    held->SetAllowSceneActivation(false);
    m_Manager.AddToQueue(held);
    m_Manager.AddToQueue(next);
    // The thread takes these in queue order, so once next is performed, held is too, and only its
    // activation flag keeps it back.
    ASSERT_TRUE(WaitUntil([&] { return next->GetLoadState() == PreloadManagerOperation::kPerformed; }, [&] { m_Manager.UpdatePreloading(); }));
    for (int frame = 0; frame < 5; ++frame)
        m_Manager.UpdatePreloading();
    EXPECT_EQ(PreloadManagerOperation::kPerformed, held->GetLoadState());
    EXPECT_FLOAT_EQ(0.9f, held->GetProgress());
    EXPECT_FALSE(held->IsDone());
    EXPECT_FALSE(next->IsDone()) << "the held front blocks the rest";

    held->SetAllowSceneActivation(true);
    m_Manager.UpdatePreloading();
    EXPECT_TRUE(held->IsDone()) << "the next frame completes it";
    ASSERT_TRUE(RunFramesUntilDone());
    EXPECT_TRUE(next->IsDone());
}

TEST_F(PreloadManagerTests, AnOperationThatMustCompleteMakesTheNextFrameFinishEverything)
{
    TestOperation* a = Make("A");
    TestOperation* b = Make("B");
    a->m_SlicedSteps = 3;
    // Seen while b is still pending: the check scans both queues before the thread has even
    // started.
    b->m_MustComplete = true;
    b->SetAllowSceneActivation(false);
    m_Manager.AddToQueue(a);
    m_Manager.AddToQueue(b);
    m_Manager.UpdatePreloading();
    EXPECT_TRUE(a->IsDone());
    EXPECT_TRUE(b->IsDone()) << "waiting for everything completes held operations too";
    EXPECT_EQ(16, a->m_LastBudget);
    EXPECT_EQ(PreloadManager::kDefaultThreadPriority, m_Manager.GetThreadPriority()) << "the priority is restored";
}

TEST_F(PreloadManagerTests, AnOperationThatCannotPerformWhileIntegratingHoldsTheThreadUntilIntegrated)
{
    TestOperation* exclusive = Make("exclusive");
    TestOperation* after = Make("after");
    // The thread stops after performing this one until IntegrateMainThread has run, which the
    // three unfinished slices put off.
    exclusive->m_CanPerformWhileIntegrating = false;
    exclusive->m_SlicedSteps = 3;
    m_Manager.AddToQueue(exclusive);
    m_Manager.AddToQueue(after);
    ASSERT_TRUE(RunFramesUntilDone());
    const std::vector<std::string> lines = m_Log.Lines();
    ASSERT_EQ(6u, lines.size());
    // The thread is let go before the completion callback, so "perform after" and "complete
    // exclusive" have no fixed order and are not compared.
    EXPECT_LT(IndexOf(lines, "integrate exclusive"), IndexOf(lines, "perform after on Loading.Preload"));
    EXPECT_LT(IndexOf(lines, "complete exclusive"), IndexOf(lines, "integrate after"));
}

TEST_F(PreloadManagerTests, StopIntegratesWhatTheThreadTookAndCancelsWhatNeverStarted)
{
    TestOperation* taken = Make("taken");
    // Held and gated: the thread is still inside Perform when Stop begins, and an ordinary frame
    // would not complete the operation even once performed.
    taken->SetAllowSceneActivation(false);
    taken->m_Released.store(false);
    m_Manager.AddToQueue(taken);
    m_Manager.UpdatePreloading();
    ASSERT_TRUE(WaitUntil([taken] { return taken->m_Started.load(); }));
    TestOperation* queued = Make("queued");
    m_Manager.AddToQueue(queued);
    // Released from Stop's own integration step, so the quit is signalled before the thread
    // could look for more work: released here, it could take "queued" first.
    taken->m_ReleaseOnIntegrate = true;

    m_Manager.Stop();
    EXPECT_FALSE(m_Manager.IsLoadingThreadRunning());
    EXPECT_TRUE(taken->IsDone()) << "stopping completes held operations";
    EXPECT_FALSE(queued->IsDone());
    // Index 1 is "queued", the second operation made. Its clean-up ran although its completion did
    // not.
    EXPECT_TRUE(m_Completions[1]->cleanedUp);
    EXPECT_FALSE(m_Manager.HasPendingOperations());
    EXPECT_EQ(1, queued->GetRefCount());
    for (const std::string& line : m_Log.Lines())
        EXPECT_NE("complete queued", line);

    // The manager runs again after a stop.
    TestOperation* later = Make("later");
    m_Manager.AddToQueue(later);
    ASSERT_TRUE(RunFramesUntilDone());
    EXPECT_TRUE(later->IsDone());
}

namespace
{
    PreloadManager* s_QueueingManager = nullptr;
    TestOperation* s_Queued = nullptr;

    // A completion that queues more work on the manager that is completing it.
    void QueueAnotherOnCompletion(Object*, void*)
    {
        // Runs inside CompleteFrontOperation with the queue mutex free and the completed operation
        // already out of the queue. The new entry is there before the test looks again, so the
        // frame loop goes on.
        s_QueueingManager->AddToQueue(s_Queued);
    }
}

TEST_F(PreloadManagerTests, ACompletionMayQueueTheNextOperation)
{
    TestOperation* first = Make("first");
    s_Queued = Make("second");
    s_QueueingManager = &m_Manager;
    // Takes the place of the logging callback from Make, so "first" logs no completion.
    first->SetCoroutineCallback(&QueueAnotherOnCompletion, m_Owner, nullptr, nullptr);
    m_Manager.AddToQueue(first);
    ASSERT_TRUE(RunFramesUntilDone());
    EXPECT_TRUE(first->IsDone());
    EXPECT_TRUE(s_Queued->IsDone());
    s_QueueingManager = nullptr;
}

// A headless run reads a scene at the speed of its machine: deterministic, the frames in which
// the loads' states, progress and completions change are the same however long reading takes.
TEST_F(PreloadManagerTests, DeterministicLoadsChangeInTheSameFramesHoweverLongTheyRead)
{
    std::vector<std::string> traces;
    for (int delayMs : { 0, 15, 60 })
    {
        // A manager of its own per delay, since the mode must be set while nothing is queued; the
        // fixture's manager stays idle.
        PreloadManager manager;
        manager.SetDeterministic(true);
        TestOperation* a = Make("A");
        TestOperation* b = Make("B");
        TestOperation* late = Make("late");
        a->m_SlicedSteps = 2;
        a->m_PerformDelayMs = delayMs;
        b->m_PerformDelayMs = delayMs;
        late->m_PerformDelayMs = delayMs;
        b->SetAllowSceneActivation(false);
        manager.AddToQueue(a);
        manager.AddToQueue(b);
        std::string trace;
        // Frame 0 hands over A. Frame 2 finishes A's third slice, completes it, then hands over B,
        // which stays held. In frame 5 two operations are queued as the update begins, so B
        // completes and late is handed over, performed and completed within that one frame.
        for (int frame = 0; frame < 8; ++frame)
        {
            if (frame == 5)
            {
                b->SetAllowSceneActivation(true);
                manager.AddToQueue(late);
                // Queued alone, nothing is read until a step hands it over.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                EXPECT_EQ(PreloadManagerOperation::kQueued, late->GetLoadState());
            }
            manager.UpdatePreloading();
            for (const TestOperation* operation : { a, b, late })
                trace += std::to_string(operation->GetLoadState()) + "/" + std::to_string(operation->GetProgress()) + " ";
            // The running number of log lines also catches a callback that moved to another frame:
            // 1 after A performs, 4 once A is complete and B performed, 9 at the end.
            trace += std::to_string(m_Log.Lines().size()) + "\n";
        }
        EXPECT_TRUE(late->IsDone()) << "delay " << delayMs;
        manager.Stop();
        traces.push_back(trace);
        // Each delay must count its lines from zero for the traces to match.
        m_Log.Clear();
    }
    EXPECT_EQ(traces[0], traces[1]);
    EXPECT_EQ(traces[0], traces[2]);
    // A's time-sliced part takes three frames; B is read once A is integrated, held, then let go.
    EXPECT_EQ("1/0.900000 0/0.000000 0/0.000000 1\n"
              "1/0.900000 0/0.000000 0/0.000000 1\n"
              "2/1.000000 1/0.900000 0/0.000000 4\n"
              "2/1.000000 1/0.900000 0/0.000000 4\n"
              "2/1.000000 1/0.900000 0/0.000000 4\n"
              "2/1.000000 2/1.000000 2/1.000000 9\n"
              "2/1.000000 2/1.000000 2/1.000000 9\n"
              "2/1.000000 2/1.000000 2/1.000000 9\n",
        traces[0]);
}
