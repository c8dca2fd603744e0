// What a camera loads into the device before it draws (matrices, viewport, target, sRGB
// writes, "TRELM_HDR_ON", the built-in camera constants), the standalone render with the
// device state saved and restored around it, and the scene's preparation for a render.
#include "Runtime/Rendering/Cameras/Camera.h"

#include "Runtime/Rendering/Cameras/CameraRenderState.h"
#include "Runtime/Rendering/Cameras/CameraStack.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Cameras/DeviceMatrices.h"
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"
#include "Runtime/Rendering/Cameras/EngineRenderHooks.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Lights/LightManager.h"
#include "Runtime/Rendering/Probes/LightProbeProxyVolumeManager.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Renderer/IntermediateRendererManager.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Graphics/Renderer/RendererUpdateManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/PluginInterface/RenderingExtPlugins.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Transform/Transform.h"

namespace CameraRenderSetupDetail
{
    const ProfilerMarker s_StandaloneRenderMarker(0, "Camera.Render", 8);
    // SetupRender turns this keyword on or off at each set-up, from the colour format of the
    // current target.
    constexpr int kKeywordHDROn = 23;
    // Read but never set here: SetupRender loads the half stereo separation only while a caller
    // has this keyword enabled in the context.
    constexpr int kKeywordStereoCubemap = 31;

    // Each member is looked up by name when the struct is constructed. Shaders read these
    // constants by the same names, so a name changed here has to change there too.
    struct ConstantIndices
    {
        int cameraPosition = BuiltinVectorParamIndex("_WorldSpaceCameraPos");
        int projectionParams = BuiltinVectorParamIndex("_ProjectionParams");
        int screenParams = BuiltinVectorParamIndex("_ScreenParams");
        int zBufferParams = BuiltinVectorParamIndex("_ZBufferParams");
        int orthoParams = BuiltinVectorParamIndex("trelm_OrthoParams");
        // The first of six consecutive vectors: SetupRender writes plane i to clipPlanes + i, so
        // the six must stay adjacent in the built-in table.
        int clipPlanes = BuiltinVectorParamIndex("trelm_CameraWorldClipPlanes0");
        int worldToCamera = BuiltinMatrixParamIndex("trelm_WorldToCamera");
        int cameraToWorld = BuiltinMatrixParamIndex("trelm_CameraToWorld");
        int projection = BuiltinMatrixParamIndex("trelm_CameraProjection");
        int inverseProjection = BuiltinMatrixParamIndex("trelm_CameraInvProjection");
        int halfStereoSeparation = BuiltinVectorParamIndex("trelm_HalfStereoSeparation");
    };

    // The function-local static puts the name lookups off until the first set-up and does them
    // once, instead of on each render.
    const ConstantIndices& Indices()
    {
        static const ConstantIndices indices;
        return indices;
    }
}

// The camera and the texture are kept as instance IDs, 0 for none, because scripts may destroy
// either before the restore. The stack state is kept as a bare pointer and so must outlive the
// saved state.
void SaveCameraRenderState(CameraRenderState& state)
{
    GfxDevice& device = GetGfxDevice();
    RenderManager& manager = GetRenderManager();
    state.viewport = device.GetViewport();
    state.scissor = device.GetScissorRect();
    Camera* current = manager.GetCurrentCamera();
    state.currentCamera = current != nullptr ? current->GetInstanceID() : 0;
    state.stackState = manager.GetCurrentStackState();
    RenderTexture* active = RenderTexture::GetActive();
    state.activeTexture = active != nullptr ? active->GetInstanceID() : 0;
    state.sRGBWrite = device.GetSRGBWrite();
    state.scissorEnabled = device.IsScissorEnabled();
    state.world = device.GetWorldMatrix();
    state.view = device.GetViewMatrix();
    state.projection = device.GetProjectionMatrix();
}

