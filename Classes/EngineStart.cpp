/*
 * Drives the engine from launch to quit through a table of replaceable stage functions, s_Stages.
 * The start without graphics runs first, then the graphics start, then the first scene, which
 * either loads at once or stays pending until TrelmFinishFirstSceneLoad. A failed start stage ends
 * the process through FailStart, so later steps can rely on the earlier ones. TrelmCleanup takes
 * down what the start set up and what is still pending. The state is static and unlocked.
 */
#include "Classes/EngineStart.h"

#include "Classes/TrelmAppController.h"
#include "Platform/Host/EarlyDisplayContext.h"
#include "Platform/Foundation/FoundationPaths.h"
#include "PlatformDependent/iPhonePlayer/AssetCatalogFileSystem.h"
#include "PlatformDependent/iPhonePlayer/MotionSensors.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Rendering/Cameras/SplashScreen.h"
#include "Runtime/GameCode/AsyncOperation.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Player/Export/BindAllInternalCalls.h"
#include "Runtime/Logging/Console.h"
#include "Player/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <cstdlib>

namespace
{
    bool StartScriptRuntime(const char* assembliesFolder, const char* configFolder)
    {
        // A refused binding is logged and leaves its placeholder: the start goes on.
        BindAllInternalCalls();
        // The runtime takes the configuration folder first, the reverse of this function's own
        // parameters.
        return MonoManager::InitializeScriptingRuntime(configFolder, assembliesFolder, 0, nullptr);
    }

    EngineStartStages s_Stages = DefaultEngineStartStages();
    AssetCatalogFileSystemHandler* s_AssetCatalog = nullptr;
    bool s_CleanedUp = false;
    // Holds the reference that startFirstSceneLoad gave its caller. It is released once, by
    // TrelmFinishFirstSceneLoad or by TrelmCleanup, and both null the pointer first.
    AsyncOperation* s_PendingFirstScene = nullptr;

    // Never returns, so callers need no path for failure after it. TrelmCleanup does not run on
    // this way out.
    [[noreturn]] void FailStart(const char* message)
    {
        printf_console("   %s\n", message);
        EarlyDisplayContext::EndBeforeExit();
        std::exit(1);
    }

    void ReportMissingStage(const char* stage)
    {
        printf_console("%s is not built into this player\n", stage);
    }
}

EngineStartStages DefaultEngineStartStages()
{
    // Value-initialised: the stages not set below are null.
    EngineStartStages stages{};
    stages.initializeScriptRuntime = &StartScriptRuntime;
    stages.runPlayerLoop = &PlayerLoop;
    return stages;
}

const EngineStartStages& GetEngineStartStages()
{
    return s_Stages;
}

void SetEngineStartStages(const EngineStartStages& stages)
{
    // Replaces the whole table, nulls included. A caller that wants to keep the defaults starts
    // from DefaultEngineStartStages and changes single entries.
    s_Stages = stages;
}

void TrelmRequestLaunchOrientation(ScreenManager& screen, int defaultScreenOrientation)
{
    if (defaultScreenOrientation == 4)
        screen.RequestOrientation(ScreenManager::kAutoRotation);
    else
        screen.RequestDefaultOrientation(defaultScreenOrientation);
}

void TrelmInitScriptRuntime()
{
    // A null bundle path is taken as an empty string, since the path is built from it.
    const char* bundle = TrelmBundlePath();
    const core::string managed = AppendPathName(AppendPathName(bundle != nullptr ? bundle : "", "Data"), "Managed");
    const bool started = s_Stages.initializeScriptRuntime != nullptr && s_Stages.initializeScriptRuntime(managed.c_str(), managed.c_str());
    if (!started)
        FailStart("TARNIX initialization failed");
}

void TrelmStartEngineNoGraphics(const char* bundlePath)
{
    const core::string dataFolder = AppendPathName(bundlePath, "Data");
    TrelmInitScriptRuntime();

    if (VirtualFileSystem* fileSystem = GetFileSystem())
    {
        // Mounted before the engine's start stage, so "res:" paths can be resolved while that
        // stage runs. Without a file system nothing is allocated and the clean-up has nothing to
        // unmount.
        s_AssetCatalog = TRELM_NEW(AssetCatalogFileSystemHandler, kMemPermanent)("res:");
        if (s_AssetCatalog != nullptr)
            fileSystem->MountHandler(s_AssetCatalog);
    }

    // The engine asks the platform's screen manager from its start on.
    CreateScreenManager();
    if (s_Stages.initEngineNoGraphics == nullptr)
        ReportMissingStage("The engine start-up without graphics");
    // The null test comes first, so a missing stage is never called: it logs its own line above
    // and then fails like a stage that returned false.
    if (s_Stages.initEngineNoGraphics == nullptr || !s_Stages.initEngineNoGraphics(dataFolder.c_str(), bundlePath))
        FailStart("engine initialization failed");

    if (PlayerSettings* settings = GetPlayerSettingsPtr())
    {
        ScreenManagerIPhone& screen = GetScreenManagerIPhone();
        // The allowed orientations are set up before the launch's request is made. Without player
        // settings both steps are skipped.
        screen.InitializeAllowedOrientations();
        TrelmRequestLaunchOrientation(screen, settings->defaultScreenOrientation);
    }
}

