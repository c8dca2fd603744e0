#include "Classes/ClassesLifeCycleTestTypes.h"
#include "Classes/EngineStart.h"
#include "Classes/Trelm/DisplayManager.h"
#include "Classes/Trelm/EarlyFramesGLES.h"
#include "Classes/TrelmAppController.h"
#include "Classes/TrelmPause.h"
#include "Classes/TrelmView.h"
#include "Classes/Video/FullScreenVideoPlayer.h"
#include "Platform/AVFoundation/AVAsset.h"
#include "Platform/AVKit/AVPlayerViewController.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Platform/EAGL/EAGLEarlyContext.h"
#include "Platform/Host/HostTouches.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/Host/HostOptions.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIView.h"
#include "PlatformDependent/iPhonePlayer/HostScreen.h"
#include "Classes/iPhoneGLES.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/ScreenManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Player/PlayerLifeCycle.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Tools/DataBuilder/MovieWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <unistd.h>

// Each run is a child process with the headless host: the controller's state is once per
// process. The host delivers life-cycle events at fixed run-loop turns; the player loop is a
// frame that delivers the queued platform events, then what the row asks of it. A component
// prints the application messages it receives; the child ends with a summary line.

namespace
{
    typedef std::function<void()> HostEvent;
    HostEvent Host(void (UIApplication::*event)())
    {
        return [event] { (UIApplication::sharedApplication()->*event)(); };
    }

    struct Row
    {
        int backgroundBehaviour = 0;
        std::map<long, HostEvent> events; // by turn
        long turns = 12;
        void (*inFrame)(int frame) = nullptr;
        bool quitHandler = false;
        bool snapshot = false;
        bool openGLES = false; // the OpenGL ES device and the main display's surfaces
        CGSize screen{};       // the main screen in points at scale 1 (zero: the host's default)
        int orientation = 1;   // the device's at start (the screen's size is the portrait one)
        int defaultScreenOrientation = -1; // the player setting (-1: the settings' own)
        bool disableDepthAndStencil = false; // the player setting
        // The display's context offered ahead and lent to a thread of the run's until released
        // (LentDisplayContext), with a quality level of 2 samples so that the display takes it.
        bool earlyContext = false;
        bool releasedBeforeTheSurface = false; // released as the first scene loads
    };

    Row s_Row;
    int s_Frames = 0;
    int s_Cleanups = 0;

    int ConsoleToStderr(int, const char* format, va_list args)
    {
        std::vfprintf(stderr, format, args);
        return 0;
    }

    class ScriptedHost : public HeadlessHost
    {
    public:
        ScriptedHost() : HeadlessHost(Options(), 30.0) {}
        static HostOptions Options()
        {
            HostOptions options;
            if (s_Row.screen.width > 0)
            {
                options.screenGiven = true;
                options.screenWidth = s_Row.screen.width;
                options.screenHeight = s_Row.screen.height;
                options.screenScale = 1;
            }
            options.orientation = s_Row.orientation;
            return options;
        }
        void deliverPendingEvents() override
        {
            auto event = s_Row.events.find(m_Turn);
            if (event != s_Row.events.end())
                event->second();
        }
        bool keepRunning() override { return m_Turn < s_Row.turns; }
        void turnDone() override { ++m_Turn; }

    private:
        long m_Turn = 0;
    };

    bool StartScripts(const char*, const char*) { return true; }
    bool CreateDevice(GfxDeviceRenderer) { return true; }
    bool CreateOpenGLESDevice(GfxDeviceRenderer renderer)
    {
        TrelmInstallGfxDevicePlatformHooks();
        return InitializeGfxDeviceForRenderer(renderer) != nullptr;
    }
    bool InitGraphics() { return true; }

    // The context the launch makes ahead, its early thread the run's: lent from the offer to
    // Release, which waits for the thread's end.
    class LentDisplayContext
    {
    public:
        void Offer()
        {
            m_Thread = std::thread([this] {
                EAGLContext* context = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
                EAGLEarlyContext::Offer(context);
                std::unique_lock<std::mutex> lock(m_Mutex);
                m_Offered = true;
                m_Changed.notify_all();
                m_Changed.wait(lock, [this] { return m_Released; });
                lock.unlock();
                EAGLEarlyContext::Ready();
                if (context != nullptr)
                    context->release();
            });
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_Changed.wait(lock, [this] { return m_Offered; });
        }
        void Release()
        {
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_Released = true;
            }
            m_Changed.notify_all();
            if (m_Thread.joinable())
                m_Thread.join();
        }

