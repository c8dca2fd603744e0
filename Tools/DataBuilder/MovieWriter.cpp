/*
 * Encodes a generated clip of flat-coloured frames and a sine tone into a file through FFmpeg.
 * WriteMovieClip checks the description and runs one Writer, which adds the tracks, opens the
 * file, writes the header, encodes, flushes the encoders and writes the trailer, in that order.
 * EncodeVideo and EncodeAudio fill one shared frame and pass it to Send, which moves the encoder's
 * packets to the muxer; a second track gets the same frame as the first. A step that fails sets
 * the error text and returns false, and the Writer's destructor releases what was made so far.
 */
#include "Tools/DataBuilder/MovieWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <vector>

namespace
{
    std::string ErrorText(int code)
    {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(code, text, sizeof(text));
        return text;
    }

    // Owns the encoder context only. The AVStream belongs to the format context and is freed with
    // it, so it must not be freed here.
    struct Stream
    {
        AVStream* stream = nullptr;
        AVCodecContext* codec = nullptr;
        ~Stream() { avcodec_free_context(&codec); }
    };

    class Writer
    {
    public:
        Writer(const std::string& path, const MovieClipDesc& desc) : m_Path(path), m_Desc(desc) {}
        ~Writer()
        {
            // The file handle sits in the format context, so it is closed before that context is
            // freed. It is null when Write stopped before avio_open; the free functions below
            // accept null too.
            if (m_Format != nullptr && m_Format->pb != nullptr)
                avio_closep(&m_Format->pb);
            avformat_free_context(m_Format);
            sws_freeContext(m_Scaler);
            av_frame_free(&m_Frame);
            av_packet_free(&m_Packet);
        }

        bool Write(std::string& error)
        {
            int status = avformat_alloc_output_context2(&m_Format, nullptr, m_Desc.container.c_str(), m_Path.c_str());
            m_Packet = av_packet_alloc();
            m_Frame = av_frame_alloc();
            if (status < 0 || m_Packet == nullptr || m_Frame == nullptr)
                return Fail(error, "no muxer " + m_Desc.container, status);
            // Streams have to exist before the header is written. The order here sets their
            // indices: video tracks first, then sound.
            if (!m_Desc.videoCodec.empty() && !AddVideo(m_Video, error))
                return false;
            if (!m_Desc.videoCodec.empty() && m_Desc.videoTracks > 1 && !AddVideo(m_SecondVideo, error))
                return false;
            if (!m_Desc.audioCodec.empty() && !AddAudio(m_Audio, error))
                return false;
            if (!m_Desc.audioCodec.empty() && m_Desc.audioTracks > 1 && !AddAudio(m_SecondAudio, error))
                return false;
            if ((status = avio_open(&m_Format->pb, m_Path.c_str(), AVIO_FLAG_WRITE)) < 0)
                return Fail(error, "cannot create " + m_Path, status);
            // The muxer may change the streams' time bases here, which is why Send rescales its
            // packets.
            if ((status = avformat_write_header(m_Format, nullptr)) < 0)
                return Fail(error, "cannot write the header", status);

            // Video and sound in time order, so the muxer interleaves them as it goes.
            int frame = 0;
            int64_t sample = 0;
            // Sound lasts as long as the picture: 30 frames at 10 a second and 44100 Hz give 30 *
            // 44100 / 10 = 132300 samples.
            const int64_t samples = int64_t(m_Desc.frameCount) * m_Desc.sampleRate / m_Desc.framesPerSecond;
            while ((m_Video.codec != nullptr && frame < m_Desc.frameCount) || (m_Audio.codec != nullptr && sample < samples))
            {
                // Compares frame / framesPerSecond with sample / sampleRate, multiplied out to
                // stay in integers; a tie goes to video. With the default clip, frame 1 is due
                // once sample * 10 reaches 44100, so it follows five chunks of 1024 samples
                // (5120). When either track runs out, the other goes on alone.
                const bool videoNext = m_Video.codec != nullptr && frame < m_Desc.frameCount
                    && (m_Audio.codec == nullptr || sample >= samples || frame * int64_t(m_Desc.sampleRate) <= sample * m_Desc.framesPerSecond);
                if (videoNext)
                {
                    if (!EncodeVideo(frame++, error))
                        return false;
                }
                else if (!EncodeAudio(sample, samples, error))
                    return false;
            }
            // A null frame tells the encoder that its input is over and brings out the packets it
            // still holds. This must come before the trailer, which closes the stream of packets.
            if ((m_Video.codec != nullptr && !Send(m_Video, nullptr, error)) || (m_SecondVideo.codec != nullptr && !Send(m_SecondVideo, nullptr, error))
                || (m_Audio.codec != nullptr && !Send(m_Audio, nullptr, error))
                || (m_SecondAudio.codec != nullptr && !Send(m_SecondAudio, nullptr, error)))
                return false;
            if ((status = av_write_trailer(m_Format)) < 0)
                return Fail(error, "cannot write the trailer", status);
            return true;
        }

