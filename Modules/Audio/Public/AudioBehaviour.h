#pragma once
// AudioBehaviour (class 180, abstract): the base of the audio components; it adds nothing to
// Behaviour but the place in the class tree.

#include "Runtime/GameCode/Behaviour.h"

class AudioBehaviour : public Behaviour
{
    TRELM_DECLARE_OBJECT_CLASS(AudioBehaviour, Behaviour)
public:
    explicit AudioBehaviour(MemLabelId label) : Behaviour(label) {}

protected:
    ~AudioBehaviour() override {}
};
