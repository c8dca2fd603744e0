/*
 * Drives the sound manager of a started audio manager with real WAV files and checks the life of a
 * sound: made or shared, loading, loaded, disposed, destroyed. The list counts stand for those
 * stages, and a handle that reads null shows that its instance is gone. Loads and disposals only
 * move on inside Update, so tests of non-blocking modes pump it through UpdateUntil, while tests
 * of blocking modes can check at once. Channels are followed the same way, from pending through
 * started to ended. Expected error lines are caught with a log capture and compared as whole
 * strings.
 */
#include "Modules/Audio/Public/sound/SoundManager.h"

#include "Modules/Audio/Public/sound/SoundChannel.h"
#include "Modules/Audio/Public/sound/SoundChannelInstance.h"
#include "Modules/Audio/Public/sound/SoundHandleInstance.h"
#include "Modules/Audio/Public/sound/SoundTestSupport.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace
{
    // Without the non-blocking flag GetHandle returns with the sound already loaded, so tests
    // using this mode need no update before they check it.
    constexpr uint32_t kSample = AudioKit::ModeCreateSample | AudioKit::ModeLoopOff;
    constexpr uint32_t kNonBlockingSample = kSample | AudioKit::ModeNonBlocking;
    // Non-blocking without create-sample: the data is read in the background first.
    constexpr uint32_t kBackgroundCompressed = AudioKit::ModeCreateCompressedSample | AudioKit::ModeNonBlocking;
    constexpr uint32_t kStream = AudioKit::ModeCreateStream | AudioKit::ModeLoopOff;

    // Matches a whole message, not a part of it, so an expected text must equal the logged line
    // character for character.
    bool HasMessage(const TestLogCapture& log, const std::string& text)
    {
        for (const std::string& message : log.Messages())
            if (message == text)
                return true;
        return false;
    }
}

// The fixture is built and started anew for each test, so the list counts below start from zero.
class SoundManagerTests : public SoundTest
{
};

TEST_F(SoundManagerTests, SharingOfLoadedSoundsAndSiblingsOfStreams)
{
    TestWatchdog watchdog("sharing");
    // 4800 frames at 48 kHz last 4800 / 48000 = 0.1 s, which is the 100 ms expected further down.
    const StreamedResource resource = WriteWav("a.wav", Ramp(4800));
    // One after the other: the second shares the loaded first.
    SoundHandle first = m_Sounds->GetHandle(resource, -1, kSample, 0, nullptr, false);
    ASSERT_EQ(SoundHandle::Loaded, first->GetLoadState());
    SoundHandle second = m_Sounds->GetHandle(resource, -1, kSample, 0, nullptr, false);
    EXPECT_EQ(first.GetInstance(), second.GetInstance());
    EXPECT_EQ(1, m_Sounds->CountLoaded());
    // Another mode is another sound.
    SoundHandle looped = m_Sounds->GetHandle(resource, -1, AudioKit::ModeCreateSample | AudioKit::ModeLoopNormal, 0, nullptr, false);
    EXPECT_NE(first.GetInstance(), looped.GetInstance());

    // Loading at the same time: never shared.
    const StreamedResource other = WriteWav("b.wav", Ramp(4800));
    SoundHandle loadingA = m_Sounds->GetHandle(other, -1, kNonBlockingSample, 0, nullptr, false);
    // The request equals the one before it in resource, sub-sound and mode; only the unfinished
    // load keeps the two from sharing an instance.
    SoundHandle loadingB = m_Sounds->GetHandle(other, -1, kNonBlockingSample, 0, nullptr, false);
    EXPECT_NE(loadingA.GetInstance(), loadingB.GetInstance());
    EXPECT_EQ(2, m_Sounds->CountLoading());
    EXPECT_EQ(0.0f, loadingA->GetLengthMS()) << "no length while loading";
    ASSERT_TRUE(UpdateUntil([&] { return m_Sounds->CountLoading() == 0; }));
    EXPECT_FLOAT_EQ(100.0f, loadingA->GetLengthMS());

    // A stream plays once at a time: its second channel gets a sibling, and the caller's handle
    // moves to it.
    SoundHandle stream = m_Sounds->GetHandle(resource, -1, kStream, kSoundOneInstancePerChannel, nullptr, false);
    // Kept as a plain pointer because the handle itself is about to move to the sibling, and the
    // checks need both ends.
    SoundHandle::Instance* original = stream.GetInstance();
    SoundChannel one = stream.CreateChannel(true);
    ASSERT_TRUE(one);
    // The first channel takes the instance the handle already has; only a second one, while the
    // first still lives, needs a sibling.
    EXPECT_EQ(original, stream.GetInstance());
    SoundChannel two = stream.CreateChannel(true);
    ASSERT_TRUE(two);
    EXPECT_NE(original, stream.GetInstance());
    EXPECT_EQ(original->m_NextSibling, stream.GetInstance()) << "linked into the sibling ring";
    EXPECT_TRUE(bool(two->GetFMODChannel()));
}

