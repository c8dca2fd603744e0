#pragma once
// The real-time shadow maps behind the shadow-map services: installed at start-up, removed at
// clean-up. Maps are prepared on workers (ShadowMapJobHeader), rendered with their casters
// (ShadowMapRendering) and, for a cascaded directional light, collected into the camera's
// screen-space mask. Main thread.

#include "Runtime/Rendering/Shadows/ShadowMapProvider.h"

// The device can render and sample a shadow map: depth-comparison maps, or depth textures.
bool DeviceSupportsShadows();
// Both build switches, a device that does not rule soft screen-space filtering out (none here
// does), quality "shadows" above 1 and a shadow distance above 0.
bool SoftShadowsAllowed(bool hasShadows, bool hasSoftShadows, int32_t qualityShadows, float shadowDistance);

// Start-up and clean-up (the shadow-map services register them).
void InstallRealtimeShadowMaps();
void RemoveRealtimeShadowMaps();

class RealtimeShadowMapProvider final : public ShadowMapProvider
{
public:
    // The build has shadows, the device supports them, quality "shadows" is not 0 and, with
    // requireDistance, the shadow distance is above 0.
    bool AreShadowsEnabled(bool requireDistance) override;
    ShadowMapJob* ScheduleShadowMapJob(CullResults& results, const ActiveLight& light, const MinMaxAABB& receiverBounds, const ShadowCullData& cullData) override;
    // job must be one this provider scheduled.
    RenderTexture* RenderShadowMap(ShadowMapJob& job, ShaderPassContext& context, uint32_t flags) override;
    RenderTexture* RenderScreenSpaceShadowMap(Camera& camera, const SharedLightData& light, RenderTexture* shadowMap, int32_t shadowType,
                                              int32_t shadowProjection, ShaderPassContext& context, uint32_t flags) override;
    void SetShadowKeywords(ShaderKeywordSet& keywords, int32_t lightType, int32_t shadowType, int32_t shadowProjection, bool screenSpace,
                           bool softAllowed) override;
    void ClearShadowKeywords(ShaderKeywordSet& keywords) override;
    // The map's size goes unused: the cascade globals do not carry it.
    void SetCascadeShadowConstants(const Matrix4x4f* shadowMatrices, int32_t cascadeCount, const float* splitDistances, const Vector4f* splitSpheres,
                                   const Vector4f& textureSize, ShaderPassContext& context) override;
};
