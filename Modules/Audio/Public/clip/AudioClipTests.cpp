/*
 * Checks AudioClip in three steps: the mode and flags computed from its fields, the fields' round
 * trip through both readers, and the ways a clip gets and loses its sound. The loading tests play
 * the loader themselves: a std::thread runs AwakeFromLoadThreaded and the test's own thread runs
 * AwakeFromLoad afterwards. Clips find the audio manager through a global slot, which the fixture
 * fills before a test and empties after its clips are gone. A test that restarts the sound system
 * must fetch m_Sounds again before using it.
 */
#include "Modules/Audio/Public/clip/AudioClip.h"

#include "Modules/Audio/Public/sound/SoundChannel.h"
#include "Modules/Audio/Public/sound/SoundChannelInstance.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Modules/Audio/Public/sound/SoundTestSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <atomic>
#include <thread>

namespace
{
    // Reset follows creation just as in CreateStreamedClip, so a test starts from the same state
    // as a clip made by the game.
    AudioClip* NewClip()
    {
        Object* object = Object::CreateByType(Object::GetTypeStatic(), AudioClip::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault);
        AudioClip* clip = static_cast<AudioClip*>(object);
        clip->Reset();
        return clip;
    }

    // AudioClip's destructor is protected, so the default deleter of unique_ptr would not compile;
    // the object system has to destroy the clip.
    struct ClipDeleter
    {
        void operator()(AudioClip* clip) const { Object::DestroyObject(clip); }
    };
    using ClipPtr = std::unique_ptr<AudioClip, ClipDeleter>;

    // Looks for a part of a message, so callers need not repeat names or numbers that the full
    // text carries.
    bool HasMessage(const TestLogCapture& log, const char* part)
    {
        for (const std::string& message : log.Messages())
            if (message.find(part) != std::string::npos)
                return true;
        return false;
    }
}

TEST(AudioClipModeTests, ModeFollowsLoadTypeChannelsLengthAndFormat)
{
    struct Case
    {
        const char* what;
        int32_t channels, loadType, format;
        float length;
        bool tracker, background;
        uint32_t mode;
        uint32_t flags;
    };
    // Neighbouring rows differ in few fields, so a wrong result points at its rule. The first two
    // differ only in length: 0.3 s gives 0x200 and flags 0, 0.5 s gives 0x80 and flags 1, so the
    // limit lies between them. The tracker in background lacks the 0x10000 that the plain
    // background row has.
    const Case cases[] = {
        { "stereo 0.3 s streaming loads compressed", 2, 2, 1, 0.3f, false, false, 0x52 | 0x200, 0 },
        { "stereo 0.5 s streaming streams", 2, 2, 1, 0.5f, false, false, 0x52 | 0x80, 1 },
        { "6 channels compressed format 1 streams", 6, 1, 1, 3.0f, false, false, 0x52 | 0x80, 1 },
        { "6 channels compressed PCM stays compressed", 6, 1, 0, 3.0f, false, false, 0x52 | 0x200, 0 },
        { "format 4 base", 1, 0, 4, 1.0f, false, false, 0x32 | 0x100, 0 },
        { "format 5 base", 1, 0, 5, 1.0f, false, false, 0x32 | 0x100, 0 },
        { "format 8 base", 1, 0, 8, 1.0f, false, false, 0x32 | 0x100, 0 },
        { "format 2 base", 1, 0, 2, 1.0f, false, false, 0x52 | 0x100, 0 },
        { "background loading", 2, 1, 1, 1.0f, false, true, 0x52 | 0x200 | 0x10000, 0 },
        { "tracker in background blocks", 2, 0, 0, 1.0f, true, true, 0x52 | 0x100 | 0x4000, 0 },
        { "tracker compressed: one per channel", 2, 1, 0, 1.0f, true, false, 0x52 | 0x200 | 0x4000, 1 },
    };
    for (const Case& c : cases)
    {
        // A new clip for each row, so no field set for one row reaches the next.
        ClipPtr clip(NewClip());
        clip->m_Channels = c.channels;
        clip->m_LoadType = c.loadType;
        clip->m_CompressionFormat = c.format;
        clip->m_Length = c.length;
        clip->m_IsTrackerFormat = c.tracker;
        clip->m_LoadInBackground = c.background;
        TestLogCapture log;
        EXPECT_EQ(c.mode, clip->GetMode()) << c.what;
        EXPECT_EQ(c.flags, clip->GetHandleFlags()) << c.what;
        // Compares two bools, so a warning that appears without cause fails as well as a missing
        // one. Only the row with both tracker and background set expects it.
        EXPECT_EQ(c.tracker && c.background, HasMessage(log, "background loading of tracked music files is not supported")) << c.what;
    }
}

