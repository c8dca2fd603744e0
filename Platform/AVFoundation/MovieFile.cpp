/*
 * Reads a movie through FFmpeg from a file or from memory and turns one track at a time into
 * sample buffers. A byte source feeds FFmpeg's custom I/O callbacks; open builds the container
 * context over it and records its video and audio tracks. startDecoding then opens a decoder for
 * one track and seeks, and repeated nextSample calls read packets, decode, drop what lies outside
 * the requested range, and convert to BGRA pixels or interleaved floats. The I/O, container and
 * decoder objects live in one State, so starting another track ends the current one.
 */
#include "Platform/AVFoundation/MovieFile.h"

#include "Platform/AVFoundation/MovieLibraries.h"

#include "Platform/CoreMedia/CMSampleBuffer.h"
#include "Platform/CoreVideo/CVPixelBuffer.h"
#include "Platform/Foundation/FoundationValues.h"


#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // FFmpeg's functions: every caller runs after MovieFile::open found them loaded.
    const MovieLibraries& Av()
    {
        return *LoadMovieLibraries();
    }

    // The containers and decoders a movie may use here: the platform's own family of files.
    const char kFormatWhitelist[] = "mov,mp4,m4a,3gp,3g2,mj2";
    // These are decoder names. The list is given to FFmpeg as an option for both the container and
    // the decoder, and Decodable checks against it too, so a change here affects all three.
    const char kCodecWhitelist[] = "png,mpeg4,h264,aac,mp3,pcm_s16le,pcm_s16be,pcm_s24le,pcm_s24be,pcm_f32le,pcm_f32be";
    const int kIOBufferSize = 32768;
    // The largest one allocation FFmpeg may make: a decoded frame of the largest size with its
    // padding fits. The QuickTime reader sizes some tables from counts the file states before it
    // reads them; past this they fail instead of reserving what the bytes cannot hold.
    const size_t kMaxFFmpegAllocation = size_t(MovieFile::kMaxFramePixels) * 4 + (16u << 20);

    // Frames go into IOSurfaces, as the platform's decoder hands them out, so that a Metal
    // texture cache makes its textures over them without a copy.
    NSDictionary* FrameAttributes()
    {
        // Built on the first call and kept for the life of the process; every frame's pixel buffer
        // is created with this same dictionary. The empty surface dictionary is enough to request
        // IOSurface backing with default properties.
        static NSDictionary* const attributes = [] {
            NSDictionary* made = new NSDictionary();
            NSDictionary* surface = new NSDictionary();
            made->setObjectForKey(surface, kCVPixelBufferIOSurfacePropertiesKey);
            surface->release();
            return made;
        }();
        return attributes;
    }

    std::string ErrorText(int code)
    {
        // av_strerror writes a generic message for a code it does not know, so the text is usable
        // even then.
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        Av().av_strerror(code, text, sizeof(text));
        return text;
    }

    // Owns the descriptor it is given and closes it when destroyed.
    class FileSource : public MovieByteSource
    {
    public:
        explicit FileSource(int fd) : m_Fd(fd) {}
        ~FileSource() override { ::close(m_Fd); }
        int read(uint8_t* buffer, int size) override
        {
            for (;;)
            {
                const ssize_t got = ::read(m_Fd, buffer, size_t(size));
                if (got >= 0)
                    return int(got);
                // A signal can interrupt the read before any byte arrives; that is retried, so
                // only real errors come back as -1. A short count is a normal result and 0 means
                // the end of the file.
                if (errno != EINTR)
                    return -1;
            }
        }
        int64_t seek(int64_t offset, int whence) override { return ::lseek(m_Fd, offset, whence); }
        int64_t size() override
        {
            struct stat info;
            return ::fstat(m_Fd, &info) == 0 ? int64_t(info.st_size) : -1;
        }

    private:
        int m_Fd;
    };

    // Reads from bytes it does not own or copy: the caller must keep them alive and unchanged for
    // as long as the source, and any movie opened on it, exists.
    class MemorySource : public MovieByteSource
    {
    public:
        MemorySource(const uint8_t* data, size_t size) : m_Data(data), m_Size(int64_t(size)) {}
        int read(uint8_t* buffer, int size) override
        {
            // Clamps to what is left: asking for 100 bytes with 30 remaining gives 30, and the
            // next call gives 0, which ReadPacket reports as the end.
            const int64_t count = std::min<int64_t>(size, m_Size - m_Position);
            if (count <= 0)
                return 0;
            std::memcpy(buffer, m_Data + m_Position, size_t(count));
            m_Position += count;
            return int(count);
        }
        int64_t seek(int64_t offset, int whence) override
        {
            const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m_Position : m_Size;
            // Compares against the room left instead of adding first, so a huge offset cannot
            // overflow the sum. With 100 bytes and the position at 40, a relative seek of 60 lands
            // on the end and is allowed, while 70 is refused. A refused seek leaves the position
            // as it was.
            if (offset > m_Size - base || base + offset < 0)
                return -1;
            m_Position = base + offset;
            return m_Position;
        }
        int64_t size() override { return m_Size; }

    private:
        const uint8_t* m_Data;
        int64_t m_Size;
        int64_t m_Position = 0;
    };

    // FFmpeg's read callback; opaque is the MovieByteSource passed to avio_alloc_context.
    int ReadPacket(void* opaque, uint8_t* buffer, int size)
    {
        const int got = static_cast<MovieByteSource*>(opaque)->read(buffer, size);
        // FFmpeg expects AVERROR_EOF at the end of the data, not a count of 0, so the source's
        // three results are mapped apart here.
        return got > 0 ? got : got == 0 ? AVERROR_EOF : AVERROR(EIO);
    }

    int64_t SeekSource(void* opaque, int64_t offset, int whence)
    {
        MovieByteSource* source = static_cast<MovieByteSource*>(opaque);
        // AVSEEK_SIZE asks for the total length and must not move the position.
        if (whence == AVSEEK_SIZE)
            return source->size();
        // AVSEEK_FORCE is a flag that may be combined with whence; it is removed so that the
        // source sees a plain SEEK_SET, SEEK_CUR or SEEK_END.
        return source->seek(offset, whence & ~AVSEEK_FORCE);
    }

    // A stream time as a CMTime of the stream's time base (num/den seconds a tick).
    CMTime StreamTime(int64_t ticks, AVRational base)
    {
        // A missing timestamp or an unusable time base becomes an invalid time, which callers
        // detect with CMTIME_IS_NUMERIC and replace with a default.
        if (ticks == AV_NOPTS_VALUE || base.den <= 0 || base.num <= 0)
            return kCMTimeInvalid;
        // Dividing by den and multiplying by num keeps the value a fraction, without rounding
        // through a double: 3 ticks of 1001/30000 give 3003/30000 seconds.
        return CMTimeMultiply(CMTimeMake(ticks, base.den), base.num);
    }

    // The codec tag as a platform code (its first character most significant).
    FourCharCode TagCode(uint32_t tag)
    {
        // FFmpeg keeps the first character in the lowest byte, so the four bytes are reversed:
        // 0x31637661 becomes 0x61766331, which is 'avc1'.
        return ((tag & 0xFF) << 24) | ((tag & 0xFF00) << 8) | ((tag >> 8) & 0xFF00) | (tag >> 24);
    }

    bool Decodable(const AVCodecParameters& parameters)
    {
        // The test is on the name of the decoder FFmpeg picks, not on the codec id. startDecoding
        // looks the decoder up in the same way, so it opens the one that was approved here.
        const AVCodec* codec = Av().avcodec_find_decoder(parameters.codec_id);
        return codec != nullptr && Av().av_match_list(codec->name, kCodecWhitelist, ',') > 0;
    }
}

