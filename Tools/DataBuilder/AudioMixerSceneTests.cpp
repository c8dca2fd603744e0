// Mixers in the game's data end to end: the data builder writes the game's mixer (master with
// its exposed volume, music under it), its groups and a looping source routed into music; the
// persistent manager loads the file, and the volume slider's calls turn the level down.
#include "Tools/DataBuilder/AudioMixerWriter.h"

#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Public/clip/AudioClip.h"
#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include "Modules/Audio/Public/mixer/AudioMixerConstant.h"
#include "Modules/Audio/Public/mixer/AudioMixerGroup.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/BootConfig/BootConfigData.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Runtime/Transform/Transform.h"
#include "Scripts/Game/GameNames.h"
#include "Tools/DataBuilder/AudioClipWriter.h"
#include "Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/DataBuilder/WriteReferenceScope.h"
#include "Tools/DataBuilder/WriteRemapper.h"

#include <cmath>
#include <thread>

namespace
{
    // What the game's volume slider does with its source's mixer group.
    class VolumeSliderCalls
    {
    public:
        // Finds the group once, by the ID of the source's output group. If there is none, m_Group
        // stays null, which the two methods below treat differently.
        explicit VolumeSliderCalls(AudioSource& preview) : m_Preview(preview)
        {
            m_Group = dynamic_cast<AudioMixerGroup*>(Object::IDToPointer(preview.GetOutputAudioMixerGroupID()));
        }
        // A missing group is a test failure here, and the assertion returns before the pointer is
        // used. The preview is started only when it is not playing, so repeated slider moves do
        // not restart it.
        void OnSliderChanged(float value)
        {
            ASSERT_NE(nullptr, m_Group);
            m_Group->GetAudioMixer()->SetFloat(GameNames::kVolumeParameter, value);
            if (!m_Preview.IsPlaying())
                m_Preview.Play(0.0);
        }
        // Asks the mixer for the value instead of remembering the last one set, so it shows what
        // the mixer really holds. Without a group or a readable parameter the answer is 1.
        float Commit()
        {
            float value = 1.0f;
            if (m_Group == nullptr || !m_Group->GetAudioMixer()->GetFloat(GameNames::kVolumeParameter, &value))
                return 1.0f;
            return value;
        }

    private:
        // Held by reference, so the source has to outlive this object.
        AudioSource& m_Preview;
        AudioMixerGroup* m_Group = nullptr;
    };

    // Sets up a sound system on the memory output and adds the steps the tests share: writing a
    // level, running updates and measuring the level of the mix.
    class AudioMixerSceneTests : public PersistentFileTest
    {
    protected:
        void SetUp() override
        {
            PersistentFileTest::SetUp();
            // Read when the sound system starts, so it has to be set before AwakeFromLoad.
            GetBootConfigData().Set("audio-output", "memory");
            m_Audio = NewUnstartedAudioManager();
            m_Audio->AwakeFromLoad(kDefaultAwakeFromLoad);
            ASSERT_NE(nullptr, m_Audio->GetFMODSystem());
            SetManagerBySlot(ManagerContext::kAudioManager, m_Audio);
        }
        void TearDown() override
        {
            // The IDs stand for several kinds of object. A game object is destroyed together with
            // its components, so a component met in the list is left to its game object; mixers,
            // groups and clips are destroyed one by one. An ID whose object is already gone yields
            // null and is skipped.
            for (int32_t id : m_Loaded)
                if (Object* object = Object::IDToPointer(id))
                {
                    if (GameObject* gameObject = dynamic_cast<GameObject*>(object))
                        GameObjectUtility::DestroyObjectFully(gameObject);
                    else if (dynamic_cast<Component*>(object) == nullptr)
                        Object::DestroyObject(object);
                }
            // Cleared before the manager is destroyed, so that the slot does not keep a dangling
            // pointer.
            SetManagerBySlot(ManagerContext::kAudioManager, nullptr);
            Object::DestroyObject(m_Audio);
            PersistentFileTest::TearDown();
        }

