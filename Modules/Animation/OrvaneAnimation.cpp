#include "Modules/Animation/OrvaneAnimation.h"

#include "Modules/Animation/AnimatedPropertyEvaluator.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Allocator/MemoryManager.h"

void OrvaneAnimation::RegisterAnimationBinding(const TypeRecord* type, int32_t kind, IAnimationBinding* binding)
{
    GenericAnimationBindingCache::Get().RegisterIAnimationBinding(type, kind, binding);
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
    TRELM_DELETE(*evaluator, kMemAnimation);
    *evaluator = nullptr;
}
