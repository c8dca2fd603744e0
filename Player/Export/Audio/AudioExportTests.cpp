// The script API's audio classes over real sources and clips on the kit's memory output (48 kHz,
// blocks of 1024): what script code sees of volumes, priorities, pitch refusals, play, one-shots,
// stop, clips, lengths and the configuration notice, and the checks of the internal calls.
#include "Player/Export/ExportTestSupport.h"

#include "Modules/Audio/AudioModule.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Public/clip/AudioClip.h"
#include "Modules/Audio/Public/provider/AudioSampleProvider.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/AudioKitTestHooks.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Image.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Core/BootConfig/BootConfigData.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "TestSupport/Core/ScratchFolder.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Scripts/Engine/Audio/AudioClip.h"
#include "Scripts/Engine/Audio/AudioSampleProvider.h"
#include "Scripts/Engine/Audio/AudioSettings.h"
#include "Scripts/Engine/Audio/AudioSource.h"
#include "Tools/DataBuilder/AudioClipWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

// Named, not anonymous: the binding tests compile together.
namespace AudioExportTest
{
namespace TE = TrelmEngine;

// What the scripts' configuration handler heard.
struct NoticeHooks : public Tarnix::Object
{
    TARNIX_CLASS(NoticeHooks, Tarnix::Object)
public:
    static void Heard(bool deviceWasChanged) { s_Heard.push_back(deviceWasChanged); }
    // Unloads the audio module from inside the notice, the manager still running it.
    static void HeardAndUnload(bool deviceWasChanged)
    {
        // The call is recorded before the unload, so the test can still tell that the notice
        // arrived once the module is gone.
        s_Heard.push_back(deviceWasChanged);
        UnloadAudioModule();
    }
    // Static because the handlers are static methods with no instance to hold results. It grows
    // across calls and tests, so a test clears it before it counts.
    static inline std::vector<bool> s_Heard;
};

// Returns a new delegate over one of the two hook methods, picked by name. The class is registered
// on the first call only, since the initializer of a static local runs once in the process however
// many tests ask for a handler.
TE::AudioSettings::AudioConfigurationChangedCallback* NoticeHandler(const char* method = "Heard")
{
    static const bool s_Registered = [] {
        Tarnix::ClassBuilder<NoticeHooks>(Tarnix::Image::Create("ExportAudioTests.dll"), "Tests", "NoticeHooks")
            .Method("Heard", &NoticeHooks::Heard)
            .Method("HeardAndUnload", &NoticeHooks::HeardAndUnload);
        return true;
    }();
    (void)s_Registered;
    // The target is null because the hook methods are static. The 1 is the parameter count the
    // lookup matches, here the single bool; the provider hooks further down take two parameters
    // and pass 2.
    return static_cast<TE::AudioSettings::AudioConfigurationChangedCallback*>(Tarnix::Delegate::Create(
        TE::AudioSettings::AudioConfigurationChangedCallback::StaticClass(), nullptr, NoticeHooks::StaticClass()->FindOwnMethod(method, 1)));
}

// What the scripts' overflow handler heard, and on which thread.
struct OverflowHooks : public Tarnix::Object
{
    TARNIX_CLASS(OverflowHooks, Tarnix::Object)
public:
    static void Heard(TrelmEngine::Experimental::Audio::AudioSampleProvider* provider, uint32_t frames)
    {
        // The thread is noted at the moment of the call, which lets a test tell a call made on a
        // producer thread from one made on its own.
        s_Heard.push_back({provider, frames, std::this_thread::get_id()});
    }
    struct Entry
    {
        // Kept as a plain address and compared for identity only; it does not keep the wrapper
        // alive.
        void* provider;
        uint32_t frames;
        std::thread::id thread;
    };
    static inline std::vector<Entry> s_Heard;
};

// What the scripts' frames-available handler heard; one handler disposes its provider.
struct AvailableHooks : public Tarnix::Object
{
    TARNIX_CLASS(AvailableHooks, Tarnix::Object)
public:
    static void Heard(TrelmEngine::Experimental::Audio::AudioSampleProvider* provider, uint32_t frames)
    {
        s_Heard.push_back(frames);
        s_Provider = provider;
    }
    // Disposes the provider from inside its own notice, while the native side is still in the call
    // that raised it. It leaves s_Provider alone, so that field keeps what Heard stored last.
    static void HeardAndDispose(TrelmEngine::Experimental::Audio::AudioSampleProvider* provider, uint32_t frames)
    {
        s_Heard.push_back(frames);
        provider->Dispose();
    }
    static inline std::vector<uint32_t> s_Heard;
    static inline void* s_Provider = nullptr;
};

// SetUp prepares the file system, the read manager and the audio module, but no AudioManager: each
// test calls StartAudio itself, so it can change drivers or check the state without a manager
// first. AudioUpdate then applies what scripts asked for, and Mix renders the blocks that the
// tests listen to.
class AudioScriptApiTests : public ExportTest::Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        AudioKit::TestHooks::Reset();
        // Set before any manager exists, so that the one StartAudio creates comes up on the memory
        // output.
        GetBootConfigData().Set("audio-output", "memory");
        CreateFileSystem();
        CreateAsyncReadManager();
        LoadAudioModule();
    }
    void TearDown() override
    {
        // The handler is a static of the script class and would otherwise carry over into the next
        // test.
        TE::AudioSettings::s_OnAudioConfigurationChanged = nullptr;
        // Clips are held by instance ID, not by pointer, because some tests destroy a clip
        // themselves. Such an ID resolves to null here and is skipped, where a stored pointer
        // would dangle and be destroyed twice.
        for (int32_t id : m_Clips)
            if (Object* clip = Object::IDToPointer(id))
                Object::DestroyObject(clip);
        Fixture::TearDown();
        UnloadAudioModule();
        if (m_Audio != nullptr)
        {
            // The slot is emptied before the manager is destroyed, so that a lookup through the
            // slot cannot return a dead object.
            SetManagerBySlot(ManagerContext::kAudioManager, nullptr);
            Object::DestroyObject(m_Audio);
        }
        AudioKit::TestHooks::Reset();
        DestroyAsyncReadManager();
        ReleaseFileSystem();
    }

    AudioManager& StartAudio()
    {
        m_Audio = NewUnstartedAudioManager();
        // The manager goes into its slot before it awakes, so code that looks it up during the
        // start finds it.
        SetManagerBySlot(ManagerContext::kAudioManager, m_Audio);
        m_Audio->AwakeFromLoad(0);
        // An EXPECT and not an ASSERT: gtest's fatal assertions need a function that returns void,
        // and this one returns a reference.
        EXPECT_NE(nullptr, m_Audio->GetFMODSystem());
        return *m_Audio;
    }

    // A 48 kHz mono 16-bit clip of the samples, decompressed on load.
    AudioClip& Clip(const std::vector<float>& samples)
    {
        AudioClipSamples input;
        input.frequency = 48000;
        input.interleaved = samples;
        std::vector<uint8_t> wav;
        EXPECT_EQ("", EncodeAudioClip(input, AudioClipPcm, &wav));
        // The number of clips made so far names the file, so two clips in one test do not
        // overwrite each other's samples.
        const std::string path = m_Scratch.Path() + "/clip" + std::to_string(m_Clips.size()) + ".wav";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
        AudioClip* clip = static_cast<AudioClip*>(
            Object::CreateByType(Object::GetTypeStatic(), AudioClip::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
        clip->Reset();
        clip->m_Resource.m_Source = path.c_str();
        clip->m_Resource.m_Offset = 0;
        // Offset 0 and the full encoded size make the whole file the clip's resource. The fields
        // below are filled by hand to match the encoded data and must change with it: 38400
        // samples at 48000 Hz, for example, give a length of 0.8 seconds.
        clip->m_Resource.m_Size = wav.size();
        clip->m_LoadType = 0;
        clip->m_Channels = 1;
        clip->m_Frequency = 48000;
        clip->m_Length = float(samples.size()) / 48000.0f;
        m_Clips.push_back(clip->GetInstanceID());
        return *clip;
    }

    // The source gets its clip before the game object is activated, so activation already sees it.
    // Null makes a source without a clip.
    AudioSource& NativeSource(AudioClip* clip)
    {
        GameObject& gameObject = NewGameObject("speaker");
        GameObjectUtility::AddComponent(gameObject, Transform::GetTypeStatic());
        AudioSource* source = static_cast<AudioSource*>(GameObjectUtility::AddComponent(gameObject, AudioSource::GetTypeStatic()));
        source->SetClip(clip);
        gameObject.Activate();
        return *source;
    }
    // Both casts are unchecked, so T has to be the script class that belongs to the native
    // object's type.
    template<class T>
    T* Script(Object& native) { return static_cast<T*>(static_cast<Tarnix::Object*>(WrapperOf(&native))); }
    TE::AudioSource* ScriptSource(AudioClip* clip) { return Script<TE::AudioSource>(NativeSource(clip)); }

    // The player loop's audio update through the module.
    void AudioUpdate() { RunModuleCell(kAudioModule, "PostLateUpdate/UpdateAudio", ModuleFrame()); }
    // Renders the given number of frames and returns a copy of the interleaved samples, frames
    // times channels long, so results of earlier calls stay valid. It runs no audio update: a test
    // that has just called play or stop runs AudioUpdate first.
    std::vector<float> Mix(uint32_t frames)
    {
        AudioKit::System* system = m_Audio->GetFMODSystem();
        EXPECT_EQ(AudioKit::ResultOk, system->MixFrames(frames));
        const float* samples = nullptr;
        uint32_t mixed = 0;
        int channels = 0;
        EXPECT_EQ(AudioKit::ResultOk, system->GetMixedFrames(&samples, &mixed, &channels));
        return std::vector<float>(samples, samples + size_t(mixed) * size_t(channels));
    }
    int ChannelsPlaying()
    {
        int count = 0;
        m_Audio->GetFMODSystem()->GetChannelsPlaying(&count);
        return count;
    }

    AudioManager* m_Audio = nullptr;
    ScratchFolder m_Scratch;
    std::vector<int32_t> m_Clips;
};

// Takes the largest absolute sample over both channels, so a negative swing counts as well; an
// empty buffer gives 0.
float Peak(const std::vector<float>& stereo)
{
    float peak = 0.0f;
    for (float sample : stereo)
        peak = std::max(peak, std::fabs(sample));
    return peak;
}

// The first sample of the left channel beyond the noise floor, or 0.
float FirstSound(const std::vector<float>& stereo)
{
    // Steps by two because left and right samples alternate, so this holds for a stereo output
    // only.
    for (size_t i = 0; i < stereo.size(); i += 2)
        if (std::fabs(stereo[i]) > 1e-4f)
            return stereo[i];
    return 0.0f;
}
} // namespace AudioExportTest

