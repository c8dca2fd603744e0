/*
 * Turns a light's shadow map into a camera-sized screen mask by drawing one full-screen quad with
 * the collection shader. CollectScreenSpaceShadows checks the graphics settings for a usable
 * shader, sets the collection keywords, renders the mask through the pass ChoosePass picks, then
 * switches to the keywords receivers need. The material is process-wide and kept between calls.
 * The incoming map is taken over on every path and goes back to the pool through GiveBack unless
 * single-pass stereo is on; the returned mask belongs to the caller.
 */
#include "Runtime/Rendering/Shadows/ScreenSpaceShadows.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/DeviceMatrices.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/RenderNodes/KeptShaderMaterial.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Rendering/Shadows/ShadowMapKeywords.h"
#include "Runtime/Rendering/Shadows/ShadowMapProvider.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <atomic>
#include <cmath>

#define TRELM_LOG_SOURCE "Runtime/Camera/Shadows/ScreenSpaceShadows"

namespace ScreenSpaceShadowsDetail
{
    const ProfilerMarker s_CollectMarker(0, "Shadows.CollectShadows");
    constexpr int kBeforeScreenspaceMask = 2;
    constexpr int kAfterScreenspaceMask = 3;
    constexpr uint32_t kClearColorAndDepth = 3;

    // The process-wide material of the collection shader, dropped by its own clean-up, which
    // runs before the object model's (order 0 after -1).
    KeptShaderMaterial s_Material;
    void Cleanup(void*) { s_Material.Release(); }
    RegisterRuntimeInitializeAndCleanup s_Cleanup(nullptr, &Cleanup, 0);

    // The pass of the active sub-shader tagged "ShadowmapFilter" = value, or -1.
    int32_t FindFilterPass(const Shader& shader, const char* value)
    {
        const ShaderImpl* impl = shader.GetShaderImpl();
        // An index outside the list leaves nothing to search, which callers see just like a
        // missing tag.
        const int32_t active = shader.GetActiveSubShaderIndex();
        if (impl == nullptr || active < 0 || size_t(active) >= impl->subShaders.size())
            return -1;
        const int32_t tag = ShaderTags::FindTagID("ShadowmapFilter");
        const int32_t wanted = ShaderTags::FindTagID(value);
        const SubShader& sub = *impl->subShaders[size_t(active)];
        for (size_t i = 0; i < sub.passes.size(); ++i)
            for (const auto& entry : sub.passes[i]->tags)
                if (entry.first == tag && entry.second == wanted)
                    return int32_t(i);
        return -1;
    }

    // Picks the filter pass by preference and falls back to pass 0. Soft and forced tries the
    // forced soft tag, then plain PCF_SOFT; hard and forced tries only its own forced tag; hard
    // and unforced searches nothing. A shader with a single untagged pass thus yields 0 for every
    // combination.
    int32_t ChoosePass(const Shader& shader, bool soft, bool forced)
    {
        int32_t pass = -1;
        if (soft && forced)
            pass = FindFilterPass(shader, "PCF_SOFT_FORCE_INV_PROJECTION_IN_PS");
        if (soft && pass < 0)
            pass = FindFilterPass(shader, "PCF_SOFT");
        if (!soft && forced)
            pass = FindFilterPass(shader, "HardShadow_FORCE_INV_PROJECTION_IN_PS");
        return pass < 0 ? 0 : pass;
    }

    // In single-pass stereo the render loop keeps the map for the frame.
    void GiveBack(RenderTexture* shadowMap)
    {
        if (shadowMap != nullptr && GetShadowSinglePassStereoMode() == 0)
            GetRenderBufferManager().ReleaseTempBuffer(shadowMap);
    }

    void SetBit(ShaderKeywordSet& keywords, int bit, bool on)
    {
        if (on)
            keywords.Enable(bit);
        else
            keywords.Disable(bit);
    }
}

void CleanupScreenSpaceShadows()
{
    using namespace ScreenSpaceShadowsDetail;
    // Does the same as the registered clean-up, but on demand; the next collection asks s_Material
    // for the material again.
    s_Material.Release();
}

