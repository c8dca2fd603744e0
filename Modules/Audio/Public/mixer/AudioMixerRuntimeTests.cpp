/*
 * Exercises the mixer runtime at three depths. The math and duck tests call the conversions and
 * the duck's process function directly on plain buffers, with no audio system. The runtime tests
 * turn a built description into a constant, create an AudioMixerMemory from it on the manager's
 * system, drive it with updates or calls, and compare its arrays with the state read back from the
 * kit's units and connections. Where the audible result matters, a mixer is made from the
 * description instead, sources play into its groups and the rendered level is measured. The
 * runtime keeps a pointer to its constant, so the two are created in that order and released in
 * reverse.
 */
#include "Modules/Audio/Public/mixer/AudioMixerRuntime.h"

#include "Modules/Audio/Public/AudioEffectInternal.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Public/effects/AudioPluginInterface.h"
#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include "Modules/Audio/Public/mixer/AudioMixerGroup.h"
#include "Modules/Audio/Public/mixer/AudioMixerMath.h"
#include "Modules/Audio/Public/mixer/AudioMixerTestSupport.h"
#include "Modules/Audio/Public/mixer/AudioMixerUnits.h"
#include "Platform/AudioKit/AudioKitDspTypes.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/Plugins/Plugins.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    // Holds at most one constant and one runtime at a time. A test that needs a second runtime
    // calls Drop() first, because Runtime() overwrites both pointers without releasing what they
    // held.
    class AudioMixerRuntimeTests : public AudioMixerTest
    {
    protected:
        // A runtime of the description on the manager's system, outside any mixer asset.
        AudioMixerMemory* Runtime(AudioMixerConstantBuilder& description, bool suspend = false)
        {
            // The builder reports a bad description through this pointer, which is streamed into
            // the failure message. A null constant ends the helper early, since the creation below
            // dereferences it.
            const char* error = nullptr;
            m_Constant = BuildAudioMixerConstant(description.Data(), m_Allocator, &error);
            EXPECT_NE(nullptr, m_Constant) << error;
            if (m_Constant == nullptr)
                return nullptr;
            // The runtime starts at snapshot 0, so a test's initial values are those of the first
            // snapshot. Owner ID 0 is enough here; the test that checks the ID in the log creates
            // its runtime by hand.
            m_Runtime = CreateAudioMixerMemory(*m_Constant, *m_Audio->GetFMODSystem(), m_Allocator, 0, suspend, 0);
            return m_Runtime;
        }
        // Can be called at any point and repeatedly: each pointer is checked before its release
        // and both are null afterwards. Tests call it between runtimes, and TearDown calls it
        // again for whatever is left.
        void Drop()
        {
            // The runtime goes before the constant it points to. It gets the live system, so its
            // units are released in the kit and not just its memory.
            if (m_Runtime != nullptr)
                DestroyAudioMixerMemory(m_Runtime, m_Audio->GetFMODSystem());
            if (m_Constant != nullptr)
                FreeAudioMixerConstant(m_Constant, m_Allocator);
            m_Runtime = nullptr;
            m_Constant = nullptr;
        }
        void TearDown() override
        {
            // Must run before the base teardown, because releasing the runtime still asks m_Audio
            // for its system.
            Drop();
            AudioMixerTest::TearDown();
        }
        // The threshold of 0 turns off suspension for silence, so these updates are about
        // transitions, overrides and parameter pushes alone.
        void Update(float seconds) { UpdateAudioMixerMemory(*m_Runtime, *m_Audio->GetFMODSystem(), seconds, 0.0f); }

        audio::memory::HeapAllocator m_Allocator { kMemAudio };
        // Owned by the fixture and allocated from m_Allocator, as is the runtime below; both go
        // back to that same allocator in Drop().
        AudioMixerConstant* m_Constant = nullptr;
        AudioMixerMemory* m_Runtime = nullptr;
    };

    // Asks the kit and not the runtime's records, so a test sees what actually reached the unit. A
    // failed query is reported by the expectation and then reads as not bypassed.
    bool Bypassed(AudioKit::Dsp unit)
    {
        bool bypass = false;
        EXPECT_EQ(AudioKit::ResultOk, unit.GetBypass(&bypass));
        return bypass;
    }

    float MixOf(AudioKit::DspConnection connection)
    {
        // Starts outside the 0 to 1 range of the levels expected here, so a query that leaves it
        // untouched cannot look like a valid mix.
        float level = -1.0f;
        EXPECT_EQ(AudioKit::ResultOk, connection.GetMix(&level));
        return level;
    }
}

