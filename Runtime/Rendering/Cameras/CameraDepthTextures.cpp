// The textures a camera renders before its main pass for shaders that read the scene's depth:
// the depth texture (the depth pass), the depth-normals texture (the depth-normals replacement
// shader over "RenderType") and the world-position texture of a stereo cube capture. Each comes
// from the temporary pool and goes back at the end of the render. Main thread.
#include "Runtime/Rendering/Cameras/Camera.h"

#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Loops/DeferredRenderLoop.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Rendering/Cameras/RenderingEvents.h"
#include "Runtime/Rendering/Loops/ReplacementRenderLoop.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Rendering/Shadows/ShadowMapProvider.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureInternal.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"

#define TRELM_LOG_SOURCE "./Runtime/Camera/Camera"

namespace CameraDepthDetail
{
    const ProfilerMarker s_DepthMarker(0, "UpdateDepthTexture", 8);
    const ProfilerMarker s_DepthNormalsMarker(0, "UpdateDepthNormalsTexture", 8);
    const ProfilerMarker s_ODSMarker(0, "UpdateODSWorldTexture", 8);

    constexpr int kKeywordSoftParticles = 22;
    constexpr int kDepthBits = 2;
    constexpr uint32_t kClearAll = 7;
    constexpr int kRenderTextureFormatARGB32 = 0;
    constexpr int kRenderTextureFormatARGBFloat = 11;

    bool Deferred(int path) { return path == 2 || path == 3; }

    void SetKeyword(ShaderKeywordSet& keywords, int bit, bool on)
    {
        if (on)
            keywords.Enable(bit);
        else
            keywords.Disable(bit);
    }

    // The setting's shader when the feature is on.
    Shader* BuiltinShader(int type)
    {
        // Null means the feature is off, whether the settings are absent, the mode is 0 or the
        // shader reference no longer resolves. Callers need just the one null test.
        GraphicsSettings* settings = GetGraphicsSettingsPtr();
        if (settings == nullptr)
            return nullptr;
        const BuiltinShaderSettings& setting = settings->GetBuiltinShaderSettings(type);
        return setting.m_Mode != 0 ? setting.m_Shader.Get() : nullptr;
    }

    void SetGlobalTexture(ShaderPassContext& context, const char* name, RenderTexture* texture)
    {
        ShaderTexturePropertyName property;
        property.name = GetPropertyId(name);
        context.m_Properties.SetTextureWithDimension(property, texture);
    }

    // Works on the instance ID, not a pointer, so a texture destroyed in the meantime is simply
    // not found. The ID is zeroed either way, which makes a second call on the same field
    // harmless.
    void ReleaseTemporary(int32_t& id)
    {
        if (RenderTexture* texture = PPtr<RenderTexture>(id).Get())
            GetRenderBufferManager().ReleaseTempBuffer(texture);
        id = 0;
    }

    // A point-filtered temporary of the current target's size, created; null when the pool or
    // the device refuses it.
    RenderTexture* TakeTemporary(const char* name, int colorFormat)
    {
        RenderTexture* texture = GetRenderBufferManager().GetTempBuffer(-1, -1, kDepthBits, colorFormat, 0);
        if (texture == nullptr)
            return nullptr;
        // A pooled texture may arrive without its device resource. If creating it fails, it goes
        // back to the pool before null is returned, so the caller has nothing to release.
        if (!texture->IsCreated() && !texture->Create())
        {
            GetRenderBufferManager().ReleaseTempBuffer(texture);
            return nullptr;
        }
        texture->SetName(name);
        // Point filtering keeps a shader from reading a blend of two neighbouring texels: halfway
        // between depths 0.2 and 0.8 it would get 0.5, where no surface lies. The settings are
        // written and applied just when they differ.
        if (texture->GetSettings().m_FilterMode != TextureSettings::kFilterPoint)
        {
            texture->GetSettingsForWriting().m_FilterMode = TextureSettings::kFilterPoint;
            texture->ApplySettings();
        }
        return texture;
    }

