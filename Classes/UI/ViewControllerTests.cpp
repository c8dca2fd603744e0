#include "Classes/EngineStart.h"
#include "Classes/TrelmAppController.h"
#include "Classes/TrelmView.h"
#include "Classes/UI/ActivityIndicator.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/SplashScreen.h"
#include "Classes/UI/TrelmViewControllerBase.h"
#include "Classes/Trelm/DisplayManager.h"
#include "Classes/iPhoneGLES.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Platform/EAGL/EAGLCapture.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/Host/HostInputFile.h"
#include "Platform/Host/HostInputReplay.h"
#include "Platform/Host/HostOptions.h"
#include "Runtime/Rendering/Cameras/ScreenManager.h"
#include "Platform/Host/HostTouches.h"
#include "Platform/Host/WindowHost.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIInterfaceRotation.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIWindow.h"
#include "PlatformDependent/iPhonePlayer/HostScreen.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "TestSupport/Core/ScratchFolder.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

// --- Orientation arithmetic ---

TEST(OrientationArithmeticTests, TransformsTurnEachOrientation)
{
    struct Row { int code; double degrees; int after; };
    // From portrait a quarter turn of +90 degrees shows landscape right (3), -90 landscape
    // left (4); half turns swap the pairs.
    const Row rows[] = {
        { 1, 0, 1 },   { 2, 0, 2 },    { 3, 0, 3 },    { 4, 0, 4 },
        { 1, 90, 3 },  { 2, 90, 4 },   { 3, 90, 2 },   { 4, 90, 1 },
        { 1, -90, 4 }, { 2, -90, 3 },  { 3, -90, 1 },  { 4, -90, 2 },
        { 1, 180, 2 }, { 2, 180, 1 },  { 3, 180, 4 },  { 4, 180, 3 },
        { 1, -180, 2 }, { 2, -180, 1 }, { 3, -180, 4 }, { 4, -180, 3 },
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.after, OrientationAfterTransform(row.code, CGAffineTransformMakeRotation(row.degrees * M_PI / 180.0)))
            << row.code << " turned " << row.degrees;
    // The transforms the orientations' rotations make between each other agree.
    for (int from = 1; from <= 4; ++from)
        for (int to = 1; to <= 4; ++to)
            EXPECT_EQ(to, OrientationAfterTransform(from, TrelmTransformBetween(from, to))) << from << " to " << to;
}

TEST(OrientationArithmeticTests, AnUnknownCodeOrAngleKeepsTheCodeWithItsReport)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(7, OrientationAfterTransform(7, CGAffineTransformMakeRotation(M_PI_2)));
    EXPECT_EQ("rotation unhandled: 90\n", testing::internal::GetCapturedStdout());

    std::vector<std::string> lines;
    NSLogSetSink([](const char* line, void* sink) { static_cast<std::vector<std::string>*>(sink)->push_back(line); }, &lines);
    EXPECT_EQ(3, OrientationAfterTransform(3, CGAffineTransformMakeRotation(M_PI / 4)));
    NSLogSetSink(nullptr, nullptr);
    ASSERT_EQ(1u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find("rotDeg == 0 || rotDeg == 90")) << lines[0];
}

namespace
{
    // A window on the main screen with a controller whose view is in it.
    struct ShownController
    {
        UIWindow* window = nullptr;
        UIViewController* controller = nullptr;
        ShownController()
        {
            UIScreen::mainScreen()->hostSetInterfaceOrientation(1);
            UIScreen::hostSetMainScreen(375, 667, 2);
            window = new UIWindow();
            window->initWithFrame(UIScreen::mainScreen()->bounds());
            controller = new UIViewController();
            window->addSubview(controller->view());
        }
        ~ShownController()
        {
            controller->release();
            window->release();
            UIScreen::mainScreen()->hostSetInterfaceOrientation(1);
        }
    };
}

TEST(OrientationArithmeticTests, TheControllersOrientationComesFromTheScreensCoordinateSpaces)
{
    ShownController shown;
    for (int orientation : { 1, 2, 3, 4 })
    {
        UIScreen::mainScreen()->hostSetInterfaceOrientation(orientation);
        EXPECT_EQ(orientation, TrelmOrientationOfController(shown.controller));
    }
    // The main screen's bounds follow the interface.
    EXPECT_EQ(667, UIScreen::mainScreen()->bounds().size.width);
}

