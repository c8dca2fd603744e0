/*
 * Plays a movie through the platform's player and hands out its frames and audio. An open call
 * starts an asynchronous load of the asset's keys; Prepare then builds the item and player, two
 * observed values mark them ready, and ConfigureOutput attaches the video output and audio taps.
 * Work from other threads goes through the update queue, so opening does not get past the load
 * until UpdateQueueFlush runs. Callers use clip time, while the item may play a composition
 * shortened by m_CompositionRateMultiplier, so times are divided on the way in and multiplied on
 * the way out.
 */
#include "Modules/Video/Public/Media/AVFoundation/AVFoundationVideoPlayback.h"

#include "Modules/Video/Public/Base/VideoDataProvider.h"
#include "Modules/Video/Public/Media/AVFoundation/ReadBufferPool.h"
#include "Modules/Audio/Public/provider/AudioSampleProvider.h"
#include "Platform/AVFoundation/AVAsset.h"
#include "Platform/AVFoundation/AVAudioMix.h"
#include "Platform/AVFoundation/AVAudioSession.h"
#include "Platform/AVFoundation/AVComposition.h"
#include "Platform/AVFoundation/AVPlayer.h"
#include "Platform/AVFoundation/AVPlayerItem.h"
#include "Platform/AVFoundation/AVPlayerItemOutput.h"
#include "Platform/AVFoundation/MTAudioProcessingTap.h"
#include "Platform/CoreMedia/CMFormatDescription.h"
#include "Platform/CoreVideo/CVPixelBuffer.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Logging/LogTiers.h"

#define TRELM_LOG_SOURCE "Modules/Video/Public/Media/AVFoundation/AVFoundationVideoPlayback"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{
constexpr const char* kVideoScheme = "trelmvideo";
// The time-pitch algorithm the item keeps between rate changes.
const char* const s_TimePitchAlgorithm = AVAudioTimePitchAlgorithmTimeDomain;
// Key-value observation contexts: two distinct addresses.
char s_ItemStatusContext;
char s_PlayerCurrentItemContext;
// The re-opens a failing "tracks" key gets before its failure is final.
constexpr int32_t kTracksReopens = 4;
constexpr uint64_t kMinReadChunk = 0x20000;
constexpr uint64_t kMaxReadChunk = 0x1000000;
constexpr int32_t kTimeScaleBeforeTracks = 1000000000;
constexpr double kDistantPast = -std::numeric_limits<double>::infinity();
// A provider read and the bytes answered in one call without a chunk size.
constexpr uint64_t kDefaultReadChunk = 4194304;
constexpr uint64_t kDefaultReadLimit = 8388608;
constexpr uint64_t kChunksPerCall = 8;

// The record behind each audio tap.
struct AudioTapStorage
{
    PlayerPriv* priv = nullptr;
    dynamic_array<float> buffer{kMemVideo}; // interleaved samples of one call, sized once
    uint16_t trackIndex = 0;
    std::atomic<bool> stopped{false};       // only silences from then on
    AudioSampleProvider* provider = nullptr; // one reference
};

// A reference to the loader that a block can hand on to another thread's block.
class LoaderReference
{
public:
    explicit LoaderReference(AVFoundationMediaLoader* loader) : m_Loader(loader) { m_Loader->retain(); }
    LoaderReference(const LoaderReference& other) : LoaderReference(other.m_Loader) {}
    // A move hands the reference over and leaves null behind, so the destructor releases just what
    // the object still holds. A moved-from object must not be copied, since the copy would retain
    // through null.
    LoaderReference(LoaderReference&& other) noexcept : m_Loader(other.m_Loader) { other.m_Loader = nullptr; }
    LoaderReference& operator=(const LoaderReference&) = delete;
    ~LoaderReference()
    {
        if (m_Loader != nullptr)
            m_Loader->release();
    }
    AVFoundationMediaLoader* get() const { return m_Loader; }

private:
    AVFoundationMediaLoader* m_Loader;
};

double Now()
{
    return NSRunLoop::mainRunLoop().now();
}

// Measures with a first pass and writes with a second; the first uses a copy because a va_list
// cannot be read twice. The buffer has one extra byte for the terminator, cut off again by the
// resize. An empty or failed format gives an empty string.
std::string FormatText(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0)
        return std::string();
    std::string text(size_t(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(size_t(length));
    return text;
}

// Every byte outside the characters a URL may hold as they stand becomes %XX.
std::string AddPercentEscapes(const std::string& text)
{
    static const char kKept[] = "-._~:/?#[]@!$&'()*+,;=%";
    std::string escaped;
    escaped.reserve(text.size());
    for (unsigned char c : text)
    {
        // strchr also matches the terminating zero, so a zero byte is ruled out first and becomes
        // %00. '%' is kept, so text that is already escaped is not escaped again, while a space
        // becomes %20.
        if (std::isalnum(c) || (c != 0 && std::strchr(kKept, c) != nullptr))
            escaped += char(c);
        else
        {
            static const char kHex[] = "0123456789ABCDEF";
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 15];
        }
    }
    return escaped;
}

} // namespace

// Divides the data rate by the frame rate, moves to the nearer power of two and clamps it. 8000000
// over 30 is 266666, between 262144 and 524288 and nearer the first, so the result is 262144. A
// value halfway between goes to the larger power, and a rate of 0 gives the minimum.
uint64_t MediaLoaderReadChunkSize(double dataRate, double frameRate)
{
    if (dataRate == 0.0 || frameRate == 0.0)
        return kMinReadChunk;
    const double perFrame = dataRate / frameRate;
    uint32_t n = 0;
    // NaN, negative and huge quotients are caught before the cast, which is undefined for values
    // that do not fit uint32_t.
    if (std::isnan(perFrame) || perFrame <= 0.0)
        n = 0;
    else if (perFrame >= double(std::numeric_limits<uint32_t>::max()))
        n = std::numeric_limits<uint32_t>::max();
    else
        n = uint32_t(perFrame);
    uint64_t p = 1;
    while (p < n)
        p <<= 1;
    uint64_t nearest = (n - p / 2 < p - n) ? p / 2 : p;
    nearest = std::max(nearest, kMinReadChunk);
    return std::min(nearest, kMaxReadChunk);
}

// Divides by scaling up the timescale, which keeps the value exact: 10/600 by 2 is 10/1200. The
// product is taken unsigned because signed overflow would be undefined. Infinite, indefinite and
// invalid times go through the floating-point multiplication instead.
CMTime DivideTime(CMTime time, int32_t divisor)
{
    const CMTime divided = CMTimeMake(time.value, int32_t(uint32_t(time.timescale) * uint32_t(divisor)));
    if (CMTIME_IS_VALID(divided) && (time.flags & (kCMTimeFlags_PositiveInfinity | kCMTimeFlags_NegativeInfinity | kCMTimeFlags_Indefinite)) == 0
        && CMTIME_IS_VALID(time))
        return divided;
    if (divisor != 0)
        return CMTimeMultiplyByFloat64(time, 1.0 / double(divisor));
    // Only a divisor of 0 gets here. Zero over zero is invalid, another numeric time becomes an
    // infinity of its sign, so 5/600 gives the positive one, and a time that is not numeric comes
    // back unchanged.
    if (CMTIME_IS_NUMERIC(time))
    {
        if (time.value == 0)
            return kCMTimeInvalid;
        return (time.value > 0) == (time.timescale > 0) ? kCMTimePositiveInfinity : kCMTimeNegativeInfinity;
    }
    return time;
}