std::unique_ptr<MovieByteSource> OpenMovieFileSource(const std::string& path, std::string& error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        error = std::strerror(errno);
        return nullptr;
    }
    struct stat info;
    // Opening a directory for reading succeeds, so the type is checked on the open descriptor.
    // Until FileSource takes the descriptor over, each failure path has to close it.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(fd);
        error = "not a regular file";
        return nullptr;
    }
    return std::make_unique<FileSource>(fd);
}

// The bytes stay the caller's and must outlive the returned source.
std::unique_ptr<MovieByteSource> MakeMovieMemorySource(const uint8_t* data, size_t size)
{
    return std::make_unique<MemorySource>(data, size);
}

// Holds every FFmpeg object of one movie. The members down to format last as long as the movie;
// the decoding members are replaced by each startDecoding.
struct MovieFile::State
{
    // Declared here and destroyed after the destructor's body has run, so the I/O context's opaque
    // pointer stays valid while the container is being closed.
    std::unique_ptr<MovieByteSource> source;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;

    // The track being decoded.
    int stream = -1;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    CMTime start = kCMTimeZero;
    // A time that is not numeric means there is no end limit.
    CMTime end = kCMTimeInvalid;
    bool flushed = false; // the decoder was told the packets ended
    // Set at the end of the range, at the end of the stream or after an error; nextSample then
    // returns null until startDecoding is called again.
    bool finished = false;

