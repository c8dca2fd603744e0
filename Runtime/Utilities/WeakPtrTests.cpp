/*
 * Checks the reference count, the destruction of a record with its last reference, and the typed
 * target accessors. A test record with a counting destructor makes the moment of destruction
 * visible, so the tests that read the counter set it to zero first.
 */
#include "Runtime/Utilities/WeakPtr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
    int s_Destroyed = 0;

    class TestSharedData : public WeakPtrSharedData
    {
    public:
        TestSharedData(MemLabelId label, int tag) : WeakPtrSharedData(label), m_Tag(tag) {}
        ~TestSharedData() override { ++s_Destroyed; }
        int m_Tag;
    };
}

TEST(WeakPtrTests, LastReleaseDestroysTheRecord)
{
    s_Destroyed = 0;
    TestSharedData* data = WeakPtrSharedData::Create<TestSharedData>(kMemDefault, 7);
    EXPECT_EQ(1, data->GetRefCount());
    EXPECT_EQ(7, data->m_Tag);
    EXPECT_EQ(kMemDefault.identifier, data->GetMemoryLabel().identifier);
    EXPECT_EQ(nullptr, data->GetTarget());
    data->Retain();
    data->Release();
    EXPECT_EQ(0, s_Destroyed);
    data->Release();
    EXPECT_EQ(1, s_Destroyed);
}

TEST(WeakPtrTests, CountsAreSafeAcrossThreads)
{
    s_Destroyed = 0;
    TestSharedData* data = WeakPtrSharedData::Create<TestSharedData>(kMemDefault, 1);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([data]()
        {
            for (int i = 0; i < 10000; ++i)
            {
                // Each retain is paired with a release while the creator's reference stays held,
                // so the count cannot reach zero inside the threads.
                data->Retain();
                data->Release();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // All threads are joined by now, so 40,000 balanced pairs must leave just the creator's
    // reference.
    EXPECT_EQ(1, data->GetRefCount());
    data->Release();
    EXPECT_EQ(1, s_Destroyed);
}

TEST(WeakPtrTests, ATypedRecordReadsItsTargetUntilCleared)
{
    struct Plain
    {
        int value = 5;
    } plain;
    WeakPtr<Plain>::SharedData* data = WeakPtrSharedData::Create<WeakPtr<Plain>::SharedData>(kMemDefault, &plain);
    EXPECT_EQ(&plain, data->GetTarget());
    // Clearing the target leaves the record alive; its reference still has to be released.
    data->SetTarget(nullptr);
    EXPECT_EQ(nullptr, data->GetTarget());
    data->Release();
}