using AudioExportTest::AudioScriptApiTests;
using AudioExportTest::FirstSound;
using AudioExportTest::NoticeHandler;
using AudioExportTest::NoticeHooks;
using AudioExportTest::Peak;
namespace TE = TrelmEngine;

// Volume is held to 0..1 and priority to 0..256: 1.5 becomes 1, -0.5 becomes 0, 300 becomes 256
// and -5 becomes 0. Priority, loop and play-on-awake are read from the native source, which shows
// that the value crossed the binding.
TEST_F(AudioScriptApiTests, SettersKeepTheEnginesLimits)
{
    StartAudio();
    AudioSource& native = NativeSource(nullptr);
    TE::AudioSource* source = Script<TE::AudioSource>(native);
    source->SetVolume(1.5f);
    EXPECT_EQ(1.0f, source->GetVolume());
    source->SetVolume(-0.5f);
    EXPECT_EQ(0.0f, source->GetVolume());
    source->SetPriority(300);
    EXPECT_EQ(256, native.GetPriority());
    source->SetPriority(-5);
    EXPECT_EQ(0, native.GetPriority());
    source->SetLoop(true);
    EXPECT_TRUE(native.GetLoop());
    source->SetPlayOnAwake(false);
    EXPECT_FALSE(native.GetPlayOnAwake());
    source->SetPitch(0.5f);
    EXPECT_EQ(0.5f, source->GetPitch());
}

