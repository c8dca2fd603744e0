/*
 * Tests views, screens, the application's life cycle, rotation, images, alerts and display links
 * through their public calls and host hooks. Many of the test views, controllers and delegates
 * append a word to the shared list s_Calls when they are called, and a test compares that list
 * with the expected order. UIKitTests clears the list before each test and resets the main run
 * loop after it; RotationTests adds an upright screen and a key window. The screen, application,
 * device and notification centre are shared by the whole process, so what one test leaves there is
 * what the next one finds.
 */
#include "Platform/DeviceInfo/DeviceGeneration.h"
#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/QuartzCore/CADisplayLink.h"
#include "Platform/UIKit/UIAlertController.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIInterfaceRotation.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIView.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cmath>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{
    std::vector<std::string> s_Calls;

    class LayoutView : public UIView
    {
    public:
        void layoutSubviews() override { s_Calls.push_back("layout"); }
        void safeAreaInsetsDidChange() override { s_Calls.push_back("insets"); }
        const CALayerClass* layerClass() const override { return s_LayerClass; }
        // Shared by all LayoutViews, so the test that sets it puts null back at its end. With null
        // the view gets a plain CALayer.
        static const CALayerClass* s_LayerClass;
    };
    const CALayerClass* LayoutView::s_LayerClass = nullptr;

    struct UIKitTests : ::testing::Test
    {
        void SetUp() override { s_Calls.clear(); }
        // Work that a test left on the main run loop must not run during the next one.
        void TearDown() override { NSRunLoop::mainRunLoop().reset(); }
    };
}

TEST_F(UIKitTests, LayoutRunsOnceInTheTurnAfterItWasAsked)
{
    LayoutView* view = new LayoutView();
    view->initWithFrame(CGRectMake(0, 0, 10, 10));
    // The request for layout and the new size both fall before the turn, and neither may call
    // layoutSubviews at once. The turn then answers both with one call, and a second turn finds
    // nothing left to do.
    view->setNeedsLayout();
    view->setFrame(CGRectMake(0, 0, 20, 30));
    EXPECT_TRUE(s_Calls.empty());
    NSRunLoop::mainRunLoop().runTurn();
    EXPECT_EQ((std::vector<std::string>{ "layout" }), s_Calls);
    EXPECT_EQ(30, view->bounds().size.height);
    NSRunLoop::mainRunLoop().runTurn();
    EXPECT_EQ(1u, s_Calls.size());
    view->release();
}

TEST_F(UIKitTests, AViewReleasedBeforeItsLayoutLivesUntilTheTurn)
{
    LayoutView* view = new LayoutView();
    view->setNeedsLayout();
    // This gives up the test's only reference, so from here on the pending layout is what keeps
    // the view alive. The test must not touch view after the turn and checks s_Calls alone.
    view->release();
    NSRunLoop::mainRunLoop().runTurn();
    EXPECT_EQ((std::vector<std::string>{ "layout" }), s_Calls);
}

TEST_F(UIKitTests, TheLayerComesFromTheViewsLayerClass)
{
    struct Case { const CALayerClass* answered; const char* made; };
    const Case cases[] = { { nullptr, "CALayer" }, { CAEAGLLayer::layerClass(), "CAEAGLLayer" }, { CALayer::layerClass(), "CALayer" } };
    for (const Case& c : cases)
    {
        // Set before the view exists, so whichever call makes the layer reads this case's class.
        LayoutView::s_LayerClass = c.answered;
        LayoutView* view = new LayoutView();
        view->initWithFrame(CGRectMake(0, 0, 4, 8));
        view->setContentScaleFactor(3);
        EXPECT_STREQ(c.made, view->layer()->classOf()->name);
        EXPECT_EQ(8, view->layer()->bounds().size.height);
        EXPECT_EQ(3, view->layer()->contentsScale());
        view->release();
    }
    LayoutView::s_LayerClass = nullptr;
}

