/*
 * Answers each clock reading from the replacement source if one is set, otherwise from the
 * engine's ticks.
 */
#include "Modules/TNET/TNETClock.h"

#include "Runtime/Threads/TickClock.h"

namespace TNET
{
    namespace
    {
        NetworkTimeSource s_Source = nullptr;
        void* s_UserData = nullptr;
    }

    uint32_t GetNetworkTime()
    {
        if (s_Source != nullptr)
            return s_Source(s_UserData);
        // Cutting the 64-bit count to 32 bits is what makes the clock wrap.
        return uint32_t(uint64_t(TicksToMilliseconds(GetTimeSinceStartupTicks())));
    }

    void SetNetworkTimeSource(NetworkTimeSource source, void* userData)
    {
        s_Source = source;
        s_UserData = userData;
    }
}
