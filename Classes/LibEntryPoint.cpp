// The player's process entry: the host takes its options out of argv, then main runs the
// platform layer's start-up and hands over to the application. A run that returns ends with a
// line of the frames run, the time they and the start-up took, and where frames were captured
// and input recorded.

#include "Classes/TrelmPlayerMain.h"

#include "Classes/EngineStart.h"
#include "Classes/Trelm/DisplayManager.h"
#include "Classes/Trelm/GlesHelper.h"
#include "Classes/Trelm/MetalHelper.h"
#include "Classes/Trelm/PresentedFrameLog.h"
#include "Classes/TrelmAppController.h"
#include "Classes/TrelmKeyCommands.h"
#include "Classes/Video/FullScreenVideoPlayer.h"
#include "Classes/Video/MovieTextureOverlay.h"
#include "Platform/AVFoundation/AVAsset.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Platform/DeviceInfo/DeviceGeneration.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Host/EarlyDisplayContext.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/Host/HostFakeControllers.h"
#include "Platform/Host/HostInputFile.h"
#include "Platform/Host/HostInputReplay.h"
#include "Platform/Host/HostOptions.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/Host/WindowHost.h"
#include "Classes/LibEntryPointSteps.h"
#include "PlatformDependent/iPhonePlayer/DeviceSettings.h"
#include "PlatformDependent/iPhonePlayer/SystemQueries.h"
#include "PlatformDependent/iPhonePlayer/TimeSinceStartup.h"
#include "Classes/iPhoneGLES.h"
#include "Runtime/Core/BootConfig/BootConfigData.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/Graphics/AsyncUpload/AsyncUploadManager.h"
#include "Runtime/Interfaces/IParticleSystem.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Random.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Modules/Video/Public/Media/AVFoundation/PlayerSoundOutput.h"
#include "Player/PlayerLifeCycle.h"
#include "Player/PlayerStartup.h"
#include "PlatformDependent/iPhonePlayer/ServiceKitStart.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/SceneManager/TrelmScene.h"
#include "Platform/Tarnix/Image.h"
#include "Scripts/Engine/EngineScriptImages.h"
#include "Scripts/Engine/Networking/NetworkingScripts.h"
#include "Scripts/Engine/UI/CanvasUIScripts.h"
#include "Scripts/Game/GameScripts.h"

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include <dlfcn.h>

namespace
{
    // The device for the launch's rendering API, over the platform's OpenGL ES or Metal calls.
    bool CreatePlayerGfxDevice(GfxDeviceRenderer renderer)
    {
        TrelmInstallGfxDevicePlatformHooks();
        if (renderer == GfxDeviceRenderer::kMetal)
        {
            TrelmInstallMetalPlatformHooks();
        }
        return InitializeGfxDeviceForRenderer(renderer) != nullptr;
    }

    using Clock = std::chrono::steady_clock;
    // A mark of the run on both clocks: a headless run's closing line gives the frame clock's
    // seconds (it starts at zero with the headless host), so its log repeats run to run; a
    // window's gives the wall clock's.
    struct RunMark
    {
        Clock::time_point wall;
        double frameClock = 0.0;
    };
    RunMark MarkNow() { return { Clock::now(), GetTimeSinceStartup() }; }
    bool s_FrameClockRun = false;
    RunMark s_StartupBegan, s_StartupDone;
    bool s_StartupFinished = false;
    // The script random generator's seed (--seed, a replay's seed line or a recording's draw,
    // else fixed in a headless run); without one it keeps its entropy seed.
    std::optional<uint32_t> s_Seed;
    // The particle systems' automatic seeds: the run's seed, else fixed in a headless run.
    std::optional<uint32_t> s_ParticleSeed;

    // The run's seeds, before the first scene's scripts draw.
    void SeedFirstScene()
    {
        if (s_Seed.has_value())
            GetScriptingRandom().SetSeed(*s_Seed);
        if (IParticleSystem* particles = GetIParticleSystem(); particles != nullptr && s_ParticleSeed.has_value())
            particles->SeedAutomaticRandomSeeds(*s_ParticleSeed);
    }