TEST(AudioClipStoredTests, EveryFieldSurvivesBothReaders)
{
    ClipPtr written(NewClip());
    written->SetName("whoosh");
    written->m_LoadType = 1;
    written->m_Channels = 2;
    written->m_Frequency = 44100;
    written->m_BitsPerSample = 16;
    written->m_Length = 0.8f;
    written->m_IsTrackerFormat = true;
    written->m_Ambisonic = true;
    written->m_SubsoundIndex = 3;
    written->m_PreloadAudioData = false;
    written->m_LoadInBackground = true;
    written->m_Legacy3D = true;
    written->m_Resource.m_Source = "archive:/level0.resource";
    // Needs more than 32 bits: cut to 32 it would read back as 0x10 and fail the comparison.
    written->m_Resource.m_Offset = 0x100000010ull;
    written->m_Resource.m_Size = 4242;
    written->m_CompressionFormat = 1;
    Stored stored = Store(*written, "AudioClip");

    // Shared by both readers, so each is held to the same list. The float is compared exactly
    // because its bits are stored, not computed again.
    auto expectSame = [&](const AudioClip& read) {
        EXPECT_STREQ("whoosh", read.GetName());
        EXPECT_EQ(written->m_LoadType, read.m_LoadType);
        EXPECT_EQ(written->m_Channels, read.m_Channels);
        EXPECT_EQ(written->m_Frequency, read.m_Frequency);
        EXPECT_EQ(written->m_BitsPerSample, read.m_BitsPerSample);
        EXPECT_EQ(written->m_Length, read.m_Length);
        EXPECT_EQ(written->m_IsTrackerFormat, read.m_IsTrackerFormat);
        EXPECT_EQ(written->m_Ambisonic, read.m_Ambisonic);
        EXPECT_EQ(written->m_SubsoundIndex, read.m_SubsoundIndex);
        EXPECT_EQ(written->m_PreloadAudioData, read.m_PreloadAudioData);
        EXPECT_EQ(written->m_LoadInBackground, read.m_LoadInBackground);
        EXPECT_EQ(written->m_Legacy3D, read.m_Legacy3D);
        EXPECT_EQ(written->m_Resource, read.m_Resource);
        EXPECT_EQ(written->m_CompressionFormat, read.m_CompressionFormat);
    };
    ClipPtr checked(NewClip());
    // The count read must equal the count stored: a field or pad that only one side handles would
    // leave bytes over, even if the values happened to agree.
    EXPECT_EQ(stored.bytes.size(), CheckedReadInto(*checked, stored));
    expectSame(*checked);

    ClipPtr plain(NewClip());
    MemoryCacheReader source(stored.bytes);
    BinaryStreamRead reader(0, kMemDefault);
    reader.InitRead(source, 0, stored.bytes.size());
    plain->TransferStreamRead(reader);
    // This reader goes by position alone, so ending exactly on the last byte shows that its fields
    // and pads line up with the writer's.
    EXPECT_EQ(stored.bytes.size(), reader.GetCachedReader().End());
    expectSame(*plain);
}

namespace
{
    // An older clip record: no m_Ambisonic, the channel count stored as a UInt16.
    struct OlderClipRecord
    {
        ConstantString name;
        int32_t loadType = 1;
        uint16_t channels = 2;
        int32_t frequency = 22050;
        int32_t bits = 16;
        float length = 1.5f;
        bool tracker = false;
        int32_t subsound = 0;
        bool preload = true, background = false, legacy3D = false;
        StreamedResource resource;
        int32_t format = 1;
        // Passes the record off as a clip, so the checked reader matches its fields to AudioClip's
        // by name.
        static const char* GetTypeString() { return "AudioClip"; }
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(name, "m_Name");
            transfer.Transfer(loadType, "m_LoadType");
            transfer.Transfer(channels, "m_Channels");
            transfer.Transfer(frequency, "m_Frequency");
            transfer.Transfer(bits, "m_BitsPerSample");
            transfer.Transfer(length, "m_Length");
            transfer.Transfer(tracker, "m_IsTrackerFormat");
            // Pads after one bool where the present layout has two, so the int behind it starts
            // aligned here too.
            transfer.Align();
            transfer.Transfer(subsound, "m_SubsoundIndex");
            transfer.Transfer(preload, "m_PreloadAudioData");
            transfer.Transfer(background, "m_LoadInBackground");
            transfer.Transfer(legacy3D, "m_Legacy3D");
            transfer.Align();
            transfer.Transfer(resource, "m_Resource");
            transfer.Transfer(format, "m_CompressionFormat");
            transfer.Align();
        }
    };
}