TEST(OrientationArithmeticTests, OrientingAViewCounterRotatesItAndExchangesItsSidesOnQuarterTurns)
{
    ShownController shown;
    UIView* view = (new UIView())->initWithFrame(CGRectMake(0, 0, 375, 667));
    struct Row { int code; CGFloat width, height; double degrees; };
    const Row rows[] = { { 3, 667, 375, 90 }, { 4, 667, 375, -90 }, { 2, 375, 667, 180 }, { 1, 375, 667, 0 } };
    for (const Row& row : rows)
    {
        TrelmOrientView(shown.controller, view, row.code);
        EXPECT_EQ(row.width, view->bounds().size.width) << row.code;
        EXPECT_EQ(row.height, view->bounds().size.height) << row.code;
        EXPECT_NEAR(row.degrees, std::fabs(std::atan2(view->transform().b, view->transform().a)) * 180 / M_PI * (row.degrees < 0 ? -1 : 1), 1e-9);
    }
    view->release();
}

TEST(OrientationArithmeticTests, TheDeferredEdgesAndTheHomeIndicatorFollowThePlayerSettings)
{
    PlayerSettings* settings = CreateObjectFromCode<PlayerSettings>();
    SetManagerBySlot(ManagerContext::kPlayerSettings, settings);
    settings->deferSystemGesturesMode = 5 | 32;
    settings->hideHomeButton = true;
    TrelmViewControllerBase* controller = new TrelmPortraitOnlyViewController();
    EXPECT_EQ(UIRectEdgeTop | UIRectEdgeBottom, controller->preferredScreenEdgesDeferringSystemGestures());
    EXPECT_TRUE(controller->prefersHomeIndicatorAutoHidden());
    // Without an Info file the status bar is hidden and dark.
    TrelmViewControllerBase::ResetInfoCache();
    EXPECT_TRUE(controller->prefersStatusBarHidden());
    EXPECT_EQ(0, controller->preferredStatusBarStyle());
    EXPECT_EQ(2u, controller->supportedInterfaceOrientations());
    controller->release();
    SetManagerBySlot(ManagerContext::kPlayerSettings, nullptr);
    Object::DestroyObject(settings);
}

// --- Launch image names ---

TEST(LaunchImageTests, NamesFollowTheScreenTheScaleAndTheOrientation)
{
    OrientationMask portrait;
    portrait.portrait = true;
    OrientationMask landscape;
    landscape.landscapeLeft = landscape.landscapeRight = true;
    struct Row { UIUserInterfaceIdiom idiom; OrientationMask mask; CGSize size; int code; CGFloat scale; std::vector<std::string> names; };
    const Row rows[] = {
        // An iPhone 8.
        { UIUserInterfaceIdiomPhone, portrait, { 375, 667 }, 1, 2, { "LaunchImage-800-667h@2x", "LaunchImage~667h", "LaunchImage@2x", "LaunchImage" } },
        // An iPhone X in landscape only.
        { UIUserInterfaceIdiomPhone, landscape, { 812, 375 }, 3, 3, { "LaunchImage-1100-Landscape-2436h@3x", "LaunchImage@2x", "LaunchImage" } },
        // An iPad at scale 2 in portrait.
        { UIUserInterfaceIdiomPad, portrait, { 768, 1024 }, 1, 2, { "LaunchImage-700-Portrait@2x~ipad", "LaunchImage" } },
        // A 480-point iPhone at scale 2.
        { UIUserInterfaceIdiomPhone, portrait, { 320, 480 }, 1, 2, { "LaunchImage@2x", "LaunchImage" } },
        // A plus-sized phone at scale 2 names its 736-point image at both scales.
        { UIUserInterfaceIdiomPhone, portrait, { 414, 736 }, 1, 2, { "LaunchImage-800-Portrait-736h", "LaunchImage-800-Portrait-736h@3x", "LaunchImage~736h", "LaunchImage@2x", "LaunchImage" } },
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.names, TrelmLaunchImageNames(row.idiom, row.mask, row.size, row.code, row.scale)) << row.size.width << "x" << row.size.height;
    // A portrait mask shown in landscape without landscape entries stays portrait.
    EXPECT_STREQ("-Portrait", TrelmLaunchImageOrientationSuffix(portrait, 3));
    EXPECT_STREQ("-Landscape", TrelmLaunchImageOrientationSuffix(OrientationMask(), 1));
}

// --- Headless runs: one child process per row ---

// Named: batched with the life-cycle tests, whose helpers have the same names.
namespace ViewRuns
{
    typedef std::function<void()> TurnEvent;

