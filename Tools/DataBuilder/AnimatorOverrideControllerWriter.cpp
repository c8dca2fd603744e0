/*
 * Checks an override definition and then copies it into a new AnimatorOverrideController, pair by
 * pair and in order. Clips and base controller are passed on as instance IDs and are not resolved
 * here. Everything is checked before the object is created, so a refusal has nothing to clean up.
 */
#include "Tools/DataBuilder/AnimatorOverrideControllerWriter.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimatorOverrideController.h"
#include "Runtime/BaseClasses/ObjectFactory.h"

AnimatorOverrideController* AddAnimatorOverrideController(const AnimatorOverrideControllerDef& def, std::string* error)
{
    const char* refusal = def.controllerInstanceID == 0 ? "it names no base controller" : nullptr;
    // Only the original has to be named; a replacement of 0 is accepted. A bad record replaces an
    // earlier reason, so a definition with both mistakes is reported for its record.
    for (const auto& [original, replacement] : def.clips)
        if (original == 0)
            refusal = "an override record names no original clip";
    if (refusal != nullptr)
    {
        *error = "animator override controller '" + def.name + "': " + refusal;
        return nullptr;
    }
    AnimatorOverrideController* controller = static_cast<AnimatorOverrideController*>(
        Object::CreateByType(Object::GetTypeStatic(), AnimatorOverrideController::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    controller->Reset();
    controller->SetName(def.name.c_str());
    controller->SetController(PPtr<RuntimeAnimatorController>(def.controllerInstanceID));
    dynamic_array<AnimationClipOverride> records(kMemTempAlloc);
    for (const auto& [original, replacement] : def.clips)
    {
        AnimationClipOverride& record = records.emplace_back();
        record.m_OriginalClip.SetInstanceID(original);
        record.m_OverrideClip.SetInstanceID(replacement);
    }
    controller->SetClips(records);
    return controller;
}