    // The cull's main directional light casts shadows.
    bool MainLightShadowed(const CullResults& results)
    {
        // The main light is expected at index 0. The flag and the empty test come first because
        // the later lines index the list and follow its light pointer without further checks.
        const ActiveLights& lights = results.activeLights;
        if (!lights.hasMainLight || lights.lights.empty() || lights.lights[0].light == nullptr)
            return false;
        const SharedLightData& light = *lights.lights[0].light;
        return light.m_Type == kLightDirectional && light.m_Shadows.m_Type != 0 && lights.lights[0].shadowsVisible != 0;
    }
}

bool AreRealtimeShadowsPossible()
{
    return AreShadowsEnabled(true);
}

// Starts from the modes requested on the camera and adjusts them to what the rendering path needs.
// Bits other than depth and depth-normals pass through untouched, and UpdateDepthTextures masks
// them off.
uint32_t Camera::CalculateDepthTextureMode(int renderingPath, const CullResults& results) const
{
    using namespace CameraDepthDetail;
    uint32_t mode = m_DepthTextureMode;
    if (Deferred(renderingPath))
    {
        // The deferred lights read a depth texture: a copy of the depth buffer where the device
        // can make one, else the camera's own, drawn first.
        if (DeferredCopiesDepth())
            mode &= ~kDepthTextureDepth;
        else
            mode |= kDepthTextureDepth;
        // Depth-normals is never drawn separately on a deferred path, even when the camera asks
        // for it. A request for both textures ends with neither bit set if the device copies
        // depth, and with depth alone if it does not.
        mode &= ~kDepthTextureDepthNormals;
        return mode;
    }
    // On the other paths, depth is added for screen-space cascaded shadows, and each condition
    // must hold: the tier uses cascades, no replacement shader is active, the screen-space shadow
    // shader is available, the main light casts visible shadows and realtime shadows are possible.
    // Otherwise the requested mode stands.
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings != nullptr && settings->GetCurrentTierSettings().useCascadedShadowMaps && results.replacementShader == nullptr &&
        BuiltinShader(GraphicsSettings::kScreenSpaceShadows) != nullptr && MainLightShadowed(results) && AreRealtimeShadowsPossible())
        mode |= kDepthTextureDepth;
    return mode;
}

// Decides which textures this render needs and draws them, depth before depth-normals. Command
// buffers run inside both passes, so the camera is looked up again after each one before its
// members are used.
void Camera::UpdateDepthTextures(CullResults& results, ShaderPassContext& context, uint32_t flags)
{
    using namespace CameraDepthDetail;
    // Cleared first because the context outlives this call: the early return below would otherwise
    // leave the keyword as an earlier render set it.
    context.m_Keywords.Disable(kKeywordSoftParticles);
    const QualitySettings* quality = GetQualitySettingsPtr();
    const bool softParticles = !m_Orthographic && quality != nullptr && quality->GetCurrent().softParticles;
    const int path = CalculateRenderingPath();
    // Set ahead of the early return, since a deferred path that copies its depth buffer can reach
    // it with mode 0 and still have depth for the particles. Other paths get the keyword further
    // down, once a depth texture is known to be wanted.
    if (softParticles && Deferred(path))
        context.m_Keywords.Enable(kKeywordSoftParticles);
    const uint32_t mode = CalculateDepthTextureMode(path, results) & (kDepthTextureDepth | kDepthTextureDepthNormals);
    if (mode == 0 || !GetGraphicsCaps().hasRenderToDepthTexture || !IsValidToRender())
        return;
    if (softParticles)
        context.m_Keywords.Enable(kKeywordSoftParticles);
    // Kept in a local because reading it from the camera after a pass would touch a destroyed
    // object if the camera had gone.
    const int32_t id = GetInstanceID();
    if ((mode & kDepthTextureDepth) != 0)
        UpdateDepthTexture(results, context, flags);
    if (Object::IDToPointer(id) != this)
        return;
    if ((mode & kDepthTextureDepthNormals) != 0)
        UpdateDepthNormalsTexture(results, context, flags);
    if (Object::IDToPointer(id) != this)
        return;
    // The OpenGL family binds the camera's target again; the others find it bound by the loop.
    if (IsGfxRendererGLES(GetGfxDevice().GetRenderer()))
        RenderTexture::SetActive(GetCurrentTargetTexture(), 0, -1);
}

