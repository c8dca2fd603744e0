#pragma once
// Assets: a movie at a URL whose keys ("tracks", "playable", "duration") load on a worker
// thread, and its tracks. Only file URLs are read (through MovieFile); any other URL loads its
// "tracks" as none and fails "playable": this system streams nothing from the network.
// Properties are read on any thread once their key has loaded.

#include "Platform/CoreMedia/CMTime.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/QuartzCore/CGGeometry.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class AVAssetResourceLoader;
class CMFormatDescription;
class MovieByteSource;
class NSError;
class NSURL;
class NSArray;
class NSDictionary;
struct MovieTrackInfo;

// The asset option asking for exact durations and timing (every duration here is exact).
extern const char* const AVURLAssetPreferPreciseDurationAndTimingKey;

// Media types (the platform's codes).
extern const char* const AVMediaTypeVideo; // "vide"
extern const char* const AVMediaTypeAudio; // "soun"

enum AVKeyValueStatus : long
{
    AVKeyValueStatusUnknown = 0,
    AVKeyValueStatusLoading = 1,
    AVKeyValueStatusLoaded = 2,
    AVKeyValueStatusFailed = 3,
    AVKeyValueStatusCancelled = 4,
};

class AVAsset;

class AVAssetTrack : public NSObject
{
public:
    AVAssetTrack(AVAsset* asset, const MovieTrackInfo& info);

    AVAsset* asset() const { return m_Asset; } // not retained: the asset holds its tracks
    int trackID() const { return m_TrackID; }
    const char* mediaType() const;
    bool playable() const { return m_Decodable; }
    bool isEnabled() const { return true; }
    CGSize naturalSize() const { return m_NaturalSize; }
    CMTimeScale naturalTimeScale() const { return m_TimeScale; }
    CMTimeRange timeRange() const { return m_TimeRange; }
    float nominalFrameRate() const { return m_FrameRate; }
    float estimatedDataRate() const { return m_DataRate; }
    // One description a track.
    const std::vector<CMFormatDescription*>& formatDescriptions() const { return m_Formats; }
    // Null when the file names none.
    const char* languageCode() const { return m_Language.empty() ? nullptr : m_Language.c_str(); }
    // The container's stream index (what the readers decode).
    int streamIndex() const { return m_StreamIndex; }

private:
    ~AVAssetTrack() override;

    AVAsset* m_Asset;
    int m_TrackID;
    int m_StreamIndex;
    bool m_Video;
    bool m_Decodable;
    CGSize m_NaturalSize;
    CMTimeScale m_TimeScale;
    CMTimeRange m_TimeRange;
    float m_FrameRate;
    float m_DataRate;
    std::string m_Language;
    std::vector<CMFormatDescription*> m_Formats; // held
};

class AVAsset : public NSObject
{
public:
    typedef std::function<void()> CompletionHandler;

    // Loads the keys on a worker; the handler runs there once every key has loaded or failed.
    virtual void loadValuesAsynchronouslyForKeys(const std::vector<std::string>& keys, CompletionHandler handler);
    // The key's status; for a failed key *error gets the reason (autoreleased) when asked.
    virtual AVKeyValueStatus statusOfValueForKey(const std::string& key, NSError** error);

    // What was read (empty, 0 or false before "tracks" has loaded).
    virtual bool playable();
    virtual CMTime duration();
    virtual std::vector<AVAssetTrack*> tracks();
    std::vector<AVAssetTrack*> tracksWithMediaType(const char* mediaType);
    // The file the movie is in ("" for other URLs).
    const std::string& filePath() const { return m_Path; }
    // Whether the movie's bytes can be read here: a file, or (a URL asset) the resource loader's
    // delegate for a scheme of the application's own.
    virtual bool hasByteSource() const { return !m_Path.empty(); }
    // A reader of the movie's bytes; null with the reason.
    virtual std::unique_ptr<MovieByteSource> openByteSource(std::string& error);

    // --- Host side ---
    // While set, key loads asked for never complete: their handlers are dropped unrun (a
    // stalled load, for tests).
    static void hostSetKeyLoadsStall(bool stall);
    // While set, loadValuesAsynchronouslyForKeys returns once the worker has run the handlers:
    // what they queue on the main thread lands in a turn that does not hang on the worker's
    // timing (headless runs repeat byte for byte).
    static void hostSetDeterministicLoads(bool deterministic);

protected:
    explicit AVAsset(NSURL* url);
    // An asset made of others (a composition): no URL of its own.
    AVAsset();
    ~AVAsset() override;

private:
    void Load();

    NSURL* m_URL; // retained; null for a composition
    std::string m_Path;
    std::mutex m_Mutex;
    bool m_Loaded = false;
    bool m_Loading = false;
    NSError* m_TracksError = nullptr;   // retained
    NSError* m_PlayableError = nullptr; // retained
    bool m_Playable = false;
    CMTime m_Duration = kCMTimeZero;
    std::vector<AVAssetTrack*> m_Tracks; // held
    std::vector<CompletionHandler> m_Waiting;
    std::condition_variable m_LoadDone;
    uint64_t m_LoadsStarted = 0;
    uint64_t m_LoadsFinished = 0; // loads whose handlers have run
};

class AVURLAsset : public AVAsset
{
public:
    // Null for a null URL. options are ignored (none are read here).
    static AVURLAsset* URLAssetWithURL(NSURL* url, NSDictionary* options);
    NSURL* URL() const { return m_URLRef; }
    // Asks its delegate for the bytes of a URL whose scheme is neither a file's nor the network's.
    AVAssetResourceLoader* resourceLoader() const { return m_ResourceLoader; }

    bool hasByteSource() const override;
    std::unique_ptr<MovieByteSource> openByteSource(std::string& error) override;

private:
    explicit AVURLAsset(NSURL* url);
    ~AVURLAsset() override;
    bool UsesResourceLoader() const;

    NSURL* m_URLRef;
    AVAssetResourceLoader* m_ResourceLoader; // owned
};
