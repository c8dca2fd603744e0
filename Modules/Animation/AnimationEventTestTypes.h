#pragma once
// The event-delivery tests' script side: a behaviour whose methods take each kind of argument an
// event can give (and some it cannot), recording every call; the script AnimationEvent class in
// the engine's layout; a counting enumerator and the core module's coroutine step helper.

#include "Modules/Animation/AnimatorStateInfo.h"
#include "TestSupport/Scripting/MonoScriptTestTypes.h"

#include <functional>
#include <string>
#include <vector>

namespace AnimationEventTest
{
enum class Kind : int32_t
{
    Walk,
    Run,
    Jump
};
TARNIX_ENUM(Kind)

struct StateInfoValue
{
    TARNIX_VALUE_TYPE(StateInfoValue)
    int32_t name;
    int32_t path;
    int32_t fullPath;
    float normalizedTime;
    float length;
    float speed;
    float speedMultiplier;
    int32_t tag;
    uint8_t loop;
};
static_assert(sizeof(StateInfoValue) == sizeof(AnimatorStateInfo));

struct ClipInfoValue
{
    TARNIX_VALUE_TYPE(ClipInfoValue)
    int32_t clipInstanceID;
    float weight;
};

class AnimationEventScript : public Tarnix::Object
{
    TARNIX_CLASS(AnimationEventScript, Tarnix::Object)
public:
    float time;
    Tarnix::String* functionName;
    Tarnix::String* stringParameter;
    Tarnix::Object* objectReferenceParameter;
    float floatParameter;
    int32_t intParameter;
    int32_t messageOptions;
    int32_t source;
    Tarnix::Object* stateSender;
    StateInfoValue stateInfo;
    ClipInfoValue clipInfo;
};

// TrelmEngine.GameObject, for a parameter no other engine object fits.
class GameObjectScript : public ScriptingTest::EngineObject
{
    TARNIX_CLASS(GameObjectScript, ScriptingTest::EngineObject)
};

// Each step logs "<name>:<n>" and waits a frame; false after the last.
class Countdown : public Tarnix::Object
{
    TARNIX_CLASS(Countdown, Tarnix::Object)
public:
    bool MoveNext();
    Tarnix::Object* GetCurrent() { return nullptr; }
    void Reset() {}
    int32_t m_Left;
    int32_t m_Step;
};

class SetupCoroutine : public Tarnix::Object
{
    TARNIX_CLASS(SetupCoroutine, Tarnix::Object)
public:
    static void InvokeMoveNext(Tarnix::Object* enumerator, void* returnValueAddress);
};

// Every call logs "<tag> <method>[ <argument>]"; OnEvent logs the event object's fields.
class Receiver : public MonoTest::MonoBehaviourScript
{
    TARNIX_CLASS(Receiver, MonoTest::MonoBehaviourScript)
public:
    void Step();
    void OnFloat(float value);
    void OnInt(int32_t value);
    void OnString(Tarnix::String* value);
    void OnKind(Kind value);
    void OnGameObject(GameObjectScript* value);
    void OnObject(ScriptingTest::EngineObject* value);
    void OnEvent(AnimationEventScript* value);
    void OnTwo(int32_t a, int32_t b);
    void OnDouble(double value);
    void Throw();
    Tarnix::IEnumerator* Ticker();

    int32_t m_Tag;

    static std::vector<std::string> s_Calls;
    // Run inside Step (after its log entry) while set.
    static std::function<void()> s_OnStep;
};

// A second behaviour class: its OnTwo takes no parameter.
class Listener : public MonoTest::MonoBehaviourScript
{
    TARNIX_CLASS(Listener, MonoTest::MonoBehaviourScript)
public:
    void OnTwo();
};

void RegisterAnimationEventTestClasses();
} // namespace AnimationEventTest
