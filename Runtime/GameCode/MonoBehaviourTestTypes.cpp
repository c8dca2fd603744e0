/*
 * Implements the script classes that the behaviour tests drive and the fixture that owns the
 * objects they run on. LifeCycle's callbacks append to one shared log, s_Calls, which Frame and
 * Take hand to the test and empty. Coroutines are played from a static table of scripts that Steps
 * objects refer to by index. The classes have to be registered before one is instantiated, and
 * SetUp clears the log and LifeCycle's hooks so that one test's leftovers don't reach the next.
 */
#include "Runtime/GameCode/MonoBehaviourTestTypes.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/GameCode/Coroutine.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <utility>

namespace BehaviourScriptTest
{
std::vector<std::string> LifeCycle::s_Calls;
std::function<void(LifeCycle&)> LifeCycle::s_OnAwake;
std::function<void(LifeCycle&)> LifeCycle::s_OnDestroy;
std::function<void(LifeCycle&)> LifeCycle::s_OnTestSkip;
std::function<void(LifeCycle&)> LifeCycle::s_OnRenderObject;
bool LifeCycle::s_ThrowInAwake = false;

namespace
{
// The hook is moved out and cleared before it runs, so a hook that leads back into the same call
// finds none instead of recursing, and it may install a new one for the next call. The local also
// keeps the closure alive while it runs.
void RunOnce(std::function<void(LifeCycle&)>& hook, LifeCycle& self)
{
    std::function<void(LifeCycle&)> run = std::move(hook);
    // A moved-from std::function is left in an unspecified state, so it has to be emptied
    // explicitly.
    hook = nullptr;
    if (run)
        run(self);
}
} // namespace

// The log entry and the hook come before the throw, so a failing Awake is still recorded. Unlike
// the hooks, s_ThrowInAwake stays set until a test or SetUp resets it.
void LifeCycle::Awake()
{
    s_Calls.push_back("Awake");
    RunOnce(s_OnAwake, *this);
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
// Logs the sum, so 1 and 2 give "TakeTwo 3".
void LifeCycle::TakeTwo(int32_t a, int32_t b) { s_Calls.push_back("TakeTwo " + std::to_string(a + b)); }
void LifeCycle::OnTestInt(int32_t value) { s_Calls.push_back("OnTestInt " + std::to_string(value)); }
void LifeCycle::OnTestSkip()
{
    s_Calls.push_back("OnTestSkip");
    RunOnce(s_OnTestSkip, *this);
}

// m_Count tells several behaviours apart in the shared log: a count of 3 gives "OnRenderObject 3".
// The entry is made before the hook, which may destroy behaviours.
void LifeCycle::OnRenderObject()
{
    s_Calls.push_back("OnRenderObject " + std::to_string(m_Count));
    RunOnce(s_OnRenderObject, *this);
}

std::vector<Steps::Step> LifeCycle::s_TickerSteps;
std::function<void()> Steps::s_OnCurrent;
int CoroutineHandle::s_Finalized = 0;

namespace
{
struct StepScript
{
    std::string name;
    std::vector<Steps::Step> steps;
};

// Scripts are kept in native memory and found by index, so a Steps object needs just an int for
// its script. Entries are added and not removed, because removing one would shift the indexes that
// live enumerators hold.
std::vector<StepScript>& StepScripts()
{
    static std::vector<StepScript> scripts;
    return scripts;
}
} // namespace

// The index is the table's size before the push, so the first script gets 0 and the next 1. m_Step
// is not set here: MoveNext relies on a new object's fields starting at zero.
Steps* Steps::New(const char* name, std::vector<Step> steps)
{
    auto* enumerator = static_cast<Steps*>(StaticClass()->NewObject());
    enumerator->m_Script = static_cast<int32_t>(StepScripts().size());
    StepScripts().push_back({ name, std::move(steps) });
    return enumerator;
}

// With two steps in a script named "A", the calls log "A:0" and "A:1" and return true; the third
// returns false, logs nothing and leaves m_Current as it was.
bool Steps::MoveNext()
{
    const StepScript& script = StepScripts()[m_Script];
    if (m_Step >= static_cast<int32_t>(script.steps.size()))
        return false;
    const int32_t step = m_Step++;
    LifeCycle::s_Calls.push_back(script.name + ":" + std::to_string(step));
    // The step is copied out of the table because running it may call Steps::New, which can grow
    // the vector and move its entries. The script reference is not used after this.
    Step make = script.steps[step];
    // An empty step yields null. The store goes through the collector instead of a plain
    // assignment because m_Current is a reference held in a managed object.
    Tarnix::Collector::StoreReference(&m_Current, make ? make() : nullptr);
    return true;
}

WaitForSeconds* WaitForSeconds::New(float seconds)
{
    auto* wait = static_cast<WaitForSeconds*>(StaticClass()->NewObject());
    wait->m_Seconds = seconds;
    return wait;
}

// SetUp does not reset s_Finalized, so a test should compare it with a value taken earlier.
void CoroutineHandle::Finalize()
{
    ++s_Finalized;
    Coroutine::ReleaseFromScript(static_cast<Coroutine*>(m_Ptr));
}

// New takes the steps by value, so changing s_TickerSteps later does not affect an enumerator
// already made.
Tarnix::IEnumerator* LifeCycle::Ticker()
{
    return reinterpret_cast<Tarnix::IEnumerator*>(Steps::New("Ticker", s_TickerSteps));
}

// The hook runs before m_Current is read, which lets a test act between a step and the use of its
// value. It is cleared first, so a nested read does not run it again.
Tarnix::Object* Steps::GetCurrent()
{
    if (s_OnCurrent)
    {
        std::function<void()> hook = std::move(s_OnCurrent);
        s_OnCurrent = nullptr;
        hook();
    }
    return m_Current;
}

// The cast is unchecked: the enumerator must be a Steps and the address must point to a bool.
void SetupCoroutine::InvokeMoveNext(Tarnix::Object* enumerator, void* returnValueAddress)
{
    *static_cast<bool*>(returnValueAddress) = static_cast<Steps*>(enumerator)->MoveNext();
}

// Records the request without invoking anything: a string sent to TakeInt gives "InvokeMember
// TakeInt String", and a null argument ends the entry with "null".
void SetupCoroutine::InvokeMember(Tarnix::Object* instance, Tarnix::String* name, Tarnix::Object* argument)
{
    (void)instance;
    LifeCycle::s_Calls.push_back("InvokeMember " + std::string(Scripting::StringToCoreString(name).c_str()) + " " +
                                 (argument != nullptr ? Scripting::GetClassName(Scripting::GetObjectClass(argument)) : "null"));
}

// The registered name can differ from the C++ one: OperationHandle becomes AsyncOperation and
// CoroutineHandle becomes Coroutine. The engine-side classes go into the core module image, the
// test scripts into the game image.
void RegisterBehaviourScriptTestClasses()
{
    using namespace Tarnix;
    Image* core = Image::Find("TrelmEngine.CoreModule.dll");
    ClassBuilder<SetupCoroutine>(core, "TrelmEngine", "SetupCoroutine")
        .Method("InvokeMember", &SetupCoroutine::InvokeMember)
        .Method("InvokeMoveNext", &SetupCoroutine::InvokeMoveNext);
    ClassBuilder<WaitForSeconds>(core, "TrelmEngine", "WaitForSeconds").Field("m_Seconds", &WaitForSeconds::m_Seconds);
    ClassBuilder<WaitForFixedUpdate>(core, "TrelmEngine", "WaitForFixedUpdate");
    ClassBuilder<WaitForEndOfFrame>(core, "TrelmEngine", "WaitForEndOfFrame");
    ClassBuilder<OperationHandle>(core, "TrelmEngine", "AsyncOperation").Field("m_Ptr", &OperationHandle::m_Ptr);
    ClassBuilder<CoroutineHandle>(core, "TrelmEngine", "Coroutine").Field("m_Ptr", &CoroutineHandle::m_Ptr).Finalizer<&CoroutineHandle::Finalize>();
    Image* game = Image::Find(Tarnix::kGameImageFileName);
    ClassBuilder<Steps>(game, "Game", "Steps")
        .Field("m_Script", &Steps::m_Script)
        .Field("m_Step", &Steps::m_Step)
        .Field("m_Current", &Steps::m_Current)
        .Interface<IEnumerator>()
        .Method("MoveNext", &Steps::MoveNext)
        .Method("get_Current", &Steps::GetCurrent)
        .Method("Reset", &Steps::Reset);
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
        .Method("OnTestSkip", &LifeCycle::OnTestSkip)
        .Method("OnRenderObject", &LifeCycle::OnRenderObject)
        .Method("Ticker", &LifeCycle::Ticker);
    ClassBuilder<OlderLayout>(game, "Game", "OlderLayout")
        .Field("m_Retired", &OlderLayout::m_Retired)
        .Field("m_Count", &OlderLayout::m_Count)
        .Field("m_Level", &OlderLayout::m_Level);
    ClassBuilder<NewerLayout>(game, "Game", "NewerLayout")
        .Constructor<&NewerLayout::Ctor>()
        .Field("m_Count", &NewerLayout::m_Count)
        .Field("m_Level", &NewerLayout::m_Level)
        .Field("m_Added", &NewerLayout::m_Added);
}

void Fixture::SetUp()
{
    MonoTest::Fixture::SetUp();
    LifeCycle::s_Calls.clear();
    LifeCycle::s_OnAwake = nullptr;
    LifeCycle::s_OnDestroy = nullptr;
    LifeCycle::s_OnTestSkip = nullptr;
    LifeCycle::s_OnRenderObject = nullptr;
    LifeCycle::s_ThrowInAwake = false;
    // The clock is a member of this fixture, so TearDown must unset the pointer before the fixture
    // goes away.
    SetTimeSource(&clock);
    delayedCalls = CreateObjectFromCode<DelayedCallManager>();
    SetManagerBySlot(ManagerContext::kDelayedCallManager, delayedCalls);
}

// Game objects go first, while the clock and the delayed-call manager still exist for whatever
// their destruction sets off. The manager is then emptied and destroyed, and its slot cleared so
// that it does not keep a dangling pointer.
void Fixture::TearDown()
{
    // IDs are kept instead of pointers, since a stored pointer would dangle if a test had already
    // destroyed the object.
    for (int32_t id : gameObjects)
        GameObjectUtility::DestroyObjectFully(Object::IDToPointer(id));
    delayedCalls->ClearAll();
    Object::DestroyObject(delayedCalls);
    SetManagerBySlot(ManagerContext::kDelayedCallManager, nullptr);
    SetTimeSource(nullptr);
    MonoTest::Fixture::TearDown();
}

// The enabled flag and the script class are set before activation, so Awake already sees the final
// state. Make(false) therefore logs Awake alone, and Make(true, false) logs nothing.
MonoBehaviour& Fixture::Make(bool enabled, bool activate)
{
    GameObject* gameObject = CreateObjectFromCode<GameObject>();
    gameObjects.push_back(gameObject->GetInstanceID());
    GameObjectUtility::AddComponent(*gameObject, Transform::GetTypeStatic());
    MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(GameObjectUtility::AddComponent(*gameObject, MonoBehaviour::GetTypeStatic()));
    behaviour.SetEnabled(enabled);
    {
        // This capture ends before Activate, so messages from Awake, such as "awake fails", reach
        // a capture held by the test.
        TestLogCapture log;
        behaviour.m_Ref.SetScriptClass(behaviour, LifeCycle::StaticClass(), nullptr);
    }
    if (activate)
        gameObject->Activate();
    return behaviour;
}

// Entries from before the frame are dropped, so a test that wants them must call Take first. The
// clock moves on by 0.02 and no fixed update is run.
std::vector<std::string> Fixture::Frame()
{
    LifeCycle::s_Calls.clear();
    clock.BeginFrame(0.02);
    GetDelayedCallManager().Update(kRunDynamicFrameRate);
    GetBehaviourManager().Update();
    GetLateBehaviourManager().Update();
    return Take();
}

std::vector<std::string> Fixture::Take()
{
    std::vector<std::string> calls = LifeCycle::s_Calls;
    LifeCycle::s_Calls.clear();
    return calls;
}
} // namespace BehaviourScriptTest
