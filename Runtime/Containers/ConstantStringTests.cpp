/*
 * Follows a string through its null, common and heap states, watching the text address and the
 * reference count to tell sharing from copying. The common table must exist first, so each test
 * runs the start-up registry; without it Assign would make heap copies even of common names.
 */
#include "Runtime/Containers/ConstantString.h"

#include "Runtime/Containers/CommonStringTable.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
    class ConstantStringTests : public ::testing::Test
    {
    protected:
        void SetUp() override { RegisterRuntimeInitializeAndCleanup::RunInitializations(); }
    };
}

TEST_F(ConstantStringTests, CommonNamesPointIntoTheBlock)
{
    char buffer[] = "m_Name";
    ConstantString a(buffer, kMemDefault);
    ConstantString b;
    b.Assign("m_NameTail", 6, kMemDefault);
    EXPECT_EQ(CommonString(m_Name), a.c_str());
    EXPECT_EQ(CommonString(m_Name), b.c_str());
    EXPECT_FALSE(a.IsHeapCopy());
    EXPECT_EQ(0, a.GetRefCount());
    a.Release();
    b.Release();
    EXPECT_EQ(nullptr, a.c_str());
    a.Release();   // releasing null is harmless
}

TEST_F(ConstantStringTests, HeapCopiesAreSharedAndCounted)
{
    ConstantString a("not a common name", kMemTempAlloc);
    ASSERT_TRUE(a.IsHeapCopy());
    EXPECT_STREQ("not a common name", a.c_str());
    EXPECT_EQ(1, a.GetRefCount());
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(a.c_str()) % 8);
    {
        ConstantString b(a);
        EXPECT_EQ(a.c_str(), b.c_str());
        EXPECT_EQ(2, a.GetRefCount());
        ConstantString c;
        c = b;
        EXPECT_EQ(3, a.GetRefCount());
        // Assigns c to itself through a reference; the count must neither drop nor grow.
        ConstantString& same = c;
        c = same;
        EXPECT_EQ(3, a.GetRefCount());
    }
    // b and c have left the scope and given back their two references.
    EXPECT_EQ(1, a.GetRefCount());
    a.Assign("other", kMemDefault);   // the old copy is freed here, under kMemTempAlloc
    EXPECT_STREQ("other", a.c_str());
    EXPECT_EQ(1, a.GetRefCount());
}

TEST_F(ConstantStringTests, LengthFormCopiesExactlyThoseBytes)
{
    ConstantString a;
    a.Assign("abcdef", 3, kMemDefault);
    EXPECT_STREQ("abc", a.c_str());
    // An empty text yields the canonical empty string, not the null state.
    a.Assign("", 0, kMemDefault);
    EXPECT_EQ(CommonStringTable::GetEmptyText(), a.c_str());
}

TEST_F(ConstantStringTests, AssigningFromItsOwnTextKeepsTheText)
{
    struct Case { size_t offset; size_t length; const char* expected; };
    const Case cases[] =
    {
        { 0, 19, "not a common m_Name" },   // the whole text
        { 4, 8, "a common" },               // a piece of it
        { 13, 6, "m_Name" },                // a piece that is a common name
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        ConstantString a("not a common m_Name", kMemDefault);
        // The second owner keeps the old block alive when a moves off it, so its text must be
        // intact and its count back at 1.
        ConstantString shared(a);
        a.Assign(a.c_str() + c.offset, c.length, kMemDefault);
        EXPECT_STREQ(c.expected, a.c_str());
        EXPECT_STREQ("not a common m_Name", shared.c_str());
        EXPECT_EQ(1, shared.GetRefCount());

        // Here nobody else shares the block, so it is freed during the assignment; the new value
        // must have been made from it by then.
        ConstantString b("not a common m_Name", kMemDefault);
        b.Assign(b.c_str() + c.offset, kMemDefault);   // the C-string form, to the end
        EXPECT_STREQ(&"not a common m_Name"[c.offset], b.c_str());
    }
}

TEST_F(ConstantStringTests, SetEmptyUsesTheCanonicalEmptyText)
{
    ConstantString a("x y z", kMemDefault);
    a.SetEmpty();
    EXPECT_EQ(CommonStringTable::GetEmptyText(), a.c_str());
    EXPECT_FALSE(a.IsHeapCopy());
    a.Release();
    // Empty and null are different states: releasing the empty string makes it null.
    EXPECT_EQ(nullptr, a.c_str());
}

TEST_F(ConstantStringTests, CopiesReleasedOnSeveralThreads)
{
    ConstantString original("shared across threads", kMemDefault);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([&original]()
        {
            for (int i = 0; i < 2000; ++i)
            {
                // Each round adds two references and drops both, 16000 increments over the four
                // threads; a lost update would leave the final count off 1.
                ConstantString copy(original);
                ConstantString second(copy);
            }
        });
    }
    // The threads use original by reference, so they must end before the count is read and
    // original is destroyed.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(1, original.GetRefCount());
}