// Only the checked reader is used: this record's field sizes differ from AudioClip's, and a reader
// going by position would take wrong bytes from the channel count on.
TEST(AudioClipStoredTests, AMissingFieldKeepsItsDefaultAndAConvertedOneIsRead)
{
    OlderClipRecord old;
    old.resource.m_Source = "a.resource";
    old.resource.m_Size = 77;
    Stored stored = Store(old, "AudioClip");
    ClipPtr read(NewClip());
    // Set by hand before the read, so a field left alone can be told from one the reader cleared
    // to false.
    read->m_Ambisonic = true;
    CheckedReadInto(*read, stored);
    EXPECT_EQ(2, read->m_Channels);
    EXPECT_EQ(22050, read->m_Frequency);
    EXPECT_EQ(1.5f, read->m_Length);
    EXPECT_TRUE(read->m_Ambisonic); // not stored: as it was
    EXPECT_EQ(old.resource, read->m_Resource);
    EXPECT_EQ(1, read->m_CompressionFormat);
}

// ---- loading ---------------------------------------------------------------------------------

class AudioClipLoadTests : public SoundTest
{
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        // Clip code asks for the manager globally, so m_Audio must be in the slot before any clip
        // awakes.
        SetManagerBySlot(ManagerContext::kAudioManager, m_Audio);
    }
    void TearDown() override
    {
        // Clips go first: releasing their sounds goes through the sound manager, which must still
        // be reachable.
        m_Clips.clear();
        SetManagerBySlot(ManagerContext::kAudioManager, nullptr);
        SoundTest::TearDown();
    }
    // The reference stays good when m_Clips grows, since only the owning pointers move and not the
    // clips. It ends when its entry is removed.
    AudioClip& Clip(const StreamedResource& resource, int32_t loadType, bool preload)
    {
        m_Clips.emplace_back(NewClip());
        AudioClip& clip = *m_Clips.back();
        clip.SetName("clip under test");
        clip.m_Resource = resource;
        clip.m_LoadType = loadType;
        clip.m_PreloadAudioData = preload;
        // Set by hand, not read from the file, so a clip on a 4800-sample ramp also reports a
        // length of 1 second until it is changed.
        clip.m_Channels = 1;
        clip.m_Frequency = 48000;
        clip.m_Length = 1.0f;
        return clip;
    }
    std::vector<ClipPtr> m_Clips;
};

