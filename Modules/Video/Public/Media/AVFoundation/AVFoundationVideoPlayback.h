#pragma once
// The media loader: the platform back end of the engine's video playback. It opens a movie (a
// URL, a location given as text, or a byte range of a local file), prepares a player item and a
// player, plays a time-scaled composition of a playable clip so that any rate keeps the sound in
// step, and reports readiness, errors, the end and finished seeks through plain callbacks.
// The media framework calls back on threads of its own; the loader turns those calls into blocks
// on its update queue, which the owner flushes on the main thread, so the owner's state and
// every callback to it change only there. The owner (AVFoundationVideoPlayback, outside this
// system; the tests' MediaLoaderOwner plays it) creates it with its PlayerPriv, installs the
// callbacks, opens, flushes regularly and calls StopOutput before letting it go.
//
//   state ........... PlayerPriv, the loader's fields, IsReady, IsPlaying, IsTerminated
//   opening ......... Open, OpenWithFile, OpenWithURL, Close
//   preparing ....... Prepare, the two observations, the video track's properties, ConfigureOutput
//   update queue .... UpdateQueueAdd, UpdateQueueFlush, StopOutput, ReportError
//   playback ........ Play, Pause, Stop, SeekTo, the rate (SetEffectivePlayerRate), the queries
//   notifications ... the end, a failure to reach it, a stall, an audio route change
//   resources ....... the "trelmvideo" requests answered from the data provider, in pooled
//                     buffers handed over without a copy

#include "Modules/Video/Public/Base/MediaComponent.h"
#include "Platform/AVFoundation/AVAssetResourceLoader.h"
#include "Platform/CoreMedia/CMTime.h"
#include "Platform/Foundation/NSKeyValueObserving.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/QuartzCore/CGGeometry.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Threads/SimpleLock.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class AVAsset;
class AVAssetTrack;
class AVMutableComposition;
class AVPlayer;
class AVPlayerItem;
class AVPlayerItemVideoOutput;
class AVURLAsset;
class CVPixelBuffer;
class AVFoundationMediaLoader;
class AudioSampleProvider;
class MTAudioProcessingTap;
struct AudioBufferList;
struct AudioFormatListItem;
struct AudioStreamBasicDescription;
class NSURL;
class Texture2D;
class VideoDataFileProvider;
struct TextureCache;

// The engine-side playback the loader serves (its owner; outside this system but for tests):
// the audio-track records, and the play it defers while taps are prepared.
class AVFoundationVideoPlayback : public MediaComponent
{
public:
    // A play asked for before the loader was ready: called when the last tap is prepared; it is
    // expected to call Play again.
    virtual void PlayDeferred() = 0;
};

// Volume and mute of an audio track the framework plays itself.
struct DirectAudioInfo
{
    float volume = 1.0f;
    float mute = 0.0f;
};

// Where the owner draws pulled frames; the loader does not read it.
struct PixelBufferBlitter
{
    TextureCache* textureCache = nullptr;
    Texture2D* texture = nullptr;
};

// The owner's record the loader points at (it reads only the first two fields).
struct PlayerPriv
{
    AVFoundationMediaLoader* loader = nullptr;
    AVFoundationVideoPlayback* playback = nullptr;
    bool flag = false;
    PixelBufferBlitter blitter;
};

// Clip time to item time: t / divisor, exactly where the timescale allows, else by floating
// point; a divisor of 0 gives infinity of the time's sign (invalid for 0).
CMTime DivideTime(CMTime time, int32_t divisor);
// The bytes of one read of a clip stored in a larger file: the data rate per frame rounded to
// the nearest power of two (a tie up) within 131,072 ... 16,777,216; a rate of 0 gives 131,072.
uint64_t MediaLoaderReadChunkSize(double dataRate, double frameRate);
// "http" or "https", in any case.
bool IsNetworkURL(const NSURL* url);
// The first format description is 32-bit ARGB (32), 'BGRA', or 'ap4h' of depth 32.
bool IsVideoTrackWithAlpha(AVAssetTrack* track);

class AVFoundationMediaLoader : public NSObject, public NSKeyValueObserver, public AVAssetResourceLoaderDelegate
{
public:
    typedef void (*ErrorCallback)(void* target, const core::string& message);
    typedef void (*Callback)(void* target);
    typedef std::function<void()> Block;

    static constexpr int kStatusNormal = 0;
    static constexpr int kStatusFailed = 2;
    // m_PlayState: play asked before ready, playing, paused or stopped.
    static constexpr int kPlayRequested = 0;
    static constexpr int kPlaying = 1;
    static constexpr int kPaused = 2;

    AVFoundationMediaLoader(PlayerPriv* owner, bool hasSplitAlpha);

