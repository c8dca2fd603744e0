/*
 * Tests the thread group directly with hand-made tasks, then underneath a manager with small
 * systems built in memory. The console hook is replaced during each test, so the lines that Start
 * prints become the evidence of how often workers were made and in what order. CountingWorker
 * supplies work whose amount and duration are known, and records which threads ran it. Each test
 * constructs its ConsoleCounter before the group, so the hook is still in place while workers
 * start and stop.
 */
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"

#include "Platform/Enlighten/BlockObjects.h"
#include "Platform/Enlighten/KitData.h"
#include "Runtime/GI/Enlighten/AtlasedSystem.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/Logging/ConsoleHooks.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
    // Counts the console's set-up lines while it exists and keeps prints off standard output.
    class ConsoleCounter
    {
    public:
        // The counters are static because the hook is a plain function pointer without a context
        // argument. They are reset here so that one test's lines don't leak into the next; only
        // one instance may exist at a time.
        ConsoleCounter() : m_Previous(GetConsoleHooks())
        {
            s_SetUpLines = 0;
            s_ThreadLines = 0;
            s_ThreadTexts.clear();
            ConsoleHooks hooks;
            hooks.print = &Print;
            SetConsoleHooks(hooks);
        }
        ~ConsoleCounter() { SetConsoleHooks(m_Previous); }
        static std::atomic<int> s_SetUpLines;
        static std::atomic<int> s_ThreadLines;
        // The worker lines as printed, in order.
        static std::vector<std::string> s_ThreadTexts;

    private:
        static int Print(int, const char* format, va_list arguments)
        {
            // The raw format string is compared before any arguments are filled in, so the match
            // holds for every thread count. Both literals must stay identical to those in
            // HLRTThreadGroup::Start, or the counts stay at zero.
            if (strcmp(format, "Setting up %d worker threads for Enlighten.\n") == 0)
                ++s_SetUpLines;
            if (strcmp(format, "  Thread -> id: %llx -> priority: %d \n") == 0)
            {
                ++s_ThreadLines;
                char text[128];
                vsnprintf(text, sizeof(text), format, arguments);
                // Guards the append only. The tests read the vector without the lock, which works
                // because Start prints these lines on the thread that calls it.
                std::lock_guard<std::mutex> lock(s_TextMutex);
                s_ThreadTexts.push_back(text);
            }
            return 0;
        }
        static std::mutex s_TextMutex;
        ConsoleHooks m_Previous;
    };
    std::atomic<int> ConsoleCounter::s_SetUpLines {0};
    std::atomic<int> ConsoleCounter::s_ThreadLines {0};
    std::vector<std::string> ConsoleCounter::s_ThreadTexts;
    std::mutex ConsoleCounter::s_TextMutex;

    // A task's work: `items` items, each sleeping `millis`; records the threads it ran on.
    class CountingWorker final : public Enlighten::TaskWorker
    {
    public:
        CountingWorker(int items, int millis) : m_Left(items), m_Millis(millis) {}
        // Tasks of one pass may share a worker: its items are handed out under a lock.
        bool RunNextTask(int32_t) override
        {
            {
                // The lock covers only the hand-out, so the sleep below runs unlocked and tasks
                // sharing this worker can overlap. Testing and decrementing under one lock keeps
                // two tasks from taking the same last item.
                std::lock_guard<std::mutex> lock(m_Mutex);
                if (m_Left == 0)
                    return false;
                --m_Left;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(m_Millis));
            char name[32] = {};
            pthread_getname_np(pthread_self(), name, sizeof(name));
            // Taken again because the name list and the thread field are plain data that several
            // tasks may write. The thread field keeps only the latest item's thread.
            std::lock_guard<std::mutex> lock(m_Mutex);
            names.push_back(name);
            thread = pthread_self();
            ++done;
            return true;
        }
        std::atomic<int> done {0};
        std::vector<std::string> names;
        pthread_t thread {};

    private:
        std::mutex m_Mutex;
        int m_Left;
        int m_Millis;
    };

    // Asks to stop every time. A task given this still finishes one item, because the question
    // comes after an item has run.
    class StopAfterOne : public Enlighten::ICancellation
    {
    public:
        bool ShouldStop() override { return true; }
    };
}

