/*
 * Tests the scope on the main thread, then on a new thread that opens it twice. The worker stores
 * what it sees in atomics, and the assertions run after the join.
 */
#include "Runtime/ScriptingBackend/ScriptingThreadScope.h"

#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Threads/ThreadStackTop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(ScriptingThreadScopeTests, AttachesEngineThreadsOnceAndNeverTheMainThread)
{
    {
        ScriptingThreadScope scope(Scripting::GetDomain());
        EXPECT_FALSE(scope.DidAttach());
        EXPECT_NE(nullptr, ManagedTempMemScope::GetCurrent());
    }
    EXPECT_EQ(nullptr, ManagedTempMemScope::GetCurrent());

    // -1 means not written, so a step the worker skipped fails its check.
    std::atomic<int> firstAttached{-1}, secondAttached{-1}, attachedAfter{-1}, scopeOpen{-1};
    std::thread worker([&]() {
        int stackTop = 0;
        // Set before the first attach, from a local that outlives both scopes.
        SetCurrentThreadStackTop(&stackTop);
        {
            ScriptingThreadScope scope(Scripting::GetDomain());
            firstAttached = scope.DidAttach() ? 1 : 0;
            scopeOpen = ManagedTempMemScope::GetCurrent() != nullptr ? 1 : 0;
        }
        attachedAfter = Scripting::IsCurrentThreadAttached() ? 1 : 0; // the scope's end leaves it attached
        // Already attached, so the constructor returns early.
        ScriptingThreadScope again(Scripting::GetDomain());
        secondAttached = again.DidAttach() ? 1 : 0;
    });
    worker.join();
    EXPECT_EQ(1, firstAttached.load());
    EXPECT_EQ(1, scopeOpen.load());
    EXPECT_EQ(1, attachedAfter.load());
    EXPECT_EQ(0, secondAttached.load());
}