bool IsNetworkURL(const NSURL* url)
{
    if (url == nullptr)
        return false;
    const std::string scheme = url->scheme();
    return strcasecmp(scheme.c_str(), "http") == 0 || strcasecmp(scheme.c_str(), "https") == 0;
}

bool IsVideoTrackWithAlpha(AVAssetTrack* track)
{
    if (track == nullptr || track->formatDescriptions().empty())
        return false;
    const CMFormatDescription* format = track->formatDescriptions().front();
    const FourCharCode subtype = format->mediaSubType();
    return subtype == 32 || subtype == kCVPixelFormatType_32BGRA || (subtype == 0x61703468 /* 'ap4h' */ && format->depth() == 32);
}

// --- State ---

AVFoundationMediaLoader::AVFoundationMediaLoader(PlayerPriv* owner, bool hasSplitAlpha)
    : m_HasSplitAlpha(hasSplitAlpha), m_LastProducedPixelBufferTime(kDistantPast), m_PlayerPriv(owner)
{
}

AVFoundationMediaLoader::~AVFoundationMediaLoader()
{
    Close();
}

// Three things must come together: the player, the output set up by ConfigureOutput, and the audio
// taps. A tap is counted when it is made and uncounted in AudioTapPrepared, so playback waits for
// the engine's sample providers.
bool AVFoundationMediaLoader::IsReady() const
{
    return m_Player != nullptr && m_PlayerReady && m_PendingAudioTaps == 0;
}

bool AVFoundationMediaLoader::schemeSupported(const char* scheme)
{
    return scheme != nullptr && std::strcmp(scheme, kVideoScheme) == 0;
}

const char* AVFoundationMediaLoader::URLText() const
{
    const NSURL* url = m_Asset != nullptr ? m_Asset->URL() : nullptr;
    return url != nullptr ? url->absoluteString() : "";
}

// --- Opening ---

bool AVFoundationMediaLoader::Open(NSURL* url)
{
    if (m_Asset != nullptr || url == nullptr)
        return false;
    NSAutoreleasePoolScope pool;
    NSDictionary* options = new NSDictionary(1);
    options->setObjectForKey(NSNumber::numberWithBool(true), AVURLAssetPreferPreciseDurationAndTimingKey);
    AVURLAsset* asset = AVURLAsset::URLAssetWithURL(url, options);
    options->release();
    if (asset == nullptr)
        return false;
    m_Asset = static_cast<AVURLAsset*>(asset->retain());
    // OpenWithFile creates the provider before calling Open, so the delegate is in place before
    // the load below can make the framework ask for bytes. Its calls come on a background queue.
    if (m_DataProvider != nullptr)
        m_Asset->resourceLoader()->setDelegate(this, dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_HIGH, 0));
    m_PlayerReady = false;
    m_PendingAudioTaps = 0;
    m_PlayerItemReady = false;
    m_AssetTracksReady = false;
    m_ReadChunkSize = 0;
    m_TrackSize = CGSize{};
    m_Duration = 0.0;
    m_FrameRate = 0.0;
    m_SourceHasAlpha = false;
    m_Initialized = true;

    // Prepare demands each key named here. For a network URL the duration is not among them, so a
    // load that cannot give it does not fail the opening.
    std::vector<std::string> keys = IsNetworkURL(url) ? std::vector<std::string>{"tracks", "playable"}
                                                      : std::vector<std::string>{"tracks", "playable", "duration"};
    // The completion may come on another thread, so it only queues the work. The outer block holds
    // a reference so that the loader outlives the load. The queued one uses a plain pointer: it
    // sits in the loader's own queue, where a reference would keep the loader alive through
    // itself. The asset is tested again because Close may have run in between.
    m_Asset->loadValuesAsynchronouslyForKeys(keys, [self = LoaderReference(this), keys]() mutable {
        self.get()->UpdateQueueAdd([loader = self.get(), keys] {
            if (loader->m_Asset != nullptr)
                loader->Prepare(loader->m_Asset, keys);
        });
        // This reference may be the last: it is dropped on the main thread.
        dispatch_async_main([held = std::move(self)] {});
    });
    return true;
}

bool AVFoundationMediaLoader::FailOpen()
{
    // Close sets the status back to normal, so the failure is stored after it. Close also clears
    // the callbacks, so the caller learns of this failure from the result and the status.
    Close();
    m_Status = kStatusFailed;
    return false;
}

bool AVFoundationMediaLoader::OpenWithFile(const core::string& path, uint64_t offset, uint64_t size)
{
    if (m_DataProvider != nullptr || path.empty())
        return FailOpen();
    m_DataProvider = TRELM_NEW(VideoDataFileProvider, kMemVideo)();
    if (!m_DataProvider->Init(path.c_str(), offset, size))
        return FailOpen();
    std::string text = kVideoScheme;
    text += "://";
    text += path.c_str();
    // The URL's scheme is what brings the framework's requests to this loader; the bytes come from
    // the provider, which has opened the path itself.
    NSURL* url = NSURL::URLWithString(AddPercentEscapes(text));
    const bool opened = url != nullptr && Open(url);
    NSReleaseAndClear(url);
    return opened ? true : FailOpen();
}

bool AVFoundationMediaLoader::OpenWithURL(const core::string& location)
{
    if (location.empty())
        return FailOpen();
    std::string text = location.c_str();
    if (text.find('\\') != std::string::npos)
    {
        TRELM_WARNING("URL passed to VideoPlayer contains '\\' which is explicitly forbidden by RFC 2396. They were changed to '/'.\n%s\n", text.c_str());
        std::replace(text.begin(), text.end(), '\\', '/');
    }
    NSURL* url = NSURL::URLWithString(text);
    // Text that did not parse gives a null URL, which also counts as no network URL, so it is
    // tried as a file path. File URLs go the same way, since URLToLocalPath strips their prefix.
    if (!IsNetworkURL(url))
    {
        NSReleaseAndClear(url);
        url = NSURL::fileURLWithPath(URLToLocalPath(text.c_str()).c_str());
    }
    const bool opened = Open(url);
    NSReleaseAndClear(url);
    return opened ? true : FailOpen();
}

