// The threaded and file outputs: WAV files read back with libsndfile, the no-sound thread, SDL2
// on its dummy driver.
#include "Platform/AudioKit/AudioKitTestHooks.h"
#include "Platform/AudioKit/AudioKitTestSupport.h"
#include "Platform/AudioKit/AudioKitWaveReading.h"

#include "TestSupport/Core/ScratchFolder.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <SDL.h>
#include <sndfile.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

using namespace AudioKit;
using namespace AudioKitTest;

namespace
{
// Counts sign changes between neighbouring values. Zero counts as non-negative, so -1, 0, 1 gives
// one crossing and 1, 0, 1 gives none. An empty or single-value input gives 0, because the loop
// starts at the second value.
int ZeroCrossings(const std::vector<double>& values)
{
    int crossings = 0;
    for (size_t i = 1; i < values.size(); ++i)
        if ((values[i - 1] < 0.0) != (values[i] < 0.0))
            ++crossings;
    return crossings;
}

// The system comes back configured but not initialised, so a test can still set a file or
// callback, or ask for drivers, before Init. The caller must Release it. EXPECT is used because
// gtest's ASSERT macros only compile in functions returning void.
System* MakeSystem(int32_t output)
{
    System* system = nullptr;
    EXPECT_EQ(CreateSystem(&system), ResultOk);
    EXPECT_EQ(system->SetOutput(output), ResultOk);
    EXPECT_EQ(system->SetDSPBufferSize(kBlock, 4), ResultOk);
    EXPECT_EQ(system->SetSoftwareFormat(kRate, FormatPcmFloat, 0, 0, 0), ResultOk);
    return system;
}

// Wraps bare mono float samples as a sound. With ModeOpenRaw there is no header to read, so the
// info struct has to describe the data completely. Extra flags such as ModeLoopNormal go in
// through mode.
Sound MakeSine(System* system, const std::vector<float>& sine, uint32_t mode = 0)
{
    CreateSoundInfo info;
    // Length is in bytes, not frames: 2000 samples of 4-byte floats give 8000.
    info.length = uint32_t(sine.size() * sizeof(float));
    info.numChannels = 1;
    info.defaultFrequency = kRate;
    info.format = FormatPcmFloat;
    Sound sound;
    EXPECT_EQ(system->CreateSound(reinterpret_cast<const char*>(sine.data()), ModeOpenRaw | ModeOpenMemory | mode, &info, &sound), ResultOk);
    return sound;
}

// With the second argument of SetOutputFile false, the file output has no thread of its own and
// blocks are mixed only by MixFrames. That makes the file's length exact, so each frame can be
// compared by index.
TEST(AudioKitWaveOutputTests, OneSecondOfSineReadsBackFrameForFrame)
{
    ScratchFolder folder;
    const std::string path = folder / "sine.wav";
    System* system = MakeSystem(OutputWaveFile);
    // The failed Init must leave the system usable: the same object is given a file and
    // initialised again just below.
    EXPECT_EQ(system->Init(16, 0, nullptr), ResultOutputInit); // no file given
    ASSERT_EQ(system->SetOutputFile(path.c_str(), false), ResultOk);
    ASSERT_EQ(system->Init(16, 0, nullptr), ResultOk);
    const std::vector<float> sine = Sine(kRate);
    Channel channel;
    ASSERT_EQ(system->PlaySound(-1, MakeSine(system, sine), false, &channel), ResultOk);
    ASSERT_EQ(system->MixFrames(kRate), ResultOk);
    // The output is shut down before the file is read, so the reader sees the finished WAV.
    ASSERT_EQ(system->Release(), ResultOk);

    SF_INFO info;
    std::vector<float> samples = ReadWave(path, &info);
    ASSERT_EQ(info.frames, kRate);
    ASSERT_EQ(info.channels, 2);
    ASSERT_EQ(info.samplerate, kRate);
    // A centred mono sound reaches each side at cos(pi/4), about 0.7071. The squares of both sides
    // add up to 1, so the power stays constant.
    const double gain = std::cos(M_PI / 4.0);
    std::vector<double> expected(kRate), left(kRate);
    double peak = 0.0, expectedPeak = 0.0;
    for (int i = 0; i < kRate; ++i)
    {
        // The reference is computed afresh in double; the 1e-6 tolerance below absorbs the float
        // rounding in the mix.
        expected[size_t(i)] = gain * std::sin(2.0 * M_PI * 440.0 * i / kRate);
        left[size_t(i)] = samples[2 * size_t(i)];
        ASSERT_NEAR(samples[2 * size_t(i)], expected[size_t(i)], 1e-6) << i;
        ASSERT_EQ(samples[2 * size_t(i)], samples[2 * size_t(i) + 1]) << i;
        peak = std::max(peak, std::fabs(left[size_t(i)]));
        // The reference peak comes from the sampled values rather than from gain itself, since no
        // sample has to land exactly on the crest of the sine.
        expectedPeak = std::max(expectedPeak, std::fabs(expected[size_t(i)]));
    }
    EXPECT_NEAR(peak, expectedPeak, 1e-6);
    // 440 cycles in a second cross zero about 880 times.
    EXPECT_EQ(ZeroCrossings(left), ZeroCrossings(expected));
    // Checks the reference itself: two crossings per cycle give 880, and the start at zero adds
    // none, so the count may fall just short.
    EXPECT_NEAR(ZeroCrossings(expected), 880, 2);
}

// With pacing on, the output's own thread writes the file while the test only watches the clock.
// The number of blocks is therefore unknown in advance, and the checks use lower bounds and
// whole-block multiples.
TEST(AudioKitWaveOutputTests, PacedThreadWritesWholeBlocksUntilClosed)
{
    ScratchFolder folder;
    const std::string path = folder / "paced.wav";
    TestWatchdog watchdog("paced WAV output");
    System* system = MakeSystem(OutputWaveFile);
    ASSERT_EQ(system->SetOutputFile(path.c_str(), true), ResultOk);
    ASSERT_EQ(system->Init(16, 0, nullptr), ResultOk);
    EXPECT_EQ(system->MixFrames(kBlock), ResultInvalidCall); // its thread mixes
    const std::vector<float> sine = Sine(kRate);
    Channel channel;
    // The sound loops so that it cannot run out, however many blocks the thread mixes before
    // Release.
    ASSERT_EQ(system->PlaySound(-1, MakeSine(system, sine, ModeLoopNormal), false, &channel), ResultOk);
    // The thread may have mixed blocks before the sound started (a slow machine): four more.
    uint32_t high = 0, low = 0;
    ASSERT_EQ(system->GetDSPClock(&high, &low), ResultOk);
    // Counted from the current clock: if two blocks were already mixed, the wait lasts until six.
    const uint32_t until = low + 4 * kBlock;
    while (low < until)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(system->Update(), ResultOk);
        ASSERT_EQ(system->GetDSPClock(&high, &low), ResultOk);
    }
    ASSERT_EQ(system->Release(), ResultOk);
    SF_INFO info;
    std::vector<float> samples = ReadWave(path, &info);
    // Not an exact match, because the thread may mix further blocks between the last clock reading
    // and Release.
    ASSERT_GE(info.frames, until);
    EXPECT_EQ(info.frames % kBlock, 0);
    // The mix starts where the sound was started: the first block may be silent if the
    // thread mixed before PlaySound; every block after the first sound frame is the sine.
    size_t first = 0;
    // Two successive left samples are tested because the sine itself begins with a zero, so one
    // zero frame does not prove a silent block. The step is a whole block since a sound starts on
    // a block boundary.
    while (first < size_t(info.frames) && samples[2 * first] == 0.0f && samples[2 * first + 2] == 0.0f)
        first += kBlock;
    // Without this an entirely silent file would pass, as the loop below would have nothing to
    // compare.
    ASSERT_LT(first, size_t(info.frames));
    for (size_t i = first; i < size_t(info.frames); ++i)
        ASSERT_NEAR(samples[2 * i], std::cos(M_PI / 4.0) * sine[(i - first) % sine.size()], 1e-6) << i;
}

