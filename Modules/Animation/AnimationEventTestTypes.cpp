/*
 * Gives the event tests' script classes their bodies and registers them with the script runtime.
 * Receiver's methods pass a line of text to Log, which appends it to the static s_Calls; Listener
 * and Countdown append to the same list, so one sequence shows the order of calls across objects.
 * Tests compare that text, which makes its exact format part of the contract. Registration looks
 * images up by name, so it runs once the runtime has started and before a test makes objects of
 * these classes.
 */
#include "Modules/Animation/AnimationEventTestTypes.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <cstddef>
#include <cstdio>

namespace AnimationEventTest
{
std::vector<std::string> Receiver::s_Calls;
std::function<void()> Receiver::s_OnStep;

namespace
{
std::string Text(Tarnix::String* value)
{
    // The core string is a temporary that lives until the return statement ends, long enough for
    // the result to copy its characters. A null string and one holding the word "null" read the
    // same.
    return value != nullptr ? Scripting::StringToCoreString(value).c_str() : "null";
}

void Log(const Receiver& receiver, const std::string& call)
{
    // The tag tells receivers apart: Step on the one tagged 2 gives "2 Step".
    Receiver::s_Calls.push_back(std::to_string(receiver.m_Tag) + " " + call);
}
} // namespace

void Receiver::Step()
{
    // Logged before the hook runs, so the hook can read the last entry of s_Calls to learn whose
    // Step it is in.
    Log(*this, "Step");
    if (s_OnStep)
        s_OnStep();
}

void Listener::OnTwo() { Receiver::s_Calls.push_back("Listener OnTwo"); }
// std::to_string writes six decimals: 1.5 is logged as "OnFloat 1.500000".
void Receiver::OnFloat(float value) { Log(*this, "OnFloat " + std::to_string(value)); }
void Receiver::OnInt(int32_t value) { Log(*this, "OnInt " + std::to_string(value)); }
void Receiver::OnString(Tarnix::String* value) { Log(*this, "OnString " + Text(value)); }
// Logs the number, not the name: Jump gives "OnKind 2".
void Receiver::OnKind(Kind value) { Log(*this, "OnKind " + std::to_string(int32_t(value))); }
void Receiver::OnGameObject(GameObjectScript* value) { Log(*this, std::string("OnGameObject ") + (value != nullptr ? "object" : "null")); }
void Receiver::OnObject(ScriptingTest::EngineObject* value) { Log(*this, std::string("OnObject ") + (value != nullptr ? "object" : "null")); }
// The sum stands for both arguments: 2 and 3 log "OnTwo 5".
void Receiver::OnTwo(int32_t a, int32_t b) { Log(*this, "OnTwo " + std::to_string(a + b)); }
void Receiver::OnDouble(double value) { Log(*this, "OnDouble " + std::to_string(value)); }

void Receiver::OnEvent(AnimationEventScript* value)
{
    char text[256];
    // The strings Text returns last until snprintf has returned. %g drops trailing zeros, so a
    // time of 0.5 prints as "0.5", unlike the six decimals of OnFloat. The state and clip info are
    // held by value and need no null check.
    std::snprintf(text, sizeof(text), "OnEvent %g %s %s %s %g %d %d source %d sender %s state %d %g clip %d %g", value->time, Text(value->functionName).c_str(),
                  Text(value->stringParameter).c_str(), value->objectReferenceParameter != nullptr ? "object" : "null", value->floatParameter,
                  value->intParameter, value->messageOptions, value->source, value->stateSender != nullptr ? "object" : "null", value->stateInfo.name,
                  value->stateInfo.normalizedTime, value->clipInfo.clipInstanceID, value->clipInfo.weight);
    Log(*this, text);
}

void Receiver::Throw()
{
    // Logged first, so the call is on record before the exception is raised.
    Log(*this, "Throw");
    Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "event failed");
}

Tarnix::IEnumerator* Receiver::Ticker()
{
    Log(*this, "Ticker");
    auto* countdown = static_cast<Countdown*>(Countdown::StaticClass()->NewObject());
    countdown->m_Left = 2;
    // Countdown has no C++ base IEnumerator; the interface is declared only in its registration,
    // so a static_cast would not compile.
    return reinterpret_cast<Tarnix::IEnumerator*>(countdown);
}

bool Countdown::MoveNext()
{
    // Tests the value before the decrement: from 2, two calls tick and return true, the third
    // returns false.
    if (m_Left-- <= 0)
        return false;
    Receiver::s_Calls.push_back("tick " + std::to_string(m_Step++));
    return true;
}