// Observers, notifications and the resource delegate are detached before the objects they watch or
// use are released, so that no late call reaches a released object. The fields are then reset,
// which lets the same loader open again. The callbacks are dropped too and must be set anew.
void AVFoundationMediaLoader::Close()
{
    if (m_Player != nullptr)
        m_Player->pause();
    if (m_Player != nullptr && m_Player->currentItem() != nullptr)
        m_Player->currentItem()->removeObserver(this, "status");
    if (m_PlayerItem != nullptr)
        m_PlayerItem->removeObserver(this, "status");
    if (m_Player != nullptr)
        m_Player->removeObserver(this, "currentItem");
    RemoveNotifications();
    // Waits for a request being answered: the provider goes below.
    if (m_Asset != nullptr)
        m_Asset->resourceLoader()->setDelegate(nullptr, nullptr);
    if (m_PlayerItem != nullptr && m_VideoOutput != nullptr)
        m_PlayerItem->removeOutput(m_VideoOutput);
    if (m_Player != nullptr)
        m_Player->replaceCurrentItemWithPlayerItem(nullptr);
    ReleaseAudioTaps();
    NSReleaseAndClear(m_VideoOutput);
    NSReleaseAndClear(m_Asset);
    NSReleaseAndClear(m_PlayerItem);
    NSReleaseAndClear(m_Composition);
    // 0 means no factor chosen yet; the code that calculates with it raises it to 1 first.
    m_CompositionRateMultiplier = 0;
    m_PendingSeekTime = kCMTimeInvalid;
    m_ChangingCompositionRateMultiplier = false;
    NSReleaseAndClear(m_Player);
    if (m_DataProvider != nullptr)
    {
        TRELM_DELETE(m_DataProvider, kMemVideo);
        m_DataProvider = nullptr;
    }
    m_TrackSize = CGSize{};
    m_Duration = 0.0;
    m_PlaybackRate = 1.0f;
    m_SourceHasAlpha = false;
    m_PlayerReady = false;
    m_PlayerItemReady = false;
    m_AssetTracksReady = false;
    m_PendingAudioTaps = 0;
    m_FailedLoadTracksAttempts = 0;
    m_PlayState = kPaused;
    m_Status = kStatusNormal;
    m_LastProducedPixelBufferTime = kDistantPast;
    m_HaveReportedConnectivityError = false;
    m_Looping = false;
    m_ErrorCallback = nullptr;
    m_ReadyCallback = nullptr;
    m_ReachedEndCallback = nullptr;
    m_SeekCompletedCallback = nullptr;
    m_ErrorCallbackTarget = m_ReadyCallbackTarget = m_ReachedEndCallbackTarget = m_SeekCompletedCallbackTarget = nullptr;
    m_Initialized = false;
}

// --- The update queue ---

void AVFoundationMediaLoader::UpdateQueueAdd(Block block)
{
    // The test and the push share one lock, so the clearing in StopOutput cannot fall between
    // them.
    ReadWriteSpinLock::AutoWriteLock lock(m_UpdateQueueLock);
    if (!IsTerminated())
        m_UpdateQueue.push_back(std::move(block));
}

void AVFoundationMediaLoader::UpdateQueueFlush()
{
    // A flush of its own: a block may flush another loader, or this one again.
    std::vector<Block> run;
    {
        ReadWriteSpinLock::AutoWriteLock lock(m_UpdateQueueLock);
        // Taking the blocks under the lock and running them after it lets a block queue more work
        // without locking itself out. That work waits for the next flush.
        run.swap(m_UpdateQueue);
    }
    NSStrong<AVFoundationMediaLoader> self(this); // a block may make the owner let go
    for (Block& block : run)
    {
        if (IsTerminated())
            break;
        block();
    }
}

size_t AVFoundationMediaLoader::queuedBlocks() const
{
    ReadWriteSpinLock::AutoWriteLock lock(m_UpdateQueueLock);
    return m_UpdateQueue.size();
}

// Cuts the loader off from its owner. Blocks already queued are thrown away, and the taps are told
// through an atomic flag, because the framework may still be calling them on the audio thread.
void AVFoundationMediaLoader::StopOutput()
{
    m_PlayerPriv = nullptr;
    {
        ReadWriteSpinLock::AutoWriteLock lock(m_UpdateQueueLock);
        m_UpdateQueue.clear();
    }
    const AVAudioMix* mix = m_PlayerItem != nullptr ? m_PlayerItem->audioMix() : nullptr;
    if (mix == nullptr)
        return;
    for (const AVAudioMixInputParameters* parameters : mix->inputParameters())
        if (MTAudioProcessingTap* tap = parameters->audioTapProcessor())
            static_cast<AudioTapStorage*>(MTAudioProcessingTapGetStorage(tap))->stopped.store(true);
}

// Formats at once, while the arguments are alive, and delivers on the main thread: directly when
// already there, otherwise as a queued block with its own copy of the text. The callback is looked
// up on delivery, so one cleared in the meantime is not called.
void AVFoundationMediaLoader::ReportError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string message = FormatText(format, args);
    va_end(args);
    if (IsMainThread())
    {
        if (m_ErrorCallback != nullptr)
            m_ErrorCallback(m_ErrorCallbackTarget, core::string(message.c_str()));
        return;
    }
    UpdateQueueAdd([this, message] {
        if (m_ErrorCallback != nullptr)
            m_ErrorCallback(m_ErrorCallbackTarget, core::string(message.c_str()));
    });
}

void AVFoundationMediaLoader::SetErrorCallback(ErrorCallback callback, void* target)
{
    m_ErrorCallback = callback;
    m_ErrorCallbackTarget = target;
}

void AVFoundationMediaLoader::SetReadyCallback(Callback callback, void* target)
{
    m_ReadyCallback = callback;
    m_ReadyCallbackTarget = target;
}

void AVFoundationMediaLoader::SetReachedEndCallback(Callback callback, void* target)
{
    m_ReachedEndCallback = callback;
    m_ReachedEndCallbackTarget = target;
}

// --- Preparing ---

void AVFoundationMediaLoader::Prepare(AVAsset* asset, const std::vector<std::string>& keys)
{
    NSAutoreleasePoolScope pool;
    // Re-opening releases m_Asset, which is this same asset, so the hold keeps it valid until the
    // method ends. The URL is held likewise, because Open needs it after that release.
    NSStrong<AVAsset> held(asset);
    for (const std::string& key : keys)
    {
        if (asset->statusOfValueForKey(key, nullptr) == AVKeyValueStatusLoaded)
            continue;
        AVURLAsset* urlAsset = dynamic_cast<AVURLAsset*>(asset);
        NSStrong<NSURL> url(urlAsset != nullptr ? urlAsset->URL() : nullptr);
        // The counter allows four re-opens, so the fifth failure in a row is final. Each re-open
        // starts a new load that ends in a new call of Prepare, hence the early return. Other keys
        // fail at the first try.
        if (key == "tracks" && m_FailedLoadTracksAttempts++ < kTracksReopens)
        {
            if (m_Asset != nullptr)
                m_Asset->resourceLoader()->setDelegate(nullptr, nullptr);
            NSReleaseAndClear(m_Asset);
            if (Open(url.get()))
                return;
        }
        m_Status = kStatusFailed;
        ReportError("Player failed to load \"%s\"", url.get() != nullptr ? url->absoluteString() : "");
        return;
    }
    m_FailedLoadTracksAttempts = 0;

    if (!asset->playable())
        TRELM_WARNING("Video unsupported by hardware: may not play smoothly or play at all.");
    if (asset->playable())
    {
        // The composition's time range can be rescaled, which SetEffectivePlayerRate uses for fast
        // rates. The length set here is provisional: ReadVideoTrack scales it to the asset's full
        // duration.
        m_Composition = static_cast<AVMutableComposition*>(AVMutableComposition::composition()->retain());
        const CMTime duration = asset->duration();
        m_Composition->insertTimeRange(CMTimeRangeMake(kCMTimeZero, duration), asset, kCMTimeZero, nullptr);
        m_Composition->scaleTimeRange(CMTimeRangeMake(kCMTimeZero, m_Composition->duration()), DivideTime(duration, 2));
        m_PlayerItem = AVPlayerItem::playerItemWithAsset(m_Composition);
        if (m_PlayerItem != nullptr)
        {
            m_PlayerItem->retain();
            m_PlayerItem->setAudioTimePitchAlgorithm(s_TimePitchAlgorithm);
        }
    }
    else
    {
        // Without a composition there is nothing to rescale, and SetEffectivePlayerRate passes the
        // rate straight to the player.
        m_CompositionRateMultiplier = 1;
        m_PlayerItem = AVPlayerItem::playerItemWithAsset(asset);
        if (m_PlayerItem != nullptr)
            m_PlayerItem->retain();
    }
    if (m_PlayerItem == nullptr)
    {
        ReportError("Player failed to create playback item for [%s]", URLText());
        return;
    }
    // The initial option makes the first call come from inside addObserver, and the observer
    // compares the object with m_PlayerItem, so the member has to be set by now.
    m_PlayerItem->addObserver(this, "status", NSKeyValueObservingOptionNew | NSKeyValueObservingOptionInitial, &s_ItemStatusContext);
    AddNotifications();
    m_Player = AVPlayer::playerWithPlayerItem(m_PlayerItem);
    if (m_Player == nullptr)
    {
        ReportError("Player failed to initialize with [%s]", URLText());
        return;
    }
    m_Player->retain();
    m_Player->addObserver(this, "currentItem", NSKeyValueObservingOptionNew | NSKeyValueObservingOptionInitial, &s_PlayerCurrentItemContext);
    m_Player->replaceCurrentItemWithPlayerItem(m_PlayerItem);
}