    struct RunRow
    {
        int defaultOrientation = 0;               // the player setting (4: auto-rotation)
        bool allowed[4] = { true, true, true, true }; // codes 1-4
        int hostOrientation = 1;
        UIEdgeInsets safeArea{};                  // the host's insets in points
        std::map<long, TurnEvent> events;         // by run-loop turn
        long turns = 10;
        std::string input;                        // an input file to replay (empty: none)
        std::string info;                         // the bundle's Info.plist (empty: none)
        std::string launchImage;                  // a launch image's name in the bundle
        std::string capture;                      // a capture folder
        bool everyFrame = false;                  // print the screen size in each frame
        bool window = false;                      // a desktop window instead of the headless run
        TurnEvent afterRun;                       // in the child, after the application ended
    };

    RunRow s_Run;
    ScratchFolder* s_Bundle = nullptr;
    int s_Frames = 0;

    int ConsoleToStderr(int, const char* format, va_list args)
    {
        std::vfprintf(stderr, format, args);
        return 0;
    }

    bool StartScripts(const char*, const char*) { return true; }
    bool CreateOpenGLESDevice(GfxDeviceRenderer renderer)
    {
        TrelmInstallGfxDevicePlatformHooks();
        return InitializeGfxDeviceForRenderer(renderer) != nullptr;
    }
    bool InitGraphics() { return true; }
    bool LoadScene() { return true; }

    bool InitEngine(const char*, const char*)
    {
        PlayerSettings* player = CreateObjectFromCode<PlayerSettings>();
        player->defaultScreenOrientation = s_Run.defaultOrientation;
        // The frames are the player loop's from the first: no splash screen before them.
        player->GetSplashScreenSettings().m_ShowTrelmSplashScreen = false;
        player->allowedAutorotateToPortrait = s_Run.allowed[0];
        player->allowedAutorotateToPortraitUpsideDown = s_Run.allowed[1];
        player->allowedAutorotateToLandscapeLeft = s_Run.allowed[2];  // code 3
        player->allowedAutorotateToLandscapeRight = s_Run.allowed[3]; // code 4
        SetManagerBySlot(ManagerContext::kBuildSettings, CreateObjectFromCode<BuildSettings>());
        SetManagerBySlot(ManagerContext::kPlayerSettings, player);
        SetManagerBySlot(ManagerContext::kInputManager, CreateObjectFromCode<InputManager>());
        IPhoneInitInput();
        return true;
    }

    void Frame()
    {
        ++s_Frames;
        if (s_Run.everyFrame)
        {
            const TrelmDisplaySurfaceBase* surface = DisplayManager::Instance()->mainDisplay()->surface();
            std::fprintf(stderr, "frame %d: screen %dx%d, surface %ux%u\n", s_Frames, GetHostScreenWidth(), GetHostScreenHeight(),
                         surface != nullptr ? surface->systemW : 0, surface != nullptr ? surface->systemH : 0);
        }
        GetGfxDevice().PresentFrame();
    }

    class TurnHost : public HeadlessHost
    {
    public:
        TurnHost(const HostOptions& options, HostInputReplay* replay) : HeadlessHost(options, 30.0, replay) {}
        void deliverPendingEvents() override
        {
            HeadlessHost::deliverPendingEvents();
            auto event = s_Run.events.find(m_Turn);
            if (event != s_Run.events.end())
                event->second();
        }
        bool keepRunning() override { return m_Turn < s_Run.turns && HeadlessHost::keepRunning(); }
        void turnDone() override { ++m_Turn; }

    private:
        long m_Turn = 0;
    };

    // The window host with the row's events by turn.
    class WindowTurnHost : public UIApplicationHost
    {
    public:
        explicit WindowTurnHost(WindowHost* host) : m_Host(host) {}
        void deliverPendingEvents() override
        {
            m_Host->deliverPendingEvents();
            auto event = s_Run.events.find(m_Turn);
            if (event != s_Run.events.end())
                event->second();
        }
        bool keepRunning() override { return m_Turn < s_Run.turns && m_Host->keepRunning(); }
        void turnDone() override { ++m_Turn; }
        void frameDone() override { m_Host->frameDone(); }
        void waitForEvents(double seconds) override { m_Host->waitForEvents(seconds); }
        void interfaceOrientationChanged(long orientation, CGFloat width, CGFloat height) override
        {
            m_Host->interfaceOrientationChanged(orientation, width, height);
        }

