/*
 * Checks the application controller, from its small selection rules up to whole application runs.
 * Tests that need a launch run it in a child process, which prints what happens to standard error
 * and packs its results into the exit code. The parent then matches both. Stage functions, a
 * controller subclass and host objects stand between the test and the player, and they share the
 * file's static counters and flags. The remaining tests run inside the test process itself and put
 * back the process-wide state that they change.
 */
#include "Classes/EngineStart.h"
#include "Classes/PluginBase/PluginListenersTestSupport.h"
#include "Classes/Trelm/DisplayManager.h"
#include "Classes/TrelmAppController.h"
#include "Classes/TrelmView.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Platform/Foundation/FoundationPaths.h"
#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/DeviceInfo/DeviceInfo.h"
#include "Platform/QuartzCore/CADisplayLink.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/Host/HostClock.h"
#include "Platform/Host/HostInputFile.h"
#include "Platform/Host/HostInputReplay.h"
#include "Platform/Host/HostOptions.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UILocalNotification.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIWindow.h"
#include "PlatformDependent/iPhonePlayer/HostScreen.h"
#include "PlatformDependent/iPhonePlayer/PlatformCallsIPhone.h"
#include "Classes/LibEntryPointSteps.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Classes/iPhoneGLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Logging/Console.h"
#include "Player/Player.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// --- Pure rules ---

TEST(RenderingAPISelectionTests, CandidatesFollowTheFirstThreeListEntries)
{
    // Stored codes that name no rendering API here (another platform's, the null renderer's)
    // are skipped with a warning each.
    struct Case { std::vector<int32_t> list; std::vector<int> codes; std::vector<std::string> warnings; };
    // Codes 16, 11 and 8 map to 4, 3 and 2. An empty list, or one whose first three entries are
    // all skipped, still gives the single candidate 2: in the fourth case the usable 16 stands
    // fourth and is not reached. Duplicates are kept, so 8, 8, 11 gives 2, 2, 3.
    const Case cases[] = {
        { { 16, 11, 8 }, { 4, 3, 2 }, {} },
        { { 21, 16 }, { 4 }, { "The build settings' graphics API 21 is not one this player renders with: skipped" } },
        { {}, { 2 }, {} },
        { { 1, 4, 17, 16 }, { 2 }, { "The build settings' graphics API 1 is not one this player renders with: skipped",
                                      "The build settings' graphics API 4 is not one this player renders with: skipped",
                                      "The build settings' graphics API 17 is not one this player renders with: skipped" } },
        { { 8, 8, 11, 16 }, { 2, 2, 3 }, {} },
    };
    for (const Case& c : cases)
    {
        TestLogCapture log;
        GfxRenderingAPI out[3] = {};
        // The limit of 3 is also the size of out. Entries from count onwards keep their zero
        // value, so the loop below copies just the first count of them.
        const int count = SelectRenderingAPIsFrom(c.list.data(), static_cast<int>(c.list.size()), 3, out);
        std::vector<int> codes;
        for (int i = 0; i < count; ++i)
            codes.push_back(int(out[i]));
        EXPECT_EQ(c.codes, codes);
        EXPECT_EQ(c.warnings, log.Messages());
    }
}

TEST(LaunchRulesTests, DefaultOrientationSettingGivesTheRequest)
{
    // Keeps the requests in a list rather than as one last value, so that a setting that makes no
    // request can be told from one that makes several.
    struct NotingScreen : ScreenManager
    {
        void RequestOrientation(int32_t orientation) override { requests.push_back(orientation); }
        std::vector<int32_t> requests;
    };
    const int settings[] = { 0, 1, 2, 3, 4, 7, -1 };
    // Pairs with settings by index. A 0 here means that no request is expected, as for the
    // settings 7 and -1, which lie outside 0 to 4. Note that settings 2 and 3 swap to 4 and 3.
    const int requests[] = { 1, 2, 4, 3, 5, 0, 0 };
    for (size_t i = 0; i < std::size(settings); ++i)
    {
        NotingScreen screen;
        TrelmRequestLaunchOrientation(screen, settings[i]);
        EXPECT_EQ(requests[i] != 0 ? std::vector<int32_t>{ requests[i] } : std::vector<int32_t>{}, screen.requests) << settings[i];
    }
}

// The first argument is the system's version, the second the one required. A text comparison would
// place "10.0" before "9.1", so the parts have to be compared as numbers. A part that one side
// lacks counts as zero, which makes "11" equal to "11.0".
TEST(LaunchRulesTests, SystemVersionsCompareNumerically)
{
    EXPECT_FALSE(TrelmSystemVersionAtLeast("9.0", "9.1"));
    EXPECT_TRUE(TrelmSystemVersionAtLeast("9.1", "9.1"));
    EXPECT_TRUE(TrelmSystemVersionAtLeast("10.0", "9.1"));
    EXPECT_TRUE(TrelmSystemVersionAtLeast("11", "11.0"));
    EXPECT_FALSE(TrelmSystemVersionAtLeast("10.3.4", "11.0"));
    // Letters in a part end the comparison instead of stalling it.
    EXPECT_TRUE(TrelmSystemVersionAtLeast("11.0b2", "11.0"));
    EXPECT_TRUE(TrelmSystemVersionAtLeast("9.1 beta", "9.1"));
    // The letter ends the second part before any digit, so the comparison sees 9 and nothing
    // against 9.1, and the answer is false. In "11.0b2" the 0 is read before the letter, which is
    // enough to equal "11.0".
    EXPECT_FALSE(TrelmSystemVersionAtLeast("9.x", "9.1"));
}

// Assumes that the test process itself is not being traced, so running it under a debugger can
// change the result.
TEST(LaunchRulesTests, NoTracerMeansNoDebugger)
{
    EXPECT_FALSE(isDebuggerAttachedToConsole());
}

// --- The controller in a launched application ---
// Each launch runs in a child process: the controller's state is once per process, as on the
// device. The child's lines (standard output too) go to standard error, where the death-test
// matcher reads them.

namespace
{
    // The second argument is the pointer given to NSLogSetSink along with this function. It has to
    // point to a vector of strings, because the cast is unchecked. The text is copied into the
    // vector, so the line need not outlive the call.
    void CaptureLine(const char* line, void* lines)
    {
        static_cast<std::vector<std::string>*>(lines)->push_back(line);
    }

    int ConsoleToStderr(int, const char* format, va_list args)
    {
        std::vfprintf(stderr, format, args);
        return 0;
    }

