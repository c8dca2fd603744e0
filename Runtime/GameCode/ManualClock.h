#pragma once
// ManualClock: a TimeSource driven by hand, for tests and tools that run frames without a
// time manager. Seconds; frame count starts at 0.

#include "Runtime/GameCode/TimeSource.h"

class ManualClock final : public TimeSource
{
public:
    double GetFixedTime() const override { return m_FixedTime; }
    double GetFrameTime() const override { return m_FrameTime; }
    double GetCurTime() const override { return m_InFixedStep ? m_FixedTime : m_FrameTime; }
    int32_t GetFrameCount() const override { return m_FrameCount; }
    // Of the fixed step inside one, else of the last frame (1 before the first).
    float GetInvDeltaTime() const override { return InverseTimeStep(float(m_InFixedStep ? m_FixedDelta : m_FrameDelta)); }
    float GetDeltaTime() const override { return float(m_InFixedStep ? m_FixedDelta : m_FrameDelta); }
    // No time scale: the step as it is.
    float GetUnscaledDeltaTime() const override { return GetDeltaTime(); }
    float GetFixedDeltaTime() const override { return float(m_FixedDelta); }
    // The frame's delta stands for the wall clock.
    float GetRealDeltaTime() const override { return float(m_FrameDelta); }
    bool IsInFixedStep() const override { return m_InFixedStep; }

    // Starts the next frame: frame count + 1, frame time + deltaTime.
    void BeginFrame(double deltaTime);
    // Enters a fixed step of length step (fixed time + step); game time reads the fixed clock
    // until EndFixedStep.
    void BeginFixedStep(double step);
    void EndFixedStep() { m_InFixedStep = false; }

    // Sets every clock at once (fixed and frame time, frame count).
    void Set(double fixedTime, double frameTime, int32_t frameCount);

private:
    double m_FixedTime = 0.0;
    double m_FrameTime = 0.0;
    double m_FixedDelta = 0.0;
    double m_FrameDelta = 0.0;
    int32_t m_FrameCount = 0;
    bool m_InFixedStep = false;
};
