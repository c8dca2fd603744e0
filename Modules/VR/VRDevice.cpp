/*
 * Drives one VR device through a plug-in reached by the function pointers of its definition and
 * context. Initialize sets the plug-in up, starts input and rendering and registers the frame
 * handlers; EarlyUpdate, PreRender, EndOfFrame and PostPresent then carry a frame, and the last
 * advances frameIndex. Events reach the plug-in directly or, in order with recorded graphics work,
 * on the render thread. Since a plug-in call may destroy the device, code that goes on afterwards
 * copies the serial first and asks IsLive. m_Enabled records what was asked for, m_Active whether
 * rendering runs.
 */
#include "Modules/VR/VRDevice.h"

#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/TrelmAnalytics/Public/AnalyticsEventParams.h"
#include "Modules/VR/VREyeTextureManager.h"
#include "Modules/VR/VRInput.h"
#include "Modules/VR/VRLiveSerials.h"
#include "Modules/VR/VRModule.h"
#include "Modules/VR/VRSplashScreen.h"
#include "Modules/XR/VRDeviceShim.h"
#include "Modules/XR/XRFrameHooks.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Cameras/ImageFilters.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/Rendering/Cameras/ScreenManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cmath>
#include <cstring>
#include <chrono>
#include <thread>

#include "Runtime/Logging/LogTiers.h"
#define TRELM_LOG_SOURCE "Modules/VR/VRDevice"

namespace
{
    // Shared by all devices. While it is null, HandlePause still waits during a device pause but
    // changes no pause state.
    VRDevice::PauseStateSetter s_PauseStateSetter = nullptr;
    // A plug-in's callback may have the module destroy the device it was called from.
    VRLiveSerials s_LiveDevices;

    // The context's untyped entries, as the plug-in binary interface calls them.
    typedef int32_t (*ExtensionEntry)(uint64_t a, uint64_t b);
    // The buffer is the index of the texture set, and the description is the 8 bytes packed by
    // SubmitEyeSurface.
    typedef int32_t (*SubmitEyeTextureEntry)(int32_t eye, int32_t buffer, int32_t a, uint32_t layout, const uint8_t* description, int32_t b);
    typedef uint32_t (*AcquireEyeTargetEntry)(int32_t eye, int32_t buffer, uint8_t attribute);
    typedef bool (*PauseRequestEntry)();
    typedef VRRect (*EyeViewportEntry)();
    typedef bool (*BoundaryDimensionsEntry)(float* out, int32_t kind);
    typedef bool (*BoundaryGeometryEntry)(dynamic_array<Vector3f>* points, int32_t kind);

    template<typename T>
    T Typed(VRDeviceContext::Entry entry)
    {
        // The cast checks nothing: T has to match the slot's real signature, and the caller tests
        // for null before calling.
        return reinterpret_cast<T>(entry);
    }

    // The last argument is the answer when the plug-in leaves the entry out, which is 2 for
    // extension F and 0 for the others.
    int32_t CallExtension(VRDeviceContext::Entry entry, uint64_t a, uint64_t b, int32_t missing)
    {
        return entry != nullptr ? Typed<ExtensionEntry>(entry)(a, b) : missing;
    }

    // The graphics device's VR event, on the render thread: the loaded device's slot 59.
    void ForwardVREventToLoadedDevice(int32_t event, uint64_t data)
    {
        // The device is looked up on delivery, not when the event was sent, so an event that
        // arrives after the device was unloaded is dropped instead of reaching a freed object.
        if (IVRDevice* device = GetIVRDevice())
            device->HandleRenderThreadEvent(event, data);
    }

    // Each handler reaches the current device, so the device shim's replacements apply.
    void OnUpdate()
    {
        if (IVRDevice* device = GetIVRDevice())
            device->EarlyUpdate();
    }

    // Fixed steps only while the world plays (the loop's frame flag).
    void OnFixedUpdate()
    {
        const XRFrameHooks* hooks = XRFrameHooks::GetIfCreated();
        if (hooks == nullptr || !hooks->frameFlag)
            return;
        if (IVRDevice* device = GetIVRDevice())
            device->FixedUpdate();
    }

    void OnBeforeRender()
    {
        if (IVRDevice* device = GetIVRDevice())
            device->PreRender();
    }

    void OnEndOfFrame()
    {
        if (IVRDevice* device = GetIVRDevice())
            device->EndOfFrame();
    }

    void OnPostPresent()
    {
        if (IVRDevice* device = GetIVRDevice())
            device->PostPresent();
    }

    // Plug-ins call this and its counterpart through kRenderThreadServices, possibly when no
    // graphics device exists, in which case both do nothing.
    void BeginPluginRendering()
    {
        if (IsGfxDeviceValid())
            GetGfxDevice().BeginPluginRendering();
    }

    void EndPluginRendering()
    {
        if (IsGfxDeviceValid())
            GetGfxDevice().EndPluginRendering();
    }

    // The two overloads keep the value's type in the payload: aspect ratios go out as floats,
    // presence and mirror mode as integers.
    void SendDeviceStatus(const char* key, float value)
    {
        AnalyticsEventParams payload;
        payload.Add(key, value);
        IAnalyticsForwardEvent("deviceStatus", payload);
    }

    void SendDeviceStatus(const char* key, int32_t value)
    {
        AnalyticsEventParams payload;
        payload.Add(key, value);
        IAnalyticsForwardEvent("deviceStatus", payload);
    }

    bool IsLandscape(int32_t orientation)
    {
        // Any other orientation makes SetEnabled switch the screen to 3 while VR is on.
        return orientation == 3 || orientation == 4;
    }

    const ProfilerMarker s_BlitDepthMarker(22, "XR.BlitDepth", 8);
    const ProfilerMarker s_BlitMarker(22, "XR.Blit", 8);
}

void BlitDepth(RenderTexture& source, const Rectf& sourceRect, int sourceSlice, RenderTexture* destination, const Rectf& destinationRect,
               int destinationSlice)
{
    ProfilerMarkerScope marker(s_BlitDepthMarker);
    GfxDevice& device = GetGfxDevice();
    device.BeginProfileEvent(s_BlitDepthMarker.name);
    // Two independent choices form an offset of 0 to 3: 1 for depth bound as multisampled, 2 for
    // an array source. A multisampled array thus takes kBlitMaterialToDepth + 3, so the materials
    // have to stay in this order.
    const int material = kBlitMaterialToDepth + (source.IsDepthBoundAsMS() ? 1 : 0) + (source.GetDimension() == kRTDimension2DArray ? 2 : 0);
    ImageFilterFunctions::BlitWithRects(&source, Vector2f(sourceRect.x, sourceRect.y), Vector2f(sourceRect.GetXMax(), sourceRect.GetYMax()), destination,
                                        Vector2f(destinationRect.x, destinationRect.y), Vector2f(destinationRect.GetXMax(), destinationRect.GetYMax()),
                                        material, sourceSlice, destinationSlice);
    device.EndProfileEvent();
}

// Matches the aspect of the two areas by shrinking one about its centre. Mode 1 shrinks the
// destination, so the whole source shows with bars; other modes crop the source, so the
// destination is filled. A full 4:3 source on a full 16:9 destination gives k = 0.75: mode 1 makes
// the destination 0.75 wide at x = 0.125, the others make the source 0.75 high at y = 0.125.
VRFittedRectangles FitRectangles(const Vector2f& sourceSize, const Rectf& source, const Vector2f& destinationSize, const Rectf& destination, int mode)
{
    Rectf s = source, d = destination;
    // The rectangles are fractions of their surfaces, so they are scaled by the pixel sizes before
    // aspects are compared.
    const float sourceHeight = sourceSize.y * s.height, destinationHeight = destinationSize.y * d.height;
    const float destinationAspect = destinationHeight != 0.0f ? destinationSize.x * d.width / destinationHeight : 0.0f;
    // k is the source aspect over the destination aspect. An empty height or a zero destination
    // aspect gives 1, which leaves both rectangles as they came.
    const float k = sourceHeight != 0.0f && destinationAspect != 0.0f ? (sourceSize.x * s.width / sourceHeight) / destinationAspect : 1.0f;
    // Half of the size difference goes to the origin, so the centre stays where it was.
    auto resize = [](Rectf& r, float width, float height) {
        r.x += (r.width - width) * 0.5f;
        r.y += (r.height - height) * 0.5f;
        r.width = width;
        r.height = height;
    };
    // A zero, negative or non-finite ratio skips the fitting, so the rectangles come back
    // unchanged.
    if (std::isfinite(k) && k > 0.0f)
    {
        // The source is the wider one. A 2:1 source on a square gives k = 2: mode 1 halves the
        // destination's height and moves it to y = 0.25, other modes halve the source's width and
        // move it to x = 0.25.
        if (k > 1.0f)
        {
            if (mode == 1)
                resize(d, d.width, d.height / k);
            else
                resize(s, s.width / k, s.height);
        }
        else if (mode == 1)
            resize(d, d.width * k, d.height);
        else
            resize(s, s.width, s.height * k);
    }
    return VRFittedRectangles{Vector2f(s.x, s.y), Vector2f(s.x + s.width, s.y + s.height), Vector2f(d.x, d.y), Vector2f(d.x + d.width, d.y + d.height)};
}