TEST(AudioMixerMathTests, DecibelConversion)
{
    // -80 dB and below are silence exactly; 0 dB is 1 exactly; -6.0206 dB (20 log10 0.5) is
    // within the fast conversion's error of 0.5; 20 dB within it of 10.
    EXPECT_EQ(0.0f, MixerMath::DecibelToGain(-80.0f));
    EXPECT_EQ(0.0f, MixerMath::DecibelToGain(-200.0f));
    EXPECT_EQ(0.0f, MixerMath::DecibelToGain(-INFINITY));
    EXPECT_EQ(1.0f, MixerMath::DecibelToGain(0.0f));
    EXPECT_NEAR(0.5f, MixerMath::DecibelToGain(-6.0206f), 0.5f * 0.003f);
    EXPECT_NEAR(10.0f, MixerMath::DecibelToGain(20.0f), 10.0f * 0.003f);
    // Just above the cutoff the gain is about 0.0001 and must stay positive: the silence range
    // ends at -80 dB and does not swallow nearby levels.
    EXPECT_GT(MixerMath::DecibelToGain(-79.9f), 0.0f);
    // 10^(-80 / 10) as a power ratio.
    EXPECT_NEAR(1e-8f, MixerMath::DecibelToPower(-80.0f), 1e-8f * 0.01f);
    EXPECT_NEAR(3.0f, MixerMath::FastLog2(8.0f), 0.01f);
    // A zero second argument has to give a finite coefficient of exactly 1, not the result of a
    // division by zero.
    EXPECT_EQ(1.0f, MixerMath::OnePoleCoefficient(0.5f, 0.0f));
}

// The gain computer of a soft-knee compressor (Giannoulis, Massberg, Reiss, "Digital Dynamic
// Range Compressor Design - A Tutorial and Analysis", J. Audio Eng. Soc. 60(6), 2012, eq. 4),
// with knee width W = 2 x the unit's knee: the steady gain of the duck unit for a side-chain
// level in dB.
TEST(AudioMixerDuckTests, SteadyGainFollowsTheSoftKneeGainComputer)
{
    // The knee spans 6 dB on either side of the threshold, -26 to -14 dB. The levels below cover
    // all three branches: -40 and -30 lie under it, -23, -20 and -17.5 inside it, -10 and 0 above
    // it.
    const float threshold = -20.0f, ratio = 4.0f, knee = 6.0f;
    for (float sideChainDecibels : { -40.0f, -30.0f, -23.0f, -20.0f, -17.5f, -10.0f, 0.0f })
    {
        MixerDuckState state;
        // The make-up gain is not among the parameters set below, so the expected values rely on
        // the reset leaving it at 1.
        ResetMixerDuckState(state);
        state.parameters[kDuckThreshold] = threshold;
        state.parameters[kDuckRatio] = ratio;
        // Attack and release of 1 ms are short against the 4 x 4096 frames processed, about 341 ms
        // at 48 kHz, so the last sample shows the steady gain and not the approach to it.
        state.parameters[kDuckAttackTime] = 0.001f;
        state.parameters[kDuckReleaseTime] = 0.001f;
        state.parameters[kDuckKnee] = knee;
        const uint32_t frames = 4096;
        // A constant signal has mean power side^2, so its power level in dB equals
        // sideChainDecibels. The input is a constant 1, which makes each output sample the gain
        // itself.
        const float side = std::pow(10.0f, sideChainDecibels / 20.0f);
        std::vector<float> sideChain(frames * 2, side), in(frames * 2, 1.0f), out(frames * 2, 0.0f);
        // The same state runs through all four blocks, so the detector and the gain carry on from
        // one call to the next.
        for (int block = 0; block < 4; ++block)
            ProcessMixerDuck(state, 48000, sideChain.data(), uint32_t(sideChain.size()), in.data(), out.data(), frames, 2);

        // Worked values: at -10 dB, y = -20 + 10 / 4 = -17.5, so the gain is -7.5 dB or about
        // 0.42. At the threshold itself, y = -20 - 0.75 x 36 / 24 = -21.125, so the gain is -1.125
        // dB or about 0.88. Below the knee y stays x and the gain is 1.
        const double x = sideChainDecibels, w = 2.0 * knee;
        double y = x;
        if (2.0 * (x - threshold) > w)
            y = threshold + (x - threshold) / ratio;
        else if (2.0 * std::fabs(x - threshold) <= w)
            y = x + (1.0 / ratio - 1.0) * std::pow(x - threshold + w / 2.0, 2.0) / (2.0 * w);
        const double expected = std::pow(10.0, (y - x) / 20.0);
        EXPECT_NEAR(expected, out.back(), expected * 1e-3) << sideChainDecibels << " dB";
        // The samples are interleaved stereo, so the last two belong to one frame. They must match
        // exactly, as a gain that moved per sample would shift the stereo image.
        EXPECT_EQ(out[out.size() - 1], out[out.size() - 2]) << "one gain for every channel of a frame";
    }
}