TEST_F(SoundManagerTests, DisposalOfUnreferencedAndLoadingSounds)
{
    TestWatchdog watchdog("disposal");
    const StreamedResource resource = WriteWav("a.wav", Ramp(4800));
    {
        SoundHandle handle = m_Sounds->GetHandle(resource, -1, kSample, 0, nullptr, false);
        ASSERT_EQ(1, m_Sounds->CountLoaded());
    }
    // The last handle of a loaded sound queues it; the next update releases it.
    EXPECT_EQ(1, m_Sounds->CountDisposed());
    // A single update is enough here because no load is in flight. Compare the background load at
    // the end of this test, which has to be pumped.
    m_Sounds->Update();
    EXPECT_EQ(0, m_Sounds->CountDisposed());
    EXPECT_EQ(0, m_Sounds->CountLoaded());

    // Dropped while loading: kept, and shareable once loaded.
    SoundHandle::Instance* dropped = m_Sounds->GetHandle(resource, -1, kNonBlockingSample, 0, nullptr, false).GetInstance();
    EXPECT_EQ(1, m_Sounds->CountLoading());
    EXPECT_EQ(0, m_Sounds->CountDisposed());
    ASSERT_TRUE(UpdateUntil([&] { return m_Sounds->CountLoaded() == 1; }));
    SoundHandle again = m_Sounds->GetHandle(resource, -1, kNonBlockingSample, 0, nullptr, false);
    EXPECT_EQ(dropped, again.GetInstance());
    EXPECT_EQ(0, m_Sounds->CountDisposed());
    // Without a live clip it belongs to the clip of its resource, whose unload disposes of it
    // even while handles remain.
    TestSampleClip clip;
    clip.m_Resource = resource;
    // The instance was made with a null clip, so the match can only come from the equal resource
    // set on the line above.
    m_Sounds->UnloadClip(&clip);
    EXPECT_EQ(nullptr, again.GetInstance());
    // Neither count can be negative, so a zero sum means both lists are empty: the unload also
    // destroyed the sound and did not just queue it.
    EXPECT_EQ(0, m_Sounds->CountLoaded() + m_Sounds->CountDisposed());

    // Disposed during a background load: waits for the load, then goes.
    SoundHandle loading = m_Sounds->GetHandle(resource, -1, kBackgroundCompressed, 0, nullptr, false);
    ASSERT_NE(nullptr, loading.GetInstance());
    EXPECT_EQ(SoundHandle::LoadingBank, loading->GetLoadState());
    // Disposes of the instance directly while a handle still refers to it, so this does not depend
    // on the last handle going away.
    loading.GetInstance()->Dispose();
    EXPECT_EQ(nullptr, loading.GetInstance()) << "handles of a disposed sound read null";
    EXPECT_EQ(1, m_Sounds->CountDisposed());
    ASSERT_TRUE(UpdateUntil([&] { return m_Sounds->CountDisposed() == 0; }));
}

