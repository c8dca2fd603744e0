// Script filters on the memory output: a behaviour's "OnAudioFilterRead" in its source's chain
// and as the source itself, enabled and disabled, raising, and let go while it plays.
#include "Modules/Audio/Public/AudioCustomFilter.h"

#include "Modules/Audio/AudioModule.h"
#include "Modules/Audio/Public/AudioCustomFilterTestScripts.h"
#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Public/AudioSourceTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using AudioFilterTest::HalvingFilter;

namespace
{
    // The script manager over the test images, as the script tests start it.
    struct ScriptManager : MonoTest::Fixture
    {
        // A gtest fixture is abstract without a test body, and this one is used as a plain member.
        void TestBody() override {}
    };

    // Runs the script manager around the audio source fixture, so one test can have behaviours
    // with script instances and sources mixed into memory.
    class AudioCustomFilterTests : public AudioSourceTest
    {
    protected:
        void SetUp() override
        {
            // The script manager starts first and is torn down last, so the source fixture and the
            // audio module live entirely within its lifetime.
            m_Scripts.SetUp();
            AudioSourceTest::SetUp();
            LoadAudioModule();
            // The counters are static and would otherwise carry over from the test before.
            HalvingFilter::s_Calls = 0;
            HalvingFilter::s_RaiseOnCall = 0;
        }
        void TearDown() override
        {
            AudioSourceTest::TearDown();
            UnloadAudioModule();
            m_Scripts.TearDown();
        }

        // Adds a behaviour and gives it the halving script. The enabled state is set before the
        // script class, so a disabled behaviour never has the script while enabled. Log messages
        // are captured only while the class is set.
        MonoBehaviour& AddHalving(GameObject& gameObject, bool enabled = true)
        {
            MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(GameObjectUtility::AddComponent(gameObject, MonoBehaviour::GetTypeStatic()));
            behaviour.SetEnabled(enabled);
            TestLogCapture quiet;
            behaviour.m_Ref.SetScriptClass(behaviour, HalvingFilter::StaticClass(), nullptr);
            return behaviour;
        }

        // A 440 Hz tone at 48000 frames a second with peak 0.5; 48000 frames make one second,
        // longer than any stretch the tests mix.
        static std::vector<float> Sine(uint32_t frames)
        {
            std::vector<float> samples(frames);
            for (uint32_t i = 0; i < frames; ++i)
                samples[i] = 0.5f * float(std::sin(2.0 * M_PI * 440.0 * double(i) / 48000.0));
            return samples;
        }

        // The source's output from its onset: frames x 2 floats.
        std::vector<float> PlayAndMix(AudioSource& source, uint32_t frames)
        {
            source.Play(0.0);
            AudioUpdate();
            // The extra 2048 frames leave room for the source to start late. With an onset at
            // frame 1024 and 4096 frames wanted, 6144 are mixed and floats 2048 up to 10240 are
            // returned.
            const std::vector<float> mixed = Mix(frames + 2048);
            const int64_t onset = OnsetFrame(mixed);
            EXPECT_GE(onset, 0);
            // An empty result makes the callers' size checks fail instead of letting them read
            // before the start of the mix.
            if (onset < 0)
                return {};
            return std::vector<float>(mixed.begin() + onset * 2, mixed.begin() + (onset + frames) * 2);
        }

        ScriptManager m_Scripts;
    };
}

