/*
 * Keeps what waits on an operation, a native callback with its clean-up and a managed twin, and
 * hands each its completion once. The callback fields are emptied before anything is called, so
 * nested calls find nothing parked. The owner is held by instance ID and looked up at completion,
 * which is how a destroyed owner is noticed.
 */
#include "Runtime/GameCode/AsyncOperation.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

AsyncOperation::~AsyncOperation()
{
    // A callback still parked is not cleaned up here; ClearCoroutineCallback has to run before the
    // last Release.
    m_ManagedTwin.ReleaseAndClear();
}

void AsyncOperation::SetCoroutineCallback(CoroutineCallback callback, Object* owner, void* userData, CleanupCallback cleanup)
{
    m_CoroutineCallback = callback;
    m_CleanupCallback = cleanup;
    m_UserData = userData;
    SetCoroutineOwner(owner);
}

void AsyncOperation::SetCoroutineOwner(Object* owner)
{
    m_Owner = PPtr<Object>(owner != nullptr ? owner->GetInstanceID() : 0);
}

void AsyncOperation::ClearCoroutineCallback()
{
    if (m_CoroutineCallback == nullptr)
        return;
    // Copied and cleared before the call, so a clean-up that comes back here returns at the test
    // above.
    const CleanupCallback cleanup = m_CleanupCallback;
    m_CoroutineCallback = nullptr;
    m_CleanupCallback = nullptr;
    if (cleanup != nullptr)
        cleanup(m_UserData);
}

// The caller must hold a reference of its own: the clean-up may drop the waiter's, and the twin's
// handle is used after it.
void AsyncOperation::InvokeCompletion()
{
    if (m_CoroutineCallback != nullptr)
    {
        // Cleared first: a callback that drops the last other reference, or completes another
        // operation, must not find this one's callback again.
        const CoroutineCallback callback = m_CoroutineCallback;
        const CleanupCallback cleanup = m_CleanupCallback;
        m_CoroutineCallback = nullptr;
        m_CleanupCallback = nullptr;
        const int32_t ownerID = m_Owner.GetInstanceID();
        if (Object* owner = ownerID != 0 ? Object::IDToPointer(ownerID) : nullptr)
            callback(owner, m_UserData);
        if (cleanup != nullptr)
            cleanup(m_UserData);
    }

    ScriptingObjectPtr twin = m_ManagedTwin.GetTarget();
    if (twin == nullptr)
        return;
    // The handle keeps the twin alive through the event; the event may drop every script
    // reference to it.
    ScriptingInvocation invocation(twin, GetCoreScriptingClasses().GetMethod(CoreScriptingClassSlot::kAsyncOperation_InvokeCompletionEvent));
    if (invocation.method != nullptr)
        invocation.Invoke();
    m_ManagedTwin.ReleaseAndClear();
}

void AsyncOperation::SetScriptingObject(ScriptingObjectPtr twin)
{
    m_ManagedTwin.ReleaseAndClear();
    m_ManagedTwin.AcquireStrong(twin);
}

void AsyncOperation::Release()
{
    // No member may be touched after the call below, since it may destroy the operation.
    AsyncOperation* self = this;
    SharedObject::Release(self);
}
