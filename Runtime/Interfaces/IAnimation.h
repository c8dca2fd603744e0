#pragma once
// IAnimation: what the rest of the engine asks of the animation module, reached only through the
// module registry (GetIAnimation(), null while the module is not loaded). Renderers, particles,
// sprites and script behaviours register their animated properties here; the playable core frees
// a playable's property evaluator through it. Main thread.

#include <cstdint>

class AnimatedPropertyEvaluator;
class Animator;
class IAnimationBinding;
class Object;
struct JobFence;
struct TypeRecord;

class IAnimation
{
public:
    // indices[i] = the avatar skeleton node of bones[i] (name hashes), for an animator without a
    // transform hierarchy (false with one, output untouched). Stops at the first bone the
    // skeleton lacks (its entry -1, one error) and answers false; true for count 0 with a
    // skeleton. Binds the animator's avatar first when it has not.
    virtual bool BonesToSkeletonIndices(Animator& animator, const uint32_t* bones, int32_t count, int16_t* indices) = 0;
    // Curves on components of type (and its derived classes) that binding accepts get kind as
    // their custom type; kind below 41, one binding per kind. The caller keeps binding alive until
    // its own module shuts down.
    virtual void RegisterAnimationBinding(const TypeRecord* type, int32_t kind, IAnimationBinding* binding) = 0;
    // The fence of the animator's last scheduled work (wait on it before reading its bindings).
    virtual JobFence* GetAnimatorJobFence(Animator& animator) = 0;
    // An evaluator writing clip's sampled values into target's script fields; null for anything
    // but an animation clip.
    virtual AnimatedPropertyEvaluator* CreateAnimatedPropertyEvaluator(Object& clip, Object& target) = 0;
    // Destroys *evaluator (null is fine) and clears the slot.
    virtual void DestroyAnimatedPropertyEvaluator(AnimatedPropertyEvaluator** evaluator) = 0;
    virtual ~IAnimation() = default;
};