// Not finite: refused with the script binding's own warning, the pitch unchanged.
TEST_F(AudioScriptApiTests, APitchThatIsNotFiniteIsRefusedWithItsWarning)
{
    StartAudio();
    AudioSource& native = NativeSource(nullptr);
    TE::AudioSource* source = Script<TE::AudioSource>(native);
    // A value set beforehand makes a refused pitch visible: each case must leave exactly 1.25
    // behind.
    source->SetPitch(1.25f);
    const struct
    {
        float pitch;
        const char* warning;
    } cases[] = {
        {std::numeric_limits<float>::quiet_NaN(), "Attempt to set pitch to NaN value from script ignored!"},
        {std::numeric_limits<float>::infinity(), "Attempt to set pitch to infinite value from script ignored!"},
        {-std::numeric_limits<float>::infinity(), "Attempt to set pitch to infinite value from script ignored!"},
    };
    for (const auto& c : cases)
    {
        TestLogCapture log;
        source->SetPitch(c.pitch);
        ASSERT_EQ(1u, log.Count()) << c.pitch;
        EXPECT_EQ(c.warning, log.Messages()[0]);
        EXPECT_EQ(LogMode::kWarning, log.Modes()[0]);
        // The warning carries the native source's instance ID, which ties the message to the
        // object that refused the value.
        EXPECT_EQ(native.GetInstanceID(), log.InstanceIDs()[0]);
        EXPECT_EQ("./Modules/Audio/Public/ScriptBindings/Audio.bindings", log.Files()[0]);
        EXPECT_EQ(1.25f, source->GetPitch());
    }
}