// A sine on the side chain: the detector settles on its mean power (amplitude^2 / 2), and the
// ducked signal's gain is the same gain computer's at that level.
TEST(AudioMixerDuckTests, ASideChainSineDucksByItsMeanPower)
{
    MixerDuckState state;
    ResetMixerDuckState(state);
    const float threshold = -20.0f, ratio = 4.0f, knee = 6.0f, amplitude = 0.5f;
    state.parameters[kDuckThreshold] = threshold;
    state.parameters[kDuckRatio] = ratio;
    state.parameters[kDuckAttackTime] = 0.05f;
    state.parameters[kDuckReleaseTime] = 0.05f;
    state.parameters[kDuckKnee] = knee;
    // One second of audio, twenty times the 0.05 s attack, leaves the detector time to settle. At
    // 1 kHz it also holds 1000 whole periods of 48 samples.
    const uint32_t frames = 48000;
    std::vector<float> sideChain(frames), in(frames, 1.0f), out(frames, 0.0f);
    for (uint32_t i = 0; i < frames; ++i)
        sideChain[i] = amplitude * float(std::sin(2.0 * M_PI * 1000.0 * i / 48000.0));
    ProcessMixerDuck(state, 48000, sideChain.data(), frames, in.data(), out.data(), frames, 1);
    // 0.5^2 / 2 = 0.125, or about -9.03 dB. That is 10.97 dB over the threshold, so the gain is
    // -0.75 x 10.97 = -8.23 dB, about 0.388. Using the peak amplitude instead would give a level 3
    // dB higher.
    const double x = 10.0 * std::log10(amplitude * amplitude / 2.0);
    // The expected gain below uses the straight-line formula alone, which holds only past the
    // knee: 21.9 > 12 with these numbers. Changed constants that land inside the knee stop the
    // test here.
    ASSERT_GT(2.0 * (x - threshold), 2.0 * knee) << "above the knee";
    const double expected = std::pow(10.0, (x - threshold) * (1.0 / ratio - 1.0) / 20.0);
    EXPECT_NEAR(expected, out.back(), expected * 0.01);
}

TEST(AudioMixerDuckTests, GainTargetsEveryEightFramesApproachedLinearly)
{
    MixerDuckState state;
    ResetMixerDuckState(state);
    // Sixteen frames cover two gain targets of eight frames each.
    std::vector<float> in(16, 1.0f), out(16, 0.0f);
    // Silence on the side chain: the target is the make-up gain (1), approached from the zeroed
    // gain by an eighth of the distance per frame.
    ProcessMixerDuck(state, 48000, nullptr, 0, in.data(), out.data(), 16, 1);
    // Frame 0 has covered one eighth of the way from 0 to 1, and frame 7 reaches the target. The
    // second target is again 1, so the gain stays there through frame 15.
    EXPECT_FLOAT_EQ(0.125f, out[0]);
    EXPECT_FLOAT_EQ(1.0f, out[7]);
    EXPECT_FLOAT_EQ(1.0f, out[15]);
}

