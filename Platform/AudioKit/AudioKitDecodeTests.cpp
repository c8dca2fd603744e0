// Sounds decoded from encoded bytes: each clip is encoded here from a known sine, opened from
// memory and through the file hooks, and compared with its source samples.
#include "Platform/AudioKit/AudioKitClipTestSupport.h"

#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
using namespace AudioKit;
using namespace AudioKitTest;

// Opens the same bytes by the two routes a caller has, so a test can hold memory and file decoding
// to one expected result.
class DecodeTests : public ClipFixture
{
protected:
    // The info comes by value, so setting the length leaves the caller's copy alone. A bare
    // pointer tells the kit no size, so the length is always filled in here from the bytes.
    Result FromMemory(const std::vector<uint8_t>& bytes, uint32_t mode, Sound* sound, CreateSoundInfo info = {})
    {
        info.length = uint32_t(bytes.size());
        static const char none = 0; // an empty range still has an address
        const char* data = bytes.empty() ? &none : reinterpret_cast<const char*>(bytes.data());
        return m_System->CreateSound(data, mode | ModeOpenMemory, &info, sound);
    }
    Result FromFile(const std::vector<uint8_t>& bytes, uint32_t mode, Sound* sound, const CreateSoundInfo* info = nullptr)
    {
        HookFiles::Instance().Add("clip", bytes);
        return m_System->CreateSound("clip", mode, info, sound);
    }

};

// Equality without tolerance, so it suits lossless clips or a reference from the same decoder. The
// size is checked first because the loop indexes both vectors, and the ASSERT in the loop stops at
// the first wrong sample. An ASSERT leaves only this function; the calling test goes on.
void ExpectExact(const std::vector<float>& actual, const std::vector<float>& expected, const char* what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i)
        ASSERT_EQ(actual[i], expected[i]) << what << ": sample " << i;
}

struct PcmCase
{
    const char* name;
    int format;
    int channels;
    int rate;
    uint32_t mode;
    int32_t type;
};

// Lossless clips: the kept floats are the source samples exactly (16-bit n reads as n / 32768).
TEST_F(DecodeTests, LosslessClipsDecodeExactlyFromMemoryAndFiles)
{
    const PcmCase cases[] = {
        {"WAV 16-bit stereo 44.1 kHz", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, ModeCreateSample, SoundTypeWav},
        {"FLAC 16-bit mono 48 kHz", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 48000, ModeCreateSample, SoundTypeFlac},
        {"AIFF 16-bit stereo 22.05 kHz", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 22050, 0, SoundTypeAiff},
    };
    // 44117 is odd, so the clip cannot end on the edge of an even-sized block and the last partial
    // block counts.
    const uint32_t frames = 44100 + 17;
    for (const PcmCase& c : cases)
    {
        const std::vector<int16_t> source = SineShorts(frames, c.channels, c.rate);
        const std::vector<uint8_t> bytes = EncodeShorts(c.format, c.channels, c.rate, source);
        for (bool file : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (file ? " through the file hooks" : " from memory"));
            Sound sound;
            ASSERT_EQ(file ? FromFile(bytes, c.mode, &sound) : FromMemory(bytes, c.mode, &sound), ResultOk);
            uint32_t length = 0, ms = 0;
            ASSERT_EQ(sound.GetLength(&length, TimeUnitPcm), ResultOk);
            ASSERT_EQ(sound.GetLength(&ms, TimeUnitMs), ResultOk);
            EXPECT_EQ(length, frames);
            // Rounded down: 44117 frames are 1000.38 ms at 44.1 kHz and must read 1000, and 919.1
            // ms at 48 kHz must read 919.
            EXPECT_EQ(ms, uint32_t(uint64_t(frames) * 1000 / uint64_t(c.rate)));
            int32_t type = 0, format = 0;
            int channels = 0, bits = 0;
            ASSERT_EQ(sound.GetFormat(&type, &format, &channels, &bits), ResultOk);
            EXPECT_EQ(type, c.type);
            // The format is that of the kept samples, not of the source, so a 16-bit clip reports
            // float and 32 bits.
            EXPECT_EQ(format, FormatPcmFloat);
            EXPECT_EQ(channels, c.channels);
            EXPECT_EQ(bits, 32);
            float rate = 0.0f;
            ASSERT_EQ(sound.GetDefaults(&rate, nullptr), ResultOk);
            EXPECT_EQ(rate, float(c.rate));
            ExpectExact(Samples(sound), ShortsToFloats(source), c.name);
            // Starts at a wrong value, so a call that leaves it unwritten fails the check below;
            // subSounds starts at -1 for the same reason.
            OpenState state = OpenStateError;
            ASSERT_EQ(sound.GetOpenState(&state, nullptr, nullptr), ResultOk);
            EXPECT_EQ(state, OpenStateReady);
            int subSounds = -1;
            ASSERT_EQ(sound.GetNumSubSounds(&subSounds), ResultOk);
            EXPECT_EQ(subSounds, 0); // the resource is itself the sound
            ASSERT_EQ(sound.Release(), ResultOk);
        }
    }
}