    ~State()
    {
        // The decoder goes first, then the container, then the I/O context the container reads
        // through. With custom I/O, avformat_close_input leaves that context alone, so it is freed
        // here.
        StopDecoding();
        Av().avformat_close_input(&format);
        if (io != nullptr)
        {
            // FFmpeg may have replaced the buffer allocated in open, so the one the context holds
            // now is freed, and before the context itself, which does not free it.
            Av().av_freep(&io->buffer);
            Av().avio_context_free(&io);
        }
    }

    // Can be called at any time, also twice or after a partial start: the free functions accept
    // null. sws_freeContext takes its pointer by value, so the scaler is reset by hand, while the
    // others clear theirs.
    void StopDecoding()
    {
        Av().sws_freeContext(scaler);
        scaler = nullptr;
        Av().swr_free(&resampler);
        Av().avcodec_free_context(&codec);
        Av().av_packet_free(&packet);
        Av().av_frame_free(&frame);
        stream = -1;
    }
};

MovieFile::MovieFile(std::unique_ptr<State> state) : m_State(std::move(state))
{
}

// Defined here, after State is complete, because unique_ptr needs the full type to delete it.
MovieFile::~MovieFile() = default;

// Takes ownership of the source even on failure. On each early return after State is made, its
// destructor releases whatever was built so far.
std::unique_ptr<MovieFile> MovieFile::open(std::unique_ptr<MovieByteSource> source, std::string& error)
{
    if (LoadMovieLibraries(&error) == nullptr)
        return nullptr;
    // The limit is global to the FFmpeg library, so it is set once per process, before the first
    // movie allocates through it.
    static const bool bounded = [] {
        Av().av_max_alloc(kMaxFFmpegAllocation);
        return true;
    }();
    (void)bounded;
    // Made only after the libraries are known to be loaded, since its destructor calls into them.
    auto state = std::make_unique<State>();
    state->source = std::move(source);
    uint8_t* buffer = static_cast<uint8_t*>(Av().av_malloc(kIOBufferSize));
    if (buffer == nullptr)
    {
        error = "out of memory";
        return nullptr;
    }
    // The 0 and the null write callback make the context read-only. The source's address is kept
    // as a raw pointer, so the source must stay in this State.
    state->io = Av().avio_alloc_context(buffer, kIOBufferSize, 0, state->source.get(), ReadPacket, nullptr, SeekSource);
    if (state->io == nullptr)
    {
        // The context takes charge of the buffer only when its creation succeeds; here it is still
        // ours to free.
        Av().av_free(buffer);
        error = "out of memory";
        return nullptr;
    }
    state->format = Av().avformat_alloc_context();
    if (state->format == nullptr)
    {
        error = "out of memory";
        return nullptr;
    }
    state->format->pb = state->io;
    // Tells FFmpeg that pb belongs to the caller, so closing the container does not close it.
    state->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    state->format->max_streams = kMaxTracks;
    AVDictionary* options = nullptr;
    Av().av_dict_set(&options, "format_whitelist", kFormatWhitelist, 0);
    Av().av_dict_set(&options, "codec_whitelist", kCodecWhitelist, 0);
    Av().av_dict_set(&options, "protocol_whitelist", "", 0);
    // The QuickTime reader would follow references to other files; outside data never may.
    Av().av_dict_set(&options, "enable_drefs", "0", 0);
    int status = Av().avformat_open_input(&state->format, nullptr, nullptr, &options);
    Av().av_dict_free(&options);
    if (status < 0)
    {
        // avformat_open_input frees the context on failure.
        state->format = nullptr;
        error = "The file is no movie this system reads (" + ErrorText(status) + ")";
        return nullptr;
    }
    // Reads ahead, and may decode some packets, to fill in parameters the header leaves out. The
    // track loop below depends on those values.
    status = Av().avformat_find_stream_info(state->format, nullptr);
    if (status < 0)
    {
        error = "The movie's tracks could not be read (" + ErrorText(status) + ")";
        return nullptr;
    }

    std::vector<MovieTrackInfo> tracks;
    CMTime duration = kCMTimeZero;
    // Streams that are neither video nor audio are left out, so a position in tracks can differ
    // from the FFmpeg stream number. track.index keeps the latter, and startDecoding searches by
    // it.
    for (unsigned i = 0; i < state->format->nb_streams && tracks.size() < size_t(kMaxTracks); ++i)
    {
        const AVStream* stream = state->format->streams[i];
        const AVCodecParameters& parameters = *stream->codecpar;
        MovieTrackInfo track{};
        if (parameters.codec_type == AVMEDIA_TYPE_VIDEO)
            track.mediaType = kCMMediaType_Video;
        else if (parameters.codec_type == AVMEDIA_TYPE_AUDIO)
            track.mediaType = kCMMediaType_Audio;
        else
            continue;
        track.index = int(i);
        // A stream without a positive id gets its number plus one, so the id is never 0: stream 2
        // becomes track 3.
        track.trackID = stream->id > 0 ? stream->id : int(i) + 1;
        track.codecTag = TagCode(parameters.codec_tag);
        track.width = parameters.width;
        track.height = parameters.height;
        track.depth = parameters.bits_per_coded_sample;
        track.sampleRate = parameters.sample_rate;
        track.channels = parameters.ch_layout.nb_channels;
        // Only a base of one over something is a whole number of ticks a second: 1/600 gives 600,
        // while 1001/30000 gives 0.
        track.timeScale = stream->time_base.num == 1 ? stream->time_base.den : 0;
        const AVRational rate = stream->avg_frame_rate.den > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
        track.nominalFrameRate = rate.den > 0 ? float(av_q2d(rate)) : 0.0f;
        track.estimatedDataRate = parameters.bit_rate > 0 ? float(parameters.bit_rate) : 0.0f;
        if (const AVDictionaryEntry* language = Av().av_dict_get(stream->metadata, "language", nullptr, 0))
            track.languageCode = language->value;
        const int64_t startTicks = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
        CMTime start = StreamTime(startTicks, stream->time_base);
        CMTime length = StreamTime(stream->duration, stream->time_base);
        // Falls back to the whole container's duration, which FFmpeg counts in AV_TIME_BASE units,
        // when the stream states none.
        if (!CMTIME_IS_NUMERIC(length) && state->format->duration != AV_NOPTS_VALUE)
            length = CMTimeMake(state->format->duration, AV_TIME_BASE);
        if (!CMTIME_IS_NUMERIC(start))
            start = kCMTimeZero;
        if (!CMTIME_IS_NUMERIC(length))
            length = kCMTimeZero;
        track.timeRange = CMTimeRangeMake(start, length);
        // Tests that do not concern the media type pass. For video, both sides are limited as well
        // as the area, and the product is taken in 64 bits so that it cannot overflow.
        const bool sized = track.mediaType != kCMMediaType_Video
            || (track.width > 0 && track.height > 0 && track.width <= kMaxFrameSide && track.height <= kMaxFrameSide
                && int64_t(track.width) * track.height <= kMaxFramePixels);
        const bool audioShaped = track.mediaType != kCMMediaType_Audio
            || (track.channels > 0 && track.channels <= 8 && track.sampleRate > 0 && track.sampleRate <= 384000);
        // A track that fails is still listed with its details, but startDecoding refuses it.
        track.decodable = sized && audioShaped && Decodable(parameters);
        // The movie lasts until its latest track end: a track that starts at 1 second and runs for
        // 4 makes it at least 5 seconds long.
        duration = CMTimeMaximum(duration, CMTimeRangeGetEnd(track.timeRange));
        tracks.push_back(track);
    }

    std::unique_ptr<MovieFile> movie(new MovieFile(std::move(state)));
    movie->m_Tracks = std::move(tracks);
    movie->m_Duration = duration;
    return movie;
}