// Runs the three ways to a sound side by side on one file, then the streamed case, checking the
// load state before and after each step.
TEST_F(AudioClipLoadTests, ThreadedDirectAndOnDemandPaths)
{
    const StreamedResource resource = WriteWav("ramp.wav", Ramp(48000));

    AudioClip& threaded = Clip(resource, kClipCompressedInMemory, true);
    // Joined at once: the two awakes run on different threads but never at the same time, which is
    // the order a load keeps.
    std::thread loader([&] { threaded.AwakeFromLoadThreaded(); });
    loader.join();
    EXPECT_TRUE(threaded.HasPendingSound());
    EXPECT_EQ(SoundHandle::None, threaded.GetLoadState()); // made, not yet registered
    threaded.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_FALSE(threaded.HasPendingSound());
    EXPECT_EQ(SoundHandle::Loaded, threaded.GetLoadState());

    AudioClip& direct = Clip(resource, kClipDecompressOnLoad, true);
    // No threaded awake ran, so there is no pending instance and no failed try, and AwakeFromLoad
    // loads the clip itself.
    direct.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(SoundHandle::Loaded, direct.GetLoadState());

    AudioClip& onDemand = Clip(resource, kClipDecompressOnLoad, false);
    onDemand.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(SoundHandle::None, onDemand.GetLoadState());
    EXPECT_EQ(1.0f, onDemand.GetLength()); // the stored length before the sound loads
    // The first request for a channel makes the sound that the awake left out.
    SoundChannel channel = onDemand.CreateChannel(true, 0);
    EXPECT_TRUE(channel);
    EXPECT_EQ(SoundHandle::Loaded, onDemand.GetLoadState());

    // A streamed clip on two sources: one instance per channel.
    AudioClip& streamed = Clip(resource, kClipStreaming, true);
    // Preload is set, yet a streaming clip is left out by both awakes, so it has no sound until
    // AcquireSound.
    streamed.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(SoundHandle::None, streamed.GetLoadState());
    ASSERT_TRUE(streamed.AcquireSound());
    SoundChannel first = streamed.CreateChannel(true, 0);
    // Kept before the second AcquireSound replaces the clip's handle, so the two records can be
    // compared at the end.
    SoundHandle firstSound = streamed.GetSound();
    ASSERT_TRUE(streamed.AcquireSound());
    SoundChannel second = streamed.CreateChannel(true, 0);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_FALSE(firstSound.IsSameRecord(streamed.GetSound()));
}

// Three clips whose sounds changed after their awake are listed by the sound manager. Ending play
// mode must empty that list and leave no sound loaded.
TEST_F(AudioClipLoadTests, TheEndOfPlayModeUnloadsOnDemandClipsAndRestoresPreloadedOnes)
{
    const StreamedResource resource = WriteWav("ramp.wav", Ramp(4800));
    AudioClip& onDemand = Clip(resource, kClipDecompressOnLoad, false);
    onDemand.AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_TRUE(onDemand.AcquireSound());
    AudioClip& preloaded = Clip(resource, kClipDecompressOnLoad, true);
    preloaded.AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_EQ(SoundHandle::Loaded, preloaded.GetLoadState());
    // Gets this clip listed the other way round: it lost its preloaded sound, while the other two
    // gained one through AcquireSound.
    ASSERT_TRUE(preloaded.UnloadSound());
    // A third, destroyed while listed, leaves the list with its node.
    AudioClip& gone = Clip(resource, kClipDecompressOnLoad, false);
    gone.AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_TRUE(gone.AcquireSound());
    ASSERT_EQ(3, m_Sounds->CountModifiedClips());
    // Destroys gone, the last clip added, so its reference must not be used from here on.
    m_Clips.pop_back();
    ASSERT_EQ(2, m_Sounds->CountModifiedClips());

    ASSERT_EQ(SoundHandle::Loaded, onDemand.GetLoadState());
    GlobalCallbacks::Get().ExitPlayMode().Invoke();
    EXPECT_EQ(SoundHandle::None, onDemand.GetLoadState()) << "its sounds were given back";
    EXPECT_EQ(SoundHandle::None, preloaded.GetLoadState()) << "made in code: nothing to read again";
    EXPECT_EQ(0, m_Sounds->CountModifiedClips());
    EXPECT_EQ(0, m_Sounds->CountLoaded());
}

TEST_F(AudioClipLoadTests, StartTimeBecomesTheStartDelayWords)
{
    AudioClip& clip = Clip(WriteWav("ramp.wav", Ramp(4800)), kClipDecompressOnLoad, true);
    // The halves differ, so swapped or cut words would show: the 64-bit value 12884976453 splits
    // into a high word of 3 and a low word of 0x12345.
    const uint64_t start = (uint64_t(3) << 32) | 0x12345u;
    SoundChannel channel = clip.CreateChannel(true, start);
    ASSERT_TRUE(channel);
    // Start at 0, which neither expected word equals, so a call that fills in nothing fails.
    uint32_t high = 0, low = 0;
    ASSERT_EQ(AudioKit::ResultOk, channel->getDelay(AudioKit::DelayDspClockStart, &high, &low));
    EXPECT_EQ(3u, high);
    EXPECT_EQ(0x12345u, low);
}

