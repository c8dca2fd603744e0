// Starting the kit system from the settings: the output groups, the disabled state, speaker
// modes, sample rates, buffer lengths, the output fall-backs, and what a reload rebuilds.
#include "Modules/Audio/Public/AudioManagerTestFixture.h"

#include "Modules/Audio/Public/AudioStartOptions.h"
#include "Platform/AudioKit/AudioKitTestHooks.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Core/BootConfig/BootConfigData.h"
#include "TestSupport/Core/ConsoleCapture.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

using AudioKit::TestHooks::TakeCallLog;

namespace
{
// Adds nothing to the fixture; the derived name gives these tests a suite of their own while SetUp
// still resets the kit hooks and chooses the memory output before each one.
class AudioManagerStartTests : public AudioManagerTest
{
};

// Asks the kit and not the manager's m_DefaultSpeakerMode, because the two differ once a mode is
// lowered to fit the driver. The system must be running, as the pointer is used directly.
int32_t KitSpeakerMode(const AudioManager& m)
{
    int32_t mode = 0;
    EXPECT_EQ(AudioKit::ResultOk, m.GetFMODSystem()->GetSpeakerMode(&mode));
    return mode;
}

int32_t KitOutput(const AudioManager& m)
{
    // Starting at -1 keeps an unwritten result from reading as 0, the type ParseAudioOutputOption
    // gives when nothing is chosen.
    int32_t type = -1;
    EXPECT_EQ(AudioKit::ResultOk, m.GetFMODSystem()->GetOutput(&type));
    return type;
}

// Compares whole lines, arguments included, so a changed number in a call counts as a missing
// line; CallsStartingWith is the looser, prefix search.
bool Contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}
} // namespace

TEST_F(AudioManagerStartTests, DefaultsBuildTheFourOutputGroupsUnderTheMasterAndTheClockRuns)
{
    AudioManager& m = *MakeStarted();
    ASSERT_NE(nullptr, m.GetFMODSystem());
    EXPECT_EQ(AudioKit::OutputMemory, KitOutput(m));
    EXPECT_EQ(std::vector<std::string>({ "FX_IgnoreVol", "NoFX_IgnoreVol" }), ChildGroupNames(m.GetChannelGroup_FMODMaster()));
    EXPECT_EQ(std::vector<std::string>({ "FX_UseVol" }), ChildGroupNames(m.GetChannelGroup_FX_IgnoreVolume()));
    EXPECT_EQ(std::vector<std::string>({ "NoFX_UseVol" }), ChildGroupNames(m.GetChannelGroup_NoFX_IgnoreVolume()));
    EXPECT_TRUE(ChildGroupNames(m.GetChannelGroup_FX_UseVolume()).empty());

    const std::vector<std::string> log = TakeCallLog();
    // The order is part of the check: the plug-in is registered before the recorder made for it,
    // and the output, speaker mode, buffer and format are set before Init. Only the first 13 calls
    // are compared, so later ones may change freely; the min keeps a shorter log a plain mismatch
    // instead of a read past its end.
    EXPECT_EQ(std::vector<std::string>({ "CreateSystem", "SetFileSystem", "RegisterOutputPlugin TrelmAudioRenderer",
                                         "CreateOutputRecorder 1 1 1", "SetStreamBufferSize 64000 4", "SetCallback", "Set3DRolloffCallback", "SetOutput 100",
                                         "SetSpeakerMode 2", "SetDSPBufferSize 1024 4", "SetSoftwareFormat 48000", "SetSoftwareChannels 32",
                                         "Init 512" }),
              std::vector<std::string>(log.begin(), log.begin() + std::min<size_t>(log.size(), 13)));
    EXPECT_EQ(48000, m.GetOutputSampleRate());
    EXPECT_EQ(1024, m.GetDSPBufferSize());
    EXPECT_EQ(1024, m.m_DSPBufferSize);
    EXPECT_EQ(1, m.GetNumOutputDrivers());
    EXPECT_EQ(0u, m.GetDSPClock());
    // Nothing has been mixed yet, so the clock still reads 0. Mixing 2048 frames, two buffers of
    // 1024, must move the kit's clock and the effect host's tick by exactly that much.
    ASSERT_EQ(AudioKit::ResultOk, m.GetFMODSystem()->MixFrames(2048));
    EXPECT_EQ(2048u, m.GetDSPClock());
    EXPECT_EQ(2048u, m.GetEffectHostData().dspTick.load()) << "the master unit counts what it passes";
    EXPECT_EQ(48000, m.GetEffectHostData().sampleRate.load());
    // The -1 values cannot be taken for the expected 0 and 1 if the call writes nothing.
    float doppler = -1, distance = -1, rolloff = -1;
    m.GetFMODSystem()->Get3DSettings(&doppler, &distance, &rolloff);
    EXPECT_EQ(0.0f, doppler);
    EXPECT_EQ(1.0f, distance);
    EXPECT_EQ(1.0f, rolloff);
}