// Handed to the plug-in with each render thread event.
const VRDevice::RenderThreadServices VRDevice::kRenderThreadServices = {&BeginPluginRendering, &EndPluginRendering};

void VRDevice::SetPauseStateSetter(PauseStateSetter setter)
{
    s_PauseStateSetter = setter;
}

VRDevice::VRDevice(const VRDeviceDefinition* definition) : m_Serial(s_LiveDevices.Add()), m_Definition(definition)
{
    // Zeroing makes the optional entries read as null and the flags as off until the plug-in fills
    // them in, which the null tests throughout rely on.
    memset(&m_Context, 0, sizeof(m_Context));
    // The handler finds the loaded device by itself, so it does not matter which device's
    // constructor set it last.
    SetGfxVREventHandler(&ForwardVREventToLoadedDevice);
}

VRDevice::~VRDevice()
{
    // Repeats what Shutdown does, for a device deleted without it; the flag inside makes a second
    // call harmless.
    UnregisterFrameHandlers();
    DestroyDrawResources();
    TRELM_DELETE(m_Input, kMemVR);
    if (m_EyeTextures != nullptr)
    {
        m_EyeTextures->Release();
        TRELM_DELETE(m_EyeTextures, kMemVR);
    }
    if (IVRDeviceShim* shim = IVRDeviceShim::GetIfCreated())
        shim->ForgetDevice(this);
    // Removed last, so IsLive still answers true for anything called during the clean-up above.
    s_LiveDevices.Remove(m_Serial);
}

bool VRDevice::IsLive(uint64_t serial)
{
    // Static and keyed by serial, so a method can ask after its own object was freed without
    // reading a member.
    return s_LiveDevices.IsLive(serial);
}

// False means that the device was destroyed during the call, not that the event failed. The caller
// then has to return without touching a member.
bool VRDevice::SendEvent(int32_t event, uint64_t data)
{
    // A plug-in without an event handler cannot have destroyed anything, so this counts as
    // success.
    if (m_Context.onEvent == nullptr)
        return true;
    // Copied to the stack, because m_Serial cannot be read once the object is gone.
    const uint64_t serial = m_Serial;
    m_Context.onEvent(event, data);
    return IsLive(serial);
}

// Only the loaded device may go through the graphics device: the handler at the other end delivers
// to whichever device is loaded, so another device's event would reach the wrong plug-in. As with
// SendEvent, false means destroyed.
bool VRDevice::RaiseRenderThreadEvent(int32_t event, uint64_t data)
{
    const uint64_t serial = m_Serial;
    // Through the graphics device, which hands it to the loaded device on the render thread in
    // order with what was recorded before; without one it is heard at once.
    if (IsGfxDeviceValid() && GetIVRDevice() == this)
        GetGfxDevice().SendVREvent(event, data);
    else
        HandleRenderThreadEvent(event, data);
    return IsLive(serial);
}

bool VRDevice::SyncGpu()
{
    if (IsGfxDeviceValid())
    {
        GfxDevice& device = GetGfxDevice();
        // Inserting a fence and waiting for it at once blocks this thread until the GPU has
        // finished everything submitted before.
        device.WaitOnCPUFence(device.InsertCPUFence());
    }
    // Sent even without a graphics device, so the plug-in hears of the sync in either case.
    return SendEvent(kVREventGpuSync);
}

// The hooks get free functions that look up the current device, so no pointer to this object is
// left in them.
void VRDevice::RegisterFrameHandlers()
{
    XRFrameHooks& hooks = XRFrameHooks::Get();
    hooks.onUpdate.Register(&OnUpdate);
    hooks.onFixedUpdate.Register(&OnFixedUpdate);
    hooks.onBeforeRender.Register(&OnBeforeRender);
    hooks.onEndOfFrame.Register(&OnEndOfFrame);
    hooks.onPostPresent.Register(&OnPostPresent);
    m_FrameHandlersRegistered = true;
}

void VRDevice::UnregisterFrameHandlers()
{
    // Shutdown and the destructor both come here, and the second call has to do nothing.
    if (!m_FrameHandlersRegistered)
        return;
    m_FrameHandlersRegistered = false;
    // Asks only for existing hooks, so that tearing down does not create them anew.
    if (XRFrameHooks* hooks = XRFrameHooks::GetIfCreated())
    {
        hooks->onUpdate.Unregister(&OnUpdate);
        hooks->onFixedUpdate.Unregister(&OnFixedUpdate);
        hooks->onBeforeRender.Unregister(&OnBeforeRender);
        hooks->onEndOfFrame.Unregister(&OnEndOfFrame);
        hooks->onPostPresent.Unregister(&OnPostPresent);
    }
}

// False covers both a failed start and a device destroyed on the way, so a caller that still holds
// the pointer has to ask IsLive before using it.
bool VRDevice::Initialize(bool enableRendering)
{
    const uint64_t serial = m_Serial;
    // Created before the plug-in's own initialize runs. The returned mask is what
    // HasSubsystemKinds answers from.
    m_CreatedSubsystemKinds = XRSubsystemManager::Get().CreateLegacyVRSubsystems(m_Definition->deviceName, m_Definition->subsystemKinds);
    // A definition without an initialize entry counts as initialised.
    const bool initialized = m_Definition->initialize == nullptr || m_Definition->initialize(&m_Context);
    // Tested before the result, because the failure path below writes a member.
    if (!IsLive(serial))
        return false;
    if (!initialized)
    {
        // Undoes the creation above, so a failed device leaves no subsystems behind.
        XRSubsystemManager::Get().DestroyLegacyVRSubsystems();
        m_CreatedSubsystemKinds = 0;
        return false;
    }
    // The context stores the offset from 1, so a plug-in that leaves it at zero gets scale 1.0 and
    // one that sets 0.5 gets 1.5.
    SetRenderScale(m_Context.initialRenderScaleOffset + 1.0f);
    // Kept before its start: a plug-in call of the start that unloads the device frees it too.
    if (m_Input == nullptr)
    {
        m_Input = TRELM_NEW(VRInput, kMemVR)(m_Definition, &m_Context);
        if (!m_Input->Start())
            return false;
    }
    // Returns nothing, so the check below is the only way to learn that the start destroyed the
    // device. The frame handlers follow it, so that no frame step runs on a half-started device.
    SetEnabled(enableRendering);
    if (!IsLive(serial))
        return false;
    RegisterFrameHandlers();
    ApplyAudioDevices();
    m_Cameras = {};
    return true;
}

// Takes things down from the outside in: frame handlers and splash, then rendering, the GPU's
// remaining work, textures, subsystems and input, and the plug-in's own shutdown last. The early
// returns all mean that the device is already gone.
void VRDevice::Shutdown()
{
    UnregisterFrameHandlers();
    DestroySplash();
    const uint64_t serial = m_Serial;
    // Stops rendering and restores the orientation. A device that was not enabled skips both.
    SetEnabled(false);
    if (!IsLive(serial))
        return;
    if (IsGfxDeviceValid())
    {
        // Raised before SyncGpu, so that the wait also covers what the plug-in does in its render
        // thread shutdown.
        if (m_Context.onRenderThreadEvent != nullptr && !RaiseRenderThreadEvent(kVRRenderEventShutdown))
            return;
        if (!SyncGpu())
            return;
    }
    ReleaseEyeTextures();
    if (XRSubsystemManager* manager = XRSubsystemManager::GetIfCreated())
        manager->DestroyLegacyVRSubsystems();
    m_CreatedSubsystemKinds = 0;
    if (!SendEvent(kVREventShutdown))
        return;
    // Only a plug-in that names an output can have changed the selection, so only then is it
    // cleared.
    if (m_Definition->getAudioOutputId != nullptr)
        if (IAudio* audio = GetIAudio())
            audio->SelectOutputDevice(nullptr);
    m_Cameras = {};
    // Taken out of the member before deletion, so code reached from its destructor finds no input
    // instead of a half-destroyed one.
    VRInput* input = m_Input;
    m_Input = nullptr;
    TRELM_DELETE(input, kMemVR);
    if (m_Definition->shutdown != nullptr)
        m_Definition->shutdown();
}

void VRDevice::SetOrientation(int32_t orientation)
{
    ScreenManager* screen = &GetScreenManager();
    if (screen == nullptr)
        return;
    // Both values have to match: if the request is set but the screen has not turned yet, it is
    // asked again.
    if (screen->GetRequestedOrientation() == orientation && screen->GetScreenOrientation() == orientation)
        return;
    screen->RequestOrientation(orientation);
}

void VRDevice::SetEnabled(bool on)
{
    if (m_Enabled == on)
        return;
    // Set before StartRendering, which reads it and would otherwise return without starting. When
    // switching off, the orientation is restored only if StopRendering reports that the device
    // still exists.
    m_Enabled = on;
    if (on)
    {
        if (ScreenManager* screen = &GetScreenManager())
        {
            // A request of 0 is replaced by the orientation the screen has now, so that switching
            // off has a definite one to return to.
            const int32_t requested = screen->GetRequestedOrientation();
            m_SavedOrientation = requested != 0 ? requested : screen->GetScreenOrientation();
        }
        if (!IsLandscape(m_SavedOrientation))
            SetOrientation(3);
        StartRendering();
    }
    else if (StopRendering())
        SetOrientation(m_SavedOrientation);
}

