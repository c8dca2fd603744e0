/*
 * Holds the coroutine bodies as hand-written state machines: each MoveNext runs to its next wait
 * and returns, and the state field says where to resume. What to wait for is left in current: null
 * for one frame, a timed wait, or another coroutine. The New functions only store arguments in a
 * zeroed record, so work begins with the first MoveNext. Routines that hold a task set its isDone
 * at the end, and those that heed isCancelled look at it only between waits, so a cancel never
 * cuts a wait short. ThenRoutine links tasks by polling the isDone of another one.
 */
#include "Scripts/Game/Shell/DelayedTaskRoutines.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Coroutines.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SceneManager.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Shell/TaskRunner.h"

#include <algorithm>

namespace Game
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
// No resume point uses this value, so a switch on the state falls to its default branch and
// returns false.
constexpr int32_t kDone = -1;

template<class T>
T* NewRoutine(DelayedTask* task)
{
    T* routine = static_cast<T*>(T::StaticClass()->NewObject());
    // Routines without a task field, such as ThenRoutine, drop this store at compile time, so the
    // null they pass goes nowhere. State needs no setup, since a new record starts at 0.
    if constexpr (requires { routine->task; })
        Collector::StoreReference(&routine->task, task);
    return routine;
}

// The frames a non-positive wait value stands for: the nearest integer to -w, halves to even.
int32_t FramesOf(float wait)
{
    // For example, -2.5 gives 2, -3.5 gives 4, and both 0 and -0.5 give 0.
    return TE::Mathf::RoundToInt(-wait);
}

// A null task raises before the flag is read.
bool Cancelled(DelayedTask* task)
{
    if (task == nullptr)
        Tarnix::Raise(nullptr);
    return task->isCancelled;
}
} // namespace

bool TaskRoutine::NextFrame()
{
    // Clearing current is what makes this a one-frame wait; a timed wait left over from an earlier
    // step would otherwise still be there.
    Collector::StoreReference(&current, nullptr);
    return true;
}

bool TaskRoutine::WaitSeconds(float seconds)
{
    // Each wait gets a new object, which replaces the previous one in current.
    Collector::StoreReference(&current, TE::WaitForSeconds::New(seconds));
    return true;
}

bool TaskRoutine::Finish()
{
    // Callers return this result directly: false tells the runner that the coroutine has ended,
    // and the state keeps later calls from resuming it.
    state = kDone;
    Collector::StoreReference(&current, nullptr);
    return false;
}

// --- R1 ----------------------------------------------------------------------------------------

EveryFrameRoutine* EveryFrameRoutine::New(DelayedTask* task, Callback* action)
{
    auto* routine = NewRoutine<EveryFrameRoutine>(task);
    Collector::StoreReference(&routine->action, action);
    return routine;
}

bool EveryFrameRoutine::MoveNext()
{
    if (state == kDone)
        return false;
    if (state == 0)
    {
        task->isDone = false;
        state = 1;
    }
    // The test comes before the call, so a cancel made inside the action prevents the next call,
    // and isDone follows one frame later. A null action finishes the task in its first step.
    if (Cancelled(task) || action == nullptr)
    {
        task->isDone = true;
        return Finish();
    }
    // The first call happens in the same step that starts the routine, with no wait before it.
    action->Invoke();
    return NextFrame();
}

// --- R2 ----------------------------------------------------------------------------------------

RepeatRoutine* RepeatRoutine::New(DelayedTask* task, Callback* action, float delay, float interval)
{
    auto* routine = NewRoutine<RepeatRoutine>(task);
    Collector::StoreReference(&routine->action, action);
    routine->delay = delay;
    routine->interval = interval;
    return routine;
}

// States: 0 start, 1 counting frames, 2 calling.
bool RepeatRoutine::MoveNext()
{
    switch (state)
    {
    case 0:
        task->isDone = false;
        // Set before the timed wait, so that the step after it goes straight to the call. The
        // frame path below overrides it with 1.
        state = 2;
        if (delay > 0.0f)
            return WaitSeconds(delay);
        // A delay of -2 gives 2 here: two steps each return for a frame and the third makes the
        // call. A delay of 0 falls through and calls within the first step.
        framesLeft = FramesOf(delay);
        state = 1;
        [[fallthrough]];
    case 1:
        if (framesLeft > 0)
        {
            --framesLeft;
            return NextFrame();
        }
        // The timed wait after the call returns without touching the state, so it must be 2 by
        // then or the next step would resume in the frame count.
        state = 2;
        [[fallthrough]];
    case 2:
        // Cancellation is looked at here and not while frames are counted, so a task cancelled
        // during a long wait becomes done only when that wait is over.
        if (Cancelled(task) || action == nullptr)
        {
            task->isDone = true;
            return Finish();
        }
        action->Invoke();
        if (interval > 0.0f)
            return WaitSeconds(interval);
        // The return below already costs one frame, hence the - 1. An interval of -3 leaves 2 and
        // calls again on the third frame; an interval of 0 is raised to 1, leaves 0 and calls on
        // the next frame, so the loop cannot spin within a frame.
        framesLeft = std::max(1, FramesOf(interval)) - 1;
        state = 1;
        return NextFrame();
    default:
        return false;
    }
}

