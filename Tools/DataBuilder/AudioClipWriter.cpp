/*
 * Encodes float samples into a WAV or Ogg Vorbis file held in memory. EncodeAudioClip checks its
 * input, then opens libsndfile on five callbacks that share one ByteSink, the caller's vector with
 * a file position. The bytes are complete only once sf_close has returned, so the sink has to live
 * until then.
 */
#include "Tools/DataBuilder/AudioClipWriter.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// libsndfile writes into a growing byte array (it seeks back to finish the headers).
struct ByteSink
{
    // Borrowed from the caller and filled in place.
    std::vector<uint8_t>* bytes;
    sf_count_t position = 0;
};

sf_count_t SinkLength(void* user) { return sf_count_t(static_cast<ByteSink*>(user)->bytes->size()); }

sf_count_t SinkSeek(sf_count_t offset, int whence, void* user)
{
    ByteSink& sink = *static_cast<ByteSink*>(user);
    // SEEK_SET takes the last branch and counts from 0. With 100 bytes, SEEK_END and an offset of
    // -20 lead to position 80.
    const sf_count_t base = whence == SEEK_CUR ? sink.position : whence == SEEK_END ? sf_count_t(sink.bytes->size()) : 0;
    // A target before the start is refused and the position stays as it was.
    if (base + offset < 0)
        return -1;
    sink.position = base + offset;
    return sink.position;
}

sf_count_t SinkRead(void* out, sf_count_t count, void* user)
{
    ByteSink& sink = *static_cast<ByteSink*>(user);
    // Gives what is left, up to count: at position 90 of 100 bytes a request for 20 yields 10, and
    // at the end it yields 0.
    const sf_count_t n = std::clamp<sf_count_t>(sf_count_t(sink.bytes->size()) - sink.position, 0, count);
    std::memcpy(out, sink.bytes->data() + sink.position, size_t(n));
    sink.position += n;
    return n;
}

sf_count_t SinkWrite(const void* in, sf_count_t count, void* user)
{
    ByteSink& sink = *static_cast<ByteSink*>(user);
    // Grows the array only when the write runs past its end. A write after a seek back replaces
    // bytes in place and keeps the size.
    if (size_t(sink.position + count) > sink.bytes->size())
        sink.bytes->resize(size_t(sink.position + count));
    std::memcpy(sink.bytes->data() + sink.position, in, size_t(count));
    sink.position += count;
    return count;
}

sf_count_t SinkTell(void* user) { return static_cast<ByteSink*>(user)->position; }
} // namespace

std::string EncodeAudioClip(const AudioClipSamples& samples, int32_t compressionFormat, std::vector<uint8_t>* bytes,
                            double vorbisQuality)
{
    bytes->clear();
    if (compressionFormat != AudioClipPcm && compressionFormat != AudioClipVorbis)
        return "compression format " + std::to_string(compressionFormat) + " is not written (PCM 0 and Vorbis 1 are)";
    if (samples.channels < 1 || samples.channels > 8)
        return "a clip has 1 to 8 channels, not " + std::to_string(samples.channels);
    if (samples.frequency < 1000 || samples.frequency > 192000)
        return "a clip's frequency is 1000 to 192000 Hz, not " + std::to_string(samples.frequency);
    const size_t channels = size_t(samples.channels);
    // Emptiness needs its own test, since 0 % channels is 0. With 2 channels, 199 samples leave a
    // remainder of 1 and are refused.
    if (samples.interleaved.empty() || samples.interleaved.size() % channels != 0)
        return "the samples are not whole frames of " + std::to_string(samples.channels) + " channels";
    if (!std::all_of(samples.interleaved.begin(), samples.interleaved.end(), [](float s) { return std::isfinite(s); }))
        return "a sample is not a finite number";
    SF_INFO info = {};
    info.format = compressionFormat == AudioClipPcm ? SF_FORMAT_WAV | SF_FORMAT_PCM_16 : SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    info.channels = samples.channels;
    info.samplerate = samples.frequency;
    SF_VIRTUAL_IO io = {SinkLength, SinkSeek, SinkRead, SinkWrite, SinkTell};
    ByteSink sink{bytes};
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &sink);
    if (file == nullptr)
        return std::string("libsndfile: ") + sf_strerror(nullptr);
    if (compressionFormat == AudioClipVorbis)
    {
        // Has to be set before the first samples are written, as the encoder is set up with it.
        double quality = std::clamp(vorbisQuality, 0.0, 1.0);
        sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
    }
    // Values past full scale are clipped, not wrapped.
    int clip = SF_TRUE;
    sf_command(file, SFC_SET_CLIPPING, nullptr, clip);
    const sf_count_t frames = sf_count_t(samples.interleaved.size() / channels);
    const sf_count_t written = sf_writef_float(file, samples.interleaved.data(), frames);
    // The error text is fetched while the file is open; sf_close frees the handle.
    std::string error = written == frames ? std::string() : std::string("libsndfile: ") + sf_strerror(file);
    // An error from writing is kept, as it came first; the handle is closed either way.
    if (sf_close(file) != 0 && error.empty())
        error = "libsndfile could not finish the clip";
    if (!error.empty())
        bytes->clear();
    return error;
}