// Two signals can arrive in either order: the item can play, whereupon the video track is read,
// and the player has a current item. ConfigureOutput is queued when both flags first become true
// together; wereReady keeps repeated notifications from queuing it again.
void AVFoundationMediaLoader::observeValueForKeyPath(const std::string& keyPath, NSObject* object, const NSKeyValueChange& change, void* context)
{
    const bool wereReady = m_PlayerItemReady && m_AssetTracksReady;
    if (context == &s_ItemStatusContext)
    {
        if (object != m_PlayerItem || keyPath != "status")
            return;
        const AVPlayerItemStatus status = m_PlayerItem->status();
        if (status == AVPlayerItemStatusFailed)
        {
            const NSError* error = m_PlayerItem->error();
            ReportError("Error decoding %s\n%s", URLText(), error != nullptr ? error->localizedDescription().c_str() : "");
        }
        else if (status == AVPlayerItemStatusReadyToPlay && !m_AssetTracksReady)
        {
            const std::vector<AVAssetTrack*> video = m_Asset != nullptr ? m_Asset->tracksWithMediaType(AVMediaTypeVideo) : std::vector<AVAssetTrack*>();
            if (video.empty())
                ReportError("No video tracks found in %s", URLText());
            else
                ReadVideoTrack(video.front());
        }
    }
    else if (context == &s_PlayerCurrentItemContext)
    {
        if (change.newValue != nullptr && change.newValue != NSNull::null())
            m_PlayerItemReady = true;
    }
    else
        return;
    if (m_PlayerItemReady && m_AssetTracksReady && !wereReady)
        UpdateQueueAdd([this] { ConfigureOutput(); });
}

// Stores what the getters answer from, so m_AssetTracksReady is set after the values it guards.
// The first format's dimensions are preferred, and the natural size serves when there is no
// format.
void AVFoundationMediaLoader::ReadVideoTrack(AVAssetTrack* track)
{
    const std::vector<CMFormatDescription*>& formats = track->formatDescriptions();
    if (!formats.empty())
    {
        const CMVideoDimensions dimensions = formats.front()->dimensions();
        m_TrackSize = CGSize{double(dimensions.width), double(dimensions.height)};
    }
    else
        m_TrackSize = track->naturalSize();
    m_TimeScale = track->naturalTimeScale();
    m_Duration = CMTimeGetSeconds(track->timeRange().duration);
    m_FrameRate = track->nominalFrameRate();
    m_SourceHasAlpha = IsVideoTrackWithAlpha(track);
    m_ReadChunkSize = MediaLoaderReadChunkSize(track->estimatedDataRate(), m_FrameRate);
    m_AssetTracksReady = true;
    m_CompositionRateMultiplier = 1;
    // Replaces the provisional length from Prepare: dividing by 1 gives the asset's own duration,
    // which matches the factor just set.
    if (m_Composition != nullptr && m_Asset != nullptr)
        ScaleComposition(DivideTime(m_Asset->duration(), 1));
    SetPitchAlgorithms();
}

void AVFoundationMediaLoader::ScaleComposition(CMTime duration)
{
    m_Composition->scaleTimeRange(CMTimeRangeMake(kCMTimeZero, m_Composition->duration()), duration);
}

void AVFoundationMediaLoader::SetPitchAlgorithms()
{
    if (m_PlayerItem == nullptr)
        return;
    m_PlayerItem->setAudioTimePitchAlgorithm(AVAudioTimePitchAlgorithmVarispeed);
    m_PlayerItem->setAudioTimePitchAlgorithm(s_TimePitchAlgorithm);
}

void AVFoundationMediaLoader::ConfigureOutput()
{
    if (m_VideoOutput != nullptr || m_PlayerItem == nullptr)
        return;
    NSAutoreleasePoolScope pool;
    NSDictionary* attributes = new NSDictionary(4);
    attributes->setObjectForKey(NSNumber::numberWithLongLong(kCVPixelFormatType_32BGRA), kCVPixelBufferPixelFormatTypeKey);
    attributes->setObjectForKey(NSNumber::numberWithBool(true), kCVPixelBufferOpenGLESCompatibilityKey);
    NSDictionary* surface = new NSDictionary();
    attributes->setObjectForKey(surface, kCVPixelBufferIOSurfacePropertiesKey);
    surface->release();
    attributes->setObjectForKey(NSNumber::numberWithBool(true), kCVPixelBufferMetalCompatibilityKey);
    AVPlayerItemVideoOutput* output = AVPlayerItemVideoOutput::videoOutputWithPixelBufferAttributes(attributes);
    attributes->release();
    if (output == nullptr)
    {
        ReportError("Player failed to create video output.");
        return;
    }
    m_VideoOutput = static_cast<AVPlayerItemVideoOutput*>(output->retain());
    m_PlayerItem->addOutput(m_VideoOutput);
    // Comes before m_PlayerReady, since the taps made here raise the pending count that IsReady
    // looks at.
    ConfigureAudioOutput();
    bool first = true;
    for (AVPlayerItemTrack* track : m_PlayerItem->tracks())
    {
        if (std::strcmp(track->assetTrack()->mediaType(), AVMediaTypeVideo) != 0)
            continue;
        track->setEnabled(first);
        first = false;
    }
    // Set before the callback, so that a receiver asking IsReady gets true unless taps are
    // pending. With taps pending, the Play below merely renews the request, and AudioTapPrepared
    // passes it on later.
    m_PlayerReady = true;
    if (m_ReadyCallback != nullptr)
        m_ReadyCallback(m_ReadyCallbackTarget);
    if (m_PlayState == kPlayRequested)
        Play();
}

// --- Resources ---

