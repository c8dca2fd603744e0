// The system's life cycle, settings, memory hooks and the codes the callers test.
#include "Platform/AudioKit/AudioKitTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

using namespace AudioKit;
using namespace AudioKitTest;

namespace
{
// The loop runs up to and including ResultLastCode, so a code in that range without a text of its
// own fails here with its number. The two codes after the loop lie outside the table, one on each
// side, so ResultLastCode has to stay below 96 for both parts to hold.
TEST(AudioKitResultTests, TextsCoverTheTableAndUnknownCodes)
{
    EXPECT_STREQ(ResultText(ResultOk), "No errors.");
    for (int code = 0; code <= ResultLastCode; ++code)
    {
        // The null check stops the test first because EXPECT_STRNE counts a null pointer as
        // different from any text and would let a missing entry pass.
        ASSERT_NE(ResultText(code), nullptr) << code;
        EXPECT_STRNE(ResultText(code), "Unknown error.") << code;
    }
    EXPECT_STREQ(ResultText(96), "Unknown error.");
    EXPECT_STREQ(ResultText(-1), "Unknown error.");
}

// The codes the sound layer's file hooks answer (20 seek failed, 30 timed out) read as such, and
// the kit's own not-initialised answer is not one of them.
TEST(AudioKitResultTests, TheFileHookCodesReadAsWhatTheHooksMean)
{
    // The numbers are written out, so renumbering the enum fails here even if the text table is
    // moved along with it.
    EXPECT_EQ(20, int(ResultFileCouldNotSeek));
    EXPECT_EQ(30, int(ResultTimeout));
    EXPECT_STREQ(ResultText(20), "A seek in the file failed.");
    EXPECT_STREQ(ResultText(30), "The operation timed out.");
    EXPECT_NE(int(ResultNotInitialized), int(ResultTimeout));
    EXPECT_STREQ(ResultText(ResultNotInitialized), "The system is not initialised.");
    System* system = nullptr;
    ASSERT_EQ(CreateSystem(&system), ResultOk);
    EXPECT_EQ(system->Update(), ResultNotInitialized) << "before Init";
    system->Release();
}

TEST(AudioKitSystemTests, SpeakerModesGiveTheirChannelCounts)
{
    // Indexed by mode - 1, which relies on SpeakerMono being 1 and needs one entry for each mode
    // up to SpeakerMatrixSurround. That last mode mixes to 2 channels, the same as the second
    // entry.
    const int expected[] = {1, 2, 4, 5, 6, 8, 2};
    for (int mode = SpeakerMono; mode <= SpeakerMatrixSurround; ++mode)
    {
        // Each mode gets a system of its own, released at the end of the pass, so nothing set for
        // one mode reaches the next.
        System* system = nullptr;
        ASSERT_EQ(CreateSystem(&system), ResultOk);
        ASSERT_EQ(system->SetOutput(OutputMemory), ResultOk);
        ASSERT_EQ(system->SetSpeakerMode(mode), ResultOk);
        ASSERT_EQ(system->Init(16, 0, nullptr), ResultOk);
        int channels = 0;
        ASSERT_EQ(system->GetSoftwareFormat(nullptr, nullptr, &channels, nullptr, nullptr, nullptr), ResultOk);
        EXPECT_EQ(channels, expected[mode - 1]) << "mode " << mode;
        // The count is read a second time from a real mix, so the format the system reports and
        // the frames it produces are held to the same number.
        ASSERT_EQ(system->MixFrames(100), ResultOk);
        uint32_t frames = 0;
        int mixedChannels = 0;
        ASSERT_EQ(system->GetMixedFrames(nullptr, &frames, &mixedChannels), ResultOk);
        EXPECT_EQ(mixedChannels, expected[mode - 1]);
        ASSERT_EQ(system->Release(), ResultOk);
    }
    System* system = nullptr;
    ASSERT_EQ(CreateSystem(&system), ResultOk);
    // 0 and 8 are the direct neighbours of the accepted range 1 to 7, so a bound that is off by
    // one shows here.
    EXPECT_EQ(system->SetSpeakerMode(0), ResultInvalidSpeakerMode);
    EXPECT_EQ(system->SetSpeakerMode(8), ResultInvalidSpeakerMode);
    ASSERT_EQ(system->Release(), ResultOk);
}

// Walks one system through set-up, Init, Close and a second Init. The order matters: the stream
// buffer size is set before the first Init so that its survival can be read after Close, and the
// DSP buffer size is refused while running but accepted again once closed.
TEST(AudioKitSystemTests, SetupIsRefusedAfterInitAndTheSystemReinitialisesAfterClose)
{
    System* system = nullptr;
    ASSERT_EQ(CreateSystem(&system), ResultOk);
    ASSERT_EQ(system->SetOutput(OutputMemory), ResultOk);
    ASSERT_EQ(system->SetStreamBufferSize(64000, TimeUnitPcmBytes), ResultOk);
    // 4095 is the largest channel count taken, so 4096 and 0 are refused. A refused Init leaves
    // the system uninitialised: the valid call after them still answers ResultOk and not
    // ResultInitialized.
    EXPECT_EQ(system->Init(4096, 0, nullptr), ResultInvalidParam);
    EXPECT_EQ(system->Init(0, 0, nullptr), ResultInvalidParam);
    ASSERT_EQ(system->Init(4095, 0, nullptr), ResultOk);
    EXPECT_EQ(system->Init(16, 0, nullptr), ResultInitialized);
    EXPECT_EQ(system->SetDSPBufferSize(512, 4), ResultInitialized);
    EXPECT_EQ(system->SetSoftwareChannels(8), ResultInitialized);
    EXPECT_EQ(system->SetOutput(OutputNoSound), ResultInitialized);
    // Fetched while the system runs, so that the same handle can be shown to be stale after Close.
    ChannelGroup master;
    ASSERT_EQ(system->GetMasterChannelGroup(&master), ResultOk);
    // Gives the system some frames to count, so that the zero read after Close stands for a reset
    // and not for a clock that never ran.
    ASSERT_EQ(system->MixFrames(2048), ResultOk);

    ASSERT_EQ(system->Close(), ResultOk);
    // The clock halves start at 1 so that a call which writes nothing cannot pass as a clock of
    // zero.
    uint32_t high = 1, low = 1, size = 0, unit = 0;
    ASSERT_EQ(system->GetDSPClock(&high, &low), ResultOk);
    EXPECT_EQ(low, 0u);
    float volume = 0.0f;
    EXPECT_EQ(master.GetVolume(&volume), ResultInvalidHandle);
    // Size and unit come back as they were given, 64000 in bytes: Close drops the running state
    // but keeps this setting.
    ASSERT_EQ(system->GetStreamBufferSize(&size, &unit), ResultOk);
    EXPECT_EQ(size, 64000u);
    EXPECT_EQ(unit, uint32_t(TimeUnitPcmBytes));
    // The same call answered ResultInitialized before Close. The length read after the second Init
    // shows that the new value is the one in use.
    ASSERT_EQ(system->SetDSPBufferSize(512, 2), ResultOk);
    ASSERT_EQ(system->Init(32, 0, nullptr), ResultOk);
    uint32_t length = 0;
    ASSERT_EQ(system->GetDSPBufferSize(&length, nullptr), ResultOk);
    EXPECT_EQ(length, 512u);
    ASSERT_EQ(system->Release(), ResultOk);
}

// A recorder needs a registered plug-in, may be made before Init, outlives Close and is released
// once by its owner; what is left goes with the system.
TEST(AudioKitSystemTests, OutputRecordersBelongToARegisteredPlugin)
{
    System* system = nullptr;
    ASSERT_EQ(CreateSystem(&system), ResultOk);
    OutputRecorder recorder;
    // The target is a valid pointer, so the missing plug-in is the sole reason for the refusal.
    EXPECT_EQ(system->CreateOutputRecorder(1, 1, 1, &recorder), ResultInvalidHandle) << "no plug-in yet";
    OutputPluginDescription plugin;
    std::strncpy(plugin.name, "Renderer", sizeof(plugin.name) - 1);
    uint32_t handle = 0;
    ASSERT_EQ(system->RegisterOutputPlugin(&plugin, &handle), ResultOk);
    // One past the only registered handle names no plug-in. The next call uses the good handle
    // with a null target, so each refusal has a single cause and its own code.
    EXPECT_EQ(system->CreateOutputRecorder(handle + 1, 1, 1, &recorder), ResultInvalidHandle);
    EXPECT_EQ(system->CreateOutputRecorder(handle, 1, 1, nullptr), ResultInvalidParam);
    // The two settings differ, 3 and 4, so that a swap of the pair between here and GetSettings
    // would show.
    ASSERT_EQ(system->CreateOutputRecorder(handle, 3, 4, &recorder), ResultOk);
    uint32_t readPlugin = 0;
    int32_t first = 0, second = 0;
    ASSERT_EQ(recorder.GetSettings(&readPlugin, &first, &second), ResultOk);
    EXPECT_EQ(readPlugin, handle);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 4);

