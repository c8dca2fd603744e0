/*
 * Turns an exception that no script code caught into log entries and a call to the native handler.
 * RegisterUECatcher binds a delegate to OnUnhandledException and adds it to the current domain's
 * event. When the event fires, OnUnhandledException logs through LogExceptionChain first and calls
 * the native handler last. The delegate is kept in a static field that all registrations share,
 * and it is bound by the method name given in the class registration at the end.
 */
#include "Scripts/Engine/Core/UnhandledExceptionHandler.h"

#include "Platform/Tarnix/AppDomain.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"

namespace TrelmEngine
{
namespace
{
// The three System.String parameters in this name match the three String pointers of the template,
// so a change to one needs the other.
Tarnix::InternalCallSite<void(Tarnix::String*, Tarnix::String*, Tarnix::String*)> s_NativeUnhandledExceptionHandler(
    "TrelmEngine.UnhandledExceptionHandler::iOSNativeUnhandledExceptionHandler(System.String,System.String,System.String)");

[[noreturn]] void RaiseNullReference()
{
    Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object");
}
} // namespace

void UnhandledExceptionHandler::RegisterUECatcher()
{
    Tarnix::AppDomain* domain = Tarnix::AppDomain::GetCurrentDomain();
    if (s_HandlerDelegate == nullptr)
    {
        // Found by name and parameter count: the text must stay equal to the name registered
        // below, and 2 to the parameters of OnUnhandledException.
        const Tarnix::Method* handler = StaticClass()->FindOwnMethod("OnUnhandledException", 2);
        auto* created = static_cast<Tarnix::UnhandledExceptionEventHandler*>(
            Tarnix::Delegate::Create(Tarnix::UnhandledExceptionEventHandler::StaticClass(), nullptr, handler));
        // The field refers to a collected object, so it is written through the collector and not
        // by plain assignment.
        Tarnix::Collector::StoreReference(&s_HandlerDelegate, created);
    }
    // Tested after the delegate is stored, so a call that raises here still leaves the delegate
    // for the next one.
    if (domain == nullptr)
        RaiseNullReference();
    domain->AddUnhandledException(s_HandlerDelegate);
}

void UnhandledExceptionHandler::OnUnhandledException(Tarnix::Object*, Tarnix::UnhandledExceptionEventArgs* arguments)
{
    if (arguments == nullptr)
        RaiseNullReference();
    Tarnix::Object* e = arguments->GetExceptionObject();
    // A null or an object of another class has no message or trace to read; the native handler is
    // still told, with three nulls.
    if (e == nullptr || !e->GetClass()->HasParent(Tarnix::Exception::StaticClass()))
    {
        s_NativeUnhandledExceptionHandler(nullptr, nullptr, nullptr);
        return;
    }
    auto* exception = static_cast<Tarnix::Exception*>(e);
    LogExceptionChain(Tarnix::String::New(exception->GetClass()->GetFullName()), exception);
    Tarnix::String* typeName = Tarnix::String::New(exception->GetClass()->GetName());
    s_NativeUnhandledExceptionHandler(typeName, exception->GetMessage(), exception->GetStackTrace());
}

void UnhandledExceptionHandler::LogExceptionChain(Tarnix::String*, Tarnix::Exception* exception)
{
    Debug::LogException(exception);
    // Starts at the inner exception because the outer one is logged above; the walk ends at the
    // first null link.
    for (Tarnix::Exception* inner = exception->m_InnerException; inner != nullptr; inner = inner->m_InnerException)
        Debug::LogException(inner);
}

void RegisterUnhandledExceptionHandler(Tarnix::Image* coreModule)
{
    using namespace Tarnix;
    // Abstract together with Sealed is how type metadata marks a static class.
    ClassBuilder<UnhandledExceptionHandler>(coreModule, "TrelmEngine", "UnhandledExceptionHandler",
                                            TypeAttributes::Public | TypeAttributes::Abstract | TypeAttributes::Sealed)
        .StaticField("handlerDelegate", &UnhandledExceptionHandler::s_HandlerDelegate, FieldAttributes::Private | FieldAttributes::Static)
        .Method("RegisterUECatcher", &UnhandledExceptionHandler::RegisterUECatcher)
        .Method("OnUnhandledException", &UnhandledExceptionHandler::OnUnhandledException, MethodAttributes::Private)
        .Method("LogExceptionChain", &UnhandledExceptionHandler::LogExceptionChain, MethodAttributes::Private);
}
} // namespace TrelmEngine
