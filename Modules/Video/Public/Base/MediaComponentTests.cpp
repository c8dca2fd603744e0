/*
 * Checks the per-track audio records against real providers, channels and audio sources: what each
 * mix of settings creates, whether queued samples reach the mixed output, and what is released.
 * The fixture owns one playback whose active flag a test can switch. The tests set the track
 * count, fill in the record's settings, configure the track, and then look at the record, the log,
 * the provider or the mix.
 */
#include "Modules/Video/Public/Base/MediaComponent.h"

#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Public/AudioSourceTestSupport.h"
#include "Modules/Audio/Public/provider/AudioSampleProvider.h"
#include "Modules/Audio/Public/provider/AudioSampleProviderChannel.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <vector>

// The track records over a started audio manager on the memory output.

namespace
{
class TestPlayback : public MediaComponent
{
public:
    // Read while a track is being configured, so a test has to set the member before that call for
    // it to matter.
    bool GetSampleProvidersActive() const override { return active; }
    bool active = true;
};

class MediaComponentTests : public AudioSourceTest
{
protected:
    void TearDown() override
    {
        // The tracks go first, so that their channels and providers are released before the base
        // fixture takes down what it set up.
        m_Playback.SetTrackCount(0);
        AudioSourceTest::TearDown();
    }

    // Frames queued into the track's provider.
    void Queue(uint16_t track, float level, uint32_t frames)
    {
        const TrackAudioOutput& output = m_Playback.GetTrackAudioOutput(track);
        ASSERT_NE(nullptr, output.provider);
        // One value for every channel of every frame: 4096 frames for a stereo provider take 8192
        // floats.
        const std::vector<float> samples(size_t(frames) * output.provider->GetChannelCount(), level);
        ASSERT_EQ(frames, output.provider->QueueFrames(samples.data(), frames));
    }

    static float Peak(const std::vector<float>& mixed)
    {
        float peak = 0.0f;
        for (float sample : mixed)
            peak = std::max(peak, std::abs(sample));
        return peak;
    }

    TestPlayback m_Playback;
};
} // namespace

TEST_F(MediaComponentTests, ConfiguringATrackMakesWhatItsSettingsAskFor)
{
    AudioSource& scene = Source(nullptr);
    struct Row
    {
        const char* name;
        bool enabled, route, providerOnly;
        int32_t source; // 0 none, 1 the scene's
        uint16_t channels;
        uint32_t rate;
        bool result, provider, channel;
    };
    // The first three rows stop before a provider is made, two with true for a format not known
    // yet and one with false. The last makes its provider but finds no source to attach a channel
    // to, so it fails with the provider kept.
    const Row rows[] = {
        {"no rate yet", true, false, false, 0, 2, 0, true, false, false},
        {"no channels yet", true, false, false, 0, 0, 48000, true, false, false},
        {"disabled", false, false, true, 0, 2, 48000, false, false, false},
        {"provider only", true, false, true, 0, 1, 44100, true, true, false},
        {"played by a channel of its own", true, false, false, 0, 2, 48000, true, true, true},
        {"routed to a scene's source", true, true, false, 1, 2, 48000, true, true, true},
        {"routed to no source", true, true, false, 0, 2, 48000, false, true, false},
    };
    m_Playback.SetTrackCount(uint16_t(std::size(rows)));
    for (uint16_t track = 0; track < std::size(rows); ++track)
    {
        const Row& row = rows[track];
        SCOPED_TRACE(row.name);
        TrackAudioOutput& output = m_Playback.GetTrackAudioOutput(track);
        output.enabled = row.enabled;
        output.routeToAudioSource = row.route;
        output.providerOnly = row.providerOnly;
        output.audioSource = row.source == 1 ? scene.GetInstanceID() : 0;
        EXPECT_EQ(row.result, m_Playback.ConfigureTrackAudioOutput(track, row.channels, row.rate));
        EXPECT_EQ(row.provider, output.provider != nullptr);
        EXPECT_EQ(row.channel, output.channel != nullptr);
        if (output.provider != nullptr)
        {
            EXPECT_EQ(row.channels, output.provider->GetChannelCount());
            EXPECT_EQ(row.rate, output.provider->GetSampleRate());
        }
        // An ID is expected only when the call succeeded and left a provider; the last row has a
        // provider and still reads 0.
        EXPECT_EQ(row.result && row.provider ? output.provider->GetID() : 0u, m_Playback.GetTrackSampleProviderId(track));
    }
    EXPECT_FALSE(m_Playback.ConfigureTrackAudioOutput(99, 2, 48000));
    EXPECT_EQ(0u, m_Playback.GetTrackSampleProviderId(99));
    EXPECT_FALSE(m_Playback.IsTrackAudioEnabled(99));
    EXPECT_FALSE(m_Playback.TrackUsesEngineAudio(99));
}