    ASSERT_EQ(system->SetOutput(OutputMemory), ResultOk);
    ASSERT_EQ(system->Init(16, 0, nullptr), ResultOk);
    ASSERT_EQ(system->Close(), ResultOk);
    int count = 0;
    ASSERT_EQ(system->GetOutputRecorderCount(&count), ResultOk);
    EXPECT_EQ(count, 1) << "a set-up object outlives Close";
    // The first Release ends the handle, so the second answers ResultInvalidHandle and the count
    // drops from 1 to 0 once.
    ASSERT_EQ(recorder.Release(), ResultOk);
    EXPECT_EQ(recorder.Release(), ResultInvalidHandle);
    ASSERT_EQ(system->GetOutputRecorderCount(&count), ResultOk);
    EXPECT_EQ(count, 0);
    // Left unreleased on purpose, so that the system's own Release has a recorder to clean up. The
    // memory hook test counts the blocks for the same case.
    ASSERT_EQ(system->CreateOutputRecorder(handle, 1, 1, &recorder), ResultOk);
    ASSERT_EQ(system->Release(), ResultOk) << "and frees the recorder left";
}

TEST(AudioKitSystemTests, DriversOfTheBuiltInOutputs)
{
    System* system = nullptr;
    ASSERT_EQ(CreateSystem(&system), ResultOk);
    // One system is switched through the three outputs. This works because it is never
    // initialised: SetOutput is refused after Init. The memory output has its single driver as
    // long as no list is set through TestHooks::SetMemoryDrivers.
    for (int32_t type : {OutputMemory, OutputNoSound, OutputWaveFile})
    {
        ASSERT_EQ(system->SetOutput(type), ResultOk);
        int count = 0;
        ASSERT_EQ(system->GetNumDrivers(&count), ResultOk);
        EXPECT_EQ(count, 1);
        char name[64] = {};
        // zero stays as its constructor leaves it and serves as the blank id: the driver's 16
        // bytes must differ from it somewhere.
        Guid id, zero;
        ASSERT_EQ(system->GetDriverInfo(0, name, sizeof(name), &id), ResultOk);
        EXPECT_GT(std::strlen(name), 0u);
        EXPECT_NE(std::memcmp(id.bytes, zero.bytes, 16), 0);
        // With one driver the valid index is 0, so 1 is the first index out of range.
        EXPECT_EQ(system->GetDriverInfo(1, name, sizeof(name), &id), ResultOutputDriver);
        uint32_t caps = 0;
        int rate = 0;
        int32_t mode = 0;
        ASSERT_EQ(system->GetDriverCaps(0, &caps, &rate, &mode), ResultOk);
        EXPECT_EQ(rate, 48000);
        EXPECT_EQ(mode, SpeakerStereo);
    }
    EXPECT_EQ(system->SetOutput(55), ResultUnsupported);
    ASSERT_EQ(system->Release(), ResultOk);
}

