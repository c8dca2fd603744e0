// The sources' 3-D parameter update as the memory output renders it: rolloff gains, the
// distance factor by spatial blend, our pan and spread law, doppler measured as the frames a
// channel consumes, the reverb send, velocities over the time step, effects resting while every
// channel plays virtual, the spatializer's block, and sources destroyed from the filters the
// update asks.
#include "Modules/Audio/Public/AudioSource.h"

#include "Modules/Audio/Public/AudioEffectInternal.h"
#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSourceTestSupport.h"
#include "Modules/Audio/Public/AudioPluginData.h"
#include "Modules/Audio/Public/clip/AudioClip.h"
#include "Modules/Audio/Public/sound/SoundChannelInstance.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>
#include <cstring>

namespace
{
    constexpr float kPi = 3.14159265358979f;

    void SetKeys(AnimationCurve& curve, std::initializer_list<AnimationCurve::Key> keys)
    {
        curve.Assign(keys.begin(), keys.end());
    }

    // Root of the mean of left² + right² per frame: with the equal-power pan, the source's RMS
    // times its gain wherever it is panned.
    float StereoRms(const std::vector<float>& stereo)
    {
        // Summed in double, then divided by the frame count rather than the sample count. A DC of
        // 0.5 panned to the middle is about 0.3536 on both sides, so a frame adds 0.125 + 0.125 =
        // 0.25 and the root is 0.5 again. An empty block would give 0 / 0, a NaN, which fails the
        // EXPECT_NEAR it is handed to.
        double sum = 0.0;
        for (float sample : stereo)
            sum += double(sample) * double(sample);
        return float(std::sqrt(sum / double(stereo.size() / 2)));
    }

    // The samples are interleaved, so channel 0 (left) takes the even indices and channel 1
    // (right) the odd ones. One channel has size / 2 samples, hence the same divisor as in
    // StereoRms.
    float ChannelRms(const std::vector<float>& stereo, int channel)
    {
        double sum = 0.0;
        for (size_t i = size_t(channel); i < stereo.size(); i += 2)
            sum += double(stereo[i]) * double(stereo[i]);
        return float(std::sqrt(sum / double(stereo.size() / 2)));
    }
}

// Measures gains with a constant signal: the RMS of a DC block does not depend on where in the
// clip it was cut, so a heard level divided by 0.5 is directly the gain under test. The tests here
// change fields on a placed source, run the updates by hand and then compare the parameter cache,
// the channel and, in some of them, the mixed samples.
class AudioSourceSpatialTests : public AudioSpatialTest
{
protected:
    // A looping DC source of 0.5 at the position: its doppler off unless asked.
    AudioSource& PlacedSource(const Vector3f& position, float dopplerLevel = 0.0f)
    {
        // 48000 frames are one second at the 48 kHz that Clip declares. Together with the loop set
        // below, the source cannot run dry however many blocks a case mixes.
        AudioSource& source = Source(&Clip(Constant(48000, 0.5f)));
        source.GetGameObject().GetTransformPtr()->SetPosition(position);
        source.SetLoop(true);
        source.DopplerLevel = dopplerLevel;
        return source;
    }

    // Two updates (the distance factor weighs by the pan level the previous push set), then
    // a block rendered past the first.
    std::vector<float> Heard()
    {
        // The order matters: a single update would weigh the distance by a pan level that this
        // source has not pushed yet. Only the second block is returned, so whatever still changes
        // during the first stays out of the measured level.
        AudioUpdate();
        AudioUpdate();
        Mix(1024);
        return Mix(1024);
    }
};

