// The native effect host over the test plug-in library: the registry refreshed from what the
// library publishes, the look-ups by the manager's settings, units whose callbacks reach the
// plug-in through their effect state, and the host's tick and side-chain rule as the memory
// output mixes.
#include "Modules/Audio/Public/AudioEffectInternal.h"

#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioManagerTestFixture.h"
#include "Modules/Audio/Public/AudioPluginData.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Public/AudioSourceTestSupport.h"
#include "Modules/Audio/Public/clip/AudioClip.h"
#include "Modules/Audio/Public/sound/SoundChannelInstance.h"
#include "Modules/Audio/Public/effects/AudioPluginInterface.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/BootConfig/BootConfigData.h"
#include "Runtime/Misc/Plugins/Plugins.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using TakeFunction = void (*)(std::string*, std::vector<uint64_t>*, std::vector<float>*);
    using SetScanFunction = void (*)(int32_t);

    // Adds the test plug-in library to the source fixture and reaches its two control functions by
    // symbol. Taking from the library hands over what it has recorded since the last take: a log,
    // the ticks of its blocks and the side-chain samples it saw.
    class AudioEffectInternalTests : public AudioSourceTest
    {
    protected:
        void SetUp() override
        {
            AudioSourceTest::SetUp();
            m_Library = AddNativePlugin(TRELM_AUDIO_TEST_PLUGIN_LIBRARY);
            ASSERT_NE(nullptr, m_Library);
            m_Take = reinterpret_cast<TakeFunction>(FindPluginSymbol(m_Library, "TrelmTestAudioPluginTake"));
            m_SetScan = reinterpret_cast<SetScanFunction>(FindPluginSymbol(m_Library, "TrelmTestAudioPluginSetScan"));
            ASSERT_NE(nullptr, m_Take);
            ASSERT_NE(nullptr, m_SetScan);
            // The scan choice and the records live in the library, so both are put back to a known
            // start before a test looks at them. A take with three nulls just discards what is
            // there.
            m_SetScan(0);
            m_Take(nullptr, nullptr, nullptr);
        }
        void TearDown() override
        {
            RemoveNativePlugin(m_Library);
            AudioSourceTest::TearDown();
        }

        std::vector<std::string> Names()
        {
            std::vector<std::string> names;
            size_t count = 0;
            AudioEffectInternal** effects = AudioEffectInternal::GetAll(count);
            for (size_t i = 0; i < count; ++i)
                names.push_back(effects[i]->name.c_str());
            return names;
        }
        const AudioEffectInternal& Effect(const char* name)
        {
            size_t count = 0;
            AudioEffectInternal** effects = AudioEffectInternal::GetAll(count);
            for (size_t i = 0; i < count; ++i)
                if (effects[i]->name == name)
                    return *effects[i];
            // ASSERT macros need a function returning void, so the miss is recorded with
            // ADD_FAILURE and the first effect is returned only to satisfy the reference type.
            ADD_FAILURE() << name << " is not registered";
            return *effects[0];
        }
        // effectData: the name the test plug-in logs the unit by.
        AudioKit::Dsp Create(const char* name, float* sideChain = nullptr, SpatializerData** spatializer = nullptr, const char* effectData = "unit")
        {
            return AudioEffectInternal::CreateDSP(Effect(name), *m_Audio->GetFMODSystem(), const_cast<char*>(effectData), sideChain, nullptr, spatializer);
        }
        static EffectState* StateOf(AudioKit::Dsp unit)
        {
            // Starts as null so that a failed look-up shows in the caller's own null check.
            void* data = nullptr;
            EXPECT_EQ(AudioKit::ResultOk, unit.GetUserData(&data));
            return static_cast<EffectState*>(data);
        }
        std::string TakeLog()
        {
            std::string log;
            m_Take(&log, nullptr, nullptr);
            return log;
        }
        // The unit on the master group, fed by a source of a constant 0.5.
        void PlayThrough(AudioKit::Dsp unit)
        {
            // An ASSERT in a helper leaves only the helper; the test that called it goes on. The
            // clip's 96000 frames are far more than the 5120 that the longest of these tests
            // mixes.
            ASSERT_EQ(AudioKit::ResultOk, m_Audio->GetChannelGroup_FMODMaster().AddDSP(unit, nullptr));
            AudioClip& clip = Clip(Constant(96000, 0.5f));
            Source(&clip).Play(0.0);
            AudioUpdate();
        }

        void* m_Library = nullptr;
        TakeFunction m_Take = nullptr;
        SetScanFunction m_SetScan = nullptr;
    };

    // Built on the plain manager fixture, because its test has to choose the output before it
    // makes and starts the manager itself.
    class AudioEffectInternalThreadTests : public AudioManagerTest
    {
    };
}

