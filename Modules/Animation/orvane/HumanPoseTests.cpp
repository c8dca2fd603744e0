// Human poses: reading from a clip's values through its binding table, masked and plain copies,
// add, subtract and scale, accumulation with its completion, layer blends under masks and the
// mirror, over seeded random poses.

#include "Modules/Animation/orvane/ClipMuscleConstant.h"
#include "Modules/Animation/orvane/HumanPoseArithmetic.h"
#include "Modules/Animation/orvane/HumanPoseBlend.h"
#include "Modules/Animation/orvane/XformMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace
{
using namespace orvane;

// The braces fix the order of the draws from left to right, so a seed gives the same rotation on
// each run. Both signs of w turn up, which exercises the hemisphere handling.
float4 RandomUnit(std::mt19937& random)
{
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    return QuaternionNormalize(float4{ u(random), u(random), u(random), u(random) });
}

xform RandomXform(std::mt19937& random)
{
    // Scales stay 1 and the fourth component 0, so exact comparisons and transform products in the
    // tests depend on position and rotation alone.
    std::uniform_real_distribution<float> u(-2.0f, 2.0f);
    return xform{ float3{ u(random), u(random), u(random), 0 }, RandomUnit(random), float3{ 1, 1, 1, 1 } };
}

// Every field set, fourth components of positions 0.
HumanPose RandomPose(uint32_t seed)
{
    // Tests rely on a seed giving the same pose again: they call this twice with one seed to get
    // equal starting poses. Weights are drawn from -1 to 1 like the rest, being mere markers that
    // show whether a field was copied.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    HumanPose pose;
    pose.m_RootX = RandomXform(random);
    pose.m_LookAtPosition = float3{ u(random), u(random), u(random), 0 };
    pose.m_LookAtWeight = float4{ u(random), u(random), u(random), u(random) };
    for (HumanGoal& goal : pose.m_GoalArray)
    {
        goal.m_X = RandomXform(random);
        goal.m_WeightT = u(random);
        goal.m_WeightR = u(random);
        goal.m_HintT = float3{ u(random), u(random), u(random), 0 };
        goal.m_HintWeightT = u(random);
    }
    for (HandPose* hand : { &pose.m_LeftHandPose, &pose.m_RightHandPose })
    {
        hand->m_GrabX = RandomXform(random);
        for (float& v : hand->m_DoFArray)
            v = u(random);
        hand->m_Override = u(random);
        hand->m_Grab = u(random);
    }
    for (float& v : pose.m_DoFArray)
        v = u(random);
    for (float3& t : pose.m_TDoFArray)
        t = float3{ u(random), u(random), u(random), 0 };
    return pose;
}

bool BitIdentical(const HumanPose& a, const HumanPose& b)
{
    // Stricter than comparing values: 0 and -0 count as different, so a pose passes only if it was
    // left untouched or copied exactly.
    return std::memcmp(&a, &b, sizeof(HumanPose)) == 0;
}

void ExpectNear(const float4& expected, const float4& actual, float tolerance, const char* what)
{
    // Compares components with their signs, so q and -q fail although they are the same rotation.
    // Callers need the expected quaternion in the right hemisphere.
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
    EXPECT_NEAR(expected.w, actual.w, tolerance) << what;
}

void ExpectXformNear(const xform& expected, const xform& actual, float tolerance, const char* what)
{
    // Position and rotation only; a changed scale would go unnoticed here.
    ExpectNear(ToFloat4(expected.t), ToFloat4(actual.t), tolerance, what);
    ExpectNear(expected.q, actual.q, tolerance, what);
}

TEST(HumanPoseTests, ReadingTakesBoundChannelsAndAMissingWOfOne)
{
    ClipMuscleConstant constant;
    const float values[3] = { 0.5f, 0.25f, 3.0f };
    // Starts from random values, so the defaults checked below can only come from the read
    // overwriting them.
    HumanPose pose = RandomPose(1);
    ReadHumanPose(constant, values, pose);
    EXPECT_EQ(xform(), pose.m_RootX);
    for (const HumanGoal& goal : pose.m_GoalArray)
    {
        EXPECT_EQ(float3(), goal.m_X.t);
        EXPECT_EQ(kIdentityQuaternion, goal.m_X.q);
    }
    for (float v : pose.m_DoFArray)
        EXPECT_EQ(0.0f, v);
    EXPECT_EQ(0.0f, pose.m_RightHandPose.m_DoFArray[19]);
    EXPECT_EQ(float3(), pose.m_TDoFArray[20]);

    // Only RootQ.y: normalize(0, v, 0, 1). A muscle and a goal's w read through their curves.
    constant.m_IndexArray[kBindingRoot + 4] = 0;
    // The index array maps a channel to a slot in values: muscle 54 reads slot 2, which is 3.0.
    constant.m_IndexArray[kBindingMuscle + 54] = 2;
    // Each goal takes seven channels, three for position and four for rotation, so offset 7 * 3 +
    // 6 is the w of goal 3. It reads 0.25, and (0, 0, 0, 0.25) normalises to the identity.
    constant.m_IndexArray[kBindingGoal + 7 * 3 + 6] = 1;
    ReadHumanPose(constant, values, pose);
    // The vector (0, 0.5, 0, 1) has length 1.118, so the root rotation is about (0, 0.447, 0,
    // 0.894).
    ExpectNear(QuaternionNormalize(float4{ 0, 0.5f, 0, 1 }), pose.m_RootX.q, 1e-7f, "root");
    EXPECT_EQ(3.0f, pose.m_DoFArray[54]);
    EXPECT_EQ(kIdentityQuaternion, pose.m_GoalArray[3].m_X.q) << "w alone, normalised";

    // The same three values as starts, with 9 as the other member; a read that took the wrong
    // member would show it at once.
    const ValueDelta deltas[3] = { { 0.5f, 9 }, { 0.25f, 9 }, { 3.0f, 9 } };
    HumanPose fromStart;
    ReadHumanPoseFromValueDeltaStart(constant, deltas, fromStart);
    EXPECT_EQ(pose.m_RootX, fromStart.m_RootX);
    EXPECT_EQ(3.0f, fromStart.m_DoFArray[54]);
}

TEST(HumanPoseTests, MaskedCopyTakesThePlainPathOnlyForTheFullMask)
{
    const HumanPose source = RandomPose(2);
    // Both destinations start equal and differ from the source, so identical bytes at the end mean
    // both copies wrote the same fields.
    HumanPose plain = RandomPose(3), full = plain;
    HumanPoseCopy(plain, source, false);
    HumanPoseCopyMasked(full, source, HumanPoseFullMask());
    EXPECT_TRUE(BitIdentical(plain, full));
    EXPECT_EQ(source.m_GoalArray[2].m_WeightT, full.m_GoalArray[2].m_WeightT);
    EXPECT_EQ(source.m_LookAtWeight, full.m_LookAtWeight);

    // Bits 83-95 are no channel, but the mask is no longer the full one: weights and look-at stay.
    HumanPoseMask extra = HumanPoseFullMask();
    // Word 2 holds bits 64 to 95, and 0x80000 is its bit 19, which makes bit 83.
    extra.m_Words[2] |= 0x80000u;
    const HumanPose before = RandomPose(3);
    HumanPose channels = before;
    HumanPoseCopyMasked(channels, source, extra);
    EXPECT_EQ(before.m_GoalArray[2].m_WeightT, channels.m_GoalArray[2].m_WeightT);
    EXPECT_EQ(before.m_LookAtWeight, channels.m_LookAtWeight);
    EXPECT_EQ(source.m_GoalArray[2].m_X, channels.m_GoalArray[2].m_X);
    EXPECT_EQ(source.m_DoFArray[10], channels.m_DoFArray[10]);

    // Bit 0 clear: the root resets, the rest is copied.
    HumanPoseMask noRoot = HumanPoseFullMask();
    noRoot.Set(kMaskRoot, false);
    // The earlier copy left the source's root in this pose, so finding the default transform shows
    // that a cleared bit resets the part and does not merely skip it.
    HumanPoseCopyMasked(channels, source, noRoot);
    EXPECT_EQ(xform(), channels.m_RootX);
    EXPECT_EQ(source.m_TDoFArray[20], channels.m_TDoFArray[20]);
    EXPECT_EQ(source.m_RightHandPose.m_DoFArray[0], channels.m_RightHandPose.m_DoFArray[0]);
}

TEST(HumanPoseTests, ScaleSubtractAndAdd)
{
    const HumanPose a = RandomPose(4), b = RandomPose(5);
    HumanPose zero = a;
    // The destination begins as a copy of a, which is why the weights can be checked as kept.
    HumanPoseScale(zero, a, 0.0f);
    EXPECT_EQ(kIdentityQuaternion, zero.m_RootX.q);
    EXPECT_EQ(float3(), zero.m_GoalArray[1].m_X.t);
    EXPECT_EQ(kIdentityQuaternion, zero.m_GoalArray[1].m_X.q);
    EXPECT_EQ(0.0f, zero.m_DoFArray[7]);
    EXPECT_EQ(a.m_GoalArray[1].m_WeightT, zero.m_GoalArray[1].m_WeightT) << "weights stay";
    HumanPose one = a;
    HumanPoseScale(one, a, 1.0f);
    ExpectXformNear(a.m_RootX, one.m_RootX, 1e-6f, "scale 1");
    // Exact, because multiplying a float by 1 does not round.
    EXPECT_EQ(a.m_DoFArray[7], one.m_DoFArray[7]);

    // (a - b) + b with the same destination as an input.
    HumanPose d = a;
    HumanPoseSub(d, a, b);
    // The difference is both operand and destination, so each part has to be read before it is
    // overwritten.
    HumanPoseAdd(d, b, d);
    ExpectXformNear(a.m_RootX, d.m_RootX, 1e-5f, "root");
    for (int g = 0; g < kGoalCount; ++g)
        ExpectXformNear(a.m_GoalArray[g].m_X, d.m_GoalArray[g].m_X, 1e-5f, "goal");
    EXPECT_NEAR(a.m_DoFArray[30], d.m_DoFArray[30], 1e-6f);
    EXPECT_NEAR(a.m_TDoFArray[4].y, d.m_TDoFArray[4].y, 1e-6f);
}

TEST(HumanPoseTests, AccumulationAlignsRotationsAndFinishesTowardTheIdentity)
{
    HumanPose input = RandomPose(6);
    input.m_RootX.q = input.m_RootX.q * 2.0f; // not unit: the finish normalises
    HumanPose pose = RandomPose(7);
    HumanPoseClearForAccumulation(pose);
    EXPECT_EQ((float4{ 0, 0, 0, 0 }), pose.m_RootX.q);
    // Weight 1 adds the doubled rotation as it is; the finish then fills in 0 and only has to
    // bring the length from 2 back to 1.
    HumanPoseAccumulate(pose, input, 1.0f);
    HumanPoseFinishAccumulation(pose, 1.0f);
    ExpectNear(QuaternionNormalize(input.m_RootX.q), pose.m_RootX.q, 1e-6f, "weight 1");
    // Exact equality holds because the sum is 0 + 1 * v.
    EXPECT_EQ(input.m_DoFArray[3], pose.m_DoFArray[3]);

    // 0.25 of a rotation: 0.75 joins w before normalising.
    HumanPoseClearForAccumulation(pose);
    const float4 q = input.m_GoalArray[0].m_X.q;
    HumanPoseAccumulate(pose, input, 0.25f);
    HumanPoseFinishAccumulation(pose, 0.25f);
    // For a rotation of (1, 0, 0, 0) this would be (0.25, 0, 0, 0.75) over its length 0.791, about
    // (0.316, 0, 0, 0.949).
    ExpectNear(QuaternionNormalize(q * 0.25f + float4{ 0, 0, 0, 0.75f }), pose.m_GoalArray[0].m_X.q, 1e-6f, "weight 0.25");

    // q and -q add up.
    HumanPose negated = input;
    negated.m_GoalArray[0].m_X.q = -q;
    HumanPoseClearForAccumulation(pose);
    HumanPoseAccumulate(pose, input, 0.5f);
    // Without the sign alignment the two halves would cancel to the zero quaternion. The sum is
    // already of unit length, so no finishing call is made.
    HumanPoseAccumulate(pose, negated, 0.5f);
    ExpectNear(q, pose.m_GoalArray[0].m_X.q, 1e-6f, "q and -q");
}

TEST(HumanPoseTests, BlendsChangeNothingWithoutWeightAndCopyFromOne)
{
    const HumanPose layer = RandomPose(8);
    const HumanPoseMask full = HumanPoseFullMask();
    // Zero, negative and NaN all fail the test for a weight above 0, and the pose must stay the
    // same to the last bit.
    for (float w : { 0.0f, -1.0f, NAN })
    {
        HumanPose pose = RandomPose(9);
        const HumanPose before = pose;
        HumanPoseBlend(pose, layer, full, w);
        HumanPoseAdditiveBlend(pose, layer, full, w);
        EXPECT_TRUE(BitIdentical(before, pose)) << w;
    }
    // From 1 the layer's rotations come as they are, even from the other hemisphere.
    HumanPose opposite = layer;
    opposite.m_RootX.q = -layer.m_RootX.q;
    HumanPose pose = RandomPose(9);
    // The pose's root is now the exact negative of the layer's. An interpolating path would flip
    // the layer's sign to match the pose, so the equality below holds only if the value was
    // copied.
    pose.m_RootX.q = layer.m_RootX.q;
    // A weight of 1.5 also shows that values stop at the layer and do not overshoot it.
    HumanPoseBlend(pose, opposite, full, 1.5f);
    EXPECT_EQ(opposite.m_RootX.q, pose.m_RootX.q);
    EXPECT_EQ(opposite.m_DoFArray[12], pose.m_DoFArray[12]);

    // Half way: values between, rotations on the shorter arc.
    HumanPose half = RandomPose(9);
    half.m_RootX.q = layer.m_RootX.q;
    const HumanPose start = half;
    // Flipping the layer's root makes both ends equal, so the midpoint is the same rotation.
    // Unflipped, q + (-q - q) * 0.5 would be zero, with no direction left to normalise.
    HumanPoseBlend(half, opposite, full, 0.5f);
    ExpectNear(layer.m_RootX.q, half.m_RootX.q, 1e-6f, "same rotation either sign");
    // Only the root rotation was negated in opposite, so its muscles are still the layer's.
    EXPECT_NEAR(0.5f * (start.m_DoFArray[12] + layer.m_DoFArray[12]), half.m_DoFArray[12], 1e-6f);

    // Bit 0 alone: the root and nothing else.
    HumanPoseMask rootOnly;
    rootOnly.Set(kMaskRoot, true);
    for (int additive = 0; additive < 2; ++additive)
    {
        HumanPose masked = RandomPose(10);
        const HumanPose before = masked;
        additive ? HumanPoseAdditiveBlend(masked, layer, rootOnly, 0.5f) : HumanPoseBlend(masked, layer, rootOnly, 0.5f);
        EXPECT_NE(before.m_RootX, masked.m_RootX);
        // With the one permitted change put back, the byte comparison covers all the remaining
        // fields, weights and look-at included.
        masked.m_RootX = before.m_RootX;
        EXPECT_TRUE(BitIdentical(before, masked)) << additive;
    }
}

TEST(HumanPoseTests, AdditiveBlendComposesTheWeightedLayer)
{
    const HumanPose layer = RandomPose(11);
    HumanPose pose = RandomPose(12);
    const HumanPose before = pose;
    // With a pose scale of 1 the additive position is a.t plus the layer's offset turned by a.q,
    // the same as a plain transform product.
    HumanPoseAdditiveBlend(pose, layer, HumanPoseFullMask(), 1.0f);
    // Weight 1: the goal transform composed with the layer's (scale 1).
    ExpectXformNear(XformMul(before.m_GoalArray[2].m_X, layer.m_GoalArray[2].m_X), pose.m_GoalArray[2].m_X, 1e-5f, "goal");
    EXPECT_NEAR(before.m_DoFArray[40] + layer.m_DoFArray[40], pose.m_DoFArray[40], 1e-6f);
}

TEST(HumanPoseTests, ResetOutsideMaskKeepsOnlyTheMaskedParts)
{
    HumanPoseMask mask;
    // One muscle, one goal and one hand are kept, so each check below can pair a kept part with a
    // neighbour of the same kind that must be reset.
    mask.Set(kMaskMuscle + 3, true);
    mask.Set(kMaskGoal + 1, true);
    mask.Set(kMaskRightFingers, true);
    HumanPose pose = RandomPose(13);
    const HumanPose before = pose;
    HumanPoseResetOutsideMask(pose, mask);
    EXPECT_EQ(xform(), pose.m_RootX);
    EXPECT_EQ(before.m_DoFArray[3], pose.m_DoFArray[3]);
    EXPECT_EQ(0.0f, pose.m_DoFArray[4]);
    EXPECT_EQ(before.m_GoalArray[1].m_X, pose.m_GoalArray[1].m_X);
    EXPECT_EQ(xform(), pose.m_GoalArray[0].m_X);
    EXPECT_EQ(0.0f, pose.m_LeftHandPose.m_DoFArray[5]);
    EXPECT_EQ(before.m_RightHandPose.m_DoFArray[5], pose.m_RightHandPose.m_DoFArray[5]);
    EXPECT_EQ(float3(), pose.m_TDoFArray[0]);
    // Goal 0 lies outside the mask, yet only its transform is reset.
    EXPECT_EQ(before.m_GoalArray[0].m_WeightT, pose.m_GoalArray[0].m_WeightT);
}

TEST(HumanPoseTests, MirroringSwapsSidesAndTwiceRestoresThePose)
{
    const HumanPose original = RandomPose(14);
    HumanPose pose = original;
    HumanPoseMirror(pose);
    // A centre muscle that changes sign in place.
    EXPECT_EQ(original.m_DoFArray[1] * -1.0f, pose.m_DoFArray[1]);
    EXPECT_EQ(original.m_DoFArray[17] * 1.0f, pose.m_DoFArray[17]) << "eye down-up keeps its sign";
    // Muscles of the limbs are exchanged without a sign change; this line and the next look at one
    // pair of each swapped block.
    EXPECT_EQ(original.m_DoFArray[46], pose.m_DoFArray[37]);
    EXPECT_EQ(original.m_DoFArray[21], pose.m_DoFArray[29]);
    EXPECT_EQ(original.m_RightHandPose.m_DoFArray[3], pose.m_LeftHandPose.m_DoFArray[3]);
    // Translations do both: entry 5 receives entry 9 with x negated.
    EXPECT_EQ(-original.m_TDoFArray[9].x, pose.m_TDoFArray[5].x);
    // Goal 0 now holds the reflected position of goal 1.
    EXPECT_EQ(-original.m_GoalArray[1].m_X.t.x, pose.m_GoalArray[0].m_X.t.x);
    EXPECT_EQ(original.m_GoalArray[0].m_WeightT, pose.m_GoalArray[0].m_WeightT) << "weights are not swapped";

    HumanPoseMirror(pose);
    // As signs are compared, the second mirror has to bring back the quaternion itself and not
    // just the rotation it stands for. The tolerance allows for the goals being normalised each
    // time.
    ExpectXformNear(original.m_RootX, pose.m_RootX, 1e-6f, "root");
    for (int g = 0; g < kGoalCount; ++g)
    {
        ExpectXformNear(original.m_GoalArray[g].m_X, pose.m_GoalArray[g].m_X, 1e-6f, "goal");
        // The fourth component is unused padding in positions and must not pick up a value from
        // the mirror's products.
        EXPECT_EQ(0.0f, pose.m_GoalArray[g].m_X.t.w);
    }
    for (int m = 0; m < kMuscleCount; ++m)
        EXPECT_NEAR(original.m_DoFArray[m], pose.m_DoFArray[m], 1e-6f) << m;
    for (int j = 0; j < kHandDoFCount; ++j)
        EXPECT_NEAR(original.m_LeftHandPose.m_DoFArray[j], pose.m_LeftHandPose.m_DoFArray[j], 1e-6f) << j;
    for (int t = 0; t < kTDoFCount; ++t)
    {
        ExpectNear(ToFloat4(original.m_TDoFArray[t]), ToFloat4(pose.m_TDoFArray[t]), 1e-6f, "offset");
        EXPECT_EQ(0.0f, pose.m_TDoFArray[t].w);
    }
}
} // namespace
