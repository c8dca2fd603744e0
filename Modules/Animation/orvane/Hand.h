#pragma once
// An avatar's hand: the human skeleton node of each of its 15 finger bones (finger f, phalange p at
// 3f + p; -1 when missing), the resets and copies of a hand pose, the finger bones' axes and the
// hand pose's values turned into their rotations.

#include "Modules/Animation/orvane/ClipMuscleConstant.h"

#include <cstdint>

class RuntimeBaseAllocator;

namespace orvane
{
struct AxesSetup;
struct Skeleton;
struct SkeletonPose;

constexpr int32_t kHandBoneCount = 15;

struct Hand
{
    // Every bone missing.
    Hand();
    int32_t m_HandBoneIndex[kHandBoneCount];
    static const char* GetTypeString() { return "Hand"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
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

// Finger bone 0-14's axes set-up.
const AxesSetup& GetHandAxesSetup(int32_t bone);
// Every present finger bone's axes from the global reference pose, aimed at the next phalange (or
// back from the previous one at -0.75 for the last present).
void SetupHandAxes(const Hand& hand, const SkeletonPose& global, Skeleton& skeleton, bool isLeft);
// Each present finger bone's local rotation: the finger's spread (first phalange only) and the
// phalange's stretch as its y and z muscles.
void HandPoseToSkeletonPose(const Hand& hand, const Skeleton& skeleton, const HandPose& pose, SkeletonPose& local);
} // namespace orvane