TEST_F(UIKitTests, HostInsetsReachTheWindowsViews)
{
    UIWindow* window = new UIWindow();
    window->initWithFrame(UIScreen::mainScreen()->bounds());
    UIViewController* controller = new UIViewController();
    LayoutView* view = new LayoutView();
    controller->setView(view);
    // The controller holds the view and the window holds the controller, so the test drops its own
    // references at once. The plain pointers stay good only while the window lives.
    view->release();
    window->setRootViewController(controller);
    controller->release();
    window->makeKeyAndVisible();
    EXPECT_EQ(window, UIWindow::keyWindow());
    EXPECT_FALSE(window->hidden());
    ASSERT_EQ(1u, window->subviews().size());
    EXPECT_EQ(view, window->subviews()[0]);
    EXPECT_EQ(UIScreen::mainScreen()->bounds().size.width, view->bounds().size.width);
    window->hostSetSafeAreaInsets(UIEdgeInsets{ 44, 0, 34, 0 });
    // The same insets a second time must bring no second callback: s_Calls holds a single entry
    // after both calls.
    window->hostSetSafeAreaInsets(UIEdgeInsets{ 44, 0, 34, 0 });
    EXPECT_EQ((std::vector<std::string>{ "insets" }), s_Calls);
    EXPECT_EQ(34, view->safeAreaInsets().bottom);
    // Being the key window does not keep a window alive. The last release frees it, and keyWindow
    // must then answer null and not the old address.
    window->release();
    EXPECT_EQ(nullptr, UIWindow::keyWindow());
}

TEST_F(UIKitTests, ScreensPostConnectAndDisconnect)
{
    std::vector<UIScreen*> seen;
    NSNotificationCenter& center = NSNotificationCenter::defaultCenter();
    const auto connect = center.addObserverForName(UIScreenDidConnectNotification, nullptr, [&](const NSNotification& n) { seen.push_back(static_cast<UIScreen*>(n.object)); });
    const auto disconnect = center.addObserverForName(UIScreenDidDisconnectNotification, nullptr, [&](const NSNotification& n) { seen.push_back(static_cast<UIScreen*>(n.object)); });
    UIScreen* screen = UIScreen::hostConnectScreen(1920, 1080, 1);
    EXPECT_EQ(2u, UIScreen::screens().size());
    EXPECT_EQ(60, screen->maximumFramesPerSecond());
    UIScreen::hostDisconnectScreen(screen);
    UIScreen::hostDisconnectScreen(UIScreen::mainScreen()); // the main screen stays
    EXPECT_EQ(1u, UIScreen::screens().size());
    // Both observers append to one list, so it shows one connect and then one disconnect for the
    // same screen. A notice for the refused disconnect of the main screen would add a third entry.
    // The screen is gone by now and only its address is compared.
    EXPECT_EQ((std::vector<UIScreen*>{ screen, screen }), seen);
    // The lambdas hold seen by reference, so they must come off the shared centre before it goes
    // out of scope.
    center.removeObserver(connect);
    center.removeObserver(disconnect);
}

// --- The application and its host ---

namespace
{
    class RecordingDelegate : public UIApplicationDelegate
    {
    public:
        bool applicationDidFinishLaunchingWithOptions(UIApplication*, NSObject*) override { s_Calls.push_back("launch"); return true; }
        void applicationDidBecomeActive(UIApplication*) override { s_Calls.push_back("active"); }
        void applicationWillResignActive(UIApplication*) override { s_Calls.push_back("resign"); }
        void applicationDidEnterBackground(UIApplication*) override { s_Calls.push_back("background"); }
        void applicationWillEnterForeground(UIApplication*) override { s_Calls.push_back("foreground"); }
        void applicationWillTerminate(UIApplication*) override { s_Calls.push_back("terminate"); }
    };

    // UIApplicationMain finds its delegate by a registered name, so each delegate class needs a
    // plain function that makes one.
    UIApplicationDelegate* MakeRecordingDelegate() { return new RecordingDelegate(); }

    // Plays one host event per turn, then ends.
    struct ScriptedHost : UIApplicationHost
    {
        std::vector<std::function<void(UIApplication*)>> events;
        size_t next = 0;
        int turns = 0;
        void deliverPendingEvents() override
        {
            // The index moves on before the event runs, so a delivery nested inside an event would
            // play the next event and not the same one again.
            if (next < events.size())
                events[next++](UIApplication::sharedApplication());
        }
        // Turns false as soon as the last event has been played, so a run takes one turn for each
        // event: five events below give turns == 5.
        bool keepRunning() override { return next < events.size(); }
        void turnDone() override { ++turns; }
    };
}

TEST_F(UIKitTests, HostEventsMapToTheLifeCycleAndTheEndTerminates)
{
    UIApplicationRegisterDelegateClass("RecordingDelegate", &MakeRecordingDelegate);
    ScriptedHost host;
    // Launch and the first activation come before these events. Entering the background from the
    // active state resigns first, and activating from the background enters the foreground first.
    // The last hostActivate finds the application active already and adds no call; the end of the
    // run then adds resign, background and terminate.
    host.events = { &UIApplication::hostResign, &UIApplication::hostActivate, &UIApplication::hostEnterBackground, &UIApplication::hostActivate,
        &UIApplication::hostActivate };
    UIApplicationSetHost(&host);
    EXPECT_EQ(0, UIApplicationMain(0, nullptr, nullptr, "RecordingDelegate"));
    // The host is a local variable, so the application has to let go of its address before the
    // test returns.
    UIApplicationSetHost(nullptr);
    EXPECT_EQ((std::vector<std::string>{ "launch", "active", "resign", "active", "resign", "background", "foreground", "active", "resign",
                  "background", "terminate" }),
        s_Calls);
    EXPECT_EQ(5, host.turns);
    EXPECT_TRUE(UIApplication::sharedApplication()->terminated());
}