bool AVFoundationMediaLoader::resourceLoaderShouldWaitForLoadingOfRequestedResource(AVAssetResourceLoader*, AVAssetResourceLoadingRequest* request)
{
    const NSURL* url = request != nullptr ? request->URL() : nullptr;
    if (url == nullptr || !schemeSupported(url->scheme().c_str()) || m_DataProvider == nullptr)
        return false;
    if (AVAssetResourceLoadingContentInformationRequest* info = request->contentInformationRequest())
    {
        info->setContentType("public.mpeg-4");
        info->setContentLength(int64_t(m_DataProvider->GetSize()));
        info->setByteRangeAccessSupported(true);
    }
    AVAssetResourceLoadingDataRequest* data = request->dataRequest();
    if (data == nullptr)
        return true;
    // The chunk follows the track's data rate once ReadVideoTrack has run. Before that the
    // defaults apply: reads of 4194304 bytes, stopping once 8388608 have been answered.
    const uint64_t chunk = m_ReadChunkSize != 0 ? m_ReadChunkSize : kDefaultReadChunk;
    const uint64_t limit = m_ReadChunkSize != 0 ? kChunksPerCall * m_ReadChunkSize : kDefaultReadLimit;
    const uint64_t requested = uint64_t(std::max<long>(data->requestedLength(), 0));
    uint64_t remaining = requested;
    uint64_t position = uint64_t(std::max<int64_t>(data->requestedOffset(), 0));
    while (remaining > 0)
    {
        const uint64_t n = std::min(chunk, remaining);
        // The pool gets the buffer back under this same n and not under the count read, so a short
        // read does not change the size it is returned with.
        void* buffer = AcquireReadBuffer(n);
        uint64_t got = 0;
        {
            // The provider has a single file position and the delegate's queue is concurrent, so
            // reads take turns; the lock is not held while the framework takes the bytes.
            SimpleLock::AutoLock lock(m_DataProviderLock);
            got = m_DataProvider->ReadAt(position, n, buffer);
        }
        // The buffer goes back to the pool when the framework lets the bytes go.
        NSData* bytes = new NSData(buffer, size_t(got), [n](void* pooled, size_t) { ReleaseReadBuffer(pooled, n); });
        if (got == 0)
        {
            bytes->release();
            return false;
        }
        data->respondWithData(bytes);
        bytes->release();
        remaining -= got;
        if (remaining == 0 || request->isCancelled())
            break;
        position += got;
        if (requested - remaining >= limit)
            break;
    }
    request->finishLoading();
    return true;
}

// --- Audio tracks ---

AVAssetTrack* AVFoundationMediaLoader::AudioTrack(uint16_t track) const
{
    AVAsset* asset = m_PlayerItem != nullptr ? m_PlayerItem->asset() : m_Asset;
    if (asset == nullptr)
        return nullptr;
    const std::vector<AVAssetTrack*> tracks = asset->tracksWithMediaType(AVMediaTypeAudio);
    return track < tracks.size() ? tracks[track] : nullptr;
}

void AVFoundationMediaLoader::ReleaseAudioTaps()
{
    for (MTAudioProcessingTap*& tap : m_AudioTaps)
        NSReleaseAndClear(tap);
    m_AudioTaps.clear();
}

// Decides how each audio track is heard: switched off, tapped into the engine, or played directly
// by the framework. m_AudioTaps keeps one entry per track, null for those without a tap, so that
// its index stays the track number.
bool AVFoundationMediaLoader::ConfigureAudioOutput()
{
    AVFoundationVideoPlayback* playback = Playback();
    const std::vector<AVAssetTrack*> tracks = m_PlayerItem->asset()->tracksWithMediaType(AVMediaTypeAudio);
    if (tracks.empty())
        return true;
    ReleaseAudioTaps();
    m_AudioTaps.resize_initialized(tracks.size(), nullptr);
    bool direct = false;
    m_PendingAudioTaps = 0;
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        const uint16_t index = uint16_t(i);
        const bool enabled = tracks[i]->playable() && GetAudioFormat(index) != nullptr && playback != nullptr && playback->IsTrackAudioEnabled(index);
        for (AVPlayerItemTrack* itemTrack : m_PlayerItem->tracks())
            if (itemTrack->assetTrack() == tracks[i] && std::strcmp(itemTrack->assetTrack()->mediaType(), AVMediaTypeAudio) == 0)
                itemTrack->setEnabled(enabled);
        if (enabled && playback->TrackUsesEngineAudio(index))
        {
            MTAudioProcessingTapCallbacks callbacks{};
            callbacks.version = kMTAudioProcessingTapCallbacksVersion_0;
            // AudioTapInit keeps this pointer in the tap's storage, where it is the callbacks' way
            // back to the loader and the playback.
            callbacks.clientInfo = m_PlayerPriv;
            callbacks.init = &AudioTapInit;
            callbacks.finalize = &AudioTapFinalize;
            callbacks.prepare = &AudioTapPrepare;
            callbacks.process = &AudioTapProcess;
            MTAudioProcessingTap* tap = nullptr;
            if (MTAudioProcessingTapCreate(nullptr, &callbacks, kMTAudioProcessingTapCreationFlag_PostEffects, &tap) != 0 || tap == nullptr)
                return false;
            m_AudioTaps[i] = tap;
            ++m_PendingAudioTaps;
            // The storage exists by now because the init callback runs during the creation.
            static_cast<AudioTapStorage*>(MTAudioProcessingTapGetStorage(tap))->trackIndex = index;
        }
        else if (enabled)
            direct = true;
    }
    // Sized for all tracks even when just one plays directly, so that it can be indexed by track
    // number.
    if (direct)
        m_DirectAudioInfos.resize_initialized(tracks.size(), DirectAudioInfo());
    InstallAudioMix();
    return true;
}

// Builds a new mix from the taps and the direct settings and puts it in place of the item's
// present one, so a changed volume or mute needs another call to be heard. A tap wins over the
// direct entry of the same track.
void AVFoundationMediaLoader::InstallAudioMix()
{
    if (m_PlayerItem == nullptr)
        return;
    NSAutoreleasePoolScope pool;
    std::vector<AVAudioMixInputParameters*> parameters;
    for (size_t i = 0; i < m_AudioTaps.size(); ++i)
    {
        AVAssetTrack* track = AudioTrack(uint16_t(i));
        if (m_AudioTaps[i] != nullptr)
        {
            AVMutableAudioMixInputParameters* tapped = AVMutableAudioMixInputParameters::audioMixInputParametersWithTrack(track);
            tapped->setAudioTapProcessor(m_AudioTaps[i]);
            parameters.push_back(tapped);
        }
        else if (i < m_DirectAudioInfos.size())
        {
            const DirectAudioInfo& info = m_DirectAudioInfos[i];
            AVMutableAudioMixInputParameters* played = AVMutableAudioMixInputParameters::audioMixInputParametersWithTrack(track);
            // Mute overrides the volume without overwriting it: 0.7 plays at 0 while muted and at
            // 0.7 again afterwards.
            played->setVolume(info.mute != 0.0f ? 0.0f : info.volume, kCMTimeZero);
            parameters.push_back(played);
        }
    }
    AVMutableAudioMix* mix = AVMutableAudioMix::audioMix();
    mix->setInputParameters(parameters);
    m_PlayerItem->setAudioMix(mix);
}

core::string AVFoundationMediaLoader::GetAudioLanguageCode(uint16_t track) const
{
    core::string code(kMemVideo);
    const AVAssetTrack* audio = AudioTrack(track);
    if (audio != nullptr && audio->languageCode() != nullptr)
        code = audio->languageCode();
    return code;
}

