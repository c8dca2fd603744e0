#include "Scripts/Kits/Pennaro/ui/MaskedLogScope.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Invocation.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"

#include <string>

namespace Pennaro
{
namespace
{
// The inner handler's LogFormat of the text as it stands.
void Forward(Tarnix::Object* handler, TE::LogType type, Tarnix::Object* context, const std::string& notice)
{
    if (handler == nullptr)
        return;
    auto* arguments = Tarnix::ArrayOf<Tarnix::Object*>::New(1);
    Tarnix::Collector::StoreReference(&(*arguments)[0], static_cast<Tarnix::Object*>(Text(notice)));
    const Tarnix::Method* logFormat = TE::ILogHandler::StaticClass()->FindOwnMethod("LogFormat", 4);
    void* values[] = {&type, context, Text("{0}"), arguments};
    Tarnix::Invoke(logFormat, handler, values, nullptr);
}
} // namespace

void pnroMaskedLogHandler::LogFormat(TE::LogType type, Tarnix::Object* context, Tarnix::String*, Tarnix::ArrayOf<Tarnix::Object*>*)
{
    Forward(inner, type, context, kWithheldLogNotice);
}

void pnroMaskedLogHandler::LogException(Tarnix::Exception* exception, Tarnix::Object* context)
{
    const char* name = exception != nullptr ? exception->GetClass()->GetFullName() : "An exception";
    Forward(inner, TE::LogType::Exception, context, std::string("pnroUITextInput: ") + name + kWithheldExceptionNotice);
}

MaskedLogScope::MaskedLogScope(bool active)
{
    if (!active)
        return;
    TE::Logger* logger = TE::Debug::GetLogger();
    if (logger == nullptr)
        return;
    m_Handler = static_cast<pnroMaskedLogHandler*>(pnroMaskedLogHandler::StaticClass()->NewObject());
    Tarnix::Collector::StoreReference(&m_Handler->inner, logger->GetLogHandler());
    logger->SetLogHandler(m_Handler);
}

MaskedLogScope::~MaskedLogScope()
{
    if (m_Handler == nullptr)
        return;
    TE::Logger* logger = TE::Debug::GetLogger();
    if (logger != nullptr && logger->GetLogHandler() == m_Handler)
        logger->SetLogHandler(m_Handler->inner);
}

bool MaskedLogScope::Run(const std::function<void()>& call, Tarnix::Object* context)
{
    if (m_Handler == nullptr)
    {
        call();
        return true;
    }
    try
    {
        call();
        return true;
    }
    catch (const Tarnix::ManagedException& raised)
    {
        Tarnix::Exception* exception = raised.GetException();
        if (exception == nullptr || !exception->GetClass()->HasParent(Tarnix::Exception::StaticClass()))
            throw;
        m_Handler->LogException(exception, context);
        return false;
    }
}

void RegisterMaskedLogHandler(Tarnix::Image* game)
{
    using namespace Tarnix;
    using Self = pnroMaskedLogHandler;
    ClassBuilder<Self>(game, "", "pnroMaskedLogHandler", TypeAttributes::Public | TypeAttributes::Sealed)
        .FieldAs("inner", &Self::inner, GetClassType(TE::ILogHandler::StaticClass()), FieldAttributes::Private)
        .Method("LogFormat", &Self::LogFormat)
        .Method("LogException", &Self::LogException)
        .Interface<TE::ILogHandler>();
}
} // namespace Pennaro
