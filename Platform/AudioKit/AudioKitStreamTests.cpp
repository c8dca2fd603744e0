// Sounds decoded while they play (streams, compressed samples), non-blocking opens and the
// loader thread behind them, and resampling to the output rate.
#include "Platform/AudioKit/AudioKitClipTestSupport.h"
#include "Platform/AudioKit/AudioKitTestHooks.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <sndfile.h>

#include <cmath>
#include <thread>

namespace
{
using namespace AudioKit;
using namespace AudioKitTest;

class StreamTests : public ClipFixture
{
protected:
    Sound Create(const std::vector<uint8_t>& bytes, uint32_t mode, Result expect = ResultOk)
    {
        CreateSoundInfo info;
        info.length = uint32_t(bytes.size());
        Sound sound;
        EXPECT_EQ(m_System->CreateSound(reinterpret_cast<const char*>(bytes.data()), mode | ModeOpenMemory, &info, &sound), expect);
        return sound;
    }
    Sound CreateFile(const std::vector<uint8_t>& bytes, uint32_t mode, Result expect = ResultOk)
    {
        HookFiles::Instance().Add("clip", bytes);
        Sound sound;
        EXPECT_EQ(m_System->CreateSound("clip", mode, nullptr, &sound), expect);
        return sound;
    }
    // The kit's own decode of the bytes, as a sample.
    std::vector<float> Decoded(const std::vector<uint8_t>& bytes)
    {
        Sound sound = Create(bytes, ModeCreateSample);
        std::vector<float> samples = Samples(sound);
        EXPECT_EQ(sound.Release(), ResultOk);
        return samples;
    }
    // Mixes until the channel ends (Update runs its end callback); the frames mixed.
    uint32_t MixUntilEnded(Channel channel, std::vector<float>* mixed = nullptr, uint32_t limit = 10 * kRate)
    {
        uint32_t frames = 0;
        bool playing = true;
        while (playing && frames < limit)
        {
            std::vector<float> block = Mix(kBlock);
            if (mixed != nullptr)
                mixed->insert(mixed->end(), block.begin(), block.end());
            frames += kBlock;
            EXPECT_EQ(m_System->Update(), ResultOk);
            playing = channel.IsPlaying(&playing) == ResultOk && playing;
        }
        return frames;
    }
    static OpenState StateOf(Sound sound)
    {
        OpenState state = OpenStateError;
        sound.GetOpenState(&state, nullptr, nullptr);
        return state;
    }
};

std::vector<float> MonoFloatSine(uint32_t frames, int rate, double hz)
{
    std::vector<float> samples(frames);
    for (uint32_t i = 0; i < frames; ++i)
        samples[i] = float(0.5 * std::sin(2.0 * M_PI * hz * i / rate));
    return samples;
}

TEST_F(StreamTests, CompressedSampleChannelsDecodeIndependently)
{
    // WAV float mono at 48 kHz: channel one hard left from frame 0, channel two hard right
    // from frame 2048; each side is the source from its own start.
    const std::vector<float> source = MonoFloatSine(12000, kRate, 441.0);
    const std::vector<uint8_t> bytes = EncodeFloats(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, kRate, source);
    for (bool file : {false, true})
    {
        SCOPED_TRACE(file ? "through the file hooks" : "from memory");
        Sound sound = file ? CreateFile(bytes, ModeCreateCompressedSample) : Create(bytes, ModeCreateCompressedSample);
        uint32_t length = 0;
        ASSERT_EQ(sound.GetLength(&length, TimeUnitPcm), ResultOk);
        EXPECT_EQ(length, 12000u);
        void* data = nullptr;
        uint32_t dataLength = 0;
        EXPECT_EQ(sound.Lock(0, 4, &data, nullptr, &dataLength, nullptr), ResultUnsupported);
        PlayPanned(sound, -1.0f);
        std::vector<float> mixed = Mix(2048);
        PlayPanned(sound, 1.0f);
        std::vector<float> rest = Mix(12000);
        mixed.insert(mixed.end(), rest.begin(), rest.end());
        for (uint32_t i = 0; i < 14048; ++i)
        {
            const float expectLeft = i < 12000 ? source[i] : 0.0f;
            const float expectRight = i >= 2048 && i - 2048 < 12000 ? source[i - 2048] : 0.0f;
            ASSERT_NEAR(mixed[2 * i], expectLeft, 1e-6) << "left, frame " << i;
            ASSERT_NEAR(mixed[2 * i + 1], expectRight, 1e-6) << "right, frame " << i;
        }
        ASSERT_EQ(sound.Release(), ResultOk);
    }
}

TEST_F(StreamTests, AVorbisStreamPlaysItsDecodedFramesOnOneChannelAtATime)
{
    std::vector<float> source(size_t(30000) * 2);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = float(0.4 * std::sin(2.0 * M_PI * (i % 2 ? 550.0 : 330.0) * double(i / 2) / kRate));
    const std::vector<uint8_t> bytes = EncodeFloats(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, kRate, source);
    const std::vector<float> decoded = Decoded(bytes);
    ASSERT_EQ(decoded.size(), source.size());
    for (bool file : {false, true})
    {
        SCOPED_TRACE(file ? "through the file hooks" : "from memory");
        Sound sound = file ? CreateFile(bytes, ModeCreateStream) : Create(bytes, ModeCreateStream);
        uint32_t length = 0;
        ASSERT_EQ(sound.GetLength(&length, TimeUnitPcm), ResultOk);
        EXPECT_EQ(length, 30000u);
        Channel channel = Play(sound);
        Channel second;
        EXPECT_EQ(m_System->PlaySound(-1, sound, false, &second), ResultInvalidCall);
        EXPECT_FALSE(second);
        std::vector<float> mixed;
        const uint32_t frames = MixUntilEnded(channel, &mixed);
        EXPECT_EQ(frames, 30 * kBlock); // 30000 frames end inside the 30th block
        for (size_t i = 0; i < decoded.size(); ++i)
            ASSERT_EQ(mixed[i], decoded[i]) << "sample " << i;
        for (size_t i = decoded.size(); i < mixed.size(); ++i)
            ASSERT_EQ(mixed[i], 0.0f);
        // Once it has ended the stream plays again, from its start.
        channel = Play(sound);
        std::vector<float> again = Mix(kBlock);
        for (size_t i = 0; i < again.size(); ++i)
            ASSERT_EQ(again[i], decoded[i]);
        ASSERT_EQ(sound.Release(), ResultOk);
    }
}

TEST_F(StreamTests, ALoopingStreamWrapsAndSeeksExactly)
{
    // Against the whole decode of the same bytes: the source itself for the lossless formats;
    // for Vorbis this shows libsndfile's seeks land on the exact frame.
    const std::vector<int16_t> shorts = SineShorts(5000, 1, kRate);
    for (int format : {SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, SF_FORMAT_OGG | SF_FORMAT_VORBIS})
    {
        SCOPED_TRACE(format);
        const std::vector<uint8_t> bytes = EncodeShorts(format, 1, kRate, shorts);
        const std::vector<float> source = Decoded(bytes);
        ASSERT_EQ(source.size(), shorts.size());
        Sound sound = Create(bytes, ModeCreateStream | ModeLoopNormal);
        ASSERT_EQ(sound.SetLoopPoints(1000, TimeUnitPcm, 3999, TimeUnitPcm), ResultOk);
        Channel channel = PlayPanned(sound, -1.0f);
        std::vector<float> mixed = Mix(12000);
        for (uint32_t i = 0; i < 12000; ++i)
        {
            const uint32_t frame = i < 4000 ? i : 1000 + (i - 1000) % 3000;
            ASSERT_EQ(mixed[2 * i], source[frame]) << "frame " << i;
        }
        uint32_t position = 0;
        ASSERT_EQ(channel.GetPosition(&position, TimeUnitPcm), ResultOk);
        EXPECT_EQ(position, 1000u + (12000u - 1000u) % 3000u);
        // A seek starts the decoding over at the frame.
        ASSERT_EQ(channel.SetPosition(2500, TimeUnitPcm), ResultOk);
        mixed = Mix(2000);
        for (uint32_t i = 0; i < 2000; ++i)
        {
            const uint32_t frame = 2500 + i <= 3999 ? 2500 + i : 1000 + (2500 + i - 1000) % 3000;
            ASSERT_EQ(mixed[2 * i], source[frame]) << "after the seek, frame " << i;
        }
        EXPECT_EQ(channel.SetPosition(5000, TimeUnitPcm), ResultInvalidPosition);
        ASSERT_EQ(sound.Release(), ResultOk);
    }
}

TEST_F(StreamTests, NonBlockingOpensLoadThenBecomeReady)
{
    TestWatchdog watchdog("non-blocking opens");
    const std::vector<int16_t> shorts = SineShorts(4800, 1, kRate);
    const std::vector<uint8_t> bytes = EncodeShorts(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kRate, shorts);
    for (uint32_t kind : {uint32_t(ModeCreateSample), uint32_t(ModeCreateStream), uint32_t(ModeCreateCompressedSample)})
    {
        SCOPED_TRACE(kind);
        HookFiles::Instance().Hold(true); // the loader cannot finish yet
        Sound sound = CreateFile(bytes, kind | ModeNonBlocking);
        ASSERT_TRUE(sound);
        EXPECT_EQ(StateOf(sound), OpenStateLoading);
        Channel channel;
        EXPECT_EQ(m_System->PlaySound(-1, sound, false, &channel), ResultNotReady);
        uint32_t length = 0;
        EXPECT_EQ(sound.GetLength(&length, TimeUnitPcm), ResultNotReady);
        HookFiles::Instance().Hold(false);
        while (StateOf(sound) == OpenStateLoading)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(StateOf(sound), OpenStateReady);
        ASSERT_EQ(sound.GetLength(&length, TimeUnitPcm), ResultOk);
        EXPECT_EQ(length, 4800u);
        channel = PlayPanned(sound, -1.0f);
        const std::vector<float> mixed = Mix(4800);
        for (uint32_t i = 0; i < 4800; ++i)
            ASSERT_EQ(mixed[2 * i], float(shorts[i]) / 32768.0f) << "frame " << i;
        ASSERT_EQ(sound.Release(), ResultOk);
    }
    // A failed open: the error state, and playing answers the open's code.
    HookFiles::Instance().Add("bad", std::vector<uint8_t>(100, 7));
    Sound bad;
    ASSERT_EQ(m_System->CreateSound("bad", ModeNonBlocking, nullptr, &bad), ResultOk);
    while (StateOf(bad) == OpenStateLoading)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(StateOf(bad), OpenStateError);
    Channel channel;
    EXPECT_EQ(m_System->PlaySound(-1, bad, false, &channel), ResultFormat);
    ASSERT_EQ(bad.Release(), ResultOk);
    // Released while it loads: the open's work is dropped.
    HookFiles::Instance().Hold(true);
    Sound dropped = CreateFile(bytes, ModeNonBlocking);
    std::thread release([&] { EXPECT_EQ(dropped.Release(), ResultOk); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    HookFiles::Instance().Hold(false);
    release.join();
    EXPECT_EQ(StateOf(dropped), OpenStateError); // a dead handle
}

// Without voices or opens the loader sleeps until one comes (it looked every 2 ms, 500
// wake-ups a second for nothing), and an open then still wakes it.
TEST_F(StreamTests, AnIdleLoaderSleepsUntilAnOpenWakesIt)
{
    TestWatchdog watchdog("an idle loader");
    const uint64_t before = TestHooks::LoaderIdleWaits();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_LE(TestHooks::LoaderIdleWaits() - before, 2u) << "waits with nothing to do in 60 ms";
    const std::vector<uint8_t> bytes = EncodeShorts(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kRate, SineShorts(480, 1, kRate));
    Sound sound = CreateFile(bytes, ModeCreateSample | ModeNonBlocking);
    ASSERT_TRUE(sound);
    while (StateOf(sound) == OpenStateLoading)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(StateOf(sound), OpenStateReady);
    ASSERT_EQ(sound.Release(), ResultOk);
}

TEST_F(StreamTests, AStreamNotDecodingYetRefusesASeek)
{
    TestWatchdog watchdog("a held stream");
    const std::vector<uint8_t> bytes = EncodeShorts(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kRate, SineShorts(4800, 1, kRate));
    Sound sound = CreateFile(bytes, ModeCreateStream);
    HookFiles::Instance().Hold(true);
    Channel channel = Play(sound);
    EXPECT_EQ(channel.SetPosition(100, TimeUnitPcm), ResultNotReady);
    bool starving = false;
    ASSERT_EQ(sound.GetOpenState(nullptr, nullptr, &starving), ResultOk);
    EXPECT_TRUE(starving);
    HookFiles::Instance().Hold(false);
    Mix(kBlock);
    EXPECT_EQ(channel.SetPosition(100, TimeUnitPcm), ResultOk);
}

TEST_F(StreamTests, AReadFailureMidStreamEndsTheStreamWithItsCode)
{
    const std::vector<int16_t> shorts = SineShorts(48000, 1, kRate);
    const std::vector<uint8_t> bytes = EncodeShorts(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kRate, shorts);
    Sound sound = CreateFile(bytes, ModeCreateStream);
    HookFiles::Instance().FailReadsAt(44 + 20000 * 2);
    Channel channel = Play(sound);
    std::vector<float> mixed;
    const uint32_t frames = MixUntilEnded(channel, &mixed);
    EXPECT_LT(frames, 48000u);
    OpenState state = OpenStateReady;
    EXPECT_EQ(sound.GetOpenState(&state, nullptr, nullptr), ResultFileBad);
    EXPECT_EQ(state, OpenStateError);
    // What was read before the failure played as it is.
    for (uint32_t i = 0; i < 8000; ++i)
        ASSERT_NEAR(mixed[2 * i], float(shorts[i]) / 32768.0f * float(M_SQRT1_2), 1e-6);
}

TEST_F(StreamTests, CallbacksMayReleaseAndStopWhatStreams)
{
    TestWatchdog watchdog("callbacks of streams");
    const std::vector<uint8_t> shortClip = EncodeShorts(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kRate, SineShorts(3000, 1, kRate));
    const std::vector<uint8_t> longClip = EncodeShorts(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kRate, SineShorts(96000, 1, kRate));

    // Released while it streams: its channel dies with it; the mix goes on silent.
    Sound streaming = Create(longClip, ModeCreateStream);
    Channel channel = Play(streaming);
    Mix(4 * kBlock);
    ASSERT_EQ(streaming.Release(), ResultOk);
    bool playing = true;
    EXPECT_EQ(channel.IsPlaying(&playing), ResultInvalidHandle);
    for (float sample : Mix(4 * kBlock))
        ASSERT_EQ(sample, 0.0f);

    // An end callback stops another streaming channel and releases its own sound.
    static Channel s_Other;
    static Sound s_Own;
    Sound ending = Create(shortClip, ModeCreateStream);
    Sound other = Create(longClip, ModeCreateCompressedSample);
    s_Other = Play(other);
    s_Own = ending;
    Channel first = Play(ending);
    ASSERT_EQ(first.SetCallback([](Channel, int32_t, void*, void*) {
                  EXPECT_EQ(s_Other.Stop(), ResultOk);
                  EXPECT_EQ(s_Own.Release(), ResultOk);
                  return ResultOk;
              }),
              ResultOk);
    MixUntilEnded(first);
    EXPECT_EQ(s_Other.IsPlaying(&playing), ResultInvalidHandle);
    EXPECT_EQ(ending.GetOpenState(nullptr, nullptr, nullptr), ResultInvalidHandle);
    for (float sample : Mix(2 * kBlock))
        ASSERT_EQ(sample, 0.0f);
    ASSERT_EQ(other.Release(), ResultOk);

    // A file hook (on the loader thread) releases the sound it is reading for, and stops a
    // channel: the loader lets the voice go once the hook returns.
    static Sound s_Hooked;
    Sound hooked = CreateFile(longClip, ModeCreateStream);
    s_Hooked = hooked;
    channel = Play(hooked);
    HookFiles::Instance().OnRead([] {
        if (s_Hooked)
        {
            EXPECT_EQ(s_Hooked.Release(), ResultOk);
        }
        s_Hooked = Sound();
    });
    for (int i = 0; i < 20 && hooked.GetOpenState(nullptr, nullptr, nullptr) != ResultInvalidHandle; ++i)
        Mix(kBlock);
    HookFiles::Instance().OnRead(nullptr);
    EXPECT_EQ(hooked.GetOpenState(nullptr, nullptr, nullptr), ResultInvalidHandle);
    EXPECT_EQ(channel.IsPlaying(&playing), ResultInvalidHandle);
    Mix(kBlock);
    ASSERT_EQ(m_System->Update(), ResultOk);
    // Closing from a hook is refused: the loader cannot wait for itself.
    static System* s_System = m_System;
    s_System = m_System;
    static Result s_CloseResult = ResultOk;
    Sound closing = CreateFile(longClip, ModeCreateStream);
    HookFiles::Instance().OnRead([] { s_CloseResult = s_System->Close(); });
    Play(closing);
    Mix(kBlock);
    HookFiles::Instance().OnRead(nullptr);
    EXPECT_EQ(s_CloseResult, ResultInvalidCall);

    // An end callback closes the system under its streaming channel: the voice goes with it.
    Sound last = Create(longClip, ModeCreateStream);
    channel = Play(last);
    Mix(kBlock);
    ASSERT_EQ(channel.SetCallback([](Channel, int32_t, void*, void*) {
                  EXPECT_EQ(s_System->Close(), ResultOk);
                  return ResultOk;
              }),
              ResultOk);
    EXPECT_EQ(channel.Stop(), ResultOk);
    EXPECT_EQ(last.Release(), ResultInvalidHandle);
}

// Mended: a file hook of a blocking open that released the system freed it under the open.
// Release and Close from such a hook answer invalid call; the open and the system go on.
TEST_F(StreamTests, ReleaseAndCloseFromAHookOfABlockingOpenAreRefused)
{
    static System* s_System = nullptr;
    static std::vector<Result> s_Answers;
    s_System = m_System;
    const std::vector<uint8_t> clip = EncodeShorts(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kRate, SineShorts(4096, 1, kRate));
    for (uint32_t kind : { uint32_t(ModeCreateSample), uint32_t(ModeCreateStream), uint32_t(ModeCreateCompressedSample) })
    {
        SCOPED_TRACE(kind);
        s_Answers.clear();
        HookFiles::Instance().OnRead([] {
            s_Answers.push_back(s_System->Release());
            s_Answers.push_back(s_System->Close());
        });
        Sound sound = CreateFile(clip, kind);
        HookFiles::Instance().OnRead(nullptr);
        ASSERT_FALSE(s_Answers.empty());
        for (Result answer : s_Answers)
            EXPECT_EQ(answer, ResultInvalidCall);
        uint32_t length = 0;
        EXPECT_EQ(sound.GetLength(&length, TimeUnitPcm), ResultOk);
        EXPECT_EQ(length, 4096u);
        EXPECT_LT(MixUntilEnded(Play(sound)), uint32_t(kRate)) << "it plays and ends";
        EXPECT_EQ(sound.Release(), ResultOk);
    }
    s_System = nullptr;
}

TEST_F(StreamTests, SoundsPlayAtTheirOwnRateThroughEitherResampler)
{
    // A 44.1 kHz second lasts 48000 output frames (within a block), as a sample and a stream;
    // pitch 2 on the stream halves it.
    const std::vector<int16_t> shorts = SineShorts(44100, 1, 44100, 1000.0);
    const std::vector<uint8_t> bytes = EncodeShorts(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, shorts);
    struct Case
    {
        int resampler;
        uint32_t from;  // the first frame checked
        double error;   // against the sine at the output rate, 16-bit rounding included
    };
    const Case cases[] = {
        // Linear interpolation of a 1 kHz sine at 44.1 kHz errs by at most
        // (pi f / fs)^2 / 2 = 0.0025 of its amplitude.
        {ResamplerLinear, 0, 0.5 * 0.0026 + 1.0 / 32768.0},
        // The sinc converter rings for a few frames where the sine starts from nothing.
        {ResamplerBandLimited, 64, 2.0 / 32768.0},
    };
    for (const Case& c : cases)
        for (uint32_t kind : {uint32_t(ModeCreateSample), uint32_t(ModeCreateStream)})
        {
            SCOPED_TRACE(testing::Message() << "resampler " << c.resampler << ", mode " << kind);
            Start(64, 64, c.resampler);
            HookFiles::Instance().InstallOn(m_System);
            Sound sound = Create(bytes, kind);
            Channel channel = PlayPanned(sound, -1.0f);
            std::vector<float> mixed;
            const uint32_t frames = MixUntilEnded(channel, &mixed);
            EXPECT_GE(frames, 48000u);
            EXPECT_LE(frames, 48000u + kBlock);
            for (uint32_t i = c.from; i < 47000; ++i)
            {
                const double expected = 0.5 * std::sin(2.0 * M_PI * 1000.0 * i / kRate);
                ASSERT_NEAR(mixed[2 * i], expected, c.error) << "frame " << i;
            }
            if (kind == ModeCreateStream)
            {
                channel = Play(sound, true);
                ASSERT_EQ(channel.SetFrequency(2 * 44100.0f), ResultOk);
                ASSERT_EQ(channel.SetPaused(false), ResultOk);
                const uint32_t halved = MixUntilEnded(channel);
                EXPECT_GE(halved, 24000u);
                EXPECT_LE(halved, 24000u + kBlock);
            }
            ASSERT_EQ(sound.Release(), ResultOk);
        }
}
} // namespace

namespace
{
TEST_F(StreamTests, StreamsSurviveAMixerAndAnotherThreadAtOnce)
{
    // One thread mixes and updates as an output would; this one opens, plays, seeks and
    // releases streams, compressed samples and non-blocking sounds under it.
    TestWatchdog watchdog("streams under load");
    const std::vector<uint8_t> wav = EncodeShorts(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, kRate, SineShorts(20000, 2, kRate));
    const std::vector<uint8_t> ogg = EncodeFloats(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, kRate, ShortsToFloats(SineShorts(20000, 1, kRate)));
    HookFiles::Instance().Add("wav", wav);
    std::atomic<bool> done{false};
    std::thread mixer([&] {
        while (!done.load())
        {
            m_System->MixFrames(kBlock); // refused now and then while Update applies commands
            m_System->Update();
        }
    });
    const uint32_t kinds[] = {ModeCreateStream, ModeCreateCompressedSample, ModeCreateStream | ModeNonBlocking,
                              ModeCreateSample | ModeNonBlocking};
    for (int round = 0; round < 40; ++round)
    {
        const uint32_t mode = kinds[round % 4] | (round % 3 == 0 ? uint32_t(ModeLoopNormal) : 0u);
        Sound sound;
        if (round % 2 == 0)
            ASSERT_EQ(m_System->CreateSound("wav", mode, nullptr, &sound), ResultOk);
        else
            sound = Create(ogg, mode);
        Channel channel;
        for (int tries = 0; tries < 10000; ++tries)
        {
            const Result result = m_System->PlaySound(-1, sound, false, &channel);
            if (result != ResultNotReady)
            {
                ASSERT_EQ(result, ResultOk);
                break;
            }
            std::this_thread::yield();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200 * (round % 5)));
        channel.SetPosition(5000, TimeUnitPcm); // 54 while not decoding yet: fine either way
        if (round % 4 == 1)
            channel.Stop();
        ASSERT_EQ(sound.Release(), ResultOk);
    }
    done = true;
    mixer.join();
}
} // namespace
