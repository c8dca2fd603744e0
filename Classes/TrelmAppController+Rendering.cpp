#include "Classes/TrelmAppController.h"

#include "Classes/EngineStart.h"
#include "Classes/Trelm/DisplayManager.h"
#include "Classes/Trelm/EarlyFramesGLES.h"
#include "Classes/Trelm/GlesHelper.h"
#include "Classes/Trelm/SurfaceSettings.h"
#include "Classes/TrelmPause.h"
#include "Classes/TrelmView.h"
#include "Platform/DeviceInfo/DeviceInfo.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Platform/EAGL/EAGLEarlyContext.h"
#include "Platform/Foundation/NSAssertionHandler.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLFramework.h"
#include "Platform/QuartzCore/CADisplayLink.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIScreen.h"
#include "PlatformDependent/iPhonePlayer/Keyboard.h"
#include "PlatformDependent/iPhonePlayer/MotionSensors.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Rendering/Cameras/SplashScreen.h"
#include "Runtime/GameCode/AsyncOperation.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Player/Player.h"
#include "Player/PlayerLifeCycle.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Utilities/Argv.h"

#include <algorithm>
#include <cstdio>

#define TRELM_LOG_SOURCE "Classes/TrelmAppController+Rendering"

namespace
{
    constexpr int kDefaultFrameRate = 30;

    GfxRenderingAPI s_RenderingAPI = GfxRenderingAPI::kNone;
    bool s_PumpInputEveryFrame = false;
    EAGLContext* s_MainEAGLContext = nullptr;
    bool s_MetalRequested = false;
    MTLFrameworkBundle* s_MetalBundle = nullptr; // the framework's one bundle, not owned
    MTLDevice* s_MetalDevice = nullptr;          // retained

    bool TryOpenGLES(GfxRenderingAPI api)
    {
        const EAGLRenderingAPI eaglAPI = api == GfxRenderingAPI::kOpenGLES3 ? kEAGLRenderingAPIOpenGLES3 : kEAGLRenderingAPIOpenGLES2;
        // In the share group of the display's context made ahead, which the display then takes.
        // The window's surface has the contexts' configuration: depth and stencil as the player
        // settings ask.
        EAGLContext::hostUseDepthAndStencil(!TrelmDisableDepthAndStencilBuffers());
        EAGLContext* context = EAGLContext::initWithAPI(eaglAPI, EAGLEarlyContext::Sharegroup(eaglAPI));
        NSReleaseAndClear(s_MainEAGLContext);
        s_MainEAGLContext = context;
        return context != nullptr;
    }

    // The stand-in's framework is there only when the host asked for Metal: otherwise the attempt
    // fails as on a device without Metal, and players keep OpenGL ES.
    bool TryMetal()
    {
        s_MetalBundle = s_MetalRequested ? MTLFrameworkBundle::metalBundle() : nullptr;
        if (s_MetalBundle == nullptr)
            return false;
        NSReleaseAndClear(s_MetalDevice);
        s_MetalDevice = MTLCreateSystemDefaultDevice();
        if (s_MetalDevice == nullptr)
            s_MetalBundle = nullptr;
        return s_MetalDevice != nullptr;
    }
}

int SelectRenderingAPIsFrom(const int32_t* graphicsAPIs, int count, int max, GfxRenderingAPI* out)
{
    int found = 0;
    for (int i = 0; i < count && i < max; ++i)
    {
        // The list is stored data: a code is checked before it is taken as a renderer.
        GfxDeviceRenderer renderer = GfxDeviceRenderer::kNull;
        const bool known = GfxDeviceRendererFromCode(graphicsAPIs[i], renderer);
        if (known && renderer == GfxDeviceRenderer::kOpenGLES20)
            out[found++] = GfxRenderingAPI::kOpenGLES2;
        else if (known && renderer == GfxDeviceRenderer::kOpenGLES3x)
            out[found++] = GfxRenderingAPI::kOpenGLES3;
        else if (known && renderer == GfxDeviceRenderer::kMetal)
            out[found++] = GfxRenderingAPI::kMetal;
        else
            TRELM_WARNING("The build settings' graphics API %d is not one this player renders with: skipped", int(graphicsAPIs[i]));
    }
    if (found == 0)
        out[found++] = GfxRenderingAPI::kOpenGLES2;
    return found;
}

int SelectRenderingAPIs(int max, GfxRenderingAPI* out)
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    if (settings == nullptr)
        return SelectRenderingAPIsFrom(nullptr, 0, max, out);
    const dynamic_array<int32_t>& apis = settings->m_GraphicsAPIs;
    return SelectRenderingAPIsFrom(apis.data(), static_cast<int>(apis.size()), max, out);
}

GfxRenderingAPI TrelmSelectedRenderingAPI()
{
    return s_RenderingAPI;
}

