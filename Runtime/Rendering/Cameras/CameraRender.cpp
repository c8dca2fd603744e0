// One camera render in its fixed step order: the guards, "OnPreRender", the set-up, the
// drawing step (the perform-render function between the pre- and post-drawing parts), the
// final image effects, "OnPostRender" and the closing steps; the clear and skybox steps the
// render loops call.
#include "Runtime/Rendering/Cameras/Camera.h"

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/CameraStack.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Cameras/DeviceMatrices.h"
#include "Runtime/Rendering/Cameras/ImageFilters.h"
#include "Runtime/Rendering/Environment/FlareLayer.h"
#include "Runtime/Rendering/Lights/GIDebugViewHooks.h"
#include "Runtime/Rendering/Environment/Flares.h"
#include "Runtime/Rendering/Shadows/PersistentShadowMaps.h"
#include "Runtime/Rendering/Cameras/GUILayer.h"
#include "Runtime/Rendering/Loops/RenderLoop.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/Rendering/RenderNodes/RenderSceneSnapshot.h"
#include "Runtime/Rendering/Environment/RenderSettings.h"
#include "Runtime/Rendering/Cameras/RenderingEvents.h"
#include "Runtime/Rendering/Environment/Skybox.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/Renderer/RendererScene.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>
#include <cmath>

#define TRELM_LOG_SOURCE "./Runtime/Camera/Camera"

namespace CameraRenderDetail
{
    const ProfilerMarker s_ClearMarker(0, "Clear", 8);
    const ProfilerMarker s_DrawingMarker(0, "Drawing", 8);
    const ProfilerMarker s_GUILayerMarker(0, "Camera.GUILayer");
    constexpr uint32_t kHideFlagRendering = 0x40;
    constexpr uint32_t kClearSkybox = 1, kClearSolidColor = 2, kClearDepthOnly = 3;
    constexpr uint32_t kClearColor = 1, kClearDepthStencil = 6, kClearAll = 7;
    constexpr int kKeywordStereoCubemap = 31;

    bool StillThere(const Camera* camera, int32_t id) { return Object::IDToPointer(id) == camera; }

    void InvokeScriptDelegate(Camera& camera, size_t slot)
    {
        if (ScriptingMethodPtr method = GetCoreScriptingClasses().GetMethod(slot))
        {
            ScriptingInvocation invocation(method);
            invocation.AddObject(Scripting::ScriptingWrapperFor(&camera));
            invocation.Invoke();
        }
    }

    // "OnPostRender" and the script post-render delegate; false when the camera went.
    bool SendPostRender(Camera& camera, uint32_t flags)
    {
        if ((flags & kRenderFlagNoScriptMessages) != 0)
            return true;
        const int32_t id = camera.GetInstanceID();
        camera.SendMessageAny(EngineMessages::kOnPostRenderMessage, nullptr);
        if (!StillThere(&camera, id))
            return false;
        InvokeScriptDelegate(camera, CoreScriptingClassSlot::kCamera_FireOnPostRender);
        return StillThere(&camera, id);
    }

    // The drawing step: the loop's context bound to the cull results, the picture copied into
    // the stack's intermediate for a first camera that keeps it, the perform-render function,
    // then the post-drawing part.
    bool DrawingStep(Camera& camera, CullResults& results, ShaderPassContext& context, uint32_t flags, const CameraPerformRenderFunction& perform)
    {
        if (!camera.IsValidToRender())
            return true;
        ProfilerMarkerScope marker(s_DrawingMarker);
        GfxDevice& device = GetGfxDevice();
        device.BeginProfileEvent(s_DrawingMarker.name);
        const int32_t id = camera.GetInstanceID();
        PrepareRenderLoopContext(camera, results, camera.GetRenderLoop());
        camera.BeginStereoStep(context, flags);
        CameraStackRenderingState* stack = GetRenderManager().GetCurrentStackState();
        if (stack != nullptr && stack->GetCurrentCamera() == &camera && stack->NeedsTargetCopy())
            stack->CopyTargetIntoIntermediate(context);
        perform(&camera, camera.CalculateRenderingPath(), &results);
        const bool alive = StillThere(&camera, id) && SendPostRender(camera, flags);
        if (alive && (camera.GetEnabled() || (flags & kRenderFlagEvenIfDisabled) != 0))
        {
            if (void (*drawGIDebugView)() = GetGIDebugViewHooks().drawDebugView)
                drawGIDebugView();
        }
        if (alive)
            camera.EndStereoStep(context, flags);
        device.EndProfileEvent();
        return alive;
    }
}