TEST_F(AudioSourceSpatialTests, RolloffCurvesFollowTheirFormulas)
{
    // No clip is needed, because EvaluateRolloff is asked directly and nothing plays. The one
    // source serves all the cases, so the loop has to write each field that a case depends on.
    AudioSource& source = Source(nullptr);
    struct Case
    {
        const char* name;
        int32_t mode;
        float minDistance, maxDistance, rolloffScale, distance, expect;
    };
    // Logarithmic is min / d' with d' = min + scale x (d - min), and 1 up to min: at 2 with scale
    // 2, d' is 3 and the gain 1/3. Linear is (max - d) / (max - min): at 5.5, 4.5 / 9 = 0.5.
    // Custom samples the curve at d / max: 5 / 10 on the falling line gives 0.5. Where a range or
    // max of zero would divide by zero, and for an unknown mode, a gain of 1 is expected.
    const Case cases[] = {
        { "log below min", AudioSource::kRolloffLogarithmic, 1, 10, 1, 0.5f, 1.0f },
        { "log at min", AudioSource::kRolloffLogarithmic, 1, 10, 1, 1.0f, 1.0f },
        { "log twice min", AudioSource::kRolloffLogarithmic, 1, 10, 1, 2.0f, 0.5f },
        { "log four times", AudioSource::kRolloffLogarithmic, 1, 10, 1, 4.0f, 0.25f },
        { "log scale 2: d' = 1 + 2 x 1", AudioSource::kRolloffLogarithmic, 1, 10, 2, 2.0f, 1.0f / 3.0f },
        { "linear at min", AudioSource::kRolloffLinear, 1, 10, 1, 1.0f, 1.0f },
        { "linear half way", AudioSource::kRolloffLinear, 1, 10, 1, 5.5f, 0.5f },
        { "linear at max", AudioSource::kRolloffLinear, 1, 10, 1, 10.0f, 0.0f },
        { "linear beyond max clamps", AudioSource::kRolloffLinear, 1, 10, 1, 12.0f, 0.0f },
        { "linear min = max", AudioSource::kRolloffLinear, 5, 5, 1, 3.0f, 1.0f },
        { "linear min = max, beyond", AudioSource::kRolloffLinear, 5, 5, 1, 30.0f, 1.0f },
        { "custom (0,1)-(1,0) at half", AudioSource::kRolloffCustom, 1, 10, 1, 5.0f, 0.5f },
        { "custom without a max distance", AudioSource::kRolloffCustom, 0, 0, 1, 5.0f, 1.0f },
        { "mode 7", 7, 1, 10, 1, 4.0f, 1.0f },
    };
    // The curve stays in place for the logarithmic and linear cases too, which shows that they do
    // not read it: at 4 of 10 it would give 0.6, not the expected 0.25.
    SetKeys(source.rolloffCustomCurve, { AnimationCurve::Key(0.0f, 1.0f), AnimationCurve::Key(1.0f, 0.0f) });
    for (const Case& c : cases)
    {
        source.rolloffMode = c.mode;
        source.MinDistance = c.minDistance;
        source.MaxDistance = c.maxDistance;
        // The scale belongs to the manager, not to the source, so it is written for each case;
        // otherwise the 2 of one case would carry over into those after it.
        m_Audio->m_RolloffScale = c.rolloffScale;
        EXPECT_NEAR(c.expect, source.EvaluateRolloff(c.distance), 1e-6f) << c.name;
    }
}

TEST_F(AudioSourceSpatialTests, TheRenderedLevelIsTheRolloffGainWeighedBySpatialBlend)
{
    Listener();
    struct Case
    {
        float distance, blend, gain;
    };
    // Logarithmic, min 1: the gain is 1 / d beyond 1; the distance factor gain x s + (1 - s).
    const Case cases[] = { { 0.5f, 1.0f, 1.0f }, { 2.0f, 1.0f, 0.5f }, { 4.0f, 1.0f, 0.25f }, { 4.0f, 0.5f, 0.25f * 0.5f + 0.5f },
        { 4.0f, 0.0f, 1.0f } };
    // Each case makes a source of its own and stops it at the end. The stopped ones stay alive
    // until TearDown, but a source left playing would add its level to the next case's mix.
    for (const Case& c : cases)
    {
        // Straight ahead: the 3-D pan is the middle whatever the blend.
        AudioSource& source = PlacedSource(Vector3f(0.0f, 0.0f, c.distance));
        source.MinDistance = 1.0f;
        source.MaxDistance = 10.0f;
        source.SetSpatialBlend(c.blend);
        source.Play();
        // At distance 4 and blend 0.5 the gain is 0.25 x 0.5 + 0.5 = 0.625, so the DC of 0.5 is
        // heard at 0.3125.
        EXPECT_NEAR(c.gain * 0.5f, StereoRms(Heard()), 1e-4f) << "distance " << c.distance << " blend " << c.blend;
        // The cache holds the rolloff before the blend, so the blend is applied here by hand. At
        // blend 0 the attenuation is multiplied away, and that case only proves the heard level.
        EXPECT_NEAR(c.gain, source.GetParameterCache().distanceAttenuation * c.blend + 1.0f - c.blend, 1e-6f);
        source.Stop(true);
    }
}

