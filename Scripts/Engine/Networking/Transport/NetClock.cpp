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
float (*s_Clock)() = nullptr;
} // namespace

float Now()
{
    return s_Clock != nullptr ? s_Clock() : Time::GetRealtimeSinceStartup();
}

void Use(float (*clock)())
{
    s_Clock = clock;
}
} // namespace NetClock
} // namespace Networking
} // namespace TrelmEngine
