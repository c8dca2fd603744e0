// Class::RunTypeInitializer: the once-per-process run of a class's .cctor.
#include "Platform/Tarnix/Class.h"

#include "Platform/Tarnix/CollectorInternal.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/GCHandle.h"
#include "Platform/Tarnix/Hooks.h"

#include <condition_variable>
#include <mutex>
#include <string>

namespace Tarnix
{
namespace
{
// One lock for all initialisers: they are rare and short, and waiting needs one condition.
std::mutex s_InitializerLock;
std::condition_variable s_Finished;

// A thread waiting for an initialiser that another thread runs; listed (on the waiter's stack,
// under s_InitializerLock) while it waits, so a new waiter can follow the chain of waits.
struct InitWait
{
    uintptr_t thread;
    const Class* klass;
    InitWait* next;
};
InitWait* s_Waits = nullptr;

const Class* ClassWaitedForBy(uintptr_t thread)
{
    for (const InitWait* wait = s_Waits; wait; wait = wait->next)
        if (wait->thread == thread)
            return wait->klass;
    return nullptr;
}

void RemoveWait(const InitWait* removed)
{
    for (InitWait** link = &s_Waits; *link; link = &(*link)->next)
        if (*link == removed)
        {
            *link = removed->next;
            return;
        }
}

[[noreturn]] void RaiseInitializationFailure(const Class* klass, uint32_t failureHandle)
{
    std::string message = std::string("The type initializer for '") + klass->GetFullName() + "' threw an exception.";
    Exception* exception = Exception::Create(TypeInitializationException::StaticClass(), message.c_str());
    if (exception)
        exception->m_InnerException = static_cast<Exception*>(GCHandle::GetTarget(failureHandle));
    Raise(exception ? exception : GetOutOfMemoryException());
}
} // namespace

// Under s_InitializerLock. The runner of this class waits for a class whose runner waits ... for `self`.
bool Class::WaitWouldCloseCycle(uintptr_t self) const
{
    const Class* waited = this;
    for (const InitWait* bound = s_Waits; waited; bound = bound ? bound->next : nullptr)
    {
        if (waited->m_InitThread == self)
            return true;
        if (!bound)
            return false; // longer than the list of waits: no cycle through this thread
        waited = ClassWaitedForBy(waited->m_InitThread);
    }
    return false;
}

void Class::RunTypeInitializer()
{
    if (!m_TypeInitializer)
    {
        m_InitState.store(kInitDone, std::memory_order_release);
        return;
    }
    uintptr_t self = CurrentThreadKey();
    std::unique_lock<std::mutex> lock(s_InitializerLock);
    for (;;)
    {
        uint8_t state = m_InitState.load(std::memory_order_acquire);
        if (state == kInitDone)
            return;
        if (state == kInitFailed)
        {
            lock.unlock();
            RaiseInitializationFailure(this, m_InitFailureHandle);
        }
        if (state == kInitNotRun)
            break;
        if (m_InitThread == self)
            return; // re-entered from its own initialiser: the class counts as initialised
        if (WaitWouldCloseCycle(self))
        {
            // As managed runtimes do: the thread goes on and sees the class still initialising.
            lock.unlock();
            TARNIX_LOG_WARNING("Tarnix: type initializers on several threads wait for each other; %s is used before its "
                               "initializer finished",
                               GetFullName());
            return;
        }
        InitWait wait{self, this, s_Waits};
        s_Waits = &wait;
        s_Finished.wait(lock);
        RemoveWait(&wait);
    }
    m_InitThread = self;
    m_InitState.store(kInitRunning, std::memory_order_release);
    lock.unlock();
    // Under the lock: leave the run in its final state and wake the waiting threads.
    auto finish = [this](uint8_t state) {
        m_InitThread = 0;
        m_InitState.store(state, std::memory_order_release);
        s_Finished.notify_all();
    };
    try
    {
        m_TypeInitializer();
    }
    catch (const ManagedException& raised)
    {
        lock.lock();
        m_InitFailureHandle = GCHandle::NewStrong(raised.GetException());
        finish(kInitFailed);
        lock.unlock();
        RaiseInitializationFailure(this, m_InitFailureHandle);
    }
    catch (...)
    {
        // Not a script exception (out of memory, engine fault): the next use tries again.
        lock.lock();
        finish(kInitNotRun);
        throw;
    }
    lock.lock();
    finish(kInitDone);
}
} // namespace Tarnix
