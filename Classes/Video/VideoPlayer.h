#pragma once
// One movie played with the AVFoundation stand-in: shown in a VideoPlayerView, played with no
// target (another object attaches the AVPlayer), or decoded frame by frame into a texture for
// the renderer (local files only: an asset reader decodes, CMVideoSampling makes the textures).
// Readiness, the end of the movie and errors go to the delegate. Main thread; the end of the
// asynchronous key load comes back to the main queue.

#include "Classes/Video/CMVideoSampling.h"
#include "Platform/CoreMedia/CMTime.h"
#include "Platform/Foundation/NSKeyValueObserving.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/QuartzCore/CGGeometry.h"
#include "Platform/UIKit/UIView.h"

#include <functional>
#include <string>
#include <vector>

class AVAsset;
class AVAssetReader;
class AVAssetReaderTrackOutput;
class AVPlayer;
class AVPlayerItem;
class CMSampleBuffer;
class NSError;
class NSURL;

// A view whose layer is an AVPlayerLayer.
class VideoPlayerView : public UIView
{
public:
    const CALayerClass* layerClass() const override;
    AVPlayer* player();
    void setPlayer(AVPlayer* player);

protected:
    ~VideoPlayerView() override;
};

// What a video player tells its delegate (an object it holds strongly).
class VideoPlayerDelegate : public NSObject
{
public:
    virtual void onPlayerReady() = 0;
    virtual void onPlayerDidFinishPlayingVideo() = 0;
    // error may be null.
    virtual void onPlayerError(NSError* error) = 0;
};

class VideoPlayer : public NSObject, public NSKeyValueObserver
{
public:
    VideoPlayer();

    // The URL is a file URL.
    static bool CanPlayToTexture(NSURL* url);
    // The video's aspect equals the screen's (as the single-precision ceiling sees it).
    static bool CheckScalingModeAspectFill(CGSize videoSize, CGSize screenSize);

    VideoPlayerDelegate* delegate() const { return m_Delegate; }
    void setDelegate(VideoPlayerDelegate* delegate);
    AVPlayer* player() const { return _player; }

    bool loadVideo(NSURL* url);
    bool playToView(VideoPlayerView* view);
    bool playToTexture();
    bool playVideoPlayer();
    bool _playWithPrepareBlock(const std::function<bool()>& prepare);
    bool isPlaying() const;
    void pause();
    void resume();
    void rewind();
    // Whole seconds: the time's scale is 1.
    void seekTo(float seconds);
    void seekToTimestamp(CMTime time);
    // The current frame's texture handle, or 0; once per rendered frame.
    intptr_t curFrameTexture();
    bool setAudioVolume(float volume);

    bool readyToPlay() const { return _playerReady; }
    CGSize videoSize() const { return _videoSize; }
    CMTime duration() const { return _duration; }
    float durationSeconds() const;

    void reportError(NSError* error, const char* category);
    void reportErrorWithString(const char* error, const char* category);

    void cleanupCVTextureCache();
    void cleanupAssetReader();
    void cleanupPlayer();
    void unloadPlayer();

    void prepareAsset(AVAsset* asset, const std::vector<std::string>& keys);
    bool prepareReader();
    void observeValueForKeyPath(const std::string& keyPath, NSObject* object, const NSKeyValueChange& change, void* context) override;
    void playerItemDidReachEnd();
    void audioRouteChanged();

    // The process-wide flag the first route change sets (tests clear it).
    static bool AudioRouteChanged();
    static void hostResetAudioRouteChanged();

protected:
    ~VideoPlayer() override;

private:
    void BecomeReady();

    VideoPlayerDelegate* m_Delegate = nullptr; // retained
    AVPlayerItem* _playerItem = nullptr;       // retained
    AVPlayer* _player = nullptr;               // retained
    AVAssetReader* _reader = nullptr;          // retained
    AVAssetReaderTrackOutput* _videoOut = nullptr; // retained
    CMSampleBuffer* _cmSampleBuffer = nullptr; // owned
    CMVideoSampling _videoSampling{};
    CMTime _duration;
    CMTime _curTime;
    CMTime _curFrameTimestamp;
    CMTime _lastFrameTimestamp;
    CGSize _videoSize{};
    bool _playerReady = false;
    bool _assetReady = false;
    bool _itemReady = false;

    NSNotificationCenter::ObserverToken m_EndObserver = 0;
    NSNotificationCenter::ObserverToken m_RouteObserver = 0;
};