// A second Play starts the clip over on the one channel: the loud head of the clip sounds again.
TEST_F(AudioScriptApiTests, PlayingTwiceRestartsFromTheStartOnOneChannel)
{
    StartAudio();
    // The first 2000 samples are at 0.5 and the rest at 0.25, so loudness tells the position. The
    // first block of 1024 lies in the loud head; after 4096 more frames the next block starts near
    // sample 5120, in the quieter body, at half the level.
    std::vector<float> samples(48000, 0.25f);
    std::fill(samples.begin(), samples.begin() + 2000, 0.5f);
    TE::AudioSource* source = ScriptSource(&Clip(samples));
    source->Play();
    EXPECT_TRUE(source->GetIsPlaying());
    AudioUpdate();
    const float head = FirstSound(Mix(1024));
    ASSERT_GT(head, 0.0f);
    Mix(4096);
    const float body = FirstSound(Mix(1024));
    EXPECT_NEAR(head / 2.0f, body, 1e-3f);

    source->Play();
    AudioUpdate();
    EXPECT_NEAR(head, FirstSound(Mix(1024)), 1e-3f);
    // A count of one shows that the second Play did not leave the first channel sounding beside
    // the new one.
    EXPECT_EQ(1, ChannelsPlaying());
}

TEST_F(AudioScriptApiTests, OneShotsOfNoClipOnlyWarnAndStopSilencesOneShotsToo)
{
    StartAudio();
    AudioClip& clip = Clip(std::vector<float>(48000, 0.25f));
    AudioClip& doomed = Clip(std::vector<float>(48000, 0.25f));
    TE::AudioClip* doomedScript = Script<TE::AudioClip>(doomed);
    // Only the native clip is destroyed. The wrapper fetched above stays, which gives the loop its
    // second kind of missing clip beside a plain null.
    Object::DestroyObject(&doomed);
    TE::AudioSource* source = ScriptSource(&clip);
    for (TE::AudioClip* none : {static_cast<TE::AudioClip*>(nullptr), doomedScript})
    {
        TestLogCapture log;
        source->PlayOneShot(none);
        ASSERT_EQ(1u, log.Count());
        // Tests the warning bit alone, since the mode may carry further flags.
        EXPECT_NE(0, log.Modes()[0] & LogMode::kWarning) << "a script warning";
    }
    AudioUpdate();
    EXPECT_EQ(0, ChannelsPlaying());
    EXPECT_EQ(0.0f, Peak(Mix(1024)));

    TE::AudioClip* clipScript = Script<TE::AudioClip>(clip);
    source->PlayOneShot(clipScript);
    source->PlayOneShot(clipScript, 0.5f);
    source->Play();
    AudioUpdate();
    EXPECT_GT(Peak(Mix(1024)), 0.0f);
    // Two one-shots and the clip started by Play, each on a channel of its own. The single Stop
    // below must silence all three.
    EXPECT_EQ(3, ChannelsPlaying());
    source->Stop();
    AudioUpdate();
    EXPECT_FALSE(source->GetIsPlaying());
    EXPECT_EQ(0.0f, Peak(Mix(1024)));
}

