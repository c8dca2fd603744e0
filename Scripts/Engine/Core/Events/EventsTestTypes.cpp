/*
 * Builds the script classes the event tests listen with and keeps one shared log of what they were
 * called with. Each listener method appends a line such as "#1 ping", which a test reads and
 * empties through Take. The factories register the classes first, then make objects whose native
 * pointer decides whether they count as alive. Further helpers look methods up by name, bind
 * delegates, append stored listeners and turn a raised exception into text.
 */
#include "Scripts/Engine/Core/Events/EventsTestTypes.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/MethodInfo.h"
#include "Platform/Tarnix/Reflection.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"
#include "Scripts/Engine/Core/Events/BoundCalls.h"

namespace EventsTest
{
namespace
{
// Only the address matters: any non-null native pointer makes an engine object count as alive, and
// the value is never read.
int s_NativeStandIn = 0;

std::string Who(const Listener& listener)
{
    return "#" + std::to_string(listener.m_Id);
}
} // namespace

// A function-local static exists from its first use, whatever the order in which the static
// objects of other source files are set up.
std::vector<std::string>& CallLog()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

// The swap leaves the log empty, so the next call returns only what was recorded after this one.
std::vector<std::string> Take()
{
    std::vector<std::string> taken;
    taken.swap(CallLog());
    return taken;
}

void Listener::Ping() { CallLog().push_back(Who(*this) + " ping"); }
void Listener::Move(int32_t columns) { CallLog().push_back(Who(*this) + " move " + std::to_string(columns)); }
// std::to_string prints six decimals, so a factor of 1.5 is recorded as "scale 1.500000".
void Listener::Scale(float factor) { CallLog().push_back(Who(*this) + " scale " + std::to_string(factor)); }
void Listener::Say(Tarnix::String* text) { CallLog().push_back(Who(*this) + " say " + (text ? ScriptingTest::Utf8(text) : "null")); }
void Listener::Toggle(bool on) { CallLog().push_back(Who(*this) + " toggle " + (on ? "on" : "off")); }
// Records the object's run-time class, not the parameter's: a Thing passed as an engine object
// reads "take Thing".
void Listener::Take(TrelmEngine::Object* object)
{
    CallLog().push_back(Who(*this) + " take " + (object ? object->GetClass()->GetName() : "null"));
}
void Listener::TakeThing(Thing* thing) { CallLog().push_back(Who(*this) + " take thing " + (thing ? "object" : "null")); }
void Listener::Duo(Tarnix::String* text, Thing* thing)
{
    CallLog().push_back(Who(*this) + " duo " + (text ? ScriptingTest::Utf8(text) : "null") + " " + (thing ? "thing" : "null"));
}
void Listener::Shift(Tarnix::String* text, Direction direction)
{
    CallLog().push_back(Who(*this) + " shift " + (text ? ScriptingTest::Utf8(text) : "null") + " " + std::to_string(int32_t(direction)));
}
// Logs before raising, so the record shows that the listener was reached.
void Listener::Fail()
{
    CallLog().push_back(Who(*this) + " fail");
    Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "listener failed");
}
void Listener::Hook()
{
    CallLog().push_back(Who(*this) + " hook");
    // The hook is taken out and cleared before it runs, because it may raise the same event and
    // reenter this method; the inner call then finds no hook and the recursion ends. The explicit
    // null is needed since a moved-from std::function has no specified content.
    auto hook = std::move(s_Hook);
    s_Hook = nullptr;
    if (hook)
        hook(*this);
}

void Plain::Ping() { CallLog().push_back("plain ping"); }
void Plain::Move(int32_t columns) { CallLog().push_back("plain move " + std::to_string(columns)); }
void Plain::Shout() { CallLog().push_back("static shout"); }

