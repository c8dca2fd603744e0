/*
 * Gathers the shadowed lights of one forward list, gets a map for each from the camera's
 * persistent table or by rendering it, and binds the maps for the draws. All the state sits in one
 * ForwardShadows, which is first initialised, then grown object by object with receiver bounds,
 * then given table entries or jobs, and then rendered. The draws ask for shadows light by light,
 * and the release at the end gives back temporary buffers and jobs. Work that calls out can
 * destroy the camera, so the prepare and render steps return false when it is gone, and the caller
 * must then stop using it.
 */
#include "Runtime/Rendering/Loops/ForwardShaderRenderLoopShadows.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Rendering/Lights/ActiveLight.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Loops/ForwardLightsBlock.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Lights/LightUtil.h"
#include "Runtime/Rendering/Shadows/PersistentShadowMaps.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/Rendering/Shadows/ShadowCasterCulling.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderKeywordMap.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <limits>

namespace ForwardShadowsDetail
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // World units added on each side of the receiver box before the casters are culled, so a flat
    // receiver such as a ground plane still has some thickness.
    constexpr float kReceiverBoundsGrowth = 0.01f;
    const ProfilerMarker s_CollectShadowsMarker(0, "RenderForwardOpaque.CollectShadows");

    // Parameter indices and the texture property id are resolved by name once and then reused, so
    // no draw pays for the string lookups.
    struct Builtins
    {
        int lightPositionRange = BuiltinVectorParamIndex("_LightPositionRange");
        int lightProjectionParams = BuiltinVectorParamIndex("_LightProjectionParams");
        int lightmapFade = BuiltinVectorParamIndex("trelm_LightmapFade");
        int lightShadowData = BuiltinVectorParamIndex("_LightShadowData");
        int shadowOffsets[4] = { BuiltinVectorParamIndex("_ShadowOffsets0"), BuiltinVectorParamIndex("_ShadowOffsets1"),
                                 BuiltinVectorParamIndex("_ShadowOffsets2"), BuiltinVectorParamIndex("_ShadowOffsets3") };
        int shadowFadeCenterAndType = BuiltinVectorParamIndex("trelm_ShadowFadeCenterAndType");
        int worldToShadow = BuiltinMatrixParamIndex("trelm_WorldToShadow0");
        int32_t shadowMapTexture = GetPropertyId("_ShadowMapTexture");
    };

    const Builtins& GetBuiltins()
    {
        // A function-local static is built on the first call, not at program load, so the name
        // lookups wait until the shadow code first runs.
        static const Builtins builtins;
        return builtins;
    }

    // The box is inverted on purpose: the minimum of +infinity and x is x, so the first Grow takes
    // over the added box exactly. Starting from a zero box would pull the origin into every
    // light's bounds.
    MinMaxAABB EmptyBox() { return MinMaxAABB(Vector3f(kInfinity, kInfinity, kInfinity), Vector3f(-kInfinity, -kInfinity, -kInfinity)); }

    void Grow(MinMaxAABB& box, const AABB& add)
    {
        const Vector3f min = add.GetMin(), max = add.GetMax();
        box.m_Min = Vector3f(std::min(box.m_Min.x, min.x), std::min(box.m_Min.y, min.y), std::min(box.m_Min.z, min.z));
        box.m_Max = Vector3f(std::max(box.m_Max.x, max.x), std::max(box.m_Max.y, max.y), std::max(box.m_Max.z, max.z));
    }

    // Both parts are needed: a light can ask for shadows in its settings and still have no caster
    // index from culling, and then there is nothing to render.
    bool HasShadows(const ActiveLight& light) { return light.light->m_Shadows.m_Type != 0 && light.shadowCasterIndex >= 0; }

    // Compares addresses only and never reads the camera, so it can be asked after a call that may
    // have destroyed it. The id has to be fetched before that call.
    bool StillThere(const Camera& camera, int32_t id) { return Object::IDToPointer(id) == &camera; }

    // The keyword of a single-pass stereo mode, or -1.
    int32_t StereoModeKeyword(int mode)
    {
        static const char* const kNames[3] = { "TRELM_SINGLE_PASS_STEREO", "STEREO_INSTANCING_ON", "STEREO_MULTIVIEW_ON" };
        const ShaderGlobalKeywordMap* map = GetShaderGlobalKeywordMap();
        // The range test comes before the array access: mode 2 reads kNames[1], while mode 0 or 4
        // gives -1 without touching the array.
        return mode >= 1 && mode <= 3 && map != nullptr ? map->Find(kNames[mode - 1]) : -1;
    }

    // Single-pass stereo switched off (mode and keyword) for the collection's set-up, and put
    // back as it was.
    class MonoForCollection
    {
    public:
        MonoForCollection(int mode, ShaderKeywordSet& keywords) : m_Mode(mode), m_Keywords(keywords), m_Keyword(StereoModeKeyword(mode))
        {
            if (m_Mode == 0)
                return;
            GetGfxDevice().SetStereoMode(0);
            if (m_Keyword >= 0)
            {
                // The old state is remembered so that Restore does not switch on a keyword that
                // was off before.
                m_WasEnabled = m_Keywords.IsEnabled(m_Keyword);
                m_Keywords.Disable(m_Keyword);
            }
        }
        // Must be called explicitly, as leaving the scope restores nothing. Clearing m_Mode at the
        // end turns a second call into a no-op.
        void Restore()
        {
            if (m_Mode == 0)
                return;
            GetGfxDevice().SetStereoMode(m_Mode);
            if (m_Keyword >= 0 && m_WasEnabled)
                m_Keywords.Enable(m_Keyword);
            m_Mode = 0;
        }

    private:
        int m_Mode;
        ShaderKeywordSet& m_Keywords;
        int32_t m_Keyword;
        bool m_WasEnabled = false;
    };

    // The persistent table keeps the receivers' matrices, the cascade count, the split spheres
    // (the 16-float block) and the far split distances (the four-float vector); shadowFlags
    // bit 0 marks a screen-space mask. Only a map rendered in the same call is collected, so
    // the split data of a stored map is never read back.
    constexpr int32_t kCachedScreenSpace = 1;

    // Stores shadowed.map as it stands at the time of the call. After a mono collection that is
    // the screen-space mask, and the flag bit records this so that a later hit picks the matching
    // keywords.
    CachedShadowMap ToCached(const ForwardShadowedLight& shadowed)
    {
        CachedShadowMap cached;
        cached.shadowMap = shadowed.map;
        std::copy(shadowed.receiver.worldToShadow, shadowed.receiver.worldToShadow + 4, cached.worldToShadow);
        // Entry 0 of splitDistances is skipped: the far distances of the four cascades are entries
        // 1 to 4.
        const float* far = shadowed.receiver.splitDistances + 1;
        cached.shadowParams = Vector4f(far[0], far[1], far[2], far[3]);
        cached.cascadeCount = shadowed.receiver.cascadeCount;
        for (int i = 0; i < 4; ++i)
        {
            const Vector4f& sphere = shadowed.receiver.splitSpheres[i];
            // Spheres are flattened four floats at a time, so sphere 2 fills elements 8 to 11.
            cached.cascadeParams[i * 4 + 0] = sphere.x;
            cached.cascadeParams[i * 4 + 1] = sphere.y;
            cached.cascadeParams[i * 4 + 2] = sphere.z;
            cached.cascadeParams[i * 4 + 3] = sphere.w;
        }
        cached.shadowFlags = shadowed.screenSpace ? kCachedScreenSpace : 0;
        return cached;
    }

    void FromCached(const CachedShadowMap& cached, ForwardShadowedLight& shadowed)
    {
        shadowed.map = cached.shadowMap;
        std::copy(cached.worldToShadow, cached.worldToShadow + 4, shadowed.receiver.worldToShadow);
        shadowed.receiver.cascadeCount = cached.cascadeCount;
        shadowed.screenSpace = (cached.shadowFlags & kCachedScreenSpace) != 0;
        // A persistent light has no job, so this flag is what lets it through HasMapSource and
        // past the rendering step. With ownsMap false the map stays with the table when the light
        // is released.
        shadowed.persistent = true;
        shadowed.ownsMap = false;
    }

    // Looks the light up in the table, else schedules its job; false when it has neither.
    bool PrepareLight(ForwardShadowedLight& shadowed, Camera& camera, CullResults& results)
    {
        const SharedLightData& light = *shadowed.light->light;
        // The table is keyed by the instance id of the light's owner. A hit ends the work here: no
        // culling is scheduled and the receiver bounds are not used.
        if (const CachedShadowMap* cached = FindPersistentShadowMap(camera.GetPersistentShadowMaps(), light.m_OwnerInstanceID))
        {
            FromCached(*cached, shadowed);
            return true;
        }
        if (results.shadowCullData == nullptr)
            return false;
        // The box is widened on both sides, so 2 to 5 on an axis becomes 1.99 to 5.01, and the
        // widened box is kept in the light as well as passed to the job.
        MinMaxAABB bounds = shadowed.receiverBounds;
        const Vector3f growth(kReceiverBoundsGrowth, kReceiverBoundsGrowth, kReceiverBoundsGrowth);
        bounds.m_Min = bounds.m_Min - growth;
        bounds.m_Max = bounds.m_Max + growth;
        shadowed.receiverBounds = bounds;
        shadowed.job = ScheduleShadowMapJob(results, *shadowed.light, bounds, *results.shadowCullData);
        // A null job means that no map can be rendered for this light; the caller decides whether
        // the light is dropped or stays listed.
        return shadowed.job != nullptr;
    }

    // Gives back what this light holds and clears the pointers, so a second call releases nothing
    // twice. A map that belongs to the persistent table is only forgotten here, not released.
    void ReleaseLight(ForwardShadowedLight& shadowed)
    {
        if (shadowed.job != nullptr)
            shadowed.job->Release();
        shadowed.job = nullptr;
        if (shadowed.ownsMap && shadowed.map != nullptr)
            GetRenderBufferManager().ReleaseTempBuffer(shadowed.map);
        // The stereo mask has no ownership flag because it never goes into the table; if there is
        // one, it is released here.
        if (shadowed.stereoMask != nullptr)
            GetRenderBufferManager().ReleaseTempBuffer(shadowed.stereoMask);
        shadowed.map = nullptr;
        shadowed.stereoMask = nullptr;
        shadowed.ownsMap = false;
    }

    // The main directional light's cascades collected into the camera's screen-space mask,
    // which replaces the map (the collection gives the map back). False when the camera went.
    bool CollectMainLightShadows(ForwardShadows& shadows, ForwardShadowedLight& shadowed, Camera& camera, ShaderPassContext& passContext,
                                 const ShadowCullData* record, Texture* spotTexture, Texture* pointTexture)
    {
        ProfilerMarkerScope marker(s_CollectShadowsMarker);
        GfxDevice& device = GetGfxDevice();
        device.BeginProfileEvent(s_CollectShadowsMarker.name);
        // Read up front, because the id can no longer be asked of the camera once it has been
        // destroyed.
        const int32_t cameraID = camera.GetInstanceID();
        const SharedLightData& light = *shadowed.light->light;
        camera.SetupRenderWithCurrentMatrices(passContext, 0);
        const int stereoMode = GetShadowSinglePassStereoMode();
        MonoForCollection mono(stereoMode, passContext.m_Keywords);
        // stereoMask is still unset at this point, so this binds the real shadow map as the source
        // of the collection. It therefore has to come before the mask is stored below.
        SetupShadowReceiverParams(*shadowed.light, shadowed, passContext, record);
        const float width = float(shadowed.map->GetDataWidth()), height = float(shadowed.map->GetDataHeight());
        // Size and reciprocal size: a 2048 by 1024 map gives (2048, 1024, 1/2048, 1/1024). A zero
        // dimension gives 0 instead of a division by zero.
        const Vector4f textureSize(width, height, width > 0.0f ? 1.0f / width : 0.0f, height > 0.0f ? 1.0f / height : 0.0f);
        SetCascadeShadowConstants(shadowed.receiver.worldToShadow, shadowed.receiver.cascadeCount, shadowed.receiver.splitDistances,
                                  shadowed.receiver.splitSpheres, textureSize, passContext);
        Texture* cookie = shadowed.light->hasCookie != 0 ? light.m_Cookie.Get() : nullptr;
        SetLightColorAndTexture(light, passContext, cookie, spotTexture, pointTexture, 1.0f);
        mono.Restore();
        RenderTexture* mask =
            RenderScreenSpaceShadowMap(camera, light, shadowed.map, light.m_Shadows.m_Type, shadows.shadowProjection, passContext, 0);
        // In single-pass stereo the collection keeps the map: the mask is the frame's own.
        if (stereoMode != 0)
        {
            shadowed.stereoMask = mask;
        }
        else
        {
            // From here on the mask stands in for the map. If the collection returned null, the
            // light has no map and FindWithMap treats it as unshadowed.
            shadowed.map = mask;
            shadowed.ownsMap = mask != nullptr;
            shadowed.screenSpace = true;
        }
        // Ended before the camera check, so the profile event is closed on both outcomes.
        device.EndProfileEvent();
        return StillThere(camera, cameraID);
    }

    // The light's keywords and map: the persistent one's matrices, or rendered now; then a
    // directional light's screen-space mask, and a new map offered to the table. False when
    // the camera went.
    bool RenderLightShadowMap(ForwardShadows& shadows, ForwardShadowedLight& shadowed, Camera& camera, ShaderPassContext& passContext,
                              const ShadowCullData* record, Texture* spotTexture, Texture* pointTexture)
    {
        // Runs for one light that passed HasMapSource: without a persistent map the job is
        // dereferenced below, so it must not be null.
        const int32_t cameraID = camera.GetInstanceID();
        const SharedLightData& light = *shadowed.light->light;
        SetShadowKeywords(passContext.m_Keywords, light.m_Type, light.m_Shadows.m_Type, shadows.shadowProjection, false, shadows.softShadows);
        const bool stereo = GetShadowSinglePassStereoMode() != 0;
        if (!shadowed.persistent)
        {
            GfxDevice& device = GetGfxDevice();
            if (stereo)
                device.PushStereoMatrices();
            shadowed.map = RenderShadowMap(*shadowed.job, passContext, 0);
            shadowed.ownsMap = shadowed.map != nullptr;
            shadowed.receiver = shadowed.job->GetReceiverData();
            // The pop comes before the early return, so the device's stereo matrix stack stays
            // balanced even when the camera is gone.
            if (stereo)
                device.PopStereoMatrices();
            if (!StillThere(camera, cameraID))
                return false;
        }
        const GraphicsSettings* graphics = GetGraphicsSettingsPtr();
        const bool screenSpaceTier = graphics != nullptr && graphics->GetCurrentTierSettings().useCascadedShadowMaps;
        // Only directional lights are collected into screen space, and only on tiers with cascaded
        // shadow maps. Other lights, and directional ones on other tiers, keep the plain map,
        // which the draws sample directly.
        if (screenSpaceTier && shadowed.map != nullptr && light.m_Type == kLightDirectional)
        {
            // Stereo collects every call: its mask is the frame's, never stored.
            if (!shadowed.persistent || stereo)
            {
                // The rendering above worked on the same pass context, so the keywords are set
                // again here and not assumed to be unchanged.
                SetShadowKeywords(passContext.m_Keywords, kLightDirectional, light.m_Shadows.m_Type, shadows.shadowProjection, false, shadows.softShadows);
                if (!CollectMainLightShadows(shadows, shadowed, camera, passContext, record, spotTexture, pointTexture))
                    return false;
            }
        }
        else
        {
            ClearShadowKeywords(passContext.m_Keywords);
        }
        // Comes after the collection, so in mono the table gets the finished mask, and in stereo
        // the plain map.
        if (!shadowed.persistent && shadowed.map != nullptr)
        {
            PersistentShadowMaps& table = camera.GetPersistentShadowMaps();
            // The table is searched again because it is only known to have lacked this light when
            // PrepareLight ran. If an entry exists by now, the new map stays owned by this light
            // and is released at the end of the call.
            if (FindPersistentShadowMap(table, light.m_OwnerInstanceID) == nullptr)
            {
                AddPersistentShadowMap(table, ToCached(shadowed), light.m_OwnerInstanceID);
                // Ownership passes to the table; leaving the flag set would make ReleaseLight give
                // back a buffer the table still refers to.
                shadowed.ownsMap = false;
            }
        }
        return true;
    }

    bool HasMapSource(const ForwardShadowedLight& shadowed) { return shadowed.light != nullptr && (shadowed.job != nullptr || shadowed.persistent); }
}

