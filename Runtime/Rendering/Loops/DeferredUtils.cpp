/*
 * Prepares what a deferred render needs around its draws: a depth-normals texture, a list of
 * lights with their shadow-map jobs, and the probe values of each node. The light list owns one
 * reference per job, so a build has to be paired with a release, while its light pointers borrow
 * from the cull's array. The per-draw setters choose a value from the light-probe mode and pass it
 * to a state object that skips what was already sent. Custom property sheets can supply those
 * values themselves, under tagged names of the built-in vectors.
 */
#include "Runtime/Rendering/Loops/DeferredUtils.h"

#include "Runtime/Rendering/Lights/ActiveLight.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/CameraStack.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Cameras/DeviceMatrices.h"
#include "Runtime/Rendering/RenderNodes/KeptShaderMaterial.h"
#include "Runtime/Rendering/Shadows/PersistentShadowMaps.h"
#include "Runtime/Rendering/Probes/ProbeSamplingContext.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/Rendering/RenderNodes/RenderNode.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeBatcher.h"
#include "Runtime/Rendering/Shadows/ShadowMapProvider.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/GeneratedTextures/GeneratedTextures.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Math/RectInt.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/SubShader.h"

#include <limits>

namespace DeferredUtilsDetail
{
    // Tag that turns a built-in vector's index into a property name of a sheet: index 5 becomes
    // 0x40000005. Whoever fills the sheet has to use the same tag.
    constexpr uint32_t kBuiltinVectorName = 0x40000000u;
    constexpr uint32_t kClearColor = 1;
    constexpr uint32_t kLightProbeUsageProxyVolume = 2;
    constexpr int kTextureDimension3D = 3;

    KeptShaderMaterial s_CombineMaterial;

    struct Builtins
    {
        // In the order of SHShaderConstants::vectors, because SetupPerDrawSH pairs the two by
        // index: entry 4 is trelm_SHBg and entry 6 is trelm_SHC.
        int sh[7] = { BuiltinVectorParamIndex("trelm_SHAr"), BuiltinVectorParamIndex("trelm_SHAg"), BuiltinVectorParamIndex("trelm_SHAb"),
                      BuiltinVectorParamIndex("trelm_SHBr"), BuiltinVectorParamIndex("trelm_SHBg"), BuiltinVectorParamIndex("trelm_SHBb"),
                      BuiltinVectorParamIndex("trelm_SHC") };
        int probesOcclusion = BuiltinVectorParamIndex("trelm_ProbesOcclusion");
        int32_t depthNormals = GetPropertyId("_CameraDepthNormalsTexture");
        int32_t lastDepthNormals = GetPropertyId("_LastCameraDepthNormalsTexture");
    };

    const Builtins& GetBuiltins()
    {
        // Built on the first call, so the names are not looked up during static initialization.
        static const Builtins builtins;
        return builtins;
    }

    // A custom sheet's value of a built-in vector; false when it has none.
    bool CustomBuiltinVector(const ShaderPropertySheet* sheet, int builtin, Vector4f& out)
    {
        // On every false return out is left as it was; SetupPerDrawSH relies on this to keep its
        // default vectors.
        if (sheet == nullptr || builtin < 0)
            return false;
        const int32_t entry = sheet->FindEntry(int32_t(kBuiltinVectorName | uint32_t(builtin)), kShaderPropVector);
        if (entry < 0)
            return false;
        out = sheet->GetVector(entry);
        return true;
    }

