/*
 * Turns readings of the platform clock into two game clocks: Update advances the frame clock once
 * a frame, and StepFixedTime lets the fixed clock follow in equal steps until another step would
 * pass it. Both leave the current clock in the active record, which is what readers see.
 * m_ZeroTime ties the frame clock to the platform clock and is recomputed by an advancing update,
 * which keeps clamped, scaled or paused time out of later frames. The frame hooks find their ring
 * slots through m_FrameCount, so Update has to run between the frame-start and frame-end hooks.
 */
#include "Runtime/Input/TimeManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingIncrementalGC.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#define TRELM_LOG_SOURCE "./Runtime/Input/TimeManager"

TRELM_IMPLEMENT_OBJECT_CLASS(TimeManager)

namespace
{
    constexpr float kDefaultFixedTimestep = 0.02f;
    constexpr float kDefaultMaximumTimestep = 1.0f / 3.0f;
    constexpr float kDefaultTimeScale = 1.0f;
    constexpr float kDefaultMaximumParticleTimestep = 0.03f;
    constexpr float kMinimumFixedTimestep = 0.0001f;
    constexpr float kMaximumFixedTimestep = 10.0f;
    // A frame shorter than this still advances by it, so deltas never reach 0 while time runs.
    constexpr double kMinimumFrameDelta = 1e-5;
    // The collector is left this much of the spare time, and at least this much.
    constexpr double kCollectorMargin = 0.001;

    const IncrementalCollector kScriptRuntimeCollector = { &Scripting::IsIncrementalGCEnabled, &Scripting::CollectIncremental };
    const IncrementalCollector* s_Collector = &kScriptRuntimeCollector;

    // A frame at time scale 0 has a delta of 0; it gets 1 here instead of an infinite inverse.
    float InverseDelta(float delta)
    {
        return delta > float(kMinimumFrameDelta) ? 1.0f / delta : 1.0f;
    }

    // Leaves the delta fields alone: in the fixed record m_DeltaTime is the configured step and
    // has to survive a reset.
    void ClearClock(TimeHolder& clock)
    {
        clock.m_Time = 0.0;
        clock.m_LastTime = 0.0;
        clock.m_UnscaledTime = 0.0;
    }
}

TimeManager& GetTimeManager()
{
    return *GetTimeManagerPtr();
}

TimeManager* GetTimeManagerPtr()
{
    return static_cast<TimeManager*>(GetManagerFromContext(ManagerContext::kTimeManager));
}

// Keeps the pointer and copies nothing, so the collector has to live for as long as it is set.
void TimeManager::SetIncrementalCollector(const IncrementalCollector* collector)
{
    s_Collector = collector != nullptr ? collector : &kScriptRuntimeCollector;
}

TimeManager::TimeManager(MemLabelId label)
    : GlobalGameManager(label)
    , m_FixedTime()
    , m_DynamicTime()
    , m_ActiveTime()
    , m_FirstFrame(false)
    , m_FirstFrameAfterReset(false)
    , m_FirstFixedFrameAfterReset(false)
    , m_FrameCount(0)
    , m_RenderFrameCount(0)
    , m_ZeroTime(0.0)
    , m_RealtimeStartTime(0.0)
    , m_LevelLoadOffset(0.0)
    , m_InFixedTimeStep(false)
    , m_TimeScale(0.0f)
    , m_MaximumTimestep(0.0f)
    , m_MaximumParticleTimestep(0.0f)
    , m_FrameStartTime(0.0)
    , m_FrameStartHistory()
{
    // ResetTime divides by the fixed step, so the step must be non-zero before the call.
    m_FixedTime.m_DeltaTime = kDefaultFixedTimestep;
    ResetTime(IsWorldPlaying());
    SetTimeSource(this);
}

TimeManager::~TimeManager()
{
    // A manager created later may have taken over as time source; only the one still installed
    // removes itself.
    if (&GetTimeSource() == static_cast<TimeSource*>(this))
        SetTimeSource(nullptr);
}