const AudioFormatListItem* AVFoundationMediaLoader::GetAudioFormat(uint16_t track) const
{
    const AVAssetTrack* audio = AudioTrack(track);
    if (audio == nullptr || audio->formatDescriptions().empty())
        return nullptr;
    return &audio->formatDescriptions().front()->audioFormat();
}

bool AVFoundationMediaLoader::HasEnabledAudioSource(uint16_t track) const
{
    const AVFoundationVideoPlayback* playback = Playback();
    return playback != nullptr && playback->IsTrackAudioEnabled(track) && playback->TrackUsesEngineAudio(track);
}

// Returns a reference of its own, which the caller releases; null when the track has no tap or its
// tap has no provider yet.
AudioSampleProvider* AVFoundationMediaLoader::GetSampleProvider(uint16_t track) const
{
    MTAudioProcessingTap* tap = audioTap(track);
    AudioSampleProvider* provider = tap != nullptr ? static_cast<AudioTapStorage*>(MTAudioProcessingTapGetStorage(tap))->provider : nullptr;
    if (provider != nullptr)
        provider->AddRef();
    return provider;
}

// A track that goes to the engine reports its provider's format, which is what the tap delivers,
// and other tracks report the format stored with the track. GetAudioSampleRate works the same way.
uint16_t AVFoundationMediaLoader::GetAudioChannelCount(uint16_t track) const
{
    if (!IsReady())
        return 0;
    if (!HasEnabledAudioSource(track))
    {
        const AudioFormatListItem* format = GetAudioFormat(track);
        return format != nullptr ? uint16_t(format->mASBD.mChannelsPerFrame) : 0;
    }
    AudioSampleProvider* provider = GetSampleProvider(track);
    const uint16_t channels = provider != nullptr ? provider->GetChannelCount() : 0;
    SharedObject::Release(provider);
    return channels;
}

uint32_t AVFoundationMediaLoader::GetAudioSampleRate(uint16_t track) const
{
    if (!IsReady())
        return 0;
    if (!HasEnabledAudioSource(track))
    {
        const AudioFormatListItem* format = GetAudioFormat(track);
        return format != nullptr ? uint32_t(format->mASBD.mSampleRate) : 0;
    }
    AudioSampleProvider* provider = GetSampleProvider(track);
    const uint32_t rate = provider != nullptr ? provider->GetSampleRate() : 0;
    SharedObject::Release(provider);
    return rate;
}

void AVFoundationMediaLoader::SetDirectAudioVolume(float volume, uint16_t track)
{
    if (track >= m_DirectAudioInfos.size() || m_DirectAudioInfos[track].volume == volume)
        return;
    m_DirectAudioInfos[track].volume = volume;
    // A muted track just stores the volume: the mix would sound the same, and unmuting rebuilds it
    // with the stored value.
    if (m_DirectAudioInfos[track].mute != 0.0f)
        return;
    InstallAudioMix();
}

float AVFoundationMediaLoader::GetDirectAudioVolume(uint16_t track) const
{
    return track < m_DirectAudioInfos.size() ? m_DirectAudioInfos[track].volume : 0.0f;
}

void AVFoundationMediaLoader::SetDirectAudioMute(bool mute, uint16_t track)
{
    const float value = mute ? 1.0f : 0.0f;
    if (track >= m_DirectAudioInfos.size() || m_DirectAudioInfos[track].mute == value)
        return;
    m_DirectAudioInfos[track].mute = value;
    InstallAudioMix();
}

bool AVFoundationMediaLoader::GetDirectAudioMute(uint16_t track) const
{
    return track < m_DirectAudioInfos.size() && m_DirectAudioInfos[track].mute != 0.0f;
}

void AVFoundationMediaLoader::AudioTapInit(MTAudioProcessingTap*, void* clientInfo, void** storageOut)
{
    AudioTapStorage* storage = TRELM_NEW(AudioTapStorage, kMemVideo)();
    storage->priv = static_cast<PlayerPriv*>(clientInfo);
    *storageOut = storage;
}

void AVFoundationMediaLoader::AudioTapFinalize(MTAudioProcessingTap* tap)
{
    AudioTapStorage* storage = static_cast<AudioTapStorage*>(MTAudioProcessingTapGetStorage(tap));
    if (storage == nullptr)
        return;
    SharedObject::Release(storage->provider);
    TRELM_DELETE(storage, kMemVideo);
}

// Called by the framework, so the set-up is queued for the loader's next flush. Only the numbers
// from the format are passed on, since the pointer need not stay valid after the call.
void AVFoundationMediaLoader::AudioTapPrepare(MTAudioProcessingTap* tap, long maxFrames, const AudioStreamBasicDescription* format)
{
    AudioTapStorage* storage = static_cast<AudioTapStorage*>(MTAudioProcessingTapGetStorage(tap));
    AVFoundationMediaLoader* loader = storage != nullptr && storage->priv != nullptr ? storage->priv->loader : nullptr;
    if (loader == nullptr || format == nullptr)
        return;
    // The tap is held while the block waits: its storage lives as long.
    NSStrong<MTAudioProcessingTap> held(tap);
    const uint32_t channels = format->mChannelsPerFrame;
    const uint32_t rate = uint32_t(format->mSampleRate);
    loader->UpdateQueueAdd([loader, held, maxFrames, channels, rate] { loader->AudioTapPrepared(held.get(), maxFrames, channels, rate); });
}

// Makes the provider through the playback and takes a second reference for the tap, which can
// outlive the track's record. The buffer is sized for the largest call, 4096 frames of 2 channels
// making 8192 floats, so the audio callback need not grow it. The pending count goes down after
// both are in place.
void AVFoundationMediaLoader::AudioTapPrepared(MTAudioProcessingTap* tap, long maxFrames, uint32_t channels, uint32_t sampleRate)
{
    AudioTapStorage* storage = static_cast<AudioTapStorage*>(MTAudioProcessingTapGetStorage(tap));
    AVFoundationVideoPlayback* playback = Playback();
    if (storage == nullptr || playback == nullptr || !playback->ConfigureTrackAudioOutput(storage->trackIndex, uint16_t(channels), sampleRate))
        return;
    SharedObject::Release(storage->provider);
    AudioSampleProvider::Acquire(playback->GetTrackSampleProviderId(storage->trackIndex), storage->provider);
    storage->buffer.resize_initialized(size_t(std::max<long>(maxFrames, 0)) * channels, 0.0f, true);
    --m_PendingAudioTaps;
    // A Play that came too early left this state behind; the request now goes to the playback.
    if (m_PlayState == kPlayRequested)
        playback->PlayDeferred();
}

