#pragma once
// System.AppDomain: the one application domain as script code sees it, with its
// unhandled-exception event, and the event's argument and handler classes. An exception that
// escapes all script code is handed to the event (RaiseUnhandledException): the finaliser pump
// does so for a finaliser's exception. Unhandled-exception policies are not modelled: the event
// never ends the process.
#include "Platform/Tarnix/Delegate.h"

namespace Tarnix
{
class UnhandledExceptionEventArgs : public Object
{
    TARNIX_CLASS(UnhandledExceptionEventArgs, Object)

public:
    // Null when the collector is out of memory.
    static UnhandledExceptionEventArgs* New(Object* exceptionObject, bool isTerminating);
    Object* GetExceptionObject() { return m_ExceptionObject; }
    bool GetIsTerminating() { return m_IsTerminating; }

    Object* m_ExceptionObject;
    bool m_IsTerminating;
};

// (object sender, UnhandledExceptionEventArgs e)
class UnhandledExceptionEventHandler : public MulticastDelegate
{
    TARNIX_CLASS(UnhandledExceptionEventHandler, MulticastDelegate)
};

class AppDomain : public Object
{
    TARNIX_CLASS(AppDomain, Object)

public:
    // Created on first use; lives as long as the process.
    static AppDomain* GetCurrentDomain();
    // Event accessors: a handler added twice is called twice; removing takes its last occurrence.
    void AddUnhandledException(UnhandledExceptionEventHandler* handler);
    void RemoveUnhandledException(UnhandledExceptionEventHandler* handler);

    // Calls the subscribed handlers in order with (domain, arguments); a handler's exception is
    // logged and ends the calls. False when no handler is subscribed. Any thread.
    static bool RaiseUnhandledException(Object* exceptionObject);

    MulticastDelegate* m_UnhandledException;
};
} // namespace Tarnix
