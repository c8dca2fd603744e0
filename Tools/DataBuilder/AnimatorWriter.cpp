/*
 * Validates the two mode numbers, adds an Animator to the game object and copies the settings over
 * one setter at a time. Both kinds of failure, a refused mode and a component that cannot be
 * added, end in the same form of error, logged against the game object's instance ID, and in a
 * null result. The check uses no state, so it can also be called alone to ask for the reason.
 */
#include "Tools/DataBuilder/AnimatorWriter.h"

#include "Modules/Animation/Animator.h"
#include "Modules/Animation/RuntimeAnimatorController.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <cstdio>

#include "Runtime/Logging/LogTiers.h"
#define TRELM_LOG_SOURCE "Tools/DataBuilder/AnimatorWriter"

core::string CheckAnimatorSettings(const AnimatorSettings& s)
{
    char text[200];
    // The range test relies on the enum values being contiguous. The culling mode comes first, so
    // settings with two unknown modes are reported for culling only.
    if (s.cullingMode < Animator::kCullAlwaysAnimate || s.cullingMode > Animator::kCullCompletely)
    {
        snprintf(text, sizeof(text), "the culling mode %d is not 0, 1 or 2", s.cullingMode);
        return core::string(text);
    }
    if (s.updateMode < Animator::kUpdateNormal || s.updateMode > Animator::kUpdateUnscaledTime)
    {
        snprintf(text, sizeof(text), "the update mode %d is not 0, 1 or 2", s.updateMode);
        return core::string(text);
    }
    return core::string();
}

Animator* AddAnimator(GameObject& gameObject, const AnimatorSettings& settings)
{
    // The check runs before AddComponent, so refused settings leave the game object as it was.
    const core::string refused = CheckAnimatorSettings(settings);
    if (!refused.empty())
    {
        TRELM_ERROR_OBJECT(gameObject.GetInstanceID(), "The animator of '%s' is not written: %s", gameObject.GetName(), refused.c_str());
        return nullptr;
    }
    // AddComponent gives its own reason here, which is logged in the same wording as a refused
    // mode.
    core::string error;
    auto* animator = static_cast<Animator*>(GameObjectUtility::AddComponent(gameObject, Animator::GetTypeStatic(), nullptr, &error));
    if (animator == nullptr)
    {
        TRELM_ERROR_OBJECT(gameObject.GetInstanceID(), "The animator of '%s' is not written: %s", gameObject.GetName(), error.c_str());
        return nullptr;
    }
    animator->SetController(PPtr<RuntimeAnimatorController>(settings.controller));
    animator->SetCullingMode(settings.cullingMode);
    animator->SetUpdateMode(settings.updateMode);
    animator->SetApplyRootMotion(settings.applyRootMotion);
    animator->SetLinearVelocityBlending(settings.linearVelocityBlending);
    animator->SetHasTransformHierarchy(settings.hasTransformHierarchy);
    animator->SetAllowConstantClipSamplingOptimization(settings.allowConstantClipSamplingOptimization);
    animator->SetKeepAnimatorControllerStateOnDisable(settings.keepAnimatorControllerStateOnDisable);
    return animator;
}