// PlayOneShot(clip) is the scale-1 one-shot: it sounds as loud as the clip played by Play.
TEST_F(AudioScriptApiTests, AOneShotWithoutAScalePlaysAtFullScale)
{
    StartAudio();
    AudioClip& clip = Clip(std::vector<float>(48000, 0.25f));
    TE::AudioSource* played = ScriptSource(&clip);
    played->Play();
    AudioUpdate();
    const float full = Peak(Mix(1024));
    played->Stop();
    AudioUpdate();
    // This source has no clip, so what sounds can come only from the one-shot's argument. The
    // first source was stopped and updated before, so its channel does not add to the peak.
    ScriptSource(nullptr)->PlayOneShot(Script<TE::AudioClip>(clip));
    AudioUpdate();
    EXPECT_NEAR(full, Peak(Mix(1024)), 1e-4f);
}

TEST_F(AudioScriptApiTests, ClipsAndTheirLengths)
{
    StartAudio();
    AudioClip& clip = Clip(std::vector<float>(38400, 0.1f));
    TE::AudioClip* script = Script<TE::AudioClip>(clip);
    EXPECT_NEAR(0.8f, script->GetLength(), 1e-6f);
    TE::AudioSource* source = ScriptSource(nullptr);
    EXPECT_EQ(nullptr, source->GetClip());
    source->SetClip(script);
    // The getter hands back the very same wrapper object, not merely an equal one.
    EXPECT_EQ(script, source->GetClip());
    source->SetClip(nullptr);
    EXPECT_EQ(nullptr, source->GetClip());
}

// RaisedBy returns the text of the exception, and finding the name at position 0 means the text
// begins with it. The static methods are called directly where self must be null; the later cases
// use wrappers whose native object has been destroyed.
TEST_F(AudioScriptApiTests, NullOrDestroyedObjectsRaiseNullReferenceExceptions)
{
    StartAudio();
    AudioSource& native = NativeSource(nullptr);
    TE::AudioSource* source = Script<TE::AudioSource>(native);
    TE::AudioClip* clip = Script<TE::AudioClip>(Clip(std::vector<float>(480, 0.1f)));
    EXPECT_EQ(0u, ExportTest::RaisedBy([] { TE::AudioSource::GetPitch(nullptr); }).find("System.NullReferenceException"));
    // The helper raises on a null clip, whereas the public PlayOneShot checks the clip first and
    // only warns.
    EXPECT_EQ(0u, ExportTest::RaisedBy([&] { TE::AudioSource::PlayOneShotHelper(source, nullptr, 1.0f); }).find("System.NullReferenceException"));
    EXPECT_EQ(0u, ExportTest::RaisedBy([&] { TE::AudioSource::PlayOneShotHelper(nullptr, clip, 1.0f); }).find("System.NullReferenceException"));
    Object::DestroyObject(static_cast<Object*>(clip->GetNativePointer()));
    EXPECT_EQ(0u, ExportTest::RaisedBy([&] { clip->GetLength(); }).find("System.NullReferenceException"));
    GameObjectUtility::DestroyObjectFully(native.GetGameObjectPtr());
    EXPECT_EQ(0u, ExportTest::RaisedBy([&] { source->Stop(); }).find("System.NullReferenceException"));
    // A null clip is a valid argument on a living source, so the exception here comes from the
    // destroyed source.
    EXPECT_EQ(0u, ExportTest::RaisedBy([&] { source->SetClip(nullptr); }).find("System.NullReferenceException"));
    EXPECT_EQ(0u, ExportTest::RaisedBy([&] { source->Play(); }).find("System.NullReferenceException"));
}

// The deprecated sample delay warns and counts at 44100 Hz from the update that starts it.
TEST_F(AudioScriptApiTests, TheDeprecatedDelayWarnsAndCountsFromTheNextUpdate)
{
    StartAudio();
    TE::AudioSource* source = ScriptSource(&Clip(std::vector<float>(48000, 0.25f)));
    {
        TestLogCapture log;
        TE::AudioSource::PlayHelper(source, 0);
        EXPECT_EQ(0u, log.Count());
    }
    source->Stop();
    // Moves the DSP clock on by 10240 frames, so that a delay counted from the clock's zero
    // instead of from the update would give a different onset.
    Mix(10 * 1024);
    TestLogCapture log;
    TE::AudioSource::PlayHelper(source, 44100);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!", log.Messages()[0]);
    AudioUpdate();
    // 48 * 1024 is 49152 frames, enough to hold the expected onset at 48000 with 1152 frames to
    // spare. If nothing sounded, the search would stop at the end and report 49152.
    const std::vector<float> mixed = Mix(48 * 1024);
    size_t onset = 0;
    while (onset < mixed.size() && std::fabs(mixed[onset]) <= 1e-4f)
        onset += 2;
    // One second of DSP time at the output's 48 kHz, counted from the update.
    EXPECT_EQ(48000u, onset / 2);
}

