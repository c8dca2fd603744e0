#include "Modules/Animation/AnimationManager.h"

#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationStateNetworkProvider.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

namespace
{
AnimationManager* s_Manager = nullptr;
AnimationStateNetworkProvider* s_Provider = nullptr;
AnimationPlayerLoopHooks s_Hooks;

void UpdateManager()
{
    if (s_Manager != nullptr)
        s_Manager->Update();
}
} // namespace

AnimationPlayerLoopHooks& GetAnimationPlayerLoopHooks()
{
    return s_Hooks;
}

void AnimationManager::Initialize()
{
    s_Manager = TRELM_NEW(AnimationManager, kMemAnimation)();
    s_Provider = TRELM_NEW(AnimationStateNetworkProvider, kMemAnimation)();
    SetIAnimationStateNetworkProvider(s_Provider);
    s_Hooks.update = &UpdateManager;
    s_Hooks.fixedUpdate = &UpdateManager;
}

void AnimationManager::Cleanup()
{
    s_Hooks = AnimationPlayerLoopHooks();
    SetIAnimationStateNetworkProvider(nullptr);
    TRELM_DELETE(s_Provider, kMemAnimation);
    s_Provider = nullptr;
    TRELM_DELETE(s_Manager, kMemAnimation);
    s_Manager = nullptr;
}

AnimationManager& AnimationManager::Get()
{
    return *s_Manager;
}

void AnimationManager::Add(Animation& animation, bool fixedStep)
{
    (fixedStep ? m_Fixed : m_Frame).push_back(animation.GetManagerNode());
}

void AnimationManager::Update()
{
    const TimeSource& time = GetTimeSource();
    const double now = time.GetCurTime();
    List<Animation>& list = time.IsInFixedStep() ? m_Fixed : m_Frame;
    // The walk list: each member goes back to the real list before it updates, so one that
    // leaves (or is destroyed) unlinks itself from whichever list holds it.
    List<Animation> pending;
    pending.splice_back(list);
    while (!pending.empty())
    {
        ListNode<Animation>& node = *pending.first();
        list.push_back(node);
        // The members ahead are fetched in stages while this one updates (the components, their
        // arrays, states, targets and the targets' hierarchies lie scattered through the heap):
        // each stage reads only what the stage before it fetched a member ago.
        ListNode<Animation>* ahead[4];
        size_t count = 0;
        for (ListNode<Animation>* n = pending.first(); count < 4 && n != pending.end(); n = n->GetNext())
            ahead[count++] = n;
        if (count > 0)
            ahead[0]->GetOwner()->PrefetchHierarchies();
        if (count > 1)
            ahead[1]->GetOwner()->PrefetchTargets();
        if (count > 2)
            ahead[2]->GetOwner()->PrefetchUpdateData();
        if (count > 3)
            ahead[3]->GetOwner()->PrefetchObject();
        node.GetOwner()->UpdateAnimation(now);
    }
}
