// The controller playable's state machine behaviours: its own copies of the controller's
// behaviours (the classes shared between animators serve as they are) and their release.

#include "Modules/Animation/Director/AnimatorControllerPlayable.h"

#include "Modules/Animation/AnimatorStateInfo.h"
#include "Modules/Animation/RuntimeAnimatorController.h"
#include "Modules/Animation/orvane/ControllerConstant.h"
#include "Modules/Animation/orvane/ControllerMemory.h"
#include "Modules/Animation/orvane/StateMachineRecords.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/ManagedReference/SerializableManagedRef.h"

#define TRELM_LOG_SOURCE "Modules/Animation/Director/AnimatorControllerPlayable"

namespace
{
// What the animation module gives the copies it makes for itself.
constexpr uint32_t kModuleObjectHideFlags = 61;

// A behaviour with a script instance whose class wants one instance per animator.
bool IsCopiedPerAnimator(MonoBehaviour* behaviour)
{
    if (behaviour == nullptr)
        return false;
    SerializableManagedRef& reference = behaviour->GetManagedReference();
    if (reference.GetInstance(*behaviour) == nullptr)
        return false;
    const MonoScriptCache* cache = reference.GetScriptCache();
    return cache == nullptr || !cache->isSharedBetweenAnimators;
}
} // namespace

bool AnimatorControllerPlayable::InstantiateBehaviours()
{
    RuntimeAnimatorController* controller = GetAnimatorController();
    if (!IsValid() || !m_Behaviours.empty())
        return true;
    m_Behaviours.reserve(controller->GetBehaviours().size());
    m_BehaviourPlayer.controllerPlayable = this;
    const PlayableHandle self = GetHandle();
    const int32_t controllerID = controller->GetInstanceID();
    core::string lastClass(kMemString);
    // A copy's Awake may reset the animator, or destroy this playable or the controller: the
    // list is read again for every element.
    for (size_t i = 0;; ++i)
    {
        controller = PPtr<RuntimeAnimatorController>(controllerID).Get();
        if (self.Resolve() != this || controller == nullptr || i >= controller->GetBehaviours().size())
            break;
        const PPtr<MonoBehaviour> listed = controller->GetBehaviours()[i];
        MonoBehaviour* behaviour = listed.Get();
        if (!IsCopiedPerAnimator(behaviour))
        {
            m_Behaviours.push_back(listed);
            continue;
        }
        lastClass = behaviour->GetManagedReference().GetClassName();
        Object* copy = CloneObject(*behaviour);
        if (self.Resolve() != this)
        {
            // Nothing would release the copy of a playable that is gone.
            if (copy != nullptr)
                GameObjectUtility::DestroyObjectFully(copy);
            return false;
        }
        if (copy != nullptr)
        {
            copy->SetHideFlags(kModuleObjectHideFlags);
            m_Behaviours.push_back(PPtr<MonoBehaviour>(copy->GetInstanceID()));
        }
    }
    if (self.Resolve() != this)
        return false;
    controller = PPtr<RuntimeAnimatorController>(controllerID).Get();
    if ((controller == nullptr || controller->GetBehaviours().empty()) && !m_Behaviours.empty())
    {
        // The copies made so far go too: nothing else would destroy them.
        ReleaseBehaviours();
        ReleaseMemory();
        TRELM_ERROR_OBJECT(controllerID, "An animator Reset was caused during %s::Awake. This will lead to undefined behaviour", lastClass.c_str());
    }
    return !m_Behaviours.empty();
}

void AnimatorControllerPlayable::ReleaseBehaviours()
{
    // Destroying a copy runs its script's clean-up, which may reach this list again.
    const dynamic_array<PPtr<MonoBehaviour>> behaviours = m_Behaviours;
    m_Behaviours.clear();
    for (const PPtr<MonoBehaviour>& reference : behaviours)
        if (MonoBehaviour* behaviour = reference.Get(); IsCopiedPerAnimator(behaviour))
            GameObjectUtility::DestroyObjectFully(behaviour);
}

bool AnimatorControllerPlayable::SendStateMachineBehaviours(uint32_t mask, int32_t layer)
{
    if (!IsValid() || !HasBehaviours())
        return false;
    const PlayableHandle self = GetHandle();
    auto alive = [&] { return self.Resolve() == this && IsValid(); };
    bool any = false;
    // The state's messages in the order the state lives them.
    const uint32_t order[] = { kStateMachineBehaviourStateEnter, kStateMachineBehaviourStateUpdate, kStateMachineBehaviourStateExit,
                               kStateMachineBehaviourStateMove, kStateMachineBehaviourStateIK };
    auto send = [&](int32_t messages, int32_t l, int32_t selector) {
        const uint32_t bits = uint32_t(messages) & mask;
        AnimatorStateInfo info;
        if (bits == 0 || !GetAnimatorStateInfo(l, selector, info))
            return;
        for (uint32_t bit : order)
        {
            if ((bits & bit) == 0 || !alive())
                continue;
            // The player lives in this playable: a copy outlives a handler that destroys it.
            const StateMachineBehaviourPlayer player = m_BehaviourPlayer;
            any = player.SendStateMessage(info, l, bit) || any;
        }
    };
    for (uint32_t i = 0; alive() && i < m_Memory.constant->m_StateMachineCount; ++i)
    {
        for (uint32_t j = 0; alive() && j < m_Memory.constant->m_LayerCount; ++j)
        {
            if (m_Memory.constant->m_LayerArray[j]->m_StateMachineIndex != i || (layer >= 0 && int32_t(j) != layer))
                continue;
            const orvane::StateMachineOutput output = *m_Memory.workspace->m_StateMachineOutputs[i];
            const bool exited = output.m_TransitionCompleted;
            send(output.m_CurrentStateMessages, int32_t(j), exited ? 2 : 0);
            if (alive())
                send(output.m_InterruptedStateMessages, int32_t(j), 3);
            if (alive())
                send(output.m_NextStateMessages, int32_t(j), exited ? 0 : 1);
        }
    }
    return any;
}
