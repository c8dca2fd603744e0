/*
 * Drives a TimeManager with a hand-set platform clock and checks the frame clock, the fixed steps,
 * the corrected settings and the garbage collection budgets. The fixture creates a fresh manager
 * for each test, puts it in the manager slot and swaps in a collector that records budgets. Tests
 * move the clock forward and then call Update or a whole RunFrame, so each elapsed time is chosen
 * exactly. Those that need measured frames first use up the two special updates after a reset
 * through StartMeasuredFrames. Two tests let a callback destroy the manager and then clear m_Time,
 * so that TearDown does not destroy it again.
 */
#include "Runtime/Input/TimeManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Input/TestPlatformCalls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// The collector the frame-end hook feeds in these tests: records every budget.
bool s_CollectorEnabled = true;
// IncrementalCollector holds plain function pointers with no context argument, so the fakes keep
// their state at namespace scope and SetUp has to clear it.
std::vector<int64_t> s_Budgets;
bool FakeIsEnabled() { return s_CollectorEnabled; }
bool FakeCollect(int64_t budget) { s_Budgets.push_back(budget); return true; }
const IncrementalCollector kFakeCollector = { &FakeIsEnabled, &FakeCollect };

// Not cleared between tests; a test compares it with the value it had before.
int s_TimeResets = 0;
void CountTimeReset() { ++s_TimeResets; }

TimeManager* s_DestroyOnReset = nullptr;
// Serves both as a reset callback and, through a lambda, as a collector. It acts once for each
// time the pointer is set: the pointer is null afterwards, so a further call does nothing.
void DestroyOnReset()
{
    if (s_DestroyOnReset != nullptr)
        Object::DestroyObject(s_DestroyOnReset);
    s_DestroyOnReset = nullptr;
}

class TimeManagerTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the manager exists, because its constructor takes this reading as the start
        // of real time.
        m_Platform.clock = 100.0;
        s_Budgets.clear();
        s_CollectorEnabled = true;
        TimeManager::SetIncrementalCollector(&kFakeCollector);
        m_Time = CreateObjectFromCode<TimeManager>();
        SetManagerBySlot(ManagerContext::kTimeManager, m_Time);
    }

    void TearDown() override
    {
        // The slot is emptied first, so it does not point to a destroyed manager.
        SetManagerBySlot(ManagerContext::kTimeManager, nullptr);
        // Null when the test has already had the manager destroyed.
        if (m_Time != nullptr)
            Object::DestroyObject(m_Time);
        // The collector pointer is static in TimeManager and would otherwise carry the fake over
        // into later tests.
        TimeManager::SetIncrementalCollector(nullptr);
    }

    // The first update after a reset does not advance and the second is nominal: after this the
    // measured frames begin.
    void StartMeasuredFrames()
    {
        // On return the frame time is 0.02 x scale and m_ZeroTime matches the present clock, so
        // the next update measures exactly what a test adds to the clock.
        m_Time->Update();
        *m_Platform.clock += 0.02;
        m_Time->Update();
    }

    // One frame of the player loop: the start hook, work seconds with the clock update, the end
    // hook, then idle seconds until the next frame.
    void RunFrame(double work, double idle)
    {
        // The order matters: the start hook stores its reading under the frame count that Update
        // then raises, and the end hook uses the raised count to find the oldest slot.
        m_Time->FrameHook(TimeManager::kFrameStart);
        *m_Platform.clock += work;
        m_Time->Update();
        m_Time->FrameHook(TimeManager::kFrameEnd);
        *m_Platform.clock += idle;
    }

    // Runs one fixed-update phase to its end and returns the number of steps, adding the fixed
    // time of each to times if given. The limit of 1000 stops a phase that does not end; the loop
    // is then left inside a step, so the check for IsUsingFixedTimeStep below fails.
    int CountFixedSteps(std::vector<double>* times = nullptr)
    {
        int steps = 0;
        while (m_Time->StepFixedTime() && steps < 1000)
        {
            EXPECT_TRUE(m_Time->IsUsingFixedTimeStep());
            // Exact equality is right here, since the active record is a copy.
            EXPECT_EQ(m_Time->GetCurTime(), m_Time->GetFixedTime()) << "the active record is the fixed clock";
            if (times != nullptr)
                times->push_back(m_Time->GetFixedTime());
            ++steps;
        }
        EXPECT_FALSE(m_Time->IsUsingFixedTimeStep());
        // The call that returned false has put the frame clock back in the active record.
        EXPECT_EQ(m_Time->GetCurTime(), m_Time->GetFrameTime());
        return steps;
    }

    TestPlatformCalls m_Platform;
    TimeManager* m_Time = nullptr;
};
}