// Adds nothing to KitFixture but a suite name. Each test starts with an initialised memory-output
// system in m_System and its master group in m_Master, and TearDown releases the system.
class CodeTests : public KitFixture
{
};

TEST_F(CodeTests, NonFiniteParametersAreRefusedWithoutChange)
{
    // Started paused, so the refused values are tried before any frame of this channel is mixed.
    Channel channel = Play(MakeSound(Sine(4096)), true);
    // A value other than full volume, so that a refused call which fell back to 1 would be noticed
    // as well as one that stored the bad number.
    ASSERT_EQ(channel.SetVolume(0.5f), ResultOk);
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (float value : bad)
    {
        EXPECT_EQ(channel.SetVolume(value), ResultInvalidFloat);
        EXPECT_EQ(channel.SetFrequency(value), ResultInvalidFloat);
        EXPECT_EQ(channel.SetPan(value), ResultInvalidFloat);
        EXPECT_EQ(m_Master.SetVolume(value), ResultInvalidFloat);
        // One bad component is enough to refuse the whole position.
        Vector3 position{value, 0.0f, 0.0f};
        EXPECT_EQ(channel.Set3DAttributes(&position, nullptr), ResultInvalidFloat);
    }
    float volume = 0.0f, frequency = 0.0f;
    ASSERT_EQ(channel.GetVolume(&volume), ResultOk);
    ASSERT_EQ(channel.GetFrequency(&frequency), ResultOk);
    EXPECT_EQ(volume, 0.5f);
    // The channel still has the rate MakeSound gave the sound as its default, so no refused
    // SetFrequency touched it.
    EXPECT_EQ(frequency, 48000.0f);
    // And the mix did not take it either.
    ASSERT_EQ(channel.SetPaused(false), ResultOk);
    // A NaN or infinite gain would spread to the samples it multiplies, so finite output shows
    // that no bad value got past the getters into the mixer.
    std::vector<float> out = Mix(kBlock);
    for (float sample : out)
        ASSERT_TRUE(std::isfinite(sample));
}

