#pragma once
// TrelmEngine.Networking.LogFilter: the process-wide level that guards every log line of the
// networking package (0 verbose, 1 debug, 2 info, 3 warning, 4 error, 5 fatal; any value may be
// stored, the predicates compare numerically). A call site asks its predicate before it builds
// its text. Main thread.
#include "Platform/Tarnix/Object.h"

#include <cstdint>

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
namespace Networking
{
enum class NetLogLevel : int32_t
{
    Verbose = 0,
    Debug = 1,
    Info = 2,
    Warning = 3,
    Error = 4,
    Fatal = 5,
};
TARNIX_ENUM(NetLogLevel)

class LogFilter : public Tarnix::Object
{
    TARNIX_CLASS(LogFilter, Tarnix::Object)
public:
    void Ctor() {}

    static int32_t GetCurrentLogLevel() { return s_CurrentLogLevel; }
    static void SetCurrentLogLevel(int32_t level) { s_CurrentLogLevel = level; }
    static bool ShowsVerbose() { return s_CurrentLogLevel <= 0; }
    static bool ShowsDebug() { return s_CurrentLogLevel < 2; }
    static bool ShowsInfo() { return s_CurrentLogLevel < 3; }
    static bool ShowsWarnings() { return s_CurrentLogLevel < 4; }
    static bool ShowsErrors() { return s_CurrentLogLevel < 5; }
    static bool ShowsFatal() { return s_CurrentLogLevel < 6; }

    static inline int32_t s_CurrentLogLevel = static_cast<int32_t>(NetLogLevel::Info);
};

void RegisterLogFilter(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