bool MovieFile::startDecoding(int index, CMTime start, CMTime end, std::string& error)
{
    State& s = *m_State;
    // The previous track is dropped before anything is checked, so a failed start leaves no track
    // being decoded.
    s.StopDecoding();
    const MovieTrackInfo* track = nullptr;
    for (const MovieTrackInfo& candidate : m_Tracks)
        if (candidate.index == index)
            track = &candidate;
    if (track == nullptr || !track->decodable)
    {
        error = "The track cannot be decoded";
        return false;
    }
    const AVStream* stream = s.format->streams[index];
    const AVCodec* decoder = Av().avcodec_find_decoder(stream->codecpar->codec_id);
    s.codec = Av().avcodec_alloc_context3(decoder);
    s.packet = Av().av_packet_alloc();
    s.frame = Av().av_frame_alloc();
    if (s.codec == nullptr || s.packet == nullptr || s.frame == nullptr)
    {
        s.StopDecoding();
        error = "out of memory";
        return false;
    }
    Av().avcodec_parameters_to_context(s.codec, stream->codecpar);
    // Gives the decoder the unit of the packets' timestamps; nextSample converts the frame times
    // with the same base.
    s.codec->pkt_timebase = stream->time_base;
    // A stream can change its frame size after the header was checked in open, so the decoder is
    // given the area limit as well.
    s.codec->max_pixels = kMaxFramePixels;
    s.codec->thread_count = 1; // frames in a repeatable order and no threads of FFmpeg's own
    AVDictionary* options = nullptr;
    Av().av_dict_set(&options, "codec_whitelist", kCodecWhitelist, 0);
    const int status = Av().avcodec_open2(s.codec, decoder, &options);
    Av().av_dict_free(&options);
    if (status < 0)
    {
        s.StopDecoding();
        error = "The track's decoder could not start (" + ErrorText(status) + ")";
        return false;
    }
    // Set only once the decoder is open: a negative stream is how nextSample knows that nothing
    // was started.
    s.stream = index;
    s.start = CMTIME_IS_NUMERIC(start) ? start : kCMTimeZero;
    s.end = end;
    s.flushed = false;
    s.finished = false;
    // From the key frame at or before the start; the samples before it are skipped.
    const double startSeconds = CMTimeGetSeconds(s.start);
    // Seconds to stream ticks: 2.5 seconds at 1/600 gives 1500.
    const int64_t target = int64_t(startSeconds / av_q2d(stream->time_base));
    // A negative target is raised to 0. If seeking by time fails, a seek to byte 0 is tried. The
    // decoder is new and holds no old frames, so it needs no flush after the seek.
    if (Av().av_seek_frame(s.format, index, std::max<int64_t>(target, 0), AVSEEK_FLAG_BACKWARD) < 0)
        Av().av_seek_frame(s.format, index, 0, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_BYTE);
    return true;
}

