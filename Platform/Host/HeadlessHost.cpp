/*
 * Runs the application without a window by pointing process-wide settings (screen, clock, display
 * link, drawable wait, capture) at a fixed clock in the constructor and putting several of them
 * back in the destructor. Each turn, deliverPendingEvents first tries the still capture, then
 * either handles a visible alert or hands the replay its due events. keepRunning decides the end
 * from the frame count, the replay, a failed capture or an empty run loop, and once it has said no
 * it keeps saying so.
 */
#include "Platform/Host/HeadlessHost.h"

#include "Platform/EAGL/EAGLContext.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/QuartzCore/CADisplayLink.h"
#include "Platform/QuartzCore/CAMetalLayer.h"
#include "Platform/Host/HostClock.h"
#include "Platform/Host/HostInputReplay.h"
#include "Platform/Host/HostTouches.h"
#include "Platform/Host/HostOptions.h"
#include "Platform/UIKit/UIAlertController.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIWindow.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace
{
    constexpr double kHeadlessDrawableWaitSeconds = 300.0;
}

void ApplyHostScreenOptions(const HostOptions& options)
{
    // The size is the portrait one; the device's orientation turns the interface from there.
    UIScreen* screen = UIScreen::mainScreen();
    // An earlier call may have left the interface turned, so it goes back to 1 before the portrait
    // size is set.
    screen->hostSetInterfaceOrientation(1);
    UIScreen::hostSetMainScreen(options.screenWidth, options.screenHeight, options.screenScale);
    UIDevice::currentDevice().hostSetOrientation(options.orientation);
    screen->hostSetInterfaceOrientation(options.orientation);
    UIScreen::hostSetSafeAreaInsets(options.safeArea);
}

void SayUnseenAlert(const UIAlertController& alert)
{
    // An alert without actions is printed with empty brackets.
    std::printf("alert: %s: %s [%s]\n", alert.title().c_str(), alert.message().c_str(), alert.actions().empty() ? "" : alert.actions()[0]->title().c_str());
    std::fflush(stdout);
}

void AnswerUnseenAlert(UIAlertController& alert)
{
    SayUnseenAlert(alert);
    // Tapped last: the line above needs the alert's texts, and the tap may end the alert.
    alert.hostTapAction(0);
}

void HeadlessHost::openURLRequested(const char* url)
{
    if (m_LogURLs)
        PrintOpenedURL(url);
}

HeadlessHost::HeadlessHost(const HostOptions& options, double ticksPerSecond, HostInputReplay* replay)
    : m_FrameLimit(options.frames), m_AlertDelay(options.alertDelay), m_Replay(replay), m_LogURLs(options.logURLs)
{
    // A copy, because a replay's recorded screen overrides the size, scale and insets asked for; a
    // recorded orientation of 0 keeps the option's.
    HostOptions screenOptions = options;
    if (replay != nullptr)
    {
        const HostInputScreen& screen = replay->screen();
        screenOptions.screenWidth = screen.width;
        screenOptions.screenHeight = screen.height;
        screenOptions.screenScale = screen.scale;
        screenOptions.safeArea = UIEdgeInsets{ screen.top, screen.left, screen.bottom, screen.right };
        if (screen.orientation != 0)
            screenOptions.orientation = screen.orientation;
    }
    ApplyHostScreenOptions(screenOptions);
    HostClock::UseFixed(ticksPerSecond);
    // On the fixed clock every frame is drawn and captured, however long the GPU takes: a
    // drawable waited for is never given up on as a real layer does after a second (the Metal
    // stand-in under the sanitizers can be that slow), within what a watchdog allows.
    CAMetalLayer::hostSetDefaultDrawableWait(kHeadlessDrawableWaitSeconds);
    EAGLContext::hostUseSurfacelessDisplay(true);
    if (!options.capture.empty())
    {
        std::error_code error;
        std::filesystem::create_directories(options.capture, error);
        // The constructor does not fail here: the kept message makes captureFailed true, so the
        // first keepRunning ends the run.
        if (error)
            m_CaptureError = "no capture folder '" + options.capture + "' (" + error.message() + ")";
        else
        {
            EAGLContext::hostSetCaptureFolder(options.capture, true);
            CAMetalLayer::hostSetCaptureSink(&EAGLContext::hostCaptureImage);
            m_Capturing = true;
        }
    }
    NSRunLoop::mainRunLoop().setClock(&HostClock::SecondsSinceStartup);
    // The display link moves the clock by seconds, which become ticks: at 30 ticks per second, a
    // step of 1/60 s is half a tick.
    CADisplayLink::hostUseBackToBack(&HostClock::AdvanceSeconds);
    if (replay != nullptr)
        replay->Start();
}

