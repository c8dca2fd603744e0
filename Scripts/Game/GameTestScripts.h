#pragma once
// The game tests' script classes ("GameTest" namespace): a recorder whose methods the tests bind
// as callbacks, and one class on each singleton base.
#include "Scripts/Engine/Core/Events/TrelmAction.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Game/Shell/Singletons.h"

namespace TrelmEngine
{
class Collider2D;
}

namespace Game
{
class DelayedTask;
class GuiWindow;
class JsonObject;
class OnlineReply;
class SocketEvent;
}

#include <functional>
#include <string>
#include <vector>

namespace GameTest
{
class Recorder : public Tarnix::Object
{
    TARNIX_CLASS(Recorder, Tarnix::Object)
public:
    static Recorder* New(const char* name);
    // Each records "<name>" or "<name> <value>" and runs the hook once.
    void Call();
    void Progress(float t);
    void Value(int32_t value);
    // Records "<name> <window title>".
    void Window(Game::GuiWindow* window);
    // Records "<name> <text>".
    void Key(Tarnix::String* text);
    // Records "<name> <the collider's object name>", or "<name> null".
    void Collider(TrelmEngine::Collider2D* collider);
    // Records "<name> <the reply's JSON>".
    void Reply(Game::OnlineReply* reply);
    // Records "<name> <the node's compact print>", then puts its name under "by" in the node.
    void Fill(Game::JsonObject* node);
    // From any thread, into the event record (TakeEvents): "<name> <event> <data or -> main|worker".
    void Event(Game::SocketEvent* event);
    // Records as Event, then raises InvalidOperationException.
    void RaiseOn(Game::SocketEvent* event);
    // Records as Event, then stops the online client's threads (from inside its dispatch).
    void StopOnline(Game::SocketEvent* event);
    // Records as Fill, then connects the online client anew to s_OnlineServer.
    void ReconnectOnline(Game::JsonObject* body);

    Tarnix::String* name;
    static inline std::function<void()> s_Hook;
    static inline std::string s_OnlineServer;
};

// The one-level JSON writer's subject: public fields of several kinds, two getters (the second
// writes the record again while its own write runs) and a private field the writer skips.
class WrittenRecord : public Tarnix::Object
{
    TARNIX_CLASS(WrittenRecord, Tarnix::Object)
public:
    // count 3, ratio 0.5, title "t", position (1, 2, 0), no missing text, a recorder as other.
    static WrittenRecord* New();
    int32_t GetDoubled() { return count * 2; }
    Game::JsonObject* GetAgain();

    int32_t count;
    float ratio;
    Tarnix::String* title;
    TrelmEngine::Vector3 position;
    Tarnix::String* missing;
    Recorder* other;
    int32_t hidden;
};

// An enumerator that waits on DelayedTask::WaitFor(task), then records "<name> resumed".
class WaitingRoutine : public Tarnix::Object
{
    TARNIX_CLASS(WaitingRoutine, Tarnix::Object)
public:
    static WaitingRoutine* New(const char* name, Game::DelayedTask* task);
    bool MoveNext();
    Tarnix::Object* GetCurrent() { return current; }
    void Reset() {}

    Tarnix::String* name;
    Game::DelayedTask* task;
    Tarnix::Object* current;
    int32_t state;
};

// The events Recorder::Event saw so far, in order, taken (thread-safe).
std::vector<std::string> TakeEvents();
// How many recorded events equal `entry` (thread-safe; nothing is taken).
int CountEvents(const std::string& entry);

// A delegate of class D over the recorder's method.
Tarnix::Delegate* BindRecorder(Tarnix::Class* delegateClass, Recorder* recorder, const char* method, int parameters);
template<class D>
D* Bind(Recorder* recorder, const char* method, int parameters)
{
    return static_cast<D*>(BindRecorder(D::StaticClass(), recorder, method, parameters));
}
// A callback that records the name.
TrelmEngine::Events::TrelmAction<>* Call(const char* name);

// A behaviour that runs its hook (once, then cleared) as it wakes.
class AwakeHook : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(AwakeHook, TrelmEngine::MonoBehaviour)
public:
    void Awake();

    static inline std::function<void(AwakeHook&)> s_Hook;
};

class SceneManagerLike : public Game::Singleton<SceneManagerLike>
{
    TARNIX_CLASS(SceneManagerLike, Game::Singleton<SceneManagerLike>)
};

class PersistentLike : public Game::PersistentSingleton<PersistentLike>
{
    TARNIX_CLASS(PersistentLike, Game::PersistentSingleton<PersistentLike>)
};

class AutoLike : public Game::AutoSingleton<AutoLike>
{
    TARNIX_CLASS(AutoLike, Game::AutoSingleton<AutoLike>)
};

class LockedLike : public Game::LockedSingleton<LockedLike>
{
    TARNIX_CLASS(LockedLike, Game::LockedSingleton<LockedLike>)
};
} // namespace GameTest