TEST_F(AudioEffectInternalTests, TheRegistryFollowsWhatTheLibrariesPublish)
{
    // Goes into the definitions before the first GetAll, which is why it leads every expected
    // list. It belongs to no library, so the refreshes must leave it alone.
    AudioEffectInternal* inPlace = TRELM_NEW(AudioEffectInternal, kMemAudio)(kMemAudio);
    inPlace->name = "In Place";
    m_Audio->GetEffectDefinitions().push_back(inPlace);
    const std::vector<std::string> first = Names();
    EXPECT_EQ((std::vector<std::string> { "In Place", "Plug-in Gain", "Plug-in Spatializer", "Plug-in Listener", "Plug-in Side Chain", "Plug-in Decoder", "Old Echo" }),
        first);
    // The address is kept across the next scan: finding the same pointer again proves that the
    // entry survived, where equal names would not.
    const AudioEffectInternal* gain = &Effect("Plug-in Gain");
    EXPECT_EQ(2, gain->description.numParameters);
    EXPECT_STREQ("Plug-in Gain", gain->description.name);
    EXPECT_STREQ("The gain applied", gain->description.parameters[0].description) << "the engine's own copy";
    EXPECT_EQ(0.5f, gain->description.parameters[0].defaultValue);

    // The second scan: "Old Echo" is gone (the last entry takes its place), "New Echo" new.
    m_SetScan(1);
    // Of the seven entries "Old Echo" is itself the last, at index 6, so its removal moves no
    // other entry and "New Echo" lands at 6.
    EXPECT_EQ((std::vector<std::string> { "In Place", "Plug-in Gain", "Plug-in Spatializer", "Plug-in Listener", "Plug-in Side Chain", "Plug-in Decoder", "New Echo" }),
        Names());
    EXPECT_EQ(gain, &Effect("Plug-in Gain")) << "a known effect is kept, not made again";

    // Audio disabled: nothing, and the registry is left as it was.
    m_Audio->SetDisableAudio(true);
    // Seeded with a wrong value, so the 0 below can only come from GetAll writing it, not from a
    // count left untouched.
    size_t count = 7;
    EXPECT_EQ(nullptr, AudioEffectInternal::GetAll(count));
    EXPECT_EQ(0u, count);
    m_Audio->SetDisableAudio(false);

    // No library publishes any more: only the effect made in place stays.
    RemoveNativePlugin(m_Library);
    EXPECT_EQ((std::vector<std::string> { "In Place" }), Names());
    // Added again because TearDown removes the library once more.
    AddNativePlugin(TRELM_AUDIO_TEST_PLUGIN_LIBRARY);
}