TEST_F(AudioSourceSpatialTests, PanAndSpreadFollowOurEqualPowerLaw)
{
    // Listener at the origin facing +z with up +y: +x is its right.
    Listener();
    struct Case
    {
        const char* name;
        Vector3f position;
        float blend, pan2D, spreadKey;
        float left, right; // of the source's 0.5
    };
    // The law maps a pan from -1 to 1 onto an angle of (pan + 1) x pi / 4, the cosine going left
    // and the sine right. A pan of 0 is 45 degrees, about 0.3536 of the 0.5 on both sides.
    const float middle = 0.5f * std::cos(kPi / 4.0f);
    // Half blend mixes the 3-D pan of 1 with the 2-D pan of -0.5: 1 x 0.5 + -0.5 x 0.5 = 0.25.
    // That is an angle of 56.25 degrees, so about 0.278 on the left and 0.416 on the right.
    const float quarterRight = (0.25f + 1.0f) * kPi / 4.0f;
    // The spread expectations fit a pan scaled by 1 - 2 x key: a key of 0.5 turns the left
    // source's -1 into 0, the middle, and a key of 1 turns it into +1, the right.
    const Case cases[] = {
        { "on the right", Vector3f(5, 0, 0), 1, 0, 0, 0.0f, 0.5f },
        { "on the left", Vector3f(-5, 0, 0), 1, 0, 0, 0.5f, 0.0f },
        { "behind", Vector3f(0, 0, -5), 1, 0, 0, middle, middle },
        { "left, spread 180", Vector3f(-5, 0, 0), 1, 0, 0.5f, middle, middle },
        { "left, spread 360 mirrors", Vector3f(-5, 0, 0), 1, 0, 1.0f, 0.0f, 0.5f },
        { "2-D pan -1 at pan level 0", Vector3f(5, 0, 0), 0, -1, 0, 0.5f, 0.0f },
        { "half blend of right and 2-D -0.5", Vector3f(5, 0, 0), 0.5f, -0.5f, 0,
            0.5f * std::cos(quarterRight), 0.5f * std::sin(quarterRight) },
    };
    for (const Case& c : cases)
    {
        // Within min distance: no attenuation.
        AudioSource& source = PlacedSource(c.position);
        // The sources stand 5 units away, so a minimum of 10 keeps the rolloff at 1 and leaves the
        // pan as the only thing that shapes the two levels.
        source.MinDistance = 10.0f;
        source.MaxDistance = 20.0f;
        source.SetSpatialBlend(c.blend);
        source.Pan2D = c.pan2D;
        // A single key makes the curve constant, so the spread is the same wherever the distance
        // falls on it. The curve's unit is a full circle: 0.5 is cached as 180 degrees, which the
        // last expectation of the loop checks.
        SetKeys(source.spreadCustomCurve, { AnimationCurve::Key(0.0f, c.spreadKey) });
        source.Play();
        const std::vector<float> heard = Heard();
        EXPECT_NEAR(c.left, ChannelRms(heard, 0), 1e-4f) << c.name;
        EXPECT_NEAR(c.right, ChannelRms(heard, 1), 1e-4f) << c.name;
        EXPECT_FLOAT_EQ(c.spreadKey * 360.0f, source.GetParameterCache().spread) << c.name;
        source.Stop(true);
    }
}

TEST_F(AudioSourceSpatialTests, DopplerShiftsThePitchOnlyWhenBothLevelAndBlendAreSet)
{
    Listener();
    struct Case
    {
        const char* name;
        float dopplerLevel, blend, expect;
    };
    // Approaching at 34 units/s: f = (340 + 34) / 340.
    const Case cases[] = { { "approaching", 1.0f, 1.0f, 1.1f }, { "doppler level 0", 0.0f, 1.0f, 1.0f }, { "spatial blend 0", 1.0f, 0.0f, 1.0f },
        { "half blend", 1.0f, 0.5f, 1.05f } };
    for (const Case& c : cases)
    {
        // The source starts 10 units ahead and comes 0.68 nearer per frame, so it ends at 7.96. It
        // never passes the listener, which would turn the approach into a retreat and the rise in
        // pitch into a fall.
        AudioSource& source = PlacedSource(Vector3f(0.0f, 0.0f, 10.0f), c.dopplerLevel);
        source.SetSpatialBlend(c.blend);
        source.Play();
        Transform* transform = source.GetGameObject().GetTransformPtr();
        // Three frames of 0.02 s at 34 units/s: the level cached by the previous update counts.
        for (int frame = 0; frame < 3; ++frame)
        {
            // The step has to be set before the update, which divides the displacement by it: 0.68
            // / 0.02 = 34 units/s. The move comes in between, so that the update sees the new
            // position with the new step.
            m_Clock.BeginFrame(0.02);
            transform->SetPosition(transform->GetPosition() - Vector3f(0.0f, 0.0f, 34.0f * 0.02f));
            AudioUpdate();
        }
        SoundChannelInstance* channel = source.GetMainChannel().Get();
        ASSERT_NE(nullptr, channel) << c.name;
        // An unshifted pitch is compared exactly, so even a rounding error from a doppler
        // computation that should have been skipped fails the test.
        if (c.expect == 1.0f)
            EXPECT_EQ(1.0f, channel->m_DopplerPitch) << c.name << ": exactly 1";
        else
            EXPECT_NEAR(c.expect, channel->m_DopplerPitch, 1e-4f) << c.name;
        // The frames the channel consumes: the clip and the output both run at 48 kHz.
        Mix(1024);
        // At a pitch of 1.1 the 9600 output frames use up 10560 clip frames. From about 1126 the
        // position reaches about 11686, well below the 48000 where the clip loops; past that point
        // the unsigned difference would wrap and the ratio would mean nothing. The tolerance of
        // 1e-3 allows for about 9 frames.
        uint32_t before = 0, after = 0;
        channel->GetFMODChannel().GetPosition(&before, AudioKit::TimeUnitPcm);
        Mix(9600);
        channel->GetFMODChannel().GetPosition(&after, AudioKit::TimeUnitPcm);
        EXPECT_NEAR(c.expect, double(after - before) / 9600.0, 1e-3) << c.name;
        source.Stop(true);
    }
}

