#pragma once
// A movie file read through FFmpeg: its tracks as the asset describes them, and decoders that
// give one track's frames in presentation order (video as 'BGRA' pixel buffers through
// libswscale, audio as interleaved float PCM through libswresample). The bytes come through a
// MovieByteSource, never through FFmpeg's own protocols, and only the QuickTime family of
// containers and a short list of decoders are taken: a movie file is outside data. Sizes are
// bounded before anything is allocated (at most kMaxTracks tracks; frames up to
// kMaxFrameSide a side and kMaxFramePixels pixels). One thread at a time per object.

#include "Platform/CoreMedia/CMTime.h"
#include "Platform/CoreMedia/CMFormatDescription.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMSampleBuffer;

// Where a movie's bytes come from.
class MovieByteSource
{
public:
    virtual ~MovieByteSource() = default;
    // Up to size bytes at the position; 0 at the end, -1 on an error.
    virtual int read(uint8_t* buffer, int size) = 0;
    // SEEK_SET, SEEK_CUR or SEEK_END; the new position or -1.
    virtual int64_t seek(int64_t offset, int whence) = 0;
    // The whole length, or -1 when unknown.
    virtual int64_t size() = 0;
};

// A file opened for reading; null with the reason when it cannot be opened.
std::unique_ptr<MovieByteSource> OpenMovieFileSource(const std::string& path, std::string& error);
// Bytes in memory (not copied: they must outlive the source).
std::unique_ptr<MovieByteSource> MakeMovieMemorySource(const uint8_t* data, size_t size);

struct MovieTrackInfo
{
    int index;         // the container's stream index
    int trackID;
    CMMediaType mediaType;
    FourCharCode codecTag;
    int width, height; // video
    int depth;         // bits per pixel, 0 unknown
    double sampleRate; // audio
    int channels;
    CMTimeScale timeScale;
    CMTimeRange timeRange;
    float nominalFrameRate;
    float estimatedDataRate; // bits per second, 0 unknown
    std::string languageCode; // ISO 639-2, empty when none
    bool decodable;           // a decoder of the list exists for it
};

class MovieFile
{
public:
    static constexpr int kMaxTracks = 16;
    static constexpr int kMaxFrameSide = 8192;
    static constexpr int64_t kMaxFramePixels = 4096 * 4096;

    // Null with the reason when the bytes are no movie this reads.
    static std::unique_ptr<MovieFile> open(std::unique_ptr<MovieByteSource> source, std::string& error);
    ~MovieFile();
    MovieFile(const MovieFile&) = delete;
    MovieFile& operator=(const MovieFile&) = delete;

    const std::vector<MovieTrackInfo>& tracks() const { return m_Tracks; }
    // The longest track's end (kCMTimeZero without tracks).
    CMTime duration() const { return m_Duration; }

    // Starts decoding the track with this container index from the first sample that ends after
    // start, up to the samples that begin before end (end invalid: to the last). False with the
    // reason when the track has no decoder of the list.
    bool startDecoding(int index, CMTime start, CMTime end, std::string& error);
    // The next sample (one reference), or null at the end or on an error (then error says why).
    CMSampleBuffer* nextSample(std::string& error);

private:
    struct State;
    explicit MovieFile(std::unique_ptr<State> state);
    std::unique_ptr<State> m_State;
    std::vector<MovieTrackInfo> m_Tracks;
    CMTime m_Duration = kCMTimeZero;
};
