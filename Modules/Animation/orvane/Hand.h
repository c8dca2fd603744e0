#pragma once
// An avatar's hand: the human skeleton node of each of its 15 finger bones (finger f, phalange p at
// 3f + p; -1 when missing), and the resets and copies of a hand pose.

#include "Modules/Animation/orvane/ClipMuscleConstant.h"

#include <cstdint>

class RuntimeBaseAllocator;

namespace orvane
{
constexpr int32_t kHandBoneCount = 15;

struct Hand
{
    int32_t m_HandBoneIndex[kHandBoneCount];
};
static_assert(sizeof(Hand) == 60);

// Every bone missing; null when the allocation fails.
Hand* CreateHand(RuntimeBaseAllocator& allocator);
// Null accepted.
void DestroyHand(Hand* hand, RuntimeBaseAllocator& allocator);

// Identity grab transform, every value 0.
void InitHandPose(HandPose& pose);
// The 20 finger values only.
void CopyHandPoseDoFs(const HandPose& source, HandPose& destination);
} // namespace orvane