// Runs on the audio thread. It fetches the source samples, interleaves them into the storage's
// buffer and queues them in the track's provider; the frame count given back to the framework
// stays 0.
void AVFoundationMediaLoader::AudioTapProcess(MTAudioProcessingTap* tap, long frames, uint32_t, AudioBufferList* list, long* framesOut, uint32_t*)
{
    *framesOut = 0;
    CMTimeRange range{};
    long got = 0;
    if (MTAudioProcessingTapGetSourceAudio(tap, frames, list, nullptr, &range, &got) != 0 || list->mNumberBuffers == 0)
        return;
    AudioTapStorage* storage = static_cast<AudioTapStorage*>(MTAudioProcessingTapGetStorage(tap));
    const uint32_t channels = list->mNumberBuffers;
    // Surplus frames are cut off rather than growing the buffer here: 8192 floats hold 4096 frames
    // of 2 channels, so 5000 frames become 4096.
    if (storage->buffer.size() < size_t(got) * channels)
        got = long(storage->buffer.size() / channels);
    for (uint32_t j = 0; j < channels; ++j)
    {
        const float* plane = static_cast<const float*>(list->mBuffers[j].mData);
        // Turns one plane per channel into interleaved samples: with 2 channels, frame 3 of
        // channel 1 lands at 3 * 2 + 1 = 7.
        for (long k = 0; k < got; ++k)
            storage->buffer[size_t(k) * channels + j] = plane[k];
        // The framework plays silence for this track: its sound is the engine's.
        list->mBuffers[j].mDataByteSize = 0;
    }
    // Tested after the buffers were emptied, so that a stopped tap still keeps the track's sound
    // from the framework.
    if (storage->stopped.load())
        return;
    AVFoundationVideoPlayback* playback = storage->priv != nullptr ? storage->priv->playback : nullptr;
    if (playback == nullptr || !playback->IsTrackAudioEnabled(storage->trackIndex))
        return;
    const bool validRange = CMTIME_IS_VALID(range.start) && CMTIME_IS_VALID(range.duration) && range.duration.epoch == 0 && range.duration.value >= 0;
    if (!validRange || range.duration.value == 0)
    {
        playback->ClearTrackSampleProviders();
        return;
    }
    if (storage->provider != nullptr)
        storage->provider->QueueFrames(storage->buffer.data(), uint32_t(got));
}

// --- Notifications ---

void AVFoundationMediaLoader::AddNotifications()
{
    NSNotificationCenter& center = NSNotificationCenter::defaultCenter();
    m_Notifications.push_back(center.addObserver(this, [this](const NSNotification&) { PlayerReachedEnd(); }, AVPlayerItemDidPlayToEndTimeNotification, m_PlayerItem));
    m_Notifications.push_back(center.addObserver(this, [this](const NSNotification& notification) { PlayerItemFailedToPlayToEndTime(notification); },
                                                 AVPlayerItemFailedToPlayToEndTimeNotification, m_PlayerItem));
    m_Notifications.push_back(center.addObserver(this, [this](const NSNotification&) { HandleStallNotification(); }, AVPlayerItemPlaybackStalledNotification, m_PlayerItem));
    m_Notifications.push_back(center.addObserver(this, [this](const NSNotification& notification) { HandleAudioHardwareRouteChanged(notification); },
                                                 AVAudioSessionRouteChangeNotification, nullptr));
}

void AVFoundationMediaLoader::RemoveNotifications()
{
    for (NSNotificationCenter::ObserverToken token : m_Notifications)
        NSNotificationCenter::defaultCenter().removeObserver(token);
    m_Notifications.clear();
}

void AVFoundationMediaLoader::PlayerReachedEnd()
{
    // While the composition is being rescaled, an end may come from the change of length and not
    // from the clip, so it is ignored.
    if (m_ChangingCompositionRateMultiplier)
        return;
    // Looping is done by seeking back with the play state left as it is. The callback is queued in
    // both cases, so its receiver hears of each pass.
    if (m_Looping)
        SeekTo(kCMTimeZero);
    else
        m_PlayState = kPaused;
    UpdateQueueAdd([this] {
        if (m_ReachedEndCallback != nullptr)
            m_ReachedEndCallback(m_ReachedEndCallbackTarget);
    });
}

void AVFoundationMediaLoader::PlayerItemFailedToPlayToEndTime(const NSNotification& notification)
{
    const NSDictionary* info = dynamic_cast<const NSDictionary*>(notification.userInfo);
    const NSError* error = info != nullptr ? dynamic_cast<const NSError*>(info->objectForKey(AVPlayerItemFailedToPlayToEndTimeErrorKey)) : nullptr;
    ReportError("Player failed to play to end \"%s\"\n%s", URLText(), error != nullptr ? error->localizedDescription().c_str() : "");
}

void AVFoundationMediaLoader::HandleStallNotification()
{
    const CMTime time = GetCurrentTime();
    TRELM_WARNING("Video playback stalled at %.2fs. Forcing resume.\n\nUnable to maintain real-time playback of clip.", CMTimeGetSeconds(time));
    SeekTo(time);
}

void AVFoundationMediaLoader::HandleAudioHardwareRouteChanged(const NSNotification& notification)
{
    const NSDictionary* info = dynamic_cast<const NSDictionary*>(notification.userInfo);
    const NSNumber* reason = info != nullptr ? dynamic_cast<const NSNumber*>(info->objectForKey(AVAudioSessionRouteChangeReasonKey)) : nullptr;
    if (m_PlayState != kPlaying || reason == nullptr || reason->longLongValue() != AVAudioSessionRouteChangeReasonOldDeviceUnavailable)
        return;
    TRELM_LOG("Restarting video playback after audio device change");
    // The pause brings the player's rate to 0. Without it SetEffectivePlayerRate could find the
    // wanted rate already set and return without restarting anything.
    if (m_Player != nullptr)
        m_Player->pause();
    SetEffectivePlayerRate(m_PlaybackRate);
}

// --- Playback ---

void AVFoundationMediaLoader::Play()
{
    if (!IsReady())
    {
        m_PlayState = kPlayRequested;
        return;
    }
    SetEffectivePlayerRate(m_PlaybackRate);
    m_PlayState = kPlaying;
    // The streaming check in copyPixelBufferForItemTime counts from here, so time spent paused is
    // not taken for a stall.
    m_LastProducedPixelBufferTime = Now();
}

void AVFoundationMediaLoader::Pause()
{
    if (m_Player != nullptr)
        m_Player->pause();
    m_PlayState = kPaused;
}

void AVFoundationMediaLoader::Stop()
{
    if (IsReady())
    {
        m_Player->pause();
        // Asking for callbacks with a null one clears the completion of an earlier seek, so that
        // it is no longer called.
        SeekTo(kCMTimeZero, true, nullptr, nullptr, kCMTimeZero, kCMTimeZero);
    }
    m_PlayState = kPaused;
}

void AVFoundationMediaLoader::SeekTo(CMTime time)
{
    SeekTo(time, false, nullptr, nullptr, kCMTimeZero, kCMTimeZero);
}

// Takes clip time and divides it by the composition's factor: with a factor of 4, second 8 of the
// clip is second 2 of the item. m_PendingSeekTime keeps the clip time until the seek has finished,
// for GetCurrentTime and SetEffectivePlayerRate. A seek reported as not finished changes nothing,
// so the target of a newer one stays in place.
void AVFoundationMediaLoader::SeekTo(CMTime time, bool doCallbacks, Callback completion, void* completionTarget, CMTime toleranceBefore, CMTime toleranceAfter)
{
    if (doCallbacks)
    {
        m_SeekCompletedCallback = completion;
        m_SeekCompletedCallbackTarget = completion != nullptr ? completionTarget : nullptr;
    }
    m_PendingSeekTime = time;
    if (m_Player == nullptr)
        return;
    NSStrong<AVFoundationMediaLoader> self(this);
    m_Player->seekToTime(DivideTime(time, std::max(m_CompositionRateMultiplier, 1)), toleranceBefore, toleranceAfter, [self, doCallbacks](bool finished) {
        if (!finished)
            return;
        self->UpdateQueueAdd([loader = self.get(), doCallbacks] {
            loader->m_PendingSeekTime = kCMTimeInvalid;
            loader->m_LastProducedPixelBufferTime = Now();
            // The seek after a rescale ends the change here. Setting the rate again picks up one
            // asked for in the meantime, which was held back from choosing a new factor.
            if (loader->m_ChangingCompositionRateMultiplier)
            {
                loader->m_ChangingCompositionRateMultiplier = false;
                loader->SetEffectivePlayerRate(loader->m_PlaybackRate);
            }
            if (doCallbacks && loader->m_SeekCompletedCallback != nullptr)
                loader->m_SeekCompletedCallback(loader->m_SeekCompletedCallbackTarget);
        });
    });
}