TEST_F(AudioEffectInternalTests, TheManagersSettingsFindTheirPlugins)
{
    dynamic_array<AudioEffectInternal*> spatializers(kMemTempAlloc);
    AudioEffectInternal::GetByFlags(AudioEffectInternal::kSpatializer, spatializers);
    ASSERT_EQ(1u, spatializers.size());
    EXPECT_EQ(core::string("Plug-in Spatializer"), spatializers[0]->name);

    struct Case
    {
        const char* setting;
        const char* found;
    };
    // The cases are the exact name, no name, a registered effect that is not a spatializer, and a
    // mere prefix of the right name. The last two show that both the kind and the whole name have
    // to match.
    for (const Case& c : { Case { "Plug-in Spatializer", "Plug-in Spatializer" }, Case { "", nullptr }, Case { "Plug-in Gain", nullptr },
             Case { "Plug-in Spatial", nullptr } })
    {
        m_Audio->m_SpatializerPlugin = c.setting;
        const AudioEffectInternal* found = m_Audio->FindSpatializerDefinition();
        if (c.found == nullptr)
            EXPECT_EQ(nullptr, found) << c.setting;
        else
            EXPECT_TRUE(found != nullptr && found->name == c.found) << c.setting;
    }
    m_Audio->m_SpatializerPlugin = "";
    m_Audio->m_AmbisonicDecoderPlugin = "Plug-in Gain";
    EXPECT_EQ(nullptr, m_Audio->FindAmbisonicDecoderDefinition(AudioEffectInternal::kAmbisonicDecoder)) << "not a decoder";
    m_Audio->m_AmbisonicDecoderPlugin = "Plug-in Decoder";
    const AudioEffectInternal* decoder = m_Audio->FindAmbisonicDecoderDefinition(AudioEffectInternal::kAmbisonicDecoder);
    EXPECT_TRUE(decoder != nullptr && decoder->name == "Plug-in Decoder");
    m_Audio->m_AmbisonicDecoderPlugin = "";
}

TEST_F(AudioEffectInternalTests, AnAmbisonicClipsDecoderUnitReadsTheSourcesBlock)
{
    // Set before the source plays, since the decoder unit is made for the channel that playing
    // creates.
    m_Audio->m_AmbisonicDecoderPlugin = "Plug-in Decoder";
    AudioClip& clip = Clip(Constant(48000, 0.5f));
    clip.m_Ambisonic = true;
    AudioSource& source = Source(&clip);
    source.Play(0.0);
    AudioUpdate();
    SoundChannelInstance* channel = source.GetMainChannel().Get();
    ASSERT_NE(nullptr, channel);
    ASSERT_TRUE(bool(channel->m_AmbisonicDSP));
    const EffectState* state = StateOf(channel->m_AmbisonicDSP);
    ASSERT_NE(nullptr, state);
    // Compares addresses, not contents: the unit has to read the block the source itself owns, so
    // that later changes by the source reach the plug-in without another hand-over.
    EXPECT_EQ(source.GetAmbisonicData(), state->ambisonicData);
    EXPECT_EQ(nullptr, state->spatializerData);
    source.Stop(true);
    m_Audio->m_AmbisonicDecoderPlugin = "";
}

TEST_F(AudioEffectInternalTests, AUnitsCallsReachThePluginInOrderAndItsOutputIsHeard)
{
    AudioKit::Dsp unit = Create("Plug-in Gain");
    ASSERT_TRUE(bool(unit));
    const EffectState* state = StateOf(unit);
    ASSERT_NE(nullptr, state);
    EXPECT_EQ(80, state->structSize);
    EXPECT_EQ(0x10402u, state->hostApiVersion);
    // No side-chain buffer was passed to Create, so the flag stays clear; the side-chain test
    // below passes one and finds it set.
    EXPECT_EQ(0u, state->flags & EffectState::kFlagSideChainTarget);
    PlayThrough(unit);
    // Bypassed, the source's own level; then the plug-in's default gain of 0.5 on it, sample
    // for sample.
    ASSERT_EQ(AudioKit::ResultOk, unit.SetBypass(true));
    const std::vector<float> plain = Mix(2048);
    // The level is measured instead of assumed to be the clip's 0.5, so whatever the source and
    // the groups do to it drops out of the comparison.
    const float level = plain.back();
    // Guards the loop below, which a silent mix would pass, as 0 equals 0 * 0.5.
    ASSERT_GT(level, 0.1f);
    ASSERT_EQ(AudioKit::ResultOk, unit.SetBypass(false));
    const std::vector<float> mixed = Mix(2048);
    // Exact equality holds here because halving a float of this size only changes its exponent and
    // rounds nothing.
    for (size_t i = 0; i < mixed.size(); ++i)
        ASSERT_EQ(level * 0.5f, mixed[i]) << i;

    // Parameters pass both ways through the unit.
    ASSERT_EQ(AudioKit::ResultOk, unit.SetParameter(0, 1.0f));
    float value = 0.0f;
    char text[16] = {};
    ASSERT_EQ(AudioKit::ResultOk, unit.GetParameter(0, &value, text, sizeof(text)));
    EXPECT_EQ(1.0f, value);
    EXPECT_STREQ("1.00", text);

    ASSERT_EQ(AudioKit::ResultOk, unit.Release());
    // The log is taken only after another mix and an update, so a release that is finished in
    // either of them is still in it.
    Mix(1024);
    AudioUpdate();
    // The unbypassed mix of 2048 frames is two blocks of 1024, yet "process gain" stands once: the
    // log does not grow with the number of blocks.
    EXPECT_EQ("create gain 80 0x10402 48000,process gain,release gain", TakeLog());
}

