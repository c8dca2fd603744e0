#include "Scripts/Engine/Core/Debug.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/Invocation.h"
#include "Platform/Tarnix/PendingMetadata.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <new>

namespace TrelmEngine
{
namespace
{
Tarnix::InternalCallSite<void(Tarnix::Exception*, Tarnix::Object*)> s_InternalLogException(
    "TrelmEngine.DebugLogHandler::Internal_LogException(System.Exception,TrelmEngine.Object)");

// The handler interface's operation of that slot, dispatched on the handler's class; what the
// handler raises goes on to the caller.
void CallHandlerLogException(Tarnix::Object* handler, Tarnix::Exception* exception, Tarnix::Object* context)
{
    if (handler == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object");
    const Tarnix::Method* logException = ILogHandler::StaticClass()->FindOwnMethod("LogException", 2);
    void* arguments[] = {exception, context};
    Tarnix::Invoke(logException, handler, arguments, nullptr);
}
} // namespace

void DebugLogHandler::LogFormat(LogType, Tarnix::Object*, Tarnix::String*, Tarnix::ArrayOf<Tarnix::Object*>*)
{
    Tarnix::RaiseNotImplemented("TrelmEngine.DebugLogHandler::LogFormat");
}

void DebugLogHandler::LogException(Tarnix::Exception* exception, Tarnix::Object* context)
{
    if (exception == nullptr)
        Tarnix::Raise(Tarnix::ArgumentNullException::New("exception"));
    s_InternalLogException(exception, context);
}

void Logger::Ctor(Tarnix::Object* handler)
{
    SetLogHandler(handler);
    m_LogEnabled = true;
    m_FilterLogType = LogType::Log;
}

void Logger::SetLogHandler(Tarnix::Object* handler)
{
    Tarnix::Collector::StoreReference(&m_LogHandler, handler);
}

bool Logger::IsLogTypeAllowed(LogType type)
{
    if (!m_LogEnabled)
        return false;
    if (type == LogType::Exception)
        return true;
    if (m_FilterLogType == LogType::Exception)
        return false;
    return static_cast<int32_t>(type) <= static_cast<int32_t>(m_FilterLogType);
}

void Logger::LogException(Tarnix::Exception* exception, Tarnix::Object* context)
{
    if (m_LogEnabled)
        CallHandlerLogException(m_LogHandler, exception, context);
}

void Debug::Cctor()
{
    auto* handler = static_cast<DebugLogHandler*>(DebugLogHandler::StaticClass()->NewObject());
    auto* logger = static_cast<Logger*>(Logger::StaticClass()->NewObject());
    if (handler == nullptr || logger == nullptr)
        throw std::bad_alloc();
    logger->Ctor(handler);
    Tarnix::Collector::StoreReference(&s_Logger, logger);
}

Logger* Debug::GetLogger()
{
    StaticClass()->EnsureInitialized();
    return s_Logger;
}

void Debug::LogException(Tarnix::Exception* exception)
{
    LogExceptionWithContext(exception, nullptr);
}

void Debug::LogExceptionWithContext(Tarnix::Exception* exception, Tarnix::Object* context)
{
    Logger* logger = GetLogger();
    if (logger == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object");
    // The handler interface's slot of the logger, as the class library dispatches it.
    CallHandlerLogException(logger->GetLogHandler(), exception, context);
}

bool Debug::CallOverridenDebugHandler(Tarnix::Exception* exception, Tarnix::Object* context)
{
    Logger* logger = GetLogger();
    if (logger == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object");
    Tarnix::Object* handler = logger->GetLogHandler();
    if (handler != nullptr && handler->GetClass() == DebugLogHandler::StaticClass())
        return false;
    logger->LogException(exception, context);
    return true;
}

void RegisterDebug(Tarnix::Image* coreModule)
{
    using namespace Tarnix;
    using RegistrationHelpers::kStaticClass;
    ClassBuilder<LogType>(coreModule, "TrelmEngine", "LogType");
    ClassBuilder<ILogHandler>(coreModule, "TrelmEngine", "ILogHandler")
        .AbstractMethod<void(LogType, Tarnix::Object*, String*, ArrayOf<Tarnix::Object*>*)>("LogFormat")
        .AbstractMethod<void(Exception*, Tarnix::Object*)>("LogException");
    ClassBuilder<DebugLogHandler>(coreModule, "TrelmEngine", "DebugLogHandler")
        .Method("LogFormat", &DebugLogHandler::LogFormat)
        .Method("LogException", &DebugLogHandler::LogException)
        .Interface<ILogHandler>();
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
        .Method("LogException", &Logger::LogException);
    ClassBuilder<Debug>(coreModule, "TrelmEngine", "Debug", kStaticClass)
        .StaticField("s_Logger", &Debug::s_Logger, FieldAttributes::Private | FieldAttributes::Static)
        .TypeInitializer<&Debug::Cctor>()
        .Method("get_logger", &Debug::GetLogger)
        .Method("LogException", &Debug::LogException)
        .Method("LogException", &Debug::LogExceptionWithContext)
        .Method("CallOverridenDebugHandler", &Debug::CallOverridenDebugHandler);
}
} // namespace TrelmEngine