    private:
        std::thread m_Thread;
        std::mutex m_Mutex;
        std::condition_variable m_Changed;
        bool m_Offered = false;
        bool m_Released = false;
    };
    LentDisplayContext s_LentContext;

    bool LoadScene()
    {
        if (s_Row.releasedBeforeTheSurface)
            s_LentContext.Release();
        return true;
    }
    void SetFocus(bool focus) { SetPlayerFocus(focus, false); }
    void PrintLowMemory() { std::fprintf(stderr, "low memory\n"); }

    // The managers the pause, focus and quit read, and one game object that logs messages.
    bool InitEngine(const char*, const char*)
    {
        BuildSettings* build = CreateObjectFromCode<BuildSettings>();
        PlayerSettings* player = CreateObjectFromCode<PlayerSettings>();
        player->iosAppInBackgroundBehavior = s_Row.backgroundBehaviour;
        if (s_Row.defaultScreenOrientation >= 0)
            player->defaultScreenOrientation = s_Row.defaultScreenOrientation;
        player->disableDepthAndStencilBuffers = s_Row.disableDepthAndStencil;
        // The frames are the player loop's from the first: no splash screen before them.
        player->GetSplashScreenSettings().m_ShowTrelmSplashScreen = false;
        if (s_Row.earlyContext)
        {
            build->m_GraphicsAPIs.clear();
            build->m_GraphicsAPIs.push_back(int32_t(GfxDeviceRenderer::kOpenGLES3x));
            QualitySettings* quality = CreateObjectFromCode<QualitySettings>();
            for (QualitySetting& level : quality->GetLevels())
                level.antiAliasing = 2;
            SetManagerBySlot(ManagerContext::kQualitySettings, quality);
        }
        SetManagerBySlot(ManagerContext::kBuildSettings, build);
        SetManagerBySlot(ManagerContext::kPlayerSettings, player);
        SetManagerBySlot(ManagerContext::kInputManager, CreateObjectFromCode<InputManager>());
        GameObjectUtility::CreateGameObject("Logger", true, "ApplicationMessageLog", nullptr);
        return true;
    }

    void Frame()
    {
        ++s_Frames;
        std::fprintf(stderr, "frame %d\n", s_Frames);
        DeliverIosPlatformEvents();
        if (s_Row.inFrame != nullptr)
            s_Row.inFrame(s_Frames);
    }

    // What the engine's clean-up leaves: no managers and no game objects. A later player call
    // that used them would fail under the sanitizers.
    void CleanupEngineStage()
    {
        ++s_Cleanups;
        std::fprintf(stderr, "engine cleaned up\n");
        for (int slot : { ManagerContext::kBuildSettings, ManagerContext::kPlayerSettings, ManagerContext::kInputManager, ManagerContext::kQualitySettings })
        {
            Object* manager = GetManagerBySlot(slot);
            SetManagerBySlot(slot, nullptr);
            Object::DestroyObject(manager);
        }
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::FindObjectsOfType(GameObject::GetTypeStatic(), objects);
        for (Object* object : objects)
            GameObjectUtility::DestroyObjectFully(static_cast<GameObject*>(object));
    }

    // Shows a view of its own while inactive.
    class SnapshotController : public TrelmAppController
    {
    public:
        UIView* createSnapshotView() override { return (new UIView())->initWithFrame(CGRectMake(0, 0, 10, 10)); }
    };

    UIApplicationDelegate* MakeController()
    {
        TrelmAppController* controller = (s_Row.snapshot ? new SnapshotController() : new TrelmAppController())->init();
        if (s_Row.quitHandler)
            controller->quitHandler = [] { std::fprintf(stderr, "quit handler\n"); };
        return controller;
    }

    [[noreturn]] void RunApplication(const Row& row)
    {
        dup2(2, 1);
        SetConsoleHooks({&ConsoleToStderr});
        s_Row = row;
        EngineStartStages stages{};
        stages.initializeScriptRuntime = &StartScripts;
        stages.initEngineNoGraphics = &InitEngine;
        stages.createGfxDevice = row.openGLES ? &CreateOpenGLESDevice : &CreateDevice;
        stages.initEngineGraphics = &InitGraphics;
        stages.loadFirstScene = &LoadScene;
        stages.setPlayerFocus = &SetFocus;
        stages.runPlayerLoop = &Frame;
        stages.cleanupEngine = &CleanupEngineStage;
        SetEngineStartStages(stages);
        GlobalCallbacks::Get().LowMemory().Register(&PrintLowMemory);
        UIApplicationRegisterDelegateClass("TrelmAppController", &MakeController);
        int status = 0;
        bool link = false;
        if (row.earlyContext)
            s_LentContext.Offer();
        {
            ScriptedHost host;
            UIApplicationSetHost(&host);
            status = UIApplicationMain(0, nullptr, nullptr, "TrelmAppController");
            UIApplicationSetHost(nullptr);
            link = GetAppController() != nullptr && GetAppController()->trelmDisplayLink() != nullptr;
        }
        s_LentContext.Release();
        std::fprintf(stderr, "status %d, frames %d, pause true %d, false %d, focus %d, cleanups %d, link %s, paused %d\n", status, s_Frames,
                     ApplicationMessageLog::s_PauseTrue, ApplicationMessageLog::s_PauseFalse, ApplicationMessageLog::s_Focus, s_Cleanups,
                     link ? "live" : "none", GetPlayerPause());
        std::fflush(stdout);
        std::exit(status);
    }

    Row ResignAt4ActivateAt8()
    {
        Row row;
        row.events = { { 4, Host(&UIApplication::hostResign) }, { 8, Host(&UIApplication::hostActivate) } };
        return row;
    }

    struct LifeCycleTests : ::testing::Test
    {
        void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    };
}