    // Pass pass of the material's active sub-shader over the whole target (uv 0..1 at the near
    // plane of the full-screen orthographic view); the device's matrices are put back.
    void DrawMaterialFullScreen(GfxDevice& device, ShaderPassContext& context, Material& material, int pass)
    {
        // Anything unresolved ends the call before the device's matrices are touched, so there is
        // nothing to restore on these paths.
        const SharedMaterialData* data = material.GetSharedMaterialData();
        Shader* shader = material.GetShader();
        const ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
        const int32_t active = shader != nullptr ? shader->GetActiveSubShaderIndex() : -1;
        if (data == nullptr || impl == nullptr || active < 0 || size_t(active) >= impl->subShaders.size())
            return;
        const SubShader& sub = *impl->subShaders[size_t(active)];
        // A negative pass turns into a huge size_t and is turned away here as well.
        if (size_t(pass) >= sub.passes.size())
            return;
        // Copies, taken before the orthographic view replaces the device's matrices.
        const Matrix4x4f view = device.GetViewMatrix(), projection = device.GetProjectionMatrix(), world = device.GetWorldMatrix();
        LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);
        const int32_t channels = ApplySharedMaterialPass(*data, context, shader, *sub.passes[size_t(pass)], nullptr);
        // Read together, u and v give the corners (0,0), (0,1), (1,1), (1,0), and each pair serves
        // as both texture coordinate and position.
        const float u[4] = { 0.0f, 0.0f, 1.0f, 1.0f };
        const float v[4] = { 0.0f, 1.0f, 1.0f, 0.0f };
        device.ImmediateBegin(kPrimitiveQuads, uint32_t(channels));
        for (int i = 0; i < 4; ++i)
        {
            device.ImmediateTexCoord(0, u[i], v[i], 0.0f);
            device.ImmediateVertex(u[i], v[i], 0.1f);
        }
        device.ImmediateEnd();
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(view);
        device.SetWorldMatrix(world);
    }

    void SetGlobalTexture(ShaderPassContext& context, int32_t property, RenderTexture* texture)
    {
        ShaderTexturePropertyName name;
        name.name = property;
        context.m_Properties.SetTextureWithDimension(name, texture);
    }
}

RenderTexture* CombineDepthNormalsTexture(Camera& camera, ShaderPassContext& passContext)
{
    using namespace DeferredUtilsDetail;
    // Every check that can fail comes before the first device call, so a null result means nothing
    // was cleared or drawn and the global textures were not replaced.
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Internal-CombineDepthNormals") : nullptr;
    if (shader == nullptr)
        return nullptr;
    Material* material = s_CombineMaterial.For(*shader);
    CameraStackRenderingState* stack = GetRenderManager().GetCurrentStackState();
    if (material == nullptr || stack == nullptr)
        return nullptr;
    const RectInt pixels = camera.GetPixelRectRounded(true);
    RenderTexture* texture = stack->GetOrCreateTemporaryBuiltin(kBuiltinTemporaryDepthNormals, pixels.width, pixels.height, 0, kFormatRGBA8_UNorm, 0, 0, 1);
    // A texture without its surface yet is created here; if that fails, the caller gets null.
    if (texture == nullptr || (!texture->IsCreated() && !texture->Create()))
        return nullptr;
    texture->SetName("Camera DepthNormals");
    // Settings are applied only when the filter really differs, which spares a texture that
    // already has point filtering.
    if (texture->GetSettings().m_FilterMode != TextureSettings::kFilterPoint)
    {
        texture->GetSettingsForWriting().m_FilterMode = TextureSettings::kFilterPoint;
        texture->ApplySettings();
    }
    // Clear and the full-screen draw both act on the active target, so this comes first. The
    // texture is still the active target when the function returns.
    RenderTexture::SetActive(texture, 0, -1);
    GfxDevice& device = GetGfxDevice();
    // Color alone is cleared. The value stays in the texture wherever the draw writes nothing.
    device.Clear(kClearColor, ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f), 1.0f, 0);
    DrawMaterialFullScreen(device, passContext, *material, 0);
    const Builtins& builtins = GetBuiltins();
    SetGlobalTexture(passContext, builtins.depthNormals, texture);
    SetGlobalTexture(passContext, builtins.lastDepthNormals, texture);
    return texture;
}

