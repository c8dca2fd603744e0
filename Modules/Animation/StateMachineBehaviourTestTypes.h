#pragma once
// The behaviour player tests' script side: the animation image's Animator,
// AnimatorControllerPlayable (over a core PlayableHandle value) and StateMachineBehaviour in the
// engine's layout, and game behaviours whose handlers take each accepted signature (and some
// refused ones), recording every call. The AnimatorStateInfo value is the event tests'.

#include "Modules/Animation/AnimationEventTestTypes.h"

#include <functional>
#include <string>
#include <vector>

namespace BehaviourPlayerTest
{
using StateInfo = AnimationEventTest::StateInfoValue;

class AnimatorScript : public ScriptingTest::EngineObject
{
    TARNIX_CLASS(AnimatorScript, ScriptingTest::EngineObject)
};

struct PlayableHandleValue
{
    TARNIX_VALUE_TYPE(PlayableHandleValue)
    void* node;
    uint32_t version;
};

struct ControllerPlayableValue
{
    TARNIX_VALUE_TYPE(ControllerPlayableValue)
    PlayableHandleValue handle;
};

// The base handlers record "base": a behaviour class that does not declare a handler must not
// reach them.
class StateMachineBehaviourScript : public MonoTest::ScriptableObjectScript
{
    TARNIX_CLASS(StateMachineBehaviourScript, MonoTest::ScriptableObjectScript)
public:
    void OnStateEnter(AnimatorScript* animator, StateInfo info, int32_t layer);
    void OnStateMachineEnter(AnimatorScript* animator, int32_t pathHash);
    int32_t m_Tag;
};

// Every handler logs "<tag> <handler> <arguments>" (the animator and playable as "animator" or
// "other", "playable" or "other"), then runs s_OnCall with the tag when set.
class LongHandlers : public StateMachineBehaviourScript
{
    TARNIX_CLASS(LongHandlers, StateMachineBehaviourScript)
public:
    void OnStateEnter(AnimatorScript* animator, StateInfo info, int32_t layer, ControllerPlayableValue playable);
    void OnStateMachineEnter(AnimatorScript* animator, int32_t pathHash, ControllerPlayableValue playable);
    void OnStateUpdate();
    void OnStateIK(AnimatorScript* animator, StateInfo info, int32_t layer);
};

class ShortHandlers : public StateMachineBehaviourScript
{
    TARNIX_CLASS(ShortHandlers, StateMachineBehaviourScript)
public:
    void OnStateEnter(AnimatorScript* animator, StateInfo info, int32_t layer);
    void OnStateMachineEnter(AnimatorScript* animator, int32_t pathHash);
    void OnStateMachineExit(AnimatorScript* animator);
    // Logs, then raises InvalidOperationException.
    void OnStateIK(AnimatorScript* animator, StateInfo info, int32_t layer);
};

// Declares no handler: the base's are not its own.
class NoHandlers : public StateMachineBehaviourScript
{
    TARNIX_CLASS(NoHandlers, StateMachineBehaviourScript)
};

// Inherits LongHandlers' handlers.
class DerivedHandlers : public LongHandlers
{
    TARNIX_CLASS(DerivedHandlers, LongHandlers)
};

class SharedBetweenAnimatorsAttribute : public Tarnix::Attribute
{
    TARNIX_CLASS(SharedBetweenAnimatorsAttribute, Tarnix::Attribute)
};

// One instance for every animator.
class SharedHandlers : public ShortHandlers
{
    TARNIX_CLASS(SharedHandlers, ShortHandlers)
};

// Logs "<tag> Awake" when made (a copy included), then runs s_OnCall with the tag.
class AwakeHandlers : public ShortHandlers
{
    TARNIX_CLASS(AwakeHandlers, ShortHandlers)
public:
    void Awake();
};

// Handlers the cache refuses: a wrong first parameter, one parameter too many, a wrong int.
class WrongHandlers : public StateMachineBehaviourScript
{
    TARNIX_CLASS(WrongHandlers, StateMachineBehaviourScript)
public:
    void OnStateEnter(int32_t layer);
    void OnStateExit(AnimatorScript* animator, StateInfo info, int32_t layer, ControllerPlayableValue playable, int32_t extra);
    void OnStateMachineEnter(AnimatorScript* animator, float pathHash);
};

struct Record
{
    static std::vector<std::string> s_Calls;
    static std::function<void(int32_t tag)> s_OnCall;
    // What the handlers compare their animator and playable arguments with.
    static Tarnix::Object* s_Animator;
    static PlayableHandleValue s_Playable;
};

// After the event tests' classes (their animation image and state info value).
void RegisterBehaviourPlayerTestClasses();
} // namespace BehaviourPlayerTest
