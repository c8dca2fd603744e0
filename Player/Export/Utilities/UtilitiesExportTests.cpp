// The script API's low-level calls, resolved by their signatures as script code resolves them.
#include "Player/Export/Utilities/UtilitiesExport.h"

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
    class UtilitiesExportTests : public ExportTest::Fixture
    {
    };

    typedef void FreeCall(void*, int32_t);
    typedef int32_t LayerValueCall(int32_t);
    typedef void ScheduleCall();

    std::atomic<int> s_JobRuns{0};
    void CountRun(void*) { s_JobRuns.fetch_add(1); }
}

TEST_F(UtilitiesExportTests, FreeReleasesOnlyTheTwoOwningAllocators)
{
    FreeCall* freeCall = ExportTest::Resolve<FreeCall>("Trelm.Collections.LowLevel.Unsafe.UnsafeUtility::Free(System.Void*,Trelm.Collections.Allocator)");
    ASSERT_NE(nullptr, freeCall);
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemNativeArray);
    ASSERT_NE(nullptr, allocator);
    void* block = TRELM_MALLOC(kMemNativeArray, 4096);
    const size_t held = allocator->GetAllocatedMemorySize();
    for (int32_t other : {0, 1, 2, 5, -1})
    {
        freeCall(block, other);
        EXPECT_EQ(held, allocator->GetAllocatedMemorySize()) << "allocator " << other;
    }
    freeCall(block, 4);
    EXPECT_LT(allocator->GetAllocatedMemorySize(), held);
    freeCall(TRELM_MALLOC(kMemTempJobAlloc, 64), 3);
}

TEST_F(UtilitiesExportTests, SortingLayerValuesCountFromTheDefaultLayer)
{
    LayerValueCall* valueOf = ExportTest::Resolve<LayerValueCall>("TrelmEngine.SortingLayer::GetLayerValueFromID(System.Int32)");
    ASSERT_NE(nullptr, valueOf);
    TagManagerStoredData before;
    tags->WriteStoredData(before, 0);
    TagManagerStoredData data = before;
    data.sortingLayers.clear();
    data.sortingLayers.push_back(SortingLayerEntry{"A", 11});
    data.sortingLayers.push_back(SortingLayerEntry{"Default", 0});
    data.sortingLayers.push_back(SortingLayerEntry{"B", 22});
    tags->ReadStoredData(data);
    EXPECT_EQ(-1, valueOf(11));
    EXPECT_EQ(0, valueOf(0));
    EXPECT_EQ(1, valueOf(22));
    EXPECT_EQ(0, valueOf(33));
    tags->ReadStoredData(before);
}

TEST_F(UtilitiesExportTests, ScheduleBatchedJobsKicksTheGlobalBatch)
{
    ScheduleCall* schedule = ExportTest::Resolve<ScheduleCall>("Trelm.Jobs.JobHandle::ScheduleBatchedJobs()");
    ASSERT_NE(nullptr, schedule);
    // This program starts no job system of its own.
    const bool started = GetJobQueue() == nullptr;
    if (started)
        InitializeJobSystem();
    JobBatchDispatcher* dispatcher = GetGlobalBatchDispatcher();
    ASSERT_NE(nullptr, dispatcher);
    s_JobRuns = 0;
    JobFence fence;
    dispatcher->ScheduleJob(fence, &CountRun, nullptr);
    EXPECT_EQ(1, dispatcher->GetJobsInBatch());
    schedule();
    EXPECT_EQ(0, dispatcher->GetJobsInBatch());
    SyncFence(fence);
    EXPECT_EQ(1, s_JobRuns.load());
    if (started)
    {
        ShutdownJobSystem();
        CleanupJobSystem();
    }
}
