/*
 * Rebuilds humanoid poses from clip curves and combines them channel by channel. Both read
 * functions share one template and differ only in the small reader object that supplies curve
 * values and transforms. Add, subtract and scale send the plain floats through one shared walk and
 * treat the root and goals as transforms, where operand order matters. None of the three writes
 * look-at, goal weights, hints or the hands' grab data, so the destination keeps its own.
 */
#include "Modules/Animation/orvane/HumanPoseArithmetic.h"

#include "Modules/Animation/orvane/ClipMuscleConstantOps.h"
#include "Modules/Animation/orvane/XformMath.h"

#include <algorithm>

namespace orvane
{
namespace
{
const float4 kUnitScale{ 1, 1, 1, 1 };

// Covers the whole hand, including the grab transform and scalars that ClearChannelValues leaves
// alone.
void ClearHand(HandPose& hand)
{
    hand.m_GrabX = xform();
    std::fill(hand.m_DoFArray, hand.m_DoFArray + kHandDoFCount, 0.0f);
    hand.m_Override = hand.m_CloseOpen = hand.m_InOut = hand.m_Grab = 0;
}

// The part both public clears share. Goals lose only their transform here, which is why
// HumanPoseClear goes on to zero weights and hints itself.
void ClearChannelValues(HumanPose& pose)
{
    pose.m_RootX = xform();
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_X = xform();
    pose.m_LookAtPosition = float3();
    pose.m_LookAtWeight = float4();
    std::fill(pose.m_LeftHandPose.m_DoFArray, pose.m_LeftHandPose.m_DoFArray + kHandDoFCount, 0.0f);
    std::fill(pose.m_RightHandPose.m_DoFArray, pose.m_RightHandPose.m_DoFArray + kHandDoFCount, 0.0f);
    std::fill(pose.m_DoFArray, pose.m_DoFArray + kMuscleCount, 0.0f);
    std::fill(pose.m_TDoFArray, pose.m_TDoFArray + kTDoFCount, float3());
}

// Read serves two kinds of index: its call operator takes a curve number already looked up in
// m_IndexArray, while its Xform takes the binding slot of the first component. Mixing them up
// would read the wrong curve.
template<class Value>
void ReadPose(const ClipMuscleConstant& constant, Value read, HumanPose& pose)
{
    auto v = [&](int32_t k) {
        // The -1 test comes before the reader is called, so a reader never indexes its array with
        // an unbound channel.
        const int32_t curve = constant.m_IndexArray[k];
        return curve == -1 ? 0.0f : read(curve);
    };
    pose.m_RootX = read.Xform(kBindingRoot);
    for (int32_t g = 0; g < kGoalCount; ++g)
    {
        // Each goal spans seven slots, position then rotation, so goal 2 starts at kBindingGoal +
        // 14. Copying only t and q keeps the scale already in the goal, whereas the root above is
        // replaced whole.
        const xform x = read.Xform(kBindingGoal + 7 * g);
        pose.m_GoalArray[g].m_X.t = x.t;
        pose.m_GoalArray[g].m_X.q = x.q;
    }
    for (int32_t m = 0; m < kMuscleCount; ++m)
        pose.m_DoFArray[m] = v(kBindingMuscle + m);
    for (int32_t j = 0; j < kHandDoFCount; ++j)
    {
        pose.m_LeftHandPose.m_DoFArray[j] = v(kBindingLeftFinger + j);
        pose.m_RightHandPose.m_DoFArray[j] = v(kBindingRightFinger + j);
    }
    for (int32_t t = 0; t < kTDoFCount; ++t)
        pose.m_TDoFArray[t] = float3{ v(kBindingTDoF + 3 * t), v(kBindingTDoF + 3 * t + 1), v(kBindingTDoF + 3 * t + 2), 0 };
}

struct ValuesReader
{
    const ClipMuscleConstant& constant;
    const float* values;
    // There is no null check here, unlike in StartReader: values must hold an entry for each bound
    // curve index.
    float operator()(int32_t curve) const { return values[curve]; }
    xform Xform(int32_t first) const { return ReadXform(constant, values, first); }
};

struct StartReader
{
    const ClipMuscleConstant& constant;
    const ValueDelta* deltas;
    // A null delta array reads as 0 even for bound curves.
    float operator()(int32_t curve) const { return deltas == nullptr ? 0.0f : deltas[curve].m_Start; }
    xform Xform(int32_t first) const { return ReadDeltaXform(constant, deltas, false, first); }
};

void CopyValues(const float* from, float* to, int32_t count) { std::copy(from, from + count, to); }

// The values a pose holds per channel outside its transforms, as one walk: muscles, both hands'
// fingers, translations (x, y, z, w).
template<class Op>
void ForEachValue(HumanPose& destination, const HumanPose& a, const HumanPose& b, Op op)
{
    for (int32_t m = 0; m < kMuscleCount; ++m)
        destination.m_DoFArray[m] = op(a.m_DoFArray[m], b.m_DoFArray[m]);
    for (int32_t j = 0; j < kHandDoFCount; ++j)
    {
        destination.m_LeftHandPose.m_DoFArray[j] = op(a.m_LeftHandPose.m_DoFArray[j], b.m_LeftHandPose.m_DoFArray[j]);
        destination.m_RightHandPose.m_DoFArray[j] = op(a.m_RightHandPose.m_DoFArray[j], b.m_RightHandPose.m_DoFArray[j]);
    }
    for (int32_t t = 0; t < kTDoFCount; ++t)
    {
        const float3 &x = a.m_TDoFArray[t], &y = b.m_TDoFArray[t];
        // All four results are computed before the assignment, so x or y may refer to the element
        // being written.
        destination.m_TDoFArray[t] = float3{ op(x.x, y.x), op(x.y, y.y), op(x.z, y.z), op(x.w, y.w) };
    }
}

// Gives a as seen from b, so XformMul(b, result) restores a's position and rotation when b has
// unit scale and a unit quaternion. With a at (3,0,0) and b at (1,0,0) turned +90 degrees about z,
// the offset (2,0,0) becomes (0,-2,0). The conjugate stands in for the inverse, which holds only
// for a normalised b.q.
xform XformSub(const xform& a, const xform& b)
{
    const float4 conj = QuaternionConjugate(b.q);
    return XformOf(QuaternionRotate(conj, ToFloat4(a.t) - ToFloat4(b.t)), QuaternionMultiply(conj, a.q), kUnitScale);
}
} // namespace

HumanPoseMask HumanPoseFullMask()
{
    HumanPoseMask mask;
    mask.m_Words[0] = mask.m_Words[1] = 0xFFFFFFFFu;
    // The low 19 bits, since 64 + 19 = kMaskBitCount; a new mask channel has to widen this too.
    mask.m_Words[2] = 0x7FFFFu;
    return mask;
}

void HumanPoseClear(HumanPose& pose)
{
    ClearChannelValues(pose);
    for (HumanGoal& goal : pose.m_GoalArray)
    {
        goal.m_WeightT = goal.m_WeightR = goal.m_HintWeightT = 0;
        goal.m_HintT = float3();
    }
    ClearHand(pose.m_LeftHandPose);
    ClearHand(pose.m_RightHandPose);
}

void HumanPoseClearValues(HumanPose& pose)
{
    ClearChannelValues(pose);
}

void ReadHumanPose(const ClipMuscleConstant& constant, const float* values, HumanPose& pose)
{
    ReadPose(constant, ValuesReader{ constant, values }, pose);
}

void ReadHumanPoseFromValueDeltaStart(const ClipMuscleConstant& constant, const ValueDelta* deltas, HumanPose& pose)
{
    ReadPose(constant, StartReader{ constant, deltas }, pose);
}

void HumanPoseCopy(HumanPose& destination, const HumanPose& source, bool skipRootAndGoals)
{
    if (!skipRootAndGoals)
    {
        destination.m_RootX = source.m_RootX;
        destination.m_LookAtPosition = source.m_LookAtPosition;
        destination.m_LookAtWeight = source.m_LookAtWeight;
        std::copy(source.m_GoalArray, source.m_GoalArray + kGoalCount, destination.m_GoalArray);
    }
    // For the hands only finger values are copied, whatever skipRootAndGoals says; the
    // destination's grab transforms and scalars stay.
    CopyValues(source.m_DoFArray, destination.m_DoFArray, kMuscleCount);
    CopyValues(source.m_LeftHandPose.m_DoFArray, destination.m_LeftHandPose.m_DoFArray, kHandDoFCount);
    CopyValues(source.m_RightHandPose.m_DoFArray, destination.m_RightHandPose.m_DoFArray, kHandDoFCount);
    std::copy(source.m_TDoFArray, source.m_TDoFArray + kTDoFCount, destination.m_TDoFArray);
}

void HumanPoseCopyMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask)
{
    // The comparison covers whole words. Clearing a single bit therefore also stops goal weights,
    // hints and look-at from being copied, because only the plain copy carries them.
    if (mask == HumanPoseFullMask())
    {
        HumanPoseCopy(destination, source, false);
        return;
    }
    for (int32_t m = 0; m < kMuscleCount; ++m)
        destination.m_DoFArray[m] = mask.Test(kMaskMuscle + m) ? source.m_DoFArray[m] : 0.0f;
    // One bit switches a whole hand, so fingers cannot be masked separately.
    auto fingers = [](HandPose& to, const HandPose& from, bool on) {
        for (int32_t j = 0; j < kHandDoFCount; ++j)
            to.m_DoFArray[j] = on ? from.m_DoFArray[j] : 0.0f;
    };
    fingers(destination.m_LeftHandPose, source.m_LeftHandPose, mask.Test(kMaskLeftFingers));
    fingers(destination.m_RightHandPose, source.m_RightHandPose, mask.Test(kMaskRightFingers));
    for (int32_t g = 0; g < kGoalCount; ++g)
        destination.m_GoalArray[g].m_X = mask.Test(kMaskGoal + g) ? source.m_GoalArray[g].m_X : xform();
    destination.m_RootX = mask.Test(kMaskRoot) ? source.m_RootX : xform();
    for (int32_t t = 0; t < kTDoFCount; ++t)
        destination.m_TDoFArray[t] = mask.Test(kMaskTDoF + t) ? source.m_TDoFArray[t] : float3();
}

