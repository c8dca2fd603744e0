#pragma once
// The script classes and the one method the animation module's native code needs from
// "TrelmEngine.AnimationModule.dll", looked up once per script-runtime start and read by slot.
// Required entries are reported when missing (at every start while the module's image is
// loaded); optional ones answer null silently. Main thread.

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

class ScriptingClassTable;
// The table itself (built on first use on the main thread once scripting runs).
ScriptingClassTable& GetAnimationScriptingClasses();
void InitAnimationScriptingClasses();
void CleanupAnimationScriptingClasses();
