// The manager while its system runs: the account of paused time, the listener list, the script
// filters' buffers across a reload, and the plug-in look-up.
#include "Modules/Audio/Public/AudioManager.h"

#include "Modules/Audio/Public/AudioEffectInternal.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Public/AudioSourceTestSupport.h"
#include "Modules/Audio/Public/AudioStartOptions.h"
#include "Modules/Audio/Public/ScriptFilterBuffers.h"
#include "Modules/Audio/Public/clip/AudioClip.h"
#include "Modules/Audio/Public/sound/SoundChannelInstance.h"
#include "Platform/AudioKit/AudioKitTestHooks.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/TestSupport/Core/TestLogCapture.h"

#include <atomic>
#include <cstring>

class AudioManagerUpdateTests : public AudioSourceTest
{
};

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
    auto paused = [](AudioSource& source) { return source.GetMainChannel()->m_SourcePaused; };
    m_Audio->SetScriptPause(true);
    EXPECT_TRUE(paused(follows));
    EXPECT_FALSE(paused(ignores)) << "it ignores the listener's pause";
    m_Audio->SetApplicationPause(true);
    EXPECT_TRUE(paused(ignores)) << "the application pause pauses every source";
    m_Audio->SetApplicationPause(false);
    m_Audio->SetScriptPause(false);
    EXPECT_FALSE(paused(follows));
    EXPECT_FALSE(paused(ignores));
}

TEST_F(AudioManagerUpdateTests, AScheduledStartMovesByTheListenerPause)
{
    AudioClip& clip = Clip(Constant(4800, 0.5f));
    AudioSource& source = Source(&clip);
    source.PlayDelayed(0.1);
    AudioUpdate(); // starts at 4800
    m_Audio->SetScriptPause(true);
    Mix(2048);
    m_Audio->SetScriptPause(false);
    uint32_t high = 0, low = 0;
    source.GetMainChannel()->getDelay(AudioKit::DelayDspClockStart, &high, &low);
    EXPECT_EQ(4800u + 2048u, low);
}

TEST_F(AudioManagerUpdateTests, LeavingPauseOnTheEmulatedOutputRebuildsTheSystem)
{
    Destroy(m_Audio);
    SetManagerBySlot(ManagerContext::kAudioManager, nullptr);
    AudioKit::TestHooks::FailOutputInit(AudioKit::OutputMemory, true);
    AudioManager* manager = nullptr;
    {
        TestLogCapture quiet;
        manager = MakeStarted();
    }
    ASSERT_NE(nullptr, manager->GetFMODSystem());
    const bool emulated = IsInteractiveSession();
    EXPECT_EQ(emulated, manager->IsRunningOnEmulatedOutput());
    manager->SetApplicationPause(true);
    AudioKit::TestHooks::TakeCallLog();
    {
        TestLogCapture quiet;
        manager->SetApplicationPause(false);
    }
    const std::vector<std::string> log = AudioKit::TestHooks::TakeCallLog();
    EXPECT_EQ(emulated ? 1u : 0u, CallsStartingWith(log, "Close").size());
    EXPECT_EQ(emulated, !CallsStartingWith(log, "Init").empty()) << "the outputs tried again";
    EXPECT_EQ(emulated, manager->IsRunningOnEmulatedOutput()) << "still none: noted again";
    m_Audio = nullptr;
}

TEST_F(AudioManagerUpdateTests, TheListenerAddedLastIsTheFirst)
{
    EXPECT_FALSE(m_Audio->HasListener());
    AudioListener* const first = reinterpret_cast<AudioListener*>(uintptr_t(0x10));
    AudioListener* const second = reinterpret_cast<AudioListener*>(uintptr_t(0x20));
    ListNode<AudioListener> a(first), b(second);
    m_Audio->AddListener(a);
    m_Audio->AddListener(b);
    EXPECT_EQ(second, m_Audio->GetFirstListener());
    m_Audio->AddListener(a); // linked again: to the front
    EXPECT_EQ(first, m_Audio->GetFirstListener());
    m_Audio->RemoveListener(a);
    EXPECT_EQ(second, m_Audio->GetFirstListener());
    m_Audio->RemoveListener(b);
    EXPECT_FALSE(m_Audio->HasListener());
}