TEST_F(MediaComponentTests, ARoutedTrackPlaysThroughItsSourceAndTheActiveFlagGatesIt)
{
    AudioSource& source = Source(nullptr);
    m_Playback.SetTrackCount(1);
    TrackAudioOutput& output = m_Playback.GetTrackAudioOutput(0);
    output.enabled = true;
    output.routeToAudioSource = true;
    output.audioSource = source.GetInstanceID();
    ASSERT_TRUE(m_Playback.ConfigureTrackAudioOutput(0, 2, 48000));
    EXPECT_TRUE(m_Playback.TrackUsesEngineAudio(0));
    // 4096 frames are more than the 1024 mixed below, so the whole mix can be filled from the
    // queue.
    Queue(0, 0.5f, 4096);
    AudioUpdate();
    EXPECT_EQ(0.5f, Peak(Mix(1024)));

    // Made again while the playback is not active: the new provider hands out nothing.
    m_Playback.active = false;
    ASSERT_TRUE(m_Playback.ConfigureTrackAudioOutput(0, 2, 48000));
    // The same samples as before: with only the flag changed, a peak of 0 shows that the flag is
    // what holds them back.
    Queue(0, 0.5f, 4096);
    AudioUpdate();
    EXPECT_EQ(0.0f, Peak(Mix(1024)));
}

TEST_F(MediaComponentTests, AnAssetSourceIsWarnedOfAndGetsNoChannel)
{
    AudioSource& source = Source(nullptr);
    // The persistent flag makes the source count as an asset. It is cleared at the end, so that
    // teardown meets an ordinary scene object.
    Object::SetPersistentFlag(&source, true);
    m_Playback.SetTrackCount(1);
    TrackAudioOutput& output = m_Playback.GetTrackAudioOutput(0);
    output.enabled = true;
    output.routeToAudioSource = true;
    output.audioSource = source.GetInstanceID();
    TestLogCapture log;
    EXPECT_FALSE(m_Playback.ConfigureTrackAudioOutput(0, 2, 48000));
    EXPECT_EQ(nullptr, output.channel);
    EXPECT_EQ(0u, m_Playback.GetTrackSampleProviderId(0));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Invalid AudioSource for VideoPlayback. Use an instance of an AudioSource in the scene.", log.Messages()[0]);
    EXPECT_EQ("Modules/Video/Public/Base/MediaComponent", log.Files()[0]);
    // The logged line is a constant in the component, so moving its code about does not change
    // this value.
    EXPECT_EQ(458, log.Lines()[0]);
    Object::SetPersistentFlag(&source, false);
}

TEST_F(MediaComponentTests, EngineAudioFollowsTheSourcesLifeAndClearingDropsTheQueuedSamples)
{
    AudioSource& source = Source(nullptr);
    m_Playback.SetTrackCount(2);
    // Track 0 has a source but is not enabled, and track 1 is enabled with no source, which shows
    // that the two queries do not depend on each other.
    m_Playback.GetTrackAudioOutput(0).audioSource = source.GetInstanceID();
    m_Playback.GetTrackAudioOutput(1).providerOnly = true;
    m_Playback.GetTrackAudioOutput(1).enabled = true;
    EXPECT_TRUE(m_Playback.TrackUsesEngineAudio(0));
    EXPECT_TRUE(m_Playback.TrackUsesEngineAudio(1));
    EXPECT_FALSE(m_Playback.IsTrackAudioEnabled(0));
    EXPECT_TRUE(m_Playback.IsTrackAudioEnabled(1));
    GameObjectUtility::DestroyObjectFully(&ObjectOf(source));
    EXPECT_FALSE(m_Playback.TrackUsesEngineAudio(0));

    ASSERT_TRUE(m_Playback.ConfigureTrackAudioOutput(1, 1, 48000));
    Queue(1, 0.25f, 1000);
    AudioSampleProvider* provider = m_Playback.GetTrackAudioOutput(1).provider;
    m_Playback.ClearTrackSampleProviders();
    // The pending skip covers all 1000 frames; the read that follows returns none of them and
    // leaves the store empty.
    EXPECT_EQ(1000, provider->GetPendingSkipFrames());
    std::vector<float> out(1000, 1.0f);
    EXPECT_EQ(0u, provider->ConsumeFrames(out.data(), out.size()));
    EXPECT_EQ(0u, provider->GetStoredFrames());

    // Dropping the tracks takes their providers out of the registry.
    const uint32_t id = provider->GetID();
    // The ID was read beforehand, since the provider pointer may dangle once its track is dropped.
    m_Playback.SetTrackCount(0);
    EXPECT_FALSE(AudioSampleProvider::Exists(id));
}