TEST_F(DecodeTests, RawPcmFileTakesItsFormatFromTheInfo)
{
    // 1000 stereo frames of 2-byte samples make 4000 bytes with no header, so channels, rate and
    // sample format can come only from the info.
    const std::vector<int16_t> source = SineShorts(1000, 2, 32000);
    std::vector<uint8_t> bytes(source.size() * 2);
    std::memcpy(bytes.data(), source.data(), bytes.size());
    CreateSoundInfo info;
    info.numChannels = 2;
    info.defaultFrequency = 32000;
    info.format = FormatPcm16;
    Sound sound;
    ASSERT_EQ(FromFile(bytes, ModeOpenRaw | ModeCreateSample, &sound, &info), ResultOk);
    int32_t type = 0;
    ASSERT_EQ(sound.GetFormat(&type, nullptr, nullptr, nullptr), ResultOk);
    EXPECT_EQ(type, SoundTypeRaw);
    float rate = 0.0f;
    ASSERT_EQ(sound.GetDefaults(&rate, nullptr), ResultOk);
    EXPECT_EQ(rate, 32000.0f);
    ExpectExact(Samples(sound), ShortsToFloats(source), "raw");
    // Without a format the bytes cannot be read.
    info.format = FormatNone;
    EXPECT_EQ(FromFile(bytes, ModeOpenRaw, &sound, &info), ResultInvalidParam);
    // The handle still held the sound from the first open, so this also shows that a refused call
    // clears it.
    EXPECT_FALSE(sound);
}

TEST_F(DecodeTests, VorbisDecodesCloseToItsSourceWithTheExactFrameCount)
{
    // 48333 is no multiple of a Vorbis block size, so the exact length has to come from the end
    // position stored in the stream, not from a count of whole blocks.
    const uint32_t frames = 48000 + 333;
    std::vector<float> source(size_t(frames) * 2);
    for (uint32_t i = 0; i < frames; ++i)
    {
        source[2 * i] = 0.5f * float(std::sin(2.0 * M_PI * 440.0 * i / 48000.0));
        source[2 * i + 1] = 0.5f * float(std::sin(2.0 * M_PI * 660.0 * i / 48000.0));
    }
    const std::vector<uint8_t> bytes = EncodeFloats(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 48000, source, 0.9);
    Sound sound;
    ASSERT_EQ(FromMemory(bytes, ModeCreateSample, &sound), ResultOk);
    uint32_t length = 0;
    ASSERT_EQ(sound.GetLength(&length, TimeUnitPcm), ResultOk);
    EXPECT_EQ(length, frames);
    int32_t type = 0;
    ASSERT_EQ(sound.GetFormat(&type, nullptr, nullptr, nullptr), ResultOk);
    EXPECT_EQ(type, SoundTypeOggVorbis);
    const std::vector<float> decoded = Samples(sound);
    ASSERT_EQ(decoded.size(), source.size());
    // A lossy codec: the error's energy stays far below the signal's (better than 30 dB).
    double error = 0.0, signal = 0.0;
    for (size_t i = 0; i < source.size(); ++i)
    {
        error += double(decoded[i] - source[i]) * double(decoded[i] - source[i]);
        signal += double(source[i]) * double(source[i]);
    }
    // The ratio 1e-3 is 30 dB, since 10 * log10(1000) = 30. A sine of amplitude 0.5 has mean
    // square 0.125, so the RMS error must stay under about 0.011. Samples are compared in place,
    // so timing counts too: a delay of one frame alone would give a ratio of about 0.005 and fail.
    EXPECT_LT(error, signal * 1e-3);
}

