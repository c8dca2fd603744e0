/*
 * Puts the animator script class behind the abstract interface, one forwarding override per
 * operation. Each override passes its animator through one null check before using it, and hands
 * the other arguments and the result over unchanged. The implementing class is private to this
 * file, so other code reaches it through the shared instance that Engine returns.
 */
#include "Scripts/Engine/Networking/Components/AnimatorAccess.h"

#include "Platform/Tarnix/Exception.h"
#include "Scripts/Engine/Core/EngineObjects.h"

namespace TrelmEngine
{
namespace Networking
{
namespace
{
// Calling a member of a null wrapper is no call at all: the missing animator is refused here,
// as the engine refuses a destroyed one.
Animator* Live(Animator* animator)
{
    // Tests the pointer alone, so a wrapper whose engine object is destroyed passes and is left to
    // the call that follows.
    if (animator == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object");
    return animator;
}

// Keeps no fields: the animator arrives with each call, so one instance can serve many components.
class EngineAnimators final : public AnimatorAccess
{
public:
    Tarnix::ArrayOf<AnimatorControllerParameter*>* GetParameters(Animator* animator) override { return Live(animator)->GetParameters(); }
    float GetFloat(Animator* animator, int32_t id) override { return Live(animator)->GetFloatID(id); }
    void SetFloat(Animator* animator, int32_t id, float value) override { Live(animator)->SetFloatID(id, value); }
    int32_t GetInteger(Animator* animator, int32_t id) override { return Live(animator)->GetIntegerID(id); }
    void SetInteger(Animator* animator, int32_t id, int32_t value) override { Live(animator)->SetIntegerID(id, value); }
    bool GetBool(Animator* animator, int32_t id) override { return Live(animator)->GetBoolID(id); }
    void SetBool(Animator* animator, int32_t id, bool value) override { Live(animator)->SetBoolID(id, value); }
    void SetTrigger(Animator* animator, int32_t id) override { Live(animator)->SetTriggerID(id); }
    bool IsInTransition(Animator* animator, int32_t layer) override { return Live(animator)->IsInTransition(layer); }
    AnimatorStateInfo CurrentState(Animator* animator, int32_t layer) override { return Live(animator)->GetAnimatorStateInfo(layer); }
    AnimatorStateInfo NextState(Animator* animator, int32_t layer) override { return Live(animator)->GetNextAnimatorStateInfo(layer); }
    AnimatorTransitionInfo Transition(Animator* animator, int32_t layer) override { return Live(animator)->GetAnimatorTransitionInfo(layer); }
    void Play(Animator* animator, int32_t stateHash, int32_t layer, float normalizedTime) override { Live(animator)->Play(stateHash, layer, normalizedTime); }
};
} // namespace

AnimatorAccess* AnimatorAccess::Engine()
{
    // Built on the first call and shared by later ones; callers borrow the pointer and must not
    // delete it.
    static EngineAnimators s_Engine;
    return &s_Engine;
}
} // namespace Networking
} // namespace TrelmEngine
