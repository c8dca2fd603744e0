/*
 * Starts script enumerators as coroutines and drives them one step at a time. CreateCoroutine
 * builds a record and hands it to Run, which invokes MoveNext and passes a step that went on to
 * ProcessYieldedValue; there the yielded value becomes a delayed call, a waiter link, an operation
 * callback or a nested child. Delayed calls and operations come back through ContinueCoroutine to
 * Run, while a finished coroutine runs its waiter directly. Script code may drop references in
 * mid-step, so these functions hold one of their own and read the count before giving it back: one
 * means no other holder is left.
 */
#include "Runtime/GameCode/Coroutine.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GameCode/AsyncOperation.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Utilities/Word.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
const char* const kCoroutineFile = "Runtime/Mono/Coroutine";
const char* const kStartFile = "Runtime/Mono/MonoBehaviour";
constexpr int kNextFrame = kNextFrameMode;  // 10
constexpr int kFixedStep = kRunFixedFrameRate; // 1
constexpr int kEndOfFrame = 32;

void LogCoroutineError(const char* file, int line, int32_t instanceID, const core::string& message, int mode = LogMode::kError)
{
    DebugStringToFile(message.c_str(), file, line, mode, instanceID);
}

int32_t BehaviourID(const Coroutine* coroutine)
{
    return coroutine->behaviour != nullptr ? coroutine->behaviour->GetInstanceID() : 0;
}

// Takes the reference that belongs to the queued call; ReleaseCoroutineReference, passed as its
// clean-up, gives it back. The behaviour's instance ID is the key Stop cancels by.
void Schedule(Coroutine* coroutine, int mode, float delay)
{
    ++coroutine->refCount;
    GetDelayedCallManager().CallDelayed(&ContinueCoroutine, BehaviourID(coroutine), coroutine, &ReleaseCoroutineReference, mode, delay, 0.0f);
}

ScriptingClassPtr CoreClass(size_t slot)
{
    return GetCoreScriptingClasses().GetClass(slot);
}