TEST_F(AudioScriptApiTests, TheListenerVolumeNeedsNoListener)
{
    // The fixture has put no manager in the slot yet; the getter answers 0 and does not raise. No
    // listener component is made anywhere in this test.
    EXPECT_EQ(0.0f, TE::AudioListener::GetVolume());
    StartAudio().SetVolume(0.5f);
    m_Audio->AwakeFromLoad(0);
    EXPECT_EQ(0.5f, TE::AudioListener::GetVolume());
}

TEST_F(AudioScriptApiTests, TheConfigurationNoticeReachesTheScriptsHandler)
{
    // The drivers have to be listed before the manager starts. Their order gives the index used
    // below: 0 built-in, 1 headphones, 2 speaker.
    AudioKit::TestHooks::SetMemoryDrivers({{"Built-in", 48000, 2, false}, {"Headphones", 48000, 2, false}, {"Speaker", 48000, 2, false}});
    AudioManager& audio = StartAudio();
    NoticeHooks::s_Heard.clear();
    TE::AudioSettings::s_OnAudioConfigurationChanged = NoticeHandler();
    // Turns a driver index into the DeviceId that SelectOutputDevice takes, by copying the bytes
    // of the driver's GUID.
    const auto deviceOf = [&](int driver) {
        AudioKit::Guid guid;
        char name[64];
        EXPECT_EQ(AudioKit::ResultOk, audio.GetFMODSystem()->GetDriverInfo(driver, name, sizeof(name), &guid));
        DeviceId id;
        std::memcpy(id.bytes, guid.bytes, sizeof(id.bytes));
        return id;
    };
    const DeviceId headphones = deviceOf(1), speaker = deviceOf(2);
    ASSERT_TRUE(GetIAudio()->SelectOutputDevice(&headphones));
    AudioUpdate();
    EXPECT_EQ(std::vector<bool>{true}, NoticeHooks::s_Heard);

    // With no handler the invoker does nothing.
    TE::AudioSettings::s_OnAudioConfigurationChanged = nullptr;
    TE::AudioSettings::InvokeOnAudioConfigurationChanged(false);
    EXPECT_EQ(1u, NoticeHooks::s_Heard.size());

    // A handler that unloads the module from inside the update that delivers the notice.
    TE::AudioSettings::s_OnAudioConfigurationChanged = NoticeHandler("HeardAndUnload");
    // The speaker, because the headphones are already selected and a new notice needs a real
    // change of device.
    ASSERT_TRUE(GetIAudio()->SelectOutputDevice(&speaker));
    AudioUpdate();
    EXPECT_EQ((std::vector<bool>{true, true}), NoticeHooks::s_Heard);
    EXPECT_EQ(nullptr, GetIAudio());
    EXPECT_EQ(nullptr, kAudioModule.interfaceSlot());
    // Loaded again so that the update below has a module to run and TearDown has one to unload.
    // The unloading handler is still set, so a notice delivered twice would show up as a third
    // entry.
    LoadAudioModule();
    AudioUpdate();
    EXPECT_EQ(2u, NoticeHooks::s_Heard.size()) << "nothing due";
}

TEST_F(AudioScriptApiTests, TheClipsSampleCallbacksRunOnlyWhenSet)
{
    StartAudio();
    TE::AudioClip* clip = Script<TE::AudioClip>(Clip(std::vector<float>(480, 0.1f)));
    EXPECT_EQ(nullptr, clip->m_PCMReaderCallback);
    EXPECT_EQ(nullptr, clip->m_PCMSetPositionCallback);
    // With both callbacks unset the invokers return without using their arguments, so even null
    // data does no harm.
    clip->InvokePCMReaderCallback_Internal(nullptr);
    clip->InvokePCMSetPositionCallback_Internal(7);
}

