// The kit's memory, reports and threads through the engine's.
#include "Modules/Physics/CompletionTask.h"
#include "Modules/Physics/ErrorStream.h"
#include "Modules/Physics/NovodexAllocator.h"
#include "Modules/Physics/PhysxJobDispatcher.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogRecord.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Returns the default for every pair and leaves the pair flags as passed in, so the filter itself
// suppresses nothing.
uint16_t PassPairs(PhysicsKit::FilterObjectAttributes, PhysicsKit::FilterData, PhysicsKit::FilterObjectAttributes,
    PhysicsKit::FilterData, uint16_t&, const void*, uint32_t)
{
    return PhysicsKit::kFilterDefault;
}

// The kit started as the manager starts it: the engine's allocator, error stream and dispatcher.
class KitOverEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The foundation is given the fixture's own allocator and error stream. They are members,
        // so they outlive the kit objects, which TearDown releases before the fixture is
        // destroyed.
        foundation = PhysicsKit::CreateFoundation(allocator, errors);
        ASSERT_NE(foundation, nullptr);
        // The two warning kinds are masked here at the source, in addition to the error stream's
        // own filtering tested below.
        foundation->SetErrorLevel(PhysicsKit::kAllErrors & ~(PhysicsKit::kDebugWarning | PhysicsKit::kPerfWarning));
        physics = PhysicsKit::CreatePhysics(*foundation, PhysicsKit::ToleranceScale());
        ASSERT_NE(physics, nullptr);
    }
    void TearDown() override
    {
        // Released in the reverse order of creation: scene, physics, then foundation. Tests that
        // make no scene leave the pointer null.
        if (scene)
            scene->Release();
        physics->Release();
        foundation->Release();
    }
    // Must run before Step, which uses the stored scene; TearDown releases it.
    PhysicsKit::Scene& MakeScene()
    {
        PhysicsKit::SceneDesc desc;
        desc.cpuDispatcher = &dispatcher;
        desc.filterShader = PassPairs;
        scene = physics->CreateScene(desc);
        return *scene;
    }
    // The step protocol of the manager: prepare, simulate, drop the caller's reference, wait.
    void Step(CompletionTask& completion)
    {
        completion.Prepare(*scene);
        ASSERT_TRUE(scene->Simulate(0.02f, &completion));
        // The caller's reference goes before the wait, because the completion is not finished
        // while the caller still holds it.
        completion.RemoveReference();
        completion.Wait();
        // After the wait the results must be ready at once.
        EXPECT_TRUE(scene->FetchResults());
    }

    NovodexAllocator allocator;
    ErrorStream errors;
    PhysxJobDispatcher dispatcher;
    PhysicsKit::Foundation* foundation = nullptr;
    PhysicsKit::Physics* physics = nullptr;
    PhysicsKit::Scene* scene = nullptr;
};
}

TEST(PhysicsErrorStream, ReportsBecomeLogEntries)
{
    ErrorStream stream;
    TestLogCapture log;
    // Both warning kinds are swallowed, so the count stays at zero.
    stream.ReportError(PhysicsKit::kDebugWarning, "ignored", "Kit.cpp", 1);
    stream.ReportError(PhysicsKit::kPerfWarning, "ignored", "Kit.cpp", 2);
    EXPECT_EQ(log.Count(), 0u);

    // Information is logged at a fixed engine location, while errors keep the file and line the
    // kit passed in.
    stream.ReportError(PhysicsKit::kDebugInfo, "hello", "Kit.cpp", 3);
    stream.ReportError(PhysicsKit::kInvalidParameter, "bad size", "Kit/Shape.cpp", 77);
    stream.ReportError(PhysicsKit::kAbort, "gone", "Kit/Abort.cpp", 9);
    // Far longer than the buffer: the message is cut to kBufferSize - 1 characters. The prefix
    // takes 16 of them, so kBufferSize - 17 of the x's remain and the last character is still an
    // x.
    std::string huge(20000, 'x');
    stream.ReportError(PhysicsKit::kInternalError, huge.c_str(), "Kit/Big.cpp", 5);
    ASSERT_EQ(log.Count(), 4u);
    EXPECT_EQ(log.Messages()[0], "[Physics.PhysX] hello");
    EXPECT_EQ(log.Files()[0], "Modules/Physics/PhysicsManager");
    EXPECT_EQ(log.Lines()[0], 190);
    EXPECT_TRUE(log.Modes()[0] & LogMode::kLog);
    EXPECT_EQ(log.Messages()[1], "[Physics.PhysX] bad size");
    EXPECT_EQ(log.Files()[1], "Kit/Shape.cpp");
    EXPECT_EQ(log.Lines()[1], 77);
    EXPECT_TRUE(log.Modes()[1] & LogMode::kError);
    EXPECT_TRUE(log.Modes()[2] & LogMode::kError);
    ASSERT_EQ(log.Messages()[3].size(), ErrorStream::kBufferSize - 1);
    EXPECT_EQ(log.Messages()[3].compare(0, 16, "[Physics.PhysX] "), 0);
    EXPECT_EQ(log.Messages()[3].back(), 'x');
}

