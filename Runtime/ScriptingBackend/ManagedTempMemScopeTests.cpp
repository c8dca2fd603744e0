/*
 * Checks nesting, thread separation, holder reuse and concurrent use through what a scope shows
 * from outside: the current scope, the allocator pointers and the holder count. The pool and its
 * count belong to the process and carry over from test to test, so the tests compare with a count
 * taken at their start, not with a fixed number. Scopes are locals or are popped from the back of
 * a vector, which closes them innermost first.
 */
#include "Runtime/ScriptingBackend/ManagedTempMemScope.h"

#include "Runtime/Allocator/StackAllocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

TEST(ManagedTempMemScopeTests, NestedScopesRestoreThePreviousOneAndDisabledOnesChangeNothing)
{
    EXPECT_EQ(ManagedTempMemScope::GetCurrent(), nullptr);
    {
        ManagedTempMemScope outer(true);
        EXPECT_EQ(ManagedTempMemScope::GetCurrent(), &outer);
        {
            // Sits between two enabled scopes: inner must still name outer as its previous scope,
            // since a disabled scope is not part of the chain.
            ManagedTempMemScope disabled(false);
            EXPECT_EQ(ManagedTempMemScope::GetCurrent(), &outer);
            ManagedTempMemScope inner(true);
            EXPECT_EQ(ManagedTempMemScope::GetCurrent(), &inner);
            EXPECT_EQ(inner.GetPrevious(), &outer);
        }
        EXPECT_EQ(ManagedTempMemScope::GetCurrent(), &outer);
    }
    EXPECT_EQ(ManagedTempMemScope::GetCurrent(), nullptr);
}

TEST(ManagedTempMemScopeTests, ScopesBelongToTheirThread)
{
    ManagedTempMemScope mainScope(true);
    // Starts out non-null, so the null found after the join must have been written by the other
    // thread.
    ManagedTempMemScope* seenOnOtherThread = &mainScope;
    std::thread other([&] { seenOnOtherThread = ManagedTempMemScope::GetCurrent(); });
    other.join();
    EXPECT_EQ(seenOnOtherThread, nullptr);
    EXPECT_EQ(ManagedTempMemScope::GetCurrent(), &mainScope);
}

TEST(ManagedTempMemScopeTests, EachOpenScopeHasItsOwnHolderAndClosingFreesItsMemory)
{
    StackAllocator* outerAllocator = nullptr;
    StackAllocator* innerAllocator = nullptr;
    {
        ManagedTempMemScope outer(true);
        ManagedTempMemScope inner(true);
        // The addresses are kept for comparison after both scopes have closed; the holders that
        // contain these allocators live on in the pool.
        outerAllocator = outer.GetAllocator();
        innerAllocator = inner.GetAllocator();
        ASSERT_NE(nullptr, outerAllocator);
        ASSERT_NE(nullptr, innerAllocator);
        EXPECT_NE(outerAllocator, innerAllocator);
        void* listed = inner.Allocate(100, 16);
        ASSERT_NE(nullptr, listed);
        EXPECT_TRUE(innerAllocator->IsInBlock(listed));
        void* direct = innerAllocator->Allocate(64, 16); // not listed: released at the close too
        EXPECT_NE(nullptr, direct);
        EXPECT_NE(nullptr, outer.Allocate(16, 16));
        EXPECT_FALSE(innerAllocator->IsEmpty());
    }
    // The pool hands back the last holder returned (the outer one) first, both emptied.
    ManagedTempMemScope first(true);
    ManagedTempMemScope second(true);
    // Locals are destroyed in reverse order, so inner's holder was pushed first and outer's landed
    // on top of it; the next two pops therefore give outer's, then inner's.
    EXPECT_EQ(outerAllocator, first.GetAllocator());
    EXPECT_EQ(innerAllocator, second.GetAllocator());
    EXPECT_TRUE(first.GetAllocator()->IsEmpty());
    EXPECT_TRUE(second.GetAllocator()->IsEmpty());

    ManagedTempMemScope disabled(false);
    EXPECT_EQ(nullptr, disabled.GetAllocator());
    EXPECT_EQ(nullptr, disabled.Allocate(16, 16));
}

TEST(ManagedTempMemScopeTests, ANewThreadTakesAPooledHolderAndMakesOneOnlyWhenThePoolIsEmpty)
{
    // Every holder is free here; holding them all empties the pool.
    const int made = ManagedTempMemScope::GetHolderCount();
    std::vector<std::unique_ptr<ManagedTempMemScope>> held;
    for (int i = 0; i < made; ++i)
        held.push_back(std::make_unique<ManagedTempMemScope>(true));
    // As many scopes are open as there are holders, so each one found a pooled holder and none was
    // made.
    EXPECT_EQ(made, ManagedTempMemScope::GetHolderCount());

    // With the pool empty this thread has to make a holder, which goes to the pool when its scope
    // closes. The second thread takes that one, so the count stays at made + 1.
    std::thread first([] { ManagedTempMemScope scope(true); });
    first.join();
    EXPECT_EQ(made + 1, ManagedTempMemScope::GetHolderCount());
    std::thread second([] { ManagedTempMemScope scope(true); });
    second.join();
    EXPECT_EQ(made + 1, ManagedTempMemScope::GetHolderCount());

    // The order in which a vector destroys its elements is not fixed by the standard, so the
    // scopes are popped one at a time from the back.
    while (!held.empty())
        held.pop_back(); // innermost first
}

TEST(ManagedTempMemScopeTests, ThreadsOpenAndCloseNestedScopesAtOnce)
{
    constexpr int kThreads = 4;
    constexpr int kDepth = 3;
    const int before = ManagedTempMemScope::GetHolderCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([] {
            for (int round = 0; round < 2000; ++round)
            {
                ManagedTempMemScope a(true);
                ManagedTempMemScope b(true);
                ManagedTempMemScope c(true);
                static_cast<char*>(c.Allocate(32, 16))[0] = 1;
                // Ends the process at the first wrong link, whichever thread meets it.
                if (ManagedTempMemScope::GetCurrent() != &c || c.GetPrevious() != &b || b.GetPrevious() != &a)
                    std::abort();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // At most 4 * 3 = 12 scopes are open at once, so no more than 12 holders can be added. Fewer
    // is normal, since pooled holders are used first and the threads need not overlap fully.
    EXPECT_LE(ManagedTempMemScope::GetHolderCount(), before + kThreads * kDepth);
    EXPECT_EQ(nullptr, ManagedTempMemScope::GetCurrent());
}
