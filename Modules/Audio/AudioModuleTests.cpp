#include "Modules/Audio/AudioModule.h"

#include "Modules/Audio/Public/AudioManagerTestFixture.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    class AudioModuleTest : public AudioManagerTest
    {
    protected:
        void TearDown() override
        {
            UnloadAudioModule();
            SetManagerBySlot(ManagerContext::kAudioManager, nullptr);
            AudioManagerTest::TearDown();
        }
        AudioManager* InSlot(AudioManager* manager)
        {
            SetManagerBySlot(ManagerContext::kAudioManager, manager);
            return manager;
        }
    };
}

TEST_F(AudioModuleTest, LoadAndUnloadFillAndClearTheSlotOnce)
{
    EXPECT_EQ(nullptr, GetIAudio());
    EXPECT_EQ(&LoadAudioModule, kAudioModule.load);
    EXPECT_EQ(&UnloadAudioModule, kAudioModule.unload);
    LoadAudioModule();
    IAudio* first = GetIAudio();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, kAudioModule.interfaceSlot());
    EXPECT_TRUE(IsAudioModuleLoaded());
    LoadAudioModule();
    EXPECT_EQ(first, GetIAudio());

    UnloadAudioModule();
    EXPECT_EQ(nullptr, GetIAudio());
    EXPECT_FALSE(IsAudioModuleLoaded());
    UnloadAudioModule();

    LoadAudioModule();
    EXPECT_NE(nullptr, GetIAudio());
}

// Without the audio manager every operation is a quiet no-op with a neutral answer.
TEST_F(AudioModuleTest, WithoutAManagerEveryOperationAnswersNeutrally)
{
    LoadAudioModule();
    IAudio& audio = *GetIAudio();
    TestLogCapture log;
    EXPECT_TRUE(audio.IsAudioDisabled());
    EXPECT_EQ(0u, audio.GetDSPClock());
    EXPECT_EQ(0, audio.GetOutputSampleRate());
    EXPECT_EQ(0, audio.GetDSPBufferSize());
    EXPECT_EQ(0, audio.GetNumOutputDrivers());
    EXPECT_FALSE(audio.SelectOutputDevice(nullptr));
    audio.SetRequestedOutputDevice(nullptr);
    audio.SetScriptPause(true);
    audio.SetApplicationPause(true);
    audio.FixedUpdate();
    audio.Update(false, 0.0f, 0.0f);
    audio.ApplySettings(0);
    ModuleFrame frame;
    frame.worldPlaying = frame.playerPaused = frame.rendering = true;
    EXPECT_TRUE(RunModuleCell(kAudioModule, "FixedUpdate/AudioFixedUpdate", frame));
    EXPECT_TRUE(RunModuleCell(kAudioModule, "PostLateUpdate/UpdateAudio", frame));
    EXPECT_TRUE(RunModuleCell(kAudioModule, "PostLateUpdate/UpdateVideoTextures", frame));
    audio.NotifyVideoPlayersQuit();
    audio.NotifyVideoPlayersSceneLoaded();
    audio.NotifyVideoPlayersD();
    audio.NotifyVideoPlayersE();
    EXPECT_EQ(0u, log.Count());
}

TEST_F(AudioModuleTest, OperationsReachTheRunningManager)
{
    AudioManager* manager = InSlot(MakeStarted());
    LoadAudioModule();
    IAudio& audio = *GetIAudio();
    EXPECT_FALSE(audio.IsAudioDisabled());
    EXPECT_EQ(48000, audio.GetOutputSampleRate());
    EXPECT_EQ(manager->GetDSPBufferSize(), audio.GetDSPBufferSize());
    EXPECT_EQ(1, audio.GetNumOutputDrivers());

    audio.SetApplicationPause(true);
    EXPECT_TRUE(manager->GetApplicationPause());
    audio.SetApplicationPause(false);
    audio.SetScriptPause(true);
    EXPECT_TRUE(manager->GetScriptPause());
    audio.SetScriptPause(false);

    // The update cell is the manager's frame update: it marks the effects' host data, with the
    // player's pause; unloaded, it does nothing (below).
    ModuleFrame paused;
    paused.playerPaused = true;
    RunModuleCell(kAudioModule, "PostLateUpdate/UpdateAudio", paused);
    EXPECT_NE(0u, manager->GetEffectHostData().flags.load() & AudioEffectHostData::kFlagPlayerPaused);
    RunModuleCell(kAudioModule, "PostLateUpdate/UpdateAudio", ModuleFrame());
    EXPECT_EQ(0u, manager->GetEffectHostData().flags.load() & AudioEffectHostData::kFlagPlayerPaused);

    // Mixing moves the clock the module reads.
    const uint64_t before = audio.GetDSPClock();
    ASSERT_EQ(AudioKit::ResultOk, manager->GetFMODSystem()->MixFrames(1024));
    EXPECT_EQ(before + 1024u, audio.GetDSPClock());

    manager->SetDisableAudio(true);
    EXPECT_TRUE(audio.IsAudioDisabled());
    manager->SetDisableAudio(false);

    UnloadAudioModule();
    RunModuleCell(kAudioModule, "PostLateUpdate/UpdateAudio", paused);
    EXPECT_EQ(0u, manager->GetEffectHostData().flags.load() & AudioEffectHostData::kFlagPlayerPaused) << "unloaded";
}

TEST_F(AudioModuleTest, URLTypesOtherThanMPEGAreSupported)
{
    LoadAudioModule();
    IAudio& audio = *GetIAudio();
    EXPECT_TRUE(audio.IsURLTypeSupported("http://example.test/a/tune.ogg"));
    EXPECT_TRUE(audio.IsURLTypeSupported("click.WAV"));
    EXPECT_FALSE(audio.IsURLTypeSupported("song.mp3"));
    EXPECT_FALSE(audio.IsURLTypeSupported("file.bin"));
}

TEST_F(AudioModuleTest, BypassReachesTheKitUnit)
{
    AudioManager* manager = InSlot(MakeStarted());
    LoadAudioModule();
    AudioKit::DspDescription description;
    std::strcpy(description.name, "bypassed");
    AudioKit::Dsp dsp;
    ASSERT_EQ(AudioKit::ResultOk, manager->GetFMODSystem()->CreateDSP(&description, &dsp));
    EXPECT_EQ(AudioKit::ResultOk, GetIAudio()->SetDSPBypass(dsp, true));
    bool bypassed = false;
    ASSERT_EQ(AudioKit::ResultOk, dsp.GetBypass(&bypassed));
    EXPECT_TRUE(bypassed);
    EXPECT_EQ(AudioKit::ResultOk, GetIAudio()->SetDSPBypass(dsp, false));
    ASSERT_EQ(AudioKit::ResultOk, dsp.GetBypass(&bypassed));
    EXPECT_FALSE(bypassed);
    dsp.Release();
    EXPECT_NE(AudioKit::ResultOk, GetIAudio()->SetDSPBypass(dsp, true)) << "a released unit";
}
