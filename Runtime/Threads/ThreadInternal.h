#pragma once
// Details of Thread shared with its tests.

#include <cstdint>

namespace ThreadInternal
{
    struct SleepInterval
    {
        int64_t seconds;
        long nanoseconds;
    };
    // Whole seconds from the value in single precision, floored; whole microseconds of the rest.
    SleepInterval SplitSleepInterval(double seconds);

    // The host allows 15 bytes of thread name; the cut backs off to a UTF-8 character boundary.
    // Writes at most 16 bytes (with the terminator) into out.
    void MakeHostThreadName(const char* name, char (&out)[16]);
}