ForwardShadowedLight::ForwardShadowedLight() : receiverBounds(ForwardShadowsDetail::EmptyBox()) {}

// Lights are matched by address, so the pointer must come from the same active lights that the
// receivers were gathered from. A light that is listed but got no map returns null, just like one
// that is not listed.
const ForwardShadowedLight* ForwardShadows::FindWithMap(const ActiveLight* light) const
{
    if (light == nullptr)
        return nullptr;
    if (main.light == light)
        return main.map != nullptr ? &main : nullptr;
    for (const ForwardShadowedLight& shadowed : additional)
        if (shadowed.light == light)
            return shadowed.map != nullptr ? &shadowed : nullptr;
    return nullptr;
}

void InitForwardShadows(ForwardShadows& shadows, bool opaque)
{
    // Otherwise the flags stay as constructed. AddObjectShadowReceivers does nothing without
    // mainLightShadows, so that one flag switches off the whole gathering.
    if (!opaque || !AreShadowsEnabled(true))
        return;
    const QualitySettings* quality = GetQualitySettingsPtr();
    const BuildSettings* build = GetBuildSettingsPtr();
    shadows.mainLightShadows = true;
    shadows.localLightShadows = build != nullptr && build->hasLocalLightShadows;
    // Without quality settings the distance is 0, and a local light then counts only if its range
    // reaches the camera's plane.
    shadows.shadowDistance = quality != nullptr ? quality->GetCurrent().shadowDistance : 0.0f;
    shadows.shadowProjection = quality != nullptr ? quality->GetCurrent().shadowProjection : 0;
}