    // Counts the calls to CreateDevice and is added to a child's exit code in tens. The OpenGL ES
    // device functions further down do not raise it, so runs that use them contribute nothing to
    // the tens.
    int s_Devices = 0;
    // Raised by MarkingController once the base class has finished handling the activation.
    // CreateDevice prints it, which shows whether the device was made inside that call or after
    // it.
    bool s_ActivationReturned = false;
    // Tells CountPlayerFrame that the controller is inside or past its resignation, where a player
    // frame runs without a clock tick of its own.
    bool s_Resigning = false;

    bool StartScripts(const char*, const char*) { return true; }
    bool RefuseScripts(const char*, const char*) { return false; }
    bool InitEngine(const char* dataFolder, const char*)
    {
        std::fprintf(stderr, "engine from %s\n", dataFolder);
        return true;
    }
    bool RefuseEngine(const char*, const char*) { return false; }
    // Prints the activation flag at the moment of the call, so the order of the two events can be
    // read from the output without timing anything.
    bool CreateDevice(GfxDeviceRenderer renderer)
    {
        std::fprintf(stderr, "device for renderer %d (activation returned: %d)\n", int(renderer), s_ActivationReturned ? 1 : 0);
        ++s_Devices;
        return true;
    }
    bool RefuseDevice(GfxDeviceRenderer) { return false; }
    bool InitGraphics() { return true; }
    bool RefuseGraphics() { return false; }
    bool LoadScene()
    {
        std::fprintf(stderr, "first scene loaded\n");
        return true;
    }
    bool RefuseScene() { return false; }

    // The braces set every stage to null first, so runPlayerLoop stays null here and the
    // frame-loop tests fill it in. Tests take this working set and replace single stages to
    // provoke one failure at a time.
    EngineStartStages WorkingStages()
    {
        EngineStartStages stages{};
        stages.initializeScriptRuntime = &StartScripts;
        stages.initEngineNoGraphics = &InitEngine;
        stages.createGfxDevice = &CreateDevice;
        stages.initEngineGraphics = &InitGraphics;
        stages.loadFirstScene = &LoadScene;
        return stages;
    }

    // Sets its flags around the base class's handling: after it for the activation, to show that
    // the call has returned, but before it for the resignation, because the base call itself runs
    // a player frame that must already see the flag.
    class MarkingController : public TrelmAppController
    {
    public:
        void applicationDidBecomeActive(UIApplication* application) override
        {
            TrelmAppController::applicationDidBecomeActive(application);
            s_ActivationReturned = true;
        }
        void applicationWillResignActive(UIApplication* application) override
        {
            // Moving this below the base call would make CountPlayerFrame check the extra frame
            // against a tick that never happened.
            s_Resigning = true;
            TrelmAppController::applicationWillResignActive(application);
        }
    };

    UIApplicationDelegate* MakeMarkingController() { return (new MarkingController())->init(); }

    // One host event list per turn; ends after the last.
    struct TurnHost : UIApplicationHost
    {
        // Holds member function pointers of UIApplication. An empty inner list is still a turn: it
        // delivers nothing but gives the run loop a pass in which scheduled work, such as the
        // engine's start, can run.
        std::vector<std::vector<void (UIApplication::*)()>> turns;
        size_t next = 0;
        void deliverPendingEvents() override
        {
            if (next < turns.size())
                for (auto event : turns[next])
                    (UIApplication::sharedApplication()->*event)();
        }
        // The index moves in turnDone, not on delivery, so work done within a turn still belongs
        // to that turn. With two turns the answer becomes false after the second turnDone.
        bool keepRunning() override { return next < turns.size(); }
        void turnDone() override { ++next; }
    };

    // Never returns, so the child cannot fall back into the test body. Hooks, stages, the delegate
    // class and the host are all set before UIApplicationMain, since the launch uses them from its
    // first step.
    [[noreturn]] void Launch(const EngineStartStages& stages, std::vector<std::vector<void (UIApplication::*)()>> turns)
    {
        dup2(2, 1);
        SetConsoleHooks({&ConsoleToStderr});
        EAGLContext::hostUseSurfacelessDisplay(true);
        SetEngineStartStages(stages);
        // The name has to equal the one passed to UIApplicationMain below. The factory behind it
        // makes the marking subclass, which is how the test gets its flags into an ordinary
        // launch.
        UIApplicationRegisterDelegateClass("TrelmAppController", &MakeMarkingController);
        TurnHost host;
        host.turns = std::move(turns);
        UIApplicationSetHost(&host);
        const int status = UIApplicationMain(0, nullptr, nullptr, "TrelmAppController");
        // Pushes out buffered text before the process ends, so the parent's matcher sees the
        // player's printed lines.
        std::fflush(stdout);
        // A run that ends with status 0 after one device exits with 10, and a second device would
        // make it 20. A failed start does not come through here: with a device already made it
        // would give 11, while the failure tests expect plain 1.
        std::exit(status + 10 * s_Devices);
    }

    struct ControllerLaunchTests : ::testing::Test
    {
        // In this style the child starts the test program anew and runs the chosen test up to its
        // death-test statement. Static state is therefore fresh in each child, but code placed
        // before EXPECT_EXIT runs in the child as well as in the parent.
        void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    };
}

TEST_F(ControllerLaunchTests, FirstActivationReturnsBeforeTheEngineStartsAndTheEndTerminates)
{
    // Two empty turns suffice: the launch activates the application without a host event, and the
    // scheduled start runs during the turns. In these patterns the dot also matches a line break,
    // so ".*" may span several output lines while the order of the named steps still counts.
    EXPECT_EXIT(Launch(WorkingStages(), { {}, {} }), ::testing::ExitedWithCode(10),
                "-> applicationDidFinishLaunching\\(\\).*engine from .*/Data.*-> applicationDidBecomeActive\\(\\).*"
                "device for renderer 8 \\(activation returned: 1\\).*first scene loaded.*"
                "-> applicationWillResignActive\\(\\).*-> applicationDidEnterBackground\\(\\).*-> applicationWillTerminate\\(\\)");
}

// Exit code 10 carries the main claim: one device in spite of two activations. If the second
// activation had scheduled another start that made a device, the code would be 20.
TEST_F(ControllerLaunchTests, ASecondActivationBeforeTheStartSchedulesNothing)
{
    // Turn 1 delivers resign and activate before the scheduled start runs.
    EXPECT_EXIT(Launch(WorkingStages(), { { &UIApplication::hostResign, &UIApplication::hostActivate }, {}, {} }), ::testing::ExitedWithCode(10),
                "applicationDidBecomeActive.*applicationWillResignActive.*applicationDidBecomeActive.*device for renderer 8");
}

