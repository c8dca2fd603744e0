#pragma once
// Memory and log entries of the runtime. The runtime's own records (class metadata, handle
// tables) come from the memory hook; collected objects come from the collector. The engine
// installs its labelled allocator and its log entry before Initialize; the defaults are
// malloc/free and plain stderr lines, so the library runs on its own.
#include <cstddef>

namespace Tarnix
{
enum class LogLevel
{
    Info,
    Warning,
    Error
};

struct Hooks
{
    void* (*allocate)(size_t size, size_t alignment, const char* file, int line) = nullptr;
    void (*deallocate)(void* pointer, const char* file, int line) = nullptr;
    void (*log)(LogLevel level, const char* message, const char* file, int line) = nullptr;
};

// Install the hooks; unset members keep their defaults. Memory hooks are refused once the runtime
// has allocated with the previous ones (they must pair). Main thread, before Initialize.
bool SetHooks(const Hooks& hooks);

// Replace only the log entry (nullptr restores stderr); allowed at any time, e.g. by tests.
void SetLogHook(void (*log)(LogLevel level, const char* message, const char* file, int line));

void* MetaAllocate(size_t size, size_t alignment, const char* file, int line);
void MetaFree(void* pointer, const char* file, int line);
// A copy of text (or of its first `length` bytes) that lives as long as the metadata (never freed).
const char* MetaCopyString(const char* text);
const char* MetaCopyString(const char* text, size_t length);

void LogFormat(LogLevel level, const char* file, int line, const char* format, ...) __attribute__((format(printf, 4, 5)));
} // namespace Tarnix

#define TARNIX_LOG_ERROR(...) ::Tarnix::LogFormat(::Tarnix::LogLevel::Error, __FILE__, __LINE__, __VA_ARGS__)
#define TARNIX_LOG_WARNING(...) ::Tarnix::LogFormat(::Tarnix::LogLevel::Warning, __FILE__, __LINE__, __VA_ARGS__)
