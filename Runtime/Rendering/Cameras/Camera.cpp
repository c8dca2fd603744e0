/*
 * Creates, repairs, stores and destroys the camera component, and keeps its place in the render
 * manager's lists. Loaded fields arrive through Transfer; CheckConsistency forces them into usable
 * ranges and AwakeFromLoad marks the matrices for rebuilding. AddToManager lists the camera and
 * starts its velocity and view-projection history afresh. Setters that change a projection input
 * only raise the dirty flags, while those that change depth or target list the camera again
 * through ReAddToManager. A separate global array holds each constructed camera, whether or not
 * the render manager lists it.
 */
#include "Runtime/Rendering/Lights/LightAnimationBinding.h"
#include "Runtime/Rendering/Cameras/Camera.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Cameras/ImageEffectBehaviours.h"
#include "Runtime/Rendering/Cameras/ImageFilters.h"
#include "Runtime/Rendering/Shadows/PersistentShadowMaps.h"
#include "Runtime/Rendering/Loops/RenderLoop.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/Rendering/Cameras/RenderingEvents.h"
#include "Runtime/Rendering/Culling/StoredCullingMask.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/Renderer/IntermediateRendererManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <type_traits>

TRELM_IMPLEMENT_OBJECT_CLASS(Camera)

namespace
{
    // Plain pointers that own nothing: the constructor appends and the destructor takes out, so an
    // entry lasts as long as its object.
    RuntimeStatic<dynamic_array<Camera*>> s_AllCameras(kMemManager, "Managers", "AllCameras");

    // 49/255, 77/255, 121/255 with alpha 0.
    constexpr ColorRGBAf kDefaultBackground(0.19215687f, 0.3019608f, 0.4745098f, 0.0f);

    // Writes both outputs on either path. Without a graphics settings object it falls back to mode
    // 0 and the +z axis, the same values the constructor's initialiser list gives.
    void ReadSortSettings(int32_t& mode, Vector3f& axis)
    {
        if (GraphicsSettings* settings = GetGraphicsSettingsPtr())
        {
            mode = settings->GetTransparencySortMode();
            axis = settings->GetTransparencySortAxis();
            return;
        }
        mode = 0;
        axis = Vector3f(0.0f, 0.0f, 1.0f);
    }
}

void Camera::RegisterClass(const char* module)
{
    TypeRegistration registration = MakeObjectTypeRegistration<Camera>("Camera", "", module, kClassID);
    registration.postInitCallback = [] { RegisterAllowNameConversion("Camera", "is ortho graphic", "orthographic"); };
    // The built-in blit materials are forgotten at shut-down (deleted with every other object).
    registration.initCallback = &RegisterCameraAnimationBindings;
    registration.cleanupCallback = [] {
        ImageFilterFunctions::CleanupBlitMaterials();
        UnregisterCameraAnimationBindings();
    };
    GetTypeManager().RegisterType(registration);
}

const dynamic_array<Camera*>& Camera::GetAllCameras()
{
    return *s_AllCameras;
}

