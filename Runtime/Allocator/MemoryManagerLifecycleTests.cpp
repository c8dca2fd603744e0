// The manager's life cycle: start-up allocator, initialisation, shutdown. It happens once per
// process, so every scenario runs in a child process of its own (forked from a parent that
// never initialises the manager) and reports through its exit code.

#include "Runtime/Allocator/MemoryManager.h"

#include "Platform/DeviceInfo/DeviceInfo.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/DebugAllocator.h"
#include "Runtime/Utilities/Argv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <semaphore>
#include <thread>
#include <unistd.h>

// Huge test requests must fail with null instead of stopping a sanitized process.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
extern "C" const char* __tsan_default_options() { return "allocator_may_return_null=1"; }

namespace
{
    // In a child: print what failed and leave with 1. _exit skips the parent's test state
    // and the leak check of a process that deliberately leaves its allocators alive.
#define CHILD_CHECK(condition)                                                                  \
    do                                                                                          \
    {                                                                                           \
        if (!(condition))                                                                       \
        {                                                                                       \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);       \
            _exit(1);                                                                           \
        }                                                                                       \
    } while (0)

    void Pass() { _exit(0); }

    const char* NameOf(BaseAllocator* allocator) { return allocator != nullptr ? allocator->GetName() : "(none)"; }

    bool AllLabelsAt(BaseAllocator* allocator)
    {
        for (int id = 0; id < kMemLabelCount; ++id)
        {
            if (GetMemoryManager().GetAllocator(MemLabelId{ id }) != allocator)
                return false;
        }
        return true;
    }

    void StartupAllocationsSurviveInitialization()
    {
        MemoryManager& manager = GetMemoryManager();
        CHILD_CHECK(!manager.IsInitialized());
        BaseAllocator* initial = manager.GetInitialAllocator();
        CHILD_CHECK(strcmp(initial->GetName(), "IOS new_delete") == 0);
        CHILD_CHECK(AllLabelsAt(initial));

        // Every label is served by the start-up allocator, temp labels included.
        void* labelled = AllocateLabelled(100, 16, kMemDefault, kAllocateOptionNone, "Tests", 1);
        void* temp = AllocateLabelled(100, 16, kMemTempAlloc, kAllocateOptionNone, "Tests", 1);
        void* job = AllocateLabelled(100, 64, kMemTempJob4Frame, kAllocateOptionNone, "Tests", 1);
        void* job2 = AllocateLabelled(100, 16, kMemTempJob1Frame, kAllocateOptionNone, "Tests", 1);
        int* newed = new int(3);
        const void* blocks[] = { labelled, temp, job, job2, newed };
    for (const void* p : blocks)
            CHILD_CHECK(manager.GetAllocatorContainingPtr(p) == initial);
        CHILD_CHECK(reinterpret_cast<uintptr_t>(job) % 64 == 0);
        void* grown = ReallocateLabelled(labelled, 5000, 16, kMemDefault, kAllocateOptionNone, "Tests", 1);
        CHILD_CHECK(manager.GetAllocatorContainingPtr(grown) == initial);
        // A foreign pointer before initialisation is left alone (not handed to free).
        int onStack = 0;
        FreeLabelled(&onStack, kMemDefault);

        InitializeMainThreadMemory();
        CHILD_CHECK(manager.IsInitialized() && manager.IsMainThreadInitialized());
        CHILD_CHECK(strcmp(NameOf(manager.GetAllocator(kMemDefault)), "ALLOC_DEFAULT") == 0);

        // Blocks from before are found by the owner search and freed by their allocator.
        FreeLabelled(grown, kMemDefault);
        FreeLabelled(temp, kMemTempAlloc);
        const void* newedAddress = newed;
        delete newed;
        CHILD_CHECK(!initial->Contains(grown));
        CHILD_CHECK(!initial->Contains(newedAddress));
        // Temporary allocators free without an ownership search; blocks from before
        // initialisation still go back to the start-up allocator, also when reallocated.
        memset(job2, 'j', 100);
        void* moved = ReallocateLabelled(job2, 200, 16, kMemTempJob1Frame, kAllocateOptionNone, "Tests", 1);
        CHILD_CHECK(!initial->Contains(job2));
        CHILD_CHECK(strcmp(NameOf(manager.GetAllocatorContainingPtr(moved)), "ALLOC_TEMP_JOB_1_FRAME") == 0);
        CHILD_CHECK(static_cast<char*>(moved)[99] == 'j');
        FreeLabelled(moved, kMemTempJob1Frame);
        // Job label blocks of the real allocator, freed while one from before is still alive
        // and after the last one is gone: each goes back to its allocator.
        BaseAllocator* job4 = manager.GetAllocator(kMemTempJob4Frame);
        for (int round = 0; round < 2; ++round)
        {
            if (round == 1)
            {
                FreeLabelled(job, kMemTempJob4Frame);
                CHILD_CHECK(!initial->Contains(job));
            }
            void* first = AllocateLabelled(100, 16, kMemTempJob4Frame, kAllocateOptionNone, "Tests", 1);
            void* second = AllocateLabelled(100, 16, kMemTempJob4Frame, kAllocateOptionNone, "Tests", 1);
            CHILD_CHECK(job4->Contains(first) && job4->Contains(second));
            CHILD_CHECK(job4->GetAllocatedMemorySize() != 0);
            FreeLabelled(first, kMemTempJob4Frame);
            FreeLabelled(second, kMemTempJob4Frame);
            CHILD_CHECK(job4->GetAllocatedMemorySize() == 0);
        }
        Pass();
    }

    void ShutdownReturnsEveryLabelToTheStartupAllocator()
    {
        MemoryManager& manager = GetMemoryManager();
        InitializeMainThreadMemory();
        void* during = AllocateLabelled(64, 16, kMemNewDelete, kAllocateOptionNone, "Tests", 1);
        // A worker whose stack the shutdown destroys: its later label 1 requests go to the
        // start-up allocator, never to the destroyed stack its thread still points at; its job
        // label requests likewise never to the slice it had open.
        std::binary_semaphore stackReady{0}, shutDown{0};
        std::thread worker([&] {
            manager.ThreadInitialize(64 * 1024);
            void* onStack = AllocateLabelled(64, 16, kMemTempAlloc, kAllocateOptionNone, "Tests", 1);
            CHILD_CHECK(strcmp(NameOf(manager.GetAllocatorContainingPtr(onStack)), "ALLOC_TEMP_THREAD") == 0);
            FreeLabelled(onStack, kMemTempAlloc);
            void* inSlice = AllocateLabelled(64, 16, kMemTempJobAlloc, kAllocateOptionNone, "Tests", 1);
            CHILD_CHECK(strcmp(NameOf(manager.GetAllocatorContainingPtr(inSlice)), "ALLOC_TEMP_JOB_4_FRAMES") == 0);
            FreeLabelled(AllocateLabelled(64, 16, kMemTempJobAlloc, kAllocateOptionNone, "Tests", 1), kMemTempJobAlloc);
            stackReady.release();
            CHILD_CHECK(shutDown.try_acquire_for(std::chrono::seconds(60)));
            void* late = AllocateLabelled(64, 16, kMemTempAlloc, kAllocateOptionNone, "Tests", 1);
            CHILD_CHECK(manager.GetAllocatorContainingPtr(late) == manager.GetInitialAllocator());
            FreeLabelled(late, kMemTempAlloc);
            CHILD_CHECK(!manager.GetInitialAllocator()->Contains(late));
            void* lateJob = AllocateLabelled(64, 16, kMemTempJobAlloc, kAllocateOptionNone, "Tests", 1);
            CHILD_CHECK(manager.GetAllocatorContainingPtr(lateJob) == manager.GetInitialAllocator());
            FreeLabelled(lateJob, kMemTempJobAlloc);
            CHILD_CHECK(!manager.GetInitialAllocator()->Contains(lateJob));
            manager.ThreadCleanup();
        });
        CHILD_CHECK(stackReady.try_acquire_for(std::chrono::seconds(60)));
        manager.FrameMaintenance(true);
        manager.ThreadCleanup();
        shutDown.release();
        worker.join();
        CHILD_CHECK(!manager.IsInitialized());
        CHILD_CHECK(manager.GetAllocatorCount() == 0);
        CHILD_CHECK(AllLabelsAt(manager.GetInitialAllocator()));
        void* after = AllocateLabelled(64, 16, kMemTempAlloc, kAllocateOptionNone, "Tests", 1);
        CHILD_CHECK(manager.GetAllocatorContainingPtr(after) == manager.GetInitialAllocator());
        FreeLabelled(after, kMemTempAlloc);
        // Initialisation happens once per process.
        InitializeMainThreadMemory();
        CHILD_CHECK(!manager.IsInitialized());
        // The new/delete allocator made at start-up lives on in the arena; its block is simply
        // no longer anybody's.
        CHILD_CHECK(manager.GetAllocatorContainingPtr(during) == nullptr);
        Pass();
    }

    void DebugAllocatorServesEveryLabel(const char* value, DebugAllocator::GuardMode expectedGuardMode)
    {
        static const char* argvWithValue[] = { "player", "-debugallocator", nullptr };
        static const char* argvWithout[] = { "player", "-DebugAllocator" };
        if (value != nullptr)
        {
            argvWithValue[2] = value;
            InitializeArguments(3, argvWithValue);
        }
        else
        {
            InitializeArguments(2, argvWithout);
        }
        MemoryManager& manager = GetMemoryManager();
        InitializeMainThreadMemory();
        CHILD_CHECK(manager.IsDebugAllocatorMode());
        CHILD_CHECK(manager.GetAllocatorCount() == 2);
        CHILD_CHECK(strcmp(NameOf(manager.GetAllocatorAt(0)), "ALLOC_DEBUG") == 0);
        CHILD_CHECK(strcmp(NameOf(manager.GetAllocatorAt(1)), "ALLOC_TEMP_THREAD") == 0);
        CHILD_CHECK(static_cast<DebugAllocator*>(manager.GetAllocatorAt(0))->GetGuardMode() == expectedGuardMode);
        CHILD_CHECK(AllLabelsAt(manager.GetAllocatorAt(0)));
        // No thread has a stack: label 1 is served under label 2, by the debug allocator.
        for (MemLabelId label : { kMemTempAlloc, kMemDefault, kMemNewDelete, kMemTempJobAlloc })
        {
            void* p = AllocateLabelled(40, 16, label, kAllocateOptionNone, "Tests", 1);
            CHILD_CHECK(manager.GetAllocatorContainingPtr(p) == manager.GetAllocatorAt(0));
            FreeLabelled(p, label);
            CHILD_CHECK(manager.GetAllocatorContainingPtr(p) == nullptr);
        }
        int* newed = new int[100];
        CHILD_CHECK(manager.GetAllocatorContainingPtr(newed) == manager.GetAllocatorAt(0));
        delete[] newed;
        Pass();
    }

    void JobBlockSizeFollowsPhysicalMemory(int megabytes, size_t expectedBlockSize)
    {
        DeviceInfoOverride::SetPhysicalMemoryMB(megabytes);
        MemoryManager& manager = GetMemoryManager();
        InitializeMainThreadMemory();
        for (int i = 1; i <= 4; ++i)
            CHILD_CHECK(manager.GetAllocatorAt(i)->GetReservedMemorySize() == expectedBlockSize);
        Pass();
    }

    void WorkerThreadBeforeInitializationHasNoStack()
    {
        std::thread([] {
            MemoryManager& manager = GetMemoryManager();
            manager.ThreadInitialize(64 * 1024);
            CHILD_CHECK(!manager.IsInitialized());
            void* p = AllocateLabelled(16, 16, kMemTempAlloc, kAllocateOptionNone, "Tests", 1);
            CHILD_CHECK(manager.GetAllocatorContainingPtr(p) == manager.GetInitialAllocator());
            FreeLabelled(p, kMemTempAlloc);
            manager.ThreadCleanup();
        }).join();
        CHILD_CHECK(!GetMemoryManager().IsMainThreadInitialized());
        Pass();
    }
}