TEST_F(AudioSourceSpatialTests, TheReverbSendFollowsTheMixCurve)
{
    Listener();
    struct Case
    {
        const char* name;
        bool bypass;
        float mix;
        float expectMix;
        int32_t expectLevel;
    };
    // Up to a mix of 1 the level is log10(mix) x 2000, hundredths of a decibel; above 1 it rises
    // linearly by (mix - 1) x 10000, and both give 0 at exactly 1. Zero, negative and bypassed
    // mixes take the floor of -10000, where the logarithm would have no finite value. The expected
    // levels use the same float expressions and truncating casts, so they round alike.
    const Case cases[] = {
        { "bypassed", true, 1.0f, 0.0f, -10000 },
        { "mix 1", false, 1.0f, 1.0f, 0 },
        { "mix 0.5: log10(0.5) x 2000 truncated", false, 0.5f, 0.5f, int32_t(std::log10(0.5f) * 2000.0f) },
        // (1.05f - 1) x 10000 is 499.9995 in floats: truncated, 499.
        { "mix 1.05", false, 1.05f, 1.05f, int32_t((1.05f - 1.0f) * 10000.0f) },
        { "mix above 1.1 clamps", false, 2.0f, 1.1f, int32_t((1.1f - 1.0f) * 10000.0f) },
        { "mix 0", false, 0.0f, 0.0f, -10000 },
        { "negative mix", false, -0.5f, 0.0f, -10000 },
    };
    // Pins the table's own expression to a written number: the product is about -602.06, and the
    // cast cuts towards zero. Without it, the table would only compare one formula with another.
    EXPECT_EQ(-602, int32_t(std::log10(0.5f) * 2000.0f));
    for (const Case& c : cases)
    {
        AudioSource& source = PlacedSource(Vector3f(0.0f, 0.0f, 2.0f));
        source.BypassReverbZones = c.bypass;
        SetKeys(source.reverbZoneMixCustomCurve, { AnimationCurve::Key(0.0f, c.mix) });
        source.Play();
        AudioUpdate();
        EXPECT_FLOAT_EQ(c.expectMix, source.GetParameterCache().reverbZoneMix) << c.name;
        EXPECT_EQ(c.expectLevel, source.GetParameterCache().reverbLevel) << c.name;
        AudioKit::ReverbChannelProperties props;
        // The cached level alone would not show that it was passed on, so the room value is also
        // read back from the mixer's channel.
        ASSERT_EQ(AudioKit::ResultOk, source.GetMainChannel()->GetFMODChannel().GetReverbProperties(&props)) << c.name;
        EXPECT_EQ(c.expectLevel, props.room) << c.name;
        source.Stop(true);
    }
}

TEST_F(AudioSourceSpatialTests, SourceVelocityIsItsDisplacementOverTheTimeStep)
{
    AudioSource& source = PlacedSource(Vector3f(0.0f, 0.0f, 0.0f));
    source.Play();
    // This update records the starting position, from which the next one measures its
    // displacement. The move of 1 unit in 0.02 s then gives 50 units/s.
    AudioUpdate();
    Transform* transform = source.GetGameObject().GetTransformPtr();
    m_Clock.BeginFrame(0.02);
    transform->SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
    AudioUpdate();
    EXPECT_NEAR(50.0f, source.GetParameterCache().velocity.x, 1e-3f);
    // No listener: no distance, no relative motion.
    EXPECT_EQ(0.0f, source.GetParameterCache().distance);
    EXPECT_EQ(0.0f, source.GetParameterCache().relativeVelocity.x);
    // A step of no time: the getter's 1, so the displacement itself, never infinity.
    m_Clock.BeginFrame(0.0);
    transform->SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
    // The displacement counts from the last update, not from the start: 3 - 1 = 2, divided by 1.
    AudioUpdate();
    EXPECT_FLOAT_EQ(2.0f, source.GetParameterCache().velocity.x);
    AudioKit::Vector3 position, velocity;
    // The channel must have been given the same position and velocity as the cache, since the
    // mixer works from its own copy.
    ASSERT_EQ(AudioKit::ResultOk, source.GetMainChannel()->GetFMODChannel().Get3DAttributes(&position, &velocity));
    EXPECT_FLOAT_EQ(3.0f, position.x);
    EXPECT_FLOAT_EQ(2.0f, velocity.x);
}

TEST_F(AudioSourceSpatialTests, ASourceUnderARigidBodyUpdatesInTheFixedStepOnly)
{
    AudioSource& source = PlacedSource(Vector3f(0.0f, 0.0f, 0.0f));
    // The body is on the object before the source plays, so all the updates below meet a source
    // that has one.
    GameObjectUtility::AddComponent(source.GetGameObject(), TestRigidbody::GetTypeStatic());
    source.Play();
    AudioUpdate();
    // Setting the volume leaves the channel as it is until a push. The 1 that is still there after
    // the next AudioUpdate is the level from the play, and only FixedUpdate carries 0.25 over.
    source.SetVolume(0.25f);
    AudioUpdate();
    EXPECT_EQ(1.0f, source.GetMainChannel()->m_SourceVolume) << "not per frame";
    m_Audio->FixedUpdate();
    EXPECT_EQ(0.25f, source.GetMainChannel()->m_SourceVolume);
}

