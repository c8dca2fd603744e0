#pragma once
// TrelmEngine.AnimationEvent and TrelmEngine.StateMachineBehaviour, in
// "TrelmEngine.AnimationModule.dll". The engine fills an event's fields before it hands the event
// to a script method (in this layout: its records follow the state sender) and calls a
// behaviour's state handlers by name on the script's own class, the long forms with the
// controller playable last; the base handlers do nothing. Main thread.
#include "Scripts/Engine/Animation/AnimationPlayables.h"
#include "Scripts/Engine/Animation/Animator.h"

namespace Tarnix
{
class Image;
class String;
}

namespace TrelmEngine
{
class AnimationState;

class AnimationEvent : public Tarnix::Object
{
    TARNIX_CLASS(AnimationEvent, Tarnix::Object)
public:
    static AnimationEvent* New();
    // Time 0, the default text as function name and string parameter, the rest cleared.
    void Ctor();

    float m_Time;
    Tarnix::String* m_FunctionName;
    Tarnix::String* m_StringParameter;
    Object* m_ObjectReferenceParameter;
    float m_FloatParameter;
    int32_t m_IntParameter;
    int32_t m_MessageOptions;
    // 0 none, 1 a legacy state, 2 an animator.
    int32_t m_Source;
    AnimationState* m_StateSender;
    AnimatorStateInfo m_AnimatorStateInfo;
    AnimatorClipInfo m_AnimatorClipInfo;
};

class StateMachineBehaviour : public ScriptableObject
{
    TARNIX_CLASS(StateMachineBehaviour, ScriptableObject)
public:
    using ControllerPlayable = Animations::AnimatorControllerPlayable;
    void OnStateEnter(Animator*, AnimatorStateInfo, int32_t) {}
    void OnStateEnter(Animator*, AnimatorStateInfo, int32_t, ControllerPlayable) {}
    void OnStateExit(Animator*, AnimatorStateInfo, int32_t) {}
    void OnStateExit(Animator*, AnimatorStateInfo, int32_t, ControllerPlayable) {}
    void OnStateUpdate(Animator*, AnimatorStateInfo, int32_t) {}
    void OnStateUpdate(Animator*, AnimatorStateInfo, int32_t, ControllerPlayable) {}
    void OnStateMove(Animator*, AnimatorStateInfo, int32_t) {}
    void OnStateMove(Animator*, AnimatorStateInfo, int32_t, ControllerPlayable) {}
    void OnStateIK(Animator*, AnimatorStateInfo, int32_t) {}
    void OnStateIK(Animator*, AnimatorStateInfo, int32_t, ControllerPlayable) {}
    void OnStateMachineEnter(Animator*, int32_t) {}
    void OnStateMachineEnter(Animator*, int32_t, ControllerPlayable) {}
    void OnStateMachineExit(Animator*, int32_t) {}
    void OnStateMachineExit(Animator*, int32_t, ControllerPlayable) {}
};

void RegisterAnimationEvent(Tarnix::Image* module);
void RegisterStateMachineBehaviour(Tarnix::Image* module);
} // namespace TrelmEngine