TEST_F(CodeTests, EveryVirtualChannelInUseGivesNoFreeChannel)
{
    // Replaces the system made by SetUp with one of the largest size Init takes. Only 32 channels
    // are real, so the limit met below is that of the virtual ones.
    Start(4095, 32);
    Sound sound = MakeSound(Sine(256));
    std::vector<Channel> channels(4095);
    // Played paused, so no channel reaches the end of its 256 frames and gives its place back
    // while the rest are being filled.
    for (Channel& channel : channels)
        ASSERT_EQ(m_System->PlaySound(-1, sound, true, &channel), ResultOk);
    Channel extra;
    // This is play number 4096 on 4095 places. The refusal must also leave the caller's handle
    // empty.
    EXPECT_EQ(m_System->PlaySound(-1, sound, true, &extra), ResultNoFreeChannel);
    EXPECT_FALSE(extra);
    // A stopped channel frees its place.
    ASSERT_EQ(channels[7].Stop(), ResultOk);
    EXPECT_EQ(m_System->PlaySound(-1, sound, true, &extra), ResultOk);
    // -1 lets the kit choose the channel; asking for channel 3 by number is not supported. All
    // places are taken again at this point, so the answer also shows that the number is judged
    // before the lack of room.
    EXPECT_EQ(m_System->PlaySound(3, sound, true, &extra), ResultUnsupported);
}

// Makes one handle of each kind, ends the objects and then calls through the old handles. The
// calls have to answer ResultInvalidHandle and must not reach whatever now lives in the same
// place.
TEST_F(CodeTests, StaleHandlesAnswerInvalidHandle)
{
    Sound sound = MakeSound(Sine(256));
    Channel channel = Play(sound, true);
    ChannelGroup group;
    Dsp dsp;
    ASSERT_EQ(m_System->CreateChannelGroup("g", &group), ResultOk);
    ASSERT_EQ(m_System->CreateDSPByType(1, &dsp), ResultOk);
    ASSERT_EQ(channel.Stop(), ResultOk);
    ASSERT_EQ(group.Release(), ResultOk);
    ASSERT_EQ(dsp.Release(), ResultOk);
    // A new channel in the same place does not make the old handle live again.
    Channel again = Play(sound, true);
    // Without this the checks below would prove little: it confirms that the old handle points at
    // a place in use again, so more than the index has to tell the two apart.
    EXPECT_EQ(again.Id().index, channel.Id().index);
    float value = 0.0f;
    bool flag = false;
    EXPECT_EQ(channel.SetVolume(0.5f), ResultInvalidHandle);
    EXPECT_EQ(channel.IsPlaying(&flag), ResultInvalidHandle);
    EXPECT_EQ(channel.Stop(), ResultInvalidHandle);
    EXPECT_EQ(group.GetVolume(&value), ResultInvalidHandle);
    EXPECT_EQ(dsp.SetBypass(true), ResultInvalidHandle);
    // A handle that was never given an object answers the same as one whose object is gone.
    EXPECT_EQ(Channel().SetVolume(1.0f), ResultInvalidHandle);
    // again is still paused on this sound, so releasing the sound has a live channel to take with
    // it.
    ASSERT_EQ(sound.Release(), ResultOk);
    uint32_t length = 0;
    EXPECT_EQ(sound.GetLength(&length, TimeUnitPcm), ResultInvalidHandle);
    EXPECT_EQ(again.IsPlaying(&flag), ResultInvalidHandle); // released with its sound
}

