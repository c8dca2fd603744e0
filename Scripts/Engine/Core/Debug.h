#pragma once
// TrelmEngine.Debug and its logger: the static logger around the default handler, messages of
// every type with or without a context through the logger's filter and the handler's formatted
// LogFormat, exception logging through the handler interface, debug lines (which the player does
// not draw), and CallOverridenDebugHandler, through which the engine offers an exception to a
// handler a script installed.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Exception.h"

namespace TrelmEngine
{
struct Color;
struct Vector3;

enum class LogType : int32_t
{
    Error = 0,
    Assert = 1,
    Warning = 2,
    Log = 3,
    Exception = 4,
};
TARNIX_ENUM(LogType)

enum class LogOption : int32_t
{
    None = 0,
    NoStacktrace = 1,
};
TARNIX_ENUM(LogOption)

// Operations in slot order: LogFormat, LogException.
struct ILogHandler
{
    TARNIX_INTERFACE(ILogHandler)
};

// Extends ILogHandler; operations in slot order: get_logHandler, Log(type, message),
// Log(type, message, context), Log(message), Log(tag, message), LogWarning(tag, message),
// LogError(tag, message), LogFormat(type, format, arguments).
struct ILogger
{
    TARNIX_INTERFACE(ILogger)
};

class DebugLogHandler : public Tarnix::Object
{
    TARNIX_CLASS(DebugLogHandler, Tarnix::Object)

public:
    // The composite format of the arguments (invariant culture) to the engine log; a null format
    // or argument array raises ArgumentNullException.
    void LogFormat(LogType type, Tarnix::Object* context, Tarnix::String* format, Tarnix::ArrayOf<Tarnix::Object*>* arguments);
    // A null exception raises ArgumentNullException; else the engine's exception log.
    void LogException(Tarnix::Exception* exception, Tarnix::Object* context);
};

class Logger : public Tarnix::Object
{
    TARNIX_CLASS(Logger, Tarnix::Object)

public:
    void Ctor(Tarnix::Object* handler);
    Tarnix::Object* GetLogHandler() { return m_LogHandler; }
    void SetLogHandler(Tarnix::Object* handler);
    bool GetLogEnabled() { return m_LogEnabled; }
    void SetLogEnabled(bool enabled) { m_LogEnabled = enabled; }
    LogType GetFilterLogType() { return m_FilterLogType; }
    void SetFilterLogType(LogType type) { m_FilterLogType = type; }
    bool IsLogTypeAllowed(LogType type);
    // When the type passes the filter: the handler's LogFormat of the message's text ("Null" for
    // null). A null handler raises NullReferenceException then.
    void Log(LogType type, Tarnix::Object* message, Tarnix::Object* context);
    void Log(LogType type, Tarnix::Object* message) { Log(type, message, nullptr); }
    void Log(Tarnix::Object* message) { Log(LogType::Log, message, nullptr); }
    // "<tag>: <message>" when the type passes.
    void LogTagged(LogType type, Tarnix::String* tag, Tarnix::Object* message);
    void Log(Tarnix::String* tag, Tarnix::Object* message) { LogTagged(LogType::Log, tag, message); }
    void LogWarning(Tarnix::String* tag, Tarnix::Object* message) { LogTagged(LogType::Warning, tag, message); }
    void LogError(Tarnix::String* tag, Tarnix::Object* message) { LogTagged(LogType::Error, tag, message); }
    // When the type passes: the handler's LogFormat as given.
    void LogFormat(LogType type, Tarnix::Object* context, Tarnix::String* format, Tarnix::ArrayOf<Tarnix::Object*>* arguments);
    void LogFormat(LogType type, Tarnix::String* format, Tarnix::ArrayOf<Tarnix::Object*>* arguments) { LogFormat(type, nullptr, format, arguments); }
    // The handler's LogException when logging is enabled; no type filter.
    void LogException(Tarnix::Exception* exception, Tarnix::Object* context);

    Tarnix::Object* m_LogHandler; // an ILogHandler
    bool m_LogEnabled;
    LogType m_FilterLogType;
};

class Debug : public Tarnix::Object
{
    TARNIX_CLASS(Debug, Tarnix::Object)

public:
    static Logger* GetLogger();
    // A null logger raises NullReferenceException in each of these.
    static void Log(Tarnix::Object* message) { Log(message, nullptr); }
    static void Log(Tarnix::Object* message, Tarnix::Object* context);
    static void LogFormat(Tarnix::String* format, Tarnix::ArrayOf<Tarnix::Object*>* arguments);
    static void LogFormatWithContext(Tarnix::Object* context, Tarnix::String* format, Tarnix::ArrayOf<Tarnix::Object*>* arguments);
    static void LogWarning(Tarnix::Object* message) { LogWarning(message, nullptr); }
    static void LogWarning(Tarnix::Object* message, Tarnix::Object* context);
    static void LogWarningFormat(Tarnix::String* format, Tarnix::ArrayOf<Tarnix::Object*>* arguments);
    static void LogWarningFormatWithContext(Tarnix::Object* context, Tarnix::String* format, Tarnix::ArrayOf<Tarnix::Object*>* arguments);
    static void LogError(Tarnix::Object* message) { LogError(message, nullptr); }
    static void LogError(Tarnix::Object* message, Tarnix::Object* context);
    static void LogErrorFormat(Tarnix::String* format, Tarnix::ArrayOf<Tarnix::Object*>* arguments);
    static void LogErrorFormatWithContext(Tarnix::Object* context, Tarnix::String* format, Tarnix::ArrayOf<Tarnix::Object*>* arguments);
    static void LogAssertion(Tarnix::Object* message);
    static void LogException(Tarnix::Exception* exception);
    static void LogExceptionWithContext(Tarnix::Exception* exception, Tarnix::Object* context);

    // The player draws no debug lines: the engine takes them and ignores them.
    static void DrawLine(Vector3 start, Vector3 end, Color color);
    static void DrawLine(Vector3 start, Vector3 end, Color color, float duration, bool depthTest);
    static void DrawRay(Vector3 start, Vector3 direction, Color color);
    static void DrawRay(Vector3 start, Vector3 direction, Color color, float duration, bool depthTest);
    // The development-build flag of the build settings.
    static bool GetIsDebugBuild();
    // False while the default handler is installed; otherwise hands the exception to the
    // script's handler and answers true.
    static bool CallOverridenDebugHandler(Tarnix::Exception* exception, Tarnix::Object* context);

    static void Cctor();
    static inline Logger* s_Logger = nullptr;
};

// ILogHandler, then the handler, logger and Debug.
void RegisterDebug(Tarnix::Image* coreModule);
// Debug's line members, once the vector and colour types are registered.
void RegisterDebugLines(Tarnix::Image* coreModule);
} // namespace TrelmEngine