    // --- Opening (main thread) ---
    // False when an asset is open already; starts loading the keys.
    bool Open(NSURL* url);
    // A byte range of a local file, read through the data provider under the "trelmvideo" scheme.
    bool OpenWithFile(const core::string& path, uint64_t offset, uint64_t size);
    // A location as text: backslashes warned of and turned to slashes; anything but a network URL
    // is a local path.
    bool OpenWithURL(const core::string& location);
    // Releases everything and returns to the initial state (the owner's record stays).
    void Close();

    bool IsReady() const;
    bool IsPlaying() const { return m_PlayState != kPaused; }
    // After StopOutput: nothing is queued or run any more.
    bool IsTerminated() const { return m_PlayerPriv == nullptr; }
    // Exactly "trelmvideo".
    static bool schemeSupported(const char* scheme);

    // --- The update queue ---
    // Any thread; dropped once terminated.
    void UpdateQueueAdd(Block block);
    // Main thread: runs what was queued before the call, stopping once terminated.
    void UpdateQueueFlush();
    void StopOutput();
    // printf's format; the error callback at once on the main thread, at the next flush elsewhere.
    void ReportError(const char* format, ...);

    void SetErrorCallback(ErrorCallback callback, void* target);
    void SetReadyCallback(Callback callback, void* target);
    void SetReachedEndCallback(Callback callback, void* target);

    // --- Preparing (from the update queue) ---
    void Prepare(AVAsset* asset, const std::vector<std::string>& keys);
    void ConfigureOutput();
    // The item's "status" and the player's "currentItem"; any thread.
    void observeValueForKeyPath(const std::string& keyPath, NSObject* object, const NSKeyValueChange& change, void* context) override;

    // --- Audio tracks (main thread) ---
    // A tap per track the engine wants, the others played directly; false when a tap cannot be
    // made (the loader never becomes ready then).
    bool ConfigureAudioOutput();
    uint16_t GetAudioTrackCount() const { return uint16_t(m_AudioTaps.size()); }
    core::string GetAudioLanguageCode(uint16_t track) const;
    // The track's decodable format, or null.
    const AudioFormatListItem* GetAudioFormat(uint16_t track) const;
    bool HasEnabledAudioSource(uint16_t track) const;
    // The tap's provider with one more reference, or null.
    AudioSampleProvider* GetSampleProvider(uint16_t track) const;
    uint16_t GetAudioChannelCount(uint16_t track) const;
    uint32_t GetAudioSampleRate(uint16_t track) const;
    // A track the framework plays: the volume, applied unless muted; the mute (volume 0). Each
    // change installs the whole mix again: the taps as configured and every direct track's
    // volume.
    void SetDirectAudioVolume(float volume, uint16_t track);
    float GetDirectAudioVolume(uint16_t track) const;
    void SetDirectAudioMute(bool mute, uint16_t track);
    bool GetDirectAudioMute(uint16_t track) const;
    MTAudioProcessingTap* audioTap(uint16_t track) const { return track < m_AudioTaps.size() ? m_AudioTaps[track] : nullptr; }
    int32_t pendingAudioTaps() const { return m_PendingAudioTaps; }

    // --- Resources (the high-priority global queue) ---
    // Answers a request of the "trelmvideo" scheme from the data provider: the content's
    // information, then the bytes in chunks of the read-chunk size, at most eight chunks a call
    // (the framework asks again for the rest); false for another scheme or a read that gets none.
    bool resourceLoaderShouldWaitForLoadingOfRequestedResource(AVAssetResourceLoader* loader, AVAssetResourceLoadingRequest* request) override;
    // A running request checks for its cancellation itself.
    void resourceLoaderDidCancelLoadingRequest(AVAssetResourceLoader*, AVAssetResourceLoadingRequest*) override {}
    // Tests: the chunk size of the reads.
    void SetReadChunkSizeForTests(uint64_t size) { m_ReadChunkSize = size; }

    // --- Playback (main thread) ---
    void Play();
    void Pause();
    void Stop();
    // Clip time; the completion (with callbacks) when the seek finishes, at a flush.
    void SeekTo(CMTime time, bool doCallbacks, Callback completion, void* completionTarget, CMTime toleranceBefore, CMTime toleranceAfter);
    void SeekTo(CMTime time);
    bool CanStep() const;
    void StepForward();
    void SetPlaybackRate(float rate);
    float GetPlaybackRate() const { return m_PlaybackRate; }
    // The requested rate through the composition's power-of-two multiplier, keeping the clip time.
    void SetEffectivePlayerRate(float rate);
    double GetFrameRate() const;
    int32_t GetTimeScale() const;
    double GetDuration() const;
    uint32_t GetWidth() const;
    uint32_t GetHeight() const;
    int32_t GetPixelFormat() const;
    bool HasSplitAlpha() const { return m_HasSplitAlpha; }
    CMTime GetCurrentTime() const;
    bool GetLoop() const { return m_Looping; }
    void SetLoop(bool loop);
    int32_t GetStatus() const { return m_Status; }
    void SetStatus(int32_t status) { m_Status = status; }
    // Once a rendered frame: the clip's frame at the clip time when it is new (one reference
    // for the caller), else null; a network clip whose frames stop while it plays is reported
    // once until the next frame.
    CVPixelBuffer* copyPixelBufferForItemTime(CMTime time);