// The order matters. Setting the camera up again overwrites the sRGB state and the matrices, so it
// comes first and the saved values are laid over it. The built-in constants are not part of the
// saved state; only this new set-up brings them back.
void RestoreCameraRenderState(const CameraRenderState& state)
{
    GfxDevice& device = GetGfxDevice();
    RenderManager& manager = GetRenderManager();
    Camera* current = PPtr<Camera>(state.currentCamera).Get();
    manager.SetCurrentCamera(current, state.stackState);
    // Flags of 0 keep SetupRender from binding the camera's own target. The texture that was
    // really active is bound just after.
    if (current != nullptr)
        current->SetupRenderWithCurrentMatrices(GetDefaultPassContext(), 0);
    RenderTexture::SetActive(PPtr<RenderTexture>(state.activeTexture).Get(), 0, -1);
    device.SetSRGBWrite(state.sRGBWrite);
    device.SetViewport(state.viewport);
    // A rectangle saved while scissoring was off is not put back; only the disabled state is.
    if (state.scissorEnabled)
        device.SetScissorRect(state.scissor);
    else
        device.DisableScissor();
    device.SetProjectionMatrix(state.projection);
    device.SetViewMatrix(state.view);
    device.SetWorldMatrix(state.world);
    // The combined matrix is derived from the view and projection, so it is rebuilt once both are
    // back.
    device.UpdateViewProjectionMatrix();
}

void Camera::GetMatricesAndPosition(CameraRenderMatrices& out)
{
    out.worldToCamera = GetWorldToCameraMatrix();
    out.projection = GetProjectionMatrix();
    out.position = GetPosition();
}

// The ID is resolved on each call, so a texture destroyed in the meantime reads as null, which the
// callers treat as having no target texture.
RenderTexture* Camera::GetCurrentTargetTexture() const
{
    return PPtr<RenderTexture>(m_CurrentTargetTexture).Get();
}

void Camera::SetCurrentTargetTexture(RenderTexture* texture)
{
    m_CurrentTargetTexture = texture != nullptr ? texture->GetInstanceID() : 0;
}

// Returns true when there is no target texture and drawing goes to the default target.
bool Camera::SetActiveTargetBuffers()
{
    RenderTexture* target = GetCurrentTargetTexture();
    RenderTexture::SetActive(target, 0, -1);
    return target == nullptr;
}

// A target that isn't the camera's own, such as a 568 x 320 stack intermediate, is covered whole:
// (0, 0, 568, 320). With the same texture as its own target and a viewport of (0.5, 0.5, 0.5,
// 0.5), the camera gets (284, 160, 284, 160). A VR texture inside the eye loop also takes the
// camera's pixel rect, unless the rendering extension draws both eyes.
Rectf Camera::GetCurrentTargetPixelRect() const
{
    const RenderTexture* current = GetCurrentTargetTexture();
    if (current != nullptr && m_CurrentTargetTexture != m_TargetTexture.GetInstanceID() &&
        (current->GetDesc().vrUsage == 0 || !m_InStereoEyeLoop || RenderingExtDrawsBothEyes()))
        return Rectf(0.0f, 0.0f, float(current->GetScaledWidth()), float(current->GetScaledHeight()));
    return GetPixelRect(true);
}

void Camera::SetupRenderTarget()
{
    RenderTexture* target = GetCurrentTargetTexture();
    // The texture is created on first use, before it is made active and before its scaled size is
    // read for the viewport.
    if (target != nullptr && !target->IsCreated())
        target->Create();
    SetActiveTargetBuffers();
    GetGfxDevice().SetViewport(RoundRectToRectInt(GetCurrentTargetPixelRect()));
}