TEST_F(SoundManagerTests, ReadFailures)
{
    TestWatchdog watchdog("read failures");
    StreamedResource resource = WriteWav("a.wav", Ramp(480));
    TestSampleClip clip;
    // A compressed sound read whole at once: a range past the end fails the read.
    resource.m_Size += 100;
    {
        TestLogCapture log;
        SoundHandle handle = m_Sounds->GetHandle(resource, -1, AudioKit::ModeCreateCompressedSample, 0, &clip, false);
        EXPECT_EQ(nullptr, handle.GetInstance());
        EXPECT_TRUE(HasMessage(log, "Failed reading FSB data for for AudioClip."));
        EXPECT_EQ(0, m_Sounds->CountLoaded() + m_Sounds->CountLoading());
    }

    // A background read that fails before its instance is registered stays failed.
    SoundHandle::Instance* instance = nullptr;
    {
        TestLogCapture log;
        // Calls the loading step alone so that the read can finish before the manager knows the
        // instance. The result is still ok, because the failure only shows up later in the
        // background read.
        ASSERT_EQ(AudioKit::ResultOk, m_Sounds->LoadFMODSound(&instance, resource.m_Source.c_str(), kBackgroundCompressed, &clip,
                                          uint32_t(resource.m_Size), 0, nullptr));
        // No update runs in this loop; it waits for the reader's result alone. Integrating earlier
        // would test the other order, where the read fails after registration.
        while (instance->m_ReadState.load(std::memory_order_acquire) == SoundHandle::Instance::kReadPending)
            std::this_thread::yield();
        // Checked straight after the wait, so the reader must log its error before it changes the
        // read state.
        EXPECT_TRUE(HasMessage(log, "Failed loading FSB data for AudioClip."));
    }
    // Passes the loading state although the read has already failed. The instance must come out as
    // failed, or it would wait for a read that is over.
    SoundHandle handle = m_Sounds->IntegrateFMODSound(instance, resource, 0, -1, SoundHandle::LoadingBank);
    EXPECT_EQ(SoundHandle::Failed, handle->GetLoadState());
    EXPECT_FALSE(handle.CreateChannel(false));
    m_Sounds->Update();
    EXPECT_EQ(nullptr, handle.GetInstance()) << "a failed sound is disposed and destroyed, never loaded";
}

TEST_F(SoundManagerTests, AReadCompletingWhileTheMainThreadPolls)
{
    TestWatchdog watchdog("background load");
    const StreamedResource resource = WriteWav("a.wav", Ramp(48000));
    // Repeats the load so that the read's completion falls at different moments of the polling.
    // forceNew makes every round load afresh instead of sharing an instance.
    for (int round = 0; round < 20; ++round)
    {
        SoundHandle handle = m_Sounds->GetHandle(resource, -1, kBackgroundCompressed, 0, nullptr, true);
        ASSERT_TRUE(UpdateUntil([&] { return handle->GetLoadState() == SoundHandle::Loaded; })) << round;
        EXPECT_FLOAT_EQ(1000.0f, handle->GetLengthMS());
    }
}