TEST_F(AudioSourceSpatialTests, EffectsRestWhileEveryChannelIsVirtual)
{
    // One real voice for two sources forces one of them to be virtual. The switch and the voice
    // count are set before AwakeFromLoad, so they are in place when it runs.
    m_Audio->m_VirtualizeEffects = true;
    m_Audio->SetRealVoiceCount(1);
    m_Audio->AwakeFromLoad(0);
    Listener();
    AudioSource& heard = PlacedSource(Vector3f(0.0f, 0.0f, 1.0f));
    // Both sources have the same signal and position, so the priority alone decides who keeps the
    // voice: the lower number wins, 0 against 256.
    heard.SetPriority(0);
    AudioSource& quiet = PlacedSource(Vector3f(0.0f, 0.0f, 1.0f));
    quiet.SetPriority(256);
    TestAudioFilter& filter = AddFilter(quiet.GetGameObject(), true);
    heard.Play();
    quiet.Play();
    // The mix stands between two updates so that the second can see which voice the mixer left
    // virtual and rest that source's effects.
    AudioUpdate();
    Mix(1024);
    AudioUpdate();
    // The out values start as the opposite of what is expected, here and for the active flag
    // below, so a call that writes nothing cannot pass the test.
    bool isVirtual = false;
    ASSERT_EQ(AudioKit::ResultOk, quiet.GetMainChannel()->GetFMODChannel().IsVirtual(&isVirtual));
    ASSERT_TRUE(isVirtual);
    EXPECT_TRUE(quiet.AreEffectsVirtualized());
    bool active = true;
    ASSERT_EQ(AudioKit::ResultOk, filter.dsp.GetActive(&active));
    EXPECT_FALSE(active);
    EXPECT_FALSE(heard.AreEffectsVirtualized());

    // The heard one stops: the quiet one becomes real, its effects come back.
    heard.Stop(true);
    // The same order as before: the freed voice goes to the quiet source during the mix, and the
    // update after it wakes the effects.
    Mix(1024);
    AudioUpdate();
    ASSERT_EQ(AudioKit::ResultOk, quiet.GetMainChannel()->GetFMODChannel().IsVirtual(&isVirtual));
    ASSERT_FALSE(isVirtual);
    EXPECT_FALSE(quiet.AreEffectsVirtualized());
    ASSERT_EQ(AudioKit::ResultOk, filter.dsp.GetActive(&active));
    EXPECT_TRUE(active);
}

TEST_F(AudioSourceSpatialTests, ASourceDestroyedByTheFilterTheEffectSwitchAsksEndsTheUpdate)
{
    m_Audio->m_VirtualizeEffects = true;
    m_Audio->SetRealVoiceCount(1);
    m_Audio->AwakeFromLoad(0);
    AudioSource& heard = PlacedSource(Vector3f(0.0f, 0.0f, 1.0f));
    heard.SetPriority(0);
    AudioSource& quiet = PlacedSource(Vector3f(0.0f, 0.0f, 1.0f));
    quiet.SetPriority(256);
    AudioSource& after = PlacedSource(Vector3f(0.0f, 0.0f, 1.0f));
    after.SetPriority(128);
    heard.Play();
    quiet.Play();
    after.Play();
    // The quiet source is driven virtual before it has a filter. The filter is added only
    // afterwards, so the update that switches the effects is the one that asks it while the
    // callback is armed.
    AudioUpdate();
    Mix(1024);
    TestAudioFilter& filter = AddFilter(quiet.GetGameObject(), true);
    // The ID is kept because the reference is dead once the callback has run; looking the ID up is
    // the way to learn whether the source still exists. Neither quiet nor filter may be touched
    // after that update.
    const int32_t quietID = quiet.GetInstanceID();
    GameObject* quietObject = &quiet.GetGameObject();
    // Once: the destruction's own clean-up asks the filter again.
    bool destroyed = false;
    filter.onAsked = [quietObject, quietID, &destroyed] {
        if (!destroyed && Object::IDToPointer(quietID) != nullptr)
        {
            // Set before the destruction starts, not after it: the filter is asked again from
            // inside DestroyObjectFully, and a flag still false would start a second destruction
            // of the same object.
            destroyed = true;
            GameObjectUtility::DestroyObjectFully(quietObject);
        }
    };
    AudioUpdate();
    // Also proves that the filter was asked at all, since nothing else in the test destroys the
    // source.
    EXPECT_EQ(nullptr, Object::IDToPointer(quietID));
    // A changed volume that arrives on the channel shows that the surviving source is still
    // visited; without the change, the old level would look the same as an update that had
    // stopped.
    after.SetVolume(0.5f);
    AudioUpdate();
    ASSERT_NE(nullptr, after.GetMainChannel().Get());
    EXPECT_EQ(0.5f, after.GetMainChannel()->m_SourceVolume) << "the update goes on with the others";
}

