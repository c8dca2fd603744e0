/*
 * Drives the update managers through host-side calls and checks what their passes leave behind. A
 * test builds a manager, fills it with small two-point systems, queues commands and passes, and
 * ends with Release. Counters in the recording systems and hooks in the test thread group make
 * destruction, commits and pass timing visible. FlushAndWait comes before assertions about
 * finished work, since passes may run on another thread. The last tests compare threaded with
 * unthreaded managers and call back into a manager from inside its own pass.
 */
#include "Platform/Enlighten/UpdateManager.h"

#include "Platform/Enlighten/EnlightenTestSupport.h"
#include "Platform/Enlighten/KitMath.h"
#include "Platform/Enlighten/Systems.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
    using EnlightenTest::Pair;

    // Shared by the tests of this program, so a test that asserts on either counter sets it to
    // zero first. Atomic because passes can commit on a thread other than the one that reads.
    std::atomic<int> g_Commits {0};
    std::atomic<int> g_Destroyed {0};

    // Counts commits and destructions, then leaves the real work to CpuSystem. The count goes up
    // before the base commit, so a commit that merely began is counted too.
    class RecordingSystem : public Enlighten::CpuSystem
    {
    public:
        RecordingSystem() : CpuSystem(0) {}
        ~RecordingSystem() override { ++g_Destroyed; }
        void CommitOutput() override
        {
            ++g_Commits;
            CpuSystem::CommitOutput();
        }
    };

    // The engine's kind of manager: its own systems through the factory.
    class TestManager : public Enlighten::MultithreadCpuUpdateManager
    {
    public:
        explicit TestManager(const Enlighten::UpdateManagerProperties& properties) : MultithreadCpuUpdateManager(properties) {}
    protected:
        Enlighten::CpuSystem* NewSystemObject() override { return GEO_NEW(RecordingSystem, "RecordingSystem"); }
    };

    // The caller ends the manager with Release. The group is held by pointer, so the tests declare
    // it first and release the manager before it goes out of scope.
    TestManager* MakeManager(Enlighten::IThreadGroup* group)
    {
        Enlighten::UpdateManagerProperties properties;
        properties.m_ThreadGroup = group;
        return GEO_NEW(TestManager, "TestManager", properties);
    }

    // A host command that records its number and the passes run before it.
    struct Record
    {
        std::mutex mutex;
        std::vector<std::pair<int, uint64_t>> seen;
    };
    class RecordCommand : public Enlighten::Command
    {
    public:
        // The size handed to Command is that of this most derived class, matching what CloneInto
        // constructs.
        RecordCommand(Record& record, int number) : Command(sizeof(RecordCommand)), m_Record(record), m_Number(number) {}
        void Execute(Enlighten::CpuUpdateManager& manager) override
        {
            std::lock_guard<std::mutex> lock(m_Record.mutex);
            m_Record.seen.emplace_back(m_Number, manager.GetPassCount());
        }
        // Copy-constructs into storage supplied by the caller. The copy refers to the same Record,
        // so that Record has to outlive each copy that may still execute.
        Command* CloneInto(void* memory) const override { return new (memory) RecordCommand(*this); }
    private:
        Record& m_Record;
        int m_Number;
    };

    struct SmallSystem
    {
        // Two points one unit apart on the y axis, facing each other. Each lists the other as its
        // only link, with 0.2. The output is 2 by 1 texels: the first takes its full weight from
        // point 0, the second from point 1, and -1 fills the unused slots.
        explicit SmallSystem(uint64_t id)
        {
            std::vector<Enlighten::InputPoint> points(2, Enlighten::InputPoint {{0, 0, 0}, {0, 1, 0}, 1, 0});
            points[1].position[1] = 1;
            points[1].normal[1] = -1;
            EnlightenTest::BuildSystem(data, Geo::GeoGuid::Make(id, 0), points, {{{1, 0.2f}}, {{0, 0.2f}}}, 2, 1,
                                       {Enlighten::TexelWeights {{0, -1, -1, -1}, {1, 0, 0, 0}}, Enlighten::TexelWeights {{1, -1, -1, -1}, {1, 0, 0, 0}}});
        }
        // Creates the system, gives it a solution space and offers it to the manager. False means
        // the manager did not take it and nothing is left for the caller to free. Without an
        // irradiance texture the solution space is allocated with none.
        bool AddTo(Enlighten::BaseUpdateManager& manager, Enlighten::IGpuTexture* irradiance = nullptr)
        {
            Enlighten::CpuSystem* system = manager.CreateSystem(data.workspace, data.visibility);
            if (!system)
                return false;
            Enlighten::SolutionSpace* space = manager.AllocateSolutionSpace(data.core, irradiance, nullptr, Enlighten::kTextureFormatRGB9E5);
            // A solution space the system did not accept still belongs to this function, so it is
            // released here.
            if (!system->SetSolutionSpace(space))
                space->Release();
            if (manager.AddSystem(system))
                return true;
            // A refused system stays with the caller, which for this helper means giving it up at
            // once.
            system->Release();
            return false;
        }
        EnlightenTest::SystemData data;
    };

    // Spins until another thread makes the condition true, so the condition has to read atomics or
    // otherwise synchronised state.
    template<typename Condition>
    void WaitFor(Condition condition)
    {
        while (!condition())
            std::this_thread::yield();
    }
}