TEST_F(CodeTests, RawPcmSoundsKeepFloats)
{
    // 16-bit stereo: the kit keeps floats.
    const int16_t pcm[] = {0, 16384, -32768, 32767};
    CreateSoundInfo info;
    // The length is in bytes of the source format: 4 values of 2 bytes are 8 bytes, which at 2
    // channels make 2 frames. Held as 4-byte floats, the same 2 frames take 2 * 2 * 4 = 16 bytes,
    // and that is what the kit reports below.
    info.length = sizeof(pcm);
    info.numChannels = 2;
    info.defaultFrequency = 22050;
    info.format = FormatPcm16;
    Sound sound;
    ASSERT_EQ(m_System->CreateSound(reinterpret_cast<const char*>(pcm), ModeOpenRaw | ModeOpenMemory, &info, &sound), ResultOk);
    uint32_t frames = 0, bytes = 0;
    ASSERT_EQ(sound.GetLength(&frames, TimeUnitPcm), ResultOk);
    ASSERT_EQ(sound.GetLength(&bytes, TimeUnitPcmBytes), ResultOk);
    EXPECT_EQ(frames, 2u);
    EXPECT_EQ(bytes, 16u);
    int32_t format = 0;
    int channels = 0, bits = 0;
    ASSERT_EQ(sound.GetFormat(nullptr, &format, &channels, &bits), ResultOk);
    EXPECT_EQ(format, FormatPcmFloat);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(bits, 32);
    void *first = nullptr, *second = nullptr;
    uint32_t firstLength = 0, secondLength = 0;
    // Locks the whole sound from offset 0. The first part must hold all 16 bytes before four
    // floats are read from it.
    ASSERT_EQ(sound.Lock(0, bytes, &first, &second, &firstLength, &secondLength), ResultOk);
    ASSERT_EQ(firstLength, 16u);
    const float* samples = static_cast<const float*>(first);
    EXPECT_EQ(samples[0], 0.0f);
    // Samples are divided by 32768: 16384 gives 0.5, -32768 gives exactly -1, and 32767 ends just
    // below 1. These quotients are exact in a float, so they can be compared without a tolerance.
    EXPECT_EQ(samples[1], 0.5f);
    EXPECT_EQ(samples[2], -1.0f);
    EXPECT_EQ(samples[3], 32767.0f / 32768.0f);
    ASSERT_EQ(sound.Unlock(first, second, firstLength, secondLength), ResultOk);
    float frequency = 0.0f;
    ASSERT_EQ(sound.GetDefaults(&frequency, nullptr), ResultOk);
    EXPECT_EQ(frequency, 22050.0f);

    // Without open-raw the bytes must be a file format the kit decodes.
    EXPECT_EQ(m_System->CreateSound(reinterpret_cast<const char*>(pcm), ModeOpenMemory, &info, &sound), ResultFormat);
    // From here one field is spoiled at a time. The channel count goes back to 2 before the size
    // is changed, so the second refusal can only come from the size.
    info.numChannels = 9;
    EXPECT_EQ(m_System->CreateSound(reinterpret_cast<const char*>(pcm), ModeOpenRaw | ModeOpenMemory, &info, &sound), ResultInvalidParam);
    info.numChannels = 2;
    info.size = 4;
    EXPECT_EQ(m_System->CreateSound(reinterpret_cast<const char*>(pcm), ModeOpenRaw | ModeOpenMemory, &info, &sound), ResultInvalidParam);
}

