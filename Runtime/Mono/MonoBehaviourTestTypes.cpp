/*
 * Implements the script classes whose calls the behaviour tests observe. The methods of LifeCycle
 * append a line to the static s_Calls, so the order of lines is the order of the calls across all
 * instances. Awake and OnDestroy also run a one-shot hook, through which a test can act from
 * inside the call. The registration function makes the classes known by name to two script images.
 */
#include "Runtime/Mono/MonoBehaviourTestTypes.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Image.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <utility>

namespace BehaviourScriptTest
{
std::vector<std::string> LifeCycle::s_Calls;
std::function<void(LifeCycle&)> LifeCycle::s_OnAwake;
std::function<void(LifeCycle&)> LifeCycle::s_OnDestroy;
bool LifeCycle::s_ThrowInAwake = false;

namespace
{
// The hook is emptied before it runs, so a hook that causes the same call again, say by creating
// another LifeCycle, is not entered twice, and it may install a new one. The explicit null is
// needed because a moved-from std::function has an unspecified value.
void RunOnce(std::function<void(LifeCycle&)>& hook, LifeCycle& self)
{
    std::function<void(LifeCycle&)> run = std::move(hook);
    hook = nullptr;
    if (run)
        run(self);
}
} // namespace

void LifeCycle::Awake()
{
    s_Calls.push_back("Awake");
    RunOnce(s_OnAwake, *this);
    // Last, so the log entry and the hook happen even when Awake throws. The flag is not reset
    // here.
    if (s_ThrowInAwake)
        Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "awake fails");
}

void LifeCycle::OnEnable() { s_Calls.push_back("OnEnable"); }
void LifeCycle::Start() { s_Calls.push_back("Start"); }
void LifeCycle::Update() { s_Calls.push_back("Update"); }
void LifeCycle::LateUpdate() { s_Calls.push_back("LateUpdate"); }
void LifeCycle::FixedUpdate() { s_Calls.push_back("FixedUpdate"); }
void LifeCycle::OnDisable() { s_Calls.push_back("OnDisable"); }

void LifeCycle::OnDestroy()
{
    s_Calls.push_back("OnDestroy");
    RunOnce(s_OnDestroy, *this);
}

void LifeCycle::TakeInt(int32_t value) { s_Calls.push_back("TakeInt " + std::to_string(value)); }
// Logs the sum: 2 and 3 give "TakeTwo 5".
void LifeCycle::TakeTwo(int32_t a, int32_t b) { s_Calls.push_back("TakeTwo " + std::to_string(a + b)); }
void LifeCycle::OnTestInt(int32_t value) { s_Calls.push_back("OnTestInt " + std::to_string(value)); }
void LifeCycle::OnTestSkip() { s_Calls.push_back("OnTestSkip"); }

void SetupCoroutine::InvokeMember(Tarnix::Object* instance, Tarnix::String* name, Tarnix::Object* argument)
{
    (void)instance;
    // The argument is recorded by its class name only, or as "null".
    LifeCycle::s_Calls.push_back("InvokeMember " + std::string(Scripting::StringToCoreString(name).c_str()) + " " +
                                 (argument != nullptr ? Scripting::GetClassName(Scripting::GetObjectClass(argument)) : "null"));
}

void RegisterBehaviourScriptTestClasses()
{
    using namespace Tarnix;
    // Both images are looked up by file name, so they have to be present by now.
    Image* core = Image::Find("TrelmEngine.CoreModule.dll");
    ClassBuilder<SetupCoroutine>(core, "TrelmEngine", "SetupCoroutine").Method("InvokeMember", &SetupCoroutine::InvokeMember);
    Image* game = Image::Find("Assembly-CSharp.dll");
    ClassBuilder<LifeCycle>(game, "Game", "LifeCycle")
        .Field("m_Count", &LifeCycle::m_Count)
        .Method("Awake", &LifeCycle::Awake)
        .Method("OnEnable", &LifeCycle::OnEnable)
        .Method("Start", &LifeCycle::Start)
        .Method("Update", &LifeCycle::Update)
        .Method("LateUpdate", &LifeCycle::LateUpdate)
        .Method("FixedUpdate", &LifeCycle::FixedUpdate)
        .Method("OnDisable", &LifeCycle::OnDisable)
        .Method("OnDestroy", &LifeCycle::OnDestroy)
        .Method("TakeInt", &LifeCycle::TakeInt)
        .Method("TakeTwo", &LifeCycle::TakeTwo)
        .Method("OnTestInt", &LifeCycle::OnTestInt)
        .Method("OnTestSkip", &LifeCycle::OnTestSkip);
}
} // namespace BehaviourScriptTest
