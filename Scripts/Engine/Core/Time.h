#pragma once
// TrelmEngine.Time: the engine's frame clock as scripts read it. Seconds; game time follows the
// time scale, the unscaled and real times do not. Static; each member is one internal call.
// Main thread.
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class Time : public Tarnix::Object
{
    TARNIX_CLASS(Time, Tarnix::Object)
public:
    // Game time of the step now running (the fixed clock inside a fixed step).
    static float GetTime();
    static float GetDeltaTime();
    static float GetFixedTime();
    static float GetUnscaledTime();
    static float GetUnscaledDeltaTime();
    static float GetFixedDeltaTime();
    static float GetMaximumDeltaTime();
    static float GetSmoothDeltaTime();
    static float GetTimeScale();
    // A negative scale is logged by the engine and the old one stays.
    static void SetTimeScale(float value);
    static int32_t GetFrameCount();
    // Real seconds since the engine's clock started.
    static float GetRealtimeSinceStartup();
};

void RegisterTime(Tarnix::Image* coreModule);
} // namespace TrelmEngine
