/*
 * Records what the test scripts do as lines of text and lets a test run its own code inside their
 * callbacks. Each recording method first appends its line to the list shared with the step
 * enumerators, then passes its static hook to RunOnce, so the line stands before anything the hook
 * adds. SetUp and TearDown empty the list and the hooks, because both outlive a single test.
 */
#include "Scripts/Engine/Core/EngineObjectsTestScripts.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

namespace EngineObjectsTest
{
namespace
{
void RegisterOnce()
{
    // The initializer of a function-local static runs once per process, so later SetUp calls find
    // both classes already registered.
    static const bool s_Registered = [] {
        using namespace Tarnix;
        Image* game = Image::Find(Tarnix::kGameImageFileName);
        ClassBuilder<Prober>(game, "Game", "Prober")
            .Method("Awake", &Prober::Awake)
            .Method("OnDestroy", &Prober::OnDestroy)
            .Method("Ping", &Prober::Ping)
            .Method("OnPing", &Prober::OnPing)
            .Method("Tick", &Prober::Tick)
            .Method("Walk", &Prober::Walk, MethodAttributes::Private);
        ClassBuilder<Other>(game, "Game", "Other");
        return true;
    }();
    (void)s_Registered;
}

template<class T>
void RunOnce(std::function<void(T&)>& hook, T& argument)
{
    // The hook is moved out and cleared before it runs. A callback that reaches the same method
    // again therefore finds no hook, and one installed from inside the call is kept for the next
    // time.
    std::function<void(T&)> run = std::move(hook);
    hook = nullptr;
    if (run)
        run(argument);
}

std::string OwnerName(TrelmEngine::Object& object)
{
    // A wrapper without a native object has no name to read, so its line ends in "?", as in "Ping
    // ?".
    return object.m_CachedPtr != nullptr ? static_cast<::Object*>(object.m_CachedPtr)->GetName() : "?";
}
} // namespace

Calls& Recorded()
{
    return ExportTest::Countdown::Recorded();
}

Calls Take()
{
    Calls calls = std::move(Recorded());
    // A moved-from vector is valid but its contents are unspecified, so clear makes it empty.
    Recorded().clear();
    return calls;
}

Tarnix::String* Text(const char* utf8)
{
    return utf8 != nullptr ? Tarnix::String::New(utf8) : nullptr;
}

void Prober::Awake()
{
    Recorded().push_back("Awake " + OwnerName(*this));
    RunOnce(s_OnAwake, *this);
}

void Prober::OnDestroy()
{
    Recorded().push_back("OnDestroy " + OwnerName(*this));
    RunOnce(s_OnDestroy, *this);
}

void Prober::Ping()
{
    Recorded().push_back("Ping " + OwnerName(*this));
    RunOnce(s_OnPing, *this);
}

void Prober::OnPing(Tarnix::Object* value)
{
    Recorded().push_back("OnPing " + OwnerName(*this) + (value != nullptr ? " with value" : ""));
    RunOnce(s_OnPing, *this);
}

Tarnix::IEnumerator* Prober::Tick() { return Steps::New("Tick", 3)->AsEnumerator(); }
Tarnix::IEnumerator* Prober::Walk() { return Steps::New("Walk", 3)->AsEnumerator(); }

void Fixture::SetUp()
{
    ExportTest::Fixture::SetUp();
    RegisterOnce();
    Take();
    Steps::s_OnStep = nullptr;
    Prober::s_OnAwake = nullptr;
    Prober::s_OnDestroy = nullptr;
    Prober::s_OnPing = nullptr;
}

void Fixture::TearDown()
{
    // Cleared ahead of the base teardown, so a script destroyed there still records its line but
    // runs no leftover hook. The Take at the end drops such lines.
    Prober::s_OnDestroy = nullptr;
    ExportTest::Fixture::TearDown();
    Steps::s_OnStep = nullptr;
    Prober::s_OnAwake = nullptr;
    Prober::s_OnPing = nullptr;
    Take();
}

TrelmEngine::GameObject* Fixture::NewWrapped(const char* name)
{
    return static_cast<TrelmEngine::GameObject*>(WrapperOf(&NewGameObject(name)));
}

Calls Fixture::Frame()
{
    // Drops earlier lines, so the returned ones belong to this frame alone.
    Take();
    clock.BeginFixedStep(0.02);
    clock.EndFixedStep();
    clock.BeginFrame(0.02);
    delayedCalls->Update(kRunDynamicFrameRate);
    return Take();
}

bool Fixture::IsAlive(int32_t instanceID) const
{
    return ::Object::IDToPointer(instanceID) != nullptr;
}
} // namespace EngineObjectsTest