Result CountEnds(Channel, int32_t, void*, void*);
std::atomic<int> g_NoSoundEnds{0};
Result CountEnds(Channel, int32_t, void*, void*)
{
    ++g_NoSoundEnds;
    return ResultOk;
}

TEST(AudioKitNoSoundOutputTests, ThreadMixesWholeBlocksAndEndsComeThroughUpdate)
{
    TestWatchdog watchdog("no-sound output");
    // The counter is global, so it is cleared for repeated runs in one process.
    g_NoSoundEnds = 0;
    System* system = MakeSystem(OutputNoSound);
    ASSERT_EQ(system->Init(64, 0, nullptr), ResultOk);
    const std::vector<float> shortSine = Sine(2000);
    Channel channel;
    // Started paused so that the callback is in place before the first frame plays. Otherwise this
    // short sound could end on the mixer thread before anyone was listening.
    ASSERT_EQ(system->PlaySound(-1, MakeSine(system, shortSine), true, &channel), ResultOk);
    ASSERT_EQ(channel.SetCallback(CountEnds), ResultOk);
    ASSERT_EQ(channel.SetPaused(false), ResultOk);
    // Only the end callback leaves this loop; if it never comes, the watchdog ends the run.
    while (g_NoSoundEnds.load() == 0)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_EQ(system->Update(), ResultOk);
    }
    // 2000 frames end inside the second block at the earliest; the thread mixes whole blocks.
    uint32_t high = 0, low = 0;
    ASSERT_EQ(system->GetDSPClock(&high, &low), ResultOk);
    EXPECT_GE(low, 2 * kBlock);
    EXPECT_EQ(low % kBlock, 0u);
    ASSERT_EQ(system->Release(), ResultOk);
}

