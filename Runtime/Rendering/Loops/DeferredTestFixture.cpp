#include "Runtime/Rendering/Loops/DeferredTestFixture.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Lights/ActiveLight.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"

#include <utility>

namespace
{
    class DeferredTestShadowJob final : public ShadowMapJob
    {
    public:
        explicit DeferredTestShadowJob(int& destroyed) : m_Destroyed(destroyed) {}

    protected:
        void Destroy() const override
        {
            // Counts before the delete, since no member may be touched after it. The counter lives
            // in the provider, which therefore has to outlive its jobs.
            ++m_Destroyed;
            delete this;
        }

    private:
        int& m_Destroyed;
    };
}

ShadowMapJob* DeferredTestShadowProvider::ScheduleShadowMapJob(CullResults&, const ActiveLight& light, const MinMaxAABB& bounds, const ShadowCullData&)
{
    scheduled.push_back(Scheduled{ light.light, bounds });
    ++createdJobs;
    // std::exchange zeroes the ID before the destroy call starts, so a request acts on one
    // schedule and the next one destroys nothing.
    if (destroyOnSchedule != 0)
        GameObjectUtility::DestroyObjectFully(Object::IDToPointer(std::exchange(destroyOnSchedule, 0)));
    return new DeferredTestShadowJob(destroyedJobs);
}

RenderTexture* DeferredTestShadowProvider::RenderShadowMap(ShadowMapJob&, ShaderPassContext&, uint32_t)
{
    ++renderedMaps;
    if (destroyOnRender != 0)
        GameObjectUtility::DestroyObjectFully(Object::IDToPointer(std::exchange(destroyOnRender, 0)));
    return GetRenderBufferManager().GetTempBuffer(256, 256, kRTDepth24Stencil, kFormatRGBA8_UNorm, 0);
}

void DeferredTestShadowProvider::SetShadowKeywords(ShaderKeywordSet& keywords, int32_t, int32_t shadowType, int32_t, bool, bool)
{
    keywordShadowTypes.push_back(shadowType);
    keywords.Enable(kFirstShadowKeyword);
}

void DeferredTestShadowProvider::ClearShadowKeywords(ShaderKeywordSet& keywords)
{
    // Clears the whole range, both ends included, although SetShadowKeywords enables just its
    // first keyword.
    for (int bit = kFirstShadowKeyword; bit <= kLastShadowKeyword; ++bit)
        keywords.Disable(bit);
}

DeferredTestFixture::DeferredTestFixture()
{
    // A copy by value, taken before the writes below, which go to the global caps through a
    // reference.
    m_SavedCaps = GetGraphicsCaps();
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.maxRenderTextureSize = 2048;
    caps.maxRenderTargets = 8;
    caps.npotSupport = NPOTSupport::kFull;
    caps.defaultFormat = kFormatRGBA8_UNorm;
    for (uint32_t format : { kFormatRGBA8_UNorm, kFormatD24_UNorm_S8_UInt, kFormatRGB10A2_UNorm })
        caps.formatCaps[format] = kFormatUsageSample | kFormatUsageLinear | kFormatUsageRender;
    QualitySettings& quality = *CreateObjectFromCode<QualitySettings>();
    m_ObjectIDs.push_back(quality.GetInstanceID());
    m_PreviousQuality = GetManagerBySlot(ManagerContext::kQualitySettings);
    // Has to come before Quality(), which looks the settings up again through
    // GetQualitySettingsPtr.
    SetManagerBySlot(ManagerContext::kQualitySettings, &quality);
    QualitySetting& level = Quality();
    level.shadows = 2;
    level.shadowDistance = 20.0f;
    level.shadowProjection = 1;
    m_Build = CreateObjectFromCode<BuildSettings>();
    m_ObjectIDs.push_back(m_Build->GetInstanceID());
    m_Build->hasShadows = true;
    m_Build->hasSoftShadows = true;
    m_Build->hasLocalLightShadows = true;
    SetManagerBySlot(ManagerContext::kBuildSettings, m_Build);
    m_PreviousProvider = &GetShadowMapProvider();
    SetShadowMapProvider(&m_Provider);
    // BuildDeferredActiveLights schedules no job while the results have no shadow cull data.
    ShadowCullData& record = m_Results.GetOrCreateShadowCullData();
    record.shadowDistance = 20.0f;
    record.farPlane = 1000.0f;
    // AddLight hands out references into the array.
    m_Results.activeLights.lights.reserve(32);
}

DeferredTestFixture::~DeferredTestFixture()
{
    m_Results.activeLights.Release();
    // m_Provider is destroyed right after this body, so the global provider must stop pointing at
    // it here.
    SetShadowMapProvider(m_PreviousProvider);
    SetManagerBySlot(ManagerContext::kBuildSettings, nullptr);
    SetManagerBySlot(ManagerContext::kQualitySettings, m_PreviousQuality);
    GetRenderBufferManager().GetTextures().GarbageCollect(0);
    GetGraphicsCaps() = m_SavedCaps;
}

QualitySetting& DeferredTestFixture::Quality()
{
    QualitySettings& quality = *GetQualitySettingsPtr();
    return quality.GetLevels()[size_t(quality.GetCurrentIndex())];
}

ActiveLight& DeferredTestFixture::AddLight(int type, const Vector3f& position, bool shadowed)
{
    SharedLightData* record = SharedLightData::Create(kMemDefault);
    Matrix4x4f localToWorld, worldToLocal;
    localToWorld.SetTR(position, Quaternionf::identity);
    Matrix4x4f::Invert_Affine(localToWorld, worldToLocal);
    record->SetTransform(localToWorld, worldToLocal);
    record->m_Type = type;
    record->m_Range = 10.0f;
    record->m_Shadows.m_Type = shadowed ? 1 : 0;
    // IDs run 5000, 5001, 5002 in order of adding; persistent shadow maps are looked up by this
    // ID.
    record->m_OwnerInstanceID = m_NextLightID++;
    record->Precalc(false);
    ActiveLights& lights = m_Results.activeLights;
    ActiveLight entry;
    entry.light = record;
    entry.type = type;
    entry.cullingMask = 0xFFFFFFFFu;
    entry.position = position;
    entry.range = 10.0f;
    // The light's own index, read before the push: a shadowed third light gets 2. -1 marks a light
    // that casts no shadow.
    entry.shadowCasterIndex = shadowed ? int32_t(lights.lights.size()) : -1;
    entry.shadowsVisible = shadowed ? 1 : 0;
    entry.onScreen = 1;
    // The main light is taken from entry 0, so a directional light added later stays an ordinary
    // one.
    if (type == kLightDirectional && lights.lights.empty())
        lights.hasMainLight = true;
    lights.lights.push_back(entry);
    // Stays valid while the array keeps within its reserved 32 entries.
    return lights.lights.back();
}
