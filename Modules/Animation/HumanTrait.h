#pragma once
// The human trait names an avatar description matches its bones against: the 25 body bones in
// trait order and the 15 bones of each hand ("Left Index Intermediate").

#include "Runtime/Core/Containers/String.h"

#include <cstdint>

class HumanTrait
{
public:
    static int32_t GetBodyBoneCount();
    // Empty outside 0-24.
    static core::string GetBodyBoneName(int32_t index);
    static int32_t GetHandBoneCount();
    // finger index / 3, phalange index % 3; outside 0-14 the side's prefix alone.
    static core::string GetLeftHandBoneName(int32_t index);
    static core::string GetRightHandBoneName(int32_t index);
};