bool IsShadowReceiverInRange(const ShadowCullData& record, const AABB& bounds)
{
    if (record.useCullingSphere != 0)
    {
        // The gap between box and sphere centre on each axis, 0 where the box spans the centre. An
        // offset of 5 with extent 2 leaves 3; with a gap of 4 on a second axis the squared
        // distance is 9 + 16 = 25, which a radius of 5 just accepts.
        const Vector3f outside = Vector3f(std::max(std::fabs(bounds.m_Center.x - record.cullingSphereCenter.x) - bounds.m_Extent.x, 0.0f),
                                          std::max(std::fabs(bounds.m_Center.y - record.cullingSphereCenter.y) - bounds.m_Extent.y, 0.0f),
                                          std::max(std::fabs(bounds.m_Center.z - record.cullingSphereCenter.z) - bounds.m_Extent.z, 0.0f));
        return Dot(outside, outside) <= record.cullingSphereRadiusSquared;
    }
    const Plane& far = record.shadowCullPlanes[kFrustumFar];
    const Vector3f& n = far.normal;
    // The box's half size measured along the plane normal. The box is kept if any part lies on the
    // positive side: a centre at -3 with reach 4 gives 1 and stays, with reach 2 it gives -1 and
    // is out.
    const float reach = std::fabs(n.x) * bounds.m_Extent.x + std::fabs(n.y) * bounds.m_Extent.y + std::fabs(n.z) * bounds.m_Extent.z;
    return far.GetDistanceToPoint(bounds.m_Center) + reach >= 0.0f;
}