TEST_F(SoundManagerTests, AResourceBehindOthersInItsFileLoadsInEveryMode)
{
    TestWatchdog watchdog("offset resources");
    StreamedResource resource = WriteWav("a.wav", Ramp(4800));
    // The same bytes behind another clip's, as in a resource file of several clips.
    std::string wav;
    {
        std::ifstream in(resource.m_Source.c_str(), std::ios::binary);
        wav.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The filler is 4096 bytes of the letter U, so a loader that ignored the offset would find no
    // RIFF header at the start of the file.
    const std::string before(4096, '\x55');
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before a load opens it.
    std::ofstream(resource.m_Source.c_str(), std::ios::binary | std::ios::trunc) << before << wav;
    // Only the offset changes. The size is still that of the WAV alone, so the resource covers
    // bytes 4096 up to the end of the file.
    resource.m_Offset = before.size();
    for (const uint32_t mode : { kSample, uint32_t(AudioKit::ModeCreateCompressedSample), kNonBlockingSample, kBackgroundCompressed })
    {
        SoundHandle handle = m_Sounds->GetHandle(resource, -1, mode, 0, nullptr, true);
        ASSERT_TRUE(handle.GetInstance() != nullptr) << mode;
        // The null test comes first because a failed sound is disposed of and its handle then
        // reads null, which must not be dereferenced. It also ends the wait early, and the next
        // line reports the failure.
        ASSERT_TRUE(UpdateUntil([&] { return handle.GetInstance() == nullptr || handle->GetLoadState() == SoundHandle::Loaded; })) << mode;
        ASSERT_TRUE(handle.GetInstance() != nullptr) << mode;
        EXPECT_FLOAT_EQ(100.0f, handle->GetLengthMS()) << mode;
    }
}

TEST_F(SoundManagerTests, ChannelsOfALoadingSoundStartWhenItLoads)
{
    TestWatchdog watchdog("pending channels");
    const StreamedResource resource = WriteWav("a.wav", Ramp(4800));
    SoundHandle handle = m_Sounds->GetHandle(resource, -1, kNonBlockingSample, 0, nullptr, false);
    SoundChannel channel = handle.CreateChannel(true);
    ASSERT_TRUE(channel);
    // The channel is valid before its sound has loaded but has no kit channel yet; it stays
    // pending until an update starts it.
    EXPECT_FALSE(bool(channel->GetFMODChannel()));
    ASSERT_TRUE(UpdateUntil([&] { return bool(channel->GetFMODChannel()); }));
    EXPECT_EQ(SoundHandle::Loaded, handle->GetLoadState());
}

TEST_F(SoundManagerTests, DestroyingASoundEndsEveryChannelEvenWhenAStopFails)
{
    TestWatchdog watchdog("destruction");
    const StreamedResource resource = WriteWav("a.wav", Ramp(48000));
    // The first pass ends three healthy channels; the second breaks the middle one, so that a
    // channel still follows the one whose stop fails.
    for (const bool failStop : { false, true })
    {
        TestSampleClip clip;
        clip.m_Resource = resource;
        SoundHandle handle = m_Sounds->GetHandle(resource, -1, kSample, 0, &clip, false);
        std::vector<SoundChannel> channels;
        for (int i = 0; i < 3; ++i)
            channels.push_back(handle.CreateChannel(false));
        for (const SoundChannel& channel : channels)
            ASSERT_TRUE(channel);
        if (failStop)
        {
            // The kit voice goes without telling the instance: its own stop then fails.
            AudioKit::Channel kit = channels[1]->GetFMODChannel();
            // The callback must go first. Otherwise the stop below would report the end to the
            // instance, which would then be gone before the unload could try to stop it.
            kit.SetCallback(nullptr);
            kit.Stop();
        }
        TestLogCapture log;
        m_Sounds->UnloadClip(&clip);
        for (const SoundChannel& channel : channels)
            EXPECT_FALSE(channel) << failStop;
        EXPECT_EQ(nullptr, handle.GetInstance());
        EXPECT_EQ(0, m_Sounds->CountLoaded() + m_Sounds->CountDisposed());
        // Starts at -1 so that a call that writes nothing cannot pass for zero playing voices.
        int playing = -1;
        m_Audio->GetFMODSystem()->GetChannelsPlaying(&playing);
        EXPECT_EQ(0, playing);
    }
}

TEST_F(SoundManagerTests, AStreamChannelsEndGivesTheClipsHandleBack)
{
    TestWatchdog watchdog("stream end");
    TestSampleClip clip;
    clip.m_Resource = WriteWav("a.wav", Ramp(4800));
    SoundHandle clipSound = m_Sounds->GetHandle(clip.m_Resource, -1, kStream, kSoundOneInstancePerChannel, &clip, false);
    // Lets ReleaseSoundIfSame find and release this handle. Without it the clip would only count
    // the call, and the handle would keep the sound alive.
    clip.m_Sound = &clipSound;
    SoundChannel channel = clipSound.CreateChannel(false);
    ASSERT_TRUE(channel);
    // The end callback destroys the channel, whose end drops the clip's handle: the last one.
    channel->Stop();
    EXPECT_FALSE(channel);
    EXPECT_EQ(1, clip.m_ReleaseCalls);
    EXPECT_EQ(nullptr, clipSound.GetInstance());
    // The end of the channel only queues the sound; destroying it is left to the update that
    // follows.
    EXPECT_EQ(1, m_Sounds->CountDisposed());
    m_Sounds->Update();
    EXPECT_EQ(0, m_Sounds->CountDisposed() + m_Sounds->CountLoaded());
}

TEST_F(SoundManagerTests, ACallFromAnotherThreadIsRefused)
{
    TestWatchdog watchdog("thread");
    const StreamedResource resource = WriteWav("a.wav", Ramp(480));
    TestLogCapture log;
    SoundHandle handle;
    // Starts as the real manager, so the null seen after the join must come from the refused call.
    SoundManager* seen = m_Sounds;
    std::thread other([&] {
        handle = m_Sounds->GetHandle(resource, -1, kSample, 0, nullptr, false);
        seen = GetSoundManager();
    });
    other.join();
    EXPECT_EQ(nullptr, handle.GetInstance());
    EXPECT_EQ(nullptr, seen);
    // An assert and not an expect, because the checks below index the first two messages.
    ASSERT_GE(log.Count(), 2u);
    EXPECT_EQ("Function SoundHandle SoundManager::GetHandle(const StreamedResource& resource, int subsoundIndex, FMOD_MODE mode, UInt32 flags, "
              "SampleClip* clip, bool forceNew) may only be called from main thread!",
        log.Messages()[0]);
    EXPECT_EQ("Function SoundManager* GetSoundManager() may only be called from main thread!", log.Messages()[1]);
}

TEST_F(SoundManagerTests, AChannelTheKitDeferredOnALoadedSoundPlaysAtTheNextUpdate)
{
    TestWatchdog watchdog("deferred channel");
    const StreamedResource resource = WriteWav("a.wav", Ramp(4800));
    GatedFile& file = m_GatedFile;
    file.bytes = m_Scratch.Read("a.wav");
    // Shut before the kit sound is created, so the kit's first read blocks and the sound cannot
    // finish opening before the channel is asked for.
    file.SetOpen(false);
    // A kit sound made elsewhere (as the audio manager makes download streams) that the kit is
    // still opening: adopted, it counts as loaded, and the kit answers its first play with 54.
    AudioKit::CreateSoundInfo info;
    file.InstallIn(info);
    AudioKit::Sound kitSound;
    ASSERT_EQ(AudioKit::ResultOk, m_Audio->GetFMODSystem()->CreateSound("gated", kSample | AudioKit::ModeNonBlocking, &info, &kitSound));
    // The instance is built by hand in memory of the audio label, with its own alignment, and
    // handed to the manager by the adoption below.
    SoundHandle::Instance* adopted = new (TRELM_MALLOC_ALIGNED(kMemAudio, sizeof(SoundHandle::Instance), alignof(SoundHandle::Instance)))
        SoundHandle::Instance(kSample, nullptr);
    adopted->m_Sound = kitSound;
    SoundChannel channel;
    SoundHandle handle;
    {
        TestLogCapture log;
        handle = m_Sounds->GetHandleFromFMODSound(adopted, 0, nullptr);
        ASSERT_EQ(SoundHandle::Loaded, handle->GetLoadState());
        channel = handle.CreateChannel(false);
        ASSERT_TRUE(channel);
        EXPECT_FALSE(bool(channel->GetFMODChannel()));
        EXPECT_TRUE(HasMessage(log, std::string("Streaming system overload -- deferring playback. FMOD Error: ") +
                                        AudioKit::ResultText(AudioKit::ResultNotReady)));
    }
    // Must come before the wait: with the gate shut the read never returns, and the channel would
    // stay deferred.
    file.SetOpen(true);
    TestLogCapture quiet;
    ASSERT_TRUE(UpdateUntil([&] { return bool(channel->GetFMODChannel()); })) << "retried from the loaded list";
    bool playing = false;
    channel->isPlaying(&playing);
    EXPECT_TRUE(playing);
}

TEST_F(SoundManagerTests, AClipOfCompressionFormat7GetsItsLoopPoints)
{
    TestSampleClip clip;
    clip.m_CompressionFormat = 7;
    clip.m_Length = 0.5f;
    SoundHandle handle = m_Sounds->GetHandle(WriteWav("a.wav", Ramp(48000)), -1, kSample, 0, &clip, false);
    ASSERT_NE(nullptr, handle.GetInstance());
    uint32_t start = 0, end = 0;
    ASSERT_EQ(AudioKit::ResultOk, handle.GetInstance()->m_Sound.GetLoopPoints(&start, AudioKit::TimeUnitPcm, &end, AudioKit::TimeUnitPcm));
    EXPECT_EQ(2112u, start);
    // The end lies the clip's length after the start: 0.5 s * 48000 Hz = 24000 frames, giving
    // 26112, which is inside the 48000 frames of the file.
    EXPECT_EQ(2112u + 24000u, end);

    // A stored length past any sound's: the kit refuses the end, the sound still loads.
    for (const float length : { 1e30f, -1e30f, std::nanf("") })
    {
        TestSampleClip hostile;
        hostile.m_CompressionFormat = 7;
        hostile.m_Length = length;
        TestLogCapture log;
        // forceNew gives each length its own instance, so the loop points are set again instead of
        // an earlier sound being shared.
        SoundHandle other = m_Sounds->GetHandle(WriteWav("b.wav", Ramp(48000)), -1, kSample, 0, &hostile, true);
        ASSERT_NE(nullptr, other.GetInstance()) << length;
        EXPECT_EQ(SoundHandle::Loaded, other->GetLoadState()) << length;
        // Exactly one message: the refused loop points are reported once, and the load itself adds
        // no error.
        EXPECT_EQ(1u, log.Count()) << length;
    }
}