const CommonScriptingClasses* CoroutineCommonClasses()
{
    ScriptingManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

// The operation holds a reference on the record until its clean-up, so the step never frees it.
void ResumeAfterOperation(Object* owner, void* record)
{
    ContinueCoroutine(owner, record);
}

// The offset of klass's first declared field (the value or native pointer it carries), or -1.
int FirstFieldOffset(ScriptingClassPtr klass)
{
    dynamic_array<ScriptingFieldPtr> fields(kMemTempAlloc);
    Scripting::GetFields(klass, fields);
    return fields.empty() ? -1 : Scripting::GetFieldOffset(fields[0]);
}

// The first declared field of object read as T; zero when its class declares none.
template <typename T>
T ReadFirstField(ScriptingObjectPtr object, ScriptingClassPtr klass)
{
    T value{};
    const int offset = FirstFieldOffset(klass);
    // T has to be the field's real type: sizeof(T) bytes are copied without a check against klass.
    if (offset >= 0)
        std::memcpy(&value, reinterpret_cast<const char*>(object) + offset, sizeof(value));
    return value;
}

// Reads through operationClass, not the value's own class, because a subclass's first declared
// field need not be the native pointer.
AsyncOperation* NativeOperation(ScriptingObjectPtr value, ScriptingClassPtr operationClass)
{
    return ReadFirstField<AsyncOperation*>(value, operationClass);
}

// Parks c on the operation; false when it is missing, done, or already waited on.
bool WaitForOperation(Coroutine* c, ScriptingObjectPtr value, ScriptingClassPtr operationClass)
{
    AsyncOperation* operation = NativeOperation(value, operationClass);
    if (operation == nullptr || operation->IsDone())
        return false;
    if (operation->HasCoroutineCallback())
    {
        LogCoroutineError(kCoroutineFile, 465, BehaviourID(c),
                          core::string("This asynchronous operation is already being yielded from another coroutine. An asynchronous operation can only be yielded once.", kMemString));
        return false;
    }
    ++c->refCount;
    operation->SetCoroutineCallback(&ResumeAfterOperation, c->behaviour, c, &ReleaseCoroutineReference);
    // Record and operation hold each other until the callback's clean-up. The new reference is
    // taken before the old one is released, so the count cannot touch zero in between when both
    // are the same operation.
    operation->AddRef();
    if (c->asyncOperation != nullptr)
        c->asyncOperation->Release();
    c->asyncOperation = operation;
    return true;
}

void FreeRecord(Coroutine* coroutine)
{
    TRELM_DELETE(coroutine, kMemNewDelete);
}

// False when the getter destroyed the record.
bool ProcessYieldedValue(Coroutine* c)
{
    ScriptingObjectPtr enumerator = c->enumerator.GetTarget();
    ScriptingObjectPtr target = enumerator;
    ScriptingInvocation getCurrent(target, c->current);
    getCurrent.contextInstanceID = BehaviourID(c);
    ScriptingExceptionPtr exception = nullptr;
    // The getter is script code: it may stop the coroutine or destroy its behaviour.
    ++c->refCount;
    ScriptingObjectPtr value = getCurrent.Invoke(&exception);
    // Read before Release, which may free c. One means the getter's run removed the other holders,
    // so nothing below may touch c.
    const int32_t holders = c->refCount;
    Coroutine::Release(c);
    if (holders == 1)
        return false;
    // Nothing is queued after a throw or a stop, so the record ends once its present holders let
    // go.
    if (exception != nullptr || c->behaviour == nullptr)
        return true;
    if (value == nullptr)
    {
        Schedule(c, kNextFrame, 0.0f);
        return true;
    }
    ScriptingClassPtr klass = Scripting::GetObjectClass(value);
    // The null test keeps an unresolved class slot from matching a null klass.
    if (klass == CoreClass(CoreScriptingClassSlot::kWaitForSeconds) && klass != nullptr)
    {
        float seconds = ReadFirstField<float>(value, klass);
        if (std::isnan(seconds))
        {
            LogCoroutineError(kCoroutineFile, 373, BehaviourID(c),
                              core::string("float.NaN has been passed into WaitForSeconds which will result in an infinite wait time.", kMemString));
            // A NaN due time would break the delayed calls' ordering: the wait never ends instead.
            seconds = std::numeric_limits<float>::infinity();
        }
        Schedule(c, kNextFrame, seconds);
        return true;
    }
    if (klass == CoreClass(CoreScriptingClassSlot::kWaitForFixedUpdate) && klass != nullptr)
    {
        Schedule(c, kFixedStep, 0.0f);
        return true;
    }
    if (klass == CoreClass(CoreScriptingClassSlot::kWaitForEndOfFrame) && klass != nullptr)
    {
        Schedule(c, kEndOfFrame, -1.0f);
        return true;
    }
    const CommonScriptingClasses* common = CoroutineCommonClasses();
    const bool isEnumerator = common != nullptr && common->iEnumerator != nullptr && Scripting::IsSubclassOf(klass, common->iEnumerator);
    if (!isEnumerator)
    {
        if (klass == CoreClass(CoreScriptingClassSlot::kCoroutine) && klass != nullptr)
        {
            Coroutine* waitedFor = GetCoroutineFromHandle(value);
            if (waitedFor == nullptr || waitedFor->isDone)
            {
                ContinueCoroutine(c->behaviour, c);
                return true;
            }
            if (waitedFor->waiter == nullptr)
            {
                // The waiter link owns this reference; Run or Release of the waited-for record
                // gives it back. No delayed call is queued, because the end of that record is what
                // resumes c.
                ++c->refCount;
                waitedFor->waiter = c;
                c->waitingOn = waitedFor;
                return true;
            }
            // c gets neither a link nor a delayed call, so nothing resumes it and it ends with its
            // last holder.
            LogCoroutineError(kCoroutineFile, 441, BehaviourID(c),
                              core::string("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait for another coroutine!", kMemString),
                              LogMode::kLog);
            return true;
        }
        ScriptingClassPtr operationClass = CoreClass(CoreScriptingClassSlot::kAsyncOperation);
        if (operationClass != nullptr && (klass == operationClass || Scripting::IsSubclassOf(klass, operationClass)) && WaitForOperation(c, value, operationClass))
            return true;
        // Reached by an operation that is missing, done or refused and by a value of an unhandled
        // type: both wait one frame, like null.
        Schedule(c, kNextFrame, 0.0f);
        return true;
    }
    // Taken before the child starts, because the child's first step is script code that may drop
    // c's other references. It becomes the waiting reference if the child lives on.
    ++c->refCount;
    Coroutine* child = nullptr;
    // False covers a child that could not start and one whose first step threw; the outer
    // coroutine then gets no further step.
    if (!CreateCoroutine(*c->behaviour, value, nullptr, &child))
    {
        Coroutine::Release(c);
        return true;
    }
    // The links are set only after the child's first step, so a child that ends in that step finds
    // no waiter to resume. That is why c is queued below instead.
    if (child != nullptr)
    {
        child->isNested = true;
        child->waiter = c;
        c->isNested = true;
        c->waitingOn = child;
        return true;
    }
    // The child ended in its first step: the reference taken for it serves the next frame's call.
    --c->refCount;
    Schedule(c, kNextFrame, 0.0f);
    return true;
}

struct StopMatch
{
    const Coroutine* target;
};

// Picks delayed calls by their record: the target itself, or a nested record whose waiter is the
// target. A record waited for through its handle and not nested is left alone.
int MatchRecordOrNestedWaiter(void* userData, void* matchData)
{
    const Coroutine* record = static_cast<const Coroutine*>(userData);
    const Coroutine* target = static_cast<const StopMatch*>(matchData)->target;
    return record == target || (record->isNested && record->waiter == target) ? 1 : 0;
}
} // namespace