TEST_F(LifeCycleTests, ResigningPausesAfterOneMoreFrameAndActivationResumesWithTheMessageInTheNextFrame)
{
    // The extra frame carries "true"; no frame runs while inactive; the first frame after the
    // activation carries "false". Each once.
    EXPECT_EXIT(RunApplication(ResignAt4ActivateAt8()), ::testing::ExitedWithCode(0),
                "frame 5\n-> applicationWillResignActive\\(\\)\nOnApplicationFocus false\nframe 6\nOnApplicationPause true\n"
                "-> applicationDidBecomeActive\\(\\)\nOnApplicationFocus true\nframe 7\nOnApplicationPause false\n"
                "frame 8\nframe 9\nframe 10\n"
                // The termination resigns first: one more frame and pause.
                "-> applicationWillResignActive\\(\\)\nOnApplicationFocus false\nframe 11\nOnApplicationPause true\n"
                "-> applicationDidEnterBackground\\(\\)\n-> applicationWillTerminate\\(\\)\nengine cleaned up\n"
                "status 0, frames 11, pause true 2, false 1, focus 3, cleanups 1, link live, paused 2\n");
}

TEST_F(LifeCycleTests, AGameThatPausedItselfStaysPaused)
{
    Row row = ResignAt4ActivateAt8();
    row.inFrame = [](int frame) {
        if (frame == 2)
            TrelmPause(1);
    };
    EXPECT_EXIT(RunApplication(row), ::testing::ExitedWithCode(0),
                "frame 2\nOnApplicationPause true\n-> applicationWillResignActive\\(\\)\nOnApplicationFocus false\n"
                "-> applicationDidBecomeActive\\(\\)\nOnApplicationFocus true\n-> applicationWillResignActive\\(\\)\n.*"
                "status 0, frames 2, pause true 1, false 0, focus 3, cleanups 1, link live, paused 2\n");
}

TEST_F(LifeCycleTests, ASubclassesSnapshotViewCoversTheRootViewWhileInactive)
{
    Row row = ResignAt4ActivateAt8();
    row.snapshot = true;
    auto printSubviews = [](const char* when) {
        return [when] { std::fprintf(stderr, "%s: %zu subviews\n", when, GetAppController()->rootView()->subviews().size()); };
    };
    row.events[3] = printSubviews("active");
    row.events[6] = printSubviews("inactive");
    row.events[10] = printSubviews("active again");
    EXPECT_EXIT(RunApplication(row), ::testing::ExitedWithCode(0), "active: 0 subviews\n.*inactive: 1 subviews\n.*active again: 0 subviews\n");
}

TEST_F(LifeCycleTests, AReceiverThatDestroysItselfOnThePauseMessageEndsItsMessages)
{
    Row row = ResignAt4ActivateAt8();
    row.inFrame = [](int frame) {
        if (frame == 1)
            ApplicationMessageLog::s_DestroyOnPause = true;
    };
    EXPECT_EXIT(RunApplication(row), ::testing::ExitedWithCode(0),
                "frame 6\nOnApplicationPause true\n-> applicationDidBecomeActive\\(\\)\nframe 7\n.*"
                "status 0, frames 11, pause true 1, false 0, focus 1, cleanups 1");
}

