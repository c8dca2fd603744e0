/*
 * Builds scheduled calls as small task objects driven by coroutines on the shared TaskRunner. Each
 * factory makes a zeroed DelayedTask, has a routine built for it and starts it, so the caller gets
 * a handle to something already under way. Control then passes through two flags: Cancel sets
 * isCancelled for the routine to read at a later step, and the routine reports back through
 * isDone, which Then and WaitFor poll. A GUI window is a task with a GUI action, and a signal is a
 * delegate that Listen subscribes to. The spinner runs its coroutine on itself and uses no task.
 */
#include "Scripts/Game/Shell/DelayedTask.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Coroutines.h"
#include "Scripts/Engine/Core/EventAccessors.h"
#include "Scripts/Engine/Core/Events/TrelmActionImpl.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SceneManager.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/IMGUI/GUI.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Shell/DelayedTaskRoutines.h"
#include "Scripts/Game/Shell/ShellUtilities.h"
#include "Scripts/Game/Shell/TaskRunner.h"

#include <algorithm>

namespace Game
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
// One sixtieth of a second as the float just below it: the nearest float, 0.016666668, is
// longer than a frame of exactly 1/60 s, and the spinner turned at half speed at 60 fps.
constexpr float kSpinSeconds = 0.016666666f;
// Both bounds matter: the value must lie under 1/60 s yet within 1e-8 of it, so a careless edit of
// the literal stops the build instead of changing the speed.
static_assert(double(kSpinSeconds) < 1.0 / 60.0 && double(kSpinSeconds) > 1.0 / 60.0 - 1e-8);

template<class T>
T* NewScriptObject()
{
    // No script constructor runs here, so a class that has one needs its Ctor called by hand, as
    // Signal::New does.
    return static_cast<T*>(T::StaticClass()->NewObject());
}

// The content callback of a window: draws through the window's draw callback.
class WindowDrawer : public Tarnix::Object
{
    TARNIX_CLASS(WindowDrawer, Tarnix::Object)
public:
    // The task's guiAction: one GUI window, its rectangle kept for the next pass.
    void Draw()
    {
        // The delegate is made on the first pass and reused afterwards. Content is looked up by
        // name and parameter count, so its registration must keep both.
        if (content == nullptr)
            Collector::StoreReference(&content, static_cast<TE::GUI::WindowFunction*>(Tarnix::Delegate::Create(
                                                    TE::GUI::WindowFunction::StaticClass(), this, StaticClass()->FindOwnMethod("Content", 1))));
        // The returned rectangle includes any dragging; without storing it back the window would
        // jump to its old place on the next pass.
        window->rect = TE::GUI::ShowWindow(window->id, window->rect, content, window->title);
    }
    void Content(int32_t)
    {
        // A null draw callback leaves the window empty.
        if (draw != nullptr)
            draw->Invoke(window);
    }

    GuiWindow* window;
    TE::Events::TrelmAction<GuiWindow*>* draw;
    TE::GUI::WindowFunction* content;
};
} // namespace

// --- DelayedTask -------------------------------------------------------------------------------

DelayedTask* DelayedTask::Started(Tarnix::Object* routine, DelayedTask* task)
{
    // Start reads this field, so the routine has to be stored first.
    Collector::StoreReference(&task->routine, routine);
    task->Start();
    return task;
}

DelayedTask* DelayedTask::EveryFrame(Callback* action)
{
    DelayedTask* task = NewScriptObject<DelayedTask>();
    return Started(EveryFrameRoutine::New(task, action), task);
}

DelayedTask* DelayedTask::Repeat(Callback* action, float delay, float interval)
{
    DelayedTask* task = NewScriptObject<DelayedTask>();
    return Started(RepeatRoutine::New(task, action, delay, interval), task);
}

DelayedTask* DelayedTask::Delay(Callback* action, float seconds)
{
    DelayedTask* task = NewScriptObject<DelayedTask>();
    // The null and the 0 fill the slots of the other overload; the routine calls whichever
    // callback is set.
    return Started(DelayRoutine::New(task, action, nullptr, 0, seconds), task);
}

DelayedTask* DelayedTask::Delay(int32_t value, IntCallback* action, float seconds)
{
    DelayedTask* task = NewScriptObject<DelayedTask>();
    return Started(DelayRoutine::New(task, nullptr, action, value, seconds), task);
}

DelayedTask* DelayedTask::Progress(FloatCallback* onProgress, float duration)
{
    DelayedTask* task = NewScriptObject<DelayedTask>();
    return Started(ProgressRoutine::New(task, onProgress, duration), task);
}