void AddShadowReceiverBounds(dynamic_array<ForwardShadowedLight>& lights, const ActiveLight& light, const AABB& box, const Matrix4x4f& worldToCamera,
                             float shadowDistance)
{
    // Each light has one entry in the list. A light already there skips the distance test, which
    // it passed when it was added.
    for (ForwardShadowedLight& shadowed : lights)
        if (shadowed.light == &light)
        {
            ForwardShadowsDetail::Grow(shadowed.receiverBounds, box);
            return;
        }
    if (light.type != kLightDirectional)
    {
        // Camera space looks down -z.
        const float depth = -worldToCamera.MultiplyPoint3x4(light.position).z;
        // Tests the nearest depth the light can reach: with shadowDistance 40 and range 10, a
        // light at depth 50 is kept and one at 51 is not. Written as a negation so that a NaN
        // depth also rejects the light.
        if (!(depth - light.range <= shadowDistance))
            return;
    }
    // Adding can move the array, so references to its entries must not be held across calls while
    // receivers are still being gathered.
    ForwardShadowedLight& shadowed = lights.emplace_back();
    shadowed.light = &light;
    ForwardShadowsDetail::Grow(shadowed.receiverBounds, box);
}

void AddObjectShadowReceivers(ForwardShadows& shadows, const ForwardLightsBlock& block, const RenderNode& node, bool forwardAddReceivesShadows,
                              const ShadowCullData* record, const Matrix4x4f& worldToCamera)
{
    using namespace ForwardShadowsDetail;
    if (!shadows.mainLightShadows || record == nullptr || (node.rendererFlags & BaseRenderer::kReceiveShadowsBit) == 0)
        return;
    if (!IsShadowReceiverInRange(*record, node.worldAABB))
        return;
    // For this node kind customData starts with an AABB, which is used for the light's receiver
    // bounds instead of the world box. The range test above uses the world box in either case.
    const AABB& box = node.nodeKind == kRenderNodeBoundsFirst && node.customData != nullptr ? *static_cast<const AABB*>(node.customData) : node.worldAABB;
    if (const ActiveLight* mainLight = block.mainLight; mainLight != nullptr && HasShadows(*mainLight))
    {
        // The first shadowed main light takes the main slot. An object whose main light is a
        // different one puts it in the additional list, even when local light shadows are off,
        // because that switch is only checked further down.
        if (shadows.main.light == nullptr || shadows.main.light == mainLight)
        {
            shadows.main.light = mainLight;
            Grow(shadows.main.receiverBounds, box);
        }
        else
        {
            AddShadowReceiverBounds(shadows.additional, *mainLight, box, worldToCamera, shadows.shadowDistance);
        }
    }
    if (!shadows.localLightShadows || !forwardAddReceivesShadows)
        return;
    for (int32_t k = 0; k < block.additionalLightCount; ++k)
    {
        const ActiveLight& light = *block.GetLights()[k];
        // The main slot's light is skipped because it already has an entry and would otherwise get
        // a second map. Area lights get no map here.
        if (&light == shadows.main.light || !HasShadows(light) || light.shadowsVisible == 0 || light.type == kLightRectangle || light.type == kLightDisc)
            continue;
        AddShadowReceiverBounds(shadows.additional, light, box, worldToCamera, shadows.shadowDistance);
    }
}