TEST(PhysicsNovodexAllocator, SixteenByteAlignedEngineMemory)
{
    NovodexAllocator allocator;
    std::vector<void*> blocks;
    // The sizes fall on both sides of the 16-byte boundary, and all blocks stay allocated together
    // until the loop at the end.
    for (size_t size : {1u, 3u, 16u, 17u, 100u, 4096u, 100000u})
    {
        void* block = allocator.Allocate(size, "Test", "Kit.cpp", 1);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << size;
        blocks.push_back(block);
    }
    for (void* block : blocks)
        allocator.Deallocate(block);
}

// A kit refusal arrives as an error at the kit's own source.
TEST_F(KitOverEngine, KitRefusalsAreErrorsAtTheKitsSource)
{
    TestLogCapture log;
    PhysicsKit::Actor* actor = physics->CreateRigidStatic({});
    PhysicsKit::Material* material = physics->CreateMaterial(0.6f, 0.6f, 0);
    // The negative extent makes the kit refuse the shape: it returns null and reports exactly one
    // error.
    EXPECT_EQ(actor->CreateExclusiveShape(PhysicsKit::Geometry::Box({-1, 1, 1}), *material), nullptr);
    ASSERT_EQ(log.Count(), 1u);
    // Searching backwards from position 0 can match only there, so this is a prefix test.
    EXPECT_EQ(log.Messages()[0].rfind("[Physics.PhysX] CreateExclusiveShape", 0), 0u) << log.Messages()[0];
    EXPECT_EQ(log.Files()[0], "Platform/PhysicsKit/PhysicsKitActor.cpp");
    EXPECT_GT(log.Lines()[0], 0);
    EXPECT_TRUE(log.Modes()[0] & LogMode::kError);
    actor->Release();
    material->Release();
}

TEST_F(KitOverEngine, AStepCompletesWithEveryWorkerBusy)
{
    TestWatchdog watchdog("a step with every worker busy");
    const int workers = GetJobQueueThreadCount();
    ASSERT_GT(workers, 0);
    // The dispatcher counts one more than the queue's threads; the next test sees 1 when there is
    // no queue.
    EXPECT_EQ(dispatcher.GetWorkerCount(), uint32_t(workers) + 1);
    // Each job announces itself and then spins until released, which keeps its worker thread
    // occupied.
    struct Blocker
    {
        std::atomic<int> started{0};
        std::atomic<bool> release{false};
        static void Run(void* data)
        {
            auto* self = static_cast<Blocker*>(data);
            self->started.fetch_add(1);
            while (!self->release.load())
                std::this_thread::yield();
        }
    } blocker;
    std::vector<JobFence> fences(workers);
    for (JobFence& fence : fences)
        ScheduleJob(fence, &Blocker::Run, &blocker, kJobFlagNoDependency);
    // Waits until every worker is inside a blocker; otherwise a free worker could run the kit's
    // tasks and the test would prove nothing. The step then has to finish with the help of the
    // calling thread.
    while (blocker.started.load() < workers)
        std::this_thread::yield();

    MakeScene();
    CompletionTask completion;
    Step(completion);
    EXPECT_TRUE(completion.IsDone());
    EXPECT_EQ(completion.GetScene(), scene);
    blocker.release = true;
    // The jobs hold a pointer to the local blocker, so they must end before it goes out of scope.
    for (JobFence& fence : fences)
        SyncFence(fence);

    CompletionTask again; // steps repeat with the workers free
    // One completion serves two steps, since Step prepares it afresh each time.
    Step(again);
    Step(again);
}

TEST_F(KitOverEngine, WithoutAJobQueueStepsRunOnTheCallingThread)
{
    // The queue is taken down before the scene is made, so no worker thread exists during the
    // step.
    ShutdownJobSystem();
    CleanupJobSystem();
    EXPECT_EQ(dispatcher.GetWorkerCount(), 1u);
    MakeScene();
    CompletionTask completion;
    Step(completion);
    EXPECT_TRUE(completion.IsDone());
    // Brings the queue back for the tests that follow. A failed assertion inside Step returns only
    // from Step, so this line is still reached.
    InitializeJobSystem();
}