namespace
{
    // The player's OpenGL ES device over a GL layer that lacks a mandatory entry point.
    bool CreateDeviceWithoutGLClear(GfxDeviceRenderer renderer)
    {
        // Lets the normal initialisation fill in the entry points and then clears one, so the
        // check for mandatory entries meets a table that is complete except for glClear.
        SetApiGLESInitOverrideForTesting([](ApiGLES& api, ContextLevelGLES level) {
            api.Init(level);
            api.glClear = nullptr;
        });
        // Installed before the device is made, in the same order as in CreateOpenGLESDevice below.
        TrelmInstallGfxDevicePlatformHooks();
        // A null device becomes false, which is how a stage tells the start-up that it failed.
        return InitializeGfxDeviceForRenderer(renderer) != nullptr;
    }
}

// Each case starts from the working stages and breaks one of them, so the final message can be
// traced to that stage. The cases follow the order of the start, and the later ones thus also show
// that the earlier stages went through.
TEST_F(ControllerLaunchTests, EachFailedStageEndsWithItsLine)
{
    // The line is used as a regular expression and has to match the player's wording and spelling
    // to the letter, leading blanks included.
    struct Case { EngineStartStages stages; const char* line; };
    std::vector<Case> cases;
    cases.push_back({ WorkingStages(), "   TARNIX initialization failed\n" });
    cases.back().stages.initializeScriptRuntime = &RefuseScripts;
    cases.push_back({ WorkingStages(), "   engine initialization failed\n" });
    cases.back().stages.initEngineNoGraphics = &RefuseEngine;
    // A stage left null gets a message of its own and then ends like a refused one, with the same
    // second line.
    cases.push_back({ WorkingStages(), "The engine start-up without graphics is not built into this player\n   engine initialization failed\n" });
    cases.back().stages.initEngineNoGraphics = nullptr;
    cases.push_back({ WorkingStages(), "   gfx device intialization failed\n" });
    cases.back().stages.createGfxDevice = &RefuseDevice;
    // The ".*" allows other output between the missing entry point's message and the stage's
    // failure, since the two come from different layers.
    cases.push_back({ WorkingStages(), "the OpenGL entry point glClear is missing at context level <OpenGL ES 2.0>.*   gfx device intialization failed\n" });
    cases.back().stages.createGfxDevice = &CreateDeviceWithoutGLClear;
    cases.push_back({ WorkingStages(), "   gfx intialization failed\n" });
    cases.back().stages.initEngineGraphics = &RefuseGraphics;
    cases.push_back({ WorkingStages(), "   first scene load failed\n" });
    cases.back().stages.loadFirstScene = &RefuseScene;
    for (const Case& c : cases)
        EXPECT_EXIT(Launch(c.stages, { {}, {} }), ::testing::ExitedWithCode(1), c.line);
}

namespace
{
    // Drives the controller by hand, without UIApplicationMain, so that selection and start can be
    // repeated at will. The outcome leaves the child as bits in the exit code.
    [[noreturn]] void StartTwiceAndSelectTwice()
    {
        dup2(2, 1);
        SetConsoleHooks({&ConsoleToStderr});
        EAGLContext::hostUseSurfacelessDisplay(true);
        SetEngineStartStages(WorkingStages());
        TrelmAppController* controller = (new TrelmAppController())->init();
        // Makes the first selection of the rendering API, so the direct call to selectRenderingAPI
        // below is already the second one and gets reported.
        controller->applicationDidFinishLaunchingWithOptions(UIApplication::sharedApplication(), nullptr);
        // Taken between the two selections. Comparing it afterwards shows that the repeat neither
        // replaced the context nor changed the API.
        EAGLContext* context = TrelmMainEAGLContext();
        const GfxRenderingAPI api = TrelmSelectedRenderingAPI();
        controller->selectRenderingAPI();
        controller->startTrelm(nullptr);
        // The first call starts the engine and makes the device. This one must be reported and
        // leave s_Devices at 1.
        controller->startTrelm(nullptr);
        const bool kept = context == TrelmMainEAGLContext() && api == TrelmSelectedRenderingAPI() && api == GfxRenderingAPI::kOpenGLES2 && context != nullptr;
        const bool eaglLayer = controller->trelmView()->layer()->classOf() == CAEAGLLayer::layerClass();
        const bool rootInWindow = controller->window()->subviews().size() == 1 && controller->window()->subviews()[0] == controller->rootView();
        // Each check owns one bit, so a failing code tells which one broke. All three give 1 + 2 +
        // 4 = 7, and one device adds 10, hence 17. A device made by the second start would give
        // 27.
        std::exit((kept ? 1 : 0) + (eaglLayer ? 2 : 0) + (rootInWindow ? 4 : 0) + 10 * s_Devices);
    }
}

TEST_F(ControllerLaunchTests, RepeatedSelectionAndStartAreReportedAndChangeNothing)
{
    EXPECT_EXIT(StartTwiceAndSelectTwice(), ::testing::ExitedWithCode(17),
                "Classes/TrelmAppController\\+Rendering:141: \\[TrelmAppController selectRenderingApi\\] called twice.*"
                "Classes/TrelmAppController:122: \\[TrelmAppController startTrelm:\\] called after Trelm has been initialized");
}

namespace
{
    class DeprecatedOverrideController : public TrelmAppController
    {
    public:
        // Claims the old method without defining it. The report depends on this answer alone, so
        // no real override is needed.
        bool respondsToSelector(std::string_view selector) const override { return selector == "createViewHierarchy"; }
    };
}

TEST(ControllerInitTests, ADeprecatedOverrideIsReportedAtInit)
{
    // Has to outlive the sink, which holds its address. The sink is therefore removed before the
    // test ends.
    std::vector<std::string> lines;
    NSLogSetSink(&CaptureLine, &lines);
    TrelmAppController* plain = (new TrelmAppController())->init();
    EXPECT_EQ(plain, GetAppController());
    EXPECT_TRUE(lines.empty());
    // The latest init takes over as the application's controller, although the plain one is still
    // alive.
    TrelmAppController* deprecated = (new DeprecatedOverrideController())->init();
    NSLogSetSink(nullptr, nullptr);
    EXPECT_EQ(deprecated, GetAppController());
    EXPECT_EQ((std::vector<std::string>{ "Classes/TrelmAppController:107: createViewHierarchy is deprecated and will not be implemented. Use createUI" }), lines);
    // Releasing the current controller clears the global pointer. The earlier controller is not
    // put back, even though it still exists until its own release below.
    deprecated->release();
    EXPECT_EQ(nullptr, GetAppController());
    plain->release();
}

