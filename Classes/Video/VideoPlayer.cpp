/*
 * Plays one movie through an AVPlayer and can also decode a local file's frames into a texture
 * with a separate asset reader. loadVideo loads the asset's keys asynchronously, prepareAsset
 * builds the item and player on the main queue, and the key-value observations then set
 * _assetReady and _itemReady; once both hold, BecomeReady tells the delegate. Before that the play
 * functions return false. In texture mode the AVPlayer serves as the clock: curFrameTexture
 * compares its time with the timestamps of the reader's samples to pick a frame. unloadPlayer
 * takes this apart again and clears the readiness flags.
 */
#include "Classes/Video/VideoPlayer.h"

#include "Platform/AVFoundation/AVAsset.h"
#include "Platform/AVFoundation/AVAssetReader.h"
#include "Platform/AVFoundation/AVAudioMix.h"
#include "Platform/AVFoundation/AVAudioSession.h"
#include "Platform/AVFoundation/AVPlayer.h"
#include "Platform/AVFoundation/AVPlayerItem.h"
#include "Platform/AVFoundation/AVPlayerLayer.h"
#include "Platform/CoreMedia/CMSampleBuffer.h"
#include "Platform/CoreVideo/CVPixelBuffer.h"
#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSRunLoop.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
    // Shared by the players of the process. Playback does not clear it, so once a route change has
    // set it, curFrameTexture restarts a stopped player on each call.
    std::atomic<bool> s_AudioRouteChanged{false};

    // Tokens that tell the two observations apart in observeValueForKeyPath. They are compared and
    // not dereferenced, so they need only differ.
    void* const kStatusContext = reinterpret_cast<void*>(1);
    void* const kCurrentItemContext = reinterpret_cast<void*>(2);
    // Initial makes the observer run during addObserver as well, so a value that is already set,
    // such as the item a new player was built with, is not missed.
    const unsigned kNewAndInitial = NSKeyValueObservingOptionNew | NSKeyValueObservingOptionInitial;

    bool IsFileURL(NSURL* url)
    {
        return url != nullptr && std::strncmp(url->absoluteString(), "file://", 7) == 0;
    }

    // Retains the new object before releasing the old. If both are the same object with one
    // reference left, the count goes 1, 2, 1; the other order would destroy it before it is
    // stored. A null object just clears the field.
    template<typename T> void Hold(T*& field, T* object)
    {
        if (object != nullptr)
            object->retain();
        NSReleaseAndClear(field);
        field = object;
    }
}

// --- VideoPlayerView ---

const CALayerClass* VideoPlayerView::layerClass() const
{
    // The view's layer is made from this class, which is what makes the static casts in player and
    // setPlayer valid.
    return AVPlayerLayer::layerClass();
}

AVPlayer* VideoPlayerView::player()
{
    return static_cast<AVPlayerLayer*>(layer())->player();
}

void VideoPlayerView::setPlayer(AVPlayer* player)
{
    static_cast<AVPlayerLayer*>(layer())->setPlayer(player);
}

VideoPlayerView::~VideoPlayerView()
{
    // The UIView part is destroyed after this body, so the layer is still there to let go of its
    // player.
    setPlayer(nullptr);
}

// --- VideoPlayer ---

VideoPlayer::VideoPlayer() : _duration(kCMTimeZero), _curTime(kCMTimeZero), _curFrameTimestamp(kCMTimeZero), _lastFrameTimestamp(kCMTimeZero)
{
}

VideoPlayer::~VideoPlayer()
{
    // The observations hold this player weakly: they end before it goes.
    unloadPlayer();
    NSReleaseAndClear(m_Delegate);
}

bool VideoPlayer::CanPlayToTexture(NSURL* url)
{
    return IsFileURL(url);
}

