#pragma once
// The script classes and the one method the animation module's native code needs from
// "TrelmEngine.AnimationModule.dll", looked up once per script-runtime start and read by slot.
// Every entry is looked up silently: test programs register only the classes they use, and a
// missing one answers null instead of an error at every start. Main thread.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

namespace AnimationScriptingClasses
{
enum Entry
{
    kAnimationEvent,
    kAimConstraint,
    kAnimationClipPlayable,
    kAnimationLayerMixerPlayable,
    kAnimationMixerPlayable,
    kAnimationMotionXToDeltaPlayable,
    kAnimationOffsetPlayable,
    kAnimationPlayableOutput,
    kAnimationPosePlayable,
    kAnimationRemoveScalePlayable,
    kAnimatorControllerPlayable,
    kConstraintSource,
    kLookAtConstraint,
    kParentConstraint,
    kPositionConstraint,
    kRotationConstraint,
    kScaleConstraint,
    kAnimationState,
    kAnimator,
    kAnimatorClipInfo,
    kAnimatorControllerParameter,
    kAnimatorOverrideController,
    kOnInvalidateOverrideController,
    kAnimatorStateInfo,
    kAnimatorTransitionInfo,
    kAvatar,
    kAvatarMask,
    kAnimationHumanStream,
    kAnimationScriptPlayable,
    kAnimationStream,
    kHumanBone,
    kRuntimeAnimatorController,
    kSharedBetweenAnimatorsAttribute,
    kSkeletonBone,
    kStateMachineBehaviour,
    kEntryCount
};

// Null before the script runtime starts and for an entry the image lacks.
ScriptingClassPtr GetClass(Entry entry);
ScriptingMethodPtr GetMethod(Entry entry);
} // namespace AnimationScriptingClasses
