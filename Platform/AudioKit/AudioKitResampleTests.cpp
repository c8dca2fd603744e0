// The band-limited resampler: its output against sox's own rate conversion of the same file,
// positions that stay exact while the converter reads ahead (loops, backwards, seeks, pitch
// changes, virtual voices, streams), no allocation on the mixer thread, voices destroyed from
// callbacks while they resample, and units played at another rate.
#include "Platform/AudioKit/AudioKitClipTestSupport.h"
#include "TestSupport/Core/ScratchFolder.h"

#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>

extern char** environ;

namespace
{
using namespace AudioKit;
using namespace AudioKitTest;

constexpr int kSourceRate = 44100;

std::vector<float> Tone(uint32_t frames, double hz)
{
    std::vector<float> samples(frames);
    for (uint32_t i = 0; i < frames; ++i)
        samples[i] = float(0.5 * std::sin(2.0 * M_PI * hz * i / kSourceRate));
    return samples;
}

// sox's conversion of a mono float WAV to kRate (very high quality, no dither), as floats.
std::vector<float> SoxResampled(const ScratchFolder& folder, const std::vector<uint8_t>& wav)
{
    folder.Write("in.wav", std::string(wav.begin(), wav.end()));
    const std::string in = folder / "in.wav", out = folder / "out.wav", rate = std::to_string(kRate);
    const char* arguments[] = {"sox", "-D", in.c_str(), "-e", "floating-point", "-b", "32", out.c_str(), "rate", "-v", rate.c_str(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "sox", nullptr, nullptr, const_cast<char* const*>(arguments), environ) != 0)
    {
        ADD_FAILURE() << "sox did not start (tools/setup installs it)";
        return {};
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        ADD_FAILURE() << "sox failed";
        return {};
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(out.c_str(), SFM_READ, &info);
    if (file == nullptr || info.channels != 1 || info.samplerate != kRate)
    {
        ADD_FAILURE() << "sox wrote no mono " << kRate << " Hz file";
        if (file != nullptr)
            sf_close(file);
        return {};
    }
    std::vector<float> samples(size_t(info.frames));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

class ResampleTests : public ClipFixture
{
protected:
    Sound Create(const std::vector<uint8_t>& bytes, uint32_t mode)
    {
        CreateSoundInfo info;
        info.length = uint32_t(bytes.size());
        Sound sound;
        EXPECT_EQ(m_System->CreateSound(reinterpret_cast<const char*>(bytes.data()), mode | ModeOpenMemory, &info, &sound), ResultOk);
        return sound;
    }
    // Mixes until the channel ends; the left side of what was mixed.
    std::vector<float> MixLeftUntilEnded(Channel channel)
    {
        std::vector<float> left;
        bool playing = true;
        while (playing && left.size() < size_t(10 * kRate))
        {
            const std::vector<float> block = Mix(kBlock);
            for (size_t i = 0; i < block.size(); i += 2)
                left.push_back(block[i]);
            EXPECT_EQ(m_System->Update(), ResultOk);
            playing = channel.IsPlaying(&playing) == ResultOk && playing;
        }
        return left;
    }
};

double SignalToNoise(const std::vector<float>& reference, const std::vector<float>& actual, size_t from, size_t to)
{
    double signal = 0.0, noise = 0.0;
    for (size_t i = from; i < to; ++i)
    {
        signal += double(reference[i]) * double(reference[i]);
        noise += (double(actual[i]) - double(reference[i])) * (double(actual[i]) - double(reference[i]));
    }
    return 10.0 * std::log10(signal / std::max(noise, 1e-300));
}

TEST_F(ResampleTests, TonesFrom20HzTo16kHzMatchSoxWithin90Decibels)
{
    // One second of each tone at 44.1 kHz, as a sample and as a stream, against sox's
    // conversion of the same file; the first and last 2048 frames (where the tone starts and
    // stops from nothing, and each filter rings its own way) are left out. The linear
    // interpolator is measured too: far below at 10 kHz (about 15 dB).
    ScratchFolder folder;
    struct Case
    {
        int resampler;
        double hz;
        double least; // dB
    };
    const Case cases[] = {
        {ResamplerBandLimited, 20.0, 90.0},   {ResamplerBandLimited, 100.0, 90.0},  {ResamplerBandLimited, 1000.0, 90.0},
        {ResamplerBandLimited, 5000.0, 90.0}, {ResamplerBandLimited, 10000.0, 90.0}, {ResamplerBandLimited, 16000.0, 90.0},
    };
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> wav = EncodeFloats(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, kSourceRate, Tone(kSourceRate, c.hz));
        const std::vector<float> sox = SoxResampled(folder, wav);
        ASSERT_EQ(sox.size(), size_t(kRate));
        for (uint32_t kind : {uint32_t(ModeCreateSample), uint32_t(ModeCreateStream)})
        {
            SCOPED_TRACE(testing::Message() << c.hz << " Hz, mode " << kind);
            Start(64, 64, c.resampler);
            Sound sound = Create(wav, kind);
            const std::vector<float> left = MixLeftUntilEnded(PlayPanned(sound, -1.0f));
            ASSERT_GE(left.size(), size_t(kRate));
            const double snr = SignalToNoise(sox, left, 2048, size_t(kRate) - 2048);
            EXPECT_GE(snr, c.least);
            RecordProperty("snr_" + std::to_string(int(c.hz)) + (kind == ModeCreateSample ? "_sample" : "_stream"), std::to_string(snr));
            ASSERT_EQ(sound.Release(), ResultOk);
        }
    }
    Start(64, 64, ResamplerLinear);
    const std::vector<uint8_t> wav = EncodeFloats(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, kSourceRate, Tone(kSourceRate, 10000.0));
    Sound sound = Create(wav, ModeCreateSample);
    const std::vector<float> left = MixLeftUntilEnded(PlayPanned(sound, -1.0f));
    const double linear = SignalToNoise(SoxResampled(folder, wav), left, 2048, size_t(kRate) - 2048);
    EXPECT_LT(linear, 30.0) << "the linear interpolator";
    RecordProperty("snr_10000_linear", std::to_string(linear));
}

// The exact tone: no reference converter, so the converter's own pass band, images and noise
// all count. Each source rate's tones run to 0.45 of the lower of the two rates (the top of the
// band a resampler is asked to keep); SNR is the ideal sine's power over the difference's.
TEST_F(ResampleTests, TonesUpTo045OfTheRateKeep90DecibelsAgainstTheExactSine)
{
    constexpr double kAmplitude = 0.5;
    const int sourceRates[] = {22050, 44100, 96000};
    const double fractions[] = {0.0005, 0.005, 0.05, 0.1, 0.2, 0.3, 0.4, 0.45}; // of the lower rate
    double worst = 1e300;
    for (int sourceRate : sourceRates)
        for (double fraction : fractions)
        {
            const double hz = fraction * std::min(sourceRate, kRate);
            SCOPED_TRACE(testing::Message() << sourceRate << " Hz source, " << hz << " Hz tone");
            std::vector<float> tone(size_t(sourceRate / 2));
            for (size_t i = 0; i < tone.size(); ++i)
                tone[i] = float(kAmplitude * std::sin(2.0 * M_PI * hz * double(i) / sourceRate));
            Start(64, 64, ResamplerDefault);
            Sound sound = Create(EncodeFloats(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, sourceRate, tone), ModeCreateSample);
            const std::vector<float> left = MixLeftUntilEnded(PlayPanned(sound, -1.0f));
            const size_t frames = size_t(kRate / 2);
            ASSERT_GE(left.size(), frames);
            double signal = 0.0, noise = 0.0;
            for (size_t k = 2048; k < frames - 2048; ++k)
            {
                const double ideal = kAmplitude * std::sin(2.0 * M_PI * hz * double(k) / kRate);
                signal += ideal * ideal;
                noise += (double(left[k]) - ideal) * (double(left[k]) - ideal);
            }
            const double snr = 10.0 * std::log10(signal / std::max(noise, 1e-300));
            EXPECT_GE(snr, 90.0);
            worst = std::min(worst, snr);
            RecordProperty("snr_" + std::to_string(sourceRate) + "_" + std::to_string(int(std::lround(hz))), std::to_string(snr));
            ASSERT_EQ(sound.Release(), ResultOk);
        }
    RecordProperty("snr_worst", std::to_string(worst));
}

// A sound of silence with a click every kClickSpacing frames from kFirstClick on; where a click
// is heard, the position the channel reported at the start of that block, advanced by the
// block's step, must name the click's frame.
constexpr uint32_t kClickFrames = 40000;
constexpr int64_t kFirstClick = 1000;
constexpr int64_t kClickSpacing = 2000;

std::vector<float> Clicks()
{
    std::vector<float> samples(kClickFrames, 0.0f);
    for (int64_t f = kFirstClick; f < kClickFrames; f += kClickSpacing)
        samples[size_t(f)] = 1.0f;
    return samples;
}

struct Heard
{
    uint32_t clicks = 0; // clicks heard at the positions reported
    uint32_t misplaced = 0;
    std::string first; // the first misplaced one
};

// Output frames where a click peaks: a local maximum above 0.3 within 40 frames either side.
std::vector<size_t> Peaks(const std::vector<float>& left)
{
    std::vector<size_t> peaks;
    for (size_t k = 40; k + 40 < left.size(); ++k)
    {
        if (left[k] < 0.3f)
            continue;
        bool highest = true;
        for (size_t j = k - 40; j <= k + 40 && highest; ++j)
            highest = j == k || left[j] < left[k] || (left[j] == left[k] && j > k);
        if (highest)
            peaks.push_back(k);
    }
    return peaks;
}

// One run: blocks mixed one at a time; before each, step(block) says how the channel moves in
// that block (its frequency over the output rate; the test sets it) and act(block) may change
// the channel. The loop, if any, wraps positions as the kit does.
struct PositionCase
{
    const char* name;
    uint32_t mode;
    int blocks;
    std::function<void(Channel&, Channel& rival, int block)> act;
    std::function<double(int block)> step;
    int64_t loopStart = 0, loopEnd = -1; // inclusive, -1: no loop
    uint32_t leastClicks = 8;
};

TEST_F(ResampleTests, PositionsNameTheFrameHeardWhileTheConverterReadsAhead)
{
    const bool counting = CountMixerAllocations();
    const std::vector<uint8_t> wav = EncodeFloats(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, kSourceRate, Clicks());
    const double rate = double(kSourceRate) / kRate;
    auto steady = [rate](int) { return rate; };
    const std::vector<uint8_t> silence = EncodeFloats(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, kRate, std::vector<float>(kRate, 0.0f));
    // What the cases do to the channel, and the steps that follow.
    auto backwardsAt = [](int at) {
        return [at](Channel& c, Channel&, int b) {
            if (b == at)
                c.SetFrequency(-float(kSourceRate));
        };
    };
    auto seekAt8 = [](Channel& c, Channel&, int b) {
        if (b == 8)
            c.SetPosition(20500, TimeUnitPcm);
    };
    auto virtualFrom6To14 = [](Channel&, Channel& rival, int b) {
        if (b == 6 || b == 14)
            rival.SetPriority(b == 6 ? 0 : 256);
    };
    auto pitchAt = [](int at, float pitch) {
        return [at, pitch](Channel& c, Channel&, int b) {
            if (b == at)
                c.SetFrequency(kSourceRate * pitch);
        };
    };
    auto stepOf = [](float pitch) { return double(kSourceRate * pitch) / kRate; };
    const PositionCase cases[] = {
        {"forwards at 44.1 kHz", ModeCreateSample, 36, nullptr, steady},
        {"a stream forwards", ModeCreateStream, 36, nullptr, steady},
        {"a loop of frames 5000..14999, around three times", ModeCreateSample | ModeLoopNormal, 40, nullptr, steady, 5000, 14999},
        {"a looping stream", ModeCreateStream | ModeLoopNormal, 40, nullptr, steady, 0, kClickFrames - 1},
        {"backwards from the end", ModeCreateSample, 36, backwardsAt(0), [rate](int) { return -rate; }},
        {"backwards through a loop", ModeCreateSample | ModeLoopNormal, 40, backwardsAt(0), [rate](int) { return -rate; }, 3000, 12999},
        {"turning back at block 12", ModeCreateSample, 22, backwardsAt(12), [rate](int b) { return b < 12 ? rate : -rate; }, 0, -1, 6},
        {"a seek at block 8, sample", ModeCreateSample, 26, seekAt8, steady},
        {"a seek at block 8, stream", ModeCreateStream, 26, seekAt8, steady},
        {"pitch 1.37 from block 10, then 0.61 from 20",
         ModeCreateSample, 34,
         [&](Channel& c, Channel& rival, int b) {
             pitchAt(10, 1.37f)(c, rival, b);
             pitchAt(20, 0.61f)(c, rival, b);
         },
         [&](int b) { return b < 10 ? rate : b < 20 ? stepOf(1.37f) : stepOf(0.61f); }},
        {"a stream's pitch 1.37 from block 10", ModeCreateStream, 30, pitchAt(10, 1.37f), [&](int b) { return b < 10 ? rate : stepOf(1.37f); }},
        {"virtual from block 6 to 14 (a rival takes the one real voice)", ModeCreateSample, 36, virtualFrom6To14, steady},
        {"a virtual stream from block 6 to 14", ModeCreateStream, 36, virtualFrom6To14, steady},
    };
    for (const PositionCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Start(64, 1); // one real voice: the rival makes the clicks virtual
        ASSERT_EQ(m_System->SetCallback(MarkMixing), ResultOk);
        Sound sound = Create(wav, c.mode);
        if (c.loopEnd >= 0)
        {
            ASSERT_EQ(sound.SetLoopPoints(uint32_t(c.loopStart), TimeUnitPcm, uint32_t(c.loopEnd), TimeUnitPcm), ResultOk);
        }
        Sound quiet = Create(silence, ModeCreateSample | ModeLoopNormal);
        Channel channel = PlayPanned(sound, -1.0f);
        Channel rival = Play(quiet, true);
        ASSERT_EQ(rival.SetPriority(256), ResultOk);
        ASSERT_EQ(rival.SetPaused(false), ResultOk);
        std::vector<float> left;
        std::vector<int64_t> starts; // each block's reported start position
        g_MixerAllocations = 0;
        for (int b = 0; b < c.blocks; ++b)
        {
            if (c.act)
                c.act(channel, rival, b);
            uint32_t position = 0;
            // A seek is reported at once; the block mixes from there.
            ASSERT_EQ(channel.GetPosition(&position, TimeUnitPcm), ResultOk);
            if (b == 0 && c.step(0) < 0.0)
                position = kClickFrames - 1; // a backwards start plays from the last frame
            starts.push_back(position);
            const std::vector<float> block = Mix(kBlock);
            for (size_t i = 0; i < block.size(); i += 2)
                left.push_back(block[i]);
            ASSERT_EQ(m_System->Update(), ResultOk);
        }
        if (counting)
        {
            EXPECT_EQ(g_MixerAllocations.load(), 0) << "allocations on the mixer thread";
        }
        Heard heard;
        for (size_t k : Peaks(left))
        {
            const int b = int(k / kBlock);
            double x = double(starts[size_t(b)]) + double(k - size_t(b) * kBlock) * c.step(b);
            if (c.loopEnd >= 0)
            {
                const double length = double(c.loopEnd - c.loopStart + 1);
                if (x > double(c.loopEnd) + 0.5)
                    x = double(c.loopStart) + std::fmod(x - double(c.loopStart), length);
                if (x < double(c.loopStart) - 0.5)
                    x = double(c.loopEnd) - std::fmod(double(c.loopStart) - x, length) + 1.0;
            }
            const double nearest = kFirstClick + std::round((x - kFirstClick) / kClickSpacing) * kClickSpacing;
            if (std::fabs(x - nearest) <= 2.0)
                ++heard.clicks;
            else if (heard.misplaced++ == 0)
                heard.first = "output frame " + std::to_string(k) + " heard at reported position " + std::to_string(x);
        }
        EXPECT_EQ(heard.misplaced, 0u) << heard.first;
        EXPECT_GE(heard.clicks, c.leastClicks);
        ASSERT_EQ(sound.Release(), ResultOk);
        ASSERT_EQ(quiet.Release(), ResultOk);
    }
    if (!counting)
        GTEST_SKIP() << "allocations counted only under the address sanitizer";
}

// Two identical runs through the WAV output, pumped, of resampling voices (a sample and a
// stream at 44.1 kHz, a loop, pitch changes, a seek, a backwards voice): the same bytes.
std::string ResampledRun(const ScratchFolder& folder, const std::string& name, const std::vector<uint8_t>& wav)
{
    System* system = nullptr;
    EXPECT_EQ(CreateSystem(&system), ResultOk);
    EXPECT_EQ(system->SetOutput(OutputWaveFile), ResultOk);
    EXPECT_EQ(system->SetOutputFile((folder / name).c_str(), false), ResultOk);
    EXPECT_EQ(system->SetDSPBufferSize(kBlock, 4), ResultOk);
    EXPECT_EQ(system->Init(16, 0, nullptr), ResultOk);
    std::vector<Channel> channels;
    for (uint32_t mode : {uint32_t(ModeCreateSample | ModeLoopNormal), uint32_t(ModeCreateStream), uint32_t(ModeCreateSample)})
    {
        CreateSoundInfo info;
        info.length = uint32_t(wav.size());
        Sound sound;
        EXPECT_EQ(system->CreateSound(reinterpret_cast<const char*>(wav.data()), mode | ModeOpenMemory, &info, &sound), ResultOk);
        Channel channel;
        EXPECT_EQ(system->PlaySound(-1, sound, false, &channel), ResultOk);
        channels.push_back(channel);
    }
    channels[2].SetFrequency(-float(kSourceRate) * 0.9f);
    for (int b = 0; b < 24; ++b)
    {
        if (b == 5)
            channels[0].SetFrequency(kSourceRate * 1.21f);
        if (b == 9)
            channels[1].SetPosition(3000, TimeUnitPcm);
        EXPECT_EQ(system->MixFrames(kBlock), ResultOk);
        EXPECT_EQ(system->Update(), ResultOk);
    }
    EXPECT_EQ(system->Release(), ResultOk);
    return folder.Read(name);
}

TEST(ResampledOutput, TwoIdenticalRunsWriteTheSameBytes)
{
    ScratchFolder folder;
    const std::vector<uint8_t> wav = EncodeFloats(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, kSourceRate, Tone(20000, 3000.0));
    const std::string first = ResampledRun(folder, "first.wav", wav);
    EXPECT_GT(first.size(), size_t(24 * kBlock * 2 * sizeof(float)));
    EXPECT_TRUE(first == ResampledRun(folder, "second.wav", wav));
}

TEST(ResamplerSetting, TheDefaultIsBandLimitedAndUnknownResamplersAreRefused)
{
    System* system = nullptr;
    ASSERT_EQ(CreateSystem(&system), ResultOk);
    int resampler = -1;
    ASSERT_EQ(system->GetSoftwareFormat(nullptr, nullptr, nullptr, nullptr, &resampler, nullptr), ResultOk);
    EXPECT_EQ(resampler, ResamplerBandLimited);
    for (int unknown : {-1, 3, 100})
        EXPECT_EQ(system->SetSoftwareFormat(kRate, FormatPcmFloat, 0, 0, unknown), ResultInvalidParam) << unknown;
    const int kept[][2] = {{ResamplerLinear, ResamplerLinear}, {ResamplerDefault, ResamplerBandLimited}, {ResamplerBandLimited, ResamplerBandLimited}};
    for (const auto& [set, read] : kept)
    {
        ASSERT_EQ(system->SetSoftwareFormat(kRate, FormatPcmFloat, 0, 0, set), ResultOk);
        ASSERT_EQ(system->GetSoftwareFormat(nullptr, nullptr, nullptr, nullptr, &resampler, nullptr), ResultOk);
        EXPECT_EQ(resampler, read) << set;
    }
    EXPECT_EQ(system->Release(), ResultOk);
}

// Callbacks that stop a resampling channel and release the sound it plays: a channel's end
// callback (on the thread calling Update) stopping another one, and on the mixer thread, in
// the middle of a block, the rolloff callback of a 3-D channel and the system's mix callback.
Channel g_StoppedChannel;
Sound g_ReleasedSound;
void Destroy()
{
    g_StoppedChannel.Stop();
    g_ReleasedSound.Release();
}
Result DestroyAtEnd(Channel, int32_t type, void*, void*)
{
    if (type == ChannelEnd)
        Destroy();
    return ResultOk;
}
float DestroyInRolloff(Channel, float)
{
    Destroy();
    return 1.0f;
}
std::atomic<int> g_BlocksToGo{0};
Result DestroyInMix(System*, int32_t type, void*, void*)
{
    if (type == SystemMixBegin && g_BlocksToGo.fetch_sub(1) == 1)
        Destroy();
    return ResultOk;
}

TEST_F(ResampleTests, ResamplingVoicesDestroyedFromCallbacksAndAtClose)
{
    const std::vector<uint8_t> wav = EncodeFloats(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, kSourceRate, Tone(2 * 4000, 700.0));
    enum class From { EndCallback, Rolloff, MixCallback };
    for (From from : {From::EndCallback, From::Rolloff, From::MixCallback})
        for (uint32_t kind : {uint32_t(ModeCreateSample), uint32_t(ModeCreateStream)})
        {
            SCOPED_TRACE(testing::Message() << "callback " << int(from) << ", mode " << kind);
            Start();
            g_ReleasedSound = Create(wav, kind | ModeLoopNormal | (from == From::Rolloff ? uint32_t(Mode3D) : 0u));
            Sound shorter = Create(wav, ModeCreateSample);
            Channel first = Play(shorter, true);
            ASSERT_EQ(first.SetFrequency(kSourceRate * 1.3f), ResultOk);
            ASSERT_EQ(first.SetCallback(from == From::EndCallback ? DestroyAtEnd : nullptr), ResultOk);
            ASSERT_EQ(first.SetPaused(false), ResultOk);
            g_StoppedChannel = Play(g_ReleasedSound, true);
            ASSERT_EQ(g_StoppedChannel.SetFrequency(kSourceRate * 0.7f), ResultOk);
            ASSERT_EQ(g_StoppedChannel.SetPaused(false), ResultOk);
            g_BlocksToGo = 3;
            if (from == From::Rolloff)
            {
                ASSERT_EQ(m_System->Set3DRolloffCallback(DestroyInRolloff), ResultOk);
            }
            if (from == From::MixCallback)
            {
                ASSERT_EQ(m_System->SetCallback(DestroyInMix), ResultOk);
            }
            for (int b = 0; b < 8; ++b)
            {
                Mix(kBlock);
                ASSERT_EQ(m_System->Update(), ResultOk);
            }
            bool playing = true;
            EXPECT_EQ(g_StoppedChannel.IsPlaying(&playing), ResultInvalidHandle) << "stopped by the callback";
            ASSERT_EQ(m_System->Set3DRolloffCallback(nullptr), ResultOk);
            ASSERT_EQ(m_System->SetCallback(nullptr), ResultOk);
            // More voices resampling when the system closes, and after it opens again.
            Sound third = Create(wav, kind | ModeLoopNormal);
            Play(third);
            Mix(kBlock);
            ASSERT_EQ(m_System->Close(), ResultOk);
            ASSERT_EQ(m_System->Init(64, 0, nullptr), ResultOk);
            third = Create(wav, kind | ModeLoopNormal);
            Channel last = Play(third, true);
            ASSERT_EQ(last.SetFrequency(kSourceRate), ResultOk);
            ASSERT_EQ(last.SetPaused(false), ResultOk);
            Mix(kBlock);
        }
}

// A generator unit producing a sine at its own rate (frames counted as it is pulled).
struct UnitTone
{
    double hz = 0.0;
    int rate = 0;
    uint64_t frame = 0;
};

Result UnitToneRead(DspState* state, const float*, float* out, uint32_t length, int, int channels)
{
    UnitTone& tone = *static_cast<UnitTone*>(state->pluginData);
    for (uint32_t i = 0; i < length; ++i, ++tone.frame)
        for (int c = 0; c < channels; ++c)
            out[i * channels + c] = float(0.5 * std::sin(2.0 * M_PI * tone.hz * double(tone.frame) / tone.rate));
    return ResultOk;
}

// A unit played at a frequency other than the output's is resampled like a sound: the tone it
// makes at its own rate is heard at its pitch, at full level, against the exact sine at the
// output's rate (its phase fitted: the converter lines up within a frame after a first block of
// filling). Before, the unit was pulled at the output's rate: the tone came out higher.
TEST_F(ResampleTests, UnitsPlayedAtAnotherFrequencyAreResampled)
{
    const int rates[] = {22050, 44100, 96000};
    const double tones[] = {440.0, 5000.0};
    for (int rate : rates)
        for (double hz : tones)
        {
            SCOPED_TRACE(testing::Message() << rate << " Hz unit, " << hz << " Hz tone");
            Start(64, 64, ResamplerDefault);
            UnitTone tone{hz, rate, 0};
            DspDescription description;
            std::strcpy(description.name, "tone");
            description.read = UnitToneRead;
            description.userData = &tone;
            Dsp unit;
            ASSERT_EQ(m_System->CreateDSP(&description, &unit), ResultOk);
            Channel channel;
            ASSERT_EQ(m_System->PlayDSP(-1, unit, true, &channel), ResultOk);
            ASSERT_EQ(channel.SetFrequency(float(rate)), ResultOk);
            ASSERT_EQ(channel.SetPaused(false), ResultOk);
            std::vector<float> left;
            for (int b = 0; b < 24; ++b)
            {
                const std::vector<float> block = Mix(kBlock);
                for (size_t i = 0; i < block.size(); i += 2)
                    left.push_back(block[i]);
            }
            // The unit was pulled for what the output heard, and its look-ahead.
            const double pulled = double(tone.frame) / rate, heard = double(left.size()) / kRate;
            EXPECT_NEAR(pulled, heard, double(2 * kBlock) / kRate);
            // Least squares of the sine and cosine at the tone's pitch over blocks 2..23.
            const size_t from = 2 * kBlock, to = left.size();
            double ss = 0.0, sc = 0.0, cc = 0.0, ys = 0.0, yc = 0.0;
            for (size_t k = from; k < to; ++k)
            {
                const double w = 2.0 * M_PI * hz * double(k) / kRate;
                ss += std::sin(w) * std::sin(w);
                sc += std::sin(w) * std::cos(w);
                cc += std::cos(w) * std::cos(w);
                ys += left[k] * std::sin(w);
                yc += left[k] * std::cos(w);
            }
            const double det = ss * cc - sc * sc;
            const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
            EXPECT_NEAR(std::hypot(a, b), 0.5, 1e-4);
            double signal = 0.0, noise = 0.0;
            for (size_t k = from; k < to; ++k)
            {
                const double w = 2.0 * M_PI * hz * double(k) / kRate;
                const double ideal = a * std::sin(w) + b * std::cos(w);
                signal += ideal * ideal;
                noise += (left[k] - ideal) * (left[k] - ideal);
            }
            const double snr = 10.0 * std::log10(signal / std::max(noise, 1e-300));
            EXPECT_GE(snr, 90.0);
            RecordProperty("unit_snr_" + std::to_string(rate) + "_" + std::to_string(int(hz)), std::to_string(snr));
            ASSERT_EQ(channel.Stop(), ResultOk);
            ASSERT_EQ(unit.Release(), ResultOk);
            EXPECT_EQ(m_System->Update(), ResultOk);
        }
}
} // namespace