RenderTexture* CollectScreenSpaceShadows(Camera& camera, const SharedLightData& light, RenderTexture* shadowMap, int32_t shadowType, int32_t projection,
                                         ShaderPassContext& passContext, uint32_t renderTargetFlags)
{
    using namespace ScreenSpaceShadowsDetail;
    GraphicsSettings* graphics = GetGraphicsSettingsPtr();
    BuiltinShaderSettings* setting = graphics != nullptr ? &graphics->GetBuiltinShaderSettings(GraphicsSettings::kScreenSpaceShadows) : nullptr;
    // Mode 0 switches the feature off even when a shader is assigned. The steps below pass null
    // on, so a single check covers missing settings, shader, material and passes.
    Shader* shader = setting != nullptr && setting->m_Mode != 0 ? setting->m_Shader.Get() : nullptr;
    Material* material = shader != nullptr ? s_Material.For(*shader) : nullptr;
    const ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
    const int32_t active = shader != nullptr ? shader->GetActiveSubShaderIndex() : -1;
    if (material == nullptr || impl == nullptr || active < 0 || size_t(active) >= impl->subShaders.size() || impl->subShaders[size_t(active)]->passes.empty())
    {
        static std::atomic<bool> s_Warned{ false };
        // exchange returns the old value, so only the first caller to get here prints, even with
        // several threads.
        if (!s_Warned.exchange(true))
            TRELM_WARNING("Screenspace cascaded shadow map support is disabled in graphics settings");
        GiveBack(shadowMap);
        return nullptr;
    }

    ProfilerMarkerScope marker(s_CollectMarker);
    ShaderKeywordSet& keywords = passContext.m_Keywords;
    // Type 1 with projection 1 gives true; type 1 with projection 0, or type 0 with any
    // projection, gives false.
    const bool splitSpheres = projection == 1 && shadowType != 0;
    // Clears what an earlier light left. The loop relies on the shadow keyword bits being
    // contiguous from depth to split spheres.
    for (int bit = kShadowKeywordDepth; bit <= kShadowKeywordSplitSpheres; ++bit)
        keywords.Disable(bit);
    keywords.Enable(kShadowKeywordDepth);
    SetBit(keywords, kShadowKeywordSplitSpheres, splitSpheres);

    GfxDevice& device = GetGfxDevice();
    // The mask's box leaves the mono matrices to the caller, never the eyes.
    ScopedStereoEyeMatrices eyes(device);
    const RectInt pixels = camera.GetPixelRectRounded();
    RenderTexture* mask = GetRenderBufferManager().GetTempBuffer(pixels.width, pixels.height, 0, kFormatRGBA8_UNorm, 0);
    // A pooled buffer may not be created on the device yet, so that happens here; if it fails,
    // both the mask and the map are given back.
    if (mask == nullptr || (!mask->IsCreated() && !mask->Create()))
    {
        if (mask != nullptr)
            GetRenderBufferManager().ReleaseTempBuffer(mask);
        GiveBack(shadowMap);
        return nullptr;
    }
    mask->SetName("Screenspace ShadowMap");
    RenderTexture::SetActive(mask, 0, -1, 0, renderTargetFlags);
    device.Clear(kClearColorAndDepth, ColorRGBAf(1.0f, 0.0f, 1.0f, 0.0f), 1.0f, 0);
    LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);
    ShaderTexturePropertyName name;
    name.name = GetPropertyId("_ShadowMapTexture");
    // Bound before the light's command buffers run, so that they as well as the collection pass
    // can read the map.
    passContext.m_Properties.SetTextureWithDimension(name, shadowMap);
    light.m_CommandBuffers.ExecuteCommandBuffers(kBeforeScreenspaceMask, ~0u, passContext, nullptr);

    const BuildSettings* build = GetBuildSettingsPtr();
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Decides the filter pass only; the receivers' soft keyword further down follows shadowType
    // alone.
    const bool soft = build != nullptr && build->hasShadows && build->hasSoftShadows && quality != nullptr && quality->GetCurrent().shadows == 2 &&
        quality->GetCurrent().shadowDistance > 0.0f && shadowType == 2;
    const Matrix4x4f& cameraProjection = camera.GetProjectionMatrix();
    // True for an explicitly set projection whose last row differs from (0, 0, 0, 1). A
    // perspective matrix with -1 in column 2 qualifies; an orthographic one does not.
    const bool forced = camera.GetProjectionMatrixMode() == Camera::kProjectionMatrixModeExplicit &&
        (cameraProjection.Get(3, 0) != 0.0f || cameraProjection.Get(3, 1) != 0.0f || cameraProjection.Get(3, 2) != 0.0f || cameraProjection.Get(3, 3) != 1.0f);
    ShaderPass& pass = *impl->subShaders[size_t(active)]->passes[size_t(ChoosePass(*shader, soft, forced))];
    int32_t channels = -1;
    if (const SharedMaterialData* data = material->GetSharedMaterialData())
        channels = ApplySharedMaterialPass(*data, passContext, shader, pass, nullptr);

    // Camera-space rays to the far plane through the corners (0, 0), (1, 0), (1, 1), (0, 1).
    Vector3f corners[4];
    camera.CalculateFrustumCorners(Rectf(0.0f, 0.0f, 1.0f, 1.0f), camera.GetFar(), Camera::kMono, corners);
    // Corners 1 and 3 trade places so that the rays follow the vertex order of u and v: vertex 1
    // at (1, 0) takes corners[3].
    const Vector3f rays[4] = { corners[0], corners[3], corners[2], corners[1] };
    const float u[4] = { 0.0f, 1.0f, 1.0f, 0.0f };
    const float v[4] = { 0.0f, 0.0f, 1.0f, 1.0f };
    device.ImmediateBegin(kPrimitiveQuads, channels);
    for (int i = 0; i < 4; ++i)
    {
        device.ImmediateTexCoord(0, u[i], v[i], 0.0f);
        device.ImmediateTexCoord(1, rays[i].x, rays[i].y, rays[i].z);
        // Under the ortho matrix loaded above, 0 to 1 spans the whole target, and 0.1 lies inside
        // its -1 to 100 depth range.
        device.ImmediateVertex(u[i], v[i], 0.1f);
    }
    device.ImmediateEnd();
    // The map may return to the pool only now, after the quad that samples it.
    GiveBack(shadowMap);

    // What the receivers sample with.
    SetBit(keywords, kShadowKeywordSoft, shadowType == 2);
    // Set again because the command buffers and the material pass were handed this same context in
    // between.
    SetBit(keywords, kShadowKeywordSplitSpheres, splitSpheres);
    keywords.Disable(kShadowKeywordDepth);
    keywords.Disable(kShadowKeywordCube);
    keywords.Enable(kShadowKeywordScreen);
    light.m_CommandBuffers.ExecuteCommandBuffers(kAfterScreenspaceMask, ~0u, passContext, nullptr);
    return mask;
}
