/*
 * Gives script code the engine's frame clock as plain static calls. Every getter forwards to its
 * own internal call site and keeps no copy, so a value read earlier goes stale once the engine
 * moves to another frame or enters a fixed step. The time scale is the one setting written from
 * here. RegisterTime publishes the same functions to the script runtime under their property
 * accessor names.
 */
#include "Scripts/Engine/Core/Time.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
namespace
{
Tarnix::InternalCallSite<float()> s_GetTime("TrelmEngine.Time::get_time()");
Tarnix::InternalCallSite<float()> s_GetDeltaTime("TrelmEngine.Time::get_deltaTime()");
Tarnix::InternalCallSite<float()> s_GetFixedTime("TrelmEngine.Time::get_fixedTime()");
Tarnix::InternalCallSite<float()> s_GetUnscaledTime("TrelmEngine.Time::get_unscaledTime()");
// Not capped by the maximum delta: after a 1.0 s frame at scale 1 with a maximum of 1/3, this
// reads 1.0 while get_deltaTime reads about 0.333.
Tarnix::InternalCallSite<float()> s_GetUnscaledDeltaTime("TrelmEngine.Time::get_unscaledDeltaTime()");
Tarnix::InternalCallSite<float()> s_GetFixedDeltaTime("TrelmEngine.Time::get_fixedDeltaTime()");
Tarnix::InternalCallSite<float()> s_GetMaximumDeltaTime("TrelmEngine.Time::get_maximumDeltaTime()");
Tarnix::InternalCallSite<float()> s_GetSmoothDeltaTime("TrelmEngine.Time::get_smoothDeltaTime()");
Tarnix::InternalCallSite<float()> s_GetTimeScale("TrelmEngine.Time::get_timeScale()");
Tarnix::InternalCallSite<void(float)> s_SetTimeScale("TrelmEngine.Time::set_timeScale(System.Single)");
Tarnix::InternalCallSite<int32_t()> s_GetFrameCount("TrelmEngine.Time::get_frameCount()");
// Follows the real clock even between frame updates, so two reads within one frame can differ.
Tarnix::InternalCallSite<float()> s_GetRealtimeSinceStartup("TrelmEngine.Time::get_realtimeSinceStartup()");
} // namespace

float Time::GetTime() { return s_GetTime(); }
float Time::GetDeltaTime() { return s_GetDeltaTime(); }
float Time::GetFixedTime() { return s_GetFixedTime(); }
float Time::GetUnscaledTime() { return s_GetUnscaledTime(); }
float Time::GetUnscaledDeltaTime() { return s_GetUnscaledDeltaTime(); }
float Time::GetFixedDeltaTime() { return s_GetFixedDeltaTime(); }
float Time::GetMaximumDeltaTime() { return s_GetMaximumDeltaTime(); }
float Time::GetSmoothDeltaTime() { return s_GetSmoothDeltaTime(); }
float Time::GetTimeScale() { return s_GetTimeScale(); }
void Time::SetTimeScale(float value) { s_SetTimeScale(value); }
int32_t Time::GetFrameCount() { return s_GetFrameCount(); }
float Time::GetRealtimeSinceStartup() { return s_GetRealtimeSinceStartup(); }

void RegisterTime(Tarnix::Image* coreModule)
{
    using RegistrationHelpers::kStaticClass;
    // Only timeScale gets a set_ accessor, which leaves the other properties read-only to scripts.
    // The names match the member part of the call site signatures above.
    Tarnix::ClassBuilder<Time>(coreModule, "TrelmEngine", "Time", kStaticClass)
        .Method("get_time", &Time::GetTime)
        .Method("get_deltaTime", &Time::GetDeltaTime)
        .Method("get_fixedTime", &Time::GetFixedTime)
        .Method("get_unscaledTime", &Time::GetUnscaledTime)
        .Method("get_unscaledDeltaTime", &Time::GetUnscaledDeltaTime)
        .Method("get_fixedDeltaTime", &Time::GetFixedDeltaTime)
        .Method("get_maximumDeltaTime", &Time::GetMaximumDeltaTime)
        .Method("get_smoothDeltaTime", &Time::GetSmoothDeltaTime)
        .Method("get_timeScale", &Time::GetTimeScale)
        .Method("set_timeScale", &Time::SetTimeScale)
        .Method("get_frameCount", &Time::GetFrameCount)
        .Method("get_realtimeSinceStartup", &Time::GetRealtimeSinceStartup);
}
} // namespace TrelmEngine