TEST_F(DecodeTests, AResourceInsideALargerFileReadsOnlyItsOwnBytes)
{
    const std::vector<int16_t> source = SineShorts(4000, 1, 48000);
    const std::vector<uint8_t> clip = EncodeShorts(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 48000, source);
    // The clip lies between 4096 filler bytes and 5000 more, and neither filler is WAV data, so a
    // wrong offset or length shows in the decoded result or in the call log.
    std::vector<uint8_t> file(4096, 0xAB);
    file.insert(file.end(), clip.begin(), clip.end());
    file.insert(file.end(), 5000, 0xCD);
    CreateSoundInfo info;
    info.fileOffset = 4096;
    info.length = uint32_t(clip.size());
    Sound sound;
    ASSERT_EQ(FromFile(file, ModeCreateSample, &sound, &info), ResultOk);
    ExpectExact(Samples(sound), ShortsToFloats(source), "range");
    int reads = 0;
    for (const FileCall& call : HookFiles::Instance().Calls())
    {
        if (call.kind == 's')
        {
            EXPECT_GE(call.position, 4096u);
            EXPECT_LE(call.position, 4096u + clip.size());
        }
        if (call.kind == 'r')
        {
            ++reads;
            EXPECT_GE(call.position, 4096u);
            // Checks the bytes asked for, not the bytes delivered. The trailing filler would
            // satisfy an overlong request, so only the logged size reveals it.
            EXPECT_LE(call.position + call.size, 4096u + clip.size()) << "a read past the resource";
        }
    }
    // Without this, a log with no reads would pass the loop above.
    EXPECT_GT(reads, 0);
}

TEST_F(DecodeTests, ASoundsOwnFileHooksOverrideTheSystems)
{
    const std::vector<int16_t> source = SineShorts(500, 1, 48000);
    HookFiles::Instance().Add("own", EncodeShorts(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 48000, source));
    ASSERT_EQ(m_System->SetFileSystem(nullptr, nullptr, nullptr, nullptr, -1), ResultOk); // stdio again
    Sound sound;
    // The clip exists only in HookFiles, so not finding it shows that the system's hooks are gone,
    // and the success below must come from the info's own hooks.
    EXPECT_EQ(m_System->CreateSound("own", ModeCreateSample, nullptr, &sound), ResultFileNotFound);
    CreateSoundInfo info;
    HookFiles::Instance().InstallIn(info);
    int marker = 0;
    info.userData = &marker;
    ASSERT_EQ(m_System->CreateSound("own", ModeCreateSample, &info, &sound), ResultOk);
    void* userData = nullptr;
    ASSERT_EQ(sound.GetUserData(&userData), ResultOk);
    EXPECT_EQ(userData, &marker);
    info.fileSeek = nullptr; // all four or none
    EXPECT_EQ(m_System->CreateSound("own", ModeCreateSample, &info, &sound), ResultInvalidParam);
    EXPECT_EQ(m_System->SetFileSystem(HookFiles::Open, nullptr, nullptr, nullptr, -1), ResultInvalidParam);
}