    private:
        // Returns false so that callers can return it directly. FFmpeg's text is added only for a
        // negative status; callers without a code pass 0.
        bool Fail(std::string& error, const std::string& what, int status)
        {
            error = what + (status < 0 ? " (" + ErrorText(status) + ")" : std::string());
            return false;
        }

        bool Open(Stream& stream, std::string& error)
        {
            // Some containers keep the codec's setup data in their header instead of the packets,
            // and the encoder must know this before it opens.
            if (m_Format->oformat->flags & AVFMT_GLOBALHEADER)
                stream.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
            int status = avcodec_open2(stream.codec, stream.codec->codec, nullptr);
            if (status < 0)
                return Fail(error, std::string("cannot open the encoder ") + stream.codec->codec->name, status);
            stream.stream = avformat_new_stream(m_Format, nullptr);
            if (stream.stream == nullptr)
                return Fail(error, "cannot add a stream", 0);
            stream.stream->time_base = stream.codec->time_base;
            status = avcodec_parameters_from_context(stream.stream->codecpar, stream.codec);
            return status >= 0 || Fail(error, "cannot describe a stream", status);
        }

        bool AddVideo(Stream& video, std::string& error)
        {
            const AVCodec* encoder = avcodec_find_encoder_by_name(m_Desc.videoCodec.c_str());
            if (encoder == nullptr || (video.codec = avcodec_alloc_context3(encoder)) == nullptr)
                return Fail(error, "no encoder " + m_Desc.videoCodec, 0);
            AVCodecContext* codec = video.codec;
            codec->width = m_Desc.width;
            codec->height = m_Desc.height;
            // One tick is one frame, so EncodeVideo can use the frame's index as its pts.
            codec->time_base = AVRational{ 1, m_Desc.framesPerSecond };
            codec->framerate = AVRational{ m_Desc.framesPerSecond, 1 };
            const bool lossless = m_Desc.videoCodec == "png";
            codec->pix_fmt = lossless ? AV_PIX_FMT_RGB24 : AV_PIX_FMT_YUV420P;
            if (!lossless)
            {
                // The finest quantiser, so flat colours come back within a step or two.
                codec->flags |= AV_CODEC_FLAG_QSCALE;
                codec->global_quality = FF_QP2LAMBDA;
                codec->gop_size = 10;
                codec->max_b_frames = 0;
            }
            codec->thread_count = 1;
            codec->flags |= AV_CODEC_FLAG_BITEXACT;
            if (!Open(video, error))
                return false;
            video.stream->avg_frame_rate = codec->framerate;
            // Both video tracks share size and pixel format, so the first track's converter serves
            // them both.
            if (m_Scaler != nullptr)
                return true;
            m_Scaler = sws_getContext(m_Desc.width, m_Desc.height, AV_PIX_FMT_RGB24, m_Desc.width, m_Desc.height, codec->pix_fmt,
                SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_BITEXACT, nullptr, nullptr, nullptr);
            return m_Scaler != nullptr || Fail(error, "no colour conversion", 0);
        }

        bool AddAudio(Stream& stream, std::string& error)
        {
            const AVCodec* encoder = avcodec_find_encoder_by_name(m_Desc.audioCodec.c_str());
            if (encoder == nullptr || (stream.codec = avcodec_alloc_context3(encoder)) == nullptr)
                return Fail(error, "no encoder " + m_Desc.audioCodec, 0);
            AVCodecContext* codec = stream.codec;
            codec->sample_rate = m_Desc.sampleRate;
            codec->time_base = AVRational{ 1, m_Desc.sampleRate };
            av_channel_layout_default(&codec->ch_layout, 1);
            // FFmpeg's aac encoder takes planar float. With the single channel set above, data[0]
            // holds the whole signal in either format.
            codec->sample_fmt = m_Desc.audioCodec == "aac" ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_S16;
            codec->bit_rate = 128000;
            codec->flags |= AV_CODEC_FLAG_BITEXACT;
            return Open(stream, error);
        }

        bool EncodeVideo(int index, std::string& error)
        {
            const MovieClipColour colour = MovieClipFrameColour(index);
            std::vector<uint8_t> rgb(size_t(m_Desc.width) * size_t(m_Desc.height) * 3);
            for (size_t i = 0; i < rgb.size(); i += 3)
            {
                rgb[i] = colour.r;
                rgb[i + 1] = colour.g;
                rgb[i + 2] = colour.b;
            }
            // Unref also resets the fields, so format and size are set again each time. A new
            // buffer is taken for each frame because the encoder may still hold a reference to the
            // last one.
            av_frame_unref(m_Frame);
            m_Frame->format = m_Video.codec->pix_fmt;
            m_Frame->width = m_Desc.width;
            m_Frame->height = m_Desc.height;
            if (av_frame_get_buffer(m_Frame, 0) < 0)
                return Fail(error, "out of memory", 0);
            const uint8_t* source[1] = { rgb.data() };
            const int stride[1] = { m_Desc.width * 3 };
            sws_scale(m_Scaler, source, stride, 0, m_Desc.height, m_Frame->data, m_Frame->linesize);
            m_Frame->pts = index;
            return Send(m_Video, m_Frame, error) && (m_SecondVideo.codec == nullptr || Send(m_SecondVideo, m_Frame, error));
        }

