#pragma once
// Coroutine: the native record of one script coroutine, stepped one MoveNext per resume on
// behalf of the behaviour that started it. What the enumerator yields decides when the next
// step runs; every wait is a delayed call (next frame, after seconds, next fixed step, end of
// frame), a link to the coroutine waited for or an operation's completion, never a thread. Records are counted: the
// creator during its start, each pending delayed call, a waiting coroutine and each running
// step and an asynchronous operation it waits on hold one; the behaviour's list holds none. A record a script handle points at stays
// allocated until the handle is finalised (on the main-thread finaliser pump). Main thread.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingGCHandle.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

#include <cstdint>

class AsyncOperation;
class MonoBehaviour;
class Object;

struct Coroutine
{
    Coroutine* next = nullptr; // the behaviour's list, newest first
    Coroutine* prev = nullptr;
    ScriptingGCHandle enumerator;
    ScriptingMethodPtr method = nullptr; // null when started with an enumerator
    ScriptingMethodPtr moveNext = nullptr;
    ScriptingMethodPtr current = nullptr;
    MonoBehaviour* behaviour = nullptr; // null once out of its behaviour's list (stopped or released)
    int32_t refCount = 0;
    bool isReferencedByScript = false;
    bool isDone = false;
    Coroutine* waiter = nullptr;
    Coroutine* waitingOn = nullptr;
    bool isNested = false;
    AsyncOperation* asyncOperation = nullptr; // the operation last waited on; one of its references

    MonoBehaviour* list = nullptr; // the behaviour whose list holds it

    bool IsInList() const { return list != nullptr; }
    void RemoveFromList();

    // One step; false when the step destroyed the record. threw may be null.
    static bool Run(Coroutine* coroutine, bool* threw);
    // One holder less; true when the record still exists afterwards.
    static bool Release(Coroutine* coroutine);
    static void Stop(Coroutine* coroutine);
    // The script handle's finaliser.
    static void ReleaseFromScript(Coroutine* coroutine);
};

// Links a new record to the behaviour and runs its first step; *out is the record when it is
// still alive afterwards, else null. False on failure or when the first step threw.
bool CreateCoroutine(MonoBehaviour& behaviour, ScriptingObjectPtr enumerator, ScriptingMethodPtr method, Coroutine** out);
// The delayed-call callback: the record's next step when object is its behaviour.
int ContinueCoroutine(Object* object, void* record);
// The delayed-call clean-up.
void ReleaseCoroutineReference(void* record);
// The script handle of the record (null for null); the record then waits for the handle.
ScriptingObjectPtr WrapCoroutine(Coroutine* record);
// The record a script handle points at, or null.
Coroutine* GetCoroutineFromHandle(ScriptingObjectPtr handle);
