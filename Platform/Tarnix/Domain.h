#pragma once
// Domain and threads. The runtime has one application domain, "TARNIX Root Domain", running
// runtime version "v4.0.30319". The thread that calls Initialize is the main thread and is
// attached from then on. Every other thread attaches before it touches a script object: engine
// threads do it from the engine's thread start routine (Thread's lifecycle hooks), loading
// threads included, and detach last thing before they end (or are detached as they end).
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Domain
{
public:
    const char* GetFriendlyName() const { return "TARNIX Root Domain"; }
    const char* GetRuntimeVersion() const { return "v4.0.30319"; }
};

// System.Threading.Thread: the script-side face of an attached thread.
class ThreadObject : public Object
{
    TARNIX_CLASS(ThreadObject, Object)

public:
    int32_t GetManagedThreadId() const { return m_ManagedThreadId; }
    // Numbered from 1 (the main thread) in attachment order.
    int32_t m_ManagedThreadId;
    // The thread's current System.Threading.SynchronizationContext (SynchronizationContext.h).
    Object* m_SynchronizationContext;
};

// The single domain; valid once Initialize ran.
Domain* GetDomain();

// Registers the calling thread with the collector (unless it is already) and gives it a thread
// object; answers that object, the existing one when the thread is attached already, or null
// when the runtime is not initialised, the domain is not the runtime's or the stack is unknown.
ThreadObject* AttachCurrentThread(Domain* domain);
bool IsCurrentThreadAttached();
// Undoes AttachCurrentThread: frees the thread object's handle and unregisters the thread from
// the collector when attaching registered it. The thread must hold no script object afterwards.
// Refused for the main thread. A thread that ends attached is detached as it ends.
void DetachCurrentThread();
// The calling thread's thread object; null when it is not attached.
ThreadObject* GetCurrentThreadObject();

// Whether the calling thread is the one that called Initialize.
bool IsMainThread();
// Called once by Initialize on the main thread.
void AttachMainThread();
} // namespace Tarnix
