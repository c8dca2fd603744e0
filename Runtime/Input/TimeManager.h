#pragma once
// TimeManager: the engine's one clock for game time, the global manager of slot 7. Three time
// records: the frame clock (advanced once per frame by Update), the fixed clock (advanced in
// equal steps by StepFixedTime during the fixed-update phase) and the active record, a copy of
// whichever of the two is current, which every reader of "the time" consults. It counts frames,
// applies the time scale and the clamp on long frames, smooths the frame delta, measures the
// real time since its last reset and, at the end of a frame, hands the frame's spare time to the
// script runtime's incremental collector. It is the installed TimeSource while it exists.
//
// All clock readings are PlatformSecondsSinceStartup (seconds). Main thread only.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/Serialize/SerializeDeclaration.h"

#include <cstdint>

// One clock record. Seconds.
struct TimeHolder
{
    double m_Time;
    double m_LastTime;           // the clock's time at the previous step
    double m_UnscaledTime;       // real seconds, not affected by the time scale
    float m_DeltaTime;           // last step, scaled
    float m_UnscaledDeltaTime;   // last step, real
    float m_SmoothDeltaTime;     // exponentially smoothed m_DeltaTime
    float m_SmoothingWeight;     // 0 after a reset, tends to 1
    float m_InvDeltaTime;        // 1 / m_DeltaTime, or 1 when the delta is 1e-5 or less
};

// The collector the frame-end hook hands spare time to: the script runtime's unless another is
// set (tests). Both functions must be set.
struct IncrementalCollector
{
    bool (*isEnabled)();
    bool (*collect)(int64_t budgetNanoseconds);
};

class TimeManager : public GlobalGameManager, public TimeSource
{
    TRELM_DECLARE_OBJECT_CLASS(TimeManager, GlobalGameManager)
    TRELM_DECLARE_SERIALIZE(TimeManager)
public:
    static constexpr int kFrameHistorySize = 100;

    // Frame points of FrameHook.
    enum FramePoint
    {
        kFrameStart = 0,
        kFrameEnd = 1,
        kBeforePresentWait = 2,
        kAfterPresentWait = 3,
        kBeforeTimeUpdate = 4
    };

    // Fixed timestep 0.02, every other field cleared, ResetTime(IsWorldPlaying()); installs
    // itself as the TimeSource.
    explicit TimeManager(MemLabelId label);

    void AwakeFromLoad(int mode) override;
    // Fixed timestep into [0.0001, 10], both maxima at least the fixed timestep; a stored value
    // that is not finite takes its Reset default first.
    void CheckConsistency() override;
    // The four stored values' defaults: 0.02, 1/3, 1, 0.03.
    void Reset() override;

    // Advances the frame clock; once per frame ("Initialization/PlayerUpdateTime").
    virtual void Update();
    // The fixed-update phase's loop condition: each true runs the phase once more with the active
    // record on the fixed clock; false ends the phase and returns to the frame clock.
    bool StepFixedTime();
    // Whether StepFixedTime would run a step; no side effects.
    bool IsFixedStepDue() const;
    // Restarts every clock and invokes the time-reset callbacks (global list 1).
    void ResetTime(bool worldPlaying);
    // A scene load completed: time since level load restarts, the next two updates are a
    // non-advancing one and a nominal one.
    void DidFinishLoadingLevel();
    // The pause state changed: the next update is a nominal frame, not the time spent paused.
    void NotifyPauseChanged();
    // Points 0 (frame start) and 1 (frame end: the collection slice) act; 2-4 do nothing.
    void FrameHook(int point);

    // Below 0 or not finite: logged as an error, the scale stays.
    void SetTimeScale(float scale);
    // Stored values (data builder and tools); CheckConsistency corrects them.
    void SetFixedDeltaTime(float seconds) { m_FixedTime.m_DeltaTime = seconds; }
    void SetMaximumDeltaTime(float seconds) { m_MaximumTimestep = seconds; }
    void SetMaximumParticleDeltaTime(float seconds) { m_MaximumParticleTimestep = seconds; }

    // Real seconds since the last ResetTime.
    double GetRealtimeSinceStartup() const;
    double GetTimeSinceLevelLoad() const { return m_ActiveTime.m_Time + m_LevelLoadOffset; }

    // The active record.
    double GetCurTime() const override { return m_ActiveTime.m_Time; }
    float GetDeltaTime() const override { return m_ActiveTime.m_DeltaTime; }
    double GetUnscaledTime() const { return m_ActiveTime.m_UnscaledTime; }
    float GetUnscaledDeltaTime() const override { return m_ActiveTime.m_UnscaledDeltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveTime.m_SmoothDeltaTime; }
    float GetInvDeltaTime() const override { return m_ActiveTime.m_InvDeltaTime; }
    // The fixed record.
    double GetFixedTime() const override { return m_FixedTime.m_Time; }
    float GetFixedDeltaTime() const override { return m_FixedTime.m_DeltaTime; }
    // The frame clock's wall-clock delta (kept while a fixed step is active).
    float GetRealDeltaTime() const override { return m_DynamicTime.m_UnscaledDeltaTime; }
    double GetFrameTime() const override { return m_DynamicTime.m_Time; }

    float GetTimeScale() const { return m_TimeScale; }
    float GetMaximumDeltaTime() const { return m_MaximumTimestep; }
    float GetMaximumParticleDeltaTime() const { return m_MaximumParticleTimestep; }
    int32_t GetFrameCount() const override { return m_FrameCount; }
    int32_t GetRenderFrameCount() const { return m_RenderFrameCount; }
    bool IsUsingFixedTimeStep() const { return m_InFixedTimeStep; }
    bool IsInFixedStep() const override { return m_InFixedTimeStep; }

    const TimeHolder& GetActiveTimeHolder() const { return m_ActiveTime; }
    const TimeHolder& GetFixedTimeHolder() const { return m_FixedTime; }
    const TimeHolder& GetDynamicTimeHolder() const { return m_DynamicTime; }

    // Null restores the script runtime's collector.
    static void SetIncrementalCollector(const IncrementalCollector* collector);

protected:
    ~TimeManager() override;

private:
    void CollectGarbageInSpareTime();

    TimeHolder m_FixedTime;
    TimeHolder m_DynamicTime;
    TimeHolder m_ActiveTime;
    bool m_FirstFrame;
    bool m_FirstFrameAfterReset;
    bool m_FirstFixedFrameAfterReset;
    int32_t m_FrameCount;
    int32_t m_RenderFrameCount;
    double m_ZeroTime;           // clock reading at which the frame clock would read 0
    double m_RealtimeStartTime;  // clock reading at the last reset
    double m_LevelLoadOffset;    // minus the frame time at the last completed scene load
    bool m_InFixedTimeStep;
    float m_TimeScale;
    float m_MaximumTimestep;
    float m_MaximumParticleTimestep;
    double m_FrameStartTime;
    // Frame-start readings, slot m_FrameCount mod 100; fixed, so the hooks allocate nothing.
    double m_FrameStartHistory[kFrameHistorySize];
};

// Manager slot 7. GetTimeManager expects the manager; GetTimeManagerPtr is null before it exists.
TimeManager& GetTimeManager();
TimeManager* GetTimeManagerPtr();
