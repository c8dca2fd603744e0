/*
 * Connects the shadow-map services to the real-time implementation through one static provider,
 * installed and removed by pointer. The provider holds no state: it works out whether shadows are
 * on from the build, device and quality settings, and forwards the rest to the preparation,
 * rendering, collection and keyword code. A job goes from ScheduleShadowMapJob to RenderShadowMap,
 * whose map may then go through RenderScreenSpaceShadowMap.
 */
#include "Runtime/Rendering/Shadows/RealtimeShadowMaps.h"

#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Rendering/Shadows/ScreenSpaceShadows.h"
#include "Runtime/Rendering/Shadows/ShadowMapJobHeader.h"
#include "Runtime/Rendering/Shadows/ShadowMapKeywords.h"
#include "Runtime/Rendering/Shadows/ShadowMapRendering.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace RealtimeShadowMapsDetail
{
    // Has static lifetime, so installing it passes no ownership and removal just sets the pointer
    // to null.
    RealtimeShadowMapProvider s_Provider;
}

void InstallRealtimeShadowMaps()
{
    SetShadowMapProvider(&RealtimeShadowMapsDetail::s_Provider);
}

void RemoveRealtimeShadowMaps()
{
    SetShadowMapProvider(nullptr);
}

bool DeviceSupportsShadows()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Either capability is enough, so a device without native shadow maps still qualifies through
    // depth textures.
    return caps.hasNativeShadowMap || caps.hasRenderToDepthTexture;
}

bool SoftShadowsAllowed(bool hasShadows, bool hasSoftShadows, int32_t qualityShadows, float shadowDistance)
{
    // A quality value of 1 leaves hard shadows only: (true, true, 1, 5) gives false, (true, true,
    // 2, 5) gives true.
    return hasShadows && hasSoftShadows && qualityShadows > 1 && shadowDistance > 0.0f;
}

bool RealtimeShadowMapProvider::AreShadowsEnabled(bool requireDistance)
{
    const BuildSettings* build = GetBuildSettingsPtr();
    const QualitySettings* quality = GetQualitySettingsPtr();
    // The null tests come before the reads they guard, so missing build or quality settings simply
    // mean that shadows are off.
    if (build == nullptr || !build->hasShadows || !DeviceSupportsShadows() || quality == nullptr || quality->GetCurrent().shadows == 0)
        return false;
    // With a distance of 0 the answer is still true for callers that do not require one.
    return !requireDistance || quality->GetCurrent().shadowDistance > 0.0f;
}

ShadowMapJob* RealtimeShadowMapProvider::ScheduleShadowMapJob(CullResults& results, const ActiveLight& light, const MinMaxAABB& receiverBounds,
                                                              const ShadowCullData& cullData)
{
    return PrepareShadowMap(cullData, light, receiverBounds, results);
}

RenderTexture* RealtimeShadowMapProvider::RenderShadowMap(ShadowMapJob& job, ShaderPassContext& context, uint32_t flags)
{
    // The downcast is unchecked: a job from another provider would be read as the wrong type.
    return ShadowMaps::RenderShadowMap(static_cast<ShadowMapJobHeader&>(job), context, flags);
}

RenderTexture* RealtimeShadowMapProvider::RenderScreenSpaceShadowMap(Camera& camera, const SharedLightData& light, RenderTexture* shadowMap,
                                                                     int32_t shadowType, int32_t shadowProjection, ShaderPassContext& context,
                                                                     uint32_t flags)
{
    return CollectScreenSpaceShadows(camera, light, shadowMap, shadowType, shadowProjection, context, flags);
}

void RealtimeShadowMapProvider::SetShadowKeywords(ShaderKeywordSet& keywords, int32_t lightType, int32_t shadowType, int32_t shadowProjection,
                                                  bool screenSpace, bool softAllowed)
{
    ShadowMaps::SetShadowKeywords(keywords, lightType, shadowType, shadowProjection, screenSpace, softAllowed);
}

void RealtimeShadowMapProvider::ClearShadowKeywords(ShaderKeywordSet& keywords)
{
    ShadowMaps::ClearShadowKeywords(keywords);
}

void RealtimeShadowMapProvider::SetCascadeShadowConstants(const Matrix4x4f* shadowMatrices, int32_t cascadeCount, const float* splitDistances,
                                                          const Vector4f* splitSpheres, const Vector4f&, ShaderPassContext& context)
{
    SetupCascadeShaderParams(shadowMatrices, cascadeCount, splitDistances, splitSpheres, context.m_Keywords);
}
