// With the engine's own script images: the player's calls into the script Application, with no
// script callbacks registered, log nothing and do not call a quit off.
#include "Player/ApplicationScriptHooks.h"

#include "Player/PlayerLoop.h"
#include "Player/PlayerLoopSystems.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // Looks the slot up in the core table at the time of the call, so the scripting classes must
    // be loaded first.
    bool IsPlaceholderSlot(int slot)
    {
        return Scripting::IsPlaceholderMethod(GetCoreScriptingClasses().GetMethod(slot));
    }

    struct ApplicationScriptHooksTests : ::testing::Test
    {
        void SetUp() override
        {
            // A fatal failure here keeps the test body from running, so the bodies can use the
            // core table without checking again.
            ASSERT_NE(nullptr, GetMonoManager());
            ASSERT_TRUE(GetMonoManager()->IsScriptingReady());
        }
    };
}

TEST_F(ApplicationScriptHooksTests, TheApplicationMethodsOfTheCoreTableAreRealOnes)
{
    const int slots[] = {CoreScriptingClassSlot::kApplication_Internal_ApplicationWantsToQuit, CoreScriptingClassSlot::kApplication_Internal_ApplicationQuit,
                         CoreScriptingClassSlot::kApplication_InvokeFocusChanged, CoreScriptingClassSlot::kApplication_CallLowMemory,
                         CoreScriptingClassSlot::kApplication_InvokeOnBeforeRender};
    // The slot number is printed on failure because the loop would otherwise not tell which method
    // is a placeholder.
    for (int slot : slots)
        EXPECT_FALSE(IsPlaceholderSlot(slot)) << slot;
    EXPECT_FALSE(IsPlaceholderSlot(CoreScriptingClassSlot::kBatchRendererGroup_InvokeOnPerformCulling));
    EXPECT_FALSE(IsPlaceholderSlot(CoreScriptingClassSlot::kClassLibraryInitializer_Init));
    EXPECT_FALSE(IsPlaceholderSlot(CoreScriptingClassSlot::kScriptingUtility_IsManagedCodeWorking));
    EXPECT_FALSE(IsPlaceholderSlot(CoreScriptingClassSlot::kAsyncOperation_InvokeCompletionEvent));
    EXPECT_FALSE(IsPlaceholderSlot(CoreScriptingClassSlot::kTrelmSynchronizationContext_ExecuteTasks));
    // A null method is not reported as a placeholder.
    EXPECT_FALSE(Scripting::IsPlaceholderMethod(nullptr));
}

TEST_F(ApplicationScriptHooksTests, FocusLowMemoryAndQuitWithoutCallbacksLogNothingAndTheQuitGoesOn)
{
    TestLogCapture log;
    // Takes the script side's own set rather than the installed one, so hooks a host has put in
    // place do not matter here.
    const ApplicationScriptHooks& calls = GetApplicationScriptMethods();
    calls.focusChanged(false);
    calls.focusChanged(true);
    calls.lowMemory();
    EXPECT_TRUE(calls.wantsToQuit()) << "no script objects to the quit";
    calls.quit();
    // An exception or a missing method on the way would show up as a message, so an empty log is
    // part of the result.
    EXPECT_EQ(std::vector<std::string>(), log.Messages());
}

// The frame's before-render hook runs the empty before-render list once per frame.
TEST_F(ApplicationScriptHooksTests, TheBeforeRenderHookRunsTheEmptyListQuietly)
{
    PlayerLoopFunctionTable& table = GetPlayerLoopFunctionTable();
    // Installing the systems writes to the one shared table, so a copy is kept and put back at the
    // end.
    const PlayerLoopFunctionTable saved = table;
    InstallPlayerLoopSystems();
    ASSERT_NE(nullptr, table.beforeRender);
    {
        // The capture starts after the installation and covers the hook call alone.
        TestLogCapture log;
        table.beforeRender();
        EXPECT_EQ(std::vector<std::string>(), log.Messages());
    }
    table = saved;
}
