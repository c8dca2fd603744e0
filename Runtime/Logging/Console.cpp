/*
 * Routes each console print through an optional hook and, unless the hook answers 0, on to
 * standard output. The hook and the stream choice are atomics, so threads may print while hooks
 * change. PrintToConsoleV is the one path to both; the other printing functions build on it.
 */
#include "Runtime/Logging/Console.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogRecord.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace
{
    using PrintHook = decltype(ConsoleHooks::print);
    std::atomic<PrintHook> s_Print{nullptr};

    enum StreamState { kStreamUnchosen, kStreamStdout, kStreamNone };
    std::atomic<int> s_StreamState{kStreamUnchosen};

    // Chosen on first print: standard output, or nothing when the process has none open.
    // Racing first prints choose the same answer.
    FILE* GetConsoleStream()
    {
        int state = s_StreamState.load(std::memory_order_relaxed);
        if (state == kStreamUnchosen)
        {
            // fcntl returns -1 for a descriptor that is not open. The outcome is cached, so later
            // changes to standard output are not noticed.
            bool open = stdout != nullptr && fileno(stdout) >= 0 && fcntl(fileno(stdout), F_GETFD) != -1;
            state = open ? kStreamStdout : kStreamNone;
            s_StreamState.store(state, std::memory_order_relaxed);
        }
        return state == kStreamStdout ? stdout : nullptr;
    }
}

void SetConsoleHooks(const ConsoleHooks& hooks)
{
    s_Print.store(hooks.print, std::memory_order_release);
}

ConsoleHooks GetConsoleHooks()
{
    return { s_Print.load(std::memory_order_acquire) };
}

void PrintToConsoleV(int consoleType, const char* format, va_list args)
{
    // Loaded once, so the null test and the call use the same hook even if it is replaced
    // meanwhile.
    if (PrintHook print = s_Print.load(std::memory_order_acquire))
    {
        va_list hookArgs;
        // The hook uses up the list it is given; args must stay unread for vfprintf below.
        va_copy(hookArgs, args);
        int keep = print(consoleType, format, hookArgs);
        va_end(hookArgs);
        if (keep == 0)
            return;
    }
    FILE* stream = GetConsoleStream();
    if (stream == nullptr)
        return;
    vfprintf(stream, format, args);
    fflush(stream);
}

void PrintToConsole(int consoleType, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintToConsoleV(consoleType, format, args);
    va_end(args);
}

void printf_console(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintToConsoleV(kLogTypeDebug, format, args);
    va_end(args);
}

void PrintConsoleLines(const char* text, int maxLength)
{
    // A zero or negative chunk length would never advance.
    size_t chunkLimit = maxLength >= 1 ? static_cast<size_t>(maxLength) : 1023;
    core::string chunk(kMemTempAlloc);   // reused: assign never shrinks it

    const char* p = text;
    while (*p == '\r' || *p == '\n')
        ++p;
    while (*p != '\0')
    {
        size_t lineLength = strcspn(p, "\r\n");
        size_t length = lineLength < chunkLimit ? lineLength : chunkLimit;
        chunk.assign(p, length);
        printf_console("%s\n", chunk.c_str());
        p += length;
        // After a cut inside a line p stands on text, so this skips nothing; after a line end it
        // swallows the whole run of breaks, so blank lines are not printed.
        while (*p == '\r' || *p == '\n')
            ++p;
    }
}