TEST_F(AudioEffectInternalTests, ACallbackWithoutAStateAnswers36AndAPluginError80)
{
    AudioKit::Dsp unit = Create("Plug-in Gain");
    ASSERT_TRUE(bool(unit));
    const AudioKit::DspDescription& description = Effect("Plug-in Gain").description;
    // A hand-made state lets the test call the description's callbacks directly, without a mix.
    // Its plug-in data is the real unit's EffectState, which is where the callbacks find the
    // plug-in.
    AudioKit::DspState kit;
    kit.system = m_Audio->GetFMODSystem();
    kit.unit = unit;
    kit.pluginData = StateOf(unit);
    // Room for 16 frames of 2 channels, the sizes passed to read.
    float in[32] = {};
    float out[32] = {};
    EXPECT_EQ(AudioKit::ResultOk, description.read(&kit, in, out, 16, 2, 2));
    // Parameter 1 makes the test plug-in's processing fail. The same read succeeded just before,
    // so the changed answer comes from the plug-in and not from the arguments.
    ASSERT_EQ(AudioKit::ResultOk, unit.SetParameter(1, 1.0f));
    EXPECT_EQ(AudioKit::ResultUnsupported, description.read(&kit, in, out, 16, 2, 2)) << "kit error 80";
    EXPECT_EQ(80, int(AudioKit::ResultUnsupported));

    AudioKit::DspState none;
    float value = 0.0f;
    EXPECT_EQ(36, int(description.create(&none)));
    EXPECT_EQ(36, int(description.release(&none)));
    // The plug-in has no reset of its own, and still this answers 36 and not 0: the state is
    // checked before the question whether the plug-in has the callback.
    EXPECT_EQ(36, int(description.reset(&none)));
    EXPECT_EQ(36, int(description.read(&none, in, out, 16, 2, 2)));
    EXPECT_EQ(36, int(description.setPosition(&none, 0)));
    EXPECT_EQ(36, int(description.setParameter(&none, 0, 1.0f)));
    EXPECT_EQ(36, int(description.getParameter(&none, 0, &value, nullptr)));
    // Callbacks the plug-in leaves out answer 0.
    EXPECT_EQ(AudioKit::ResultOk, description.reset(&kit));
    EXPECT_EQ(AudioKit::ResultOk, description.setPosition(&kit, 0));
    unit.Release();
}

TEST_F(AudioEffectInternalTests, TheHostTickAdvancesOneBlockAMix)
{
    AudioKit::Dsp unit = Create("Plug-in Gain");
    ASSERT_TRUE(bool(unit));
    PlayThrough(unit);
    // Read after the source has started and right before the mix, so the difference at the end
    // covers these four blocks alone.
    const uint64_t before = m_Audio->GetEffectHostData().dspTick.load();
    Mix(4 * 1024);
    std::vector<uint64_t> ticks;
    m_Take(nullptr, &ticks, nullptr);
    // Has to be an ASSERT: with an empty list the loop below would check nothing. Four ticks give
    // three differences of 1024, and the host's total moves by 4096.
    ASSERT_EQ(4u, ticks.size());
    for (size_t i = 1; i < ticks.size(); ++i)
        EXPECT_EQ(1024u, ticks[i] - ticks[i - 1]) << i;
    EXPECT_EQ(before + 4 * 1024, m_Audio->GetEffectHostData().dspTick.load());
    EXPECT_EQ(m_Audio->GetEffectHostData().dspTick.load(), StateOf(unit)->previousDspTick) << "the last block's tick";
    unit.Release();
}