// --- R3, R4 ------------------------------------------------------------------------------------

DelayRoutine* DelayRoutine::New(DelayedTask* task, Callback* action, IntCallback* valueAction, int32_t value, float seconds)
{
    auto* routine = NewRoutine<DelayRoutine>(task);
    Collector::StoreReference(&routine->action, action);
    Collector::StoreReference(&routine->valueAction, valueAction);
    routine->value = value;
    routine->seconds = seconds;
    return routine;
}

// Runs in two steps, the wait and then the call. Unlike RepeatRoutine it does not count frames: -5
// waits a single frame, just as 0 does.
bool DelayRoutine::MoveNext()
{
    switch (state)
    {
    case 0:
        task->isDone = false;
        state = 1;
        // A wait of no time still ends on the next frame.
        return seconds > 0.0f ? WaitSeconds(seconds) : NextFrame();
    case 1:
        // Marked finished before the callback runs, so an exception from it cannot lead to a
        // second call.
        state = kDone;
        if (!Cancelled(task))
        {
            // The plain action wins if both are set. With neither set the routine is a bare timer,
            // which is how EveryGuiPass uses it.
            if (action != nullptr)
                action->Invoke();
            else if (valueAction != nullptr)
                valueAction->Invoke(value);
        }
        // Set after the callback, so the task still reads as not done inside it. A cancelled task
        // gets here too, at the end of its full wait.
        task->isDone = true;
        return Finish();
    default:
        return false;
    }
}

// --- R5 ----------------------------------------------------------------------------------------

ProgressRoutine* ProgressRoutine::New(DelayedTask* task, FloatCallback* onProgress, float duration)
{
    auto* routine = NewRoutine<ProgressRoutine>(task);
    Collector::StoreReference(&routine->onProgress, onProgress);
    routine->duration = duration;
    return routine;
}

// States: 0 start, 1 a step, 2 after the step's frame.
bool ProgressRoutine::MoveNext()
{
    switch (state)
    {
    case 0:
        task->isDone = false;
        t = 0.0f;
        state = 1;
        // Goes on to the first step at once, so the first reported t already includes this frame's
        // delta time.
        break;
    case 2:
        // The clamp makes the last value exactly 1, so this test ends the ramp one frame after the
        // callback saw it. With a duration of 0.05 and frames of 0.02 s, t goes 0.4, 0.8, 1, and
        // the fourth step sets isDone.
        if (t >= 1.0f)
        {
            task->isDone = true;
            return Finish();
        }
        break;
    default:
        return false;
    }
    // A duration of 0 (or less, or NaN) is over at once: 0 / 0 would make t NaN, which never
    // reaches 1.
    t = duration > 0.0f ? std::clamp(t + TE::Time::GetDeltaTime() / duration, 0.0f, 1.0f) : 1.0f;
    // A cancel only silences the callback: t keeps rising and the task is done when the ramp would
    // have ended.
    if (!Cancelled(task) && onProgress != nullptr)
        onProgress->Invoke(t);
    state = 2;
    return NextFrame();
}

// --- R6 ----------------------------------------------------------------------------------------

void ListenHandler::Invoke()
{
    if (action != nullptr)
        action->Invoke();
}

ListenRoutine* ListenRoutine::New(DelayedTask* task, Signal* signal, Callback* action)
{
    auto* routine = NewRoutine<ListenRoutine>(task);
    Collector::StoreReference(&routine->signal, signal);
    Collector::StoreReference(&routine->action, action);
    return routine;
}