// --- The entry's runtime step ---

namespace
{
    // Builds a folder that the runtime can take for the application's bundle, with or without
    // Data/boot.config inside. The caller removes it.
    std::string TemporaryBundle(bool withBootConfig)
    {
        // A writable array, because mkdtemp replaces the X characters in place and returns the
        // same buffer.
        char pattern[] = "/tmp/trelm-bundle-XXXXXX";
        const std::string folder = mkdtemp(pattern) != nullptr ? pattern : "";
        if (withBootConfig)
        {
            const std::string data = folder + "/Data";
            mkdir(data.c_str(), 0700);
            // The unnamed stream is destroyed at the end of the statement, which closes the file,
            // so the content is on disk before the runtime looks for it.
            std::ofstream(data + "/boot.config") << "gfx-enable-gfx-jobs=1\n";
        }
        return folder;
    }

    [[noreturn]] void InitRuntimeWithBundle(bool withBootConfig)
    {
        const std::string bundle = TemporaryBundle(withBootConfig);
        // The path goes into the environment before the override is reset and the platform layer
        // starts, so that the runtime step looks for its boot config in this folder.
        setenv("TRELM_BUNDLE_PATH", bundle.c_str(), 1);
        FoundationPathsOverride::Reset();
        std::vector<std::string> lines;
        // Installed ahead of the platform layer so that lines logged during both initialisation
        // steps are collected, not just those of the runtime step.
        NSLogSetSink(&CaptureLine, &lines);
        TrelmInitPlatformLayer();
        // The arguments are built as a C program would get them: writable text and a null pointer
        // after the last entry.
        char program[] = "player";
        char* argv[] = { program, nullptr };
        TrelmInitRuntime(1, argv);
        NSLogSetSink(nullptr, nullptr);
        int noBootConfig = 0;
        for (const std::string& line : lines)
        {
            // The brackets mark where a logged line begins and ends, which lets the parent match a
            // whole line and not just a part of it.
            std::fprintf(stderr, "[%s]\n", line.c_str());
            // The comparison yields 0 or 1, so the sum is the number of lines that contain the
            // message.
            noBootConfig += line.find("no boot config - using default values") != std::string::npos;
        }
        // Takes any error from the removal, so a failed clean-up neither throws nor alters the
        // exit code.
        std::error_code ignored;
        std::filesystem::remove_all(bundle, ignored);
        std::exit(noBootConfig);
    }
}

// The exit code is a count here and not a failure status: 1 without the file, 0 with it. A message
// logged twice would exit with 2 and fail the first check.
TEST_F(ControllerLaunchTests, AMissingBootConfigIsReportedOnce)
{
    EXPECT_EXIT(InitRuntimeWithBundle(false), ::testing::ExitedWithCode(1),
                "\\[Built from 'trunk' branch, Version '2019.1.12f1', Build type 'Release', Scripting Backend 'tarnix'\\]");
    EXPECT_EXIT(InitRuntimeWithBundle(true), ::testing::ExitedWithCode(0), "Built from");
}

// --- The frame loop ---

namespace
{
    int s_PlayerFrames = 0;
    // Sticky: once a frame has seen a wrong time it stays false, and RunHeadless turns it into the
    // extra 50 in the exit code.
    bool s_ClockAtFrames = true;

    void CountPlayerFrame()
    {
        ++s_PlayerFrames;
        const double now = HostClock::SecondsSinceStartup();
        // The resignation's extra frame runs between two ticks; showing the game UI runs two
        // frames (the new surface's fill and a repaint) before the first tick.
        const int ticks = s_PlayerFrames > 2 ? s_PlayerFrames - 2 : 0;
        // The comparison is exact, so the clock has to be computed as k/30 and not summed up from
        // rounded steps. Frame 5 is tick 3 and expects 3/30 = 0.1. In a five-frame run, frame 6
        // belongs to the resignation: the formula would give 4/30 while the clock still reads 0.1,
        // hence the exception.
        s_ClockAtFrames = s_ClockAtFrames && (s_Resigning || now == ticks / 30.0);
        std::fprintf(stderr, "player frame %d at %.6f\n", s_PlayerFrames, now);
    }

    // What the stop flag does after a frame, from inside the second ticked one.
    void StopInSecondFrame()
    {
        // Counts first, so the test for 4 sees the current frame's number. Frames 1 and 2 come
        // before any tick, which makes frame 4 the second ticked one.
        CountPlayerFrame();
        if (s_PlayerFrames == 4)
            TrelmDestroyDisplayLink();
    }

    // The headless host with --frames frames; exit status: the application's, +50 when a frame
    // saw a clock other than k/30.
    [[noreturn]] void RunHeadless(long frames, void (*playerLoop)())
    {
        dup2(2, 1);
        SetConsoleHooks({&ConsoleToStderr});
        EngineStartStages stages = WorkingStages();
        stages.runPlayerLoop = playerLoop;
        SetEngineStartStages(stages);
        UIApplicationRegisterDelegateClass("TrelmAppController", &MakeMarkingController);
        HostOptions options;
        options.frames = frames;
        // std::exit does not destroy local objects. Running the application inside a lambda ends
        // the host's life before the exit and still hands the status out.
        const int status = [&] {
            HeadlessHost host(options, 30.0);
            UIApplicationSetHost(&host);
            const int result = UIApplicationMain(0, nullptr, nullptr, "TrelmAppController");
            // Unregistered while the host still exists, so the application is not left with a
            // pointer to a destroyed object.
            UIApplicationSetHost(nullptr);
            // Looked up after the run has ended, when the controller may be gone. A missing
            // controller and a missing link both print "none".
            TrelmAppController* controller = GetAppController();
            std::fprintf(stderr, "host frames %ld and %ld at the quit, link %s\n", host.framesDone(), host.quitFramesDone(),
                         controller != nullptr && controller->trelmDisplayLink() != nullptr ? "live" : "none");
            return result;
        }();
        std::fflush(stdout);
        // The number of devices is left out here, so a good run exits with 0 although it made one.
        std::exit(status + (s_ClockAtFrames ? 0 : 50));
    }
}

