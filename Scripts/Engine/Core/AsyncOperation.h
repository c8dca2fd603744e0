#pragma once
// The managed twin of a native asynchronous operation (scene loads, asset loads, the unused-asset
// collection): its first field is the native operation, which the twin owns one reference of
// until its finaliser hands it back. Progress, done state and scene activation are read and
// set through the native operation; the completion event is raised by the engine once the
// operation has finished.

#include "Scripts/Engine/Core/Coroutines.h"

namespace Tarnix
{
class MulticastDelegate;
}

namespace TrelmEngine
{
class AsyncOperation : public YieldInstruction
{
    TARNIX_CLASS(AsyncOperation, YieldInstruction)
public:
    // A zero native pointer raises ArgumentNullException "_trelm_self".
    bool GetIsDone();
    float GetProgress();
    void SetAllowSceneActivation(bool allow);

    // The handler gets the operation as its one argument. Added after completion, it runs at once.
    void AddCompleted(Tarnix::MulticastDelegate* handler);
    void RemoveCompleted(Tarnix::MulticastDelegate* handler);
    // Engine side, at completion: the handlers run once and are dropped; what they raise goes
    // on to the engine, which logs it.
    void InvokeCompletionEvent();

    // Hands the native operation back, once.
    void Finalize();

    void* m_Ptr;
    Tarnix::MulticastDelegate* m_completeCallback;
};

void RegisterAsyncOperation(Tarnix::Image* coreModule);
} // namespace TrelmEngine