TEST_F(LifeCycleTests, ANegativeBackgroundBehaviourKeepsThePlayerRunning)
{
    Row row = ResignAt4ActivateAt8();
    row.backgroundBehaviour = -1;
    // Inactive still means no frames; the player itself is never paused.
    row.inFrame = [](int frame) {
        if (frame == 5)
            std::fprintf(stderr, "paused in frame 5: %d\n", GetPlayerPause());
    };
    EXPECT_EXIT(RunApplication(row), ::testing::ExitedWithCode(0),
                "frame 5\npaused in frame 5: 0\n-> applicationWillResignActive\\(\\)\nOnApplicationFocus false\n"
                "-> applicationDidBecomeActive\\(\\)\nOnApplicationFocus true\nframe 6\n.*"
                "status 0, frames 9, pause true 0, false 0, focus 3, cleanups 1, link live, paused 0\n");
}

namespace
{
    void QuitInFrame2(int frame)
    {
        if (frame == 2)
            GetInputManager().QuitApplication(0);
    }
}

TEST_F(LifeCycleTests, TheExitFlagCleansUpOnceAndEndsTheApplicationWithZero)
{
    Row row;
    row.inFrame = &QuitInFrame2;
    EXPECT_EXIT(RunApplication(row), ::testing::ExitedWithCode(0),
                "frame 2\nengine cleaned up\n-> applicationWillResignActive\\(\\)\n-> applicationDidEnterBackground\\(\\)\n"
                "-> applicationWillTerminate\\(\\)\nstatus 0, frames 2, pause true 0, false 0, focus 0, cleanups 1");
}

TEST_F(LifeCycleTests, AMemoryWarningReachesThePlayer)
{
    Row row;
    row.events = { { 3, Host(&UIApplication::hostMemoryWarning) } };
    EXPECT_EXIT(RunApplication(row), ::testing::ExitedWithCode(0), "frame 4\nWARNING -> applicationDidReceiveMemoryWarning\\(\\)\nlow memory\nframe 5\n");
}

TEST_F(LifeCycleTests, AfterAQuitHandlerReturnsActivationFramesAndTerminationDoNothing)
{
    Row row = ResignAt4ActivateAt8();
    row.events[6] = Host(&UIApplication::hostMemoryWarning);
    row.inFrame = &QuitInFrame2;
    row.quitHandler = true;
    EXPECT_EXIT(RunApplication(row), ::testing::ExitedWithCode(0),
                "frame 2\nengine cleaned up\nquit handler\n-> applicationWillResignActive\\(\\)\n"
                "WARNING -> applicationDidReceiveMemoryWarning\\(\\)\n-> applicationDidBecomeActive\\(\\)\n"
                "-> applicationWillResignActive\\(\\)\n-> applicationDidEnterBackground\\(\\)\n-> applicationWillTerminate\\(\\)\n"
                "status 0, frames 2, pause true 0, false 0, focus 0, cleanups 1, link live");
}

TEST_F(LifeCycleTests, AStopLeavesNoLinkAndNothingForActivationOrTermination)
{
    Row row = ResignAt4ActivateAt8();
    // No engine path sets the stop flag alone (a quit sets both flags): the frame does what the
    // stop flag asks for.
    row.inFrame = [](int frame) {
        if (frame == 4)
        {
            TrelmCleanup();
            TrelmDestroyDisplayLink();
        }
    };
    EXPECT_EXIT(RunApplication(row), ::testing::ExitedWithCode(0),
                "frame 4\nengine cleaned up\n-> applicationWillResignActive\\(\\)\n-> applicationDidBecomeActive\\(\\)\n"
                "-> applicationWillResignActive\\(\\)\n-> applicationDidEnterBackground\\(\\)\n-> applicationWillTerminate\\(\\)\n"
                "status 0, frames 4, pause true 0, false 0, focus 0, cleanups 1, link none");
}

// --- The main display's surface, recreated by the frames ---

namespace
{
    const TrelmDisplaySurfaceBase* MainSurface()
    {
        return DisplayManager::Instance()->mainDisplay()->surface();
    }