TEST_F(ControllerLaunchTests, HeadlessFramesRunThePlayerLoopOnTheAdvancedClock)
{
    // Of the six player frames the host counts the first five as its own and the sixth, run during
    // the resignation, as a quit frame. Frames 5 and 6 print the same time because no tick lies
    // between them.
    EXPECT_EXIT(RunHeadless(5, &CountPlayerFrame), ::testing::ExitedWithCode(0),
                "first scene loaded\nplayer frame 1 at 0.000000\nplayer frame 2 at 0.000000\nplayer frame 3 at 0.033333\n.*player frame 5 at 0.100000\n"
                "-> applicationWillResignActive\\(\\)\nplayer frame 6 at 0.100000\n.*-> applicationWillTerminate\\(\\).*host frames 5 and 1 at the quit, link live");
}

namespace
{
    // The player's device over the platform's OpenGL ES calls.
    bool CreateOpenGLESDevice(GfxDeviceRenderer renderer)
    {
        // The hooks come first because the device's creation goes through them to reach the
        // platform's context and surfaces.
        TrelmInstallGfxDevicePlatformHooks();
        const bool made = InitializeGfxDeviceForRenderer(renderer) != nullptr;
        // Printed after the creation, so the flag reports the state that the start-up leaves
        // behind and not the one it found.
        std::fprintf(stderr, "OpenGL ES device %d, gfx inited %d\n", int(renderer), TrelmGfxInited() ? 1 : 0);
        return made;
    }

    void PresentPlayerFrame()
    {
        CountPlayerFrame();
        GetGfxDevice().PresentFrame();
    }

    // The headless host with the OpenGL ES device and a capture folder: the frames' presents
    // are counted from the folder.
    [[noreturn]] void RunHeadlessPresenting(long frames, const std::string& capture)
    {
        dup2(2, 1);
        SetConsoleHooks({&ConsoleToStderr});
        EngineStartStages stages = WorkingStages();
        stages.createGfxDevice = &CreateOpenGLESDevice;
        stages.runPlayerLoop = &PresentPlayerFrame;
        SetEngineStartStages(stages);
        UIApplicationRegisterDelegateClass("TrelmAppController", &MakeMarkingController);
        HostOptions options;
        options.frames = frames;
        options.capture = capture;
        // Declared outside the block so that the host can be destroyed before the capture folder
        // is counted.
        int status;
        {
            HeadlessHost host(options, 30.0);
            UIApplicationSetHost(&host);
            status = UIApplicationMain(0, nullptr, nullptr, "TrelmAppController");
            UIApplicationSetHost(nullptr);
        }
        int captured = 0;
        // Counts just the .png entries, so other files that a capture may leave in the folder do
        // not disturb the number.
        for (const auto& entry : std::filesystem::directory_iterator(capture))
            captured += entry.path().extension() == ".png" ? 1 : 0;
        const TrelmDisplaySurfaceBase* surface = DisplayManager::Instance()->mainDisplay()->surface();
        std::fprintf(stderr, "captured %d frames of %ux%u\n", captured, surface->systemW, surface->systemH);
        std::filesystem::remove_all(capture);
        std::fflush(stdout);
        std::exit(status);
    }
}

TEST_F(ControllerLaunchTests, HeadlessPlayerFramesPresentThroughTheMainDisplay)
{
    // The child runs this part of the test again and gets a folder of its own, which it counts and
    // removes itself. The parent's folder stays empty and is removed at the end of the test.
    char folder[] = "/tmp/trelm-frames-XXXXXX";
    // An assertion and not an expectation, because without a folder the rest would work on a path
    // that does not exist.
    ASSERT_NE(nullptr, mkdtemp(folder));
    // Three frames, then the resignation's extra frame (before the application is inactive);
    // the first, showing the game UI, fills the new surface without presenting.
    EXPECT_EXIT(RunHeadlessPresenting(3, folder), ::testing::ExitedWithCode(0),
                "OpenGL ES device 8, gfx inited 1\n.*player frame 4 at .*captured 3 frames of 750x1334");
    std::filesystem::remove_all(folder);
}

// Five frames are allowed, but the link goes away inside frame 4, at 2/30 = 0.066667. The
// resignation still runs its extra frame at the same time, so the host reports 4 and 1.
TEST_F(ControllerLaunchTests, AStopInsideAFrameLeavesNoLinkAndNoMoreFrames)
{
    // Nothing is left to run headless once the link is gone: the application ends.
    EXPECT_EXIT(RunHeadless(5, &StopInSecondFrame), ::testing::ExitedWithCode(0),
                "player frame 4 at 0.066667\n-> applicationWillResignActive\\(\\)\nplayer frame 5 at 0.066667\n"
                "-> applicationDidEnterBackground\\(\\)\n-> applicationWillTerminate\\(\\).*host frames 4 and 1 at the quit, link none");
}

namespace
{
    struct FrameRateTests : ::testing::Test
    {
        void SetUp() override
        {
            // As the launch does (TrelmInitPlatformLayer): the player's rate reaches the controller through them.
            InstallIPhonePlatformHooks();
            // Created after the hooks are installed, so a rate set in a test already finds its way
            // to this controller.
            controller = (new TrelmAppController())->init();
        }
        // These tests run in the test process itself, so the rate, the hooks, the processor count
        // and the run loop would otherwise carry over into later tests. The display link is
        // removed first, while its controller still exists.
        void TearDown() override
        {
            controller->destroyDisplayLink();
            controller->release();
            SetTargetFrameRate(-1);
            SetPlatformHooks(PlatformHooks{});
            DeviceInfoOverride::SetProcessorCount(-1);
            NSRunLoop::mainRunLoop().reset();
        }
        TrelmAppController* controller = nullptr;
    };
}

