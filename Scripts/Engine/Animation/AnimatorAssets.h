#pragma once
// The animation module's assets and records that scripts hold but do not work on, in
// "TrelmEngine.AnimationModule.dll": the controllers (RuntimeAnimatorController and the override
// controller with its invalidated callback, which the engine calls by name), the avatar and its
// mask, the bone records, the attribute that shares a behaviour between animators, the animation
// playable output and streams, and the constraint components with their source record. Main
// thread.
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class RuntimeAnimatorController : public Object
{
    TARNIX_CLASS(RuntimeAnimatorController, Object)
};

class AnimatorOverrideController : public RuntimeAnimatorController
{
    TARNIX_CLASS(AnimatorOverrideController, RuntimeAnimatorController)
public:
    // void(): told when the controller's overrides changed.
    class OverrideControllerInvalidatedCallback : public Tarnix::MulticastDelegate
    {
        TARNIX_CLASS(OverrideControllerInvalidatedCallback, Tarnix::MulticastDelegate)
    };

    // Called by the engine by name: runs the controller's callback when it has one. A null
    // controller raises NullReferenceException.
    static void OnInvalidateOverrideController(AnimatorOverrideController* controller);

    OverrideControllerInvalidatedCallback* m_OnInvalidated;
};

class Avatar : public Object
{
    TARNIX_CLASS(Avatar, Object)
};

class AvatarMask : public Object
{
    TARNIX_CLASS(AvatarMask, Object)
};

class HumanBone : public Tarnix::Object
{
    TARNIX_CLASS(HumanBone, Tarnix::Object)
};

class SkeletonBone : public Tarnix::Object
{
    TARNIX_CLASS(SkeletonBone, Tarnix::Object)
};

// On a state-machine behaviour class: one instance serves every animator.
class SharedBetweenAnimatorsAttribute : public Tarnix::Attribute
{
    TARNIX_CLASS(SharedBetweenAnimatorsAttribute, Tarnix::Attribute)
};

namespace Animations
{
class AnimationPlayableOutput : public Tarnix::Object
{
    TARNIX_CLASS(AnimationPlayableOutput, Tarnix::Object)
};

class ConstraintSource : public Tarnix::Object
{
    TARNIX_CLASS(ConstraintSource, Tarnix::Object)
};

#define TRELM_ANIMATION_CONSTRAINT(Name)   \
    class Name : public Behaviour          \
    {                                      \
        TARNIX_CLASS(Name, Behaviour)      \
    };
TRELM_ANIMATION_CONSTRAINT(AimConstraint)
TRELM_ANIMATION_CONSTRAINT(LookAtConstraint)
TRELM_ANIMATION_CONSTRAINT(ParentConstraint)
TRELM_ANIMATION_CONSTRAINT(PositionConstraint)
TRELM_ANIMATION_CONSTRAINT(RotationConstraint)
TRELM_ANIMATION_CONSTRAINT(ScaleConstraint)
#undef TRELM_ANIMATION_CONSTRAINT
} // namespace Animations

namespace Experimental
{
namespace Animations
{
class AnimationHumanStream : public Tarnix::Object
{
    TARNIX_CLASS(AnimationHumanStream, Tarnix::Object)
};

class AnimationStream : public Tarnix::Object
{
    TARNIX_CLASS(AnimationStream, Tarnix::Object)
};
} // namespace Animations
} // namespace Experimental

void RegisterAnimatorAssets(Tarnix::Image* module);
} // namespace TrelmEngine