TEST_F(UIKitTests, AnUnknownDelegateClassOrNoHostFails)
{
    ScriptedHost host;
    UIApplicationSetHost(&host);
    // Each of the two runs lacks one thing. This one has a host but a name nobody registered; the
    // one below has a registered name but no host. Both must return 1 before a delegate hears
    // anything.
    EXPECT_EQ(1, UIApplicationMain(0, nullptr, nullptr, "NoSuchDelegate"));
    UIApplicationSetHost(nullptr);
    // Registered here too, so the test does not lean on another having run first and the absent
    // host is the only reason left to fail.
    UIApplicationRegisterDelegateClass("RecordingDelegate", &MakeRecordingDelegate);
    EXPECT_EQ(1, UIApplicationMain(0, nullptr, nullptr, "RecordingDelegate"));
    EXPECT_TRUE(s_Calls.empty());
}

namespace
{
    class URLDelegate : public RecordingDelegate
    {
    public:
        bool applicationOpenURLOptions(UIApplication*, NSURL* url, NSDictionary* options) override
        {
            // The suffix records whether options arrived. The test below looks for the text
            // without it, so a host's URL must come with null options.
            s_Calls.push_back(std::string("url ") + url->absoluteString() + (options == nullptr ? "" : " with options"));
            return true;
        }
    };
    UIApplicationDelegate* MakeURLDelegate() { return new URLDelegate(); }

    struct IdleHost : ScriptedHost
    {
        std::vector<bool> idleChanges;
        void idleTimerChanged(bool disabled) override { idleChanges.push_back(disabled); }
        void openURLRequested(const char* url) override { requestedURLs.push_back(url); }
        std::vector<std::string> requestedURLs;
    };

    // Played as a host event, because the address must arrive while the application runs: after
    // termination hostOpenURL returns false, as the end of the test checks.
    void OpenTestURL() { UIApplication::sharedApplication()->hostOpenURL("trelm://level/3"); }
}

// Each life-cycle notification follows its delegate call; the object is the application.
TEST_F(UIKitTests, TheLifeCycleNotificationsFollowTheirDelegateCalls)
{
    NSNotificationCenter& center = NSNotificationCenter::defaultCenter();
    const std::pair<const char*, const char*> names[] = {
        { UIApplicationDidFinishLaunchingNotification, "launched" }, { UIApplicationDidBecomeActiveNotification, "became active" },
        { UIApplicationWillResignActiveNotification, "resigning" }, { UIApplicationDidEnterBackgroundNotification, "in background" },
        { UIApplicationWillEnterForegroundNotification, "to foreground" }, { UIApplicationDidReceiveMemoryWarningNotification, "low memory" },
        { UIApplicationWillTerminateNotification, "terminating" },
    };
    std::vector<NSNotificationCenter::ObserverToken> tokens;
    for (const auto& [name, text] : names)
    {
        // A lambda cannot portably capture a structured binding before C++20, so a plain variable
        // carries the text. It points at a string literal, which outlives the observers.
        const char* const label = text;
        tokens.push_back(center.addObserverForName(name, nullptr, [label](const NSNotification& note) {
            EXPECT_EQ(note.object, UIApplication::sharedApplication());
            s_Calls.push_back(std::string("note ") + label);
        }));
    }
    UIApplicationRegisterDelegateClass("RecordingDelegate", &MakeRecordingDelegate);
    ScriptedHost host;
    // RecordingDelegate overrides nothing for a memory warning, so that event shows up only as its
    // note. The other two take the application to the background and back, which covers the
    // remaining notifications together with launch and termination.
    host.events = { &UIApplication::hostMemoryWarning, &UIApplication::hostEnterBackground, &UIApplication::hostActivate };
    UIApplicationSetHost(&host);
    EXPECT_EQ(0, UIApplicationMain(0, nullptr, nullptr, "RecordingDelegate"));
    UIApplicationSetHost(nullptr);
    // Left on the shared centre, the observers would go on adding notes to s_Calls in later tests.
    for (NSNotificationCenter::ObserverToken token : tokens)
        center.removeObserver(token);
    EXPECT_EQ((std::vector<std::string>{ "launch", "note launched", "active", "note became active", "note low memory", "resign", "note resigning",
                  "background", "note in background", "foreground", "note to foreground", "active", "note became active", "resign",
                  "note resigning", "background", "note in background", "terminate", "note terminating" }),
        s_Calls);
}

