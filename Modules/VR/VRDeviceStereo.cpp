// The camera-facing half of VRDevice: cameras posed from the head, the eye being rendered, the
// per-eye viewports, aspect, view and projection matrices with the zoom, the culling frustum
// that holds both eyes, and the eye distance.
#include "Modules/VR/VRDevice.h"

#include "Modules/VR/VREyeTextureManager.h"
#include "Modules/VR/VRInput.h"
#include "Modules/XR/Subsystems/Input/Public/XRInputTrackingFacade.h"
#include "Modules/XR/XRFrameHooks.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/CameraStack.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>
#include <cstring>

namespace
{
    constexpr float kPi = 3.1415927f;

    // The half-separation sign of an eye: left -0.5, right +0.5, the centre none.
    float EyeOffsetSign(int32_t eye)
    {
        return eye == 0 ? -0.5f : eye == 1 ? 0.5f : 0.0f;
    }

    // Events carry a 64-bit payload, so a float travels as its bit pattern in the low half: 1.0f
    // becomes 0x3F800000. The memcpy reads the bits without breaking the aliasing rules.
    uint64_t FloatBits(float value)
    {
        uint32_t bits;
        memcpy(&bits, &value, sizeof(bits));
        return bits;
    }
}

// ---------------------------------------------------------------- cameras posed from the head

void VRDevice::UpdateCameraPoses()
{
    if (m_Context.eyePosesFromTracking == 0)
        return;
    RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr)
        return;
    // The poses call out (the plug-in's clip planes): walk a copy of the lists.
    dynamic_array<int32_t> ids(kMemVR);
    // Instance IDs are kept rather than pointers, so a camera destroyed by an earlier camera's
    // callback resolves to null below instead of dangling.
    for (const RenderManager::CameraContainer* list : {&manager->GetOnscreenCameras(), &manager->GetOffscreenCameras()})
        for (const PPtr<Camera>& pointer : *list)
            ids.push_back(pointer.GetInstanceID());
    const XRFrameHooks* hooks = XRFrameHooks::GetIfCreated();
    const bool frameFlag = hooks != nullptr && hooks->frameFlag;
    const uint64_t serial = m_Serial;
    for (int32_t id : ids)
    {
        Camera* camera = PPtr<Camera>(id).Get();
        if (camera == nullptr || camera->GetTargetEye() == 0)
            continue;
        const auto registered = m_Cameras.find(id);
        // Bit 0 of a registered camera's value selects the attach-only path; the other cameras
        // follow the head, and only while the hooks' frame flag is set.
        if (registered != m_Cameras.end() && (registered->second & 1) != 0)
            AttachCameraTransform(*camera);
        else if (frameFlag && !UpdateCameraFromHead(*camera))
            return;
        // A callback may have unloaded this device; going on would read m_Cameras of an object
        // that is gone.
        if (!IsLive(serial))
            return;
    }
}

// False means that the device or its input went away during a call and the caller must stop; a
// camera that merely cannot be posed gives true, so the walk continues.
bool VRDevice::UpdateCameraFromHead(Camera& camera)
{
    if (m_Input == nullptr)
        return true;
    Transform* transform = camera.GetGameObject().GetTransformPtr();
    if (transform == nullptr)
        return true;
    const int32_t transformId = transform->GetInstanceID();
    const uint64_t serial = m_Serial;
    m_Input->AttachCamera(transformId);
    if (!IsLive(serial) || m_Input == nullptr)
        return false;
    Vector3f origin;
    Quaternionf originRotation;
    // Looked up again by ID, because the transform may not have survived the attach call.
    transform = PPtr<Transform>(transformId).Get();
    if (transform == nullptr || !m_Input->GetAttachedPose(transformId, origin, originRotation))
        return true;
    const XRInputTrackingFacade& tracking = XRInputTrackingFacade::Get();
    // Built on the saved pose rather than the transform's present one, so updates do not
    // accumulate. A saved position (5, 0, 0) with a quarter turn about y and a head at (0, 0, 1)
    // gives (6, 0, 0). With position tracking off only the rotation follows.
    if (m_PositionTrackingEnabled)
        transform->SetLocalPosition(origin + RotateVectorByQuat(originRotation, tracking.GetLocalPosition(kVRNodeCenterEye)));
    transform->SetLocalRotation(originRotation * tracking.GetLocalRotation(kVRNodeCenterEye));
    if (m_Context.setClipPlanes != nullptr)
    {
        m_Context.setClipPlanes(GetGraphicsCaps().usesReversedZ ? 1 : 0, camera.GetNear(), camera.GetFar());
        return IsLive(serial);
    }
    return true;
}