TEST_F(AudioClipLoadTests, UnloadingWhileLoadingWarnsAndWaits)
{
    AudioClip& clip = Clip(WriteWav("ramp.wav", Ramp(48000)), kClipCompressedInMemory, true);
    // With background loading, CreateSoundHandle comes back while the sound is still being read,
    // which is the state this test needs.
    clip.m_LoadInBackground = true;
    // UnloadSound has to wait for the running load, so a wait that never ended would hang here.
    TestWatchdog watchdog("unload while loading");
    clip.CreateSoundHandle();
    // Registered loading; the frame's update would advance it.
    ASSERT_EQ(SoundHandle::LoadingBank, clip.GetLoadState());
    TestLogCapture log;
    EXPECT_TRUE(clip.UnloadSound());
    EXPECT_TRUE(HasMessage(log, "Dynamically unloading a sound that hasn't finished loading yet."));
    EXPECT_EQ(SoundHandle::None, clip.GetLoadState());
    // Nothing may be left to dispose of or to finish, which shows that the unload waited instead
    // of putting the work off.
    EXPECT_EQ(0, m_Sounds->CountDisposed());
    EXPECT_EQ(0, m_Sounds->CountLoading());
}

// Each bad clip goes through the threaded and the direct load, and the first message logged must
// name the cause.
TEST_F(AudioClipLoadTests, StoredFieldsThatCannotBeASoundAreRefusedByName)
{
    const StreamedResource good = WriteWav("ramp.wav", Ramp(4800));
    StreamedResource pastEnd = good;
    // The size is kept, so the whole range moves 16 bytes on and its end leaves the file.
    pastEnd.m_Offset = 16;
    StreamedResource huge = good;
    // Here offset plus size wraps round 64 bits: with a size of 100 the sum would be 95, which a
    // plain comparison of the end would take as inside the file.
    huge.m_Offset = UINT64_MAX - 4;
    StreamedResource missing = good;
    missing.m_Source = (m_Scratch.Path() + "/none.resource").c_str();
    StreamedResource corrupt = WriteWav("corrupt.wav", Ramp(10));
    {
        // Opened for update, so the file keeps its length and only its first 12 bytes, the RIFF
        // and WAVE header, are overwritten. The range check still passes and the failure comes
        // from the kit.
        std::FILE* file = std::fopen(corrupt.m_Source.c_str(), "r+b");
        ASSERT_NE(nullptr, file);
        std::fwrite("JUNKJUNKJUNK", 1, 12, file);
        std::fclose(file);
    }
    struct Case
    {
        const char* what;
        StreamedResource resource;
        int32_t frequency, channels;
        const char* error;
    };
    const Case cases[] = {
        { "range past the end", pastEnd, 48000, 1, "runs past the end of" },
        { "offset near 2^64", huge, 48000, 1, "runs past the end of" },
        { "frequency 0", good, 0, 1, "a frequency of 0 Hz" },
        { "no channels", good, 48000, 0, "and 0 channels" },
        { "missing file", missing, 48000, 1, "is not found" },
        { "corrupt bytes", corrupt, 48000, 1, "Cannot create FMOD::Sound instance" },
    };
    // Six cases by two paths make twelve clips, each with its own log.
    for (const Case& c : cases)
        for (bool threaded : { false, true })
        {
            AudioClip& clip = Clip(c.resource, kClipDecompressOnLoad, true);
            clip.m_Frequency = c.frequency;
            clip.m_Channels = c.channels;
            TestLogCapture log;
            if (threaded)
            {
                // A failure is logged on this thread, and the direct awake below then finds the
                // try already made.
                std::thread loader([&] { clip.AwakeFromLoadThreaded(); });
                loader.join();
            }
            clip.AwakeFromLoad(kDidLoadFromDisk);
            EXPECT_EQ(SoundHandle::None, clip.GetLoadState()) << c.what;
            // A channel request tries to load on demand, so it must be refused as well.
            EXPECT_FALSE(clip.CreateChannel(false, 0)) << c.what;
            ASSERT_FALSE(log.Messages().empty()) << c.what;
            EXPECT_NE(std::string::npos, log.Messages()[0].find(c.error)) << c.what << ": " << log.Messages()[0];
            // The kit's own error need not name the clip; those from the check of the stored
            // fields must.
            if (std::string(c.error).find("FMOD") == std::string::npos)
            {
                EXPECT_NE(std::string::npos, log.Messages()[0].find("\"clip under test\"")) << c.what;
            }
        }
    // The good one still loads.
    AudioClip& clip = Clip(good, kClipDecompressOnLoad, true);
    // Shows that the refusals above left the sound system able to load a sound.
    clip.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(SoundHandle::Loaded, clip.GetLoadState());
}