TEST_F(FrameRateTests, TargetScreenMaximumAndProcessorsGiveRateAndPumping)
{
    // A callback rate of 0 or below counts as none given. The rate then comes from the target, and
    // from 30 when there is no target either. Pumping needs two things at once: a rate at the
    // screen's maximum and more than one processor.
    struct Row { int target; int callbackFps; int processors; long rate; bool pumping; };
    const Row rows[] = {
        { -1, -1, 4, 30, false },  // no target: 30
        { -1, 0, 4, 30, false },
        { 45, -1, 4, 45, false },  // the target when the callback gives none
        { 45, 120, 4, 60, true },  // capped at the screen's 60, pumping at the maximum
        { -1, 120, 1, 60, false }, // one processor: no pumping
        { -1, 60, 2, 60, true },
        { -1, 59, 2, 59, false },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "target " << row.target << ", fps " << row.callbackFps << ", processors " << row.processors);
        DeviceInfoOverride::SetProcessorCount(row.processors);
        SetTargetFrameRate(row.target);
        // A fresh link for each row keeps the previous row's rate from showing through. The target
        // and the processor count are set beforehand, so the new link starts under this row's
        // conditions.
        controller->destroyDisplayLink();
        controller->createDisplayLink();
        ASSERT_NE(controller->trelmDisplayLink(), nullptr);
        controller->callbackFramerateChange(row.callbackFps);
        EXPECT_EQ(controller->trelmDisplayLink()->preferredFramesPerSecond(), row.rate);
        EXPECT_EQ(TrelmPumpInputEveryFrame(), row.pumping);
        // The target is reported as it was set, whatever the link does: with a target of 45 and a
        // callback rate of 120 the link runs at 60, yet this still gives 45.
        EXPECT_EQ(TrelmGetTargetFrameRate(), row.target > 0 ? row.target : 30);
    }
    // The script API's setter reaches the live link at once.
    DeviceInfoOverride::SetProcessorCount(4);
    // No callback is made here by the test. The new rate arrives through the hooks from SetUp,
    // gets capped from 120 to 60 and, with four processors, turns pumping on.
    SetTargetFrameRate(120);
    EXPECT_EQ(controller->trelmDisplayLink()->preferredFramesPerSecond(), 60);
    EXPECT_TRUE(TrelmPumpInputEveryFrame());
}

// --- The root view's size and safe area ---

namespace
{
    // Width and height are in points and scale is pixels per point. The caller owns the view and
    // releases it.
    TrelmView* MakeView(CGFloat width, CGFloat height, CGFloat scale)
    {
        return (new TrelmView())->initWithFrameScaleFactor(CGRectMake(0, 0, width, height), scale);
    }

    // Compares exactly, which works because the tests use whole points and whole scales.
    void ExpectSafeArea(float x, float y, float width, float height)
    {
        const TrelmSafeArea area = TrelmGetScreenSafeArea();
        EXPECT_EQ(x, area.x);
        EXPECT_EQ(y, area.y);
        EXPECT_EQ(width, area.width);
        EXPECT_EQ(height, area.height);
    }

    // Follows the layout; may take itself or its sibling out of the view while doing so.
    class LayoutFollower : public UIView, public TrelmViewLayoutFollower
    {
    public:
        // The view asks this before it calls a follower, so the plain view added in the test below
        // receives no call.
        bool respondsToSelector(std::string_view selector) const override { return selector == "onTrelmUpdateViewLayout"; }
        // Counts before removing, so a follower that takes itself out is still counted for that
        // layout.
        void onTrelmUpdateViewLayout() override
        {
            ++layouts;
            if (removeOnLayout != nullptr)
                removeOnLayout->removeFromSuperview();
        }
        int layouts = 0;
        UIView* removeOnLayout = nullptr;
    };
}

// At scale 3 the view of 375 by 812 points is 1125 by 2436 pixels. Creating the view is enough to
// set both the safe area and the host's screen size, with no layout pass needed.
TEST(RootViewTests, TheSafeAreaIsInPixelsFromTheBottomLeft)
{
    TrelmView* view = MakeView(375, 812, 3);
    ExpectSafeArea(0, 0, 1125, 2436);
    EXPECT_EQ(1125, GetHostScreenWidth());
    EXPECT_EQ(2436, GetHostScreenHeight());
    // The insets are given as top, left, bottom, right. The origin is at the bottom, so y is the
    // bottom inset, 34 * 3 = 102, and the height is (812 - 44 - 34) * 3 = 2202.
    view->hostSetSafeAreaInsets({ 44, 0, 34, 0 });
    ExpectSafeArea(0, 102, 1125, 2202);
    // Insets wider than the view leave nothing, not a wrapped-around size.
    view->hostSetSafeAreaInsets({ 500, 200, 400, 200 });
    // The origin still follows the left and bottom insets, 200 * 3 = 600 and 400 * 3 = 1200. The
    // width would be 375 - 400 points, below zero, and is held at 0, as is the height.
    ExpectSafeArea(600, 1200, 0, 0);
    view->release();
}

// Two passes: the first keeps the size, so the followers hear of the layout but the surface stays.
// The second changes the size and marks the surface for recreation. Both take followers out in the
// middle of the pass, which the view's walk over its subviews has to survive.
TEST(RootViewTests, ANewSizeMarksTheSurfaceAndTellsTheScreenAndTheFollowers)
{
    TrelmView* view = MakeView(375, 667, 2);
    EXPECT_EQ(1, view->contentOrientation());
    LayoutFollower* first = new LayoutFollower();
    LayoutFollower* second = new LayoutFollower();
    UIView* plain = new UIView();
    view->addSubview(first);
    view->addSubview(second);
    view->addSubview(plain);
    first->removeOnLayout = second; // the second is gone before its turn
    view->layoutSubviews();
    EXPECT_FALSE(view->shouldRecreateView());
    EXPECT_EQ(1, first->layouts);
    EXPECT_EQ(0, second->layouts);

    // Now the follower removes itself during its own call. It has to finish that call and be
    // counted a second time.
    first->removeOnLayout = first;
    view->setFrame(CGRectMake(0, 0, 667, 375));
    view->layoutSubviews();
    EXPECT_TRUE(view->shouldRecreateView());
    EXPECT_EQ(2, first->layouts);
    // The wide view is landscape now.
    EXPECT_EQ(3, view->contentOrientation());
    // The new frame of 667 by 375 points at scale 2 gives 1334 by 750 pixels.
    EXPECT_EQ(1334, GetHostScreenWidth());
    EXPECT_EQ(750, GetHostScreenHeight());
    // The test still holds its own references from creation, so the followers that were removed
    // from the view are alive up to this point.
    for (NSObject* object : std::initializer_list<NSObject*>{ first, second, plain, view })
        object->release();
    NSRunLoop::mainRunLoop().reset(); // the layout setFrame asked for
}

// --- Notifications for native plug-ins ---