TEST(MemoryManagerLifecycleTests, StartupAllocationsSurviveInitialization)
{
    EXPECT_EXIT(StartupAllocationsSurviveInitialization(), ::testing::ExitedWithCode(0), "");
}

TEST(MemoryManagerLifecycleTests, ShutdownReturnsEveryLabelToTheStartupAllocator)
{
    EXPECT_EXIT(ShutdownReturnsEveryLabelToTheStartupAllocator(), ::testing::ExitedWithCode(0), "");
}

TEST(MemoryManagerLifecycleTests, DebugAllocatorArgumentAndGuardModes)
{
    using GuardMode = DebugAllocator::GuardMode;
    struct Case { const char* value; GuardMode guardMode; };
    const Case cases[] = { { "0", GuardMode::kNone }, { "1", GuardMode::kReadOnly }, { "2", GuardMode::kInaccessible }, { "x", GuardMode::kInaccessible },
                           { nullptr, GuardMode::kInaccessible } };
    for (const Case& c : cases)
        EXPECT_EXIT(DebugAllocatorServesEveryLabel(c.value, c.guardMode), ::testing::ExitedWithCode(0), "")
            << (c.value != nullptr ? c.value : "(no value)");
}

TEST(MemoryManagerLifecycleTests, JobBlockSizeFollowsPhysicalMemory)
{
    struct Case { int megabytes; size_t blockSize; };
    const Case cases[] = { { 1024, 262144 }, { 2047, 262144 }, { 2048, 1048576 }, { 8192, 1048576 } };
    for (const Case& c : cases)
        EXPECT_EXIT(JobBlockSizeFollowsPhysicalMemory(c.megabytes, c.blockSize), ::testing::ExitedWithCode(0), "") << c.megabytes;
}

TEST(MemoryManagerLifecycleTests, WorkerThreadBeforeInitializationHasNoStack)
{
    EXPECT_EXIT(WorkerThreadBeforeInitializationHasNoStack(), ::testing::ExitedWithCode(0), "");
}

TEST(MemoryManagerLifecycleTests, ParentNeverInitialises)
{
    EXPECT_FALSE(GetMemoryManager().IsInitialized());
}
