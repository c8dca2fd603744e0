// Playback as the memory output renders it: when sound starts (frames found in the mixed
// buffer), pause and resume, one-shots, stops, play-on-awake, pitch refusals, script filters
// playing as the source, and sources destroyed from the filters they ask.
#include "Modules/Audio/Public/AudioSource.h"

#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSourceTestSupport.h"
#include "Modules/Audio/Public/clip/AudioClip.h"
#include "Modules/Audio/Public/sound/SoundChannelInstance.h"
#include "Platform/AudioKit/AudioKitTestHooks.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <cmath>
#include <limits>
#include <memory>

namespace
{
    // Searches go forward in steps of this many frames. A frame count that is not a multiple of it
    // is rounded up by the loops that use it.
    constexpr uint32_t kBlock = 1024;

    // Matches by substring, so the expected text may be only a part of the logged message.
    bool Logged(const TestLogCapture& log, const char* text)
    {
        for (const std::string& message : log.Messages())
            if (message.find(text) != std::string::npos)
                return true;
        return false;
    }

    // The prefix sets how strict a count is: "PlaySound" takes a call whatever its arguments,
    // "PlaySound 1" only those whose first argument starts with 1.
    size_t Count(const std::vector<std::string>& log, const char* prefix)
    {
        return CallsStartingWith(log, prefix).size();
    }

    // Mixes blocks until frames are mixed; the onset in DSP-clock frames, -1 when silent.
    int64_t OnsetWithin(AudioSourceTest* test, uint64_t frames, std::function<std::vector<float>(uint32_t)> mix, uint64_t startClock)
    {
        (void)test;
        // The range is rounded up to whole blocks: 30000 frames mix 30 blocks, 30720 frames. The
        // search ends at the first block with sound, so the clock then stands at the end of that
        // block, not at the onset.
        for (uint64_t done = 0; done < frames; done += kBlock)
        {
            // The onset is relative to the block just mixed, so the blocks before it and the start
            // clock are added. With a start clock of 5000 and sound 10 frames into the third
            // block, the result is 5000 + 2048 + 10 = 7058.
            const int64_t onset = OnsetFrame(mix(kBlock));
            if (onset >= 0)
                return int64_t(startClock + done) + onset;
        }
        return -1;
    }
}

// The tests keep two steps apart: Mix moves the DSP clock on and renders, AudioUpdate lets the
// manager start or drop sources. Reading Clock() just before an update therefore gives the frame
// from which that update counts its starts, and the onset found later is compared with it.
class AudioSourcePlaybackTests : public AudioSourceTest
{
protected:
    // Ends every one-shot's channel as the kit would at its natural end.
    static void KillOneShots(AudioSource& source)
    {
        // A handle may hold no channel any more, so each is checked before it is stopped. The
        // source is not told: it finds the dead channels in its own later updates.
        for (size_t i = 0; i < source.GetOneShotCount(); ++i)
            if (SoundChannelInstance* channel = source.GetOneShotChannel(i).Get())
                channel->Stop();
    }

    int64_t OnsetAfter(uint64_t frames)
    {
        // Clock() is an argument, so it is read before the first block is mixed. Read afterwards,
        // it would place the onset too late by the frames already mixed.
        return OnsetWithin(this, frames, [this](uint32_t n) { return Mix(n); }, Clock());
    }
};