bool PrepareLightShadows(ForwardShadows& shadows, Camera& camera, CullResults& results)
{
    using namespace ForwardShadowsDetail;
    const int32_t cameraID = camera.GetInstanceID();
    if (shadows.main.light != nullptr)
    {
        // The result is held until the camera check is done, since a destroyed camera ends the
        // whole step whatever the light got.
        const bool kept = PrepareLight(shadows.main, camera, results);
        if (!StillThere(camera, cameraID))
            return false;
        // Resetting the slot removes the light completely, so it no longer counts towards
        // anyShadows and draws find no shadows for it.
        if (!kept)
            shadows.main = ForwardShadowedLight();
    }
    // An additional light without either stays listed (it still counts for loop flag bit 0)
    // and renders no map.
    for (size_t i = 0; i < shadows.additional.size(); ++i)
    {
        PrepareLight(shadows.additional[i], camera, results);
        if (!StillThere(camera, cameraID))
            return false;
    }
    return true;
}

bool RenderShadowMaps(ForwardShadows& shadows, Camera& camera, ShaderPassContext& passContext, uint32_t renderSetupFlags,
                      const ShadowCullData* record, Texture* spotTexture, Texture* pointTexture)
{
    using namespace ForwardShadowsDetail;
    GfxDevice& device = GetGfxDevice();
    const int32_t cameraID = camera.GetInstanceID();
    device.BeginShadowRendering();
    ClearShadowKeywords(passContext.m_Keywords);
    // Counts listed lights, not maps: an additional light that got neither table entry nor job
    // still makes this true.
    shadows.anyShadows = shadows.main.light != nullptr || !shadows.additional.empty();
    const BuildSettings* build = GetBuildSettingsPtr();
    const QualitySettings* quality = GetQualitySettingsPtr();
    // No device in this engine refuses soft shadows.
    shadows.softShadows = build != nullptr && build->hasShadows && build->hasSoftShadows && quality != nullptr && quality->GetCurrent().shadows > 1 &&
        quality->GetCurrent().shadowDistance > 0.0f;
    if (record != nullptr)
    {
        Vector4f centerAndType;
        float distance = 0.0f, fadeRadius = 0.0f;
        GetShadowFadeCenterAndType(*record, centerAndType, distance, fadeRadius);
        // The fade centre depends on the cull record and not on a light, so it is set once before
        // the maps.
        device.SetBuiltinVector(GetBuiltins().shadowFadeCenterAndType, centerAndType);
    }
    bool alive = true;
    if (HasMapSource(shadows.main))
        alive = RenderLightShadowMap(shadows, shadows.main, camera, passContext, record, spotTexture, pointTexture);
    // Each call out may destroy the camera: the loop re-reads the array and stops then.
    for (size_t i = 0; alive && i < shadows.additional.size(); ++i)
        if (HasMapSource(shadows.additional[i]))
            alive = RenderLightShadowMap(shadows, shadows.additional[i], camera, passContext, record, spotTexture, pointTexture);
    if (alive && shadows.anyShadows)
    {
        // Shadow rendering has changed matrices and render target, so the camera's own are set up
        // again before the list draws. The keywords are then cleared so that the draws start
        // without those of the last light.
        camera.SetupRenderWithCurrentMatrices(passContext, renderSetupFlags | kRenderFlagSetupRenderTarget);
        ClearShadowKeywords(passContext.m_Keywords);
    }
    // Reached even when the camera is gone, so that the begin above always has its end.
    device.EndShadowRendering();
    return alive && StillThere(camera, cameraID);
}