void Camera::UpdateDepthTexture(CullResults& results, ShaderPassContext& context, uint32_t /*flags*/)
{
    using namespace CameraDepthDetail;
    ProfilerMarkerScope marker(s_DepthMarker);
    // The previous texture goes back before a new one is taken. If the pool then refuses, the
    // field stays 0 and GetDepthTexture returns null instead of a stale texture.
    ReleaseTemporary(m_DepthTexture);
    RenderTexture* texture = TakeTemporary("Camera DepthTexture", kFormatDepthAuto);
    if (texture == nullptr)
        return;
    // Stored before anything is drawn, so ReleaseTemporaryTextures can find the texture from here
    // on.
    m_DepthTexture = texture->GetInstanceID();
    GfxDevice& device = GetGfxDevice();
    device.BeginProfileEvent(s_DepthMarker.name);
    RenderTexture::SetActive(texture, 0, -1);
    device.Clear(kClearAll, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0);
    SetupRenderWithCurrentMatrices(context, 0);
    // These buffers run after the clear and with the depth texture bound, so what they draw stays
    // in it and the depth pass adds to it.
    m_RenderingEvents->ExecuteCommandBuffers(kCameraEventBeforeDepthTexture, ~0u, context, nullptr);
    RenderDepthPassForNodes(results, ReplacementContext::Of(results), 0, context);
    // Both names get the same texture. They are set before the after-event buffers run, so those
    // buffers can already sample the finished depth.
    SetGlobalTexture(context, "_CameraDepthTexture", texture);
    SetGlobalTexture(context, "_LastCameraDepthTexture", texture);
    m_RenderingEvents->ExecuteCommandBuffers(kCameraEventAfterDepthTexture, ~0u, context, nullptr);
    device.EndProfileEvent();
}

void Camera::UpdateDepthNormalsTexture(CullResults& results, ShaderPassContext& context, uint32_t flags)
{
    using namespace CameraDepthDetail;
    // Tested before the release: with the feature off, the method leaves the field and the shader
    // globals as they were.
    Shader* shader = BuiltinShader(GraphicsSettings::kDepthNormals);
    if (shader == nullptr)
        return;
    ProfilerMarkerScope marker(s_DepthNormalsMarker);
    ReleaseTemporary(m_DepthNormalsTexture);
    RenderTexture* texture = TakeTemporary("Camera DepthNormalsTexture", int(GraphicsFormatForLegacyRenderTextureFormat(kRenderTextureFormatARGB32, false)));
    if (texture == nullptr)
        return;
    m_DepthNormalsTexture = texture->GetInstanceID();
    GetGfxDevice().BeginProfileEvent(s_DepthNormalsMarker.name);
    // RenderDepthReplacement clears and draws into whatever target is active, so the texture must
    // be bound before the call.
    RenderTexture::SetActive(texture, 0, -1);
    RenderDepthReplacement(results, context, flags, shader, texture, GetPropertyId("_CameraDepthNormalsTexture"), ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f),
                           GetPropertyId("_LastCameraDepthNormalsTexture"), kCameraEventBeforeDepthNormalsTexture, kCameraEventAfterDepthNormalsTexture);
    GetGfxDevice().EndProfileEvent();
}

