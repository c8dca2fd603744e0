/*
 * Checks mixers from their stored form to the sound they produce: exposed parameters, snapshots,
 * muting, routing between mixers, serialization, and objects destroyed in the middle of routing. A
 * typical test fills a description, builds a mixer from it, routes a constant-level source into
 * one of its groups and compares the rendered level with a reference. The constant outlives the
 * runtime, which can be torn down and built again from it, and several tests depend on that split.
 * Where a test destroys an object itself, it goes on with the instance ID, since the reference no
 * longer points to anything.
 */
#include "Modules/Audio/Public/mixer/AudioMixer.h"

#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Public/mixer/AudioMixerConstant.h"
#include "Modules/Audio/Public/mixer/AudioMixerGroup.h"
#include "Modules/Audio/Public/mixer/AudioMixerRuntime.h"
#include "Modules/Audio/Public/mixer/AudioMixerTestSupport.h"
#include "Platform/AudioKit/AudioKitDspTypes.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
    class AudioMixerTests : public AudioMixerTest
    {
    protected:
        // A master group carrying a linear gain unit whose parameter is exposed as "Volume".
        AudioMixerConstantBuilder GainMixer(float gain = 1.0f)
        {
            // Group 0 is the master that the description starts with, so the gain acts on whatever
            // is routed into the mixer. A description exposes the name once, so each test calls
            // this once per mixer.
            AudioMixerConstantBuilder description = TestMixerDescription();
            const uint32_t unit = description.AddEffect(0, AudioKit::DspTypeGain);
            m_GainParameter = description.AddEffectParameter(unit, gain);
            EXPECT_TRUE(description.Expose("Volume", m_GainParameter));
            return description;
        }

        // Index of the gain parameter in the latest description from GainMixer. Snapshot tests
        // need it to give the same parameter another value, so GainMixer must run before it is
        // read.
        uint32_t m_GainParameter = 0;
    };

    // Gives a mixer with no constant that has not been awakened, for tests that read stored data
    // into it or store it empty. Unlike the fixture's Mixer, it does not record the instance ID;
    // the callers add it to m_ObjectIDs.
    AudioMixer* NewMixer()
    {
        AudioMixer* mixer = static_cast<AudioMixer*>(
            Object::CreateByType(Object::GetTypeStatic(), AudioMixer::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
        mixer->Reset();
        return mixer;
    }
}

TEST_F(AudioMixerTests, ExposedParametersByName)
{
    AudioMixerConstantBuilder description = GainMixer(0.25f);
    // Negative infinity stands for "no value" here: the name is exposed, yet reading it fails
    // until something overrides it.
    const uint32_t silent = description.AddParameter(-INFINITY);
    description.Expose("Nothing", silent);
    AudioMixer& mixer = Mixer(description);
    float value = 0.0f;
    ASSERT_TRUE(mixer.GetFloat("Volume", &value));
    EXPECT_EQ(0.25f, value) << "no override: the current value";
    EXPECT_TRUE(mixer.SetFloat("Volume", 0.75f));
    ASSERT_TRUE(mixer.GetFloat("Volume", &value));
    EXPECT_EQ(0.75f, value);
    EXPECT_TRUE(mixer.ClearFloat("Volume"));
    ASSERT_TRUE(mixer.GetFloat("Volume", &value));
    EXPECT_EQ(0.25f, value);
    EXPECT_FALSE(mixer.GetFloat("Volume", nullptr));
    EXPECT_FALSE(mixer.GetFloat("Nothing", &value)) << "neither override nor value";

    // Capturing starts after the failing reads above, so the count of three covers just the
    // unknown name, one message for each of the three calls.
    TestLogCapture log;
    EXPECT_FALSE(mixer.SetFloat("Nope", 1.0f));
    EXPECT_FALSE(mixer.GetFloat("Nope", &value));
    EXPECT_FALSE(mixer.ClearFloat("Nope"));
    ASSERT_EQ(3u, log.Count());
    EXPECT_EQ("Exposed name does not exist: Nope", log.Messages()[0]);
    EXPECT_EQ(mixer.GetInstanceID(), log.InstanceIDs()[0]);
}

TEST_F(AudioMixerTests, SetFloatChangesTheRenderedLevelAndSurvivesAReload)
{
    AudioSource& direct = PlayingSource(nullptr);
    // This reading is discarded, and the one after it, a further 4096 frames on, serves as the
    // settled level. The same pair of calls follows the changes below.
    Level();
    const float reference = Level();
    // The direct source must stop, or its signal would add to that of the source routed through
    // the mixer.
    direct.Stop(true);

    AudioMixerConstantBuilder description = GainMixer();
    AudioMixer& mixer = Mixer(description);
    AudioMixerGroup& master = Group(mixer, 0);
    AudioSource* source = &PlayingSource(&master);
    Level();
    // A gain of 1 has to leave the samples untouched, so this compares exactly, while the scaled
    // levels below get a small tolerance.
    EXPECT_EQ(reference, Level());
    ASSERT_TRUE(mixer.SetFloat("Volume", 0.25f));
    Level();
    EXPECT_NEAR(0.25f * reference, Level(), 1e-6f);

    // A new DSP buffer size reloads the sound system: the runtime goes, the constant stays,
    // and the runtime built again keeps what the script had set.
    m_Audio->SetRequestedDSPBufferSize(512);
    m_Audio->AwakeFromLoad(0);
    EXPECT_EQ(512, m_Audio->GetDSPBufferSize());
    // The reload also affects the playing source, so it is started afresh before the level is
    // read.
    source->Stop(true);
    source->Play(0.0);
    AudioUpdate();
    Level();
    EXPECT_NEAR(0.25f * reference, Level(), 1e-6f);
    ASSERT_TRUE(mixer.SetFloat("Volume", 0.5f));
    Level();
    EXPECT_NEAR(0.5f * reference, Level(), 1e-6f);
    float value = 0.0f;
    ASSERT_TRUE(mixer.GetFloat("Volume", &value));
    EXPECT_EQ(0.5f, value);
    mixer.ClearAllFloats();
    Level();
    // With the overrides gone the parameter falls back to the description's gain of 1, not to the
    // 0.25 or 0.5 set earlier.
    EXPECT_EQ(reference, Level());
}

TEST_F(AudioMixerTests, SourcesOfAMutedGroupAreSilent)
{
    AudioMixerConstantBuilder description = TestMixerDescription();
    const uint32_t muted = description.AddGroup("Muted", 0, TestGroupGUID(0, 1));
    // Muting is part of the constant, so it has to be set before the mixer is built from the
    // description.
    description.Data().groups[muted].mute = true;
    AudioMixer& mixer = Mixer(description);
    PlayingSource(&Group(mixer, muted));
    Level();
    EXPECT_EQ(0.0f, Level());
    // The muted source keeps playing while this one starts on the master, so a level above zero
    // shows that the mute stays within its own group.
    PlayingSource(&Group(mixer, 0));
    Level();
    EXPECT_GT(Level(), 0.1f);
}

TEST_F(AudioMixerTests, SnapshotsByName)
{
    AudioMixerConstantBuilder description = GainMixer(1.0f);
    const uint32_t quiet = description.AddSnapshot("Quiet");
    description.SetSnapshotValue(quiet, m_GainParameter, 0.1f);
    AudioMixer& mixer = Mixer(description);
    // The description starts with "Snapshot" at index 0, which puts "Quiet" at index 1.
    EXPECT_EQ(1, mixer.GetSnapshotIndexByName("Quiet"));
    TestLogCapture log;
    // An unknown name yields 0, which is also the index of a real snapshot, so the logged message
    // is what tells the two apart.
    EXPECT_EQ(0, mixer.GetSnapshotIndexByName("Loud"));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Snapshot name does not exist: Loud", log.Messages()[0]);

    // A named object stands for the snapshot (the player has no snapshot objects).
    AudioMixerGroup& named = Group(mixer, 0);
    named.SetName("Quiet");
    mixer.TransitionToSnapshot(named.GetInstanceID());
    // No duration was given, so an update with zero elapsed time is enough to complete the
    // transition.
    mixer.Update(0.0f);
    float value = 0.0f;
    ASSERT_TRUE(mixer.GetFloat("Volume", &value));
    EXPECT_EQ(0.1f, value) << "a finished transition lands on the snapshot's value exactly";
    // The start snapshot holds the description's gain of 1, and the value is back without another
    // update.
    mixer.ResetToStartSnapshot();
    ASSERT_TRUE(mixer.GetFloat("Volume", &value));
    EXPECT_EQ(1.0f, value);
}

TEST_F(AudioMixerTests, DestroyingAMixerTearsDownTheMixersRoutedIntoIt)
{
    AudioMixerConstantBuilder first = TestMixerDescription(0);
    AudioMixer& target = Mixer(first, "Target");
    // A different mixer number keeps the two masters' GUIDs apart: (0x100, 1, 0, 0) for the target
    // and (0x101, 1, 0, 0) for the routed mixer.
    AudioMixerConstantBuilder second = TestMixerDescription(1);
    AudioMixer& routed = Mixer(second, "Routed");
    routed.m_OutputGroup = PPtr<AudioMixerGroup>(&Group(target, 0));
    // Building the routed mixer's runtime needs a channel group to attach to, so it builds the
    // target's runtime as well, although nothing asked the target for it directly.
    ASSERT_TRUE(routed.EnsureRuntime());
    ASSERT_NE(nullptr, target.GetRuntime());
    // The routed mixer's master is a child of the target's master.
    AudioKit::ChannelGroup parent;
    ASSERT_EQ(AudioKit::ResultOk, routed.GetRuntime()->groupChannelGroups[0].GetParentGroup(&parent));
    EXPECT_EQ(target.GetRuntime()->groupChannelGroups[0], parent);

    Object::DestroyObject(&target);
    EXPECT_EQ(nullptr, routed.GetRuntime());
    EXPECT_NE(nullptr, routed.GetConstant()) << "the constant stays; the runtime is built again when asked";
    TestLogCapture log;
    // The output group still refers to the destroyed mixer. Building must succeed regardless,
    // without that parent.
    EXPECT_TRUE(routed.EnsureRuntime());
}

TEST_F(AudioMixerTests, AMixerWhoseConstantIsRefusedStaysSilentAndSourcesUseTheOutputGroups)
{
    AudioMixerConstantBuilder description = GainMixer();
    AudioMixer& written = Mixer(description);
    Stored stored = StoreObject(written);
    // The exposed names' count (then one name, the indices' count, one index) claims more than
    // the bytes hold.
    const uint32_t huge = 0x7FFFFFFFu;
    // The four trailing values take 4 bytes each, so the names' count sits 16 bytes before the
    // end. That holds because GainMixer exposes exactly one name; exposing another would move it.
    std::memcpy(stored.bytes.data() + stored.bytes.size() - 16, &huge, 4);

    AudioMixer* refused = NewMixer();
    m_ObjectIDs.push_back(refused->GetInstanceID());
    {
        TestLogCapture log;
        MemoryCacheReader source(stored.bytes);
        BinaryStreamRead reader(0, kMemDefault);
        reader.InitRead(source, 0, stored.bytes.size());
        refused->TransferStreamRead(reader);
        reader.GetCachedReader().End();
        EXPECT_TRUE(Logged(log, "its stored constant could not be read"));
    }
    refused->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(nullptr, refused->GetConstant());

    AudioSource& direct = PlayingSource(nullptr);
    Level();
    const float reference = Level();
    direct.Stop(true);
    AudioMixerGroup& group = Group(*refused, 0);
    // With no constant to copy from, Group left the GUID at zero. Setting the one the master would
    // have had makes this an ordinary group asset whose mixer happens to be unusable.
    group.SetGroupID(TestGroupGUID(0, 0));
    TestLogCapture log;
    PlayingSource(&group);
    Level();
    EXPECT_EQ(reference, Level()) << "routed to the default output group";
    EXPECT_FALSE(refused->SetFloat("Volume", 0.5f));
    EXPECT_TRUE(Logged(log, "Mixer is not initialized"));
}

TEST_F(AudioMixerTests, StoredFormRoundTripsAndRemapsItsReferences)
{
    AudioMixerConstantBuilder description = GainMixer();
    AudioMixer& written = Mixer(description);
    written.m_SuspendThreshold = -40.0f;
    written.m_EnableSuspend = false;
    written.m_UpdateMode = 1;
    Stored stored = StoreObject(written);
    const std::vector<std::string> fields = { "m_Name", "m_OutputGroup", "m_MasterGroup", "m_Snapshots", "m_StartSnapshot", "m_SuspendThreshold",
        "m_EnableSuspend", "m_UpdateMode", "m_MixerConstant" };
    EXPECT_EQ(fields, StoredFieldNames(stored));

    AudioMixer* read = NewMixer();
    m_ObjectIDs.push_back(read->GetInstanceID());
    // The read must consume as many bytes as were written, which catches a field that is stored
    // but not read back, or the reverse.
    EXPECT_EQ(stored.bytes.size(), CheckedReadInto(*read, stored));
    EXPECT_EQ(-40.0f, read->m_SuspendThreshold);
    EXPECT_FALSE(read->m_EnableSuspend);
    EXPECT_EQ(1, read->m_UpdateMode);
    ASSERT_NE(nullptr, read->GetConstant());
    EXPECT_EQ(written.GetConstant()->blockSize, read->GetConstant()->blockSize);
    // The single exposed name is found at index 0, hence 1 after the addition.
    EXPECT_EQ(1, FindExposedParameter(*read->GetConstant(), "Volume") + 1);

    // A mixer without a constant writes an empty one, with the error.
    AudioMixer* empty = NewMixer();
    m_ObjectIDs.push_back(empty->GetInstanceID());
    empty->SetName("Empty");
    TestLogCapture log;
    StoreObject(*empty);
    EXPECT_TRUE(Logged(log, "Unable to generate valid runtime data for serialization of AudioMixer: Empty."));
}

TEST_F(AudioMixerTests, GroupsStoredLayoutAndIdentity)
{
    AudioMixerConstantBuilder description = TestMixerDescription();
    AudioMixer& mixer = Mixer(description);
    AudioMixerGroup& group = Group(mixer, 0);
    // Listing the group as its own child fills the child list without needing a second object.
    group.GetChildren().push_back(PPtr<AudioMixerGroup>(&group));
    Stored stored = StoreObject(group);
    const std::vector<std::string> fields = { "m_Name", "m_AudioMixer", "m_GroupID", "m_Children" };
    EXPECT_EQ(fields, StoredFieldNames(stored));

    AudioMixerGroup* read = static_cast<AudioMixerGroup*>(
        Object::CreateByType(Object::GetTypeStatic(), AudioMixerGroup::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    m_ObjectIDs.push_back(read->GetInstanceID());
    CheckedReadInto(*read, stored);
    // Awakening as loaded must come first: the GUID and references are compared with the stored
    // ones before the second awakening below replaces the GUID.
    read->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(group.GetGroupID(), read->GetGroupID()) << "a loaded group keeps its GUID";
    EXPECT_EQ(&mixer, read->GetAudioMixer());
    ASSERT_EQ(1u, read->GetChildren().size());

    // An instantiated copy must not share its source's identity, so this kind of awakening draws a
    // new GUID.
    read->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_TRUE(read->GetGroupID().IsValid());
    EXPECT_NE(group.GetGroupID(), read->GetGroupID());
}

TEST_F(AudioMixerTests, AFilterDestroyingTheMixerWhileItReroutesItsSources)
{
    AudioMixerConstantBuilder description = TestMixerDescription();
    AudioMixer& mixer = Mixer(description);
    const int32_t mixerID = mixer.GetInstanceID();
    AudioMixerGroup& group = Group(mixer, 0);
    AudioSource& source = PlayingSource(nullptr);
    TestAudioFilter& filter = AddFilter(ObjectOf(source), false);
    source.MarkFiltersDirtyFromMessage();
    // Routing the source into the group builds the mixer's runtime, which reroutes the source:
    // its filter destroys the mixer in the middle, and the source plays on the default group.
    filter.onAsked = [mixerID] {
        // The lookup by ID makes a repeated call harmless: once the mixer is gone it finds nothing
        // and does nothing.
        if (Object* object = Object::IDToPointer(mixerID))
            Object::DestroyObject(object);
    };
    // PlayingSource has already run an update, which built the runtime. Without this teardown,
    // routing would find it ready and the reroute under test would not happen.
    mixer.TeardownRuntime();
    source.SetOutputAudioMixerGroup(&group);
    EXPECT_EQ(nullptr, Object::IDToPointer(mixerID));
    // The callback is removed before the next update, so the remaining steps test plain playback
    // on the default group.
    filter.onAsked = nullptr;
    AudioUpdate();
    EXPECT_GT(Level(), 0.1f);
}

TEST_F(AudioMixerTests, AFilterDestroyingItsOwnSourceWhileTheMixerReroutesIt)
{
    AudioMixerConstantBuilder description = TestMixerDescription();
    AudioMixer& mixer = Mixer(description);
    AudioMixerGroup& group = Group(mixer, 0);
    AudioSource& source = PlayingSource(nullptr);
    // The ID is taken while the source is still alive; after the routing call below, the reference
    // must not be used.
    const int32_t sourceID = source.GetInstanceID();
    TestAudioFilter& filter = AddFilter(ObjectOf(source), false);
    source.MarkFiltersDirtyFromMessage();
    // Routing into the group builds the mixer's runtime, which reroutes its sources, this one
    // too: its filter destroys it inside that inner routing.
    filter.onAsked = [sourceID] {
        if (Object* object = Object::IDToPointer(sourceID))
            GameObjectUtility::DestroyObjectFully(object);
    };
    // The manager's update built the runtime; as after a reload, the next ask builds it again.
    mixer.TeardownRuntime();
    source.SetOutputAudioMixerGroup(&group);
    EXPECT_EQ(nullptr, Object::IDToPointer(sourceID));
    // Losing one source during the reroute must not undo the build: the mixer ends up with its
    // runtime.
    EXPECT_NE(nullptr, mixer.GetRuntime());
    AudioUpdate();
    // Rendering once more exercises the manager and the mixer after the source has gone; finishing
    // without a crash is the check.
    Mix(2048);
}

TEST_F(AudioMixerTests, TheManagerAdvancesTransitionsByScaledOrUnscaledTimeByUpdateMode)
{
    for (int32_t updateMode : { 0, 1 })
    {
        AudioMixerConstantBuilder description = GainMixer(0.0f);
        const uint32_t loud = description.AddSnapshot("Loud");
        description.SetSnapshotValue(loud, m_GainParameter, 1.0f);
        AudioMixer& mixer = Mixer(description);
        mixer.m_UpdateMode = updateMode;
        // The gain moves from 0 to 1 over one second, so its value equals the seconds the mixer
        // has counted: 0.25 after a quarter second of real time, and 0 in scaled time, which
        // stands still.
        mixer.TransitionToSnapshotIndex(int(loud), 1.0f);
        // A paused game: no scaled time, a quarter second of real time.
        m_Audio->Update(false, 0.0f, 0.25f);
        // Starting at -1 keeps an unwritten result from passing for either expected value.
        float value = -1.0f;
        ASSERT_TRUE(mixer.GetFloat("Volume", &value));
        EXPECT_EQ(updateMode != 0 ? 0.25f : 0.0f, value) << "update mode " << updateMode;
    }
}
