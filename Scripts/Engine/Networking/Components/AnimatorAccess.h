#pragma once
// What NetworkAnimator asks of its animator: the parameters by id, layer 0's states and
// transitions, playing a state and setting a trigger. The engine's form forwards to the Animator
// script class and raises NullReferenceException for a missing or destroyed animator; tests put
// a stand-in of theirs in a component's place. Main thread.
#include "Platform/Tarnix/Array.h"
#include "Scripts/Engine/Animation/Animator.h"

#include <cstdint>

namespace TrelmEngine
{
namespace Networking
{
class AnimatorAccess
{
public:
    virtual ~AnimatorAccess() = default;
    virtual Tarnix::ArrayOf<AnimatorControllerParameter*>* GetParameters(Animator* animator) = 0;
    virtual float GetFloat(Animator* animator, int32_t id) = 0;
    virtual void SetFloat(Animator* animator, int32_t id, float value) = 0;
    virtual int32_t GetInteger(Animator* animator, int32_t id) = 0;
    virtual void SetInteger(Animator* animator, int32_t id, int32_t value) = 0;
    virtual bool GetBool(Animator* animator, int32_t id) = 0;
    virtual void SetBool(Animator* animator, int32_t id, bool value) = 0;
    virtual void SetTrigger(Animator* animator, int32_t id) = 0;
    virtual bool IsInTransition(Animator* animator, int32_t layer) = 0;
    virtual AnimatorStateInfo CurrentState(Animator* animator, int32_t layer) = 0;
    virtual AnimatorStateInfo NextState(Animator* animator, int32_t layer) = 0;
    virtual AnimatorTransitionInfo Transition(Animator* animator, int32_t layer) = 0;
    virtual void Play(Animator* animator, int32_t stateHash, int32_t layer, float normalizedTime) = 0;

    // The engine's animators; lives for the process.
    static AnimatorAccess* Engine();
};
} // namespace Networking
} // namespace TrelmEngine