TEST_F(AudioSourcePlaybackTests, StartTimesOnTheDspClock)
{
    // A constant level is already loud in its first frame, so the onset found is the frame at
    // which the channel started.
    AudioClip& clip = Clip(Constant(4800, 0.5f));

    // Play(0): silent until the update, then sound from the next block.
    AudioSource& now = Source(&clip);
    now.Play(0.0);
    EXPECT_TRUE(now.IsInPendingList());
    // A source that waits for the update counts as playing although nothing is audible yet.
    EXPECT_TRUE(now.IsPlaying());
    EXPECT_EQ(-1, OnsetFrame(Mix(2 * kBlock)));
    // Read after the two silent blocks: the expected start is the update's clock, 2048 frames
    // later than the clock at which Play was called.
    const uint64_t updated = Clock();
    AudioUpdate();
    EXPECT_FALSE(now.IsInPendingList());
    EXPECT_TRUE(now.IsInActiveList());
    EXPECT_FALSE(now.HasScheduledStart());
    EXPECT_EQ(int64_t(updated), OnsetAfter(kBlock));
    // The first source must be silent before the second is tested, since the onset search hears
    // the whole mix and cannot tell sources apart.
    now.Stop(true);
    Mix(kBlock);

    // PlayDelayed(0.5): 24000 frames after that update's clock.
    AudioSource& delayed = Source(&clip);
    delayed.PlayDelayed(0.5);
    // A delay in seconds is held negated while it is pending, so 0.5 s reads back as -0.5.
    EXPECT_EQ(-0.5, delayed.GetPendingDelay());
    // The block between the call and the update tells the two clocks apart: a delay counted from
    // the call would sound 1024 frames earlier than expected below.
    Mix(kBlock);
    const uint64_t delayedUpdate = Clock();
    AudioUpdate();
    EXPECT_TRUE(delayed.HasScheduledStart());
    // 0.5 s at 48000 Hz is 24000 frames. The 30000 frames searched leave room to catch a start
    // that comes late, too.
    EXPECT_EQ(int64_t(delayedUpdate + 24000), OnsetAfter(30000));
}

// A second play before the update that starts the first restarts it with its own delay, on one
// channel. Mended: the waiting channel, made paused, counted as paused by the source, so the
// second play resumed it at once and its delay was lost (or the first play's delay kept).
TEST_F(AudioSourcePlaybackTests, ASecondPlayBeforeTheUpdateTakesItsOwnDelay)
{
    AudioClip& clip = Clip(Constant(4800, 0.5f));
    AudioSource& source = Source(&clip);
    source.Play(0.0);
    source.PlayDelayed(0.5);
    // The second call's delay has already replaced the 0 of the first, before any update has run.
    EXPECT_EQ(-0.5, source.GetPendingDelay());
    EXPECT_EQ(-1, OnsetFrame(Mix(kBlock))) << "nothing before the update";
    const uint64_t updated = Clock();
    AudioUpdate();
    EXPECT_EQ(int64_t(updated + 24000), OnsetAfter(30000));
    // Counted while the sound is still playing: a channel left over from the first play would make
    // it 2.
    EXPECT_EQ(1, ChannelsPlaying());
    source.Stop(true);

    // The same in the other order: the half second of the first call must not survive the
    // immediate play that follows it.
    source.PlayDelayed(0.5);
    source.Play(0.0);
    const uint64_t again = Clock();
    AudioUpdate();
    // No start time is left on the channel, so it sounds from the update's own clock and not 24000
    // frames later.
    EXPECT_FALSE(source.HasScheduledStart());
    EXPECT_EQ(int64_t(again), OnsetAfter(kBlock));
    EXPECT_EQ(1, ChannelsPlaying());
}

// The script's deprecated sample delay is kept as scripts know it: samples at 44100 Hz, whatever
// the output rate (48000 here).
TEST_F(AudioSourcePlaybackTests, TheDeprecatedSampleDelayCountsAt44100Hz)
{
    AudioClip& clip = Clip(Constant(4800, 0.5f));
    AudioSource& source = Source(&clip);
    {
        TestLogCapture log;
        // 22050 samples at 44100 Hz are 0.5 s, which is 24000 frames of the 48000 Hz output.
        // Counted at the output rate they would be 22050 frames, and the onset below would come
        // 1950 frames early.
        source.PlayWithSampleDelay(22050);
        EXPECT_TRUE(Logged(log, "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!"));
    }
    EXPECT_EQ(-0.5, source.GetPendingDelay());
    const uint64_t updated = Clock();
    AudioUpdate();
    EXPECT_EQ(int64_t(updated + 24000), OnsetAfter(30000));
    // This capture starts after the deprecated call above, so its count of 0 covers just the Stop
    // and the play without a delay.
    TestLogCapture log;
    source.Stop(true);
    source.PlayWithSampleDelay(0);
    EXPECT_EQ(0u, log.Count()) << "no delay, no warning";
    EXPECT_EQ(0.0, source.GetPendingDelay());
}