TEST_F(AudioManagerStartTests, DisabledAudioMakesNoKitCallAndAnswersZero)
{
    AudioManager& m = *Make();
    // Set between Make and AwakeFromLoad, since MakeStarted would already have started the system.
    m.m_DisableAudio = true;
    m.AwakeFromLoad(0);
    EXPECT_FALSE(m.InitSoundSystem(0));
    m.ReloadSoundSystem();
    m.CloseSoundSystem();
    // Taken before the getters below, so the empty log speaks for the load, the init, the reload
    // and the close.
    EXPECT_TRUE(TakeCallLog().empty());
    EXPECT_EQ(nullptr, m.GetFMODSystem());
    EXPECT_FALSE(m.GetChannelGroup_FX_IgnoreVolume() || m.GetChannelGroup_NoFX_UseVolume());
    EXPECT_EQ(0u, m.GetDSPClock());
    EXPECT_EQ(0, m.GetOutputSampleRate());
    EXPECT_EQ(0, m.GetDSPBufferSize());
    EXPECT_EQ(0, m.GetNumOutputDrivers());
    EXPECT_FALSE(m.SelectOutputDevice(nullptr));
}

TEST_F(AudioManagerStartTests, SpeakerModesFromDataAndTheDriver)
{
    // The setting and the kit's mode are checked apart. Out-of-range values are corrected in the
    // setting itself, 0 to 1 and 9 to 7, whereas 6 on a stereo driver stays 6 in the setting and
    // only the kit runs at 2.
    struct Case
    {
        int32_t stored;
        int32_t driverMode;
        int32_t settingAfterLoad;
        int32_t kitMode;
    };
    const Case cases[] = {
        { 0, AudioKit::SpeakerStereo, 1, 1 },
        { 9, AudioKit::SpeakerStereo, 7, 7 },  // matrix surround is never lowered
        { 6, AudioKit::SpeakerStereo, 6, 2 },  // 7.1 on a stereo driver
        { 6, AudioKit::Speaker7Point1, 6, 6 },
        { 5, AudioKit::SpeakerQuad, 5, 3 },
    };
    for (const Case& c : cases)
    {
        // Replaces the driver list for this row; it must be in place before the load, which fits
        // the kit's mode to the driver's.
        AudioKit::TestHooks::SetMemoryDrivers({ { "Speakers", 48000, c.driverMode, false } });
        AudioManager& m = *Make();
        m.m_DefaultSpeakerMode = c.stored;
        m.CheckConsistency();
        m.AwakeFromLoad(0);
        ASSERT_NE(nullptr, m.GetFMODSystem()) << c.stored;
        EXPECT_EQ(c.settingAfterLoad, m.m_DefaultSpeakerMode) << c.stored;
        EXPECT_EQ(c.kitMode, KitSpeakerMode(m)) << c.stored << " on driver mode " << c.driverMode;
        // Empties the log so that it holds only the second load. That load has to compare setting
        // with setting: measured against the kit's mode, a stored 6 running as 2 would look
        // changed and rebuild the system each time.
        TakeCallLog();
        m.AwakeFromLoad(0);
        EXPECT_TRUE(CallsStartingWith(TakeCallLog(), "Close").empty()) << "a lowered mode is not a changed setting";
        Destroy(&m);
    }
}

