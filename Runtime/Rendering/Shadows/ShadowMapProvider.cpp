/*
 * Routes the render loop's shadow calls to one replaceable provider, so callers need not know
 * whether real-time shadow maps are installed. The free functions forward their arguments
 * unchanged through a single pointer, which starts at a built-in default that makes no maps and
 * falls back to it when null is set. Registered callbacks install the real-time shadow maps at
 * runtime initialization and remove them at cleanup. The shared release of shadow map jobs and the
 * stereo mode query also live here.
 */
#include "Runtime/Rendering/Shadows/ShadowMapProvider.h"

#include "Runtime/Rendering/Shadows/RealtimeShadowMaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace ShadowMapProviderDetail
{
    // No shadow-map module: no light has a map, so there is nothing to draw or to set.
    class DefaultShadowMapProvider final : public ShadowMapProvider
    {
    public:
        bool AreShadowsEnabled(bool) override { return false; }
        // Null tells the caller that the light has no map, the same answer a provider may give for
        // a light without casters.
        ShadowMapJob* ScheduleShadowMapJob(CullResults&, const ActiveLight&, const MinMaxAABB&, const ShadowCullData&) override { return nullptr; }
        RenderTexture* RenderShadowMap(ShadowMapJob&, ShaderPassContext&, uint32_t) override { return nullptr; }
        RenderTexture* RenderScreenSpaceShadowMap(Camera&, const SharedLightData&, RenderTexture*, int32_t, int32_t, ShaderPassContext&, uint32_t) override
        {
            return nullptr;
        }
        void SetShadowKeywords(ShaderKeywordSet&, int32_t, int32_t, int32_t, bool, bool) override {}
        // Unlike the other setters here this one does real work: bits already on in the set would
        // otherwise keep selecting shadow variants with no map behind them. Both ends of the range
        // are included.
        void ClearShadowKeywords(ShaderKeywordSet& keywords) override
        {
            for (int bit = kFirstShadowKeyword; bit <= kLastShadowKeyword; ++bit)
                keywords.Disable(bit);
        }
        void SetCascadeShadowConstants(const Matrix4x4f*, int32_t, const float*, const Vector4f*, const Vector4f&, ShaderPassContext&) override {}
    };

    DefaultShadowMapProvider s_Default;
    // Never null, so the forwarding functions call through it without a check. It is a plain
    // pointer with no lock: change it only while no other thread is using the provider.
    ShadowMapProvider* s_Provider = &s_Default;

    void Install(void*) { InstallRealtimeShadowMaps(); }
    void Remove(void*) { RemoveRealtimeShadowMaps(); }
    RegisterRuntimeInitializeAndCleanup s_Registration(&Install, &Remove, -1);
}

int GetShadowSinglePassStereoMode()
{
    // Without an active VR device the result is 0, whatever stereo mode the graphics device
    // reports.
    const IVRDevice* vr = GetIVRDevice();
    if (vr == nullptr || !vr->IsActive())
        return 0;
    const int mode = GetGfxDevice().GetStereoMode();
    // Modes 1 to 3 pass through and anything else becomes 0, so a mode of 4 or -1 reads as no
    // single-pass stereo.
    return mode >= 1 && mode <= 3 ? mode : 0;
}

void ShadowMapJob::Release() const
{
    // fetch_sub returns the count before the decrement, so 1 marks the last holder: with two
    // references the first call sees 2 and the second sees 1 and destroys. Acquire-release order
    // makes the other holders' writes visible to the thread that destroys, which may be any of
    // them. A caller must not touch the job after giving up its reference.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        Destroy();
}

void SetShadowMapProvider(ShadowMapProvider* provider)
{
    using namespace ShadowMapProviderDetail;
    // Null restores the default, which is how a provider can be withdrawn without leaving the
    // pointer dangling.
    s_Provider = provider != nullptr ? provider : &s_Default;
}

ShadowMapProvider& GetShadowMapProvider()
{
    return *ShadowMapProviderDetail::s_Provider;
}

bool AreShadowsEnabled(bool requireDistance)
{
    return GetShadowMapProvider().AreShadowsEnabled(requireDistance);
}

ShadowMapJob* ScheduleShadowMapJob(CullResults& results, const ActiveLight& light, const MinMaxAABB& receiverBounds, const ShadowCullData& cullData)
{
    return GetShadowMapProvider().ScheduleShadowMapJob(results, light, receiverBounds, cullData);
}

RenderTexture* RenderShadowMap(ShadowMapJob& job, ShaderPassContext& context, uint32_t flags)
{
    return GetShadowMapProvider().RenderShadowMap(job, context, flags);
}

RenderTexture* RenderScreenSpaceShadowMap(Camera& camera, const SharedLightData& light, RenderTexture* shadowMap, int32_t shadowType, int32_t shadowProjection,
                                          ShaderPassContext& context, uint32_t flags)
{
    return GetShadowMapProvider().RenderScreenSpaceShadowMap(camera, light, shadowMap, shadowType, shadowProjection, context, flags);
}

void SetShadowKeywords(ShaderKeywordSet& keywords, int32_t lightType, int32_t shadowType, int32_t shadowProjection, bool screenSpace, bool softAllowed)
{
    GetShadowMapProvider().SetShadowKeywords(keywords, lightType, shadowType, shadowProjection, screenSpace, softAllowed);
}

void ClearShadowKeywords(ShaderKeywordSet& keywords)
{
    GetShadowMapProvider().ClearShadowKeywords(keywords);
}

void SetCascadeShadowConstants(const Matrix4x4f* shadowMatrices, int32_t cascadeCount, const float* splitDistances, const Vector4f* splitSpheres,
                               const Vector4f& textureSize, ShaderPassContext& context)
{
    GetShadowMapProvider().SetCascadeShadowConstants(shadowMatrices, cascadeCount, splitDistances, splitSpheres, textureSize, context);
}
