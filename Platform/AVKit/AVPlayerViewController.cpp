/*
 * Keeps the player and display settings, and answers the orientation and status bar queries
 * through two function pointers shared by all controllers. While a pointer is null, the base class
 * answers.
 */
#include "Platform/AVKit/AVPlayerViewController.h"

#include "Platform/AVFoundation/AVPlayer.h"
#include "Platform/AVFoundation/AVPlayerLayer.h"

namespace
{
    AVPlayerViewController::SupportedOrientations s_SupportedOrientations = nullptr;
    AVPlayerViewController::PrefersStatusBarHidden s_PrefersStatusBarHidden = nullptr;
}

AVPlayerViewController::AVPlayerViewController() : m_Gravity(AVLayerVideoGravityResizeAspect)
{
}

AVPlayerViewController::~AVPlayerViewController()
{
    NSReleaseAndClear(m_Player);
}

void AVPlayerViewController::setPlayer(AVPlayer* player)
{
    // Retaining first matters when the same player is set again: releasing first could drop its
    // last reference.
    if (player != nullptr)
        player->retain();
    NSReleaseAndClear(m_Player);
    m_Player = player;
}

UIInterfaceOrientationMask AVPlayerViewController::supportedInterfaceOrientations()
{
    return s_SupportedOrientations != nullptr ? s_SupportedOrientations(this) : UIViewController::supportedInterfaceOrientations();
}

bool AVPlayerViewController::prefersStatusBarHidden()
{
    return s_PrefersStatusBarHidden != nullptr ? s_PrefersStatusBarHidden(this) : UIViewController::prefersStatusBarHidden();
}

void AVPlayerViewController::replaceMethods(SupportedOrientations orientations, PrefersStatusBarHidden statusBarHidden)
{
    // Existing controllers use the new functions from their next query, since the pointers are
    // read on each call.
    s_SupportedOrientations = orientations;
    s_PrefersStatusBarHidden = statusBarHidden;
}