void RegisterTypes()
{
    // The static's initializer runs once, so every helper may call RegisterTypes without creating
    // the image again.
    static const bool s_Registered = [] {
        using namespace Tarnix;
        Image* image = Image::Create("EventsTests.dll");
        ClassBuilder<Direction>(image, "Tests.Events", "Direction");
        ClassBuilder<Thing>(image, "Tests.Events", "Thing");
        ClassBuilder<OtherThing>(image, "Tests.Events", "OtherThing");
        ClassBuilder<Listener>(image, "Tests.Events", "Listener")
            .Field("id", &Listener::m_Id)
            .Method("Ping", &Listener::Ping)
            .Method("Move", &Listener::Move)
            .Method("Scale", &Listener::Scale, MethodAttributes::Private)
            .Method("Say", &Listener::Say)
            .Method("Toggle", &Listener::Toggle)
            .Method("Take", &Listener::Take)
            .Method("TakeThing", &Listener::TakeThing)
            .Method("Duo", &Listener::Duo)
            .Method("Shift", &Listener::Shift)
            .Method("Fail", &Listener::Fail)
            .Method("Hook", &Listener::Hook);
        ClassBuilder<Plain>(image, "Tests.Events", "Plain")
            .Method("Ping", &Plain::Ping)
            .Method("Move", &Plain::Move)
            .Method("Shout", &Plain::Shout);
        return true;
    }();
    (void)s_Registered;
}

Listener* NewListener(int32_t id)
{
    RegisterTypes();
    auto* listener = static_cast<Listener*>(Listener::StaticClass()->NewObject());
    listener->m_CachedPtr = &s_NativeStandIn;
    listener->m_Id = id;
    return listener;
}

// The script object itself stays intact and referenced; just its native pointer goes. The argument
// must not be null.
void Kill(TrelmEngine::Object* object)
{
    object->m_CachedPtr = nullptr;
}

Thing* NewThing()
{
    RegisterTypes();
    auto* thing = static_cast<Thing*>(Thing::StaticClass()->NewObject());
    thing->m_CachedPtr = &s_NativeStandIn;
    return thing;
}

Plain* NewPlain()
{
    RegisterTypes();
    return static_cast<Plain*>(Plain::StaticClass()->NewObject());
}

// The name alone is enough because no test class overloads a method.
const Tarnix::Method* MethodOf(Tarnix::Class* klass, const char* name)
{
    RegisterTypes();
    return klass->FindOwnMethod(name, -1);
}

// The lookup result is used unchecked, so the name has to exist in the class.
Tarnix::MethodInfo* InfoOf(Tarnix::Class* klass, const char* name)
{
    return MethodOf(klass, name)->GetMethodInfo();
}

// For a static method the target is null, which is why the class is passed separately.
TrelmEngine::Events::TrelmAction<>* ActionOf(Tarnix::Object* target, Tarnix::Class* klass, const char* name)
{
    using TrelmEngine::Events::TrelmAction;
    return static_cast<TrelmAction<>*>(Tarnix::CreateDelegate(TrelmAction<>::StaticClass(), target, MethodOf(klass, name)));
}

// Writes the stored fields directly and does not tell the event. Add listeners before its first
// raise, or call OnAfterDeserialize afterwards, or the built calls will not include them. The
// explicit Ctor call prepares the listener's arguments, which tests fill in through the returned
// pointer.
TrelmEngine::Events::StoredListener* AddStored(TrelmEngine::Events::TrelmEventBase* event, TrelmEngine::Object* target, const char* method,
                                               TrelmEngine::Events::ListenerMode mode)
{
    using TrelmEngine::Events::StoredListener;
    auto* listener = static_cast<StoredListener*>(StoredListener::StaticClass()->NewObject());
    listener->Ctor();
    listener->m_Target = target;
    listener->m_MethodName = Tarnix::String::New(method);
    listener->m_Mode = mode;
    event->m_StoredListeners->m_Listeners->Add(listener);
    return listener;
}

// Catches managed exceptions only; anything else passes through to the test.
std::string Raised(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const Tarnix::ManagedException& e)
    {
        Tarnix::Exception* exception = e.GetException();
        return std::string(exception->GetClass()->GetFullName()) + ": " + ScriptingTest::Utf8(exception->GetMessage());
    }
    return "";
}
} // namespace EventsTest
