/*
 * Counts the processors this process may run on from its affinity mask, falling back to the number
 * online, and then to 1, when a count is unavailable.
 */
#include "Platform/Foundation/NSProcessInfo.h"

#include <sched.h>
#include <unistd.h>

NSProcessInfo* NSProcessInfo::processInfo()
{
    static NSProcessInfo s_Info;
    return &s_Info;
}

unsigned long NSProcessInfo::activeProcessorCount() const
{
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned long>(CPU_COUNT(&set));
    long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned long>(online) : 1;
}