// Writes the bool straight to the caller's address. The cast is unchecked, so the enumerator has
// to be a Countdown, as Ticker makes.
void SetupCoroutine::InvokeMoveNext(Tarnix::Object* enumerator, void* returnValueAddress)
{
    *static_cast<bool*>(returnValueAddress) = static_cast<Countdown*>(enumerator)->MoveNext();
}

void RegisterAnimationEventTestClasses()
{
    using namespace Tarnix;
    Image* core = Image::Find("TrelmEngine.CoreModule.dll");
    ClassBuilder<SetupCoroutine>(core, "TrelmEngine", "SetupCoroutine").Method("InvokeMoveNext", &SetupCoroutine::InvokeMoveNext);
    ClassBuilder<GameObjectScript>(core, "TrelmEngine", "GameObject");
    // This image is created here, while the core and game images are found by name and must exist
    // already.
    Image* animation = Image::Create("TrelmEngine.AnimationModule.dll");
    ClassBuilder<StateInfoValue>(animation, "TrelmEngine", "AnimatorStateInfo")
        .Field("m_Name", &StateInfoValue::name)
        .Field("m_Path", &StateInfoValue::path)
        .Field("m_FullPath", &StateInfoValue::fullPath)
        .Field("m_NormalizedTime", &StateInfoValue::normalizedTime)
        .Field("m_Length", &StateInfoValue::length)
        .Field("m_Speed", &StateInfoValue::speed)
        .Field("m_SpeedMultiplier", &StateInfoValue::speedMultiplier)
        .Field("m_Tag", &StateInfoValue::tag)
        .Field("m_Loop", &StateInfoValue::loop);
    ClassBuilder<ClipInfoValue>(animation, "TrelmEngine", "AnimatorClipInfo")
        .Field("m_ClipInstanceID", &ClipInfoValue::clipInstanceID)
        .Field("m_Weight", &ClipInfoValue::weight);
    // Each script field name is tied to a C++ member. The two value types registered above are
    // embedded in this class.
    ClassBuilder<AnimationEventScript>(animation, "TrelmEngine", "AnimationEvent")
        .Field("m_Time", &AnimationEventScript::time)
        .Field("m_FunctionName", &AnimationEventScript::functionName)
        .Field("m_StringParameter", &AnimationEventScript::stringParameter)
        .Field("m_ObjectReferenceParameter", &AnimationEventScript::objectReferenceParameter)
        .Field("m_FloatParameter", &AnimationEventScript::floatParameter)
        .Field("m_IntParameter", &AnimationEventScript::intParameter)
        .Field("m_MessageOptions", &AnimationEventScript::messageOptions)
        .Field("m_Source", &AnimationEventScript::source)
        .Field("m_StateSender", &AnimationEventScript::stateSender)
        .Field("m_AnimatorStateInfo", &AnimationEventScript::stateInfo)
        .Field("m_AnimatorClipInfo", &AnimationEventScript::clipInfo);
    Image* game = Image::Find(Tarnix::kGameImageFileName);
    ClassBuilder<Kind>(game, "Game", "Kind");
    ClassBuilder<Countdown>(game, "Game", "Countdown")
        .Field("m_Left", &Countdown::m_Left)
        .Field("m_Step", &Countdown::m_Step)
        .Interface<IEnumerator>()
        .Method("MoveNext", &Countdown::MoveNext)
        .Method("get_Current", &Countdown::GetCurrent)
        .Method("Reset", &Countdown::Reset);
    ClassBuilder<Receiver>(game, "Game", "Receiver")
        .Field("m_Tag", &Receiver::m_Tag)
        .Method("Step", &Receiver::Step)
        .Method("OnFloat", &Receiver::OnFloat)
        .Method("OnInt", &Receiver::OnInt)
        .Method("OnString", &Receiver::OnString)
        .Method("OnKind", &Receiver::OnKind)
        .Method("OnGameObject", &Receiver::OnGameObject)
        .Method("OnObject", &Receiver::OnObject)
        .Method("OnEvent", &Receiver::OnEvent)
        .Method("OnTwo", &Receiver::OnTwo)
        .Method("OnDouble", &Receiver::OnDouble)
        .Method("Throw", &Receiver::Throw)
        .Method("Ticker", &Receiver::Ticker);
    // Shares the name OnTwo with Receiver but takes no parameter.
    ClassBuilder<Listener>(game, "Game", "Listener").Method("OnTwo", &Listener::OnTwo);
}
} // namespace AnimationEventTest
