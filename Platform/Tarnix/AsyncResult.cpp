/*
 * Carries delegate calls to a worker pool and back. BeginInvoke copies the arguments into an
 * AsyncResult, roots it with a strong handle and queues just the handle; RunQueuedCall takes the
 * result over on a pool thread, makes the call, stores the outcome, sets the wait handle and then
 * runs the callback. EndInvoke claims the result once, waits on that event and returns or raises
 * what was stored. The result's monitor guards its two flags, while the event orders the outcome
 * fields between worker and waiter.
 */
#include "Platform/Tarnix/AsyncResult.h"

#include "Platform/Tarnix/AppDomain.h"
#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Domain.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/GCHandle.h"
#include "Platform/Tarnix/Hooks.h"
#include "Platform/Tarnix/Method.h"
#include "Platform/Tarnix/Monitor.h"
#include "Platform/Tarnix/SynchronizationContext.h"
#include "Platform/Tarnix/ThreadPool/WorkerPool.h"
#include "Platform/Tarnix/TypeRef.h"

#include <new>

namespace Tarnix
{
namespace
{
// The arguments are rebuilt in a stack array on the pool thread, where the collector sees them.
constexpr int32_t kMaxArguments = 16;

// A failed attach is only logged: the worker may still take calls, and RunQueuedCall returns early
// on it.
void AttachPoolThread()
{
    if (AttachCurrentThread(GetDomain()) == nullptr)
        TARNIX_LOG_ERROR("Tarnix: a thread-pool thread could not attach to the domain");
}

void DetachPoolThread()
{
    if (IsCurrentThreadAttached())
        DetachCurrentThread();
}

// Built on first use and never destroyed: idle workers may still wait when the process exits.
WorkerPool& Pool()
{
    alignas(WorkerPool) static unsigned char s_Storage[sizeof(WorkerPool)];
    static WorkerPool* const s_Pool = new (s_Storage) WorkerPool(kThreadPoolWorkers, {&AttachPoolThread, &DetachPoolThread});
    return *s_Pool;
}

void RunQueuedCall(uint32_t handle)
{
    // Only an attached thread's stack is scanned: without it the handle keeps the result (and
    // the call is never made; AttachPoolThread logged why).
    if (!IsCurrentThreadAttached())
        return;
    auto* result = static_cast<AsyncResult*>(GCHandle::GetTarget(handle));
    // From here the result lives on this thread's stack, which the collector scans.
    GCHandle::Free(handle);
    if (result == nullptr)
        return;
    MulticastDelegate* call = result->m_Delegate;
    // BeginInvoke checked and copied the arguments against this same first entry, so the count
    // fits the 16 slots and the indexes match.
    const Method* method = call->GetInvocation(0)->GetMethod();
    void* arguments[kMaxArguments] = {};
    const int32_t count = result->m_Arguments->GetLength();
    for (int32_t i = 0; i < count; ++i)
    {
        Object* argument = result->m_Arguments->Data()[i];
        // Invoke wants the address of a value but a reference itself: a boxed 21 is passed as the
        // address inside its box, a string as the object pointer.
        arguments[i] = method->GetParameterType(i)->klass->IsValueType() ? Unbox(argument) : argument;
    }
    Exception* raised = nullptr;
    // With a slot for the exception, Invoke hands it back here, so it can be kept for EndInvoke
    // instead of leaving the worker.
    Object* value = call->Invoke(arguments, &raised);
    Collector::StoreReference(&result->m_Result, value);
    Collector::StoreReference(&result->m_Exception, raised);
    {
        // The flag turns true after the outcome is stored, so a caller that sees it through
        // GetIsCompleted finds result and exception in place.
        Monitor::Scope lock(result);
        result->m_Completed = true;
    }
    // Set after a raised exception too, or EndInvoke would wait for ever. It precedes the callback
    // so that EndInvoke inside the callback need not wait.
    result->m_Handle->Set();

    if (AsyncCallback* callback = result->m_Callback)
    {
        void* callbackArguments[] = {result};
        Exception* callbackRaised = nullptr;
        callback->Invoke(callbackArguments, &callbackRaised);
        if (callbackRaised != nullptr)
        {
            TARNIX_LOG_ERROR("Tarnix: the callback of an asynchronous call raised %s", callbackRaised->GetClass()->GetFullName());
            AppDomain::RaiseUnhandledException(callbackRaised);
        }
    }
}
} // namespace

bool AsyncResult::GetIsCompleted()
{
    Monitor::Scope lock(this);
    return m_Completed;
}

bool AsyncResult::GetEndInvokeCalled()
{
    Monitor::Scope lock(this);
    return m_EndInvokeCalled;
}

AsyncResult* MulticastDelegate::BeginInvoke(void* const* arguments, AsyncCallback* callback, Object* state)
{
    const Method* method = GetInvocation(0)->GetMethod();
    const int32_t count = method->GetParameterCount();
    if (count > kMaxArguments)
        RaiseNew(NotSupportedException::StaticClass(), "Asynchronous calls take at most 16 arguments.");
    // The worker calls with copies, so a by-reference write could not reach the caller's variable.
    for (int32_t i = 0; i < count; ++i)
        if (method->GetParameterType(i)->byRef)
            RaiseNew(NotSupportedException::StaticClass(), "Asynchronous calls take no by-reference parameters.");

    auto* result = static_cast<AsyncResult*>(AsyncResult::StaticClass()->NewObject());
    ArrayOf<Object*>* copies = ArrayOf<Object*>::New(count);
    ManualResetEvent* handle = ManualResetEvent::New(false);
    if (result == nullptr || copies == nullptr || handle == nullptr)
        Raise(GetOutOfMemoryException());
    for (int32_t i = 0; i < count; ++i)
    {
        Class* type = method->GetParameterType(i)->klass;
        Object* copy = type->IsValueType() ? Box(type, arguments[i]) : static_cast<Object*>(arguments[i]);
        // A null reference is a valid argument; a null box is taken as a failed allocation.
        if (type->IsValueType() && copy == nullptr)
            Raise(GetOutOfMemoryException());
        Collector::StoreReference(&copies->Data()[i], copy);
    }
    // The fields are complete before the call is queued, as a worker may start on it before Queue
    // has returned.
    Collector::StoreReference(&result->m_AsyncState, state);
    Collector::StoreReference(&result->m_Delegate, this);
    Collector::StoreReference(&result->m_Arguments, copies);
    Collector::StoreReference(&result->m_Callback, callback);
    Collector::StoreReference(&result->m_Handle, handle);

    // The queue lives in malloc memory: a strong handle keeps the result until a worker takes it.
    const uint32_t gcHandle = GCHandle::NewStrong(result);
    if (gcHandle == GCHandle::kNone)
        Raise(GetOutOfMemoryException());
    if (!Pool().Queue([gcHandle] { RunQueuedCall(gcHandle); }))
    {
        // A refused call has no worker to free the handle, which would otherwise root the result
        // for good.
        GCHandle::Free(gcHandle);
        RaiseNew(InvalidOperationException::StaticClass(), "The thread pool takes no work: it is shutting down or could not start a thread.");
    }
    return result;
}

Object* MulticastDelegate::EndInvoke(AsyncResult* result)
{
    if (result == nullptr)
        Raise(ArgumentNullException::New("result"));
    // Identity counts: a second delegate bound to the same method is refused as well.
    if (result->m_Delegate != this)
        RaiseNew(InvalidOperationException::StaticClass(), "The IAsyncResult object provided does not match this delegate.");
    {
        // Test and set share one lock, so of two racing callers one is refused, even while the
        // call still runs. The lock ends before the wait because the worker needs the same monitor
        // to mark completion; holding it would block both.
        Monitor::Scope lock(result);
        if (result->m_EndInvokeCalled)
            RaiseNew(InvalidOperationException::StaticClass(), "EndInvoke can only be called once for each asynchronous operation.");
        result->m_EndInvokeCalled = true;
    }
    result->m_Handle->WaitOne();
    // Read without the lock: the worker wrote both fields before setting the event and does not
    // change them later.
    if (result->m_Exception != nullptr)
        Raise(result->m_Exception);
    return result->m_Result;
}

bool ShutdownThreadPool()
{
    // Builds the pool object first if no call has used it yet.
    return Pool().Shutdown();
}

int32_t GetThreadPoolWorkerCount()
{
    return Pool().GetWorkerCount();
}

void RegisterAsyncResults(Image* corlib)
{
    constexpr uint32_t kPublicClass = TypeAttributes::Public;
    constexpr uint16_t kPrivate = FieldAttributes::Private;
    constexpr uint16_t kAccessor = MethodAttributes::Public | MethodAttributes::SpecialName;
    ClassBuilder<IAsyncResult>(corlib, "System", "IAsyncResult", TypeAttributes::Public)
        .AbstractMethod<Object*()>("get_AsyncState")
        .AbstractMethod<ManualResetEvent*()>("get_AsyncWaitHandle")
        .AbstractMethod<bool()>("get_CompletedSynchronously")
        .AbstractMethod<bool()>("get_IsCompleted");
    ClassBuilder<AsyncCallback>(corlib, "System", "AsyncCallback", kPublicClass | TypeAttributes::Sealed);
    // Registered names are separate from the C++ ones: m_Completed appears as completed, so a
    // renamed member keeps its registered name.
    ClassBuilder<AsyncResult>(corlib, "System.Runtime.Remoting.Messaging", "AsyncResult", kPublicClass)
        .Interface<IAsyncResult>()
        .Field("async_state", &AsyncResult::m_AsyncState, kPrivate)
        .Field("async_delegate", &AsyncResult::m_Delegate, kPrivate)
        .Field("arguments", &AsyncResult::m_Arguments, kPrivate)
        .Field("async_callback", &AsyncResult::m_Callback, kPrivate)
        .Field("return_value", &AsyncResult::m_Result, kPrivate)
        .Field("exception", &AsyncResult::m_Exception, kPrivate)
        .Field("handle", &AsyncResult::m_Handle, kPrivate)
        .Field("completed", &AsyncResult::m_Completed, kPrivate)
        .Field("endinvoke_called", &AsyncResult::m_EndInvokeCalled, kPrivate)
        .Method("get_AsyncState", &AsyncResult::GetAsyncState, kAccessor)
        .Method("get_AsyncWaitHandle", &AsyncResult::GetAsyncWaitHandle, kAccessor)
        .Method("get_CompletedSynchronously", &AsyncResult::GetCompletedSynchronously, kAccessor)
        .Method("get_IsCompleted", &AsyncResult::GetIsCompleted, kAccessor)
        .Method("get_AsyncDelegate", &AsyncResult::GetAsyncDelegate, kAccessor)
        .Method("get_EndInvokeCalled", &AsyncResult::GetEndInvokeCalled, kAccessor);
}
} // namespace Tarnix
