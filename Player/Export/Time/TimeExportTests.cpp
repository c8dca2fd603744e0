// The time calls through the script API without a time manager (the calls over a running manager
// are the script side's tests).

#include "Player/Export/Time/TimeExport.h"

#include "Player/Export/ExportTestSupport.h"
#include "Runtime/Input/TimeManager.h"
#include "Scripts/Engine/Core/Time.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using TrelmEngine::Time;

TEST(TimeExportTests, EveryCallRaisesWithoutTheTimeManager)
{
    ASSERT_EQ(nullptr, GetTimeManagerPtr());
    const std::string raised = "TrelmEngine.TrelmException: TrelmEngine.Time is not available: the time manager is not loaded.";
    const struct
    {
        const char* what;
        std::function<void()> call;
    } cases[] = {
        { "time", [] { Time::GetTime(); } },
        { "deltaTime", [] { Time::GetDeltaTime(); } },
        { "fixedTime", [] { Time::GetFixedTime(); } },
        { "unscaledTime", [] { Time::GetUnscaledTime(); } },
        { "unscaledDeltaTime", [] { Time::GetUnscaledDeltaTime(); } },
        { "fixedDeltaTime", [] { Time::GetFixedDeltaTime(); } },
        { "maximumDeltaTime", [] { Time::GetMaximumDeltaTime(); } },
        { "smoothDeltaTime", [] { Time::GetSmoothDeltaTime(); } },
        { "timeScale", [] { Time::GetTimeScale(); } },
        { "set timeScale", [] { Time::SetTimeScale(0.5f); } },
        { "frameCount", [] { Time::GetFrameCount(); } },
        { "realtimeSinceStartup", [] { Time::GetRealtimeSinceStartup(); } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(raised, ExportTest::RaisedBy(c.call)) << c.what;
}