TEST_F(CodeTests, LengthInMillisecondsSaturatesPastThirtyTwoBits)
{
    // Five million frames at 1 Hz last 5e9 ms: more than 32 bits hold, so the most they do.
    CreateSoundInfo info;
    // Mono 8-bit data takes one byte a frame, so this byte length is also the frame count.
    // ModeOpenUser is opened without a source, hence the null name, and no test data of that size
    // is needed.
    info.length = 5000000;
    info.numChannels = 1;
    info.defaultFrequency = 1;
    info.format = FormatPcm8;
    Sound sound;
    ASSERT_EQ(m_System->CreateSound(nullptr, ModeOpenUser, &info, &sound), ResultOk);
    uint32_t ms = 0;
    ASSERT_EQ(sound.GetLength(&ms, TimeUnitMs), ResultOk);
    // 5,000,000 * 1000 / 1 is 5,000,000,000, above the limit of 4,294,967,295. Plain truncation
    // would give 705,032,704, a believable but wrong length.
    EXPECT_EQ(ms, UINT32_MAX);
    ASSERT_EQ(sound.Release(), ResultOk);
}

// Hooks counting what the kit asks for, by memory type.
std::atomic<int> g_Blocks{0};
// Counts sample allocations and is not lowered on free, unlike g_Blocks, which holds the number of
// blocks alive.
std::atomic<int> g_SampleBlocks{0};
std::atomic<bool> g_Misaligned{false};

// std::aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up
// to 16: 20 becomes 32, and 4000 stays 4000. Widening to size_t before adding 15 keeps a size near
// the 32-bit limit from wrapping to a small one.
void* CountingAllocate(uint32_t size, uint32_t type)
{
    void* block = std::aligned_alloc(16, (size_t(size) + 15) & ~size_t(15));
    if ((reinterpret_cast<uintptr_t>(block) & 15) != 0)
        g_Misaligned = true;
    ++g_Blocks;
    if (type == MemorySample)
        ++g_SampleBlocks;
    return block;
}

// The type is ignored, which is why only g_Blocks can go down here. std::free is the matching call
// for memory from std::aligned_alloc.
void CountingFree(void* block, uint32_t)
{
    --g_Blocks;
    std::free(block);
}

TEST(AudioKitMemoryTests, EveryBlockGoesThroughTheHooksAndComesBack)
{
    g_SampleBlocks = 0;
    // The hooks go in before the system exists, so its blocks are taken and returned through the
    // same pair. The middle hook may be null.
    ASSERT_EQ(SetMemoryHooks(CountingAllocate, nullptr, CountingFree), ResultOk);
    {
        System* system = nullptr;
        ASSERT_EQ(CreateSystem(&system), ResultOk);
        // Changing the hooks while a system is alive is refused; otherwise blocks from one
        // allocator could be handed to the other's free.
        EXPECT_EQ(SetMemoryHooks(nullptr, nullptr, nullptr), ResultInitialized);
        ASSERT_EQ(system->SetOutput(OutputMemory), ResultOk);
        ASSERT_EQ(system->Init(64, 0, nullptr), ResultOk);
        std::vector<float> samples(1000, 0.25f);
        CreateSoundInfo info;
        info.length = uint32_t(samples.size() * sizeof(float));
        info.numChannels = 1;
        info.defaultFrequency = 48000;
        info.format = FormatPcmFloat;
        Sound sound;
        ASSERT_EQ(system->CreateSound(reinterpret_cast<const char*>(samples.data()), ModeOpenRaw | ModeOpenMemory, &info, &sound), ResultOk);
        // The sound's data must arrive as a single block of the sample type.
        EXPECT_EQ(g_SampleBlocks.load(), 1);
        Channel channel;
        ASSERT_EQ(system->PlaySound(-1, sound, false, &channel), ResultOk);
        ASSERT_EQ(system->MixFrames(4096), ResultOk);
        EXPECT_GT(g_Blocks.load(), 0);
        OutputPluginDescription plugin;
        uint32_t handle = 0;
        OutputRecorder leftOver;
        ASSERT_EQ(system->RegisterOutputPlugin(&plugin, &handle), ResultOk);
        // Left alive on purpose, like the sound and the channel, so that system->Release has to
        // return their blocks too.
        ASSERT_EQ(system->CreateOutputRecorder(handle, 1, 1, &leftOver), ResultOk);
        ASSERT_EQ(system->Release(), ResultOk);
    }
    // Every allocation adds one and every free takes one away, so zero means that nothing is left
    // and nothing was returned twice.
    EXPECT_EQ(g_Blocks.load(), 0);
    EXPECT_FALSE(g_Misaligned.load());
    // An allocate hook without a free hook is refused, since its blocks would have no matching way
    // back.
    EXPECT_EQ(SetMemoryHooks(CountingAllocate, nullptr, nullptr), ResultInvalidParam);
    // Puts the kit's own allocation back, so that later tests in this process do not run through
    // the counters.
    ASSERT_EQ(SetMemoryHooks(nullptr, nullptr, nullptr), ResultOk);
}

