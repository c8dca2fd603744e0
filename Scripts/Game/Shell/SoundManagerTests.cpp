// The sound manager heard through the audio module: headless on the memory output (48 kHz),
// clips of distinct tones and lengths, effects on the sounds pool's one-shot sources, every clip
// found in the mixed buffer by its tone (a Goertzel window over each frame's mix). The same
// objects are then written by the data builder as a scene, the one-shot source routed through
// the game's mixer, and loaded through the persistent manager.
#include "Scripts/Game/Shell/SoundManager.h"

#include "Modules/Audio/AudioModule.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Public/clip/AudioClip.h"
#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include "Modules/Audio/Public/mixer/AudioMixerGroup.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/AudioKitTestHooks.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefsIPhone.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Core/BootConfig/BootConfigData.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "TestSupport/Core/ScratchFolder.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Scripts/Engine/Audio/AudioClip.h"
#include "Scripts/Engine/Audio/AudioMixer.h"
#include "Scripts/Engine/Core/PlayerPrefs.h"
#include "Scripts/Game/Screens/LoadingScreen.h"
#include "Scripts/Kits/Oxbel/interaction/UISlider.h"
#include "Scripts/Engine/Audio/AudioSource.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/GameSceneTestSupport.h"
#include "Scripts/Game/GameTestScripts.h"
#include "Scripts/Game/GameTestSupport.h"
#include "Scripts/Game/Shell/PoolSpawner.h"
#include "Scripts/Game/Shell/SceneScripts.h"
#include "Scripts/Game/Shell/ShellUtilities.h"
#include "Scripts/Kits/Pooling/PrefabInstancePool.h"
#include "Scripts/Kits/Pooling/SpawnPool.h"
#include "Tools/DataBuilder/AudioClipWriter.h"
#include "Tools/DataBuilder/AudioMixerWriter.h"
#include "Tools/DataBuilder/DataFolderWriter.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace SoundManagerTest
{
using namespace GameTest;
using Game::SoundManager;
using Strings = std::vector<std::string>;

constexpr int kRate = 48000;
constexpr double kFrameSeconds = 0.25; // exact in binary: timers land on frames
// One frame of samples: 48000 * 0.25. Game time and mixed audio therefore advance by the same
// amount when each frame is mixed once.
constexpr uint32_t kFrameSamples = 12000;
// Tones (Hz) and lengths (frames of the clip): each a whole number of cycles in a frame's window.
struct Tone
{
    // Used both as the clip's name and as the label Heard returns, so expected lists can be
    // written with the game's own name constants.
    const char* name;
    float frequency;
    size_t frames;
};
// Lasts 1 s, or four frames; 400 Hz gives 100 whole cycles in one frame's window.
constexpr Tone kTheme{GameNames::kTrackTheme, 400.0f, 48000};
// Lasts 0.5 s, or two frames, with 250 cycles in each.
constexpr Tone kClick{GameNames::kClipClick, 1000.0f, 24000};
// Lasts 0.75 s, or three frames, with 500 cycles in each.
constexpr Tone kClear{GameNames::kClipClear, 2000.0f, 36000};
constexpr float kLevel = 0.25f;
// A mono clip reaches each stereo channel at -3 dB.
const float kPan = std::sqrt(0.5f);
constexpr TE::Quaternion kIdentity{0.0f, 0.0f, 0.0f, 1.0f};

// The amplitude of the tone in the window, by the Goertzel recurrence (a sine of amplitude A
// filling the window gives A).
float ToneAmplitude(const std::vector<float>& window, float frequency)
{
    // The phase step per sample in radians. A whole number of cycles per window keeps the tones
    // from leaking into each other's result: 1000 Hz repeats every 48 samples, and 12000 is a
    // multiple of 48.
    const double omega = 2.0 * M_PI * frequency / kRate;
    const double coefficient = 2.0 * std::cos(omega);
    double s1 = 0.0, s2 = 0.0;
    for (float sample : window)
    {
        const double s0 = sample + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // For a sine of amplitude A over N samples this is (A * N / 2) squared, so twice the root
    // divided by N gives A back. Rounding can leave a tiny negative value for an absent tone,
    // hence the clamp before the root.
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    return float(2.0 * std::sqrt(std::max(0.0, power)) / double(window.size()));
}

std::vector<uint8_t> Wav(const Tone& tone)
{
    AudioClipSamples input;
    input.frequency = kRate;
    input.interleaved.resize(tone.frames);
    for (size_t i = 0; i < tone.frames; ++i)
        input.interleaved[i] = kLevel * float(std::sin(2.0 * M_PI * tone.frequency * double(i) / kRate));
    std::vector<uint8_t> wav;
    // The encoder answers with an error text, and an empty one means success. A failure is
    // recorded, but the function still returns.
    EXPECT_EQ("", EncodeAudioClip(input, AudioClipPcm, &wav));
    return wav;
}

// Audio on the memory output, the module loaded, the preferences in a scratch bundle.
class SoundFixture : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        // Each Frame then advances the game by the same quarter second that one mix covers.
        step = kFrameSeconds;
        // The whole set of hooks is kept so that TearDown can put it back; only the preference
        // calls are replaced in the copy.
        previous = GetPlatformHooks();
        PlatformHooks calls = previous;
        PlayerPrefsIPhone::Fill(calls.preferences);
        SetPlatformHooks(calls);
        setenv("TRELM_BUNDLE_PATH", (scratch / "Game.app").c_str(), 1);
        // Dropped after the bundle path is set, so that the preferences opened next belong to the
        // scratch bundle and start without stored switches.
        NSUserDefaults::ResetStandardUserDefaults();
        AudioKit::TestHooks::Reset();
        // Has to be in place before the audio manager awakes below, so that it starts on the
        // memory output and not on a real device.
        GetBootConfigData().Set("audio-output", "memory");
        CreateFileSystem();
        // Clip data is read from files, so the file system and the reader must exist before the
        // audio manager, and they are taken down after it.
        CreateAsyncReadManager();
        audio = NewUnstartedAudioManager();
        // The manager takes its slot before it awakes, and the audio module is loaded only once it
        // is running.
        SetManagerBySlot(ManagerContext::kAudioManager, audio);
        audio->AwakeFromLoad(0);
        LoadAudioModule();
        // Discards whatever was recorded during the set-up, so each test starts with an empty
        // record.
        Recorded().clear();
    }
    void TearDown() override
    {
        // The game objects go first, since their sources may still be using the clips and the
        // module that are removed next.
        GameFixture::TearDown();
        // Looked up by id because a clip may already have been destroyed along with other objects;
        // its id then gives null and is skipped.
        for (int32_t id : clips)
            if (::Object* clip = ::Object::IDToPointer(id))
                ::Object::DestroyObject(clip);
        UnloadAudioModule();
        // The slot is emptied before the object is destroyed, so no lookup can reach a dead
        // manager.
        SetManagerBySlot(ManagerContext::kAudioManager, nullptr);
        ::Object::DestroyObject(audio);
        AudioKit::TestHooks::Reset();
        DestroyAsyncReadManager();
        ReleaseFileSystem();
        NSUserDefaults::SetFileWriter(nullptr);
        NSUserDefaults::ResetStandardUserDefaults();
        unsetenv("TRELM_BUNDLE_PATH");
        SetPlatformHooks(previous);
    }

    // The tone's clip over a WAV file of its own.
    TE::AudioClip* Clip(const Tone& tone)
    {
        const std::vector<uint8_t> wav = Wav(tone);
        // The running number keeps file names apart when one tone is made twice, as the test with
        // two clips of the same name does.
        const std::string path = scratch.Path() + "/" + tone.name + std::to_string(clips.size()) + ".wav";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
        // A native clip filled in by hand rather than loaded: the whole WAV file is its data, and
        // the fields below repeat what the file holds.
        AudioClip* clip = static_cast<AudioClip*>(
            ::Object::CreateByType(::Object::GetTypeStatic(), AudioClip::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
        clip->Reset();
        clip->SetName(tone.name);
        clip->m_Resource.m_Source = path.c_str();
        clip->m_Resource.m_Size = wav.size();
        clip->m_Channels = 1;
        clip->m_Frequency = kRate;
        // In seconds, so 24000 frames give 0.5. PlayEffect uses this length as the wait before it
        // releases the source.
        clip->m_Length = float(tone.frames) / float(kRate);
        clips.push_back(clip->GetInstanceID());
        return static_cast<TE::AudioClip*>(static_cast<Tarnix::Object*>(Scripting::ScriptingWrapperFor(clip)));
    }

    // A frame of game time and scripts, then the audio update and the frame's mix (left channel).
    std::vector<float> FrameMix()
    {
        Frame();
        return Mix();
    }
    // Advances the audio by one block without any game time passing. Tests call it directly after
    // a request to hear the first block before timers move on.
    std::vector<float> Mix()
    {
        // The player loop's own audio step, run here so that changes made to sources take effect
        // before the block is mixed.
        RunModuleCell(kAudioModule, "PostLateUpdate/UpdateAudio", ModuleFrame());
        AudioKit::System* system = audio->GetFMODSystem();
        EXPECT_EQ(AudioKit::ResultOk, system->MixFrames(kFrameSamples));
        const float* samples = nullptr;
        uint32_t mixed = 0;
        int channels = 0;
        EXPECT_EQ(AudioKit::ResultOk, system->GetMixedFrames(&samples, &mixed, &channels));
        std::vector<float> left(mixed);
        // The samples are interleaved by channel, so every step skips the other channels. The
        // clips are mono, which makes the left side enough.
        for (uint32_t i = 0; i < mixed; ++i)
            left[i] = samples[size_t(i) * size_t(channels)];
        return left;
    }
    // The tones heard in a mix, by name.
    static Strings Heard(const std::vector<float>& mix)
    {
        Strings heard;
        // The order is fixed as theme, click, clear, whatever started first, so expected lists
        // must follow it. The threshold of 0.02 lies below the faintest theme tested: volume 0.2
        // gives 0.2 * 0.707 * 0.25, about 0.035.
        for (const Tone* tone : {&kTheme, &kClick, &kClear})
            if (ToneAmplitude(mix, tone->frequency) > 0.02f)
                heard.push_back(tone->name);
        return heard;
    }
    // Looks at the samples themselves, so it also catches sounds that are none of the three tones.
    static bool Silent(const std::vector<float>& mix)
    {
        for (float sample : mix)
            if (std::fabs(sample) > 1e-4f)
                return false;
        return true;
    }

    ScratchFolder scratch;
    PlatformHooks previous;
    AudioManager* audio = nullptr;
    std::vector<int32_t> clips;
};

// The manager built in code: theme and click, the sounds pool with the one-shot prefab.
class SoundManagerTests : public SoundFixture
{
protected:
    void SetUp() override
    {
        SoundFixture::SetUp();
        // An ordinary object serves as the prefab; its name has to be the one PlayEffect asks the
        // pool for.
        prefab = NewObject(GameNames::kOneShotPrefab);
        prefab->AddComponent<TE::AudioSource>();
        TE::GameObject* poolObject = NewObject(GameNames::kSoundsPool);
        // Kept inactive while it is filled: an inactive object's components do not wake, so the
        // pool first sees its configuration complete when it is switched on.
        poolObject->SetActive(false);
        pool = poolObject->AddComponent<Pooling::SpawnPool>();
        pool->m_ConfiguredPrefabPools->Add(Pooling::PrefabInstancePool::New(prefab->GetTransform()));
        poolObject->SetActive(true);
        manager = NewObject("SoundManager")->AddComponent<SoundManager>();
        // Differs from the default of 1, so a test can tell the manager's volume from an untouched
        // source's.
        manager->musicVolume = 0.5f;
        Tarnix::Collector::StoreReference(&manager->musicClips, Tarnix::ArrayOf<TE::AudioClip*>::New(1));
        (*manager->musicClips)[0] = Clip(kTheme);
        Tarnix::Collector::StoreReference(&manager->effectClips, Tarnix::List<TE::AudioClip*>::New());
        manager->effectClips->Add(Clip(kClick));
        manager->effectClips->Add(Clip(kClear));
        ClearLog();
    }
    // Frames until the test holds, up to the limit; -1 when it never does.
    int FramesUntil(const std::function<bool()>& holds, int limit)
    {
        for (int frame = 1; frame <= limit; ++frame)
        {
            FrameMix();
            if (holds())
                return frame;
        }
        return -1;
    }
    int ActiveSpawns()
    {
        // Returned instances remain children of the pool, so the child count alone would be too
        // high; only those the pool reports as active are counted.
        int active = 0;
        TE::Transform* container = pool->GetTransform();
        for (int32_t i = 0; i < container->GetChildCount(); ++i)
            active += pool->IsActiveInstance(container->GetChild(i)) ? 1 : 0;
        return active;
    }
    // Valid only once a track has been started; before that the list is empty.
    TE::AudioSource* Theme() { return (*manager->musicSources)[0]; }

    TE::GameObject* prefab = nullptr;
    Pooling::SpawnPool* pool = nullptr;
    SoundManager* manager = nullptr;
};

TEST_F(SoundManagerTests, WithNoPreferenceStoredNothingSounds)
{
    EXPECT_FALSE(SoundManager::IsMusicOn());
    EXPECT_FALSE(SoundManager::IsSoundOn());
    EXPECT_EQ(manager, SoundManager::GetInstance());
    Game::SoundShortcuts::PlayTheme();
    // A delay of -1 means the next frame, which is the one FrameMix runs below, so the callback is
    // recorded by the last check.
    manager->PlayEffect(Text(GameNames::kClipClick), Call("done"), -1.0f);
    EXPECT_TRUE(Silent(FrameMix()));
    EXPECT_EQ(0, manager->musicSources->Count());
    EXPECT_EQ(0, ActiveSpawns());
    EXPECT_EQ(Strings{"done"}, Take()) << "onDone runs whatever the switch";
}

TEST_F(SoundManagerTests, TheThemePlaysOnOneLoopingSourceStopsWithMusicAndResumesOnIt)
{
    manager->MusicOn();
    manager->SoundOn();
    Game::SoundShortcuts::PlayTheme();
    // The second request finds the track playing and returns early, so the count stays at 1.
    Game::SoundShortcuts::PlayTheme();
    ASSERT_EQ(1, manager->musicSources->Count());
    EXPECT_EQ(GameNames::kTrackTheme, Utf8(Theme()->GetName()));
    EXPECT_EQ(manager->GetTransform(), Theme()->GetTransform()->GetParent());
    EXPECT_EQ(0.5f, Theme()->GetVolume());
    EXPECT_TRUE(manager->IsMusicPlaying(Text(GameNames::kTrackTheme)));
    // The 1 s theme loops: heard on every frame past its length.
    for (int frame = 0; frame < 6; ++frame)
        EXPECT_EQ(Strings{GameNames::kTrackTheme}, Heard(FrameMix())) << frame;

    manager->MusicOff();
    // Mixed without a frame of game time, which shows that the stop works immediately and not
    // through a later script update.
    EXPECT_TRUE(Silent(Mix())) << "silent from that block";
    // The stopped source still exists, but the switch is checked first, so the request does not
    // restart it.
    Game::SoundShortcuts::PlayTheme();
    EXPECT_TRUE(Silent(FrameMix()));
    EXPECT_FALSE(Theme()->GetIsPlaying());

    // An odd volume is put on the stopped source to show that PlayTheme overwrites it with the
    // manager's 0.5.
    Theme()->SetVolume(0.2f);
    manager->MusicOn();
    Game::SoundShortcuts::PlayTheme();
    EXPECT_EQ(1, manager->musicSources->Count());
    EXPECT_TRUE(Theme()->GetIsPlaying());
    EXPECT_EQ(0.5f, Theme()->GetVolume()) << "resumed at the music volume";
    EXPECT_EQ(Strings{GameNames::kTrackTheme}, Heard(FrameMix()));
    EXPECT_TRUE(Errors().empty());
}

// A scene's own manager resumes the theme it never played by starting it; a stopped source plays
// again at the volume it kept; a playing one is left; with music off nothing starts.
TEST_F(SoundManagerTests, ResumingTheThemeStartsItOnAFreshManagerAndPlaysAStoppedSourceAgain)
{
    // The switch is checked before any source is looked for, so no track object is made while
    // music is off.
    Game::SoundShortcuts::ResumeTheme();
    EXPECT_EQ(0, manager->musicSources->Count()) << "music off";
    EXPECT_TRUE(Silent(FrameMix()));

    manager->MusicOn();
    Game::SoundShortcuts::ResumeTheme();
    ASSERT_EQ(1, manager->musicSources->Count());
    EXPECT_EQ(0.5f, Theme()->GetVolume());
    EXPECT_EQ(Strings{GameNames::kTrackTheme}, Heard(FrameMix()));
    Game::SoundShortcuts::ResumeTheme();
    EXPECT_EQ(1, manager->musicSources->Count()) << "a playing source is left";
    EXPECT_TRUE(Theme()->GetIsPlaying());

    manager->StopMusic(Text(GameNames::kTrackTheme));
    // The same 0.2 as in the test above, but here it must survive: ResumeMusic only calls Play on
    // a source it already has.
    Theme()->SetVolume(0.2f);
    EXPECT_TRUE(Silent(FrameMix()));
    Game::SoundShortcuts::ResumeTheme();
    EXPECT_EQ(1, manager->musicSources->Count());
    EXPECT_EQ(0.2f, Theme()->GetVolume()) << "resumed as it was";
    EXPECT_EQ(Strings{GameNames::kTrackTheme}, Heard(FrameMix()));

    manager->MusicOff();
    Game::SoundShortcuts::ResumeTheme();
    EXPECT_FALSE(Theme()->GetIsPlaying());
    EXPECT_TRUE(Silent(FrameMix()));
    EXPECT_TRUE(Errors().empty());
}

// The 0.5 s click sounds on a pooled source, which goes back after the clip's length.
TEST_F(SoundManagerTests, AnEffectSoundsForItsClipOnAPooledSource)
{
    manager->SoundOn();
    Game::SoundShortcuts::PlayClick();
    EXPECT_EQ(1, ActiveSpawns());
    // Mix takes the click's first 12000 samples and the FrameMix below its last 12000. Only 0.25 s
    // of game time have passed by then, so the source is still out of the pool.
    EXPECT_EQ(Strings{GameNames::kClipClick}, Heard(Mix()));
    EXPECT_EQ(Strings{GameNames::kClipClick}, Heard(FrameMix()));
    EXPECT_EQ(1, ActiveSpawns());
    // Released once the clip's 0.5 s of game time have passed: two frames of 0.25 s, or the
    // frame after when the wait's end meets the frame's time exactly.
    const int released = FramesUntil([this] { return ActiveSpawns() == 0; }, 4);
    EXPECT_TRUE(released == 1 || released == 2) << released;
    EXPECT_TRUE(Silent(FrameMix()));

    // The 0.75 s clear: three blocks.
    Game::SoundShortcuts::PlayClear();
    int heard = 0;
    // The first block is mixed without a frame and the rest with one each. The clip's 36000
    // samples fill three blocks of 12000, and the silent fourth ends the loop.
    for (std::vector<float> mix = Mix(); !Silent(mix) && heard < 10; mix = FrameMix())
        heard += Heard(mix) == Strings{GameNames::kClipClear} ? 1 : 0;
    EXPECT_EQ(3, heard);
}

TEST_F(SoundManagerTests, WithEffectsOffNothingSoundsAndOnDoneRunsAfterItsDelay)
{
    manager->logMutedRequests = true;
    // The 0.5 s delay is two frames long. The first passes in the silent check below with nothing
    // recorded, which leaves one more, or two if the wait ends exactly on a frame.
    manager->PlayEffect(Text(GameNames::kClipClick), Call("done"), 0.5f);
    EXPECT_EQ(0, ActiveSpawns());
    EXPECT_TRUE(Silent(FrameMix()));
    EXPECT_TRUE(Take().empty());
    const int done = FramesUntil([] { return !Recorded().empty(); }, 4);
    EXPECT_TRUE(done == 1 || done == 2) << done;
    EXPECT_EQ(Strings{"done"}, Take());
    EXPECT_EQ(Strings{std::string("log: ") + GameNames::kLogMutedEffect + GameNames::kClipClick}, Logged());
}

TEST_F(SoundManagerTests, WithTimeStoppedOnDoneRunsAtOnceAndTheReleaseWaits)
{
    manager->SoundOn();
    TE::Time::SetTimeScale(0.0f);
    manager->PlayEffect(Text(GameNames::kClipClick), Call("done"), -1.0f);
    // Taken before any frame has run, so the callback can only have come from inside the
    // PlayEffect call itself.
    EXPECT_EQ(Strings{"done"}, Take());
    // Six frames would be 1.5 s at normal speed, three times the click's length, so the source
    // would be back if the release ignored the time scale.
    for (int frame = 0; frame < 6; ++frame)
        FrameMix();
    EXPECT_EQ(1, ActiveSpawns()) << "no game time passed";
    TE::Time::SetTimeScale(1.0f);
    // Up to 0.75 s of game time: the click's 0.5 s and one frame to spare.
    for (int frame = 0; frame < 3; ++frame)
        FrameMix();
    EXPECT_EQ(0, ActiveSpawns());
    // The callback already ran while time stood still and must not be delivered again once time
    // resumes.
    EXPECT_TRUE(Take().empty());
}

TEST_F(SoundManagerTests, UnknownNamesPlayNothing)
{
    manager->MusicOn();
    manager->SoundOn();
    manager->PlayEffect(Text("NoSuchEffect"), Call("done"), -1.0f);
    EXPECT_EQ(0, ActiveSpawns());
    EXPECT_TRUE(Logged().empty()) << "no log for an unknown effect";
    FrameMix();
    EXPECT_EQ(Strings{"done"}, Take());

    // The theme is started first so that the failed request has something it could wrongly stop.
    Game::SoundShortcuts::PlayTheme();
    manager->PlayMusic(Text("NoSuchTrack"));
    EXPECT_EQ(Strings{std::string(GameNames::kLogUnknownTrack) + "NoSuchTrack"}, Errors());
    EXPECT_TRUE(Theme()->GetIsPlaying()) << "nothing stops";
    EXPECT_EQ(1, manager->musicSources->Count()) << "nothing starts";

    // Two separate clips with the same name, which the lookup must refuse instead of picking the
    // first.
    Tarnix::Collector::StoreReference(&manager->musicClips, Tarnix::ArrayOf<TE::AudioClip*>::New(2));
    (*manager->musicClips)[0] = Clip(kTheme);
    (*manager->musicClips)[1] = Clip(kTheme);
    // Needed for the raise: PlayMusic returns early for a track that is playing and would never
    // reach the search that finds the second match.
    manager->StopAll();
    EXPECT_EQ("System.InvalidOperationException: Sequence contains more than one matching element",
              Raised([this] { manager->PlayMusic(Text(GameNames::kTrackTheme)); }));
}

TEST_F(SoundManagerTests, ASceneButtonClicksAndLoadsItsScene)
{
    manager->SoundOn();
    auto* button = NewObject("Button")->AddComponent<Game::SceneButton>();
    EXPECT_EQ(GameNames::kSceneHome, Utf8(button->sceneName));
    button->OnClickSoundOnly();
    EXPECT_EQ(1, ActiveSpawns());
    EXPECT_TRUE(Errors().empty());
    // A name without a build scene makes the load fail with an error, so the test's own scene
    // stays in place and the click can still be counted.
    Tarnix::Collector::StoreReference(&button->sceneName, Text("Nowhere"));
    button->OnClick();
    // No frame has run since the first click, so its source is still in use and the second one
    // makes two.
    EXPECT_EQ(2, ActiveSpawns());
    const Strings errors = Errors();
    ASSERT_EQ(1u, errors.size()) << "no build scene of that name";
    EXPECT_NE(std::string::npos, errors[0].find("Nowhere")) << errors[0];
}

TEST_F(SoundManagerTests, TheSourcePoolGrowsWhenAllAreBusyAndRefusesADuplicateKey)
{
    TE::GameObject* poolObject = NewObject("Pool");
    // Start builds the sources, so the object stays inactive until its entries are in place.
    poolObject->SetActive(false);
    auto* sources = poolObject->AddComponent<Game::AudioSourcePool>();
    Tarnix::Collector::StoreReference(&sources->entries, Tarnix::List<Game::AudioSourcePool::Entry*>::New());
    auto* entry = static_cast<Game::AudioSourcePool::Entry*>(Game::AudioSourcePool::Entry::StaticClass()->NewObject());
    // Called by hand on the new object to give the defaults checked next; the scene loader plays
    // no part here.
    entry->Ctor();
    EXPECT_EQ(1, entry->count);
    EXPECT_EQ(1.0f, entry->volume);
    Tarnix::Collector::StoreReference(&entry->key, Text("hits"));
    Tarnix::Collector::StoreReference(&entry->clip, (*manager->effectClips)[0]);
    entry->count = 3;
    sources->entries->Add(entry);
    poolObject->SetActive(true);
    // Start runs in this frame and calls Build, so the map exists only from here on.
    Frame();
    Tarnix::List<TE::AudioSource*>* list = nullptr;
    ASSERT_TRUE(sources->sourcesByKey->TryGetValue(Text("hits"), list));
    ASSERT_EQ(3, list->Count());
    // Each call finds the next idle source, so after three all are busy. The fourth, with
    // reuseLast false, has to make a new one at index 3.
    for (int i = 0; i < 3; ++i)
        sources->Play(Text("hits"), false);
    sources->Play(Text("hits"), false);
    EXPECT_EQ(4, list->Count());
    EXPECT_EQ((*list)[0]->GetClip(), (*list)[3]->GetClip());
    // An unknown key is ignored: neither an exception nor a new source.
    sources->Play(Text("nothing"), false);

    // The same entry twice means the same key twice. Build starts with an empty map, so the clash
    // comes from this second entry and not from the build done by Start.
    sources->entries->Add(entry);
    const std::string raised = Raised([sources] { sources->Build(); });
    // Only the type in front of the colon is compared, so the wording of the message may change.
    EXPECT_EQ("System.ArgumentException", raised.substr(0, raised.find(':')));
}

// The same sound objects as a scene, built through the kit scene builder as build scene 2
// ("Sounds"): the manager with its clips and the sounds pool, whose prefab list holds the one-shot
// source prefab routed into the game mixer's master group; the prefab, the clips and the mixer in
// the scene's shared assets. Loaded through the persistent manager.
class SoundSceneTests : public SoundFixture
{
protected:
    void SetUp() override
    {
        SoundFixture::SetUp();
        scene.Open(scratch.Path());
    }
    void TearDown() override
    {
        // The scene is closed while the audio module and the file system it was loaded through are
        // still running.
        scene.Close();
        SoundFixture::TearDown();
    }
    template<class T>
    static T* Wrapper(::Object* native) { return static_cast<T*>(static_cast<Tarnix::Object*>(Scripting::ScriptingWrapperFor(native))); }

    // Writes the scene in dependency order: clips and mixer first, then the prefab and scripts
    // that refer to them. A failed assertion leaves only this function, not the calling test, so
    // the tests check the loaded manager as well.
    void WriteScene()
    {
        KitSceneBuilder& builder = scene.Builder(2);
        const std::string assets = scene.AssetFile();
        const std::string resource = scratch.Path() + "/sharedassets2.resource";
        AudioClipWriter clipWriter(resource.c_str());
        std::string error;
        std::vector<AudioClip*> written;
        // The order sets the indexes used below: written[0] is the theme and written[1] the click.
        for (const Tone* tone : {&kTheme, &kClick})
        {
            AudioClipDef def;
            def.name = tone->name;
            // A named string, because the definition keeps only a pointer to its characters and
            // must still find them during AddClip.
            const std::string source = std::string(tone->name) + ".wav";
            def.sourceFile = source.c_str();
            written.push_back(clipWriter.AddClip(def, Wav(*tone), &error));
            ASSERT_NE(nullptr, written.back()) << error;
        }
        ASSERT_TRUE(clipWriter.WriteResourceFile(resource.c_str()));
        // The description carries the volume parameter by name; the tests change the loaded mixer
        // through that same name.
        AudioMixerConstantBuilder description = GameMixerDescription(GameNames::kVolumeParameter);
        WrittenMixer mixer = WriteAudioMixer("GameMixer", description, &error);
        ASSERT_NE(nullptr, mixer.mixer) << error;
        // Clips, mixer and groups are added to the shared asset file, so the scene refers to them
        // instead of containing them.
        for (AudioClip* clip : written)
            scene.Writer().Add(*clip, assets.c_str());
        scene.Writer().Add(*mixer.mixer, assets.c_str());
        for (AudioMixerGroup* group : mixer.groups)
            scene.Writer().Add(*group, assets.c_str());

        TE::GameObject* oneShot = builder.AddPrefab(GameNames::kOneShotPrefab, {"AudioSource"});
        // Only the one-shot prefab is routed. Music sources are made by PlayMusic without a group,
        // so the theme bypasses the mixer.
        oneShot->GetComponent<TE::AudioSource>()->SetOutputAudioMixerGroup(Wrapper<TE::Audio::AudioMixerGroup>(mixer.groups[kGameMixerMaster]));
        auto* pool = builder.AddScript<Pooling::SpawnPool>(builder.AddGameObject(GameNames::kSoundsPool, Vector3f(0, 0, 0)));
        pool->m_ConfiguredPrefabPools->Add(Pooling::PrefabInstancePool::New(oneShot->GetTransform()));
        auto* script = builder.AddScript<SoundManager>(builder.AddGameObject("SoundManager", Vector3f(0, 0, 0)));
        script->musicVolume = 0.5f;
        Tarnix::Collector::StoreReference(&script->musicClips, Tarnix::ArrayOf<TE::AudioClip*>::New(1));
        (*script->musicClips)[0] = Wrapper<TE::AudioClip>(written[0]);
        Tarnix::Collector::StoreReference(&script->effectClips, Tarnix::List<TE::AudioClip*>::New());
        script->effectClips->Add(Wrapper<TE::AudioClip>(written[1]));
        // The effects pool's pop, a prefab with a game script of its own.
        TE::GameObject* pop = builder.AddPrefab("Pop");
        builder.AddScript<Game::DespawnAfterDelay>(pop)->delay = 0.5f;
        auto* effects = builder.AddScript<Pooling::SpawnPool>(builder.AddGameObject(GameNames::kEffectsPool, Vector3f(0, 0, 0)));
        effects->m_ConfiguredPrefabPools->Add(Pooling::PrefabInstancePool::New(pop->GetTransform()));
        ASSERT_TRUE(scene.Finish("Sounds", error)) << error;
        // The in-memory originals go once the files are written, so a loaded scene has to work
        // from the stored data.
        for (AudioClip* clip : written)
            ::Object::DestroyObject(clip);
        DestroyWrittenMixer(mixer);
    }

    SoundManager* LoadScene()
    {
        EXPECT_TRUE(scene.Load("Sounds"));
        return SoundManager::GetInstance();
    }

    StoredScene scene;
};

// The prefab loads asleep with its script's field; its clones wake, count down and go back.
TEST_F(SoundSceneTests, APrefabsScriptKeepsItsFieldAndOnlyItsClonesWake)
{
    WriteScene();
    ASSERT_NE(nullptr, LoadScene());
    auto* pop = Game::PoolSpawner::SpawnEffect<Game::DespawnAfterDelay>(Text("Pop"), TE::Vector3{}, kIdentity);
    ASSERT_NE(nullptr, pop);
    EXPECT_EQ(0.5f, pop->delay);
    // The transform is cached when the script wakes, so a match shows that this instance woke and
    // refers to itself, not to the prefab.
    EXPECT_EQ(pop->GetTransform(), pop->cachedTransform) << "the clone woke";
    Pooling::SpawnPool* effects = Game::PoolSpawner::PoolNamed(GameNames::kEffectsPool);
    EXPECT_TRUE(effects->IsActiveInstance(pop->GetTransform()));
    // Four frames make 1 s, twice the stored delay of 0.5 s, so the exact frame of the return does
    // not matter.
    for (int frame = 0; frame < 4; ++frame)
        Frame();
    EXPECT_FALSE(effects->IsActiveInstance(pop->GetTransform()));
    EXPECT_TRUE(Errors().empty()) << "the prefab itself never counted down";
}

TEST_F(SoundSceneTests, TheWrittenSceneSoundsThroughTheGameMixer)
{
    WriteScene();
    SoundManager* manager = LoadScene();
    ASSERT_NE(nullptr, manager);
    ASSERT_EQ(1, manager->effectClips->Count());
    EXPECT_NEAR(0.5f, (*manager->effectClips)[0]->GetLength(), 1e-6f);
    EXPECT_EQ(1.0f, manager->effectsVolume) << "the default";
    EXPECT_EQ(0.5f, manager->musicVolume) << "from the scene";

    Game::SoundShortcuts::PlayTheme();
    Game::SoundShortcuts::PlayClick();
    EXPECT_TRUE(Silent(FrameMix())) << "no switch stored";

    manager->MusicOn();
    manager->SoundOn();
    Game::SoundShortcuts::PlayTheme();
    Game::SoundShortcuts::PlayClick();
    // The theme comes first because Heard reports in its own fixed order. Mixing without a frame
    // leaves the click's second block for the measurement below.
    EXPECT_EQ((Strings{GameNames::kTrackTheme, GameNames::kClipClick}), Heard(Mix()));
    TE::AudioSource* oneShot = nullptr;
    {
        // The shortcut does not return the source it used, so the pooled clone is found by the
        // clip it was given.
        Tarnix::ArrayOf<TE::AudioSource*>* all = TE::Object::FindObjectsOfType<TE::AudioSource>();
        for (int32_t i = 0; i < all->GetLength(); ++i)
            if ((*all)[i]->GetClip() == (*manager->effectClips)[0])
                oneShot = (*all)[i];
    }
    ASSERT_NE(nullptr, oneShot);
    TE::Audio::AudioMixerGroup* master = oneShot->GetOutputAudioMixerGroup();
    ASSERT_NE(nullptr, master);
    TE::Audio::AudioMixer* mixer = master->GetAudioMixer();
    ASSERT_NE(nullptr, mixer);
    const float full = ToneAmplitude(FrameMix(), kClick.frequency);
    // At volume 1 the click arrives at 0.707 * 0.25, about 0.177, which shows that the mixer
    // starts at full level.
    EXPECT_NEAR(kPan * kLevel, full, 0.01f);
    // The first click is over; a second one plays through the mixer at a quarter of its volume,
    // the theme beside it unrouted.
    Game::SoundShortcuts::PlayClick();
    EXPECT_TRUE(mixer->SetFloat(Text(GameNames::kVolumeParameter), 0.25f));
    const std::vector<float> quieter = Mix();
    // A quarter of 0.177 is about 0.044 for the routed click. The theme keeps its own half volume,
    // about 0.088, so the parameter did not reach it.
    EXPECT_NEAR(0.25f * full, ToneAmplitude(quieter, kClick.frequency), 0.01f);
    EXPECT_NEAR(0.5f * kPan * kLevel, ToneAmplitude(quieter, kTheme.frequency), 0.01f);
    manager->MusicOff();
    EXPECT_EQ(Strings{GameNames::kClipClick}, Heard(FrameMix())) << "the theme stopped; the second click plays on";
}

// The settings' volume slider over the scene's mixer: half on the slider is half the routed
// output, stored only by Commit.
TEST_F(SoundSceneTests, TheVolumeSliderAtAHalfHalvesTheMixersOutputAndCommitStoresIt)
{
    WriteScene();
    SoundManager* manager = LoadScene();
    ASSERT_NE(nullptr, manager);
    manager->SoundOn();
    Game::SoundShortcuts::PlayClick();
    const float full = ToneAmplitude(FrameMix(), kClick.frequency);
    // Makes sure the click is really heard; comparing half of almost nothing would pass without
    // proving anything.
    ASSERT_GT(full, 0.1f);
    TE::AudioSource* oneShot = nullptr;
    {
        Tarnix::ArrayOf<TE::AudioSource*>* all = TE::Object::FindObjectsOfType<TE::AudioSource>();
        // Any routed source will do, since only its mixer group is wanted. Music is off here, so
        // no unrouted theme is playing either.
        for (int32_t i = 0; i < all->GetLength(); ++i)
            if ((*all)[i]->GetOutputAudioMixerGroup() != nullptr)
                oneShot = (*all)[i];
    }
    ASSERT_NE(nullptr, oneShot);
    TE::GameObject* object = NewObject("Volume");
    // Inactive until the source and the slider are attached, so the script wakes with both
    // available; the group is checked after one frame.
    object->SetActive(false);
    object->AddComponent<TE::AudioSource>()->SetOutputAudioMixerGroup(oneShot->GetOutputAudioMixerGroup());
    auto* volume = object->AddComponent<Game::VolumeSlider>();
    Tarnix::Collector::StoreReference(&volume->slider, NewObject("Slider")->AddComponent<Oxbel::UISlider>());
    object->SetActive(true);
    Frame();
    ASSERT_NE(nullptr, volume->mixerGroup);
    volume->slider->SetValue(0.5f);
    // The handler is called directly, so the test does not depend on how the slider reports a
    // changed value.
    volume->OnSliderChanged();
    EXPECT_FALSE(TE::PlayerPrefs::HasKey(Text(GameNames::kPrefVolume))) << "not stored while sliding";
    Game::SoundShortcuts::PlayClick();
    // The first click had only one block mixed, but this is the third frame since it began. Its
    // 0.5 s of game time are over and its source has been released, so the second click is
    // measured alone, at about 0.088.
    EXPECT_NEAR(0.5f * full, ToneAmplitude(FrameMix(), kClick.frequency), 0.01f);
    volume->Commit();
    EXPECT_FLOAT_EQ(0.5f, TE::PlayerPrefs::GetFloat(Text(GameNames::kPrefVolume)));
}
} // namespace SoundManagerTest