bool VRDevice::UpdateDeviceStatus()
{
    const uint64_t serial = m_Serial;
    const int32_t oldPresence = m_UserPresence;
    const bool connected = m_Definition->isConnected != nullptr && m_Definition->isConnected();
    // The answer waits in a local and is stored only once the device is known to exist; presence
    // below is handled the same way.
    if (!IsLive(serial))
        return false;
    m_Connected = connected;
    // -1 stands for unknown, also when the plug-in has no such entry.
    const int32_t presence = m_Context.getUserPresence != nullptr ? m_Context.getUserPresence() : -1;
    if (!IsLive(serial))
        return false;
    m_UserPresence = presence;
    // Reported only when a known value changes: -1 to 1 stays silent, 1 to 0 is sent.
    if (oldPresence != -1 && oldPresence != m_UserPresence)
        SendDeviceStatus("vr_user_presence", m_UserPresence);
    return true;
}

// True means that the device still exists, not that it renders: it is also the answer when
// subsystems do not start, no headset is connected or the eye textures fail. m_Active tells
// whether rendering runs.
bool VRDevice::StartRendering()
{
    const uint64_t serial = m_Serial;
    if (XRSubsystemManager* manager = XRSubsystemManager::GetIfCreated())
        if (!manager->StartLegacyVRSubsystems())
            return IsLive(serial);
    if (!IsLive(serial) || !ResetInput())
        return false;
    if (!UpdateDeviceStatus())
        return false;
    m_MirrorMode = 1;
    m_Context.frameIndex = 0;
    // Without a headset this ends quietly with m_Active false. UpdateStatus then marks a restart
    // as pending and asks for a reload once the headset connects.
    if (!m_Enabled || !IsConnected())
        return true;
    // The flag is also set when the plug-in has no adapter check, so the entry is tested along
    // with it.
    if (m_Definition->checkGraphicsAdapter != nullptr && m_AdapterCheckFailed)
        TRELM_WARNING("If your machine has multiple graphics adapters, Trelm may have created a WindowContext on the wrong adapter. If you experience a black screen when playing, please restart the Editor.");
    // The order is fixed: announce here, start on the render thread, wait for the GPU, then tell
    // the plug-in that the start is complete. The chain stops at the first step that destroys the
    // device.
    if (!SendEvent(kVREventStartRendering) || !RaiseRenderThreadEvent(kVRRenderEventStartRendering) || !SyncGpu() || !SendEvent(kVREventStartRenderingSynced))
        return false;
    if (m_Context.refreshDeviceInfo != nullptr)
    {
        // Kept to report the aspect ratio only when the refresh changed it.
        const float aspect = m_Context.aspectRatio;
        m_Context.refreshDeviceInfo(&m_Context);
        if (!IsLive(serial))
            return false;
        if (m_Context.aspectRatio != aspect)
            SendDeviceStatus("vr_aspect_ratio", m_Context.aspectRatio);
    }
    // False may mean failed textures or a destroyed device, so liveness is settled before the
    // result is used.
    const bool created = CreateEyeTextures();
    if (!IsLive(serial))
        return false;
    m_Layers.Reset();
    if (m_Context.compositorLayerCount >= 1)
        m_Layers.Configure(m_Context);
    // Set even when the textures failed, because StopRendering sends the stop events only for an
    // active device and the start events have already gone out.
    m_Active = true;
    return created || StopRendering();
}

// False only when the device was destroyed on the way; a device that was not rendering still
// answers true.
bool VRDevice::StopRendering()
{
    if (!ResetInput())
        return false;
    DestroyCaptureTexture();
    ReleaseEyeTextures();
    // The stop events go only to a device that completed its start, which keeps them paired with
    // the start events.
    if (IsGfxDeviceValid() && m_Active)
    {
        if (!RaiseRenderThreadEvent(kVRRenderEventStopRendering) || !SyncGpu() || !SendEvent(kVREventStopRendering))
            return false;
        // Cleared after the events, so the device still counts as active while the plug-in handles
        // them.
        m_Active = false;
        // Cameras may still carry an aspect meant for the eyes. Both lists are walked, and
        // pointers to cameras that no longer exist are skipped.
        if (RenderManager* manager = GetRenderManagerPtr())
            for (const RenderManager::CameraContainer* list : {&manager->GetOnscreenCameras(), &manager->GetOffscreenCameras()})
                for (const PPtr<Camera>& pointer : *list)
                    if (Camera* camera = pointer)
                        camera->ResetAspect();
    }
    // A pause may have forbidden eye textures; the next start begins with them allowed.
    m_EyeTexturesAllowed = true;
    if (XRSubsystemManager* manager = XRSubsystemManager::GetIfCreated())
        manager->StopLegacyVRSubsystems();
    return true;
}

uint32_t VRDevice::GetEffectiveStereoMode() const
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Setting 1 takes whatever single-pass support the hardware reports, while setting 2 insists
    // on support 2 and otherwise falls to 0, not to 1. With support 1, setting 1 gives mode 1 and
    // setting 2 gives mode 0.
    switch (GetStereoRenderingSetting())
    {
        case 1: return uint32_t(caps.singlePassStereoSupport);
        case 2: return caps.singlePassStereoSupport == 2 ? 2 : 0;
        default: return 0;
    }
}

// Picks layout and sample count, sizes the textures and creates them, lowering the render scale
// when they are too large. True is also the answer when the plug-in wants no textures; false means
// failure or a destroyed device.
bool VRDevice::CreateEyeTextures()
{
    const uint32_t mode = GetEffectiveStereoMode();
    const GraphicsCaps& caps = GetGraphicsCaps();
    uint32_t layout = kVREyeLayoutFrameBuffer;
    bool multisampling = caps.maxMultisampleCount > 1;
    switch (mode)
    {
        case 0: layout = kVREyeLayoutSeparate; break;
        case 1: layout = kVREyeLayoutDoubleWide; break;
        case 2: layout = kVREyeLayoutArray; break;
        case 3:
            // Mode 3 uses an array only for plug-ins that set this flag, and then multisampling
            // depends on support for multisampled arrays in particular.
            if ((m_Context.deviceFlags & 0x2) != 0)
            {
                layout = kVREyeLayoutArray;
                multisampling = caps.hasMultisample2DArray;
            }
            else
                layout = kVREyeLayoutSeparate;
            break;
        default: break;
    }
    // Logged only when layout or mode changes, so recreating textures at another scale stays
    // silent.
    if (layout != m_EyeTextureLayout || mode != m_StereoMode)
    {
        TRELM_LOG_MODE(LogMode::kLogNoStackTrace, __LINE__, 0, "Created eye textures with a \"%s\" layout.  The \"%s\" stereo mode will be used.\n",
                       GetVREyeLayoutName(layout), GetVRStereoModeName(mode));
        m_EyeTextureLayout = layout;
        m_StereoMode = mode;
    }
    const int antiAliasing = ImageFilterFunctions::GetQualityAntiAliasing();
    const GraphicsSettings* graphics = GetGraphicsSettingsPtr();
    const int renderingPath = graphics != nullptr ? graphics->GetCurrentTierSettings().renderingPath : 0;
    // Quality anti-aliasing counts only when the hardware can multisample and the rendering path
    // is neither 2 nor 3. A quality of 4 gives 4 samples on path 1 and 1 sample on path 3.
    const int samples = antiAliasing >= 1 && renderingPath != 2 && renderingPath != 3 && multisampling ? antiAliasing : 1;
    if (m_Context.eyeTextureCount == 0)
        return true;
    // A plug-in that gives no size gets half the screen per eye: 960 by 1080 on a 1920 by 1080
    // screen.
    if (m_Context.eyeTextureWidth == 0 || m_Context.eyeTextureHeight == 0)
    {
        m_Context.eyeTextureWidth = uint32_t(GetScreenManager().GetWidth() / 2);
        m_Context.eyeTextureHeight = uint32_t(GetScreenManager().GetHeight());
    }
    if (m_EyeTextures == nullptr)
        m_EyeTextures = TRELM_NEW(VREyeTextureManager, kMemVR)();
    m_EyeTextures->Configure(layout, GetActiveColorSpace() == ColorSpace::Linear, samples);
    m_EyeTextures->SetRequest(m_Context);
    const bool withDepth = SubmitsDepth();
    const bool shareDepth = (m_Context.deviceFlags & 0x20) != 0;
    bool created = m_EyeTextures->Create(withDepth, shareDepth, m_RenderScale);
    // Measures both eyes side by side, whichever layout is in use: 1512 by 1680 per eye at scale
    // 1.5 gives 4536 by 2520. The result serves the limit test and the messages.
    auto sizeAt = [this](float scale, int& width, int& height) {
        width = int(scale * float(m_Context.eyeTextureWidth) * 2.0f);
        height = int(scale * float(m_Context.eyeTextureHeight));
    };
    int width = 0, height = 0;
    sizeAt(m_RenderScale, width, height);
    // Retries only when size can be the cause. The scale is halved while it is above 1, so 3 leads
    // to tries at 1.5 and 0.75 and then ends.
    if (!created && (caps.maxTextureSize < width || caps.maxTextureSize < height))
        while (!created && m_RenderScale > 1.0f)
        {
            TRELM_ERROR("Requested VR texture of dimensions (%d,%d) at render scale %0.2f exceeds max texture size %d on one or both dimensions. Reducing render scale to %0.2f and retrying...",
                        width, height, m_RenderScale, caps.maxTextureSize, m_RenderScale * 0.5f);
            // The reduced scale is kept in the member, so later queries and recreations use it
            // too.
            m_RenderScale *= 0.5f;
            sizeAt(m_RenderScale, width, height);
            // Frees what the failed attempt may have made before asking again.
            m_EyeTextures->Release();
            created = m_EyeTextures->Create(withDepth, shareDepth, m_RenderScale);
        }
    if (!created)
        TRELM_ERROR("Failure creating VR textures of size (%d, %d) for requested render scale %0.2f.", width, height, m_RenderScale);
    else
        LogEyeTextures();
    // The sync runs even after a failed creation and may destroy the device, so the result is
    // built from locals after that point.
    const uint64_t serial = m_Serial;
    return SyncGpu() && IsLive(serial) && created;
}

