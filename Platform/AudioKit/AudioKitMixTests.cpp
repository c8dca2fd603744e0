// Rendered blocks on the memory output (48 kHz, stereo, blocks of 1024) against values computed
// here from the pan law (equal power: left cos((pan + 1) pi / 4), right sin((pan + 1) pi / 4)).
#include "Platform/AudioKit/AudioKitDspTypes.h"
#include "Platform/AudioKit/AudioKitTestSupport.h"

#include <algorithm>
#include <cmath>
#include <functional>

using namespace AudioKit;
using namespace AudioKitTest;

namespace
{
// At pan 0 both gains are cos(pi / 4) = 0.7071, whose squares sum to 1, so the power stays the
// same across the pan. At -1 the left gain is 1 and the right 0.
double LeftGain(double pan) { return std::cos((pan + 1.0) * M_PI / 4.0); }
double RightGain(double pan) { return std::sin((pan + 1.0) * M_PI / 4.0); }

// Expected stereo frames: each output frame's mono value f(frame), panned.
std::vector<double> Panned(uint32_t frames, double volume, double pan, const std::function<double(uint32_t)>& value)
{
    std::vector<double> expected(size_t(frames) * 2);
    for (uint32_t i = 0; i < frames; ++i)
    {
        // value runs twice for a frame, once for each side, so it must return the same result for
        // the same i.
        expected[2 * i] = value(i) * volume * LeftGain(pan);
        expected[2 * i + 1] = value(i) * volume * RightGain(pan);
    }
    return expected;
}

class MixTests : public KitFixture
{
protected:
    // Three silent blocks, then a voice of half a block: heard from its first frame.
    void ExpectAVoiceHeardAfterSilence()
    {
        // Two samples a frame: 2 * kBlock zeros cover one stereo block.
        const std::vector<double> silence(2 * kBlock, 0.0);
        // From the second silent block on, ClearSilentNode keeps the buffer it cleared before
        // instead of clearing it again; a single block would not reach that path.
        for (int block = 0; block < 3; ++block)
            ExpectSamples(Mix(kBlock), silence, "nothing playing");
        // Half a block lets one Mix show both edges of the voice: the sine in frames 0 to 511,
        // then zeros from frame 512.
        const std::vector<float> sine = Sine(kBlock / 2);
        Play(MakeSound(sine));
        ExpectSamples(Mix(kBlock), Panned(kBlock, 1.0, 0.0, [&](uint32_t i) { return i < kBlock / 2 ? double(sine[i]) : 0.0; }), "voice after silence");
    }
};

// One row of settings and the sound frame expected at each output frame. frequency is in Hz, not a
// ratio. soundFrames must exceed the largest index sourceFrame returns, because the test indexes
// the sine without a check.
struct VoiceCase
{
    const char* name;
    float volume;
    float pan;
    float frequency;
    uint32_t soundFrames;
    // The sound sample heard at output frame i, or -1 for silence.
    std::function<int64_t(uint32_t)> sourceFrame;
};

TEST_F(MixTests, OneVoiceFollowsVolumePanAndFrequency)
{
    // Through the linear interpolator, whose whole steps pick sound frames as they are.
    const VoiceCase cases[] = {
        {"volume 0.5, centre", 0.5f, 0.0f, 48000.0f, 4096, [](uint32_t i) { return int64_t(i); }},
        {"hard left", 1.0f, -1.0f, 48000.0f, 4096, [](uint32_t i) { return int64_t(i); }},
        {"hard right", 1.0f, 1.0f, 48000.0f, 4096, [](uint32_t i) { return int64_t(i); }},
        // Twice the rate: every second sample, and the sound is over after half the frames.
        {"frequency x2", 1.0f, 0.0f, 96000.0f, 2048, [](uint32_t i) { return i < 1024 ? int64_t(2 * i) : -1; }},
        // Backwards from the last frame, then silence.
        {"negative frequency", 1.0f, 0.0f, -48000.0f, 1500, [](uint32_t i) { return i < 1500 ? int64_t(1499 - i) : -1; }},
    };
    for (const VoiceCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Start(64, 64, ResamplerLinear);
        const std::vector<float> sine = Sine(c.soundFrames);
        Channel channel = Play(MakeSound(sine), true);
        // The settings go in before SetPaused(false), so the first frame heard already has them.
        ASSERT_EQ(channel.SetVolume(c.volume), ResultOk);
        ASSERT_EQ(channel.SetPan(c.pan), ResultOk);
        // The mixer divides this by the output rate to get its step through the sound: 96000 /
        // 48000 is 2, -48000 / 48000 is -1. A negative step with the cursor still at frame 0 moves
        // the cursor to the last frame before playing, here 1499.
        ASSERT_EQ(channel.SetFrequency(c.frequency), ResultOk);
        ASSERT_EQ(channel.SetPaused(false), ResultOk);
        // Two blocks make the voice carry its position over the boundary at frame 1024.
        ExpectSamples(Mix(2 * kBlock), Panned(2 * kBlock, c.volume, c.pan, [&](uint32_t i) {
                          int64_t frame = c.sourceFrame(i);
                          // -1 must be caught before the cast, which would turn it into a huge
                          // index.
                          return frame < 0 ? 0.0 : double(sine[size_t(frame)]);
                      }),
                      c.name);
    }
}

TEST_F(MixTests, HardPanSilencesTheOtherSide)
{
    for (float pan : {-1.0f, 1.0f})
    {
        Start();
        Channel channel = Play(MakeSound(Sine(4096)), true);
        ASSERT_EQ(channel.SetPan(pan), ResultOk);
        ASSERT_EQ(channel.SetPaused(false), ResultOk);
        std::vector<float> out = Mix(kBlock);
        double silent = 0.0, heard = 0.0;
        for (uint32_t i = 0; i < kBlock; ++i)
        {
            // Odd samples are the right side. A pan of -1 must silence those, a pan of 1 the even
            // ones.
            silent = std::max(silent, std::fabs(double(out[2 * i + (pan < 0 ? 1 : 0)])));
            heard = std::max(heard, std::fabs(double(out[2 * i + (pan < 0 ? 0 : 1)])));
        }
        // A bound rather than an exact zero: at pan 1 the mixer takes the cosine of pi / 2 rounded
        // to float, which is about -4e-8 and not 0.
        EXPECT_LT(silent, 1e-6) << "pan " << pan;
        EXPECT_GT(heard, 0.99) << "pan " << pan;
    }
}

TEST_F(MixTests, ThreeDPanFollowsListenerZeroAndSpreadNarrowsIt)
{
    // Listener at the origin facing +z with up +y: +x is its right. The direction pan is the
    // cosine towards the right, times cos(spread / 2), blended with the 2-D pan by the level.
    struct Case
    {
        const char* name;
        Vector3 position;
        // level weighs the direction pan against pan2D, from 0 (all 2-D) to 1 (all direction).
        // spread is in degrees.
        float level, pan2D, spread;
        double pan; // expected
    };
    // Level 0.5 shows the blend: 0.5 * -0.5 from the 2-D pan plus 0.5 * 1 from the direction gives
    // 0.25. Spread 90 multiplies the direction by cos(45 degrees) = 0.7071, 180 by 0 and 360 by
    // -1. At the listener the distance is 0, and the mixer takes a direction pan of 0 instead of
    // dividing by it.
    const Case cases[] = {
        {"right", {3, 0, 0}, 1, 0, 0, 1.0},
        {"left", {-3, 0, 0}, 1, 0, 0, -1.0},
        {"ahead-right at 45 degrees", {1, 0, 1}, 1, 0, 0, std::sqrt(0.5)},
        {"left, spread 90", {-3, 0, 0}, 1, 0, 90, -std::cos(M_PI / 4.0)},
        {"left, spread 180: both equal", {-3, 0, 0}, 1, 0, 180, 0.0},
        {"left, spread 360: mirrored", {-3, 0, 0}, 1, 0, 360, 1.0},
        {"level 0: the 2-D pan", {3, 0, 0}, 0, -1, 0, -1.0},
        {"level 0.5", {3, 0, 0}, 0.5f, -0.5f, 0, 0.25},
        {"at the listener", {0, 0, 0}, 1, 0, 0, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Start();
        // The mixer gets the right-hand axis as up x forward: (0, 1, 0) x (0, 0, 1) = (1, 0, 0).
        // The opposite order would mirror the rows that lie to one side.
        const Vector3 origin, forward{0, 0, 1}, up{0, 1, 0};
        ASSERT_EQ(m_System->Set3DListenerAttributes(0, &origin, &origin, &forward, &up), ResultOk);
        const std::vector<float> sine = Sine(4096);
        Channel channel = Play(MakeSound(sine), true);
        // Without this mode VoiceLevels returns early with the plain 2-D pan, and position, level
        // and spread have no effect.
        ASSERT_EQ(channel.SetMode(Mode3D), ResultOk);
        ASSERT_EQ(channel.Set3DAttributes(&c.position, &origin), ResultOk);
        // The table's largest distance is 3, so the rolloff gain is 1 and the expected volume
        // below can stay 1.0.
        ASSERT_EQ(channel.Set3DMinMaxDistance(10.0f, 20.0f), ResultOk); // no rolloff within 10
        ASSERT_EQ(channel.Set3DPanLevel(c.level), ResultOk);
        ASSERT_EQ(channel.Set3DSpread(c.spread), ResultOk);
        ASSERT_EQ(channel.SetPan(c.pan2D), ResultOk);
        ASSERT_EQ(channel.SetPaused(false), ResultOk);
        ExpectSamples(Mix(kBlock), Panned(kBlock, 1.0, c.pan, [&](uint32_t i) { return double(sine[i]); }), c.name);
    }
}

TEST_F(MixTests, TwoVoicesSum)
{
    const std::vector<float> a = Sine(4096, 440.0), b = Sine(4096, 660.0);
    Channel first = Play(MakeSound(a), true), second = Play(MakeSound(b), true);
    ASSERT_EQ(first.SetVolume(0.25f), ResultOk);
    ASSERT_EQ(second.SetVolume(0.5f), ResultOk);
    ASSERT_EQ(first.SetPaused(false), ResultOk);
    ASSERT_EQ(second.SetPaused(false), ResultOk);
    // Each voice has its own volume, so the volumes sit inside the lambda and Panned gets 1.0.
    // Voices rendered straight into a group share its buffer: the first one in a block clears it
    // and later ones must add to it, or only one sine would be left.
    ExpectSamples(Mix(2 * kBlock), Panned(2 * kBlock, 1.0, 0.0, [&](uint32_t i) { return 0.25 * a[i] + 0.5 * b[i]; }), "sum");
}

// Idle groups' blocks are cleared rather than summed; whatever starts after such blocks is heard
// from its first frame, and a unit that sounds on its own is heard every block.
TEST_F(MixTests, SilentBlocksGiveWayToWhatStartsPlaying)
{
    ExpectAVoiceHeardAfterSilence();
    const std::vector<double> silence(2 * kBlock, 0.0);
    // The first of these blocks follows one that held samples, so the buffers have to be cleared
    // anew; the next two may keep what was cleared.
    for (int block = 0; block < 3; ++block)
        ExpectSamples(Mix(kBlock), silence, "the voice ended");
    Dsp oscillator;
    ASSERT_EQ(m_System->CreateDSPByType(DspTypeOscillator, &oscillator), ResultOk);
    // Parameter 0 is the oscillator's frequency in Hz. At 48 kHz a period takes about 109 frames,
    // so a block of 1024 holds more than nine and its peak comes close to 1, well over the 0.5
    // asked for below.
    ASSERT_EQ(oscillator.SetParameter(0, 440.0f), ResultOk);
    // The oscillator writes its output without reading its input, so it must be heard although the
    // group it sits on has nothing playing.
    ASSERT_EQ(m_Master.AddDSP(oscillator, nullptr), ResultOk);
    for (int block = 0; block < 3; ++block)
    {
        const std::vector<float> mixed = Mix(kBlock);
        float peak = 0.0f;
        for (float sample : mixed)
            peak = std::max(peak, std::fabs(sample));
        EXPECT_GT(peak, 0.5f) << "oscillator, block " << block;
    }
}

// A unit whose read writes nothing but +0 leaves its block silent for the nodes it feeds; what
// plays through it after such blocks is heard from its first frame, and a block of -0 is not
// taken for silence (summed, it keeps its sign).
TEST_F(MixTests, AUnitPassingSilenceOnGivesWayToWhatPlaysThroughIt)
{
    DspDescription passThrough;
    passThrough.read = [](DspState*, const float* in, float* out, uint32_t length, int, int channels) {
        // length counts frames, hence the product with channels. The mixer has already copied the
        // input to out, so the block stays as it was; what matters is that the read runs and
        // Classify then looks at its output.
        std::copy(in, in + size_t(length) * size_t(channels), out);
        return ResultOk;
    };
    Dsp unit;
    ASSERT_EQ(m_System->CreateDSP(&passThrough, &unit), ResultOk);
    ASSERT_EQ(m_Master.AddDSP(unit, nullptr), ResultOk);
    // During the silent blocks Classify finds only +0 and stamps the unit as silent for that
    // block. The stamp must not last into the block where the voice starts, or the nodes fed by
    // the unit would clear its first samples away.
    ExpectAVoiceHeardAfterSilence();
    const std::vector<double> silence(2 * kBlock, 0.0);
    ExpectSamples(Mix(kBlock), silence, "the voice ended");

    DspDescription negativeZeros;
    negativeZeros.read = [](DspState*, const float*, float* out, uint32_t length, int, int channels) {
        // -0 has its sign bit set, so its bits are not all zero and Classify reports Finite
        // instead of PositiveZeros.
        std::fill(out, out + size_t(length) * size_t(channels), -0.0f);
        return ResultOk;
    };
    Dsp minus;
    ASSERT_EQ(m_System->CreateDSP(&negativeZeros, &minus), ResultOk);
    ASSERT_EQ(m_Master.AddDSP(minus, nullptr), ResultOk);
    for (int block = 0; block < 2; ++block)
    {
        const std::vector<float> mixed = Mix(kBlock);
        // -0.0f == 0.0f is true, so only signbit tells the two apart. The sign survives because
        // SumInputs assigns the first input instead of adding it to a cleared buffer: 0.0f + -0.0f
        // is +0.
        EXPECT_TRUE(std::all_of(mixed.begin(), mixed.end(), [](float sample) { return sample == 0.0f && std::signbit(sample); })) << "block " << block;
    }
}

TEST_F(MixTests, StereoSoundKeepsItsSidesAndBalances)
{
    std::vector<float> interleaved(2 * 2048);
    for (size_t i = 0; i < 2048; ++i)
    {
        // The left side rises and the right falls at half the slope, so swapped or mixed sides
        // can't match. Frame 512 holds 0.25 and -0.125.
        interleaved[2 * i] = float(i) / 2048.0f;
        interleaved[2 * i + 1] = -float(i) / 4096.0f;
    }
    Channel channel = Play(MakeSound(interleaved, 2), true);
    ASSERT_EQ(channel.SetVolume(0.5f), ResultOk);
    ASSERT_EQ(channel.SetPan(0.5f), ResultOk); // the left side at half
    ASSERT_EQ(channel.SetPaused(false), ResultOk);
    std::vector<double> expected(2 * kBlock);
    for (uint32_t i = 0; i < kBlock; ++i)
    {
        // More than one source channel gets a balance, not the equal-power law, so Panned does not
        // apply. A positive pan scales the left by 1 - pan and leaves the right alone: frame 512
        // comes out as 0.25 * 0.5 * 0.5 = 0.0625 and -0.125 * 0.5 = -0.0625.
        expected[2 * i] = interleaved[2 * i] * 0.5 * 0.5;
        expected[2 * i + 1] = interleaved[2 * i + 1] * 0.5;
    }
    ExpectSamples(Mix(kBlock), expected, "balance");
}

TEST_F(MixTests, GroupVolumeAndParentPitchReachTheChannel)
{
    Start(64, 64, ResamplerLinear);
    ChannelGroup parent, child;
    ASSERT_EQ(m_System->CreateChannelGroup("parent", &parent), ResultOk);
    ASSERT_EQ(m_System->CreateChannelGroup("child", &child), ResultOk);
    ASSERT_EQ(parent.AddGroup(child), ResultOk);
    // Pitch is set on the parent and volume on the child. The channel sits in the child, so it
    // gets one inherited value and one direct one; UpdateEffective multiplies both down the chain,
    // to pitch 2 * 1 and volume 1 * 0.5.
    ASSERT_EQ(parent.SetPitch(2.0f), ResultOk);
    ASSERT_EQ(child.SetVolume(0.5f), ResultOk);
    const std::vector<float> sine = Sine(4096);
    Channel channel = Play(MakeSound(sine), true);
    ASSERT_EQ(channel.SetChannelGroup(child), ResultOk);
    ASSERT_EQ(channel.SetPaused(false), ResultOk);
    ExpectSamples(Mix(kBlock), Panned(kBlock, 0.5, 0.0, [&](uint32_t i) { return double(sine[2 * i]); }), "volume 0.5, pitch 2");
    uint32_t position = 0;
    ASSERT_EQ(channel.GetPosition(&position, TimeUnitPcm), ResultOk);
    // The position counts frames of the sound, not of the output: 1024 output frames at a step of
    // 2 make 2048.
    EXPECT_EQ(position, 2 * kBlock);
}

TEST_F(MixTests, MutedGroupIsSilentWhileTheClockAndPositionsGoOn)
{
    ChannelGroup group;
    ASSERT_EQ(m_System->CreateChannelGroup("muted", &group), ResultOk);
    Channel channel = Play(MakeSound(Sine(8192)), true);
    ASSERT_EQ(channel.SetChannelGroup(group), ResultOk);
    ASSERT_EQ(group.SetMute(true), ResultOk);
    ASSERT_EQ(channel.SetPaused(false), ResultOk);
    // Two stereo blocks, hence 4 * kBlock zeros.
    ExpectSamples(Mix(2 * kBlock), std::vector<double>(4 * kBlock, 0.0), "muted");
    // high starts at 1, so the check for 0 fails if the call writes nothing.
    uint32_t high = 1, low = 0, position = 0;
    ASSERT_EQ(m_System->GetDSPClock(&high, &low), ResultOk);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(low, 2 * kBlock);
    ASSERT_EQ(channel.GetPosition(&position, TimeUnitPcm), ResultOk);
    EXPECT_EQ(position, 2 * kBlock);
    // Unmuted, it goes on where it was.
    ASSERT_EQ(group.SetMute(false), ResultOk);
    const std::vector<float> sine = Sine(8192);
    // The muted blocks used up sound frames 0 to 2047, so the voice is heard again from frame
    // 2048.
    ExpectSamples(Mix(kBlock), Panned(kBlock, 1.0, 0.0, [&](uint32_t i) { return double(sine[2 * kBlock + i]); }), "unmuted");
}

// One delay and what it makes audible. clock is an absolute time on the output clock, in frames,
// not an offset from when the delay is set.
struct DelayCase
{
    const char* name;
    int32_t type;
    uint64_t clock;
    // The sound frame heard at output frame i (or -1).
    std::function<int64_t(uint32_t)> sourceFrame;
};

TEST_F(MixTests, DelaysActOnTheExactFrameOfTheClock)
{
    // 1500 falls in the second block, at its frame 476, and 700 in the first, so neither is on a
    // block boundary. Waiting for a start does not move the cursor: output frame 1500 plays sound
    // frame 0.
    const DelayCase cases[] = {
        {"start at 1500", DelayDspClockStart, 1500, [](uint32_t i) { return i < 1500 ? -1 : int64_t(i - 1500); }},
        {"end at 1500", DelayDspClockEnd, 1500, [](uint32_t i) { return i < 1500 ? int64_t(i) : -1; }},
        {"pause at 700", DelayDspClockPause, 700, [](uint32_t i) { return i < 700 ? int64_t(i) : -1; }},
    };
    for (const DelayCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The rows name absolute clock times, so each needs a clock that begins at 0.
        Start();
        const std::vector<float> sine = Sine(8192);
        Channel channel = Play(MakeSound(sine), true);
        // The 64-bit clock goes in as its high and low halves: 1500 becomes 0 and 1500.
        ASSERT_EQ(channel.SetDelay(c.type, uint32_t(c.clock >> 32), uint32_t(c.clock)), ResultOk);
        ASSERT_EQ(channel.SetPaused(false), ResultOk);
        ExpectSamples(Mix(2 * kBlock), Panned(2 * kBlock, 1.0, 0.0, [&](uint32_t i) {
                          int64_t frame = c.sourceFrame(i);
                          return frame < 0 ? 0.0 : double(sine[size_t(frame)]);
                      }),
                      c.name);
    }
}

TEST_F(MixTests, PauseDelayLeavesTheChannelPausedUntilResumed)
{
    const std::vector<float> sine = Sine(8192);
    Channel channel = Play(MakeSound(sine), true);
    // Frames 0 to 99 are heard, then the mixer pauses the channel itself and its cursor stays at
    // 100 for the other 924 frames of the block.
    ASSERT_EQ(channel.SetDelay(DelayDspClockPause, 0, 100), ResultOk);
    ASSERT_EQ(channel.SetPaused(false), ResultOk);
    Mix(kBlock);
    bool paused = false;
    ASSERT_EQ(channel.GetPaused(&paused), ResultOk);
    EXPECT_TRUE(paused);
    // The mixer set the pause delay back to 0 when it fired. Were 100 still stored, it would lie
    // before the clock's 1024 and pause the channel again at once.
    ASSERT_EQ(channel.SetPaused(false), ResultOk);
    ExpectSamples(Mix(kBlock), Panned(kBlock, 1.0, 0.0, [&](uint32_t i) { return double(sine[100 + i]); }), "resumed");
}

TEST_F(MixTests, VoicesBeyondTheRealCountPlayVirtualAndAdvance)
{
    Start(64, 32);
    std::vector<std::vector<float>> sines;
    std::vector<Channel> channels;
    for (int i = 0; i < 40; ++i)
    {
        // A different frequency for each voice, 100 to 490 Hz, makes the sum show which voices
        // were mixed and not just how many.
        sines.push_back(Sine(4096, 100.0 + 10.0 * i));
        channels.push_back(Play(MakeSound(sines.back()), true));
        // 1/32 each keeps the float sum within the tolerance.
        ASSERT_EQ(channels.back().SetVolume(1.0f / 32.0f), ResultOk);
        ASSERT_EQ(channels.back().SetPaused(false), ResultOk);
    }
    // Equal priorities and levels: the 32 started first are real.
    ExpectSamples(Mix(kBlock), Panned(kBlock, 1.0 / 32.0, 0.0, [&](uint32_t f) {
                      double sum = 0.0;
                      for (int i = 0; i < 32; ++i)
                          sum += sines[size_t(i)][f];
                      return sum;
                  }),
                  "32 real voices");
    for (int i = 0; i < 40; ++i)
    {
        bool isVirtual = false;
        uint32_t position = 0;
        ASSERT_EQ(channels[size_t(i)].IsVirtual(&isVirtual), ResultOk);
        ASSERT_EQ(channels[size_t(i)].GetPosition(&position, TimeUnitPcm), ResultOk);
        // Ranking goes by priority, then audibility, then start order. With the first two equal,
        // the order of starting decides, and channels 32 to 39 become virtual.
        EXPECT_EQ(isVirtual, i >= 32) << "channel " << i;
        // Virtual voices add no samples, but their cursors must advance like those of the real
        // ones.
        EXPECT_EQ(position, kBlock) << "channel " << i;
    }
    // A more important voice takes a real one's place.
    ASSERT_EQ(channels[39].SetPriority(0), ResultOk);
    // Voices are ranked while a block is mixed, so the new priority shows only after another Mix.
    Mix(kBlock);
    // Starts as true, so the false expected next must come from the call; that false in turn makes
    // the check on channel 31 meaningful.
    bool isVirtual = true;
    ASSERT_EQ(channels[39].IsVirtual(&isVirtual), ResultOk);
    EXPECT_FALSE(isVirtual);
    ASSERT_EQ(channels[31].IsVirtual(&isVirtual), ResultOk);
    EXPECT_TRUE(isVirtual);
}

TEST_F(MixTests, LoopingVoiceWrapsAtItsLoopEnd)
{
    // Each frame has its own value, so a wrong loop point shows up as a wrong sample.
    std::vector<float> ramp(100);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i) / 100.0f;
    Sound sound = MakeSound(ramp, 1, ModeLoopNormal);
    ASSERT_EQ(sound.SetLoopPoints(20, TimeUnitPcm, 59, TimeUnitPcm), ResultOk);
    Play(sound);
    // The loop end is inclusive: 20 to 59 is 40 frames. The first pass plays 0 to 59, then output
    // frame 60 returns to 20, frame 99 reaches 59 and frame 100 is at 20 again. Sound frames 60 to
    // 99 are not heard.
    ExpectSamples(Mix(kBlock), Panned(kBlock, 1.0, 0.0, [&](uint32_t i) { return double(ramp[i < 60 ? i : 20 + (i - 60) % 40]); }),
                  "loop 20..59");
}

// A unit on the master group that multiplies by a gain.
class UnitMixTests : public KitFixture
{
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        m_Sine = Sine(4096);
        // Not paused: the voice plays from the first block a test mixes, so a test must wire its
        // units before calling Mix.
        m_Channel = Play(MakeSound(m_Sine));
        ASSERT_EQ(m_System->CreateDSPByType(DspTypeGain, &m_Gain), ResultOk);
        // Parameter 0 is the factor. The unit is not in the graph yet; the tests attach it.
        ASSERT_EQ(m_Gain.SetParameter(0, 3.0f), ResultOk);
    }
    // Matches only the first block mixed, as it reads the sine from frame 0. Later blocks need
    // their own offset.
    std::vector<double> Expected(double gain) const
    {
        return Panned(kBlock, gain, 0.0, [&](uint32_t i) { return double(m_Sine[i]); });
    }

