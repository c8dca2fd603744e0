// The game's sound manager through the audio script API: a behaviour standing in for its script
// makes the same calls in the same order (music sources as named children, effects on pooled
// one-shot sources released after their clip's length, on/off switches in the preferences),
// over real clips on the kit's memory output and the pooling kit's spawn pool, on frames of
// 0.25 s; built in code, and written by the data builder as a scene and loaded, the one-shot
// prefab's source routed through the game's mixer.
#include "Modules/Audio/AudioModule.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Public/clip/AudioClip.h"
#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include "Modules/Audio/Public/mixer/AudioMixerGroup.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/AudioKitTestHooks.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefsIPhone.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Core/BootConfig/BootConfigData.h"
#include "Runtime/Export/Scripting/GameObjectExport.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GameCode/AsyncOperation.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/TestSupport/Core/ScratchFolder.h"
#include "Runtime/TestSupport/SceneManager/SceneTestTeardown.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Scripts/Engine/Audio/AudioClip.h"
#include "Scripts/Engine/Audio/AudioMixer.h"
#include "Scripts/Engine/Audio/AudioSource.h"
#include "Scripts/Engine/Core/AsyncOperation.h"
#include "Scripts/Engine/Core/PlayerPrefs.h"
#include "Scripts/Engine/Core/SceneManager.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Kits/Pooling/PoolingTestSupport.h"
#include "Scripts/Kits/Pooling/SpawnPool.h"
#include "Tools/DataBuilder/AudioClipWriter.h"
#include "Tools/DataBuilder/AudioMixerWriter.h"
#include "Tools/DataBuilder/DataFolderWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// Named, not anonymous: the binding tests compile together.
namespace SoundManagerStandInTest
{
namespace TE = TrelmEngine;

// Game.SoundManagerStandIn: the sound manager's calls, in its order.
class SoundManagerStandIn : public TE::MonoBehaviour
{
    TARNIX_CLASS(SoundManagerStandIn, TE::MonoBehaviour)
public:
    // Creates both lists before they are used: MusicSource, StopAll, PlayEffect and Release
    // dereference them with no null check, so this has to have run before the first call to one of
    // them.
    void Awake()
    {
        musicSources = Tarnix::List<TE::AudioSource*>::New();
        releases = Tarnix::List<TE::Transform*>::New();
    }
    // A missing key reads as 0, so music is off until MusicOn has stored 1; a stored value other
    // than 1 counts as off too.
    static bool IsMusicOn() { return TE::PlayerPrefs::GetInt(EngineObjectsTest::Text("Music"), 0) == 1; }
    static bool IsSoundOn() { return TE::PlayerPrefs::GetInt(EngineObjectsTest::Text("Sound"), 0) == 1; }
    void MusicOn() { TE::PlayerPrefs::SetInt(EngineObjectsTest::Text("Music"), 1); }
    // Stops the tracks but leaves their sources in musicSources, so the next PlayMusic after
    // MusicOn restarts the existing source instead of building a second child.
    void MusicOff()
    {
        StopAll();
        TE::PlayerPrefs::SetInt(EngineObjectsTest::Text("Music"), 0);
    }
    void SoundOn() { TE::PlayerPrefs::SetInt(EngineObjectsTest::Text("Sound"), 1); }

    // Looks a track up by its source's name, which is the name of its game object; PlayMusic names
    // that object after the clip, so the clip's name is the key. The text is compared, not the
    // string pointers, because Text may hand in a different string object with the same content.
    TE::AudioSource* MusicSource(Tarnix::String* name)
    {
        for (int32_t i = 0; i < musicSources->Count(); ++i)
            if (EngineObjectsTest::Utf8((*musicSources)[i]->GetName()) == EngineObjectsTest::Utf8(name))
                return (*musicSources)[i];
        return nullptr;
    }
    // False both for a track never started and for one that was stopped; PlayMusic goes on in
    // either case and then tells the two apart with MusicSource.
    bool IsMusicPlaying(Tarnix::String* name)
    {
        TE::AudioSource* source = MusicSource(name);
        return source != nullptr && source->GetIsPlaying();
    }
    void StopAll()
    {
        for (int32_t i = 0; i < musicSources->Count(); ++i)
            (*musicSources)[i]->Stop();
    }
    void PlayTheme() { PlayMusic(EngineObjectsTest::Text("Theme"), false, musicVolume); }
    // Ends in one of three ways: nothing happens when music is off or the track already plays, a
    // known track restarts on its old source, and an unknown one gets a new child object with a
    // source. A name that gets as far as the third way has to match an entry of musicClips, since
    // the clip's name is read there.
    void PlayMusic(Tarnix::String* name, bool keepOthers, float volume)
    {
        if (!IsMusicOn() || IsMusicPlaying(name))
            return;
        TE::AudioClip* clip = FindClip(musicClips, name);
        // Without keepOthers the new track replaces what plays. The stopped sources stay in the
        // list, ready to be restarted by name.
        if (musicSources->Count() > 0 && !keepOthers)
            StopAll();
        if (TE::AudioSource* source = MusicSource(name))
        {
            if (source->GetIsPlaying())
                return;
            source->Play();
            source->SetVolume(volume);
            source->SetLoop(true);
            return;
        }
        // The clip's name on the object is what lets MusicSource find this track again; another
        // name here would make each PlayMusic build one more source.
        TE::GameObject* track = TE::GameObject::New(clip->GetName());
        TE::AudioSource* source = track->AddComponent<TE::AudioSource>();
        // Parented under the manager, so the tracks can be counted as its children, as the theme
        // test does.
        track->GetTransform()->SetParent(GetTransform(), true);
        source->SetClip(clip);
        source->SetLoop(true);
        source->SetVolume(musicVolume);
        source->Play();
        // From here on IsMusicPlaying sees the track, which is why a second PlayTheme straight
        // after the first returns early and leaves the list at one entry.
        musicSources->Add(source);
    }