// ---------------------------------------------------------------- the eye being rendered

void VRDevice::BeginEye(Camera& camera, int32_t eye, int32_t mode)
{
    if (!m_Active)
        return;
    const int32_t cameraId = camera.GetInstanceID();
    // Runs once a frame, at the first eye: the viewport scale and then the frame index go out as
    // events, then again to the render thread. Both values are read beforehand because a handler
    // may unload the device; a false from any call returns without touching a member.
    if (m_CamerasIdle)
    {
        const uint64_t scale = FloatBits(GetEffectiveViewportScale());
        const uint64_t frame = m_Context.frameIndex;
        if (!SendEvent(kVREventViewportScale, scale) || !SendEvent(kVREventFirstEye, frame) ||
            !RaiseRenderThreadEvent(kVRRenderEventViewportScale, scale) || !RaiseRenderThreadEvent(kVRRenderEventFirstEye, frame))
            return;
        m_CamerasIdle = false;
        // A handler may also have destroyed the camera, so its ID and address are checked before
        // it is used below.
        if (!Object::StillExists(cameraId, &camera))
            return;
    }
    m_CurrentEye = eye;
    if (IsGfxDeviceValid())
        GetGfxDevice().SetStereoActiveEye(eye);
    // With eye textures the camera stack picks the eye's target; with per-eye back buffers the
    // graphics device does. With neither, the eyes share one target and only the viewport below
    // separates them.
    if (m_Context.eyeTextureCount >= 1)
    {
        if (RenderManager* manager = GetRenderManagerPtr())
            if (CameraStackRenderingState* stack = manager->GetCurrentStackState())
                stack->SetEye(eye);
    }
    else if (m_Definition->perEyeBackBuffer != 0 && IsGfxDeviceValid())
    {
        m_StereoTarget = eye;
        GetGfxDevice().SetStereoTargetEye(eye);
    }
    camera.SetNormalizedViewportRect(ComputeEyeViewport(camera.GetNormalizedViewportRect(), eye, mode));
}

Rectf VRDevice::ComputeEyeViewport(const Rectf& rect, int32_t eye, int32_t mode) const
{
    const Rectf v = GetEyeViewport(0);
    Rectf r(v.x + rect.x * v.width, v.y + rect.y * v.height, rect.width * v.width, rect.height * v.height);
    const uint32_t layout = m_EyeTextures != nullptr ? m_EyeTextures->GetLayout() : 0;
    // The eyes lie side by side in one target, so x and width are squeezed into the eye's half
    // while y and height stay. For eye 1 in mode 0, x 0.5 and width 0.5 become 0.5 + 0.5 * 0.5 =
    // 0.75 and 0.25. Mode 1 keeps the full width.
    if (layout == kVREyeLayoutDoubleWide || (m_Definition->perEyeBackBuffer == 0 && m_Context.eyeTextureCount == 0))
    {
        const float f = mode == 1 ? 1.0f : 0.5f;
        const float o = mode == 1 ? 0.0f : float(eye) * 0.5f;
        r.x = o + f * r.x;
        r.width = f * r.width;
    }
    return r;
}

