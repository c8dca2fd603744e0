/*
 * Gives the tests script objects to bind as callbacks and keeps what those callbacks saw. A
 * delegate made by Bind or Call reaches a Recorder method through the class that
 * RegisterTestScripts puts into the image, so registration has to come first. Ordinary callbacks
 * append a line to Recorded() and fire a one-shot hook. Socket events may arrive on worker
 * threads, so they go to a separate list under a lock, read with TakeEvents and CountEvents, and
 * fire no hook.
 */
#include "Scripts/Game/GameTestScripts.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Coroutines.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Game/Board/BoardTestSupport.h"
#include "Scripts/Game/Online/EngineValueJson.h"
#include "Scripts/Game/Online/JsonObject.h"
#include "Scripts/Game/Online/OnlineClient.h"
#include "Scripts/Game/Online/OnlineSession.h"
#include "Scripts/Game/Online/SocketPacket.h"
#include "Platform/Tarnix/Domain.h"
#include "Platform/Tarnix/Exception.h"
#include "Scripts/Game/Shell/DelayedTask.h"
#include "Scripts/Game/Shell/SaveTestSupport.h"
#include "Scripts/Game/Shell/WebTestSupport.h"
#include "Scripts/Game/GameTestSupport.h"

#include <cstdio>
#include <mutex>

namespace GameTest
{
namespace
{
// Appends the line before the hook runs, so the hook already finds it in Recorded(). There is no
// lock here, unlike in the event record, so callbacks on different threads must not come through
// it at once.
void Record(const std::string& line)
{
    Recorded().push_back(line);
    // The hook is moved out and cleared before it is called, so it can set a new hook or cause
    // another recorded callback without running itself again. The explicit null is needed because
    // a moved-from std::function is left in an unspecified state.
    std::function<void()> hook = std::move(Recorder::s_Hook);
    Recorder::s_Hook = nullptr;
    if (hook)
        hook();
}
} // namespace

Recorder* Recorder::New(const char* name)
{
    auto* recorder = static_cast<Recorder*>(StaticClass()->NewObject());
    Tarnix::Collector::StoreReference(&recorder->name, Text(name));
    return recorder;
}

void Recorder::Call()
{
    Record(Utf8(name));
}

void Recorder::Progress(float t)
{
    char text[32];
    // %g gives six significant digits without trailing zeros: 1.0f is recorded as "1", 0.5f as
    // "0.5" and a third as "0.333333".
    std::snprintf(text, sizeof(text), "%g", t);
    Record(Utf8(name) + " " + text);
}

void Recorder::Value(int32_t value)
{
    Record(Utf8(name) + " " + std::to_string(value));
}

void Recorder::Window(Game::GuiWindow* window)
{
    // The window must not be null, unlike the collider and the reply below, for which "null" is
    // recorded.
    Record(Utf8(name) + " " + Utf8(window->title));
}

void Recorder::Key(Tarnix::String* text)
{
    Record(Utf8(name) + " " + Utf8(text));
}

void Recorder::Collider(TrelmEngine::Collider2D* collider)
{
    Record(Utf8(name) + " " + (collider != nullptr ? Utf8(collider->GetGameObject()->GetName()) : std::string("null")));
}

void Recorder::Reply(Game::OnlineReply* reply)
{
    Record(Utf8(name) + " " + (reply ? Utf8(reply->json) : std::string("null")));
}

void Recorder::Fill(Game::JsonObject* node)
{
    // Printed before the member is added, so a recorder's own name is missing from its line. When
    // recorders "a" and "b" fill the same node in turn, b's line shows "by" with a's name, and the
    // node then gets b's.
    Record(Utf8(name) + " " + Utf8(node->Print(false)));
    node->PutMember(Text("by"), name);
}

namespace
{
// Guards s_Events, which handlers on different threads append to while the test reads it.
std::mutex s_EventLock;
std::vector<std::string> s_Events;
} // namespace

void Recorder::Event(Game::SocketEvent* event)
{
    // The line is put together before the lock is taken, so the lock covers just the append. An
    // event "open" without data, seen by recorder "a" on the main thread, gives "a open - main".
    std::string line = Utf8(name) + " " + Utf8(event->name) + " " + (event->data ? Utf8(event->data->Print(false)) : "-") +
                       (Tarnix::IsMainThread() ? " main" : " worker");
    std::lock_guard guard(s_EventLock);
    s_Events.push_back(std::move(line));
}

void Recorder::RaiseOn(Game::SocketEvent* event)
{
    // Recorded before the raise, so the test can see that the handler was reached although it
    // failed.
    Event(event);
    Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "a failing handler");
}

void Recorder::StopOnline(Game::SocketEvent* event)
{
    Event(event);
    Game::OnlineClient::GetInstance()->StopThreads();
}

void Recorder::ReconnectOnline(Game::JsonObject* body)
{
    // Record runs the hook before Connect, so a hook that changes s_OnlineServer decides where
    // this call connects.
    Record(Utf8(name) + " " + Utf8(body->Print(false)));
    Game::OnlineClient::GetInstance()->Connect(Text(s_OnlineServer.c_str()));
}

std::vector<std::string> TakeEvents()
{
    std::lock_guard guard(s_EventLock);
    std::vector<std::string> taken;
    // Swapping under the lock takes the lines and empties the list in one step, so an event
    // arriving meanwhile stays for the next call.
    taken.swap(s_Events);
    return taken;
}

// Compares whole lines, thread suffix included: "a open - main" does not count towards "a open -
// worker".
int CountEvents(const std::string& entry)
{
    std::lock_guard guard(s_EventLock);
    int count = 0;
    for (const std::string& e : s_Events)
        count += e == entry;
    return count;
}

