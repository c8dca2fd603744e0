#pragma once
// The event tests' script classes, in an image of their own: behaviours whose methods record
// their calls (alive while their fake native pointer is set), a plain script object and two
// engine-object classes for object arguments.
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Events/TrelmEventBase.h"

#include <functional>
#include <string>
#include <vector>

namespace EventsTest
{
std::vector<std::string>& CallLog();
// What was recorded since the last take.
std::vector<std::string> Take();

enum class Direction : int32_t
{
    Left = -1,
    Right = 1,
};
TARNIX_ENUM(Direction)

class Thing : public TrelmEngine::Object
{
    TARNIX_CLASS(Thing, TrelmEngine::Object)
};

class OtherThing : public TrelmEngine::Object
{
    TARNIX_CLASS(OtherThing, TrelmEngine::Object)
};

class Listener : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(Listener, TrelmEngine::MonoBehaviour)
public:
    void Ping();
    void Move(int32_t columns);
    void Scale(float factor);
    void Say(Tarnix::String* text);
    void Toggle(bool on);
    void Take(TrelmEngine::Object* object);
    void TakeThing(Thing* thing);
    void Duo(Tarnix::String* text, Thing* thing);
    void Shift(Tarnix::String* text, Direction direction);
    void Fail();
    // Runs the hook (once, then cleared).
    void Hook();

    static inline std::function<void(Listener&)> s_Hook;
    int32_t m_Id;
};

// Not an engine object: its listeners always run.
class Plain : public Tarnix::Object
{
    TARNIX_CLASS(Plain, Tarnix::Object)
public:
    void Ping();
    void Move(int32_t columns);
    static void Shout();
};

// Registers the classes on first use.
void RegisterTypes();
// A live listener (its native pointer set) with the id.
Listener* NewListener(int32_t id);
// Gone as if destroyed: the native pointer is zero.
void Kill(TrelmEngine::Object* object);
Thing* NewThing();
Plain* NewPlain();

const Tarnix::Method* MethodOf(Tarnix::Class* klass, const char* name);
Tarnix::MethodInfo* InfoOf(Tarnix::Class* klass, const char* name);
// A TrelmAction<> bound to the method.
TrelmEngine::Events::TrelmAction<>* ActionOf(Tarnix::Object* target, Tarnix::Class* klass, const char* name);
// A stored listener appended to the event's stored list.
TrelmEngine::Events::StoredListener* AddStored(TrelmEngine::Events::TrelmEventBase* event, TrelmEngine::Object* target, const char* method,
                                               TrelmEngine::Events::ListenerMode mode);
// "<namespace>.<class>: <message>" of what the call raised, "" when it raised nothing.
std::string Raised(const std::function<void()>& call);
} // namespace EventsTest