namespace
{
    float s_PluginGain = 0.0f;
    // Answering 0 means the written gain is to be used. The gain is also kept in s_PluginGain, so
    // the test can tell that the callback ran and what it was handed: 0.2 in gives 0.1.
    int32_t HalfAttenuation(void*, float, float attenuationIn, float* attenuationOut)
    {
        *attenuationOut = attenuationIn * 0.5f;
        s_PluginGain = *attenuationOut;
        return 0;
    }
    // Writes a gain and yet answers non-zero. The 0.125 matches neither 0.2 nor 0.1, so it would
    // show up in the cache if the refused value were used.
    int32_t Refuses(void*, float, float, float* attenuationOut)
    {
        *attenuationOut = 0.125f;
        return 1;
    }
    // The length counts frames, so the copy is frames x channels x the size of a float. It leaves
    // the signal unchanged, and a level that differs has to come from the engine's own gains.
    AudioKit::Result SpatializerPassThrough(AudioKit::DspState*, const float* in, float* out, uint32_t length, int, int outChannels)
    {
        std::memcpy(out, in, size_t(length) * size_t(outChannels) * sizeof(float));
        return AudioKit::ResultOk;
    }
}

TEST_F(AudioSourceSpatialTests, ASpatializerGetsItsBlockAndPansForItself)
{
    AudioEffectInternal* definition = TRELM_NEW(AudioEffectInternal, kMemAudio)(kMemAudio);
    definition->name = "Test Spatializer";
    definition->flags = AudioEffectInternal::kSpatializer;
    std::strcpy(definition->description.name, "Test Spatializer");
    definition->description.read = &SpatializerPassThrough;
    m_Audio->GetEffectDefinitions().push_back(definition);
    // The plug-in is selected by the name given to the definition above, and this has to be done
    // before the source plays, since the play makes the unit.
    m_Audio->m_SpatializerPlugin = "Test Spatializer";
    // The listener is off the origin so that a distance taken from the origin would show: the
    // offset to the source is (4, 0, 3), which is 5 long, while the source's own position is about
    // 5.83 from the origin.
    AudioListener& listener = Listener(Vector3f(1.0f, 0.0f, 0.0f));
    AudioSource& source = PlacedSource(Vector3f(5.0f, 0.0f, 3.0f));
    source.SetSpatialBlend(1.0f);
    source.MinDistance = 1.0f;
    source.MaxDistance = 10.0f;
    source.SetSpatialize(true);
    source.Play();
    ASSERT_TRUE(bool(source.GetSpatializerDSP()));
    const SpatializerData* data = source.GetSpatializerData();
    ASSERT_NE(nullptr, data);
    // The play's own push fills the matrices.
    EXPECT_EQ(5.0f, data->spatial.sourceMatrix[12]);
    EXPECT_EQ(3.0f, data->spatial.sourceMatrix[14]);
    AudioUpdate();
    AudioUpdate();
    SoundChannelInstance* channel = source.GetMainChannel().Get();
    ASSERT_NE(nullptr, channel);
    // A factor of 1 and a pan level of 0 are neutral: the channel adds no distance gain or 3-D pan
    // of its own on top of what the plug-in does. The reverb send is at its floor for the
    // spatialized channel as well.
    EXPECT_EQ(1.0f, channel->m_DistanceFactor) << "the plug-in attenuates";
    EXPECT_EQ(0.0f, channel->m_PanLevel) << "the plug-in pans";
    EXPECT_TRUE(channel->m_Spatialized);
    AudioKit::ReverbChannelProperties props;
    channel->GetFMODChannel().GetReverbProperties(&props);
    EXPECT_EQ(-10000, props.room);
    EXPECT_EQ(1.0f, data->spatial.spatialBlend);
    EXPECT_EQ(1.0f, data->minDistance);
    EXPECT_EQ(10.0f, data->maxDistance);
    EXPECT_EQ(0, std::memcmp(data->spatial.listenerMatrix, listener.GetListenerMatrix().m_Data, sizeof(data->spatial.listenerMatrix)));
    EXPECT_EQ(0, std::memcmp(data->spatial.sourceMatrix, source.GetParameterCache().sourceMatrix, sizeof(data->spatial.sourceMatrix)));
    // Distance 5 from the listener, logarithmic min 1: 0.2; with spatialize-post-effects off the
    // audibility goes into the volume.
    EXPECT_NEAR(0.2f, source.GetParameterCache().distanceAttenuation, 1e-6f);
    EXPECT_NEAR(0.2f, source.GetParameterCache().volume, 1e-6f);

    // The plug-in's own attenuation callback replaces the gain when it answers 0.
    const_cast<SpatializerData*>(data)->spatial.distanceAttenuation = &HalfAttenuation;
    AudioUpdate();
    EXPECT_NEAR(0.1f, source.GetParameterCache().distanceAttenuation, 1e-6f);
    EXPECT_NEAR(0.1f, s_PluginGain, 1e-6f);
    const_cast<SpatializerData*>(data)->spatial.distanceAttenuation = &Refuses;
    AudioUpdate();
    EXPECT_NEAR(0.2f, source.GetParameterCache().distanceAttenuation, 1e-6f) << "a refusal keeps the computed gain";

    // The block goes with the next play, after which the getter answers null, so data is not read
    // again from here on.
    source.SetSpatialize(false);
    source.Play();
    EXPECT_EQ(nullptr, source.GetSpatializerData());
}

