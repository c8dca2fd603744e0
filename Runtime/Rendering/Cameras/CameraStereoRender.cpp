// A stereo camera's render over the VR device: each eye the camera targets is culled and drawn
// with the device's view and projection for that eye, between the device's eye begin and end;
// or, when the device's eye textures hold both eyes and its stereo mode draws them together,
// both eyes culled at once and drawn in one pass under the mode's stereo flag.
#include "Runtime/Rendering/Cameras/Camera.h"

#include "Runtime/Rendering/Culling/CameraCullingRequest.h"
#include "Runtime/Rendering/Cameras/CameraStack.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Shadows/PersistentShadowMaps.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/StereoMatrixKind.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/Renderer/IntermediateRendererManager.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/PluginInterface/RenderingExtPlugins.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace CameraStereoDetail
{
    constexpr int kEyeCount = 2;

    bool TargetsEye(int mask, int eye) { return (mask & (1 << eye)) != 0; }

    constexpr int kKeywordSinglePassStereo = 27, kKeywordStereoInstancing = 29, kKeywordStereoMultiview = 30;
    constexpr int kStereoModeDoubleWide = 1, kStereoModeInstanced = 2, kStereoModeMultiview = 3;
    constexpr int kBothEyesMask = 3;
    // The rendering-extension events around a stereo eye, with the eye's index.
    constexpr int kPluginEyeBeginEvent = 1, kPluginEyeEndEvent = 0;

    // The render flag of a device stereo mode; 0 for multi-pass.
    uint32_t RenderFlagOfMode(int mode)
    {
        switch (mode)
        {
            case kStereoModeDoubleWide: return kRenderFlagSinglePassStereo;
            case kStereoModeInstanced: return kRenderFlagInstancedStereo;
            case kStereoModeMultiview: return kRenderFlagMultiviewStereo;
            default: return 0;
        }
    }

    // The keyword of the flags' stereo mode, tested in the order the begin step applies them;
    // -1 without one.
    int StereoKeyword(uint32_t flags)
    {
        if ((flags & kRenderFlagSinglePassStereo) != 0)
            return kKeywordSinglePassStereo;
        if ((flags & kRenderFlagInstancedStereo) != 0)
            return kKeywordStereoInstancing;
        if ((flags & kRenderFlagMultiviewStereo) != 0)
            return kKeywordStereoMultiview;
        return -1;
    }
}

void Camera::BeginStereoStep(ShaderPassContext& context, uint32_t flags)
{
    using namespace CameraStereoDetail;
    const int keyword = StereoKeyword(flags);
    if (keyword < 0)
        return;
    GfxDevice& device = GetGfxDevice();
    const int mode = keyword == kKeywordStereoInstancing ? kStereoModeInstanced : GetGraphicsCaps().singlePassStereoSupport;
    // The rectangles first: the mode change applies the first eye's.
    if (mode != 0 && device.GetStereoMode() == 0)
        device.GetStereoSupport().SetEyeRectsFromViewport(device.GetViewport(), device.GetActiveRenderTargetWidth(), mode);
    device.SetStereoMode(mode);
    context.m_Keywords.Enable(keyword);
    for (int eye = 0; eye < kEyeCount; ++eye)
    {
        device.SetStereoMatrix(eye, kStereoMatrixProjection, m_StereoProjectionMatrices[eye]);
        device.SetStereoMatrix(eye, kStereoMatrixView, m_StereoViewMatrices[eye]);
        // The eye's camera-to-world, whose translation is the eye's position for the shaders.
        Matrix4x4f eyeToWorld;
        Matrix4x4f::Invert_Full(m_StereoViewMatrices[eye], eyeToWorld);
        device.SetStereoMatrix(eye, kStereoMatrixCameraToWorld, eyeToWorld);
    }
}

void Camera::EndStereoStep(ShaderPassContext& context, uint32_t flags)
{
    using namespace CameraStereoDetail;
    GfxDevice& device = GetGfxDevice();
    if (device.GetStereoMode() == 0)
        return;
    device.SetStereoMode(0);
    const int keyword = StereoKeyword(flags);
    context.m_Keywords.Disable(keyword < 0 ? kKeywordSinglePassStereo : keyword);
}

bool Camera::GetStereoEnabled() const
{
    const IVRDevice* vr = GetIVRDevice();
    if (vr == nullptr || !vr->IsActive() || m_TargetEye == 0)
        return false;
    return m_TargetTexture.GetInstanceID() == 0 || m_InStereoEyeLoop;
}