void TimeManager::Reset()
{
    Super::Reset();
    m_FixedTime.m_DeltaTime = kDefaultFixedTimestep;
    m_MaximumTimestep = kDefaultMaximumTimestep;
    m_TimeScale = kDefaultTimeScale;
    m_MaximumParticleTimestep = kDefaultMaximumParticleTimestep;
}

void TimeManager::AwakeFromLoad(int mode)
{
    Super::AwakeFromLoad(mode);
    // Transfer fills in the step alone, so the values derived from it are rebuilt after loading.
    m_FixedTime.m_SmoothDeltaTime = m_FixedTime.m_DeltaTime;
    m_FixedTime.m_InvDeltaTime = 1.0f / m_FixedTime.m_DeltaTime;
}

void TimeManager::CheckConsistency()
{
    Super::CheckConsistency();
    // A NaN passes every comparison below and would turn each clock into NaN for good.
    if (!std::isfinite(m_FixedTime.m_DeltaTime))
        m_FixedTime.m_DeltaTime = kDefaultFixedTimestep;
    if (!std::isfinite(m_MaximumTimestep))
        m_MaximumTimestep = kDefaultMaximumTimestep;
    if (!std::isfinite(m_TimeScale))
        m_TimeScale = kDefaultTimeScale;
    if (!std::isfinite(m_MaximumParticleTimestep))
        m_MaximumParticleTimestep = kDefaultMaximumParticleTimestep;

    // The step is clamped before the maxima are compared with it: a stored 25 becomes 10, and
    // smaller maxima then rise to 10, not 25. The lower bound also keeps 1 / step finite and the
    // fixed clock moving.
    m_FixedTime.m_DeltaTime = std::clamp(m_FixedTime.m_DeltaTime, kMinimumFixedTimestep, kMaximumFixedTimestep);
    m_MaximumTimestep = std::max(m_MaximumTimestep, m_FixedTime.m_DeltaTime);
    m_MaximumParticleTimestep = std::max(m_MaximumParticleTimestep, m_FixedTime.m_DeltaTime);
}

void TimeManager::ResetTime(bool worldPlaying)
{
    ClearClock(m_DynamicTime);
    m_DynamicTime.m_SmoothDeltaTime = 0.0f;
    m_DynamicTime.m_SmoothingWeight = 0.0f;
    if (worldPlaying)
    {
        m_DynamicTime.m_DeltaTime = 0.02f;
        m_DynamicTime.m_UnscaledDeltaTime = 0.02f;
        m_DynamicTime.m_InvDeltaTime = 50.0f;
    }
    else
    {
        m_DynamicTime.m_DeltaTime = 0.0f;
        m_DynamicTime.m_UnscaledDeltaTime = 0.0f;
        m_DynamicTime.m_InvDeltaTime = 0.0f;
    }

    ClearClock(m_FixedTime);
    m_FixedTime.m_UnscaledDeltaTime = m_FixedTime.m_DeltaTime;
    m_FixedTime.m_InvDeltaTime = 1.0f / m_FixedTime.m_DeltaTime;

    m_ActiveTime = m_DynamicTime;
    m_FirstFrame = true;
    m_FirstFrameAfterReset = true;
    m_FirstFixedFrameAfterReset = true;
    m_FrameCount = 0;
    m_RenderFrameCount = 0;

    m_ZeroTime = m_RealtimeStartTime = PlatformSecondsSinceStartup();
    m_LevelLoadOffset = 0.0;

    // Touch no member after this call: a callback may have destroyed the manager.
    GlobalCallbacks::Get().TimeReset().Invoke();
}

