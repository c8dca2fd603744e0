/*
 * Supplies the script classes whose handlers the behaviour player tests call, and registers them
 * with the scripting runtime. Each handler turns its arguments into a line of text and passes it
 * to Log, which adds it to the static Record and then runs the test's hook. Pointers and handles
 * are written as words, compared with the expected values the fixture stores in Record, so these
 * have to be set before a message is sent. RegisterBehaviourPlayerTestClasses must run before a
 * test uses the classes by name or signature.
 */
#include "Modules/Animation/StateMachineBehaviourTestTypes.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"

#include <cstdarg>
#include <cstdio>

namespace BehaviourPlayerTest
{
std::vector<std::string> Record::s_Calls;
// Runs inside a handler, after its line is recorded; tests use it to destroy objects in the middle
// of a delivery.
std::function<void(int32_t)> Record::s_OnCall;
Tarnix::Object* Record::s_Animator = nullptr;
PlayableHandleValue Record::s_Playable{};

namespace
{
// Null is tested first, so a null argument reads "null" even while no expected animator is set.
// Otherwise the wrapper must be the very same object.
const char* AnimatorText(AnimatorScript* animator)
{
    return animator == nullptr ? "null" : animator == Record::s_Animator ? "animator" : "other";
}

// Both node and version have to match: the same node under another version reads "other".
const char* PlayableText(const ControllerPlayableValue& playable)
{
    return playable.handle.node == Record::s_Playable.node && playable.handle.version == Record::s_Playable.version ? "playable" : "other";
}

// Lets the compiler check the arguments against the format: the format is parameter 2 and the
// values start at 3.
void Log(int32_t tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Log(int32_t tag, const char* format, ...)
{
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    // Recorded before the hook runs, so the call is kept whatever the hook destroys. The tag is a
    // copy, and nothing of the script instance is read here.
    Record::s_Calls.push_back(std::to_string(tag) + " " + text);
    if (Record::s_OnCall)
        Record::s_OnCall(tag);
}
} // namespace

// The text "base" stands in no expected list, so a call that reaches these base handlers fails the
// test.
void StateMachineBehaviourScript::OnStateEnter(AnimatorScript*, StateInfo, int32_t) { Log(m_Tag, "base"); }
void StateMachineBehaviourScript::OnStateMachineEnter(AnimatorScript*, int32_t) { Log(m_Tag, "base"); }

void LongHandlers::OnStateEnter(AnimatorScript* animator, StateInfo info, int32_t layer, ControllerPlayableValue playable)
{
    Log(m_Tag, "OnStateEnter %s %d %g layer %d %s", AnimatorText(animator), info.fullPath, info.normalizedTime, layer, PlayableText(playable));
}
void LongHandlers::OnStateMachineEnter(AnimatorScript* animator, int32_t pathHash, ControllerPlayableValue playable)
{
    Log(m_Tag, "OnStateMachineEnter %s %d %s", AnimatorText(animator), pathHash, PlayableText(playable));
}
// Takes no parameters, to cover a handler that is called without arguments.
void LongHandlers::OnStateUpdate() { Log(m_Tag, "OnStateUpdate"); }
void LongHandlers::OnStateIK(AnimatorScript* animator, StateInfo info, int32_t layer)
{
    Log(m_Tag, "OnStateIK %s %d layer %d", AnimatorText(animator), info.fullPath, layer);
}

void ShortHandlers::OnStateEnter(AnimatorScript* animator, StateInfo info, int32_t layer)
{
    Log(m_Tag, "OnStateEnter %s %d layer %d", AnimatorText(animator), info.fullPath, layer);
}
void ShortHandlers::OnStateMachineEnter(AnimatorScript* animator, int32_t pathHash) { Log(m_Tag, "OnStateMachineEnter %s %d", AnimatorText(animator), pathHash); }
void ShortHandlers::OnStateMachineExit(AnimatorScript* animator) { Log(m_Tag, "OnStateMachineExit %s", AnimatorText(animator)); }
void ShortHandlers::OnStateIK(AnimatorScript*, StateInfo, int32_t)
{
    Log(m_Tag, "OnStateIK throws");
    // Raised after the log line, so the record shows that the handler was entered.
    Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "behaviour failed");
}

void AwakeHandlers::Awake() { Log(m_Tag, "Awake"); }

// These three are registered but must be refused for their signatures; "wrong" in the record would
// mean that one was called.
void WrongHandlers::OnStateEnter(int32_t) { Log(m_Tag, "wrong"); }
void WrongHandlers::OnStateExit(AnimatorScript*, StateInfo, int32_t, ControllerPlayableValue, int32_t) { Log(m_Tag, "wrong"); }
void WrongHandlers::OnStateMachineEnter(AnimatorScript*, float) { Log(m_Tag, "wrong"); }

void RegisterBehaviourPlayerTestClasses()
{
    using namespace Tarnix;
    Image* core = Image::Find("TrelmEngine.CoreModule.dll");
    ClassBuilder<PlayableHandleValue>(core, "TrelmEngine.Playables", "PlayableHandle")
        .Field("m_Handle", &PlayableHandleValue::node)
        .Field("m_Version", &PlayableHandleValue::version);
    Image* animation = Image::Find("TrelmEngine.AnimationModule.dll");
    ClassBuilder<AnimatorScript>(animation, "TrelmEngine", "Animator");
    ClassBuilder<ControllerPlayableValue>(animation, "TrelmEngine.Animations", "AnimatorControllerPlayable").Field("m_Handle", &ControllerPlayableValue::handle);
    ClassBuilder<SharedBetweenAnimatorsAttribute>(animation, "TrelmEngine", "SharedBetweenAnimatorsAttribute");
    ClassBuilder<StateMachineBehaviourScript>(animation, "TrelmEngine", "StateMachineBehaviour")
        .Field("m_Tag", &StateMachineBehaviourScript::m_Tag)
        .Method("OnStateEnter", &StateMachineBehaviourScript::OnStateEnter)
        .Method("OnStateMachineEnter", &StateMachineBehaviourScript::OnStateMachineEnter);
    Image* game = Image::Find(Tarnix::kGameImageFileName);
    ClassBuilder<LongHandlers>(game, "Game", "LongHandlers")
        .Method("OnStateEnter", &LongHandlers::OnStateEnter)
        .Method("OnStateMachineEnter", &LongHandlers::OnStateMachineEnter)
        .Method("OnStateUpdate", &LongHandlers::OnStateUpdate)
        .Method("OnStateIK", &LongHandlers::OnStateIK);
    ClassBuilder<ShortHandlers>(game, "Game", "ShortHandlers")
        .Method("OnStateEnter", &ShortHandlers::OnStateEnter)
        .Method("OnStateMachineEnter", &ShortHandlers::OnStateMachineEnter)
        .Method("OnStateMachineExit", &ShortHandlers::OnStateMachineExit)
        .Method("OnStateIK", &ShortHandlers::OnStateIK);
    // The one class here given the attribute, which the test reads back as
    // isSharedBetweenAnimators.
    ClassBuilder<SharedHandlers>(game, "Game", "SharedHandlers").ClassAttribute<SharedBetweenAnimatorsAttribute>();
    ClassBuilder<AwakeHandlers>(game, "Game", "AwakeHandlers").Method("Awake", &AwakeHandlers::Awake);
    ClassBuilder<NoHandlers>(game, "Game", "NoHandlers");
    // Registered without methods, so the handlers it answers with are found through its base
    // class.
    ClassBuilder<DerivedHandlers>(game, "Game", "DerivedHandlers");
    ClassBuilder<WrongHandlers>(game, "Game", "WrongHandlers")
        .Method("OnStateEnter", &WrongHandlers::OnStateEnter)
        .Method("OnStateExit", &WrongHandlers::OnStateExit)
        .Method("OnStateMachineEnter", &WrongHandlers::OnStateMachineEnter);
}
} // namespace BehaviourPlayerTest
