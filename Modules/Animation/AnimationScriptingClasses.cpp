/*
 * Ties a fixed list of script class and method names to enum slots, so that native code asks for a
 * slot instead of looking up a name. One static table holds the resolved entries, and GetClass and
 * GetMethod read from it once its Get() answers non-null. The Init and Cleanup functions build and
 * free that table, and are also handed to its constructor as callbacks.
 */
#include "Modules/Animation/AnimationScriptingClasses.h"

#include "Runtime/Scripting/ScriptingClassTable.h"

namespace
{
const char* const kEngine = "TrelmEngine";
const char* const kAnimations = "TrelmEngine.Animations";
const char* const kExperimental = "TrelmEngine.Experimental.Animations";
typedef ScriptingClassTableEntry E;
// Rows must stand in the order of the Entry enum, because the slot number is the row index: row 22
// is kOnInvalidateOverrideController. Too many rows fail to compile, but a forgotten one shifts
// those after it and leaves an empty last row.
const E kEntries[AnimationScriptingClasses::kEntryCount] = {
    { E::kClass, true, kEngine, "AnimationEvent", nullptr },
    { E::kClass, false, kAnimations, "AimConstraint", nullptr },
    { E::kClass, true, kAnimations, "AnimationClipPlayable", nullptr },
    { E::kClass, true, kAnimations, "AnimationLayerMixerPlayable", nullptr },
    { E::kClass, true, kAnimations, "AnimationMixerPlayable", nullptr },
    { E::kClass, true, kAnimations, "AnimationMotionXToDeltaPlayable", nullptr },
    { E::kClass, true, kAnimations, "AnimationOffsetPlayable", nullptr },
    { E::kClass, true, kAnimations, "AnimationPlayableOutput", nullptr },
    { E::kClass, true, kAnimations, "AnimationPosePlayable", nullptr },
    { E::kClass, true, kAnimations, "AnimationRemoveScalePlayable", nullptr },
    { E::kClass, true, kAnimations, "AnimatorControllerPlayable", nullptr },
    { E::kClass, false, kAnimations, "ConstraintSource", nullptr },
    { E::kClass, false, kAnimations, "LookAtConstraint", nullptr },
    { E::kClass, false, kAnimations, "ParentConstraint", nullptr },
    { E::kClass, false, kAnimations, "PositionConstraint", nullptr },
    { E::kClass, false, kAnimations, "RotationConstraint", nullptr },
    { E::kClass, false, kAnimations, "ScaleConstraint", nullptr },
    { E::kClass, false, kEngine, "AnimationState", nullptr },
    { E::kClass, false, kEngine, "Animator", nullptr },
    { E::kClass, false, kEngine, "AnimatorClipInfo", nullptr },
    { E::kClass, false, kEngine, "AnimatorControllerParameter", nullptr },
    { E::kClass, false, kEngine, "AnimatorOverrideController", nullptr },
    { E::kMethod, true, kEngine, "AnimatorOverrideController", "OnInvalidateOverrideController" },
    { E::kClass, true, kEngine, "AnimatorStateInfo", nullptr },
    { E::kClass, true, kEngine, "AnimatorTransitionInfo", nullptr },
    { E::kClass, false, kEngine, "Avatar", nullptr },
    { E::kClass, false, kEngine, "AvatarMask", nullptr },
    { E::kClass, true, kExperimental, "AnimationHumanStream", nullptr },
    { E::kClass, true, kExperimental, "AnimationScriptPlayable", nullptr },
    { E::kClass, true, kExperimental, "AnimationStream", nullptr },
    { E::kClass, true, kEngine, "HumanBone", nullptr },
    { E::kClass, false, kEngine, "RuntimeAnimatorController", nullptr },
    { E::kClass, true, kEngine, "SharedBetweenAnimatorsAttribute", nullptr },
    { E::kClass, true, kEngine, "SkeletonBone", nullptr },
    { E::kClass, true, kEngine, "StateMachineBehaviour", nullptr },
};

// Defined after kEntries so that the rows are initialized before the constructor receives them.
ScriptingClassTable s_Table("TrelmEngine.AnimationModule.dll", "artifacts/iOS/codegenerator/AnimationScriptingClasses", kEntries,
                            AnimationScriptingClasses::kEntryCount, &InitAnimationScriptingClasses, &CleanupAnimationScriptingClasses);
} // namespace

namespace AnimationScriptingClasses
{
ScriptingClassPtr GetClass(Entry entry)
{
    // Get() is tested first, so a call made too early gets null instead of reading an unbuilt
    // table.
    return s_Table.Get() != nullptr ? s_Table.GetClass(entry) : nullptr;
}

// Meant for the one kMethod row; the other slots hold classes and belong to GetClass.
ScriptingMethodPtr GetMethod(Entry entry)
{
    return s_Table.Get() != nullptr ? s_Table.GetMethod(entry) : nullptr;
}
} // namespace AnimationScriptingClasses

ScriptingClassTable& GetAnimationScriptingClasses()
{
    // Called for its effect, the result being dropped: the reference is returned even when Get()
    // answers null.
    s_Table.Get();
    return s_Table;
}

void InitAnimationScriptingClasses()
{
    s_Table.Build();
}

void CleanupAnimationScriptingClasses()
{
    s_Table.Free();
}