// Three starts with different requests: 0 leaves the rate to the kit, 22050 is accepted as given,
// and a refused 44100 falls back to 48000 with one warning.
TEST_F(AudioManagerStartTests, SampleRates)
{
    {
        AudioManager& m = *Make();
        TestLogCapture log;
        m.AwakeFromLoad(0);
        EXPECT_EQ(48000, m.GetOutputSampleRate()) << "0 keeps the kit's rate";
        EXPECT_EQ(0u, log.Count());
        Destroy(&m);
    }
    {
        AudioManager& m = *Make();
        m.m_SampleRate = 22050;
        m.AwakeFromLoad(0);
        EXPECT_EQ(22050, m.GetOutputSampleRate());
        Destroy(&m);
    }
    // Arranged only after the first two managers are gone, so the refusal affects just the last
    // start.
    AudioKit::TestHooks::RefuseSampleRate(44100);
    AudioManager& m = *Make();
    m.m_SampleRate = 44100;
    TestLogCapture log;
    m.AwakeFromLoad(0);
    EXPECT_EQ(48000, m.GetOutputSampleRate());
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("FMOD failed to set the software format to the custom sample rate 44100, trying software fallback rate 48000", log.Messages()[0]);
    EXPECT_EQ(LogMode::kWarning, log.Modes()[0]);
    EXPECT_EQ(44100, m.m_SampleRate) << "the setting stays as asked";
}

// Mended: without a sound device the start printed a dozen of ALSA's lines and two errors
// before falling back; the device list is asked quietly and the one fall-back line says so.
TEST_F(AudioManagerStartTests, FailingOutputFallsBackToNoSoundThenDisablesAudio)
{
    // Expected twice in the first case, once for each failed attempt on the chosen output.
    const std::string failed = "FMOD failed to initialize the output device.: \"" + std::string(AudioKit::ResultText(60)) + "\" (60)";
    const struct
    {
        const char* name;
        std::function<void()> arrange;
        std::vector<std::string> logged;
        // Counts attempts over the whole fall-back. In the first case two Inits fail, at the
        // selected rate and again at the driver's, and the third succeeds on no-sound; with no
        // device to be found, a single Init on no-sound is enough.
        size_t inits;
    } cases[] = {
        {"an output that does not start", [] { AudioKit::TestHooks::FailOutputInit(AudioKit::OutputMemory, true); },
         {failed,
          "Forced to initialize FMOD to to the device driver's system output rate 48000, this may impact performance and/or give "
          "inconsistent experiences compared to selected sample rate 48000",
          failed},
         3},
        {"no sound device",
         [] {
             AudioKit::TestHooks::HideOutputDevices(true);
             // Clears the "memory" choice made by SetUp; with it in place the start would take the
             // memory output and never miss the hidden devices.
             GetBootConfigData().Set("audio-output", nullptr);
         },
         {}, 1},
    };
    // The wording depends on the session, and so does the emulated-output flag checked below. This
    // notice is looked for in the console text, not among the captured log messages.
    const std::string notice = IsInteractiveSession()
        ? "FMOD failed to initialize any audio devices, running on emulated software output with no sound. Please check your audio drivers and/or hardware for malfunction.\n"
        : "FMOD initialized on nosound output\n";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.arrange();
        AudioManager& m = *Make();
        TestLogCapture log;
        ConsoleCapture console;
        m.AwakeFromLoad(0);
        ASSERT_NE(nullptr, m.GetFMODSystem());
        EXPECT_EQ(AudioKit::OutputNoSound, KitOutput(m));
        EXPECT_EQ(c.logged, log.Messages());
        const std::string text = console.Text();
        EXPECT_NE(std::string::npos, text.find(notice)) << text;
        // The first and the last occurrence being at the same place means the notice was printed
        // exactly once.
        EXPECT_EQ(text.find(notice), text.rfind(notice)) << "one line";
        EXPECT_EQ(IsInteractiveSession(), m.IsRunningOnEmulatedOutput());
        EXPECT_EQ(c.inits, CallsStartingWith(TakeCallLog(), "Init").size());
        Destroy(&m);
    }
    // The hooks set by the cases above still hold, as nothing resets them within a test, so once
    // no-sound fails too there is no output left to fall back to.
    AudioKit::TestHooks::FailOutputInit(AudioKit::OutputNoSound, true);
    AudioManager& m = *Make();
    TestLogCapture log;
    m.AwakeFromLoad(0);
    EXPECT_EQ(nullptr, m.GetFMODSystem());
    EXPECT_TRUE(m.IsAudioDisabled());
    ASSERT_FALSE(log.Messages().empty());
    EXPECT_EQ("Unable to initalize any audio device (even FMOD nosound device), please check your audio drivers and/or hardware for malfunction",
              log.Messages().back());
    EXPECT_TRUE(Contains(TakeCallLog(), "Release"));
    // A second load must not try again: the failed start has disabled audio, so the load leaves
    // the log empty.
    m.AwakeFromLoad(0);
    EXPECT_TRUE(TakeCallLog().empty()) << "disabled for the rest of the run";
}

