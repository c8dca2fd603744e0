/*
 * A movie runs as one AVKitVideoPlayback held in s_Current, from the accepted request until its
 * teardown. TrelmPlayFullScreenMovie creates it and pauses the engine, a later run-loop turn
 * builds the controller and player, and onPlayerReady puts the controller on screen. The end of
 * the movie, an error, a tap, the timeout and a dismissal all lead to finish. These paths can
 * trigger one another, so the methods clear or test the fields and hold an extra reference around
 * calls that may end the playback.
 */
#include "Classes/Video/FullScreenVideoPlayer.h"

#include "Classes/TrelmAppController.h"
#include "Classes/TrelmPause.h"
#include "Platform/AVFoundation/AVPlayerLayer.h"
#include "Platform/AVKit/AVPlayerViewController.h"
#include "Platform/Foundation/FoundationValues.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/UIKit/UIView.h"

#include <cstring>

namespace
{
    // Set while the movie is still loading, so a second request is refused before anything is
    // visible.
    AVKitVideoPlayback* s_Current = nullptr; // retained

    UIViewController* RootViewController()
    {
        TrelmAppController* app = GetAppController();
        return app != nullptr ? app->rootViewController() : nullptr;
    }

    // The movie turns exactly as the game does.
    UIInterfaceOrientationMask MovieSupportedOrientations(AVPlayerViewController*)
    {
        UIViewController* root = RootViewController();
        return root != nullptr ? root->supportedInterfaceOrientations() : UIInterfaceOrientationMaskAllButUpsideDown;
    }

    // The status bar shows exactly when the controls do.
    bool MoviePrefersStatusBarHidden(AVPlayerViewController*)
    {
        if (s_Current != nullptr && s_Current->videoViewController() != nullptr)
            return !s_Current->videoViewController()->showsPlaybackControls();
        // Without a movie controller the game's own root controller decides.
        UIViewController* root = RootViewController();
        return root != nullptr && root->prefersStatusBarHidden();
    }

    // The replacement is made on the class, not on one controller, so the local static runs it at
    // the first playback and skips it afterwards.
    void SetUpClassOnce()
    {
        static const bool replaced = [] {
            AVPlayerViewController::replaceMethods(&MovieSupportedOrientations, &MoviePrefersStatusBarHidden);
            return true;
        }();
        (void)replaced;
    }
}

void UICancelGestureRecognizer::touchesBegan(const UITouchSet&, UIEvent*)
{
    // Ending at touch down gives handleTap the state it waits for without the finger being lifted.
    setState(UIGestureRecognizerStateEnded);
}

AVKitVideoPlayback* AVKitVideoPlayback::initAndPlay(NSURL* url, TrelmMovieColor bgColor, bool showControls, const char* videoGravity, bool cancelOnTouch)
{
    SetUpClassOnce();
    AVKitVideoPlayback* playback = new AVKitVideoPlayback();
    TrelmPause(1);
    playback->m_BgColor = bgColor;
    playback->m_ShowControls = showControls;
    // The pointer alone is kept and is read in a later run-loop turn, so the text must live that
    // long. TrelmPlayFullScreenMovie passes the AVLayerVideoGravity constants.
    playback->m_VideoGravity = videoGravity;
    playback->m_CancelOnTouch = cancelOnTouch;
    // The caller releases its URL as soon as this method returns; the copy captured by the block
    // keeps it alive until the movie starts.
    NSStrong<NSURL> heldURL(url);
    // Waiting a turn, even with a delay of 0, lets the caller store the playback in s_Current
    // first. A load that failed inside this call would otherwise finish before the slot was
    // filled.
    NSRunLoop::mainRunLoop().performAfterDelay(playback, [playback, heldURL] { playback->actuallyStartTheMovie(heldURL.get()); }, 0.0);
    return playback;
}

AVKitVideoPlayback::~AVKitVideoPlayback()
{
    finish();
}

void AVKitVideoPlayback::actuallyStartTheMovie(NSURL* url)
{
    NSAutoreleasePoolScope pool;
    AVPlayerViewController* controller = new AVPlayerViewController();
    m_VideoViewController = controller;
    controller->setShowsPlaybackControls(m_ShowControls);
    controller->view()->layer()->setBackgroundColor(m_BgColor.red, m_BgColor.green, m_BgColor.blue, m_BgColor.alpha);
    controller->setVideoGravity(m_VideoGravity);
    controller->setTransitioningDelegate(this);
    controller->setAllowsPictureInPicturePlayback(false);

    if (m_CancelOnTouch)
    {
        UICancelGestureRecognizer* recognizer = new UICancelGestureRecognizer([this](UIGestureRecognizer* r) { handleTap(r); });
        recognizer->setDelegate(this);
        controller->view()->addGestureRecognizer(recognizer);
        // The view retains the recogniser, so the reference from new is given back.
        recognizer->release();
    }

    m_VideoPlayer = new VideoPlayer();
    // The delegate and the timer are in place before loadVideo, so a result reported during that
    // call is handled like a later one.
    m_VideoPlayer->setDelegate(this);
    // A load that never completes ends the movie instead of keeping the game paused for ever.
    m_ReadyTimer = NSRunLoop::mainRunLoop().scheduleTimer(kReadyTimeoutSeconds, false, [this] { ReadyTimedOut(); });
    m_VideoPlayer->loadVideo(url);
}

