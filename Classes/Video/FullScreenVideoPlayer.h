#pragma once
// One movie full screen over the game through the movie controller, the engine paused while it
// runs. It ends by itself, by an error, by a touch (when asked) or by the controller's
// dismissal; each way ends in finish, which tears the movie down and resumes the engine. A movie
// that is not ready to play 15 seconds after it started ends with an error, so a load that never
// completes cannot keep the game paused. One playback at a time, in CurrentFullScreenPlayback.
// Main thread.

#include "Classes/Video/VideoPlayer.h"
#include "Platform/UIKit/UIGestureRecognizer.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/Foundation/NSRunLoop.h"

#include <mutex>

class AVPlayerViewController;
class NSURL;

// A tap recogniser that recognises as the touch goes down.
class UICancelGestureRecognizer : public UITapGestureRecognizer
{
public:
    using UITapGestureRecognizer::UITapGestureRecognizer;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
};

// The background colour of the movie's view (device RGB, 0 to 1).
struct TrelmMovieColor
{
    CGFloat red, green, blue, alpha;
};

class AVKitVideoPlayback : public VideoPlayerDelegate, public UIViewControllerTransitioningDelegate, public UIGestureRecognizerDelegate
{
public:
    // Seconds a started movie may take to become ready before it ends with an error.
    static constexpr double kReadyTimeoutSeconds = 15.0;

    // Pauses the engine, keeps the settings and starts the movie in the next run-loop turn.
    // gravity: an AVLayerVideoGravity text.
    static AVKitVideoPlayback* initAndPlay(NSURL* url, TrelmMovieColor bgColor, bool showControls, const char* videoGravity, bool cancelOnTouch);

    void actuallyStartTheMovie(NSURL* url);
    void handleTap(UIGestureRecognizer* recognizer);
    void onPlayerReady() override;
    void onPlayerDidFinishPlayingVideo() override;
    void onPlayerError(NSError* error) override;
    void onPlayerTryResume();
    NSObject* animationControllerForDismissedController(UIViewController* dismissed) override;
    // Tears the movie down once; later calls change nothing.
    void finish();

    AVPlayerViewController* videoViewController() const { return m_VideoViewController; }
    VideoPlayer* videoPlayer() const { return m_VideoPlayer; }

protected:
    ~AVKitVideoPlayback() override;

private:
    AVKitVideoPlayback() = default;
    void ReadyTimedOut();
    void TearDown();

    AVPlayerViewController* m_VideoViewController = nullptr; // retained
    VideoPlayer* m_VideoPlayer = nullptr;                     // retained
    TrelmMovieColor m_BgColor{};
    const char* m_VideoGravity = nullptr;
    bool m_ShowControls = false;
    bool m_CancelOnTouch = false;
    NSRunLoop::TimerToken m_ReadyTimer = 0;
    std::recursive_mutex m_Lock; // finish's: a finish inside a finish tears down once
};

// The playback being shown, or null.
AVKitVideoPlayback* CurrentFullScreenPlayback();

bool TrelmIsFullScreenMoviePlaying();
// Resumes a movie an interruption paused (the activation path calls it).
void TrelmFullScreenMovieTryResume();

// The engine's entry: plays the movie file at path full screen. scalingMode 0 fits the movie
// inside the screen (aspect fit), 1 fills it (aspect fill), 2 stretches it. False (nothing
// starts) while another movie plays or for an empty path.
bool TrelmPlayFullScreenMovie(const char* path, TrelmMovieColor color, bool showControls, int scalingMode, bool cancelOnTouch);