TEST_F(AudioCustomFilterTests, AnEnabledFilterHalvesTheSourceSampleForSampleAndADisabledOnePassesIt)
{
    AudioClip& clip = Clip(Sine(48000));
    AudioSource& plain = Source(&clip);
    // The unfiltered output is the yardstick, so the comparisons don't depend on what the mixer
    // itself does to the clip. The plain source is stopped so that it doesn't add to the later
    // mixes.
    const std::vector<float> reference = PlayAndMix(plain, 4096);
    plain.Stop(true);
    ASSERT_EQ(4096u * 2, reference.size());

    AudioSource& disabledSource = Source(&clip);
    AddHalving(ObjectOf(disabledSource), false);
    EXPECT_EQ(reference, PlayAndMix(disabledSource, 4096));
    EXPECT_EQ(0, HalvingFilter::s_Calls.load()) << "a disabled filter calls nothing";
    disabledSource.Stop(true);

    AudioSource& filtered = Source(&clip);
    MonoBehaviour& behaviour = AddHalving(ObjectOf(filtered));
    TestLogCapture log;
    const std::vector<float> halved = PlayAndMix(filtered, 4096);
    ASSERT_EQ(reference.size(), halved.size());
    // Exact equality is meant: halving a float only lowers its exponent, so no rounding tolerance
    // is needed for these samples.
    for (size_t i = 0; i < halved.size(); ++i)
        ASSERT_EQ(reference[i] * 0.5f, halved[i]) << i;
    EXPECT_GT(HalvingFilter::s_Calls.load(), 0);
    EXPECT_EQ(2, HalvingFilter::s_LastChannels.load());
    EXPECT_EQ(1024 * 2, HalvingFilter::s_LastLength.load()) << "a block of the output's channels";
    EXPECT_EQ(0u, log.Count());

    // Disabled while it plays: the source passes unchanged from the next block.
    behaviour.SetEnabled(false);
    // The mixes are whole blocks of 1024 frames: two blocks while disabled must add no call, and
    // one block after enabling again must add exactly one.
    const int calls = HalvingFilter::s_Calls.load();
    Mix(2048);
    EXPECT_EQ(calls, HalvingFilter::s_Calls.load());
    behaviour.SetEnabled(true);
    Mix(1024);
    EXPECT_EQ(calls + 1, HalvingFilter::s_Calls.load());
}

TEST_F(AudioCustomFilterTests, ABlockWhoseScriptRaisesPassesUnchangedAndIsLoggedOnce)
{
    AudioClip& clip = Clip(Sine(48000));
    AudioSource& plain = Source(&clip);
    // Three blocks, as many as the comparison loop below reads.
    const std::vector<float> reference = PlayAndMix(plain, 3 * 1024);
    plain.Stop(true);

    AudioSource& filtered = Source(&clip);
    AddHalving(ObjectOf(filtered));
    filtered.Play(0.0);
    AudioUpdate();
    // The block the source starts in raises.
    HalvingFilter::s_RaiseOnCall = HalvingFilter::s_Calls.load() + 1;
    TestLogCapture log;
    // Four blocks cover the three compared ones as long as the onset is no later than frame 1024.
    const std::vector<float> mixed = Mix(4 * 1024);
    const int64_t onset = OnsetFrame(mixed);
    ASSERT_GE(onset, 0);
    ASSERT_EQ(1u, log.Count());
    EXPECT_NE(std::string::npos, log.Messages()[0].find("the filter fails")) << log.Messages()[0];
    // Up to the end of the raising block the source is as it was, then halved.
    const size_t blockEnd = size_t((onset / 1024 + 1) * 1024);
    for (size_t frame = size_t(onset); frame < size_t(onset) + 3 * 1024; ++frame)
    {
        // Compares the first channel only. The reference starts at its own onset, so the mix's
        // onset is subtracted before indexing it.
        const float expected = reference[(frame - size_t(onset)) * 2] * (frame < blockEnd ? 1.0f : 0.5f);
        ASSERT_EQ(expected, mixed[frame * 2]) << frame;
    }
}

TEST_F(AudioCustomFilterTests, ReleasingAFilterThatPlaysAsTheSourceStopsTheSource)
{
    // Without a clip, the behaviour's filter on the same object is what the source plays.
    AudioSource& source = Source(nullptr);
    MonoBehaviour& behaviour = AddHalving(ObjectOf(source));
    source.Play(0.0);
    AudioUpdate();
    ASSERT_TRUE(source.IsPlaying()) << "the filter plays as the source";
    Mix(2048);
    EXPECT_GT(HalvingFilter::s_Calls.load(), 0);
    ASSERT_NE(nullptr, behaviour.GetAudioCustomFilter());
    EXPECT_EQ(&source, behaviour.GetAudioCustomFilter()->GetGeneratorSource());

    // The filter's Cleanup looks up the generator source and stops it before the unit is released.
    behaviour.ReleaseAudioFilterDSP();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(nullptr, behaviour.GetAudioCustomFilter());
    // Mixing on after the release runs the output without the unit, whose record may by now be
    // freed.
    Mix(1024);
    AudioUpdate();

    // Destroying the behaviour does the same.
    source.Play(0.0);
    AudioUpdate();
    ASSERT_TRUE(source.IsPlaying());
    GameObjectUtility::DestroyObjectFully(&behaviour);
    EXPECT_FALSE(source.IsPlaying());
    Mix(1024);
    AudioUpdate();
}

