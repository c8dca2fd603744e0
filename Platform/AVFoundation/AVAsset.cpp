/*
 * Loads a movie's tracks, duration and playability once on a worker thread and answers key queries
 * from the stored result. A request queues its handler and starts a load unless one is running;
 * Load reads the file without the lock, publishes the results under m_Mutex, then runs the waiting
 * handlers. AVURLAsset changes only where the bytes come from, through hasByteSource and
 * openByteSource. Callers should wait for the handler, or check statusOfValueForKey, before they
 * trust the getters.
 */
#include "Platform/AVFoundation/AVAsset.h"

#include "Platform/AVFoundation/AVAssetResourceLoader.h"
#include "Platform/AVFoundation/AVError.h"
#include "Platform/AVFoundation/MovieFile.h"
#include "Platform/CoreMedia/CMFormatDescription.h"
#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSOperationQueue.h"

#include <atomic>
#include <cstring>

const char* const AVMediaTypeVideo = "vide";
const char* const AVMediaTypeAudio = "soun";
const char* const AVURLAssetPreferPreciseDurationAndTimingKey = "AVURLAssetPreferPreciseDurationAndTimingKey";
const char* const AVFoundationErrorDomain = "AVFoundationErrorDomain";

namespace
{
    std::atomic<bool> s_StallKeyLoads{false};
    std::atomic<bool> s_DeterministicLoads{false};

    // The loads' worker threads, ended (after the loads they hold) when the process ends.
    class LoadQueue
    {
    public:
        LoadQueue() : m_Queue(new NSOperationQueue())
        {
            m_Queue->setName("AVAssetLoading");
        }
        ~LoadQueue() { m_Queue->release(); }
        NSOperationQueue* get() { return m_Queue; }

    private:
        NSOperationQueue* m_Queue;
    };

    // The queue is made on the first load, and C++ makes that initialization safe when several
    // threads arrive together.
    NSOperationQueue* LoadWorkers()
    {
        static LoadQueue queue;
        return queue.get();
    }
}

AVAssetTrack::AVAssetTrack(AVAsset* asset, const MovieTrackInfo& info)
    : m_Asset(asset), m_TrackID(info.trackID), m_StreamIndex(info.index), m_Video(info.mediaType == kCMMediaType_Video),
      m_Decodable(info.decodable), m_NaturalSize{ double(info.width), double(info.height) }, m_TimeScale(info.timeScale),
      m_TimeRange(info.timeRange), m_FrameRate(info.nominalFrameRate), m_DataRate(info.estimatedDataRate), m_Language(info.languageCode)
{
    // Exactly one description is made per track, so m_Formats has one entry, whose reference the
    // destructor gives back.
    if (m_Video)
        m_Formats.push_back(CMFormatDescription::video(info.codecTag, CMVideoDimensions{ info.width, info.height }, info.depth));
    else
        m_Formats.push_back(CMFormatDescription::audio(info.codecTag, info.sampleRate, uint32_t(info.channels)));
}

AVAssetTrack::~AVAssetTrack()
{
    for (CMFormatDescription* format : m_Formats)
        format->release();
}

const char* AVAssetTrack::mediaType() const
{
    return m_Video ? AVMediaTypeVideo : AVMediaTypeAudio;
}

// The url must not be null, since it is dereferenced at once. URLAssetWithURL checks this before
// constructing.
AVAsset::AVAsset(NSURL* url) : m_URL(static_cast<NSURL*>(url->retain())), m_Path(url->path())
{
}

AVAsset::AVAsset() : m_URL(nullptr)
{
}

AVAsset::~AVAsset()
{
    for (AVAssetTrack* track : m_Tracks)
        track->release();
    // The two errors may be the same object with one reference for each member, so both have to be
    // released.
    NSReleaseAndClear(m_TracksError);
    NSReleaseAndClear(m_PlayableError);
    NSReleaseAndClear(m_URL);
}

void AVAsset::hostSetKeyLoadsStall(bool stall)
{
    s_StallKeyLoads.store(stall);
}

void AVAsset::hostSetDeterministicLoads(bool deterministic)
{
    s_DeterministicLoads.store(deterministic);
}

// The key list is not looked at. Requests made while a load runs join it: if the first call starts
// load 1, a second call during it only adds its handler and also gets load number 1. A call after
// that load has ended starts load 2, which skips the file and just runs the handlers.
void AVAsset::loadValuesAsynchronouslyForKeys(const std::vector<std::string>&, CompletionHandler handler)
{
    // Every key comes from one read of the file, so one load answers them all.
    bool start = false;
    uint64_t load = 0;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Returning before anything is recorded drops the handler and leaves the status as it was.
        if (s_StallKeyLoads.load())
            return;
        m_Waiting.push_back(std::move(handler));
        start = !m_Loading;
        m_Loading = true;
        if (start)
            ++m_LoadsStarted;
        load = m_LoadsStarted;
    }
    if (start)
    {
        // The worker holds its own reference, so the asset outlives the load even if every other
        // owner lets go. The release must come last, as it may destroy the asset.
        retain();
        LoadWorkers()->addOperationWithBlock([this] {
            Load();
            release();
        });
    }
    if (s_DeterministicLoads.load())
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // Load counts itself finished only after its handlers have run, so this wait covers them
        // too. The wait gives up the mutex, which the worker needs.
        m_LoadDone.wait(lock, [&] { return m_LoadsFinished >= load; });
    }
}

