#include "Scripts/Kits/Oxbel/core/UnscaledClock.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Time.h"

namespace Oxbel
{
float UnscaledClock::GetTime()
{
    return TrelmEngine::Time::GetUnscaledTime();
}

float UnscaledClock::GetDeltaTime()
{
    return TrelmEngine::Time::GetUnscaledDeltaTime();
}

void RegisterUnscaledClock(Tarnix::Image* game)
{
    namespace RH = TrelmEngine::RegistrationHelpers;
    Tarnix::ClassBuilder<UnscaledClock>(game, "", "UnscaledClock")
        .Method("get_time", &UnscaledClock::GetTime, RH::kAccessor)
        .Method("get_deltaTime", &UnscaledClock::GetDeltaTime, RH::kAccessor);
}
} // namespace Oxbel
