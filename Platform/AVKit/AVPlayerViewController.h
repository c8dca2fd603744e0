#pragma once
// The system's movie controller: a view controller that shows a player with or without the
// standard controls. Nothing is drawn here; its settings are kept for the presenter to read.
// Two of its answers are replaceable once for the process (what the platform's runtime lets an
// application do to the class): the supported orientations and whether the status bar hides.
// Main thread.

#include "Platform/UIKit/UIViewController.h"

class AVPlayer;

class AVPlayerViewController : public UIViewController
{
public:
    typedef UIInterfaceOrientationMask (*SupportedOrientations)(AVPlayerViewController* self);
    typedef bool (*PrefersStatusBarHidden)(AVPlayerViewController* self);

    AVPlayerViewController();

    AVPlayer* player() const { return m_Player; }
    void setPlayer(AVPlayer* player); // retained
    bool showsPlaybackControls() const { return m_ShowsControls; }
    void setShowsPlaybackControls(bool shows) { m_ShowsControls = shows; }
    // An AVLayerVideoGravity text; AVLayerVideoGravityResizeAspect at first.
    const char* videoGravity() const { return m_Gravity; }
    void setVideoGravity(const char* gravity) { m_Gravity = gravity; }
    bool allowsPictureInPicturePlayback() const { return m_AllowsPictureInPicture; }
    // Kept only: there is no picture in picture here.
    void setAllowsPictureInPicturePlayback(bool allows) { m_AllowsPictureInPicture = allows; }

    UIInterfaceOrientationMask supportedInterfaceOrientations() override;
    bool prefersStatusBarHidden() override;

    // Replaces the two answers for every controller of the class; null puts back the defaults
    // (the view controller's). The class's set-up calls it once.
    static void replaceMethods(SupportedOrientations orientations, PrefersStatusBarHidden statusBarHidden);

protected:
    ~AVPlayerViewController() override;

private:
    AVPlayer* m_Player = nullptr;
    bool m_ShowsControls = true;
    const char* m_Gravity;
    bool m_AllowsPictureInPicture = true;
};