TEST_F(UIKitTests, AHostOpenURLReachesTheDelegateAndTheIdleTimerTheHost)
{
    UIApplication* application = UIApplication::sharedApplication();
    UIApplicationRegisterDelegateClass("URLDelegate", &MakeURLDelegate);
    IdleHost host;
    host.events = { [](UIApplication*) { OpenTestURL(); } };
    application->setIdleTimerDisabled(true); // before the host: told when it is set
    UIApplicationSetHost(&host);
    EXPECT_EQ(0, UIApplicationMain(0, nullptr, nullptr, "URLDelegate"));
    EXPECT_TRUE(application->isIdleTimerDisabled());
    // The timer is disabled already, so this call must tell the host nothing. The host heard true
    // for the value set before it was there and hears false from the next line, which gives {
    // true, false }.
    application->setIdleTimerDisabled(true);
    application->setIdleTimerDisabled(false);
    // The application's own requests go to the host, which may record them; nothing opens.
    EXPECT_FALSE(application->openURL("https://example.org/help"));
    // A null address must not reach the host: requestedURLs ends with the one real address asked
    // for while the host was set.
    EXPECT_FALSE(application->openURL(nullptr));
    UIApplicationSetHost(nullptr);
    EXPECT_FALSE(application->openURL("https://example.org/none")) << "without a host the address goes nowhere";
    EXPECT_EQ((std::vector<std::string>{ "https://example.org/help" }), host.requestedURLs);
    EXPECT_EQ((std::vector<bool>{ true, false }), host.idleChanges);
    EXPECT_FALSE(application->isIdleTimerDisabled());
    // Searched for and not compared as a whole list, because the life-cycle calls of the run stand
    // in s_Calls as well.
    EXPECT_NE(std::find(s_Calls.begin(), s_Calls.end(), "url trelm://level/3"), s_Calls.end());
    EXPECT_FALSE(application->hostOpenURL("trelm://after")) << "a terminated application opens nothing";
    EXPECT_FALSE(application->hostOpenURL(nullptr));
}

namespace
{
    class KeyCommandView : public UIView
    {
    public:
        const std::vector<UIKeyCommand>* keyCommands() override
        {
            // Only the asking is counted; null offers no commands.
            s_Calls.push_back("keyCommands");
            return nullptr;
        }
    };
}

TEST_F(UIKitTests, TheKeyWindowsRootViewIsAskedForKeyCommandsEachTurn)
{
    UIApplicationRegisterDelegateClass("RecordingDelegate", &MakeRecordingDelegate);
    UIWindow* window = new UIWindow();
    window->initWithFrame(CGRectMake(0, 0, 10, 10));
    UIViewController* controller = new UIViewController();
    KeyCommandView* view = new KeyCommandView();
    view->initWithFrame(CGRectMake(0, 0, 10, 10));
    controller->setView(view);
    view->release();
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    ScriptedHost host;
    // Activating an active application calls nothing, so these events do no more than let three
    // turns pass.
    host.events = { &UIApplication::hostActivate, &UIApplication::hostActivate, &UIApplication::hostActivate };
    UIApplicationSetHost(&host);
    EXPECT_EQ(0, UIApplicationMain(0, nullptr, nullptr, "RecordingDelegate"));
    UIApplicationSetHost(nullptr);
    // The view must be asked exactly once a turn: a missed turn or a second question in the same
    // turn makes the two counts differ.
    EXPECT_EQ(std::count(s_Calls.begin(), s_Calls.end(), "keyCommands"), host.turns);
    EXPECT_EQ(3, host.turns);
    window->setRootViewController(nullptr);
    controller->release();
    window->release();
}

// --- Rotation ---