void VRDevice::ReleaseEyeTextures()
{
    // When the manager's Release answers false, the manager is kept and the textures count as
    // still held.
    if (m_EyeTextures == nullptr || !m_EyeTextures->Release())
        return;
    // The member is cleared before deletion, so GetEyeTexture and the like answer null from here
    // on.
    VREyeTextureManager* manager = m_EyeTextures;
    m_EyeTextures = nullptr;
    TRELM_DELETE(manager, kMemVR);
    // Comes last, because its event may destroy the device and no member is read after it.
    SyncGpu();
}

// The debug (test) build of the player prints the first textures a device makes.
void VRDevice::LogEyeTextures()
{
#ifndef NDEBUG
    // Once per device, so later recreations print nothing.
    if (m_EyeTexturesLogged || m_EyeTextures == nullptr)
        return;
    m_EyeTexturesLogged = true;
    auto log = [](const VREyeTextureManager::TextureSet& set) {
        for (const RenderTexture* texture : set.textures)
            if (texture != nullptr)
                printf_console("[VRDevice] Eye texture %s %dx%d\n", texture->GetName(), texture->GetDataWidth(), texture->GetDataHeight());
    };
    for (const VREyeTextureManager::TextureSet& set : m_EyeTextures->GetDeviceSets())
        log(set);
    log(m_EyeTextures->GetEngineSet());
#endif
}

void VRDevice::ClearTarget()
{
    // Clears to transparent black, depth 1 and stencil 0.
    if (IsGfxDeviceValid())
        GetGfxDevice().Clear(7, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
}

// Polls the plug-in, feeds input and reacts to the headset coming or going. When it is unplugged,
// rendering stops and a restart is marked as pending; when it is back, the module is asked to load
// the device again.
void VRDevice::UpdateStatus()
{
    const uint64_t serial = m_Serial;
    // Read before the poll below, so that a change of connection can be seen afterwards.
    const bool wasConnected = IsConnected();
    if (m_Context.needsRestart != nullptr)
    {
        const bool restart = m_Context.needsRestart();
        // Stop and start answer false only for a destroyed device, so this returns just in that
        // case; a restart that succeeds goes on with the update.
        if (!IsLive(serial) || (restart && (!StopRendering() || !StartRendering())))
            return;
    }
    if (!UpdateDeviceStatus())
        return;
    // The tracking nodes, the controllers and the haptics' streaming; each may call the plug-in.
    if (m_Input != nullptr)
    {
        m_Input->UpdateNodeStates();
        // Two things can happen inside a plug-in call: the device is destroyed, or it is shut down
        // and only loses its input. Both end the update.
        if (!IsLive(serial) || m_Input == nullptr)
            return;
        m_Input->UpdateControllers();
        if (!IsLive(serial) || m_Input == nullptr)
            return;
        m_Input->StreamHaptics();
        if (!IsLive(serial))
            return;
    }
    // On disconnection the model name is emptied, so GetDeviceModel stops naming the lost headset.
    // On connection the plug-in fills in the details again.
    if (wasConnected != m_Connected)
    {
        if (!m_Connected)
            memset(m_Context.deviceModel, 0, sizeof(m_Context.deviceModel));
        else if (m_Context.refreshDeviceInfo != nullptr)
        {
            m_Context.refreshDeviceInfo(&m_Context);
            if (!IsLive(serial))
                return;
        }
    }
    if (m_Connected && m_RestartPending)
    {
        // Cleared before the request, so one reconnection asks only once. The method returns
        // straight after it, since the module may replace this device.
        m_RestartPending = false;
        dynamic_array<core::string> names(kMemVR);
        // The name sits in a fixed-size field that may be filled to its end without a terminator,
        // so its length is bounded.
        names.push_back(core::string(m_Definition->deviceName, strnlen(m_Definition->deviceName, VRDeviceDefinition::kNameLength)));
        VRModule::RequestLoadDevices(names, m_Enabled, false);
        return;
    }
    if (!m_Connected)
    {
        if (m_Active && !StopRendering())
            return;
        // Only a device that is meant to be on comes back by itself; one that was switched off
        // stays off.
        if (m_Enabled)
            m_RestartPending = true;
    }
}

bool VRDevice::ShouldQuit() const
{
    // An inactive device is not asked, so its plug-in cannot end the application.
    return m_Active && m_Context.shouldQuit != nullptr && m_Context.shouldQuit();
}

// Handles the plug-in's pause request in one of two ways: by giving up the eye textures while the
// application runs on, or by pausing the application and holding this thread back.
void VRDevice::HandlePause()
{
    if (m_Context.isPauseRequested == nullptr)
        return;
    const uint64_t serial = m_Serial;
    const bool requested = IsPauseRequested();
    if (!IsLive(serial))
        return;
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    const bool settingsFlag = settings != nullptr && settings->m_HolographicPauseOnTrackingLoss;
    // This way needs both the player setting and a plug-in that does not opt out.
    // m_EyeTexturesAllowed remembers the last state, so textures are dropped or made only when the
    // request changes, not at each call.
    if (settingsFlag && m_Context.noPauseHandling == 0)
    {
        if (requested && m_EyeTexturesAllowed)
        {
            ClearTarget();
            // Also keeps PreRender from making new textures while the pause lasts.
            m_EyeTexturesAllowed = false;
            ReleaseEyeTextures();
        }
        else if (!requested && !m_EyeTexturesAllowed)
        {
            CreateEyeTextures();
            m_EyeTexturesAllowed = true;
        }
        return;
    }
    // The pause change asks AllowPauseChange, which reads the flag.
    m_DevicePausing = true;
    if (s_PauseStateSetter != nullptr)
        s_PauseStateSetter(requested ? 1 : 0);
    if (!IsLive(serial))
        return;
    if (requested)
    {
        // Slows the loop while paused: the plug-in may block as long as it likes, otherwise each
        // pass sleeps for 100 ms.
        if (m_Context.waitWhilePaused != nullptr)
            m_Context.waitWhilePaused();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!IsLive(serial))
            return;
    }
    m_DevicePausing = false;
}

void VRDevice::ApplyAudioDevices()
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr || audio->IsAudioDisabled())
        return;
    if (m_Definition->getAudioOutputId != nullptr)
    {
        // A null id stands for no particular device and is passed on as null.
        const uint8_t* id = m_Definition->getAudioOutputId();
        DeviceId device;
        if (id != nullptr)
            memcpy(device.bytes, id, sizeof(device.bytes));
        // The id is remembered only after the switch succeeded, because AudioDevicesChanged
        // compares against what is really in use.
        if (audio->SelectOutputDevice(id != nullptr ? &device : nullptr))
        {
            if (id != nullptr)
                memcpy(m_AudioOutputId, id, sizeof(m_AudioOutputId));
            else
                memset(m_AudioOutputId, 0, sizeof(m_AudioOutputId));
        }
        else
            TRELM_WARNING("XR: Error setting active audio output driver.  Falling back to default.");
    }
    // The input is only remembered here for the comparison; nothing is switched for it.
    if (m_Definition->getAudioInputId != nullptr)
    {
        const uint8_t* id = m_Definition->getAudioInputId();
        if (id != nullptr)
            memcpy(m_AudioInputId, id, sizeof(m_AudioInputId));
        else
            memset(m_AudioInputId, 0, sizeof(m_AudioInputId));
    }
}

bool VRDevice::AudioDevicesChanged() const
{
    // Both entries are needed; with only one of them, changes are not looked for. A null id below
    // does not count as a change either.
    if (m_Definition->getAudioOutputId == nullptr || m_Definition->getAudioInputId == nullptr)
        return false;
    const uint8_t* output = m_Definition->getAudioOutputId();
    const uint8_t* input = m_Definition->getAudioInputId();
    return (output != nullptr && memcmp(output, m_AudioOutputId, sizeof(m_AudioOutputId)) != 0) ||
           (input != nullptr && memcmp(input, m_AudioInputId, sizeof(m_AudioInputId)) != 0);
}

// ---------------------------------------------------------------- the per-frame steps

