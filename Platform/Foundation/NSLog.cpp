/*
 * Formats a line completely before taking the mutex, then writes it to the sink or standard error
 * while holding it.
 */
#include "Platform/Foundation/NSLog.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace
{
    std::mutex s_LogMutex;
    NSLogSink s_LogSink = nullptr;
    void* s_LogSinkUserData = nullptr;
}

void NSLogv(const char* format, va_list args)
{
    // Measuring uses up a va_list, so it works on a copy and args stays fresh for the real
    // formatting.
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string line;
    if (length > 0)
    {
        // One byte extra for the terminator, trimmed afterwards: "abc" needs 4, then shrinks to 3.
        line.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(line.data(), line.size(), format, args);
        line.resize(static_cast<size_t>(length));
    }
    while (!line.empty() && line.back() == '\n')
        line.pop_back();

    std::lock_guard<std::mutex> lock(s_LogMutex);
    if (s_LogSink != nullptr)
    {
        // Called with the mutex held, so a sink must not log or set a sink.
        s_LogSink(line.c_str(), s_LogSinkUserData);
        return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

void NSLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    NSLogv(format, args);
    va_end(args);
}

void NSLogSetSink(NSLogSink sink, void* userData)
{
    std::lock_guard<std::mutex> lock(s_LogMutex);
    s_LogSink = sink;
    s_LogSinkUserData = userData;
}
