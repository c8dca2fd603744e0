// The manager while its system runs: the account of paused time, the pauses reaching the
// sources, the listener list and the plug-in look-up.
#include "Modules/Audio/Public/AudioManager.h"

#include "Modules/Audio/Public/AudioEffectInternal.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Public/AudioSourceTestSupport.h"
#include "Modules/Audio/Public/AudioStartOptions.h"
#include "Modules/Audio/Public/clip/AudioClip.h"
#include "Modules/Audio/Public/sound/SoundChannelInstance.h"
#include "Platform/AudioKit/AudioKitTestHooks.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "TestSupport/Core/TestLogCapture.h"


// Drives a started audio manager through pauses, listener changes and plug-in look-ups, and checks
// what its sources and their channels see. The fixture adds nothing to AudioSourceTest, whose
// helpers supply m_Audio, clips and sources. In the pause tests Mix moves the DSP clock by a
// number of ticks, while AudioUpdate lets the manager start the sources whose Play is still
// pending. Tests that set a plug-in name on the manager put it back before they end.
class AudioManagerUpdateTests : public AudioSourceTest
{
};

// Pausing is one state with two causes: an interval opens with the first cause and closes when the
// last one is lifted.
TEST_F(AudioManagerUpdateTests, PauseIntervalsAddUpOneAtATime)
{
    m_Audio->SetApplicationPause(true);
    Mix(1000);
    m_Audio->SetApplicationPause(false);
    Mix(500);
    m_Audio->SetApplicationPause(true);
    Mix(300);
    // The script pause inside the application pause opens no second interval.
    m_Audio->SetScriptPause(true);
    Mix(200);
    m_Audio->SetApplicationPause(false);
    Mix(100);
    m_Audio->SetScriptPause(false);
    // The second interval runs from tick 1500 to 2100, across the hand-over from application to
    // script pause: 600 ticks on top of the first 1000. The 500 ticks mixed between the intervals
    // are not counted.
    EXPECT_EQ(1000u + 300u + 200u + 100u, m_Audio->GetPausedDSPTicks());
    // A value already in force changes nothing.
    m_Audio->SetScriptPause(false);
    Mix(400);
    EXPECT_EQ(1600u, m_Audio->GetPausedDSPTicks());
}

TEST_F(AudioManagerUpdateTests, ThePausesReachTheSources)
{
    AudioClip& clip = Clip(Constant(96000, 0.5f));
    AudioSource& follows = Source(&clip);
    AudioSource& ignores = Source(&clip);
    ignores.SetIgnoreListenerPause(true);
    follows.Play(0.0);
    ignores.Play(0.0);
    AudioUpdate();
    // Reads the flag on the channel itself, so the test sees what was pushed to the sound layer
    // and not just the source's own state.
    auto paused = [](AudioSource& source) { return source.GetMainChannel()->m_SourcePaused; };
    m_Audio->SetScriptPause(true);
    EXPECT_TRUE(paused(follows));
    EXPECT_FALSE(paused(ignores)) << "it ignores the listener's pause";
    m_Audio->SetApplicationPause(true);
    EXPECT_TRUE(paused(ignores)) << "the application pause pauses every source";
    m_Audio->SetApplicationPause(false);
    m_Audio->SetScriptPause(false);
    // Both causes have to be lifted before the channel that follows the listener runs again.
    EXPECT_FALSE(paused(follows));
    EXPECT_FALSE(paused(ignores));
}

TEST_F(AudioManagerUpdateTests, AScheduledStartMovesByTheListenerPause)
{
    AudioClip& clip = Clip(Constant(4800, 0.5f));
    AudioSource& source = Source(&clip);
    source.PlayDelayed(0.1);
    // 0.1 s gives tick 4800, so the clock runs at 48000 ticks a second. The pause begins before
    // any of it has been mixed, so the whole delay is still ahead.
    AudioUpdate(); // starts at 4800
    m_Audio->SetScriptPause(true);
    Mix(2048);
    m_Audio->SetScriptPause(false);
    uint32_t high = 0, low = 0;
    // The start tick comes back as two 32-bit halves; 6848 fits in the low one, so that half alone
    // is compared.
    source.GetMainChannel()->getDelay(AudioKit::DelayDspClockStart, &high, &low);
    EXPECT_EQ(4800u + 2048u, low);
}