bool TrelmEngineCleanedUp()
{
    return s_CleanedUp;
}

void TrelmCleanup()
{
    if (s_CleanedUp)
        return;
    // Set before any work, so a call made from within the clean-up returns at once instead of
    // freeing things twice.
    s_CleanedUp = true;
    if (s_AssetCatalog != nullptr)
    {
        // Unmounted before it is deleted, so the file system is not left with a pointer to a freed
        // handler.
        if (VirtualFileSystem* fileSystem = GetFileSystem())
            fileSystem->UnmountHandler(s_AssetCatalog);
        TRELM_DELETE(s_AssetCatalog, kMemPermanent);
        s_AssetCatalog = nullptr;
    }
    // The engine's clean-up ends the load the frames never finished.
    if (AsyncOperation* pending = s_PendingFirstScene)
    {
        s_PendingFirstScene = nullptr;
        pending->Release();
    }
    IPhoneShutdownInput();
    // Its texture goes with the objects it lives among, before the engine's clean-up.
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->ReleaseLowerResBlitTexture();
    if (s_Stages.cleanupEngine != nullptr)
        s_Stages.cleanupEngine();
    // The screen manager was created before the engine's start stage and goes after the engine's
    // clean-up, so it exists for as long as the engine may ask for it.
    DestroyScreenManager();
}

void TrelmStartEngineGraphics()
{
    // No selected API, no device: the null device is not the player's.
    const GfxRenderingAPI api = TrelmSelectedRenderingAPI();
    if (s_Stages.createGfxDevice == nullptr)
        ReportMissingStage("The graphics device");
    // The tests run left to right: the selected API is turned into a renderer only when there is
    // one and a stage to take it.
    if (api == GfxRenderingAPI::kNone || s_Stages.createGfxDevice == nullptr || !s_Stages.createGfxDevice(GfxRendererForAPI(api)))
        FailStart("gfx device intialization failed");

    if (s_Stages.initEngineGraphics == nullptr)
        ReportMissingStage("The engine's graphics start-up");
    if (s_Stages.initEngineGraphics == nullptr || !s_Stages.initEngineGraphics())
        FailStart("gfx intialization failed");
    // Reached only with a device and the graphics stage done, as either failure has already ended
    // the process. TrelmCleanup shuts the input down again.
    TrelmStartMotionSensors();
    IPhoneInitInput();
}

void TrelmLoadFirstScene()
{
    // With the engine's splash screen the first scene loads behind it and activates once its
    // logos are over; a VR device's own splash replaces it (the load goes behind that one).
    const IVRDevice* vr = GetIVRDevice();
    // Splash screen on and no VR device, or one without its own splash: the load is asynchronous.
    // Splash screen off, or a VR device showing its own: the synchronous branch below runs.
    if (IsSplashScreenEnabled() && (vr == nullptr || !vr->ShouldShowSplash()))
    {
        if (s_Stages.startFirstSceneLoad == nullptr)
            ReportMissingStage("The asynchronous first-scene load");
        AsyncOperation* operation = s_Stages.startFirstSceneLoad != nullptr ? s_Stages.startFirstSceneLoad() : nullptr;
        if (operation == nullptr)
            FailStart("first scene load failed");
        // Held back before the operation is published, so whoever fetches it from
        // TrelmPendingFirstSceneLoad finds activation already off. The first scene is not marked
        // loaded here; TrelmFinishFirstSceneLoad does that.
        operation->SetAllowSceneActivation(false);
        s_PendingFirstScene = operation;
        return;
    }
    if (s_Stages.loadFirstScene != nullptr)
    {
        if (!s_Stages.loadFirstScene())
            FailStart("first scene load failed");
    }
    else
        ReportMissingStage("The first-scene load");
    SetTrelmFirstSceneLoaded(true);
}

AsyncOperation* TrelmPendingFirstSceneLoad()
{
    return s_PendingFirstScene;
}

void TrelmFinishFirstSceneLoad()
{
    AsyncOperation* operation = s_PendingFirstScene;
    if (operation == nullptr)
        return;
    // Cleared before the release and the check, so the pending load reads as null from here on and
    // a later clean-up does not release it again.
    s_PendingFirstScene = nullptr;
    operation->Release();
    if (s_Stages.firstSceneLoaded == nullptr)
        ReportMissingStage("The first-scene check");
    // The operation's end does not say whether the scene loaded; this stage does, and only its
    // true lets the scene be marked loaded.
    if (s_Stages.firstSceneLoaded == nullptr || !s_Stages.firstSceneLoaded())
        FailStart("first scene load failed");
    SetTrelmFirstSceneLoaded(true);
}

void TrelmSetPlayerFocus(bool focus)
{
    // Focus is optional: without the stage the change is dropped, with no log line and no failure.
    if (s_Stages.setPlayerFocus != nullptr)
        s_Stages.setPlayerFocus(focus);
}
