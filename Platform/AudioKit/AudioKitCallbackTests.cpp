// User callbacks: when they run, that they run once, and that they may release anything.
#include "Platform/AudioKit/AudioKitDspTypes.h"
#include "Platform/AudioKit/AudioKitTestSupport.h"

#include <functional>

using namespace AudioKit;
using namespace AudioKitTest;

namespace
{
// The record an owner keeps for its channel, freed by the end callback (as the sound layer's
// channel instances are).
struct Tally
{
    // Goes up only for a callback that still finds its owner in the user data.
    int ends = 0;
    // Holds whether IsPlaying accepted the handle, not what it answered: the channel already
    // counts as ending by then, so the answer itself would be false.
    bool handleLiveInside = false;
};

// Made by PlayOwned and deleted by EndCallback, so a test must not touch its owner once the
// channel has ended.
struct Owner
{
    // Points into the fixture, because the counts are read after the owner is gone.
    Tally* tally;
    // An empty handle, as PlayOwned leaves it, means there is nothing to release. The same holds
    // for the group.
    Sound soundToRelease;
    ChannelGroup groupToRelease;
};

// Plays the part of an owner that tears itself down: it takes its record off the channel, notes
// what it saw, releases what it was told to and deletes the record last.
Result EndCallback(Channel channel, int32_t type, void*, void*)
{
    EXPECT_EQ(type, ChannelEnd);
    void* data = nullptr;
    if (channel.GetUserData(&data) != ResultOk || data == nullptr)
        return ResultOk;
    Owner* owner = static_cast<Owner*>(data);
    // Cleared before the releases and the delete, so that nothing reached from here can find the
    // owner again through this channel.
    channel.SetUserData(nullptr);
    ++owner->tally->ends;
    bool playing = true;
    owner->tally->handleLiveInside = channel.IsPlaying(&playing) == ResultOk;
    // Stopping again from inside is a no-op, never a second callback.
    EXPECT_EQ(channel.Stop(), ResultOk);
    if (owner->soundToRelease)
    {
        EXPECT_EQ(owner->soundToRelease.Release(), ResultOk);
    }
    if (owner->groupToRelease)
    {
        EXPECT_EQ(owner->groupToRelease.Release(), ResultOk);
    }
    // The two handles released above live in the owner, so it can go only after them.
    delete owner;
    return ResultOk;
}

class CallbackTests : public KitFixture
{
protected:
    // Starts the channel paused and lets it run only when the owner and the callback are in place.
    // A mix in between could otherwise end a short sound with nobody to tell, and the owner would
    // leak.
    Channel PlayOwned(Sound sound, Owner** owner)
    {
        Channel channel = Play(sound, true);
        *owner = new Owner{&m_Tally, Sound(), ChannelGroup()};
        EXPECT_EQ(channel.SetUserData(*owner), ResultOk);
        EXPECT_EQ(channel.SetCallback(EndCallback), ResultOk);
        EXPECT_EQ(channel.SetPaused(false), ResultOk);
        return channel;
    }