TEST_F(AudioCustomFilterTests, WithoutTheAudioModuleOrTheMethodThereIsNoFilter)
{
    AudioSource& source = Source(nullptr);
    MonoBehaviour& behaviour = AddHalving(ObjectOf(source));
    // With the module unloaded the behaviour must make neither unit nor filter; loading it again
    // is enough for the same behaviour to get one.
    UnloadAudioModule();
    EXPECT_FALSE(bool(behaviour.GetOrCreateAudioFilterDSP()));
    EXPECT_EQ(nullptr, behaviour.GetAudioCustomFilter());
    LoadAudioModule();
    EXPECT_TRUE(bool(behaviour.GetOrCreateAudioFilterDSP()));

    // A second behaviour whose script has a callback of another signature; it must get no unit
    // although the module is loaded.
    MonoBehaviour& other = *static_cast<MonoBehaviour*>(GameObjectUtility::AddComponent(ObjectOf(Source(nullptr)), MonoBehaviour::GetTypeStatic()));
    {
        TestLogCapture quiet;
        other.m_Ref.SetScriptClass(other, MonoTest::AudioFilterNoInt::StaticClass(), nullptr);
    }
    EXPECT_FALSE(bool(other.GetOrCreateAudioFilterDSP())) << "no OnAudioFilterRead of the filter's signature";
}

TEST_F(AudioCustomFilterTests, AFilterWhoseUnitTheKitLetGoMakesANewOne)
{
    // On a game object without a source or listener nothing releases the unit before the kit
    // system closes for a reload.
    GameObject& gameObject = *CreateObjectFromCode<GameObject>();
    m_ObjectIDs.push_back(gameObject.GetInstanceID());
    GameObjectUtility::AddComponent(gameObject, Transform::GetTypeStatic());
    gameObject.Activate();
    MonoBehaviour& behaviour = AddHalving(gameObject);
    const AudioKit::Dsp before = behaviour.GetOrCreateAudioFilterDSP();
    ASSERT_TRUE(bool(before));
    // A changed buffer size makes the reload below close the kit system and start another. Closing
    // it releases the unit behind the filter's back, and the release callback clears the filter's
    // handle.
    m_Audio->SetRequestedDSPBufferSize(m_Audio->GetDSPBufferSize() * 2);
    {
        TestLogCapture quiet;
        m_Audio->AwakeFromLoad(0);
    }
    EXPECT_FALSE(bool(behaviour.GetAudioFilterDSP())) << "forgotten with the closed system";
    const AudioKit::Dsp after = behaviour.GetOrCreateAudioFilterDSP();
    ASSERT_TRUE(bool(after));
    // Starts as the opposite of the expected value, so a query that wrote nothing would fail the
    // check.
    bool bypass = true;
    ASSERT_EQ(AudioKit::ResultOk, after.GetBypass(&bypass));
    EXPECT_FALSE(bypass) << "made again for the enabled behaviour";
    behaviour.SetEnabled(false);
    ASSERT_EQ(AudioKit::ResultOk, after.GetBypass(&bypass));
    EXPECT_TRUE(bypass);
    behaviour.ReleaseAudioFilterDSP();
    EXPECT_FALSE(bool(behaviour.GetAudioFilterDSP()));
}

TEST_F(AudioCustomFilterTests, AFilterBesideTheListenerHalvesTheWholeOutput)
{
    AudioClip& clip = Clip(Sine(48000));
    AudioSource& plain = Source(&clip);
    const std::vector<float> reference = PlayAndMix(plain, 2048);
    plain.Stop(true);

    GameObject& listenerObject = *CreateObjectFromCode<GameObject>();
    m_ObjectIDs.push_back(listenerObject.GetInstanceID());
    GameObjectUtility::AddComponent(listenerObject, Transform::GetTypeStatic());
    // The filter sits on the listener's object and the heard source has none of its own, so any
    // halving must come from the listener's side of the mix.
    AddHalving(listenerObject);
    GameObjectUtility::AddComponent(listenerObject, AudioListener::GetTypeStatic());
    listenerObject.Activate();
    AudioSource& heard = Source(&clip);
    const std::vector<float> halved = PlayAndMix(heard, 2048);
    ASSERT_EQ(reference.size(), halved.size());
    // Checks both channels of every frame, since the vectors hold interleaved floats.
    for (size_t i = 0; i < halved.size(); ++i)
        ASSERT_EQ(reference[i] * 0.5f, halved[i]) << i;
}
