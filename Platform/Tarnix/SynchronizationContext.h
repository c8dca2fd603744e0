#pragma once
// System.Threading.SynchronizationContext with its per-thread current context, the
// SendOrPostCallback delegate and ManualResetEvent: what a context that marshals work to one
// thread needs. The base context runs sent work at once; its Post (the class library's posts to
// the thread pool) raises NotImplementedException. A thread's current context lives in its thread object,
// so only attached threads have one.
#include "Platform/Tarnix/Delegate.h"

namespace Tarnix
{
// (object state)
class SendOrPostCallback : public MulticastDelegate
{
    TARNIX_CLASS(SendOrPostCallback, MulticastDelegate)
};

class SynchronizationContext : public Object
{
    TARNIX_CLASS(SynchronizationContext, Object)

public:
    // The calling thread's context; null when none is set or the thread is not attached.
    static SynchronizationContext* GetCurrent();
    // Ignored on a thread that is not attached.
    static void SetSynchronizationContext(SynchronizationContext* context);

    // Runs callback(state) at once; a null callback raises NullReferenceException.
    virtual void Send(SendOrPostCallback* callback, Object* state);
    virtual void Post(SendOrPostCallback* callback, Object* state);
    virtual SynchronizationContext* CreateCopy();

    // callback(state); raises what the callback raises, NullReferenceException for null.
    static void InvokeCallback(SendOrPostCallback* callback, Object* state);
};

class ManualResetEvent : public Object
{
    TARNIX_CLASS(ManualResetEvent, Object)

public:
    // Null when the collector is out of memory.
    static ManualResetEvent* New(bool initialState);
    bool Set();
    bool Reset();
    // Blocks until the event is set; no time-out.
    bool WaitOne();
    // The class library's frees the system handle; there is none here.
    void Dispose() {}

    bool m_Signalled;
};
} // namespace Tarnix