// The values match ApplyResetDefaults except for the viewport, which has no area here and covers
// the whole target there. It gains an area from Reset, from loaded data or from a setter.
Camera::Camera(MemLabelId label)
    : Behaviour(label)
    , m_SensorSize(36.0f, 24.0f)
    , m_LensShift(0.0f, 0.0f)
    , m_FocalLength(50.0f)
    , m_GateFitMode(kGateFitHorizontal)
    , m_ClearFlags(1)
    , m_BackGroundColor(kDefaultBackground)
    , m_NormalizedViewPortRect(0.0f, 0.0f, 0.0f, 0.0f)
    , m_CullingMask(0xFFFFFFFFu)
    , m_Depth(0.0f)
    , m_OrthographicSize(5.0f)
    , m_NearClip(0.3f)
    , m_FarClip(1000.0f)
    , m_FieldOfView(60.0f)
    , m_RenderingPath(-1)
    , m_TargetTexture()
    , m_TargetDisplay(0)
    , m_TargetEye(3)
    , m_ProjectionMatrixMode(kProjectionMatrixModeImplicit)
    , m_Orthographic(false)
    , m_OcclusionCulling(true)
    , m_HDR(true)
    , m_AllowMSAA(true)
    , m_AllowDynamicResolution(false)
    , m_ForceIntoRT(false)
    , m_StereoSeparation(0.022f)
    , m_StereoConvergence(10.0f)
    , m_WorldToCameraMatrix(Matrix4x4f::identity)
    , m_ProjectionMatrix(Matrix4x4f::identity)
    , m_WorldToClipMatrix(Matrix4x4f::identity)
    , m_SkyboxProjectionMatrix(Matrix4x4f::identity)
    , m_CullingMatrix(Matrix4x4f::identity)
    , m_StereoViewMatrices{ Matrix4x4f::identity, Matrix4x4f::identity }
    , m_StereoProjectionMatrices{ Matrix4x4f::identity, Matrix4x4f::identity }
    , m_StereoWorldToClipMatrices{ Matrix4x4f::identity, Matrix4x4f::identity }
    , m_PreviousViewProjection(Matrix4x4f::identity)
    , m_CurrentViewProjection(Matrix4x4f::identity)
    , m_EventMask(0xFFFFFFFFu)
    , m_LayerCullDistances{}
    , m_Velocity(0.0f, 0.0f, 0.0f)
    , m_LastPosition(0.0f, 0.0f, 0.0f)
    , m_Aspect(1.0f)
    , m_TransparencySortMode(0)
    , m_TransparencySortAxis(0.0f, 0.0f, 1.0f)
    , m_DepthTextureMode(0)
    , m_CameraType(1)
    , m_OpaqueSortMode(0)
    , m_ClearStencilAfterLightingPass(false)
    , m_SceneCullingMaskOverride(0)
    , m_PhysicalFieldOfView(60.0f)
    , m_PhysicalLensShift(0.0f, 0.0f)
    , m_ImplicitTransparencySortSettings(true)
    , m_ProjectionDirty(true)
    , m_SkyboxProjectionDirty(true)
    , m_ImplicitWorldToCameraMatrix(true)
    , m_ImplicitSkyboxProjection(true)
    , m_ImplicitCullingMatrix(true)
    , m_ImplicitAspect(true)
    , m_LayerCullSpherical(false)
{
    // The sort settings start out implicit, so the values initialised above are replaced by those
    // of the graphics settings.
    ReadSortSettings(m_TransparencySortMode, m_TransparencySortAxis);
    m_RenderLoop = CameraRenderLoop::Create();
    m_RenderingEvents = TRELM_NEW(RenderingEvents, kMemRenderer)(kCameraEventCount);
    m_PersistentShadowMaps = CreatePersistentShadowMaps();
    // Listed last, so a camera found through GetAllCameras already has its render loop, events and
    // shadow maps.
    s_AllCameras->push_back(this);
}

void Camera::CleanupOnUnregister()
{
    // Still holding the instance ID its one-frame list is kept under.
    if (IntermediateRendererManager* own = IntermediateRendererManager::GetPtr())
        own->RemoveCamera(GetInstanceID());
    // LOD data is also kept by instance ID. The manager is fetched as a pointer and tested because
    // it may not exist at this point.
    if (LODGroupManager* lods = GetLODGroupManagerPtr())
        lods->RemoveCameraLODData(GetInstanceID());
    // Empties the maps but keeps their container, which the destructor still dereferences.
    ClearPersistentShadowMaps(*m_PersistentShadowMaps);
}

Camera::~Camera()
{
    ReleaseTemporaryTextures();
    CameraRenderLoop::Destroy(m_RenderLoop);
    TRELM_DELETE(m_RenderingEvents, kMemRenderer);
    ClearPersistentShadowMaps(*m_PersistentShadowMaps);
    DestroyPersistentShadowMaps(m_PersistentShadowMaps);
    dynamic_array<Camera*>& all = *s_AllCameras;
    // Order is not kept. With A, B, C listed, destroying A copies C over it and drops the tail,
    // leaving C, B. For the last entry the copy lands on itself.
    auto found = std::find(all.begin(), all.end(), this);
    if (found != all.end())
    {
        *found = all.back();
        all.pop_back();
    }
}