bool ListenRoutine::MoveNext()
{
    switch (state)
    {
    case 0:
    {
        task->isDone = false;
        // A null signal raises before anything is subscribed, and isDone stays false.
        if (signal == nullptr)
            Tarnix::Raise(nullptr);
        auto* listener = static_cast<ListenHandler*>(ListenHandler::StaticClass()->NewObject());
        Collector::StoreReference(&listener->action, action);
        // The delegate is kept in a field because the same one has to be handed to remove_Fired
        // later.
        Collector::StoreReference(&handler, static_cast<Callback*>(Tarnix::Delegate::Create(
                                                Callback::StaticClass(), listener, ListenHandler::StaticClass()->FindOwnMethod("Invoke", 0))));
        signal->add_Fired(handler);
        state = 1;
        [[fallthrough]];
    }
    case 1:
        // Polled once a frame just to notice a cancel; the calls themselves come from
        // Signal::Fire. A Fire between the cancel and this test still reaches the action. A null
        // action unsubscribes in the very first step.
        if (!Cancelled(task) && action != nullptr)
            return NextFrame();
        signal->remove_Fired(handler);
        task->isDone = true;
        return Finish();
    default:
        return false;
    }
}

// --- R7 ----------------------------------------------------------------------------------------

RunRoutine* RunRoutine::New(DelayedTask* task, Tarnix::IEnumerator* wrapped)
{
    auto* routine = NewRoutine<RunRoutine>(task);
    // The cast lets the interface pointer be stored as an object reference, which relies on it
    // being the object's own address.
    Collector::StoreReference(&routine->wrapped, reinterpret_cast<Tarnix::Object*>(wrapped));
    return routine;
}

// Does not read isCancelled: a cancelled task still runs the wrapped routine to its end and is
// then marked done.
bool RunRoutine::MoveNext()
{
    switch (state)
    {
    case 0:
        state = 1;
        // The inner coroutine's handle goes into current, so the runner resumes this routine only
        // when the wrapped one has ended.
        Collector::StoreReference(&current, TaskRunner::GetInstance()->StartCoroutine(wrapped));
        return true;
    case 1:
        task->isDone = true;
        return Finish();
    default:
        return false;
    }
}

// --- R8 ----------------------------------------------------------------------------------------

ThenRoutine* ThenRoutine::New(DelayedTask* other, Callback* action)
{
    auto* routine = NewRoutine<ThenRoutine>(nullptr);
    Collector::StoreReference(&routine->other, other);
    Collector::StoreReference(&routine->action, action);
    return routine;
}

bool ThenRoutine::MoveNext()
{
    if (state == kDone)
        return false;
    if (other == nullptr)
        Tarnix::Raise(nullptr);
    // Looks once a frame. If the other task is done already, the action runs in the first step
    // without waiting. A cancelled task counts only once its own routine has set isDone.
    if (!other->isDone)
        return NextFrame();
    // Set before the action, so an exception from it cannot cause a repeat.
    state = kDone;
    if (action != nullptr)
        action->Invoke();
    return Finish();
}

// --- LoadSceneNextFrame, Spinner ---------------------------------------------------------------

LoadSceneRoutine* LoadSceneRoutine::New(Tarnix::String* sceneName)
{
    auto* routine = NewRoutine<LoadSceneRoutine>(nullptr);
    Collector::StoreReference(&routine->sceneName, sceneName);
    return routine;
}

bool LoadSceneRoutine::MoveNext()
{
    switch (state)
    {
    case 0:
        state = 1;
        // A wait of zero seconds still gives up the current frame, so the load is not requested in
        // the caller's own step.
        return WaitSeconds(0.0f);
    case 1:
        state = kDone;
        // The load operation is not waited for, so the coroutine ends when the load has been
        // requested, not when the scene is ready.
        TE::SceneManagement::SceneManager::LoadSceneAsync(sceneName);
        return Finish();
    default:
        return false;
    }
}

SpinRoutine* SpinRoutine::New(Spinner* spinner, float seconds)
{
    auto* routine = NewRoutine<SpinRoutine>(nullptr);
    Collector::StoreReference(&routine->spinner, spinner);
    routine->seconds = seconds;
    return routine;
}

bool SpinRoutine::MoveNext()
{
    // In state 0 this block is skipped, so the first turn comes after one full interval and not at
    // the start.
    if (state == 1)
    {
        // A coroutine of a destroyed spinner is stopped with it; the check keeps a stray step
        // off a dead transform.
        if (!TE::Object::op_Implicit(spinner) || !TE::Object::op_Implicit(spinner->cachedTransform))
            return Finish();
        // The angle is tracked in the spinner and never read back from the rotation, so it may run
        // on past -360. From 0 with a step of 6 it goes -6, -12, -18.
        spinner->angles.z -= spinner->step;
        spinner->cachedTransform->SetLocalRotation(TE::Quaternion::Euler(spinner->angles));
    }
    state = 1;
    return WaitSeconds(seconds);
}