// Scales both sides by videoAspect / screenAspect and asks whether they are unchanged after
// rounding up. For 1280x720 on 667x375 the ratio is about 0.9995, giving 1279.4 and 719.6, which
// round up to 1280 and 720: a match. The tolerance is one-sided, since a ratio slightly above 1
// rounds up past the video's own size and fails.
bool VideoPlayer::CheckScalingModeAspectFill(CGSize videoSize, CGSize screenSize)
{
    const double videoAspect = videoSize.width / videoSize.height;
    const double screenAspect = screenSize.width / screenSize.height;
    // Narrowing to float first drops the tiny excess a double product can carry, which the ceiling
    // would otherwise turn into a whole extra pixel.
    return videoSize.width == std::ceil(float(videoSize.width * videoAspect / screenAspect))
        && videoSize.height == std::ceil(float(videoSize.height * videoAspect / screenAspect));
}

void VideoPlayer::setDelegate(VideoPlayerDelegate* delegate)
{
    Hold(m_Delegate, delegate);
}

bool VideoPlayer::loadVideo(NSURL* url)
{
    // The factories answer autoreleased objects: they live to the end of this call.
    NSAutoreleasePoolScope pool;
    AVURLAsset* asset = AVURLAsset::URLAssetWithURL(url, nullptr);
    if (asset == nullptr)
        return false;
    const std::vector<std::string> keys = { "tracks", "playable" };
    // The callbacks run after this call and its pool have ended, so they carry strong references
    // to the player and the asset.
    NSStrong<VideoPlayer> self(this);
    NSStrong<AVURLAsset> held(asset);
    asset->loadValuesAsynchronouslyForKeys(keys, [self, held, keys] {
        dispatch_async_main([self, held, keys] { self->prepareAsset(held.get(), keys); });
    });
    // True means only that the load has begun. Failures such as a file that does not exist reach
    // the delegate later.
    return true;
}

void VideoPlayer::prepareAsset(AVAsset* asset, const std::vector<std::string>& keys)
{
    NSAutoreleasePoolScope pool;
    for (const std::string& key : keys)
    {
        NSError* error = nullptr;
        // A failed key stops here, before the current item is touched, so a movie loaded earlier
        // stays in place.
        if (asset->statusOfValueForKey(key, &error) == AVKeyValueStatusFailed)
        {
            reportError(error, "prepareAsset");
            return;
        }
    }
    if (!asset->playable())
    {
        reportErrorWithString("Item cannot be played", "prepareAsset");
        return;
    }

    NSNotificationCenter& center = NSNotificationCenter::defaultCenter();
    if (_playerItem != nullptr)
    {
        _playerItem->removeObserver(this, "status");
        center.removeObserver(m_EndObserver);
        m_EndObserver = 0;
        NSReleaseAndClear(_playerItem);
    }

    Hold(_playerItem, AVPlayerItem::playerItemWithAsset(asset));
    _playerItem->addObserver(this, "status", kNewAndInitial, kStatusContext);
    // Filtered by sender, so the end of another player's item does not reach this delegate.
    m_EndObserver = center.addObserver(this, [this](const NSNotification&) { playerItemDidReachEnd(); }, AVPlayerItemDidPlayToEndTimeNotification,
        _playerItem);

    if (_player == nullptr)
    {
        Hold(_player, AVPlayer::playerWithPlayerItem(_playerItem));
        _player->addObserver(this, "currentItem", kNewAndInitial, kCurrentItemContext);
        _player->setAllowsExternalPlayback(false);
        AVAudioSession::sharedInstance()->setActive(true, nullptr);
        m_RouteObserver = center.addObserver(this, [this](const NSNotification&) { audioRouteChanged(); }, AVAudioSessionRouteChangeNotification, nullptr);
    }

    // A newly made player already has the item and is only put at the start. A player kept from an
    // earlier load still has the old item, and swapping it fires the currentItem observation
    // again.
    if (_player->currentItem() == _playerItem)
        _player->seekToTime(kCMTimeZero);
    else
        _player->replaceCurrentItemWithPlayerItem(_playerItem);
}

