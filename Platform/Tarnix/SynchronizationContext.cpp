/*
 * Keeps one synchronization context per attached thread, in that thread's own object, and runs
 * work sent to a context directly on the calling thread. The event class is a flag guarded by the
 * event object's own monitor: Set and Reset change it under the lock, and WaitOne sleeps on the
 * same monitor until it finds the flag up.
 */
#include "Platform/Tarnix/SynchronizationContext.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Domain.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Monitor.h"
#include "Platform/Tarnix/PendingMetadata.h"

namespace Tarnix
{
SynchronizationContext* SynchronizationContext::GetCurrent()
{
    ThreadObject* thread = GetCurrentThreadObject();
    return thread != nullptr ? static_cast<SynchronizationContext*>(thread->m_SynchronizationContext) : nullptr;
}

void SynchronizationContext::SetSynchronizationContext(SynchronizationContext* context)
{
    if (ThreadObject* thread = GetCurrentThreadObject())
        Collector::StoreReference(&thread->m_SynchronizationContext, context);
}

void SynchronizationContext::InvokeCallback(SendOrPostCallback* callback, Object* state)
{
    if (callback == nullptr)
        RaiseNew(NullReferenceException::StaticClass(), "Object reference not set to an instance of an object");
    // The argument array holds the reference itself, not the address of a variable that holds it.
    void* arguments[] = {state};
    // No slot: the callback's exception goes on to the caller.
    callback->Invoke(arguments, nullptr);
}

void SynchronizationContext::Send(SendOrPostCallback* callback, Object* state)
{
    InvokeCallback(callback, state);
}

void SynchronizationContext::Post(SendOrPostCallback*, Object*)
{
    RaiseNotImplemented("System.Threading.SynchronizationContext::Post");
}

SynchronizationContext* SynchronizationContext::CreateCopy()
{
    return static_cast<SynchronizationContext*>(StaticClass()->NewObject());
}

ManualResetEvent* ManualResetEvent::New(bool initialState)
{
    auto* event = static_cast<ManualResetEvent*>(StaticClass()->NewObject());
    if (event != nullptr)
        event->m_Signalled = initialState;
    return event;
}

bool ManualResetEvent::Set()
{
    Monitor::Scope lock(this);
    m_Signalled = true;
    // The flag stays up after a Set, so all waiters may pass, not just one.
    Monitor::PulseAll(this);
    return true;
}

bool ManualResetEvent::Reset()
{
    Monitor::Scope lock(this);
    m_Signalled = false;
    return true;
}

bool ManualResetEvent::WaitOne()
{
    Monitor::Scope lock(this);
    // A woken waiter must retake the lock first, and a Reset may get in before it; the loop then
    // sends it back to wait.
    while (!m_Signalled)
        Monitor::Wait(this);
    return true;
}
} // namespace Tarnix
