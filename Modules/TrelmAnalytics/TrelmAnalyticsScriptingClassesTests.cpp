#include "Modules/TrelmAnalytics/TrelmAnalyticsScriptingClasses.h"

#include "Modules/TrelmAnalytics/AnalyticsTestScripts.h"
#include "Runtime/Scripting/ScriptingClassTable.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace TrelmAnalyticsScriptingClassSlot;

TEST(TrelmAnalyticsScriptingClassesTests, AMissingSessionClassLogsItAndItsMethodOnceEach)
{
    TestLogCapture log;
    CleanupTrelmAnalyticsScriptingClasses();
    const ScriptingClassTable& table = GetTrelmAnalyticsScriptingClasses();
    ASSERT_EQ(8u, table.GetCount());
    for (size_t i = 0; i < table.GetCount(); ++i)
        EXPECT_TRUE(table.GetEntry(i).required) << i;
    ASSERT_EQ(2u, log.Count());
    EXPECT_EQ("Unable to find type [TrelmEngine.TrelmAnalyticsModule.dll]TrelmEngine.Analytics.AnalyticsSessionInfo", log.Messages()[0]);
    EXPECT_EQ("Unable to find method CallSessionStateChanged in [TrelmEngine.TrelmAnalyticsModule.dll]TrelmEngine.Analytics.AnalyticsSessionInfo",
              log.Messages()[1]);
    EXPECT_EQ(nullptr, table.GetSlots()[kAnalyticsSessionInfo]);
    EXPECT_NE(nullptr, table.GetSlots()[kRemoteSettings_RemoteSettingsUpdated]);

    // Its invoker calls nothing and reports nothing more.
    Invoke_AnalyticsSessionInfo_CallSessionStateChanged(1, 2, 3, true, nullptr);
    EXPECT_EQ(2u, log.Count());
}

TEST(TrelmAnalyticsScriptingClassesTests, TheRemoteSettingsInvokersPassTheirArgumentsAndExceptions)
{
    AnalyticsTest::Record& record = AnalyticsTest::GetRecord();
    record = AnalyticsTest::Record();
    // The table is built at its first use, reporting the missing session class: built here,
    // whichever test ran before, so that only the invokers' own reports are counted.
    GetTrelmAnalyticsScriptingClasses();
    {
        TestLogCapture log;
        Invoke_RemoteSettings_RemoteSettingsUpdateCompleted(true, false, 304, nullptr);
        EXPECT_TRUE(record.first);
        EXPECT_FALSE(record.second);
        EXPECT_EQ(304, record.value);
        Invoke_RemoteSettings_RemoteSettingsUpdated(false, nullptr);
        EXPECT_FALSE(record.first);
        Invoke_RemoteSettings_RemoteSettingsBeforeFetchFromServer(nullptr);
        EXPECT_EQ(3, record.calls);
        EXPECT_EQ(0u, log.Count());
    }

    const std::function<void(ScriptingExceptionPtr*)> calls[] = {
        [](ScriptingExceptionPtr* e) { Invoke_RemoteSettings_RemoteSettingsBeforeFetchFromServer(e); },
        [](ScriptingExceptionPtr* e) { Invoke_RemoteSettings_RemoteSettingsUpdateCompleted(true, true, 200, e); },
        [](ScriptingExceptionPtr* e) { Invoke_RemoteSettings_RemoteSettingsUpdated(true, e); },
    };
    record.raise = true;
    for (const auto& call : calls)
    {
        {
            TestLogCapture log;
            ScriptingExceptionPtr exception = nullptr;
            call(&exception);
            EXPECT_NE(nullptr, exception);
            EXPECT_EQ(0u, log.Count());
        }
        {
            TestLogCapture log;
            call(nullptr);
            EXPECT_EQ(1u, log.Count());
        }
    }
    record = AnalyticsTest::Record();
}