    // --- Tests ---
    AVPlayer* player() const { return m_Player; }
    AVPlayerItem* playerItem() const { return m_PlayerItem; }
    AVMutableComposition* composition() const { return m_Composition; }
    int32_t compositionRateMultiplier() const { return m_CompositionRateMultiplier; }
    CMTime pendingSeekTime() const { return m_PendingSeekTime; }
    int32_t failedLoadTracksAttempts() const { return m_FailedLoadTracksAttempts; }
    int32_t playState() const { return m_PlayState; }
    uint64_t readChunkSize() const { return m_ReadChunkSize; }
    size_t queuedBlocks() const;

protected:
    ~AVFoundationMediaLoader() override;

private:
    bool FailOpen();
    void ReadVideoTrack(AVAssetTrack* track);
    void ScaleComposition(CMTime duration);
    void SetPitchAlgorithms();
    AVFoundationVideoPlayback* Playback() const { return m_PlayerPriv != nullptr ? m_PlayerPriv->playback : nullptr; }
    AVAssetTrack* AudioTrack(uint16_t track) const;
    // The item's mix: each tap as configured, and a volume for each track played directly.
    void InstallAudioMix();
    void ReleaseAudioTaps();
    static void AudioTapInit(MTAudioProcessingTap* tap, void* clientInfo, void** storageOut);
    static void AudioTapFinalize(MTAudioProcessingTap* tap);
    static void AudioTapPrepare(MTAudioProcessingTap* tap, long maxFrames, const AudioStreamBasicDescription* format);
    static void AudioTapProcess(MTAudioProcessingTap* tap, long frames, uint32_t flags, AudioBufferList* list, long* framesOut, uint32_t* flagsOut);
    void AudioTapPrepared(MTAudioProcessingTap* tap, long maxFrames, uint32_t channels, uint32_t sampleRate);
    const char* URLText() const;
    void AddNotifications();
    void RemoveNotifications();
    void PlayerReachedEnd();
    void PlayerItemFailedToPlayToEndTime(const NSNotification& notification);
    void HandleStallNotification();
    void HandleAudioHardwareRouteChanged(const NSNotification& notification);

    AVURLAsset* m_Asset = nullptr;                    // retained
    AVPlayerItem* m_PlayerItem = nullptr;             // retained
    AVMutableComposition* m_Composition = nullptr;    // retained; null when not playable
    int32_t m_CompositionRateMultiplier = 0;          // 0 until the tracks are read
    CMTime m_PendingSeekTime = kCMTimeInvalid;        // clip time
    bool m_ChangingCompositionRateMultiplier = false;
    AVPlayer* m_Player = nullptr;                     // retained
    AVPlayerItemVideoOutput* m_VideoOutput = nullptr; // retained
    VideoDataFileProvider* m_DataProvider = nullptr;  // owned
    SimpleLock m_DataProviderLock;
    bool m_Initialized = false;
    bool m_PlayerReady = false;
    int32_t m_PendingAudioTaps = 0;
    bool m_PlayerItemReady = false;
    bool m_AssetTracksReady = false;
    uint64_t m_ReadChunkSize = 0;
    int32_t m_FailedLoadTracksAttempts = 0;
    int32_t m_PlayState = kPaused;
    CGSize m_TrackSize{};
    int32_t m_TimeScale = 0;
    double m_Duration = 0.0;
    float m_PlaybackRate = 1.0f;
    double m_FrameRate = 0.0;
    bool m_SourceHasAlpha = false;
    bool m_HasSplitAlpha;
    int32_t m_Status = kStatusNormal;
    double m_LastProducedPixelBufferTime;             // seconds of the main run loop's clock
    bool m_HaveReportedConnectivityError = false;
    ErrorCallback m_ErrorCallback = nullptr;
    Callback m_ReadyCallback = nullptr;
    Callback m_ReachedEndCallback = nullptr;
    Callback m_SeekCompletedCallback = nullptr;
    void* m_ErrorCallbackTarget = nullptr;
    void* m_ReadyCallbackTarget = nullptr;
    void* m_ReachedEndCallbackTarget = nullptr;
    void* m_SeekCompletedCallbackTarget = nullptr;
    bool m_Looping = false;
    std::vector<Block> m_UpdateQueue;
    mutable ReadWriteSpinLock m_UpdateQueueLock;
    PlayerPriv* m_PlayerPriv;
    std::vector<NSNotificationCenter::ObserverToken> m_Notifications;
    dynamic_array<MTAudioProcessingTap*> m_AudioTaps{kMemVideo};    // one reference each; null where none
    dynamic_array<DirectAudioInfo> m_DirectAudioInfos{kMemVideo};   // sized only when a track plays directly
};