namespace
{
    // Records the user info of each post of name, with its sender.
    struct PostRecorder
    {
        explicit PostRecorder(const char* name)
        {
            // The null second argument accepts posts from any sender. The lambda keeps the
            // recorder's address, so a recorder has to stay where it was built until its
            // destructor unregisters it.
            token = NSNotificationCenter::defaultCenter().addObserverForName(name, nullptr, [this](const NSNotification& post) {
                sender = post.object;
                userInfo = post.userInfo;
                // The payload may be freed once the post is over, so the recorder takes a
                // reference. The sender is kept as a plain pointer, for comparing its address.
                if (userInfo != nullptr)
                    userInfo->retain();
            });
        }
        ~PostRecorder()
        {
            // Unregistered first, so no post can reach the recorder while it gives up its payload.
            NSNotificationCenter::defaultCenter().removeObserver(token);
            if (userInfo != nullptr)
                userInfo->release();
        }
        NSNotificationCenter::ObserverToken token;
        NSObject* sender = nullptr;
        NSObject* userInfo = nullptr;
    };

    const char* Text(NSObject* object)
    {
        // The cast gives null both for a null object and for one that is not a string, so a
        // missing key reads as "(none)". Otherwise the text belongs to the string and lives no
        // longer than it does.
        NSString* text = dynamic_cast<NSString*>(object);
        return text != nullptr ? text->UTF8String() : "(none)";
    }
}

TEST(PlugInNotificationTests, AnOpenedURLCarriesOnlyTheOptionsThatAreThere)
{
    TrelmAppController* controller = (new TrelmAppController())->init();
    NSURL* url = new NSURL("game://level/3");
    NSString* source = new NSString("com.example.mail");
    NSDictionary* options = new NSDictionary();
    options->setObjectForKey(source, UIApplicationOpenURLOptionsSourceApplicationKey);
    // Without options the payload holds the URL alone, count 1. With the source application it
    // holds two entries. The annotation is not supplied in either case, so its key has to be
    // absent.
    struct Case { NSDictionary* options; size_t count; const char* source; };
    for (const Case& c : { Case{ nullptr, 1, "(none)" }, Case{ options, 2, "com.example.mail" } })
    {
        // Built anew for each case, so the payload of the previous one cannot satisfy the checks.
        PostRecorder post("kTrelmOnOpenURL");
        EXPECT_TRUE(controller->applicationOpenURLOptions(nullptr, url, c.options));
        EXPECT_EQ(controller, post.sender);
        NSDictionary* info = dynamic_cast<NSDictionary*>(post.userInfo);
        ASSERT_NE(nullptr, info);
        EXPECT_EQ(c.count, info->count());
        // Compares addresses: the payload carries the very object that was passed in.
        EXPECT_EQ(url, info->objectForKey("url"));
        EXPECT_STREQ(c.source, Text(info->objectForKey("sourceApplication")));
        EXPECT_EQ(nullptr, info->objectForKey("annotation"));
    }
    for (NSObject* object : std::initializer_list<NSObject*>{ options, source, url, controller })
        object->release();
}

TEST(PlugInNotificationTests, LaunchOptionsLocalNotificationsAndBackgroundSessionsArePostedWithTheirPayload)
{
    TrelmAppController* controller = (new TrelmAppController())->init();
    UILocalNotification* notification = new UILocalNotification();
    NSDictionary* launchOptions = new NSDictionary();
    {
        PostRecorder post("kTrelmWillFinishLaunchingWithOptions");
        EXPECT_TRUE(controller->applicationWillFinishLaunchingWithOptions(nullptr, launchOptions));
        EXPECT_EQ(controller, post.sender);
        // The launch options are posted as the user info itself and not wrapped in another
        // dictionary, unlike the URL above.
        EXPECT_EQ(launchOptions, post.userInfo);
    }
    launchOptions->release();
    {
        PostRecorder post("kTrelmDidReceiveLocalNotification");
        controller->applicationDidReceiveLocalNotification(nullptr, notification);
        EXPECT_EQ(controller, post.sender);
        EXPECT_EQ(notification, post.userInfo);
    }
    // Lives outside the block because the handler captures it by reference and it is read after
    // the recorder is gone.
    int completions = 0;
    {
        PostRecorder post("kTrelmHandleEventsForBackgroundURLSession");
        // The session's identifier becomes the key in the payload, with the completion handler
        // boxed as its value.
        controller->applicationHandleEventsForBackgroundURLSession(nullptr, "downloads", [&completions] { ++completions; });
        NSDictionary* info = dynamic_cast<NSDictionary*>(post.userInfo);
        ASSERT_NE(nullptr, info);
        EXPECT_EQ(1u, info->count());
        NSBlock* handler = dynamic_cast<NSBlock*>(info->objectForKey("downloads"));
        ASSERT_NE(nullptr, handler);
        // Calling the boxed handler shows that it is the one passed in. The final count of 1 also
        // shows that the controller did not call it on its own.
        handler->invoke();
    }
    EXPECT_EQ(1, completions);
    notification->release();
    controller->release();
}

// --- The engine's back buffer ---

TEST(EngineBackbufferTests, TheSurfacesBecomeBackBufferAndRenderTargetAndSetTheScreenSize)
{
    // The device is a local object, so the global pointer to it is cleared at the end of the test.
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    RenderSurfaceBase color;
    color.width = 640;
    color.height = 480;
    RenderSurfaceBase depth;
    depth.colorSurface = false;
    // Called on the thread that owns the device, which is why no ownership call is recorded.
    TrelmSetEngineBackbuffer(&color, &depth);
    EXPECT_EQ(0, device.Count("AcquireThreadOwnership")); // the owner needs no borrowing
    // The device's own back-buffer records take copies of the surfaces.
    ASSERT_NE(nullptr, device.GetBackBufferColorSurface());
    EXPECT_EQ(640, device.GetBackBufferColorSurface()->width);
    EXPECT_TRUE(device.GetBackBufferColorSurface()->backBuffer);
    EXPECT_FALSE(device.GetBackBufferDepthSurface()->colorSurface);
    // Here the pointers themselves are kept, not copies as in the back-buffer records. The two
    // surfaces therefore have to stay alive while they are the render target.
    EXPECT_EQ(&color, device.GetActiveRenderColorSurface());
    EXPECT_EQ(&depth, device.GetActiveRenderDepthSurface());
    EXPECT_EQ(640, GetHostScreenWidth());
    EXPECT_EQ(480, GetHostScreenHeight());

    // Another thread borrows the device for the call and hands it back.
    RenderSurfaceBase wider;
    wider.width = 800;
    wider.height = 600;
    // Joined at once, so the two threads do not use the device at the same time and the results
    // can be read without a lock.
    std::thread([&] { TrelmSetEngineBackbuffer(&wider, &depth); }).join();
    EXPECT_EQ(1, device.Count("AcquireThreadOwnership"));
    EXPECT_EQ(1, device.Count("ReleaseThreadOwnership"));
    // Asked on the test's own thread, so it shows that the ownership came back to where it was
    // before the call.
    EXPECT_TRUE(device.IsOwnerThread());
    EXPECT_EQ(800, device.GetBackBufferColorSurface()->width);
    EXPECT_EQ(800, GetHostScreenWidth());
    SetGfxDevice(nullptr);
}