EAGLContext* TrelmMainEAGLContext()
{
    return s_MainEAGLContext;
}

MTLFrameworkBundle* TrelmGetMetalBundle()
{
    return s_MetalBundle;
}

MTLDevice* TrelmGetMetalDevice()
{
    return s_MetalDevice;
}

void TrelmRequestMetalRenderer(bool requested)
{
    s_MetalRequested = requested;
}

void TrelmSetMetalSelectionForTesting(MTLDevice* device)
{
    if (device != nullptr)
        device->retain();
    NSReleaseAndClear(s_MetalDevice);
    s_MetalDevice = device;
    s_MetalBundle = device != nullptr ? MTLFrameworkBundle::metalBundle() : nullptr;
    s_RenderingAPI = device != nullptr ? GfxRenderingAPI::kMetal : GfxRenderingAPI::kNone;
}

void TrelmAppController::selectRenderingAPI()
{
    // A second selection would swap the main context under a running device: report and keep.
    if (s_RenderingAPI != GfxRenderingAPI::kNone)
    {
        NSAssertionHandler::currentHandler().handleFailureInMethod("selectRenderingAPI", TRELM_LOG_SOURCE, 141,
                                                                   "[TrelmAppController selectRenderingApi] called twice");
        return;
    }
    GfxRenderingAPI candidates[3];
    int count = 0;
    if (s_MetalRequested)
    {
        static const int32_t kMetalOnly[] = { int32_t(GfxDeviceRenderer::kMetal) };
        if (BuildSettings* settings = GetBuildSettingsPtr())
        {
            settings->m_GraphicsAPIs.clear();
            settings->m_GraphicsAPIs.push_back(kMetalOnly[0]);
        }
        count = SelectRenderingAPIsFrom(kMetalOnly, 1, 3, candidates);
    }
    else
        count = SelectRenderingAPIs(3, candidates);
    for (int i = 0; i < count; ++i)
    {
        const GfxRenderingAPI api = candidates[i];
        if (api == GfxRenderingAPI::kMetal ? TryMetal() : TryOpenGLES(api))
        {
            s_RenderingAPI = api;
            return;
        }
    }
}

GfxRenderingAPI TrelmAppController::renderingAPI()
{
    if (s_RenderingAPI == GfxRenderingAPI::kNone)
        NSAssertionHandler::currentHandler().handleFailureInMethod("renderingAPI", TRELM_LOG_SOURCE, 147,
                                                                   "[TrelmAppController renderingAPI] called before [TrelmAppController selectRenderingApi]");
    return s_RenderingAPI;
}

// --- Frame loop ---

int TrelmGetTargetFrameRate()
{
    // No VR device exists on this system to report its own rate.
    const int target = GetTargetFrameRate();
    return target > 0 ? target : kDefaultFrameRate;
}

bool TrelmPumpInputEveryFrame()
{
    return s_PumpInputEveryFrame;
}

void TrelmAppController::createDisplayLink()
{
    if (m_DisplayLink != nullptr)
        return;
    NSAutoreleasePoolScope pool; // the made link is autoreleased
    // The link retains its target, the controller, until destroyDisplayLink.
    CADisplayLink* link = CADisplayLink::displayLinkWithTarget(this, [this](CADisplayLink*) { repaintDisplayLink(); });
    m_DisplayLink = static_cast<CADisplayLink*>(link->retain());
    callbackFramerateChange(-1);
    m_DisplayLink->addToRunLoop(NSRunLoop::currentRunLoop(), NSRunLoopCommonModes);
}

void TrelmAppController::destroyDisplayLink()
{
    CADisplayLink* link = m_DisplayLink;
    m_DisplayLink = nullptr;
    if (link == nullptr)
        return;
    link->invalidate();
    link->release();
}

void TrelmAppController::repaintDisplayLink()
{
    NSStrong<TrelmAppController> self(this); // invalidating the link releases its target
    if (m_DisplayLink != nullptr)
        m_DisplayLink->setPaused(true);
    if (!TrelmAppInactive())
    {
        repaint();
        processTouchEvents();
    }
    // A quit inside the frame destroys the link: only a live one resumes.
    if (m_DisplayLink != nullptr)
        m_DisplayLink->setPaused(false);
}

void TrelmAppController::repaint()
{
    if (TrelmEngineCleanedUp())
        return;
    NSStrong<TrelmAppController> self(this); // the frame runs scripts
    checkOrientationRequest();
    // After a rotation the frame below fills the recreated surface: one of its own would be a
    // frame more than the host's ticks.
    if (m_TrelmView != nullptr)
        m_TrelmView->recreateRenderingSurfaceIfNeeded(true);
    TrelmProcessDeferredRequests();
    if (!TrelmIsPaused())
        TrelmRenderFrame();
}

