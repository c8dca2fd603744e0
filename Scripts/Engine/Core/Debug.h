#pragma once
// TrelmEngine.Debug and its logger, as far as the engine and the script API call them: the
// static logger around the default handler, messages of a type with a context through the
// logger's filter and the handler's formatted LogFormat, the warning and error messages the
// script API logs, exception logging through the handler interface, and
// CallOverridenDebugHandler, through which the engine offers an exception to a handler a script
// installed. The other message members come with the logging script API.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Exception.h"

namespace TrelmEngine
{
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
    static void LogWarning(Tarnix::Object* message, Tarnix::Object* context);
    static void LogError(Tarnix::Object* message);
    static void LogException(Tarnix::Exception* exception);
    static void LogExceptionWithContext(Tarnix::Exception* exception, Tarnix::Object* context);
    // False while the default handler is installed; otherwise hands the exception to the
    // script's handler and answers true.
    static bool CallOverridenDebugHandler(Tarnix::Exception* exception, Tarnix::Object* context);

    static void Cctor();
    static inline Logger* s_Logger = nullptr;
};

// ILogHandler, then the handler, logger and Debug.
void RegisterDebug(Tarnix::Image* coreModule);
} // namespace TrelmEngine