TEST_F(AudioEffectInternalTests, ASideChainTargetForgetsItsBufferAfterSkippedTicks)
{
    // One block of 1024 frames in 2 channels. The unit works on this memory directly, so the
    // vector has to outlive it; the release at the end of the test comes before the vector goes.
    std::vector<float> sideChain(1024 * 2, 0.0f);
    AudioKit::Dsp unit = Create("Plug-in Side Chain", sideChain.data());
    ASSERT_TRUE(bool(unit));
    EXPECT_NE(0u, StateOf(unit)->flags & EffectState::kFlagSideChainTarget);
    // Off the master group's chain, so the master keeps counting while the unit is inactive.
    ASSERT_EQ(AudioKit::ResultOk, m_Audio->GetChannelGroup_FX_IgnoreVolume().AddDSP(unit, nullptr));
    // The unit's first processed block, which gives seen[0]. It also makes the next block follow
    // directly on one the unit has processed, so that the buffer counts as fresh there.
    Mix(1024);
    // Block after block: the target reads what was sent, then the buffer is cleared.
    sideChain[0] = 1.0f;
    Mix(1024);
    EXPECT_EQ(0.0f, sideChain[0]) << "cleared after the process";
    // Two blocks without the unit: what the buffer holds is stale, so it is cleared first.
    unit.SetActive(false);
    // Two blocks of 1024 pass without the unit, so the host's tick runs ahead of the last one the
    // unit saw.
    Mix(2048);
    sideChain[0] = 1.0f;
    unit.SetActive(true);
    Mix(1024);
    std::vector<float> seen;
    m_Take(nullptr, nullptr, &seen);
    // Five blocks were mixed and the unit ran in three: the first, the one with the fresh 1, and
    // the one after the pause. The same 1 is read as 1 in the second and as 0 in the third.
    ASSERT_EQ(3u, seen.size());
    EXPECT_EQ(1.0f, seen[1]);
    EXPECT_EQ(0.0f, seen[2]);
    unit.Release();
}

TEST_F(AudioEffectInternalTests, SpatializersGetTheirBlockOrTheListenersAndASourceUsesTheUnits)
{
    SpatializerData* data = nullptr;
    AudioKit::Dsp spatializer = Create("Plug-in Spatializer", nullptr, &data, "spatializer");
    ASSERT_TRUE(bool(spatializer));
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(data, StateOf(spatializer)->spatializerData);
    // Elements 0 and 15 are the first and last of a 4x4 matrix's diagonal, so a block cleared to
    // zeros would fail here.
    EXPECT_EQ(1.0f, data->spatial.listenerMatrix[0]);
    EXPECT_EQ(1.0f, data->spatial.sourceMatrix[15]);
    EXPECT_EQ(0.0f, data->spatial.spatialBlend);
    // The same variable is passed again while it still points to the spatializer's block, so the
    // null below shows that CreateDSP overwrites it when the unit has no block of its own.
    AudioKit::Dsp listener = Create("Plug-in Listener", nullptr, &data, "listener");
    ASSERT_TRUE(bool(listener));
    EXPECT_EQ(nullptr, data) << "no block of its own";
    EXPECT_EQ(&m_Audio->m_ListenerData, StateOf(listener)->spatializerData);
    spatializer.Release();
    listener.Release();
    AudioUpdate();
    EXPECT_EQ("create spatializer spatializer yes,create listener spatializer no,release spatializer,release listener", TakeLog());

    // A spatialized source writes into the block the plug-in's unit reads.
    m_Audio->m_SpatializerPlugin = "Plug-in Spatializer";
    AudioClip& clip = Clip(Constant(48000, 0.5f));
    AudioSource& source = Source(&clip);
    source.SetSpatialBlend(0.75f);
    source.SetSpatialize(true);
    source.Play(0.0);
    // The source was set up before any unit existed; by the end of this update its block has to
    // exist and carry the blend of 0.75.
    AudioUpdate();
    ASSERT_NE(nullptr, source.GetSpatializerData());
    EXPECT_EQ(0.75f, source.GetSpatializerData()->spatial.spatialBlend);
    source.Stop(true);
    m_Audio->m_SpatializerPlugin = "";
}