// WAVE_FORMAT_EXTENSIBLE, written by hand: a 40-byte fmt chunk (tag 0xFFFE, the valid bits,
// the speaker mask and the PCM sub-format GUID) and little-endian samples.
std::vector<uint8_t> ExtensibleWav(int channels, int bits, int rate, const std::vector<int32_t>& samples)
{
    std::vector<uint8_t> out;
    // Low byte first whatever the host's order: put(0xFFFE, 2) appends FE FF. A negative sample
    // cast to uint32_t keeps its two's complement, so -1 at three bytes appends FF FF FF.
    auto put = [&](uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(uint8_t(value >> (8 * i)));
    };
    auto tag = [&](const char* four) { out.insert(out.end(), four, four + 4); };
    const int width = bits / 8;
    // RIFF pads odd chunks to an even length and no pad is written here, so this must come out
    // even; 3001 frames of 24-bit stereo are 18006 bytes.
    const uint32_t data = uint32_t(samples.size()) * uint32_t(width);
    tag("RIFF");
    // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 8 + 40 for fmt, 8 for the data header,
    // then the samples. For 6002 bytes of samples it is 6062.
    put(4 + 8 + 40 + 8 + data, 4);
    tag("WAVE");
    tag("fmt ");
    put(40, 4);
    put(0xFFFE, 2);
    put(channels, 2);
    put(rate, 4);
    put(uint32_t(rate) * uint32_t(channels * width), 4);
    put(channels * width, 2);
    put(bits, 2);
    put(22, 2); // extension size
    put(bits, 2); // valid bits
    put(channels == 1 ? 0x4 : channels == 2 ? 0x3 : 0xFF, 4);
    const uint8_t pcm[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    out.insert(out.end(), pcm, pcm + 16);
    tag("data");
    put(data, 4);
    for (int32_t sample : samples)
        put(uint32_t(sample), width);
    return out;
}

// libsndfile's own reading of the bytes, as floats.
std::vector<float> ReadWithLibsndfile(const std::vector<uint8_t>& bytes, int* major)
{
    // Its own name in each process: tools/tsan-load runs three copies at once.
    const std::string path = ::testing::TempDir() + "extensible-" + std::to_string(getpid()) + ".wav";
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    SF_INFO info = {};
    SNDFILE* sound = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(sound, nullptr) << sf_strerror(nullptr);
    // ASSERT needs a void function, so a failed open is recorded by EXPECT and left here with an
    // empty result, major untouched.
    if (sound == nullptr)
        return {};
    *major = info.format & SF_FORMAT_TYPEMASK;
    std::vector<float> samples(size_t(info.frames) * size_t(info.channels));
    EXPECT_EQ(sf_readf_float(sound, samples.data(), info.frames), info.frames);
    sf_close(sound);
    std::remove(path.c_str());
    return samples;
}

// Mended: every extensible WAV (what sox writes for 24-bit or multichannel audio) was refused
// as corrupt: libsndfile names its container apart from the plain one.
TEST_F(DecodeTests, ExtensibleWavsDecodeAsLibsndfileReadsThem)
{
    const struct
    {
        const char* name;
        int channels;
        int bits;
        int rate;
    } cases[] = {
        {"16-bit mono", 1, 16, 44100},
        {"16-bit 8 channels", 8, 16, 48000},
        {"24-bit stereo", 2, 24, 96000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const uint32_t frames = 3001;
        std::vector<int32_t> samples(size_t(frames) * size_t(c.channels));
        // Largest positive sample, 32767 or 8388607; at 0.9 of it the peaks are about 29490 and
        // 7549746. The factor 1 + i % channels gives each channel its own pitch, so a mixed-up
        // channel order shows.
        const double full = double(1 << (c.bits - 1)) - 1.0;
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = int32_t(std::lround(full * 0.9 * std::sin(0.01 * double(i) * double(1 + i % size_t(c.channels)))));
        const std::vector<uint8_t> bytes = ExtensibleWav(c.channels, c.bits, c.rate, samples);
        int major = 0;
        const std::vector<float> reference = ReadWithLibsndfile(bytes, &major);
        // Confirms that the handmade header is read as extensible; if it were taken for a plain
        // WAV, the rest would not test that container.
        EXPECT_EQ(major, SF_FORMAT_WAVEX);
        for (bool file : {false, true})
        {
            Sound sound;
            ASSERT_EQ(file ? FromFile(bytes, ModeCreateSample, &sound) : FromMemory(bytes, ModeCreateSample, &sound), ResultOk);
            int32_t type = 0;
            int channels = 0;
            ASSERT_EQ(sound.GetFormat(&type, nullptr, &channels, nullptr), ResultOk);
            EXPECT_EQ(type, SoundTypeWav);
            EXPECT_EQ(channels, c.channels);
            ExpectExact(Samples(sound), reference, c.name);
            ASSERT_EQ(sound.Release(), ResultOk);
        }
    }
}

// In the table below, ResultFileBad goes with an empty clip or a recognisable container cut short,
// and ResultFormat with bytes of no accepted container.
struct CorruptCase
{
    const char* name;
    std::vector<uint8_t> bytes;
    Result expect;
};

// Takes a copy, so one encoding serves several cuts. The size must not exceed the length, or
// resize would append zeros instead of cutting.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size)
{
    bytes.resize(size);
    return bytes;
}

// Corrupt or foreign bytes: a clean code, no sound, no kit memory kept and no file left open.
TEST_F(DecodeTests, CorruptClipsAreRefusedCleanly)
{
    const std::vector<uint8_t> wav = EncodeShorts(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 48000, SineShorts(2000, 1, 48000));
    const std::vector<uint8_t> ogg = EncodeFloats(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 48000, ShortsToFloats(SineShorts(48000, 1, 48000)));
    const std::vector<uint8_t> flac = EncodeShorts(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 48000, SineShorts(2000, 1, 48000));
    std::vector<uint8_t> badSync = flac;
    badSync[0] = 'x'; // "xLaC"
    std::vector<uint8_t> random(3000);
    // The fixed seed gives the same bytes on every run. Unsigned arithmetic wraps by definition,
    // and the shift takes bits 16 to 23 because the lowest bits of such a generator repeat
    // quickly.
    uint32_t seed = 12345;
    for (uint8_t& b : random)
        b = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
    const std::string adts = "\xFF\xF1\x50\x80\x02\x1F\xFC" + std::string(200, '\0');
    const std::string tracker = "Extended Module: tune" + std::string(300, '\0');
    const CorruptCase cases[] = {
        {"an empty range", {}, ResultFileBad},
        {"a truncated RIFF header", Cut(wav, 10), ResultFileBad},
        {"a RIFF header without its chunks", Cut(wav, 20), ResultFileBad},
        {"random bytes", random, ResultFormat},
        {"an Ogg stream cut inside its first page", Cut(ogg, 40), ResultFileBad},
        {"an Ogg stream cut inside its headers", Cut(ogg, 200), ResultFileBad},
        {"an Ogg stream cut mid-page", Cut(ogg, ogg.size() - 700), ResultFileBad},
        {"a FLAC with a wrong sync word", badSync, ResultFormat},
        {"an AAC stream", std::vector<uint8_t>(adts.begin(), adts.end()), ResultFormat},
        {"a tracker module", std::vector<uint8_t>(tracker.begin(), tracker.end()), ResultFormat},
    };
    for (const CorruptCase& c : cases)
        for (bool file : {false, true})
            for (uint32_t mode : {uint32_t(ModeCreateSample)})
            {
                SCOPED_TRACE(std::string(c.name) + (file ? " through the file hooks" : " from memory"));
                Sound sound;
                EXPECT_EQ(file ? FromFile(c.bytes, mode, &sound) : FromMemory(c.bytes, mode, &sound), c.expect);
                EXPECT_FALSE(sound);
                // Checked for each case, not just in TearDown, so a leaked handle is reported with
                // the clip's name.
                EXPECT_EQ(HookFiles::Instance().OpenCount(), 0);
            }
}

// Unlike a cut Ogg page, missing sample data behind a whole WAV header is no refusal: the length
// comes from the bytes present.
TEST_F(DecodeTests, AWavClaimingMoreDataThanItHoldsDecodesWhatExists)
{
    const std::vector<int16_t> source = SineShorts(3000, 1, 48000);
    std::vector<uint8_t> bytes = EncodeShorts(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 48000, source);
    bytes.resize(bytes.size() - 1000 * 2); // the data chunk still claims 3000 frames
    Sound sound;
    ASSERT_EQ(FromMemory(bytes, ModeCreateSample, &sound), ResultOk);
    uint32_t length = 0;
    ASSERT_EQ(sound.GetLength(&length, TimeUnitPcm), ResultOk);
    EXPECT_EQ(length, 2000u);
    const std::vector<float> expected = ShortsToFloats(std::vector<int16_t>(source.begin(), source.begin() + 2000));
    ExpectExact(Samples(sound), expected, "truncated");
}

TEST_F(DecodeTests, MissingFilesAndFailingReadsAnswerTheirCodes)
{
    Sound sound;
    EXPECT_EQ(m_System->CreateSound("no such clip", ModeCreateSample, nullptr, &sound), ResultFileNotFound);
    const std::vector<uint8_t> bytes = EncodeShorts(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 48000, SineShorts(20000, 1, 48000));
    // The clip holds 40000 bytes of samples, so the failure strikes about halfway, well past the
    // header. The kit must pass on the error instead of keeping the part already decoded, and must
    // still close the file.
    HookFiles::Instance().FailReadsAt(20000);
    EXPECT_EQ(FromFile(bytes, ModeCreateSample, &sound), ResultFileBad);
    EXPECT_FALSE(sound);
    EXPECT_EQ(HookFiles::Instance().OpenCount(), 0);
}
} // namespace