void VRDevice::EarlyUpdate()
{
    // An inactive device gets this event only if its plug-in asked for updates while inactive.
    // Because of the short circuit, the return is taken only when the event destroyed the device.
    if ((m_Active || m_Context.updateWhileInactive != 0) && !SendEvent(kVREventEarlyUpdate, m_Context.frameIndex))
        return;
    if (!m_Active)
        return;
    const uint64_t serial = m_Serial;
    UpdateCameraPoses();
    if (!IsLive(serial))
        return;
    if (AudioDevicesChanged())
        ApplyAudioDevices();
    // Opens the span in which layers may be registered; PreRender closes it before the frame is
    // drawn.
    m_Layers.SetRegistrationOpen(true);
}

void VRDevice::FixedUpdate()
{
    if (m_Active)
        SendEvent(kVREventFixedUpdate);
}

// Prepares the frame for rendering: pending events, GPU pacing, delayed texture changes and then
// the freshest poses. The steps that call the plug-in can end it early.
void VRDevice::PreRender()
{
    if (!m_Active)
        return;
    const uint64_t serial = m_Serial;
    if (IsGfxDeviceValid())
        GetGfxDevice().FlushPendingWork();
    // Cleared before raising, so the event goes out once even if the plug-in's code leads back
    // here.
    if (m_PendingStartEvent)
    {
        m_PendingStartEvent = false;
        if (!RaiseRenderThreadEvent(kVRRenderEventPendingStart))
            return;
    }
    // Wipes what the previous mirror mode left on the target.
    if (m_ClearOnNextFrame)
    {
        m_ClearOnNextFrame = false;
        ClearTarget();
    }
    // In mode 2 the wait is for the fence set by the previous PostPresent, so the CPU gets at most
    // one frame ahead. Mode 1 waits in EndOfFrame instead.
    if (m_Context.gpuSyncMode == 2)
    {
        if (m_GpuFence != 0 && IsGfxDeviceValid())
            GetGfxDevice().WaitOnCPUFence(m_GpuFence);
        // Zero means no fence, so the same one is not waited for twice.
        m_GpuFence = 0;
        if (!SendEvent(kVREventGpuSync))
            return;
    }
    if (!RaiseRenderThreadEvent(kVRRenderEventPreRender, m_Context.frameIndex) || !SendEvent(kVREventPreRender, m_Context.frameIndex))
        return;
    // Setters only raise this flag, and the textures are replaced here, between frames, so that
    // none disappears while cameras draw into it.
    if (m_RecreateEyeTextures)
    {
        m_RecreateEyeTextures = false;
        // During a texture-dropping pause the request is simply forgotten, since HandlePause later
        // creates the textures with the settings of that time.
        if (m_EyeTexturesAllowed)
        {
            ReleaseEyeTextures();
            if (!CreateEyeTextures() && !StopRendering())
                return;
        }
    }
    // After the recreation, so that a new manager also receives this frame's index.
    if (m_EyeTextures != nullptr)
        m_EyeTextures->AdvanceFrame(m_Context.frameIndex);
    m_Layers.SetRegistrationOpen(false);
    if (m_Input != nullptr)
    {
        m_Input->UpdateNodeStates();
        if (!IsLive(serial))
            return;
    }
    // The second pose update of the frame. It follows the node update, so cameras draw with later
    // tracking than the scripts saw after EarlyUpdate.
    UpdateCameraPoses();
    if (IsLive(serial))
        SendEvent(kVREventPreRenderEnd);
}

void VRDevice::EndOfFrame()
{
    if (!m_Active)
        return;
    // In linear colour space the copy to the eyes needs sRGB writing. It is switched on only if it
    // was off, and the same flag later restores it.
    const bool switchSRGB = IsGfxDeviceValid() && !GetGfxDevice().GetSRGBWrite() && GetActiveColorSpace() == ColorSpace::Linear;
    if (switchSRGB)
        GetGfxDevice().SetSRGBWrite(true);
    if (m_EyeTextures != nullptr && IsGfxDeviceValid())
    {
        ProfilerMarkerScope marker(s_BlitMarker);
        GfxDevice& device = GetGfxDevice();
        device.BeginProfileEvent(s_BlitMarker.name);
        const uint64_t serial = m_Serial;
        // Before any submission below, so that the plug-in receives the finished image.
        m_EyeTextures->ResolveToDevice(SubmitsDepth());
        device.EndProfileEvent();
        if (!IsLive(serial))
            return;
    }
    // The order matters: layers first, then the render thread's end of frame, the wait in mode 1,
    // and only then the event here. The chain ends at the first step that destroys the device.
    if (!SubmitLayers() || !RaiseRenderThreadEvent(kVRRenderEventEndOfFrame, m_Context.frameIndex) || (m_Context.gpuSyncMode == 1 && !SyncGpu()) ||
        !SendEvent(kVREventEndOfFrame, m_Context.frameIndex))
        return;
    // From here SetRenderViewportScale is accepted again.
    m_CamerasIdle = true;
    if (switchSRGB && IsGfxDeviceValid())
        GetGfxDevice().SetSRGBWrite(false);
}

void VRDevice::PostPresent()
{
    if (!m_Active)
        return;
    if (!RaiseRenderThreadEvent(kVRRenderEventPostPresent, m_Context.frameIndex) || !SendEvent(kVREventPostPresent, m_Context.frameIndex))
        return;
    // Marks the end of this frame's GPU work for the wait in the next PreRender.
    if (m_Context.gpuSyncMode == 2 && IsGfxDeviceValid())
        m_GpuFence = GetGfxDevice().InsertCPUFence();
    // Advanced last, so EarlyUpdate, PreRender, EndOfFrame and PostPresent of one frame all carry
    // the same index.
    ++m_Context.frameIndex;
}

void VRDevice::HandleRenderThreadEvent(int32_t event, uint64_t data)
{
    // The plug-in's signature takes a non-const pointer, hence the cast; the table itself is
    // constant and must not be written.
    if (m_Context.onRenderThreadEvent != nullptr)
        m_Context.onRenderThreadEvent(event, data, const_cast<RenderThreadServices*>(&kRenderThreadServices));
}

// ---------------------------------------------------------------- life cycle and capabilities

bool VRDevice::IsActive() const
{
    return m_Active;
}

int32_t VRDevice::CheckGraphicsAdapter(const void* adapter)
{
    m_AdapterCheckFailed = false;
    if (m_Definition->checkGraphicsAdapter != nullptr)
        if (const int32_t result = m_Definition->checkGraphicsAdapter(adapter))
            return result;
    // Reached when the plug-in has no check or its check answered 0. StartRendering warns only in
    // the second case.
    m_AdapterCheckFailed = true;
    return 0;
}

bool VRDevice::GetCapabilityB() const { return m_Definition->capabilityB != 0; }
bool VRDevice::GetCapabilityA() const { return m_Definition->capabilityA != 0; }
bool VRDevice::RendersEyesToBackBuffer() const { return m_Definition->perEyeBackBuffer != 0; }
bool VRDevice::GetCapabilityC() const { return m_Definition->capabilityC != 0; }

int32_t VRDevice::GetEyeDepthFormat() const
{
    // Before rendering starts there are no textures to ask, so a 24-bit depth format with stencil
    // is assumed.
    return m_Active && m_EyeTextures != nullptr ? m_EyeTextures->GetDepthFormat() : kRTDepth24Stencil;
}

void VRDevice::StopRenderingIfActive()
{
    if (m_Active)
        StopRendering();
}

// Hands one of the engine's surfaces to the plug-in's swap chain. Zero is the answer when it is
// not an eye surface or the plug-in takes none.
int32_t VRDevice::SubmitEyeSurface(int32_t a, const RenderSurfaceBase* surface, bool* outUnflipped, int32_t b)
{
    if (m_EyeTextures == nullptr || m_Context.submitEyeTexture == nullptr)
        return 0;
    const VREyeTextureManager::SurfaceMatch match = m_EyeTextures->FindSurface(surface);
    if (!match.found)
        return 0;
    // A match may name only a set and an eye, in which case the texture is looked up there.
    const RenderTexture* texture = match.texture != nullptr ? match.texture : m_EyeTextures->GetDeviceSets()[match.setIndex].Get(match.eye);
    if (texture == nullptr)
        return 0;
    if (outUnflipped != nullptr)
        *outUnflipped = !match.neverRenderDirectly;
    // Width and height (16 bits each), samples, one attribute byte, the kind from the flags.
    uint8_t description[8] = {};
    // Narrowed to 16 bits, so the description can carry sizes up to 65535.
    const uint16_t width = uint16_t(texture->GetDataWidth()), height = uint16_t(texture->GetDataHeight());
    memcpy(description, &width, 2);
    memcpy(description + 2, &height, 2);
    description[4] = uint8_t(texture->GetAntiAliasing());
    // Byte 6 is 1 for an eye texture, 2 for another texture with a VR usage and 0 otherwise; bytes
    // 5 and 7 stay zero. On a little-endian machine an eye texture of 1512 by 1680 with 4 samples
    // reads E8 05 90 06 04 00 01 00.
    description[6] = uint8_t(texture->GetDesc().Has(kRTFlagEyeTexture) ? 1 : texture->GetDesc().vrUsage != 0 ? 2 : 0);
    return Typed<SubmitEyeTextureEntry>(m_Context.submitEyeTexture)(match.eye, match.setIndex, a, m_EyeTextures->GetLayout(), description, b);
}

