#include "Runtime/Threads/SharedObject.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
    struct CountedObject : SharedObject
    {
        explicit CountedObject(std::atomic<int>& destroyed) : SharedObject(kMemDefault), m_Destroyed(destroyed) {}
        ~CountedObject() override { m_Destroyed.fetch_add(1); }
        std::atomic<int>& m_Destroyed;
    };
}

TEST(SharedObjectTests, ReleaseDropsOneReferenceAndTheLastDestroys)
{
    std::atomic<int> destroyed{0};
    CountedObject* first = TRELM_NEW(CountedObject, kMemDefault)(destroyed);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(1, first->GetRefCount());
    first->AddRef();
    CountedObject* second = first;

    SharedObject::Release(first);
    EXPECT_EQ(nullptr, first);
    EXPECT_EQ(1, second->GetRefCount());
    EXPECT_EQ(0, destroyed.load());

    SharedObject::Release(second);
    EXPECT_EQ(nullptr, second);
    EXPECT_EQ(1, destroyed.load());

    CountedObject* none = nullptr;
    SharedObject::Release(none); // null is left alone
    EXPECT_EQ(nullptr, none);
}

TEST(SharedObjectTests, HoldersOnSeveralThreadsDestroyExactlyOnce)
{
    for (int round = 0; round < 50; ++round)
    {
        std::atomic<int> destroyed{0};
        CountedObject* object = TRELM_NEW(CountedObject, kMemDefault)(destroyed);
        ASSERT_NE(nullptr, object);
        const int kHolders = 4;
        for (int i = 1; i < kHolders; ++i)
            object->AddRef();
        std::vector<std::thread> threads;
        for (int i = 0; i < kHolders; ++i)
            threads.emplace_back([object]() {
                CountedObject* reference = object;
                SharedObject::Release(reference);
            });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(1, destroyed.load());
    }
}