void VideoPlayer::observeValueForKeyPath(const std::string&, NSObject* object, const NSKeyValueChange& change, void* context)
{
    if (context == kCurrentItemContext)
    {
        // A player without an item reports NSNull here. The item and status reports may come in
        // either order: each branch sets its own flag and the later one completes readiness.
        if (change.newValue != NSNull::null())
        {
            _itemReady = true;
            if (_assetReady)
                BecomeReady();
        }
    }
    else if (context == kStatusContext)
    {
        NSNumber* number = dynamic_cast<NSNumber*>(change.newValue);
        const long status = number != nullptr ? long(number->longLongValue()) : AVPlayerItemStatusUnknown;
        if (status == AVPlayerItemStatusReadyToPlay)
        {
            AVAsset* asset = _playerItem != nullptr ? _playerItem->asset() : nullptr;
            const std::vector<AVAssetTrack*> video = asset != nullptr ? asset->tracksWithMediaType(AVMediaTypeVideo) : std::vector<AVAssetTrack*>();
            if (!video.empty())
                _videoSize = video[0]->naturalSize();
            _duration = _playerItem != nullptr ? _playerItem->duration() : kCMTimeZero;
            _assetReady = true;
            if (_itemReady)
                BecomeReady();
        }
        else if (status == AVPlayerItemStatusFailed)
        {
            AVPlayerItem* item = dynamic_cast<AVPlayerItem*>(object);
            reportError(item != nullptr ? item->error() : nullptr, "prepareAsset");
        }
    }
}

void VideoPlayer::BecomeReady()
{
    // Status can be reported again, for instance after another load. The delegate hears of
    // readiness once until unloadPlayer clears the flag.
    if (_playerReady)
        return;
    // Set before the callback so that the delegate can start playback from inside onPlayerReady.
    // The strong references keep player and delegate alive until it returns, even if it drops
    // them.
    _playerReady = true;
    NSStrong<VideoPlayer> keep(this);
    if (m_Delegate != nullptr)
        NSStrong<VideoPlayerDelegate>(m_Delegate)->onPlayerReady();
}

bool VideoPlayer::_playWithPrepareBlock(const std::function<bool()>& prepare)
{
    if (!_playerReady || (prepare && !prepare()))
        return false;
    _curFrameTimestamp = _lastFrameTimestamp = kCMTimeZero;
    _player->play();
    return true;
}

bool VideoPlayer::playToView(VideoPlayerView* view)
{
    return _playWithPrepareBlock([this, view] {
        view->setPlayer(_player);
        return true;
    });
}

bool VideoPlayer::playToTexture()
{
    return _playWithPrepareBlock([this] { return prepareReader(); });
}

bool VideoPlayer::playVideoPlayer()
{
    return _playWithPrepareBlock(nullptr);
}

bool VideoPlayer::isPlaying() const
{
    return _playerReady && _player->rate() != 0.0f;
}

void VideoPlayer::pause()
{
    if (_playerReady && _player->rate() != 0.0f)
        _player->pause();
}

void VideoPlayer::resume()
{
    if (_playerReady && _player->rate() == 0.0f)
    {
        // Seeks to where the player already stands; the point is that the frame timestamps are
        // brought to the player's time.
        seekToTimestamp(_player->currentTime());
        _player->play();
    }
}

void VideoPlayer::rewind()
{
    seekToTimestamp(kCMTimeZero);
}

void VideoPlayer::seekTo(float seconds)
{
    seekToTimestamp(CMTimeMakeWithSeconds(seconds, 1));
}

void VideoPlayer::seekToTimestamp(CMTime time)
{
    if (_player != nullptr)
        _player->seekToTime(time, kCMTimeZero, kCMTimeZero);
    // Equal timestamps mean that no new frame is pending: curFrameTexture makes a texture only
    // after reading a later sample.
    _curFrameTimestamp = _lastFrameTimestamp = time;
}

float VideoPlayer::durationSeconds() const
{
    return CMTIME_IS_VALID(_duration) ? float(CMTimeGetSeconds(_duration)) : 0.0f;
}