// Closing, releasing or changing the driver from a callback on the mixer thread would wait for
// that thread itself: refused, and the system closes afterwards from the main thread.
std::atomic<int> g_InsideCalls{0};
// These begin as ResultOk so that a call which was not refused, or never made, fails the checks
// for ResultInvalidCall.
std::atomic<Result> g_InsideClose{ResultOk}, g_InsideRelease{ResultOk}, g_InsideDriver{ResultOk};
// Makes the three calls once, in the first mix-begin callback, and keeps their results for the
// main thread to check.
Result CloseFromTheMix(System* system, int32_t type, void*, void*)
{
    if (type == SystemMixBegin && g_InsideCalls.load() == 0)
    {
        g_InsideClose = system->Close();
        g_InsideRelease = system->Release();
        g_InsideDriver = system->SetDriver(0);
        // Raised last: once the main thread sees a non-zero count, all three results are already
        // stored.
        ++g_InsideCalls;
    }
    return ResultOk;
}

TEST(AudioKitNoSoundOutputTests, MixThreadCallbackCannotStopItsOwnOutput)
{
    TestWatchdog watchdog("closing from the mixer thread");
    g_InsideCalls = 0;
    System* system = MakeSystem(OutputNoSound);
    ASSERT_EQ(system->Init(64, 0, nullptr), ResultOk);
    ASSERT_EQ(system->SetCallback(CloseFromTheMix), ResultOk);
    while (g_InsideCalls.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(g_InsideClose.load(), ResultInvalidCall);
    EXPECT_EQ(g_InsideRelease.load(), ResultInvalidCall);
    EXPECT_EQ(g_InsideDriver.load(), ResultInvalidCall);
    // Succeeds only if the refused calls left the system intact.
    ASSERT_EQ(system->Release(), ResultOk);
}

// Callbacks 12 and 13 on SDL's thread, counted.
std::atomic<int> g_Begins{0}, g_Ends{0};
// An end is counted only if it carries a frames pointer, so a null one shows up as unequal begin
// and end counts.
Result CountBlocks(System*, int32_t type, void*, void* frames)
{
    if (type == SystemMixBegin)
        ++g_Begins;
    if (type == SystemMixEnd && frames != nullptr)
        ++g_Ends;
    return ResultOk;
}

TEST(AudioKitSdlOutputTests, DummyDriverMixesOnSdlsThreadAndReinitialises)
{
    TestWatchdog watchdog("SDL2 output");
    // SDL reads this variable when its audio starts, so it must be set before the first driver
    // query.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    System* system = MakeSystem(OutputSdl);
    int drivers = 0;
    ASSERT_EQ(system->GetNumDrivers(&drivers), ResultOk);
    if (drivers == 0)
    {
        ASSERT_EQ(system->Release(), ResultOk);
        GTEST_SKIP() << "SDL's audio subsystem does not start here, not even on its dummy driver";
    }
    char name[64] = {};
    Guid id;
    ASSERT_EQ(system->GetDriverInfo(0, name, sizeof(name), &id), ResultOk);
    EXPECT_GT(std::strlen(name), 0u);
    // Set once, before the first Init, so the first block is counted too. The second round relies
    // on the callback surviving Close.
    ASSERT_EQ(system->SetCallback(CountBlocks), ResultOk);
    // The second round also needs the clock to restart with Init; a clock that carried on would
    // end the wait early, with too few blocks counted.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round == 0 ? "first init" : "after close");
        g_Begins = 0;
        g_Ends = 0;
        ASSERT_EQ(system->Init(64, 0, nullptr), ResultOk);
        const std::vector<float> sine = Sine(kRate);
        Channel channel;
        ASSERT_EQ(system->PlaySound(-1, MakeSine(system, sine, ModeLoopNormal), false, &channel), ResultOk);
        // One second of mixing on SDL's thread.
        uint32_t high = 0, low = 0;
        while (low < uint32_t(kRate))
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ASSERT_EQ(system->Update(), ResultOk);
            ASSERT_EQ(system->GetDSPClock(&high, &low), ResultOk);
        }
        // Closed before the counts are compared, so no block can be between its begin and end
        // callbacks.
        ASSERT_EQ(system->Close(), ResultOk);
        EXPECT_GE(g_Begins.load(), 46);
        EXPECT_EQ(g_Begins.load(), g_Ends.load());
        bool playing = true;
        // Close invalidates channel handles, even for a looping sound that never ended.
        EXPECT_EQ(channel.IsPlaying(&playing), ResultInvalidHandle);
    }
    ASSERT_EQ(system->Release(), ResultOk);
}