// Culling mask, target texture, occlusion culling and the two stereo distances keep their current
// values. The fields are written directly, not through the setters, so the dirty flags are raised
// once at the end.
void Camera::ApplyResetDefaults()
{
    m_SensorSize = Vector2f(36.0f, 24.0f);
    m_LensShift = Vector2f(0.0f, 0.0f);
    m_FocalLength = 50.0f;
    m_GateFitMode = kGateFitHorizontal;
    m_ClearFlags = 1;
    m_BackGroundColor = kDefaultBackground;
    m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_FieldOfView = 60.0f;
    m_Orthographic = false;
    m_OrthographicSize = 5.0f;
    m_Depth = 0.0f;
    m_RenderingPath = -1;
    m_TargetDisplay = 0;
    m_TargetEye = 3;
    m_ProjectionMatrixMode = kProjectionMatrixModeImplicit;
    m_HDR = true;
    m_AllowMSAA = true;
    m_AllowDynamicResolution = false;
    m_ForceIntoRT = false;
    m_Aspect = 1.0f;
    m_ImplicitTransparencySortSettings = true;
    ReadSortSettings(m_TransparencySortMode, m_TransparencySortAxis);
    MarkProjectionDirty();
}

void Camera::Reset()
{
    Super::Reset();
    ApplyResetDefaults();
    // Attached command buffers are not stored fields, so the defaults above do not cover them.
    m_RenderingEvents->RemoveAllCommandBuffers();
}

void Camera::AddCommandBuffer(int event, RenderingCommandBuffer* buffer)
{
    m_RenderingEvents->AddCommandBuffer(event, buffer);
}

void Camera::RemoveCommandBuffer(int event, RenderingCommandBuffer* buffer)
{
    m_RenderingEvents->RemoveCommandBuffer(event, buffer);
}

void Camera::RemoveCommandBuffers(int event)
{
    m_RenderingEvents->RemoveCommandBuffers(event);
}

void Camera::RemoveAllCommandBuffers()
{
    m_RenderingEvents->RemoveAllCommandBuffers();
}

// The order counts: near is repaired before far, which is measured from it, and the field of view
// is clamped last because the physical branch recomputes it.
void Camera::CheckConsistency()
{
    Super::CheckConsistency();
    m_RenderingPath = std::clamp(m_RenderingPath, int32_t(-1), int32_t(3));
    // A perspective projection needs a near plane in front of the camera; an orthographic one may
    // keep zero or a negative value.
    if (!m_Orthographic && m_NearClip < 0.01f)
        m_NearClip = 0.01f;
    // Keeps the depth range from being empty or reversed. Near 5 with far 2 gives far 5.01; a
    // perspective camera loaded with 0 and 0 ends at 0.01 and 0.02.
    if (m_FarClip < m_NearClip + 0.01f)
        m_FarClip = m_NearClip + 0.01f;
    if (m_Orthographic)
    {
        // Orthographic wins over a stored physical or explicit mode, which is lost here.
        m_ProjectionMatrixMode = kProjectionMatrixModeImplicit;
        m_ImplicitSkyboxProjection = true;
    }
    else
    {
        if (m_ProjectionMatrixMode == kProjectionMatrixModePhysical)
        {
            // Sensor size and aspect are brought up to date first, ahead of the field of view
            // computed from the focal length below.
            m_SensorSize.x = std::max(m_SensorSize.x, 0.1f);
            m_SensorSize.y = std::max(m_SensorSize.y, 0.1f);
            if (m_ImplicitAspect)
                ResetAspect();
            ComputeFieldOfViewFromFocalLength();
        }
        // Only explicit mode may keep a skybox projection of its own, the one SetProjectionMatrix
        // can supply.
        if (m_ProjectionMatrixMode != kProjectionMatrixModeExplicit)
            m_ImplicitSkyboxProjection = true;
    }
    m_FieldOfView = std::clamp(m_FieldOfView, 1e-5f, 179.0f);
}