void TimeManager::Update()
{
    ++m_FrameCount;
    ++m_RenderFrameCount;

    const double now = PlatformSecondsSinceStartup();
    const double real = now - m_RealtimeStartTime;
    m_DynamicTime.m_UnscaledDeltaTime = float(real - m_DynamicTime.m_UnscaledTime);
    m_DynamicTime.m_UnscaledTime = real;

    // Real time has moved on by now, but game time and m_ZeroTime have not. Whatever sets this
    // flag also sets m_FirstFrameAfterReset, so the next update is nominal and does not read the
    // outdated m_ZeroTime.
    if (m_FirstFrame)
    {
        m_FirstFrame = false;
        return;
    }

    const double last = m_DynamicTime.m_Time;
    const bool nominalFrame = m_FirstFrameAfterReset;
    double time;
    if (nominalFrame)
    {
        time = last + double(m_TimeScale) * 0.02;
    }
    else
    {
        const double measured = now - m_ZeroTime;
        const double dt = measured - last;
        // dt is compared before scaling: with a maximum of 1/3 and scale 2, a 2 s frame advances
        // game time by 2/3 s.
        if (dt > double(m_MaximumTimestep))
            time = last + double(m_TimeScale) * double(m_MaximumTimestep); // the rest of a long frame is dropped
        else if (dt < kMinimumFrameDelta)
            time = last + double(m_TimeScale) * kMinimumFrameDelta;
        else if (std::fabs(m_TimeScale - 1.0f) <= 1e-6f)
            time = measured; // no accumulated float error at scale 1
        else
            time = last + double(m_TimeScale * float(dt));
    }

    const float delta = float(time - last);
    m_DynamicTime.m_DeltaTime = delta;
    m_DynamicTime.m_InvDeltaTime = InverseDelta(delta);

    // From 0 the weight runs 0.2, 0.36, 0.488 towards 1, so k falls from 1 through 0.56 and 0.41
    // towards 0.2. The first delta is therefore taken whole, and early results are not pulled
    // towards the initial 0.
    const float weight = m_DynamicTime.m_SmoothingWeight * 0.8f + 0.2f;
    const float k = 0.2f / weight;
    m_DynamicTime.m_SmoothDeltaTime = k * delta + (1.0f - k) * m_DynamicTime.m_SmoothDeltaTime;
    m_DynamicTime.m_SmoothingWeight = weight;

    m_DynamicTime.m_Time = time;
    m_DynamicTime.m_LastTime = last;
    m_ActiveTime = m_DynamicTime;
    // Re-anchors the frame clock, so that the next update's dt is just the real time since this
    // one, whatever was clamped or scaled here.
    m_ZeroTime = now - time;

    // With the weight back at 0 the next k is 1, so the nominal delta drops out of the average at
    // the first measured frame.
    if (nominalFrame)
    {
        m_FirstFrameAfterReset = false;
        m_DynamicTime.m_SmoothingWeight = 0.0f;
    }
}

bool TimeManager::IsFixedStepDue() const
{
    return m_FixedTime.m_Time + double(m_FixedTime.m_DeltaTime) <= m_DynamicTime.m_Time || m_FirstFixedFrameAfterReset;
}

bool TimeManager::StepFixedTime()
{
    const bool due = m_FixedTime.m_Time + double(m_FixedTime.m_DeltaTime) <= m_DynamicTime.m_Time;
    // With a step of 0.02 and the fixed clock at 0.02, a frame time of 0.05 allows the step to
    // 0.04 but not the one to 0.06; the remaining 0.01 carries over to later frames.
    if (!due && !m_FirstFixedFrameAfterReset)
    {
        m_ActiveTime = m_DynamicTime;
        m_InFixedTimeStep = false;
        return false;
    }

    m_FixedTime.m_LastTime = m_FixedTime.m_Time;
    // The first fixed step after a reset runs at the unchanged fixed time.
    if (due && !m_FirstFixedFrameAfterReset)
        m_FixedTime.m_Time += double(m_FixedTime.m_DeltaTime);

    // Finds the real time of the step from its distance to the frame clock: at scale 0.5, frame
    // time 0.06 and real time 0.12, a step at 0.04 lies at 0.12 - 0.02 / 0.5 = 0.08. Scale 0 would
    // divide by zero, so the real values then stay as they were.
    if (m_TimeScale != 0.0f)
    {
        const double unscaled = m_DynamicTime.m_UnscaledTime + (m_FixedTime.m_Time - m_DynamicTime.m_Time) / double(m_TimeScale);
        m_FixedTime.m_UnscaledDeltaTime = float(unscaled - m_FixedTime.m_UnscaledTime);
        m_FixedTime.m_UnscaledTime = unscaled;
    }

    m_ActiveTime = m_FixedTime;
    m_InFixedTimeStep = true;
    m_FirstFixedFrameAfterReset = false;
    return true;
}