    // onDone: Done() after delay seconds of game time (at once while time stands still).
    void PlayEffect(Tarnix::String* name, bool withDone, float delay)
    {
        // The switch and the clip lookup guard the sound alone. With sound off or an unknown name
        // no instance is spawned, yet the withDone part below still runs.
        if (IsSoundOn())
            if (TE::AudioClip* clip = FindClip(effectClips, name))
            {
                TE::Transform* spawned = sounds->Spawn(oneShotPrefab, TE::Vector3{0, 0, 0}, TE::Quaternion::s_Identity);
                TE::AudioSource* source = spawned->GetComponent<TE::AudioSource>();
                // A blend of 0 makes the source fully 2D, so spawning at the origin has no effect
                // on how loud it is. Blend, volume and clip are set on each use because a pooled
                // instance keeps what its last use left on it.
                source->SetSpatialBlend(0.0f);
                source->SetVolume(effectsVolume);
                source->SetClip(clip);
                source->Play();
                // One queue entry and one delayed Release go together for each effect, so a
                // Release finds at least one entry and can take index 0 without checking the
                // count. Adding one without the other would break that pairing.
                releases->Add(spawned);
                // The delay is the clip's length in game seconds: 0.5 for the 24000-frame click,
                // which comes due on the second frame of 0.25 s.
                Invoke(EngineObjectsTest::Text("Release"), clip->GetLength());
            }
        if (!withDone)
            return;
        // Invoke counts game time, which doesn't advance at a time scale of 0, so a queued Done
        // would wait for as long as the game is paused. Otherwise the delay is handed to Invoke as
        // it is; the tests pass -1 and see Done on the next frame.
        if (TE::Time::GetTimeScale() == 0.0f)
            Done();
        else
            Invoke(EngineObjectsTest::Text("Done"), delay);
    }
    // Called by name through Invoke, once per effect, and takes the instance that was spawned
    // first.
    void Release()
    {
        TE::Transform* oldest = (*releases)[0];
        // Removed before the liveness test, so an instance destroyed in the meantime still leaves
        // the queue and the later releases keep their own entries.
        releases->RemoveAt(0);
        if (TE::Object::op_Implicit(oldest))
            sounds->Despawn(oldest);
    }
    // Stands for the caller's onDone: it counts the runs, so a test can tell none, one and two
    // apart.
    void Done() { ++s_Done; }

    // Returns the first clip whose name has the same text, or null when there is none or the array
    // is empty; PlayEffect uses that null to skip the sound.
    static TE::AudioClip* FindClip(Tarnix::ArrayOf<TE::AudioClip*>* clips, Tarnix::String* name)
    {
        for (int32_t i = 0; i < clips->GetLength(); ++i)
            if (EngineObjectsTest::Utf8((*clips)[i]->GetName()) == EngineObjectsTest::Utf8(name))
                return (*clips)[i];
        return nullptr;
    }