void Camera::UpdateODSWorldTexture(CullResults& results, ShaderPassContext& context, uint32_t flags)
{
    using namespace CameraDepthDetail;
    // Shared by all cameras and held as an ID, so a shader that has been unloaded resolves to null
    // and is searched for again.
    static int32_t s_ShaderID = 0;
    Shader* shader = PPtr<Shader>(s_ShaderID).Get();
    if (shader == nullptr)
    {
        ScriptMapper* mapper = GetScriptMapperPtr();
        shader = mapper != nullptr ? mapper->FindShader("Hidden/Internal-ODSWorldTexture") : nullptr;
        if (shader == nullptr)
        {
            TRELM_ERROR("Unable to find ODSWorldTexture shader");
            // The fallback's ID is cached like the real shader's, so the error is logged once
            // while the fallback stays loaded. If neither shader is found, the ID becomes 0 and
            // the next call searches and logs again.
            shader = mapper != nullptr ? mapper->FindShader("Diffuse") : nullptr;
        }
        s_ShaderID = shader != nullptr ? shader->GetInstanceID() : 0;
    }
    if (shader == nullptr)
        return;
    ProfilerMarkerScope marker(s_ODSMarker);
    ReleaseTemporary(m_ODSWorldTexture);
    RenderTexture* texture = TakeTemporary("Camera ODSWorldTexture", int(GraphicsFormatForLegacyRenderTextureFormat(kRenderTextureFormatARGBFloat, false)));
    if (texture == nullptr)
        return;
    m_ODSWorldTexture = texture->GetInstanceID();
    RenderTexture::SetActive(texture, 0, -1);
    const int32_t property = GetPropertyId("_CameraODSWorldTexture");
    // The same property fills both name slots, so the global is set twice to the same texture. The
    // pass has no events of its own: command buffers attached around the depth-normals texture run
    // here too.
    RenderDepthReplacement(results, context, flags, shader, texture, property, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), property,
                           kCameraEventBeforeDepthNormalsTexture, kCameraEventAfterDepthNormalsTexture);
}

// The shared body of the depth-normals and world-position passes. The texture argument is used
// just for publishing; drawing goes to the active target, so the two must be the same texture.
// Where no replaced object draws, shaders later read the clear colour.
void Camera::RenderDepthReplacement(CullResults& results, ShaderPassContext& context, uint32_t /*flags*/, Shader* shader, RenderTexture* texture,
                                    int32_t propertyID, const ColorRGBAf& clearColor, int32_t secondPropertyID, int beforeEvent, int afterEvent)
{
    using namespace CameraDepthDetail;
    GetGfxDevice().Clear(kClearAll, clearColor, 1.0f, 0);
    SetupRenderWithCurrentMatrices(context, 0);
    m_RenderingEvents->ExecuteCommandBuffers(beforeEvent, ~0u, context, nullptr);
    RenderReplacementForNodes(results, ReplacementContext{ shader, kTagRenderType }, context);
    // Published after the draw, so no shader in the replacement pass samples the texture it is
    // writing, and before the after-event buffers, which may read it.
    for (int32_t property : { propertyID, secondPropertyID })
    {
        ShaderTexturePropertyName name;
        name.name = property;
        context.m_Properties.SetTextureWithDimension(name, texture);
    }
    m_RenderingEvents->ExecuteCommandBuffers(afterEvent, ~0u, context, nullptr);
}

// Null before the first depth pass, after the release at the end of the render, or if the texture
// was destroyed; callers must test for it.
RenderTexture* Camera::GetDepthTexture() const
{
    return PPtr<RenderTexture>(m_DepthTexture).Get();
}

RenderTexture* Camera::GetDepthNormalsTexture() const
{
    return PPtr<RenderTexture>(m_DepthNormalsTexture).Get();
}

// Covers textures that were not drawn this time as well, since an ID of 0 finds nothing to
// release. Afterwards the getters return null until the next pass.
void Camera::ReleaseTemporaryTextures()
{
    using namespace CameraDepthDetail;
    ReleaseTemporary(m_DepthTexture);
    ReleaseTemporary(m_DepthNormalsTexture);
    ReleaseTemporary(m_ODSWorldTexture);
}