TEST_F(AudioSourcePlaybackTests, ScheduledTimeExcludesApplicationPause)
{
    AudioClip& clip = Clip(Constant(4800, 0.5f));
    // 0.25 s of application pause from clock 0.
    m_Audio->SetApplicationPause(true);
    // The output goes on being mixed during the pause: 12000 frames at 48000 Hz are the 0.25 s
    // that the manager must count as paused.
    Mix(12000);
    m_Audio->SetApplicationPause(false);
    EXPECT_EQ(12000u, m_Audio->GetPausedDSPTicks());
    AudioSource& source = Source(&clip);
    source.PlayScheduled(2.0);
    AudioUpdate();
    // The scheduled 2.0 s are 96000 frames, and the 12000 paused ones are added: 108000 on the DSP
    // clock. The search begins at 12000 and mixes 94 blocks, up to 108256, so it reaches just past
    // the expected onset.
    EXPECT_EQ(int64_t(2.25 * 48000), OnsetAfter(2 * 48000));
}

// Mended: a time too far for the clock converted out of range (undefined); it is one the
// clock never reaches, so nothing sounds.
TEST_F(AudioSourcePlaybackTests, ATimeBeyondTheClocksRangeNeverComes)
{
    AudioClip& clip = Clip(Constant(4800, 0.5f));
    // One value is finite but far beyond 64-bit frame counts, the other is infinite. Each goes
    // through both the absolute and the relative way of giving a time.
    for (const double far : { 1e300, std::numeric_limits<double>::infinity() })
    {
        AudioSource& scheduled = Source(&clip);
        scheduled.PlayScheduled(far);
        AudioSource& delayed = Source(&clip);
        delayed.PlayDelayed(far);
        AudioUpdate();
        // One block is enough here: a time that wrapped round to the past or to zero would sound
        // at once.
        EXPECT_EQ(-1, OnsetFrame(Mix(kBlock))) << far;
        scheduled.Stop(true);
        delayed.Stop(true);
    }
}

TEST_F(AudioSourcePlaybackTests, PlayOnAPausedMainChannelResumesIt)
{
    AudioClip& clip = Clip(Constant(48000, 0.5f));
    AudioSource& source = Source(&clip);
    source.Play(0.0);
    AudioUpdate();
    Mix(kBlock);
    // Kept to compare with later: the resumed channel must be this very one, not a new one that
    // sounds the same.
    SoundChannelInstance* main = source.GetMainChannel().Get();
    ASSERT_NE(nullptr, main);
    source.Pause();
    EXPECT_FALSE(source.IsPlaying());
    // The first block after the pause is not checked. Silence is required from the second one on.
    Mix(kBlock);
    EXPECT_EQ(-1, OnsetFrame(Mix(kBlock)));

    // Taking the log also empties it, so the counts below cover the second Play alone.
    AudioKit::TestHooks::TakeCallLog();
    source.Play(0.0);
    const std::vector<std::string> log = AudioKit::TestHooks::TakeCallLog();
    EXPECT_EQ(0u, Count(log, "PlaySound")) << "no new channel";
    EXPECT_EQ(1u, Count(log, "Channel.SetPaused 0"));
    EXPECT_EQ(main, source.GetMainChannel().Get());
    EXPECT_TRUE(source.IsPlaying());
    // No update runs between Play and this mix. A resumed channel sounds from the next frame,
    // while a new one would still wait for the update.
    EXPECT_EQ(0, OnsetFrame(Mix(kBlock)));
    EXPECT_EQ(1, ChannelsPlaying());
}

TEST_F(AudioSourcePlaybackTests, OneShotsOutliveStopWithoutThem)
{
    AudioClip& clip = Clip(Constant(48000, 0.25f));
    AudioSource& source = Source(&clip);
    // Throws away the calls made while the source was set up, so that the count below sees the
    // three one-shots only.
    AudioKit::TestHooks::TakeCallLog();
    for (int i = 0; i < 3; ++i)
        source.PlayOneShot(clip, 0.5f);
    EXPECT_EQ(3u, Count(AudioKit::TestHooks::TakeCallLog(), "PlaySound 1")) << "each made paused, then started at once";
    EXPECT_EQ(3u, source.GetOneShotCount());
    EXPECT_TRUE(source.IsInActiveList());
    EXPECT_EQ(0, OnsetFrame(Mix(kBlock))) << "one-shots take no delay";

    // Without the flag Stop leaves the one-shots alone, and since they still sound the source
    // still counts as playing.
    source.Stop(false);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_EQ(3u, source.GetOneShotCount());
    EXPECT_EQ(3, ChannelsPlaying());
    EXPECT_EQ(0, OnsetFrame(Mix(kBlock)));

    // Stop(true) on a source that plays only one-shots: silence, out of the manager's lists.
    source.Stop(true);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_FALSE(source.IsInActiveList());
    EXPECT_FALSE(source.IsInPendingList());
    EXPECT_EQ(0u, source.GetOneShotCount());
    Mix(kBlock);
    EXPECT_EQ(-1, OnsetFrame(Mix(kBlock)));
}