TEST_F(TimeManagerTests, DefaultsAndInstalledTimeSource)
{
    EXPECT_FLOAT_EQ(m_Time->GetFixedDeltaTime(), 0.02f);
    EXPECT_FLOAT_EQ(m_Time->GetMaximumDeltaTime(), 0.33333334f);
    EXPECT_FLOAT_EQ(m_Time->GetTimeScale(), 1.0f);
    EXPECT_FLOAT_EQ(m_Time->GetMaximumParticleDeltaTime(), 0.03f);
    EXPECT_EQ(&GetTimeManager(), m_Time);
    EXPECT_EQ(&GetTimeSource(), static_cast<TimeSource*>(m_Time));

    // A world that plays starts with a nominal frame's delta.
    EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), 0.02f);
    EXPECT_FLOAT_EQ(m_Time->GetInvDeltaTime(), 50.0f);
    EXPECT_FLOAT_EQ(m_Time->GetFixedTimeHolder().m_InvDeltaTime, 50.0f);
    EXPECT_FLOAT_EQ(m_Time->GetFixedTimeHolder().m_SmoothDeltaTime, 0.02f) << "AwakeFromLoad";
}

TEST_F(TimeManagerTests, DestroyedManagerUninstallsItself)
{
    // Takes over as time source from m_Time, which stays in the manager slot.
    TimeManager* other = CreateObjectFromCode<TimeManager>();
    EXPECT_EQ(&GetTimeSource(), static_cast<TimeSource*>(other)) << "the newest manager is installed";
    Object::DestroyObject(other);
    // The source falls back to a clock that stands at frame 0; m_Time is not installed again.
    EXPECT_EQ(GetTimeSource().GetFrameCount(), 0);
    EXPECT_NE(&GetTimeSource(), static_cast<TimeSource*>(other));
}