// Returns the next sample in the range, which the caller must release, or null. The error text is
// written only on failure, so a caller who clears it beforehand can tell a failure from the end.
CMSampleBuffer* MovieFile::nextSample(std::string& error)
{
    State& s = *m_State;
    if (s.stream < 0 || s.finished)
        return nullptr;
    const AVStream* stream = s.format->streams[s.stream];
    for (;;)
    {
        // Asks for a frame before feeding more data, since one packet can yield several frames or
        // none. EAGAIN means the decoder needs another packet.
        int status = Av().avcodec_receive_frame(s.codec, s.frame);
        if (status == AVERROR_EOF)
        {
            s.finished = true;
            return nullptr;
        }
        if (status == AVERROR(EAGAIN))
        {
            if (s.flushed)
            {
                s.finished = true;
                return nullptr;
            }
            // Feed the decoder its track's next packet (the end tells it to flush).
            for (;;)
            {
                status = Av().av_read_frame(s.format, s.packet);
                if (status < 0)
                {
                    // A null packet starts draining: the frames the decoder still holds come out
                    // first, then AVERROR_EOF. A read error is handled like the end of the file,
                    // so frames already buffered are not lost.
                    Av().avcodec_send_packet(s.codec, nullptr);
                    s.flushed = true;
                    break;
                }
                // The container delivers the packets of all tracks interleaved; those of other
                // tracks are released and the loop reads on.
                const bool ours = s.packet->stream_index == s.stream;
                if (ours)
                    status = Av().avcodec_send_packet(s.codec, s.packet);
                Av().av_packet_unref(s.packet);
                // A damaged packet is skipped, as players do; the next may decode.
                if (ours && status != AVERROR(EAGAIN))
                    break;
            }
            continue;
        }
        if (status < 0)
        {
            error = "The track could not be decoded (" + ErrorText(status) + ")";
            s.finished = true;
            return nullptr;
        }

        const int64_t pts = s.frame->best_effort_timestamp;
        CMTime time = StreamTime(pts, stream->time_base);
        // An unknown duration becomes 0, which the range test below treats separately.
        CMTime length = StreamTime(s.frame->pkt_duration > 0 ? s.frame->pkt_duration : 0, stream->time_base);
        if (!CMTIME_IS_NUMERIC(time))
            time = kCMTimeZero;
        if (!CMTIME_IS_NUMERIC(length))
            length = kCMTimeZero;
        // Samples wholly before the range are skipped; the first at or past its end ends it.
        if (CMTIME_IS_NUMERIC(s.end) && CMTimeCompare(time, s.end) >= 0)
        {
            Av().av_frame_unref(s.frame);
            s.finished = true;
            return nullptr;
        }
        const CMTime sampleEnd = CMTimeAdd(time, length);
        // With a length, a sample is dropped if it ends at or before the start: for a start of
        // 1.00 s, one covering 0.96 to 1.00 goes, while one covering 0.98 to 1.02 stays whole.
        // Without a length its own time decides, and one exactly at the start is kept.
        const bool before = CMTimeCompare(length, kCMTimeZero) > 0 ? CMTimeCompare(sampleEnd, s.start) <= 0 : CMTimeCompare(time, s.start) < 0;
        if (before)
        {
            Av().av_frame_unref(s.frame);
            continue;
        }

        CMSampleBuffer* sample = nullptr;
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
        {
            // Uses the decoded frame's own size, which may differ from the one recorded for the
            // track.
            const int width = s.frame->width, height = s.frame->height;
            CVPixelBuffer* pixels = nullptr;
            if (width <= 0 || height <= 0 || width > kMaxFrameSide || height > kMaxFrameSide
                || CVPixelBufferCreate(kCFAllocatorDefault, size_t(width), size_t(height), kCVPixelFormatType_32BGRA, FrameAttributes(), &pixels) != kCVReturnSuccess)
            {
                Av().av_frame_unref(s.frame);
                error = "A frame of the track has a size this system does not take";
                s.finished = true;
                return nullptr;
            }
            // Exact for RGB sources (a reordering); YUV goes through the accurate path.
            s.scaler = Av().sws_getCachedContext(s.scaler, width, height, AVPixelFormat(s.frame->format), width, height, AV_PIX_FMT_BGRA,
                SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_BITEXACT, nullptr, nullptr, nullptr);
            // sws_getCachedContext reuses the converter while size and format stay the same and
            // replaces it when they change. On failure the old one is already freed, and the null
            // stored here keeps StopDecoding from freeing it again.
            if (s.scaler == nullptr)
            {
                pixels->release();
                Av().av_frame_unref(s.frame);
                error = "The track's pixel format cannot be converted";
                s.finished = true;
                return nullptr;
            }
            uint8_t* planes[4] = { pixels->baseAddress(), nullptr, nullptr, nullptr };
            // The row stride comes from the pixel buffer because rows may be padded beyond width *
            // 4 bytes.
            int strides[4] = { int(pixels->bytesPerRow()), 0, 0, 0 };
            Av().sws_scale(s.scaler, s.frame->data, s.frame->linesize, 0, height, planes, strides);
            sample = new CMSampleBuffer(time, length, pixels);
            pixels->release();
        }
        else
        {
            const int channels = s.frame->ch_layout.nb_channels;
            const MovieTrackInfo* track = nullptr;
            for (const MovieTrackInfo& candidate : m_Tracks)
                if (candidate.index == s.stream)
                    track = &candidate;
            // The converter is made for the track's shape: a frame of another is damaged data.
            if (track == nullptr || channels != track->channels || s.frame->sample_rate != int(track->sampleRate))
            {
                Av().av_frame_unref(s.frame);
                continue;
            }
            // Made from the first accepted frame and kept until decoding stops. Rate and channel
            // layout are the same on both sides; only the sample format changes, to interleaved
            // floats.
            if (s.resampler == nullptr)
            {
                if (Av().swr_alloc_set_opts2(&s.resampler, &s.frame->ch_layout, AV_SAMPLE_FMT_FLT, s.frame->sample_rate, &s.frame->ch_layout,
                        AVSampleFormat(s.frame->format), s.frame->sample_rate, 0, nullptr) < 0
                    || Av().swr_init(s.resampler) < 0)
                {
                    Av().av_frame_unref(s.frame);
                    error = "The track's sample format cannot be converted";
                    s.finished = true;
                    return nullptr;
                }
            }
            // One float for each channel of each frame: 1024 frames of stereo need 2048. As the
            // rate does not change, the output needs no more room than that.
            std::vector<float> samples(size_t(s.frame->nb_samples) * size_t(std::max(channels, 0)));
            uint8_t* out[1] = { reinterpret_cast<uint8_t*>(samples.data()) };
            const int converted = Av().swr_convert(s.resampler, out, s.frame->nb_samples, const_cast<const uint8_t**>(s.frame->extended_data), s.frame->nb_samples);
            // Cuts the vector to what was really written; a negative error result leaves it empty.
            samples.resize(size_t(std::max(converted, 0)) * size_t(std::max(channels, 0)));
            sample = new CMSampleBuffer(time, length, std::move(samples), channels);
        }
        // The data has been converted into the sample's own storage by now, so the decoder's frame
        // can be released for the next call.
        Av().av_frame_unref(s.frame);
        return sample;
    }
}