void AVAsset::Load()
{
    // The file is read at most once. Later loads find m_Loaded set and go straight to the
    // handlers.
    bool read = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        read = !m_Loaded;
    }
    if (read)
    {
        std::vector<AVAssetTrack*> tracks;
        NSError* tracksError = nullptr;
        NSError* playableError = nullptr;
        bool playable = false;
        CMTime duration = kCMTimeZero;
        // Only playableError is set here, so "tracks" and "duration" still report loaded, with no
        // tracks and a zero duration, while "playable" fails.
        if (!hasByteSource())
            playableError = new NSError(AVFoundationErrorDomain, AVErrorUnknown, "This system plays no movie from the network");
        else
        {
            std::string error;
            std::unique_ptr<MovieByteSource> source = openByteSource(error);
            std::unique_ptr<MovieFile> movie = source != nullptr ? MovieFile::open(std::move(source), error) : nullptr;
            if (movie == nullptr)
            {
                const std::string name = m_URL != nullptr ? m_URL->absoluteString() : "";
                tracksError = new NSError(AVFoundationErrorDomain, AVErrorFileFailedToParse, "The movie \"" + name + "\" could not be opened: " + error);
                // Both members point to one error object, and the extra retain pays for the second
                // release in the destructor.
                playableError = static_cast<NSError*>(tracksError->retain());
            }
            else
            {
                for (const MovieTrackInfo& info : movie->tracks())
                {
                    tracks.push_back(new AVAssetTrack(this, info));
                    // One decodable track is enough: a file with an undecodable video track and a
                    // decodable audio track counts as playable.
                    playable = playable || info.decodable;
                }
                duration = movie->duration();
            }
        }
        // All results appear under one lock together with m_Loaded, so no reader sees a
        // half-filled asset. Opening the file happens before it, so status queries are not held up
        // by slow reads.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Tracks = std::move(tracks);
        m_TracksError = tracksError;
        m_PlayableError = playableError;
        m_Playable = playable;
        m_Duration = duration;
        m_Loaded = true;
    }

    std::vector<CompletionHandler> handlers;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Taking the handlers and clearing m_Loading in one locked step means no request is lost:
        // it is either in this batch or sees m_Loading false and starts a new load.
        handlers.swap(m_Waiting);
        m_Loading = false;
    }
    // The handlers run without the mutex, because they typically call statusOfValueForKey or
    // tracks, which lock it.
    for (CompletionHandler& handler : handlers)
        handler();
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_LoadsFinished;
    }
    m_LoadDone.notify_all();
}

// Once loaded, a key other than the three known ones reports loaded. *error is written only on
// failure, so callers should set it to null beforehand.
AVKeyValueStatus AVAsset::statusOfValueForKey(const std::string& key, NSError** error)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Loaded)
        return m_Loading ? AVKeyValueStatusLoading : AVKeyValueStatusUnknown;
    NSError* failure = nullptr;
    if (key == "tracks" || key == "duration")
        failure = m_TracksError;
    else if (key == "playable")
        failure = m_PlayableError;
    if (failure == nullptr)
        return AVKeyValueStatusLoaded;
    // The extra autoreleased reference keeps the error valid for the caller even if the asset is
    // destroyed first.
    if (error != nullptr)
        *error = static_cast<NSError*>(failure->retain()->autorelease());
    return AVKeyValueStatusFailed;
}

bool AVAsset::playable()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Playable;
}

CMTime AVAsset::duration()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Duration;
}

// The list is copied but the tracks are not retained for the caller, who must keep the asset or
// retain a track to use it longer.
std::vector<AVAssetTrack*> AVAsset::tracks()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Tracks;
}

std::vector<AVAssetTrack*> AVAsset::tracksWithMediaType(const char* mediaType)
{
    std::vector<AVAssetTrack*> found;
    // Goes through the virtual tracks(), so a subclass that overrides it is filtered correctly as
    // well.
    for (AVAssetTrack* track : tracks())
        if (std::strcmp(track->mediaType(), mediaType) == 0)
            found.push_back(track);
    return found;
}

std::unique_ptr<MovieByteSource> AVAsset::openByteSource(std::string& error)
{
    return OpenMovieFileSource(m_Path, error);
}

// m_URLRef takes no reference of its own. It stays valid because the base class retains the same
// url and is destroyed after this class.
AVURLAsset::AVURLAsset(NSURL* url) : AVAsset(url), m_URLRef(url), m_ResourceLoader(new AVAssetResourceLoader(url))
{
}

AVURLAsset::~AVURLAsset()
{
    m_ResourceLoader->release();
}

// The delegate is checked anew on each call, so it must be set before the keys are loaded and
// still be there when a reader opens the bytes.
bool AVURLAsset::UsesResourceLoader() const
{
    const std::string scheme = m_URLRef->scheme();
    return scheme != "file" && scheme != "http" && scheme != "https" && m_ResourceLoader->delegate() != nullptr;
}

bool AVURLAsset::hasByteSource() const
{
    return AVAsset::hasByteSource() || UsesResourceLoader();
}

std::unique_ptr<MovieByteSource> AVURLAsset::openByteSource(std::string& error)
{
    if (UsesResourceLoader())
        return m_ResourceLoader->hostOpenByteSource(error);
    return AVAsset::openByteSource(error);
}

AVURLAsset* AVURLAsset::URLAssetWithURL(NSURL* url, NSDictionary*)
{
    if (url == nullptr)
        return nullptr;
    return static_cast<AVURLAsset*>((new AVURLAsset(url))->autorelease());
}