    // The test framework builds a new fixture for each test, so the counts start from zero.
    Tally m_Tally;
};

TEST_F(CallbackTests, StopRunsTheEndCallbackInsideOnceAndKillsTheHandle)
{
    Owner* owner = nullptr;
    Channel channel = PlayOwned(MakeSound(Sine(4096)), &owner);
    // Nothing has been mixed, so the end can come only from this call, and the callback must have
    // run by the time it returns.
    ASSERT_EQ(channel.Stop(), ResultOk);
    EXPECT_EQ(m_Tally.ends, 1);
    EXPECT_TRUE(m_Tally.handleLiveInside);
    bool playing = true;
    // Ending sets the record's generation to 0, so the old handle no longer matches and calls
    // through it are refused.
    EXPECT_EQ(channel.IsPlaying(&playing), ResultInvalidHandle);
    EXPECT_EQ(channel.Stop(), ResultInvalidHandle);
    ASSERT_EQ(m_System->Update(), ResultOk);
    EXPECT_EQ(m_Tally.ends, 1);
}

TEST_F(CallbackTests, NaturalEndCallsBackFromUpdateOnce)
{
    Owner* owner = nullptr;
    Channel channel = PlayOwned(MakeSound(Sine(100)), &owner);
    // The 100 frames run out within this one block.
    Mix(kBlock);
    // Over in the mix, but the callback waits for Update on the caller's thread.
    EXPECT_EQ(m_Tally.ends, 0);
    bool playing = true;
    // The handle stays valid between the end in the mix and the next Update; only the answer
    // changes, through the ended flag the mixer left in the channel's state.
    ASSERT_EQ(channel.IsPlaying(&playing), ResultOk);
    EXPECT_FALSE(playing);
    ASSERT_EQ(m_System->Update(), ResultOk);
    EXPECT_EQ(m_Tally.ends, 1);
    EXPECT_EQ(channel.IsPlaying(&playing), ResultInvalidHandle);
    // A further block and Update show that the finished channel is not reported again.
    Mix(kBlock);
    ASSERT_EQ(m_System->Update(), ResultOk);
    EXPECT_EQ(m_Tally.ends, 1);
}

TEST_F(CallbackTests, StopAfterTheMixEndedItCallsBackOnceOnly)
{
    Owner* owner = nullptr;
    Channel channel = PlayOwned(MakeSound(Sine(100)), &owner);
    Mix(kBlock);
    // The channel is over in the mix but its record still stands, so Stop is accepted and makes
    // the callback itself. The Update that follows must find nothing left to report.
    ASSERT_EQ(channel.Stop(), ResultOk);
    EXPECT_EQ(m_Tally.ends, 1);
    ASSERT_EQ(m_System->Update(), ResultOk);
    EXPECT_EQ(m_Tally.ends, 1);
}

TEST_F(CallbackTests, EndCallbackMayReleaseTheSoundAndTheGroupOfItsChannel)
{
    ChannelGroup group;
    ASSERT_EQ(m_System->CreateChannelGroup("doomed", &group), ResultOk);
    Sound sound = MakeSound(Sine(100));
    Owner* owner = nullptr;
    Channel channel = PlayOwned(sound, &owner);
    // A second channel of the same sound ends with it (its callback runs inside the release).
    Owner* second = nullptr;
    PlayOwned(sound, &second);
    // Only the first channel moves to the doomed group; the second stays in the master group and
    // is tied to the first by the sound alone.
    ASSERT_EQ(channel.SetChannelGroup(group), ResultOk);
    owner->soundToRelease = sound;
    owner->groupToRelease = group;
    Mix(kBlock);
    ASSERT_EQ(m_System->Update(), ResultOk);
    // One end for each of the two channels, although the first one's callback released the sound
    // they share.
    EXPECT_EQ(m_Tally.ends, 2);
    uint32_t length = 0;
    float volume = 0.0f;
    EXPECT_EQ(sound.GetLength(&length, TimeUnitPcm), ResultInvalidHandle);
    EXPECT_EQ(group.GetVolume(&volume), ResultInvalidHandle);
    // The mix goes on over what is left.
    Channel fresh = Play(MakeSound(Sine(4096)));
    Mix(kBlock);
    ASSERT_EQ(m_System->Update(), ResultOk);
    bool playing = false;
    ASSERT_EQ(fresh.IsPlaying(&playing), ResultOk);
    EXPECT_TRUE(playing);
}

TEST_F(CallbackTests, ClosingEndsEveryChannelWithItsCallback)
{
    Owner* a = nullptr;
    Owner* b = nullptr;
    PlayOwned(MakeSound(Sine(4096)), &a);
    PlayOwned(MakeSound(Sine(4096)), &b);
    // Neither channel was stopped or mixed to its end, so both callbacks come from Close.
    ASSERT_EQ(m_System->Close(), ResultOk);
    EXPECT_EQ(m_Tally.ends, 2);
}

// A unit whose read callback releases things: the channel it was told of, a group, itself.
struct Reaper
{
    Channel channel;
    ChannelGroup group;
    Dsp self;
    int reads = 0;
    int releases = 0;
};

// Releases on the second read, so that one whole block has gone through the channel, group and
// unit beforehand. The description's userData arrives here as pluginData.
Result ReaperRead(DspState* state, const float* in, float* out, uint32_t length, int, int channels)
{
    Reaper* reaper = static_cast<Reaper*>(state->pluginData);
    if (++reaper->reads == 2)
    {
        EXPECT_EQ(reaper->channel.Stop(), ResultOk);
        EXPECT_EQ(reaper->group.Release(), ResultOk);
        EXPECT_EQ(reaper->self.Release(), ResultOk);
    }
    // The block is still being mixed after the releases, so the input is passed on as usual,
    // length times channels interleaved samples.
    for (size_t i = 0; i < size_t(length) * size_t(channels); ++i)
        out[i] = in[i];
    return ResultOk;
}

Result ReaperRelease(DspState* state)
{
    ++static_cast<Reaper*>(state->pluginData)->releases;
    return ResultOk;
}

TEST_F(CallbackTests, ReadCallbackMayReleaseChannelsGroupsAndItsOwnUnit)
{
    // Lives on the stack, so the release callback that counts into it has to run before the test
    // ends; the Update below sees to that.
    Reaper reaper;
    DspDescription description;
    description.read = ReaperRead;
    description.release = ReaperRelease;
    description.userData = &reaper;
    ASSERT_EQ(m_System->CreateDSP(&description, &reaper.self), ResultOk);
    ASSERT_EQ(m_System->CreateChannelGroup("group", &reaper.group), ResultOk);
    ASSERT_EQ(reaper.group.AddDSP(reaper.self, nullptr), ResultOk);
    Owner* owner = nullptr;
    reaper.channel = PlayOwned(MakeSound(Sine(8192)), &owner);
    // The channel feeds the group that carries the unit, so the read callback releases everything
    // it is being run for.
    ASSERT_EQ(reaper.channel.SetChannelGroup(reaper.group), ResultOk);
    Mix(kBlock);
    Mix(kBlock); // the second read releases everything
    // Stop inside the read callback made the end callback there and then, without waiting for
    // Update.
    EXPECT_EQ(m_Tally.ends, 1);
    // Its release callback waits until the mixer has taken the release in.
    EXPECT_EQ(reaper.releases, 0);
    ASSERT_EQ(m_System->Update(), ResultOk);
    EXPECT_EQ(reaper.releases, 1);
    Mix(kBlock);
    // Still two: the released unit is not read again.
    EXPECT_EQ(reaper.reads, 2);
}

struct MixCounts
{
    int begins = 0;
    int ends = 0;
    Dsp toRelease;
};
// The system callback gets no user pointer of ours, so it finds the counts here. Set before the
// callback is installed and cleared after it is removed.
MixCounts* g_Counts = nullptr;

Result CountingSystemCallback(System*, int32_t type, void* data1, void* data2)
{
    // The frame count is the value of the pointer itself; nothing is stored behind it.
    uint32_t frames = uint32_t(reinterpret_cast<uintptr_t>(data2));
    float* block = static_cast<float*>(data1);
    if (type == SystemMixBegin)
        ++g_Counts->begins;
    if (type == SystemMixEnd)
    {
        // The block is interleaved stereo, hence two samples for each frame below.
        ++g_Counts->ends;
        // The end of a block may add to it (the engine's graph mix does).
        for (uint32_t i = 0; i < frames * 2; ++i)
            block[i] += 0.125f;
        // The handle is emptied after the release, so later blocks do not release it again.
        if (g_Counts->toRelease)
        {
            EXPECT_EQ(g_Counts->toRelease.Release(), ResultOk);
            g_Counts->toRelease = Dsp();
        }
    }
    return ResultOk;
}

TEST_F(CallbackTests, SystemCallbackBracketsEveryBlockWithItsBuffer)
{
    MixCounts counts;
    g_Counts = &counts;
    ASSERT_EQ(m_System->CreateDSPByType(DspTypeGain, &counts.toRelease), ResultOk);
    ASSERT_EQ(m_Master.AddDSP(counts.toRelease, nullptr), ResultOk);
    ASSERT_EQ(m_System->SetCallback(CountingSystemCallback), ResultOk);
    // Three full blocks and 10 frames more take four blocks, so four begins and four ends.
    std::vector<float> out = Mix(3 * kBlock + 10);
    EXPECT_EQ(counts.begins, 4);
    EXPECT_EQ(counts.ends, 4);
    // Nothing plays, so each sample is silence plus one addition. 0.125 is exact in binary, which
    // allows the plain comparison, and a block added to twice would give 0.25.
    for (float sample : out)
        ASSERT_EQ(sample, 0.125f);
    Dsp head;
    ASSERT_EQ(m_Master.GetDSPHead(&head), ResultOk);
    int32_t type = -1;
    ASSERT_EQ(head.GetType(&type), ResultOk);
    EXPECT_EQ(type, 0); // the group's own unit again
    ASSERT_EQ(m_System->SetCallback(nullptr), ResultOk);
    g_Counts = nullptr;
}

// Every kind of callback tries to release the system that called it. The call that made the
// callback goes on with the system afterwards, so the release is refused and nothing is freed.
System* g_Victim = nullptr;
// The answers are collected instead of checked on the spot, so that the test can also tell whether
// the callback ran at all.
std::vector<Result> g_ReleaseAnswers;

void ReleaseVictim() { g_ReleaseAnswers.push_back(g_Victim->Release()); }
Result ReleasingEnd(Channel, int32_t, void*, void*) { ReleaseVictim(); return ResultOk; }
Result ReleasingUnit(DspState*) { ReleaseVictim(); return ResultOk; }
Result ReleasingRead(DspState*, const float*, float*, uint32_t, int, int) { ReleaseVictim(); return ResultOk; }
Result ReleasingSeek(DspState*, uint32_t) { ReleaseVictim(); return ResultOk; }
Result ReleasingSet(DspState*, int, float) { ReleaseVictim(); return ResultOk; }
Result ReleasingGet(DspState*, int, float*, char*) { ReleaseVictim(); return ResultOk; }
Result ReleasingSystem(System*, int32_t, void*, void*) { ReleaseVictim(); return ResultOk; }
float ReleasingRolloff(Channel, float) { ReleaseVictim(); return 1.0f; }

TEST_F(CallbackTests, ReleaseFromInsideAnyCallbackIsRefusedAndTheSystemGoesOn)
{
    DspParameterDescription parameter;
    DspDescription units;
    units.create = ReleasingUnit;
    units.release = ReleasingUnit;
    units.reset = ReleasingUnit;
    units.read = ReleasingRead;
    units.setPosition = ReleasingSeek;
    units.setParameter = ReleasingSet;
    units.getParameter = ReleasingGet;
    units.numParameters = 1;
    units.parameters = &parameter;
    // The slot is a pointer to a member of the description. The other callbacks stay unset, so an
    // answer can come only from the one under test.
    auto unit = [&](auto slot) { // a unit with only that callback
        DspDescription description;
        description.*slot = units.*slot;
        Dsp dsp;
        EXPECT_EQ(m_System->CreateDSP(&description, &dsp), ResultOk);
        return dsp;
    };
    auto endingChannel = [&](uint32_t frames) {
        Channel channel = Play(MakeSound(Sine(frames)));
        EXPECT_EQ(channel.SetCallback(ReleasingEnd), ResultOk);
        return channel;
    };
    // The cases are only stored here; each runs later against a system of its own.
    const struct
    {
        const char* name;
        std::function<void()> run;
    } cases[] = {
        {"end callback inside Stop", [&] { endingChannel(4096).Stop(); }},
        {"end callback inside Update", [&] { endingChannel(100); Mix(kBlock); m_System->Update(); }},
        {"end callback inside Close", [&] { endingChannel(4096); m_System->Close(); }},
        {"create", [&] { unit(&DspDescription::create); }},
        {"release", [&] { unit(&DspDescription::release).Release(); Mix(kBlock); m_System->Update(); }},
        {"reset", [&] { unit(&DspDescription::reset).Reset(); }},
        {"set parameter", [&] {
             Dsp dsp;
             ASSERT_EQ(m_System->CreateDSP(&units, &dsp), ResultOk);
             g_ReleaseAnswers.clear(); // the create callback's
             dsp.SetParameter(0, 0.5f);
         }},
        {"get parameter", [&] {
             Dsp dsp;
             ASSERT_EQ(m_System->CreateDSP(&units, &dsp), ResultOk);
             g_ReleaseAnswers.clear();
             float value = 0.0f;
             dsp.GetParameter(0, &value, nullptr, 0);
         }},
        {"set position", [&] {
             Channel channel;
             // A channel that plays a unit hands SetPosition on to the unit's callback, which is
             // how this case reaches it.
             ASSERT_EQ(m_System->PlayDSP(-1, unit(&DspDescription::setPosition), false, &channel), ResultOk);
             channel.SetPosition(0, TimeUnitPcm);
         }},
        {"read", [&] { m_Master.AddDSP(unit(&DspDescription::read), nullptr); Mix(kBlock); }},
        {"system mix callbacks", [&] { m_System->SetCallback(ReleasingSystem); Mix(kBlock); m_System->SetCallback(nullptr); }},
        {"rolloff", [&] {
             // The sound must be a 3D one for its distance, and so the rolloff, to matter.
             m_System->Set3DRolloffCallback(ReleasingRolloff);
             Play(MakeSound(Sine(4096), 1, Mode3D));
             Mix(kBlock);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh start for each case, as one of them closes the system and others leave units or
        // callbacks behind.
        Start();
        g_Victim = m_System;
        g_ReleaseAnswers.clear();
        c.run();
        // Without this a case whose callback did not run would pass with nothing checked.
        ASSERT_FALSE(g_ReleaseAnswers.empty());
        for (Result answer : g_ReleaseAnswers)
            EXPECT_EQ(answer, ResultInvalidCall);
        // Still whole: it closes (again) and takes a new configuration.
        EXPECT_EQ(m_System->Close(), ResultOk);
        EXPECT_EQ(m_System->SetOutput(OutputMemory), ResultOk);
    }
    g_Victim = nullptr;
}
} // namespace