HeadlessHost::~HeadlessHost()
{
    // These settings belong to the process, not to this object, so a later host or test would
    // inherit them; the clock mode, the screen and the surfaceless display stay as set.
    HostTouches::Clear();
    UIAlertController::hostReset();
    CADisplayLink::hostUseBackToBack(nullptr);
    CAMetalLayer::hostSetCaptureSink(nullptr);
    CAMetalLayer::hostSetDefaultDrawableWait(1.0);
    EAGLContext::hostSetCaptureFolder("");
    NSRunLoop::mainRunLoop().setClock(nullptr);
}

void HeadlessHost::CaptureFrontImage()
{
    if (!m_Capturing || m_StillCaptured || EAGLContext::hostPresentCount() != 0)
        return;
    UIWindow* window = UIWindow::keyWindow();
    const UIImage* image = window != nullptr && !window->hidden() ? window->hostFrontImage() : nullptr;
    if (image == nullptr)
        return;
    // Marked only once an image was found, so turns without a visible key window or an image try
    // again until the first present.
    m_StillCaptured = true;
    EAGLContext::hostCaptureImage(image->pixels().data(), image->pixelWidth(), image->pixelHeight());
}

void HeadlessHost::finishCapture()
{
    EAGLContext::hostFinishCapture();
}

bool HeadlessHost::captureFailed() const
{
    return !m_CaptureError.empty() || EAGLContext::hostCaptureFailed();
}

void HeadlessHost::deliverPendingEvents()
{
    CaptureFrontImage();
    // While an alert is up the replay's due events are held back; only its alert taps are asked
    // for, in TapWaitingAlert.
    if (UIAlertController::hostVisibleAlert() != nullptr)
    {
        TapWaitingAlert();
        return;
    }
    m_AlertFrames = 0;
    if (m_Replay != nullptr)
        m_Replay->DeliverDue();
}

void HeadlessHost::TapWaitingAlert()
{
    UIAlertController* alert = UIAlertController::hostVisibleAlert();
    // A tap line delivered before the alert came up, else the replay's next line when it taps;
    // else the alert delay, so that no unattended run waits for ever.
    const bool lineTaps = UIAlertController::hostHasHeldTap() || (m_Replay != nullptr && m_Replay->TakeAlertTap());
    // With a delay of 3, the first two turns count to 1 and 2 and return, and the third taps. A
    // delay of 0 or 1 taps on the first turn.
    if (!lineTaps && ++m_AlertFrames < m_AlertDelay)
        return;
    // Cleared so that an alert brought up by this tap waits its own full delay.
    m_AlertFrames = 0;
    if (!UIAlertController::hostHasHeldTap())
        return AnswerUnseenAlert(*alert);
    SayUnseenAlert(*alert);
    UIAlertController::hostTakeHeldTap();
}

bool HeadlessHost::keepRunning()
{
    // The decision is final: m_Ending also makes frameDone count later frames as quit frames.
    if (!m_Ending)
    {
        // A frame limit outranks the replay's end: with a limit set, a finished replay alone does
        // not stop the run.
        const bool replayOver = m_Replay != nullptr && m_FrameLimit == 0 && m_Replay->finished();
        // Without events nothing can ever run again once the loop is empty.
        const bool countOrIdle = (m_FrameLimit != 0 && m_Frames >= m_FrameLimit) || !NSRunLoop::mainRunLoop().hasPendingWork();
        m_Ending = replayOver || captureFailed() || countOrIdle;
    }
    return !m_Ending;
}
