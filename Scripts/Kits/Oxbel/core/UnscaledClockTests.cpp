// The kit's clock on the engine's time manager over a clock the test advances: with the time
// scale at 0 it reads the frame's real step, the same twice in one frame.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "TestSupport/Input/TestPlatformCalls.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Kits/Oxbel/core/OxbelTestSupport.h"
#include "Scripts/Kits/Oxbel/core/UnscaledClock.h"

namespace UnscaledClockTest
{
using Oxbel::UnscaledClock;

class UnscaledClockTests : public OxbelTest::OxbelFixture
{
protected:
    void SetUp() override
    {
        OxbelFixture::SetUp();
        platform.clock = 50.0;
        time = CreateObjectFromCode<TimeManager>();
        SetManagerBySlot(ManagerContext::kTimeManager, time);
        Frame(0.0625);
        Frame(0.0625);
    }
    void TearDown() override
    {
        TrelmEngine::Time::SetTimeScale(1.0f);
        SetManagerBySlot(ManagerContext::kTimeManager, nullptr);
        ::Object::DestroyObject(time);
        OxbelFixture::TearDown();
    }
    void Frame(double seconds)
    {
        *platform.clock += seconds;
        time->Update();
    }

    TestPlatformCalls platform;
    TimeManager* time = nullptr;
};

TEST_F(UnscaledClockTests, WithTheTimeScaleAtZeroItReadsTheRealStepTheSameAllFrame)
{
    TrelmEngine::Time::SetTimeScale(0.0f);
    Frame(0.125);
    const float start = UnscaledClock::GetTime();
    EXPECT_EQ(0.0f, TrelmEngine::Time::GetDeltaTime());
    EXPECT_FLOAT_EQ(0.125f, UnscaledClock::GetDeltaTime());
    EXPECT_EQ(UnscaledClock::GetDeltaTime(), UnscaledClock::GetDeltaTime());
    EXPECT_EQ(TrelmEngine::Time::GetUnscaledDeltaTime(), UnscaledClock::GetDeltaTime());
    Frame(0.25);
    EXPECT_FLOAT_EQ(0.25f, UnscaledClock::GetDeltaTime());
    EXPECT_FLOAT_EQ(start + 0.25f, UnscaledClock::GetTime());
    EXPECT_EQ(UnscaledClock::GetTime(), UnscaledClock::GetTime());
    EXPECT_EQ(TrelmEngine::Time::GetUnscaledTime(), UnscaledClock::GetTime());
}
} // namespace UnscaledClockTest
