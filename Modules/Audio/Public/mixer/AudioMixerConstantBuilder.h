#pragma once
// Builds the stored form of a mixer's constant from a plain description: groups with their
// volume and pitch, effects in each group (linked in the order added), snapshots, exposed
// parameters. Parameters are numbered in the order they are added; a parameter added after a
// snapshot gets its value in every snapshot. The data builder writes mixers with it.

#include "Modules/Audio/Public/mixer/AudioMixerConstantData.h"

class AudioMixerConstantBuilder
{
public:
    AudioMixerConstantBuilder();

    // A parameter with the value in every snapshot; its index.
    uint32_t AddParameter(float value);
    // A group (parent -1: the master, which must come first) with its volume (dB) and pitch
    // parameters; its index.
    uint32_t AddGroup(const char* name, int32_t parent, const GUID& guid, float volumeDecibels = 0.0f, float pitch = 1.0f);
    // An effect at the end of group's chain; its index.
    uint32_t AddEffect(uint32_t group, int32_t type, const GUID& guid = GUID());
    // The effect's wet level parameter (dB); its parameter index.
    uint32_t SetWetLevel(uint32_t effect, float decibels);
    // The effect's next own parameter; its parameter index.
    uint32_t AddEffectParameter(uint32_t effect, float value);
    void SetSendTarget(uint32_t send, uint32_t target);
    // A snapshot holding the values as they stand; its index.
    uint32_t AddSnapshot(const char* name, const GUID& guid = GUID());
    void SetSnapshotValue(uint32_t snapshot, uint32_t parameter, float value);
    void SetTransitionType(uint32_t snapshot, uint32_t parameter, uint32_t type);
    // False when another exposed name has the same CRC-32 (names are found by it alone).
    bool Expose(const char* name, uint32_t parameter);
    // An entry of the plug-in effects' names; its entry number (type 1000 + entry).
    uint32_t AddPluginName(const char* name);

    AudioMixerConstantData& Data() { return m_Data; }

private:
    AudioMixerConstantData m_Data;
    dynamic_array<float> m_Values;
};
