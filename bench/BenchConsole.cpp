// Linked into every benchmark program: the engine's console goes to standard error, so standard
// output carries only the benchmark's own report (--benchmark_format=json stays JSON).
#include "Runtime/Logging/ConsoleHooks.h"

#include <cstdio>

namespace
{
    int PrintToStandardError(int, const char* format, va_list args)
    {
        vfprintf(stderr, format, args);
        fflush(stderr);
        return 0;
    }

    const bool s_Installed = (SetConsoleHooks({&PrintToStandardError}), true);
}