// ---- restarts while the loading thread makes sounds -------------------------------------------

TEST_F(AudioClipLoadTests, SoundMadeBeforeARestartIsMadeAgainOnTheNewSystem)
{
    AudioClip& clip = Clip(WriteWav("ramp.wav", Ramp(4800)), kClipCompressedInMemory, true);
    std::thread loader([&] { clip.AwakeFromLoadThreaded(); });
    loader.join();
    ASSERT_TRUE(clip.HasPendingSound());
    // The restart frees every kit sound of the old system, the pending one's too.
    m_Audio->ReloadSoundSystem();
    // The restart ended the manager that m_Sounds pointed to, so it is fetched again.
    m_Sounds = GetSoundManager();
    ASSERT_NE(nullptr, m_Sounds);
    TestLogCapture log;
    // The generation noted on the loading thread no longer matches, so the pending instance is
    // dropped and the clip is loaded directly.
    clip.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_FALSE(clip.HasPendingSound());
    EXPECT_EQ(SoundHandle::Loaded, clip.GetLoadState());
    EXPECT_TRUE(clip.CreateChannel(true, 0));
    // The remake must be silent. Messages()[0] is evaluated only when the expectation fails, and
    // then there is a message to show.
    EXPECT_TRUE(log.Messages().empty()) << log.Messages()[0];
}

// One thread makes sounds while this one restarts the system over and over. Whichever system a
// pending sound came from, each clip must end up loaded and able to play.
TEST_F(AudioClipLoadTests, RestartsRacingTheLoadingThreadLeaveEveryClipItsSound)
{
    TestWatchdog watchdog("restarts racing the loading thread");
    const StreamedResource resource = WriteWav("ramp.wav", Ramp(4800));
    constexpr int kClips = 64;
    std::vector<AudioClip*> clips;
    for (int i = 0; i < kClips; ++i)
    {
        AudioClip& clip = Clip(resource, kClipCompressedInMemory, true);
        // Every other clip reads in the background: its kit sound is made on the read thread.
        clip.m_LoadInBackground = (i % 2) == 1;
        clips.push_back(&clip);
    }
    std::atomic<int> loaded { 0 };
    std::atomic<int> restarts { 0 };
    std::thread loader([&] {
        // Paced by the restarts, so that about eight of them overlap the loads.
        for (int i = 0; i < kClips; ++i)
        {
            // Clips 0 to 7 wait for one restart, 8 to 15 for two, and 56 to 63 for eight. The wait
            // ends because the loop below keeps restarting until all 64 are counted.
            while (restarts.load() < 1 + i / 8)
                std::this_thread::yield();
            clips[size_t(i)]->AwakeFromLoadThreaded();
            // Counted after the awake returns, so the restarts go on until the last clip has been
            // tried.
            loaded.fetch_add(1);
            std::this_thread::yield();
        }
    });
    while (loaded.load() < kClips)
    {
        m_Audio->ReloadSoundSystem();
        restarts.fetch_add(1);
    }
    // From here one thread is left, so the manager fetched next is not replaced under the test.
    loader.join();
    m_Sounds = GetSoundManager();
    ASSERT_NE(nullptr, m_Sounds);
    {
        // A background read that ends while the system is closed reports it; the clip loads again.
        TestLogCapture log;
        // Clips made under the last generation are registered as they are; those from earlier ones
        // are dropped and made again.
        for (AudioClip* clip : clips)
            clip->AwakeFromLoad(kDidLoadFromDisk);
        // Background clips reach Loaded only as updates advance them, so the check is repeated
        // after updates and fails at the first clip not yet loaded.
        ASSERT_TRUE(UpdateUntil([&] {
            for (AudioClip* clip : clips)
                if (clip->GetLoadState() != SoundHandle::Loaded)
                    return false;
            return true;
        })) << "after " << restarts.load() << " restarts";
    }
    for (AudioClip* clip : clips)
    {
        EXPECT_FALSE(clip->HasPendingSound());
        // Loaded alone could describe a sound of a closed system; getting a channel shows that the
        // sound works on the present one.
        EXPECT_TRUE(clip->CreateChannel(true, 0));
    }
}
