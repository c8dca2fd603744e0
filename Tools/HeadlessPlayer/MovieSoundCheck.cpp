// MovieSoundCheck: a movie's sound in the WAV a headless player run wrote, against the movie's
// first sound track as FFmpeg itself decodes it (libavformat, libavcodec) and resamples it to the
// WAV's rate (libswresample with the SoX resampler at 28 bits), both read through FFmpeg.
//
//     MovieSoundCheck <movie> <wav> <block frames>
//
// The sounding part of the WAV (first to last sample beyond 1e-6) is the movie's when:
// - its length is the track's at the WAV's rate within one mixer block, and
// - aligned, it is within -60 dB of the reference: the error energy over the reference's energy,
//   over the sounding part less kGuardFrames frames of the track at each end (the sample queue's
//   fade-in and fade-out, 64 frames each, are inside them). The alignment is searched on 4096
//   frames in the middle: the whole WAV frame within 3 of where the onsets meet with the least
//   error, then the fraction of a frame (the mixer's converter lines its output up to within a
//   frame), the reference shifted by a windowed sinc. A mono track is compared with each WAV
//   channel.
// Prints the figures (and the loudest sample outside the sounding part); exit 1 when a check fails.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
    const int kGuardFrames = 128;
    const double kLimitDb = -60.0;

    struct Sound
    {
        std::vector<float> samples; // interleaved
        int channels = 0;
        int rate = 0;
        size_t Frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
    };

    // The first sound stream of the file, decoded and converted to interleaved float at its own rate.
    bool Decode(const char* path, Sound& sound, std::string& error)
    {
        AVFormatContext* format = nullptr;
        if (avformat_open_input(&format, path, nullptr, nullptr) < 0 || avformat_find_stream_info(format, nullptr) < 0)
        {
            error = std::string("cannot read ") + path;
            avformat_close_input(&format);
            return false;
        }
        const AVCodec* codec = nullptr;
        const int stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        AVCodecContext* decoder = stream >= 0 ? avcodec_alloc_context3(codec) : nullptr;
        bool ok = decoder != nullptr && avcodec_parameters_to_context(decoder, format->streams[stream]->codecpar) >= 0 && avcodec_open2(decoder, codec, nullptr) >= 0;
        SwrContext* convert = nullptr;
        if (ok)
        {
            sound.channels = decoder->ch_layout.nb_channels;
            sound.rate = decoder->sample_rate;
            ok = swr_alloc_set_opts2(&convert, &decoder->ch_layout, AV_SAMPLE_FMT_FLT, decoder->sample_rate, &decoder->ch_layout, decoder->sample_fmt,
                     decoder->sample_rate, 0, nullptr) >= 0 && swr_init(convert) >= 0;
        }
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        auto drain = [&] {
            while (avcodec_receive_frame(decoder, frame) >= 0)
            {
                std::vector<float> out(size_t(frame->nb_samples) * size_t(sound.channels));
                uint8_t* planes[1] = { reinterpret_cast<uint8_t*>(out.data()) };
                const int got = swr_convert(convert, planes, frame->nb_samples, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
                if (got > 0)
                    sound.samples.insert(sound.samples.end(), out.begin(), out.begin() + long(got) * sound.channels);
            }
        };
        while (ok && av_read_frame(format, packet) >= 0)
        {
            if (packet->stream_index == stream && avcodec_send_packet(decoder, packet) >= 0)
                drain();
            av_packet_unref(packet);
        }
        if (ok)
        {
            avcodec_send_packet(decoder, nullptr);
            drain();
        }
        if (!ok)
            error = std::string("cannot decode the sound of ") + path;
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&convert);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
        return ok && sound.channels > 0;
    }

    // The sound resampled to rate by the SoX resampler.
    std::vector<float> Resample(const Sound& sound, int rate)
    {
        AVChannelLayout layout;
        av_channel_layout_default(&layout, sound.channels);
        SwrContext* convert = nullptr;
        swr_alloc_set_opts2(&convert, &layout, AV_SAMPLE_FMT_FLT, rate, &layout, AV_SAMPLE_FMT_FLT, sound.rate, 0, nullptr);
        av_opt_set_int(convert, "resampler", SWR_ENGINE_SOXR, 0);
        av_opt_set_double(convert, "precision", 28.0, 0);
        std::vector<float> result;
        if (swr_init(convert) < 0)
        {
            std::fprintf(stderr, "MovieSoundCheck: libswresample has no SoX resampler\n");
            std::exit(1);
        }
        const std::vector<float>& input = sound.samples;
        const int inFrames = int(input.size() / size_t(sound.channels));
        const int capacity = int(int64_t(inFrames) * rate / sound.rate) + 4096;
        result.resize(size_t(capacity) * size_t(sound.channels));
        const uint8_t* in[1] = { reinterpret_cast<const uint8_t*>(input.data()) };
        uint8_t* out[1] = { reinterpret_cast<uint8_t*>(result.data()) };
        int done = swr_convert(convert, out, capacity, in, inFrames);
        done = std::max(done, 0);
        uint8_t* rest[1] = { reinterpret_cast<uint8_t*>(result.data() + size_t(done) * size_t(sound.channels)) };
        const int flushed = swr_convert(convert, rest, capacity - done, nullptr, 0);
        done += std::max(flushed, 0);
        result.resize(size_t(done) * size_t(sound.channels));
        swr_free(&convert);
        av_channel_layout_uninit(&layout);
        return result;
    }

    int64_t FirstLoud(const std::vector<float>& samples, int channels)
    {
        for (size_t i = 0; i < samples.size(); ++i)
            if (std::fabs(samples[i]) > 1e-6f)
                return int64_t(i / size_t(channels));
        return -1;
    }

    int64_t LastLoud(const std::vector<float>& samples, int channels)
    {
        for (size_t i = samples.size(); i-- > 0;)
            if (std::fabs(samples[i]) > 1e-6f)
                return int64_t(i / size_t(channels));
        return -1;
    }

    double Db(double ratio)
    {
        return ratio > 0.0 ? 10.0 * std::log10(ratio) : -400.0;
    }
}

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: MovieSoundCheck <movie> <wav> <block frames>\n");
        return 2;
    }
    const int64_t block = std::atoll(argv[3]);
    Sound track, wav;
    std::string error;
    if (!Decode(argv[1], track, error) || !Decode(argv[2], wav, error))
    {
        std::fprintf(stderr, "MovieSoundCheck: %s\n", error.c_str());
        return 1;
    }
    const int64_t onset = FirstLoud(wav.samples, wav.channels);
    const int64_t last = LastLoud(wav.samples, wav.channels);
    if (onset < 0)
    {
        std::printf("MovieSoundCheck: the WAV (%zu frames) is silent\n", wav.Frames());
        return 1;
    }
    const int64_t sounding = last - onset + 1;
    const int64_t expected = int64_t(std::llround(double(track.Frames()) * wav.rate / track.rate));
    std::printf("MovieSoundCheck: track %zu frames at %d Hz x %d; WAV %zu frames at %d Hz x %d, sounding from %lld for %lld, expected %lld (block %lld)\n",
        track.Frames(), track.rate, track.channels, wav.Frames(), wav.rate, wav.channels, static_cast<long long>(onset),
        static_cast<long long>(sounding), static_cast<long long>(expected), static_cast<long long>(block));
    bool failed = std::llabs(sounding - expected) > block;

    // The reference, shifted by shift frames (a fraction: a Blackman-windowed sinc of kTaps
    // taps), against the WAV from frame at, over its frames [from, to): the error energy over
    // the reference's energy.
    const std::vector<float> reference = Resample(track, wav.rate);
    const int64_t frames = int64_t(reference.size() / size_t(track.channels));
    auto errorOf = [&](int64_t at, double shift, int64_t from, int64_t to) {
        const int kTaps = 64;
        double taps[kTaps];
        for (int t = 0; t < kTaps; ++t)
        {
            const double x = double(t - kTaps / 2 + 1) - shift;
            const double sinc = std::fabs(x) < 1e-12 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
            const double phase = (x + kTaps / 2.0) / kTaps;
            const double window = 0.42 - 0.5 * std::cos(2.0 * M_PI * phase) + 0.08 * std::cos(4.0 * M_PI * phase);
            taps[t] = sinc * window;
        }
        double error = 0.0, energy = 0.0;
        for (int64_t j = std::max<int64_t>(from, kTaps); j < std::min(to, frames - kTaps); ++j)
            for (int c = 0; c < wav.channels; ++c)
            {
                const int ch = std::min(c, track.channels - 1);
                double want = 0.0;
                for (int t = 0; t < kTaps; ++t)
                    want += taps[t] * reference[size_t(j + t - kTaps / 2 + 1) * size_t(track.channels) + size_t(ch)];
                const int64_t w = j + at;
                const double heard = w >= 0 && w < int64_t(wav.Frames()) ? wav.samples[size_t(w) * size_t(wav.channels) + size_t(c)] : 0.0;
                error += (heard - want) * (heard - want);
                energy += want * want;
            }
        return energy > 0.0 ? error / energy : 1e300;
    };
    // The whole frames where the onsets meet (within 3), then the fraction, found on 4096 frames
    // in the middle (a golden-section search over -1..1 frames); the measure over the whole.
    const int64_t refOnset = FirstLoud(reference, track.channels);
    const int64_t middle = frames / 2;
    int64_t bestAt = onset - refOnset;
    double bestWindow = 1e300;
    for (int64_t at = onset - refOnset - 3; at <= onset - refOnset + 3; ++at)
    {
        const double window = errorOf(at, 0.0, middle - 2048, middle + 2048);
        if (window < bestWindow)
        {
            bestWindow = window;
            bestAt = at;
        }
    }
    double low = -1.0, high = 1.0;
    const double golden = (std::sqrt(5.0) - 1.0) / 2.0;
    for (int i = 0; i < 40; ++i)
    {
        const double a = high - golden * (high - low), b = low + golden * (high - low);
        if (errorOf(bestAt, a, middle - 2048, middle + 2048) < errorOf(bestAt, b, middle - 2048, middle + 2048))
            high = b;
        else
            low = a;
    }
    const double bestShift = (low + high) / 2.0;
    const int64_t guard = int64_t(std::llround(double(kGuardFrames) * wav.rate / track.rate));
    const int64_t from = refOnset + guard, to = frames - guard;
    const double interior = errorOf(bestAt, bestShift, from, to);
    const double whole = errorOf(bestAt, bestShift, 0, frames);
    // Outside the movie's part the WAV is silent.
    double outside = 0.0;
    for (int64_t w = 0; w < int64_t(wav.Frames()); ++w)
        if (w < onset || w > last)
            for (int c = 0; c < wav.channels; ++c)
                outside = std::max(outside, double(std::fabs(wav.samples[size_t(w) * size_t(wav.channels) + size_t(c)])));
    std::printf("MovieSoundCheck: aligned at WAV frame %lld%+.3f; error %.1f dB over WAV frames %lld..%lld, "
                "%.1f dB with the fades; outside the movie at most %g\n",
        static_cast<long long>(bestAt), bestShift, Db(interior), static_cast<long long>(bestAt + from), static_cast<long long>(bestAt + to),
        Db(whole), outside);
    if (Db(interior) > kLimitDb)
        failed = true;
    if (failed)
        std::printf("MovieSoundCheck: the WAV's sound is not the movie's\n");
    return failed ? 1 : 0;
}
