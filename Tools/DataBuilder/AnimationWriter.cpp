/*
 * Puts an Animation component on a game object from a set of settings. The settings are checked
 * first, and a component is added only when nothing is wrong with them, so a refusal leaves the
 * game object as it was. Both a refused setting and a failed add are logged against the game
 * object and give null.
 */
#include "Tools/DataBuilder/AnimationWriter.h"

#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/Logging/LogTiers.h"
#define TRELM_LOG_SOURCE "Tools/DataBuilder/AnimationWriter"

// Returns the first problem found, worded to follow a colon in the log, or an empty string when
// the settings are accepted.
core::string CheckAnimationSettings(const AnimationSettings& s)
{
    // snprintf cuts a message with a long clip name to 199 characters and still ends it properly.
    char text[200];
    if (s.cullingType != Animation::kAlwaysAnimate && s.cullingType != Animation::kBasedOnRenderers)
    {
        snprintf(text, sizeof(text), "the culling type %d is not 0 or 1", s.cullingType);
        return core::string(text);
    }
    const int32_t modes[] = {0, 1, 2, 4, 8};
    if (std::find(std::begin(modes), std::end(modes), s.wrapMode) == std::end(modes))
    {
        snprintf(text, sizeof(text), "the wrap mode %d is not 0, 1, 2, 4 or 8", s.wrapMode);
        return core::string(text);
    }
    for (const AnimationClip* clip : s.clips)
    {
        if (clip == nullptr)
            return core::string("a clip of its list is missing");
        if (!clip->IsLegacy())
        {
            snprintf(text, sizeof(text), "the clip '%s' is not marked as legacy", clip->GetName());
            return core::string(text);
        }
    }
    // No default clip is accepted. One that is given must be the same object as a list entry; an
    // equal name is not enough.
    if (s.defaultClip != nullptr && std::find(s.clips.begin(), s.clips.end(), s.defaultClip) == s.clips.end())
    {
        snprintf(text, sizeof(text), "the default clip '%s' is not in its clip list", s.defaultClip->GetName());
        return core::string(text);
    }
    return core::string();
}

Animation* AddAnimation(GameObject& gameObject, const AnimationSettings& settings)
{
    const core::string refused = CheckAnimationSettings(settings);
    if (!refused.empty())
    {
        TRELM_ERROR_OBJECT(gameObject.GetInstanceID(), "The animation of '%s' is not written: %s", gameObject.GetName(), refused.c_str());
        return nullptr;
    }
    core::string error;
    Animation* animation = static_cast<Animation*>(GameObjectUtility::AddComponent(gameObject, Animation::GetTypeStatic(), nullptr, &error));
    if (animation == nullptr)
    {
        TRELM_ERROR_OBJECT(gameObject.GetInstanceID(), "The animation of '%s' is not written: %s", gameObject.GetName(), error.c_str());
        return nullptr;
    }
    // Keeps the order of the settings' list. No entry is null here, because the check above
    // refuses a missing clip.
    dynamic_array<PPtr<AnimationClip>> clips(kMemTempAlloc);
    for (AnimationClip* clip : settings.clips)
        clips.push_back(PPtr<AnimationClip>(clip));
    animation->SetClips(clips);
    animation->SetClip(PPtr<AnimationClip>(settings.defaultClip));
    animation->SetWrapMode(settings.wrapMode);
    animation->SetPlayAutomatically(settings.playAutomatically);
    animation->SetAnimatePhysics(settings.animatePhysics);
    animation->SetCullingType(settings.cullingType);
    return animation;
}
