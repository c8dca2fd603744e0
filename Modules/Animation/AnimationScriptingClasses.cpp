#include "Modules/Animation/AnimationScriptingClasses.h"

#include "Runtime/Scripting/ScriptingClassTable.h"

namespace
{
const char* const kEngine = "TrelmEngine";
const char* const kAnimations = "TrelmEngine.Animations";
const char* const kExperimental = "TrelmEngine.Experimental.Animations";
typedef ScriptingClassTableEntry E;
const E kEntries[AnimationScriptingClasses::kEntryCount] = {
    { E::kClass, false, kEngine, "AnimationEvent", nullptr },
    { E::kClass, false, kAnimations, "AimConstraint", nullptr },
    { E::kClass, false, kAnimations, "AnimationClipPlayable", nullptr },
    { E::kClass, false, kAnimations, "AnimationLayerMixerPlayable", nullptr },
    { E::kClass, false, kAnimations, "AnimationMixerPlayable", nullptr },
    { E::kClass, false, kAnimations, "AnimationMotionXToDeltaPlayable", nullptr },
    { E::kClass, false, kAnimations, "AnimationOffsetPlayable", nullptr },
    { E::kClass, false, kAnimations, "AnimationPlayableOutput", nullptr },
    { E::kClass, false, kAnimations, "AnimationPosePlayable", nullptr },
    { E::kClass, false, kAnimations, "AnimationRemoveScalePlayable", nullptr },
    { E::kClass, false, kAnimations, "AnimatorControllerPlayable", nullptr },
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
    { E::kMethod, false, kEngine, "AnimatorOverrideController", "OnInvalidateOverrideController" },
    { E::kClass, false, kEngine, "AnimatorStateInfo", nullptr },
    { E::kClass, false, kEngine, "AnimatorTransitionInfo", nullptr },
    { E::kClass, false, kEngine, "Avatar", nullptr },
    { E::kClass, false, kEngine, "AvatarMask", nullptr },
    { E::kClass, false, kExperimental, "AnimationHumanStream", nullptr },
    { E::kClass, false, kExperimental, "AnimationScriptPlayable", nullptr },
    { E::kClass, false, kExperimental, "AnimationStream", nullptr },
    { E::kClass, false, kEngine, "HumanBone", nullptr },
    { E::kClass, false, kEngine, "RuntimeAnimatorController", nullptr },
    { E::kClass, false, kEngine, "SharedBetweenAnimatorsAttribute", nullptr },
    { E::kClass, false, kEngine, "SkeletonBone", nullptr },
    { E::kClass, false, kEngine, "StateMachineBehaviour", nullptr },
};

void BuildTable();
void FreeTable();

ScriptingClassTable s_Table("TrelmEngine.AnimationModule.dll", "Modules/Animation/AnimationScriptingClasses", kEntries,
                            AnimationScriptingClasses::kEntryCount, &BuildTable, &FreeTable);

void BuildTable() { s_Table.Build(); }
void FreeTable() { s_Table.Free(); }
} // namespace

namespace AnimationScriptingClasses
{
ScriptingClassPtr GetClass(Entry entry)
{
    return s_Table.Get() != nullptr ? s_Table.GetClass(entry) : nullptr;
}

ScriptingMethodPtr GetMethod(Entry entry)
{
    return s_Table.Get() != nullptr ? s_Table.GetMethod(entry) : nullptr;
}
} // namespace AnimationScriptingClasses
