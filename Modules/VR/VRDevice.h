#pragma once
// VRDevice: the engine's one front end to a head-mounted display, built on a plug-in's
// definition (VRDeviceRecords.h), which it keeps for its whole life, and the context it embeds.
// The VR module (VRModule.h) creates, publishes, initialises and destroys it; everything else
// reaches it as IVRDevice. A null plug-in entry gives the operation's default. Main thread,
// except HandleRenderThreadEvent and the two render-thread services.
//
//   life ............ Initialize, Shutdown (slot 2), SetEnabled (111), StartRendering, StopRendering
//   per frame ....... the module's UpdateStatus, HandlePause, ShouldQuit; the frame hooks'
//                     EarlyUpdate (17), FixedUpdate (18), PreRender (16), EndOfFrame (20), PostPresent (21)
//   reports ......... "deviceStatus" (user presence, aspect ratio, mirror mode) to analytics
//   pause ........... AllowPauseChange (63): the larger of the device's and the application's requests
//   audio ........... ApplyAudioDevices: the headset's output when the plug-in names it

#include "Modules/VR/VRDeviceRecords.h"
#include "Modules/VR/XRCompositorLayerManager.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Math/Vector2.h"

#include <cstdint>
#include <unordered_map>

class Camera;
class Material;
class RenderTexture;
class VREyeTextureManager;
class VRInput;
class VRSplashScreen;

// An eye image drawn into a rectangle of another aspect ratio: mode 1 shrinks the destination
// (letterbox), any other mode the source (crop); both rectangles keep their centres. Sizes are
// in pixels, rectangles (x, y, width, height) in those pixels' fractions; a zero size or height
// leaves both as they are.
struct VRFittedRectangles
{
    Vector2f sourceMin, sourceMax, destinationMin, destinationMax;
};
VRFittedRectangles FitRectangles(const Vector2f& sourceSize, const Rectf& source, const Vector2f& destinationSize, const Rectf& destination, int mode);

// Copies depth from source's rectangle (normalized) into destination's, with the built-in
// depth blit matching the source: multisampled depth (bound as such) and 2-D array sources
// each take their own variant; the slices pick the array layers read and written.
void BlitDepth(RenderTexture& source, const Rectf& sourceRect, int sourceSlice, RenderTexture* destination, const Rectf& destinationRect,
               int destinationSlice);

class VRDevice : public IVRDevice
{
public:
    explicit VRDevice(const VRDeviceDefinition* definition);
    ~VRDevice() override;
    VRDevice(const VRDevice&) = delete;
    VRDevice& operator=(const VRDevice&) = delete;

#define TRELM_VR_SLOT(slot, Result, Name, Parameters, Arguments, Qualifier, Body) Result Name Parameters Qualifier override;
#include "Runtime/Interfaces/IVRDeviceSlots.h"
#undef TRELM_VR_SLOT

    // The real graphics device's plug-in rendering brackets (slots 130 and 131): the service
    // table handed to the plug-in's render-thread events.
    struct RenderThreadServices
    {
        void (*beginPluginRendering)();
        void (*endPluginRendering)();
    };
    static const RenderThreadServices kRenderThreadServices;

    // A command buffer's occlusion mesh: the current eye's, into that rectangle of the target
    // (pixels).
    void DrawOcclusionMeshInRect(const Rectf& rect) override;

    // The legacy XR subsystems, the plug-in's initialize (bit 0: success), the render scale
    // from the context, enabled as asked, the frame handlers and the audio devices. False
    // (subsystems destroyed again) when the plug-in refuses.
    bool Initialize(bool enableRendering);
    // Both answer whether the device still exists (a plug-in's callback may destroy it).
    bool StartRendering();
    bool StopRendering();
    // Once per frame from the VR module.
    void UpdateStatus();
    void HandlePause();
    bool ShouldQuit() const;
    void ApplyAudioDevices();
    // Both audio entries present and either now names another device than the one applied.
    bool AudioDevicesChanged() const;
    void SetPendingStartEvent() { m_PendingStartEvent = true; }
    // The device's tracking nodes back to empty, attached cameras to their saved poses.
    // False when the plug-in's tracking-reset entry unloaded the device.
    bool ResetInput();
    // Its tracking nodes and controllers (made by Initialize, freed by Shutdown); null otherwise.
    VRInput* GetInput() { return m_Input; }

    // The device of that serial still exists; a step that calls out checks it before it goes on.
    static bool IsLive(uint64_t serial);
    uint64_t GetSerial() const { return m_Serial; }

    const VRDeviceDefinition& GetDefinition() const { return *m_Definition; }
    VRDeviceContext& GetContext() { return m_Context; }
    const VRDeviceContext& GetContext() const { return m_Context; }
    bool IsRestartPending() const { return m_RestartPending; }
    int32_t GetAppPauseRequest() const { return m_AppPauseRequest; }
    int32_t GetDevicePauseRequest() const { return m_DevicePauseRequest; }

    // How the device changes the player's pause state itself (the player installs it; without
    // it the device's own pause requests go nowhere).
    typedef void (*PauseStateSetter)(int32_t state);
    static void SetPauseStateSetter(PauseStateSetter setter);
    // The mode the stereo rendering path setting and the graphics capabilities give.
    uint32_t GetEffectiveStereoMode() const;
    const VREyeTextureManager* GetEyeTextureManager() const { return m_EyeTextures; }
    uint32_t GetEyeTextureLayout() const { return m_EyeTextureLayout; }
    const XRCompositorLayerManager& GetLayers() const { return m_Layers; }