TEST_F(AudioManagerStartTests, RequestedBufferLengthZeroKeepsTheFirstDefaultAcrossReloads)
{
    AudioManager& m = *MakeStarted();
    EXPECT_EQ(1024, m.GetDSPBufferSize());
    // Another length has to be in force before 0 is asked for; straight after the start, keeping
    // the current length and returning to the default would both give 1024.
    m.SetRequestedDSPBufferSize(512);
    m.AwakeFromLoad(0);
    EXPECT_EQ(512, m.GetDSPBufferSize());
    EXPECT_EQ(512, m.m_DSPBufferSize);
    m.SetRequestedDSPBufferSize(0);
    m.AwakeFromLoad(0);
    EXPECT_EQ(1024, m.GetDSPBufferSize()) << "the default first reported, not the 512 in force before";
    EXPECT_EQ(1024, m.m_DSPBufferSize);
}

TEST_F(AudioManagerStartTests, ABufferChangeRebuildsTheSystemAndAVolumeChangeDoesNot)
{
    AudioManager& m = *MakeStarted();
    // Kept to tell a rebuild from an update in place: the same handle after a load means the
    // groups survived, a different one means they were made again.
    const AudioKit::ChannelGroup oldGroup = m.GetChannelGroup_FX_UseVolume();
    TakeCallLog();

    m.SetVolume(0.25f);
    m.SetRolloffScale(4.0f);
    m.AwakeFromLoad(0);
    std::vector<std::string> log = TakeCallLog();
    EXPECT_TRUE(CallsStartingWith(log, "Close").empty() && CallsStartingWith(log, "Init").empty());
    EXPECT_EQ(oldGroup, m.GetChannelGroup_FX_UseVolume());
    float volume = 0;
    m.GetChannelGroup_FX_UseVolume().GetVolume(&volume);
    EXPECT_EQ(0.25f, volume);
    m.GetChannelGroup_NoFX_UseVolume().GetVolume(&volume);
    EXPECT_EQ(0.25f, volume);
    m.GetChannelGroup_FX_IgnoreVolume().GetVolume(&volume);
    EXPECT_EQ(1.0f, volume) << "ignore-volume groups keep 1";
    EXPECT_EQ(0.25f, m.GetVolume());

    m.SetRequestedDSPBufferSize(256);
    m.AwakeFromLoad(0);
    log = TakeCallLog();
    // An assertion and not an expectation, because the next lines index the first two entries.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ("OutputRecorder.Release", log[0]) << "the recorder goes first";
    EXPECT_EQ("Close", log[1]);
    EXPECT_TRUE(Contains(log, "SetDSPBufferSize 256 4"));
    EXPECT_TRUE(Contains(log, "Init 512"));
    // Two ignore-volume groups and the use-volume group under each make four, so a rebuild creates
    // the whole tree again.
    EXPECT_EQ(4u, CallsStartingWith(log, "CreateChannelGroup").size());
    EXPECT_EQ(256, m.GetDSPBufferSize());
    EXPECT_FALSE(oldGroup == m.GetChannelGroup_FX_UseVolume());
    EXPECT_EQ(std::vector<std::string>({ "FX_UseVol" }), ChildGroupNames(m.GetChannelGroup_FX_IgnoreVolume()));
    m.GetChannelGroup_FX_UseVolume().GetVolume(&volume);
    EXPECT_EQ(0.25f, volume) << "the volume is applied to the new groups";

    // The unary plus turns each lambda into a plain function pointer; without it the four would
    // have different types and the list could not be deduced. Each change gets its own load, so
    // each must cause a rebuild by itself.
    for (auto change : { +[](AudioManager& a) { a.SetRealVoiceCount(8); }, +[](AudioManager& a) { a.SetVirtualVoiceCount(64); },
                         +[](AudioManager& a) { a.SetSampleRate(32000); }, +[](AudioManager& a) { a.SetSpeakerMode(1); } })
    {
        change(m);
        m.AwakeFromLoad(0);
        EXPECT_EQ("OutputRecorder.Release", TakeCallLog().front());
    }
    // The settings add up over the loop: the 32000 set in the third step must also survive the
    // rebuild caused by the speaker mode in the fourth.
    EXPECT_EQ(32000, m.GetOutputSampleRate());
    EXPECT_EQ(1, KitSpeakerMode(m));
}