float Camera::GetStereoSeparation() const
{
    const IVRDevice* vr = GetIVRDevice();
    return vr != nullptr && vr->OwnsStereoSeparation() ? vr->GetStereoSeparation() : m_StereoSeparation;
}

Rectf Camera::GetNormalizedViewportRect(const RenderTexture* texture, bool useVR) const
{
    const IVRDevice* vr = GetIVRDevice();
    if (texture != nullptr && useVR && vr != nullptr && !texture->GetDesc().Has(kRTFlagEyeTexture))
        return vr->GetEyeViewport(0);
    return m_NormalizedViewPortRect;
}

int Camera::GetTemporaryPoolStereoMode() const
{
    if (!GetStereoEnabled())
        return 0;
    return GetSinglePassStereoMode() != 0 ? 2 : 1;
}

bool Camera::IsSinglePassStereoSupported() const
{
    const IVRDevice* vr = GetIVRDevice();
    return GetStereoEnabled() && vr != nullptr && vr->IsSinglePassLayout();
}

bool Camera::CanUseStereoSinglePass() const
{
    return GetStereoEnabled() && (m_TargetEye == CameraStereoDetail::kBothEyesMask || IsSinglePassStereoSupported());
}

int Camera::GetSinglePassStereoMode() const
{
    const IVRDevice* vr = GetIVRDevice();
    if (!CanUseStereoSinglePass() || vr == nullptr || !vr->IsSinglePassLayout())
        return 0;
    const int mode = vr->GetStereoMode();
    return CameraStereoDetail::RenderFlagOfMode(mode) != 0 ? mode : 0;
}

void CameraDefaultPerformEyeRenderFunction::operator()(Camera* camera, CullResults* results, uint32_t flags) const
{
    if (camera == nullptr || results == nullptr)
        return;
    CameraRenderMatrices matrices;
    camera->GetMatricesAndPosition(matrices);
    camera->Render(*results, GetDefaultPassContext(), &matrices, flags, GetDefaultPerformRenderFunction(), nullptr, nullptr);
}