    private:
        WindowHost* m_Host;
        long m_Turn = 0;
    };

    [[noreturn]] void RunApplication(const RunRow& run)
    {
        dup2(2, 1);
        SetConsoleHooks({&ConsoleToStderr});
        s_Run = run;
        if (!run.info.empty() || !run.launchImage.empty())
        {
            s_Bundle = new ScratchFolder();
            if (!run.info.empty())
                s_Bundle->Write("Info.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + run.info + "</dict></plist>");
            if (!run.launchImage.empty())
            {
                // A flat orange image of the screen's pixel size.
                std::vector<unsigned char> pixels(750u * 1334u * 4u);
                for (size_t i = 0; i < pixels.size(); i += 4)
                    pixels[i] = 255, pixels[i + 1] = 128, pixels[i + 2] = 0, pixels[i + 3] = 255;
                WriteCapturePNG((*s_Bundle / run.launchImage).c_str(), pixels.data(), 750, 1334, false);
            }
            setenv("TRELM_BUNDLE_PATH", s_Bundle->Path().c_str(), 1);
        }
        EngineStartStages stages{};
        stages.initializeScriptRuntime = &StartScripts;
        stages.initEngineNoGraphics = &InitEngine;
        stages.createGfxDevice = &CreateOpenGLESDevice;
        stages.initEngineGraphics = &InitGraphics;
        stages.loadFirstScene = &LoadScene;
        stages.runPlayerLoop = &Frame;
        SetEngineStartStages(stages);
        RegisterTrelmAppControllerClass();
        HostOptions options;
        options.orientation = run.hostOrientation;
        options.safeArea = run.safeArea;
        options.capture = run.capture;
        HostInputFile file;
        std::string error;
        if (!run.input.empty() && !ParseHostInputFile(run.input, file, error))
        {
            std::fprintf(stderr, "input: %s\n", error.c_str());
            std::exit(3);
        }
        HostInputReplay replay(std::move(file));
        int status;
        if (run.window)
        {
            WindowHost* window = WindowHost::Open(options, "ViewControllerTests", &error);
            if (window == nullptr)
            {
                std::fprintf(stderr, "no window: %s\n", error.c_str());
                std::exit(4);
            }
            WindowTurnHost host(window);
            UIApplicationSetHost(&host);
            status = UIApplicationMain(0, nullptr, nullptr, "TrelmAppController");
            UIApplicationSetHost(nullptr);
            int width = 0, height = 0;
            SDL_GetWindowSize(window->window(), &width, &height);
            std::fprintf(stderr, "window %dx%d\n", width, height);
            delete window;
        }
        else
        {
            TurnHost host(options, run.input.empty() ? nullptr : &replay);
            UIApplicationSetHost(&host);
            status = UIApplicationMain(0, nullptr, nullptr, "TrelmAppController");
            UIApplicationSetHost(nullptr);
        }
        if (run.afterRun)
            run.afterRun();
        std::fflush(stdout);
        std::exit(status);
    }

    const char* ControllerName(UIViewController* controller)
    {
        if (dynamic_cast<TrelmLandscapeRightOnlyViewController*>(controller) != nullptr)
            return "TrelmLandscapeRightOnlyViewController";
        if (dynamic_cast<TrelmLandscapeLeftOnlyViewController*>(controller) != nullptr)
            return "TrelmLandscapeLeftOnlyViewController";
        if (dynamic_cast<TrelmPortraitOnlyViewController*>(controller) != nullptr)
            return "TrelmPortraitOnlyViewController";
        if (dynamic_cast<TrelmPortraitUpsideDownOnlyViewController*>(controller) != nullptr)
            return "TrelmPortraitUpsideDownOnlyViewController";
        if (dynamic_cast<TrelmDefaultViewController*>(controller) != nullptr)
            return "TrelmDefaultViewController";
        if (dynamic_cast<SplashScreenController*>(controller) != nullptr)
            return "SplashScreenController";
        return controller != nullptr ? "other" : "none";
    }

    // What the rows look at: the window's root controller, its mask, the window's size, the
    // status bar, the root view's content orientation, the rotation attempts and the touches.
    TurnEvent PrintState(const char* label)
    {
        return [label] {
            TrelmAppController* app = GetAppController();
            UIViewController* root = app->window()->rootViewController();
            const CGSize size = app->window()->bounds().size;
            std::fprintf(stderr, "%s: %s, mask %lu, window %gx%g, status bar %ld, content %d, attempts %ld, touches %d, pending %d, changed %d\n",
                         label, ControllerName(root), root != nullptr ? root->supportedInterfaceOrientations() : 0ul, size.width, size.height,
                         UIApplication::sharedApplication()->statusBarOrientation(), app->trelmView()->contentOrientation(),
                         UIViewController::hostRotationAttempts(), IPhoneGetTouchCount(), TrelmOrientationRequestPending() ? 1 : 0,
                         TrelmAllowedOrientationsChanged() ? 1 : 0);
        };
    }

    TurnEvent Events(std::vector<TurnEvent> events)
    {
        return [events] {
            for (const TurnEvent& event : events)
                event();
        };
    }

}

namespace
{
    using ViewRuns::Events;
    using ViewRuns::PrintState;
    using ViewRuns::RunRow;
    using ViewRuns::RunApplication;

