/*
 * Registers the module's script classes in one fixed sequence, through one call for each group of
 * types.
 */
#include "Scripts/Engine/Animation/AnimationModuleRegistration.h"

#include "Scripts/Engine/Animation/Animation.h"
#include "Scripts/Engine/Animation/AnimationEvent.h"
#include "Scripts/Engine/Animation/AnimationPlayables.h"
#include "Scripts/Engine/Animation/Animator.h"
#include "Scripts/Engine/Animation/AnimatorAssets.h"

namespace TrelmEngine
{
void RegisterAnimationModule(Tarnix::Image* module)
{
    // Each after the types its members take.
    RegisterAnimation(module);
    RegisterAnimator(module);
    Animations::RegisterAnimationPlayables(module);
    RegisterAnimationEvent(module);
    // Its handlers take the animator, its state info and the controller playable, so those must be
    // registered first.
    RegisterStateMachineBehaviour(module);
    RegisterAnimatorAssets(module);
}
} // namespace TrelmEngine