TEST_F(AudioMixerRuntimeTests, FaderLevelsRendered)
{
    AudioSource& direct = PlayingSource(nullptr);
    // Level of a source that plays without a mixer group. The cases below are ratios to it, so
    // they do not depend on the clip's or the output's own scaling.
    const float reference = Level();
    // With a silent reference the expected level would be 0 in each case and a broken fader could
    // pass.
    ASSERT_GT(reference, 0.1f);
    // Stopped so that it does not add to the levels measured through the mixers.
    direct.Stop(true);

    struct Case
    {
        float decibels;
        float ratio;
        // Zero asks for equality: 0 dB and -80 dB convert exactly, while -6.0206 dB carries the
        // fast conversion's error.
        float tolerance;
    };
    for (const Case& c : { Case { 0.0f, 1.0f, 0.0f }, Case { -6.0206f, 0.5f, 0.5f * 0.003f }, Case { -80.0f, 0.0f, 0.0f } })
    {
        AudioMixerConstantBuilder description;
        description.AddGroup("Master", -1, TestGroupGUID(0, 0), c.decibels);
        description.AddSnapshot("Snapshot");
        AudioMixer& mixer = Mixer(description);
        AudioSource& source = PlayingSource(&Group(mixer, 0));
        // The first reading is discarded, so that the compared one does not include the start of
        // the source.
        Level();
        EXPECT_NEAR(reference * c.ratio, Level(), reference * c.tolerance) << c.decibels << " dB";
        // Each case must measure its own source alone, so this one ends before the next mixer is
        // built.
        source.Stop(true);
    }
}

TEST_F(AudioMixerRuntimeTests, TransitionsByType)
{
    AudioMixerConstantBuilder description = TestMixerDescription();
    dynamic_array<uint32_t> parameters(kMemTempAlloc);
    // One parameter per transition type, each 0 in the start snapshot and 1 in the target, so the
    // current value directly shows the weight its curve gives. Type 6 stands for an unknown one.
    for (int type = 0; type < 7; ++type)
        parameters.push_back(description.AddParameter(0.0f));
    const uint32_t target = description.AddSnapshot("Target");
    for (uint32_t type = 0; type < 7; ++type)
    {
        description.SetSnapshotValue(target, parameters[type], 1.0f);
        description.SetTransitionType(target, parameters[type], type);
    }
    AudioMixerMemory* runtime = Runtime(description);
    ASSERT_NE(nullptr, runtime);

    // With a duration of one second, the seconds passed to Update are the progress itself.
    StartTransition(*runtime, int(target), 1.0f);
    Update(0.25f);
    // f = 0.25: linear, smooth step, squared, square root, switch after 1e-9, hold until 1,
    // unknown types 0.
    const float f = 0.25f;
    // At f = 0.25 the values are 0.25, 0.15625, 0.0625, 0.5, 1, 0 and 0.
    const float expected[7] = { f, 3 * f * f - 2 * f * f * f, f * f, std::sqrt(f), 1.0f, 0.0f, 0.0f };
    for (int type = 0; type < 7; ++type)
        EXPECT_FLOAT_EQ(expected[type], runtime->currentValues[parameters[type]]) << "type " << type;
    // Progress reaches 1, where the hold type finally switches and the six known curves all meet
    // the target.
    Update(0.75f);
    for (int type = 0; type < 6; ++type)
        EXPECT_FLOAT_EQ(1.0f, runtime->currentValues[parameters[type]]) << "type " << type;
    EXPECT_EQ(0.0f, runtime->currentValues[parameters[6]]) << "an unknown type gives 0";

    // Duration 0: one update lands on the target exactly.
    StartTransition(*runtime, 0, 0.0f);
    // No time passes and the duration is 0, so progress cannot simply be their quotient. The
    // values must equal the snapshot's bit for bit, the group volumes included.
    Update(0.0f);
    for (uint32_t i = 0; i < runtime->parameterCount; ++i)
        EXPECT_EQ(m_Constant->snapshots[0].values[i], runtime->currentValues[i]);
}

