/*
 * Answers three time queries, each from its own replaceable function pointer or, while that
 * pointer is null, from the engine's Time. The pointers are independent: replacing one clock
 * leaves the other two on the engine's values.
 */
#include "Scripts/Engine/Networking/Transport/NetClock.h"

#include "Scripts/Engine/Core/Time.h"

namespace TrelmEngine
{
namespace Networking
{
namespace NetClock
{
namespace
{
// A replacement stays in force until its setter is called again.
float (*s_Clock)() = nullptr;
float (*s_GameClock)() = nullptr;
float (*s_FixedStep)() = nullptr;
} // namespace

float Now()
{
    return s_Clock != nullptr ? s_Clock() : Time::GetRealtimeSinceStartup();
}

void Use(float (*clock)())
{
    s_Clock = clock;
}

float GameTime()
{
    return s_GameClock != nullptr ? s_GameClock() : Time::GetTime();
}

void UseGameTime(float (*clock)())
{
    s_GameClock = clock;
}

float FixedStep()
{
    return s_FixedStep != nullptr ? s_FixedStep() : Time::GetFixedDeltaTime();
}

void UseFixedStep(float (*step)())
{
    s_FixedStep = step;
}
} // namespace NetClock
} // namespace Networking
} // namespace TrelmEngine
