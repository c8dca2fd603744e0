/*
 * Keeps one class-wide frame length for UI animation that does not depend on the game's time
 * scale. Begin sets the starting point, each Tick replaces the value, and FrameSeconds hands out
 * the latest one unchanged until the next Tick.
 */
#include "Scripts/Kits/Pennaro/ui/pnroUIClock.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Time.h"

#include <algorithm>

namespace Pennaro
{
namespace TE = TrelmEngine;

float pnroUIClock::FrameSeconds()
{
    return frameSeconds;
}

void pnroUIClock::Begin()
{
    lastRealTime = TE::Time::GetRealtimeSinceStartup();
    frameSeconds = TE::Time::GetMaximumDeltaTime();
}

void pnroUIClock::Tick()
{
    const double now = TE::Time::GetRealtimeSinceStartup();
    const float scale = TE::Time::GetTimeScale();
    // The threshold also keeps the division away from zero. At scale 0.5 a delta of 0.01 s gives
    // 0.02 s; when paused, a 0.5 s hitch is cut to kPausedFrameCap.
    if (scale < 0.001f)
        frameSeconds = std::min(kPausedFrameCap, static_cast<float>(now - lastRealTime));
    else
        frameSeconds = TE::Time::GetDeltaTime() / scale;
    // Updated when unpaused too, so the first paused frame measures one frame and not all the time
    // since the last pause.
    lastRealTime = now;
}

void RegisterUIClock(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    ClassBuilder<pnroUIClock>(game, "", "pnroUIClock", RH::kStaticClass)
        .StaticField("lastRealTime", &pnroUIClock::lastRealTime, RH::kPrivateStatic)
        .StaticField("frameSeconds", &pnroUIClock::frameSeconds, RH::kPrivateStatic)
        .Method("get_FrameSeconds", &pnroUIClock::FrameSeconds, RH::kAccessor)
        .Method("Begin", &pnroUIClock::Begin)
        .Method("Tick", &pnroUIClock::Tick);
}
} // namespace Pennaro