namespace
{
    class RotatingController : public UIViewController
    {
    public:
        explicit RotatingController(UIInterfaceOrientationMask mask) : m_Mask(mask) {}
        UIInterfaceOrientationMask supportedInterfaceOrientations() override { return m_Mask; }
        void viewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator* coordinator) override
        {
            const CGAffineTransform t = coordinator->targetTransform();
            // The angle is read back from a and b: a turn from 1 to 3 has a = 0 and b = 1, and
            // atan2(1, 0) is 90 degrees. Rounding before the cast keeps a value just under 90 from
            // being printed as 89.
            s_Calls.push_back("transition to " + std::to_string(int(size.width)) + "x" + std::to_string(int(size.height)) + " by " +
                              std::to_string(int(std::lround(std::atan2(t.b, t.a) * 180 / M_PI))) + " from " +
                              std::to_string(UIScreen::mainScreen()->interfaceOrientation()));
            coordinator->animateAlongsideTransition(nullptr, [] { s_Calls.push_back("completed"); });
        }
        void viewWillAppear(bool) override { s_Calls.push_back("appear"); }
        void viewWillDisappear(bool) override { s_Calls.push_back("disappear"); }

    private:
        UIInterfaceOrientationMask m_Mask;
    };

    // The main screen upright at 375 x 667 with a key window.
    struct RotationTests : UIKitTests
    {
        UIWindow* window = nullptr;
        void SetUp() override
        {
            UIKitTests::SetUp();
            // The orientation goes back to 1 before the size is given, so 375 x 667 is the upright
            // shape whatever an earlier test left behind.
            UIScreen::mainScreen()->hostSetInterfaceOrientation(1);
            UIScreen::hostSetMainScreen(375, 667, 2);
            UIDevice::currentDevice().hostSetOrientation(1);
            window = new UIWindow();
            window->initWithFrame(UIScreen::mainScreen()->bounds());
            window->makeKeyAndVisible();
        }
        void TearDown() override
        {
            // The window goes before the screen and the device are put back, so its root
            // controller takes no part in that. The base fixture resets the run loop last.
            window->release();
            UIScreen::mainScreen()->hostSetInterfaceOrientation(1);
            UIDevice::currentDevice().hostSetOrientation(1);
            UIKitTests::TearDown();
        }
        void Install(UIInterfaceOrientationMask mask)
        {
            RotatingController* controller = new RotatingController(mask);
            // The window keeps the controller, so the test's reference can go at once. Setting a
            // root whose mask refuses the shown orientation turns the interface inside this call.
            window->setRootViewController(controller);
            controller->release();
        }
    };
}

TEST_F(RotationTests, ADeviceTurnTheRootAllowsTransitionsAndReshapesTheWindow)
{
    Install(UIInterfaceOrientationMaskAll);
    EXPECT_TRUE(UIKitHostTurnDevice(3));
    // From 1 to 3 is one quarter turn, so the sides swap and the angle is 90. The words "from 1"
    // prove that the controller was told while the screen still had its old orientation.
    EXPECT_EQ((std::vector<std::string>{ "appear", "transition to 667x375 by 90 from 1" }), s_Calls);
    EXPECT_EQ(3, UIScreen::mainScreen()->interfaceOrientation());
    EXPECT_EQ(667, window->bounds().size.width);
    EXPECT_EQ(667, window->rootViewController()->view()->bounds().size.width);
    // The fixed space stays upright: the interface's origin lies at its top right.
    const CGPoint origin = UIScreen::mainScreen()->coordinateSpace().convertPointToCoordinateSpace(CGPoint{ 0, 0 }, UIScreen::mainScreen()->fixedCoordinateSpace());
    EXPECT_EQ(375, origin.x);
    EXPECT_EQ(0, origin.y);
    // The completion waits for the next turn.
    NSRunLoop::mainRunLoop().runTurn();
    EXPECT_EQ("completed", s_Calls.back());
    // A half turn keeps the shape.
    s_Calls.clear();
    EXPECT_TRUE(UIKitHostTurnDevice(4));
    // Orientation 3 counts as 1 quarter turn and 4 as -1. The difference of -2 is folded to 2, so
    // the angle reads 180 and never -180.
    EXPECT_EQ("transition to 667x375 by 180 from 3", s_Calls.front());
}

// iPhone10,3 has no upside down: a host rotation there leaves the interface, whatever the root
// controller and the application allow.
TEST_F(RotationTests, TheDevicesOrientationMaskHoldsForHostRotations)
{
    // The machine name decides the device's part of the allowed mask. The root's mask stays the
    // same through the test, so the name is what separates the refused turn to 2 from the one that
    // succeeds at the end.
    ASSERT_TRUE(DeviceInfoHost::SetMachineName("iPhone10,3"));
    Install(UIInterfaceOrientationMaskAll);
    // Installing the root has logged its appearance. With that cleared, an empty list below speaks
    // for the refused turn alone.
    s_Calls.clear();
    EXPECT_FALSE(UIKitHostTurnDevice(2));
    EXPECT_TRUE(s_Calls.empty());
    EXPECT_EQ(1, UIScreen::mainScreen()->interfaceOrientation());
    EXPECT_EQ(2, UIDevice::currentDevice().orientation()) << "the device turned, the interface did not";
    EXPECT_TRUE(UIKitHostTurnDevice(3));
    EXPECT_EQ(3, UIScreen::mainScreen()->interfaceOrientation());
    ASSERT_TRUE(DeviceInfoHost::SetMachineName("iPhone10,4"));
    EXPECT_TRUE(UIKitHostTurnDevice(2)) << "iPhone10,4 has all four";
    DeviceInfoHost::ResetMachineName();
}