TEST_F(AudioSourcePlaybackTests, AMainChannelDeadBeforeTheUpdateIsDropped)
{
    AudioClip& clip = Clip(Constant(4800, 0.5f));
    AudioSource& source = Source(&clip);
    source.Play(0.0);
    ASSERT_NE(nullptr, source.GetMainChannel().Get());
    // Stops the channel behind the source's back, so the source is still on the pending list and
    // learns of it only in the update.
    source.GetMainChannel()->Stop();
    AudioKit::TestHooks::TakeCallLog();
    AudioUpdate();
    // The update must notice the dead channel before it tries to start it, so no unpause call may
    // reach the kit.
    EXPECT_EQ(0u, Count(AudioKit::TestHooks::TakeCallLog(), "Channel.SetPaused 0"));
    EXPECT_FALSE(source.IsInPendingList());
    EXPECT_FALSE(source.IsInActiveList());
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(-1, OnsetFrame(Mix(kBlock)));
}

TEST_F(AudioSourcePlaybackTests, PlayOnAwakeWithoutAListenerWaitsForTheFirstUpdate)
{
    AudioClip& clip = Clip(Constant(4800, 0.5f));
    AudioSource& waiting = Source(&clip, true);
    EXPECT_EQ(nullptr, waiting.GetMainChannel().Get()) << "not when enabled";
    EXPECT_TRUE(waiting.IsPlaying());
    // There is no channel to start yet, but the source must be on a list that the update walks, or
    // nothing would ever play it.
    EXPECT_TRUE(waiting.IsInActiveList());
    EXPECT_EQ(-1, OnsetFrame(Mix(kBlock)));
    const uint64_t updated = Clock();
    AudioUpdate();
    EXPECT_NE(nullptr, waiting.GetMainChannel().Get()) << "played by the first update";
    EXPECT_FALSE(waiting.IsInPendingList()) << "and started by it";
    EXPECT_EQ(int64_t(updated), OnsetAfter(kBlock));

    // With a listener the source plays when enabled.
    ListNode<AudioListener> listener;
    // The node is a local of this test, so it has to be taken out of the manager's list before it
    // goes out of scope.
    m_Audio->AddListener(listener);
    AudioSource& heard = Source(&clip, true);
    // The channel exists without an update, but it is pending: with a listener, too, sound waits
    // for the next update.
    EXPECT_TRUE(heard.IsInPendingList());
    EXPECT_NE(nullptr, heard.GetMainChannel().Get());
    m_Audio->RemoveListener(listener);
}

