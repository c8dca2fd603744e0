#pragma once
// AudioMixerSnapshot: the type a mixer's stored snapshot references name. The player has no
// snapshot objects: the type is never registered, so such a reference never resolves, and the
// mixer picks snapshots by index or by name (its constant holds the names' CRC-32).

#include "Runtime/BaseClasses/NamedObject.h"

class AudioMixerSnapshot : public NamedObject
{
    TRELM_DECLARE_OBJECT_CLASS(AudioMixerSnapshot, NamedObject)
public:
    explicit AudioMixerSnapshot(MemLabelId label) : NamedObject(label) {}

protected:
    ~AudioMixerSnapshot() override {}
};