bool VRDevice::AcquireEyeSurface(int32_t, const RenderSurfaceBase* surface)
{
    if (m_EyeTextures == nullptr || m_Context.acquireEyeTarget == nullptr)
        return false;
    const VREyeTextureManager::SurfaceMatch match = m_EyeTextures->FindSurface(surface);
    if (!match.found)
        return false;
    // Only the lowest bit counts as the answer; the other bits are ignored.
    return (Typed<AcquireEyeTargetEntry>(m_Context.acquireEyeTarget)(match.eye, match.setIndex, 0) & 1) != 0;
}

void VRDevice::RequestEyeTextureRecreate()
{
    m_RecreateEyeTextures = true;
}

VRDevicePair VRDevice::CallExtensionA(uint64_t a, uint64_t b)
{
    return m_Definition->extensionA != nullptr ? m_Definition->extensionA(a, b) : VRDevicePair{};
}

VRDevicePair VRDevice::CallExtensionB(uint64_t a, uint64_t b)
{
    return m_Definition->extensionB != nullptr ? m_Definition->extensionB(a, b) : VRDevicePair{};
}

// ---------------------------------------------------------------- cameras, eyes and views

void VRDevice::WindowRecreated(bool ok)
{
    if (!m_Active)
        return;
    // Only logged; both events below still go out, with 0 for a failed recreation.
    if (!ok && !(IsGfxDeviceValid() && GetGfxDevice().IsValidState()))
        TRELM_LOG("Could not recreate VR window because GfxDevice is in an invalid state (device lost)");
    if (SendEvent(kVREventWindowRecreated, ok ? 1 : 0))
        RaiseRenderThreadEvent(kVRRenderEventWindowRecreated, ok ? 1 : 0);
}

void VRDevice::NotifyCamera(Camera*, int32_t value)
{
    // Cast through 32 bits, so -1 arrives as 4294967295 and not with all 64 bits set.
    if (m_Active)
        SendEvent(kVREventNotifyCamera, uint64_t(uint32_t(value)));
}

void VRDevice::EndEye(Camera&, int32_t eye)
{
    if (!m_Active)
        return;
    // Ends the span in which IsRenderingEye answers true.
    m_CurrentEye = -1;
    if (RaiseRenderThreadEvent(kVRRenderEventEyeEnd, uint64_t(uint32_t(eye))) && IsGfxDeviceValid())
        GetGfxDevice().SetStereoActiveEye(0);
}

void VRDevice::CheckCameraAntiAliasing(Camera*) {}

bool VRDevice::DefaultFalseA() const { return false; }
bool VRDevice::DefaultFalseB() const { return false; }
bool VRDevice::AreEyeTexturesAllowed() const { return m_EyeTexturesAllowed; }

bool VRDevice::OwnsPresentPacing()
{
    // A paused device gives pacing back to the engine. The plug-in is asked only while active, and
    // a splash screen counts as not paused.
    return m_Active && !IsPauseRequested() && m_Context.ownsPresentPacing != 0;
}

bool VRDevice::OwnsPresent() const { return m_Active && m_Context.ownsPresent != 0; }

bool VRDevice::HalveViewport(int32_t eye, int32_t mode, const Rectf& in, Rectf* out) const
{
    if (mode != 1 || out == nullptr)
        return false;
    *out = in;
    // Maps a full-width rectangle into one half of a shared target. For eye 1, x = 0.2 and width
    // 0.6 become x = 0.6 and width 0.3; y and height stay.
    out->x = (in.x + float(eye)) * 0.5f;
    out->width = in.width * 0.5f;
    return true;
}

bool VRDevice::AllowsCameraEffects() const { return m_Active && m_Context.noCameraEffects == 0; }
bool VRDevice::OwnsFieldOfView() const { return m_Active && m_Context.ownsFieldOfView != 0; }
float VRDevice::GetFieldOfView() const { return m_Context.fieldOfView; }

bool VRDevice::OwnsStereoSeparation() const { return m_Active && m_Context.ownsStereoSeparation != 0; }
float VRDevice::GetStereoSeparation() const { return 0.064f; }
float VRDevice::GetRenderViewportScale() const { return m_RenderViewportScale; }

void VRDevice::SetRenderViewportScale(float scale)
{
    // Refused between the start of camera work and EndOfFrame, so both eyes of a frame use the
    // same scale.
    if (!m_CamerasIdle)
    {
        TRELM_ERROR("Cannot change renderViewportScale while cameras are rendering!");
        return;
    }
    if (!m_ViewportScaleSupported)
    {
        TRELM_ERROR("RenderViewportScale is not supported on this rendering path");
        return;
    }
    float clamped = scale < 0.0f ? 0.0f : scale > 1.0f ? 1.0f : scale;
    // Compared before the rounding below, so tiny differences raise no event.
    if (std::fabs(clamped - m_RenderViewportScale) <= 1e-6f)
        return;
    if (m_Active && m_EyeTextures != nullptr)
    {
        const float width = float(m_EyeTextures->GetDescription().width);
        // Rounds to whole pixels: 0.7 of 1512 is 1058.4, so 1058 pixels and a scale of about
        // 0.6997 are kept.
        if (width > 0.0f)
            clamped = std::floor(clamped * width + 0.5f) / width;
    }
    m_RenderViewportScale = clamped;
    // The event carries an integer, so the float travels as its bit pattern: 0.5 arrives as
    // 0x3F000000.
    uint32_t bits;
    memcpy(&bits, &clamped, sizeof(bits));
    SendEvent(kVREventViewportScale, bits);
}

float VRDevice::GetEffectiveViewportScale() const
{
    // A viewport from the plug-in takes precedence over the scale set by the application, and its
    // width stands for both directions.
    if (m_Context.getEyeViewport != nullptr)
        return Typed<EyeViewportEntry>(m_Context.getEyeViewport)().width;
    return m_RenderViewportScale;
}

// ---------------------------------------------------------------- occlusion, viewport and tracking

float VRDevice::GetOcclusionMaskScale() const { return m_OcclusionMaskScale; }

void VRDevice::SetOcclusionMaskScale(float scale)
{
    // Values below 1 are raised to 1. The new value is stored in any case, while the plug-in hears
    // only of real changes during rendering.
    const float stored = scale > 1.0f ? scale : 1.0f;
    const bool changed = std::fabs(stored - m_OcclusionMaskScale) > 1e-6f;
    m_OcclusionMaskScale = stored;
    if (changed && m_Active && m_Context.onOcclusionMaskScaleChanged != nullptr)
        m_Context.onOcclusionMaskScaleChanged(stored);
}

void VRDevice::SetViewportScaleSupported(bool supported)
{
    // The scale goes back to 1 before the flag is cleared, because SetRenderViewportScale refuses
    // any change once the flag is off.
    if (!supported && m_RenderViewportScale != 1.0f)
    {
        TRELM_ERROR("RenderViewportScale is not supported on this rendering path");
        SetRenderViewportScale(1.0f);
    }
    m_ViewportScaleSupported = supported;
}
bool VRDevice::IsViewportScaleSupported() const { return m_ViewportScaleSupported; }

int32_t VRDevice::GetEyeTextureWidth() const
{
    // Rounded to the nearest pixel: 1512 at scale 1.25 gives 1890. Without a size from the plug-in
    // the whole screen width is the answer, without the scale.
    if (m_Context.eyeTextureWidth != 0)
        return int32_t(std::floor(m_RenderScale * float(m_Context.eyeTextureWidth) + 0.5f));
    return GetScreenManager().GetWidth();
}

int32_t VRDevice::GetEyeTextureHeight() const
{
    if (m_Context.eyeTextureHeight != 0)
        return int32_t(std::floor(m_RenderScale * float(m_Context.eyeTextureHeight) + 0.5f));
    return GetScreenManager().GetHeight();
}

bool VRDevice::IsSinglePassLayout() const
{
    return m_EyeTextures != nullptr && (m_EyeTextures->GetLayout() == kVREyeLayoutDoubleWide || m_EyeTextures->GetLayout() == kVREyeLayoutArray);
}
bool VRDevice::ResetInput()
{
    const uint64_t serial = m_Serial;
    if (m_Input != nullptr)
        m_Input->Reset();
    return IsLive(serial);
}

// The input knows cameras by the instance id of their transform, not of the camera itself, and
// detaching has to use the same id.
void VRDevice::AttachCameraTransform(Camera& camera)
{
    if (m_Input != nullptr)
        if (Transform* transform = camera.GetGameObject().GetTransformPtr())
            m_Input->AttachCamera(transform->GetInstanceID());
}

void VRDevice::DetachCameraTransform(Camera& camera)
{
    if (m_Input != nullptr)
        if (Transform* transform = camera.GetGameObject().GetTransformPtr())
            m_Input->DetachCamera(transform->GetInstanceID());
}

Rectf VRDevice::GetEyeViewport(int32_t ignoreOffset) const
{
    // Without a viewport from the plug-in the area starts at the origin and is scaled equally in
    // both directions.
    if (m_Context.getEyeViewport == nullptr)
    {
        const float s = GetEffectiveViewportScale();
        return Rectf(0.0f, 0.0f, s, s);
    }
    const VRRect r = Typed<EyeViewportEntry>(m_Context.getEyeViewport)();
    return ignoreOffset != 0 ? Rectf(0.0f, 0.0f, r.width, r.height) : Rectf(r.x, r.y, r.width, r.height);
}

