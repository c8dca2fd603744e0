// The audio settings in "globalgamemanagers": the defaults and the test overrides, read back by
// the player's reader at slot 3, then started by the player's awake on the memory output.
#include "Tools/DataBuilder/AudioSettingsOverrides.h"

#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Core/BootConfig/BootConfigData.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/GlobalGameManagersWriter.h"

#include <gtest/gtest.h>

namespace
{
// Written at slot 3 and read back the way the player reads it (not awoken).
AudioManager* WriteAndRead(AudioManager& written)
{
    // The Expect checks only record a failure and go on, because the fatal gtest checks need a
    // function returning void. A file that does not open therefore gives null, and the callers
    // stop on that.
    GlobalGameManagersWriter managers("/data/Data");
    EXPECT_TRUE(managers.SetManager(ManagerContext::kAudioManager, written));
    WrittenFile file;
    EXPECT_TRUE(managers.Write(file.bytes));
    if (!file.Open())
        return nullptr;
    // The object's id in the file is one above its slot: slot 3 is object 4.
    EXPECT_EQ(AudioManager::GetTypeStatic(), file->GetTypeOfObject(4));
    // Reading goes into a new object holding the defaults, so an overridden value found in it can
    // only have come from the file.
    AudioManager* read = NewUnstartedAudioManager();
    // Starts as true so that the check after the read proves ReadObject set it to false.
    bool withTypeTree = true;
    file->ReadObject(4, 0, false, nullptr, &withTypeTree, *read);
    EXPECT_FALSE(withTypeTree);
    return read;
}
} // namespace

TEST(AudioSettingsOverridesTests, OverridesReadBackInThePlayerAndStartThere)
{
    AudioManager* written = NewUnstartedAudioManager();
    std::string error;
    // The values differ from the defaults the other tests check, such as volume 1, sample rate 0
    // and 512 virtual voices, so a field lost on the way would show.
    for (const char* line : { "m_Volume=0.5", "Rolloff Scale=2", "Doppler Factor=3", "Default Speaker Mode=1", "m_SampleRate=32000",
                              "m_DSPBufferSize=256", "m_VirtualVoiceCount=100", "m_RealVoiceCount=12", "m_SpatializerPlugin=Spatial",
                              "m_AmbisonicDecoderPlugin=Ambi", "m_VirtualizeEffects=0", "m_RequestedDSPBufferSize=256" })
        EXPECT_TRUE(ApplyAudioSettingOverride(*written, line, error)) << line << ": " << error;
    AudioManager* read = WriteAndRead(*written);
    ASSERT_NE(nullptr, read);
    // 0.5, 2 and 3 are exact in binary floating point, so they can be compared for equality after
    // the round trip.
    EXPECT_EQ(0.5f, read->m_Volume);
    EXPECT_EQ(2.0f, read->m_RolloffScale);
    EXPECT_EQ(3.0f, read->m_DopplerFactor);
    EXPECT_EQ(1, read->m_DefaultSpeakerMode);
    EXPECT_EQ(32000, read->m_SampleRate);
    EXPECT_EQ(256, read->m_DSPBufferSize);
    EXPECT_EQ(100, read->m_VirtualVoiceCount);
    EXPECT_EQ(12, read->m_RealVoiceCount);
    EXPECT_STREQ("Spatial", read->m_SpatializerPlugin.c_str());
    EXPECT_STREQ("Ambi", read->m_AmbisonicDecoderPlugin.c_str());
    EXPECT_FALSE(read->m_DisableAudio);
    EXPECT_FALSE(read->m_VirtualizeEffects);
    EXPECT_EQ(256, read->m_RequestedDSPBufferSize);
    EXPECT_TRUE(read->IsLoadAccepted());

    // Must come before AwakeFromLoad, which starts the output.
    GetBootConfigData().Set("audio-output", "memory");
    read->AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_NE(nullptr, read->GetFMODSystem());
    // Asks the started manager and not the stored fields, to show that the settings reached the
    // running system.
    EXPECT_EQ(32000, read->GetOutputSampleRate());
    EXPECT_EQ(256, read->GetDSPBufferSize());
    EXPECT_EQ(0.5f, read->GetVolume());
    // The boot config is reached globally, so "memory" is not left in it for the tests that
    // follow.
    GetBootConfigData().Set("audio-output", nullptr);
    Object::DestroyObject(read);
    Object::DestroyObject(written);
}