void Coroutine::RemoveFromList()
{
    if (list == nullptr)
        return;
    list->UnlinkCoroutine(*this);
}

bool CreateCoroutine(MonoBehaviour& behaviour, ScriptingObjectPtr enumerator, ScriptingMethodPtr method, Coroutine** out)
{
    if (out != nullptr)
        *out = nullptr;
    const int32_t id = behaviour.GetInstanceID();
    const CommonScriptingClasses* common = CoroutineCommonClasses();
    ScriptingMethodPtr moveNext = common != nullptr && enumerator != nullptr ? Scripting::GetVirtualMethod(enumerator, common->iEnumeratorMoveNext) : nullptr;
    ScriptingMethodPtr current = common != nullptr && enumerator != nullptr ? Scripting::GetVirtualMethod(enumerator, common->iEnumeratorGetCurrent) : nullptr;
    if (moveNext == nullptr || current == nullptr)
    {
        const core::string message = method != nullptr ? FormatString("Coroutine '%s' couldn't be started!", Scripting::GetMethodName(method))
                                                       : core::string("Coroutine couldn't be started!", kMemString);
        LogCoroutineError(kStartFile, 671, id, message, LogMode::kLog);
        return false;
    }
    // Checked before the record is made, so a refusal leaves nothing to unlink or free.
    if (behaviour.IsBeingDeactivated())
    {
        const char* objectName = behaviour.GetName();
        const core::string message =
            method != nullptr
                ? FormatString("Coroutine '%s' couldn't be started because the game object '%s' is being deactivated!", Scripting::GetMethodName(method), objectName)
                : FormatString("Coroutine couldn't be started because the game object '%s' is being deactivated!", objectName);
        LogCoroutineError(kStartFile, 678, id, message);
        return false;
    }

    Coroutine* coroutine = TRELM_NEW(Coroutine, kMemNewDelete)();
    coroutine->refCount = 1;
    coroutine->enumerator.AcquireStrong(enumerator);
    coroutine->method = method;
    coroutine->moveNext = moveNext;
    coroutine->current = current;
    coroutine->behaviour = &behaviour;
    behaviour.LinkCoroutine(*coroutine);

    bool threw = false;
    Coroutine::Run(coroutine, &threw);
    // More than the creator's reference means the first step set up a wait. Otherwise the Release
    // below ends the record and *out stays null, which still counts as success unless the step
    // threw.
    const int32_t holders = coroutine->refCount;
    Coroutine::Release(coroutine);
    if (holders > 1)
    {
        if (out != nullptr)
            *out = coroutine;
        return true;
    }
    return !threw;
}

bool Coroutine::Run(Coroutine* c, bool* threw)
{
    ++c->refCount;
    bool wentOn = false;
    ScriptingInvocation step(GetCoreScriptingClasses().GetMethod(CoreScriptingClassSlot::kSetupCoroutine_InvokeMoveNext));
    step.AddObject(c->enumerator.GetTarget());
    step.AddIntPtr(&wentOn);
    step.contextInstanceID = BehaviourID(c);
    ScriptingExceptionPtr exception = nullptr;
    step.Invoke(&exception);

    if (threw != nullptr)
        *threw = exception != nullptr;
    const int32_t holders = c->refCount;
    Release(c);
    if (holders == 1)
        return false;
    // A throw queues nothing and does not run the waiter. When the last reference goes, Release
    // lets the waiter go without a step, so an outer coroutine ends with its nested one.
    if (exception != nullptr)
        return true;
    if (wentOn && exception == nullptr)
    {
        return c->behaviour == nullptr || ProcessYieldedValue(c);
    }

    // Keeps c alive while the waiter runs, since that script code may drop the remaining holders.
    ++c->refCount;
    if (Coroutine* waiter = c->waiter)
    {
        waiter->waitingOn = nullptr;
        c->waiter = nullptr;
        // A waiter without a behaviour has been stopped: it gets no step and only loses the
        // waiting reference.
        if (waiter->behaviour != nullptr)
        {
            // Set before the waiter runs, so that yielding this same handle again goes on at once
            // rather than waiting for a finished record.
            c->isDone = true;
            Run(waiter, nullptr);
        }
        Release(waiter);
    }
    return Release(c);
}

