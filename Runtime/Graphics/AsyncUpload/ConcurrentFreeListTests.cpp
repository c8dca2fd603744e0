/*
 * Exercises the pool through a record that counts its live instances, first for reuse and freeing
 * on one thread, then for exclusive ownership across four.
 */
#include "Runtime/Graphics/AsyncUpload/ConcurrentFreeList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
    std::atomic<int> s_Live{0};

    struct Record : AtomicLink
    {
        Record() { ++s_Live; }
        ~Record() { --s_Live; }
        std::string owned = "a string the record owns, longer than the small buffer";
        int value = 0;
    };
}

TEST(ConcurrentFreeListTests, TakesSparesFirstThenMakesNewAndDestroyFreesAll)
{
    {
        ConcurrentFreeList<Record> list(kMemGfxDevice);
        list.Init(2);
        EXPECT_EQ(s_Live, 2);
        Record* a = list.Take();
        Record* b = list.Take();
        Record* c = list.Take(); // none spare: a new one
        EXPECT_EQ(s_Live, 3);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(c) % 16, 0u);
        EXPECT_TRUE(a != b && b != c && a != c);
        list.Return(b);
        // The stack pops the record pushed last, so b comes straight back.
        EXPECT_EQ(list.Take(), b);
        // Destroy frees spare records only, so all three go back before the scope ends; one kept
        // out would leave s_Live at 1.
        list.Return(a);
        list.Return(b);
        list.Return(c);
    }
    EXPECT_EQ(s_Live, 0);
}

TEST(ConcurrentFreeListTests, ThreadsTakingAndReturningNeverShareARecord)
{
    ConcurrentFreeList<Record> list(kMemGfxDevice);
    list.Init(8);
    std::atomic<int> clashes{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5000; ++i)
            {
                Record* record = list.Take();
                record->value = t + 1;
                // Yielding between the write and the check gives a second holder of the same
                // record time to overwrite value, which would count as a clash.
                std::this_thread::yield();
                if (record->value != t + 1)
                    ++clashes;
                list.Return(record);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(clashes, 0);
}
