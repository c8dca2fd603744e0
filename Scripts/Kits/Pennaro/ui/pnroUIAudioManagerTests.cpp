// The UI audio manager over the audio module's memory output (48 kHz, blocks of 1024): one
// manager, its source, and clips played at the global listener volume.
#include "Modules/Audio/AudioModule.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/clip/AudioClip.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/AudioKitTestHooks.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Collector.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/BootConfig/BootConfigData.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/TestSupport/Core/ScratchFolder.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Scripts/Engine/Audio/AudioClip.h"
#include "Scripts/Engine/Audio/AudioSource.h"
#include "Scripts/Kits/Pennaro/core/PennaroTestSupport.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIAudioManager.h"
#include "Tools/DataBuilder/AudioClipWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace PennaroTest
{
using Pennaro::pnroUIAudioManager;

namespace
{
class UIAudioManagerTests : public PennaroFixture
{
protected:
    void SetUp() override
    {
        PennaroFixture::SetUp();
        AudioKit::TestHooks::Reset();
        GetBootConfigData().Set("audio-output", "memory");
        CreateFileSystem();
        CreateAsyncReadManager();
        LoadAudioModule();
        audio = NewUnstartedAudioManager();
        SetManagerBySlot(ManagerContext::kAudioManager, audio);
        audio->AwakeFromLoad(0);
        Forget();
    }

    void TearDown() override
    {
        Forget();
        for (int32_t id : clips)
            if (::Object* clip = ::Object::IDToPointer(id))
                ::Object::DestroyObject(clip);
        PennaroFixture::TearDown();
        UnloadAudioModule();
        SetManagerBySlot(ManagerContext::kAudioManager, nullptr);
        ::Object::DestroyObject(audio);
        AudioKit::TestHooks::Reset();
        DestroyAsyncReadManager();
        ReleaseFileSystem();
    }

    // The class-wide manager dropped (its objects go with the fixture's or are untracked ones).
    void Forget()
    {
        pnroUIAudioManager::StaticClass()->EnsureInitialized();
        if (Alive(pnroUIAudioManager::activeManager))
            TE::Object::DestroyImmediate(pnroUIAudioManager::activeManager->GetGameObject());
        Tarnix::Collector::StoreReference(&pnroUIAudioManager::activeManager, nullptr);
    }

    // A 48 kHz mono clip of constant samples, decompressed on load.
    TE::AudioClip* Clip(float level)
    {
        AudioClipSamples input;
        input.frequency = 48000;
        input.interleaved.assign(48000, level);
        std::vector<uint8_t> wav;
        EXPECT_EQ("", EncodeAudioClip(input, AudioClipPcm, &wav));
        const std::string path = scratch.Path() + "/clip" + std::to_string(clips.size()) + ".wav";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
        AudioClip* clip = static_cast<AudioClip*>(
            ::Object::CreateByType(::Object::GetTypeStatic(), AudioClip::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
        clip->Reset();
        clip->m_Resource.m_Source = path.c_str();
        clip->m_Resource.m_Offset = 0;
        clip->m_Resource.m_Size = wav.size();
        clip->m_LoadType = 0;
        clip->m_Channels = 1;
        clip->m_Frequency = 48000;
        clip->m_Length = 1.0f;
        clips.push_back(clip->GetInstanceID());
        return static_cast<TE::AudioClip*>(Scripting::ScriptingWrapperFor(clip));
    }

    // The peak of the next mixed block after the audio update.
    float MixPeak()
    {
        GetAudioPlayerLoopHooks().update(false, 0.0f, 0.0f);
        AudioKit::System* system = audio->GetFMODSystem();
        EXPECT_EQ(AudioKit::ResultOk, system->MixFrames(1024));
        const float* samples = nullptr;
        uint32_t mixed = 0;
        int channels = 0;
        EXPECT_EQ(AudioKit::ResultOk, system->GetMixedFrames(&samples, &mixed, &channels));
        float peak = 0.0f;
        for (size_t i = 0; i < size_t(mixed) * size_t(channels); ++i)
            peak = std::max(peak, std::fabs(samples[i]));
        return peak;
    }

    AudioManager* audio = nullptr;
    ScratchFolder scratch;
    std::vector<int32_t> clips;
};
} // namespace

TEST_F(UIAudioManagerTests, OneManagerWithItsOwnSource)
{
    pnroUIAudioManager* shared = pnroUIAudioManager::Shared();
    ASSERT_TRUE(Alive(shared));
    EXPECT_EQ(shared, pnroUIAudioManager::Shared());
    ASSERT_TRUE(Alive(shared->playbackSource));
    EXPECT_EQ(shared->GetGameObject(), shared->playbackSource->GetGameObject());

    TE::GameObject* other = NewWrapped("Second");
    auto* second = other->AddComponent<pnroUIAudioManager>();
    EXPECT_EQ(shared, pnroUIAudioManager::Shared()) << "the second one removes itself";
    EXPECT_TRUE(Alive(other));
    (void)second;

    TE::Object::DestroyImmediate(shared->GetGameObject());
    pnroUIAudioManager* again = pnroUIAudioManager::Shared();
    EXPECT_TRUE(Alive(again));
    EXPECT_NE(shared, again) << "made again after it went";
}

TEST_F(UIAudioManagerTests, ClipsPlayAtTheListenerVolumeAsTheirScale)
{
    audio->SetVolume(0.5f);
    audio->AwakeFromLoad(0);
    TE::AudioClip* clip = Clip(0.25f);
    pnroUIAudioManager* manager = pnroUIAudioManager::Shared();

    manager->playbackSource->PlayOneShot(clip, 0.5f);
    const float halfScale = MixPeak();
    manager->playbackSource->Stop();
    MixPeak();
    manager->playbackSource->PlayOneShot(clip, 1.0f);
    const float fullScale = MixPeak();
    manager->playbackSource->Stop();
    MixPeak();
    ASSERT_GT(fullScale, halfScale * 1.5f) << "the scale is heard";

    manager->PlayClip(clip);
    EXPECT_NEAR(halfScale, MixPeak(), 1e-4f) << "listener volume 0.5: half the volume scale";
}
} // namespace PennaroTest
