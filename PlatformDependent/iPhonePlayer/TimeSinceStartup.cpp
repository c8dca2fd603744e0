#include "PlatformDependent/iPhonePlayer/TimeSinceStartup.h"

#include "Platform/Host/HostClock.h"

// The boot time is read from the system clock on every call, never cached against the wall
// clock: setting the wall clock must not move the engine's time, and concurrent readers must
// not mix a stale base with a fresh reading.
double GetTimeSinceStartup()
{
    return HostClock::SecondsSinceStartup();
}

double IPhoneGetTimeSinceBoot()
{
    return HostClock::SecondsSinceBoot();
}

void TrelmInitStartupTime()
{
    GetTimeSinceStartup();
}

void SetTimeSinceStartupSource(TimeSinceStartupSource source, void* userData)
{
    HostClock::UseReplayed(source, userData);
}
