/*
 * Carries log messages, exceptions and debug lines from script code to the engine. A message call
 * on Debug picks a type and goes to the static logger; the logger applies its switch and type
 * filter, then calls the installed handler through the ILogHandler interface, and the default
 * handler passes the finished text to an engine call. Exceptions logged through Debug skip the
 * logger's switch and filter and go straight to its handler. The logger is created by Debug's type
 * initializer, so code here reaches it through GetLogger, never by reading the field directly. The
 * registration functions at the end expose these types to scripts and must run types first, line
 * members later.
 */
#include "Scripts/Engine/Core/Debug.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/Invocation.h"
#include "Platform/Tarnix/PendingMetadata.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/InvariantText.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/VectorTypes.h"

#include <new>

namespace TrelmEngine
{
namespace
{
// Each call site pairs a C++ signature with the full name and parameter list of an engine
// function. The two must agree in order and type, because the string does not make the compiler
// check the template arguments.
Tarnix::InternalCallSite<void(LogType, LogOption, Tarnix::String*, Tarnix::Object*)> s_InternalLog(
    "TrelmEngine.DebugLogHandler::Internal_Log(TrelmEngine.LogType,TrelmEngine.LogOption,System.String,TrelmEngine.Object)");
Tarnix::InternalCallSite<void(Tarnix::Exception*, Tarnix::Object*)> s_InternalLogException(
    "TrelmEngine.DebugLogHandler::Internal_LogException(System.Exception,TrelmEngine.Object)");
// The three structs are by-reference parameters in the signature text, hence pointers here;
// duration and depth test go by value.
Tarnix::InternalCallSite<void(Vector3*, Vector3*, Color*, float, bool)> s_DrawLine(
    "TrelmEngine.Debug::DrawLine_Injected(TrelmEngine.Vector3&,TrelmEngine.Vector3&,TrelmEngine.Color&,System.Single,System.Boolean)");
Tarnix::InternalCallSite<bool()> s_GetIsDebugBuild("TrelmEngine.Debug::get_isDebugBuild()");

// The text of a message object: a placeholder word for null, else its invariant-culture text.
Tarnix::String* MessageText(Tarnix::Object* message)
{
    Tarnix::String* text = message != nullptr ? InvariantText::Format("{0}", {message}) : Tarnix::String::New("Null");
    // A null string is treated as running out of memory, so callers can put the result into an
    // argument array without checking it.
    if (text == nullptr)
        throw std::bad_alloc();
    return text;
}

// Builds the managed object array that a composite format reads its arguments from, in list order:
// {tag, text} becomes a length of 2 with the tag at index 0 for "{0}" and the text at index 1 for
// "{1}". Null elements are allowed and stay null.
Tarnix::ArrayOf<Tarnix::Object*>* Arguments(std::initializer_list<Tarnix::Object*> values)
{
    auto* arguments = Tarnix::ArrayOf<Tarnix::Object*>::New(static_cast<int32_t>(values.size()));
    if (arguments == nullptr)
        throw std::bad_alloc();
    int32_t index = 0;
    // Elements are stored through the collector, not by plain assignment, as are the other object
    // references this code writes into managed objects and statics.
    for (Tarnix::Object* value : values)
        Tarnix::Collector::StoreReference(&arguments->Data()[index++], value);
    return arguments;
}

// The handler interface's operation of that slot, dispatched on the handler's class; what the
// handler raises goes on to the caller.
void CallHandlerLogException(Tarnix::Object* handler, Tarnix::Exception* exception, Tarnix::Object* context)
{
    // The null check has to come before the dispatch, which needs the handler's class.
    if (handler == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object");
    // The lookup is by name and parameter count on the interface itself, so the name and the 2
    // must match what RegisterDebug declares for ILogHandler.
    const Tarnix::Method* logException = ILogHandler::StaticClass()->FindOwnMethod("LogException", 2);
    void* arguments[] = {exception, context};
    Tarnix::Invoke(logException, handler, arguments, nullptr);
}

// The same for the interface's LogFormat.
void CallHandlerLogFormat(Tarnix::Object* handler, LogType type, Tarnix::Object* context, Tarnix::String* format, Tarnix::ArrayOf<Tarnix::Object*>* arguments)
{
    if (handler == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object");
    const Tarnix::Method* logFormat = ILogHandler::StaticClass()->FindOwnMethod("LogFormat", 4);
    // References go in as they are, while the enum is a value and goes in by address. The order is
    // that of the interface method: type, context, format, arguments.
    void* arguments4[] = {&type, context, format, arguments};
    Tarnix::Invoke(logFormat, handler, arguments4, nullptr);
}

// Gives the Debug methods a logger they can use at once: it runs the type initializer through
// GetLogger if needed, and raises NullReferenceException if the static is null even so.
Logger* LoggerOrRaise()
{
    Logger* logger = Debug::GetLogger();
    if (logger == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object");
    return logger;
}
} // namespace

// The text is built before the engine is called, so when formatting raises, as it does for a null
// format or array, nothing is logged. Note the changed order: the engine takes the context last,
// after the text.
void DebugLogHandler::LogFormat(LogType type, Tarnix::Object* context, Tarnix::String* format, Tarnix::ArrayOf<Tarnix::Object*>* arguments)
{
    s_InternalLog(type, LogOption::None, InvariantText::Format(format, arguments), context);
}

// Null is refused here, before the engine call. Debug and Logger pass a null exception on
// unchecked, so with the default handler this is where it is caught.
void DebugLogHandler::LogException(Tarnix::Exception* exception, Tarnix::Object* context)
{
    if (exception == nullptr)
        Tarnix::Raise(Tarnix::ArgumentNullException::New("exception"));
    s_InternalLogException(exception, context);
}

// Sets the most permissive state: with the filter at Log (3), the types Error to Log pass by
// comparison and Exception passes by its own rule.
void Logger::Ctor(Tarnix::Object* handler)
{
    SetLogHandler(handler);
    m_LogEnabled = true;
    m_FilterLogType = LogType::Log;
}

// Null is accepted without complaint; it shows later, as a NullReferenceException from the first
// log call that gets as far as the handler.
void Logger::SetLogHandler(Tarnix::Object* handler)
{
    Tarnix::Collector::StoreReference(&m_LogHandler, handler);
}

// Lower numbers are more severe, and a type passes when it is not above the filter. With the
// filter at Warning (2), Error (0), Assert (1) and Warning pass and Log (3) is dropped. Exception
// (4) does not fit that scale, so it is settled before the comparison.
bool Logger::IsLogTypeAllowed(LogType type)
{
    if (!m_LogEnabled)
        return false;
    // Without this, an exception would fail the comparison below for the filters Error to Log,
    // since 4 is greater than 0 to 3.
    if (type == LogType::Exception)
        return true;
    // As a filter, Exception means exceptions alone. The comparison would give the opposite,
    // because 0 to 3 are all below 4.
    if (m_FilterLogType == LogType::Exception)
        return false;
    return static_cast<int32_t>(type) <= static_cast<int32_t>(m_FilterLogType);
}

// The filter is asked first, so a dropped message is never turned into text and a null handler
// goes unnoticed. The message travels as the argument of a fixed "{0}" rather than as the format,
// so braces in its text are not read as placeholders.
void Logger::Log(LogType type, Tarnix::Object* message, Tarnix::Object* context)
{
    if (!IsLogTypeAllowed(type))
        return;
    CallHandlerLogFormat(m_LogHandler, type, context, Tarnix::String::New("{0}"), Arguments({MessageText(message)}));
}

// Adds the tag in front through the format: tag "Board" and message "tagged" give "Board: tagged".
// A null message becomes the word "Null", but a null tag is handed on as null. Tagged messages
// have no context.
void Logger::LogTagged(LogType type, Tarnix::String* tag, Tarnix::Object* message)
{
    if (!IsLogTypeAllowed(type))
        return;
    CallHandlerLogFormat(m_LogHandler, type, nullptr, Tarnix::String::New("{0}: {1}"), Arguments({tag, MessageText(message)}));
}

// Format and array are passed on unchecked; the handler decides what null means. A call the filter
// drops therefore raises nothing even for a null format.
void Logger::LogFormat(LogType type, Tarnix::Object* context, Tarnix::String* format, Tarnix::ArrayOf<Tarnix::Object*>* arguments)
{
    if (IsLogTypeAllowed(type))
        CallHandlerLogFormat(m_LogHandler, type, context, format, arguments);
}

// Checking the switch alone gives the same answer as IsLogTypeAllowed(LogType::Exception), which
// ignores the filter once logging is enabled. A null exception is left to the handler.
void Logger::LogException(Tarnix::Exception* exception, Tarnix::Object* context)
{
    if (m_LogEnabled)
        CallHandlerLogException(m_LogHandler, exception, context);
}

// Debug's type initializer. The logger is set up with its handler before it is stored in the
// static, so GetLogger does not hand out one without a handler or with unset flags.
void Debug::Cctor()
{
    auto* handler = static_cast<DebugLogHandler*>(DebugLogHandler::StaticClass()->NewObject());
    auto* logger = static_cast<Logger*>(Logger::StaticClass()->NewObject());
    // One check covers both allocations, before either object is used.
    if (handler == nullptr || logger == nullptr)
        throw std::bad_alloc();
    logger->Ctor(handler);
    Tarnix::Collector::StoreReference(&s_Logger, logger);
}

// Initialization must come before the read: until Cctor has run, s_Logger holds its initial null.
Logger* Debug::GetLogger()
{
    StaticClass()->EnsureInitialized();
    return s_Logger;
}

// The message methods from here to LogAssertion differ in the type they fix and in whether they
// take a context; the logger's filter applies to each of them. Variants without a context pass
// null for it.
void Debug::Log(Tarnix::Object* message, Tarnix::Object* context) { LoggerOrRaise()->Log(LogType::Log, message, context); }
void Debug::LogFormat(Tarnix::String* format, Tarnix::ArrayOf<Tarnix::Object*>* arguments) { LoggerOrRaise()->LogFormat(LogType::Log, format, arguments); }
void Debug::LogFormatWithContext(Tarnix::Object* context, Tarnix::String* format, Tarnix::ArrayOf<Tarnix::Object*>* arguments)
{
    LoggerOrRaise()->LogFormat(LogType::Log, context, format, arguments);
}
void Debug::LogWarning(Tarnix::Object* message, Tarnix::Object* context) { LoggerOrRaise()->Log(LogType::Warning, message, context); }
void Debug::LogWarningFormat(Tarnix::String* format, Tarnix::ArrayOf<Tarnix::Object*>* arguments) { LoggerOrRaise()->LogFormat(LogType::Warning, format, arguments); }
void Debug::LogWarningFormatWithContext(Tarnix::Object* context, Tarnix::String* format, Tarnix::ArrayOf<Tarnix::Object*>* arguments)
{
    LoggerOrRaise()->LogFormat(LogType::Warning, context, format, arguments);
}
void Debug::LogError(Tarnix::Object* message, Tarnix::Object* context) { LoggerOrRaise()->Log(LogType::Error, message, context); }
void Debug::LogErrorFormat(Tarnix::String* format, Tarnix::ArrayOf<Tarnix::Object*>* arguments) { LoggerOrRaise()->LogFormat(LogType::Error, format, arguments); }
void Debug::LogErrorFormatWithContext(Tarnix::Object* context, Tarnix::String* format, Tarnix::ArrayOf<Tarnix::Object*>* arguments)
{
    LoggerOrRaise()->LogFormat(LogType::Error, context, format, arguments);
}
// Assert (1) ranks between Error and Warning, so an assertion passes a Warning filter but is
// dropped when the filter is Error.
void Debug::LogAssertion(Tarnix::Object* message) { LoggerOrRaise()->Log(LogType::Assert, message); }

// The short form stands for a duration of zero with depth testing on.
void Debug::DrawLine(Vector3 start, Vector3 end, Color color) { DrawLine(start, end, color, 0.0f, true); }
// The addresses passed are those of this call's own parameter copies, so they are valid only until
// the engine call returns.
void Debug::DrawLine(Vector3 start, Vector3 end, Color color, float duration, bool depthTest) { s_DrawLine(&start, &end, &color, duration, depthTest); }
void Debug::DrawRay(Vector3 start, Vector3 direction, Color color) { DrawRay(start, direction, color, 0.0f, true); }
// The direction is an offset, not an end point, and its length counts: start (1,0,0) with
// direction (0,2,0) gives a line to (1,2,0).
void Debug::DrawRay(Vector3 start, Vector3 direction, Color color, float duration, bool depthTest) { DrawLine(start, start + direction, color, duration, depthTest); }
bool Debug::GetIsDebugBuild() { return s_GetIsDebugBuild(); }

void Debug::LogException(Tarnix::Exception* exception)
{
    LogExceptionWithContext(exception, nullptr);
}

// Takes the handler out of the logger and calls it directly, so unlike Logger::LogException this
// still reports when logging is switched off.
void Debug::LogExceptionWithContext(Tarnix::Exception* exception, Tarnix::Object* context)
{
    // The handler interface's slot of the logger, as the class library dispatches it.
    CallHandlerLogException(LoggerOrRaise()->GetLogHandler(), exception, context);
}

// The answer tells the caller whether the exception was taken over: false means nothing was done
// with it here. True does not prove that it was logged, since a logger that is switched off drops
// it in LogException and true is still returned.
bool Debug::CallOverridenDebugHandler(Tarnix::Exception* exception, Tarnix::Object* context)
{
    Logger* logger = LoggerOrRaise();
    Tarnix::Object* handler = logger->GetLogHandler();
    // The class is compared exactly, so a handler of a class derived from DebugLogHandler counts
    // as a script's own. A null handler also falls through, and then raises in LogException if
    // logging is enabled.
    if (handler != nullptr && handler->GetClass() == DebugLogHandler::StaticClass())
        return false;
    logger->LogException(exception, context);
    return true;
}

// The enums and interfaces come first because the later entries refer to them: Logger's handler
// field, for one, asks for ILogHandler's class while it is being built.
void RegisterDebug(Tarnix::Image* coreModule)
{
    using namespace Tarnix;
    using RegistrationHelpers::kStaticClass;
    ClassBuilder<LogType>(coreModule, "TrelmEngine", "LogType");
    ClassBuilder<LogOption>(coreModule, "TrelmEngine", "LogOption");
    // The slot order, names and parameter counts matter here: the two handler calls above find
    // these methods as "LogFormat" with 4 parameters and "LogException" with 2.
    ClassBuilder<ILogHandler>(coreModule, "TrelmEngine", "ILogHandler")
        .AbstractMethod<void(LogType, Tarnix::Object*, String*, ArrayOf<Tarnix::Object*>*)>("LogFormat")
        .AbstractMethod<void(Exception*, Tarnix::Object*)>("LogException");
    ClassBuilder<ILogger>(coreModule, "TrelmEngine", "ILogger")
        .Interface<ILogHandler>()
        .AbstractMethod<Tarnix::Object*()>("get_logHandler")
        .AbstractMethod<void(LogType, Tarnix::Object*)>("Log")
        .AbstractMethod<void(LogType, Tarnix::Object*, Tarnix::Object*)>("Log")
        .AbstractMethod<void(Tarnix::Object*)>("Log")
        .AbstractMethod<void(String*, Tarnix::Object*)>("Log")
        .AbstractMethod<void(String*, Tarnix::Object*)>("LogWarning")
        .AbstractMethod<void(String*, Tarnix::Object*)>("LogError")
        .AbstractMethod<void(LogType, String*, ArrayOf<Tarnix::Object*>*)>("LogFormat");
    ClassBuilder<DebugLogHandler>(coreModule, "TrelmEngine", "DebugLogHandler")
        .Method("LogFormat", &DebugLogHandler::LogFormat)
        .Method("LogException", &DebugLogHandler::LogException)
        .Interface<ILogHandler>();
    // The handler field is a plain object in C++ but is declared to scripts with the interface
    // type. The Member casts choose one C++ overload for each script overload of the same name.
    ClassBuilder<Logger>(coreModule, "TrelmEngine", "Logger")
        .FieldAs("m_LogHandler", &Logger::m_LogHandler, GetClassType(ILogHandler::StaticClass()), FieldAttributes::Private)
        .Field("m_LogEnabled", &Logger::m_LogEnabled, FieldAttributes::Private)
        .Field("m_FilterLogType", &Logger::m_FilterLogType, FieldAttributes::Private)
        .Method("get_logHandler", &Logger::GetLogHandler)
        .Method("set_logHandler", &Logger::SetLogHandler)
        .Method("get_logEnabled", &Logger::GetLogEnabled)
        .Method("set_logEnabled", &Logger::SetLogEnabled)
        .Method("get_filterLogType", &Logger::GetFilterLogType)
        .Method("set_filterLogType", &Logger::SetFilterLogType)
        .Method("IsLogTypeAllowed", &Logger::IsLogTypeAllowed)
        .Method("Log", RegistrationHelpers::Member<Logger, void(LogType, Tarnix::Object*, Tarnix::Object*)>(&Logger::Log))
        .Method("Log", RegistrationHelpers::Member<Logger, void(LogType, Tarnix::Object*)>(&Logger::Log))
        .Method("Log", RegistrationHelpers::Member<Logger, void(Tarnix::Object*)>(&Logger::Log))
        .Method("Log", RegistrationHelpers::Member<Logger, void(String*, Tarnix::Object*)>(&Logger::Log))
        .Method("LogWarning", &Logger::LogWarning)
        .Method("LogError", &Logger::LogError)
        .Method("LogFormat", RegistrationHelpers::Member<Logger, void(LogType, String*, ArrayOf<Tarnix::Object*>*)>(&Logger::LogFormat))
        .Method("LogFormat", RegistrationHelpers::Member<Logger, void(LogType, Tarnix::Object*, String*, ArrayOf<Tarnix::Object*>*)>(&Logger::LogFormat))
        .Method("LogException", &Logger::LogException)
        .Interface<ILogHandler>()
        .Interface<ILogger>();
    // Cctor is attached as the type initializer, which GetLogger relies on. Separate C++ names may
    // share one script name: LogFormat and LogFormatWithContext are both "LogFormat" to scripts,
    // told apart by their parameters.
    ClassBuilder<Debug>(coreModule, "TrelmEngine", "Debug", kStaticClass)
        .StaticField("s_Logger", &Debug::s_Logger, FieldAttributes::Private | FieldAttributes::Static)
        .TypeInitializer<&Debug::Cctor>()
        .Method("get_logger", &Debug::GetLogger)
        .Method("Log", RegistrationHelpers::Static<void(Tarnix::Object*)>(&Debug::Log))
        .Method("Log", RegistrationHelpers::Static<void(Tarnix::Object*, Tarnix::Object*)>(&Debug::Log))
        .Method("LogFormat", &Debug::LogFormat)
        .Method("LogFormat", &Debug::LogFormatWithContext)
        .Method("LogWarning", RegistrationHelpers::Static<void(Tarnix::Object*)>(&Debug::LogWarning))
        .Method("LogWarning", RegistrationHelpers::Static<void(Tarnix::Object*, Tarnix::Object*)>(&Debug::LogWarning))
        .Method("LogWarningFormat", &Debug::LogWarningFormat)
        .Method("LogWarningFormat", &Debug::LogWarningFormatWithContext)
        .Method("LogError", RegistrationHelpers::Static<void(Tarnix::Object*)>(&Debug::LogError))
        .Method("LogError", RegistrationHelpers::Static<void(Tarnix::Object*, Tarnix::Object*)>(&Debug::LogError))
        .Method("LogErrorFormat", &Debug::LogErrorFormat)
        .Method("LogErrorFormat", &Debug::LogErrorFormatWithContext)
        .Method("LogAssertion", &Debug::LogAssertion)
        .Method("get_isDebugBuild", &Debug::GetIsDebugBuild)
        .Method("LogException", &Debug::LogException)
        .Method("LogException", &Debug::LogExceptionWithContext)
        .Method("CallOverridenDebugHandler", &Debug::CallOverridenDebugHandler);
}

// Adds to the class that RegisterDebug built, so it must run after it; the image is not needed
// because the class already exists.
void RegisterDebugLines(Tarnix::Image*)
{
    using namespace Tarnix;
    ClassBuilder<Debug>::Extend(Debug::StaticClass())
        .Method("DrawLine", RegistrationHelpers::Static<void(Vector3, Vector3, Color)>(&Debug::DrawLine))
        .Method("DrawLine", RegistrationHelpers::Static<void(Vector3, Vector3, Color, float, bool)>(&Debug::DrawLine))
        .Method("DrawRay", RegistrationHelpers::Static<void(Vector3, Vector3, Color)>(&Debug::DrawRay))
        .Method("DrawRay", RegistrationHelpers::Static<void(Vector3, Vector3, Color, float, bool)>(&Debug::DrawRay));
}
} // namespace TrelmEngine
