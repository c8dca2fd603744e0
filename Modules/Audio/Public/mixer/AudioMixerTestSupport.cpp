/*
 * Builds the mixers, group assets and playing sources that mixer tests work on, and reads back the
 * level they produce. A mixer is filled from a constant description and awakened as if loaded from
 * disk. A group takes its GUID from that mixer's constant, so the mixer has to exist first; a
 * source is then routed into the group. New mixers and groups are recorded in the fixture's list
 * by instance ID, not by pointer.
 */
#include "Modules/Audio/Public/mixer/AudioMixerTestSupport.h"

#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include "Modules/Audio/Public/mixer/AudioMixerConstant.h"
#include "Modules/Audio/Public/mixer/AudioMixerGroup.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

GUID TestGroupGUID(uint32_t mixer, uint32_t group)
{
    return GUID(0x100 + mixer, group + 1, 0, 0);
}

AudioMixerConstantBuilder TestMixerDescription(uint32_t mixer)
{
    AudioMixerConstantBuilder description;
    description.AddGroup("Master", -1, TestGroupGUID(mixer, 0));
    description.AddSnapshot("Snapshot");
    return description;
}

bool Logged(const TestLogCapture& log, const char* text)
{
    for (const std::string& message : log.Messages())
        if (message.find(text) != std::string::npos)
            return true;
    return false;
}

std::vector<std::string> StoredFieldNames(const Stored& stored)
{
    std::vector<std::string> names;
    for (TypeTreeIterator child = stored.tree.Root().Children(); !child.IsNull(); child = child.Next())
        names.push_back(child.Name());
    return names;
}

AudioMixer& AudioMixerTest::Mixer(AudioMixerConstantBuilder& description, const char* name)
{
    AudioMixer* mixer = static_cast<AudioMixer*>(
        Object::CreateByType(Object::GetTypeStatic(), AudioMixer::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    mixer->Reset();
    mixer->SetName(name);
    // The constant must be in place before the awake call below, which then sees a mixer that
    // looks fully read.
    EXPECT_TRUE(mixer->SetConstantData(description.Data()));
    mixer->AwakeFromLoad(kDidLoadFromDisk);
    m_ObjectIDs.push_back(mixer->GetInstanceID());
    return *mixer;
}

AudioMixerGroup& AudioMixerTest::Group(AudioMixer& mixer, uint32_t group)
{
    AudioMixerGroup* object = static_cast<AudioMixerGroup*>(
        Object::CreateByType(Object::GetTypeStatic(), AudioMixerGroup::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    object->Reset();
    object->SetAudioMixer(&mixer);
    if (mixer.GetConstant() != nullptr)
        object->SetGroupID(mixer.GetConstant()->groupGUIDs[group]);
    m_ObjectIDs.push_back(object->GetInstanceID());
    return *object;
}

AudioSource& AudioMixerTest::PlayingSource(AudioMixerGroup* group)
{
    // A constant signal makes the level independent of the play position, so two readings can be
    // compared directly.
    AudioClip& clip = Clip(Constant(48000, 0.5f));
    AudioSource& source = Source(&clip);
    source.SetOutputAudioMixerGroup(group);
    source.SetLoop(true);
    source.Play(0.0);
    AudioUpdate();
    return source;
}

float AudioMixerTest::Level(uint32_t frames)
{
    AudioUpdate();
    const std::vector<float> stereo = Mix(frames);
    // Samples are interleaved left, right, so the last frame's left sample is second from the end:
    // index 8190 of 8192 for 4096 frames. An empty mix reads as silence.
    return stereo.empty() ? 0.0f : stereo[stereo.size() - 2];
}
