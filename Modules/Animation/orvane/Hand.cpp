/*
 * Holds the axes set-up of the 15 finger bones and applies it in two stages. SetupHandAxes first
 * writes each present bone's axes into the skeleton from a reference pose; HandPoseToSkeletonPose
 * then turns a hand pose's values into local rotations on that skeleton. Both walk the same bone
 * numbering, three phalanges per finger, and skip bones whose node is negative.
 */
#include "Modules/Animation/orvane/Hand.h"

#include "Modules/Animation/orvane/MuscleSpace.h"
#include "Modules/Animation/orvane/Skeleton.h"
#include "Modules/Animation/orvane/memory/RuntimeBaseAllocator.h"

#include <algorithm>
#include <new>

namespace orvane
{
namespace
{
AxesSetup FingerAxes(float4 seed, float3 hint, float3 lower, float3 upper, float3 sign)
{
    AxesSetup setup;
    setup.m_Seed = seed;
    setup.m_MainAxisHint = hint;
    setup.m_LimitMinDegrees = lower;
    setup.m_LimitMaxDegrees = upper;
    setup.m_Sign = sign;
    setup.m_Type = 1;
    return setup;
}

// Finger f's phalange p at 3f + p; the inner phalanges of the four fingers share one record.
const AxesSetup kThumbProximal = FingerAxes({ 0, 0.125f, 0.125f, 1 }, { 0, 1, 0, 0 }, { 0, -25, -20, 0 }, { 0, 25, 20, 0 }, { -1, -1, 1, -1 });
// The y limits are 0 here and in kFingerOuter, so the outer phalanges have a range about z alone;
// spread belongs to the proximal ones.
const AxesSetup kThumbOuter = FingerAxes({ 0, -0.2f, 0, 1 }, { 0, 1, 0, 0 }, { 0, 0, -40, 0 }, { 0, 0, 35, 0 }, { -1, 1, 1, -1 });
const AxesSetup kFingerOuter = FingerAxes({ 0, 0, 0.33f, 1 }, { 0, 0, 1, 0 }, { 0, 0, -45, 0 }, { 0, 0, 45, 0 }, { -1, 1, -1, -1 });
const AxesSetup kIndexProximal = FingerAxes({ 0, 0.08f, 0.3f, 1 }, { 0, 0, 1, 0 }, { 0, -20, -50, 0 }, { 0, 20, 50, 0 }, { -1, -1, -1, -1 });
const AxesSetup kMiddleProximal = FingerAxes({ 0, 0.04f, 0.3f, 1 }, { 0, 0, 1, 0 }, { 0, -7.5f, -50, 0 }, { 0, 7.5f, 50, 0 }, { -1, -1, -1, -1 });
// Ring and little finger take 1 as their y sign where index and middle take -1, since they lie on
// the other side of the hand's middle.
const AxesSetup kRingProximal = FingerAxes({ 0, -0.04f, 0.3f, 1 }, { 0, 0, 1, 0 }, { 0, -7.5f, -50, 0 }, { 0, 7.5f, 50, 0 }, { -1, 1, -1, -1 });
const AxesSetup kLittleProximal = FingerAxes({ 0, -0.08f, 0.3f, 1 }, { 0, 0, 1, 0 }, { 0, -20, -50, 0 }, { 0, 20, 50, 0 }, { -1, 1, -1, -1 });
// Bone 4, for example, is finger 1, phalange 1, and finds kFingerOuter.
const AxesSetup* const kHandAxes[kHandBoneCount] = {
    &kThumbProximal,  &kThumbOuter,  &kThumbOuter,  &kIndexProximal,  &kFingerOuter, &kFingerOuter, &kMiddleProximal, &kFingerOuter,
    &kFingerOuter,    &kRingProximal, &kFingerOuter, &kFingerOuter, &kLittleProximal, &kFingerOuter, &kFingerOuter,
};

// Each phalange's stretch among the finger's four values ("1 Stretched", "2 Stretched", "3 Stretched").
const int32_t kPhalangeStretch[3] = { 0, 2, 3 };
// The spread sits at 1 among the finger's four values, which is why the stretches above skip from
// 0 to 2.
const int32_t kFingerSpread = 1;
} // namespace

Hand::Hand()
{
    // 0 is a valid node, so a missing bone needs -1.
    std::fill(m_HandBoneIndex, m_HandBoneIndex + kHandBoneCount, -1);
}

Hand* CreateHand(RuntimeBaseAllocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(Hand), alignof(Hand));
    return memory == nullptr ? nullptr : new (memory) Hand;
}

void DestroyHand(Hand* hand, RuntimeBaseAllocator& allocator)
{
    // A hand holds indices and owns nothing, so releasing its memory is enough.
    allocator.Deallocate(hand);
}

void InitHandPose(HandPose& pose)
{
    pose = HandPose();
}

void CopyHandPoseDoFs(const HandPose& source, HandPose& destination)
{
    std::copy(source.m_DoFArray, source.m_DoFArray + kHandDoFCount, destination.m_DoFArray);
}

const AxesSetup& GetHandAxesSetup(int32_t bone)
{
    // The index is not checked; the caller must pass 0 to 14.
    return *kHandAxes[bone];
}

void SetupHandAxes(const Hand& hand, const SkeletonPose& global, Skeleton& skeleton, bool isLeft)
{
    for (int32_t bone = 0; bone < kHandBoneCount; ++bone)
    {
        const int32_t node = hand.m_HandBoneIndex[bone];
        if (node < 0)
            continue;
        const int32_t phalange = bone % 3;
        // Aim at the next phalange; the last one present aims back from the previous.
        int32_t reference = -1;
        float factor = 1;
        // The phalange tests keep the neighbour within the same finger: bone 2 must not aim at
        // bone 3, which begins the next finger, nor bone 14 at an entry past the array.
        if (phalange < 2 && hand.m_HandBoneIndex[bone + 1] >= 0)
            reference = hand.m_HandBoneIndex[bone + 1];
        else if (phalange > 0 && hand.m_HandBoneIndex[bone - 1] >= 0)
        {
            reference = hand.m_HandBoneIndex[bone - 1];
            factor = -0.75f;
        }
        // The reference is still -1 when neither neighbour is present. With bones 0 and 1 but no
        // 2, bone 0 aims at 1 with factor 1, and bone 1 aims back at 0 with -0.75.
        SetupBoneAxes(skeleton, global, *kHandAxes[bone], node, reference, isLeft, float4{ factor, factor, factor, factor });
    }
}

void HandPoseToSkeletonPose(const Hand& hand, const Skeleton& skeleton, const HandPose& pose, SkeletonPose& local)
{
    for (int32_t bone = 0; bone < kHandBoneCount; ++bone)
    {
        const int32_t node = hand.m_HandBoneIndex[bone];
        if (node < 0)
            continue;
        const int32_t finger = bone / 3, phalange = bone % 3;
        const float* values = pose.m_DoFArray + 4 * finger;
        const float spread = phalange == 0 ? values[kFingerSpread] : 0.0f;
        // Finger 2's values start at 8, so its phalange 1 reads its stretch from value 10. The x
        // muscle is 0: fingers have no twist.
        MusclesToBoneRotation(skeleton, local, float4{ 0, spread, values[kPhalangeStretch[phalange]], 0 }, node);
    }
}
} // namespace orvane