    float effectsVolume;
    float musicVolume;
    Pooling::SpawnPool* sounds;
    // Needs an AudioSource component, because PlayEffect uses the one on the spawned instance
    // without checking for null.
    TE::GameObject* oneShotPrefab;
    Tarnix::ArrayOf<TE::AudioClip*>* musicClips;
    Tarnix::ArrayOf<TE::AudioClip*>* effectClips;
    // One entry per track started so far, playing or stopped. This class adds entries and never
    // removes them.
    Tarnix::List<TE::AudioSource*>* musicSources;
    // Spawned effect instances waiting for their Release, oldest first.
    Tarnix::List<TE::Transform*>* releases;
    // Static, so it carries over from one behaviour to the next; SoundFixture::SetUp sets it back
    // to 0 to let the tests compare exact counts.
    static inline int s_Done = 0;
};

// Makes the class known to the runtime under the game image, which has to happen before a test
// adds the behaviour to an object.
void RegisterStandIn()
{
    // A static local is initialised once per process, so each test's SetUp can call this without
    // registering the class twice.
    static const bool s_Registered = [] {
        // The method names given here are the ones PlayEffect passes to Invoke as text: renaming
        // Release or Done means changing both places, and the C++ compiler won't notice a
        // mismatch.
        Tarnix::ClassBuilder<SoundManagerStandIn>(Tarnix::Image::Find(Tarnix::kGameImageFileName), "Game", "SoundManagerStandIn",
                                                  Tarnix::TypeAttributes::Public | Tarnix::TypeAttributes::Serializable)
            .Field("effectsVolume", &SoundManagerStandIn::effectsVolume)
            .Field("musicVolume", &SoundManagerStandIn::musicVolume)
            .Field("sounds", &SoundManagerStandIn::sounds)
            .Field("oneShotPrefab", &SoundManagerStandIn::oneShotPrefab)
            .Field("musicClips", &SoundManagerStandIn::musicClips)
            .Field("effectClips", &SoundManagerStandIn::effectClips)
            .Field("musicSources", &SoundManagerStandIn::musicSources, Tarnix::FieldAttributes::Private)
            .Field("releases", &SoundManagerStandIn::releases, Tarnix::FieldAttributes::Private)
            .Method("Awake", &SoundManagerStandIn::Awake)
            .Method("Release", &SoundManagerStandIn::Release)
            .Method("Done", &SoundManagerStandIn::Done);
        return true;
    }();
    (void)s_Registered;
}

// The 24000-frame click therefore fills two mixes and the 48000-frame theme fills four before it
// loops.
constexpr uint32_t kFrameSamples = 12000; // 0.25 s at 48 kHz

// Audio on the memory output, the module loaded, the preferences in a scratch bundle.
class SoundFixture : public PoolingTest::PoolFixture
{
protected:
    // The order matters: platform calls and boot settings first, then the file services, then the
    // audio manager that is started with them in place, and the script class last.
    void SetUp() override
    {
        PoolFixture::SetUp();
        // Kept whole for TearDown. The copy below differs from it in the preferences calls, so the
        // other platform calls go on working as before.
        previous = GetPlatformCalls();
        PlatformCalls calls = previous;
        PlayerPrefsIPhone::Fill(calls.preferences);
        SetPlatformCalls(calls);
        // The path is set before the defaults are reset, so that defaults read from here on belong
        // to this test's scratch bundle and a switch stored by one test isn't seen by the next.
        setenv("TRELM_BUNDLE_PATH", (scratch / "Game.app").c_str(), 1);
        NSUserDefaults::ResetStandardUserDefaults();
        AudioKit::TestHooks::Reset();
        // Set before the audio manager wakes, so the output it opens is the one in memory that
        // Sounding can pull frames from.
        GetBootConfigData().Set("audio-output", "memory");
        CreateFileSystem();
        CreateAsyncReadManager();
        audio = NewUnstartedAudioManager();
        // The manager is put in its slot before it wakes, so code that looks it up during the
        // start already finds it.
        SetManagerBySlot(ManagerContext::kAudioManager, audio);
        audio->AwakeFromLoad(0);
        LoadAudioModule();
        RegisterStandIn();
        SoundManagerStandIn::s_Done = 0;
    }
    void TearDown() override
    {
        // Instance identifiers are kept instead of pointers: a clip that is already gone looks up
        // as null and is skipped, where a stale pointer would be destroyed twice.
        for (int32_t id : clips)
            if (::Object* clip = ::Object::IDToPointer(id))
                ::Object::DestroyObject(clip);
        // The base fixture is torn down while the audio module and the manager still exist; both
        // go afterwards.
        PoolFixture::TearDown();
        UnloadAudioModule();
        // The slot is emptied before the object is destroyed, so a lookup never returns a
        // destroyed manager.
        SetManagerBySlot(ManagerContext::kAudioManager, nullptr);
        ::Object::DestroyObject(audio);
        AudioKit::TestHooks::Reset();
        DestroyAsyncReadManager();
        ReleaseFileSystem();
        NSUserDefaults::SetFileWriter(nullptr);
        NSUserDefaults::ResetStandardUserDefaults();
        unsetenv("TRELM_BUNDLE_PATH");
        SetPlatformCalls(previous);
    }