float VRDevice::GetEyeAspect(const Rectf& rect, int32_t eye, int32_t mode) const
{
    if (m_Active && m_Context.ownsAspect != 0)
        return m_Context.aspectRatio;
    const Rectf r = ComputeEyeViewport(rect, eye, mode);
    const float height = r.height * float(GetEyeTextureHeight());
    // A shared 640 by 720 texture with a full rectangle gives 0.5 * 640 / 720, about 0.444; an
    // empty height falls back to 1 instead of dividing by zero.
    return height > 0.0f ? r.width * float(GetEyeTextureWidth()) / height : 1.0f;
}

// ---------------------------------------------------------------- view and projection

// The getters compute lazily, hence the casts.
Matrix4x4f VRDevice::GetEyeViewMatrix(const Camera& camera, int32_t eye) const
{
    Camera& mutableCamera = const_cast<Camera&>(camera);
    if (m_Input != nullptr && m_Context.eyePosesFromTracking != 0)
    {
        const Transform* transform = mutableCamera.GetGameObject().GetTransformPtr();
        return m_Input->GetEyeViewMatrix(eye, transform != nullptr ? transform->GetInstanceID() : 0);
    }
    Matrix4x4f view = mutableCamera.GetWorldToCameraMatrix();
    // An eye moved left sees the world shifted right, hence the subtraction: a separation of 0.022
    // adds 0.011 to the left eye's x translation and takes 0.011 from the right's. Swapping flips
    // both, and the centre eye (2) is unmoved.
    const float k = EyeOffsetSign(eye) * (m_Context.swapEyeOffsets != 0 ? -1.0f : 1.0f);
    view.Get(0, 3) -= camera.GetStereoSeparation() * k;
    return view;
}

Matrix4x4f VRDevice::GetDefaultEyeProjection(const Camera& camera, int32_t eye, float nearExtra, float farExtra) const
{
    const float nearPlane = camera.GetNear() + nearExtra;
    const float farPlane = camera.GetFar() + farExtra;
    Matrix4x4f projection;
    // The plug-in is asked first, with the extended planes; by returning false it leaves the
    // frustum to the code below.
    if (m_Context.overrideEyeProjection != nullptr && m_Context.overrideEyeProjection(eye, projection.m_Data, nearPlane, farPlane))
        return projection;
    const float fov = OwnsFieldOfView() ? GetFieldOfView() : camera.GetFieldOfView();
    const int32_t mode = IsSinglePassLayout() ? int32_t(m_StereoMode) : 0;
    const float aspect = GetEyeAspect(camera.GetNormalizedViewportRect(), eye, mode);
    // Half the vertical angle in radians: 60 degrees gives tan 30, about 0.577, the top plane's
    // height per unit of near distance.
    const float t = std::tan(fov * 0.5f / 360.0f * 2.0f * kPi);
    float left = -aspect * nearPlane * t, right = aspect * nearPlane * t;
    // A convergence of 0 would put the eyes' planes at infinity: the eyes then share the frustum.
    const float convergence = camera.GetStereoConvergence();
    if (eye < 2 && convergence != 0.0f)
    {
        // Slides the window sideways so that both eyes' frusta coincide at the convergence
        // distance. With near 0.3, separation 0.022 and convergence 10 the left eye's shift is
        // -0.00033, which moves both its planes to the right; the width is unchanged.
        const float shift = nearPlane * (EyeOffsetSign(eye) * camera.GetStereoSeparation()) / convergence;
        left -= shift;
        right -= shift;
    }
    projection.SetFrustum(left, right, -nearPlane * t, nearPlane * t, nearPlane, farPlane);
    return projection;
}

Matrix4x4f VRDevice::ApplyZoom(const Matrix4x4f& projection) const
{
    // At a zoom of 1 the matrix is returned untouched, since taking it apart and rebuilding it
    // would add rounding.
    if (std::fabs(m_ZoomFactor - 1.0f) <= 1e-6f)
        return projection;
    const ProjectionPlanes p = DecomposeProjection(projection);
    // The zoom divides the angle, not the tangent: a plane at 45 degrees with zoom 2 lands at
    // 22.5, about 0.414 of the near distance. Each plane is narrowed by itself, so an off-axis
    // frustum stays off-axis.
    auto narrow = [&](float v) { return std::tan(std::atan2(v, p.zNear) / m_ZoomFactor) * p.zNear; };
    Matrix4x4f zoomed;
    zoomed.SetFrustum(narrow(p.left), narrow(p.right), narrow(p.bottom), narrow(p.top), p.zNear, p.zFar);
    return zoomed;
}

