#include "Modules/Animation/AnimationModule.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/orvane/HumanoidBindingNames.h"

void InitializeAnimationModule()
{
    orvane::InitHumanoidBindingNames();
}

void CleanupAnimationModule()
{
    orvane::ReleaseHumanoidBindingNames();
}

const ModuleDescriptor kAnimationModule = {
    .name = "Animation", .registerTypes = &AnimationClip::RegisterClass, .load = &InitializeAnimationModule, .unload = &CleanupAnimationModule};
