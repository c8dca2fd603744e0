#include "Player/Player.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Probes/ReflectionProbes.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/Rendering/Cameras/SplashScreen.h"
#include "Runtime/Rendering/Cameras/SplashScreenDrawing.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderLoop.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Interfaces/IIMGUI.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Logging/LogTiers.h"
#include "Player/PlayerLoop.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/GrabPasses.h"
#include "Runtime/Threads/Thread.h"

#define TRELM_LOG_SOURCE "Player/Player.cpp"

namespace
{
    bool s_RenderingEnabled = true;
    bool s_FramePendingPresent = true;
    bool s_PresentRequested = true;

    constexpr uint16_t kPlayerProfilerCategory = 0;
    const ProfilerMarker s_PlayerEndOfFrameMarker(kPlayerProfilerCategory, "PlayerEndOfFrame");

    constexpr int kDelayedCallEndOfFrame = 32;

    // Whether the device can render this frame. Recovery that keeps reporting success while
    // the state stays invalid would otherwise retry for ever.
    bool EnsureDeviceValid(GfxDevice& device)
    {
        for (int attempt = 0; !device.IsValidState(); ++attempt)
        {
            if (attempt == kMaxDeviceRecoveryAttempts || !device.HandleInvalidState())
            {
                TRELM_LOG("Skipped rendering frame because GfxDevice is in invalid state (device lost)");
                return false;
            }
        }
        return true;
    }
}

void PlayerRender(bool present)
{
    if (!IsGfxDeviceValid())
        return;
    GfxDevice& device = GetGfxDevice();
    if (!EnsureDeviceValid(device))
        return;
    // Grab textures live for one frame.
    GrabPasses::ResetFrame();
    // The colour space stays as start-up set it.
    device.SetActiveColorSpaceLinear(device.GetActiveColorSpaceLinear());
    if (!device.IsInsideFrame())
        device.BeginFrame();
    // Cameras that draw into render textures first, then each display's cameras.
    if (RenderManager* cameras = GetRenderManagerPtr())
        cameras->RenderOffscreenCameras();
    RenderTexture::SetActive(nullptr);
    const int displayCount = static_cast<int>(PlatformDisplayCount());
    for (int display = 0; display < displayCount; ++display)
    {
        if (!PlatformIsDisplayActive(display))
            continue;
        // Only the main display's size is known here.
        const RectInt rect = {0, 0, display == 0 ? PlatformScreenWidth() : 0, display == 0 ? PlatformScreenHeight() : 0};
        device.SetBackBufferDisplay(display, rect);
        if (PlayerLoopFunctionTable::DisplayHook hook = GetPlayerLoopFunctionTable().beforeDisplayRender)
            hook(display);
        // No stereo output on this screen manager: one pass per display.
        PlayerRenderDisplay(display);
    }
    // A VR device shows its eye images in the game view once every camera has drawn into them.
    if (IVRDevice* vr = GetIVRDevice(); vr != nullptr && vr->IsActive())
    {
        // The mirror fills the whole back buffer: with no camera current its activation takes
        // the screen's viewport, not a stereo camera's eye-sized one. The camera comes back after.
        RenderManager* cameras = GetRenderManagerPtr();
        const PPtr<Camera> current(cameras != nullptr ? cameras->GetCurrentCamera() : nullptr);
        if (cameras != nullptr)
            cameras->SetCurrentCamera(nullptr);
        RenderTexture::SetActive(nullptr);
        vr->MirrorToGameView();
        if ((cameras = GetRenderManagerPtr()) != nullptr && cameras->GetCurrentCamera() == nullptr)
            cameras->SetCurrentCamera(current);
    }
    // A script pipeline's cameras' one-frame renderers go once every camera has drawn.
    if (IsScriptableRenderPipelineActive())
        ReleaseAllCameraTemporaryObjects();
    // Realtime reflection probes refresh after every camera has drawn (their captures render
    // cameras of their own).
    TickRealtimeReflectionProbes();
    // The splash screen fades out over the first scene's first frames, drawn without sRGB
    // writes.
    if (!IsSplashScreenFinished())
    {
        RenderTexture::SetActive(nullptr);
        const bool sRGBWrite = device.GetSRGBWrite();
        device.SetSRGBWrite(false);
        RenderSplashScreenFrame();
        device.SetSRGBWrite(sRGBWrite);
    }
    device.FinishFrameBookkeeping();
    s_FramePendingPresent = true;
    if (present)
    {
        device.EndFrame();
        PresentFrame();
    }
}

void PlayerRenderDisplay(int displayIndex)
{
    GfxDevice& device = GetGfxDevice();
    const bool linear = device.GetActiveColorSpaceLinear();
    device.SetActiveColorSpaceLinear(false);
    if (RenderManager* cameras = GetRenderManagerPtr())
        cameras->RenderCameras(displayIndex, nullptr, nullptr);
    // The display's overlay canvases, over its cameras.
    if (PlayerLoopFunctionTable::DisplayHook hook = GetPlayerLoopFunctionTable().displayRender)
        hook(displayIndex);
    // The display's immediate-mode GUI, over its cameras and overlays.
    if (IIMGUI* gui = GetIIMGUI())
        gui->RepaintDisplay(displayIndex);
    device.SetActiveColorSpaceLinear(linear);
}

void PresentFrame()
{
    if (!IsGfxDeviceValid())
        return;
    GfxDevice& device = GetGfxDevice();
    RecycleTemporaryDynamicBuffers();
    device.PresentFrame();
    device.SignalFrameEnd();
    s_FramePendingPresent = false;
}

void PresentFrameWithHooks()
{
    PresentFrame();
}

void PlayerEndOfFrame(bool allowXRHook)
{
    ProfilerMarkerScope marker(s_PlayerEndOfFrameMarker);
    const bool announce = IsGfxDeviceValid();
    if (announce)
        GetGfxDevice().BeginProfileEvent("PlayerEndOfFrame");
    if (GetManagerBySlot(ManagerContext::kDelayedCallManager) != nullptr)
        GetDelayedCallManager().Update(kDelayedCallEndOfFrame);
    if (allowXRHook)
    {
        if (PlayerLoopFunctionTable::Hook hook = GetPlayerLoopFunctionTable().endOfFrame)
            hook();
    }
    if (announce && IsGfxDeviceValid())
        GetGfxDevice().EndProfileEvent();
}

bool GetPlayerRenderingEnabled() { return s_RenderingEnabled; }
void SetPlayerRenderingEnabled(bool enabled) { s_RenderingEnabled = enabled; }
bool GetFramePendingPresent() { return s_FramePendingPresent; }
void SetFramePendingPresent(bool pending) { s_FramePendingPresent = pending; }
bool GetPresentRequested() { return s_PresentRequested; }
void SetPresentRequested(bool requested) { s_PresentRequested = requested; }

void WaitForLoadingStep()
{
    Thread::Sleep(0.01);
}