Matrix4x4f VRDevice::GetEyeProjectionMatrix(const Camera& camera, int32_t eye) const
{
    // The zoom comes after the choice of projection, so it narrows a plug-in's matrix as well.
    return ApplyZoom(GetDefaultEyeProjection(camera, eye, 0.0f, 0.0f));
}

// Fills the centre eye's view, a projection and the separation for culling both eyes at once. When
// it returns false, the view and separation may already have been written and must not be used.
bool VRDevice::GetCullingParameters(const Camera& camera, Matrix4x4f* outView, Matrix4x4f* outProjection, float* outSeparation) const
{
    if (outView == nullptr || outProjection == nullptr || outSeparation == nullptr)
        return false;
    *outView = GetEyeViewMatrix(camera, 2);
    float separation = camera.GetStereoSeparation();
    // Tracked eyes replace the camera's separation, even with 0 when they coincide.
    if (m_Input != nullptr && m_Context.eyePosesFromTracking != 0)
    {
        float leftLateral = 0.0f;
        m_Input->GetEyeSeparation(separation, leftLateral);
    }
    *outSeparation = separation;
    if (m_Context.overrideCullingProjection != nullptr)
    {
        const uint64_t serial = m_Serial;
        const int32_t cameraId = camera.GetInstanceID();
        if (m_Context.overrideCullingProjection(outView->m_Data, outProjection->m_Data))
            return true;
        // The plug-in's call may have unloaded this device or destroyed the camera.
        if (!IsLive(serial) || !Object::StillExists(cameraId, &camera))
            return false;
    }
    // How far to step back so that the half separation fits inside half the horizontal angle,
    // taken here as the field of view times the aspect. A separation of 0.022, 60 degrees and an
    // aspect of 1 give 0.011 / 0.577, about 0.019.
    const float d = separation * 0.5f / std::tan(camera.GetFieldOfView() * 0.5f * camera.GetAspect() / 360.0f * 2.0f * kPi);
    Camera& mutableCamera = const_cast<Camera&>(camera);
    Transform* transform = mutableCamera.GetGameObject().GetTransformPtr();
    const Vector3f offset = transform != nullptr ? transform->GetWorldScaleLossy() * d : Vector3f(d, d, d);
    // Back along the view axis, so one frustum holds both eyes'.
    Matrix4x4f back;
    back.SetTranslate(Vector3f(-outView->Get(2, 0) * offset.x, -outView->Get(2, 1) * offset.y, -outView->Get(2, 2) * offset.z));
    MultiplyMatrices4x4(*outView, back, *outView);
    // Near and far both move out by the length of the whole offset vector, which at unit scale is
    // d times the square root of 3.
    const float extra = Magnitude(offset);
    *outProjection = ApplyZoom(GetDefaultEyeProjection(camera, 2, extra, extra));
    return true;
}

// ---------------------------------------------------------------- eye distance

float VRDevice::GetEyeDistance() const
{
    if (m_Input == nullptr)
        return 0.0f;
    // The facade answers from the XR input devices first, then from this device's nodes.
    const XRInputTrackingFacade& tracking = XRInputTrackingFacade::Get();
    // The full distance counts, not just the sideways part: eyes at x -0.031 and 0.031 with equal
    // y and z give 0.062.
    const Vector3f difference = tracking.GetLocalPosition(kVRNodeRightEye) - tracking.GetLocalPosition(kVRNodeLeftEye);
    if (difference.x == 0.0f && difference.y == 0.0f && difference.z == 0.0f)
        return 0.0f;
    return Magnitude(difference);
}