TEST_F(RotationTests, ARefusedOrientationChangesNothingAndANewRootFitsTheInterface)
{
    Install(UIInterfaceOrientationMaskAllButUpsideDown);
    s_Calls.clear();
    EXPECT_FALSE(UIKitHostTurnDevice(2));
    EXPECT_TRUE(s_Calls.empty());
    EXPECT_EQ(1, UIScreen::mainScreen()->interfaceOrientation());
    EXPECT_EQ(2, UIDevice::currentDevice().orientation());
    // A root fixed to landscape turns the interface without a transition; attempting the
    // device's orientation then finds it refused.
    Install(1ul << 4);
    EXPECT_EQ((std::vector<std::string>{ "disappear", "appear" }), s_Calls);
    EXPECT_EQ(4, UIApplication::sharedApplication()->statusBarOrientation());
    EXPECT_EQ(667, window->bounds().size.width);
    const long attempts = UIViewController::hostRotationAttempts();
    UIViewController::attemptRotationToDeviceOrientation();
    // The attempt is counted although it turns nothing: the device is still at 2 and the root
    // allows only 4.
    EXPECT_EQ(attempts + 1, UIViewController::hostRotationAttempts());
    EXPECT_EQ(4, UIScreen::mainScreen()->interfaceOrientation());
}

// --- Images ---

TEST_F(UIKitTests, PNGBytesDecodeAndOthersAreRefused)
{
    // A 2 x 1 RGBA image: red, then half-transparent blue.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 1;
    image.format = PNG_FORMAT_RGBA;
    const unsigned char pixels[8] = { 255, 0, 0, 255, 0, 0, 255, 128 };
    png_alloc_size_t size = 0;
    // The first call measures the file and the second writes it. After the second, size is the
    // number of bytes in use, which is why it and not bytes.size() goes to the decoder.
    ASSERT_TRUE(png_image_write_get_memory_size(image, size, 0, pixels, 0, nullptr));
    std::vector<unsigned char> bytes(size);
    ASSERT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels, 0, nullptr));
    UIImage* decoded = UIImage::imageWithPNGData(bytes.data(), size);
    ASSERT_NE(nullptr, decoded);
    EXPECT_EQ(2, decoded->pixelWidth());
    EXPECT_EQ(1, decoded->pixelHeight());
    // Comparing all eight bytes also shows that colours are not multiplied by alpha: the second
    // pixel keeps blue at 255 beside its alpha of 128, where multiplying would have left 128.
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 8), decoded->pixels());
    decoded->release();
    // Half the file still starts like a PNG but breaks off early. The maker must return null and
    // not an image that is only partly filled.
    EXPECT_EQ(nullptr, UIImage::imageWithPNGData(bytes.data(), size / 2));
    EXPECT_EQ(nullptr, UIImage::imageWithPNGData(reinterpret_cast<const unsigned char*>("not a png"), 9));
    EXPECT_EQ(nullptr, UIImage::imageWithContentsOfFile("/nonexistent/LaunchImage.png"));
    // A header claiming an image wider than the limit is refused before anything is allocated.
    png_image wide{};
    wide.version = PNG_IMAGE_VERSION;
    // One more than the longest side allowed. At 8,256 pixels a byte, two bytes would already
    // cover 16,385 pixels, so the bound by file size lets this image pass and the side limit has
    // to refuse it.
    wide.width = 16385;
    wide.height = 1;
    wide.format = PNG_FORMAT_GRAY;
    std::vector<unsigned char> row(16385, 7);
    size = 0;
    ASSERT_TRUE(png_image_write_get_memory_size(wide, size, 0, row.data(), 0, nullptr));
    bytes.resize(size);
    ASSERT_TRUE(png_image_write_to_memory(&wide, bytes.data(), &size, 0, row.data(), 0, nullptr));
    EXPECT_EQ(nullptr, UIImage::imageWithPNGData(bytes.data(), size));
}

