#pragma once
// OrvaneAnimation: the animation module's IAnimation, published in the module registry while the
// module runs. It has no state of its own: every answer comes from the objects it is handed or
// from the module's curve binding cache. Main thread.

#include "Runtime/Interfaces/IAnimation.h"

class alignas(16) OrvaneAnimation final : public IAnimation
{
public:
    bool BonesToSkeletonIndices(Animator& animator, const uint32_t* bones, int32_t count, int16_t* indices) override;
    // Into the binding cache's custom bindings (GenericAnimationBindingCache::RegisterIAnimationBinding).
    void RegisterAnimationBinding(const TypeRecord* type, int32_t kind, IAnimationBinding* binding) override;
    JobFence* GetAnimatorJobFence(Animator& animator) override;
    AnimatedPropertyEvaluator* CreateAnimatedPropertyEvaluator(Object& clip, Object& target) override;
    void DestroyAnimatedPropertyEvaluator(AnimatedPropertyEvaluator** evaluator) override;
};