// The mixer thread of a real-time output refreshes the host's bits of a plug-in unit's flag
// word while the main thread sets and clears its muted bit (a run for ThreadSanitizer).
TEST_F(AudioEffectInternalThreadTests, TheMutedBitAndTheHostBitsShareTheFlagWordAcrossThreads)
{
    // Comes before MakeStarted so that the choice is in place when the manager starts its output.
    GetBootConfigData().Set("audio-output", "none");
    AudioManager* manager = MakeStarted();
    ASSERT_NE(nullptr, manager->GetFMODSystem());
    // GetAll takes no manager as an argument, so this one is put into its slot before the registry
    // is asked for.
    SetManagerBySlot(ManagerContext::kAudioManager, manager);
    void* library = AddNativePlugin(TRELM_AUDIO_TEST_PLUGIN_LIBRARY);
    ASSERT_NE(nullptr, library);
    auto take = reinterpret_cast<TakeFunction>(FindPluginSymbol(library, "TrelmTestAudioPluginTake"));
    take(nullptr, nullptr, nullptr);
    size_t count = 0;
    AudioEffectInternal** effects = AudioEffectInternal::GetAll(count);
    const AudioEffectInternal* gain = nullptr;
    for (size_t i = 0; i < count; ++i)
        if (effects[i]->name == "Plug-in Gain")
            gain = effects[i];
    ASSERT_NE(nullptr, gain);
    AudioKit::Dsp unit = AudioEffectInternal::CreateDSP(*gain, *manager->GetFMODSystem(), nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(bool(unit));
    ASSERT_EQ(AudioKit::ResultOk, manager->GetChannelGroup_FMODMaster().AddDSP(unit, nullptr));
    void* data = nullptr;
    ASSERT_EQ(AudioKit::ResultOk, unit.GetUserData(&data));
    const EffectState* state = static_cast<const EffectState*>(data);

    // Until the mixer thread has processed 16 blocks, toggling all the while.
    std::vector<uint64_t> ticks;
    size_t processed = 0;
    bool muted = false;
    TestWatchdog watchdog("the mixer thread processing the plug-in unit");
    // Ends on blocks really processed, not on elapsed time, so a slow machine only takes longer;
    // the watchdog covers a mixer thread that never runs. Each pass flips the bit, updates the
    // manager and adds the blocks taken since the last pass.
    while (processed < 16)
    {
        muted = !muted;
        AudioEffectInternal::SetUnitMuted(unit, muted);
        manager->Update();
        take(nullptr, &ticks, nullptr);
        processed += ticks.size();
        std::this_thread::yield();
    }
    // The loop may end with the bit either way, depending on how many passes it took, so it is set
    // once more before the check.
    AudioEffectInternal::SetUnitMuted(unit, true);
    // The mixer thread is still running and may write the word at this moment. A plain read would
    // be a data race, and ThreadSanitizer would report it.
    const uint32_t flags = std::atomic_ref<const uint32_t>(state->flags).load();
    EXPECT_NE(0u, flags & EffectState::kFlagMuted);
    // If either thread wrote back a whole word it had read earlier, it could wipe out the other's
    // bit; both bits being set shows that they survive side by side.
    EXPECT_NE(0u, flags & EffectState::kFlagHostUpdated) << "the update's bit, kept by the mixer thread";
    // The unit goes before the library, which holds the plug-in code its callbacks run.
    unit.Release();
    RemoveNativePlugin(library);
    SetManagerBySlot(ManagerContext::kAudioManager, nullptr);
}
