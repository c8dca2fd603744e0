#pragma once
// AudioMixerGroup (class 273): the asset naming one group of a mixer. A source's output and a
// mixer's output refer to it; the owning mixer finds the group's kit channel group by the
// group's GUID. A group made from code (awake mode bit 4) gets a fresh random, non-zero GUID;
// a group read from data keeps its stored one.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/dynamic_array.h"

class AudioMixer;

class AudioMixerGroup : public NamedObject
{
    TRELM_DECLARE_OBJECT_CLASS(AudioMixerGroup, NamedObject)
    TRELM_DECLARE_SERIALIZE(AudioMixerGroup)
public:
    explicit AudioMixerGroup(MemLabelId label);

    void AwakeFromLoad(int mode) override;

    AudioMixer* GetAudioMixer() const;
    PPtr<AudioMixer> GetAudioMixerPPtr() const { return m_AudioMixer; }
    void SetAudioMixer(AudioMixer* mixer);
    const GUID& GetGroupID() const { return m_GroupID; }
    void SetGroupID(const GUID& id) { m_GroupID = id; }
    dynamic_array<PPtr<AudioMixerGroup>>& GetChildren() { return m_Children; }

protected:
    ~AudioMixerGroup() override {}

private:
    dynamic_array<PPtr<AudioMixerGroup>> m_Children;
    PPtr<AudioMixer> m_AudioMixer;
    GUID m_GroupID;
};

// 16 random bytes from the system's random device, drawn again while all are zero.
GUID NewAudioMixerGroupID();