        // One game frame of 1/30 second: the audio manager first, then its sound manager, if there
        // is one.
        void Update()
        {
            m_Audio->Update(false, 1.0f / 30.0f, 1.0f / 30.0f);
            if (SoundManager* sounds = m_Audio->GetSoundManager())
                sounds->Update();
        }
        // The RMS of the left channel over the last of two updates and mixes.
        float RenderedRms()
        {
            float rms = 0.0f;
            // The first round's value is overwritten, so a sound that has just started or a volume
            // still on its way does not spoil the measurement.
            for (int round = 0; round < 2; ++round)
            {
                Update();
                AudioKit::System* system = m_Audio->GetFMODSystem();
                EXPECT_EQ(AudioKit::ResultOk, system->MixFrames(4096));
                const float* mixed = nullptr;
                uint32_t frames = 0;
                int channels = 0;
                EXPECT_EQ(AudioKit::ResultOk, system->GetMixedFrames(&mixed, &frames, &channels));
                double sum = 0.0;
                // Sums the squares of the left samples; the root of their mean follows. A sine of
                // amplitude 0.5 over whole periods has a mean square of 0.125 and so an RMS of
                // about 0.354.
                for (uint32_t n = 0; n < frames; ++n)
                    sum += double(mixed[size_t(n) * size_t(channels)]) * mixed[size_t(n) * size_t(channels)];
                rms = frames == 0 ? 0.0f : float(std::sqrt(sum / frames));
            }
            return rms;
        }

        // Writes level0: the game's mixer and groups, a clip of a 375 Hz sine (128 frames a
        // period: a 4096-frame block holds whole periods) and a game object whose looping
        // source plays it into the music group.
        void WriteLevel()
        {
            AudioMixerConstantBuilder description = GameMixerDescription(GameNames::kVolumeParameter);
            std::string error;
            WrittenMixer mixer = WriteAudioMixer("GameMixer", description, &error);
            ASSERT_NE(nullptr, mixer.mixer) << error;
            // Checked before groups[0], groups[1] and the music group are indexed below.
            ASSERT_EQ(2u, mixer.groups.size());

            AudioClipSamples samples;
            // The channel count keeps its default of 1, so the 48000 samples are one second of
            // mono. At 128 frames a period, a mix of 4096 frames holds exactly 32 periods, and the
            // RMS does not depend on where the block starts.
            samples.frequency = 48000;
            for (int i = 0; i < 48000; ++i)
                samples.interleaved.push_back(float(0.5 * std::sin(2.0 * M_PI * 375.0 * i / 48000.0)));
            std::vector<uint8_t> wav;
            ASSERT_EQ("", EncodeAudioClip(samples, AudioClipPcm, &wav));
            const std::string resourcePath = (m_Scratch / "level0.resource").c_str();
            AudioClipWriter clips(resourcePath.c_str());
            AudioClipDef def;
            def.name = "theme";
            AudioClip* clip = clips.AddClip(def, wav, &error);
            ASSERT_NE(nullptr, clip) << error;
            ASSERT_TRUE(clips.WriteResourceFile(resourcePath.c_str()));

            // The component names are a variable argument list, which the nullptr ends.
            GameObject& music = GameObjectUtility::CreateGameObjectWithComponents("Music", "Transform", "AudioSource", nullptr);
            AudioSource& source = *static_cast<AudioSource*>(music.FindComponentByTypeIndex(AudioSource::GetTypeStatic()));
            source.SetClip(clip);
            source.SetLoop(true);
            source.SetOutputAudioMixerGroup(mixer.groups[kGameMixerMusic]);
            music.Activate();

            WriteRemapper remapper;
            const int32_t level = remapper.AddFile("level0");
            // Seven objects, which is also the size of the ID array in the test that loads them.
            std::vector<Object*> objects = { mixer.mixer, mixer.groups[0], mixer.groups[1], clip, &music, music.GetTransformPtr(), &source };
            // Every object gets its ID in the file before the first one is written. They refer to
            // each other, the source to its clip and group for example, and a reference may lead
            // to an object added later.
            for (Object* object : objects)
                remapper.Assign(object->GetInstanceID(), level);
            SerializedFileWriter writer(m_Scratch.Path().c_str());
            {
                // Has to be open while the objects are added, since their references are
                // translated through the remapper then.
                WriteReferenceScope scope(remapper, level, writer);
                for (Object* object : objects)
                    writer.AddObject(*object);
            }
            dynamic_array<uint8_t> bytes(kMemSerialization);
            ASSERT_TRUE(writer.Write(bytes));
            m_Scratch.Write("level0", std::string(bytes.begin(), bytes.end()));
            // The game object goes first, because its source still uses the clip and the music
            // group. Its transform and source go with it and are not destroyed separately.
            GameObjectUtility::DestroyObjectFully(&music);
            Object::DestroyObject(clip);
            DestroyWrittenMixer(mixer);
        }

        // Finds the first loaded object of type T, or null. Searching by type keeps the tests
        // independent of the order in the file; it is unambiguous for the mixer and the source, of
        // which the level has one each.
        template<class T>
        T* Loaded()
        {
            for (int32_t id : m_Loaded)
                if (T* object = dynamic_cast<T*>(Object::IDToPointer(id)))
                    return object;
            return nullptr;
        }

