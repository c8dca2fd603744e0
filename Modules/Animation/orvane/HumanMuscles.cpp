#include "Modules/Animation/orvane/Hand.h"
#include "Modules/Animation/orvane/Human.h"
#include "Modules/Animation/orvane/MuscleSpace.h"
#include "Modules/Animation/orvane/Skeleton.h"

namespace orvane
{
namespace
{
// The muscles turning each bone about its z, y and x axes (-1: the axis has none). Muscle numbers
// follow the muscle name table: 0-8 spine, chest and upper chest, 9-14 neck and head, 15-20 eyes
// and jaw, 21-28 left leg, 29-36 right leg, 37-45 left arm, 46-54 right arm.
const int32_t kBoneMuscles[kHumanBoneCount][3] = {
    { -1, -1, -1 }, // Hips
    { 21, 22, 23 }, { 29, 30, 31 }, // upper legs
    { 24, -1, 25 }, { 32, -1, 33 }, // lower legs
    { 26, 27, -1 }, { 34, 35, -1 }, // feet
    { 0, 1, 2 },    { 3, 4, 5 },    { 6, 7, 8 }, // spine, chest, upper chest
    { 9, 10, 11 },  { 12, 13, 14 }, // neck, head
    { 37, 38, -1 }, { 46, 47, -1 }, // shoulders
    { 39, 40, 41 }, { 48, 49, 50 }, // upper arms
    { 42, -1, 43 }, { 51, -1, 52 }, // lower arms
    { 44, 45, -1 }, { 53, 54, -1 }, // hands
    { 28, -1, -1 }, { 36, -1, -1 }, // toes
    { 15, 16, -1 }, { 17, 18, -1 }, { 19, 20, -1 }, // eyes, jaw
};

// When bone is missing, muscle source (then zeroed) times factor is added to destination.
struct MuscleMove
{
    int32_t bone, destination, source;
    float factor;
};
const MuscleMove kMissingBoneMoves[] = {
    { kNeck, 12, 9, 1 },         { kNeck, 13, 10, 1 },         { kNeck, 14, 11, 1 },
    { kUpperChest, 3, 6, 0.5f }, { kUpperChest, 4, 7, 0.5f },  { kUpperChest, 5, 8, 0.5f },
    { kChest, 0, 3, 1 },         { kChest, 1, 4, 1 },          { kChest, 2, 5, 1 },
    { kLeftShoulder, 39, 37, 0.15f }, { kLeftShoulder, 40, 38, 0.28125f },
    { kRightShoulder, 48, 46, 0.15f }, { kRightShoulder, 49, 47, 0.28125f },
};
} // namespace

int32_t GetHumanBoneMuscle(int32_t bone, int32_t axis)
{
    return kBoneMuscles[bone][2 - axis];
}

void HumanMusclesToSkeleton(const Human& human, const HumanPose& pose, SkeletonPose& local)
{
    const Skeleton* skeleton = human.m_HumanSkeleton.Get();
    if (skeleton == nullptr)
        return;
    auto muscle = [&](int32_t index) { return index < 0 ? 0.0f : pose.m_DoFArray[index]; };
    for (int32_t bone = 1; bone < kHumanBoneCount; ++bone)
    {
        const int32_t node = human.m_BoneNode[bone];
        if (node < 0)
            continue;
        const int32_t* zyx = kBoneMuscles[bone];
        MusclesToBoneRotation(*skeleton, local, float4{ muscle(zyx[2]), muscle(zyx[1]), muscle(zyx[0]), 0 }, node);
    }
    if (human.m_HasLeftHand && !human.m_LeftHand.IsNull())
        HandPoseToSkeletonPose(*human.m_LeftHand.Get(), *skeleton, pose.m_LeftHandPose, local);
    if (human.m_HasRightHand && !human.m_RightHand.IsNull())
        HandPoseToSkeletonPose(*human.m_RightHand.Get(), *skeleton, pose.m_RightHandPose, local);
}

void HumanFixMissingBoneMuscles(const Human& human, HumanPose& pose)
{
    for (const MuscleMove& move : kMissingBoneMoves)
    {
        if (human.m_BoneNode[move.bone] >= 0)
            continue;
        pose.m_DoFArray[move.destination] += move.factor * pose.m_DoFArray[move.source];
        pose.m_DoFArray[move.source] = 0;
    }
}
} // namespace orvane