TEST_F(AudioManagerUpdateTests, AnEmptyPluginNameNeverMatches)
{
    dynamic_array<AudioEffectInternal*>& definitions = m_Audio->GetEffectDefinitions();
    EXPECT_GE(definitions.capacity(), 1024u);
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
    m_Audio->m_SpatializerPlugin = "Spatia";
    EXPECT_EQ(nullptr, m_Audio->FindSpatializerDefinition());
    m_Audio->m_AmbisonicDecoderPlugin = "Spatial";
    EXPECT_NE(nullptr, m_Audio->FindAmbisonicDecoderDefinition(AudioEffectInternal::kAmbisonicDecoder));
    EXPECT_EQ(nullptr, m_Audio->FindAmbisonicDecoderDefinition(AudioEffectInternal::kSideChainTarget));
    m_Audio->m_SpatializerPlugin = "";
}

TEST_F(AudioManagerUpdateTests, AMissingSpatializerIsWarnedAbout)
{
    AudioClip& clip = Clip(Constant(4800, 0.5f));
    AudioSource& source = Source(&clip);
    m_Audio->m_SpatializerPlugin = "Nowhere";
    source.Spatialize = true;
    TestLogCapture log;
    source.Play(0.0);
    ASSERT_FALSE(log.Messages().empty());
    EXPECT_NE(std::string::npos, log.Messages()[0].find("An audio spatializer is specified in the audio project settings, but the associated plugin was not found"));
    EXPECT_NE(nullptr, source.GetMainChannel().Get()) << "it plays unspatialized";
    m_Audio->m_SpatializerPlugin = "";
}

namespace
{
    // A C++ stand-in for a script filter: each block it borrows the shared sample buffer for
    // length x channels floats, fills it from the input and copies it out, as the script filter
    // read does around the script's call.
    struct BorrowingFilter
    {
        ScriptFilterBuffers* buffers = nullptr;
        std::atomic<int> borrowed { 0 };
        std::atomic<int> refused { 0 };
        std::atomic<int> lastCount { 0 };

        static AudioKit::Result Read(AudioKit::DspState* state, const float* in, float* out, uint32_t length, int, int outChannels)
        {
            BorrowingFilter& filter = *static_cast<BorrowingFilter*>(state->pluginData);
            std::memcpy(out, in, size_t(length) * size_t(outChannels) * sizeof(float));
            const int32_t count = int32_t(length) * outChannels;
            Mutex::AutoLock held(filter.buffers->bufferLock);
            ScriptingArrayPtr array = LendScriptFilterSampleBuffer(*filter.buffers, count);
            if (array == nullptr)
            {
                ++filter.refused;
                return AudioKit::ResultOk;
            }
            float* samples = static_cast<float*>(Scripting::GetArrayElementAddress(array, 0, sizeof(float)));
            std::memcpy(samples, in, size_t(count) * sizeof(float));
            std::memcpy(out, samples, size_t(count) * sizeof(float));
            filter.lastCount = Scripting::GetArrayLength(array);
            ++filter.borrowed;
            return AudioKit::ResultOk;
        }
    };
}

// The mended pool: a reload that raises the DSP length makes the arrays again; until they are
// asked for again a longer request is refused (logged once), never answered from the short array.
TEST_F(AudioManagerUpdateTests, AReloadDoublingTheDspLengthRemakesTheArrays)
{
    ScriptFilterBuffers& buffers = m_Audio->GetScriptFilterBuffers();
    EXPECT_EQ(ScriptFilterBuffers::kSpectrumLength, buffers.spectrumLength);
    const int32_t length = m_Audio->GetDSPBufferSize();
    ASSERT_EQ(length * 8, buffers.sampleLength) << "DSP length x max(2 outputs, 8 inputs)";
    const ScriptingObjectPtr before = buffers.sampleBuffer.GetTarget();
    m_Audio->SetRequestedDSPBufferSize(length * 2);
    {
        TestLogCapture quiet;
        m_Audio->AwakeFromLoad(0);
    }
    ASSERT_EQ(length * 2, m_Audio->GetDSPBufferSize());
    ScriptFilterBuffers& again = m_Audio->GetScriptFilterBuffers();
    EXPECT_EQ(&buffers, &again);
    EXPECT_EQ(length * 2 * 8, again.sampleLength);
    EXPECT_NE(before, again.sampleBuffer.GetTarget());
    EXPECT_EQ(length * 2 * 8, Scripting::GetArrayLength(reinterpret_cast<ScriptingArrayPtr>(again.sampleBuffer.GetTarget())));
}