WrittenRecord* WrittenRecord::New()
{
    auto* record = static_cast<WrittenRecord*>(StaticClass()->NewObject());
    record->count = 3;
    record->ratio = 0.5f;
    Tarnix::Collector::StoreReference(&record->title, Text("t"));
    record->position = {1, 2, 0};
    Tarnix::Collector::StoreReference(&record->other, Recorder::New("other"));
    record->hidden = 9;
    return record;
}

Game::JsonObject* WrittenRecord::GetAgain()
{
    return Game::EngineValueJson::WriteObject(this);
}

void AwakeHook::Awake()
{
    // Cleared before the call, so another AwakeHook woken by the hook itself does not run it
    // again.
    std::function<void(AwakeHook&)> hook = std::move(s_Hook);
    s_Hook = nullptr;
    if (hook)
        hook(*this);
}

Tarnix::Delegate* BindRecorder(Tarnix::Class* delegateClass, Recorder* recorder, const char* method, int parameters)
{
    // The name and the parameter count must match a method registered for Recorder below, for
    // example "Call" with 0 or "Progress" with 1.
    return NewDelegate(delegateClass, recorder, Recorder::StaticClass(), method, parameters);
}

TrelmEngine::Events::TrelmAction<>* Call(const char* name)
{
    return Bind<TrelmEngine::Events::TrelmAction<>>(Recorder::New(name), "Call", 0);
}

// The state is not set here: MoveNext relies on a new object starting with state 0.
WaitingRoutine* WaitingRoutine::New(const char* name, Game::DelayedTask* task)
{
    auto* routine = static_cast<WaitingRoutine*>(StaticClass()->NewObject());
    Tarnix::Collector::StoreReference(&routine->name, Text(name));
    Tarnix::Collector::StoreReference(&routine->task, task);
    return routine;
}

// The first call starts the wait and returns true with it in current. The second, made once the
// wait is over, records the line and returns false. Later calls return false and record nothing.
bool WaitingRoutine::MoveNext()
{
    if (state == 0)
    {
        state = 1;
        Tarnix::Collector::StoreReference(&current, Game::DelayedTask::WaitFor(task));
        return true;
    }
    if (state == 1)
    {
        state = 2;
        Record(Utf8(name) + " resumed");
    }
    return false;
}

void RegisterTestScripts(Tarnix::Image* game)
{
    using Tarnix::ClassBuilder;
    ClassBuilder<AwakeHook>(game, "GameTest", "AwakeHook").Method("Awake", &AwakeHook::Awake);
    ClassBuilder<WaitingRoutine>(game, "GameTest", "WaitingRoutine")
        .Field("name", &WaitingRoutine::name)
        .Field("task", &WaitingRoutine::task)
        .Field("current", &WaitingRoutine::current)
        .Field("state", &WaitingRoutine::state)
        .Interface<Tarnix::IEnumerator>()
        .Method("MoveNext", &WaitingRoutine::MoveNext)
        .Method("get_Current", &WaitingRoutine::GetCurrent)
        .Method("Reset", &WaitingRoutine::Reset);
    // Delegates find these methods by the names given here, so a method added to Recorder cannot
    // be bound until it is listed.
    ClassBuilder<Recorder>(game, "GameTest", "Recorder")
        .Field("name", &Recorder::name)
        .Method("Call", &Recorder::Call)
        .Method("Progress", &Recorder::Progress)
        .Method("Value", &Recorder::Value)
        .Method("Window", &Recorder::Window)
        .Method("Key", &Recorder::Key)
        .Method("Collider", &Recorder::Collider)
        .Method("Reply", &Recorder::Reply)
        .Method("Fill", &Recorder::Fill)
        .Method("Event", &Recorder::Event)
        .Method("RaiseOn", &Recorder::RaiseOn)
        .Method("StopOnline", &Recorder::StopOnline)
        .Method("ReconnectOnline", &Recorder::ReconnectOnline);
    ClassBuilder<WrittenRecord>(game, "GameTest", "WrittenRecord")
        .Field("count", &WrittenRecord::count)
        .Field("ratio", &WrittenRecord::ratio)
        .Field("title", &WrittenRecord::title)
        .Field("position", &WrittenRecord::position)
        .Field("missing", &WrittenRecord::missing)
        .Field("other", &WrittenRecord::other)
        .Field("hidden", &WrittenRecord::hidden, Tarnix::FieldAttributes::Private)
        .Method("get_doubled", &WrittenRecord::GetDoubled, TrelmEngine::RegistrationHelpers::kAccessor)
        .Method("get_again", &WrittenRecord::GetAgain, TrelmEngine::RegistrationHelpers::kAccessor);
    // The builder is kept in a variable so that the singleton base's helper can add its statics to
    // the same class.
    ClassBuilder<SceneManagerLike> scene(game, "GameTest", "SceneManagerLike");
    Game::RegisterSingletonStatics<SceneManagerLike>(scene);
    ClassBuilder<PersistentLike> persistent(game, "GameTest", "PersistentLike");
    Game::RegisterSingletonStatics<PersistentLike>(persistent);
    ClassBuilder<AutoLike> automatic(game, "GameTest", "AutoLike");
    Game::RegisterSingletonStatics<AutoLike>(automatic);
    ClassBuilder<LockedLike> locked(game, "GameTest", "LockedLike");
    Game::RegisterSingletonStatics<LockedLike>(locked);
    RegisterSaveTestScripts(game);
    RegisterBoardTestScripts(game);
    RegisterWebTestScripts(game);
}
} // namespace GameTest