    // The WAV bytes of a 48 kHz mono clip of frames at a constant level.
    static std::vector<uint8_t> Wav(size_t frames, float level)
    {
        AudioClipSamples input;
        input.frequency = 48000;
        // A constant level keeps each frame above the threshold in Sounding, so the count of
        // sounding frames is exactly the playing time. A wave would cross zero and leave gaps in
        // the count.
        input.interleaved.assign(frames, level);
        std::vector<uint8_t> wav;
        EXPECT_EQ("", EncodeAudioClip(input, AudioClipPcm, &wav));
        return wav;
    }
    // Such a clip over a file of its own.
    TE::AudioClip* Clip(const char* name, size_t frames, float level)
    {
        const std::vector<uint8_t> wav = Wav(frames, level);
        const std::string path = scratch.Path() + "/" + name + ".wav";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the clip below refers to it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
        AudioClip* clip = static_cast<AudioClip*>(
            ::Object::CreateByType(::Object::GetTypeStatic(), AudioClip::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
        clip->Reset();
        clip->SetName(name);
        // The clip refers to the file by path and size instead of holding the samples, so the file
        // has to stay in place for as long as the clip may be played.
        clip->m_Resource.m_Source = path.c_str();
        clip->m_Resource.m_Size = wav.size();
        clip->m_Channels = 1;
        clip->m_Frequency = 48000;
        // 24000 frames give 24000 / 48000 = 0.5 s. PlayEffect uses this length as the delay of its
        // Release, so it has to agree with the frames in the file.
        clip->m_Length = float(frames) / 48000.0f;
        // Noted for TearDown, which destroys the clips made here.
        clips.push_back(clip->GetInstanceID());
        return static_cast<TE::AudioClip*>(static_cast<Tarnix::Object*>(WrapperOf(clip)));
    }

    // A frame: game time and delayed calls, then the audio update and a frame's mix; the frames
    // of the mix that sound.
    int SoundingFrames(double seconds = PoolingTest::kFrame)
    {
        // Game time moves before the sound is mixed, so a Release that comes due in this frame has
        // taken its source back by the time the samples are counted.
        Frame(seconds);
        GetAudioPlayerLoopHooks().update(false, 0.0f, 0.0f);
        return Sounding();
    }
    int Sounding()
    {
        // The mix is pulled by hand, exactly one frame's worth of samples, so the results depend
        // on the number of calls and not on the machine's speed.
        AudioKit::System* system = audio->GetFMODSystem();
        EXPECT_EQ(AudioKit::ResultOk, system->MixFrames(kFrameSamples));
        const float* samples = nullptr;
        uint32_t mixed = 0;
        int channels = 0;
        EXPECT_EQ(AudioKit::ResultOk, system->GetMixedFrames(&samples, &mixed, &channels));
        int sounding = 0;
        // Starts again with each mix, so a test that compares two mixes has to copy the peak
        // before asking for the next one.
        lastPeak = 0.0f;
        for (uint32_t i = 0; i < mixed; ++i)
        {
            // The samples are interleaved, so frame i begins at i * channels and its first sample
            // is the left one; with two channels, frame 3 is read at index 6.
            const float left = std::fabs(samples[size_t(i) * size_t(channels)]);
            // The threshold sits far below the quietest sound in use, the theme at 0.1 * 0.5 =
            // 0.05, and still lets rounding noise count as silence.
            sounding += left > 1e-4f ? 1 : 0;
            lastPeak = std::max(lastPeak, left);
        }
        return sounding;
    }
    // The pool's instances out of the pool.
    int ActiveSpawns()
    {
        int active = 0;
        // Looks at the children of the pool's transform, where both spawned and returned instances
        // are expected; IsActiveInstance tells them apart. The manager field has to be set before
        // this is called.
        TE::Transform* pool = manager->sounds->GetTransform();
        for (int32_t i = 0; i < pool->GetChildCount(); ++i)
            active += manager->sounds->IsActiveInstance(pool->GetChild(i)) ? 1 : 0;
        return active;
    }

    ScratchFolder scratch;
    PlatformCalls previous;
    // The left channel's peak in the last mix.
    float lastPeak = 0.0f;
    AudioManager* audio = nullptr;
    // Set by the SetUp of SoundManagerStandInTests, or by a scene test once LoadScene has
    // returned.
    SoundManagerStandIn* manager = nullptr;
    std::vector<int32_t> clips;
};

class SoundManagerStandInTests : public SoundFixture
{
protected:
    void SetUp() override
    {
        SoundFixture::SetUp();
        TE::GameObject* prefab = NewWrapped("OneShot");
        // The prefab's source has no clip; PlayEffect gives each spawned instance its own.
        prefab->AddComponent<TE::AudioSource>();
        manager = NewWrapped("SoundManager")->AddComponent<SoundManagerStandIn>();
        // Awake reads none of these fields, so filling them after AddComponent is early enough.
        manager->effectsVolume = 1.0f;
        manager->musicVolume = 0.5f;
        manager->sounds = NewPool("Sounds");
        manager->oneShotPrefab = prefab;
        // The theme is 48000 frames, 1 s or four mixes, and the click 24000 frames, 0.5 s or two
        // mixes. Their different levels let a test hear from the peak which of them is playing.
        manager->musicClips = Tarnix::ArrayOf<TE::AudioClip*>::New(1);
        (*manager->musicClips)[0] = Clip("Theme", 48000, 0.1f);
        manager->effectClips = Tarnix::ArrayOf<TE::AudioClip*>::New(1);
        (*manager->effectClips)[0] = Clip("Click", 24000, 0.3f);
    }
};

// The same objects written by the data builder into "level2" (the clips in its resource file)
// and loaded as a scene.
class SoundSceneTests : public SoundFixture
{
protected:
    void SetUp() override
    {
        SoundFixture::SetUp();
        previousDirectory = GetCurrentDirectory().c_str();
        // Names without a folder, such as "level2", now resolve inside the scratch folder, where
        // WriteScene puts its files.
        SetCurrentDirectory(scratch.Path().c_str());
        SetPersistentManager(&persistent);
        // Gives the additive load a scene to be added to, so the loaded one comes last in the
        // scene list.
        GetSceneManager().CreateAndActivateEmptyScene();
    }
    void TearDown() override
    {
        // Loaded assets outlive their scene: their identifiers must not meet the next test's files.
        EndSceneLoadingTest([] {
            DestroyPersistentObjectsOf(
                {MonoScript::GetTypeStatic(), AudioClip::GetTypeStatic(), AudioMixerGroup::GetTypeStatic(), AudioMixer::GetTypeStatic()});
        });
        SetCurrentDirectory(previousDirectory.c_str());
        SoundFixture::TearDown();
    }

    template<class T>
    static T& AddScript(GameObject& gameObject)
    {
        // The native component is added by its script class, and the caller gets the scripting
        // object behind it, so fields can be set directly on the C++ class.
        Trelm::Component* added = AddComponentWithScriptType(gameObject, Scripting::GetClassTypeObject(T::StaticClass()));
        EXPECT_NE(nullptr, added);
        return *static_cast<T*>(static_cast<Tarnix::Object*>(Scripting::ScriptingWrapperFor(added)));
    }
    // The casts aren't checked at run time: T has to be the scripting class that belongs to the
    // native object.
    template<class T>
    static T* Wrapper(::Object* native) { return static_cast<T*>(static_cast<Tarnix::Object*>(Scripting::ScriptingWrapperFor(native))); }

    // "level2" (build index 2, "Sounds"): the manager with its clips, the pool, the one-shot prefab
    // playing into the game mixer's master group, and the mixer.
    void WriteScene()
    {
        // The clips' samples go to this file, while their descriptions go into "level2" further
        // down.
        const std::string resource = scratch.Path() + "/level2.resource";
        AudioClipWriter clipWriter(resource.c_str());
        std::string error;
        AudioClipDef themeDef;
        themeDef.name = "Theme";
        themeDef.sourceFile = "Theme.wav";
        AudioClip* theme = clipWriter.AddClip(themeDef, Wav(48000, 0.1f), &error);
        AudioClipDef clickDef;
        clickDef.name = "Click";
        clickDef.sourceFile = "Click.wav";
        AudioClip* click = clipWriter.AddClip(clickDef, Wav(24000, 0.3f), &error);
        // ASSERT macros return from the function they stand in, which is why WriteScene returns
        // nothing and has to leave its products on disk and in the build scene list.
        ASSERT_TRUE(theme != nullptr && click != nullptr) << error;
        ASSERT_TRUE(clipWriter.WriteResourceFile(resource.c_str()));

        AudioMixerConstantBuilder mixerDescription = GameMixerDescription(GameNames::kVolumeParameter);
        WrittenMixer mixer = WriteAudioMixer("GameMixer", mixerDescription, &error);
        ASSERT_NE(nullptr, mixer.mixer) << error;

        // The closing nullptr ends the variable list of component names; without it the call would
        // read past its arguments.
        GameObject& oneShot = GameObjectUtility::CreateGameObjectWithComponents("OneShot", "Transform", "AudioSource", nullptr);
        // Set on the prefab, so the instances the pool makes from it are expected to carry the
        // same group; PooledEffectsPlayThroughTheWrittenMixer checks that.
        static_cast<AudioSource*>(oneShot.FindComponentByTypeIndex(AudioSource::GetTypeStatic()))->SetOutputAudioMixerGroup(mixer.groups[kGameMixerMaster]);
        GameObject& sounds = GameObjectUtility::CreateGameObjectWithComponents("Sounds", "Transform", nullptr);
        GameObject& managerObject = GameObjectUtility::CreateGameObjectWithComponents("SoundManager", "Transform", nullptr);
        Pooling::SpawnPool& pool = AddScript<Pooling::SpawnPool>(sounds);
        SoundManagerStandIn& script = AddScript<SoundManagerStandIn>(managerObject);
        script.effectsVolume = 1.0f;
        script.musicVolume = 0.5f;
        script.sounds = &pool;
        script.oneShotPrefab = Wrapper<TE::GameObject>(&oneShot);
        script.musicClips = Tarnix::ArrayOf<TE::AudioClip*>::New(1);
        (*script.musicClips)[0] = Wrapper<TE::AudioClip>(theme);
        script.effectClips = Tarnix::ArrayOf<TE::AudioClip*>::New(1);
        (*script.effectClips)[0] = Wrapper<TE::AudioClip>(click);

        // The script assets first: a behaviour reads its script while it loads.
        DataFolderWriter writer(scratch.Path().c_str());
        for (Tarnix::Class* klass : {Pooling::SpawnPool::StaticClass(), SoundManagerStandIn::StaticClass()})
            writer.Add(*MonoManager::FindRuntimeScript(klass), "level2");
        writer.Add(*theme, "level2");
        writer.Add(*click, "level2");
        writer.Add(*mixer.mixer, "level2");
        // The one-shot's source refers to one of these groups, so they are written next to the
        // mixer for that reference to have a target.
        for (AudioMixerGroup* group : mixer.groups)
            writer.Add(*group, "level2");
        for (GameObject* gameObject : {&oneShot, &sounds, &managerObject})
        {
            writer.Add(*gameObject, "level2");
            // Components are objects of their own in the file, so each is added besides the game
            // object that holds it.
            for (int32_t i = 0; i < gameObject->GetComponentCount(); ++i)
                writer.Add(*gameObject->GetComponentPtrAtIndex(i), "level2");
        }
        ASSERT_TRUE(writer.Write());
        // The originals go once the files are written, so what the tests find afterwards was read
        // back from disk. The mixer is destroyed last, after the source that refers to its group.
        for (GameObject* gameObject : {&oneShot, &sounds, &managerObject})
            GameObjectUtility::DestroyObjectFully(gameObject);
        ::Object::DestroyObject(theme);
        ::Object::DestroyObject(click);
        DestroyWrittenMixer(mixer);
        dynamic_array<core::string> paths(kMemTempAlloc);
        // Two placeholder paths move Sounds to build index 2, the number in "level2". Removing one
        // would make the index and the file name disagree.
        paths.push_back(core::string("Assets/Unused0.trelm"));
        paths.push_back(core::string("Assets/Unused1.trelm"));
        paths.push_back(core::string("Assets/Sounds.trelm"));
        GetSceneManager().SetBuildScenes(paths);
    }

    // Loads "Sounds" additively; the scene's manager behaviour.
    SoundManagerStandIn* LoadScene()
    {
        TE::AsyncOperation* loading = TE::SceneManagement::SceneManager::LoadSceneAsync(
            Tarnix::String::New("Sounds"), TE::SceneManagement::LoadSceneMode::Additive);
        EXPECT_NE(nullptr, loading);
        // The function returns a value, so the ASSERT macros can't be used here; EXPECT records
        // the failure and this return avoids the null pointer.
        if (loading == nullptr)
            return nullptr;
        ::AsyncOperation* operation = static_cast<::AsyncOperation*>(loading->m_Ptr);
        // A load that never finishes becomes a failed test after 20 s instead of a hang, and a
        // steady clock isn't moved by changes to the system time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // No player loop runs in the test, so the loading is driven by hand until the operation
        // reports that it is done.
        while (!operation->IsDone() && std::chrono::steady_clock::now() < deadline)
            GetPreloadManager().UpdatePreloading();
        EXPECT_TRUE(operation->IsDone());
        loading->Finalize();
        // An additive load appends its scene, so the last index is the one just loaded and the
        // empty scene from SetUp stays before it.
        const TE::SceneManagement::Scene scene = TE::SceneManagement::SceneManager::GetSceneAt(TE::SceneManagement::SceneManager::GetSceneCount() - 1);
        Tarnix::ArrayOf<TE::GameObject*>* roots = scene.GetRootGameObjects();
        // The scene has other objects besides the manager, so it is picked by name and not by
        // position. Null goes back to the test when it isn't there.
        for (int32_t i = 0; i < roots->GetLength(); ++i)
            if (EngineObjectsTest::Utf8((*roots)[i]->GetName()) == "SoundManager")
                return (*roots)[i]->GetComponent<SoundManagerStandIn>();
        return nullptr;
    }

    PathNamePersistentManager persistent;
    std::string previousDirectory;
};
} // namespace SoundManagerStandInTest

using SoundManagerStandInTest::SoundManagerStandIn;
using SoundManagerStandInTest::SoundManagerStandInTests;
using SoundManagerStandInTest::SoundSceneTests;
using SoundManagerStandInTest::kFrameSamples;
namespace TE = TrelmEngine;

TEST_F(SoundManagerStandInTests, WithNoPreferenceStoredNothingSounds)
{
    manager->PlayTheme();
    manager->PlayEffect(EngineObjectsTest::Text("Click"), true, -1.0f);
    // This frame also runs the delayed Done, so the count below can be checked only after it.
    EXPECT_EQ(0, SoundingFrames());
    EXPECT_EQ(0, manager->musicSources->Count());
    EXPECT_EQ(0, ActiveSpawns());
    EXPECT_EQ(1, SoundManagerStandIn::s_Done) << "onDone runs whatever the switch";
}

TEST_F(SoundManagerStandInTests, TheThemePlaysOnceOnOneLoopingSourceAndMusicOffSilencesIt)
{
    manager->MusicOn();
    manager->PlayTheme();
    // The repeat returns at IsMusicPlaying, before the code that would add a source.
    manager->PlayTheme();
    ASSERT_EQ(1, manager->musicSources->Count());
    TE::AudioSource* theme = (*manager->musicSources)[0];
    EXPECT_EQ("Theme", EngineObjectsTest::Utf8(theme->GetName()));
    EXPECT_EQ(0.5f, theme->GetVolume());
    EXPECT_EQ(1, manager->GetTransform()->GetChildCount());
    // The 1 s theme loops: it sounds on every frame past its length.
    for (int frame = 0; frame < 6; ++frame)
        EXPECT_EQ(int(kFrameSamples), SoundingFrames()) << frame;
    manager->MusicOff();
    // The source itself is still in the list; it has merely been stopped.
    EXPECT_FALSE(theme->GetIsPlaying());
    EXPECT_EQ(0, SoundingFrames());
    manager->PlayTheme();
    EXPECT_EQ(0, SoundingFrames()) << "music is off";
}

// The 0.5 s click sounds for its length on a pooled source, which goes back to the pool then;
// onDone runs on the next frame.
TEST_F(SoundManagerStandInTests, AnEffectSoundsForItsClipAndItsSourceGoesBackToThePool)
{
    manager->SoundOn();
    manager->PlayEffect(EngineObjectsTest::Text("Click"), true, -1.0f);
    EXPECT_EQ(1, ActiveSpawns());
    // An audio update without a frame of game time: the first half of the click is heard at 0 s.
    // The next two calls move to 0.25 s, where the second half sounds, and to 0.5 s, where the
    // click has ended and the Release comes due.
    GetAudioPlayerLoopHooks().update(false, 0.0f, 0.0f);
    EXPECT_EQ(int(kFrameSamples), Sounding());
    EXPECT_EQ(int(kFrameSamples), SoundingFrames());
    EXPECT_EQ(1, SoundManagerStandIn::s_Done);
    EXPECT_EQ(1, ActiveSpawns());
    EXPECT_EQ(0, SoundingFrames());
    EXPECT_EQ(0, ActiveSpawns()) << "released after the clip's length";
}

// The pool hands the same instance out again with the click still set and its play-on-awake
// waiting for a listener: each effect's Play sounds from the first update for the click's
// length (audio updates without game time, so the release waits). Mended: the waiting
// play-on-awake restarted that channel on the update, and the second click stayed silent.
TEST_F(SoundManagerStandInTests, EveryEffectOnAPooledSourceSoundsForItsClip)
{
    manager->SoundOn();
    TE::Transform* first = nullptr;
    for (int effect = 0; effect < 3; ++effect)
    {
        manager->PlayEffect(EngineObjectsTest::Text("Click"), false, -1.0f);
        // One entry means the previous round's Release has already emptied the queue, so index 0
        // is this round's instance.
        ASSERT_EQ(1, manager->releases->Count());
        TE::Transform* spawned = (*manager->releases)[0];
        if (first == nullptr)
            first = spawned;
        EXPECT_EQ(first, spawned) << "the pool's one instance";
        EXPECT_TRUE(spawned->GetComponent<TE::AudioSource>()->GetIsPlaying()) << effect;
        for (const int expected : { int(kFrameSamples), int(kFrameSamples), 0 })
        {
            GetAudioPlayerLoopHooks().update(false, 0.0f, 0.0f);
            EXPECT_EQ(expected, Sounding()) << effect;
        }
        // Now game time moves and brings the Release due after two frames, 0.5 s. The limit of 4
        // ends the loop even if the instance never goes back, and the check below then fails.
        for (int frame = 0; frame < 4 && ActiveSpawns() != 0; ++frame)
            SoundingFrames();
        EXPECT_EQ(0, ActiveSpawns()) << effect;
    }
}

// A source that played its click is made inactive and active again: its play-on-awake sounds
// from the first update on, by itself and when the script plays it at once. Mended: an update
// late, and silent for another update when played at once.
TEST_F(SoundManagerStandInTests, ASourceMadeActiveAgainSoundsFromTheFirstUpdate)
{
    for (const bool playAtOnce : { false, true })
    {
        // Made outside the pool and the manager, so no Release is pending that could switch the
        // source off in the middle of the pass.
        TE::GameObject* clicker = NewWrapped("Clicker");
        TE::AudioSource* source = clicker->AddComponent<TE::AudioSource>();
        source->SetClip((*manager->effectClips)[0]);
        source->Play();
        GetAudioPlayerLoopHooks().update(false, 0.0f, 0.0f);
        EXPECT_EQ(int(kFrameSamples), Sounding()) << playAtOnce;
        EXPECT_EQ(int(kFrameSamples), SoundingFrames()) << playAtOnce;
        // The click has to be over before the object is switched off and on; otherwise the sound
        // heard later could be the rest of the first one.
        EXPECT_EQ(0, SoundingFrames()) << "the click ended";
        EXPECT_FALSE(source->GetIsPlaying());

        clicker->SetActive(false);
        clicker->SetActive(true);
        if (playAtOnce)
            source->Play();
        EXPECT_TRUE(source->GetIsPlaying()) << playAtOnce;
        GetAudioPlayerLoopHooks().update(false, 0.0f, 0.0f);
        EXPECT_EQ(int(kFrameSamples), Sounding()) << playAtOnce;
        EXPECT_EQ(int(kFrameSamples), SoundingFrames()) << playAtOnce;
        EXPECT_EQ(0, SoundingFrames()) << playAtOnce;
        // Keeps this pass's source out of the mixes that the next pass counts.
        clicker->SetActive(false);
    }
}

// While time stands still onDone runs at once, and the source waits for time to move again.
TEST_F(SoundManagerStandInTests, WithTimeStoppedOnDoneRunsAtOnceAndTheReleaseWaits)
{
    manager->SoundOn();
    TE::Time::SetTimeScale(0.0f);
    // The delay of 2 s isn't used on this path: Done is called directly, so the count is 1 before
    // a frame has passed.
    manager->PlayEffect(EngineObjectsTest::Text("Click"), true, 2.0f);
    EXPECT_EQ(1, SoundManagerStandIn::s_Done);
    // Six frames are 1.5 s of frame time, three times the click's length, and at a time scale of 0
    // none of it reaches the delayed Release.
    for (int frame = 0; frame < 6; ++frame)
        SoundingFrames();
    EXPECT_EQ(1, ActiveSpawns()) << "no game time passed";
    TE::Time::SetTimeScale(1.0f);
    // Three frames bring 0.75 s of game time, past the 0.5 s the Release was waiting for.
    SoundingFrames();
    SoundingFrames();
    SoundingFrames();
    EXPECT_EQ(0, ActiveSpawns());
    EXPECT_EQ(1, SoundManagerStandIn::s_Done);
}

// The game's sounds as a scene the data builder wrote: nothing before the switches; the theme
// once, looping; a click for its length on a pooled source; MusicOff silencing the theme.
TEST_F(SoundSceneTests, TheWrittenSceneSoundsAsTheGameAsksIt)
{
    WriteScene();
    manager = LoadScene();
    ASSERT_NE(nullptr, manager);
    // The reference to the pool has to survive being written and read, since ActiveSpawns and
    // PlayEffect both go through it.
    ASSERT_NE(nullptr, manager->sounds);
    ASSERT_EQ(1, manager->effectClips->GetLength());
    EXPECT_EQ("Click", EngineObjectsTest::Utf8((*manager->effectClips)[0]->GetName()));
    EXPECT_NEAR(0.5f, (*manager->effectClips)[0]->GetLength(), 1e-6f);

    manager->PlayTheme();
    manager->PlayEffect(EngineObjectsTest::Text("Click"), false, -1.0f);
    // Neither call left anything behind: with both switches off no track was built and no instance
    // spawned, so the checks that follow start from nothing.
    EXPECT_EQ(0, SoundingFrames());

    manager->MusicOn();
    manager->SoundOn();
    manager->PlayTheme();
    manager->PlayTheme();
    ASSERT_EQ(1, manager->musicSources->Count());
    manager->PlayEffect(EngineObjectsTest::Text("Click"), false, -1.0f);
    EXPECT_EQ(1, ActiveSpawns());
    GetAudioPlayerLoopHooks().update(false, 0.0f, 0.0f);
    // The theme (0.1 at volume 0.5) and the click (0.3 at 1) together, then the theme alone once
    // the click ended: 0.35 against 0.05.
    EXPECT_EQ(int(kFrameSamples), Sounding());
    // Copied now, because the following mixes overwrite lastPeak.
    const float together = lastPeak;
    EXPECT_EQ(int(kFrameSamples), SoundingFrames());
    // The click's two mixes are over, so this third one holds the theme alone, and its frame
    // reaches 0.5 s, where the Release runs.
    EXPECT_EQ(int(kFrameSamples), SoundingFrames());
    // 0.35 / 0.05 = 7. Comparing the ratio instead of the two peaks means that a gain common to
    // both mixes cancels out.
    EXPECT_NEAR(7.0f, together / lastPeak, 0.01f);
    EXPECT_EQ(0, ActiveSpawns());
    manager->MusicOff();
    EXPECT_EQ(0, SoundingFrames());
}

// The pooled one-shots play through the written mixer: its volume, set through the script API
// from the prefab's output group while a click sounds, scales the rest of the click.
TEST_F(SoundSceneTests, PooledEffectsPlayThroughTheWrittenMixer)
{
    WriteScene();
    manager = LoadScene();
    ASSERT_NE(nullptr, manager);
    // Read from the loaded prefab, so a group here shows that the link from source to mixer came
    // through the file.
    TE::Audio::AudioMixerGroup* master = manager->oneShotPrefab->GetComponent<TE::AudioSource>()->GetOutputAudioMixerGroup();
    ASSERT_NE(nullptr, master);
    EXPECT_EQ("Master", EngineObjectsTest::Utf8(master->GetName()));
    TE::Audio::AudioMixer* mixer = master->GetAudioMixer();
    ASSERT_NE(nullptr, mixer);
    EXPECT_EQ("GameMixer", EngineObjectsTest::Utf8(mixer->GetName()));

    manager->SoundOn();
    manager->PlayEffect(EngineObjectsTest::Text("Click"), false, -1.0f);
    ASSERT_EQ(1, manager->releases->Count());
    EXPECT_EQ(master, (*manager->releases)[0]->GetComponent<TE::AudioSource>()->GetOutputAudioMixerGroup()) << "the pool's instance keeps the group";
    GetAudioPlayerLoopHooks().update(false, 0.0f, 0.0f);
    EXPECT_EQ(int(kFrameSamples), Sounding());
    // The level is measured instead of assumed, so the test rests on how the volume changes it and
    // not on the absolute value.
    const float full = lastPeak;
    ASSERT_GT(full, 0.0f);

    // Set between the click's two mixes: the first was heard in full and the second has to follow
    // the new volume. With a full peak of 0.3, that is 0.25 * 0.3 = 0.075.
    EXPECT_TRUE(mixer->SetFloat(EngineObjectsTest::Text(GameNames::kVolumeParameter), 0.25f));
    EXPECT_EQ(int(kFrameSamples), SoundingFrames());
    // The tolerance is a thousandth of the full peak, so it scales with whatever level was
    // measured.
    EXPECT_NEAR(0.25f * full, lastPeak, 1e-3f * full);
    float volume = 0.0f;
    EXPECT_TRUE(mixer->GetFloat(EngineObjectsTest::Text(GameNames::kVolumeParameter), volume));
    EXPECT_EQ(0.25f, volume);
    // The third frame reaches 0.5 s: the click has ended and its instance is back in the pool.
    EXPECT_EQ(0, SoundingFrames());
    EXPECT_EQ(0, ActiveSpawns());
}
