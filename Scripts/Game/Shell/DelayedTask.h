#pragma once
// DelayedTask: the game's small scheduling library. A task wraps one coroutine (a delayed,
// repeating or per-frame call, a progress ramp, a signal subscription, another coroutine) that
// runs on the task runner (an AutoSingleton, so tasks live across scene loads), and may hold an
// action for every GUI pass. Waits are in scaled game time; a wait value w <= 0 counts frames
// instead: n = the nearest integer to -w, a half to the even neighbour. A null callback is
// skipped everywhere; a callback's exception ends its coroutine, and that task is never done.
//
// GuiWindow is a draggable GUI window a task draws each GUI pass; Signal a tiny event; Spinner a
// behaviour that turns its object one step every 1/60 s of game time. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Events/TrelmAction.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Tarnix
{
class String;
struct IEnumerator;
} // namespace Tarnix

namespace TrelmEngine
{
class Coroutine;
class GUI;
} // namespace TrelmEngine

namespace Game
{
using Callback = TrelmEngine::Events::TrelmAction<>;
using FloatCallback = TrelmEngine::Events::TrelmAction<float>;
using IntCallback = TrelmEngine::Events::TrelmAction<int32_t>;

class GuiWindow;
class Signal;

class DelayedTask : public Tarnix::Object
{
    TARNIX_CLASS(DelayedTask, Tarnix::Object)
public:
    // R1: the action every frame, from this one on, until cancelled.
    static DelayedTask* EveryFrame(Callback* action);
    // R2: after the delay (seconds, or frames when <= 0, none for 0) the action, then again after
    // every interval (seconds, or at least one frame when <= 0), until cancelled.
    static DelayedTask* Repeat(Callback* action, float delay, float interval);
    // R3: the action once after the seconds (a value <= 0: on the next frame).
    static DelayedTask* Delay(Callback* action, float seconds);
    // R4: the same with the value passed on.
    static DelayedTask* Delay(int32_t value, IntCallback* action, float seconds);
    // R5: onProgress with t rising from 0 to 1 over the duration, once a frame, ending on one
    // call with exactly 1. A duration <= 0 gives t = 1 at the first step.
    static DelayedTask* Progress(FloatCallback* onProgress, float duration);
    // R6: the action on every Fire of the signal until cancelled (unsubscribed within a frame).
    static DelayedTask* Listen(Signal* signal, Callback* action);
    // R7: the routine on the runner; done when it ends.
    static DelayedTask* Run(Tarnix::IEnumerator* routine);
    // R8: the action once the other task is done (cancellation not consulted, this task's isDone
    // never set).
    static DelayedTask* Then(DelayedTask* other, Callback* action);
    // The action in every GUI pass, for `lifetime` seconds (> 0) or until cancelled.
    static DelayedTask* EveryGuiPass(Callback* action, float lifetime);
    // A window drawn each GUI pass until closed: draw(window) fills it.
    static GuiWindow* Window(Tarnix::String* title, TrelmEngine::Events::TrelmAction<GuiWindow*>* draw, TrelmEngine::Rect rect);
    // A coroutine handle that resumes once the task is done.
    static TrelmEngine::Coroutine* WaitFor(DelayedTask* task);
    // One frame, then the scene loads asynchronously.
    static TrelmEngine::Coroutine* LoadSceneNextFrame(Tarnix::String* sceneName);

    // Starts the routine on the runner, when there is one.
    void Start();
    // Marks the task cancelled; its routine sees it at its next check.
    void Cancel();

    bool isDone;
    bool isCancelled;
    Tarnix::IEnumerator* routine;
    Callback* guiAction;

private:
    static DelayedTask* Started(Tarnix::Object* routine, DelayedTask* task);
};

class GuiWindow : public Tarnix::Object
{
    TARNIX_CLASS(GuiWindow, Tarnix::Object)
public:
    void Close();

    DelayedTask* task;
    TrelmEngine::Rect rect;
    Tarnix::String* title;
    int32_t id;
};

class Signal : public Tarnix::Object
{
    TARNIX_CLASS(Signal, Tarnix::Object)
public:
    // A signal holding one empty handler, so it is never empty.
    static Signal* New();
    void Ctor();
    void add_Fired(Callback* handler);
    void remove_Fired(Callback* handler);
    void Fire();
    // The empty handler's body.
    static void Nothing() {}

    Callback* Fired;
};

class Spinner : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(Spinner, TrelmEngine::MonoBehaviour)
public:
    void Start();
    // The routine: every 1/60 s of game time, the z angle lowered by step.
    Tarnix::IEnumerator* Spin();

    float step;
    TrelmEngine::Transform* cachedTransform;
    TrelmEngine::Vector3 angles;
};

void RegisterDelayedTasks(Tarnix::Image* game);
} // namespace Game