// With 4 threads, the tasks sleep 1 × 5, 2 × 10, 3 × 15 and 4 × 20 ms, that is 5, 20, 45 and 80
// ms. An Execute that returned after the first task would leave the later counts short.
TEST(HLRTThreadGroupTests, ExecuteRunsOneTaskPerWorkerOnNamedThreadsAndReturnsAfterTheLongest)
{
    struct Case { int threads; };
    for (const Case& c : {Case {1}, Case {2}, Case {4}})
    {
        SCOPED_TRACE(c.threads);
        ConsoleCounter console;
        HLRTThreadGroup* group = HLRTThreadGroup::Create(c.threads);
        ASSERT_EQ(c.threads, group->GetThreadCount());
        group->Start();
        std::vector<std::unique_ptr<CountingWorker>> workers;
        std::vector<Enlighten::Task> tasks;
        for (int i = 0; i < c.threads; ++i)
        {
            // Different lengths: the last task runs longest.
            workers.push_back(std::make_unique<CountingWorker>(i + 1, 5 * (i + 1)));
            tasks.push_back(Enlighten::Task {workers.back().get(), nullptr, i});
        }
        // Execute reads one task per worker from the array, so it must hold at least
        // GetThreadCount() entries.
        group->Execute(tasks.data());
        for (int i = 0; i < c.threads; ++i)
        {
            EXPECT_EQ(i + 1, workers[i]->done.load());
            for (const std::string& name : workers[i]->names)
                EXPECT_EQ("EnlightenWorker", name);
            // No task may run on the calling thread, and the loop below checks that no two tasks
            // shared a thread.
            EXPECT_FALSE(pthread_equal(pthread_self(), workers[i]->thread));
            for (int j = 0; j < i; ++j)
                EXPECT_FALSE(pthread_equal(workers[j]->thread, workers[i]->thread));
        }
        // A second pass on the same workers.
        CountingWorker again(3, 0);
        // All tasks now share one worker with three items. With four threads at least one task
        // finds nothing left, and the total must still be exactly 3.
        for (Enlighten::Task& task : tasks)
            task.worker = &again;
        group->Execute(tasks.data());
        EXPECT_EQ(3, again.done.load());
        // Release deletes the group, whose destructor stops and joins the workers, so the group
        // must not be touched afterwards. One set-up line for two passes shows that Execute starts
        // no threads.
        group->Release();
        EXPECT_EQ(1, console.s_SetUpLines.load());
        EXPECT_EQ(c.threads, console.s_ThreadLines.load());
    }
}

TEST(HLRTThreadGroupTests, ACancellationThatAsksToStopEndsTheTaskAfterOneItem)
{
    ConsoleCounter console;
    // On the stack, so the destructor does the stopping; Release would delete memory that was
    // never allocated.
    HLRTThreadGroup group(1);
    group.Start();
    CountingWorker worker(10, 0);
    StopAfterOne stop;
    Enlighten::Task task {&worker, &stop, 0};
    group.Execute(&task);
    // Ten items were offered and one was done: the cancellation ended the task, not a lack of
    // work.
    EXPECT_EQ(1, worker.done.load());
}

// Told by the starting thread before Start returns, each worker by its place: the same text in
// every run (a thread handle, or lines the workers print as they get going, would differ).
TEST(HLRTThreadGroupTests, TheWorkerLinesNameEachWorkerByItsPlaceInOrder)
{
    ConsoleCounter console;
    HLRTThreadGroup group(3);
    group.Start();
    // The id is the loop index in hex and the priority is read back from the thread object, so
    // three workers give 0, 1, 2, each with priority 1.
    const std::vector<std::string> expected = {"  Thread -> id: 0 -> priority: 1 \n", "  Thread -> id: 1 -> priority: 1 \n",
                                               "  Thread -> id: 2 -> priority: 1 \n"};
    EXPECT_EQ(expected, console.s_ThreadTexts);
    group.Stop();
}

TEST(HLRTThreadGroupTests, StoppingIdleWorkersRunsNothingAndStartingTwiceReplacesTheWorkers)
{
    ConsoleCounter console;
    HLRTThreadGroup group(3);
    group.Stop();   // never started: nothing to stop
    group.Start();
    // Start calls Stop first, so the first three workers are joined and deleted before three new
    // ones are made. Each call prints its own set-up line, hence 2 below.
    group.Start();
    EXPECT_EQ(2, console.s_SetUpLines.load());
    // No items at all: every task returns at once, yet Execute must still get a done signal from
    // each worker.
    CountingWorker worker(0, 0);
    Enlighten::Task tasks[3] = {{&worker, nullptr, 0}, {&worker, nullptr, 1}, {&worker, nullptr, 2}};
    group.Execute(tasks);   // only the second start's three workers answer
    group.Stop();
    // The first Stop emptied both arrays, so a repeated call has nothing to loop over.
    group.Stop();
    EXPECT_EQ(0, worker.done.load());
    // Stopped workers are gone: a new start brings new ones.
    group.Start();
    CountingWorker after(2, 0);
    for (Enlighten::Task& task : tasks)
        task.worker = &after;
    group.Execute(tasks);
    EXPECT_EQ(2, after.done.load());
    EXPECT_EQ(3, console.s_SetUpLines.load());
}