// A source enabled again after it played (still sounding, or ended): its play-on-awake, a Play
// right after enabling, or both, sound from the first update on, on one new channel, with a
// listener or without. Mended: without one the play-on-awake sounded an update late, and a Play
// right after enabling was restarted by it on that update, silent once more.
TEST_F(AudioSourcePlaybackTests, ASourceEnabledAgainSoundsFromTheFirstUpdate)
{
    AudioClip& clip = Clip(Constant(4800, 0.5f));
    // Four flags give 16 combinations. The four in which nothing plays the source are skipped,
    // which leaves 12 runs.
    for (const bool listener : { false, true })
        for (const bool ended : { false, true })
            for (const bool playOnAwake : { false, true })
                for (const bool playAfterEnabling : { false, true })
                {
                    if (!playOnAwake && !playAfterEnabling)
                        continue; // nothing plays it
                    SCOPED_TRACE(testing::Message() << "listener " << listener << ", ended " << ended << ", play-on-awake " << playOnAwake
                                                    << ", played after enabling " << playAfterEnabling);
                    ListNode<AudioListener> node;
                    if (listener)
                        m_Audio->AddListener(node);
                    AudioSource& source = Source(&clip, playOnAwake);
                    if (!playOnAwake)
                        source.Play(0.0);
                    AudioUpdate();
                    EXPECT_EQ(0, OnsetFrame(Mix(kBlock))) << "the first play";
                    if (ended)
                    {
                        // With the block mixed above, 5824 frames have passed, more than the
                        // clip's 4800. The update then lets the source find that its channel has
                        // ended.
                        Mix(4800);
                        AudioUpdate();
                        EXPECT_FALSE(source.IsPlaying());
                    }

                    GameObject& gameObject = ObjectOf(source);
                    gameObject.SetActive(false);
                    // Deactivating the object silences the source at once, with no update between.
                    // The ended runs have no channel here anyway.
                    EXPECT_EQ(0, ChannelsPlaying());
                    gameObject.SetActive(true);
                    if (playAfterEnabling)
                        source.Play(0.0);
                    EXPECT_TRUE(source.IsPlaying());
                    const uint64_t updated = Clock();
                    // Emptied after enabling and after the optional Play, so channels made by
                    // either of them are not counted as the update's.
                    AudioKit::TestHooks::TakeCallLog();
                    AudioUpdate();
                    // With a listener, enabling has already made the channel, and a Play after
                    // enabling makes its own. Only a play-on-awake left waiting without a listener
                    // still needs one from the update.
                    const bool waitedForTheUpdate = playOnAwake && !listener && !playAfterEnabling;
                    EXPECT_EQ(waitedForTheUpdate ? 1u : 0u, Count(AudioKit::TestHooks::TakeCallLog(), "PlaySound"))
                        << "the update makes a channel only for the play-on-awake that waited for it";
                    EXPECT_EQ(int64_t(updated), OnsetAfter(kBlock));
                    EXPECT_EQ(1, ChannelsPlaying());
                    // About 2048 frames of the clip's 4800 have been mixed by the end of the next
                    // check, so silence there would mean a restart or a stop, not the clip's end.
                    AudioUpdate();
                    EXPECT_EQ(0, OnsetFrame(Mix(kBlock))) << "and the next update leaves it playing";
                    source.Stop(true);
                    if (listener)
                        m_Audio->RemoveListener(node);
                }
}

TEST_F(AudioSourcePlaybackTests, PitchRefusals)
{
    // The clip has to be streamed and compressed for the negative case: the same -1 is accepted
    // below for a clip that is neither.
    AudioClip& streamed = Clip(Constant(4800, 0.5f), kClipStreaming);
    streamed.m_CompressionFormat = 1;
    AudioSource& source = Source(&streamed);
    // The source needs a live channel here. Without one, the missing frequency call checked below
    // would prove nothing.
    source.Play(0.0);
    AudioUpdate();
    struct Case
    {
        float pitch;
        const char* warning;
    };
    const Case cases[] = {
        { std::numeric_limits<float>::quiet_NaN(), "Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!" },
        { std::numeric_limits<float>::infinity(), "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!" },
        { -1.0f, "Attempt to set pitch to a negative value in AudioSource::SetPitch ignored!" },
    };
    for (const Case& c : cases)
    {
        TestLogCapture log;
        AudioKit::TestHooks::TakeCallLog();
        source.SetPitch(c.pitch);
        EXPECT_TRUE(Logged(log, c.warning)) << c.warning;
        // A refused value leaves the old pitch in place and, as the next check shows, never gets
        // as far as the channel.
        EXPECT_EQ(1.0f, source.GetPitch());
        EXPECT_EQ(0u, Count(AudioKit::TestHooks::TakeCallLog(), "Channel.SetFrequency")) << c.warning;
    }
    // A clip decompressed on load plays backwards.
    AudioClip& pcm = Clip(Constant(4800, 0.5f));
    AudioSource& backwards = Source(&pcm);
    TestLogCapture log;
    backwards.SetPitch(-1.0f);
    EXPECT_EQ(-1.0f, backwards.GetPitch());
    EXPECT_EQ(0u, log.Count());
}

