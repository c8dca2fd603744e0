#pragma once
// AsyncOperation: a piece of work that finishes later (a scene load, an asset clean-up). Scripts
// poll its progress and done state, may hold back scene activation, and get its completion
// event. Reference-counted (SharedObject); every holder keeps one reference.
//
// The completion hook runs once, on the main thread, when the operation completes; an operation
// that never runs has its hook cancelled (the clean-up function runs, the completion does not).

#include "Runtime/Threads/SharedObject.h"

#include <cstdint>

class Object;

class AsyncOperation : public SharedObject
{
public:
    typedef void (*CompletionFunction)(Object* target, void* userData);
    typedef void (*CleanupFunction)(void* userData);

    explicit AsyncOperation(MemLabelId label) : SharedObject(label) {}

    virtual bool IsDone() const = 0;
    // 0 to 1.
    virtual float GetProgress() const = 0;
    virtual int GetPriority() const { return 0; }
    virtual void SetPriority(int priority) { (void)priority; }
    virtual bool GetAllowSceneActivation() const { return true; }
    virtual void SetAllowSceneActivation(bool allow) { (void)allow; }
    // The completion: the function (with the target when it is still alive), then the clean-up;
    // the hook is then gone. Main thread.
    virtual void InvokeCoroutine();

    // targetInstanceID: the object handed to completion (0: none); cleanup may be null.
    void SetCompletion(CompletionFunction completion, CleanupFunction cleanup, void* userData, int32_t targetInstanceID = 0);
    // The clean-up without the completion; the hook is then gone.
    void CancelCompletion();
    bool HasCompletion() const { return m_Completion != nullptr; }

protected:
    ~AsyncOperation() override = default;

private:
    CompletionFunction m_Completion = nullptr;
    CleanupFunction m_Cleanup = nullptr;
    void* m_UserData = nullptr;
    int32_t m_Target = 0;
};