void Camera::StereoRender(uint32_t flags, uint32_t cullFlags, const CameraPerformEyeFunction* performEye)
{
    using namespace CameraStereoDetail;
    IVRDevice* vr = GetIVRDevice();
    if (performEye == nullptr || vr == nullptr)
        return;
    const int32_t id = GetInstanceID();
    // The matrix state and viewport the eyes replace.
    const Matrix4x4f worldToCamera = m_WorldToCameraMatrix;
    const bool implicitWorldToCamera = m_ImplicitWorldToCameraMatrix;
    const Matrix4x4f projection = m_ProjectionMatrix;
    const int projectionMode = m_ProjectionMatrixMode;
    const Matrix4x4f skyboxProjection = m_SkyboxProjectionMatrix;
    const bool implicitSkybox = m_ImplicitSkyboxProjection;
    const Rectf viewport = m_NormalizedViewPortRect;
    m_InStereoEyeLoop = true;

    const int mask = m_TargetEye;
    const bool singlePass = CanUseStereoSinglePass();
    const int singlePassMode = GetSinglePassStereoMode();
    SetAspect(vr->GetEyeAspect(viewport, TargetsEye(mask, 0) ? 0 : 1, singlePassMode));
    vr->BeginCameraStereoRender(*this, singlePass);
    // The eyes' callbacks (the device's, the scripts' inside each render) may destroy the
    // camera or unload the device.
    auto stillThere = [&] { return Object::IDToPointer(id) == this; };
    bool deviceThere = stillThere() && GetIVRDevice() == vr;

    // Every eye's matrices are asked before any is loaded: the device derives them from the
    // camera's own. Both eyes' for a single pass (its stereo begin step loads both).
    for (int eye = 0; eye < kEyeCount && deviceThere; ++eye)
        if (singlePass || TargetsEye(mask, eye))
        {
            m_StereoViewMatrices[eye] = vr->GetEyeViewMatrix(*this, eye);
            m_StereoProjectionMatrices[eye] = vr->GetEyeProjectionMatrix(*this, eye);
        }
    CullResults results[kEyeCount];
    if (singlePass && deviceThere)
    {
        // One cull through the device's frustum that holds both eyes.
        Matrix4x4f cullView = m_StereoViewMatrices[0], cullProjection = m_StereoProjectionMatrices[0];
        float separation = 0.0f;
        vr->GetCullingParameters(*this, &cullView, &cullProjection, &separation);
        SetWorldToCameraMatrix(cullView);
        SetProjectionMatrix(cullProjection);
        m_IsRenderingStereo = true;
        Cull(results[0], cullFlags | kCullFlagStereo);
        if (!stillThere())
            return;
        deviceThere = GetIVRDevice() == vr;
    }
    // Otherwise each eye culled with its own matrices, outside the stereo flag.
    for (int eye = 0; eye < kEyeCount && deviceThere && !singlePass; ++eye)
    {
        if (!TargetsEye(mask, eye))
            continue;
        SetWorldToCameraMatrix(m_StereoViewMatrices[eye]);
        SetProjectionMatrix(m_StereoProjectionMatrices[eye]);
        Cull(results[eye], cullFlags);
        if (!stillThere())
            return;
        deviceThere = GetIVRDevice() == vr;
    }
    if (deviceThere)
        UpdateVelocity();
    m_IsRenderingStereo = true;
    if (singlePassMode != 0 && deviceThere)
    {
        // One pass: the device's stereo draws go to the targeted eyes.
        GfxDevice& device = GetGfxDevice();
        const int savedEyeMask = device.GetStereoState();
        device.SetStereoTargetEye(mask);
        if (CameraStackRenderingState* stack = GetRenderManager().GetCurrentStackState())
            stack->SetEye(0);
        // The device outlives the camera: its eye mask goes back however the pass ends.
        auto restoreEyeMask = [savedEyeMask] {
            if (IsGfxDeviceValid())
                GetGfxDevice().SetStereoTargetEye(savedEyeMask);
        };
        vr->BeginEye(*this, 0, singlePassMode);
        if (!stillThere())
            return restoreEyeMask();
        if ((deviceThere = GetIVRDevice() == vr))
        {
            SetWorldToCameraMatrix(m_StereoViewMatrices[0]);
            SetProjectionMatrix(m_StereoProjectionMatrices[0]);
            (*performEye)(this, &results[0], flags | RenderFlagOfMode(singlePassMode));
            if (!stillThere())
                return restoreEyeMask();
            if ((deviceThere = GetIVRDevice() == vr))
                vr->EndEye(*this, 0);
            if (!stillThere())
                return restoreEyeMask();
        }
        restoreEyeMask();
        m_NormalizedViewPortRect = viewport;
        deviceThere = false;
    }
    for (int eye = 0; eye < kEyeCount && deviceThere; ++eye)
    {
        if (!TargetsEye(mask, eye))
            continue;
        if (CameraStackRenderingState* stack = GetRenderManager().GetCurrentStackState())
            stack->SetEye(eye);
        // Native rendering plug-ins hear of the eye around the device's eye begin.
        int eyeIndex = eye;
        SendRenderingExtEvent(kPluginEyeBeginEvent, &eyeIndex);
        if (!stillThere())
            return;
        if (!(deviceThere = GetIVRDevice() == vr))
            continue;
        vr->BeginEye(*this, eye, 0);
        if (!stillThere())
            return;
        SendRenderingExtEvent(kPluginEyeEndEvent, &eyeIndex);
        if (!stillThere())
            return;
        if ((deviceThere = GetIVRDevice() == vr))
        {
            SetWorldToCameraMatrix(m_StereoViewMatrices[eye]);
            SetProjectionMatrix(m_StereoProjectionMatrices[eye]);
            // A combined cull serves every eye.
            (*performEye)(this, &results[singlePass ? 0 : eye], flags);
            if (!stillThere())
                return;
            if ((deviceThere = GetIVRDevice() == vr))
                vr->EndEye(*this, eye);
            if (!stillThere())
                return;
        }
        m_NormalizedViewPortRect = viewport;
    }
    m_IsRenderingStereo = false;

    // Clean-up: the target back to the camera's own, the matrices, viewport and aspect back.
    if (IntermediateRendererManager* own = IntermediateRendererManager::GetPtr())
        own->ClearCameraRenderers(id, 0);
    m_InStereoEyeLoop = false;
    m_CurrentTargetTexture = m_TargetTexture.GetInstanceID();
    SetActiveTargetBuffers();
    ClearPersistentShadowMaps(*m_PersistentShadowMaps);
    m_NormalizedViewPortRect = viewport;
    m_WorldToCameraMatrix = worldToCamera;
    m_ImplicitWorldToCameraMatrix = implicitWorldToCamera;
    m_ProjectionMatrix = projection;
    m_ProjectionMatrixMode = projectionMode;
    m_SkyboxProjectionMatrix = skyboxProjection;
    m_ImplicitSkyboxProjection = implicitSkybox;
    MarkProjectionDirty();
    ResetAspect();
}
