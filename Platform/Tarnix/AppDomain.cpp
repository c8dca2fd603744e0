/*
 * Keeps the domain's unhandled-exception event as one multicast delegate and calls it when an
 * exception is handed over. Adding and removing rewrite the stored delegate under a lock. Raising
 * reads it under the same lock, then invokes it after the lock is released.
 */
#include "Platform/Tarnix/AppDomain.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Hooks.h"

#include <mutex>

namespace Tarnix
{
namespace
{
// Guards the event's handler list (the domain lives forever: no monitor record on it).
std::mutex s_EventLock;
} // namespace

UnhandledExceptionEventArgs* UnhandledExceptionEventArgs::New(Object* exceptionObject, bool isTerminating)
{
    auto* arguments = static_cast<UnhandledExceptionEventArgs*>(StaticClass()->NewObject());
    if (arguments == nullptr)
        return nullptr;
    Collector::StoreReference(&arguments->m_ExceptionObject, exceptionObject);
    arguments->m_IsTerminating = isTerminating;
    return arguments;
}

AppDomain* AppDomain::GetCurrentDomain()
{
    // Static storage: a root of the collector.
    static AppDomain* const s_Domain = static_cast<AppDomain*>(StaticClass()->NewObject());
    return s_Domain;
}

void AppDomain::AddUnhandledException(UnhandledExceptionEventHandler* handler)
{
    std::lock_guard<std::mutex> lock(s_EventLock);
    // The lock spans the read, the combine and the store; otherwise two threads adding at once
    // could start from the same list and lose one handler.
    Collector::StoreReference(&m_UnhandledException, MulticastDelegate::Combine(m_UnhandledException, handler));
}

void AppDomain::RemoveUnhandledException(UnhandledExceptionEventHandler* handler)
{
    std::lock_guard<std::mutex> lock(s_EventLock);
    Collector::StoreReference(&m_UnhandledException, MulticastDelegate::Remove(m_UnhandledException, handler));
}

bool AppDomain::RaiseUnhandledException(Object* exceptionObject)
{
    AppDomain* domain = GetCurrentDomain();
    MulticastDelegate* handlers = nullptr;
    {
        // The mutex is not recursive: if it were held across Invoke, a handler that adds or
        // removes a handler would block on it.
        std::lock_guard<std::mutex> lock(s_EventLock);
        handlers = domain->m_UnhandledException;
    }
    if (handlers == nullptr)
        return false;
    UnhandledExceptionEventArgs* arguments = UnhandledExceptionEventArgs::New(exceptionObject, false);
    void* invocationArguments[] = {domain, arguments};
    Exception* raised = nullptr;
    handlers->Invoke(invocationArguments, &raised);
    if (raised != nullptr)
    {
        TARNIX_LOG_ERROR("Tarnix: an unhandled-exception handler raised %s", raised->GetClass()->GetFullName());
    }
    // True means that handlers were subscribed, even if one of them raised.
    return true;
}
} // namespace Tarnix