    // What a frame sees: whether it fills a new surface, the surface's size, whether the
    // device's back buffer is the surface's, the screen size.
    void PrintSurface(int frame)
    {
        const TrelmDisplaySurfaceBase* surface = MainSurface();
        std::fprintf(stderr, "frame %d: recreating %d, surface %ux%u, back buffer %s, screen %dx%d\n", frame, TrelmSurfaceRecreating() ? 1 : 0,
                     surface->systemW, surface->systemH, GetGfxDevice().GetBackBufferColorSurface() == surface->renderColorBuffer ? "the surface's" : "other",
                     GetHostScreenWidth(), GetHostScreenHeight());
    }

    HostEvent ResizeRootView(CGFloat width, CGFloat height)
    {
        return [width, height] { GetAppController()->trelmView()->setFrame(CGRectMake(0, 0, width, height)); };
    }
}

TEST_F(LifeCycleTests, ANewViewSizeRecreatesTheSurfaceWithOneUnpresentedFrameUnlessPaused)
{
    Row row;
    row.openGLES = true;
    row.inFrame = &PrintSurface;
    row.events[3] = [] { GetPlayerSettings().metalFramebufferOnly = true; };
    row.events[5] = ResizeRootView(414, 736);
    row.events[8] = [] { TrelmPause(1); };
    row.events[9] = ResizeRootView(375, 667);
    row.events[11] = [] { std::fprintf(stderr, "paused: surface %ux%u\n", MainSurface()->systemW, MainSurface()->systemH); };
    row.turns = 13;
    // Showing the game UI fills the new surface first; the framebuffer-only setting alone
    // recreates nothing; the paused player's recreation runs no frame.
    EXPECT_EXIT(RunApplication(row), ::testing::ExitedWithCode(0),
                "frame 1: recreating 1, surface 750x1334, back buffer the surface's, screen 750x1334\n"
                "frame 2\nframe 2: recreating 0, .*frame 6: recreating 0, .*frame 7: recreating 0, surface 750x1334, .*"
                "frame 8: recreating 1, surface 828x1472, back buffer the surface's, screen 828x1472\n"
                "frame 9\nframe 9: recreating 0, surface 828x1472, .*frame 10: recreating 0, .*OnApplicationPause true\n"
                "paused: surface 750x1334\n.*status 0, frames 10,");
}

// The window the main context presents to has the context's configuration: depth and stencil
// only while the player settings keep them.
TEST_F(LifeCycleTests, TheMainContextHasDepthAndStencilAsThePlayerSettingsSay)
{
    for (const bool disable : { false, true })
    {
        Row row;
        row.disableDepthAndStencil = disable;
        row.events[2] = [] {
            const EAGLContext* context = TrelmMainEAGLContext();
            std::fprintf(stderr, "main context: %s\n", context == nullptr ? "none" : context->hostHasDepthAndStencil() ? "depth and stencil" : "no depth");
        };
        EXPECT_EXIT(RunApplication(row), ::testing::ExitedWithCode(0), disable ? "main context: no depth\n" : "main context: depth and stencil\n") << disable;
    }
}

// --- The first frames while the display's context is still lent ---

namespace
{
    // Whether the frame draws on the main context, the surface's size and samples, whether the
    // device's back buffer is the surface's, and the presents so far.
    void PrintEarlyFrame(int frame)
    {
        const TrelmDisplaySurfaceBase* surface = MainSurface();
        std::fprintf(stderr, "frame %d: early %d, surface %ux%u at %d, back buffer %s, presents %ld\n", frame, EarlyFramesGLESActive() ? 1 : 0,
                     surface->systemW, surface->systemH, surface->msaaSamples,
                     GetGfxDevice().GetBackBufferColorSurface() == surface->renderColorBuffer ? "the surface's" : "other", EAGLContext::hostPresentCount());
    }
}