    std::vector<float> m_Sine;
    Channel m_Channel;
    Dsp m_Gain;
};

TEST_F(UnitMixTests, BypassedUnitPassesItsInputAndInactiveUnitIsSilent)
{
    ASSERT_EQ(m_Master.AddDSP(m_Gain, nullptr), ResultOk);
    ExpectSamples(Mix(kBlock), Expected(3.0), "processing");
    ASSERT_EQ(m_Gain.SetBypass(true), ResultOk);
    // The voice has moved on by a block, hence kBlock + i. A bypassed unit hands on the sum of its
    // inputs, so the factor of 3 is gone.
    ExpectSamples(Mix(kBlock), Panned(kBlock, 1.0, 0.0, [&](uint32_t i) { return double(m_Sine[kBlock + i]); }), "bypassed");
    ASSERT_EQ(m_Gain.SetBypass(false), ResultOk);
    ASSERT_EQ(m_Gain.SetActive(false), ResultOk);
    // Evaluate checks active before bypass: an inactive unit clears its block and does not pull
    // its inputs, so nothing below it on the master group gets through.
    ExpectSamples(Mix(kBlock), std::vector<double>(2 * kBlock, 0.0), "inactive");
}

TEST_F(UnitMixTests, WetAndDryPathsAddWithTheirLevels)
{
    // The mixer's wet/dry wiring: the unit's input also feeds the unit's output directly.
    ChannelGroup group;
    ASSERT_EQ(m_System->CreateChannelGroup("effect", &group), ResultOk);
    ASSERT_EQ(m_Channel.SetChannelGroup(group), ResultOk);
    ASSERT_EQ(group.AddDSP(m_Gain, nullptr), ResultOk);
    Dsp input, output;
    DspConnection wet, dry;
    ASSERT_EQ(m_Gain.GetInput(0, &input, nullptr), ResultOk);
    ASSERT_EQ(m_Gain.GetOutput(0, &output, &wet), ResultOk);
    // The input node now feeds two nodes. It is still evaluated once a block: the second pull
    // finds its stamp current and reads the same buffer.
    ASSERT_EQ(output.AddInput(input, &dry), ResultOk);
    // This level sits on the connection after the gain, so the wet path is x * 3 * 0.25 = 0.75x.
    // With the dry 0.5x the sum is 1.25x.
    ASSERT_EQ(wet.SetMix(0.25f), ResultOk);
    ASSERT_EQ(dry.SetMix(0.5f), ResultOk);
    ExpectSamples(Mix(kBlock), Expected(0.5 + 3.0 * 0.25), "dry x 0.5 + wet x 0.25");
}

TEST_F(UnitMixTests, UnitsOfAGroupProcessInTheOrderAdded)
{
    // Gain 3 then a unit adding 1: (x * 3 + 1); the other order gives (x + 1) * 3.
    DspDescription addOne;
    addOne.read = [](DspState*, const float* in, float* out, uint32_t length, int, int channels) {
        for (size_t i = 0; i < size_t(length) * size_t(channels); ++i)
            out[i] = in[i] + 1.0f;
        return ResultOk;
    };
    Dsp plus;
    ASSERT_EQ(m_System->CreateDSP(&addOne, &plus), ResultOk);
    ASSERT_EQ(m_Master.AddDSP(m_Gain, nullptr), ResultOk);
    ASSERT_EQ(m_Master.AddDSP(plus, nullptr), ResultOk);
    std::vector<double> expected = Expected(3.0);
    for (double& v : expected)
        v += 1.0;
    ExpectSamples(Mix(kBlock), expected, "gain, then plus one");
    Dsp head;
    ASSERT_EQ(m_Master.GetDSPHead(&head), ResultOk);
    // The unit added last is the group's head, the one that processes last.
    EXPECT_EQ(head, plus);
}
} // namespace
