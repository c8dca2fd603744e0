// The built-in filter contract: a unit of the component's kit type made once on demand,
// bypassed while the component is disabled, none for the type "none" or without running audio,
// given back on release.
#include "Modules/Audio/Public/AudioBuiltInFilter.h"

#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Public/AudioSourceTestSupport.h"
#include "Platform/AudioKit/AudioKitDspTypes.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <gtest/gtest.h>

namespace
{
    class AudioBuiltInFilterTests : public AudioSourceTest
    {
    protected:
        TestBuiltInFilter& AddBuiltIn(GameObject& gameObject, bool enabled)
        {
            TestBuiltInFilter* filter = static_cast<TestBuiltInFilter*>(GameObjectUtility::AddComponent(gameObject, TestBuiltInFilter::GetTypeStatic()));
            filter->SetEnabled(enabled);
            return *filter;
        }
    };

    struct NoUnitFilter : AudioBuiltInFilter
    {
        NoUnitFilter() : AudioBuiltInFilter(AudioKit::DspTypeNone) {}
    };

    bool Bypassed(AudioKit::Dsp unit)
    {
        bool bypass = false;
        EXPECT_EQ(AudioKit::ResultOk, unit.GetBypass(&bypass));
        return bypass;
    }
}

TEST_F(AudioBuiltInFilterTests, AUnitOfTheTypeIsMadeOnceAndBypassedWhileDisabled)
{
    AudioClip& clip = Clip(Constant(4800, 0.5f));
    for (bool enabled : { true, false })
    {
        TestBuiltInFilter& filter = AddBuiltIn(ObjectOf(Source(&clip)), enabled);
        EXPECT_FALSE(bool(filter.GetAudioFilterDSP()));
        const AudioKit::Dsp unit = filter.GetOrCreateAudioFilterDSP();
        ASSERT_TRUE(bool(unit));
        EXPECT_EQ(unit, filter.GetOrCreateAudioFilterDSP()) << "made once";
        EXPECT_EQ(unit, filter.GetAudioFilterDSP());
        int32_t type = 0;
        ASSERT_EQ(AudioKit::ResultOk, unit.GetType(&type));
        EXPECT_EQ(int32_t(AudioKit::DspTypeGain), type);
        EXPECT_EQ(!enabled, Bypassed(unit)) << enabled;
        EXPECT_TRUE(filter.IsBuiltInAudioFilter());
        filter.ReleaseAudioFilterDSP();
        EXPECT_FALSE(bool(filter.GetAudioFilterDSP()));
        EXPECT_NE(AudioKit::ResultOk, unit.GetBypass(nullptr)) << "the unit is gone";
    }
}

TEST_F(AudioBuiltInFilterTests, NoUnitForTheTypeNoneOrWithoutRunningAudio)
{
    NoUnitFilter none;
    EXPECT_FALSE(bool(none.GetOrCreateAudioFilterDSP()));

    AudioClip& clip = Clip(Constant(4800, 0.5f));
    TestBuiltInFilter& filter = AddBuiltIn(ObjectOf(Source(&clip)), true);
    m_Audio->SetDisableAudio(true);
    EXPECT_FALSE(bool(filter.GetOrCreateAudioFilterDSP()));
    m_Audio->SetDisableAudio(false);
    EXPECT_TRUE(bool(filter.GetOrCreateAudioFilterDSP()));
}

TEST_F(AudioBuiltInFilterTests, ASourceWithOnlyABuiltInFilterDoesNotPlayIt)
{
    AudioSource& source = Source(nullptr);
    AddBuiltIn(ObjectOf(source), true);
    source.Play(0.0);
    EXPECT_FALSE(source.IsPlaying()) << "only script filters play as a source";
}
