// The DSP-following clock against a fake audio module (48,000 Hz, buffers of 1,024, frames of
// 1/30 s): seeding, settling on a steady clock, following a clock that runs ahead, the wall-clock
// position reset after a jump, and no audio at all.

#include "Runtime/Director/Core/DirectorClock.h"

#include "Runtime/Director/Core/DirectorTestTypes.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "TestSupport/ObjectModel/SilentAudio.h"

#include <cmath>

namespace
{
// The clock moves only when a test writes to it. At this rate a frame is 1,600 samples, the
// correction starts above a drift of 512, and the wall-clock position is reset beyond a distance
// of 2,048.
class FakeAudio final : public SilentAudio
{
public:
    uint64_t clock = 0;

    uint64_t GetDSPClock() override { return clock; }
    int GetOutputSampleRate() override { return 48000; }
    int GetDSPBufferSize() override { return 1024; }
};

constexpr float kFrame = 1.0f / 30.0f;

DirectorClock FrameClock()
{
    DirectorClock clock;
    clock.realDeltaTime = kFrame;
    return clock;
}
} // namespace

// A zero dspPosition marks the unseeded state: the update copies the clock and drops the frame's
// 1,600 expected samples, hence the zero delta.
TEST(DirectorClockTests, TheFirstFrameSeedsThePositionFromTheAudioClock)
{
    FakeAudio audio;
    audio.clock = 96000;
    DirectorClock clock = FrameClock();
    clock.UpdateDSP(&audio);
    EXPECT_EQ(96000u, clock.dspPosition);
    EXPECT_EQ(0.0f, clock.dspDeltaTime);
    EXPECT_EQ(48000u, clock.sampleRate);
    EXPECT_EQ(1024u, clock.bufferSize);
    EXPECT_EQ(96000u, clock.lastDspClock);
}

// The drift is measured before the position advances, so even a steady clock first reads 1,600
// samples ahead and gives a drift of 800. The correction then moves the position forward over some
// dozens of frames until the drift is within 512, and after that the delta is the plain frame
// time.
TEST(DirectorClockTests, ASteadyClockSettlesOnTheFrameDelta)
{
    FakeAudio audio;
    audio.clock = 4800;
    DirectorClock clock = FrameClock();
    for (int frame = 0; frame < 300; ++frame)
    {
        clock.UpdateDSP(&audio);
        audio.clock += 1600;
    }
    EXPECT_LE(std::fabs(clock.dspDrift), 512.0);
    for (int frame = 0; frame < 10; ++frame)
    {
        clock.UpdateDSP(&audio);
        audio.clock += 1600;
        EXPECT_FLOAT_EQ(kFrame, clock.dspDeltaTime) << frame;
    }
}

TEST(DirectorClockTests, AClockThatJumpsAheadIsCaughtUpWhileTheDriftExceedsHalfABuffer)
{
    FakeAudio audio;
    audio.clock = 4800;
    DirectorClock clock = FrameClock();
    clock.UpdateDSP(&audio);
    // The audio clock moves 2,000 samples in the first frame: the drift is half the reading.
    audio.clock += 2000;
    clock.UpdateDSP(&audio);
    EXPECT_EQ(1000.0, clock.dspDrift);
    // A drift of 1,000 adds 1000 / 30 * 0.5, about 16.7 samples, to the frame's 1,600.
    EXPECT_GT(clock.dspDeltaTime, kFrame) << "corrected";
    bool corrected = true;
    for (int frame = 0; frame < 400 && corrected; ++frame)
    {
        audio.clock += 1600;
        clock.UpdateDSP(&audio);
        // The smallest correction, at a drift just above 512, is about 8.5 samples in 1,600 or
        // 0.5%, so a margin of 0.01% hides rounding but no correction.
        corrected = clock.dspDeltaTime > kFrame * 1.0001f;
        if (corrected)
            EXPECT_GT(std::fabs(clock.dspDrift), 512.0);
    }
    EXPECT_FALSE(corrected) << "the correction stops within half a buffer";
}

TEST(DirectorClockTests, AJumpBeyondTwoBuffersResetsTheWallClockPosition)
{
    FakeAudio audio;
    audio.clock = 4800;
    DirectorClock clock = FrameClock();
    clock.UpdateDSP(&audio);
    EXPECT_EQ(4800u, clock.realPosition);
    audio.clock += 1600;
    clock.UpdateDSP(&audio);
    EXPECT_EQ(6400u, clock.realPosition) << "one frame at the wall-clock rate";
    // The wall-clock position reaches 8,000 while the clock reads 10,049: a distance of 2,049, one
    // sample over the limit.
    audio.clock += 1600 + 2049;
    clock.UpdateDSP(&audio);
    EXPECT_EQ(audio.clock, clock.realPosition);
    EXPECT_EQ(0.0, clock.realPositionFraction);
}

// The fields are given non-zero values first, so the zeros prove a reset. realDeltaTime is an
// input that Reset leaves alone.
TEST(DirectorClockTests, WithoutAudioEverySampleFieldIsZero)
{
    DirectorClock clock = FrameClock();
    clock.dspPosition = 77;
    clock.sampleRate = 44100;
    clock.UpdateDSP(nullptr);
    EXPECT_EQ(0u, clock.dspPosition);
    EXPECT_EQ(0u, clock.sampleRate);
    EXPECT_EQ(0.0f, clock.dspDeltaTime);
    EXPECT_EQ(kFrame, clock.realDeltaTime);
}

namespace
{
class DirectorDSPTests : public DirectorTest
{
};

TEST_F(DirectorDSPTests, DSPGraphsAdvanceByZeroWithoutAnAudioModule)
{
    SetIAudio(nullptr);
    RecordingOutput* output = nullptr;
    PlayableGraph* graph = MakeGraph(&output);
    Playable* playable = graph->CreatePlayable<Playable>(0);
    output->SetSourcePlayable(playable);
    graph->Play();
    for (int frame = 0; frame < 3; ++frame)
        RunFrame(kFrame);
    EXPECT_EQ(0.0, playable->GetTime());
}

TEST_F(DirectorDSPTests, DSPGraphsFollowTheAudioModule)
{
    FakeAudio audio;
    audio.clock = 4800;
    SetIAudio(&audio);
    RecordingOutput* output = nullptr;
    PlayableGraph* graph = MakeGraph(&output);
    Playable* playable = graph->CreatePlayable<Playable>(0);
    output->SetSourcePlayable(playable);
    graph->Play();
    RunFrame(kFrame); // seeds
    for (int frame = 0; frame < 300; ++frame)
    {
        audio.clock += 1600;
        RunFrame(kFrame);
    }
    // The fake lives on this test's stack, so it is unhooked before it goes out of scope.
    SetIAudio(nullptr);
    // The settling correction puts the position roughly 1,100 samples, or 0.023 s, ahead of the
    // plain 10 s, which the tolerance covers.
    EXPECT_NEAR(300 * kFrame, playable->GetTime(), 0.05);
}
} // namespace