// The matrices come from the caller, but the near and far distances, pixel rect, orthographic size
// and aspect are read from the camera itself. What is loaded stays on the device and in the
// context until the next set-up.
void Camera::SetupRender(ShaderPassContext& context, const CameraRenderMatrices& matrices, uint32_t flags)
{
    using namespace CameraRenderSetupDetail;
    GfxDevice& device = GetGfxDevice();
    // Targets made active while setting up take a stereo camera's part of them.
    RenderBufferManager& pool = GetRenderBufferManager();
    // Paired with the reset to 0 on the last line. A return added in between would leave later
    // temporary targets in this camera's stereo mode.
    pool.SetStereoMode(GetTemporaryPoolStereoMode());
    // Without a target texture the HDR keyword is switched off, whatever the default target's
    // format is.
    RenderTexture* target = GetCurrentTargetTexture();
    if (target != nullptr && IsFloatFormat(uint32_t(target->GetColorFormat())))
        context.m_Keywords.Enable(kKeywordHDROn);
    else
        context.m_Keywords.Disable(kKeywordHDROn);
    device.SetSRGBWrite(GetActiveColorSpaceOrNone() == ColorSpace::Linear);
    // Restoring saved state passes no flags and skips this, so the target and viewport stay as
    // they are.
    if ((flags & kRenderFlagSetupRenderTarget) != 0)
        SetupRenderTarget();
    {
        // Set again inside a stereo pass (after shadow maps), the camera's matrices leave each
        // eye its own.
        ScopedStereoEyeMatrices eyes(device);
        device.SetProjectionMatrix(matrices.projection);
        device.SetViewMatrix(matrices.worldToCamera);
        device.UpdateViewProjectionMatrix();
    }
    SetBillboardCameraParams(context.m_Keywords, device, BillboardsFaceCameraPosition(), matrices.worldToCamera, matrices.position);

    // The built-in camera constants.
    const ConstantIndices& index = Indices();
    device.SetBuiltinVector(index.cameraPosition, Vector4f(matrices.position.x, matrices.position.y, matrices.position.z, 0.0f));
    // Scaling by -1 from the left negates the z row, so a point at view z -10 has z +10 in
    // trelm_WorldToCamera. The device's own view matrix, set above, stays unflipped.
    Matrix4x4f flipZ;
    flipZ.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    Matrix4x4f worldToCamera;
    MultiplyMatrices4x4(flipZ, matrices.worldToCamera, worldToCamera);
    Matrix4x4f cameraToWorld;
    // Inverting the flipped matrix, not the caller's, keeps the two shader matrices exact inverses
    // of each other.
    Matrix4x4f::Invert_Full(worldToCamera, cameraToWorld);
    device.SetBuiltinMatrix(index.worldToCamera, worldToCamera);
    device.SetBuiltinMatrix(index.cameraToWorld, cameraToWorld);
    Plane planes[6];
    Matrix4x4f viewProjection;
    // The planes come from the unflipped view matrix. Since the product maps world to clip space,
    // they are in world space.
    MultiplyMatrices4x4(matrices.projection, matrices.worldToCamera, viewProjection);
    ExtractProjectionPlanes(viewProjection, planes);
    for (int i = 0; i < 6; ++i)
        device.SetBuiltinVector(index.clipPlanes + i, Vector4f(planes[i].normal.x, planes[i].normal.y, planes[i].normal.z, planes[i].distance));
    const float zNear = GetProjectionNear();
    const float zFar = GetProjectionFar();
    const bool flipped = device.GetBuiltinState().invertProjection;
    // x is -1 while the device has the projection inverted. w is 1 / far, so 0.001 for a far plane
    // at 1000, and a far distance of 0 gives 1 instead of a division by zero.
    device.SetBuiltinVector(index.projectionParams, Vector4f(flipped ? -1.0f : 1.0f, zNear, zFar, zFar != 0.0f ? 1.0f / zFar : 1.0f));
    const Rectf pixels = GetPixelRect(true);
    // z and w hold 1 + 1 / size, so a shader gets the texel size by subtracting 1.
    device.SetBuiltinVector(index.screenParams, Vector4f(pixels.width, pixels.height, 1.0f + 1.0f / pixels.width, 1.0f + 1.0f / pixels.height));
    // With x and y of the result, 1 / (x * depth + y) is the linear depth as a fraction of far.
    // For near 1 and far 4, r is 4 and u is -3. Normal depth gets (-3, 4, -0.75, 1): depth 0 gives
    // 0.25 and depth 1 gives 1. Reversed depth gets (3, 1, 0.75, 0.25), where depth 1 gives 0.25
    // and depth 0 gives 1.
    const float a = zNear != 0.0f ? 1.0f / zNear : 1.0f;
    const float b = zFar != 0.0f ? 1.0f / zFar : 1.0f;
    const float r = zFar * a;
    const float u = 1.0f - r;
    if (GetGraphicsCaps().usesReversedZ)
        device.SetBuiltinVector(index.zBufferParams, Vector4f(-u, r + u, -u * b, (r + u) * b));
    else
        device.SetBuiltinVector(index.zBufferParams, Vector4f(u, r, u * b, r * b));
    const Matrix4x4f& p = matrices.projection;
    // A bottom row of 0, 0, 0, 1 leaves w at 1, which means no perspective divide. Testing the
    // matrix instead of the camera's setting also covers projections supplied by the caller.
    const bool orthographicBottom = p.Get(3, 0) == 0.0f && p.Get(3, 1) == 0.0f && p.Get(3, 2) == 0.0f && p.Get(3, 3) == 1.0f;
    device.SetBuiltinVector(index.orthoParams, Vector4f(m_OrthographicSize * m_Aspect, m_OrthographicSize, 0.0f, orthographicBottom ? 1.0f : 0.0f));
    Matrix4x4f inverseProjection;
    Matrix4x4f::Invert_Full(matrices.projection, inverseProjection);
    device.SetBuiltinMatrix(index.projection, matrices.projection);
    device.SetBuiltinMatrix(index.inverseProjection, inverseProjection);
    // A stereo cube capture's eye: half the separation to its side, the left eye's negative.
    if (context.m_Keywords.IsEnabled(kKeywordStereoCubemap))
    {
        const float half = 0.5f * GetStereoSeparation();
        device.SetBuiltinVector(index.halfStereoSeparation, Vector4f(device.GetBuiltinState().stereoEyeIndex == 0 ? -half : half, 0.0f, 0.0f, 0.0f));
    }
    pool.SetStereoMode(0);
}