bool VRDevice::GetUseOcclusionMesh() const { return m_UseOcclusionMesh; }
void VRDevice::SetUseOcclusionMesh(bool use) { m_UseOcclusionMesh = use; }
Vector3f VRDevice::GetNodePosition(int32_t node) const
{
    return m_Input != nullptr ? m_Input->GetNodePosition(node, 0) : Vector3f::zero;
}

Quaternionf VRDevice::GetNodeRotation(int32_t node) const
{
    return m_Input != nullptr ? m_Input->GetNodeRotation(node, 0) : Quaternionf::identity;
}

// ---------------------------------------------------------------- splash, pause and extensions

bool VRDevice::ShouldShowSplash() const
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return false;
    const SplashScreenSettings& splash = settings->GetSplashScreenSettings();
    // A VR splash image is enough by itself, even when the ordinary splash screen is off.
    return splash.IsEnabled() || splash.m_VirtualRealitySplashScreen.GetInstanceID() != 0;
}

void VRDevice::ShowSplash()
{
    // Only one splash at a time; a second request leaves the running one alone.
    if (m_Splash != nullptr)
        return;
    // A factory, when set, replaces the built-in splash and its settings.
    if (m_SplashFactory != nullptr)
    {
        m_Splash = m_SplashFactory();
        return;
    }
    VRSplashSettings settings;
    settings.followMode = m_Definition->fixedSplash != 0 ? 0 : 1;
    m_Splash = TRELM_NEW(VRSplashScreen, kMemVR)(settings);
}

void VRDevice::UpdateSplash()
{
    VRSplashScreen* splash = m_Splash;
    if (splash == nullptr)
        return;
    // The splash calls the plug-in, which may unload this device or end the splash.
    const uint64_t serial = m_Serial, splashSerial = splash->GetSerial();
    const bool goesOn = splash->Update();
    // Both serials are tested before the pointer is used again: if the splash was already
    // destroyed inside its own update, deleting it here would free it twice.
    if (!IsLive(serial) || !VRSplashScreen::IsLive(splashSerial) || goesOn)
        return;
    m_Splash = nullptr;
    TRELM_DELETE(splash, kMemVR);
}

void VRDevice::DestroySplash()
{
    VRSplashScreen* splash = m_Splash;
    m_Splash = nullptr;
    if (splash != nullptr)
        TRELM_DELETE(splash, kMemVR);
}

// Arbitrates between pauses of the device and of the application. Each side's last request is
// remembered, and a change passes only if it is at least as strong as the other side's. If the
// application asked for 1 and the device then asks for 0, 1 <= 0 fails and the pause stays.
bool VRDevice::AllowPauseChange(int32_t current, int32_t requested)
{
    // Set by HandlePause around its call to the setter, so the request in hand comes from the
    // device.
    if (m_DevicePausing)
    {
        m_DevicePauseRequest = requested;
        return m_AppPauseRequest <= requested;
    }
    // Passes before the ownership test and without being recorded, so it leaves the remembered
    // requests as they were.
    if (current == 1 && requested == 2)
        return true;
    // A plug-in that owns pausing lets no application request through, and none is recorded.
    if (m_Active && m_Context.ownsPause != 0)
        return false;
    m_AppPauseRequest = requested;
    return m_DevicePauseRequest <= requested;
}

bool VRDevice::OwnsPause() const { return m_Active && m_Context.ownsPause != 0; }

bool VRDevice::IsPauseRequested()
{
    // A splash has to go on drawing, so it hides any pause and the plug-in is not asked.
    if (m_Splash != nullptr)
        return false;
    return m_Context.isPauseRequested != nullptr && Typed<PauseRequestEntry>(m_Context.isPauseRequested)();
}

bool VRDevice::ShowSplashOnDevice(Texture* texture, const Vector3f& position, const Vector3f& scale, float aspect, float b, float c)
{
    if (!m_Active || m_Context.showSplash == nullptr || texture == nullptr)
        return false;
    // Copied into plain arrays for the plug-in's interface. They live on this stack, so they are
    // valid only during the call.
    const float p[3] = {position.x, position.y, position.z}, s[3] = {scale.x, scale.y, scale.z};
    return m_Context.showSplash(texture->GetNativeTexturePtr(), p, s, aspect, b, c);
}

void VRDevice::NotifySplashFinished()
{
    if (m_Active && m_Context.onSplashFinished != nullptr)
        m_Context.onSplashFinished();
}

int32_t VRDevice::CallExtensionI(uint64_t a)
{
    // Unlike extensions E to H, this one answers 0 while the device is inactive.
    return m_Active ? CallExtension(m_Context.extensionI, a, 0, 0) : 0;
}

// ---------------------------------------------------------------- description, eye textures, mirror

core::string VRDevice::GetDeviceName() const
{
    return core::string(m_Definition->deviceName, strnlen(m_Definition->deviceName, VRDeviceDefinition::kNameLength));
}

core::string VRDevice::GetDeviceModel() const
{
    return core::string(m_Context.deviceModel, strnlen(m_Context.deviceModel, sizeof(m_Context.deviceModel)));
}

int32_t VRDevice::GetStereoMode() const { return int32_t(m_StereoMode); }
float VRDevice::GetRefreshRate() const { return m_Active ? m_Context.refreshRate : 0.0f; }
float VRDevice::GetAspectRatio() const { return m_Context.aspectRatio; }
RenderTextureDesc VRDevice::GetEyeTextureDesc() const
{
    if (m_EyeTextures != nullptr)
        return m_EyeTextures->GetDescription();
    // Before textures exist only width and height are filled in; the rest keeps the description's
    // defaults.
    RenderTextureDesc desc;
    desc.width = GetEyeTextureWidth();
    desc.height = GetEyeTextureHeight();
    return desc;
}

RenderTexture* VRDevice::GetEyeTexture(int32_t eye) const
{
    return m_EyeTextures != nullptr ? m_EyeTextures->GetTexture(eye) : nullptr;
}

RenderTexture* VRDevice::GetEyeTextureAt(int32_t index) const
{
    return m_EyeTextures != nullptr ? m_EyeTextures->GetTexture(index) : nullptr;
}

int32_t VRDevice::GetEyeTextureDimension() const
{
    // Looks at the layout that was requested, while GetCreatedEyeTextureDimension looks at the one
    // in use.
    return m_EyeTextures != nullptr && (m_EyeTextures->GetRequestedLayout() & kVREyeLayoutArray) != 0 ? kRTDimension2DArray : kRTDimension2D;
}

int32_t VRDevice::GetCreatedEyeTextureDimension() const
{
    return m_EyeTextures != nullptr && (m_EyeTextures->GetLayout() & kVREyeLayoutArray) != 0 ? kRTDimension2DArray : kRTDimension2D;
}

void VRDevice::CheckAntiAliasingChange()
{
    // A quality of 0 means no anti-aliasing, which the textures store as 1 sample. Without the
    // lower bound the two would differ and textures would be recreated for nothing.
    const int antiAliasing = std::max(ImageFilterFunctions::GetQualityAntiAliasing(), 1);
    if (m_EyeTextures != nullptr && antiAliasing != m_EyeTextures->GetSampleCount())
        m_RecreateEyeTextures = true;
}
void VRDevice::SetZoomFactor(float zoom) { m_ZoomFactor = zoom > 1.0f ? zoom : 1.0f; }
float VRDevice::GetZoomFactor() const { return m_ZoomFactor; }
int32_t VRDevice::CallExtensionH(uint64_t a) { return CallExtension(m_Context.extensionH, a, 0, 0); }

// Asks the effective device rather than this object, so a replacement can answer instead. Kind 0
// is the play area and 1 the tracked area; the size stays zero if no answer comes.
Vector3f VRDevice::GetPlayAreaDimensions() const
{
    Vector3f size = Vector3f::zero;
    if (const IVRDevice* device = GetEffectiveVRDevice())
        device->GetBoundaryDimensions(&size, 0);
    return size;
}

Vector3f VRDevice::GetTrackedAreaDimensions() const
{
    Vector3f size = Vector3f::zero;
    if (const IVRDevice* device = GetEffectiveVRDevice())
        device->GetBoundaryDimensions(&size, 1);
    return size;
}

bool VRDevice::GetPlayAreaGeometry(dynamic_array<Vector3f>* points) const
{
    const IVRDevice* device = GetEffectiveVRDevice();
    return device != nullptr && device->GetBoundaryGeometry(points, 0);
}

bool VRDevice::GetTrackedAreaGeometry(dynamic_array<Vector3f>* points) const
{
    const IVRDevice* device = GetEffectiveVRDevice();
    return device != nullptr && device->GetBoundaryGeometry(points, 1);
}

float VRDevice::GetRenderScale() const { return m_RenderScale; }