bool AVFoundationMediaLoader::CanStep() const
{
    return m_PlayerItem != nullptr && m_PlayerItem->canStepForward();
}

void AVFoundationMediaLoader::StepForward()
{
    if (CanStep())
        m_PlayerItem->stepByCount(1);
}

// Returns a buffer the caller has to release, or null when there is no new frame. Without a frame
// it also watches for a stalled network stream, but just while playing with no seek under way, and
// reports once until a frame arrives again.
CVPixelBuffer* AVFoundationMediaLoader::copyPixelBufferForItemTime(CMTime time)
{
    const CMTime itemTime = DivideTime(time, std::max(m_CompositionRateMultiplier, 1));
    if (m_VideoOutput != nullptr && m_VideoOutput->hasNewPixelBufferForItemTime(itemTime))
    {
        if (CVPixelBuffer* buffer = m_VideoOutput->copyPixelBufferForItemTime(itemTime, nullptr))
        {
            m_LastProducedPixelBufferTime = Now();
            m_HaveReportedConnectivityError = false;
            return buffer;
        }
    }
    if (m_HaveReportedConnectivityError || m_PlayState != kPlaying || CMTIME_IS_VALID(m_PendingSeekTime))
        return nullptr;
    if (m_Asset != nullptr && IsNetworkURL(m_Asset->URL()) && m_Player != nullptr)
    {
        const double elapsed = Now() - m_LastProducedPixelBufferTime;
        const double rate = double(m_FrameRate) * double(m_Player->rate());
        // At a rate of 0 the bound is infinite.
        const double bound = rate != 0.0 ? std::max(2.0 / rate, 5.0) : std::numeric_limits<double>::infinity();
        if (elapsed > bound)
        {
            m_HaveReportedConnectivityError = true;
            ReportError("Player having difficulty streaming video \"%s\"", URLText());
        }
    }
    return nullptr;
}

void AVFoundationMediaLoader::SetPlaybackRate(float rate)
{
    m_PlaybackRate = rate;
    if (m_PlayState == kPlaying)
        SetEffectivePlayerRate(rate);
}

// Reaches high rates by shortening the composition by a power of two, M, and running the player at
// rate / M. A rate of 3 from factor 1 has a log2 of 1.58, rounded to 2, so M is 4 and the player
// runs at 0.75. The position is saved before the rescale and sought after it, because the same
// item time then means another clip time.
void AVFoundationMediaLoader::SetEffectivePlayerRate(float rate)
{
    if (m_Player == nullptr)
        return;
    if (m_Composition == nullptr)
    {
        m_Player->setRate(rate);
        return;
    }
    const float r = std::fabs(rate);
    const int32_t m = std::max(m_CompositionRateMultiplier, 1);
    int32_t M = m;
    // The factor is kept while the rate is above m / 2 and up to 2 * m, so small changes cause no
    // rescale: for 4, above 2 and up to 8. During a change it is left alone, and the seek's
    // completion calls again. Rates below 1 have a negative log2, which is raised to 0 and gives M
    // = 1.
    if (!m_ChangingCompositionRateMultiplier && ((m >= 2 && r <= float(m / 2)) || r > float(2 * m)))
        M = int32_t(std::exp2(std::floor(std::max(std::log2(double(r)), 0.0) + 0.5)));
    const float p = rate / float(M);
    if (M == m && m_Player->rate() == p)
        return;
    m_Player->pause();
    // Uses the old factor, before it is replaced: item second 2 at factor 1 is clip second 2,
    // which SeekTo turns into 0.5 at factor 4. A seek already pending keeps its target.
    if (CMTIME_IS_INVALID(m_PendingSeekTime) && m_PlayerItem != nullptr)
        m_PendingSeekTime = CMTimeMultiply(m_PlayerItem->currentTime(), m);
    if (M != m)
    {
        m_CompositionRateMultiplier = M;
        m_ChangingCompositionRateMultiplier = true;
        if (m_Asset != nullptr)
            ScaleComposition(DivideTime(m_Asset->duration(), M));
        SetPitchAlgorithms();
    }
    // The seek may land off its target just in the direction of play: at rate 3 and factor 4 up to
    // 0.375 item seconds later, at rate -3 as much earlier.
    const CMTime tolerance = CMTimeMakeWithSeconds(double(r) * 0.5 / double(M), GetTimeScale());
    SeekTo(m_PendingSeekTime, false, nullptr, nullptr, rate > 0.0f ? kCMTimeZero : tolerance, rate < 0.0f ? kCMTimeZero : tolerance);
    // play() starts at the player's own rate, so the wanted one has to be set after it.
    m_Player->play();
    m_Player->setRate(p);
}

double AVFoundationMediaLoader::GetFrameRate() const
{
    return m_AssetTracksReady ? m_FrameRate : 0.0;
}

int32_t AVFoundationMediaLoader::GetTimeScale() const
{
    return m_AssetTracksReady ? m_TimeScale : kTimeScaleBeforeTracks;
}

double AVFoundationMediaLoader::GetDuration() const
{
    return m_AssetTracksReady ? m_Duration : 0.0;
}

uint32_t AVFoundationMediaLoader::GetWidth() const
{
    const uint32_t width = m_AssetTracksReady ? uint32_t(m_TrackSize.width) : 0;
    // With split alpha half of the stored width is reported, so 3840 becomes 1920; the height is
    // not halved.
    return m_HasSplitAlpha ? width / 2 : width;
}

uint32_t AVFoundationMediaLoader::GetHeight() const
{
    return m_AssetTracksReady ? uint32_t(m_TrackSize.height) : 0;
}

int32_t AVFoundationMediaLoader::GetPixelFormat() const
{
    return m_HasSplitAlpha || (m_AssetTracksReady && m_SourceHasAlpha) ? 1 : 0;
}

CMTime AVFoundationMediaLoader::GetCurrentTime() const
{
    if (!IsReady())
        return kCMTimeZero;
    // Until the seek has finished, the item's position and the new factor do not belong together,
    // so the target of that seek is reported instead.
    if (m_ChangingCompositionRateMultiplier)
        return m_PendingSeekTime;
    return CMTimeMultiply(m_PlayerItem->currentTime(), std::max(m_CompositionRateMultiplier, 1));
}

void AVFoundationMediaLoader::SetLoop(bool loop)
{
    // A call before the loader is ready is dropped and not remembered, so it has to be made once
    // IsReady holds.
    if (!IsReady())
        return;
    m_Looping = loop;
    // When looping, the player must not pause at the end, as PlayerReachedEnd seeks back but does
    // not start it again.
    m_Player->setActionAtItemEnd(loop ? AVPlayerActionAtItemEndNone : AVPlayerActionAtItemEndPause);
}