TEST_F(AudioMixerRuntimeTests, FirstUpdatePushesEveryParameterAndLaterOnlyChanges)
{
    AudioMixerConstantBuilder description = TestMixerDescription();
    const uint32_t gain = description.AddEffect(0, AudioKit::DspTypeGain);
    const uint32_t parameter = description.AddEffectParameter(gain, 0.25f);
    description.Expose("Gain", parameter);
    AudioMixerMemory* runtime = Runtime(description);
    ASSERT_NE(nullptr, runtime);
    float value = 0.0f;
    // No update has run since creation, so a value of 0.25 in the unit shows that creation already
    // pushed the parameters.
    ASSERT_EQ(AudioKit::ResultOk, runtime->effects[gain].unit.GetParameter(0, &value, nullptr, 0));
    EXPECT_EQ(0.25f, value);
    EXPECT_EQ(runtime->currentValues[parameter], runtime->appliedValues[parameter]);

    // The 0 is an index into the exposed parameters, not into the parameter arrays. It is resolved
    // to the gain parameter exposed above.
    SetOverride(*runtime, 0, 0.75f);
    // An override takes effect without time passing, so a step of 0 seconds is enough to apply and
    // push it.
    Update(0.0f);
    EXPECT_TRUE(runtime->changed[parameter]);
    // The changed flags describe the latest update alone; parameter 0 was pushed at creation and
    // is not pushed again.
    EXPECT_FALSE(runtime->changed[0]) << "the volume did not change";
    ASSERT_EQ(AudioKit::ResultOk, runtime->effects[gain].unit.GetParameter(0, &value, nullptr, 0));
    EXPECT_EQ(0.75f, value);
}

TEST_F(AudioMixerRuntimeTests, SendWithoutTargetBufferMakesNoUnitAndLogsNothing)
{
    AudioMixerConstantBuilder description = TestMixerDescription();
    const uint32_t receiver = description.AddEffect(0, AudioKit::DspTypeGain);
    const uint32_t send = description.AddEffect(0, kMixerEffectSend);
    // The target exists but is a gain effect, which holds no side-chain buffer for the send to
    // write into. The second send below has no target at all. Both must be skipped quietly.
    description.SetSendTarget(send, receiver);
    const uint32_t loose = description.AddEffect(0, kMixerEffectSend);
    // Opened before the runtime is created, because creation is where a message about these sends
    // would appear.
    TestLogCapture log;
    AudioMixerMemory* runtime = Runtime(description);
    ASSERT_NE(nullptr, runtime);
    EXPECT_FALSE(runtime->effects[send].unit);
    EXPECT_FALSE(runtime->effects[loose].unit);
    EXPECT_EQ(0u, log.Count());
}

TEST_F(AudioMixerRuntimeTests, WetLevelBypassAndChainedDryPaths)
{
    AudioMixerConstantBuilder description = TestMixerDescription();
    const uint32_t first = description.AddEffect(0, 3);
    description.SetWetLevel(first, -6.0206f);
    const uint32_t second = description.AddEffect(0, 3);
    // -80 dB converts to exactly 0, which is what the bypass depends on. The duck below gets the
    // same level to show that it is exempt.
    description.SetWetLevel(second, -80.0f);
    const uint32_t duck = description.AddEffect(0, kMixerEffectDuckVolume);
    description.SetWetLevel(duck, -80.0f);
    // Gives the duck its buffer, so this test does not touch the case where the buffers run out.
    description.Data().numSideChainBuffers = 1;
    AudioMixerMemory* runtime = Runtime(description);
    ASSERT_NE(nullptr, runtime);

    EXPECT_FALSE(Bypassed(runtime->effects[first].unit));
    EXPECT_TRUE(Bypassed(runtime->effects[second].unit)) << "wet level 0";
    EXPECT_FALSE(Bypassed(runtime->effects[duck].unit)) << "a duck unit is never bypassed by its wet level";

    // Wet and dry paths: the wet mix is the linear wet level; a chained effect's dry path is
    // weighed by the previous effect's linear wet level.
    const float wet = MixerMath::DecibelToGain(-6.0206f);
    ASSERT_TRUE(runtime->effects[first].wetConnection && runtime->effects[first].dryConnection);
    // Compared for equality: the stored level comes from the same conversion, so there is no
    // rounding to allow for. With wet about 0.5, the first dry mix is about 0.5, and the second is
    // (1 - 0) x 0.5, also about 0.5: the fully dry second effect passes on no more than the first
    // one's wet share.
    EXPECT_EQ(wet, MixOf(runtime->effects[first].wetConnection));
    EXPECT_EQ(1.0f - wet, MixOf(runtime->effects[first].dryConnection));
    ASSERT_TRUE(runtime->effects[second].dryConnection);
    EXPECT_EQ(0.0f, MixOf(runtime->effects[second].wetConnection));
    EXPECT_EQ((1.0f - 0.0f) * wet, MixOf(runtime->effects[second].dryConnection));
    EXPECT_FALSE(runtime->effects[duck].dryConnection) << "ducks, receives and sends have no dry path";
}