bool VideoPlayer::prepareReader()
{
    NSAutoreleasePoolScope pool;
    if (!_playerReady)
        return false;
    // An asset reader goes through its range once and cannot be restarted, so each texture
    // playback builds a new one.
    cleanupAssetReader();

    AVURLAsset* asset = dynamic_cast<AVURLAsset*>(_playerItem->asset());
    if (asset == nullptr || !IsFileURL(asset->URL()))
    {
        reportErrorWithString("non-file url. no video to texture.", "prepareReader");
        return false;
    }

    NSError* error = nullptr;
    Hold(_reader, AVAssetReader::assetReaderWithAsset(asset, &error));
    if (error != nullptr)
        reportError(error, "prepareReader");
    if (_reader != nullptr)
        _reader->setTimeRange(CMTimeRangeMake(kCMTimeZero, _duration));

    // A clip without video, or no reader, has no output to add: refused below.
    const std::vector<AVAssetTrack*> video = asset->tracksWithMediaType(AVMediaTypeVideo);
    if (!video.empty())
    {
        NSDictionary* settings = new NSDictionary(1);
        NSNumber* format = NSNumber::numberWithLongLong(kCVPixelFormatType_32BGRA);
        settings->setObjectForKey(format, kCVPixelBufferPixelFormatTypeKey);
        format->release();
        Hold(_videoOut, AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(video[0], settings));
        settings->release();
        _videoOut->setAlwaysCopiesSampleData(false);
    }

    // cleanupAssetReader cleared _videoOut above, so for a clip without video it is null here and
    // not the output of an earlier playback.
    if (_reader == nullptr || !_reader->canAddOutput(_videoOut))
    {
        reportErrorWithString("canAddOutput returned false", "prepareReader");
        return false;
    }
    _reader->addOutput(_videoOut);
    if (!_reader->startReading())
    {
        reportError(_reader->error(), "prepareReader");
        return false;
    }

    cleanupCVTextureCache();
    CMVideoSampling_Initialize(&_videoSampling);
    return true;
}

intptr_t VideoPlayer::curFrameTexture()
{
    if (_reader == nullptr)
        return 0;
    const intptr_t previous = CMVideoSampling_LastSampledTexture(&_videoSampling);
    const CMTime time = _player != nullptr ? _player->currentTime() : kCMTimeZero;
    // Has to come before the early returns. A stopped player's time does not move, so the
    // comparison below would return on each call and the player would never be set going again.
    if (s_AudioRouteChanged.load() && _player != nullptr && _player->rate() == 0.0f)
        _player->setRate(1.0f);
    if (CMTimeCompare(time, _curTime) == 0)
        return previous;
    if (_reader->status() != AVAssetReaderStatusReading)
        return previous;
    _curTime = time;

    // Read ahead until the newest sample is after the clock: that frame is shown.
    while (_reader->status() == AVAssetReaderStatusReading && CMTimeCompare(_curFrameTimestamp, _curTime) <= 0)
    {
        // With frames 0.1 s apart, the clock at 0.25 and frame 1 (0.1) held, this reads frame 2
        // (0.2) and then frame 3 (0.3), which is after the clock and ends the loop. Frame 2 is
        // released without becoming a texture.
        NSReleaseAndClear(_cmSampleBuffer);
        _cmSampleBuffer = _videoOut->copyNextSampleBuffer();
        if (_cmSampleBuffer == nullptr)
        {
            // The clip has ended or the read failed. The textures go as well, so a handle returned
            // earlier must not be used any more.
            cleanupCVTextureCache();
            return 0;
        }
        _curFrameTimestamp = CMSampleBufferGetPresentationTimeStamp(_cmSampleBuffer);
    }

    if (CMTimeCompare(_lastFrameTimestamp, _curFrameTimestamp) < 0)
    {
        _lastFrameTimestamp = _curFrameTimestamp;
        size_t width = 0, height = 0;
        const intptr_t handle = CMVideoSampling_SampleBuffer(&_videoSampling, CMSampleBufferGetImageBuffer(_cmSampleBuffer), &width, &height);
        _videoSize = CGSize{ double(width), double(height) };
        return handle;
    }
    return previous;
}

