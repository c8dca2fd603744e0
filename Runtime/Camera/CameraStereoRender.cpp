// A stereo camera's render over the VR device: each eye the camera targets is culled and drawn
// with the device's view and projection for that eye, between the device's eye begin and end.
// Every eye is drawn in its own pass (the device is told so when the render begins).
#include "Runtime/Camera/Camera.h"

#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/PersistentShadowMaps.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/StereoMatrixKind.h"
#include "Runtime/Graphics/Renderer/IntermediateRendererManager.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace CameraStereoDetail
{
    constexpr int kEyeCount = 2;

    // One bit per eye: mask 3 targets both, 2 only eye 1, 1 only eye 0, and 0 none.
    bool TargetsEye(int mask, int eye) { return (mask & (1 << eye)) != 0; }

    constexpr int kKeywordSinglePassStereo = 27, kKeywordStereoInstancing = 29, kKeywordStereoMultiview = 30;
    constexpr int kStereoModeInstanced = 2;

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

// Does nothing unless the flags name a stereo mode. The matrices sent are those StereoRender
// stored in its culling loop, so that loop must have run first for them to be the device's.
void Camera::BeginStereoStep(ShaderPassContext& context, uint32_t flags)
{
    using namespace CameraStereoDetail;
    const int keyword = StereoKeyword(flags);
    if (keyword < 0)
        return;
    GfxDevice& device = GetGfxDevice();
    // Instancing has a fixed mode; the other two take the mode the graphics capabilities report.
    device.SetStereoMode(keyword == kKeywordStereoInstancing ? kStereoModeInstanced : GetGraphicsCaps().singlePassStereoSupport);
    context.m_Keywords.Enable(keyword);
    for (int eye = 0; eye < kEyeCount; ++eye)
    {
        device.SetStereoMatrix(eye, kStereoMatrixProjection, m_StereoProjectionMatrices[eye]);
        device.SetStereoMatrix(eye, kStereoMatrixView, m_StereoViewMatrices[eye]);
    }
}

// Goes by the device's mode, so it does nothing after a begin step that set none. It needs the
// same flags as that step, because the keyword to disable is worked out from them again.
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
    // A camera with a target texture counts as stereo only while StereoRender has it in its eye
    // loop.
    return m_TargetTexture.GetInstanceID() == 0 || m_InStereoEyeLoop;
}

void CameraDefaultPerformEyeRenderFunction::operator()(Camera* camera, CullResults* results, uint32_t flags) const
{
    if (camera == nullptr || results == nullptr)
        return;
    // Read from the camera at the time of the call, so StereoRender must have set this eye's
    // matrices before.
    CameraRenderMatrices matrices;
    camera->GetMatricesAndPosition(matrices);
    camera->Render(*results, GetDefaultPassContext(), &matrices, flags, GetDefaultPerformRenderFunction(), nullptr, nullptr);
}

// Culls all targeted eyes first, then draws them one by one. If a callback destroys the camera
// inside either loop, the method returns at once, since there are no members left to restore. If
// only the device goes away, the loops stop and the clean-up still runs.
void Camera::StereoRender(uint32_t flags, uint32_t cullFlags, const CameraPerformEyeFunction* performEye)
{
    using namespace CameraStereoDetail;
    IVRDevice* vr = GetIVRDevice();
    if (performEye == nullptr || vr == nullptr)
        return;
    // Taken now because a destroyed camera cannot be asked for it; stillThere looks the ID up
    // without reading a member.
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
    // The aspect comes from eye 0 if it is targeted, else from eye 1: masks 3 and 1 use eye 0,
    // mask 2 uses eye 1. It is set before the device's begin call, which can read it from the
    // camera.
    SetAspect(vr->GetEyeAspect(viewport, TargetsEye(mask, 0) ? 0 : 1, 0));
    vr->BeginCameraStereoRender(*this, false);
    // The eyes' callbacks (the device's, the scripts' inside each render) may destroy the
    // camera or unload the device.
    auto stillThere = [&] { return Object::IDToPointer(id) == this; };
    bool deviceThere = stillThere() && GetIVRDevice() == vr;

    // Each eye culled with its own matrices, outside the stereo flag.
    CullResults results[kEyeCount];
    for (int eye = 0; eye < kEyeCount && deviceThere; ++eye)
    {
        if (!TargetsEye(mask, eye))
            continue;
        // Kept in members because both the drawing loop below and BeginStereoStep use them again.
        m_StereoViewMatrices[eye] = vr->GetEyeViewMatrix(*this, eye);
        m_StereoProjectionMatrices[eye] = vr->GetEyeProjectionMatrix(*this, eye);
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
    for (int eye = 0; eye < kEyeCount && deviceThere; ++eye)
    {
        if (!TargetsEye(mask, eye))
            continue;
        // The stack has to know the eye before anything is drawn for it. There may be no current
        // stack.
        if (CameraStackRenderingState* stack = GetRenderManager().GetCurrentStackState())
            stack->SetEye(eye);
        vr->BeginEye(*this, eye, 0);
        if (!stillThere())
            return;
        // The assignment is intended: it also feeds the loop condition. Without the device, the
        // eye is neither drawn nor ended, and no further eye begins.
        if ((deviceThere = GetIVRDevice() == vr))
        {
            // The culling loop left the last eye's matrices in place. With mask 3 those are eye
            // 1's when eye 0 is about to be drawn, so each eye sets its own again.
            SetWorldToCameraMatrix(m_StereoViewMatrices[eye]);
            SetProjectionMatrix(m_StereoProjectionMatrices[eye]);
            (*performEye)(this, &results[eye], flags);
            if (!stillThere())
                return;
            if ((deviceThere = GetIVRDevice() == vr))
                vr->EndEye(*this, eye);
            if (!stillThere())
                return;
        }
        // The next eye starts from the camera's own viewport, whatever the callbacks did to it.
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
    // Written straight to the fields, so the implicit flags and the projection mode come back
    // together with the matrices they belong to.
    m_WorldToCameraMatrix = worldToCamera;
    m_ImplicitWorldToCameraMatrix = implicitWorldToCamera;
    m_ProjectionMatrix = projection;
    m_ProjectionMatrixMode = projectionMode;
    m_SkyboxProjectionMatrix = skyboxProjection;
    m_ImplicitSkyboxProjection = implicitSkybox;
    // Needed because the projection fields were written without going through the setter.
    MarkProjectionDirty();
    // Drops the eye aspect set at the start; the tests expect the camera's aspect to be implicit
    // again.
    ResetAspect();
}