TEST_F(AudioSourcePlaybackTests, WithoutClipOnlyAScriptFilterPlays)
{
    // No clip, no filter: nothing.
    AudioSource& bare = Source(nullptr);
    {
        TestLogCapture log;
        AudioKit::TestHooks::TakeCallLog();
        bare.Play(0.0);
        EXPECT_EQ(nullptr, bare.GetMainChannel().Get());
        EXPECT_FALSE(bare.IsInPendingList());
        EXPECT_EQ(0u, log.Count());
        // The short prefix covers both ways of starting a channel, PlaySound for clips and PlayDSP
        // for script filters.
        EXPECT_EQ(0u, Count(AudioKit::TestHooks::TakeCallLog(), "Play"));
    }
    // A built-in filter first: the warning names the game object.
    AudioSource& filtered = Source(nullptr);
    AddFilter(ObjectOf(filtered), true);
    {
        TestLogCapture log;
        filtered.Play(0.0);
        EXPECT_TRUE(Logged(log, "Only custom filters can be played. Please add a custom filter or an audioclip to the audiosource (source object)."));
        EXPECT_EQ(nullptr, filtered.GetMainChannel().Get());
    }
    // A script filter plays in place of a clip, as a paused channel started by the update.
    AudioSource& generated = Source(nullptr);
    TestAudioFilter& script = AddFilter(ObjectOf(generated), false);
    AudioKit::TestHooks::TakeCallLog();
    generated.Play(0.0);
    // The 1 shows the channel being made paused, as it is for a clip, so the update starts both
    // kinds in the same way.
    EXPECT_EQ(1u, Count(AudioKit::TestHooks::TakeCallLog(), "PlayDSP 1"));
    ASSERT_NE(nullptr, generated.GetMainChannel().Get());
    // While it generates, the filter points back at its source. Stop must clear that pointer, as
    // checked below, or the filter would keep it after the source is gone.
    EXPECT_EQ(&generated, script.generatorSource);
    AudioUpdate();
    EXPECT_TRUE(generated.IsPlaying());
    generated.Stop(true);
    EXPECT_EQ(nullptr, script.generatorSource);
    EXPECT_FALSE(generated.IsInActiveList());
}

TEST_F(AudioSourcePlaybackTests, DisabledSourcesRefuseToPlay)
{
    AudioClip& clip = Clip(Constant(4800, 0.5f));
    AudioSource& source = Source(&clip);
    source.SetEnabled(false);
    TestLogCapture log;
    source.Play(0.0);
    source.PlayOneShot(clip, 1.0f);
    // One message for each refused call. The text is then looked for once, so it is the count that
    // shows both were refused.
    EXPECT_EQ(2u, log.Count());
    EXPECT_TRUE(Logged(log, "Can not play a disabled audio source"));
    EXPECT_EQ(nullptr, source.GetMainChannel().Get());
    EXPECT_EQ(0u, source.GetOneShotCount());
}

TEST_F(AudioSourcePlaybackTests, DisablingStopsAndReleasesTheGroups)
{
    AudioClip& clip = Clip(Constant(48000, 0.5f));
    AudioSource& source = Source(&clip);
    source.PlayOneShot(clip, 1.0f);
    source.Play(0.0);
    AudioUpdate();
    // This copy of the handle outlives the source's own, which is blanked on disabling. Asking
    // through it shows that the kit's group itself is gone and not merely forgotten.
    const AudioKit::ChannelGroup dry = source.GetDryGroup();
    ASSERT_TRUE(dry);
    source.SetEnabled(false);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_FALSE(source.IsInActiveList());
    EXPECT_FALSE(source.GetDryGroup());
    int channels = 0;
    EXPECT_EQ(AudioKit::ResultInvalidHandle, dry.GetNumChannels(&channels)) << "released";
    Mix(kBlock);
    EXPECT_EQ(-1, OnsetFrame(Mix(kBlock)));
}