// Showing the game UI with the display's context still lent: the fill frame and the first
// presented one draw on the main context, and the display's surface is made at that present;
// one released before the surface is taken at once. A recreation before the first present
// makes the surface first.
TEST_F(LifeCycleTests, TheFirstFramesDrawOnTheMainContextUntilTheDisplaysIsFree)
{
    struct Case { const char* what; bool releasedBeforeTheSurface; void (*inFrame)(int); const char* expected; };
    const Case cases[] = {
        { "lent", false,
          [](int frame) {
              PrintEarlyFrame(frame);
              // Free before the first present, which still makes the surface.
              if (frame == 1)
                  s_LentContext.Release();
              GetGfxDevice().PresentFrame();
          },
          "frame 1: early 1, surface 0x0 at 0, back buffer other, presents 0\n.*frame 2: early 1, surface 0x0 at 0, back buffer other, presents 0\n"
          ".*frame 3: early 0, surface 750x1334 at 2, back buffer the surface's, presents 1\n.*status 0," },
        { "released before the surface", true,
          [](int frame) {
              PrintEarlyFrame(frame);
              GetGfxDevice().PresentFrame();
          },
          "frame 1: early 0, surface 750x1334 at 2, back buffer the surface's, presents 0\n.*status 0," },
        { "a recreation before the first present", false,
          [](int frame) {
              PrintEarlyFrame(frame);
              if (frame == 1)
              {
                  s_LentContext.Release();
                  for (QualitySetting& level : GetQualitySettings().GetLevels())
                      level.antiAliasing = 4;
              }
              GetGfxDevice().PresentFrame();
          },
          "frame 1: early 1, surface 0x0 at 0, back buffer other, presents 0\n"
          ".*frame 2: early 0, surface 750x1334 at 4, back buffer the surface's, presents 0\n.*status 0," },
    };
    for (const Case& c : cases)
    {
        Row row;
        row.openGLES = true;
        row.earlyContext = true;
        row.releasedBeforeTheSurface = c.releasedBeforeTheSurface;
        row.inFrame = c.inFrame;
        row.turns = 4;
        EXPECT_EXIT(RunApplication(row), ::testing::ExitedWithCode(0), c.expected) << c.what;
    }
}

// --- Resolution requests ---

namespace
{
    // What a frame sees of the main surface (rendering and system size, whether the device's
    // back buffer is the surface's) and the screen size the scripts read; then what the game
    // asks of the screen in that frame.
    void PrintResolution(int frame)
    {
        const TrelmDisplaySurfaceBase* surface = MainSurface();
        std::fprintf(stderr, "frame %d: target %ux%u, system %ux%u, back buffer %s, screen %dx%d\n", frame, surface->targetW, surface->targetH,
                     surface->systemW, surface->systemH, GetGfxDevice().GetBackBufferColorSurface() == surface->renderColorBuffer ? "the surface's" : "other",
                     GetScreenManager().GetWidth(), GetScreenManager().GetHeight());
        if (frame == 3)
            GetScreenManager().RequestResolution(640, 360, -1, -1);
        else if (frame == 5)
            GetScreenManager().RequestResolution(375, 667, -1, -1);
        else if (frame == 7)
            GetAppController()->trelmView()->layoutSubviews();
    }
}

TEST_F(LifeCycleTests, ARequestedResolutionRecreatesTheMainSurfaceForTheNextFrameAndTheScreenFollows)
{
    Row row;
    row.openGLES = true;
    row.screen = CGSize{750, 1334};
    row.orientation = 3;
    row.defaultScreenOrientation = 3; // landscape left
    row.inFrame = &PrintResolution;
    row.turns = 9;
    // A portrait-shaped request in landscape is turned; a layout of the view keeps the size.
    EXPECT_EXIT(RunApplication(row), ::testing::ExitedWithCode(0),
                "frame 3: target 1334x750, system 1334x750, back buffer the surface's, screen 1334x750\n"
                "frame 4\nframe 4: target 640x360, system 1334x750, back buffer the surface's, screen 640x360\n"
                "frame 5\nframe 5: target 640x360, .*"
                "frame 6\nframe 6: target 667x375, system 1334x750, back buffer the surface's, screen 667x375\n"
                "frame 7\nframe 7: target 667x375, .*"
                "frame 8\nframe 8: target 667x375, system 1334x750, back buffer the surface's, screen 667x375\n");
}

// --- The full-screen movie over the running game ---

namespace
{
    // The lossless test clip (3 s, 64 x 48), written once for the parent and its children.
    std::string MovieClip()
    {
        const std::string path = testing::TempDir() + "trelm-fullscreen-movie.mov";
        if (access(path.c_str(), R_OK) != 0)
        {
            std::string error;
            if (!WriteMovieClip(path, MovieClipDesc(), error))
                std::fprintf(stderr, "no clip: %s\n", error.c_str());
        }
        return path;
    }

    int s_FramesAtMovie = 0;