TEST(UpdateManagerTests, CommandsAndPassesRunInQueueOrderAndFlushWaitsForTheLast)
{
    EnlightenTest::TestThreadGroup group(2);
    TestManager* manager = MakeManager(&group);
    SmallSystem system(1);
    ASSERT_TRUE(system.AddTo(*manager));
    Record record;
    for (int i = 0; i < 200; ++i)
    {
        manager->EnqueueCommand(RecordCommand(record, i));
        // Passes are queued after commands 0, 50, 100 and 150, which gives four passes between 200
        // commands.
        if (i % 50 == 0)
        {
            manager->FlushAndWait();   // so the next Update finds room for its pass
            manager->Update();
        }
    }
    manager->FlushAndWait();
    {
        std::lock_guard<std::mutex> lock(record.mutex);
        ASSERT_EQ(200u, record.seen.size());
        for (int i = 0; i < 200; ++i)
        {
            EXPECT_EQ(i, record.seen[size_t(i)].first);
            // Command 0 ran before the first pass and saw 0. Commands 1 to 50 saw 1, as 49 / 50 +
            // 1 is 1 for command 50, which was queued just ahead of the second pass. Command 51 is
            // the first to see 2.
            EXPECT_EQ(uint64_t(i == 0 ? 0 : (i - 1) / 50 + 1), record.seen[size_t(i)].second) << i;
        }
    }
    EXPECT_EQ(4u, manager->GetPassCount());
    // The group is started once for the manager's lifetime, not once per pass, and stopped once by
    // Release.
    EXPECT_EQ(1, group.starts.load());
    manager->Release();
    EXPECT_EQ(1, group.stops.load());
}

TEST(UpdateManagerTests, NoMoreThanTwoPassesAreInFlight)
{
    EnlightenTest::TestThreadGroup group(1);
    std::atomic<bool> release {false};
    // Holds a pass inside the thread group until the flag is set, so passes pile up predictably
    // instead of finishing between two Update calls.
    group.onExecute = [&](Enlighten::Task*) { WaitFor([&] { return release.load(); }); };
    TestManager* manager = MakeManager(&group);
    SmallSystem system(1);
    ASSERT_TRUE(system.AddTo(*manager));

    // The first two calls fill both places. The other three find the worker full and add no pass,
    // which is why the count after the flush is 2 and not 5.
    for (int i = 0; i < 5; ++i)
        manager->Update();
    EXPECT_TRUE(manager->IsWorkerFull());
    EXPECT_EQ(2, manager->GetPassesInFlight());
    release = true;
    manager->FlushAndWait();
    EXPECT_EQ(2u, manager->GetPassCount());
    EXPECT_EQ(0, manager->GetPassesInFlight());
    EXPECT_FALSE(manager->IsWorkerFull());
    // Once the places are free again an Update is accepted as usual, and the flag is still set, so
    // this pass is not held.
    manager->Update();
    manager->FlushAndWait();
    EXPECT_EQ(3u, manager->GetPassCount());
    manager->Release();
}