void SetupShadowReceiverParams(const ActiveLight& light, const ForwardShadowedLight& shadowed, ShaderPassContext& passContext, const ShadowCullData* record)
{
    using namespace ForwardShadowsDetail;
    // Receivers in single-pass stereo read the frame's mask; the collection reads the map.
    RenderTexture* map = shadowed.stereoMask != nullptr ? shadowed.stereoMask : shadowed.map;
    if (map == nullptr)
        return;
    const Builtins& builtins = GetBuiltins();
    GfxDevice& device = GetGfxDevice();
    ShaderTexturePropertyName name;
    name.name = builtins.shadowMapTexture;
    passContext.m_Properties.SetTextureWithDimension(name, map);
    // Only the first matrix is set here. The collection sets all cascades through
    // SetCascadeShadowConstants, and once there is a mask the draws need no cascade choice.
    device.SetBuiltinMatrix(builtins.worldToShadow, shadowed.receiver.worldToShadow[0]);
    const SharedLightData& data = *light.light;
    if (data.m_Type == kLightPoint)
    {
        const float range = data.m_Range;
        device.SetBuiltinVector(builtins.lightPositionRange, Vector4f(light.position.x, light.position.y, light.position.z, 1.0f / range));
        // d and c act as far and near distance in the two depth terms of a perspective projection.
        // With range 10 and a near plane of at most 0.1, d is 10.1 and c is 0.1, giving about
        // -1.01 and -0.101. The light's own near plane wins when it is larger than c.
        const float d = 1.01f * range;
        const float c = std::max(data.m_Shadows.m_NearPlane, std::min(0.01f * range, 0.1f));
        device.SetBuiltinVector(builtins.lightProjectionParams, Vector4f(d / (c - d), d * c / (c - d), data.m_Shadows.m_Bias, 0.97f));
    }
    if (record != nullptr)
    {
        Vector4f centerAndType;
        float distance = 0.0f, fadeRadius = 0.0f;
        GetShadowFadeCenterAndType(*record, centerAndType, distance, fadeRadius);
        Vector4f fade;
        // The light's strength goes into the fade, so the vector is computed per light, and the
        // same value is written to both parameters below.
        CalculateShadowFadeVector(record->farPlane, fade, data.m_Shadows.m_Strength, distance, fadeRadius);
        device.SetBuiltinVector(builtins.lightmapFade, fade);
        device.SetBuiltinVector(builtins.lightShadowData, fade);
    }
    const float width = float(map->GetDataWidth()), height = float(map->GetDataHeight());
    // Half a texel in texture coordinates, about 0.00049 for a width of 1024. The four offsets
    // below are the corners around a sample point, in the order (-,-), (+,-), (-,+), (+,+).
    const float hx = width > 0.0f ? 0.5f / width : 0.0f, hy = height > 0.0f ? 0.5f / height : 0.0f;
    device.SetBuiltinVector(builtins.shadowOffsets[0], Vector4f(-hx, -hy, 0.0f, 0.0f));
    device.SetBuiltinVector(builtins.shadowOffsets[1], Vector4f(hx, -hy, 0.0f, 0.0f));
    device.SetBuiltinVector(builtins.shadowOffsets[2], Vector4f(-hx, hy, 0.0f, 0.0f));
    device.SetBuiltinVector(builtins.shadowOffsets[3], Vector4f(hx, hy, 0.0f, 0.0f));
}

