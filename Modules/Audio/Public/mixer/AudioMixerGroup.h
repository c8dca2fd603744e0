#pragma once
// AudioMixerGroup (class 273): the mixer group a source's output reference names. The mixers do
// not exist in this build yet: the class is only the reference's target type (abstract, so no
// stored group is made), and a reference to it resolves to null, which routes the source to the
// default output group.

#include "Runtime/BaseClasses/NamedObject.h"

class AudioMixerGroup : public NamedObject
{
    TRELM_DECLARE_OBJECT_CLASS(AudioMixerGroup, NamedObject)
public:
    explicit AudioMixerGroup(MemLabelId label) : NamedObject(label) {}

protected:
    ~AudioMixerGroup() override {}
};