        AudioManager* m_Audio = nullptr;
        // Instance IDs of the loaded objects, for Loaded and TearDown.
        std::vector<int32_t> m_Loaded;
    };
}

// Follows one volume through the whole chain: full level, down to a quarter, through a reload of
// the sound system, and back to full. The parameter read from the mixer and the level heard in the
// mix are checked separately, since either could be lost without the other.
TEST_F(AudioMixerSceneTests, TheVolumeSliderTurnsTheWrittenMixerDownAcrossADeviceReload)
{
    WriteLevel();
    // An assertion that fails inside WriteLevel leaves only that method, so the test has to stop
    // itself before it loads a missing or partial file.
    if (HasFatalFailure())
        return;
    TestLogCapture log;
    int32_t ids[7] = {};
    const std::string level = (m_Scratch / "level0").c_str();
    // Read as a scene is read (not persistent), so the game object can be active.
    std::thread loader(
        [&] { m_Manager.LoadFileCompletely(level.c_str(), nullptr, ids, -1, PathNamePersistentManager::kLoadReserveInstanceIDs, 0); });
    loader.join();
    m_Manager.IntegrateAllQueuedObjects();
    m_Loaded.assign(ids, ids + 7);
    AudioMixer* mixer = Loaded<AudioMixer>();
    AudioSource* source = Loaded<AudioSource>();
    ASSERT_NE(nullptr, mixer);
    ASSERT_NE(nullptr, source);
    ASSERT_NE(nullptr, mixer->GetConstant());
    EXPECT_EQ(2u, mixer->GetConstant()->numGroups);
    // As a scene load wakes what it loaded.
    source->GetGameObject().ActivateAwakeRecursively(0);
    ExpectNothingLogged(log);

    source->Play(0.0);
    const float full = RenderedRms();
    // The sine has an RMS of 0.5 / sqrt(2), about 0.354. A centred mono source reaches each side
    // scaled by cos(45 degrees), about 0.707, so 0.25 is expected.
    EXPECT_NEAR(0.5f / std::sqrt(2.0f) * std::cos(float(M_PI) / 4.0f), full, 0.01f) << "a centred half-scale sine";

    VolumeSliderCalls slider(*source);
    EXPECT_EQ(1.0f, slider.Commit()) << "the default reads back as 1";
    slider.OnSliderChanged(0.25f);
    // The slider value scales the amplitude directly. With full at about 0.25, a quarter is
    // 0.0625, and the tolerance is a thousandth of that. Comparing with the measured level keeps
    // the tolerance of the first check out of this one.
    EXPECT_NEAR(0.25f * full, RenderedRms(), 0.25f * full * 1e-3f);
    EXPECT_EQ(0.25f, slider.Commit());

    // A device change reloads the sound system: the slider's level holds.
    m_Audio->ReloadSoundSystem();
    ASSERT_NE(nullptr, m_Audio->GetFMODSystem());
    // Whether the source still plays after the reload is left open; it only has to be playing for
    // the measurement.
    if (!source->IsPlaying())
        source->Play(0.0);
    EXPECT_NEAR(0.25f * full, RenderedRms(), 0.25f * full * 1e-3f);
    EXPECT_EQ(0.25f, slider.Commit());
    // Back at 1 the first level has to return, so neither the earlier reduction nor the reload may
    // leave a lasting change.
    slider.OnSliderChanged(1.0f);
    EXPECT_NEAR(full, RenderedRms(), full * 1e-3f);
    ExpectNothingLogged(log);
}

TEST_F(AudioMixerSceneTests, TheWriterRefusesConstantsThePlayerWouldRefuse)
{
    AudioMixerConstantBuilder description = GameMixerDescription(GameNames::kVolumeParameter);
    // GameMixerDescription has already exposed this name, and the same name gives the same
    // checksum, so a second entry is refused.
    EXPECT_FALSE(description.Expose(GameNames::kVolumeParameter, 0)) << "two names of one CRC-32";
    // The description has two groups, so 5 is no valid index. It is set in the data directly,
    // which leaves it to WriteAudioMixer to notice.
    description.Data().groups[1].parentConstantIndex = 5;
    std::string error;
    WrittenMixer written = WriteAudioMixer("Broken", description, &error);
    EXPECT_EQ(nullptr, written.mixer);
    EXPECT_EQ("the mixer Broken is not written: a group's parent is not a group", error);
}