void Camera::SetupRenderWithCurrentMatrices(ShaderPassContext& context, uint32_t flags)
{
    CameraRenderMatrices matrices;
    GetMatricesAndPosition(matrices);
    SetupRender(context, matrices, flags);
}

// Moving 2 units in a frame of 0.02 seconds gives 2 * 50 = 100 units per second. Each call moves
// the reference position, so a second call in the same frame measures only from the first.
void Camera::UpdateVelocity()
{
    const Vector3f position = GetPosition();
    m_Velocity = (position - m_LastPosition) * GetTimeSource().GetInvDeltaTime();
    m_LastPosition = position;
}

// Runs in a fixed order: prepare the scene, call the hooks and callbacks, save the device, cull
// and render, restore. Every call that can run scripts is followed by a check that the camera
// still exists before its members are touched again.
void Camera::StandaloneRender(uint32_t flags, Shader* replacement, const char* replacementTag, const CameraPerformRenderFunction& perform)
{
    using namespace CameraRenderSetupDetail;
    ProfilerMarkerScope marker(s_StandaloneRenderMarker);
    // A hook, callback or script that asks this camera to render alone again is turned away
    // silently.
    if (m_IsInStandaloneRender)
        return;
    m_IsInStandaloneRender = true;
    // Taken while the camera certainly exists. The later checks look this ID up and compare the
    // result with this, which reads no member of a destroyed camera.
    const int32_t id = GetInstanceID();
    PrepareSceneForRender();
    // What the frame prepares before its cameras (the canvases' placement and batches, their
    // emission into this camera). Scripts run there and may destroy the camera.
    InvokeEngineRenderHooks();
    if (Object::IDToPointer(id) == this)
        GlobalCallbacks::Get().BeforeStandaloneCameraRender().Invoke(*this);
    // Nothing has been saved or begun yet, so there is nothing to undo. The in-render flag went
    // with the camera.
    if (Object::IDToPointer(id) != this)
        return;
    CameraRenderState saved;
    const bool save = (flags & kRenderFlagNoDeviceStateSave) == 0;
    if (save)
        SaveCameraRenderState(saved);
    RenderManager& manager = GetRenderManager();
    // The render manager holds a pointer to this local from here on, so each path below has to
    // detach it before the function returns.
    CameraStackRenderingState stack;
    stack.InitForSingleCamera(*this);
    manager.SetCurrentCamera(this, &stack);
    if (m_ImplicitAspect)
        ResetAspect();
    GfxDevice& device = GetGfxDevice();
    // Only a frame begun here is ended here; a render from inside a running frame leaves that
    // frame open.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    // An invalid device skips the drawing only. The restore, the end of the frame and the flag
    // reset below still run.
    if (device.IsValidState())
    {
        UpdateVelocity();
        {
            CullResults results;
            StandaloneCull(replacement, replacementTag, results);
            // Culling sends script messages, so the camera may be gone by now. The enclosing block
            // also ends the cull results before the camera's intermediate renderers are cleared.
            if (Object::IDToPointer(id) == this)
                Render(results, GetDefaultPassContext(), nullptr, flags | (replacement != nullptr ? 0x41u : 0x1u), perform, nullptr, nullptr);
        }
        // What was emitted for this render is drawn: the frame's own render of the camera
        // must not draw it again.
        if (IntermediateRendererManager* own = IntermediateRendererManager::GetPtr())
            own->ClearCameraRenderers(id, 0);
    }
    // Either branch removes the pointer to the local stack. Without a saved state, the current
    // camera is kept and only the stack is dropped, if it is still the one set here.
    if (save)
        RestoreCameraRenderState(saved);
    else if (manager.GetCurrentStackState() == &stack)
        manager.SetCurrentCamera(manager.GetCurrentCamera(), nullptr);
    // Follows the restore, which still issues device calls and so belongs inside the frame.
    if (beganFrame)
        device.EndFrame();
    if (Object::IDToPointer(id) == this)
        m_IsInStandaloneRender = false;
}