    // The first scene is start-up's last stage: the frames follow.
    bool FirstSceneLoaded()
    {
        const TrelmScene* scene = GetSceneManager().GetActiveScene();
        const bool loaded = scene != nullptr && !scene->HasLoadFailed();
        s_StartupDone = MarkNow();
        s_StartupFinished = loaded;
        return loaded;
    }

    bool LoadFirstSceneNow()
    {
        SeedFirstScene();
        PlayerLoadFirstScene(false);
        // Behind a VR device's splash the frames load it: start-up is over.
        if (PlayerFirstSceneDeferred())
        {
            s_StartupDone = MarkNow();
            s_StartupFinished = true;
            return true;
        }
        return FirstSceneLoaded();
    }

    // Behind the splash screen: the frames finish the load.
    AsyncOperation* StartFirstSceneLoad()
    {
        SeedFirstScene();
        return PlayerLoadFirstScene(true);
    }

    // --log-scenes. Flushed, so that the line falls between the frame's log lines (on standard
    // error) where both streams go to one file.
    void PrintActiveScene(TrelmScene*, TrelmScene* active)
    {
        std::printf("scene: %s\n", active->GetName().c_str());
        std::fflush(stdout);
    }

    std::string AbsolutePath(const std::string& path)
    {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(path, error);
        return error ? path : absolute.lexically_normal().string();
    }

    double SecondsBetween(const RunMark& from, const RunMark& to)
    {
        return s_FrameClockRun ? to.frameClock - from.frameClock : std::chrono::duration<double>(to.wall - from.wall).count();
    }

    // The movie options, once the application has launched: the engine runs, and its first
    // frame is still to come.
    void StartMovieOptions(const HostOptions& options)
    {
        if (!options.movieTexture.empty())
        {
            if (TrelmAppController* app = GetAppController())
            {
                MovieTextureOverlay* overlay = new MovieTextureOverlay(options.movieTexture);
                app->setRenderDelegate(overlay);
                overlay->release();
            }
        }
        if (!options.movie.empty())
            TrelmPlayFullScreenMovie(options.movie.c_str(), TrelmMovieColor{ 0, 0, 0, 1 }, false, 0, options.movieCancelOnTouch);
    }

    // The run's last line: the frames (--frames counts those before the end; the quit's pause
    // frame comes after them) and the times, then where the frames were captured and the input
    // recorded (a failure is said on a line of its own instead).
    void PrintRunSummary(long frames, long quitFrames, const std::string& captured, const std::string& recorded)
    {
        const RunMark end = MarkNow();
        std::printf("trelm_player: %ld frames", frames);
        if (quitFrames != 0)
            std::printf(" and %ld at the quit", quitFrames);
        if (s_StartupFinished)
            std::printf(" in %.2f s, after a start-up of %.2f s", SecondsBetween(s_StartupDone, end), SecondsBetween(s_StartupBegan, s_StartupDone));
        else
            std::printf("; the start-up did not finish (%.2f s)", SecondsBetween(s_StartupBegan, end));
        if (!captured.empty())
            std::printf("; frames captured in %s", AbsolutePath(captured).c_str());
        if (!recorded.empty())
            std::printf("; input recorded in %s", AbsolutePath(recorded).c_str());
        std::printf("\n");
        std::fflush(stdout);
    }

    void GivePlayerFocus(bool focus)
    {
        SetPlayerFocus(focus, false);
    }

    void CleanupPlayer()
    {
        // The movies' sound channels go before the audio system that plays them.
        PlayerSoundOutput::Uninstall();
        PlayerCleanup(true);
        // The displays' engine surfaces go with the device that made them.
        TrelmReleaseDisplayRenderBuffers();
        StopGfxDeviceWorkerThread();
        DestroyGfxDevice();
        RuntimeCleanup();
    }

    // The script runtime's start, then the engine's and the game's script images it looks
    // classes up in.
    bool StartScriptRuntimeWithImages(const char* assembliesFolder, const char* configFolder)
    {
        if (!DefaultEngineStartStages().initializeScriptRuntime(assembliesFolder, configFolder))
            return false;
        RegisterEngineScriptImages();
        RegisterCanvasUIScripts(Tarnix::Image::Create(kCanvasUIImageFileName));
        RegisterNetworkingScripts(Tarnix::Image::Create(kNetworkingImageFileName));
        RegisterGameScriptImage();
        return true;
    }