// SDL's audio stays started from a system's first ask of its drivers until the system closes
// or is released; only a system that asked starts it, and one that found no device and fell
// back to no sound keeps it until it closes too (stopping it waits for SDL's device watch).
TEST(AudioKitSdlOutputTests, DriverProbesHoldSdlAudioUntilTheOutputOpens)
{
    TestWatchdog watchdog("SDL2 driver hold");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Precondition for the checks below: an earlier test that left SDL's audio started would make
    // them meaningless.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    int drivers = 0;
    {
        SCOPED_TRACE("no sound asked");
        System* silent = MakeSystem(OutputNoSound);
        ASSERT_EQ(silent->GetNumDrivers(&drivers), ResultOk);
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        ASSERT_EQ(silent->Release(), ResultOk);
    }
    {
        SCOPED_TRACE("asked, then released");
        System* system = MakeSystem(OutputSdl);
        ASSERT_EQ(system->GetNumDrivers(&drivers), ResultOk);
        if (drivers == 0)
        {
            ASSERT_EQ(system->Release(), ResultOk);
            GTEST_SKIP() << "SDL's audio subsystem does not start here, not even on its dummy driver";
        }
        EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        ASSERT_EQ(system->Release(), ResultOk);
        // Release alone must drop the hold, as this system was never initialised.
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    }
    {
        SCOPED_TRACE("asked, then opened and closed");
        System* system = MakeSystem(OutputSdl);
        ASSERT_EQ(system->GetNumDrivers(&drivers), ResultOk);
        char name[64] = {};
        Guid id;
        ASSERT_EQ(system->GetDriverInfo(0, name, sizeof(name), &id), ResultOk);
        ASSERT_EQ(system->Init(64, 0, nullptr), ResultOk);
        EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        ASSERT_EQ(system->Close(), ResultOk);
        // Checked before Release to show that Close already drops the hold.
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        ASSERT_EQ(system->Release(), ResultOk);
    }
    {
        SCOPED_TRACE("no device found, no sound opened");
        // A scope guard, because a failed ASSERT returns early and the devices would otherwise
        // stay hidden for later tests.
        struct Hidden
        {
            Hidden() { TestHooks::HideOutputDevices(true); }
            ~Hidden() { TestHooks::HideOutputDevices(false); }
        } hidden;
        System* system = MakeSystem(OutputSdl);
        ASSERT_EQ(system->GetNumDrivers(&drivers), ResultOk);
        EXPECT_EQ(drivers, 0);
        ASSERT_EQ(system->SetOutput(OutputNoSound), ResultOk);
        ASSERT_EQ(system->Init(64, 0, nullptr), ResultOk);
        // The count was zero, yet asking for it started SDL; the hold outlasts both the change of
        // output and the opening of no sound.
        EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        ASSERT_EQ(system->Close(), ResultOk);
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        ASSERT_EQ(system->Release(), ResultOk);
    }
}

// Calls from the main thread racing the mixer thread: channels started, changed and stopped,
// units added and released, while a unit's read callback on the mixer thread stops channels
// and the system callback adds to each block. Every channel's end callback runs exactly once.
std::atomic<int> g_StressPlays{0}, g_StressEnds{0};
// Can run on either thread, since both stop channels, hence the atomic counter.
Result StressEnd(Channel, int32_t, void*, void*)
{
    ++g_StressEnds;
    return ResultOk;
}

// A one-slot mailbox from the main thread to the mixer thread, holding the parts of a channel
// handle. Generation 0 means empty. It must outlive the system's mixing, because the unit keeps a
// pointer to it.
struct StressVictim
{
    std::atomic<uint64_t> index{0}, generation{0};
    System* system = nullptr;
    std::atomic<int> stops{0};
};