    // Makes the splash ShowSplash shows instead of the default one (a back end's own).
    typedef VRSplashScreen* (*SplashFactory)();
    void SetSplashFactory(SplashFactory factory) { m_SplashFactory = factory; }
    SplashFactory GetSplashFactory() const { return m_SplashFactory; }
    const VRSplashScreen* GetSplash() const { return m_Splash; }

private:
    // Each call out answers whether the device still exists.
    bool SendEvent(int32_t event, uint64_t data = 0);
    // The graphics device's VR event: heard by the loaded device's HandleRenderThreadEvent on
    // the render thread, in order with the rendering commands, while this is the loaded device
    // (not behind the XR shim) and a graphics device exists; otherwise heard at once.
    bool RaiseRenderThreadEvent(int32_t event, uint64_t data = 0);
    bool SyncGpu();
    bool UpdateDeviceStatus();
    void RegisterFrameHandlers();
    void UnregisterFrameHandlers();
    // Chooses the mode and layout, sizes and makes the textures (halving a render scale above 1
    // that the texture size limit refuses); false when they cannot be made.
    bool CreateEyeTextures();
    void ReleaseEyeTextures();
    void LogEyeTextures();
    void ClearTarget();
    void SetOrientation(int32_t orientation);
    // Hands the registered layers to the plug-in; whether the device still exists.
    bool SubmitLayers();
    // The cameras with a target eye follow the head (VRDeviceStereo.cpp); each answers whether
    // the device still exists.
    void UpdateCameraPoses();
    bool UpdateCameraFromHead(Camera& camera);
    // A normalized camera rectangle as an eye's viewport: scaled into the device's eye viewport,
    // halved across when the eyes share one target side by side (mode 1: one wide pass).
    Rectf ComputeEyeViewport(const Rectf& rect, int32_t eye, int32_t mode) const;
    // The camera's frustum for the eye (the plug-in's when it overrides it), its planes moved by
    // the extras; and a projection's frustum narrowed by the zoom factor.
    Matrix4x4f GetDefaultEyeProjection(const Camera& camera, int32_t eye, float nearExtra, float farExtra) const;
    Matrix4x4f ApplyZoom(const Matrix4x4f& projection) const;
    // The mirror's source rectangles of both eyes (VRDeviceMirror.cpp).
    void GetMirrorRectangles(int32_t mirrorEye, Rectf& left, Rectf& right) const;
    Material* GetOcclusionMaterial();
    void DrawOcclusionMeshVertices(const VROcclusionMesh* mesh);
    void DestroyCaptureTexture();
    // The capture texture and the occlusion mesh's material.
    void DestroyDrawResources();
    void DestroySplash();

    const uint64_t m_Serial;
    const VRDeviceDefinition* m_Definition;
    VRDeviceContext m_Context;
    VREyeTextureManager* m_EyeTextures = nullptr;
    VRInput* m_Input = nullptr;
    bool m_EyeTexturesLogged = false;
    int32_t m_SavedOrientation = 0;
    bool m_Enabled = false;
    bool m_Connected = false;
    int32_t m_UserPresence = -1;
    bool m_RestartPending = false;
    bool m_Active = false;
    bool m_EyeTexturesAllowed = true;
    bool m_ClearOnNextFrame = false;
    uint8_t m_MirrorMode = 1;
    bool m_RecreateEyeTextures = false;
    // Script code may destroy what it handed in: held by instance ID.
    PPtr<RenderTexture> m_MirrorTarget;
    PPtr<RenderTexture> m_CaptureTexture;
    PPtr<Material> m_OcclusionMaterial;
    // The back-buffer eye BeginEye last targeted, given back after the occlusion mesh.
    int32_t m_StereoTarget = 0;
    float m_RenderScale = 1.0f;
    float m_RenderViewportScale = 1.0f;
    float m_OcclusionMaskScale = 1.0f;
    int32_t m_CurrentEye = -1;
    uint32_t m_GpuFence = 0;
    bool m_DevicePausing = false;
    int32_t m_DevicePauseRequest = 0;
    int32_t m_AppPauseRequest = 0;
    bool m_AdapterCheckFailed = false;
    bool m_CamerasIdle = true;
    bool m_ViewportScaleSupported = true;
    bool m_UseOcclusionMesh = true;
    bool m_DepthSubmissionEnabled = true;
    bool m_PositionTrackingEnabled = true;
    bool m_PendingStartEvent = false;
    uint32_t m_EyeTextureLayout = 0;
    uint32_t m_StereoMode = 0;
    uint8_t m_AudioOutputId[16] = {};
    uint8_t m_AudioInputId[16] = {};
    float m_ZoomFactor = 1.0f;
    std::unordered_map<int32_t, int32_t> m_Cameras;
    int32_t m_CaptureMirrorEye = 0;
    uint32_t m_CreatedSubsystemKinds = 0;
    bool m_FrameHandlersRegistered = false;
    // Its registration window is the frame-begun flag (slot 100).
    XRCompositorLayerManager m_Layers;
    VRSplashScreen* m_Splash = nullptr;
    SplashFactory m_SplashFactory = nullptr;
};