TEST_F(TimeManagerTests, FirstThreeUpdatesAfterReset)
{
    int resets = s_TimeResets;
    GlobalCallbacks::Get().TimeReset().Register(&CountTimeReset);
    // Clears the counts and clocks but keeps the time scale and the fixed step.
    m_Time->ResetTime(true);
    GlobalCallbacks::Get().TimeReset().Unregister(&CountTimeReset);
    EXPECT_EQ(s_TimeResets, resets + 1) << "the time-reset callbacks";

    // 1: counts the frame, advances nothing.
    *m_Platform.clock += 0.5;
    // The early return in Update comes after the counters and the unscaled time, so those move
    // while the game time stays at 0.
    m_Time->Update();
    EXPECT_EQ(m_Time->GetFrameCount(), 1);
    EXPECT_EQ(m_Time->GetRenderFrameCount(), 1);
    EXPECT_EQ(m_Time->GetCurTime(), 0.0);
    EXPECT_FLOAT_EQ(m_Time->GetDynamicTimeHolder().m_UnscaledDeltaTime, 0.5f);
    EXPECT_DOUBLE_EQ(m_Time->GetDynamicTimeHolder().m_UnscaledTime, 0.5);

    // 2: the nominal 0.02 whatever the clock did; the smoothing restarts.
    *m_Platform.clock += 0.25;
    // Only the unscaled delta shows the real 0.25 s.
    m_Time->Update();
    EXPECT_DOUBLE_EQ(m_Time->GetCurTime(), 0.02);
    EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), 0.02f);
    EXPECT_FLOAT_EQ(m_Time->GetSmoothDeltaTime(), 0.02f);
    EXPECT_EQ(m_Time->GetDynamicTimeHolder().m_SmoothingWeight, 0.0f);
    EXPECT_FLOAT_EQ(m_Time->GetUnscaledDeltaTime(), 0.25f);

    // 3: the measured time, from there on (scale 1: exactly the clock's advance).
    *m_Platform.clock += 0.05;
    // The nominal update anchored the clock at 0.02, so 0.05 s later it reads 0.07.
    m_Time->Update();
    EXPECT_NEAR(m_Time->GetCurTime(), 0.07, 1e-9);
    EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(m_Time->GetInvDeltaTime(), 20.0f);
    EXPECT_FLOAT_EQ(m_Time->GetSmoothDeltaTime(), 0.05f) << "from weight 0 the smoothed delta is the delta";
    EXPECT_FLOAT_EQ(m_Time->GetDynamicTimeHolder().m_SmoothingWeight, 0.2f);
    EXPECT_DOUBLE_EQ(m_Time->GetDynamicTimeHolder().m_LastTime, 0.02);
    EXPECT_EQ(m_Time->GetFrameCount(), 3);
    // Real time counts all three steps: 0.5 + 0.25 + 0.05.
    EXPECT_NEAR(m_Time->GetRealtimeSinceStartup(), 0.8, 1e-9);

    // 4: smoothing weight 0.36, k = 0.2 / 0.36.
    *m_Platform.clock += 0.01;
    // The weight goes from 0.2 to 0.2 x 0.8 + 0.2 = 0.36, so k is about 0.556 and the smoothed
    // delta about 0.0278, between the old 0.05 and the new 0.01.
    m_Time->Update();
    const float k = 0.2f / 0.36f;
    EXPECT_NEAR(m_Time->GetSmoothDeltaTime(), k * 0.01f + (1.0f - k) * 0.05f, 1e-7);
}

// The reset callbacks are the last thing ResetTime does: one may destroy the manager.
TEST_F(TimeManagerTests, ResetCallbackMayDestroyTheManager)
{
    s_DestroyOnReset = m_Time;
    GlobalCallbacks::Get().TimeReset().Register(&DestroyOnReset);
    // The manager is gone when this returns; only the pointers in the fixture and the slot are
    // left to clear.
    m_Time->ResetTime(true);
    GlobalCallbacks::Get().TimeReset().Unregister(&DestroyOnReset);
    m_Time = nullptr;
    SetManagerBySlot(ManagerContext::kTimeManager, nullptr);
    EXPECT_EQ(GetTimeSource().GetFrameCount(), 0) << "the stopped clock again";
}

TEST_F(TimeManagerTests, TimeScaleTable)
{
    struct Case
    {
        float scale;
        double expectedDelta; // for a measured 0.05 s frame
    };
    const Case cases[] = {
        { 0.0f, 0.0 },
        { 1.0f, 0.05 },
        { 1.0000005f, 0.05 }, // within 1e-6 of 1: the measured time itself
        { 2.0f, 0.1 },
        { 0.5f, 0.025 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scale);
        m_Time->SetTimeScale(c.scale);
        // The scale is set before the reset and survives it, so the nominal frame already uses it.
        m_Time->ResetTime(true);
        StartMeasuredFrames();
        const double before = m_Time->GetCurTime();
        const double unscaledBefore = m_Time->GetUnscaledTime();
        EXPECT_NEAR(before, c.scale * 0.02, 1e-7) << "the nominal frame is 0.02 x scale";
        *m_Platform.clock += 0.05;
        m_Time->Update();
        EXPECT_NEAR(m_Time->GetCurTime() - before, c.expectedDelta, 1e-6);
        EXPECT_NEAR(m_Time->GetUnscaledTime() - unscaledBefore, 0.05, 1e-9) << "unscaled time keeps running";
        // InverseDelta gives 1 for a delta of 0, not infinity.
        if (c.scale == 0.0f)
        {
            EXPECT_EQ(m_Time->GetDeltaTime(), 0.0f);
            EXPECT_EQ(m_Time->GetInvDeltaTime(), 1.0f);
        }
    }
}