TEST(UpdateManagerTests, ShutDownWithAPassInFlightStopsItAndReleasesEverything)
{
    g_Commits = 0;
    g_Destroyed = 0;
    EnlightenTest::TestThreadGroup group(1);
    std::atomic<bool> inPass {false};
    // The pass waits inside the thread group until the manager is being released.
    group.onExecute = [&](Enlighten::Task* tasks) {
        inPass = true;
        WaitFor([&] { return tasks[0].cancellation && tasks[0].cancellation->ShouldStop(); });
    };
    TestManager* manager = MakeManager(&group);
    std::vector<std::unique_ptr<SmallSystem>> systems;
    for (uint64_t i = 1; i <= 40; ++i)
    {
        systems.push_back(std::make_unique<SmallSystem>(i));
        ASSERT_TRUE(systems.back()->AddTo(*manager));
    }
    manager->Update();
    // Makes sure the pass has really entered the thread group before anything is queued behind it
    // or the manager is released.
    WaitFor([&] { return inPass.load(); });
    // Queued behind the pass: never run, but its system is released with it.
    SmallSystem late(99);
    ASSERT_TRUE(late.AddTo(*manager));

    manager->Release();
    // The 40 systems of the running pass plus the late one. No commits are expected, because the
    // pass was told to stop before it reached its outputs.
    EXPECT_EQ(41, g_Destroyed.load());
    EXPECT_EQ(0, g_Commits.load());
    EXPECT_EQ(1, group.stops.load());
}

TEST(UpdateManagerTests, RemovedSystemsLeaveAtOnceAndAreDestroyedByTheNextUpdate)
{
    g_Destroyed = 0;
    EnlightenTest::TestThreadGroup group(2);
    TestManager* manager = MakeManager(&group);
    SmallSystem a(1), b(2);
    ASSERT_TRUE(a.AddTo(*manager));
    ASSERT_TRUE(b.AddTo(*manager));
    EXPECT_FALSE(SmallSystem(2).AddTo(*manager));   // GUID in use: refused, the caller keeps it
    // AddTo released the refused duplicate, which may have counted as a destruction, so counting
    // starts afresh for the two systems still held.
    g_Destroyed = 0;
    ASSERT_NE(nullptr, manager->FindSystem(Geo::GeoGuid::Make(1, 0)));

    manager->EnqueueRemoveSystem(Geo::GeoGuid::Make(1, 0));
    EXPECT_EQ(nullptr, manager->FindSystem(Geo::GeoGuid::Make(1, 0)));
    EXPECT_NE(nullptr, manager->FindSystem(Geo::GeoGuid::Make(2, 0)));
    // Draining the queue is not enough to destroy a removed system: lookup forgets it at once, but
    // the object lives until the next Update.
    manager->FlushAndWait();
    EXPECT_EQ(0, g_Destroyed.load());
    manager->Update();
    EXPECT_EQ(1, g_Destroyed.load());
    manager->FlushAndWait();
    manager->Release();
    // One destroyed by the Update above, the other by Release.
    EXPECT_EQ(2, g_Destroyed.load());
}

TEST(UpdateManagerTests, ThreadedPassesWriteWhatThePassesOfTheCallerWrite)
{
    std::vector<std::vector<uint32_t>> results;
    for (int threaded = 0; threaded < 2; ++threaded)
    {
        EnlightenTest::TestThreadGroup group(3);
        Enlighten::UpdateManagerProperties properties;
        properties.m_ThreadGroup = &group;
        // Both managers get the same properties and the same scene, so the kind of manager is the
        // only intended difference between the two runs.
        Enlighten::CpuUpdateManager* manager = threaded ? GEO_NEW(Enlighten::MultithreadCpuUpdateManager, "manager", properties)
                                                        : GEO_NEW(Enlighten::CpuUpdateManager, "manager", properties);
        std::vector<std::unique_ptr<SmallSystem>> systems;
        std::vector<std::unique_ptr<EnlightenTest::TestGpuTexture>> textures;
        for (uint64_t i = 1; i <= 6; ++i)
        {
            systems.push_back(std::make_unique<SmallSystem>(i));
            textures.push_back(std::make_unique<EnlightenTest::TestGpuTexture>(Enlighten::kTextureFormatRGB9E5, 2, 1));
            ASSERT_TRUE(systems.back()->AddTo(*manager, textures.back().get()));
        }
        Enlighten::DirectionalLight sun = {};
        sun.m_Header.m_Type = Enlighten::kDirectionalLight;
        sun.m_Direction[1] = -1;
        sun.m_Colour[0] = sun.m_Colour[1] = sun.m_Colour[2] = 1;
        manager->EnqueueCommand(Enlighten::UpdateLightCommandGeneric<Enlighten::DirectionalLight>(Geo::GeoGuid::Make(5, 5), sun, {1, 1, {}, 0, 1, 0}));
        std::vector<float> cube(6 * 4 * 4 * 4, 0.25f);
        manager->EnqueueUpdateEnvironment(Geo::GeoGuid::Make(0, 8), 4, cube.data());
        for (int pass = 0; pass < 10; ++pass)
        {
            manager->Update();
            // Waiting after each Update keeps the threaded manager from skipping passes when it is
            // full, so both runs make ten.
            manager->FlushAndWait();
        }
        std::vector<uint32_t> texels;
        for (const auto& texture : textures)
            texels.insert(texels.end(), texture->texels.begin(), texture->texels.end());
        results.push_back(texels);
        manager->Release();
    }
    EXPECT_EQ(results[0], results[1]);
    // Equality alone would also hold if neither run had written anything, so one texel is checked
    // on its own.
    EXPECT_NE(0xDEADBEEFu, results[1][0]);
}