DelayedTask* DelayedTask::Listen(Signal* signal, Callback* action)
{
    DelayedTask* task = NewScriptObject<DelayedTask>();
    return Started(ListenRoutine::New(task, signal, action), task);
}

DelayedTask* DelayedTask::Run(Tarnix::IEnumerator* wrapped)
{
    DelayedTask* task = NewScriptObject<DelayedTask>();
    // The given routine knows nothing of the task, so it is wrapped in one that sets isDone when
    // it ends.
    return Started(RunRoutine::New(task, wrapped), task);
}

DelayedTask* DelayedTask::Then(DelayedTask* other, Callback* action)
{
    DelayedTask* task = NewScriptObject<DelayedTask>();
    // The routine receives only the other task, so cancelling the returned one does not hold the
    // action back.
    return Started(ThenRoutine::New(other, action), task);
}

DelayedTask* DelayedTask::EveryGuiPass(Callback* action, float lifetime)
{
    DelayedTask* task = NewScriptObject<DelayedTask>();
    Collector::StoreReference(&task->guiAction, action);
    // With both callbacks null the delay routine is a plain timer: a lifetime of 3 sets isDone
    // after 3 s of game time. With 0 or less there is no routine and Start does nothing; a
    // negative lifetime is not a frame count.
    if (lifetime > 0.0f)
        Collector::StoreReference(&task->routine, DelayRoutine::New(task, nullptr, nullptr, 0, lifetime));
    task->Start();
    TaskRunner::GetInstance()->Add(task);
    return task;
}

GuiWindow* DelayedTask::Window(Tarnix::String* title, TE::Events::TrelmAction<GuiWindow*>* draw, TE::Rect rect)
{
    GuiWindow* window = NewScriptObject<GuiWindow>();
    // The GUI tells windows apart by id, so each one takes a new number from the counter.
    window->id = IdCounter::Next();
    window->rect = rect;
    Collector::StoreReference(&window->title, title);
    WindowDrawer* drawer = NewScriptObject<WindowDrawer>();
    Collector::StoreReference(&drawer->window, window);
    Collector::StoreReference(&drawer->draw, draw);
    // A GUI action takes no arguments, so the drawer is the delegate's target and carries the
    // window and its draw callback.
    auto* drawing = static_cast<Callback*>(
        Tarnix::Delegate::Create(Callback::StaticClass(), drawer, WindowDrawer::StaticClass()->FindOwnMethod("Draw", 0)));
    // The lifetime of 0 leaves the ending to GuiWindow::Close, which cancels through this field.
    Collector::StoreReference(&window->task, EveryGuiPass(drawing, 0.0f));
    return window;
}

TE::Coroutine* DelayedTask::WaitFor(DelayedTask* task)
{
    // With no action the routine just ends once isDone is seen, and the handle ends with it; for a
    // task already done that is the first step.
    return TaskRunner::GetInstance()->StartCoroutine(ThenRoutine::New(task, nullptr)->AsEnumerator());
}

TE::Coroutine* DelayedTask::LoadSceneNextFrame(Tarnix::String* sceneName)
{
    return TaskRunner::GetInstance()->StartCoroutine(LoadSceneRoutine::New(sceneName)->AsEnumerator());
}

void DelayedTask::Start()
{
    if (routine != nullptr)
        TaskRunner::GetInstance()->StartCoroutine(routine);
}

void DelayedTask::Cancel()
{
    // The coroutine is not stopped here. A Delay of 10 s cancelled after 2 s still becomes done at
    // 10 s, but without its callback.
    isCancelled = true;
}

// --- GuiWindow, Signal -------------------------------------------------------------------------

void GuiWindow::Close()
{
    // A window record that did not come from DelayedTask::Window has no task, and closing it
    // raises.
    if (task == nullptr)
        Tarnix::Raise(nullptr);
    task->Cancel();
}

Signal* Signal::New()
{
    Signal* signal = NewScriptObject<Signal>();
    signal->Ctor();
    return signal;
}

void Signal::Ctor()
{
    // The handler is static, so its target is null. It keeps Fired non-null after the last
    // subscriber leaves, which Fire relies on.
    Collector::StoreReference(
        &Fired, static_cast<Callback*>(Tarnix::Delegate::Create(Callback::StaticClass(), nullptr, StaticClass()->FindOwnMethod("Nothing", 0))));
}

void Signal::add_Fired(Callback* handler)
{
    TE::AddEventHandler(Fired, handler);
}

void Signal::remove_Fired(Callback* handler)
{
    TE::RemoveEventHandler(Fired, handler);
}

void Signal::Fire()
{
    // One read into a local makes the test and the call use the same handlers. Null, as on a
    // signal whose Ctor has not run, raises.
    if (Callback* handlers = TE::ReadEventHandler(Fired))
        handlers->Invoke();
    else
        Tarnix::Raise(nullptr);
}

