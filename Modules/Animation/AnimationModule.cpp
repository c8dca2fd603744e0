#include "Modules/Animation/AnimationModule.h"

#include "Modules/Animation/orvane/HumanoidBindingNames.h"

void InitializeAnimationModule()
{
    orvane::InitHumanoidBindingNames();
}

void CleanupAnimationModule()
{
    orvane::ReleaseHumanoidBindingNames();
}

const ModuleDescriptor kAnimationModule = {.name = "Animation", .load = &InitializeAnimationModule, .unload = &CleanupAnimationModule};