void VRDevice::SetRenderScale(float scale)
{
    if (std::fabs(m_RenderScale - scale) <= 1e-6f)
        return;
    // Checked only when textures exist. Before that any scale is accepted, and CreateEyeTextures
    // lowers it if it turns out too large.
    if (m_EyeTextures != nullptr && m_EyeTextures->HasTextures())
    {
        const int maxSize = GetGraphicsCaps().maxRenderTextureSize;
        const VREyeTextureManager::Request& request = m_EyeTextures->GetRequest();
        // Tests one eye, not the pair. With a limit of 4096, an eye 2200 high at scale 2 would
        // need 4400, so the request is refused and the old scale stays.
        if (maxSize < int(float(request.eyeWidth) * scale) || maxSize < int(float(request.eyeHeight) * scale))
        {
            TRELM_WARNING("The Requested Render Scale: %f, is too large. Not enough memory to allocate Eye Textures. VRSettings.renderScale reverted to %f.", scale, m_RenderScale);
            return;
        }
    }
    m_RenderScale = scale;
    // An inactive device only stores the scale; its next start creates textures with it.
    if (!m_Active)
        return;
    uint32_t bits;
    memcpy(&bits, &scale, sizeof(bits));
    SendEvent(kVREventRenderScale, bits);
    m_RecreateEyeTextures = true;
}

bool VRDevice::HasInput() const { return m_Input != nullptr; }
bool VRDevice::IsRenderingEye() const { return m_CurrentEye >= 0; }

bool VRDevice::IsFullEyeViewport() const
{
    // With the offset left out x and y are 0, and the scale is the viewport's own width. A
    // plug-in's 0.8 by 0.8 therefore passes and 0.8 by 0.5 does not.
    const Rectf r = GetEyeViewport(1);
    const float s = GetEffectiveViewportScale();
    return std::fabs(r.x) <= 1e-6f && std::fabs(r.y) <= 1e-6f && std::fabs(r.width - s) <= 1e-6f && std::fabs(r.height - s) <= 1e-6f;
}

int32_t VRDevice::GetMirrorMode() const { return m_MirrorMode; }

void VRDevice::SetMirrorMode(int32_t mode)
{
    if (mode == m_MirrorMode)
        return;
    m_MirrorMode = uint8_t(mode);
    // Raised even while inactive, so the old mirror image is wiped in the first PreRender that
    // runs.
    m_ClearOnNextFrame = true;
    if (!m_Active)
        return;
    if (SendEvent(kVREventMirrorMode, uint64_t(uint32_t(mode))))
        SendDeviceStatus("vr_device_mirror_mode", int32_t(m_MirrorMode));
}

void VRDevice::SetMirrorTarget(RenderTexture* texture) { m_MirrorTarget = texture; }

bool VRDevice::SubmitsDepth() const
{
    // Both sides have to agree: the engine's switch and the plug-in's flag. CreateEyeTextures uses
    // the same answer to decide on depth textures.
    return m_DepthSubmissionEnabled && (m_Context.deviceFlags & 0x10) != 0;
}

void VRDevice::CopyTargetsToEyeTextures(RenderTexture* const* targets, bool copyColour)
{
    // The array has to hold two targets, which are passed on together. Colour is copied on
    // request, depth whenever it is submitted.
    if (targets == nullptr || m_EyeTextures == nullptr)
        return;
    if (copyColour)
        m_EyeTextures->CopyColorToEyeTextures(targets[0], targets[1]);
    if (SubmitsDepth())
        m_EyeTextures->CopyDepthToEyeTextures(targets[0], targets[1]);
}

// ---------------------------------------------------------------- layers, capture, state, boundary

void VRDevice::GetLayerSettings(int32_t* out) const { m_Layers.GetLayerSettings(out); }
bool VRDevice::HasFrameBegun() const { return m_Layers.IsRegistrationOpen(); }

// Works in three steps: the registration is prepared, the plug-in may refuse it, and only then is
// it committed. A negative count from the first step ends it before the plug-in is asked.
bool VRDevice::RegisterLayers(const VRLayerRegistration* entries, int32_t entryCount, int32_t count)
{
    const int32_t prepared = m_Layers.PrepareRegistration(entries, entryCount, count);
    if (prepared < 0)
        return false;
    if (m_Context.onLayersRegistered != nullptr)
    {
        const uint64_t serial = m_Serial;
        const int32_t answer = m_Context.onLayersRegistered(prepared);
        if (!IsLive(serial))
            return false;
        if (answer == 0)
        {
            // A refusal commits zero layers, so SubmitLayers has nothing to send.
            m_Layers.CommitRegistration(0);
            return false;
        }
    }
    m_Layers.CommitRegistration(prepared);
    return true;
}

bool VRDevice::UpdateLayer(int32_t index, const VRLayerUpdateRequest& request) { return m_Layers.UpdateLayer(index, request); }
RenderTexture* VRDevice::GetLayerTexture(int32_t index) { return m_Layers.GetLayerTexture(index); }

bool VRDevice::SubmitLayers()
{
    // With nothing to submit the device cannot have been destroyed, so true lets EndOfFrame go on.
    if (m_Layers.GetRegisteredCount() < 1 || m_Context.submitCompositorLayers == nullptr)
        return true;
    const uint64_t serial = m_Serial;
    const int32_t count = m_Layers.FillSubmissions();
    m_Context.submitCompositorLayers(m_Layers.GetSubmissions(), count);
    return IsLive(serial);
}
bool VRDevice::IsCapabilityDClear() const { return m_Active && m_Definition->capabilityD == 0; }
void* VRDevice::GetInputTableA() const { return m_Context.inputTableA; }
void* VRDevice::GetInputTableB() const { return m_Context.inputTableB; }
// True only if each requested kind was created: mask 6 against created 2 leaves 4, so false. An
// empty mask gives true.
bool VRDevice::HasSubsystemKinds(uint32_t mask) const { return (mask & ~m_CreatedSubsystemKinds) == 0; }
bool VRDevice::IsEnabled() const { return m_Enabled; }
bool VRDevice::CannotUnload() const { return m_Context.cannotUnload != 0; }
int32_t VRDevice::GetMirrorEye() const { return IsConnected() ? m_Context.mirrorEye : 1; }

bool VRDevice::SetMirrorEye(int32_t eye)
{
    // Refused without a headset, for eyes above 5 and when the plug-in has locked the choice.
    if (!IsConnected() || eye > 5 || m_Context.mirrorEyeLocked != 0)
        return false;
    m_Context.mirrorEye = eye;
    return true;
}

bool VRDevice::IsConnected() const { return m_Connected; }
int32_t VRDevice::GetUserPresence() const { return m_UserPresence; }
int32_t VRDevice::CallExtensionE(uint64_t a) { return CallExtension(m_Context.extensionE, 0, a, 0); }
int32_t VRDevice::CallExtensionG(uint64_t a) { return CallExtension(m_Context.extensionG, a, 0, 0); }

void VRDevice::SetCameraRegistered(Camera* camera, bool on)
{
    if (camera == nullptr)
        return;
    // Keyed by instance id, so the map holds no camera pointers, and registering twice keeps a
    // single entry.
    if (on)
        m_Cameras[camera->GetInstanceID()] = 1;
    else
        m_Cameras.erase(camera->GetInstanceID());
}

bool VRDevice::QueryTrackingValueA(float* out) const
{
    // The plug-in marks with hasA whether the value is valid. On false the output is left
    // untouched; the two queries below work the same way.
    if (!m_Active || m_Context.trackingValues.hasA == 0 || out == nullptr)
        return false;
    *out = m_Context.trackingValues.valueA;
    return true;
}

bool VRDevice::QueryTrackingValueB(int32_t* out) const
{
    if (!m_Active || m_Context.trackingValues.hasB == 0 || out == nullptr)
        return false;
    *out = m_Context.trackingValues.valueB;
    return true;
}

bool VRDevice::QueryTrackingValueC(int32_t* out) const
{
    if (!m_Active || m_Context.trackingValues.hasC == 0 || out == nullptr)
        return false;
    *out = m_Context.trackingValues.valueC;
    return true;
}

bool VRDevice::GetBoundaryDimensions(Vector3f* out, int32_t kind) const
{
    if (m_Context.getBoundaryDimensions == nullptr || out == nullptr)
        return false;
    // The plug-in writes through a pointer to x, which relies on the vector's components lying
    // next to each other.
    return Typed<BoundaryDimensionsEntry>(m_Context.getBoundaryDimensions)(&out->x, kind);
}

bool VRDevice::GetBoundaryGeometry(dynamic_array<Vector3f>* points, int32_t kind) const
{
    if (m_Context.getBoundaryGeometry == nullptr || points == nullptr)
        return false;
    return Typed<BoundaryGeometryEntry>(m_Context.getBoundaryGeometry)(points, kind);
}

bool VRDevice::IsBoundaryConfigured() const { return m_Context.isBoundaryConfigured != nullptr && m_Context.isBoundaryConfigured(); }

bool VRDevice::SetBoundaryVisible(bool visible)
{
    if (m_Context.setBoundaryVisible == nullptr)
        return false;
    // True means that the request was passed on, not that the boundary is now visible;
    // IsBoundaryVisible asks for that.
    m_Context.setBoundaryVisible(visible);
    return true;
}

bool VRDevice::IsBoundaryVisible() const { return m_Context.isBoundaryVisible != nullptr && m_Context.isBoundaryVisible(); }
// The argument goes second with 0 first, as for extension E, while G and H pass theirs first.
int32_t VRDevice::CallExtensionF(uint64_t a) { return CallExtension(m_Context.extensionF, 0, a, 2); }

int32_t VRDevice::GetStereoRenderingSetting() const
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // Without settings 0 is assumed, for which GetEffectiveStereoMode answers mode 0.
    return settings != nullptr ? settings->m_StereoRenderingPath : 0;
}