void HumanPoseAdd(HumanPose& destination, const HumanPose& a, const HumanPose& b)
{
    // The product does not commute: b is applied within a's frame. To undo HumanPoseSub(d, a, b),
    // pass b first and d second.
    for (int32_t g = 0; g < kGoalCount; ++g)
        destination.m_GoalArray[g].m_X = XformMul(a.m_GoalArray[g].m_X, b.m_GoalArray[g].m_X);
    ForEachValue(destination, a, b, [](float x, float y) { return x + y; });
    destination.m_RootX = XformMul(a.m_RootX, b.m_RootX);
}

void HumanPoseSub(HumanPose& destination, const HumanPose& a, const HumanPose& b)
{
    for (int32_t g = 0; g < kGoalCount; ++g)
        destination.m_GoalArray[g].m_X = XformSub(a.m_GoalArray[g].m_X, b.m_GoalArray[g].m_X);
    ForEachValue(destination, a, b, [](float x, float y) { return x - y; });
    destination.m_RootX = XformSub(a.m_RootX, b.m_RootX);
}

xform XformScale(const xform& x, float w)
{
    // The turn does not scale linearly in angle. For a quarter turn at w = 0.5, the vector part
    // halves against an unchanged w, giving 2 atan(0.5), about 53 degrees rather than 45.
    return XformOf(ToFloat4(x.t) * w, QuaternionWeight(x.q, w), kUnitScale);
}

void HumanPoseScale(HumanPose& destination, const HumanPose& source, float w)
{
    for (int32_t g = 0; g < kGoalCount; ++g)
        destination.m_GoalArray[g].m_X = XformScale(source.m_GoalArray[g].m_X, w);
    // The walk wants two inputs, so source is passed twice and the second value is ignored.
    ForEachValue(destination, source, source, [w](float x, float) { return x * w; });
    destination.m_RootX = XformScale(source.m_RootX, w);
}
} // namespace orvane