TEST_F(AudioManagerUpdateTests, LeavingPauseOnTheEmulatedOutputRebuildsTheSystem)
{
    // The fixture's manager started with a working output. It has to go, and its slot be emptied,
    // before one is started under the forced output failure.
    Destroy(m_Audio);
    SetManagerBySlot(ManagerContext::kAudioManager, nullptr);
    AudioKit::TestHooks::FailOutputInit(AudioKit::OutputMemory, true);
    AudioManager* manager = nullptr;
    {
        TestLogCapture quiet;
        manager = MakeStarted();
    }
    ASSERT_NE(nullptr, manager->GetFMODSystem());
    // The expected result depends on where the test runs: with no interactive session there is no
    // emulated output, and leaving the pause must then neither close nor initialise anything.
    const bool emulated = IsInteractiveSession();
    EXPECT_EQ(emulated, manager->IsRunningOnEmulatedOutput());
    manager->SetApplicationPause(true);
    // Throws away the calls logged during start-up and pausing, so that the log read below holds
    // just those made by leaving the pause.
    AudioKit::TestHooks::TakeCallLog();
    {
        TestLogCapture quiet;
        manager->SetApplicationPause(false);
    }
    const std::vector<std::string> log = AudioKit::TestHooks::TakeCallLog();
    EXPECT_EQ(emulated ? 1u : 0u, CallsStartingWith(log, "Close").size());
    EXPECT_EQ(emulated, !CallsStartingWith(log, "Init").empty()) << "the outputs tried again";
    EXPECT_EQ(emulated, manager->IsRunningOnEmulatedOutput()) << "still none: noted again";
    // The fixture's pointer still names the manager destroyed at the top of the test.
    m_Audio = nullptr;
}

TEST_F(AudioManagerUpdateTests, TheListenerAddedLastIsTheFirst)
{
    EXPECT_FALSE(m_Audio->HasListener());
    // Made-up addresses that serve as identities: the test compares these pointers and never reads
    // through them.
    AudioListener* const first = reinterpret_cast<AudioListener*>(uintptr_t(0x10));
    AudioListener* const second = reinterpret_cast<AudioListener*>(uintptr_t(0x20));
    ListNode<AudioListener> a(first), b(second);
    m_Audio->AddListener(a);
    m_Audio->AddListener(b);
    EXPECT_EQ(second, m_Audio->GetFirstListener());
    m_Audio->AddListener(a); // linked again: to the front
    EXPECT_EQ(first, m_Audio->GetFirstListener());
    // The second listener must still be linked here, which shows that moving the first one to the
    // front did not disturb the rest of the list.
    m_Audio->RemoveListener(a);
    EXPECT_EQ(second, m_Audio->GetFirstListener());
    m_Audio->RemoveListener(b);
    EXPECT_FALSE(m_Audio->HasListener());
}

TEST_F(AudioManagerUpdateTests, AnEmptyPluginNameNeverMatches)
{
    dynamic_array<AudioEffectInternal*>& definitions = m_Audio->GetEffectDefinitions();
    EXPECT_GE(definitions.capacity(), 1024u);
    // Each definition carries both flags, so in the spatializer look-ups the name alone decides.
    // "Spatial" is put in ahead of "Spatializer", so a look-up content with a prefix would stop at
    // the wrong one.
    for (const char* name : { "", "Spatial", "Spatializer" })
    {
        AudioEffectInternal* definition = TRELM_NEW(AudioEffectInternal, kMemAudio)(kMemAudio);
        definition->name = name;
        definition->flags = AudioEffectInternal::kSpatializer | AudioEffectInternal::kAmbisonicDecoder;
        definitions.push_back(definition);
    }
    m_Audio->m_SpatializerPlugin = "";
    EXPECT_EQ(nullptr, m_Audio->FindSpatializerDefinition());
    m_Audio->m_SpatializerPlugin = "Spatializer";
    ASSERT_NE(nullptr, m_Audio->FindSpatializerDefinition());
    EXPECT_EQ(core::string("Spatializer"), m_Audio->FindSpatializerDefinition()->name) << "exactly, not a prefix";
    // The reverse case: the wanted name is itself a prefix of two definitions and must match
    // neither.
    m_Audio->m_SpatializerPlugin = "Spatia";
    EXPECT_EQ(nullptr, m_Audio->FindSpatializerDefinition());
    m_Audio->m_AmbisonicDecoderPlugin = "Spatial";
    EXPECT_NE(nullptr, m_Audio->FindAmbisonicDecoderDefinition(AudioEffectInternal::kAmbisonicDecoder));
    // The name matches but no definition has this flag, so the decoder look-up needs both to
    // agree.
    EXPECT_EQ(nullptr, m_Audio->FindAmbisonicDecoderDefinition(AudioEffectInternal::kSideChainTarget));
    m_Audio->m_SpatializerPlugin = "";
}

TEST_F(AudioManagerUpdateTests, AMissingSpatializerIsWarnedAbout)
{
    AudioClip& clip = Clip(Constant(4800, 0.5f));
    AudioSource& source = Source(&clip);
    m_Audio->m_SpatializerPlugin = "Nowhere";
    source.Spatialize = true;
    // Capturing starts after the set-up and right before Play, so the first message is the one
    // Play causes.
    TestLogCapture log;
    source.Play(0.0);
    // An assertion and not an expectation, because the next line indexes the first message.
    ASSERT_FALSE(log.Messages().empty());
    EXPECT_NE(std::string::npos, log.Messages()[0].find("An audio spatializer is specified in the audio project settings, but the associated plugin was not found"));
    EXPECT_NE(nullptr, source.GetMainChannel().Get()) << "it plays unspatialized";
    m_Audio->m_SpatializerPlugin = "";
}
