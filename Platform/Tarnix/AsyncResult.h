#pragma once
// Delegates' asynchronous calls: BeginInvoke queues the delegate's call to the runtime's thread
// pool and answers an AsyncResult (System.Runtime.Remoting.Messaging.AsyncResult, an
// IAsyncResult); EndInvoke waits for it and answers its result or raises its exception.
//
// The pool has at most kThreadPoolWorkers threads, attached to the domain while they live. A
// call runs the whole invocation list, as Invoke does; value arguments are boxed when the call
// is queued, so the caller's variables may change at once. When the call has finished (result
// or exception kept, IsCompleted true, the wait handle set), the callback runs on the same
// pool thread; what it raises goes to the domain's unhandled-exception handlers and the log,
// and the pool goes on. EndInvoke raises the call's own exception object. A pool thread that
// waits in EndInvoke for work queued behind it can wait for ever: the pool is bounded.
#include "Platform/Tarnix/Delegate.h"

namespace Tarnix
{
class Image;
class ManualResetEvent;

struct IAsyncResult
{
    TARNIX_INTERFACE(IAsyncResult)
};

// (IAsyncResult result)
class AsyncCallback : public MulticastDelegate
{
    TARNIX_CLASS(AsyncCallback, MulticastDelegate)
};

class AsyncResult : public Object
{
    TARNIX_CLASS(AsyncResult, Object)
public:
    Object* GetAsyncState() { return m_AsyncState; }
    // Set once the call has finished; never reset.
    ManualResetEvent* GetAsyncWaitHandle() { return m_Handle; }
    bool GetIsCompleted();
    // Queued calls never complete synchronously.
    bool GetCompletedSynchronously() { return false; }
    MulticastDelegate* GetAsyncDelegate() { return m_Delegate; }
    bool GetEndInvokeCalled();

    Object* m_AsyncState;
    MulticastDelegate* m_Delegate;
    // The call's arguments, value ones boxed.
    ArrayOf<Object*>* m_Arguments;
    AsyncCallback* m_Callback;
    Object* m_Result;
    Exception* m_Exception;
    ManualResetEvent* m_Handle;
    bool m_Completed;
    bool m_EndInvokeCalled;
};

constexpr int32_t kThreadPoolWorkers = 4;

// Every pool thread finishes what is queued and ends; returns when they have. Work queued
// meanwhile is refused (BeginInvoke raises); work queued afterwards starts new threads. Not from
// a pool thread (false). The engine calls it first in its script runtime's shut-down.
bool ShutdownThreadPool();
// Pool threads alive now.
int32_t GetThreadPoolWorkerCount();

// IAsyncResult, AsyncCallback and AsyncResult, into the core library.
void RegisterAsyncResults(Image* corlib);
} // namespace Tarnix