// At scale 1 Update takes the measured time itself instead of adding a float delta, so 1000 frames
// pile up no float rounding. EXPECT_DOUBLE_EQ allows a difference of 4 units in the last place.
TEST_F(TimeManagerTests, ScaleOneTracksTheClockWithoutDrift)
{
    StartMeasuredFrames();
    const double start = m_Time->GetCurTime();
    const double clockStart = *m_Platform.clock;
    for (int i = 0; i < 1000; ++i)
    {
        *m_Platform.clock += 0.016;
        m_Time->Update();
    }
    EXPECT_DOUBLE_EQ(m_Time->GetCurTime() - start, *m_Platform.clock - clockStart);
}

TEST_F(TimeManagerTests, LongFrameIsClampedAndNotCaughtUp)
{
    m_Time->SetTimeScale(2.0f);
    StartMeasuredFrames();
    const double before = m_Time->GetCurTime();
    *m_Platform.clock += 2.0;
    m_Time->Update();
    // The maximum applies to real time before scaling, so scale 2 advances 2/3 s.
    EXPECT_NEAR(m_Time->GetCurTime() - before, 2.0 * 0.33333334, 1e-6);
    const double after = m_Time->GetCurTime();
    *m_Platform.clock += 0.05;
    // m_ZeroTime was moved forward by the long frame, so this one measures only its own 0.05 s,
    // doubled by the scale.
    m_Time->Update();
    EXPECT_NEAR(m_Time->GetCurTime() - after, 0.1, 1e-6) << "the lost 1.67 s stays lost";
}

TEST_F(TimeManagerTests, UpdatesWithinTheMinimumDeltaAdvanceByIt)
{
    m_Time->SetTimeScale(3.0f);
    StartMeasuredFrames();
    const double before = m_Time->GetCurTime();
    *m_Platform.clock += 1e-6;
    m_Time->Update();
    // The minimum of 1e-5 replaces the measured 1e-6 before scaling, and scale 3 makes it 3e-5.
    // That is above the limit in InverseDelta, so the true inverse is returned and not 1.
    EXPECT_NEAR(m_Time->GetCurTime() - before, 3e-5, 1e-12);
    EXPECT_FLOAT_EQ(m_Time->GetInvDeltaTime(), 1.0f / 3e-5f);
}

TEST_F(TimeManagerTests, FixedStepsPerFrame)
{
    // Right after a reset: one step at fixed time 0, none after it.
    std::vector<double> times;
    EXPECT_TRUE(m_Time->IsFixedStepDue());
    // The step comes from the reset flag alone: the frame time is still 0, so by the clocks
    // nothing is due.
    EXPECT_EQ(CountFixedSteps(&times), 1);
    EXPECT_EQ(times, std::vector<double>{ 0.0 });
    EXPECT_FALSE(m_Time->IsFixedStepDue());

    StartMeasuredFrames(); // frame time 0.02
    times.clear();
    // The step that lands on the frame time counts as due, because the comparison is "less than or
    // equal" and 0.02 as a float is slightly below 0.02 as a double.
    EXPECT_EQ(CountFixedSteps(&times), 1);
    ASSERT_EQ(times.size(), 1u);
    EXPECT_NEAR(times[0], 0.02, 1e-9);

    // 0.07 s later: frame time 0.09, fixed steps at 0.04, 0.06, 0.08.
    *m_Platform.clock += 0.07;
    m_Time->Update();
    times.clear();
    // The step to 0.10 would pass 0.09, so 0.01 s stays over for the next frame.
    EXPECT_EQ(CountFixedSteps(&times), 3);
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[0], 0.04, 1e-7);
    EXPECT_NEAR(times[2], 0.08, 1e-7);
    EXPECT_NEAR(m_Time->GetFixedTimeHolder().m_LastTime, 0.06, 1e-7);

    // A long frame runs at most the clamp's worth of steps.
    *m_Platform.clock += 5.0;
    m_Time->Update();
    // The clamp lets the frame time grow by 1/3 s to about 0.423. From 0.08 that is 17 steps of
    // 0.02; the range leaves room for rounding at the edge.
    const int steps = CountFixedSteps();
    EXPECT_GE(steps, 16);
    EXPECT_LE(steps, 17);
}

