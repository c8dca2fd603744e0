/*
 * Checks the scope chain through nesting on one thread and through a second thread that opens no
 * scope.
 */
#include "Runtime/Scripting/ManagedTempMemScope.h"

#include <gtest/gtest.h>

#include <thread>

TEST(ManagedTempMemScopeTests, NestedScopesRestoreThePreviousOneAndDisabledOnesChangeNothing)
{
    EXPECT_EQ(ManagedTempMemScope::GetCurrent(), nullptr);
    {
        ManagedTempMemScope outer(true);
        EXPECT_EQ(ManagedTempMemScope::GetCurrent(), &outer);
        {
            ManagedTempMemScope disabled(false);
            EXPECT_EQ(ManagedTempMemScope::GetCurrent(), &outer);
            ManagedTempMemScope inner(true);
            EXPECT_EQ(ManagedTempMemScope::GetCurrent(), &inner);
            // The link skips the disabled scope, which was opened in between but never became
            // current.
            EXPECT_EQ(inner.GetPrevious(), &outer);
        }
        EXPECT_EQ(ManagedTempMemScope::GetCurrent(), &outer);
    }
    EXPECT_EQ(ManagedTempMemScope::GetCurrent(), nullptr);
}

TEST(ManagedTempMemScopeTests, ScopesBelongToTheirThread)
{
    ManagedTempMemScope mainScope(true);
    // Starts non-null, so the null expected below can only have been written by the other thread.
    ManagedTempMemScope* seenOnOtherThread = &mainScope;
    std::thread other([&] { seenOnOtherThread = ManagedTempMemScope::GetCurrent(); });
    other.join();
    EXPECT_EQ(seenOnOtherThread, nullptr);
    EXPECT_EQ(ManagedTempMemScope::GetCurrent(), &mainScope);
}
