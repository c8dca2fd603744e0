/*
 * Answers the calls other modules make on animation by passing them to the animator or to the
 * binding cache. The one with real work is BonesToSkeletonIndices, which turns bone ids into node
 * indices of the avatar's skeleton and may have to prepare the animator first. Evaluators are
 * never created here, so the destroy call normally meets an empty slot.
 */
#include "Modules/Animation/OrvaneAnimation.h"

#include "Modules/Animation/AnimatedPropertyEvaluator.h"
#include "Modules/Animation/Animator.h"
#include "Modules/Animation/Avatar.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Modules/Animation/orvane/AvatarConstant.h"
#include "Modules/Animation/orvane/Skeleton.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogTiers.h"

#define TRELM_LOG_SOURCE "Modules/Animation/OrvaneAnimation"

// Writes one node index per bone, in the order of the input; both arrays need count entries. A
// false return can leave the output partly written: if bones[2] is unknown, entries 0 and 1 hold
// nodes, entry 2 is negative and later ones are untouched.
bool OrvaneAnimation::BonesToSkeletonIndices(Animator& animator, const uint32_t* bones, int32_t count, int16_t* indices)
{
    // With a hierarchy the bones are real transforms.
    if (animator.GetHasTransformHierarchy())
        return false;
    // Read before Prepare, because afterwards the animator may no longer exist to be asked.
    const int32_t id = animator.GetInstanceID();
    if (!animator.GetAvatarDataSet().valid)
        animator.Prepare();
    // Binding may call out to behaviours, which may destroy the animator.
    if (Object::IDToPointer(id) != &animator)
        return false;
    // Fetched after Prepare so that freshly bound data is seen; it can still be null.
    const orvane::AvatarConstant* avatar = animator.GetAvatarDataSet().constant;
    const orvane::Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    if (skeleton == nullptr)
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t node = orvane::FindSkeletonNodeById(*skeleton, bones[i]);
        indices[i] = int16_t(node);
        if (node < 0)
        {
            const Avatar* named = animator.GetAvatar().Get();
            TRELM_ERROR_OBJECT(id,
                               "The input bones do not match the skeleton of the Avatar(%s).\nPlease check if the Avatar is generated in optimized "
                               "mode, or if the Avatar is valid for the attached SkinnedMeshRenderer.",
                               named != nullptr ? named->GetName() : "NULL");
            return false;
        }
    }
    return true;
}

void OrvaneAnimation::RegisterAnimationBinding(const TypeRecord* type, int32_t kind, IAnimationBinding* binding)
{
    GenericAnimationBindingCache::Get().RegisterIAnimationBinding(type, kind, binding);
}

JobFence* OrvaneAnimation::GetAnimatorJobFence(Animator& animator)
{
    return &animator.GetJobFence();
}

AnimatedPropertyEvaluator* OrvaneAnimation::CreateAnimatedPropertyEvaluator(Object&, Object&)
{
    // Nothing asks for an evaluator of script fields yet: no playable holds one.
    return nullptr;
}

void OrvaneAnimation::DestroyAnimatedPropertyEvaluator(AnimatedPropertyEvaluator** evaluator)
{
    if (evaluator == nullptr)
        return;
    // Clearing the caller's slot after the delete lets a second call find null instead of a
    // dangling pointer.
    TRELM_DELETE(*evaluator, kMemAnimation);
    *evaluator = nullptr;
}
