/*
 * Collects groups, effects, snapshots and exposed names in m_Data, in the form
 * BuildAudioMixerConstant packs. The value each parameter was added with stays in m_Values, whose
 * length gives the next parameter its index and whose contents start each new snapshot. Indices
 * passed in are used as they are, so an effect or snapshot has to be added before a call refers to
 * it.
 */
#include "Modules/Audio/Public/mixer/AudioMixerConstantBuilder.h"

#include <cstring>

namespace MixerConstantBuilding
{
    // Copies the terminator too, as it is what separates the entries: "Main" adds 5 bytes.
    void AppendName(dynamic_array<char>& buffer, const char* name)
    {
        buffer.insert(buffer.end(), name, name + std::strlen(name) + 1);
    }
}

AudioMixerConstantBuilder::AudioMixerConstantBuilder() : m_Values(kMemAudio)
{
}

uint32_t AudioMixerConstantBuilder::AddParameter(float value)
{
    m_Values.push_back(value);
    // Keeps the snapshots already added as long as m_Values, so a parameter index is valid in each
    // of them.
    for (SnapshotConstantData& snapshot : m_Data.snapshots)
        snapshot.values.push_back(value);
    return uint32_t(m_Values.size() - 1);
}

uint32_t AudioMixerConstantBuilder::AddGroup(const char* name, int32_t parent, const GUID& guid, float volumeDecibels, float pitch)
{
    GroupConstant group;
    group.parentConstantIndex = parent;
    group.volumeIndex = AddParameter(volumeDecibels);
    group.pitchIndex = AddParameter(pitch);
    // Shares the volume's parameter, which keeps the index in range without adding a value.
    group.sendIndex = group.volumeIndex;
    m_Data.groups.push_back(group);
    m_Data.groupGUIDs.push_back(guid);
    MixerConstantBuilding::AppendName(m_Data.groupNameBuffer, name);
    return uint32_t(m_Data.groups.size() - 1);
}

uint32_t AudioMixerConstantBuilder::AddEffect(uint32_t group, int32_t type, const GUID& guid)
{
    EffectConstantData effect;
    effect.type = type;
    effect.groupConstantIndex = group;
    // Walks back to the nearest effect of the same group, past those of other groups. With effects
    // in groups 0, 1, 1, a fourth one in group 0 links to effect 0; the first of a group keeps
    // kMixerNoIndex.
    for (size_t i = m_Data.effects.size(); i-- > 0;)
        if (m_Data.effects[i].groupConstantIndex == group)
        {
            effect.prevEffectIndex = uint32_t(i);
            break;
        }
    m_Data.effects.push_back(effect);
    m_Data.effectGUIDs.push_back(guid);
    return uint32_t(m_Data.effects.size() - 1);
}

uint32_t AudioMixerConstantBuilder::SetWetLevel(uint32_t effect, float decibels)
{
    const uint32_t parameter = AddParameter(decibels);
    m_Data.effects[effect].wetMixLevelIndex = parameter;
    return parameter;
}

uint32_t AudioMixerConstantBuilder::AddEffectParameter(uint32_t effect, float value)
{
    const uint32_t parameter = AddParameter(value);
    m_Data.effects[effect].parameterIndices.push_back(parameter);
    return parameter;
}

void AudioMixerConstantBuilder::SetSendTarget(uint32_t send, uint32_t target)
{
    m_Data.effects[send].sendTargetEffectIndex = target;
}

uint32_t AudioMixerConstantBuilder::AddSnapshot(const char* name, const GUID& guid)
{
    SnapshotConstantData snapshot;
    snapshot.nameHash = MixerNameHash(name);
    // Starts from the values as added; what SetSnapshotValue changed in an earlier snapshot does
    // not carry over.
    snapshot.values = m_Values;
    m_Data.snapshots.push_back(snapshot);
    m_Data.snapshotGUIDs.push_back(guid);
    MixerConstantBuilding::AppendName(m_Data.snapshotNameBuffer, name);
    return uint32_t(m_Data.snapshots.size() - 1);
}

void AudioMixerConstantBuilder::SetSnapshotValue(uint32_t snapshot, uint32_t parameter, float value)
{
    m_Data.snapshots[snapshot].values[parameter] = value;
}

void AudioMixerConstantBuilder::SetTransitionType(uint32_t snapshot, uint32_t parameter, uint32_t type)
{
    // The two arrays run in parallel, so a call adds one entry to each.
    m_Data.snapshots[snapshot].transitionTypes.push_back(type);
    m_Data.snapshots[snapshot].transitionIndices.push_back(parameter);
}

bool AudioMixerConstantBuilder::Expose(const char* name, uint32_t parameter)
{
    const uint32_t hash = MixerNameHash(name);
    // Exposing the same name twice is refused as well, and a refusal leaves both arrays unchanged.
    for (uint32_t existing : m_Data.exposedParameterNames)
        if (existing == hash)
            return false;
    m_Data.exposedParameterNames.push_back(hash);
    m_Data.exposedParameterIndices.push_back(parameter);
    return true;
}

uint32_t AudioMixerConstantBuilder::AddPluginName(const char* name)
{
    // Entries are counted by their terminators: after "Echo" there is one, so the next name
    // becomes entry 1, effect type 1001.
    uint32_t entries = 0;
    for (char c : m_Data.pluginEffectNameBuffer)
        entries += c == 0 ? 1 : 0;
    MixerConstantBuilding::AppendName(m_Data.pluginEffectNameBuffer, name);
    return entries;
}