TEST_F(TimeManagerTests, FixedUnscaledTimeFollowsTheScale)
{
    m_Time->SetTimeScale(0.5f);
    StartMeasuredFrames(); // frame time 0.01, unscaled 0.02
    *m_Platform.clock += 0.1;          // frame time 0.06, unscaled 0.12
    m_Time->Update();
    // The unscaled times of the steps are 0, 0.04, 0.08 and 0.12, each worked back from the frame
    // clock: for the first, 0.12 + (0 - 0.06) / 0.5 = 0.
    EXPECT_EQ(CountFixedSteps(), 4) << "0 (first after reset), 0.02, 0.04, 0.06";
    // Each step of 0.02 scaled is 0.04 real; the last lies where the frame clock is.
    const TimeHolder& fixed = m_Time->GetFixedTimeHolder();
    EXPECT_NEAR(fixed.m_UnscaledDeltaTime, 0.04, 1e-6);
    EXPECT_NEAR(fixed.m_UnscaledTime, 0.12 + (fixed.m_Time - m_Time->GetFrameTime()) / 0.5, 1e-9);
    EXPECT_NEAR(fixed.m_UnscaledTime, 0.12, 1e-6);
}

TEST_F(TimeManagerTests, ScaleZeroRunsOnlyTheFirstFixedStep)
{
    m_Time->SetTimeScale(0.0f);
    StartMeasuredFrames();
    // The first step after a reset needs no elapsed time. Later ones would need the frame time to
    // reach 0.02, which does not happen at scale 0.
    EXPECT_EQ(CountFixedSteps(), 1);
    for (int i = 0; i < 5; ++i)
    {
        *m_Platform.clock += 0.1;
        m_Time->Update();
        EXPECT_EQ(CountFixedSteps(), 0);
    }
    EXPECT_EQ(m_Time->GetCurTime(), 0.0);
}

TEST_F(TimeManagerTests, CheckConsistencyTable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float fixed, maximum, scale, particle;
        float expectedFixed, expectedMaximum, expectedScale, expectedParticle;
    };
    // Rows hold the four stored values and then the four results. In the second row 25 is cut to
    // 10 first, and both maxima then rise to 10. In the last row -inf becomes the default 0.02 and
    // not the lower bound 0.0001, because the test for finite values comes before the clamp.
    const Case cases[] = {
        { 0.0f, 0.33333334f, 1.0f, 0.03f, 0.0001f, 0.33333334f, 1.0f, 0.03f },
        { 25.0f, 0.33333334f, 1.0f, 0.03f, 10.0f, 10.0f, 1.0f, 10.0f },
        { 0.05f, 0.01f, 1.0f, 0.01f, 0.05f, 0.05f, 1.0f, 0.05f }, // maxima raised to the fixed step
        { nan, 0.33333334f, 1.0f, 0.03f, 0.02f, 0.33333334f, 1.0f, 0.03f },
        { -inf, nan, nan, inf, 0.02f, 0.33333334f, 1.0f, 0.03f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fixed);
        m_Time->SetFixedDeltaTime(c.fixed);
        m_Time->SetMaximumDeltaTime(c.maximum);
        m_Time->SetMaximumParticleDeltaTime(c.particle);
        // Brings the scale back to 1 after the previous row. It also overwrites the other three
        // values, so they are set again below.
        m_Time->Reset();
        m_Time->SetFixedDeltaTime(c.fixed);
        m_Time->SetMaximumDeltaTime(c.maximum);
        m_Time->SetMaximumParticleDeltaTime(c.particle);
        // A stored scale goes through the transfer, not SetTimeScale; none is refused here.
        if (!std::isnan(c.scale))
            m_Time->SetTimeScale(c.scale);
        // Captures from here on, so that only messages of CheckConsistency count.
        TestLogCapture log;
        m_Time->CheckConsistency();
        EXPECT_EQ(log.Count(), 0u) << "corrected, never reported";
        EXPECT_FLOAT_EQ(m_Time->GetFixedDeltaTime(), c.expectedFixed);
        EXPECT_FLOAT_EQ(m_Time->GetMaximumDeltaTime(), c.expectedMaximum);
        EXPECT_FLOAT_EQ(m_Time->GetTimeScale(), c.expectedScale);
        EXPECT_FLOAT_EQ(m_Time->GetMaximumParticleDeltaTime(), c.expectedParticle);
    }
}