// The last release ends the coroutine and passes the release on to its waiter. With outer waiting
// on middle and middle on inner, the end of inner can therefore end middle and then outer, each
// only if that was its last holder.
bool Coroutine::Release(Coroutine* c)
{
    if (c->refCount-- > 1)
        return true;
    c->isDone = true;
    if (Coroutine* waiter = c->waiter)
    {
        c->waiter = nullptr;
        waiter->waitingOn = nullptr;
        Release(waiter);
    }
    if (Coroutine* waitedFor = c->waitingOn)
    {
        waitedFor->waiter = nullptr;
        c->waitingOn = nullptr;
    }
    c->RemoveFromList();
    // No callback is left to clear: a parked record keeps the operation's reference until its
    // completion or clean-up has cleared the callback.
    if (c->asyncOperation != nullptr)
    {
        c->asyncOperation->Release();
        c->asyncOperation = nullptr;
    }
    c->enumerator.ReleaseAndClear();
    // With a script handle still pointing here the memory stays, at a count of zero, until
    // ReleaseFromScript frees it.
    if (c->isReferencedByScript)
        return true;
    FreeRecord(c);
    return false;
}

void Coroutine::Stop(Coroutine* c)
{
    // Read first, because leaving the list clears it and its instance ID is needed for cancelling.
    MonoBehaviour* behaviour = c->behaviour;
    c->RemoveFromList();
    if (behaviour == nullptr)
        return;
    if (c->waitingOn == nullptr)
    {
        // Completion then only releases the record.
        if (c->asyncOperation != nullptr && c->asyncOperation->HasCoroutineCallback())
        {
            c->asyncOperation->SetCoroutineOwner(nullptr);
            StopMatch match = { c };
            GetDelayedCallManager().CancelCallDelayed(behaviour->GetInstanceID(), &ContinueCoroutine, &MatchRecordOrNestedWaiter, &match);
        }
        return;
    }
    Coroutine* target = c;
    // Walks down to the deepest nested child, since the waiters above it have no delayed call of
    // their own: for outer waiting on middle waiting on inner, target becomes inner.
    while (target->waitingOn != nullptr && target->waitingOn->isNested)
        target = target->waitingOn;
    StopMatch match = { target };
    GetDelayedCallManager().CancelCallDelayed(behaviour->GetInstanceID(), &ContinueCoroutine, &MatchRecordOrNestedWaiter, &match);
}

void Coroutine::ReleaseFromScript(Coroutine* c)
{
    if (c == nullptr || !c->isReferencedByScript)
        return;
    // A non-zero count means holders remain, and clearing the flag leaves the freeing to their
    // last Release. At zero that Release has already run, so the record is freed here.
    if (c->refCount != 0)
    {
        c->isReferencedByScript = false;
        return;
    }
    // Release unlinks a record before it may be kept for its handle; one still linked here
    // would leave its list dangling, so it leaves the list before it is freed.
    if (c->IsInList())
    {
        LogCoroutineError(kCoroutineFile, 153, 0, core::string("coroutine->IsInList()", kMemString));
        c->RemoveFromList();
    }
    FreeRecord(c);
}

// Gives 0 when Run reports the record gone. A null object, or one that is not the record's present
// behaviour, gets an error and no step.
int ContinueCoroutine(Object* object, void* record)
{
    Coroutine* coroutine = static_cast<Coroutine*>(record);
    if (object != nullptr && object == coroutine->behaviour)
        return Coroutine::Run(coroutine, nullptr) ? 1 : 0;
    LogCoroutineError(kCoroutineFile, 61, 0, core::string("Coroutine continue failure", kMemString));
    return 1;
}

void ReleaseCoroutineReference(void* record)
{
    Coroutine::Release(static_cast<Coroutine*>(record));
}

ScriptingObjectPtr WrapCoroutine(Coroutine* record)
{
    ScriptingClassPtr klass = CoreClass(CoreScriptingClassSlot::kCoroutine);
    if (record == nullptr || klass == nullptr)
        return nullptr;
    // A handle class without the record's field could never release the record: no handle.
    const int offset = FirstFieldOffset(klass);
    if (offset < 0)
        return nullptr;
    ScriptingObjectPtr handle = Scripting::InstantiateObject(klass);
    if (handle == nullptr)
        return nullptr;
    // Set only once the handle exists: set earlier, a failed instantiation would leave a record
    // that Release keeps and no finaliser frees.
    record->isReferencedByScript = true;
    std::memcpy(reinterpret_cast<char*>(handle) + offset, &record, sizeof(record));
    return handle;
}

Coroutine* GetCoroutineFromHandle(ScriptingObjectPtr handle)
{
    if (handle == nullptr)
        return nullptr;
    return ReadFirstField<Coroutine*>(handle, Scripting::GetObjectClass(handle));
}
