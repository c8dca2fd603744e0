/*
 * Forwards state queries and scene activation to the engine through call sites bound by name, and
 * keeps the completion handlers as one combined delegate. Handlers gather in m_completeCallback
 * until InvokeCompletionEvent empties the field and runs them; one added after the operation
 * reports done bypasses the field. Finalize gives the native pointer back, and
 * RegisterAsyncOperation ties the C++ members to the names the runtime knows them by.
 */
#include "Scripts/Engine/Core/AsyncOperation.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/InternalCalls.h"

namespace TrelmEngine
{
namespace
{
// Takes the bare pointer, not the object as the other three do, so Finalize can clear m_Ptr before
// the call.
Tarnix::InternalCallSite<void(void*)> s_InternalDestroy("TrelmEngine.AsyncOperation::InternalDestroy(System.IntPtr)");
Tarnix::InternalCallSite<bool(AsyncOperation*)> s_GetIsDone("TrelmEngine.AsyncOperation::get_isDone()");
Tarnix::InternalCallSite<float(AsyncOperation*)> s_GetProgress("TrelmEngine.AsyncOperation::get_progress()");
Tarnix::InternalCallSite<void(AsyncOperation*, bool)> s_SetAllowSceneActivation(
    "TrelmEngine.AsyncOperation::set_allowSceneActivation(System.Boolean)");

void InvokeHandler(Tarnix::MulticastDelegate* handler, AsyncOperation* operation)
{
    void* arguments[1] = {operation};
    handler->Invoke(arguments, nullptr);
}
} // namespace

bool AsyncOperation::GetIsDone()
{
    return s_GetIsDone(this);
}

float AsyncOperation::GetProgress()
{
    return s_GetProgress(this);
}

void AsyncOperation::SetAllowSceneActivation(bool allow)
{
    s_SetAllowSceneActivation(this, allow);
}

void AsyncOperation::AddCompleted(Tarnix::MulticastDelegate* handler)
{
    // A done operation may already have raised its event, so a handler stored now could wait
    // forever; it is called on the spot, and a null one is ignored.
    if (GetIsDone())
    {
        if (handler != nullptr)
            InvokeHandler(handler, this);
        return;
    }
    Tarnix::Collector::StoreReference(&m_completeCallback, Tarnix::MulticastDelegate::Combine(m_completeCallback, handler));
}

void AsyncOperation::RemoveCompleted(Tarnix::MulticastDelegate* handler)
{
    // Removing the last handler leaves null, which InvokeCompletionEvent takes as nothing to run.
    Tarnix::Collector::StoreReference(&m_completeCallback, Tarnix::MulticastDelegate::Remove(m_completeCallback, handler));
}

void AsyncOperation::InvokeCompletionEvent()
{
    // The local copy is what runs, because the field is emptied before the call.
    Tarnix::MulticastDelegate* handler = m_completeCallback;
    if (handler == nullptr)
        return;
    // Dropped first: a handler that adds itself again is not run twice.
    Tarnix::Collector::StoreReference(&m_completeCallback, static_cast<Tarnix::MulticastDelegate*>(nullptr));
    InvokeHandler(handler, this);
}

void AsyncOperation::Finalize()
{
    if (m_Ptr == nullptr)
        return;
    // Clearing the field before the native call makes a second Finalize return early instead of
    // handing the same pointer back twice.
    void* operation = m_Ptr;
    m_Ptr = nullptr;
    s_InternalDestroy(operation);
}

void RegisterAsyncOperation(Tarnix::Image* core)
{
    using namespace Tarnix;
    ClassBuilder<AsyncOperation>(core, "TrelmEngine", "AsyncOperation")
        .FieldAs("m_Ptr", &AsyncOperation::m_Ptr, GetClassType(ClassOf<IntPtr>()), FieldAttributes::Private)
        .Field("m_completeCallback", &AsyncOperation::m_completeCallback, FieldAttributes::Private)
        .Method("get_isDone", &AsyncOperation::GetIsDone, MethodAttributes::Public | MethodAttributes::SpecialName)
        .Method("get_progress", &AsyncOperation::GetProgress, MethodAttributes::Public | MethodAttributes::SpecialName)
        .Method("set_allowSceneActivation", &AsyncOperation::SetAllowSceneActivation, MethodAttributes::Public | MethodAttributes::SpecialName)
        .Method("add_completed", &AsyncOperation::AddCompleted, MethodAttributes::Public | MethodAttributes::SpecialName)
        .Method("remove_completed", &AsyncOperation::RemoveCompleted, MethodAttributes::Public | MethodAttributes::SpecialName)
        .Method("InvokeCompletionEvent", &AsyncOperation::InvokeCompletionEvent, MethodAttributes::Private)
        .Finalizer<&AsyncOperation::Finalize>();
}
} // namespace TrelmEngine