    struct OrientationRequestTests : ::testing::Test
    {
        void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    };
}

// The engine starts in turn 1 (after the first activation): by turn 3 its first frames ran.
TEST_F(OrientationRequestTests, AFixedRequestAtStartInstallsItsControllerAndTurnsTheWindow)
{
    RunRow run;
    run.defaultOrientation = 3; // landscape left in the settings' naming: code 3
    run.events[3] = PrintState("shown");
    EXPECT_EXIT(RunApplication(run), ::testing::ExitedWithCode(0),
                "shown: TrelmLandscapeRightOnlyViewController, mask 8, window 667x375, status bar 3, content 3,");
}

// The engine's screen manager answers what the host started with: landscape, and the safe area
// of insets 44 left and right, 21 at the bottom, in the 1334 x 750 pixels of a 667 x 375 window
// at scale 2: x 88, y 42, width (667 - 88) x 2, height (375 - 21) x 2.
TEST_F(OrientationRequestTests, TheScreenManagerAnswersTheHostsOrientationAndSafeArea)
{
    RunRow run;
    run.defaultOrientation = 3;
    run.hostOrientation = 3;
    run.safeArea = UIEdgeInsets{ 0, 44, 21, 44 };
    run.events[3] = [] {
        ScreenManager& screen = GetScreenManager();
        const Rectf area = screen.GetSafeArea();
        std::fprintf(stderr, "screen %dx%d, orientation %d, safe area %g %g %g %g\n", screen.GetWidth(), screen.GetHeight(), screen.GetScreenOrientation(), area.x,
                     area.y, area.width, area.height);
    };
    EXPECT_EXIT(RunApplication(run), ::testing::ExitedWithCode(0), "screen 1334x750, orientation 3, safe area 88 42 1158 708\n");
}

TEST_F(OrientationRequestTests, RequestingTheShownOrientationRunsTheTransitionAgain)
{
    RunRow run;
    run.defaultOrientation = 0;
    run.events[3] = [] {
        for (const char* name : { "kTrelmViewWillDisappear", "kTrelmViewDidAppear" })
            NSNotificationCenter::defaultCenter().addObserverForName(name, nullptr, [name](const NSNotification&) { std::fprintf(stderr, "%s\n", name); });
        GetScreenManagerIPhone().RequestOrientation(1);
    };
    run.events[5] = PrintState("after");
    EXPECT_EXIT(RunApplication(run), ::testing::ExitedWithCode(0),
                "kTrelmViewWillDisappear\nkTrelmViewDidAppear\n.*after: TrelmPortraitOnlyViewController, mask 2, window 375x667, status bar 1, "
                "content 1, .*pending 0, changed 0");
}

TEST_F(OrientationRequestTests, AutoRotationInstallsTheDefaultControllerAndAsksForTheDeviceOrientation)
{
    RunRow run;
    run.defaultOrientation = 4;
    run.allowed[1] = run.allowed[3] = false; // {1, 3}
    run.events[3] = PrintState("auto");
    EXPECT_EXIT(RunApplication(run), ::testing::ExitedWithCode(0),
                "auto: TrelmDefaultViewController, mask 10, window 375x667, status bar 1, content 1, attempts [1-9]");
}

// Under auto-rotation the changed set keeps asking the system to rotate (the flags stay until
// the next request), with no transition while the shown orientation stays allowed.
TEST_F(OrientationRequestTests, AChangedSetWhileTheShownOrientationIsAllowedOnlyAsksAgain)
{
    RunRow run;
    run.defaultOrientation = 4;
    run.allowed[1] = run.allowed[3] = false;
    static int s_Disappeared = 0;
    run.events[3] = Events({ PrintState("before"), [] {
        NSNotificationCenter::defaultCenter().addObserverForName("kTrelmViewWillDisappear", nullptr, [](const NSNotification&) { ++s_Disappeared; });
        GetScreenManagerIPhone().SetAllowedOrientation(8, true);
    } });
    run.events[6] = Events({ PrintState("after"), [] { std::fprintf(stderr, "transitions %d\n", s_Disappeared); } });
    EXPECT_EXIT(RunApplication(run), ::testing::ExitedWithCode(0),
                "before: TrelmDefaultViewController, mask 10, .*pending 1, changed 1\nafter: TrelmDefaultViewController, mask 26, window 375x667, "
                "status bar 1, content 1, attempts [0-9]+, touches 0, pending 1, changed 1\ntransitions 0\n");
}

TEST_F(OrientationRequestTests, AHostTurnTheControllerRefusesChangesNothing)
{
    RunRow run;
    run.defaultOrientation = 4;
    run.allowed[1] = false;
    run.events[3] = [] { std::fprintf(stderr, "turned: %d\n", UIKitHostTurnDevice(2) ? 1 : 0); };
    run.events[5] = PrintState("after");
    EXPECT_EXIT(RunApplication(run), ::testing::ExitedWithCode(0),
                "turned: 0\n.*after: TrelmDefaultViewController, mask 26, window 375x667, status bar 1, content 1,");
}

TEST_F(OrientationRequestTests, AnAllowedHostTurnRotatesTheInterfaceAndResetsTheTouches)
{
    RunRow run;
    run.defaultOrientation = 4;
    run.allowed[1] = false;
    run.events[3] = [] { HostTouches::Deliver(0, UITouchPhaseBegan, CGPoint{ 100, 100 }, 1, 0.1); };
    run.events[5] = Events({ PrintState("touching"), [] { std::fprintf(stderr, "turned: %d\n", UIKitHostTurnDevice(4) ? 1 : 0); } });
    run.events[8] = PrintState("turned");
    EXPECT_EXIT(RunApplication(run), ::testing::ExitedWithCode(0),
                "touching: TrelmDefaultViewController, mask 26, window 375x667, status bar 1, content 1, attempts [0-9]+, touches 1,.*"
                "turned: 1\n.*turned: TrelmDefaultViewController, mask 26, window 667x375, status bar 4, content 4, attempts [0-9]+, touches 0,");
}

TEST_F(OrientationRequestTests, TheScreenSizeTurnsInTheFrameAfterAReplayedRotation)
{
    RunRow run;
    run.defaultOrientation = 4;
    run.everyFrame = true;
    run.input = "trelm-input 1\nscreen 375 667 2 0 0 0 0\n2 rotate 3\n5 clock 1\n";
    run.turns = 12;
    run.events[0] = [] {
        NSNotificationCenter::defaultCenter().addObserverForName(UIDeviceOrientationDidChangeNotification, nullptr,
                                                                 [](const NSNotification&) { std::fprintf(stderr, "device turned\n"); });
    };
    // The rotation's completion runs in the turn after it: the frame of the rotation's turn still
    // has the old size, the next one the new.
    EXPECT_EXIT(RunApplication(run), ::testing::ExitedWithCode(0),
                "device turned\nframe [0-9]+: screen 750x1334, surface 750x1334\nframe [0-9]+: screen 1334x750, surface 1334x750\n");
}

// A rotation changes the surface, not the frame count: the rotation's tick fills the new surface
// with its own frame, which presents. Only the frame showing the game UI fills without a present
// (the rotation's recreation ran a seventh frame, unpresented, so tick t was no longer frame t + 2).
TEST_F(OrientationRequestTests, AReplayedRotationCostsNoPresentedFrame)
{
    RunRow run;
    run.defaultOrientation = 4;
    run.everyFrame = true;
    run.input = "trelm-input 1\nscreen 375 667 2 0 0 0 0\n2 rotate 3\n";
    run.turns = 8;
    run.afterRun = [] { std::fprintf(stderr, "presents %ld\n", EAGLContext::hostPresentCount()); };
    EXPECT_EXIT(RunApplication(run), ::testing::ExitedWithCode(0),
                "frame 6: screen 1334x750, surface 1334x750\n(-> [^\n]*\n)*presents 5\n");
}

// --- The splash screen ---

namespace
{
    // The size and first pixel of a captured frame.
    std::string DescribeFrame(const std::string& path)
    {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        std::vector<unsigned char> pixels;
        if (png_image_begin_read_from_file(&image, path.c_str()))
        {
            image.format = PNG_FORMAT_RGBA;
            pixels.resize(PNG_IMAGE_SIZE(image));
            if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
                pixels.clear();
        }
        if (pixels.empty())
            return "no frame";
        char text[64];
        std::snprintf(text, sizeof(text), "%ux%u %d,%d,%d", image.width, image.height, pixels[0], pixels[1], pixels[2]);
        return text;
    }

