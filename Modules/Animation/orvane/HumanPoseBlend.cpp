/*
 * Combines human poses part by part. A shared walker visits the channels a mask selects, and each
 * operation hands it three small functions, one for transforms, one for scalars and one for
 * translations. Averaging takes a sequence of calls: clear once, accumulate each input with its
 * weight, then finish with the sum of those weights. Until the finish, root and goal rotations are
 * plain weighted sums and not unit quaternions. The layer blends and the mirror work on a finished
 * pose and keep no state between calls.
 */
#include "Modules/Animation/orvane/HumanPoseBlend.h"

#include "Modules/Animation/orvane/HumanPoseArithmetic.h"
#include "Modules/Animation/orvane/XformMath.h"

#include <algorithm>
#include <utility>

namespace orvane
{
namespace
{
// b in a's hemisphere: negated when dot(a, b) < 0.
float4 SameHemisphere(const float4& b, const float4& a)
{
    return Dot4(a, b) < 0.0f ? -b : b;
}

// Every part of pose the mask selects, with the layer's matching part: transforms, scalar values
// and translations.
template<class XformOp, class ValueOp, class TDoFOp>
void ForEachMaskedPart(HumanPose& pose, const HumanPose& layer, const HumanPoseMask& mask, XformOp onXform, ValueOp onValue, TDoFOp onTDoF)
{
    if (mask.Test(kMaskRoot))
        onXform(pose.m_RootX, layer.m_RootX);
    for (int32_t m = 0; m < kMuscleCount; ++m)
        if (mask.Test(kMaskMuscle + m))
            onValue(pose.m_DoFArray[m], layer.m_DoFArray[m]);
    for (int32_t g = 0; g < kGoalCount; ++g)
        if (mask.Test(kMaskGoal + g))
            onXform(pose.m_GoalArray[g].m_X, layer.m_GoalArray[g].m_X);
    for (int32_t j = 0; j < kHandDoFCount; ++j)
    {
        // One bit covers all fingers of a hand, while muscles, goals and translations have a bit
        // for each element.
        if (mask.Test(kMaskLeftFingers))
            onValue(pose.m_LeftHandPose.m_DoFArray[j], layer.m_LeftHandPose.m_DoFArray[j]);
        if (mask.Test(kMaskRightFingers))
            onValue(pose.m_RightHandPose.m_DoFArray[j], layer.m_RightHandPose.m_DoFArray[j]);
    }
    for (int32_t t = 0; t < kTDoFCount; ++t)
        if (mask.Test(kMaskTDoF + t))
            onTDoF(pose.m_TDoFArray[t], layer.m_TDoFArray[t]);
}

void MultiplyMuscles(float* muscles, const float* signs, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        muscles[i] *= signs[i];
}

void SwapRanges(float* values, int32_t a, int32_t b, int32_t count)
{
    // The two ranges must not overlap, as std::swap_ranges requires.
    std::swap_ranges(values + a, values + a + count, values + b);
}

void MirrorXform(xform& x)
{
    // Both products are taken component by component, so this flips signs and is no quaternion
    // multiplication. The scale is left alone.
    x.t = ToFloat3(ToFloat4(x.t) * kMirrorPosition);
    x.q = x.q * kMirrorRotation;
}
} // namespace

void HumanPoseClearForAccumulation(HumanPose& pose)
{
    // A zero quaternion, not the identity, so that the first input enters the sum without a bias.
    // The scale is 1 because accumulation never writes it.
    const xform zero{ float3(), float4{ 0, 0, 0, 0 }, float3{ 1, 1, 1, 1 } };
    pose.m_RootX = zero;
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_X = zero;
    std::fill(pose.m_LeftHandPose.m_DoFArray, pose.m_LeftHandPose.m_DoFArray + kHandDoFCount, 0.0f);
    std::fill(pose.m_RightHandPose.m_DoFArray, pose.m_RightHandPose.m_DoFArray + kHandDoFCount, 0.0f);
    std::fill(pose.m_DoFArray, pose.m_DoFArray + kMuscleCount, 0.0f);
    std::fill(pose.m_TDoFArray, pose.m_TDoFArray + kTDoFCount, float3());
}

void HumanPoseAccumulate(HumanPose& pose, const HumanPose& input, float w)
{
    HumanPoseMask all = HumanPoseFullMask();
    ForEachMaskedPart(
        pose, input, all,
        [w](xform& a, const xform& b) {
            a.t = ToFloat3(ToFloat4(a.t) + ToFloat4(b.t) * w);
            // Against the cleared zero rotation the dot product is 0, so the first input keeps its
            // sign and sets the hemisphere for later ones. Adding q and then -q at 0.5 each gives
            // 0.5q + 0.5q = q instead of cancelling out.
            a.q = a.q + SameHemisphere(b.q, a.q) * w;
        },
        [w](float& a, float b) { a += w * b; }, [w](float3& a, const float3& b) { a = ToFloat3(ToFloat4(a) + ToFloat4(b) * w); });
}

void HumanPoseFinishAccumulation(HumanPose& pose, float totalWeight)
{
    // A total of 0.25 adds 0.75 to w, and a total of 1.5 adds nothing. With nothing accumulated
    // the zero quaternion becomes (0, 0, 0, 1), so the normalisation has a length to divide by.
    const float c = std::clamp(1.0f - totalWeight, 0.0f, 1.0f);
    const float4 fill{ 0, 0, 0, c };
    pose.m_RootX.q = QuaternionNormalize(pose.m_RootX.q + fill);
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_X.q = QuaternionNormalize(goal.m_X.q + fill);
}

void HumanPoseResetOutsideMask(HumanPose& pose, const HumanPoseMask& mask)
{
    HumanPoseMask outside;
    for (int32_t bit = 0; bit < kMaskBitCount; ++bit)
        outside.Set(bit, !mask.Test(bit));
    // The pose stands in for the layer too, since the reset functions ignore their second
    // argument.
    ForEachMaskedPart(
        pose, pose, outside, [](xform& a, const xform&) { a = xform(); }, [](float& a, float) { a = 0; }, [](float3& a, const float3&) { a = float3(); });
}

void HumanPoseBlend(HumanPose& pose, const HumanPose& layer, const HumanPoseMask& mask, float w)
{
    // Written as a negated comparison so that a NaN weight returns here as well; w <= 0 would let
    // it through.
    if (!(w > 0.0f))
        return;
    if (w >= 1.0f)
    {
        ForEachMaskedPart(
            pose, layer, mask, [](xform& a, const xform& b) { a = b; }, [](float& a, float b) { a = b; }, [](float3& a, const float3& b) { a = b; });
        return;
    }
    ForEachMaskedPart(
        pose, layer, mask,
        [w](xform& a, const xform& b) {
            a.t = ToFloat3(ToFloat4(a.t) + (ToFloat4(b.t) - ToFloat4(a.t)) * w);
            // Interpolates along the shorter arc and normalises, because the straight line between
            // two unit quaternions runs inside the unit sphere.
            a.q = QuaternionNormalize(a.q + (SameHemisphere(b.q, a.q) - a.q) * w);
            a.s = ToFloat3(ToFloat4(a.s) + (ToFloat4(b.s) - ToFloat4(a.s)) * w);
        },
        [w](float& a, float b) { a = (1.0f - w) * a + w * b; },
        [w](float3& a, const float3& b) { a = ToFloat3(ToFloat4(a) * (1.0f - w) + ToFloat4(b) * w); });
}

void HumanPoseAdditiveBlend(HumanPose& pose, const HumanPose& layer, const HumanPoseMask& mask, float w)
{
    if (!(w > 0.0f))
        return;
    ForEachMaskedPart(
        pose, layer, mask,
        [w](xform& a, const xform& b) {
            // The position must come first: it needs the rotation from before the layer is
            // applied. The layer's offset is weighted, stretched by the pose's scale and turned
            // into its frame, so an offset of 1 along x at weight 0.5 under scale 2 and no
            // rotation moves the pose by 1.
            a.t = ToFloat3(ToFloat4(a.t) + QuaternionRotate(a.q, ToFloat4(b.t) * w * ToFloat4(a.s)));
            a.q = QuaternionMultiply(a.q, QuaternionWeight(b.q, w));
        },
        [w](float& a, float b) { a += w * b; }, [w](float3& a, const float3& b) { a = ToFloat3(ToFloat4(a) + ToFloat4(b) * w); });
}

void HumanPoseMirror(HumanPose& pose)
{
    static const float kTorsoSigns[9] = { 1, -1, -1, 1, -1, -1, 1, -1, -1 };
    static const float kHeadSigns[12] = { 1, -1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1 };
    // Muscles 0 to 20 have no partner on the other side and only change sign; those from 21 up
    // trade places with their signs kept.
    MultiplyMuscles(pose.m_DoFArray, kTorsoSigns, 9);
    MultiplyMuscles(pose.m_DoFArray + 9, kHeadSigns, 12);
    SwapRanges(pose.m_DoFArray, 37, 46, 9);
    SwapRanges(pose.m_DoFArray, 21, 29, 8);
    std::swap(pose.m_GoalArray[0].m_X, pose.m_GoalArray[1].m_X);
    std::swap(pose.m_GoalArray[2].m_X, pose.m_GoalArray[3].m_X);
    MirrorXform(pose.m_RootX);
    for (HumanGoal& goal : pose.m_GoalArray)
        MirrorXform(goal.m_X);
    // Half-turns about y and z, multiplied on the right and so applied in each goal's own frame
    // after the reflection.
    const float4 feetTurn{ 0, 1, 0, 0 }, handsTurn{ 0, 0, 1, 0 };
    for (int32_t g = 0; g < kGoalCount; ++g)
        pose.m_GoalArray[g].m_X.q = QuaternionNormalize(QuaternionMultiply(pose.m_GoalArray[g].m_X.q, g < 2 ? feetTurn : handsTurn));
    std::swap_ranges(pose.m_LeftHandPose.m_DoFArray, pose.m_LeftHandPose.m_DoFArray + kHandDoFCount, pose.m_RightHandPose.m_DoFArray);
    for (float3& offset : pose.m_TDoFArray)
        offset = ToFloat3(ToFloat4(offset) * kMirrorPosition);
    // The offsets are already reflected, so the paired ones only trade places: 5-8 with 9-12, then
    // 13-16 with 17-20. Offsets 0-4 stay where they are.
    std::swap_ranges(pose.m_TDoFArray + 5, pose.m_TDoFArray + 9, pose.m_TDoFArray + 9);
    std::swap_ranges(pose.m_TDoFArray + 13, pose.m_TDoFArray + 17, pose.m_TDoFArray + 17);
}
} // namespace orvane