// The pixel count a header claims is bounded by what the file's bytes can hold: a header alone
// claiming the largest image is refused, while a maximally compressed image of one grey decodes.
TEST_F(UIKitTests, APNGHeaderCannotClaimMorePixelsThanItsBytesHold)
{
    png_image flat{};
    flat.version = PNG_IMAGE_VERSION;
    flat.width = 2048;
    flat.height = 2048;
    flat.format = PNG_FORMAT_GRAY;
    // The 4,194,304 pixels need a file of at least 509 bytes to pass the bound. At one byte a
    // pixel, deflate's limit of 1032 to 1 keeps the data above 4,000 bytes, so even the flattest
    // grey image stays well inside it.
    std::vector<unsigned char> grey(size_t(2048) * 2048, 90);
    png_alloc_size_t size = 0;
    ASSERT_TRUE(png_image_write_get_memory_size(flat, size, 0, grey.data(), 0, nullptr));
    std::vector<unsigned char> bytes(size);
    ASSERT_TRUE(png_image_write_to_memory(&flat, bytes.data(), &size, 0, grey.data(), 0, nullptr));
    UIImage* decoded = UIImage::imageWithPNGData(bytes.data(), size);
    ASSERT_NE(nullptr, decoded) << size << " bytes";
    EXPECT_EQ(2048, decoded->pixelWidth());
    decoded->release();

    // Signature, then a header of 16384 x 16384 8-bit grey (CRC over type and data), then the end.
    std::vector<unsigned char> claim = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                         0, 0, 0x40, 0, 0, 0, 0x40, 0, 8, 0, 0, 0, 0 };
    // Offset 12 skips the 8-byte signature and the 4-byte length, neither of which the checksum
    // covers. The 17 bytes are the 4 of the type and the 13 of the header's data.
    const uLong crc = crc32(0, claim.data() + 12, 17);
    // PNG stores its integers with the highest byte first, so the shifts run 24, 16, 8, 0.
    for (int shift = 24; shift >= 0; shift -= 8)
        claim.push_back(static_cast<unsigned char>(crc >> shift));
    claim.insert(claim.end(), { 0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82 });
    // The claim is 29 + 4 + 12 = 45 bytes long. At 8,256 pixels a byte it could hold 371,520
    // pixels at most, and its header asks for 268,435,456.
    EXPECT_EQ(nullptr, UIImage::imageWithPNGData(claim.data(), claim.size()));
}

namespace
{
    // Replaces itself as the window's root while it is about to appear.
    class ReplacingController : public RotatingController
    {
    public:
        // Neither pointer is retained: the fixture owns the window, and the test keeps its own
        // reference to the replacement until its last line.
        ReplacingController(UIWindow* window, UIViewController* replacement) : RotatingController(UIInterfaceOrientationMaskAll), m_Window(window), m_Replacement(replacement) {}
        void viewWillAppear(bool) override
        {
            s_Calls.push_back("replacing");
            // Runs inside the window's own setRootViewController call, so this second call starts
            // and finishes while the first is still under way.
            m_Window->setRootViewController(m_Replacement);
        }

    private:
        UIWindow* m_Window;
        UIViewController* m_Replacement;
    };
}

TEST_F(RotationTests, ARootReplacedFromItsOwnAppearanceLeavesOnlyTheReplacement)
{
    RotatingController* replacement = new RotatingController(UIInterfaceOrientationMaskAll);
    ReplacingController* replacing = new ReplacingController(window, replacement);
    window->setRootViewController(replacing);
    replacing->release();
    // The outer call logs "replacing", then the inner one takes this controller down and brings
    // the replacement up. When the outer call goes on it must add nothing: a further entry would
    // mean that it had carried on with a root no longer in place.
    EXPECT_EQ((std::vector<std::string>{ "replacing", "disappear", "appear" }), s_Calls);
    EXPECT_EQ(replacement, window->rootViewController());
    ASSERT_EQ(1u, window->subviews().size());
    EXPECT_EQ(replacement->view(), window->subviews()[0]);
    replacement->release();
}