    void PrintIndicator(const char* label)
    {
        ActivityIndicator* shown = TrelmGetActivityIndicator();
        if (shown == nullptr)
        {
            std::fprintf(stderr, "%s: no indicator\n", label);
            return;
        }
        std::fprintf(stderr, "%s: style %ld at %g,%g, over the splash %d, animating %d\n", label, shown->activityIndicatorViewStyle(), shown->center().x,
                     shown->center().y, shown->superview() == SplashScreen::Instance() ? 1 : 0, shown->isAnimating() ? 1 : 0);
    }
}

// The splash lives from launch to the engine's start in the first turn's blocks: turn 0's events
// see it, the capture takes it at that turn's start.
TEST_F(OrientationRequestTests, TheLaunchImageIsTheFirstCapturedFrameAndTheIndicatorLivesOverIt)
{
    RunRow run;
    run.info = "<key>UISupportedInterfaceOrientations</key><array><string>UIInterfaceOrientationPortrait</string></array>"
               "<key>Trelm_LoadingActivityIndicatorStyle</key><integer>2</integer>";
    run.launchImage = "LaunchImage-800-667h@2x.png";
    run.events[0] = Events({ [] { PrintIndicator("launch"); }, PrintState("splash") });
    run.events[4] = [] { PrintIndicator("game"); };
    run.turns = 6;
    // The capture folder is the child's own (a death test's child runs the test body again).
    static char folder[] = "/tmp/trelm-splash-XXXXXX";
    run.capture = mkdtemp(folder) != nullptr ? folder : "";
    run.afterRun = [] {
        std::fprintf(stderr, "first frame %s\n", DescribeFrame(std::string(folder) + "/frame-000001.png").c_str());
        std::fprintf(stderr, "second frame %s\n", DescribeFrame(std::string(folder) + "/frame-000002.png").c_str());
        std::system((std::string("rm -rf ") + folder).c_str());
    };
    // The first frame is the launch image; the next one the engine's (cleared, not orange).
    EXPECT_EXIT(RunApplication(run), ::testing::ExitedWithCode(0),
                "launch: style 2 at 187.5,333.5, over the splash 1, animating 1\nsplash: SplashScreenController, mask 2, window 375x667,.*"
                "game: no indicator\n.*first frame 750x1334 255,128,0\nsecond frame 750x1334 [0-9]+,[0-9]+,[0-9]+\n");
    std::system((std::string("rm -rf ") + folder).c_str());
}

TEST_F(OrientationRequestTests, WithoutAStyleInTheInfoFileThereIsNoIndicatorAndTheStatusBarFollowsTheInfoFile)
{
    RunRow run;
    run.info = "<key>UIViewControllerBasedStatusBarAppearance</key><false/><key>UIStatusBarHidden</key><false/>"
               "<key>UIStatusBarStyle</key><string>UIStatusBarStyleLightContent</string>";
    run.events[0] = [] { std::fprintf(stderr, "indicator %s\n", TrelmGetActivityIndicator() != nullptr ? "shown" : "none"); };
    run.events[2] = [] {
        UIViewController* root = GetAppController()->window()->rootViewController();
        std::fprintf(stderr, "status bar hidden %d, style %ld\n", root->prefersStatusBarHidden() ? 1 : 0, root->preferredStatusBarStyle());
    };
    run.turns = 3;
    EXPECT_EXIT(RunApplication(run), ::testing::ExitedWithCode(0),
                "\nSetting UIViewControllerBasedStatusBarAppearance to NO is no longer supported.\n.*indicator none\n.*"
                "status bar hidden 0, style 1\n");
}

// A code beyond the five slots is clamped before it indexes them (5 or more is portrait); a
// negative one is refused with the report and reaches no slot.
TEST(OrientationFaultTests, ControllerCodesAreClampedBeforeTheyIndexTheSlots)
{
    std::vector<std::string> lines;
    NSLogSetSink([](const char* line, void* sink) { static_cast<std::vector<std::string>*>(sink)->push_back(line); }, &lines);
    TrelmAppController* app = (new TrelmAppController())->init();
    UIViewController* portrait = app->createRootViewControllerForOrientation(1);
    EXPECT_NE(nullptr, dynamic_cast<TrelmPortraitOnlyViewController*>(portrait));
    EXPECT_EQ(portrait, app->createRootViewControllerForOrientation(5));
    EXPECT_EQ(portrait, app->createRootViewControllerForOrientation(1000));
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(nullptr, app->createRootViewControllerForOrientation(-3));
    ASSERT_EQ(1u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find("Bad UIInterfaceOrientation provided")) << lines[0];
    // Without a window a request reaches no controller and changes nothing.
    app->orientTrelm(-1);
    EXPECT_EQ(nullptr, app->rootViewController());
    NSLogSetSink(nullptr, nullptr);
    app->release();
}

// Under a display (CI runs it under Xvfb through ViewRotationUnderXvfb): F10 turns the device a
// quarter clockwise, the autorotating controller follows, the window takes the new shape and
// the frames after render at it.
TEST_F(OrientationRequestTests, F10InAWindowTurnsTheWindowAndTheFramesFollow)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display: the window host runs only under X (xvfb-run)";
    RunRow run;
    run.window = true;
    run.defaultOrientation = 4;
    run.everyFrame = true;
    run.turns = 40;
    run.events[10] = [] {
        std::fprintf(stderr, "F10\n");
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = SDLK_F10;
        SDL_PushEvent(&event);
    };
    // Lines of other kinds may come between (a busy X server can take the focus away, which the
    // application reports): only the frame lines' order is checked.
#define OTHER_LINES "([^f\n][^\n]*\n)*"
    EXPECT_EXIT(RunApplication(run), ::testing::ExitedWithCode(0),
                "frame [0-9]+: screen 375x667, surface 375x667\n" OTHER_LINES "F10\n" OTHER_LINES
                "(frame [0-9]+: screen 375x667, surface 375x667\n" OTHER_LINES ")*"
                "(frame [0-9]+: screen 667x375, surface 375x667\n" OTHER_LINES ")?"
                "frame [0-9]+: screen 667x375, surface 667x375\n.*window 667x375\n");
#undef OTHER_LINES
}