    // Every OpenGL ES 3 context's renderbuffers reach this side.
    constexpr int kSmallestLargestRenderbuffer = 2048;

    // The launch's context made ahead, when the screen's check against it waits for the engine's
    // start without graphics (the driver loads meanwhile).
    EarlyDisplayContext* s_DeferredScreenCheck = nullptr;

    // The main screen's pixel size (as its layer stores it) against the largest renderbuffer of
    // the host's display: a screen over it would run with a display that shows nothing.
    bool MainScreenFitsTheSurface(int largest)
    {
        UIScreen* screen = UIScreen::mainScreen();
        const CGSize points = screen->bounds().size;
        const int width = static_cast<int>(points.width * screen->scale());
        const int height = static_cast<int>(points.height * screen->scale());
        if (largest <= 0 || (width <= largest && height <= largest))
            return true;
        std::fprintf(stderr, "trelm_player: the screen %g x %g at %g is %d x %d pixels; the GLES surface holds at most %d x %d\n", points.width,
                     points.height, screen->scale(), width, height, largest, largest);
        return false;
    }

    // Whether the screen fits what every ES 3 display holds: then its check against the host's
    // answer can wait until the display is needed (the answer comes with the driver's load).
    bool MainScreenWithinEveryES3Surface()
    {
        UIScreen* screen = UIScreen::mainScreen();
        const CGSize points = screen->bounds().size;
        return points.width * screen->scale() <= kSmallestLargestRenderbuffer && points.height * screen->scale() <= kSmallestLargestRenderbuffer;
    }

    // The engine's start without graphics, then the screen's check when it was left for now: the
    // rendering API's selection after this takes the early context's share group.
    bool InitEngineNoGraphicsThenCheckTheScreen(const char* dataFolder, const char* bundlePath)
    {
        if (!PlayerInitEngineNoGraphics(dataFolder, bundlePath))
            return false;
        EarlyDisplayContext* early = s_DeferredScreenCheck;
        s_DeferredScreenCheck = nullptr;
        return early == nullptr || MainScreenFitsTheSurface(early->Largest());
    }

    bool SetBundleFolder(const std::string& folder)
    {
        char absolute[PATH_MAX];
        if (realpath(folder.c_str(), absolute) == nullptr)
        {
            std::fprintf(stderr, "trelm_player: no bundle folder '%s'\n", folder.c_str());
            return false;
        }
        return setenv("TRELM_BUNDLE_PATH", absolute, 1) == 0;
    }
}