namespace CameraRenderDetail
{
    constexpr uint32_t kStereoRenderFlags = kRenderFlagSinglePassStereo | kRenderFlagInstancedStereo | kRenderFlagMultiviewStereo;
    constexpr int kEyeCount = 2;

    // The GUI elements over the finished picture, when an enabled GUI layer sits beside the
    // camera. Over a stereo picture they draw into eye 0's viewport with every matrix set for no
    // particular eye applying to both.
    void GUILayerStep(Camera& camera, ShaderPassContext& context, uint32_t flags)
    {
        GameObject* gameObject = camera.GetGameObjectPtr();
        const GUILayer* layer = gameObject != nullptr ? static_cast<const GUILayer*>(gameObject->FindComponentByExactType(GUILayer::GetTypeStatic())) : nullptr;
        if (layer == nullptr || !layer->GetEnabled())
            return;
        ProfilerMarkerScope marker(s_GUILayerMarker);
        if ((flags & kStereoRenderFlags) == 0)
        {
            GUILayer::RenderGUILayer(camera.GetCullingMask(), context, camera.GetPixelRect(true));
            return;
        }
        StereoSupport& stereo = GetGfxDevice().GetStereoSupport();
        const RectInt eye = stereo.GetEyeRect(0);
        const bool bothEyes = stereo.GetBothEyesView();
        stereo.SetBothEyesView(true);
        GUILayer::RenderGUILayer(camera.GetCullingMask(), context, Rectf(float(eye.x), float(eye.y), float(eye.width), float(eye.height)));
        stereo.SetBothEyesView(bothEyes);
    }

    // The lens flares, when an enabled flare layer sits beside the camera: once with the
    // camera's view, or under a stereo flag once per eye with that eye's view and stereo target.
    void LensFlareStep(Camera& camera, const CullResults& results, uint32_t flags)
    {
        GameObject* gameObject = camera.GetGameObjectPtr();
        const FlareLayer* layer = gameObject != nullptr ? static_cast<const FlareLayer*>(gameObject->FindComponentByExactType(FlareLayer::GetTypeStatic())) : nullptr;
        FlareManager* flares = GetFlareManagerPtr();
        if (layer == nullptr || !layer->GetEnabled() || flares == nullptr || results.replacementShader != nullptr)
            return;
        if ((flags & kStereoRenderFlags) == 0)
        {
            flares->RenderFlares(camera.GetWorldToCameraMatrix());
            return;
        }
        GfxDevice& device = GetGfxDevice();
        for (int eye = 0; eye < kEyeCount; ++eye)
        {
            device.SetStereoTargetEye(1 << eye);
            flares->RenderFlares(camera.GetStereoViewMatrix(eye));
        }
        // Back to the eyes the stereo render draws.
        device.SetStereoTargetEye(camera.GetTargetEye());
    }
}

const CameraPerformRenderFunction& GetDefaultPerformRenderFunction()
{
    static const CameraDefaultPerformRenderFunction s_Function;
    return s_Function;
}

void CameraDefaultPerformRenderFunction::operator()(Camera* camera, int renderingPath, CullResults* results) const
{
    if (camera == nullptr || results == nullptr)
        return;
    RenderCameraLoop(camera->GetRenderLoop(), renderingPath, *results);
}