void AVKitVideoPlayback::ReadyTimedOut()
{
    // The timer fires once and is spent, so TearDown must not find its token. The strong reference
    // below keeps the player alive while its error report leads to finish, which releases it.
    m_ReadyTimer = 0;
    if (m_VideoPlayer != nullptr && !m_VideoPlayer->readyToPlay())
        NSStrong<VideoPlayer>(m_VideoPlayer)->reportErrorWithString("movie did not become ready", "prepareAsset");
}

void AVKitVideoPlayback::handleTap(UIGestureRecognizer* recognizer)
{
    if (m_CancelOnTouch && recognizer->state() == UIGestureRecognizerStateEnded)
        finish();
}

void AVKitVideoPlayback::onPlayerReady()
{
    // Both are null once finish has run, so a late ready report is ignored.
    if (m_VideoViewController == nullptr || m_VideoPlayer == nullptr)
        return;
    // Playing or presenting may end the movie and drop the last reference to this object.
    NSStrong<AVKitVideoPlayback> keep(this);
    m_VideoViewController->setPlayer(m_VideoPlayer->player());
    TrelmAppController* app = GetAppController();
    const CGSize screen = app != nullptr && app->rootView() != nullptr ? app->rootView()->bounds().size : CGSize{};
    // Aspect fill replaces plain aspect fit alone; a fill or stretch the caller chose stays. The
    // gravities are compared as text, not by pointer.
    if (VideoPlayer::CheckScalingModeAspectFill(m_VideoPlayer->videoSize(), screen)
        && std::strcmp(m_VideoViewController->videoGravity(), AVLayerVideoGravityResizeAspect) == 0)
        m_VideoViewController->setVideoGravity(AVLayerVideoGravityResizeAspectFill);
    m_VideoPlayer->playVideoPlayer();
    UIViewController* top = app != nullptr ? app->topMostController() : nullptr;
    if (top != nullptr && top != m_VideoViewController && !m_VideoViewController->isBeingPresented())
        top->presentViewController(m_VideoViewController, false, nullptr);
}

void AVKitVideoPlayback::onPlayerDidFinishPlayingVideo()
{
    finish();
}

void AVKitVideoPlayback::onPlayerError(NSError*)
{
    finish();
}

void AVKitVideoPlayback::onPlayerTryResume()
{
    // After a teardown the player is null and there is nothing to resume.
    if (m_VideoPlayer != nullptr && !m_VideoPlayer->isPlaying())
        m_VideoPlayer->resume();
}

// UIKit asks for an animator when a dismissal begins, which serves here as the sign that the movie
// was closed. Returning null keeps the standard transition.
NSObject* AVKitVideoPlayback::animationControllerForDismissedController(UIViewController* dismissed)
{
    if (dismissed != nullptr && dismissed == m_VideoViewController)
        finish();
    return nullptr;
}

// A retain count of zero means the destructor is calling, and then no reference is taken, as
// releasing it would start the destruction again. The mutex is recursive because dismissing the
// controller in TearDown can call finish again on the same thread.
void AVKitVideoPlayback::finish()
{
    // Dropping the slot may drop the last reference to this playback: it lives past the lock.
    NSObject* keep = retainCount() > 0 ? retain() : nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        TearDown();
    }
    if (keep != nullptr)
        keep->release();
}

void AVKitVideoPlayback::TearDown()
{
    if (m_ReadyTimer != 0)
    {
        NSRunLoop::mainRunLoop().invalidateTimer(m_ReadyTimer);
        m_ReadyTimer = 0;
    }
    TrelmAppController* app = GetAppController();
    // Dismisses the controller when it is on top and not already on its way out, as it is when the
    // user closed it.
    if (m_VideoViewController != nullptr && app != nullptr && app->topMostController() == m_VideoViewController
        && !m_VideoViewController->isBeingDismissed())
        m_VideoViewController->dismissViewControllerAnimated(false, nullptr);
    if (VideoPlayer* player = m_VideoPlayer)
    {
        // The field is cleared before the player is unloaded, so a callback from the unload finds
        // null and does not unload it twice.
        m_VideoPlayer = nullptr;
        player->unloadPlayer();
        player->release();
    }
    NSReleaseAndClear(m_VideoViewController);
    // A playback that is not the current one leaves the slot alone.
    if (s_Current == this)
        NSReleaseAndClear(s_Current);
    if (TrelmIsPaused())
        TrelmPause(0);
}

AVKitVideoPlayback* CurrentFullScreenPlayback()
{
    return s_Current;
}

bool TrelmIsFullScreenMoviePlaying()
{
    return s_Current != nullptr;
}

void TrelmFullScreenMovieTryResume()
{
    if (s_Current != nullptr)
        NSStrong<AVKitVideoPlayback>(s_Current)->onPlayerTryResume();
}

bool TrelmPlayFullScreenMovie(const char* path, TrelmMovieColor color, bool showControls, int scalingMode, bool cancelOnTouch)
{
    if (path == nullptr || path[0] == '\0' || s_Current != nullptr)
        return false;
    // Any value other than 1 or 2, such as 0 or 7, gives aspect fit.
    const char* gravity = scalingMode == 1 ? AVLayerVideoGravityResizeAspectFill : scalingMode == 2 ? AVLayerVideoGravityResize : AVLayerVideoGravityResizeAspect;
    NSURL* url = NSURL::fileURLWithPath(path);
    // The slot takes over the reference from new; TearDown releases it.
    s_Current = AVKitVideoPlayback::initAndPlay(url, color, showControls, gravity, cancelOnTouch);
    url->release();
    return true;
}