// --- Plug-ins in a headless run ---

namespace
{
    // The run's plug-ins: a listener of only "onOpenURL:" and "didBecomeActive:", one freed at
    // the first player frame, the array delegate the controller attaches with an element that
    // resolves frames and one that does not, and a delegate set after graphics start.
    RecordingAppDelegateListener* s_URLListener = nullptr;
    RecordingAppDelegateListener* s_FreedListener = nullptr;
    RecordingRenderPlugin* s_Resolving = nullptr;
    RecordingRenderPlugin* s_Plain = nullptr;
    RecordingRenderPlugin* s_Late = nullptr;
    int s_PluginFrames = 0;

    class PluginController : public MarkingController
    {
    public:
        // Runs during the launch, so the two plug-ins must exist before UIApplicationMain is
        // called. The controller holds its own reference to the array, which lets the local one be
        // dropped here.
        void shouldAttachRenderDelegate() override
        {
            RenderPluginArrayDelegate* array = new RenderPluginArrayDelegate();
            array->setDelegateArray({ s_Resolving, s_Plain });
            setRenderDelegate(array);
            array->release();
        }
    };

    UIApplicationDelegate* MakePluginController() { return (new PluginController())->init(); }

    void PluginPlayerFrame()
    {
        ++s_PluginFrames;
        if (s_PluginFrames == 1)
            NSReleaseAndClear(s_FreedListener);
        // Frames 1 and 2 show the game UI (the first without a present).
        if (s_PluginFrames == 3)
            GetAppController()->setRenderDelegate(s_Late);
        // Comes after the replacement, so frame 3 already presents to the late delegate. The array
        // saw just one present, that of frame 2, because frame 1 does not present.
        GetGfxDevice().PresentFrame();
    }

    [[noreturn]] void RunHeadlessWithPlugins()
    {
        dup2(2, 1);
        SetConsoleHooks({&ConsoleToStderr});
        s_URLListener = new RecordingAppDelegateListener({ "onOpenURL:", "didBecomeActive:" });
        // Registered ahead of the launch, so the listener hears the first activation too.
        TrelmRegisterAppDelegateListener(s_URLListener);
        s_FreedListener = new RecordingAppDelegateListener({ "didBecomeActive:", "willResignActive:", "willTerminate:" });
        TrelmRegisterAppDelegateListener(s_FreedListener);
        s_Resolving = new RecordingRenderPlugin({ "onFrameResolved", "onBeforeMainDisplaySurfaceRecreate:", "onAfterMainDisplaySurfaceRecreate" });
        s_Plain = new RecordingRenderPlugin({});
        s_Late = new RecordingRenderPlugin({ "onFrameResolved", "didBecomeActive:" });

        EngineStartStages stages = WorkingStages();
        stages.createGfxDevice = &CreateOpenGLESDevice;
        stages.runPlayerLoop = &PluginPlayerFrame;
        SetEngineStartStages(stages);
        UIApplicationRegisterDelegateClass("TrelmAppController", &MakePluginController);
        HostInputFile file;
        std::string error;
        if (!ParseHostInputFile("trelm-input 1\nscreen 375 667 2 0 0 0 0\n1 url trelm://level/3\n3 life resign\n4 life activate\n6 clock 0.2\n",
                                file, error))
        {
            std::fprintf(stderr, "input: %s\n", error.c_str());
            // A status that the test does not expect, so an input text that fails to parse cannot
            // pass for a good run.
            std::exit(3);
        }
        // Declared before the host, which gets its address, so it is destroyed after the host.
        HostInputReplay replay(std::move(file));
        HostOptions options;
        int status;
        {
            HeadlessHost host(options, 30.0, &replay);
            UIApplicationSetHost(&host);
            status = UIApplicationMain(0, nullptr, nullptr, "TrelmAppController");
            UIApplicationSetHost(nullptr);
        }
        // Written after the run is over, so the summaries also hold calls made while the
        // application was closing. The freed listener has none, since its pointer was cleared at
        // the first frame.
        std::fprintf(stderr, "url listener: %s\n", SummariseCalls(s_URLListener->calls).c_str());
        std::fprintf(stderr, "resolving: %s\n", SummariseCalls(s_Resolving->calls).c_str());
        std::fprintf(stderr, "plain: %s\n", SummariseCalls(s_Plain->calls).c_str());
        std::fprintf(stderr, "late: %s\n", SummariseCalls(s_Late->calls).c_str());
        std::fflush(stdout);
        std::exit(status);
    }
}

// The plug-ins hear what they announce: the listener the URL and the two activations; the
// array's elements the start and, when they resolve frames, the first frame's present (the second
// replaces the array); the late delegate no start and no life cycle, only the presents after it
// was set. The freed listener is not called (AddressSanitizer would stop the run).
TEST_F(ControllerLaunchTests, PluginsHearWhatTheyAnnounceDuringAHeadlessRun)
{
    // The summaries are matched whole and in order, so an unexpected extra call fails the test.
    // The late delegate's count is left open, while "plain" shows that the start is passed on even
    // to an element that announces nothing.
    EXPECT_EXIT(RunHeadlessWithPlugins(), ::testing::ExitedWithCode(0),
                "url listener: didBecomeActive:, onOpenURL:trelm://level/3, didBecomeActive:\n"
                "resolving: mainDisplayInited:, onBeforeMainDisplaySurfaceRecreate:, onAfterMainDisplaySurfaceRecreate, "
                "onBeforeMainDisplaySurfaceRecreate:, onAfterMainDisplaySurfaceRecreate, onFrameResolved\n"
                "plain: mainDisplayInited:\n"
                "late: onFrameResolved x[0-9]+\n");
}
