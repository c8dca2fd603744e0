// The script API's mixers over the game's mixer (written by the data builder: a master group with
// the exposed volume, music under it) on the kit's memory output: a behaviour standing in for the
// game's volume slider makes its calls (the preview source's output group, the group's mixer,
// SetFloat and GetFloat of the volume), and the calls' checks of their objects and names.
#include "Modules/Audio/AudioModule.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Public/clip/AudioClip.h"
#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include "Modules/Audio/Public/mixer/AudioMixerGroup.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/AudioKitTestHooks.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Core/BootConfig/BootConfigData.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "TestSupport/Core/ScratchFolder.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Scripts/Engine/Audio/AudioClip.h"
#include "Scripts/Engine/Audio/AudioMixer.h"
#include "Scripts/Engine/Audio/AudioSource.h"
#include "Scripts/Engine/Core/EngineObjectsTestScripts.h"
#include "Scripts/Game/GameNames.h"
#include "Tools/DataBuilder/AudioClipWriter.h"
#include "Tools/DataBuilder/AudioMixerWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

// Named, not anonymous: the binding tests compile together.
namespace AudioMixerScriptTest
{
namespace TE = TrelmEngine;
using EngineObjectsTest::Text;

// Game.VolumeSliderStandIn: the game's volume slider's calls, in its order (the slider widget
// left out: its value comes as the argument).
class VolumeSliderStandIn : public TE::MonoBehaviour
{
    TARNIX_CLASS(VolumeSliderStandIn, TE::MonoBehaviour)
public:
    void Begin()
    {
        preview = GetComponent<TE::AudioSource>();
        mixerGroup = preview->GetOutputAudioMixerGroup();
    }
    void OnSliderChanged(float value)
    {
        mixerGroup->GetAudioMixer()->SetFloat(Text(GameNames::kVolumeParameter), value);
        if (!preview->GetIsPlaying())
            preview->Play();
    }
    // The level to store: 1 when it cannot be read.
    float Commit()
    {
        float value = 0.0f;
        if (!mixerGroup->GetAudioMixer()->GetFloat(Text(GameNames::kVolumeParameter), value))
            return 1.0f;
        return value;
    }

    TE::AudioSource* preview;
    TE::Audio::AudioMixerGroup* mixerGroup;
};

void RegisterStandIn()
{
    static const bool s_Registered = [] {
        Tarnix::ClassBuilder<VolumeSliderStandIn>(Tarnix::Image::Find(Tarnix::kGameImageFileName), "Game", "VolumeSliderStandIn",
                                                  Tarnix::TypeAttributes::Public | Tarnix::TypeAttributes::Serializable)
            .Field("preview", &VolumeSliderStandIn::preview)
            .Field("mixerGroup", &VolumeSliderStandIn::mixerGroup);
        return true;
    }();
    (void)s_Registered;
}

class AudioMixerScriptTests : public EngineObjectsTest::Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        AudioKit::TestHooks::Reset();
        GetBootConfigData().Set("audio-output", "memory");
        CreateFileSystem();
        CreateAsyncReadManager();
        m_Audio = NewUnstartedAudioManager();
        SetManagerBySlot(ManagerContext::kAudioManager, m_Audio);
        m_Audio->AwakeFromLoad(0);
        ASSERT_NE(nullptr, m_Audio->GetFMODSystem());
        LoadAudioModule();
        RegisterStandIn();

