#pragma once
// The deferred loops' tests on the recording device: a quality level with shadows, a build
// with shadows, a shadow-map provider that notes each job it schedules and hands out counted
// jobs (maps from the temporary pool), and lights added to the cull results' visible lights.

#include "Runtime/Rendering/Culling/CullingTestSupport.h"
#include "Runtime/Rendering/Loops/RenderTestFixture.h"
#include "Runtime/Rendering/Shadows/ShadowMapProvider.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <vector>

class BuildSettings;
class Object;
struct ActiveLight;
struct QualitySetting;
struct SharedLightData;

class DeferredTestShadowProvider final : public ShadowMapProvider
{
public:
    bool AreShadowsEnabled(bool) override { return true; }
    ShadowMapJob* ScheduleShadowMapJob(CullResults&, const ActiveLight& light, const MinMaxAABB& bounds, const ShadowCullData&) override;
    RenderTexture* RenderShadowMap(ShadowMapJob&, ShaderPassContext&, uint32_t) override;
    RenderTexture* RenderScreenSpaceShadowMap(Camera&, const SharedLightData&, RenderTexture* map, int32_t, int32_t, ShaderPassContext&, uint32_t) override
    {
        return map;
    }
    void SetShadowKeywords(ShaderKeywordSet& keywords, int32_t, int32_t shadowType, int32_t, bool, bool) override;
    void ClearShadowKeywords(ShaderKeywordSet& keywords) override;
    void SetCascadeShadowConstants(const Matrix4x4f*, int32_t, const float*, const Vector4f*, const Vector4f&, ShaderPassContext&) override {}

    struct Scheduled
    {
        const SharedLightData* light;
        MinMaxAABB bounds;
    };
    std::vector<Scheduled> scheduled;
    // The shadow type each SetShadowKeywords call asked for.
    std::vector<int32_t> keywordShadowTypes;
    int createdJobs = 0;
    int destroyedJobs = 0;
    int renderedMaps = 0;
    // A game object the next schedule (or map render) destroys, as a script it runs might.
    int32_t destroyOnSchedule = 0;
    int32_t destroyOnRender = 0;
};

class DeferredTestFixture : public RenderTestFixture
{
protected:
    DeferredTestFixture();
    ~DeferredTestFixture() override;

    // A light entry of the cull results over a new record at position (forward +z), range 10,
    // casting hard shadows when shadowed; a first directional light becomes the main light.
    ActiveLight& AddLight(int type, const Vector3f& position, bool shadowed = false);
    QualitySetting& Quality();

    // The deferred loop sorts and prepares its entries on job workers.
    CullingTestJobQueue m_Jobs { 2 };
    DeferredTestShadowProvider m_Provider;
    ShadowMapProvider* m_PreviousProvider = nullptr;
    Object* m_PreviousQuality = nullptr;
    BuildSettings* m_Build = nullptr;
    GraphicsCaps m_SavedCaps;
    int32_t m_NextLightID = 5000;
};