bool VideoPlayer::setAudioVolume(float volume)
{
    NSAutoreleasePoolScope pool;
    if (!_playerReady)
        return false;
    std::vector<AVAudioMixInputParameters*> parameters;
    // Each audio track gets its own parameters, matched by track ID, with the volume set from time
    // zero. A clip without audio gets an empty mix and still answers true.
    for (AVAssetTrack* track : _playerItem->asset()->tracksWithMediaType(AVMediaTypeAudio))
    {
        AVMutableAudioMixInputParameters* input = AVMutableAudioMixInputParameters::audioMixInputParameters();
        input->setVolume(volume, kCMTimeZero);
        input->setTrackID(track->trackID());
        parameters.push_back(input);
    }
    AVMutableAudioMix* mix = AVMutableAudioMix::audioMix();
    mix->setInputParameters(parameters);
    _playerItem->setAudioMix(mix);
    return true;
}

void VideoPlayer::reportError(NSError* error, const char* category)
{
    std::printf("[%s]Error: %s\n", category, error != nullptr ? error->localizedDescription().c_str() : "");
    std::fflush(stdout);
    NSStrong<VideoPlayer> keep(this);
    if (m_Delegate != nullptr)
        NSStrong<VideoPlayerDelegate>(m_Delegate)->onPlayerError(error);
}

void VideoPlayer::reportErrorWithString(const char* error, const char* category)
{
    std::printf("[%s]Error: %s\n", category, error);
    std::fflush(stdout);
    NSStrong<VideoPlayer> keep(this);
    if (m_Delegate != nullptr)
        NSStrong<VideoPlayerDelegate>(m_Delegate)->onPlayerError(nullptr);
}

void VideoPlayer::cleanupCVTextureCache()
{
    NSReleaseAndClear(_cmSampleBuffer);
    CMVideoSampling_Uninitialize(&_videoSampling);
}

void VideoPlayer::cleanupAssetReader()
{
    if (_reader != nullptr)
        _reader->cancelReading();
    NSReleaseAndClear(_reader);
    NSReleaseAndClear(_videoOut);
}

void VideoPlayer::cleanupPlayer()
{
    NSNotificationCenter& center = NSNotificationCenter::defaultCenter();
    if (_player != nullptr)
    {
        center.removeObserver(m_RouteObserver);
        m_RouteObserver = 0;
        if (AVPlayerItem* current = _player->currentItem())
            current->removeObserver(this, "status");
        _player->removeObserver(this, "currentItem");
        _player->pause();
        NSReleaseAndClear(_player);
    }
    if (_playerItem != nullptr)
    {
        // Also when the item never reached a player (a failed load leaves none).
        _playerItem->removeObserver(this, "status");
        center.removeObserver(m_EndObserver);
        m_EndObserver = 0;
        NSReleaseAndClear(_playerItem);
    }
}

void VideoPlayer::unloadPlayer()
{
    cleanupCVTextureCache();
    cleanupAssetReader();
    cleanupPlayer();
    _videoSize = CGSize{};
    _duration = _curTime = _curFrameTimestamp = _lastFrameTimestamp = kCMTimeZero;
    // cleanupPlayer does not touch these flags. Clearing them here lets the next load report
    // readiness anew.
    _playerReady = _assetReady = _itemReady = false;
}

void VideoPlayer::playerItemDidReachEnd()
{
    NSStrong<VideoPlayer> keep(this);
    if (m_Delegate != nullptr)
        NSStrong<VideoPlayerDelegate>(m_Delegate)->onPlayerDidFinishPlayingVideo();
}

void VideoPlayer::audioRouteChanged()
{
    // Only notes the change; curFrameTexture acts on it at the next frame request.
    s_AudioRouteChanged.store(true);
}

bool VideoPlayer::AudioRouteChanged()
{
    return s_AudioRouteChanged.load();
}

void VideoPlayer::hostResetAudioRouteChanged()
{
    s_AudioRouteChanged.store(false);
}