void BuildDeferredActiveLights(DeferredActiveLights& out, const ActiveLights& visible, CullResults& results, const PersistentShadowMaps* persistent,
                               const MinMaxAABB& receiverBounds)
{
    // Lets a caller refill the same list: overwriting the old entries without this would lose
    // their job references. The list must therefore be freshly constructed or come from an earlier
    // build.
    ReleaseDeferredActiveLights(out);
    const size_t count = visible.lights.size();
    // 1 when entry 0 is the main light, otherwise 0; a set flag over an empty array counts as no
    // main light.
    const size_t first = visible.hasMainLight && count > 0 ? 1 : 0;
    // An upper bound: four lights with a main one reserve 3, even if some are skipped below.
    out.lights.reserve(count - first);
    const QualitySettings* quality = GetQualitySettingsPtr();
    const bool qualityShadows = quality != nullptr && quality->GetCurrent().shadows != 0;
    for (size_t i = 0; i < count; ++i)
    {
        const ActiveLight& light = visible.lights[i];
        // The main light is exempt from the offScreen test. If its record is null it is skipped
        // too, and hasMain stays false.
        const bool isMain = i == 0 && first == 1;
        // Lights kept only for being near the view light nothing the camera shows.
        if (light.light == nullptr || (!isMain && light.offScreen != 0))
            continue;
        DeferredActiveLight entry;
        // Points into the visible array, which must neither move nor be released while the list is
        // in use.
        entry.light = &light;
        if (persistent != nullptr)
            entry.cached = FindPersistentShadowMap(*persistent, light.light->m_OwnerInstanceID);
        // A map found in the table makes a job needless. Otherwise all three must hold: the light
        // is a caster (index not -1), the quality level has shadows, and the results carry shadow
        // cull data.
        if (entry.cached == nullptr && light.shadowCasterIndex != -1 && qualityShadows && results.shadowCullData != nullptr)
            entry.job = ScheduleShadowMapJob(results, light, receiverBounds, *results.shadowCullData);
        if (isMain)
        {
            out.main = entry;
            out.hasMain = true;
        }
        else
        {
            out.lights.push_back(entry);
        }
    }
}

void ReleaseDeferredActiveLights(DeferredActiveLights& list)
{
    // Gives back the one reference each entry holds. Emptying the list and resetting main
    // afterwards makes a second call harmless, as no job pointer is left to release.
    for (DeferredActiveLight& entry : list.lights)
        if (entry.job != nullptr)
            entry.job->Release();
    if (list.main.job != nullptr)
        list.main.job->Release();
    list.lights.clear();
    list.main = DeferredActiveLight();
    list.hasMain = false;
}

void InitDefaultProxyVolumeRenderData(ProxyVolumeRenderData& out)
{
    const int32_t texture = GetDefaultTextureInstanceID(DeferredUtilsDetail::kTextureDimension3D);
    out.shTexture = texture;
    out.realtimeSHTexture = texture;
    out.texelSize = 1.0f;
    out.gridCenter = Vector3f::zero;
    const float infinity = std::numeric_limits<float>::infinity();
    out.gridExtents = Vector3f(infinity, infinity, infinity);
    out.worldToVolume.SetIdentity();
    out.localSpace = true;
    // With this flag set, SetupPerDrawSH lets a proxy-volume node on the default record go by its
    // light-probe mode.
    out.qualityMode1 = true;
}

void GetProxyVolumeRenderData(const dynamic_array<ProxyVolumeRenderData>& volumes, int32_t index, ProxyVolumeRenderData& out)
{
    // The sign is tested before the cast. With one volume, index 0 is copied, while -1 and 1 both
    // give the default record.
    if (index >= 0 && size_t(index) < volumes.size())
        out = volumes[size_t(index)];
    else
        InitDefaultProxyVolumeRenderData(out);
}