// The wrapper binds itself to the native provider (a weak handle: the native side reads it back)
// and disposing unbinds it and removes the provider.
// A full queue tells the wrapper's handler how many frames it discarded, also from a producer
// thread the script runtime has not seen (attached for the call).
TEST_F(AudioScriptApiTests, SampleProviderOverflowReachesTheScriptHandler)
{
    namespace TEA = TrelmEngine::Experimental::Audio;
    using AudioExportTest::OverflowHooks;
    static const bool s_Registered = [] {
        Tarnix::ClassBuilder<OverflowHooks>(Tarnix::Image::Create("ExportAudioOverflowTests.dll"), "Tests", "OverflowHooks")
            .Method("Heard", &OverflowHooks::Heard);
        return true;
    }();
    (void)s_Registered;
    // One channel with room for four frames, small enough that a single call overflows it.
    const uint32_t id = ::AudioSampleProvider::Create(1, 4);
    ::AudioSampleProvider* native = nullptr;
    // Acquire takes a reference for the test, which keeps the native provider alive after the
    // wrapper's Dispose. The Release at the end gives it back.
    ASSERT_TRUE(::AudioSampleProvider::Acquire(id, native));
    TEA::AudioSampleProvider* wrapper = TEA::AudioSampleProvider::Wrap(id);
    Tarnix::Collector::StoreReference(&wrapper->sampleFramesOverflow,
        static_cast<TEA::AudioSampleProvider::SampleFramesHandler*>(Tarnix::Delegate::Create(
            TEA::AudioSampleProvider::SampleFramesHandler::StaticClass(), nullptr, OverflowHooks::StaticClass()->FindOwnMethod("Heard", 2))));
    OverflowHooks::s_Heard.clear();

    const std::vector<float> samples(10, 0.5f);
    TestLogCapture log;
    // Of ten frames four fit and six are discarded, so the handler hears 6. The queue is then
    // full, and all three frames of the producer thread are discarded too.
    EXPECT_EQ(4u, native->QueueFrames(samples.data(), 10));
    std::thread producer([&] { native->QueueFrames(samples.data(), 3); });
    // The hook's list has no lock; joining first makes the thread's entry complete before it is
    // read.
    producer.join();
    ASSERT_EQ(2u, OverflowHooks::s_Heard.size());
    EXPECT_EQ(static_cast<void*>(wrapper), OverflowHooks::s_Heard[0].provider);
    EXPECT_EQ(6u, OverflowHooks::s_Heard[0].frames);
    EXPECT_EQ(3u, OverflowHooks::s_Heard[1].frames);
    EXPECT_NE(std::this_thread::get_id(), OverflowHooks::s_Heard[1].thread);
    EXPECT_EQ(2u, log.Count()) << "the warnings";

    // Unbound: the native side calls nothing.
    wrapper->Dispose();
    // Nothing has consumed the four frames, so this frame finds no room either, yet the count of
    // heard calls must stay at two.
    native->QueueFrames(samples.data(), 1);
    EXPECT_EQ(2u, OverflowHooks::s_Heard.size());
    SharedObject::Release(native);
}

