/*
 * Checks the settings of a LOD group and, when they pass, adds the component to a game object and
 * fills it. The check runs first and returns a reason as text, empty for accepted settings, so
 * refused settings never touch the game object. A refusal by the check or by the component system
 * is logged against the game object and gives null.
 */
#include "Tools/DataBuilder/LODGroupWriter.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <cmath>

#define TRELM_LOG_SOURCE "Tools/DataBuilder/LODGroupWriter.cpp"

// Tests run in a fixed order and the first failure gives the reason. An empty list of LODs passes.
core::string CheckLODGroupSettings(const LODGroupSettings& s)
{
    if (s.lods.size() > size_t(kMaximumLODLevels))
        return "a LOD group holds at most 8 LODs";
    // Written as a negated comparison so that NaN, which fails every comparison, is refused as
    // well; isfinite then catches infinity.
    if (!(s.size >= 0.0f) || !std::isfinite(s.size))
        return "the size must be finite and not negative";
    if (!std::isfinite(s.localReferencePoint.x) || !std::isfinite(s.localReferencePoint.y) || !std::isfinite(s.localReferencePoint.z))
        return "the reference point must be finite";
    if (s.fadeMode < 0 || s.fadeMode > 2)
        return "the fade mode is 0, 1 or 2";
    // Starting at 1 lets the first LOD use the same test as the rest. Heights 0.5 then 0.1 pass;
    // with 0.5 then 0.6 the second exceeds previous and is refused.
    float previous = 1.0f;
    for (const LODLevelSettings& lod : s.lods)
    {
        if (!(lod.screenRelativeHeight > 1e-6f && lod.screenRelativeHeight <= previous))
            return "each screen-relative height lies in (0, 1] below the one before";
        if (!(lod.fadeTransitionWidth >= 0.0f && lod.fadeTransitionWidth <= 1.0f))
            return "each fade transition width lies in [0, 1]";
        for (const Renderer* renderer : lod.renderers)
        {
            if (renderer == nullptr)
                return "a LOD lists no renderer";
        }
        previous = lod.screenRelativeHeight;
    }
    return core::string();
}

LODGroup* AddLODGroup(GameObject& gameObject, const LODGroupSettings& settings)
{
    const core::string refused = CheckLODGroupSettings(settings);
    if (!refused.empty())
    {
        TRELM_ERROR_OBJECT(gameObject.GetInstanceID(), "The LOD group of '%s' is not written: %s", gameObject.GetName(), refused.c_str());
        return nullptr;
    }
    // Filled by AddComponent, so the log can say why the component was not added.
    core::string error;
    LODGroup* group = static_cast<LODGroup*>(GameObjectUtility::AddComponent(gameObject, LODGroup::GetTypeStatic(), nullptr, &error));
    if (group == nullptr)
    {
        TRELM_ERROR_OBJECT(gameObject.GetInstanceID(), "The LOD group of '%s' is not written: %s", gameObject.GetName(), error.c_str());
        return nullptr;
    }
    group->SetLocalReferencePoint(settings.localReferencePoint);
    group->SetSize(settings.size);
    group->SetFadeMode(settings.fadeMode);
    group->SetAnimateCrossFading(settings.animateCrossFading);
    group->SetLastLODIsBillboard(settings.lastLODIsBillboard);
    // Converts the settings to the group's own LOD type, level by level in the same order,
    // wrapping each renderer pointer in a PPtr. The check has already ruled out null renderers.
    std::vector<LOD> lods(settings.lods.size());
    for (size_t i = 0; i < lods.size(); ++i)
    {
        lods[i].screenRelativeHeight = settings.lods[i].screenRelativeHeight;
        lods[i].fadeTransitionWidth = settings.lods[i].fadeTransitionWidth;
        for (Renderer* renderer : settings.lods[i].renderers)
            lods[i].renderers.push_back(LODRenderer{ PPtr<Renderer>(renderer) });
    }
    group->SetLODs(lods.data(), lods.size());
    return group;
}
