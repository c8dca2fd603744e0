/*
 * Sends the runtime's metadata memory and log lines through one replaceable set of function
 * pointers, s_Hooks. MetaAllocate and MetaFree pass requests to the memory pair, and LogFormat
 * turns its arguments into text for the log entry. The first MetaAllocate sets s_HasAllocated,
 * after which SetHooks no longer changes the memory pair, while the log entry stays replaceable.
 */
#include "Platform/Tarnix/Hooks.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Tarnix
{
namespace
{
void* DefaultAllocate(size_t size, size_t alignment, const char*, int)
{
    // posix_memalign refuses alignments below pointer size, such as the 1 that MetaCopyString asks
    // for, so these go to malloc.
    if (alignment <= alignof(std::max_align_t))
        return std::malloc(size);
    void* pointer = nullptr;
    return posix_memalign(&pointer, alignment, size) == 0 ? pointer : nullptr;
}

void DefaultDeallocate(void* pointer, const char*, int)
{
    std::free(pointer);
}

void DefaultLog(LogLevel level, const char* message, const char* file, int line)
{
    const char* prefix = level == LogLevel::Error ? "Error" : level == LogLevel::Warning ? "Warning" : "Info";
    std::fprintf(stderr, "%s: %s (%s:%d)\n", prefix, message, file, line);
}

Hooks s_Hooks{&DefaultAllocate, &DefaultDeallocate, &DefaultLog};
std::atomic<bool> s_HasAllocated{false};
} // namespace

bool SetHooks(const Hooks& hooks)
{
    if ((hooks.allocate || hooks.deallocate) && s_HasAllocated.load())
    {
        TARNIX_LOG_ERROR("Tarnix: memory hooks must be set before the runtime allocates");
        return false;
    }
    // A lone hook would mix allocators, for instance handing a block from a custom allocate to
    // std::free.
    if ((hooks.allocate == nullptr) != (hooks.deallocate == nullptr))
    {
        TARNIX_LOG_ERROR("Tarnix: allocate and deallocate hooks must be set together");
        return false;
    }
    if (hooks.allocate)
    {
        s_Hooks.allocate = hooks.allocate;
        s_Hooks.deallocate = hooks.deallocate;
    }
    // Both refusals return earlier, so a refused set leaves the log entry unchanged too.
    if (hooks.log)
        s_Hooks.log = hooks.log;
    return true;
}

void SetLogHook(void (*log)(LogLevel, const char*, const char*, int))
{
    s_Hooks.log = log ? log : &DefaultLog;
}

void* MetaAllocate(size_t size, size_t alignment, const char* file, int line)
{
    s_HasAllocated.store(true, std::memory_order_relaxed);
    void* pointer = s_Hooks.allocate(size, alignment, file, line);
    if (!pointer)
    {
        // Metadata is start-up state; running on without it would corrupt every later lookup.
        LogFormat(LogLevel::Error, file, line, "Tarnix: out of memory for %zu bytes of runtime metadata", size);
        std::abort();
    }
    return pointer;
}

void MetaFree(void* pointer, const char* file, int line)
{
    if (pointer)
        s_Hooks.deallocate(pointer, file, line);
}

const char* MetaCopyString(const char* text)
{
    return MetaCopyString(text, std::strlen(text));
}

const char* MetaCopyString(const char* text, size_t length)
{
    // One extra byte holds the terminator: length 8 of "mscorlib.dll" takes 9 bytes and gives
    // "mscorlib".
    char* copy = static_cast<char*>(MetaAllocate(length + 1, 1, __FILE__, __LINE__));
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

void LogFormat(LogLevel level, const char* file, int line, const char* format, ...)
{
    // Longer messages are cut to 1023 characters. The buffer ends with this call, so a hook that
    // keeps the message must copy it.
    char message[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);
    s_Hooks.log(level, message, file, line);
}
} // namespace Tarnix