void Camera::AwakeFromLoad(int mode)
{
    Super::AwakeFromLoad(mode);
    // New data may have changed the depth or the target, which decide the camera's list and its
    // place there, so a camera that is already listed is listed again.
    if ((mode & 1) == 0 && IsAddedToManager())
        ReAddToManager();
    MarkProjectionDirty();
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::AddToManager()
{
    GetRenderManager().AddCamera(this);
    // The projection read below depends on the aspect, so an implicit one is refreshed first.
    if (m_ImplicitAspect)
        ResetAspect();
    // Without this the first velocity would measure the jump from the origin, or from where the
    // camera stood when it was last updated.
    m_LastPosition = GetPosition();
    m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
    // The view-projection history starts from the projection as the device will use it.
    Matrix4x4f projection = GetProjectionMatrix();
    // Works on a local copy, so the matrix that GetProjectionMatrix hands out stays free of device
    // conventions. With no device the plain projection is used.
    if (IsGfxDeviceValid())
        GetGfxDevice().CalculateDeviceProjection(projection, GetGraphicsCaps().keepProjectionDepthRange, false);
    MultiplyMatrices4x4(projection, GetWorldToCameraMatrix(), m_CurrentViewProjection);
    // Equal matrices mean the first render sees no camera motion.
    m_PreviousViewProjection = m_CurrentViewProjection;
    RegisterImageEffectsOfGameObject(*this);
}

void Camera::RemoveFromManager()
{
    GetRenderManager().RemoveCamera(this);
}

// Calls the render manager directly, not RemoveFromManager and AddToManager, so velocity and
// view-projection history survive a change of depth or target. An unlisted camera needs nothing:
// AddToManager will list it with the values current by then.
void Camera::ReAddToManager()
{
    if (!IsAddedToManager())
        return;
    RenderManager& manager = GetRenderManager();
    manager.RemoveCamera(this);
    manager.AddCamera(this);
}

RenderTexture* Camera::GetTargetTexture() const
{
    return m_TargetTexture.Get();
}

void Camera::SetTargetTexture(RenderTexture* texture)
{
    const PPtr<RenderTexture> target(texture);
    if (target == m_TargetTexture)
        return;
    // Stored before listing again, because the target decides which list takes the camera. The
    // aspect follows the new size: a full viewport moved from a 1920x1080 screen to a 512x512
    // texture goes from about 1.78 to 1.
    m_TargetTexture = target;
    ReAddToManager();
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::SetDepth(float depth)
{
    // Stored first, so the manager sees the new depth when the camera is added back.
    m_Depth = depth;
    ReAddToManager();
}

void Camera::SetNear(float value)
{
    m_NearClip = value;
    MarkProjectionDirty();
}

void Camera::SetFar(float value)
{
    m_FarClip = value;
    MarkProjectionDirty();
}

void Camera::SetOrthographicSize(float value)
{
    m_OrthographicSize = value;
    MarkProjectionDirty();
}

void Camera::SetOrthographic(bool orthographic)
{
    // Asking for the kind already in use changes nothing, so an explicit or physical projection on
    // a perspective camera survives SetOrthographic(false).
    if (orthographic == m_Orthographic)
        return;
    m_ProjectionMatrixMode = kProjectionMatrixModeImplicit;
    m_Orthographic = orthographic;
    MarkProjectionDirty();
}

// A camera without a game object or transform reports the origin.
Vector3f Camera::GetPosition() const
{
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().GetTransformPtr() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

// One body serves each kind of transfer, so the sequence of calls, Align included, is the stored
// layout. Reordering lines changes what position-based data reads as.
template<class TransferFunction>
void Camera::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_ClearFlags, "m_ClearFlags");
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor");
    // The stored name differs in case from the member, and some below contain spaces. These
    // strings are the data's keys and must stay as they are when a member is renamed.
    transfer.Transfer(m_ProjectionMatrixMode, "m_projectionMatrixMode");
    transfer.Transfer(m_GateFitMode, "m_GateFitMode");
    transfer.Align();
    transfer.Transfer(m_SensorSize, "m_SensorSize", 0x200000);
    transfer.Transfer(m_LensShift, "m_LensShift", 0x200000);
    transfer.Transfer(m_FocalLength, "m_FocalLength", 0x800000);
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view", 0x800000);
    transfer.Transfer(m_Orthographic, "orthographic");
    // Pads after the one-byte flag so that the float after it starts aligned.
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    StoredCullingMask cullingMask{ m_CullingMask };
    transfer.Transfer(cullingMask, "m_CullingMask");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath", 0x800000);
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay", 0x800000);
    transfer.Transfer(m_TargetEye, "m_TargetEye");
    // Five one-byte flags in a row share the single Align that follows them; a new flag placed
    // among them would shift the packed bytes.
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_AllowMSAA, "m_AllowMSAA");
    transfer.Transfer(m_AllowDynamicResolution, "m_AllowDynamicResolution", 0x800000);
    transfer.Transfer(m_ForceIntoRT, "m_ForceIntoRT");
    transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
    transfer.Align();
    transfer.Transfer(m_StereoConvergence, "m_StereoConvergence");
    transfer.Transfer(m_StereoSeparation, "m_StereoSeparation");
}
TRELM_IMPLEMENT_SERIALIZE(Camera)