TEST_F(AudioMixerRuntimeTests, SuspendedAtCreationWhenNothingPlays)
{
    for (bool suspend : { true, false })
    {
        AudioMixerConstantBuilder description = TestMixerDescription();
        AudioMixerMemory* runtime = Runtime(description, suspend);
        ASSERT_NE(nullptr, runtime);
        // Suspending acts on the head unit of the master group, so that unit's active flag is the
        // one to read.
        AudioKit::Dsp head;
        ASSERT_EQ(AudioKit::ResultOk, runtime->groupChannelGroups[0].GetDSPHead(&head));
        bool active = true;
        ASSERT_EQ(AudioKit::ResultOk, head.GetActive(&active));
        EXPECT_EQ(!suspend, active) << suspend;
        // The hold counter mirrors the state: -1 while suspended, 0 when running with no hold
        // pending.
        EXPECT_EQ(suspend ? -1 : 0, runtime->meterRecords[0].suspendHoldCounter.load());
        // Releases this pass's runtime and constant before the next pass replaces the pointers.
        Drop();
    }
}

TEST_F(AudioMixerRuntimeTests, SoloAndMuteOverTheGroupTree)
{
    // Master > A > A1, master > B > B1; B muted, A1 soloed: only the soloed branch is heard.
    AudioMixerConstantBuilder description = TestMixerDescription();
    // The indices returned here are also positions in groupMuted and groupChannelGroups, with the
    // master group at 0.
    const uint32_t a = description.AddGroup("A", 0, TestGroupGUID(0, 1));
    const uint32_t a1 = description.AddGroup("A1", int32_t(a), TestGroupGUID(0, 2));
    const uint32_t b = description.AddGroup("B", 0, TestGroupGUID(0, 3));
    const uint32_t b1 = description.AddGroup("B1", int32_t(b), TestGroupGUID(0, 4));
    description.Data().groups[b].mute = true;
    description.Data().groups[a1].solo = true;
    AudioMixerMemory* runtime = Runtime(description);
    ASSERT_NE(nullptr, runtime);
    ApplyMixerMuteSolo(*runtime);
    // Master and A are flagged although the soloed A1 lies beneath them. The flag decides where a
    // group's own sources play, so A1's signal still passes through both parents while sources
    // placed directly in them go to the mute group.
    const uint8_t expected[5] = { 1, 1, 0, 1, 1 };
    for (uint32_t g = 0; g < 5; ++g)
        EXPECT_EQ(expected[g], runtime->groupMuted[g]) << g;
    EXPECT_EQ(runtime->muteGroup, GetMixerGroupTarget(*runtime, int(b1)));
    EXPECT_EQ(runtime->groupChannelGroups[a1], GetMixerGroupTarget(*runtime, int(a1)));

    // Without a solo the mute reaches the muted group's children only.
    description.Data().groups[a1].solo = false;
    // The runtime works from a constant built out of the description, so an edited description
    // shows up only after both are rebuilt.
    Drop();
    runtime = Runtime(description);
    ASSERT_NE(nullptr, runtime);
    ApplyMixerMuteSolo(*runtime);
    // B is muted by its own setting and B1 through its parent. Master and A are free again, since
    // no solo is left to silence them.
    const uint8_t unsoloed[5] = { 0, 0, 0, 1, 1 };
    for (uint32_t g = 0; g < 5; ++g)
        EXPECT_EQ(unsoloed[g], runtime->groupMuted[g]) << g;
}

