#pragma once
// Reads and writes a legacy Animation's states as 12-byte records (enabled, weight bits, time) in
// state order, for the module registry's network provider slot.

#include "Runtime/Interfaces/IAnimationStateNetworkProvider.h"

class AnimationStateNetworkProvider final : public IAnimationStateNetworkProvider
{
public:
    int GetStateCount(Object& animation) override;
    void GetStates(Object& animation, AnimationStateRecord* records, int count) override;
    void SetStates(Object& animation, const AnimationStateRecord* records, int count) override;
};
