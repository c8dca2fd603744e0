#include "PlatformDependent/iPhonePlayer/TimeSinceStartup.h"

#include "Runtime/Threads/TickClock.h"

namespace
{
    bool s_HasOrigin = false;
    uint64_t s_OriginTicks = 0;
    TimeSinceStartupSource s_Source = nullptr;
    void* s_SourceUserData = nullptr;
}

double GetTimeSinceStartup()
{
    if (s_Source != nullptr)
        return s_Source(s_SourceUserData);
    const uint64_t now = GetTimeSinceStartupTicks();
    if (!s_HasOrigin)
    {
        s_HasOrigin = true;
        s_OriginTicks = now;
    }
    return TicksToSeconds(now - s_OriginTicks);
}

void SetTimeSinceStartupSource(TimeSinceStartupSource source, void* userData)
{
    s_Source = source;
    s_SourceUserData = userData;
}