Result StressRead(DspState* state, const float* in, float* out, uint32_t length, int, int channels)
{
    StressVictim* victim = static_cast<StressVictim*>(state->pluginData);
    // Taking the generation and clearing it in one step means each posted handle is tried at most
    // once.
    const uint64_t generation = victim->generation.exchange(0);
    if (generation != 0)
    {
        // A handle from the main thread, stopped here: its end callback runs on this thread.
        Channel channel(HandleId{victim->system->State(), uint32_t(victim->index.load()), uint32_t(generation)});
        // The channel may already have ended by itself, so only successful stops are counted.
        if (channel.Stop() == ResultOk)
            ++victim->stops;
    }
    // Length is in frames and the buffers are interleaved, so 256 frames of stereo are 512
    // samples.
    for (size_t i = 0; i < size_t(length) * size_t(channels); ++i)
        out[i] = in[i] * 0.5f;
    return ResultOk;
}

TEST(AudioKitThreadTests, CallsRaceTheMixerThreadAndEveryEndIsCalledBackOnce)
{
    TestWatchdog watchdog("calls racing the mixer thread");
    g_StressPlays = 0;
    g_StressEnds = 0;
    System* system = nullptr;
    ASSERT_EQ(CreateSystem(&system), ResultOk);
    ASSERT_EQ(system->SetOutput(OutputNoSound), ResultOk);
    ASSERT_EQ(system->SetDSPBufferSize(256, 2), ResultOk);
    ASSERT_EQ(system->SetSoftwareChannels(8), ResultOk);
    ASSERT_EQ(system->Init(64, 0, nullptr), ResultOk);
    StressVictim victim;
    victim.system = system;
    DspDescription description;
    description.read = StressRead;
    description.userData = &victim;
    ChannelGroup master;
    ASSERT_EQ(system->GetMasterChannelGroup(&master), ResultOk);
    Dsp reader;
    ASSERT_EQ(system->CreateDSP(&description, &reader), ResultOk);
    ASSERT_EQ(master.AddDSP(reader, nullptr), ResultOk);
    const std::vector<float> sine = Sine(3000);
    Sound sound = MakeSine(system, sine);
    // At least 300 ms, and until the mixer thread has stopped a victim: under load it may not
    // get to run within the 300 ms (the watchdog ends a run where it never does).
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    for (int round = 0; std::chrono::steady_clock::now() < until || victim.stops.load() == 0; ++round)
    {
        Channel channel;
        // Starting may fail while channels are busy. Only successful starts are counted, as only
        // those owe an end callback.
        if (system->PlaySound(-1, sound, true, &channel) == ResultOk)
        {
            ++g_StressPlays;
            channel.SetCallback(StressEnd);
            channel.SetVolume(float(round % 10) / 10.0f);
            // Cycles through -1, 0 and 1: left, centre and right.
            channel.SetPan(float(round % 3) - 1.0f);
            channel.SetPriority(round % 257);
            channel.SetPaused(false);
            // Rounds 0, 5, 10 go to the mixer thread to stop, and rounds 7, 14, 21 are stopped
            // here. Round 35 divides by both and goes to the mixer. The rest play out or last
            // until Close.
            if (round % 5 == 0)
            {
                victim.index = channel.Id().index;
                // Stored after the index, since a non-zero generation is what tells the mixer
                // thread that the slot is filled.
                victim.generation = channel.Id().generation;
            }
            else if (round % 7 == 0)
                channel.Stop();
        }
        ChannelGroup group;
        if (round % 11 == 0 && system->CreateChannelGroup("stress", &group) == ResultOk)
        {
            Dsp gain;
            system->CreateDSPByType(2, &gain);
            group.AddDSP(gain, nullptr);
            // Results are ignored here: the channel may never have started, or may already have
            // been stopped by either thread. The group and unit are released straight after,
            // possibly while the mixer is using them.
            channel.SetChannelGroup(group);
            group.SetPitch(1.5f);
            gain.Release();
            group.Release();
        }
        system->Update();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    // Channels still playing get their end callback through Close, so the two counts can match
    // only after it.
    ASSERT_EQ(system->Close(), ResultOk);
    EXPECT_EQ(g_StressEnds.load(), g_StressPlays.load());
    EXPECT_GT(victim.stops.load(), 0);
    ASSERT_EQ(system->Release(), ResultOk);
}
} // namespace