TEST_F(AudioManagerStartTests, BootOptionChoosesTheOutput)
{
    // Checks the parser alone, without a manager. A path is expected only for the wav form, where
    // it is what follows the prefix: "wav:/tmp/out.wav" gives "/tmp/out.wav".
    struct Case
    {
        const char* value;
        int32_t type;
        const char* path;
    };
    for (const Case& c : { Case { "memory", AudioKit::OutputMemory, "" }, Case { "none", AudioKit::OutputNoSound, "" },
                           Case { "wav:/tmp/out.wav", AudioKit::OutputWaveFile, "/tmp/out.wav" }, Case { nullptr, 0, "" } })
    {
        const AudioOutputChoice choice = ParseAudioOutputOption(c.value);
        EXPECT_EQ(c.type, choice.outputType) << (c.value ? c.value : "(none)");
        EXPECT_STREQ(c.path, choice.wavPath.c_str());
    }
    // A rejected value gives type 0, the same as no option, so the warning is what sets the two
    // apart. "wav:" is among them because it names no file. The capture is made inside the loop to
    // count one warning per value.
    for (const char* bad : { "wav:", "speakers", "" })
    {
        TestLogCapture log;
        EXPECT_EQ(0, ParseAudioOutputOption(bad).outputType) << bad;
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(LogMode::kWarning, log.Modes()[0]);
    }
}

TEST_F(AudioManagerStartTests, SessionSettingsFromThePlayerSettings)
{
    // In these rows recording gives category 4 whether or not others are muted; without it, muting
    // gives 2 and no muting 1. Mixing is the opposite of muting, and the speaker is forced only in
    // the row that both records and asks for it.
    struct Case
    {
        bool record, mute, forceSpeakers;
        int32_t category;
        uint8_t force, mix;
    };
    PlayerSettings* player = CreateObjectFromCode<PlayerSettings>();
    for (const Case& c : { Case { false, false, false, 1, 0, 1 }, Case { false, true, false, 2, 0, 0 }, Case { true, true, true, 4, 1, 0 },
                           Case { true, false, false, 4, 0, 1 } })
    {
        // One object serves the whole loop, so each row writes all three flags and nothing carries
        // over from the row before.
        player->prepareIOSForRecording = c.record;
        player->muteOtherAudioSources = c.mute;
        player->forceIOSSpeakersWhenRecording = c.forceSpeakers;
        const AudioSessionData session = AudioSessionFromPlayerSettings(player);
        EXPECT_EQ(c.category, session.category);
        EXPECT_EQ(c.force, session.forceSpeakerOutput);
        EXPECT_EQ(c.mix, session.mixWithOthers);
    }
    // The fixture tracks only managers, so the test destroys this object itself.
    Object::DestroyObject(player);
    EXPECT_EQ(1, AudioSessionFromPlayerSettings(nullptr).category);
}

