#include "Modules/Animation/AnimationModule.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/orvane/HumanoidBindingNames.h"
#include "Modules/Animation/orvane/RotationOrderSigns.h"
#include "Runtime/BaseClasses/EngineMessages.h"

void InitializeAnimationModule()
{
    orvane::InitHumanoidBindingNames();
    orvane::InitRotationOrderSigns();
    // The message carries the clip whose events changed, a class the engine's message table
    // cannot name below this module.
    EngineMessages::kOnDidChangeMotionEventsMessage.parameterType = AnimationClip::GetTypeStatic();
}

void CleanupAnimationModule()
{
    orvane::ReleaseHumanoidBindingNames();
}

const ModuleDescriptor kAnimationModule = {
    .name = "Animation", .registerTypes = &AnimationClip::RegisterClass, .load = &InitializeAnimationModule, .unload = &CleanupAnimationModule};