int TrelmPlayerMain(int argc, char** argv)
{
    s_StartupBegan = MarkNow();
    HostOptions options;
    std::string error;
    if (!TakeHostOptions(argc, argv, options, error))
    {
        std::fprintf(stderr, "trelm_player: %s\n", error.c_str());
        return 2;
    }
    if (options.help)
    {
        std::fputs(HostOptionsUsage("trelm_player").c_str(), stdout);
        return 0;
    }
    if (!options.bundle.empty() && !SetBundleFolder(options.bundle))
        return 2;
    if (!options.device.empty())
        DeviceInfoHost::SetMachineName(options.device.c_str()); // checked by TakeHostOptions
    SetLogPresentedDrawCalls(options.logDraws);
    SetLogMetalSurfaceFormats(options.logSurface);
    if (options.p3Screen)
        UIScreen::mainScreen()->hostSetDisplayGamut(1);
    SetLogPresentedCpu(options.logCpuFrom, options.logCpuTo);
    if (options.logScenes && !GlobalCallbacks::Get().ActiveSceneChanged().IsRegistered(&PrintActiveScene))
        GlobalCallbacks::Get().ActiveSceneChanged().Register(&PrintActiveScene);
    // A replayed input file is refused before anything runs when a line of it is bad.
    std::unique_ptr<HostInputReplay> replay;
    if (!options.replay.empty())
    {
        HostInputFile file;
        if (!ReadHostInputFile(options.replay.c_str(), file, error))
        {
            std::fprintf(stderr, "trelm_player: %s\n", error.c_str());
            return 1;
        }
        if (file.hasSeed && !options.seedGiven)
        {
            options.seedGiven = true;
            options.seed = file.seed;
        }
        // The file's touches are in its screen's points: a --screen beside it may change only the
        // scale (the pixels drawn and captured), never the points.
        if (options.screenGiven && (options.screenWidth != file.screen.width || options.screenHeight != file.screen.height))
        {
            std::fprintf(stderr, "trelm_player: --screen %gx%g differs from the screen of %s (%gx%g points), where its touches lie; give its points "
                                 "with any scale\n",
                         double(options.screenWidth), double(options.screenHeight), options.replay.c_str(), double(file.screen.width),
                         double(file.screen.height));
            return 2;
        }
        if (options.screenGiven)
            file.screen.scale = options.screenScale;
        replay = std::make_unique<HostInputReplay>(std::move(file));
    }
    // A recording notes the seed it ran with, drawn when none was given, so its replay deals the
    // same pieces.
    if (!options.record.empty() && !options.seedGiven)
    {
        options.seedGiven = true;
        options.seed = std::random_device{}();
    }
    if (options.seedGiven)
        s_Seed = s_ParticleSeed = options.seed;
    // A window when a display exists, else headless on the fixed clock (30 ticks a second, the
    // frame rate the player runs at without a target). A replay runs headless.
    std::unique_ptr<UIApplicationHost> host;
    WindowHost* window = nullptr;
    HeadlessHost* headless = nullptr;
    const bool hasDisplay = std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
    const bool wantsWindow = !options.headless && replay == nullptr && hasDisplay;
    // A window presents to itself: nothing would be captured.
    if (wantsWindow && !options.capture.empty())
    {
        std::fprintf(stderr, "trelm_player: --capture needs --headless\n");
        return 2;
    }
    // The Metal stand-in's drawables reach the headless capture only, never a window.
    if (wantsWindow && !options.renderer.empty())
    {
        std::fprintf(stderr, "trelm_player: --renderer needs --headless\n");
        return 2;
    }
    TrelmRequestMetalRenderer(options.renderer == "metal");
    EarlyDisplayContext early;
    if (wantsWindow)
    {
        // SDL's own start forks when there is no session bus: before the early thread is there.
        WindowHost::StartSDL();
        early.Start();
        std::string reason;
        host.reset(window = WindowHost::Open(options, "Trelm", &reason));
        if (host == nullptr && !options.record.empty())
        {
            std::fprintf(stderr, "trelm_player: cannot record: %s\n", reason.c_str());
            return 1;
        }
        if (host == nullptr)
            std::fprintf(stderr, "trelm_player: no window (%s); running headless\n", reason.c_str());
        // A recording replays headless, where a scene load completes in fixed frames: recorded
        // with the real loading thread's timing, a tap after a load would reach another frame.
        if (host != nullptr && !options.record.empty())
        {
            SetDeterministicPreloading(true);
            AsyncUploadManager::SetDeterministic(true);
        }
    }
    if (host == nullptr && !options.record.empty())
    {
        std::fprintf(stderr, "trelm_player: --record needs a window\n");
        return 2;
    }
    if (host == nullptr)
    {
        early.Drop();
        host.reset(headless = new HeadlessHost(options, 30.0, replay.get()));
        s_FrameClockRun = true;
        s_StartupBegan.frameClock = GetTimeSinceStartup();
        if (!headless->captureError().empty())
        {
            std::fprintf(stderr, "trelm_player: %s\n", headless->captureError().c_str());
            return 1;
        }
        // Headless runs repeat byte for byte, across scene loads, streamed uploads, movie loads,
        // realtime GI and the log too.
        SetDeterministicPreloading(true);
        AsyncUploadManager::SetDeterministic(true);
        AVAsset::hostSetDeterministicLoads(true);
        SetDeterministicRealtimeGI(true);
        SetGLESContextsLoggedByNumber(true);
        if (!s_Seed.has_value())
            s_Seed = 0;
        if (!s_ParticleSeed.has_value())
            s_ParticleSeed = 0;
    }
    // With the context made ahead, a screen beyond what every ES 3 display holds is checked now,
    // before the launch; a smaller one (refused only by a display under that, never an ES 3 one)
    // after the engine's start without graphics, which then goes on while the driver loads.
    if (window != nullptr && MainScreenWithinEveryES3Surface())
        s_DeferredScreenCheck = &early;
    else if (!MainScreenFitsTheSurface(early.Largest()))
        return 2;
    UIApplicationSetHost(host.get());
    // Headless, the input file's pad lines are the game controllers.
    if (headless != nullptr)
        InstallHostFakeControllers();
    // Key lines of a replay or hand-written file reach the root view's key commands.
    TrelmInstallHostKeyReceiver();
    RegisterTrelmAppControllerClass();
    // Movies are heard through the engine's mixer.
    PlayerSoundOutput::Install();
    NSNotificationCenter::ObserverToken launched = 0;
    if (!options.movie.empty() || !options.movieTexture.empty())
        launched = NSNotificationCenter::defaultCenter().addObserverForName(UIApplicationDidFinishLaunchingNotification, nullptr,
            [&options](const NSNotification&) { StartMovieOptions(options); });
    EngineStartStages stages = DefaultEngineStartStages();
    stages.initializeScriptRuntime = &StartScriptRuntimeWithImages;
    stages.initEngineNoGraphics = &InitEngineNoGraphicsThenCheckTheScreen;
    stages.createGfxDevice = &CreatePlayerGfxDevice;
    stages.initEngineGraphics = &PlayerInitEngineGraphics;
    stages.loadFirstScene = &LoadFirstSceneNow;
    stages.startFirstSceneLoad = &StartFirstSceneLoad;
    stages.firstSceneLoaded = &FirstSceneLoaded;
    stages.setPlayerFocus = &GivePlayerFocus;
    stages.cleanupEngine = &CleanupPlayer;
    SetEngineStartStages(stages);
    SetPlayerStaticInitialize(&RuntimeInitialize);

    TrelmInitStartupTime();
    NSAutoreleasePoolScope pool;
    TrelmInitPlatformLayer();
    TrelmInitRuntime(argc, argv);
    // Nobody hears a headless run: start-up notices (the audio fall-back) read it as batch mode.
    if (headless != nullptr)
        GetBootConfigData().Set("batchmode", nullptr);
    std::string serviceError;
    if (!TrelmStartServiceKit(serviceError))
    {
        std::fprintf(stderr, "trelm_player: %s\n", serviceError.c_str());
        s_DeferredScreenCheck = nullptr;
        return 1;
    }
    TrelmRegisterModules();
    // A headless run's log repeats run to run: there the marker is given as its offset in the
    // executable, which address-space randomisation does not move.
    const void* marker = TrelmRegisteredModulesMarker();
    Dl_info image{};
    if (headless != nullptr && dladdr(marker, &image) != 0 && image.dli_fbase != nullptr)
        marker = reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(marker) - reinterpret_cast<uintptr_t>(image.dli_fbase));
    NSLog("-> registered mono modules %p\n", marker);
    TrelmRegisterFeatures();
    const char* language = TrelmGetPreferredLanguage();
    NSLog("-> device %s (generation %d, %g dpi), system language %d (%s)", TrelmGetDeviceModel(), TrelmDeviceGeneration(),
          double(TrelmGetScreenDPI()), TrelmGetSystemLanguage(), language != nullptr ? language : "none");
    // A write to a closed socket then fails with an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    const int status = UIApplicationMain(argc, argv, nullptr, "TrelmAppController");
    s_DeferredScreenCheck = nullptr;
    if (launched != 0)
        NSNotificationCenter::defaultCenter().removeObserver(launched);
    UIApplicationSetHost(nullptr);
    TrelmStopServiceKit();
    if (headless != nullptr)
        headless->finishCapture();
    const bool captured = headless != nullptr && !options.capture.empty() && !headless->captureFailed();
    const bool recorded = window != nullptr && !options.record.empty() && !window->recordingFailed();
    PrintRunSummary(window != nullptr ? window->framesDone() : headless->framesDone(),
                    window != nullptr ? window->quitFramesDone() : headless->quitFramesDone(), captured ? options.capture : std::string(),
                    recorded ? options.record : std::string());
    if (window != nullptr && window->recordingFailed())
    {
        std::fprintf(stderr, "trelm_player: the recording failed; the run was ended\n");
        return 1;
    }
    if (headless != nullptr && headless->captureFailed())
    {
        std::fprintf(stderr, "trelm_player: the capture failed; the run was ended\n");
        return 1;
    }
    return status;
}