bool ApplyForwardLightShadows(const ForwardShadows& shadows, const ActiveLight* light, ShaderPassContext& passContext, const ShadowCullData* record)
{
    const ForwardShadowedLight* shadowed = shadows.FindWithMap(light);
    // On false neither keywords nor device state are touched, so whatever an earlier light set is
    // still in place and the caller has to deal with it.
    if (shadowed == nullptr)
        return false;
    SetupShadowReceiverParams(*light, *shadowed, passContext, record);
    const SharedLightData& data = *light->light;
    // Two cases mean a mask: a mono collection sets the flag and replaces the map, while a stereo
    // collection leaves the flag alone and fills stereoMask.
    const bool screenSpace = shadowed->screenSpace || shadowed->stereoMask != nullptr;
    SetShadowKeywords(passContext.m_Keywords, data.m_Type, data.m_Shadows.m_Type, shadows.shadowProjection, screenSpace, shadows.softShadows);
    return true;
}

void ReleaseShadowMaps(ForwardShadows& shadows)
{
    using namespace ForwardShadowsDetail;
    // Buffers and jobs are released before the entries are reset or cleared, since the pointers to
    // them are lost afterwards. The fresh main entry also drops the persistent flag and the old
    // receiver bounds.
    ReleaseLight(shadows.main);
    for (ForwardShadowedLight& shadowed : shadows.additional)
        ReleaseLight(shadowed);
    shadows.main = ForwardShadowedLight();
    shadows.additional.clear();
}