TEST_F(AudioSourceSpatialTests, WithoutAListenerTheSourceHearsItselfAsPlaced)
{
    AudioSource& source = PlacedSource(Vector3f(3.0f, 4.0f, 0.0f));
    source.Play();
    AudioUpdate();
    const AudioSource::ParameterCache& cache = source.GetParameterCache();
    // The source is 5 units from the origin, so a distance of 0 shows that the origin does not
    // serve as a listener when there is none. The source's own matrix is used for both sides
    // instead.
    EXPECT_EQ(0.0f, cache.distance);
    EXPECT_EQ(1.0f, cache.distanceAttenuation);
    EXPECT_EQ(0, std::memcmp(cache.listenerMatrix, cache.sourceMatrix, sizeof(cache.sourceMatrix)));
    EXPECT_EQ(3.0f, cache.sourceMatrix[12]);
    EXPECT_EQ(2, cache.outputChannels);
    EXPECT_EQ(128, cache.priority);
}

namespace
{
    // The decoder's two values (one decoder unit at a time reads them).
    float s_DecoderValues[2];
    // The index is used unchecked, so the number of parameters in the definition must match the
    // array's 2. The values are not tied to a unit: whatever is set on one decoder is read back
    // from the next.
    AudioKit::Result DecoderSetParameter(AudioKit::DspState*, int index, float value)
    {
        s_DecoderValues[index] = value;
        return AudioKit::ResultOk;
    }
    AudioKit::Result DecoderGetParameter(AudioKit::DspState*, int index, float* value, char*)
    {
        *value = s_DecoderValues[index];
        return AudioKit::ResultOk;
    }
}

TEST_F(AudioSourceSpatialTests, AnAmbisonicClipPlaysThroughItsDecoderWithTheBlock)
{
    // Static because the definition keeps a pointer to this array and stays in the manager's list
    // after the test body has returned.
    static AudioKit::DspParameterDescription parameters[2];
    parameters[0].defaultValue = 0.25f;
    parameters[1].defaultValue = 0.75f;
    AudioEffectInternal* definition = TRELM_NEW(AudioEffectInternal, kMemAudio)(kMemAudio);
    definition->name = "Test Decoder";
    definition->flags = AudioEffectInternal::kAmbisonicDecoder;
    std::strcpy(definition->description.name, "Test Decoder");
    definition->description.read = &SpatializerPassThrough;
    definition->description.setParameter = &DecoderSetParameter;
    definition->description.getParameter = &DecoderGetParameter;
    // The callbacks read these values and not the descriptions, so the defaults are written here
    // by hand; values left by an earlier run would otherwise be read back instead.
    s_DecoderValues[0] = 0.25f;
    s_DecoderValues[1] = 0.75f;
    definition->description.numParameters = 2;
    definition->description.parameters = parameters;
    m_Audio->GetEffectDefinitions().push_back(definition);

    Listener();
    AudioClip& clip = Clip(Constant(48000, 0.5f));
    clip.m_Ambisonic = true;
    AudioSource& source = Source(&clip);
    source.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(0.0f, 0.0f, 4.0f));
    source.SetSpatialBlend(0.5f);
    source.DopplerLevel = 0.0f;

    // No decoder selected in the settings: a warning, and the clip plays as it is.
    {
        // The capture covers only the play without a decoder, so the message found must come from
        // it.
        TestLogCapture log;
        source.Play();
        bool warned = false;
        for (const std::string& message : log.Messages())
            warned = warned || message.find("an ambisonic decoder could not be created successfully") != std::string::npos;
        EXPECT_TRUE(warned);
        EXPECT_FALSE(bool(source.GetMainChannel()->m_AmbisonicDSP));
        source.Stop(true);
    }

    // Selected after the first play was stopped: the decoder is made when a channel starts, so the
    // source has to play again to get one.
    m_Audio->m_AmbisonicDecoderPlugin = "Test Decoder";
    source.Play();
    AmbisonicData* data = source.GetAmbisonicData();
    ASSERT_NE(nullptr, data);
    SoundChannelInstance* channel = source.GetMainChannel().Get();
    ASSERT_NE(nullptr, channel);
    ASSERT_TRUE(bool(channel->m_AmbisonicDSP));
    // The parameters not set by script are read back from the unit.
    ASSERT_EQ(2u, data->parameters.size());
    EXPECT_EQ(0.25f, data->parameters[0]);
    EXPECT_EQ(0.75f, data->parameters[1]);
    AudioUpdate();
    AudioUpdate();
    // Logarithmic, min 1 at distance 4: 0.25; the decoder's gain (0.25 - 1) x 0.5 + 1.
    const float gain = (0.25f - 1.0f) * 0.5f + 1.0f;
    // The attenuation reaches the sound through the decoder's gain alone: 0.25 at blend 0.5 gives
    // 0.625, found in both the ambisonic gain and the source volume. With the distance factor at 1
    // it is not applied twice, and the block is told the volume without it, 1.
    EXPECT_EQ(1.0f, channel->m_DistanceFactor);
    EXPECT_EQ(0.0f, channel->m_PanLevel) << "the decoder pans";
    EXPECT_FLOAT_EQ(gain, channel->m_AmbisonicGain);
    EXPECT_FLOAT_EQ(gain, channel->m_SourceVolume);
    EXPECT_EQ(1.0f, data->volume);
    EXPECT_EQ(0.5f, data->spatial.spatialBlend);
    EXPECT_EQ(2, data->outputChannels);
    EXPECT_EQ(0, std::memcmp(data->spatial.sourceMatrix, source.GetParameterCache().sourceMatrix, sizeof(data->spatial.sourceMatrix)));
    AudioKit::ReverbChannelProperties props;
    channel->GetFMODChannel().GetReverbProperties(&props);
    EXPECT_EQ(-10000, props.room);
    source.Mute = true;
    AudioUpdate();
    EXPECT_EQ(0.0f, data->volume) << "muted";

    // A value set by script reaches the next decoder made.
    data->parameters[0] = 0.5f;
    // A one-shot gets a channel and a decoder of its own. The 0.5 can only come from the stored
    // parameters, as the unit's value was 0.25 until now. The source is still muted, which does
    // not matter because no samples are measured.
    source.PlayOneShot(clip, 1.0f);
    SoundChannelInstance* shot = source.GetOneShotChannel(0).Get();
    ASSERT_NE(nullptr, shot);
    ASSERT_TRUE(bool(shot->m_AmbisonicDSP));
    float value = 0.0f;
    ASSERT_EQ(AudioKit::ResultOk, shot->m_AmbisonicDSP.GetParameter(0, &value, nullptr, 0));
    EXPECT_EQ(0.5f, value);
}