        AudioMixerConstantBuilder description = GameMixerDescription(GameNames::kVolumeParameter);
        std::string error;
        WrittenMixer written = WriteAudioMixer("GameMixer", description, &error);
        ASSERT_NE(nullptr, written.mixer) << error;
        written.mixer->AwakeFromLoad(kDidLoadFromDisk);
        m_Assets.push_back(written.mixer->GetInstanceID());
        for (AudioMixerGroup* group : written.groups)
            m_Assets.push_back(group->GetInstanceID());
        m_Mixer = written.mixer;
        m_Master = written.groups[kGameMixerMaster];
        m_Music = written.groups[kGameMixerMusic];
    }
    void TearDown() override
    {
        Fixture::TearDown();
        for (int32_t id : m_Assets)
            if (::Object* asset = ::Object::IDToPointer(id))
                ::Object::DestroyObject(asset);
        UnloadAudioModule();
        SetManagerBySlot(ManagerContext::kAudioManager, nullptr);
        ::Object::DestroyObject(m_Audio);
        AudioKit::TestHooks::Reset();
        DestroyAsyncReadManager();
        ReleaseFileSystem();
    }

    template<class T>
    T* Script(::Object* native) { return static_cast<T*>(static_cast<Tarnix::Object*>(WrapperOf(native))); }

    // A looping 375 Hz sine at half scale (128 frames a period: a 4096-frame block holds whole
    // periods), 48 kHz mono.
    TE::AudioClip* Sine()
    {
        AudioClipSamples input;
        input.frequency = 48000;
        for (int i = 0; i < 48000; ++i)
            input.interleaved.push_back(float(0.5 * std::sin(2.0 * M_PI * 375.0 * i / 48000.0)));
        std::vector<uint8_t> wav;
        EXPECT_EQ("", EncodeAudioClip(input, AudioClipPcm, &wav));
        const std::string path = m_Scratch.Path() + "/sine.wav";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
        AudioClip* clip = static_cast<AudioClip*>(
            ::Object::CreateByType(::Object::GetTypeStatic(), AudioClip::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
        clip->Reset();
        clip->m_Resource.m_Source = path.c_str();
        clip->m_Resource.m_Size = wav.size();
        clip->m_Channels = 1;
        clip->m_Frequency = 48000;
        clip->m_Length = 1.0f;
        m_Assets.push_back(clip->GetInstanceID());
        return Script<TE::AudioClip>(clip);
    }

    // A new game object's script source.
    TE::AudioSource* NewSource(const char* name) { return NewWrapped(name)->AddComponent<TE::AudioSource>(); }

    // The RMS of the left channel over the last of two audio updates and mixes.
    float RenderedRms()
    {
        float rms = 0.0f;
        for (int round = 0; round < 2; ++round)
        {
            ModuleFrame frame;
            frame.deltaTime = frame.unscaledDeltaTime = 1.0f / 30.0f;
            RunModuleCell(kAudioModule, "PostLateUpdate/UpdateAudio", frame);
            AudioKit::System* system = m_Audio->GetFMODSystem();
            EXPECT_EQ(AudioKit::ResultOk, system->MixFrames(4096));
            const float* mixed = nullptr;
            uint32_t frames = 0;
            int channels = 0;
            EXPECT_EQ(AudioKit::ResultOk, system->GetMixedFrames(&mixed, &frames, &channels));
            double sum = 0.0;
            for (uint32_t n = 0; n < frames; ++n)
                sum += double(mixed[size_t(n) * size_t(channels)]) * mixed[size_t(n) * size_t(channels)];
            rms = frames == 0 ? 0.0f : float(std::sqrt(sum / frames));
        }
        return rms;
    }

    AudioManager* m_Audio = nullptr;
    AudioMixer* m_Mixer = nullptr;
    AudioMixerGroup* m_Master = nullptr;
    AudioMixerGroup* m_Music = nullptr;
    ScratchFolder m_Scratch;
    std::vector<int32_t> m_Assets;
};
} // namespace AudioMixerScriptTest

using AudioMixerScriptTest::AudioMixerScriptTests;
using AudioMixerScriptTest::VolumeSliderStandIn;
namespace TE = TrelmEngine;

// The slider's preview plays into the music group; the volume on the master over it follows the
// slider's 0..1 as a linear gain, and reads back as set.
TEST_F(AudioMixerScriptTests, TheVolumeSliderSetsTheRenderedLevelThroughTheScriptApi)
{
    TE::AudioSource* preview = NewSource("Volume");
    preview->SetClip(Sine());
    preview->SetLoop(true);
    preview->SetOutputAudioMixerGroup(Script<TE::Audio::AudioMixerGroup>(m_Music));
    VolumeSliderStandIn* slider = preview->GetGameObject()->AddComponent<VolumeSliderStandIn>();
    slider->Begin();
    ASSERT_EQ(Script<TE::Audio::AudioMixerGroup>(m_Music), slider->mixerGroup);
    EXPECT_EQ(Script<TE::Audio::AudioMixer>(m_Mixer), slider->mixerGroup->GetAudioMixer());
    EXPECT_EQ(1.0f, slider->Commit()) << "the default reads back as 1";

    preview->Play();
    const float full = RenderedRms();
    // A centred mono sine: its RMS (amplitude over root 2) through the centre pan's cos(pi/4).
    EXPECT_NEAR(0.5f / std::sqrt(2.0f) * std::cos(float(M_PI) / 4.0f), full, 0.01f);
    TestLogCapture log;
    slider->OnSliderChanged(0.25f);
    EXPECT_NEAR(0.25f * full, RenderedRms(), 0.25f * full * 1e-3f);
    EXPECT_EQ(0.25f, slider->Commit());
    EXPECT_EQ(0u, log.Count());

    // Unknown (and null) names answer false with the mixer's warning and change nothing.
    TE::Audio::AudioMixer* mixer = slider->mixerGroup->GetAudioMixer();
    float value = 7.0f;
    EXPECT_FALSE(mixer->SetFloat(EngineObjectsTest::Text("MusicVolume"), 0.5f));
    EXPECT_FALSE(mixer->GetFloat(EngineObjectsTest::Text("MusicVolume"), value));
    EXPECT_FALSE(mixer->SetFloat(nullptr, 0.5f));
    EXPECT_EQ(7.0f, value);
    ASSERT_EQ(3u, log.Count());
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(i < 2 ? "Exposed name does not exist: MusicVolume" : "Exposed name does not exist: ", log.Messages()[i]);
        EXPECT_EQ(LogMode::kWarning, log.Modes()[i]);
        EXPECT_EQ(m_Mixer->GetInstanceID(), log.InstanceIDs()[i]);
    }
    EXPECT_NEAR(0.25f * full, RenderedRms(), 0.25f * full * 1e-3f);
    EXPECT_EQ(0.25f, slider->Commit());
}