void TimeManager::DidFinishLoadingLevel()
{
    // Successive updates use up the two flags, and the second one re-anchors m_ZeroTime, so the
    // duration of the load does not enter game time.
    m_LevelLoadOffset = -m_DynamicTime.m_Time;
    m_FirstFrame = true;
    m_FirstFrameAfterReset = true;
}

void TimeManager::NotifyPauseChanged()
{
    // Unscaled time still counts the pause; only game time leaves it out.
    m_FirstFrameAfterReset = true;
}

void TimeManager::SetTimeScale(float scale)
{
    // NaN would pass a plain "below 0" test and turn every clock into NaN for good.
    TRELM_ERROR_FAIL_COND(!(scale >= 0.0f) || !std::isfinite(scale), "Time.timeScale is out of range. The value cannot be less than %.1f", 0.0);
    m_TimeScale = scale;
}

double TimeManager::GetRealtimeSinceStartup() const
{
    return PlatformSecondsSinceStartup() - m_RealtimeStartTime;
}

void TimeManager::FrameHook(int point)
{
    if (point == kFrameStart)
    {
        m_FrameStartTime = PlatformSecondsSinceStartup();
        // Written before Update raises the counter, so at frame end the counter points one past
        // this slot, at the oldest entry.
        m_FrameStartHistory[m_FrameCount % kFrameHistorySize] = m_FrameStartTime;
    }
    else if (point == kFrameEnd)
    {
        CollectGarbageInSpareTime();
    }
}

void TimeManager::CollectGarbageInSpareTime()
{
    // The shortest of the 99 intervals between consecutive frame starts in the ring; the pair
    // from the newest entry to the oldest (the slot the counter points at) is no interval.
    const int oldest = m_FrameCount % kFrameHistorySize;
    double shortest = 0.0;
    bool first = true;
    for (int i = 0; i + 1 < kFrameHistorySize; ++i)
    {
        // With the counter at slot 30, the pair 29 to 30 runs from newest to oldest. At slot 0
        // nothing is skipped, as the loop does not pair slot 99 with slot 0.
        if (i + 1 == oldest)
            continue;
        const double interval = m_FrameStartHistory[i + 1] - m_FrameStartHistory[i];
        if (first || interval < shortest)
            shortest = interval;
        first = false;
    }
    // Unset or stale entries give intervals of 0 or below.
    if (shortest <= 0.0)
        return;

    // The shortest recorded interval serves as the expected length of this frame: 31.25 ms less
    // 7.8125 ms already used leaves 23.4375 ms, which gives a budget of 22.4375 ms.
    const double remaining = shortest - (PlatformSecondsSinceStartup() - m_FrameStartTime);
    if (!s_Collector->isEnabled())
        return;
    const double budget = std::max(remaining - kCollectorMargin, kCollectorMargin);
    // The collector may destroy this manager, so no member may be used after the call.
    s_Collector->collect(int64_t(budget * 1e9));
}

template<class TransferFunction>
void TimeManager::Transfer(TransferFunction& transfer)
{
    // Besides the base class data only the four settings are stored; clocks and counters start
    // from ResetTime instead.
    Super::Transfer(transfer);
    transfer.Transfer(m_FixedTime.m_DeltaTime, "Fixed Timestep");
    transfer.Transfer(m_MaximumTimestep, "Maximum Allowed Timestep");
    transfer.Transfer(m_TimeScale, "m_TimeScale");
    transfer.Transfer(m_MaximumParticleTimestep, "Maximum Particle Timestep");
}
TRELM_IMPLEMENT_SERIALIZE(TimeManager)