TEST_F(AudioMixerRuntimeTests, SideChainBuffersStopAtTheirCount)
{
    // Three units want a buffer, one exists: the first duck gets it, the rest pass their input,
    // reported once with the mixer's instance ID.
    AudioMixerConstantBuilder description = TestMixerDescription();
    const uint32_t duck = description.AddEffect(0, kMixerEffectDuckVolume);
    const uint32_t receive = description.AddEffect(0, kMixerEffectReceive);
    const uint32_t second = description.AddEffect(0, kMixerEffectDuckVolume);
    description.Data().numSideChainBuffers = 1;
    const char* error = nullptr;
    // Built by hand because Runtime() passes owner ID 0. Storing the results in the fixture's
    // members still leaves the cleanup to TearDown.
    m_Constant = BuildAudioMixerConstant(description.Data(), m_Allocator, &error);
    ASSERT_NE(nullptr, m_Constant);
    TestLogCapture log;
    m_Runtime = CreateAudioMixerMemory(*m_Constant, *m_Audio->GetFMODSystem(), m_Allocator, 0, false, 4242);
    ASSERT_NE(nullptr, m_Runtime);
    EXPECT_NE(nullptr, m_Runtime->effects[duck].sideChain);
    EXPECT_EQ(nullptr, m_Runtime->effects[receive].sideChain);
    EXPECT_EQ(nullptr, m_Runtime->effects[second].sideChain);
    // Two units go without a buffer, yet there is one message for the mixer and not one per unit.
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ(4242, log.InstanceIDs()[0]);
    // Missing out on a buffer does not cost an effect its unit; it stays in the chain and passes
    // the signal through.
    EXPECT_TRUE(m_Runtime->effects[receive].unit && m_Runtime->effects[second].unit);
    // Renders with a receive and a duck that have no buffer, so their process steps run with none.
    // No value is compared.
    Mix(4096);
}

TEST_F(AudioMixerRuntimeTests, SendIntoADuckLowersTheDuckedGroup)
{
    // Music carries a duck fed by a send on the effects group.
    AudioMixerConstantBuilder description = TestMixerDescription();
    const uint32_t music = description.AddGroup("Music", 0, TestGroupGUID(0, 1));
    const uint32_t effects = description.AddGroup("Effects", 0, TestGroupGUID(0, 2));
    const uint32_t duck = description.AddEffect(music, kMixerEffectDuckVolume);
    // Parameters are matched to the duck by the order in which they are added, so these four lines
    // cannot be swapped. The low threshold and the 1 ms times make the ducking strong and quick
    // enough to show in a short render.
    description.AddEffectParameter(duck, -30.0f); // threshold
    description.AddEffectParameter(duck, 4.0f);   // ratio
    description.AddEffectParameter(duck, 0.001f); // attack
    description.AddEffectParameter(duck, 0.001f); // release
    const uint32_t send = description.AddEffect(effects, kMixerEffectSend);
    description.SetSendTarget(send, duck);
    // For a send the wet level is the amount sent: 0 dB feeds the whole effects signal to the
    // duck.
    description.SetWetLevel(send, 0.0f);
    description.Data().numSideChainBuffers = 1;
    AudioMixer& mixer = Mixer(description);
    PlayingSource(&Group(mixer, music));
    Level();
    // Music by itself, with nothing arriving on the side chain, so the duck leaves it at full
    // level. This is the yardstick for both bounds below.
    const float alone = Level();
    EXPECT_GT(alone, 0.1f);
    PlayingSource(&Group(mixer, effects));
    // Readings thrown away to give the new source and the duck's gain time to settle before the
    // measured render.
    Level();
    Level();
    AudioUpdate();
    const std::vector<float> both = Mix(4096);
    // The effects' source alone adds `alone`; the ducked music adds less than it did.
    EXPECT_LT(both[both.size() - 2], 2.0f * alone - 0.05f);
    // The sum lies above a single source, so both groups are still heard and the duck lowers the
    // music without taking the effects' own signal with it.
    EXPECT_GT(both[both.size() - 2], alone);
}

