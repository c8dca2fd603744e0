#pragma once
// The package's guarded log lines: each is logged only when LogFilter shows its level, and the
// verbose and debug lines (off by default) are not even built otherwise: write them through the
// two macros below. Include only in .cpp files.
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Networking/Transport/LogFilter.h"

#include <new>
#include <string>

namespace TrelmEngine
{
namespace Networking
{
namespace NetLog
{
inline void Verbose(const std::string& text)
{
    if (LogFilter::ShowsVerbose())
        Debug::Log(Tarnix::String::New(text.c_str()));
}

inline void Debug(const std::string& text)
{
    if (LogFilter::ShowsDebug())
        TrelmEngine::Debug::Log(Tarnix::String::New(text.c_str()));
}

inline void Info(const std::string& text)
{
    if (LogFilter::ShowsInfo())
        TrelmEngine::Debug::Log(Tarnix::String::New(text.c_str()));
}

inline void Warning(const std::string& text)
{
    if (LogFilter::ShowsWarnings())
        TrelmEngine::Debug::LogWarning(Tarnix::String::New(text.c_str()));
}

inline void Error(const std::string& text)
{
    if (LogFilter::ShowsErrors())
        TrelmEngine::Debug::LogError(Tarnix::String::New(text.c_str()));
}

// A new script object or array, or std::bad_alloc when the collector is out of memory.
template<class T>
T* Made(T* object)
{
    if (object == nullptr)
        throw std::bad_alloc();
    return object;
}
} // namespace NetLog
} // namespace Networking
} // namespace TrelmEngine

#define TRELM_NETLOG_VERBOSE(...) \
    do { if (::TrelmEngine::Networking::LogFilter::ShowsVerbose()) ::TrelmEngine::Networking::NetLog::Verbose(__VA_ARGS__); } while (0)
#define TRELM_NETLOG_DEBUG(...) \
    do { if (::TrelmEngine::Networking::LogFilter::ShowsDebug()) ::TrelmEngine::Networking::NetLog::Debug(__VA_ARGS__); } while (0)
