#pragma once
// TimeSource: the clocks the frame managers read. The time manager implements it and installs
// itself; tests and tools install a ManualClock. All times are seconds since the player started.
// Main thread only.

#include <cstdint>

class TimeSource
{
public:
    // Time of the current fixed step (what scripts read as the fixed time).
    virtual double GetFixedTime() const = 0;
    // Time of the current frame on the dynamic (frame) clock.
    virtual double GetFrameTime() const = 0;
    // The current game time: the fixed time inside a fixed step, else the frame time.
    virtual double GetCurTime() const = 0;
    // Frames begun since start-up.
    virtual int32_t GetFrameCount() const = 0;
    // 1 / the current time step's delta, or 1 when that delta is 1e-5 or less (a paused or
    // zero-scale step): a velocity taken over such a step is the displacement, never infinite.
    virtual float GetInvDeltaTime() const = 0;
    // Seconds of the current time step, scaled (the fixed step's inside one).
    virtual float GetDeltaTime() const = 0;
    // The same step without the time scale.
    virtual float GetUnscaledDeltaTime() const = 0;
    // Seconds of one fixed step.
    virtual float GetFixedDeltaTime() const = 0;
    // Wall-clock seconds since the previous frame, whatever the scale and the step limits.
    virtual float GetRealDeltaTime() const = 0;
    // A fixed step is running.
    virtual bool IsInFixedStep() const = 0;

protected:
    ~TimeSource() = default;
};

// The rule of GetInvDeltaTime for a step of delta seconds.
float InverseTimeStep(float delta);

// The installed source; a clock stopped at 0 (frame 0) while none is installed.
TimeSource& GetTimeSource();
// Null restores the stopped clock. The caller keeps source alive while it is installed.
void SetTimeSource(TimeSource* source);