        bool EncodeAudio(int64_t& sample, int64_t samples, std::string& error)
        {
            AVCodecContext* codec = m_Audio.codec;
            // PCM encoders report a frame size of 0, so their last chunk is cut to fit: starting
            // at 132096 of 132300 samples, it holds 204. The aac encoder's 1024 stays fixed, so
            // the same chunk gets 820 samples of silence.
            const int frameSize = codec->frame_size > 0 ? codec->frame_size : 1024;
            // The encoder's fixed frame size, the tone padded with silence at the end.
            const int count = codec->frame_size > 0 ? frameSize : int(std::min<int64_t>(frameSize, samples - sample));
            av_frame_unref(m_Frame);
            m_Frame->format = codec->sample_fmt;
            m_Frame->nb_samples = count;
            m_Frame->sample_rate = codec->sample_rate;
            av_channel_layout_copy(&m_Frame->ch_layout, &codec->ch_layout);
            if (av_frame_get_buffer(m_Frame, 0) < 0)
                return Fail(error, "out of memory", 0);
            for (int i = 0; i < count; ++i)
            {
                // The phase comes from the position in the whole clip, so the tone runs on
                // unbroken across chunks.
                const int64_t n = sample + i;
                const double value = n < samples ? m_Desc.toneAmplitude * std::sin(2.0 * M_PI * m_Desc.toneHz * double(n) / m_Desc.sampleRate) : 0.0;
                if (codec->sample_fmt == AV_SAMPLE_FMT_FLTP)
                    reinterpret_cast<float*>(m_Frame->data[0])[i] = float(value);
                else
                    reinterpret_cast<int16_t*>(m_Frame->data[0])[i] = int16_t(std::lround(value * 32767.0));
            }
            m_Frame->pts = sample;
            // The caller's counter moves on here. With padding it can pass the total, 133120
            // against 132300, which still ends the loop in Write.
            sample += count;
            return Send(m_Audio, m_Frame, error) && (m_SecondAudio.codec == nullptr || Send(m_SecondAudio, m_Frame, error));
        }

        // Encodes frame (null: the end) and writes what comes out.
        bool Send(Stream& stream, AVFrame* frame, std::string& error)
        {
            int status = avcodec_send_frame(stream.codec, frame);
            if (status < 0)
                return Fail(error, "cannot encode", status);
            // One frame may yield no packet or several. EAGAIN means the encoder wants more input,
            // EOF that a flush is complete; both count as success.
            for (;;)
            {
                status = avcodec_receive_packet(stream.codec, m_Packet);
                if (status == AVERROR(EAGAIN) || status == AVERROR_EOF)
                    return true;
                if (status < 0)
                    return Fail(error, "cannot encode", status);
                av_packet_rescale_ts(m_Packet, stream.codec->time_base, stream.stream->time_base);
                m_Packet->stream_index = stream.stream->index;
                // Takes over the packet's data and leaves m_Packet blank for the next round.
                status = av_interleaved_write_frame(m_Format, m_Packet);
                if (status < 0)
                    return Fail(error, "cannot write " + m_Path, status);
            }
        }

        std::string m_Path;
        MovieClipDesc m_Desc;
        AVFormatContext* m_Format = nullptr;
        Stream m_Video;
        Stream m_SecondVideo;
        Stream m_Audio;
        Stream m_SecondAudio;
        SwsContext* m_Scaler = nullptr;
        AVFrame* m_Frame = nullptr;
        AVPacket* m_Packet = nullptr;
    };
}

MovieClipDesc LossyMovieClipDesc()
{
    MovieClipDesc desc;
    desc.container = "mp4";
    desc.videoCodec = "mpeg4";
    desc.audioCodec = "aac";
    return desc;
}

// The channels step by 53, 97 and 29 modulo 176, so values stay within 40 to 215 for an index of 0
// or more. Frame 0 is (40, 100, 160), frame 1 is (93, 197, 189).
MovieClipColour MovieClipFrameColour(int index)
{
    // Away from the ends of the range, so a YUV round trip never clips.
    return MovieClipColour{ uint8_t(40 + (index * 53) % 176), uint8_t(40 + (index * 97 + 60) % 176), uint8_t(40 + (index * 29 + 120) % 176) };
}

bool WriteMovieClip(const std::string& path, const MovieClipDesc& desc, std::string& error)
{
    // The two rates are divisors later on, so they must be positive. A frameCount of 0 passes and
    // gives neither frames nor sound. A track is left out by an empty codec name, not by a count
    // of 0.
    if (desc.width <= 0 || desc.height <= 0 || desc.framesPerSecond <= 0 || desc.frameCount < 0 || desc.sampleRate <= 0 || desc.audioTracks < 1
        || desc.audioTracks > 2 || desc.videoTracks < 1 || desc.videoTracks > 2)
    {
        error = "the clip's description is out of range";
        return false;
    }
    Writer writer(path, desc);
    return writer.Write(error);
}