// The free space falling to the threshold raises the script's event once per crossing, with the
// frames available; staying below it raises nothing more until the queue drains and fills again.
TEST_F(AudioScriptApiTests, SampleProviderFramesAvailableIsRaisedOncePerThresholdCrossing)
{
    namespace TEA = TrelmEngine::Experimental::Audio;
    using AudioExportTest::AvailableHooks;
    static const bool s_Registered = [] {
        Tarnix::ClassBuilder<AvailableHooks>(Tarnix::Image::Create("ExportAudioAvailableTests.dll"), "Tests", "AvailableHooks")
            .Method("Heard", &AvailableHooks::Heard)
            .Method("HeardAndDispose", &AvailableHooks::HeardAndDispose);
        return true;
    }();
    (void)s_Registered;
    auto bind = [](TEA::AudioSampleProvider* wrapper, const char* method) {
        Tarnix::Collector::StoreReference(&wrapper->sampleFramesAvailable,
            static_cast<TEA::AudioSampleProvider::SampleFramesHandler*>(Tarnix::Delegate::Create(
                TEA::AudioSampleProvider::SampleFramesHandler::StaticClass(), nullptr, AvailableHooks::StaticClass()->FindOwnMethod(method, 2))));
    };
    // One channel, 100 frames of room, noticed when 40 or fewer are free.
    const uint32_t id = ::AudioSampleProvider::Create(1, 100);
    ::AudioSampleProvider* native = nullptr;
    ASSERT_TRUE(::AudioSampleProvider::Acquire(id, native));
    native->SetFreeFrameLowThreshold(40);
    TEA::AudioSampleProvider* wrapper = TEA::AudioSampleProvider::Wrap(id);
    bind(wrapper, "Heard");
    AvailableHooks::s_Heard.clear();

    const std::vector<float> samples(100, 0.25f);
    // One ConsumeFrames call need not empty the queue, so it is repeated; the limit of eight turns
    // a queue that does not drain into a failure instead of an endless loop.
    auto drain = [native] {
        std::vector<float> out(100);
        for (int i = 0; i < 8 && native->GetStoredFrames() > 0; ++i)
            native->ConsumeFrames(out.data(), out.size());
        ASSERT_EQ(0u, native->GetStoredFrames());
    };
    // Leaves 30 frames free, under the threshold of 40, so only the disabled notice keeps the
    // handler quiet.
    native->QueueFrames(samples.data(), 70);
    EXPECT_TRUE(AvailableHooks::s_Heard.empty()) << "without the script notice enabled";

    drain();
    native->SetNotifyScript(true);
    struct Step
    {
        const char* what;
        uint32_t queue;
        bool drainFirst;
        // The whole list heard so far, not just what this step adds; the steps depend on each
        // other and on their order.
        std::vector<uint32_t> heard;
    };
    // Free frames after each step are 50, 30, 25, 24 and, after the drain, 35. The threshold of 40
    // is crossed on the second and the last step alone.
    const Step steps[] = {
        {"50 queued, 50 free: above the threshold", 50, false, {}},
        {"20 more, 30 free: crossed, 70 available (faded out, nothing held back)", 20, false, {70}},
        {"5 more, still below", 5, false, {70}},
        {"1 more, still below", 1, false, {70}},
        {"drained, then 65 queued: crossed again", 65, true, {70, 65}},
    };
    for (const Step& step : steps)
    {
        if (step.drainFirst)
            drain();
        native->QueueFrames(samples.data(), step.queue);
        EXPECT_EQ(step.heard, AvailableHooks::s_Heard) << step.what;
    }
    EXPECT_EQ(static_cast<void*>(wrapper), AvailableHooks::s_Provider);

    // A handler that disposes its provider: the wrapper is unbound, the producer goes on, and
    // later crossings reach no script.
    bind(wrapper, "HeardAndDispose");
    drain();
    native->QueueFrames(samples.data(), 70);
    // The drained queue takes 70 frames and crosses again, which adds the third entry. The handler
    // disposed the wrapper during that call, hence the zero ID and the missing script object
    // below.
    EXPECT_EQ((std::vector<uint32_t>{70, 65, 70}), AvailableHooks::s_Heard);
    EXPECT_EQ(0u, wrapper->GetId());
    EXPECT_EQ(nullptr, native->GetScriptObject());
    drain();
    native->QueueFrames(samples.data(), 70);
    EXPECT_EQ(3u, AvailableHooks::s_Heard.size());
    SharedObject::Release(native);
}

TEST_F(AudioScriptApiTests, SampleProviderWrappersBindAndRemoveTheirProvider)
{
    namespace TEA = TrelmEngine::Experimental::Audio;
    const uint32_t id = ::AudioSampleProvider::Create(2, 48000);
    ::AudioSampleProvider* native = nullptr;
    ASSERT_TRUE(::AudioSampleProvider::Acquire(id, native));

    TEA::AudioSampleProvider* wrapper = TEA::AudioSampleProvider::Wrap(id);
    EXPECT_EQ(id, wrapper->GetId());
    EXPECT_EQ(static_cast<ScriptingObjectPtr>(wrapper), native->GetScriptObject());

    wrapper->Dispose();
    EXPECT_EQ(0u, wrapper->GetId());
    EXPECT_EQ(nullptr, native->GetScriptObject());
    EXPECT_FALSE(::AudioSampleProvider::Exists(id));
    // Dispose removed the provider from the registry and dropped the references held there; the
    // object itself lives on through the one taken by Acquire.
    EXPECT_EQ(1, native->GetRefCount()) << "only this test's reference is left";
    SharedObject::Release(native);

    // Unknown IDs: nothing to bind or remove, and no failure.
    TEA::AudioSampleProvider::InternalSetScriptingPtr(id, wrapper);
    TEA::AudioSampleProvider::InternalRemove(id);
    // A second Dispose on a wrapper whose ID is already 0 has to be harmless.
    wrapper->Dispose();
}
