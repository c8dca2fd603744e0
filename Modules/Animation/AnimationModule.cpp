#include "Modules/Animation/AnimationModule.h"

#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/Animator.h"
#include "Modules/Animation/AnimatorController.h"
#include "Modules/Animation/AnimatorSkinMatrices.h"
#include "Modules/Animation/AnimatorOverrideController.h"
#include "Modules/Animation/Avatar.h"
#include "Modules/Animation/BuiltinAnimationBindings.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Modules/Animation/OrvaneAnimation.h"
#include "Modules/Animation/StateMachineBehaviourClass.h"
#include "Modules/Animation/StateMachineBehaviourPlayer.h"
#include "Modules/Animation/orvane/AvatarConstant.h"
#include "Modules/Animation/orvane/ControllerConstant.h"
#include "Modules/Animation/orvane/HumanoidBindingNames.h"
#include "Modules/Animation/orvane/RotationOrderSigns.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Interfaces/IAnimatorSkinMatrices.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

#include <new>

namespace
{
// The module's interface, published while the module runs.
OrvaneAnimation* s_Interface = nullptr;
} // namespace

void RegisterAnimationModuleTypes()
{
    AnimationClip::RegisterClass();
    Animation::RegisterClass();
    Avatar::RegisterClass();
    RuntimeAnimatorController::RegisterClass();
    AnimatorController::RegisterClass();
    AnimatorOverrideController::RegisterClass();
    Animator::RegisterClass();
}

void InitializeAnimationModule()
{
    orvane::InitHumanoidBindingNames();
    orvane::InitRotationOrderSigns();
    orvane::RegisterAvatarConstantNameConversions();
    orvane::RegisterControllerConstantNameConversions();
    GenericAnimationBindingCache::Create();
    RegisterBuiltinAnimationBindings(GenericAnimationBindingCache::Get());
    RegisterStateMachineBehaviourMessages();
    if (!GlobalCallbacks::Get().ScriptCacheCreated().IsRegistered(&MarkStateMachineBehaviourClass))
        GlobalCallbacks::Get().ScriptCacheCreated().Register(&MarkStateMachineBehaviourClass);
    if (s_Interface == nullptr)
    {
        SetCalculateAnimatorSkinMatrices(&CalculateAnimatorSkinMatrices);
        void* memory = TRELM_MALLOC_ALIGNED(kMemAnimation, sizeof(OrvaneAnimation), 16);
        s_Interface = memory != nullptr ? new (memory) OrvaneAnimation() : nullptr;
        SetIAnimation(s_Interface);
    }
}

void CleanupAnimationModule()
{
    if (s_Interface != nullptr)
    {
        SetCalculateAnimatorSkinMatrices(nullptr);
        SetIAnimation(nullptr);
        s_Interface->~OrvaneAnimation();
        TRELM_FREE(kMemAnimation, s_Interface);
        s_Interface = nullptr;
    }
    GlobalCallbacks::Get().ScriptCacheCreated().Unregister(&MarkStateMachineBehaviourClass);
    GenericAnimationBindingCache::Destroy();
    orvane::ReleaseHumanoidBindingNames();
}

const ModuleDescriptor kAnimationModule = {
    .name = "Animation", .registerTypes = &RegisterAnimationModuleTypes, .load = &InitializeAnimationModule, .unload = &CleanupAnimationModule};