TEST_F(CodeTests, ThreeDSettingsAndListenerAreStored)
{
    ASSERT_EQ(m_System->Set3DSettings(0.0f, 1.0f, 2.5f), ResultOk);
    // Each variable starts at a value other than the one expected, so a getter that writes nothing
    // fails.
    float doppler = 1.0f, distance = 0.0f, rolloff = 0.0f;
    ASSERT_EQ(m_System->Get3DSettings(&doppler, &distance, &rolloff), ResultOk);
    EXPECT_EQ(doppler, 0.0f);
    EXPECT_EQ(distance, 1.0f);
    EXPECT_EQ(rolloff, 2.5f);
    Vector3 position{1.0f, 2.0f, 3.0f}, forward{0.0f, 0.0f, 1.0f}, up{0.0f, 1.0f, 0.0f}, read;
    // The velocity is passed as null, and the read below asks for the position alone: attributes
    // that are not wanted can be left out.
    ASSERT_EQ(m_System->Set3DListenerAttributes(0, &position, nullptr, &forward, &up), ResultOk);
    ASSERT_EQ(m_System->Get3DListenerAttributes(0, &read, nullptr, nullptr, nullptr), ResultOk);
    EXPECT_EQ(read.z, 3.0f);
    // There is one listener, index 0, so 1 is out of range.
    EXPECT_EQ(m_System->Set3DListenerAttributes(1, &position, nullptr, nullptr, nullptr), ResultInvalidParam);
}

TEST_F(CodeTests, ThreeDChannelPansByDirectionAndTheRolloffCallbackScalesIt)
{
    // Listener at the origin facing +z: a source on +x is hard right at pan level 1.
    static std::atomic<int> s_Calls{0};
    // The callback is a plain function pointer, so the lambda cannot capture; it reaches s_Calls
    // only because that is static.
    ASSERT_EQ(m_System->Set3DRolloffCallback([](Channel, float distance) {
                  ++s_Calls;
                  return distance > 1.0f ? 0.5f : 1.0f;
              }),
              ResultOk);
    const std::vector<float> sine = Sine(4096);
    Channel channel = Play(MakeSound(sine, 1, Mode3D), true);
    // Four units away is beyond the callback's limit of 1, so it answers 0.5, the factor expected
    // on the right channel below.
    Vector3 right{4.0f, 0.0f, 0.0f};
    ASSERT_EQ(channel.Set3DAttributes(&right, nullptr), ResultOk);
    // Unpaused only once the position is set, so no frame is mixed with the source still at its
    // starting place.
    ASSERT_EQ(channel.SetPaused(false), ResultOk);
    std::vector<float> out = Mix(kBlock);
    EXPECT_GT(s_Calls.load(), 0);
    for (uint32_t i = 0; i < kBlock; ++i)
    {
        // The output is interleaved stereo: 2 * i is left and must be silent, 2 * i + 1 is right
        // and carries the sine times 0.5. The pan itself therefore adds no loss on the side it
        // points to.
        ASSERT_NEAR(out[2 * i], 0.0, 1e-6);
        ASSERT_NEAR(out[2 * i + 1], 0.5 * sine[i], 1e-6);
    }
}
} // namespace
