#pragma once
// The behaviour-script tests' script side: a script class that logs every call it gets (with
// switches for what a call does), a serialized int, and the core module's SetupCoroutine
// helper recording what reaches it.

#include "Runtime/GameCode/ManualClock.h"
#include "TestSupport/Scripting/MonoScriptTestTypes.h"

#include <functional>
#include <string>
#include <vector>

class DelayedCallManager;
class MonoBehaviour;

namespace BehaviourScriptTest
{
class SetupCoroutine : public Tarnix::Object
{
    TARNIX_CLASS(SetupCoroutine, Tarnix::Object)
public:
    static void InvokeMember(Tarnix::Object* instance, Tarnix::String* name, Tarnix::Object* argument);
    static void InvokeMoveNext(Tarnix::Object* enumerator, void* returnValueAddress);
};

// A scripted enumerator: step n logs "<name>:<n>" and yields what the script's step n makes;
// past the last step it ends.
class Steps : public Tarnix::Object
{
    TARNIX_CLASS(Steps, Tarnix::Object)
public:
    typedef std::function<Tarnix::Object*()> Step;
    static Steps* New(const char* name, std::vector<Step> steps);
    bool MoveNext();
    Tarnix::Object* GetCurrent();
    void Reset() {}

    int32_t m_Script;
    int32_t m_Step;
    Tarnix::Object* m_Current;

    // Run inside the next get_Current, then cleared.
    static std::function<void()> s_OnCurrent;
};

class WaitForSeconds : public Tarnix::Object
{
    TARNIX_CLASS(WaitForSeconds, Tarnix::Object)
public:
    static WaitForSeconds* New(float seconds);
    float m_Seconds;
};

class WaitForFixedUpdate : public Tarnix::Object
{
    TARNIX_CLASS(WaitForFixedUpdate, Tarnix::Object)
};

class WaitForEndOfFrame : public Tarnix::Object
{
    TARNIX_CLASS(WaitForEndOfFrame, Tarnix::Object)
};

// The script twin of an asynchronous operation: its first field is the native operation.
class OperationHandle : public Tarnix::Object
{
    TARNIX_CLASS(OperationHandle, Tarnix::Object)
public:
    void* m_Ptr;
};

// The script handle: its first field is the record; its finaliser releases the record.
class CoroutineHandle : public Tarnix::Object
{
    TARNIX_CLASS(CoroutineHandle, Tarnix::Object)
public:
    void Finalize();
    void* m_Ptr;
    static int s_Finalized;
};

class LifeCycle : public MonoTest::MonoBehaviourScript
{
    TARNIX_CLASS(LifeCycle, MonoTest::MonoBehaviourScript)
public:
    void Awake();
    void OnEnable();
    void Start();
    void Update();
    void LateUpdate();
    void FixedUpdate();
    void OnDisable();
    void OnDestroy();
    void TakeInt(int32_t value);
    void TakeTwo(int32_t a, int32_t b);
    void OnTestInt(int32_t value);
    void OnTestSkip();
    void OnRenderObject();
    // A coroutine of s_TickerSteps.
    Tarnix::IEnumerator* Ticker();
    static std::vector<Steps::Step> s_TickerSteps;

    int32_t m_Count;

    static std::vector<std::string> s_Calls;
    // Run inside the named call (after its log entry), then cleared.
    static std::function<void(LifeCycle&)> s_OnAwake;
    static std::function<void(LifeCycle&)> s_OnDestroy;
    static std::function<void(LifeCycle&)> s_OnTestSkip;
    static std::function<void(LifeCycle&)> s_OnRenderObject;
    static bool s_ThrowInAwake;
};

// One script class in two versions, for data stored with the older one: the newer drops
// m_Retired, keeps m_Count, stores m_Level as a float and adds m_Added (0.5 from its constructor).
class OlderLayout : public MonoTest::MonoBehaviourScript
{
    TARNIX_CLASS(OlderLayout, MonoTest::MonoBehaviourScript)
public:
    int32_t m_Retired;
    int32_t m_Count;
    int32_t m_Level;
};

class NewerLayout : public MonoTest::MonoBehaviourScript
{
    TARNIX_CLASS(NewerLayout, MonoTest::MonoBehaviourScript)
public:
    void Ctor() { m_Added = 0.5f; }
    int32_t m_Count;
    float m_Level;
    float m_Added;
};

// Before the metadata check.
void RegisterBehaviourScriptTestClasses();

// A started script manager, a manual clock and a delayed-call manager; behaviours made by Make
// are destroyed with their game objects at the end.
struct Fixture : MonoTest::Fixture
{
    void SetUp() override;
    void TearDown() override;
    // A LifeCycle behaviour on its own game object; the object is activated unless asked not.
    MonoBehaviour& Make(bool enabled = true, bool activate = true);
    // One frame: the delayed calls of the frame, then the update and late-update runs.
    std::vector<std::string> Frame();
    // The calls logged since the last take.
    static std::vector<std::string> Take();

    ManualClock clock;
    DelayedCallManager* delayedCalls = nullptr;
    std::vector<int32_t> gameObjects;
};
} // namespace BehaviourScriptTest