TEST_F(AudioMixerRuntimeTests, PluginEffectsByName)
{
    // Entry 0 is registered, entry 1 is not: the first gets a unit, the second the error and
    // none.
    AudioEffectInternal* echo = TRELM_NEW(AudioEffectInternal, kMemAudio)(kMemAudio);
    echo->name = "Echo";
    std::strcpy(echo->description.name, "Echo");
    m_Audio->GetEffectDefinitions().push_back(echo);
    AudioMixerConstantBuilder description = TestMixerDescription();
    // A plug-in effect's type is the first plug-in value plus the index of its name in the
    // constant's list. The name is looked up among the registered definitions when the runtime is
    // created, so "Echo" has to be registered before that.
    const uint32_t known = description.AddEffect(0, int32_t(kMixerEffectFirstPlugin + description.AddPluginName("Echo")));
    const uint32_t unknown = description.AddEffect(0, int32_t(kMixerEffectFirstPlugin + description.AddPluginName("Reverb")));
    TestLogCapture log;
    AudioMixerMemory* runtime = Runtime(description);
    ASSERT_NE(nullptr, runtime);
    EXPECT_TRUE(runtime->effects[known].unit);
    EXPECT_FALSE(runtime->effects[unknown].unit);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Audio effect Reverb could not be found. Check that the project contains the correct native audio plugin libraries and that the "
              "importer settings are set up correctly.",
        log.Messages()[0]);
}

// A built-in type the kit does not have leaves the effect without a unit, named at creation.
TEST_F(AudioMixerRuntimeTests, ABuiltInTypeTheKitLacksIsNamedAtCreation)
{
    AudioMixerConstantBuilder description = TestMixerDescription();
    // A type the kit does have, placed in the same group, shows that the failure of the next
    // effect does not stop the others from being made.
    const uint32_t echo = description.AddEffect(0, AudioKit::DspTypeEcho);
    const uint32_t unknown = description.AddEffect(0, 777);
    TestLogCapture log;
    AudioMixerMemory* runtime = Runtime(description);
    ASSERT_NE(nullptr, runtime);
    EXPECT_TRUE(runtime->effects[echo].unit);
    EXPECT_FALSE(runtime->effects[unknown].unit);
    // One failed effect yields two lines in a fixed order: first the general failure, then the
    // mixer's own line with the type number.
    ASSERT_EQ(2u, log.Count());
    EXPECT_EQ("Could not initialise internal audio effect", log.Messages()[0]);
    EXPECT_EQ("AudioMixer: Instantiation of DSP effect of type 777 failed. The target platform does not seem to support it.\n", log.Messages()[1]);
}

TEST_F(AudioMixerRuntimeTests, APluginUnitHearsItsGroupsMuteThroughItsEffectState)
{
    // Loaded before any runtime exists, because the plug-in's name is resolved at creation.
    void* library = AddNativePlugin(TRELM_AUDIO_TEST_PLUGIN_LIBRARY);
    ASSERT_NE(nullptr, library);
    AudioMixerConstantBuilder description = TestMixerDescription();
    const uint32_t group = description.AddGroup("A", 0, TestGroupGUID(0, 1));
    const uint32_t gain = description.AddEffect(group, int32_t(kMixerEffectFirstPlugin + description.AddPluginName("Plug-in Gain")));
    // The unit's user data is the EffectState that the plug-in reads its flags from. Null data
    // counts as not muted, so a missing state fails the muted pass.
    auto muted = [](AudioKit::Dsp unit) {
        void* data = nullptr;
        EXPECT_EQ(AudioKit::ResultOk, unit.GetUserData(&data));
        return data != nullptr && (static_cast<const EffectState*>(data)->flags & EffectState::kFlagMuted) != 0;
    };
    for (bool mute : { true, false })
    {
        description.Data().groups[group].mute = mute;
        // Frees the previous pass's runtime and does nothing on the first. The mute flag was
        // edited in the description, so a new constant is needed to carry it.
        Drop();
        AudioMixerMemory* runtime = Runtime(description);
        ASSERT_NE(nullptr, runtime);
        ASSERT_TRUE(bool(runtime->effects[gain].unit));
        ApplyMixerMuteSolo(*runtime);
        EXPECT_EQ(mute, muted(runtime->effects[gain].unit)) << mute;
    }
    // The runtime's unit belongs to the plug-in, so it must be gone before the library is removed;
    // leaving this to TearDown would release it too late.
    Drop();
    RemoveNativePlugin(library);
}
