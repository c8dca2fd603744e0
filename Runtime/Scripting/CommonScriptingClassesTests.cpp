#include "Runtime/Scripting/CommonScriptingClasses.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Scripting/ScriptingManagedProxySupport.h"
#include "TestSupport/Scripting/ScriptingTestSupport.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "TestSupport/ScriptingBackend/ScriptingTestTypes.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    int s_Builds = 0;
    int s_Frees = 0;
    int s_ProxyLoads = 0;
    void BuildTable() { ++s_Builds; }
    void FreeTable() { ++s_Frees; }
    void LoadProxy() { ++s_ProxyLoads; }

    bool AllNull(const CommonScriptingClasses& table)
    {
        static const CommonScriptingClasses empty;
        return memcmp(&table, &empty, sizeof(table)) == 0;
    }
}

TEST(CommonScriptingClassesTests, NestedNamesWalkTheNestedClasses)
{
    TestLogCapture log;
    EXPECT_EQ(ScriptingTest::Inner::StaticClass(), CommonScriptingClasses::FindClass(Tarnix::kGameImageFileName, "Game", "Outer/Inner"));
    EXPECT_EQ(ScriptingTest::Outer::StaticClass(), CommonScriptingClasses::FindClass(Tarnix::kGameImageFileName, "Game", "Outer/"));
    EXPECT_EQ(nullptr, CommonScriptingClasses::FindClass(Tarnix::kGameImageFileName, "Game", "Outer/Missing"));
    EXPECT_EQ(nullptr, CommonScriptingClasses::FindClass("Missing.dll", "Game", "Outer"));
    EXPECT_EQ(0u, log.Count());

    EXPECT_EQ(nullptr, CommonScriptingClasses::RequireClass(Tarnix::kGameImageFileName, "Game", "Outer/Missing"));
    EXPECT_EQ(nullptr, CommonScriptingClasses::RequireMethod(Tarnix::kGameImageFileName, "Game", "Derived", "Missing"));
    EXPECT_EQ(nullptr, CommonScriptingClasses::RequireCorlibClass("System", "Missing"));
    EXPECT_EQ(nullptr, CommonScriptingClasses::RequireCorlibMethod("System", "String", "Missing"));
    ASSERT_EQ(4u, log.Count());
    EXPECT_EQ(std::string("Unable to find type [") + Tarnix::kGameImageFileName + "]Game.Outer/Missing", log.Messages()[0]);
    EXPECT_EQ(std::string("Unable to find method Missing in [") + Tarnix::kGameImageFileName + "]Game.Derived", log.Messages()[1]);
    EXPECT_EQ("Unable to find corlib type System.Missing", log.Messages()[2]);
    EXPECT_EQ("Unable to find method Missing in corlib System.String", log.Messages()[3]);
    EXPECT_NE(nullptr, CommonScriptingClasses::FindMethod(Tarnix::kGameImageFileName, "Game", "Derived", "OnlyInBase"));
}

TEST(CommonScriptingClassesTests, InitializeRebuildsTablesFillsEntriesAndLoadsProxies)
{
    CommonScriptingClasses::RegisterInitAndCleanup(&BuildTable, &FreeTable);
    CommonScriptingClasses::RegisterInitAndCleanup(&BuildTable, &FreeTable);
    ScriptingManagedProxyRegistry::Get()->Register("::Scripting::Game::CountingProxy", &LoadProxy, nullptr);
    s_Builds = s_Frees = s_ProxyLoads = 0;

    CommonScriptingClasses table;
    EXPECT_TRUE(AllNull(table));
    {
        TestLogCapture log;
        CommonScriptingClasses::Initialize(table);
        // The core library has every class and method the engine asks of it; the test core
        // module lacks some of the core table's entries, each named.
        for (const std::string& message : log.Messages())
        {
            EXPECT_EQ(0u, message.find("Unable to find")) << message;
            EXPECT_EQ(std::string::npos, message.find("corlib")) << message;
        }
    }
    EXPECT_EQ(1, s_Builds);
    EXPECT_EQ(1, s_ProxyLoads);
    EXPECT_EQ(Tarnix::String::StaticClass(), table.string);
    EXPECT_NE(nullptr, table.int32);
    EXPECT_NE(nullptr, table.iEnumeratorMoveNext);
    EXPECT_NE(nullptr, table.iDisposableDispose);
    EXPECT_NE(nullptr, table.dateTime);
    ASSERT_NE(nullptr, table.floatSingleArray);
    EXPECT_EQ(table.floatSingle, Scripting::GetEnumBaseType(table.floatSingleArray));
    EXPECT_STREQ("TrelmEngine.CoreModule.dll", table.coreModuleImage->GetFileName());

    // A second Initialize without Release rebuilds and refills.
    {
        TestLogCapture log;
        CommonScriptingClasses::Initialize(table);
    }
    EXPECT_EQ(2, s_Builds);
    EXPECT_NE(nullptr, table.string);

    CommonScriptingClasses::Release(table);
    EXPECT_EQ(1, s_Frees);
    EXPECT_TRUE(AllNull(table));
    ScriptingTest::InstallTestCoreTableSlots(); // the core table's release cleared them
}