void TrelmAppController::processTouchEvents()
{
    if (!s_PumpInputEveryFrame || UIApplication::sharedApplication()->isIgnoringInteractionEvents())
        return;
    static const NSDate kDistantPast = NSDate::dateWithTimeIntervalSince1970(0.0);
    NSRunLoop::currentRunLoop().acceptInputForMode(NSDefaultRunLoopMode, kDistantPast);
}

void TrelmAppController::callbackFramerateChange(int fps)
{
    const long maximum = UIScreen::mainScreen()->maximumFramesPerSecond();
    if (fps <= 0)
        fps = TrelmGetTargetFrameRate();
    s_PumpInputEveryFrame = fps >= maximum && IPhoneGetProcessorCount() > 1;
    if (m_DisplayLink != nullptr)
        m_DisplayLink->setPreferredFramesPerSecond(std::min<long>(maximum, fps));
}

void TrelmRenderFrame()
{
    NSAutoreleasePoolScope pool;
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    const TrelmDisplaySurfaceBase* surface = main != nullptr ? main->surface() : nullptr;
    // Metal has no context to make current; the first frames drawn on the main context keep it.
    const bool display = surface != nullptr && surface->api != GfxRenderingAPI::kMetal && !EarlyFramesGLESActive();
    EAGLContextSetCurrentAutoRestore context(display ? main->surfaceGLES() : nullptr);
    TrelmUpdateInput();
    TrelmPlayerFrame(0);
}

void TrelmProcessDeferredRequests()
{
    if (IPhoneKeyboardTakeShowRequest())
        KeyboardDelegate::Instance()->show();
}

void TrelmUpdateInput()
{
    if (GetPlayerPause() != 0 || !IsSplashScreenInputReady())
        return;
    static bool s_InputResetDone = false;
    if (!s_InputResetDone)
    {
        IPhoneResetInput();
        s_InputResetDone = true;
    }
    const int orientation = TrelmGetRootView() != nullptr ? TrelmGetRootView()->contentOrientation() : 1;
    TrelmUpdateGyroAndMotion(orientation);
    TrelmUpdateAccelerometer(orientation);
    IPhoneInputUpdate();
}

namespace
{
    void RunPlayerLoop()
    {
        // Once the splash is over its objects go; until then its fade is drawn over the scene's
        // first frames (the player's render step draws it).
        if (IsSplashScreenFinished())
            UnloadSplashScreen();
        if (void (*runPlayerLoop)() = GetEngineStartStages().runPlayerLoop)
            runPlayerLoop();
    }

    // A frame without the player loop: the splash over the back buffer, presented. Its draws are
    // the frame's own: the player loop, which resets the device's counters, does not run.
    void RenderSplashFrame()
    {
        PlayerRender(true);
        if (IsGfxDeviceValid())
            GetGfxDevice().ResetFrameStats();
    }
}

void TrelmPlayerFrame(int batch)
{
    // The engine is gone after its clean-up: a frame asked for later runs nothing.
    if (TrelmEngineCleanedUp())
        return;
    SetBatchMode(batch != 0);
    SetPlayerRenderingEnabled(batch == 0);
    // Behind the splash screen the first scene loads while the logos show; it may activate once
    // they are over, and the splash waits for it (its clock standing) as long as it takes.
    AsyncOperation* pending = TrelmPendingFirstSceneLoad();
    if (TrelmFirstSceneLoaded())
        RunPlayerLoop();
    else if (pending != nullptr && IsSplashScreenFinishing())
    {
        if (!pending->GetAllowSceneActivation())
        {
            pending->SetAllowSceneActivation(true);
            SplashScreenWaitForScene(true);
        }
        UpdatePreloadManager(GetPreloadBudget());
        // The scene's integration ran scripts: the load is asked again, not the pointer kept.
        pending = TrelmPendingFirstSceneLoad();
        if (TrelmEngineCleanedUp() || pending == nullptr)
            return;
        if (pending->IsDone())
        {
            TrelmFinishFirstSceneLoad();
            SplashScreenWaitForScene(false);
            RunPlayerLoop();
        }
        else
            RenderSplashFrame();
    }
    else
    {
        UpdatePreloadManager(GetPreloadBudget());
        if (TrelmEngineCleanedUp())
            return;
        RenderSplashFrame();
    }
    UIApplicationHostFrameDone();
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    if (input->ShouldExitAfterQuit())
    {
        TrelmCleanup();
        TrelmQuitProcess();
    }
    else if (input->ShouldQuit())
    {
        TrelmCleanup();
        TrelmDestroyDisplayLink();
    }
}

void TrelmDestroyDisplayLink()
{
    if (TrelmAppController* controller = GetAppController())
        controller->destroyDisplayLink();
}