TEST_F(AudioSourceSpatialTests, TheSpatializersDistanceGainGoesToItsInputOrIntoTheVolume)
{
    AudioEffectInternal* definition = TRELM_NEW(AudioEffectInternal, kMemAudio)(kMemAudio);
    definition->name = "Test Spatializer";
    std::strcpy(definition->description.name, "Test Spatializer");
    definition->description.read = &SpatializerPassThrough;
    m_Audio->GetEffectDefinitions().push_back(definition);
    m_Audio->m_SpatializerPlugin = "Test Spatializer";
    Listener();
    struct Case
    {
        const char* name;
        bool keepsInputGain, postEffects, bypassEffects;
        float mix, volume, audibility; // at attenuation 0.25, blend 1
    };
    // The gain of 0.25 must count exactly once in the audibility: volume x audibility is 0.25 in
    // all four rows. Where the volume carries it the dry group's factor is 1, and where the volume
    // stays at 1 the factor is 0.25. The input mix takes the gain only after the effects, and only
    // for a plug-in that does not keep its input at 1.
    const Case cases[] = {
        { "before the effects: into the volume", false, false, false, 1.0f, 0.25f, 1.0f },
        { "after the effects: on its input", false, true, false, 0.25f, 1.0f, 0.25f },
        { "after the effects, bypassed: into the volume", false, true, true, 1.0f, 0.25f, 1.0f },
        { "a plug-in that keeps its input at 1", true, true, false, 1.0f, 1.0f, 0.25f },
    };
    for (const Case& c : cases)
    {
        // The flags differ per case and have to be set before the source is spatialized and
        // played. All cases share the one definition, so the flags are assigned whole and nothing
        // remains from the case before.
        definition->flags = AudioEffectInternal::kSpatializer | (c.keepsInputGain ? uint64_t(AudioEffectInternal::kSpatializerKeepsInputGain) : uint64_t(0));
        AudioSource& source = PlacedSource(Vector3f(0.0f, 0.0f, 4.0f));
        source.SetSpatialBlend(1.0f);
        source.SpatializePostEffects = c.postEffects;
        source.BypassEffects = c.bypassEffects;
        source.SetSpatialize(true);
        source.Play();
        // The blend reaches the block with the first push; the audibility reads it at the next.
        AudioUpdate();
        AudioUpdate();
        EXPECT_FLOAT_EQ(0.25f, source.GetParameterCache().distanceAttenuation) << c.name;
        EXPECT_FLOAT_EQ(c.volume, source.GetParameterCache().volume) << c.name;
        AudioKit::DspConnection input;
        // The distance gain is looked for on the connection into the spatializer, not on the unit
        // itself, because that is where a gain applied after the effects has to sit.
        ASSERT_EQ(AudioKit::ResultOk, source.GetSpatializerDSP().GetInput(0, nullptr, &input)) << c.name;
        float mix = 0.0f;
        ASSERT_EQ(AudioKit::ResultOk, input.GetMix(&mix)) << c.name;
        EXPECT_FLOAT_EQ(c.mix, mix) << c.name;
        float audibility = 0.0f;
        ASSERT_EQ(AudioKit::ResultOk, source.GetDryGroup().GetAudibilityFactor(&audibility)) << c.name;
        EXPECT_FLOAT_EQ(c.audibility, audibility) << c.name;
        source.Stop(true);
    }
}
