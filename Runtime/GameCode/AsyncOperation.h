#pragma once
// AsyncOperation: the base of every operation that finishes later than the call that started it
// (scene and asset loads, the unused-asset clean-up). Scripts poll its progress and done state,
// may hold back scene activation, and get its completion event through its managed twin, the
// script object of class "AsyncOperation". Reference-counted across threads (SharedObject):
// every holder keeps one reference.
//
// A waiting coroutine parks on the operation with a callback, an owner and a clean-up. At
// completion the callback runs when the owner still exists, the clean-up always; an operation
// that never completes has only its clean-up run (ClearCoroutineCallback). The callback fields
// and every managed call belong to the main thread.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingGCHandle.h"
#include "Runtime/Threads/SharedObject.h"

#include <cstdint>

class Object;

class AsyncOperation : public SharedObject
{
public:
    typedef void (*CoroutineCallback)(Object* owner, void* userData);
    typedef void (*CleanupCallback)(void* userData);

    explicit AsyncOperation(MemLabelId label) : SharedObject(label) {}

    virtual bool IsDone() const = 0;
    // 0 to 1.
    virtual float GetProgress() const = 0;
    virtual int GetPriority() const { return 0; }
    virtual void SetPriority(int priority) { (void)priority; }
    virtual bool GetAllowSceneActivation() const { return true; }
    virtual void SetAllowSceneActivation(bool allow) { (void)allow; }
    // The coroutine callback (when its owner still exists), its clean-up, then the managed twin's
    // completion event (a script exception is logged); the callback and the twin are then gone.
    // An override calls it first. Main thread.
    virtual void InvokeCompletion();

    // owner: the object that must still exist for the callback to run (null: none). cleanup may
    // be null. A callback set before is replaced without its clean-up.
    void SetCoroutineCallback(CoroutineCallback callback, Object* owner, void* userData, CleanupCallback cleanup);
    // Null: the callback no longer runs (its coroutine was stopped); the clean-up still does.
    void SetCoroutineOwner(Object* owner);
    // The clean-up without the callback; the callback is then gone.
    void ClearCoroutineCallback();
    bool HasCoroutineCallback() const { return m_CoroutineCallback != nullptr; }

    // A strong handle on the managed twin, kept until completion or destruction.
    void SetScriptingObject(ScriptingObjectPtr twin);
    void ReleaseScriptingObject() { m_ManagedTwin.ReleaseAndClear(); }
    bool HasScriptingObject() const { return m_ManagedTwin.HasHandle(); }

    // Drops one reference; the last one destroys the operation. Any thread.
    void Release();

protected:
    ~AsyncOperation() override;

private:
    CoroutineCallback m_CoroutineCallback = nullptr;
    CleanupCallback m_CleanupCallback = nullptr;
    void* m_UserData = nullptr;
    PPtr<Object> m_Owner;
    ScriptingGCHandle m_ManagedTwin;
};
