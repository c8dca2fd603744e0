#include "Runtime/Scripting/CoreScriptingClasses.h"

#include "Platform/Tarnix/Image.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingTestSupport.h"
#include "Runtime/Utilities/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
    const char* const kCoreModule = "TrelmEngine.CoreModule.dll";
}

TEST(CoreScriptingClassesTests, TheEntriesAreTheEnginesCountsAndSpotChecks)
{
    TestLogCapture log;
    const ScriptingClassTable& table = GetCoreScriptingClasses();
    ASSERT_EQ(361u, table.GetCount());
    int classes[2] = { 0, 0 }, methods[2] = { 0, 0 };
    for (size_t i = 0; i < table.GetCount(); ++i)
    {
        const ScriptingClassTableEntry& entry = table.GetEntry(i);
        (entry.kind == ScriptingClassTableEntry::kClass ? classes : methods)[entry.required ? 1 : 0]++;
    }
    EXPECT_EQ(191, classes[1]);
    EXPECT_EQ(88, classes[0]);
    EXPECT_EQ(79, methods[1]);
    EXPECT_EQ(3, methods[0]);

    using namespace CoreScriptingClassSlot;
    EXPECT_STREQ("CallLowMemory", table.GetEntry(26).methodName);
    EXPECT_EQ(26u, kApplication_CallLowMemory);
    EXPECT_STREQ("EarlyUpdate/UpdateInputManager", table.GetEntry(kEarlyUpdate_UpdateInputManager).className);
    EXPECT_EQ(251u, kObject);
    EXPECT_EQ(345u, kTransform);
    EXPECT_STREQ("ExposedReference`1", table.GetEntry(kExposedReference_1).className);
    EXPECT_EQ(360u, kYieldInstruction);
    EXPECT_FALSE(table.GetEntry(kYieldInstruction).required);
    ScriptingTest::InstallTestCoreTableSlots();
}

// The tests' core module lacks required entries (the engine's own assemblies have them all:
// Scripts/Engine): start-up fails and names each missing one, and the build goes on to the end.
TEST(CoreScriptingClassesTests, AMissingRequiredEntryFailsStartUpWithItsMessage)
{
    CommonScriptingClasses common;
    {
        TestLogCapture log;
        EXPECT_FALSE(CommonScriptingClasses::Initialize(common));
        bool named = false;
        for (const std::string& message : log.Messages())
            named = named || message == "Unable to find type [TrelmEngine.CoreModule.dll]TrelmEngine.Transform";
        EXPECT_TRUE(named);
    }
    const ScriptingClassTable& table = GetCoreScriptingClasses();
    EXPECT_NE(0u, table.GetMissingRequiredCount());
    // Entries the module has are found after the missing ones.
    EXPECT_NE(nullptr, table.GetMethod(CoreScriptingClassSlot::kStackTraceUtility_SetProjectFolder));
    EXPECT_NE(nullptr, table.GetMethod(CoreScriptingClassSlot::kTrelmSynchronizationContext_InitializeSynchronizationContext));
    EXPECT_STREQ(kCoreModule, common.coreModuleImage->GetFileName());
    CommonScriptingClasses::Release(common);
    ScriptingTest::InstallTestCoreTableSlots();
}
