/*
 * Brings the animation module up and down and describes it to the engine's module table. Start-up
 * builds the shared name and sign tables, then the binding cache, then the interface object, and
 * only then announces that the module is loaded; clean-up withdraws what was published before
 * destroying it. Both are guarded by one flag, so repeated or unpaired calls do nothing. Between
 * the two, the per-frame cells forward to hooks looked up on each run. The descriptor at the end
 * ties the callbacks, cells and component requirements together.
 */
#include "Modules/Animation/AnimationModule.h"

#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationManager.h"
#include "Modules/Animation/Animator.h"
#include "Modules/Animation/AnimatorController.h"
#include "Modules/Animation/AnimatorSkinMatrices.h"
#include "Modules/Animation/AnimatorOverrideController.h"
#include "Modules/Animation/Avatar.h"
#include "Modules/Animation/BuiltinAnimationBindings.h"
#include "Modules/Animation/Constraints/ConstraintManager.h"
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
#include "Runtime/Misc/ComponentRequirement.h"

#include <iterator>
#include <new>

namespace
{
// Set by the start-up, cleared by the clean-up: each acts once in its state.
bool s_Initialized = false;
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

// The flag is raised before any work, so a call made again while start-up is still running returns
// at once instead of building a second interface.
void InitializeAnimationModule()
{
    if (s_Initialized)
        return;
    s_Initialized = true;
    orvane::InitHumanoidBindingNames();
    orvane::InitRotationOrderSigns();
    orvane::RegisterAvatarConstantNameConversions();
    orvane::RegisterControllerConstantNameConversions();
    GenericAnimationBindingCache::Create();
    // Needs the cache created one line earlier, and must come before the loaded callback, whose
    // listeners add their own bindings to it.
    RegisterBuiltinAnimationBindings(GenericAnimationBindingCache::Get());
    RegisterStateMachineBehaviourMessages();
    SetCalculateAnimatorSkinMatrices(&CalculateAnimatorSkinMatrices);
    // Raw 16-byte aligned memory with placement new. If the allocation fails, a null interface is
    // published and the rest of start-up still runs.
    void* memory = TRELM_MALLOC_ALIGNED(kMemAnimation, sizeof(OrvaneAnimation), 16);
    s_Interface = memory != nullptr ? new (memory) OrvaneAnimation() : nullptr;
    SetIAnimation(s_Interface);
    // Classes that came up before the module register their custom bindings now.
    GlobalCallbacks::Get().AnimationModuleLoaded().Invoke();
    GlobalCallbacks::Get().ScriptCacheCreated().Register(&MarkStateMachineBehaviourClass);
}

void CleanupAnimationModule()
{
    if (!s_Initialized)
        return;
    s_Initialized = false;
    // Must name the same function that start-up registered, so that script caches built later no
    // longer call into this module.
    GlobalCallbacks::Get().ScriptCacheCreated().Unregister(&MarkStateMachineBehaviourClass);
    SetCalculateAnimatorSkinMatrices(nullptr);
    // The published pointer is cleared before the object behind it goes away, so GetIAnimation
    // never hands out a destroyed interface.
    SetIAnimation(nullptr);
    if (s_Interface != nullptr)
    {
        // The object was built by placement new, so its destructor is called by hand and the
        // memory returned under the label it was allocated with.
        s_Interface->~OrvaneAnimation();
        TRELM_FREE(kMemAnimation, s_Interface);
        s_Interface = nullptr;
    }
    GenericAnimationBindingCache::Destroy();
    orvane::ReleaseHumanoidBindingNames();
}

namespace
{
// The legacy animation's cells: its hooks, once the manager made them, while the world plays.
template<void (*AnimationPlayerLoopHooks::*Hook)()>
void RunAnimationHook(const ModuleFrame& frame)
{
    // The hook is a template argument, so each cell gets a plain function pointer, yet its value
    // is read on every run: a hook set later is picked up without rebuilding the table.
    if (void (*hook)() = GetAnimationPlayerLoopHooks().*Hook; hook != nullptr && frame.worldPlaying)
        hook();
}

// The constraint manager's cell: its hook, once the manager exists, while the world plays.
void ConstraintManagerUpdate(const ModuleFrame& frame)
{
    if (ConstraintManagerHook hook = GetConstraintManagerUpdateHookSlot(); hook != nullptr && frame.worldPlaying)
        hook();
}

const ModuleCell kAnimationCells[] = {
    {"FixedUpdate/LegacyFixedAnimationUpdate", &RunAnimationHook<&AnimationPlayerLoopHooks::fixedUpdate>},
    {"PreLateUpdate/LegacyAnimationUpdate", &RunAnimationHook<&AnimationPlayerLoopHooks::update>},
    {"PreLateUpdate/ConstraintManagerUpdate", &ConstraintManagerUpdate},
};
} // namespace

namespace
{
    // Six component types each needing a Transform, none of which this build registers: they have
    // no class name here, and the requirement table passes over them.
    const ComponentRequirementPair kAnimationPairs[] = {
        { nullptr, "Transform" }, { nullptr, "Transform" }, { nullptr, "Transform" },
        { nullptr, "Transform" }, { nullptr, "Transform" }, { nullptr, "Transform" } };
}

// The counts come from the arrays themselves, so adding a cell or a requirement pair needs no
// change here.
const ModuleDescriptor kAnimationModule = {.name = "Animation",
                                           .linkedRank = 1,
                                           .requirements = kAnimationPairs,
                                           .requirementCount = std::size(kAnimationPairs),
                                           .registerTypes = &RegisterAnimationModuleTypes,
                                           .load = &InitializeAnimationModule,
                                           .unload = &CleanupAnimationModule,
                                           .cells = kAnimationCells,
                                           .cellCount = std::size(kAnimationCells)};