// --- Spinner -----------------------------------------------------------------------------------

void Spinner::Start()
{
    // The routine works on both fields, so they are filled before it starts. The angles are read
    // from the transform only here; a rotation set elsewhere later is overwritten at the next
    // step.
    Collector::StoreReference(&cachedTransform, GetTransform());
    angles = cachedTransform->GetLocalEulerAngles();
    StartCoroutine(Tarnix::String::New(GameNames::kSpinnerRoutine));
}

Tarnix::IEnumerator* Spinner::Spin()
{
    // With step at 6 a full turn takes 60 steps, about one second while the frames keep up.
    return SpinRoutine::New(this, kSpinSeconds)->AsEnumerator();
}

void RegisterDelayedTasks(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using GameNames::kNamespace;
    // The task's fields first: its operations take and give the window and the signal, which
    // hold tasks themselves.
    ClassBuilder<DelayedTask>(game, kNamespace, "DelayedTask")
        .Field("isDone", &DelayedTask::isDone)
        .Field("isCancelled", &DelayedTask::isCancelled)
        .Field("routine", &DelayedTask::routine)
        .Field("guiAction", &DelayedTask::guiAction);
    ClassBuilder<GuiWindow>(game, kNamespace, "GuiWindow")
        .Field("task", &GuiWindow::task)
        .Field("rect", &GuiWindow::rect)
        .Field("title", &GuiWindow::title)
        .Field("id", &GuiWindow::id)
        .Method("Close", &GuiWindow::Close);
    TE::Events::TrelmAction<GuiWindow*>::StaticClass();
    // The registered class name differs from the C++ one, but Draw and Content must match the
    // strings given to FindOwnMethod.
    ClassBuilder<WindowDrawer>(game, kNamespace, "GuiWindowDrawer", TypeAttributes::NotPublic)
        .Field("window", &WindowDrawer::window, FieldAttributes::Private)
        .Field("draw", &WindowDrawer::draw, FieldAttributes::Private)
        .Field("content", &WindowDrawer::content, FieldAttributes::Private)
        .Method("Draw", &WindowDrawer::Draw)
        .Method("Content", &WindowDrawer::Content);
    // Nothing has to be registered under this exact name, because Ctor looks it up to build the
    // first handler.
    ClassBuilder<Signal>(game, kNamespace, "Signal")
        .Field("Fired", &Signal::Fired, FieldAttributes::Private)
        .Constructor<&Signal::Ctor>()
        .Method("add_Fired", &Signal::add_Fired, RH::kAccessor)
        .Method("remove_Fired", &Signal::remove_Fired, RH::kAccessor)
        .Method("Fire", &Signal::Fire)
        .Method("Nothing", &Signal::Nothing, MethodAttributes::Private | MethodAttributes::Static);
    // The window, the signal and the window callback type exist by now, so these signatures can
    // refer to them. The casts choose between the two Delay overloads.
    ClassBuilder<DelayedTask>::Extend(DelayedTask::StaticClass())
        .Method("EveryFrame", &DelayedTask::EveryFrame)
        .Method("Repeat", &DelayedTask::Repeat)
        .Method("Delay", static_cast<DelayedTask* (*)(Callback*, float)>(&DelayedTask::Delay))
        .Method("Delay", static_cast<DelayedTask* (*)(int32_t, IntCallback*, float)>(&DelayedTask::Delay))
        .Method("Progress", &DelayedTask::Progress)
        .Method("Listen", &DelayedTask::Listen)
        .Method("Run", &DelayedTask::Run)
        .Method("Then", &DelayedTask::Then)
        .Method("EveryGuiPass", &DelayedTask::EveryGuiPass)
        .Method("Window", &DelayedTask::Window)
        .Method("WaitFor", &DelayedTask::WaitFor)
        .Method("LoadSceneNextFrame", &DelayedTask::LoadSceneNextFrame)
        .Method("Start", &DelayedTask::Start)
        .Method("Cancel", &DelayedTask::Cancel);
    ClassBuilder<Spinner>(game, kNamespace, "Spinner")
        .Field("step", &Spinner::step)
        .MemberAttribute<MarkerAttribute>()
        .Field("cachedTransform", &Spinner::cachedTransform, FieldAttributes::Private)
        .Field("angles", &Spinner::angles, FieldAttributes::Private)
        .Method("Start", &Spinner::Start)
        .Method("Spin", &Spinner::Spin);
    // The routine classes follow the task, signal and spinner classes that their fields refer to.
    RegisterDelayedTaskRoutines(game);
}
} // namespace Game