void RegisterDelayedTaskRoutines(Tarnix::Image* game)
{
    using namespace Tarnix;
    constexpr uint16_t kState = FieldAttributes::Private;
    constexpr uint32_t kHidden = TypeAttributes::NotPublic;
    using GameNames::kNamespace;
    // The abstract base is registered before the classes derived from it. It supplies get_Current
    // and Reset; each concrete routine names IEnumerator again and adds its own MoveNext.
    ClassBuilder<TaskRoutine>(game, kNamespace, "TaskRoutine", kHidden | TypeAttributes::Abstract)
        .Field("current", &TaskRoutine::current, kState)
        .Field("state", &TaskRoutine::state, kState)
        .Field("framesLeft", &TaskRoutine::framesLeft, kState)
        .Interface<IEnumerator>()
        .Method("get_Current", &TaskRoutine::GetCurrent, TE::RegistrationHelpers::kAccessor)
        .Method("Reset", &TaskRoutine::Reset);
    ClassBuilder<EveryFrameRoutine>(game, kNamespace, "EveryFrameRoutine", kHidden)
        .Field("task", &EveryFrameRoutine::task, kState)
        .Field("action", &EveryFrameRoutine::action, kState)
        .Interface<IEnumerator>()
        .Method("MoveNext", &EveryFrameRoutine::MoveNext);
    ClassBuilder<RepeatRoutine>(game, kNamespace, "RepeatRoutine", kHidden)
        .Field("task", &RepeatRoutine::task, kState)
        .Field("action", &RepeatRoutine::action, kState)
        .Field("delay", &RepeatRoutine::delay, kState)
        .Field("interval", &RepeatRoutine::interval, kState)
        .Interface<IEnumerator>()
        .Method("MoveNext", &RepeatRoutine::MoveNext);
    ClassBuilder<DelayRoutine>(game, kNamespace, "DelayRoutine", kHidden)
        .Field("task", &DelayRoutine::task, kState)
        .Field("action", &DelayRoutine::action, kState)
        .Field("valueAction", &DelayRoutine::valueAction, kState)
        .Field("value", &DelayRoutine::value, kState)
        .Field("seconds", &DelayRoutine::seconds, kState)
        .Interface<IEnumerator>()
        .Method("MoveNext", &DelayRoutine::MoveNext);
    ClassBuilder<ProgressRoutine>(game, kNamespace, "ProgressRoutine", kHidden)
        .Field("task", &ProgressRoutine::task, kState)
        .Field("onProgress", &ProgressRoutine::onProgress, kState)
        .Field("duration", &ProgressRoutine::duration, kState)
        .Field("t", &ProgressRoutine::t, kState)
        .Interface<IEnumerator>()
        .Method("MoveNext", &ProgressRoutine::MoveNext);
    // Not a coroutine, so it has no interface. ListenRoutine finds Invoke by this name and its
    // zero parameters.
    ClassBuilder<ListenHandler>(game, kNamespace, "ListenHandler", kHidden)
        .Field("action", &ListenHandler::action, kState)
        .Method("Invoke", &ListenHandler::Invoke);
    ClassBuilder<ListenRoutine>(game, kNamespace, "ListenRoutine", kHidden)
        .Field("task", &ListenRoutine::task, kState)
        .Field("signal", &ListenRoutine::signal, kState)
        .Field("action", &ListenRoutine::action, kState)
        .Field("handler", &ListenRoutine::handler, kState)
        .Interface<IEnumerator>()
        .Method("MoveNext", &ListenRoutine::MoveNext);
    ClassBuilder<RunRoutine>(game, kNamespace, "RunRoutine", kHidden)
        .Field("task", &RunRoutine::task, kState)
        .Field("wrapped", &RunRoutine::wrapped, kState)
        .Interface<IEnumerator>()
        .Method("MoveNext", &RunRoutine::MoveNext);
    // This routine and the two after it have no task field, so none of them reports isDone or can
    // be cancelled through a task.
    ClassBuilder<ThenRoutine>(game, kNamespace, "ThenRoutine", kHidden)
        .Field("other", &ThenRoutine::other, kState)
        .Field("action", &ThenRoutine::action, kState)
        .Interface<IEnumerator>()
        .Method("MoveNext", &ThenRoutine::MoveNext);
    ClassBuilder<LoadSceneRoutine>(game, kNamespace, "LoadSceneRoutine", kHidden)
        .Field("sceneName", &LoadSceneRoutine::sceneName, kState)
        .Interface<IEnumerator>()
        .Method("MoveNext", &LoadSceneRoutine::MoveNext);
    ClassBuilder<SpinRoutine>(game, kNamespace, "SpinRoutine", kHidden)
        .Field("spinner", &SpinRoutine::spinner, kState)
        .Field("seconds", &SpinRoutine::seconds, kState)
        .Interface<IEnumerator>()
        .Method("MoveNext", &SpinRoutine::MoveNext);
}
} // namespace Game