TEST_F(TimeManagerTests, SetTimeScaleRefusesNegativeAndNonFinite)
{
    // Differs from the default 1, so a refused value that reset the scale would show up as well as
    // one that was stored.
    m_Time->SetTimeScale(1.5f);
    const float refused[] = { -1.0f, -0.0001f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity() };
    for (float scale : refused)
    {
        SCOPED_TRACE(scale);
        TestLogCapture log;
        m_Time->SetTimeScale(scale);
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_EQ(log.Messages()[0], "Time.timeScale is out of range. The value cannot be less than 0.0");
        EXPECT_EQ(log.Modes()[0] & 0x1, 0x1) << "an error";
        EXPECT_EQ(m_Time->GetTimeScale(), 1.5f);
    }
    // Zero is the lowest accepted value and stops game time.
    m_Time->SetTimeScale(0.0f);
    EXPECT_EQ(m_Time->GetTimeScale(), 0.0f);
    m_Time->SetTimeScale(1e30f);
    EXPECT_EQ(m_Time->GetTimeScale(), 1e30f) << "no upper bound";
}

TEST_F(TimeManagerTests, LevelLoadAndPauseChange)
{
    StartMeasuredFrames();
    *m_Platform.clock += 0.5;
    m_Time->Update(); // 0.02 + 0.33333334 (clamped)
    const double loadedAt = m_Time->GetCurTime();

    m_Time->DidFinishLoadingLevel();
    EXPECT_DOUBLE_EQ(m_Time->GetTimeSinceLevelLoad(), 0.0);
    *m_Platform.clock += 3.0;
    m_Time->Update();
    // Exact equality holds because Update returns before it writes the game time.
    EXPECT_EQ(m_Time->GetCurTime(), loadedAt) << "the load's first update does not advance";
    *m_Platform.clock += 3.0;
    m_Time->Update();
    // Neither 3 s wait shows: the first fell to the update that does not advance, the second to
    // the nominal one.
    EXPECT_NEAR(m_Time->GetTimeSinceLevelLoad(), 0.02, 1e-9) << "then a nominal frame";

    // A pause: only the nominal frame, not the time spent paused.
    const double beforePause = m_Time->GetCurTime();
    m_Time->NotifyPauseChanged();
    *m_Platform.clock += 60.0;
    // One flag is set here, not two, so this update already advances by the nominal 0.02.
    m_Time->Update();
    EXPECT_NEAR(m_Time->GetCurTime() - beforePause, 0.02, 1e-9);
    *m_Platform.clock += 0.03;
    m_Time->Update();
    // The nominal update anchored the clock again, so just the 0.03 s after it is added.
    EXPECT_NEAR(m_Time->GetCurTime() - beforePause, 0.05, 1e-9);
}