    HostEvent PlayMovie(bool showControls, bool cancelOnTouch)
    {
        return [showControls, cancelOnTouch] {
            s_FramesAtMovie = s_Frames;
            // Loads complete before the call returns: the frames counted repeat run for run.
            AVAsset::hostSetDeterministicLoads(true);
            TrelmPlayFullScreenMovie(MovieClip().c_str(), TrelmMovieColor{ 0, 0, 0, 1 }, showControls, 0, cancelOnTouch);
        };
    }

    // One line of what the movie and the engine are doing.
    HostEvent Report(const char* when)
    {
        return [when] {
            AVKitVideoPlayback* playback = CurrentFullScreenPlayback();
            AVPlayerViewController* controller = playback != nullptr ? playback->videoViewController() : nullptr;
            UIViewController* top = GetAppController()->topMostController();
            std::fprintf(stderr, "%s: movie %d, frames since %d, paused %d, shown %d, status bar hidden %d, gravity %s\n", when, TrelmIsFullScreenMoviePlaying(),
                s_Frames - s_FramesAtMovie, TrelmIsPaused(), top != nullptr && top == controller, top != nullptr && top->prefersStatusBarHidden(),
                controller != nullptr ? controller->videoGravity() : "none");
        };
    }

    Row MovieRow(long turns, bool showControls = false, bool cancelOnTouch = false)
    {
        Row row;
        row.turns = turns;
        row.events = { { 3, PlayMovie(showControls, cancelOnTouch) }, { 20, Report("playing") } };
        return row;
    }
}

TEST_F(LifeCycleTests, AFullScreenMoviePausesTheGameUntilItEndsThenTheGameRunsOn)
{
    // The clip is 3 s: 90 turns of the 30 Hz clock after it became ready, with no frame between.
    Row row = MovieRow(140);
    row.events[100] = Report("after");
    EXPECT_EXIT(RunApplication(row), ::testing::ExitedWithCode(0),
                "frame 2\n.*OnApplicationPause true\n.*"
                "playing: movie 1, frames since 0, paused 1, shown 1, status bar hidden 1, gravity AVLayerVideoGravityResizeAspect\n.*"
                "OnApplicationPause false\nframe [0-9]+\n.*"
                "after: movie 0, frames since [1-9][0-9]*, paused 0, shown 0, .*"
                "pause true 2, false 1,");
}

TEST_F(LifeCycleTests, WithControlsTheStatusBarShowsAndATouchEndsACancellableMovieAtOnce)
{
    Row row = MovieRow(40, true, true);
    row.events[25] = [] { HostTouches::Deliver(0, UITouchPhaseBegan, CGPoint{ 100, 100 }, 1, 0.0, UITouchTypeDirect); };
    row.events[26] = Report("touched");
    EXPECT_EXIT(RunApplication(row), ::testing::ExitedWithCode(0),
                "playing: movie 1, frames since 0, paused 1, shown 1, status bar hidden 0, gravity AVLayerVideoGravityResizeAspect\n.*"
                "OnApplicationPause false\n.*touched: movie 0, frames since 1, paused 0,");
}

TEST_F(LifeCycleTests, TouchesDoNothingToAMovieThatIsNotCancellable)
{
    Row row = MovieRow(40);
    row.events[25] = [] { HostTouches::Deliver(0, UITouchPhaseBegan, CGPoint{ 100, 100 }, 1, 0.0, UITouchTypeDirect); };
    row.events[26] = [] { HostTouches::Deliver(0, UITouchPhaseEnded, CGPoint{ 100, 100 }, 1, 0.0, UITouchTypeDirect); };
    row.events[27] = Report("touched");
    EXPECT_EXIT(RunApplication(row), ::testing::ExitedWithCode(0), "touched: movie 1, frames since 0, paused 1, shown 1,");
}

TEST_F(LifeCycleTests, AMovieOfTheScreensAspectStartsAspectFitAndSwitchesToFill)
{
    // 64 x 48 on a 640 x 480 screen.
    Row row = MovieRow(40);
    row.screen = { 640, 480 };
    EXPECT_EXIT(RunApplication(row), ::testing::ExitedWithCode(0), "playing: movie 1, .*gravity AVLayerVideoGravityResizeAspectFill\n");
}

TEST_F(LifeCycleTests, AMovieEndingAfterTheGameWasResumedElsewherePausesAndResumesNothing)
{
    Row row = MovieRow(140);
    row.events[30] = [] { TrelmPause(0); };
    EXPECT_EXIT(RunApplication(row), ::testing::ExitedWithCode(0),
                "OnApplicationPause false\nframe [0-9]+\n(frame [0-9]+\n)*-> applicationWillResignActive.*pause true 2, false 1,");
}

