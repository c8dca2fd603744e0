/*
 * Carries callbacks from other threads to the main thread. Post and a cross-thread Send append an
 * entry to the pending queue, and ExecuteTasks reaches RunPending, which moves the entries to a
 * list of the context's own and invokes them there. A sent entry also carries an event, on which
 * its sender sleeps until Invoke has finished. The pending queue is guarded by its own monitor;
 * the frame list is used without a lock.
 */
#include "Scripts/Engine/Core/TrelmSynchronizationContext.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Domain.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Monitor.h"
#include "Scripts/Engine/Core/Debug.h"

#include <new>

namespace TrelmEngine
{
namespace
{
const int32_t kInitialQueueCapacity = 20;

// A thread with no thread object gets 0 rather than an error.
int32_t CurrentManagedThreadId()
{
    Tarnix::ThreadObject* thread = Tarnix::GetCurrentThreadObject();
    return thread != nullptr ? thread->GetManagedThreadId() : 0;
}

// Throws instead of returning null, so callers store the result without a test.
Tarnix::List<QueuedWork>* NewQueue()
{
    Tarnix::List<QueuedWork>* queue = Tarnix::List<QueuedWork>::New(kInitialQueueCapacity);
    if (queue == nullptr)
        throw std::bad_alloc();
    return queue;
}

// Signals the waiting sender however the callback ends.
struct ReleaseSender
{
    Tarnix::ManualResetEvent* waitHandle;
    ~ReleaseSender()
    {
        if (waitHandle != nullptr)
            waitHandle->Set();
    }
};

// Disposes the sender's event however its wait ends.
struct DisposeEvent
{
    // Must not be null, as the destructor does not test it; Send checks the event before it builds
    // this guard.
    Tarnix::ManualResetEvent* event;
    ~DisposeEvent() { event->Dispose(); }
};
} // namespace

void QueuedWork::Invoke()
{
    // Declared outside the try so that its destructor runs after the catch block: a failing
    // callback is already logged when its sender wakes. It also signals when the exception is
    // passed on.
    ReleaseSender release{waitHandle};
    try
    {
        Tarnix::SynchronizationContext::InvokeCallback(callback, state);
    }
    catch (const Tarnix::ManagedException& raised)
    {
        Tarnix::Exception* exception = raised.GetException();
        // Only objects derived from the class library's Exception can be logged; anything else
        // raised goes on to the caller.
        if (exception == nullptr || !exception->GetClass()->HasParent(Tarnix::Exception::StaticClass()))
            throw;
        Debug::LogException(exception);
    }
}

// Fails in two ways: null when the context itself cannot be allocated, std::bad_alloc when its
// frame list cannot. The queue is shared with the caller, while the frame list is new for each
// context.
TrelmSynchronizationContext* TrelmSynchronizationContext::NewSharing(Tarnix::List<QueuedWork>* queue, int32_t mainThreadId)
{
    auto* context = static_cast<TrelmSynchronizationContext*>(StaticClass()->NewObject());
    if (context == nullptr)
        return nullptr;
    // Reference fields are stored through the collector; the thread id is a plain number and is
    // simply assigned.
    Tarnix::Collector::StoreReference(&context->m_FrameWork, NewQueue());
    Tarnix::Collector::StoreReference(&context->m_PendingWork, queue);
    context->m_MainThreadId = mainThreadId;
    return context;
}

TrelmSynchronizationContext* TrelmSynchronizationContext::New(int32_t mainThreadId)
{
    return NewSharing(NewQueue(), mainThreadId);
}

void TrelmSynchronizationContext::Append(const QueuedWork& work)
{
    // Held until the function returns, so an entry cannot be added while RunPending is between
    // copying the queue and clearing it.
    Tarnix::Monitor::Scope lock(m_PendingWork);
    m_PendingWork->Add(work);
}

void TrelmSynchronizationContext::Send(Tarnix::SendOrPostCallback* callback, Tarnix::Object* state)
{
    // Queuing here would deadlock, since the main thread would wait for work that it alone runs.
    // The direct call overtakes entries already queued, and an exception from it reaches the
    // caller instead of being logged.
    if (m_MainThreadId == CurrentManagedThreadId())
    {
        InvokeCallback(callback, state);
        return;
    }
    Tarnix::ManualResetEvent* event = Tarnix::ManualResetEvent::New(false);
    if (event == nullptr)
        throw std::bad_alloc();
    // Built before the entry is queued, so the event is disposed even if Append throws.
    DisposeEvent dispose{event};
    Append(QueuedWork{callback, state, event});
    // There is no time limit, so this thread stays blocked until a run reaches its entry. If the
    // entry finished before this line, the manual-reset event is still set and the wait returns at
    // once.
    event->WaitOne();
}

void TrelmSynchronizationContext::Post(Tarnix::SendOrPostCallback* callback, Tarnix::Object* state)
{
    Append(QueuedWork{callback, state, nullptr});
}

Tarnix::SynchronizationContext* TrelmSynchronizationContext::CreateCopy()
{
    // Work given to the copy is run by the original's RunPending too, as both hold the same queue.
    return NewSharing(m_PendingWork, m_MainThreadId);
}

void TrelmSynchronizationContext::RunPending()
{
    {
        // The lock covers the copying and the clearing but not the callbacks, so other threads can
        // queue work while those run. With A and B pending and A posting C, this run invokes A and
        // B, and C stays in the emptied queue.
        Tarnix::Monitor::Scope lock(m_PendingWork);
        for (int32_t i = 0; i < m_PendingWork->Count(); ++i)
            m_FrameWork->Add((*m_PendingWork)[i]);
        // Has to happen under the same lock as the copy, or an entry added between the two would
        // be dropped without running.
        m_PendingWork->Clear();
    }
    // Work queued meanwhile, by the callbacks too, waits for the next run.
    for (int32_t i = 0; i < m_FrameWork->Count(); ++i)
    {
        QueuedWork work = (*m_FrameWork)[i];
        work.Invoke();
    }
    m_FrameWork->Clear();
}

void TrelmSynchronizationContext::InitializeSynchronizationContext()
{
    if (Tarnix::SynchronizationContext::GetCurrent() != nullptr)
        return;
    // The calling thread's id becomes the main thread id, which is what Send later compares
    // against.
    TrelmSynchronizationContext* context = New(CurrentManagedThreadId());
    if (context == nullptr)
        throw std::bad_alloc();
    Tarnix::SynchronizationContext::SetSynchronizationContext(context);
}

void TrelmSynchronizationContext::ExecuteTasks()
{
    Tarnix::SynchronizationContext* current = Tarnix::SynchronizationContext::GetCurrent();
    // Compares for equality rather than using HasParent, so a context of a derived class is left
    // alone as well. The test also makes the cast below valid.
    if (current != nullptr && current->GetClass() == StaticClass())
        static_cast<TrelmSynchronizationContext*>(current)->RunPending();
}

void RegisterTrelmSynchronizationContext(Tarnix::Image* coreModule)
{
    using namespace Tarnix;
    // The queued-work record is nested in the context and its lists hold it: the context class
    // first, then the record, then the context's members.
    ClassBuilder<TrelmSynchronizationContext> context(coreModule, "TrelmEngine", "TrelmSynchronizationContext", TypeAttributes::Sealed);
    // Passing the context's class instead of the image is what nests the record in it.
    ClassBuilder<QueuedWork>(context.Get(), "QueuedWork", TypeAttributes::NestedPrivate)
        .Field("callback", &QueuedWork::callback, FieldAttributes::Private)
        .Field("state", &QueuedWork::state, FieldAttributes::Private)
        .Field("waitHandle", &QueuedWork::waitHandle, FieldAttributes::Private)
        .Method("Invoke", &QueuedWork::Invoke);
    context.Field("pendingWork", &TrelmSynchronizationContext::m_PendingWork, FieldAttributes::Private)
        .Field("frameWork", &TrelmSynchronizationContext::m_FrameWork, FieldAttributes::Private)
        .Field("mainThreadId", &TrelmSynchronizationContext::m_MainThreadId, FieldAttributes::Private)
        .Method("Send", &TrelmSynchronizationContext::Send, MethodAttributes::Public | MethodAttributes::Virtual)
        .Method("Post", &TrelmSynchronizationContext::Post, MethodAttributes::Public | MethodAttributes::Virtual)
        .Method("CreateCopy", &TrelmSynchronizationContext::CreateCopy, MethodAttributes::Public | MethodAttributes::Virtual)
        .Method("RunPending", &TrelmSynchronizationContext::RunPending, MethodAttributes::Private)
        .Method("InitializeSynchronizationContext", &TrelmSynchronizationContext::InitializeSynchronizationContext)
        .Method("ExecuteTasks", &TrelmSynchronizationContext::ExecuteTasks);
}
} // namespace TrelmEngine