namespace
{
    // Calls back into its manager from its output commit.
    class ReenteringSystem : public Enlighten::CpuSystem
    {
    public:
        ReenteringSystem() : CpuSystem(0) {}
        ~ReenteringSystem() override { ++g_Destroyed; }
        void CommitOutput() override
        {
            CpuSystem::CommitOutput();
            // The pointer is filled in by ReenteringManager after construction; a system without
            // one just commits.
            if (!manager)
                return;
            manager->Release();
            // The other calls are the host's: made here only where the pass runs on its thread.
            if (manager->IsThreaded())
                return;
            // Removes this very system while its commit is still on the stack, then asks for
            // destruction in two ways. The object has to survive both until the pass has returned.
            manager->EnqueueRemoveSystem(GetGuid());
            manager->DestroyRemovedObjects();
            manager->Update();
        }
        Enlighten::CpuUpdateManager* manager = nullptr;
    };

    // Works over either manager class, so the same reentrant calls are tried with and without a
    // worker thread.
    template<typename Base>
    class ReenteringManager : public Base
    {
    public:
        explicit ReenteringManager(const Enlighten::UpdateManagerProperties& properties) : Base(properties) {}
    protected:
        Enlighten::CpuSystem* NewSystemObject() override
        {
            ReenteringSystem* system = GEO_NEW(ReenteringSystem, "ReenteringSystem");
            system->manager = this;
            return system;
        }
    };
}

TEST(UpdateManagerTests, ReleaseFromInsideAnOutputCommitIsRefusedAndRemovalWaitsForTheNextUpdate)
{
    for (const bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded);
        g_Destroyed = 0;
        EnlightenTest::RecordingAllocator reports;
        EnlightenTest::TestThreadGroup group(2);
        Enlighten::UpdateManagerProperties properties;
        properties.m_ThreadGroup = &group;
        // The two instantiations are unrelated pointer types, so one branch is cast to the common
        // base for the conditional to compile.
        Enlighten::CpuUpdateManager* manager = threaded
            ? static_cast<Enlighten::CpuUpdateManager*>(GEO_NEW(ReenteringManager<Enlighten::MultithreadCpuUpdateManager>, "manager", properties))
            : GEO_NEW(ReenteringManager<Enlighten::CpuUpdateManager>, "manager", properties);
        SmallSystem system(1);
        ASSERT_TRUE(system.AddTo(*manager));
        manager->Update();
        manager->FlushAndWait();
        {
            std::lock_guard<std::mutex> lock(reports.mutex);
            ASSERT_FALSE(reports.reports.empty());
            EXPECT_EQ(threaded ? "UpdateManager: released from its own worker thread; refused\n" : "UpdateManager: released from inside its own update; refused\n",
                      reports.reports[0]);
        }
        if (!threaded)
        {
            EXPECT_EQ(0, g_Destroyed.load());   // removed inside the pass, destroyed after it
            EXPECT_EQ(nullptr, manager->FindSystem(Geo::GeoGuid::Make(1, 0)));
            manager->Update();
            EXPECT_EQ(1, g_Destroyed.load());
        }
        // Outside a pass Release is accepted. Threaded, it destroys the system that was never
        // removed; unthreaded, the system is already gone and the count stays at 1.
        manager->Release();
        EXPECT_EQ(1, g_Destroyed.load());
    }
}