// The Info file's landscape names are crossed into the splash's mask: "...LandscapeRight" is
// the splash's landscapeLeft, mask 8 (code 3), and the interface turns to it for the splash.
TEST_F(OrientationRequestTests, TheSplashsMaskCrossesTheLandscapeNames)
{
    RunRow run;
    run.info = "<key>UISupportedInterfaceOrientations</key><array><string>UIInterfaceOrientationLandscapeRight</string></array>";
    run.events[0] = Events({ PrintState("splash"), [] {
        const OrientationMask& mask = SplashScreenController::Instance()->supportedOrientations();
        std::fprintf(stderr, "left %d, right %d\n", mask.landscapeLeft ? 1 : 0, mask.landscapeRight ? 1 : 0);
    } });
    run.turns = 2;
    EXPECT_EXIT(RunApplication(run), ::testing::ExitedWithCode(0),
                "splash: SplashScreenController, mask 8, window 667x375, status bar 3, .*\nleft 1, right 0\n");
}

// A turn while the splash shows: its controller allows both landscapes (and showed the first at
// launch), the splash follows the turn to the other; the turn's completion comes after the game
// UI replaced the splash and finds it gone.
TEST_F(OrientationRequestTests, ATurnDuringTheSplashCompletesAfterTheSplashIsGone)
{
    RunRow run;
    run.defaultOrientation = 4;
    run.info = "<key>UISupportedInterfaceOrientations</key><array><string>UIInterfaceOrientationLandscapeRight</string>"
               "<string>UIInterfaceOrientationLandscapeLeft</string></array>";
    run.events[0] = Events({ [] { std::fprintf(stderr, "turned %d\n", UIKitHostTurnDevice(4) ? 1 : 0); }, PrintState("splash") });
    run.events[3] = PrintState("game");
    run.turns = 5;
    EXPECT_EXIT(RunApplication(run), ::testing::ExitedWithCode(0),
                "turned 1\nsplash: SplashScreenController, mask 24, window 667x375, status bar 4, content 4,.*"
                "game: TrelmDefaultViewController, mask 30, window 667x375, status bar 4, content 4,");
}