void Camera::StandaloneRenderWithDefaults(uint32_t flags, Shader* replacement, const char* replacementTag)
{
    StandaloneRender(flags, replacement, replacementTag, GetDefaultPerformRenderFunction());
}

void PrepareSceneForRender()
{
    // No particle module is loaded here. The renderers' bounds and the light manager.
    RendererUpdateManager::Get().UpdateAll(nullptr);
    // The light and probe volume managers are optional; one that doesn't exist is skipped.
    if (LightManager* lights = GetLightManagerPtr())
        lights->UpdateChangedLights();
    if (LightProbeProxyVolumeManager* volumes = GetLightProbeProxyVolumeManager())
        volumes->Update();
}

// Tries the HDR formats in order of preference, then the VR eye texture's format, then the device
// default. A failed HDR request is not an error; it falls through to the ordinary formats.
uint32_t Camera::GetCameraTargetFormat(bool hdr, bool gles2Hint, bool noHDRFallback)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    auto renderable = [&caps](uint32_t format) { return caps.IsFormatSupported(format, kFormatUsageRender); };
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    const bool gles2 = GetGfxDevice().GetRenderer() == GfxDeviceRenderer::kOpenGLES20;
    if (hdr && settings != nullptr && settings->GetCurrentTierSettings().useHDR && !(gles2 && gles2Hint))
    {
        const int32_t mode = settings->GetCurrentTierSettings().hdrMode;
        // Mode 2 prefers the smaller format without alpha. If it can't be rendered to, the choice
        // moves on to RGBA16, as in the other modes.
        if (mode == 2 && renderable(kFormatRG11B10_UFloat))
            return kFormatRG11B10_UFloat;
        if (renderable(kFormatRGBA16_SFloat))
            return kFormatRGBA16_SFloat;
        // The 10-bit formats are a substitute with less range than floats, so a caller can refuse
        // them and get the ordinary format instead.
        if (!noHDRFallback)
        {
            if (renderable(kFormatRGB10A2_UNorm))
                return kFormatRGB10A2_UNorm;
            if (renderable(kFormatBGR10A2_UNorm))
                return kFormatBGR10A2_UNorm;
        }
    }
    // Stereo pictures end in the VR device's eye textures: intermediates take their format.
    if (const IVRDevice* vr = GetIVRDevice())
        if (const RenderTexture* eye = vr->GetEyeTexture(0))
            return uint32_t(eye->GetColorFormat());
    return caps.defaultFormat;
}
