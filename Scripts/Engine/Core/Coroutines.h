#pragma once
// The core module's coroutine support: the coroutine handle, the yield instructions the
// engine's scheduler knows by class (WaitForSeconds keeps its time as its first field, where
// the scheduler reads it), the enumerator-style ones it steps as nested coroutines
// (EnumeratorYieldInstruction, WaitForRealSeconds), and SetupCoroutine, through which the engine
// steps an enumerator and calls a behaviour's method by name.

#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Image;
class String;
}

namespace TrelmEngine
{
class YieldInstruction : public Tarnix::Object
{
    TARNIX_CLASS(YieldInstruction, Tarnix::Object)
};

// The script handle of a running coroutine: its first field is the native record, which the
// handle keeps allocated until its finaliser (main-thread finaliser pump) releases it.
class Coroutine : public YieldInstruction
{
    TARNIX_CLASS(Coroutine, YieldInstruction)
public:
    void Finalize();
    void* m_Ptr;
};

class WaitForEndOfFrame : public YieldInstruction
{
    TARNIX_CLASS(WaitForEndOfFrame, YieldInstruction)
public:
    static WaitForEndOfFrame* New();
};

class WaitForFixedUpdate : public YieldInstruction
{
    TARNIX_CLASS(WaitForFixedUpdate, YieldInstruction)
public:
    static WaitForFixedUpdate* New();
};

class WaitForSeconds : public YieldInstruction
{
    TARNIX_CLASS(WaitForSeconds, YieldInstruction)
public:
    // No check: a negative or NaN time is stored as given.
    static WaitForSeconds* New(float seconds);
    float m_Seconds;
};

// A yield instruction the scheduler runs as an enumerator: each step answers the class's
// get_isWaiting, which every subclass registers (script dispatch, as the engine steps it);
// the current value is always null. The class is abstract.
class EnumeratorYieldInstruction : public Tarnix::Object
{
    TARNIX_CLASS(EnumeratorYieldInstruction, Tarnix::Object)
public:
    // Raises what get_isWaiting raises.
    bool MoveNext();
    Tarnix::Object* GetCurrent() { return nullptr; }
    void Reset() {}
};

// The script-defined yield value: each step answers the subclass's get_keepWaiting (script
// dispatch); the current value is always null. The class is abstract.
class CustomYieldInstruction : public Tarnix::Object
{
    TARNIX_CLASS(CustomYieldInstruction, Tarnix::Object)
public:
    // Raises what get_keepWaiting raises.
    bool MoveNext();
    Tarnix::Object* GetCurrent() { return nullptr; }
    void Reset() {}
};

// Waits for real seconds, whatever the time scale. Idle while m_EndTime is -1; the first
// isWaiting starts a wait, and the first one at or past its end answers false and makes it idle
// again, so one object serves wait after wait. A duration changed during a wait applies to the
// next one.
class WaitForRealSeconds : public EnumeratorYieldInstruction
{
    TARNIX_CLASS(WaitForRealSeconds, EnumeratorYieldInstruction)
public:
    void Ctor(float time);
    static WaitForRealSeconds* New(float time);
    float GetDuration() { return m_Duration; }
    void SetDuration(float value) { m_Duration = value; }
    bool GetIsWaiting();

    float m_Duration;
    float m_EndTime;
};

class SetupCoroutine : public Tarnix::Object
{
    TARNIX_CLASS(SetupCoroutine, Tarnix::Object)
public:
    // One MoveNext of the enumerator; its result as one byte at the address. A zero address
    // raises ArgumentException (before the enumerator is looked at), a null enumerator
    // NullReferenceException; the enumerator's own exception passes on.
    static void InvokeMoveNext(Tarnix::Object* enumerator, void* returnValueAddress);
    // The target's instance method of that name (public or not, bases searched): without
    // parameters for a null argument, else with one parameter the argument converts to.
    static Tarnix::Object* InvokeMember(Tarnix::Object* target, Tarnix::String* name, Tarnix::Object* argument);
};

void RegisterCoroutines(Tarnix::Image* coreModule);
} // namespace TrelmEngine