void Camera::Render(CullResults& results, ShaderPassContext& context, const CameraRenderMatrices* matrices, uint32_t flags,
                    const CameraPerformRenderFunction& perform, CameraRenderCallback* preImageEffects, CameraRenderCallback* postImageEffects)
{
    using namespace CameraRenderDetail;
    if (!IsValidToRender() || !results.isValid)
        return;
    if (m_IsRendering)
    {
        TRELM_WARNING_OBJECT(GetInstanceID(),
            "Attempting to render from camera '%s' that is currently being used to render. Create a copy of the camera (Camera.CopyFrom) if you wish to do this.",
            GetName());
        return;
    }
    const int32_t id = GetInstanceID();
    GfxDevice& device = GetGfxDevice();
    if (!device.IsInsideFrame())
        device.BeginFrame();
    m_IsRendering = true;

    // Step 3: "OnPreRender" with the renderer scene closed to additions and removals.
    if ((flags & kRenderFlagNoScriptMessages) == 0)
    {
        RendererScene& scene = GetRendererScene();
        const int32_t targetBefore = m_CurrentTargetTexture;
        scene.SetPreventAddRemoveRenderer(true);
        const uint32_t hideFlags = GetHideFlags();
        SetHideFlags(hideFlags | kHideFlagRendering);
        SendMessageAny(EngineMessages::kOnPreRenderMessage, nullptr);
        if (StillThere(this, id))
            InvokeScriptDelegate(*this, CoreScriptingClassSlot::kCamera_FireOnPreRender);
        scene.SetPreventAddRemoveRenderer(false);
        if (!StillThere(this, id))
            return;
        if ((hideFlags & kHideFlagRendering) == 0)
            SetHideFlags(GetHideFlags() & ~kHideFlagRendering);
        if (m_CurrentTargetTexture != targetBefore)
            SetupRenderTarget();
    }
    // Step 4.
    if (!IsValidToRender())
    {
        TRELM_WARNING_OBJECT(GetInstanceID(),
            "After executing OnPreRender callback, Camera '%s' is no longer valid to use for rendering.", GetName());
        m_IsRendering = false;
        return;
    }
    // Step 5: fresh matrices, the culling jobs done, the scene prepared; no light has a shadow
    // map of this render yet.
    ClearPersistentShadowMaps(*m_PersistentShadowMaps);
    GetWorldToCameraMatrix();
    results.SyncJobs();
    RecullIfSourcesChanged(results);
    // The renderer kinds that build geometry for the view (lines, trails) schedule it before
    // their nodes are filled.
    CullingCameraInfo cameraInfo;
    CullingCameraInfo::FromCamera(cameraInfo, *this, GetWorldToCameraMatrix());
    results.InvokeRendererTypeCallbacks(cameraInfo);
    results.GetOrCreateRenderSceneSnapshot();
    PrepareSceneForRender();
    // Steps 6 and 7: the depth textures, and the world positions of a stereo cube capture.
    UpdateDepthTextures(results, context, flags);
    if (!StillThere(this, id))
        return;
    if (context.m_Keywords.IsEnabled(kKeywordStereoCubemap))
        UpdateODSWorldTexture(results, context, flags);
    if (!StillThere(this, id))
        return;
    // Step 8: the stack's target, then the set-up.
    if (CameraStackRenderingState* stack = GetRenderManager().GetCurrentStackState())
        SetCurrentTargetTexture(stack->GetCameraTarget());
    CameraRenderMatrices own;
    if (matrices == nullptr)
    {
        GetMatricesAndPosition(own);
        matrices = &own;
    }
    SetupRender(context, *matrices, flags);
    // Step 9.
    if (!DrawingStep(*this, results, context, flags, perform))
        return;
    const bool enabled = (flags & kRenderFlagEvenIfDisabled) != 0 || GetEnabled();
    // Step 10: the halo-and-flare step between its events and the pre callback, the final image effects
    // between their events, the post callback.
    if (enabled)
    {
        BeginStereoStep(context, flags);
        RenderingEvents& events = *m_RenderingEvents;
        events.ExecuteCommandBuffers(kCameraEventBeforeHaloAndLensFlares, ~0u, context, nullptr);
        RenderHalosForCamera(results, *this, context);
        LensFlareStep(*this, results, flags);
        if (preImageEffects != nullptr)
        {
            preImageEffects(*this);
            if (!StillThere(this, id))
                return;
        }
        events.ExecuteCommandBuffers(kCameraEventAfterHaloAndLensFlares, ~0u, context, nullptr);
        MonoBehaviour::InvokeOnRenderObjectCallbacks();
        if (!StillThere(this, id))
            return;
        events.ExecuteCommandBuffers(kCameraEventBeforeImageEffects, ~0u, context, nullptr);
        // The effects' targets take a stereo camera's part of them; the mode stays for what
        // follows the camera's render.
        GetRenderBufferManager().SetStereoMode(GetTemporaryPoolStereoMode());
        RenderTexture* next = ImageFilterFunctions::RenderFinalImageFilters(*this);
        if (!StillThere(this, id))
            return;
        SetCurrentTargetTexture(next);
        events.ExecuteCommandBuffers(kCameraEventAfterImageEffects, ~0u, context, nullptr);
        if (postImageEffects != nullptr)
        {
            postImageEffects(*this);
            if (!StillThere(this, id))
                return;
            GetRenderBufferManager().SetStereoMode(GetTemporaryPoolStereoMode());
        }
        EndStereoStep(context, flags);
    }
    // Step 11.
    if (!m_InStereoEyeLoop)
        m_CurrentTargetTexture = m_TargetTexture.GetInstanceID();
    m_IsRendering = false;
    // Step 12: the GUI layer; its elements' draws may destroy the camera.
    if (enabled && (flags & kRenderFlagNoScriptMessages) == 0)
    {
        BeginStereoStep(context, flags);
        GUILayerStep(*this, context, flags);
        if (!StillThere(this, id))
            return;
        EndStereoStep(context, flags);
    }
    // Step 13.
    if (enabled)
        m_RenderingEvents->ExecuteCommandBuffers(kCameraEventAfterEverything, ~0u, context, nullptr);
    // Step 14: the loop's context (and with it the cull results' snapshot) released, and the
    // depth textures given back.
    ReleaseRenderLoopContext(*m_RenderLoop);
    ReleaseTemporaryTextures();
}