TEST(AudioSettingsOverridesTests, DefaultsAndRepairedOverrides)
{
    AudioManager* written = NewUnstartedAudioManager();
    std::string error;
    // 9 is accepted here because overriding checks only that the text is a whole int32_t. The load
    // below is what turns it into 7.
    ASSERT_TRUE(ApplyAudioSettingOverride(*written, "Default Speaker Mode=9", error));
    ASSERT_TRUE(ApplyAudioSettingOverride(*written, "m_DisableAudio=1", error));
    AudioManager* read = WriteAndRead(*written);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(7, read->m_DefaultSpeakerMode) << "repaired on load";
    EXPECT_TRUE(read->m_DisableAudio);
    // The fields from here on were not overridden and show the defaults after a round trip.
    EXPECT_EQ(1.0f, read->m_Volume);
    EXPECT_EQ(512, read->m_VirtualVoiceCount);
    EXPECT_EQ(32, read->m_RealVoiceCount);
    EXPECT_TRUE(read->m_VirtualizeEffects);
    read->AwakeFromLoad(kDidLoadFromDisk);
    // With m_DisableAudio set, waking the manager leaves it without an FMOD system.
    EXPECT_EQ(nullptr, read->GetFMODSystem());
    Object::DestroyObject(read);
    Object::DestroyObject(written);
}

TEST(AudioSettingsOverridesTests, BadOverridesAreRefused)
{
    AudioManager* settings = NewUnstartedAudioManager();
    struct Case
    {
        const char* line;
        const char* error;
    };
    // In turn: an unknown name, text that is no number, a number with a tail, an unknown word for
    // a bool, a name without an equals sign, an integer past int32_t, and floats that are not
    // finite. 1e40 belongs to the last kind, as the largest float is about 3.4e38.
    for (const Case& c : { Case { "m_Loudness=1", "no audio setting is named \"m_Loudness\"" },
                           Case { "m_SampleRate=fast", "the audio setting \"m_SampleRate\" does not take \"fast\"" },
                           Case { "m_SampleRate=44100x", "the audio setting \"m_SampleRate\" does not take \"44100x\"" },
                           Case { "m_DisableAudio=yes", "the audio setting \"m_DisableAudio\" does not take \"yes\"" },
                           Case { "m_Volume", "the audio setting \"m_Volume\" does not take \"\"" },
                           Case { "m_VirtualVoiceCount=99999999999", "the audio setting \"m_VirtualVoiceCount\" does not take \"99999999999\"" },
                           Case { "m_Volume=nan", "the audio setting \"m_Volume\" does not take \"nan\"" },
                           Case { "Rolloff Scale=inf", "the audio setting \"Rolloff Scale\" does not take \"inf\"" },
                           Case { "Doppler Factor=-INFINITY", "the audio setting \"Doppler Factor\" does not take \"-INFINITY\"" },
                           Case { "m_Volume=1e40", "the audio setting \"m_Volume\" does not take \"1e40\"" } })
    {
        // A new string for each case, so a message left by an earlier one cannot satisfy the
        // comparison.
        std::string error;
        EXPECT_FALSE(ApplyAudioSettingOverride(*settings, c.line, error)) << c.line;
        EXPECT_EQ(c.error, error);
    }
    // All cases ran on the same object, so these defaults show that none of the refused numbers
    // was written.
    EXPECT_EQ(0, settings->m_SampleRate);
    EXPECT_EQ(1.0f, settings->m_Volume) << "a refused value leaves the setting";
    EXPECT_EQ(1.0f, settings->m_RolloffScale);
    EXPECT_EQ(1.0f, settings->m_DopplerFactor);
    Object::DestroyObject(settings);
}
