#include "Runtime/GameCode/TimeSource.h"

namespace
{
class StoppedClock final : public TimeSource
{
public:
    double GetFixedTime() const override { return 0.0; }
    double GetFrameTime() const override { return 0.0; }
    double GetCurTime() const override { return 0.0; }
    int32_t GetFrameCount() const override { return 0; }
    float GetInvDeltaTime() const override { return 1.0f; }
    float GetDeltaTime() const override { return 0.0f; }
    float GetUnscaledDeltaTime() const override { return 0.0f; }
    float GetFixedDeltaTime() const override { return 0.0f; }
    float GetRealDeltaTime() const override { return 0.0f; }
    bool IsInFixedStep() const override { return false; }
};

StoppedClock s_StoppedClock;
TimeSource* s_TimeSource = &s_StoppedClock;
}

float InverseTimeStep(float delta)
{
    return delta > 1e-5f ? 1.0f / delta : 1.0f;
}

TimeSource& GetTimeSource()
{
    return *s_TimeSource;
}

void SetTimeSource(TimeSource* source)
{
    s_TimeSource = source != nullptr ? source : &s_StoppedClock;
}