TEST_F(AudioSourcePlaybackTests, RoutingFollowsTheBypassFlags)
{
    AudioClip& clip = Clip(Constant(4800, 0.5f));
    AudioSource& source = Source(&clip);
    source.Play(0.0);
    // The handle starts out empty, so a failed query compares unequal to a real group instead of
    // matching by chance.
    auto parentOf = [](AudioKit::ChannelGroup group) {
        AudioKit::ChannelGroup parent;
        group.GetParentGroup(&parent);
        return parent;
    };
    // Play has already built the groups, before any update. Sound runs from the dry group through
    // the wet group to the manager's group.
    EXPECT_EQ(source.GetWetGroup(), parentOf(source.GetDryGroup()));
    EXPECT_EQ(m_Audio->GetChannelGroup_FX_UseVolume(), parentOf(source.GetWetGroup()));
    source.BypassEffects = true;
    source.BypassListenerEffects = true;
    // Both groups must be in their new place when this setter returns, with no update in between.
    // The wet group moves as well, although the dry group no longer feeds it.
    source.SetIgnoreListenerVolume(true);
    EXPECT_EQ(m_Audio->GetChannelGroup_NoFX_IgnoreVolume(), parentOf(source.GetDryGroup()));
    EXPECT_EQ(m_Audio->GetChannelGroup_NoFX_IgnoreVolume(), parentOf(source.GetWetGroup()));
}

TEST_F(AudioSourcePlaybackTests, AnAdoptedChannelFollowsTheSourceButNotItsPause)
{
    AudioClip& clip = Clip(Constant(48000, 0.5f));
    AudioSource& source = Source(&clip);
    SoundChannel adopted = clip.CreateChannel(false, 0);
    ASSERT_TRUE(adopted);
    // Adding a channel is enough to put the source on the active list: it counts as playing
    // without a Play call.
    source.AddChannel(adopted);
    EXPECT_EQ(1u, source.GetAddedChannelCount());
    EXPECT_TRUE(source.IsInActiveList());
    EXPECT_TRUE(source.IsPlaying());
    AudioKit::ChannelGroup group;
    adopted->GetFMODChannel().GetChannelGroup(&group);
    EXPECT_EQ(source.GetDryGroup(), group) << "routed through the source";
    source.Pause();
    EXPECT_FALSE(adopted->m_SourcePaused) << "its pause is not the source's";
    // Disabling mutes it and keeps it; enabling brings it back.
    auto muted = [&] {
        bool mute = false;
        adopted->GetFMODChannel().GetMute(&mute);
        return mute;
    };
    source.SetEnabled(false);
    // The channel must survive the disabling, unlike the source's own channels, which are stopped
    // by it.
    ASSERT_TRUE(adopted);
    EXPECT_TRUE(muted());
    EXPECT_EQ(1u, source.GetAddedChannelCount());
    source.SetEnabled(true);
    EXPECT_FALSE(muted());
    EXPECT_TRUE(source.IsInActiveList()) << "it follows the source again";
    // A dead channel is dropped by the next update.
    adopted->Stop();
    AudioUpdate();
    EXPECT_EQ(0u, source.GetAddedChannelCount());
}

// ---- destruction from the callbacks the source makes ----------------------------------------