TEST_F(AudioMixerScriptTests, OutputGroupsRouteAndResolveAsTheScriptsSetThem)
{
    TE::AudioSource* source = NewSource("Speaker");
    AudioSource& native = *static_cast<AudioSource*>(source->GetNativePointer());
    EXPECT_EQ(nullptr, source->GetOutputAudioMixerGroup()) << "the default output";
    TE::Audio::AudioMixerGroup* master = Script<TE::Audio::AudioMixerGroup>(m_Master);
    source->SetOutputAudioMixerGroup(master);
    EXPECT_EQ(m_Master->GetInstanceID(), native.GetOutputAudioMixerGroupID());
    EXPECT_EQ(master, source->GetOutputAudioMixerGroup());
    source->SetOutputAudioMixerGroup(nullptr);
    EXPECT_EQ(0, native.GetOutputAudioMixerGroupID());
    EXPECT_EQ(nullptr, source->GetOutputAudioMixerGroup());

    // A destroyed group is no group, on the way in and out.
    TE::Audio::AudioMixerGroup* music = Script<TE::Audio::AudioMixerGroup>(m_Music);
    source->SetOutputAudioMixerGroup(music);
    ::Object::DestroyObject(m_Music);
    EXPECT_EQ(nullptr, source->GetOutputAudioMixerGroup());
    source->SetOutputAudioMixerGroup(music);
    EXPECT_EQ(0, native.GetOutputAudioMixerGroupID());

    // A group whose mixer is gone answers no mixer.
    ::Object::DestroyObject(m_Mixer);
    EXPECT_EQ(nullptr, master->GetAudioMixer());
}

TEST_F(AudioMixerScriptTests, DestroyedMixersAndGroupsRaiseNullReferenceExceptions)
{
    TE::Audio::AudioMixer* mixer = Script<TE::Audio::AudioMixer>(m_Mixer);
    TE::Audio::AudioMixerGroup* music = Script<TE::Audio::AudioMixerGroup>(m_Music);
    ::Object::DestroyObject(m_Mixer);
    ::Object::DestroyObject(m_Music);
    float value = 7.0f;
    EXPECT_EQ(0u, EngineObjectsTest::Raised([&] { mixer->SetFloat(EngineObjectsTest::Text(GameNames::kVolumeParameter), 0.5f); }).find("System.NullReferenceException"));
    EXPECT_EQ(0u, EngineObjectsTest::Raised([&] { mixer->GetFloat(EngineObjectsTest::Text(GameNames::kVolumeParameter), value); }).find("System.NullReferenceException"));
    EXPECT_EQ(0u, EngineObjectsTest::Raised([&] { music->GetAudioMixer(); }).find("System.NullReferenceException"));
    EXPECT_EQ(7.0f, value);
    typedef ScriptingObjectPtr GetMixer(ScriptingObjectPtr);
    GetMixer* getMixer = ExportTest::Resolve<GetMixer>("TrelmEngine.Audio.AudioMixerGroup::get_audioMixer()");
    EXPECT_EQ(0u, EngineObjectsTest::Raised([&] { getMixer(nullptr); }).find("System.NullReferenceException"));
}