TEST_F(UIKitTests, APresentedAlertIsTappedDismissedThenAnswered)
{
    // The test never releases the alert or its action; their makers hand out autoreleased objects,
    // and the pool frees them when the test ends.
    NSAutoreleasePoolScope pool;
    UIViewController* presenter = new UIViewController();
    std::vector<std::string> seen;
    UIAlertController* alert = UIAlertController::alertControllerWithTitle("Debug", "wait", UIAlertControllerStyle::Alert);
    alert->addAction(UIAlertAction::actionWithTitle("Ok", UIAlertActionStyle::Default, [&](UIAlertAction* action) {
        // The alert is down before its handler runs.
        seen.push_back(action->title() + (UIAlertController::hostVisibleAlert() == nullptr ? " down" : " up"));
    }));
    EXPECT_FALSE(alert->hostTapAction(0)) << "not up yet";
    presenter->presentViewController(alert, false, [&] { seen.push_back("presented"); });
    EXPECT_EQ(alert, presenter->presentedViewController());
    EXPECT_EQ(presenter, alert->presentingViewController());
    EXPECT_EQ(alert, UIAlertController::hostVisibleAlert());
    // A second presentation over the same controller is refused.
    UIViewController* other = new UIViewController();
    // The refusal is silent, so the check is that presentedViewController still answers the alert.
    // The test owns other and releases it itself.
    presenter->presentViewController(other, false, nullptr);
    EXPECT_EQ(alert, presenter->presentedViewController());
    EXPECT_FALSE(alert->hostTapAction(1)) << "no second action";
    EXPECT_TRUE(alert->hostTapAction(0));
    // The completion of the presentation comes first and the handler last. The tap at index 1,
    // which has no action, leaves no entry and leaves the alert up for the tap that follows.
    EXPECT_EQ((std::vector<std::string>{ "presented", "Ok down" }), seen);
    EXPECT_EQ(nullptr, presenter->presentedViewController());
    EXPECT_EQ(nullptr, alert->presentingViewController());
    other->release();
    presenter->release();
}

TEST_F(UIKitTests, ATapWithNoAlertUpIsHeldForTheNextAlert)
{
    NSAutoreleasePoolScope pool;
    UIViewController* presenter = new UIViewController();
    int answers = 0;
    UIAlertController::hostTapOrHold();
    // A take that finds no alert must not use up the held tap, since the same call has to succeed
    // once the alert is up.
    EXPECT_FALSE(UIAlertController::hostTakeHeldTap()) << "nothing up to tap";
    UIAlertController* alert = UIAlertController::alertControllerWithTitle("Debug", "wait", UIAlertControllerStyle::Alert);
    alert->addAction(UIAlertAction::actionWithTitle("Ok", UIAlertActionStyle::Default, [&](UIAlertAction*) { ++answers; }));
    presenter->presentViewController(alert, false, nullptr);
    EXPECT_TRUE(UIAlertController::hostTakeHeldTap());
    EXPECT_EQ(1, answers);
    EXPECT_FALSE(UIAlertController::hostTakeHeldTap()) << "one tap, one answer";
    // A presenter freed while presenting lets its alert go.
    UIViewController* second = new UIViewController();
    UIAlertController* next = UIAlertController::alertControllerWithTitle("Debug", "again", UIAlertControllerStyle::Alert);
    second->presentViewController(next, false, nullptr);
    EXPECT_EQ(next, UIAlertController::hostVisibleAlert());
    second->release();
    EXPECT_EQ(nullptr, UIAlertController::hostVisibleAlert());
    // The alert state is reached through static calls and outlives the test, so it is cleared for
    // the next one.
    UIAlertController::hostReset();
    presenter->release();
}

TEST_F(UIKitTests, NoDisplayLinkTickRunsInsideANestedWait)
{
    NSAutoreleasePoolScope pool;
    NSRunLoop& runLoop = NSRunLoop::mainRunLoop();
    CADisplayLink::hostUseBackToBack([](double) {});
    NSObject* target = new NSObject();
    int ticks = 0;
    bool blockRan = false;
    CADisplayLink* link = CADisplayLink::displayLinkWithTarget(target, [&](CADisplayLink*) {
        // Only the first tick waits. Later ones just count and return, so the nested wait is
        // entered once.
        if (++ticks > 1)
            return;
        // The first tick's frame waits: blocks run meanwhile, ticks do not.
        runLoop.dispatchMainAsync([&] { blockRan = true; });
        // Five waits of 0.1 seconds leave about half a second in which a stray tick could come.
        for (int i = 0; i < 5; ++i)
            runLoop.runUntilDate(NSDate::dateWithTimeIntervalSinceNow(0.1));
        // This tick itself made the count 1, so a tick run inside the wait would show here as 2 or
        // more.
        EXPECT_EQ(1, ticks);
        EXPECT_TRUE(blockRan);
    });
    link->addToRunLoop(runLoop, NSDefaultRunLoopMode);
    for (int i = 0; i < 4; ++i)
        runLoop.runTurn();
    EXPECT_GE(ticks, 3) << "ticks go on after the wait";
    // The link's lambda refers to local variables, so the link must stop before they go out of
    // scope.
    link->invalidate();
    target->release();
    CADisplayLink::hostUseBackToBack(nullptr);
    runLoop.reset();
}