TEST_F(AudioManagerStartTests, RunsOnSdlsDummyDriver)
{
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    // Copied because the pointer from getenv may no longer be valid once setenv has changed the
    // variable.
    const std::string saved = previous != nullptr ? previous : "";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Without a boot choice the start takes the automatic output, which here ends at SDL's dummy
    // driver; TearDown puts "memory" back.
    GetBootConfigData().Set("audio-output", nullptr);
    AudioManager& m = *MakeStarted();
    ASSERT_NE(nullptr, m.GetFMODSystem());
    EXPECT_EQ(AudioKit::OutputAutomatic, KitOutput(m));
    EXPECT_EQ(std::vector<std::string>({ "FX_IgnoreVol", "NoFX_IgnoreVol" }), ChildGroupNames(m.GetChannelGroup_FMODMaster()));
    // Destroyed here and not in TearDown, so the system closes while the variable still names the
    // dummy driver.
    Destroy(&m);
    // A variable that was not set before is removed again, since leaving it empty would not be the
    // same state.
    if (previous != nullptr)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

TEST_F(AudioManagerStartTests, SoundManagerFromAnotherThreadIsRefusedWithTheError)
{
    AudioManager& m = *MakeStarted();
    TestLogCapture log;
    // A marker that is never dereferenced: it is not null, so the null expected below can only
    // have come from the call.
    SoundManager* seen = reinterpret_cast<SoundManager*>(1);
    std::thread other([&] { seen = m.GetSoundManager(); });
    // The join has to come before seen is read; it orders the other thread's write before the
    // check.
    other.join();
    EXPECT_EQ(nullptr, seen);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Function SoundManager* GetSoundManager() may only be called from main thread!", log.Messages()[0]);
    EXPECT_EQ(LogMode::kError, log.Modes()[0]);
}

TEST_F(AudioManagerStartTests, DestroyingTheManagerReleasesTheSystem)
{
    AudioManager& m = *MakeStarted();
    // Drops the calls of the start, so the exact list below is that of the destruction alone.
    TakeCallLog();
    Destroy(&m);
    const std::vector<std::string> log = TakeCallLog();
    EXPECT_EQ(std::vector<std::string>({ "OutputRecorder.Release", "Close", "Release", "Close" }), log)
        << "the recorder first, then closed, then released (which closes)";
}

// The internal output recorder is made for the renderer output plug-in with the settings 1, 1 at
// every start, one alive at a time, and released first at close.
TEST_F(AudioManagerStartTests, TheOutputRecorderLivesWithTheRunningSystem)
{
    AudioManager& m = *MakeStarted();
    // Fetches the system on each call instead of keeping a pointer, so the count is always asked
    // of the one the manager holds now.
    auto recorders = [&m] {
        int count = -1;
        m.GetFMODSystem()->GetOutputRecorderCount(&count);
        return count;
    };
    ASSERT_TRUE(m.GetOutputRecorder());
    uint32_t plugin = 0;
    int32_t first = 0, second = 0;
    ASSERT_EQ(AudioKit::ResultOk, m.GetOutputRecorder().GetSettings(&plugin, &first, &second));
    EXPECT_EQ(1u, plugin) << "the first plug-in registered with this system";
    EXPECT_EQ(1, first);
    EXPECT_EQ(1, second);
    EXPECT_EQ(1, recorders());

    m.SetRequestedDSPBufferSize(256);
    m.AwakeFromLoad(0);
    ASSERT_TRUE(m.GetOutputRecorder());
    EXPECT_EQ(1, recorders()) << "the reload released the first one";
    ASSERT_EQ(AudioKit::ResultOk, m.GetOutputRecorder().GetSettings(&plugin, nullptr, nullptr));
    // The number goes on from 1 to 2 across the reload, which shows the plug-in was registered
    // again and the new recorder tied to that registration.
    EXPECT_EQ(2u, plugin) << "made for this start's registration";

    // Copied before the close, because the manager's own handle is empty afterwards; the copy must
    // then answer as invalid and not reach a released recorder.
    const AudioKit::OutputRecorder last = m.GetOutputRecorder();
    m.CloseSoundSystem();
    EXPECT_FALSE(m.GetOutputRecorder());
    // Closing ends the recorder but keeps the system object, so the count can still be asked.
    EXPECT_EQ(0, recorders());
    EXPECT_EQ(AudioKit::ResultInvalidHandle, last.GetSettings(nullptr, nullptr, nullptr));
}
