/*
 * Checks the core scripting-class table first as plain data, then as start-up fills it from the
 * test core module. The data test counts entries by kind and by whether they are required, and
 * ties a few slot constants to fixed positions. The start-up test needs its steps in order:
 * initialise while a required class is absent, complete the module, then initialise again and
 * compare the slots with the entries. Both tests finish by installing the test core table slots.
 */
#include "Runtime/Scripting/CoreScriptingClasses.h"

#include "Platform/Tarnix/Image.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "TestSupport/Scripting/ScriptingTestSupport.h"
#include "TestSupport/Core/TestLogCapture.h"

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
    // Index 0 counts optional entries and index 1 required ones. The expected numbers, 191 + 88 +
    // 79 + 3, add up to 361; an entry that only switches between required and optional moves two
    // of them while the total stays the same.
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
    // With 361 entries, slot 360 is the last one.
    EXPECT_EQ(360u, kYieldInstruction);
    EXPECT_FALSE(table.GetEntry(kYieldInstruction).required);
    ScriptingTest::InstallTestCoreTableSlots();
}

TEST(CoreScriptingClassesTests, AMissingRequiredEntryFailsStartUpWithItsMessage)
{
    CommonScriptingClasses common;
    // The first run completes the test core module; repeated runs start complete.
    if (CommonScriptingClasses::FindClass(kCoreModule, "TrelmEngine", "Transform") == nullptr)
    {
        TestLogCapture log;
        EXPECT_FALSE(CommonScriptingClasses::Initialize(common));
        bool named = false;
        for (const std::string& message : log.Messages())
            named = named || message == "Unable to find type [TrelmEngine.CoreModule.dll]TrelmEngine.Transform";
        EXPECT_TRUE(named);
        EXPECT_NE(0u, GetCoreScriptingClasses().GetMissingRequiredCount());
    }
    // The same object is filled again below, so what the first run left in it is released
    // beforehand.
    CommonScriptingClasses::Release(common);

    {
        TestLogCapture log; // reading the entries builds the table again
        ScriptingTest::CompleteTestCoreModule();
    }
    {
        TestLogCapture log;
        EXPECT_TRUE(CommonScriptingClasses::Initialize(common));
        for (const std::string& message : log.Messages())
            EXPECT_EQ(std::string::npos, message.find("CoreModule")) << message;
    }
    const ScriptingClassTable& table = GetCoreScriptingClasses();
    void* const* slots = table.GetSlots();
    ASSERT_NE(nullptr, slots);
    // Null slots are exactly the optional entries the assembly lacks (an optional class is
    // present when a required method is declared in it).
    for (size_t i = 0; i < table.GetCount(); ++i)
    {
        const ScriptingClassTableEntry& entry = table.GetEntry(i);
        // The attribute manager's tests register the optional DefaultExecutionOrder.
        bool present = entry.required || i == CoreScriptingClassSlot::kDefaultExecutionOrder;
        // Only an optional class not yet known to be present is searched for; an optional method
        // skips the loop and is expected to have a null slot. Name and namespace must both match,
        // since the same class name may occur in two namespaces.
        for (size_t j = 0; j < table.GetCount() && !present && entry.kind == ScriptingClassTableEntry::kClass; ++j)
            present = table.GetEntry(j).required && strcmp(table.GetEntry(j).className, entry.className) == 0 &&
                      strcmp(table.GetEntry(j).nameSpace, entry.nameSpace) == 0;
        EXPECT_EQ(present, slots[i] != nullptr) << i;
    }
    EXPECT_EQ(slots, GetCoreScriptingClasses().GetSlots()); // one build
    EXPECT_STREQ(kCoreModule, common.coreModuleImage->GetFileName());

    CommonScriptingClasses::Release(common);
    ScriptingTest::InstallTestCoreTableSlots();
}