TEST_F(AudioSourcePlaybackTests, ASourceDestroyedByAFilterItAsksStopsThere)
{
    using Call = std::function<void(AudioSource&, AudioClip&)>;
    const Call nothing = [](AudioSource&, AudioClip&) {};
    struct Case
    {
        const char* what;
        bool builtIn;
        bool wholeObject;
        Call setup; // runs before the filter is armed
        Call call;  // asks the filter, which destroys
    };
    // Switching effects on or off asks built-in filters only, so the cases that rely on it use
    // one. Building the chain asks script filters as well.
    const Case cases[] = {
        { "Play builds the chain, script filter destroys the game object", false, true, nothing,
          [](AudioSource& s, AudioClip&) { s.Play(0.0); } },
        { "Play builds the chain, built-in filter destroys the source", true, false, nothing,
          [](AudioSource& s, AudioClip&) { s.Play(0.0); } },
        { "PlayOneShot builds the chain, script filter destroys the source", false, false, nothing,
          [](AudioSource& s, AudioClip& c) { s.PlayOneShot(c, 1.0f); } },
        { "Stop switches effects off, built-in filter destroys the game object", true, true,
          [](AudioSource& s, AudioClip& c) { s.PlayOneShot(c, 1.0f); }, [](AudioSource& s, AudioClip&) { s.Stop(true); } },
        { "Play switches effects on again, built-in filter destroys the source", true, false,
          [](AudioSource& s, AudioClip& c) {
              // Playing and stopping once leaves the chain built and its effects off. The Play
              // under test then reaches the filter by switching the effects on, not by building
              // the chain.
              s.PlayOneShot(c, 1.0f);
              s.Stop(true);
          },
          [](AudioSource& s, AudioClip&) { s.Play(0.0); } },
        { "a second source added, script filter destroys the first", false, false, [](AudioSource& s, AudioClip&) { s.Play(0.0); },
          [](AudioSource& s, AudioClip&) { GameObjectUtility::AddComponent(s.GetGameObject(), AudioSource::GetTypeStatic()); } },
        { "disabled, script filter's release path destroys nothing; the update's Play asks", false, true,
          [](AudioSource& s, AudioClip&) { s.SetPlayOnAwake(true); },
          [](AudioSource& s, AudioClip&) {
              // Disabling releases the groups, so the update's Play has to build the chain anew,
              // and that is when the filter is asked.
              s.SetEnabled(false);
              s.SetEnabled(true); // no listener: the next update plays
              GetAudioManagerPtr()->Update();
          } },
    };
    for (const Case& c : cases)
    {
        AudioClip& clip = Clip(Constant(4800, 0.5f));
        AudioSource& source = Source(&clip);
        TestAudioFilter& filter = AddFilter(ObjectOf(source), c.builtIn);
        // Both IDs are taken up front, because the source and perhaps its object are gone after
        // the call and can then be looked up only by ID.
        const int32_t sourceID = source.GetInstanceID();
        const int32_t objectID = ObjectOf(source).GetInstanceID();
        // Setup may itself ask the filter, so it must run before the callback is set. Otherwise
        // the source would be destroyed here and the call under test would never see it.
        c.setup(source, clip);
        ASSERT_NE(nullptr, Object::IDToPointer(sourceID)) << c.what;
        // Armed once; the filter may outlive this iteration.
        auto armed = std::make_shared<bool>(true);
        Object* victim = c.wholeObject ? static_cast<Object*>(&source.GetGameObject()) : &source;
        // Disarmed before it destroys, so a filter asked again during the destruction does not
        // destroy the same object twice.
        filter.onAsked = [armed, victim] {
            if (!*armed)
                return;
            *armed = false;
            GameObjectUtility::DestroyObjectFully(victim);
        };
        c.call(source, clip);
        // Shows that the call really reached the filter. Without this check a path that never asks
        // it would look like a pass only because nothing happened.
        EXPECT_FALSE(*armed) << c.what << ": the filter was not asked";
        EXPECT_EQ(nullptr, Object::IDToPointer(sourceID)) << c.what;
        // The game object must be gone exactly when it was the victim. When just the source is
        // destroyed, its object stays.
        EXPECT_EQ(c.wholeObject, Object::IDToPointer(objectID) == nullptr) << c.what;
        // One more update and mix, to show that neither the manager nor the kit still reaches for
        // the destroyed source.
        AudioUpdate();
        Mix(kBlock);
    }
}

TEST_F(AudioSourcePlaybackTests, ASourceDestroyedDuringAnotherSourcesUpdateIsSkipped)
{
    AudioClip& clip = Clip(Constant(48000, 0.5f));
    AudioSource& first = Source(&clip);
    AudioSource& second = Source(&clip);
    // The filter is a built-in one, because switching effects off does not ask script filters.
    TestAudioFilter& filter = AddFilter(ObjectOf(first), true);
    // One-shots put the sources on the active list at once, and the order of the calls puts the
    // first ahead of the second.
    first.PlayOneShot(clip, 1.0f);
    second.PlayOneShot(clip, 1.0f);
    ASSERT_TRUE(first.IsInActiveList());
    ASSERT_TRUE(second.IsInActiveList());
    const int32_t secondID = second.GetInstanceID();
    // The first source's one-shot ends: its next updates drop it, then it goes idle and switches
    // its effects off, asking its built-in filter, which destroys the second source (next in
    // the manager's walk).
    auto armed = std::make_shared<bool>(true);
    GameObject* victim = &second.GetGameObject();
    filter.onAsked = [armed, victim] {
        if (!*armed)
            return;
        *armed = false;
        GameObjectUtility::DestroyObjectFully(victim);
    };
    KillOneShots(first);
    AudioUpdate();
    AudioUpdate();
    EXPECT_EQ(nullptr, Object::IDToPointer(secondID));
    // The first source must still finish going idle after its filter has destroyed its neighbour.
    EXPECT_FALSE(first.IsInActiveList());
    AudioUpdate();
    Mix(kBlock);
}