void SetupPerDrawSH(SHProbeState& cache, const ProbeSamplingContext& probes, const ProxyVolumeRenderData& volume, int lightProbeMode,
                    const RenderNode& node, const ShaderPropertySheet* customProperties)
{
    using namespace DeferredUtilsDetail;
    // The usage is a three-bit field of the renderer flags, so it ranges from 0 to 7.
    const uint32_t usage = (node.rendererFlags >> BaseRenderer::kLightProbeShift) & 7u;
    if (usage == kLightProbeUsageProxyVolume && !volume.qualityMode1)
    {
        // The volume's texture carries the probes per pixel.
        cache.Set(kDefaultSHShaderConstants, true);
        return;
    }
    // Reached by nodes of other usages and by proxy-volume nodes whose record is of quality mode
    // 1.
    switch (lightProbeMode)
    {
        case 1:
            cache.Set(probes.ambientConstants, true);
            return;
        case 2:
        case 3:
        case 4:
        {
            SphericalHarmonicsL2 sh;
            InterpolateProbeSH(probes, node.lightProbeCoordinates, lightProbeMode, sh);
            cache.Set(sh.GetShaderConstants(), true);
            return;
        }
        case 5:
        {
            // Starts from the zero block, so a vector the sheet lacks keeps its default: a sheet
            // with just trelm_SHBg changes vectors[4] and leaves the other six.
            SHShaderConstants constants = kDefaultSHShaderConstants;
            const Builtins& builtins = GetBuiltins();
            for (int i = 0; i < 7; ++i)
                CustomBuiltinVector(customProperties, builtins.sh[i], constants.vectors[i]);
            cache.Set(constants, true);
            return;
        }
        default:
            cache.Set(kDefaultSHShaderConstants, false);
            return;
    }
}

ProbesOcclusionState::ProbesOcclusionState(RenderNodeBatcher& batcher) : m_Batcher(batcher), m_Last(0.0f, 0.0f, 0.0f, 0.0f)
{
    // Puts the device in step with m_Last, so the first Set compares against a value that was
    // really written. A first (1, 1, 1, 1) has a squared distance of 4 and is sent.
    batcher.GetDevice().SetBuiltinVector(DeferredUtilsDetail::GetBuiltins().probesOcclusion, m_Last);
}

void ProbesOcclusionState::Set(const Vector4f& occlusion)
{
    // Measured from the last value written, not the last one asked for, so small steps add up. Two
    // steps of 0.000006 in one component: the first squares to 3.6e-11 and is skipped, the second
    // is 0.000012 away, squares to 1.44e-10 and is written.
    const Vector4f d = occlusion - m_Last;
    if (d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w <= 9.9999994e-11f)
        return;
    m_Last = occlusion;
    // Nodes already batched were set up under the old value, so they have to be drawn before it
    // changes.
    m_Batcher.Flush();
    m_Batcher.WriteBuiltinVector(DeferredUtilsDetail::GetBuiltins().probesOcclusion, occlusion);
}

void SetupPerDrawProbesOcclusion(ProbesOcclusionState& state, const ProbeSamplingContext& probes, bool enabled, int lightProbeMode,
                                 const RenderNode& node, const ShaderPropertySheet* customProperties)
{
    using namespace DeferredUtilsDetail;
    const Vector4f unoccluded(1.0f, 1.0f, 1.0f, 1.0f);
    if (lightProbeMode < 2 || !enabled)
    {
        state.Set(unoccluded);
        return;
    }
    Vector4f custom;
    // Mode 5 without a value of its own falls through to the probes at the node's coordinates.
    if (lightProbeMode == 5 && CustomBuiltinVector(customProperties, GetBuiltins().probesOcclusion, custom))
    {
        state.Set(custom);
        return;
    }
    state.Set(GetProbesOcclusionVector(probes, node.lightProbeCoordinates));
}

int32_t ApplyMaterialPass(Material& material, ShaderPassContext& context, int pass)
{
    const SharedMaterialData* data = material.GetSharedMaterialData();
    Shader* shader = material.GetShader();
    const ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
    const int32_t active = shader != nullptr ? shader->GetActiveSubShaderIndex() : -1;
    // Same lookup as DrawMaterialFullScreen, but a failure is reported as -1, so callers have to
    // test the result before using it as a channel mask.
    if (data == nullptr || impl == nullptr || active < 0 || size_t(active) >= impl->subShaders.size())
        return -1;
    const SubShader& sub = *impl->subShaders[size_t(active)];
    if (pass < 0 || size_t(pass) >= sub.passes.size())
        return -1;
    return ApplySharedMaterialPass(*data, context, shader, *sub.passes[size_t(pass)], nullptr);
}
