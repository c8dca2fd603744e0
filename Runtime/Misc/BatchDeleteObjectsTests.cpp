#include "Runtime/Misc/BatchDeleteObjects.h"

#include "Platform/DeviceInfo/DeviceInfo.h"
#include "Runtime/Misc/MiscTestTypes.h"
#include "Runtime/Threads/ThreadsTestSupport.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace
{
    std::mutex s_BatchMutex;
    std::vector<uint32_t> s_BatchCounts;

    void RecordBatch(uint32_t count)
    {
        std::lock_guard<std::mutex> lock(s_BatchMutex);
        s_BatchCounts.push_back(count);
    }

    std::vector<uint32_t> BatchCounts()
    {
        std::lock_guard<std::mutex> lock(s_BatchMutex);
        return s_BatchCounts;
    }

    class BatchDeleteObjectsTests : public ::testing::Test
    {
    protected:
        // A hung hand-over (Cleanup waits for the worker's exit) aborts the program instead of
        // hanging CI.
        TestWatchdog m_Watchdog{ "BatchDeleteObjectsTests: the deletion worker hung", std::chrono::seconds(120) };

        void SetUp() override
        {
            CountedDeletion::s_Destroyed = 0;
            CountedDeletion::s_DestructorMicroseconds = 0;
            s_BatchCounts.clear();
            BatchDeleteObjects::SetBatchObserver(&RecordBatch);
            BatchDeleteObjects::Initialize();
        }
        void TearDown() override
        {
            BatchDeleteObjects::Cleanup();
            BatchDeleteObjects::SetBatchObserver(nullptr);
            CountedDeletion::s_DestructorMicroseconds = 0;
        }

        static std::vector<int32_t> MakeObjects(int count)
        {
            std::vector<int32_t> ids;
            for (int i = 0; i < count; ++i)
                ids.push_back(CreateObjectFromCode<CountedDeletion>()->GetInstanceID());
            return ids;
        }
    };
}

TEST_F(BatchDeleteObjectsTests, SixHundredObjectsGoInBatchesOf256And256And88)
{
    std::vector<int32_t> ids = MakeObjects(600);
    BatchDeleteObjects::DeleteByInstanceIDs(ids.data(), uint32_t(ids.size()));
    // Unregistered at once, on the main thread.
    for (int32_t id : ids)
        ASSERT_EQ(nullptr, Object::IDToPointer(id));
    ASSERT_TRUE(WaitUntil([] { return CountedDeletion::s_Destroyed.load() == 600; }));
    ASSERT_TRUE(WaitUntil([] { return BatchCounts().size() == 3; }));
    EXPECT_EQ((std::vector<uint32_t> { 256, 256, 88 }), BatchCounts());
}

TEST_F(BatchDeleteObjectsTests, UnknownAndRepeatedIDsAreSkipped)
{
    std::vector<int32_t> ids = MakeObjects(2);
    // An ID without object, and each object twice in one batch: without the check the worker
    // would destroy and free an object twice (AddressSanitizer reports it).
    const int32_t batch[] = { ids[0], -999999, ids[1], ids[0], ids[1], ids[0] };
    BatchDeleteObjects::DeleteByInstanceIDs(batch, 6);
    BatchDeleteObjects::Cleanup();
    EXPECT_EQ(2, CountedDeletion::s_Destroyed.load());
    EXPECT_EQ((std::vector<uint32_t> { 6 }), BatchCounts());
}

TEST_F(BatchDeleteObjectsTests, CleanupWaitsForEveryQueuedBatch)
{
    // Slow destructors keep batches queued when Cleanup is called.
    CountedDeletion::s_DestructorMicroseconds = 200;
    std::vector<int32_t> ids = MakeObjects(1000);
    BatchDeleteObjects::DeleteByInstanceIDs(ids.data(), uint32_t(ids.size()));
    BatchDeleteObjects::Cleanup();
    EXPECT_FALSE(BatchDeleteObjects::IsRunning());
    EXPECT_EQ(1000, CountedDeletion::s_Destroyed.load());
}

TEST_F(BatchDeleteObjectsTests, ManySmallBatchesWrapTheStream)
{
    // The small ring of a device under 2,048 MiB; far more bytes than it holds go through, so
    // the writer waits for the worker and both sides wrap alike.
    BatchDeleteObjects::Cleanup();
    DeviceInfoOverride::SetPhysicalMemoryMB(1024);
    BatchDeleteObjects::Initialize();
    DeviceInfoOverride::SetPhysicalMemoryMB(-1);
    int total = 0;
    for (int round = 0; round < 400; ++round)
    {
        std::vector<int32_t> ids = MakeObjects(1 + round % 300);
        total += int(ids.size());
        BatchDeleteObjects::DeleteByInstanceIDs(ids.data(), uint32_t(ids.size()));
    }
    BatchDeleteObjects::Cleanup();
    EXPECT_EQ(total, CountedDeletion::s_Destroyed.load());
}

namespace
{
    void DestroyOtherOnWillDestroy(void* userData, Object*, int eventKind)
    {
        if (eventKind == kWillDestroyEvent)
            Object::DestroyObject(Object::IDToPointer(*static_cast<int32_t*>(userData)));
    }
}

TEST_F(BatchDeleteObjectsTests, AnObjectDestroyedByAnEarlierOnesCallbackIsNotUnregisteredAgain)
{
    std::vector<int32_t> ids = MakeObjects(3);
    int32_t victim = ids[1];
    Object::AddEvent(Object::IDToPointer(ids[0]), &DestroyOtherOnWillDestroy, &victim);
    BatchDeleteObjects::DeleteByInstanceIDs(ids.data(), 3);
    BatchDeleteObjects::Cleanup();
    EXPECT_EQ(3, CountedDeletion::s_Destroyed.load());
    for (int32_t id : ids)
        EXPECT_EQ(nullptr, Object::IDToPointer(id));
}