TEST_F(AudioManagerUpdateTests, AFilterBorrowsWhatItsBlockNeedsAcrossAReload)
{
    ScriptFilterBuffers& buffers = m_Audio->GetScriptFilterBuffers();
    BorrowingFilter state;
    state.buffers = &buffers;
    AudioClip& clip = Clip(Constant(96000, 0.5f));
    AudioSource& source = Source(&clip);
    TestAudioFilter& filter = AddFilter(ObjectOf(source), false);
    std::strcpy(filter.description.name, "BorrowingFilter");
    filter.description.read = &BorrowingFilter::Read;
    filter.description.userData = &state;
    source.Play(0.0);
    AudioUpdate();
    Mix(1024);
    EXPECT_GT(state.borrowed.load(), 0);
    EXPECT_EQ(1024 * 2, state.lastCount.load()) << "the length scripts see";

    // Eight times the DSP length: each block needs more than the old array held.
    m_Audio->SetRequestedDSPBufferSize(8192);
    {
        TestLogCapture quiet;
        m_Audio->AwakeFromLoad(0);
    }
    ASSERT_EQ(8192, m_Audio->GetDSPBufferSize());
    EXPECT_EQ(8192 * 8, buffers.sampleLength) << "made again by the reload";
    source.Play(0.0);
    AudioUpdate();
    state.borrowed = 0;
    TestLogCapture log;
    Mix(2 * 8192);
    EXPECT_EQ(2, state.borrowed.load());
    EXPECT_EQ(0, state.refused.load());
    EXPECT_EQ(8192 * 2, state.lastCount.load());
    EXPECT_EQ(0u, log.Count());
}

TEST_F(AudioManagerUpdateTests, ARequestAboveTheArrayIsRefusedAndLoggedOnce)
{
    ScriptFilterBuffers& buffers = m_Audio->GetScriptFilterBuffers();
    const int32_t length = buffers.sampleLength;
    Mutex::AutoLock held(buffers.bufferLock);
    TestLogCapture log;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(nullptr, LendScriptFilterSampleBuffer(buffers, length + 1));
    ASSERT_EQ(1u, log.Count());
    EXPECT_NE(std::string::npos, log.Messages()[0].find("more than its buffer of " + std::to_string(length) + " holds"));
    ScriptingArrayPtr whole = LendScriptFilterSampleBuffer(buffers, length);
    ASSERT_NE(nullptr, whole);
    EXPECT_EQ(length, Scripting::GetArrayLength(whole));
    EXPECT_EQ(16, Scripting::GetArrayLength(LendScriptFilterSampleBuffer(buffers, 16)));
    EXPECT_EQ(length, Scripting::GetArrayLength(LendScriptFilterSampleBuffer(buffers, length))) << "back up to what it holds";
}

TEST_F(AudioManagerUpdateTests, APoolMadeWhileAudioIsDisabledHoldsNoArrays)
{
    AudioManager* disabled = Make();
    disabled->SetDisableAudio(true);
    disabled->AwakeFromLoad(0);
    ScriptFilterBuffers& buffers = disabled->GetScriptFilterBuffers();
    EXPECT_FALSE(buffers.sampleBuffer.HasHandle());
    EXPECT_FALSE(buffers.spectrumBuffer.HasHandle());
    EXPECT_EQ(0, buffers.sampleLength);
    Mutex::AutoLock held(buffers.bufferLock);
    EXPECT_EQ(nullptr, LendScriptFilterSampleBuffer(buffers, 16));
}
