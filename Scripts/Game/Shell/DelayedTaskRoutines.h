#pragma once
// The delayed tasks' coroutines as script enumerators (one MoveNext a step; Current is what the
// step waits for: null for the next frame, or a WaitForSeconds, or a coroutine handle). R1-R6
// check the task's cancellation before each call they make; R7 and R8 follow their own rules.
#include "Scripts/Game/Shell/DelayedTask.h"

namespace TrelmEngine
{
class WaitForSeconds;
}

namespace Game
{
class TaskRoutine : public Tarnix::Object
{
    TARNIX_CLASS(TaskRoutine, Tarnix::Object)
public:
    Tarnix::Object* GetCurrent() { return current; }
    void Reset() {}
    Tarnix::IEnumerator* AsEnumerator() { return reinterpret_cast<Tarnix::IEnumerator*>(this); }

    Tarnix::Object* current;
    int32_t state;
    // Frames still to wait in a frame-counted wait.
    int32_t framesLeft;

protected:
    // Yields the next frame.
    bool NextFrame();
    bool WaitSeconds(float seconds);
    // Ends the routine.
    bool Finish();
};

// R1.
class EveryFrameRoutine : public TaskRoutine
{
    TARNIX_CLASS(EveryFrameRoutine, TaskRoutine)
public:
    static EveryFrameRoutine* New(DelayedTask* task, Callback* action);
    bool MoveNext();

    DelayedTask* task;
    Callback* action;
};

// R2.
class RepeatRoutine : public TaskRoutine
{
    TARNIX_CLASS(RepeatRoutine, TaskRoutine)
public:
    static RepeatRoutine* New(DelayedTask* task, Callback* action, float delay, float interval);
    bool MoveNext();

    DelayedTask* task;
    Callback* action;
    float delay;
    float interval;
};

// R3, and R4 with the value.
class DelayRoutine : public TaskRoutine
{
    TARNIX_CLASS(DelayRoutine, TaskRoutine)
public:
    static DelayRoutine* New(DelayedTask* task, Callback* action, IntCallback* valueAction, int32_t value, float seconds);
    bool MoveNext();

    DelayedTask* task;
    Callback* action;
    IntCallback* valueAction;
    int32_t value;
    float seconds;
};

// R5.
class ProgressRoutine : public TaskRoutine
{
    TARNIX_CLASS(ProgressRoutine, TaskRoutine)
public:
    static ProgressRoutine* New(DelayedTask* task, FloatCallback* onProgress, float duration);
    bool MoveNext();

    DelayedTask* task;
    FloatCallback* onProgress;
    float duration;
    float t;
};

// R6's handler on the signal: calls the task's action.
class ListenHandler : public Tarnix::Object
{
    TARNIX_CLASS(ListenHandler, Tarnix::Object)
public:
    void Invoke();

    Callback* action;
};

// R6.
class ListenRoutine : public TaskRoutine
{
    TARNIX_CLASS(ListenRoutine, TaskRoutine)
public:
    static ListenRoutine* New(DelayedTask* task, Signal* signal, Callback* action);
    bool MoveNext();

    DelayedTask* task;
    Signal* signal;
    Callback* action;
    Callback* handler;
};

// R7.
class RunRoutine : public TaskRoutine
{
    TARNIX_CLASS(RunRoutine, TaskRoutine)
public:
    static RunRoutine* New(DelayedTask* task, Tarnix::IEnumerator* wrapped);
    bool MoveNext();

    DelayedTask* task;
    Tarnix::IEnumerator* wrapped;
};

// R8 (Then, WaitFor).
class ThenRoutine : public TaskRoutine
{
    TARNIX_CLASS(ThenRoutine, TaskRoutine)
public:
    static ThenRoutine* New(DelayedTask* other, Callback* action);
    bool MoveNext();

    DelayedTask* other;
    Callback* action;
};

// LoadSceneNextFrame's: a zero-second wait, then the asynchronous load.
class LoadSceneRoutine : public TaskRoutine
{
    TARNIX_CLASS(LoadSceneRoutine, TaskRoutine)
public:
    static LoadSceneRoutine* New(Tarnix::String* sceneName);
    bool MoveNext();

    Tarnix::String* sceneName;
};

// Spinner's: every `seconds` of game time, the z angle lowered by the spinner's step.
class SpinRoutine : public TaskRoutine
{
    TARNIX_CLASS(SpinRoutine, TaskRoutine)
public:
    static SpinRoutine* New(Spinner* spinner, float seconds);
    bool MoveNext();

    Spinner* spinner;
    float seconds;
};

void RegisterDelayedTaskRoutines(Tarnix::Image* game);
} // namespace Game