TEST_F(TimeManagerTests, CollectionSliceWaitsForAFullRingAndGetsTheSpareTime)
{
    StartMeasuredFrames();
    // Puts the frame count back to 0 without touching the ring, which is still unset as no hook
    // has run. Frame n therefore writes slot n - 1.
    m_Time->ResetTime(true);
    // Frames every 1/32 s with 1/128 s of work: the collector gets the rest less a millisecond.
    const double interval = 1.0 / 32.0;
    const double work = 1.0 / 128.0;
    for (int frame = 1; frame <= 98; ++frame)
    {
        // After frame 98 slots 98 and 99 are both unset, and their interval of 0 keeps the hook
        // from collecting.
        RunFrame(work, interval - work);
        ASSERT_TRUE(s_Budgets.empty()) << "frame " << frame << ": the ring still holds unset entries";
    }
    // Frame 99 fills slot 98 and leaves slot 99 as the only unset one. The pair 98 to 99 is the
    // one skipped, so every compared interval is real.
    RunFrame(work, interval - work);
    ASSERT_EQ(s_Budgets.size(), 1u) << "frame 99 compares only real intervals";
    // 31.25 ms less 7.8125 ms of work less 1 ms is 22.4375 ms, or 22437500 ns.
    EXPECT_NEAR(double(s_Budgets[0]), (interval - work - 0.001) * 1e9, 1.0);

    // Less work leaves more.
    s_Budgets.clear();
    RunFrame(1.0 / 256.0, interval - 1.0 / 256.0);
    ASSERT_EQ(s_Budgets.size(), 1u);
    // 31.25 ms less 3.90625 ms less 1 ms is 26343750 ns.
    EXPECT_NEAR(double(s_Budgets[0]), (interval - 1.0 / 256.0 - 0.001) * 1e9, 1.0);

    // The collector not incremental: nothing.
    s_Budgets.clear();
    s_CollectorEnabled = false;
    RunFrame(work, interval - work);
    EXPECT_TRUE(s_Budgets.empty());
    s_CollectorEnabled = true;

    // 130 frames since the reset: slots 0-29 hold the newest readings, 30-99 older ones. After a
    // new reset the step from slot 29 down to slot 30 holds the hook off until the restarted
    // counter has overwritten it (frame 30).
    while (m_Time->GetFrameCount() < 130)
        RunFrame(work, interval - work);
    m_Time->ResetTime(true);
    s_Budgets.clear();
    for (int frame = 1; frame <= 29; ++frame)
        RunFrame(work, interval - work);
    EXPECT_TRUE(s_Budgets.empty());
    // Writes slot 29 and moves the skipped pair from 28-29 to 29-30, where the backward step lies.
    RunFrame(work, interval - work);
    EXPECT_EQ(s_Budgets.size(), 1u);
}

TEST_F(TimeManagerTests, CollectionSliceNeverGivesLessThanAMillisecond)
{
    // No StartMeasuredFrames is needed: the ring depends on the frame count, which rises even in
    // the update that does not advance.
    for (int frame = 0; frame < 100; ++frame)
        RunFrame(0.0, 0.01);
    s_Budgets.clear();
    // A frame that used more than the shortest interval.
    RunFrame(0.05, 0.0);
    ASSERT_EQ(s_Budgets.size(), 1u);
    EXPECT_EQ(s_Budgets[0], 1000000);
}

TEST_F(TimeManagerTests, CollectorMayDestroyTheManager)
{
    // Static because the manager code keeps its address; TearDown replaces it.
    static const IncrementalCollector destroying = { &FakeIsEnabled, [](int64_t) { DestroyOnReset(); return true; } };
    for (int frame = 0; frame < 99; ++frame)
        RunFrame(0.0, 0.01);
    // Set only now, because the recording collector already runs in frame 99 and this one would
    // destroy the manager as soon as it was called.
    TimeManager::SetIncrementalCollector(&destroying);
    s_DestroyOnReset = m_Time;
    m_Time->FrameHook(TimeManager::kFrameStart);
    m_Time->Update();
    // Destroys the manager from inside its own method, which works only as long as nothing after
    // the collector call uses a member.
    m_Time->FrameHook(TimeManager::kFrameEnd);
    EXPECT_EQ(s_DestroyOnReset, nullptr) << "the collector ran";
    m_Time = nullptr;
}

TEST_F(TimeManagerTests, HooksTwoToFourDoNothing)
{
    StartMeasuredFrames();
    // A copy, not a reference, so the comparison below is with the values before the hooks.
    const TimeHolder before = m_Time->GetActiveTimeHolder();
    for (int point : { 2, 3, 4 })
        m_Time->FrameHook(point);
    EXPECT_EQ(m_Time->GetActiveTimeHolder().m_Time, before.m_Time);
    EXPECT_TRUE(s_Budgets.empty());
}