namespace
{
    // A one-point system with a 2 × 1 output, every texel on the point.
    struct OnePointSystem
    {
        // The workspace and core come from the kit's allocator because the kit's own Free
        // functions release them in the destructor. Zeroing them first gives every field not set
        // below a defined value.
        explicit OnePointSystem(uint64_t id)
        {
            workspace = static_cast<Enlighten::InputWorkspace*>(GEO_ALIGNED_MALLOC(sizeof(Enlighten::InputWorkspace), 16, "test"));
            memset(static_cast<void*>(workspace), 0, sizeof(*workspace));
            workspace->m_SystemId = Geo::GeoGuid::Make(id, 0);
            const Enlighten::InputPoint point = {{0, 0, 0}, {0, 1, 0}, 1, 0};
            Enlighten::SetBlockData(workspace->m_Points, &point, sizeof(point));
            visibility.resize(sizeof(Enlighten::VisibilityHeader) + 8);
            // The header's first field is the size of the whole block, header and trailing 8 bytes
            // included, so the vector is sized before the header is filled.
            const Enlighten::VisibilityHeader header = {uint32_t(visibility.size()), 1, 0, 0};
            memcpy(visibility.data(), &header, sizeof(header));
            core = static_cast<Enlighten::RadSystemCore*>(GEO_ALIGNED_MALLOC(sizeof(Enlighten::RadSystemCore), 16, "test"));
            memset(static_cast<void*>(core), 0, sizeof(*core));
            core->m_SystemId = workspace->m_SystemId;
            core->m_OutputWidth = 2;
            core->m_OutputHeight = 1;
            // Each of the two texels puts its full weight of 1 on point 0; the unused slots hold
            // index -1 and weight 0.
            const Enlighten::TexelWeights weights[2] = {{{0, -1, -1, -1}, {1, 0, 0, 0}}, {{0, -1, -1, -1}, {1, 0, 0, 0}}};
            Enlighten::SetBlockData(core->m_TexelWeights, weights, sizeof(weights));
        }
        ~OnePointSystem()
        {
            Enlighten::FreeInputWorkspace(workspace);
            Enlighten::FreeRadSystemCore(core);
        }
        Enlighten::InputWorkspace* workspace;
        std::vector<uint8_t> visibility;
        Enlighten::RadSystemCore* core;
    };
}

TEST(HLRTManagerTests, MakesAtlasedSystemsAndShutsDownWithAPassInFlight)
{
    ConsoleCounter console;
    HLRTThreadGroup* group = HLRTThreadGroup::Create(2);
    Enlighten::UpdateManagerProperties properties;
    properties.m_ThreadGroup = group;
    HLRTManager* manager = HLRTManager::Create(properties);
    ASSERT_NE(nullptr, manager);
    // Owns the buffers the systems are created from. It lives until the end of the test, so they
    // outlast the manager's release below.
    std::vector<std::unique_ptr<OnePointSystem>> data;
    for (uint64_t id = 1; id <= 30; ++id)
    {
        data.push_back(std::make_unique<OnePointSystem>(id));
        Enlighten::CpuSystem* system = manager->CreateSystem(data.back()->workspace, data.back()->visibility.data());
        // CreateSystem returns the kit's base type; the cast proves that the object came from
        // HLRTManager::NewSystemObject.
        ASSERT_NE(nullptr, dynamic_cast<AtlasedSystem*>(system));
        Enlighten::SolutionSpace* space = manager->AllocateSolutionSpace(data.back()->core, nullptr, nullptr, 11);
        ASSERT_TRUE(system->SetSolutionSpace(space));
        ASSERT_TRUE(manager->AddSystem(system));
    }
    manager->Update();
    manager->Update();   // the second pass is queued behind the first
    // Released at once: the running pass stops early, the workers wake to quit, every system goes.
    manager->Release();
    EXPECT_EQ(1, console.s_SetUpLines.load());
    // Releasing the manager stops the group but does not free it. The group goes last because the
    // manager uses it until then.
    group->Release();
}
