#pragma once
// The legacy animation's states as fixed records for network synchronisation, reached through the
// module registry's slot (GetIAnimationStateNetworkProvider). animation is an Animation component.
// Main thread only.

#include <cstdint>

class Object;

struct AnimationStateRecord
{
    uint8_t enabled;
    uint8_t padding[3];
    uint32_t weightBits; // the state's float weight, bit for bit
    float time;
};
static_assert(sizeof(AnimationStateRecord) == 12, "a state record is 12 bytes");

class IAnimationStateNetworkProvider
{
public:
    virtual int GetStateCount(Object& animation) = 0;
    // count above GetStateCount is refused (nothing read or written); 0 or less does nothing.
    virtual void GetStates(Object& animation, AnimationStateRecord* records, int count) = 0;
    virtual void SetStates(Object& animation, const AnimationStateRecord* records, int count) = 0;

protected:
    ~IAnimationStateNetworkProvider() = default;
};
