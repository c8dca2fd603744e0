#pragma once
// The legacy button's coroutines as script enumerators (one MoveNext a step; Current is null for
// the next frame or the nested routine the step waits for): the press tracker, the real-time
// scale tween and the real-time wait. Each ends quietly once its button is gone or has let its
// press go, re-checking after every call out. Main thread.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Tarnix
{
class Image;
struct IEnumerator;
} // namespace Tarnix

namespace Pennaro
{
namespace TE = TrelmEngine;
class pnroButton;

class pnroButtonRoutine : public Tarnix::Object
{
    TARNIX_CLASS(pnroButtonRoutine, Tarnix::Object)
public:
    Tarnix::Object* GetCurrent() { return current; }
    void Reset() {}
    Tarnix::IEnumerator* AsEnumerator() { return reinterpret_cast<Tarnix::IEnumerator*>(this); }

    Tarnix::Object* current;
    int32_t state;
};

class pnroButtonPress : public pnroButtonRoutine
{
    TARNIX_CLASS(pnroButtonPress, pnroButtonRoutine)
public:
    static pnroButtonPress* New(pnroButton* button, int32_t fingerId);
    bool MoveNext();
    // Its button is alive and still tracks this press.
    bool IsCurrent();

    pnroButton* button;
    int32_t fingerId;
    TE::Vector3 baseScale;
    TE::Vector3 pointer;
    bool inside;

private:
    enum class Next
    {
        // Wait for the next frame or the routine in current.
        Yield,
        // On with the next state at once.
        Go,
        End,
    };
    // Where the pointer is; false once it was let go.
    bool FindPointer();
    // The tween from one factor to the other, then the state; without tweens the state at once.
    Next Tween(float fromFactor, float toFactor, int32_t then);
    Next Step();
    // Not busy; the button tracks no press.
    void Finish();
};

class pnroButtonScaleTween : public pnroButtonRoutine
{
    TARNIX_CLASS(pnroButtonScaleTween, pnroButtonRoutine)
public:
    static pnroButtonScaleTween* New(pnroButton* button, TE::Vector3 baseScale, float fromFactor, float toFactor);
    bool MoveNext();

    pnroButton* button;
    // The press it belongs to, when started by one.
    pnroButtonPress* owner;
    TE::Vector3 baseScale;
    float fromFactor;
    float toFactor;
    double startTime;
};

class pnroButtonWait : public pnroButtonRoutine
{
    TARNIX_CLASS(pnroButtonWait, pnroButtonRoutine)
public:
    static pnroButtonWait* New(float seconds);
    bool MoveNext();

    float seconds;
    double startTime;
};

// The routine base and the press before the button, the tween and the wait after it.
void RegisterButtonPress(Tarnix::Image* game);
void RegisterButtonTimers(Tarnix::Image* game);
} // namespace Pennaro