TEST_F(LifeCycleTests, AMovieThatNeverBecomesReadyEndsAfterFifteenSecondsAndTheGameRuns)
{
    Row row = MovieRow(520);
    row.events[2] = [] { AVAsset::hostSetKeyLoadsStall(true); };
    row.events[440] = Report("stalled");
    EXPECT_EXIT(RunApplication(row), ::testing::ExitedWithCode(0),
                "playing: movie 1, frames since 0, paused 1, shown 0,.*stalled: movie 1, frames since 0, paused 1,.*"
                "\\[prepareAsset\\]Error: movie did not become ready\n.*OnApplicationPause false\nframe [0-9]+\n");
}

TEST_F(LifeCycleTests, AnActivationResumesAMovieTheInterruptionPaused)
{
    Row row = MovieRow(40);
    row.events[22] = Host(&UIApplication::hostResign);
    row.events[23] = [] { CurrentFullScreenPlayback()->videoPlayer()->pause(); };
    row.events[24] = [] { std::fprintf(stderr, "interrupted: playing %d\n", CurrentFullScreenPlayback()->videoPlayer()->isPlaying()); };
    row.events[25] = Host(&UIApplication::hostActivate);
    row.events[26] = [] { std::fprintf(stderr, "active: playing %d\n", CurrentFullScreenPlayback()->videoPlayer()->isPlaying()); };
    EXPECT_EXIT(RunApplication(row), ::testing::ExitedWithCode(0), "interrupted: playing 0\n.*active: playing 1\n");
}

// --- The pause functions in this process ---

namespace
{
    struct PauseFunctionTests : ::testing::Test
    {
        void SetUp() override
        {
            ApplicationMessageLog::s_PauseTrue = ApplicationMessageLog::s_PauseFalse = 0;
            InitEngine("", "");
        }
        void TearDown() override
        {
            SetPlayerPause(kPlayerRunning, false);
            DeliverIosPlatformEvents();
            CleanupEngineStage();
            NSRunLoop::mainRunLoop().reset();
        }
        static std::pair<int, int> Messages() { return { ApplicationMessageLog::s_PauseTrue, ApplicationMessageLog::s_PauseFalse }; }
    };
}

TEST_F(PauseFunctionTests, AQueuedMessageIsSentOnceByTheFrameAndNotByThePause)
{
    TrelmWillPause();
    TrelmPause(1);
    EXPECT_TRUE(TrelmIsPaused());
    EXPECT_EQ(std::make_pair(0, 0), Messages());
    DeliverIosPlatformEvents();
    DeliverIosPlatformEvents();
    EXPECT_EQ(std::make_pair(1, 0), Messages());
    // Already paused: nothing is queued, and the resume sends its own message.
    TrelmWillPause();
    DeliverIosPlatformEvents();
    TrelmPause(0);
    EXPECT_EQ(std::make_pair(1, 1), Messages());
}

TEST_F(PauseFunctionTests, AResignationBeforeTheResumeFrameKeepsTheMessagesInOrder)
{
    SetPlayerPause(kPlayerPaused, false);
    TrelmWillResume();
    TrelmPause(0);
    // The pending resume message blocks a pause message: the pause sends its own.
    TrelmWillPause();
    DeliverIosPlatformEvents();
    EXPECT_EQ(std::make_pair(0, 1), Messages());
    TrelmPause(1);
    EXPECT_EQ(std::make_pair(1, 1), Messages());
}

TEST_F(PauseFunctionTests, ACallOffTheMainThreadWarnsAndRunsInTheNextMainTurn)
{
    testing::internal::CaptureStdout();
    std::thread([] {
        TrelmWillPause();
        TrelmPause(1);
    }).join();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ("Warning: Calling TrelmPause functions should be done on the main thread!"
              "Warning: Calling TrelmPause functions should be done on the main thread!", printed);
    EXPECT_FALSE(TrelmIsPaused());
    EXPECT_EQ(std::make_pair(0, 0), Messages());
    NSRunLoop::mainRunLoop().runTurn();
    EXPECT_TRUE(TrelmIsPaused());
    DeliverIosPlatformEvents();
    EXPECT_EQ(std::make_pair(1, 0), Messages());
}