void Camera::Clear(bool colorOnly)
{
    using namespace CameraRenderDetail;
    const RenderSettings* settings = GetRenderSettings();
    Material* skybox = settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
    uint32_t mode = m_ClearFlags;
    ColorRGBAf color = m_BackGroundColor;
    if (mode == kClearSkybox && skybox != nullptr)
        color = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    else
    {
        if (mode == kClearSkybox)
            mode = kClearSolidColor;
        GfxDevice& device = GetGfxDevice();
        const GfxDeviceRenderer renderer = device.GetRenderer();
        const bool projectDecides = renderer == GfxDeviceRenderer::kOpenGLES3x || renderer == GfxDeviceRenderer::kMetal;
        const bool linear = projectDecides ? GetActiveColorSpaceOrNone() == ColorSpace::Linear : device.GetSRGBWrite();
        if (linear)
        {
            color.r = GammaToLinearSpace(color.r);
            color.g = GammaToLinearSpace(color.g);
            color.b = GammaToLinearSpace(color.b);
        }
    }
    uint32_t mask = 0;
    switch (mode)
    {
        case kClearSkybox: mask = kClearDepthStencil; break;
        case kClearSolidColor: mask = kClearAll; break;
        case kClearDepthOnly: mask = kClearDepthStencil; break;
        default: return;
    }
    if (colorOnly)
        mask &= kClearColor;
    GfxDevice& device = GetGfxDevice();
    ProfilerMarkerScope marker(s_ClearMarker);
    device.BeginProfileEvent(s_ClearMarker.name);
    const int stereoMode = device.GetStereoMode();
    const Rectf pixels = GetCurrentTargetPixelRect();
    if (stereoMode == 0)
        device.SetScissorRect(RoundRectToRectInt(pixels));
    else
    {
        // Each eye's own scissor, at the origin of its part of the target.
        RectInt left{0, 0, int(std::floor(pixels.width + 0.5f)), int(std::floor(pixels.height + 0.5f))};
        RectInt right = left;
        if (stereoMode == 1)
        {
            const IVRDevice* vr = GetIVRDevice();
            if (vr != nullptr)
                left.width = right.width = std::min(vr->GetEyeTextureDesc().width / 2, left.width);
            right.x = left.width;
        }
        device.GetStereoSupport().SetEyeRects2(left, right);
    }
    device.Clear(mask, color, 1.0f, 0);
    device.DisableScissor();
    device.EndProfileEvent();
}

void Camera::RenderSkybox()
{
    // Clear flags 1 draw a skybox only with a skybox material: without one nothing is drawn and
    // the skybox events do not fire.
    const RenderSettings* settings = GetRenderSettings();
    if (m_ClearFlags != CameraRenderDetail::kClearSkybox || settings == nullptr || settings->GetSkyboxMaterial() == nullptr)
        return;
    const int32_t id = GetInstanceID();
    ShaderPassContext& context = GetDefaultPassContext();
    m_RenderingEvents->ExecuteCommandBuffers(kCameraEventBeforeSkybox, ~0u, context, nullptr);
    // The command buffers may have changed the render settings or let the camera go.
    if (!CameraRenderDetail::StillThere(this, id))
        return;
    settings = GetRenderSettings();
    RenderSkyboxMaterial(settings != nullptr ? settings->GetSkyboxMaterial() : nullptr, *this);
    m_RenderingEvents->ExecuteCommandBuffers(kCameraEventAfterSkybox, ~0u, context, nullptr);
}
