// Motion outputs: resets, masked copies by group and humanoid flag, blends that copy from weight 1
// (and NaN), accumulation aligned by hemisphere and finished toward the identity, and the
// velocities read back.

#include "Modules/Animation/orvane/HumanPoseArithmetic.h"
#include "Modules/Animation/orvane/MotionOutput.h"
#include "Modules/Animation/orvane/XformMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace orvane;

// The scale of 2 differs from the unit default, so a test can tell whether a scale was copied or
// left alone.
xform Xform(float base)
{
    return xform{ float3{ base, base + 1, base + 2, 0 }, QuaternionNormalize(float4{ base, 0.5f, -0.25f, 1 }), float3{ 2, 2, 2, 1 } };
}

// Fills every field, mostly with values that grow with base, so two samples with different bases
// can be told apart group by group. The delta time is 0.5 and the horizontal weight 0.75 for any
// base.
MotionOutput Sample(float base)
{
    MotionOutput output;
    output.m_DeltaTime = 0.5f;
    output.m_DeltaT = float4{ base, -base, 2 * base, 0 };
    output.m_DeltaQ = QuaternionNormalize(float4{ 0, base, 0, 1 });
    output.m_GravityWeight = base * 0.1f;
    output.m_LeftFootGoalX = Xform(base + 1);
    output.m_RightFootGoalX = Xform(base + 2);
    output.m_LeftFootDeltaX = Xform(base + 3);
    output.m_RightFootDeltaX = Xform(base + 4);
    output.m_HorizontalWeight = 0.75f;
    output.m_LeftFootSpeedT = base;
    output.m_LeftFootSpeedQ = base + 1;
    output.m_RightFootSpeedT = base + 2;
    output.m_RightFootSpeedQ = base + 3;
    output.m_TargetX = Xform(base + 5);
    return output;
}

// Field by field (the record's padding is not copied).
bool Same(const MotionOutput& a, const MotionOutput& b)
{
    return a.m_DeltaTime == b.m_DeltaTime && a.m_DeltaT == b.m_DeltaT && a.m_DeltaQ == b.m_DeltaQ && a.m_GravityWeight == b.m_GravityWeight &&
        a.m_LeftFootGoalX == b.m_LeftFootGoalX && a.m_RightFootGoalX == b.m_RightFootGoalX && a.m_LeftFootDeltaX == b.m_LeftFootDeltaX &&
        a.m_RightFootDeltaX == b.m_RightFootDeltaX && a.m_HorizontalWeight == b.m_HorizontalWeight && a.m_LeftFootSpeedT == b.m_LeftFootSpeedT &&
        a.m_LeftFootSpeedQ == b.m_LeftFootSpeedQ && a.m_RightFootSpeedT == b.m_RightFootSpeedT && a.m_RightFootSpeedQ == b.m_RightFootSpeedQ &&
        a.m_TargetX == b.m_TargetX;
}

TEST(MotionOutputTests, ResetsGiveIdentitiesAndMayKeepTheWeights)
{
    // Starts from a filled record, so the expected defaults can only come from the reset.
    MotionOutput output = Sample(1);
    MotionOutputResetKeepWeights(output);
    EXPECT_EQ(0.1f, output.m_GravityWeight);
    EXPECT_EQ(0.75f, output.m_HorizontalWeight);
    EXPECT_EQ(kIdentityQuaternion, output.m_DeltaQ);
    EXPECT_EQ(xform(), output.m_TargetX);
    EXPECT_EQ(0.0f, output.m_RightFootSpeedQ);
    MotionOutputReset(output);
    EXPECT_EQ(0.0f, output.m_GravityWeight);
    EXPECT_EQ(0.0f, output.m_HorizontalWeight);
}

TEST(MotionOutputTests, CopiesAndBlendsFromOneTakeTheSelectedGroupsExactly)
{
    const MotionOutput source = Sample(3);
    const HumanPoseMask full = HumanPoseFullMask();
    // All three weights fail the test w < 1 and must copy. Interpolating with 7 would give a delta
    // x of 1 + (3 - 1) * 7 = 15 instead of the source's 3, and NaN would spread through the
    // record.
    for (float w : { 1.0f, 7.0f, NAN })
    {
        MotionOutput blended = Sample(1);
        MotionOutputBlend(blended, source, true, full, w);
        MotionOutput expected = source;
        expected.m_DeltaTime = 0.5f; // never combined
        EXPECT_TRUE(Same(expected, blended)) << w;
    }
    // Not humanoid: the root group only, whatever the mask.
    MotionOutput root = Sample(1);
    const MotionOutput before = root;
    MotionOutputCopy(root, source, false, full);
    EXPECT_EQ(source.m_DeltaT, root.m_DeltaT);
    EXPECT_EQ(source.m_TargetX, root.m_TargetX);
    // The same copy with a default mask instead of the full one; equal results show that the mask
    // is not consulted for a record that is not humanoid.
    MotionOutput feetKept = before;
    MotionOutputCopy(feetKept, source, false, HumanPoseMask());
    EXPECT_TRUE(Same(feetKept, root)) << "the mask does not matter";
    // Puts the four root fields back to their old values. If the record then equals the one from
    // before the copy, nothing outside the root group was written.
    feetKept.m_DeltaT = before.m_DeltaT;
    feetKept.m_DeltaQ = before.m_DeltaQ;
    feetKept.m_GravityWeight = before.m_GravityWeight;
    feetKept.m_TargetX = before.m_TargetX;
    EXPECT_TRUE(Same(before, feetKept)) << "feet and horizontal weight untouched";
    // Humanoid with only the right foot: the horizontal weight comes whatever the mask.
    HumanPoseMask rightFoot;
    rightFoot.Set(kMaskGoal + 1, true);
    MotionOutput foot = Sample(1);
    MotionOutputCopy(foot, source, true, rightFoot);
    // The root and the left foot are not in the mask, so they must still hold the values of
    // Sample(1).
    EXPECT_EQ(before.m_DeltaT, foot.m_DeltaT);
    EXPECT_EQ(before.m_LeftFootGoalX, foot.m_LeftFootGoalX);
    EXPECT_EQ(source.m_RightFootDeltaX, foot.m_RightFootDeltaX);
    EXPECT_EQ(source.m_RightFootSpeedQ, foot.m_RightFootSpeedQ);
    EXPECT_EQ(source.m_HorizontalWeight, foot.m_HorizontalWeight);
}

TEST(MotionOutputTests, BlendInterpolatesOnTheShorterArcWithTheLargerSpeeds)
{
    MotionOutput d = Sample(1);
    MotionOutput s = Sample(2);
    // The same rotation with the opposite sign. The dot product with d turns negative, so the
    // blend has to flip it back, which is why the expected target below is negated again.
    s.m_DeltaQ = -s.m_DeltaQ;
    const float4 from = d.m_DeltaQ, to = -s.m_DeltaQ;
    MotionOutputBlend(d, s, true, HumanPoseFullMask(), 0.25f);
    // Exact equality is possible because the expectation does the same operations in the same
    // order as the blend.
    EXPECT_EQ(QuaternionNormalize(from + (to - from) * 0.25f), d.m_DeltaQ);
    EXPECT_FLOAT_EQ(1.25f, d.m_DeltaT.x);
    EXPECT_EQ(2.0f, d.m_LeftFootSpeedT) << "the larger of the two";
    // 0.1 + (0.2 - 0.1) * 0.25 = 0.125; unlike the speeds, the weights are interpolated.
    EXPECT_FLOAT_EQ(0.125f, d.m_GravityWeight);
}

TEST(MotionOutputTests, AccumulationFinishesTowardTheIdentityWithTheSourcesWeights)
{
    const HumanPoseMask full = HumanPoseFullMask();
    const MotionOutput source = Sample(2);
    // Filled with unrelated values, so anything the clearing missed would show up in the sums.
    MotionOutput sum = Sample(9);
    MotionOutputClearForAccumulation(sum, true);
    // The clearing keeps the delta time.
    EXPECT_EQ(0.5f, sum.m_DeltaTime);
    EXPECT_EQ((float4{ 0, 0, 0, 0 }), sum.m_LeftFootDeltaX.q);
    MotionOutputAccumulate(sum, source, true, full, 0.25f);
    MotionOutputFinishAccumulation(sum, true, full, 0.25f);
    // A quarter of the rotation, the rest identity.
    EXPECT_EQ(QuaternionNormalize(source.m_DeltaQ * 0.25f + float4{ 0, 0, 0, 0.75f }), sum.m_DeltaQ);
    // Summed as 0.2 * 0.25 = 0.05 and divided by the weight sum 0.25, which gives the source's 0.2
    // again.
    EXPECT_FLOAT_EQ(source.m_GravityWeight, sum.m_GravityWeight);
    EXPECT_FLOAT_EQ(source.m_HorizontalWeight, sum.m_HorizontalWeight);
    // The speed is max(0, 4) = 4, not a quarter of it, as speeds are not weighted.
    EXPECT_EQ(source.m_RightFootSpeedT, sum.m_RightFootSpeedT);
    EXPECT_EQ((float3{ 1, 1, 1, 1 }), sum.m_TargetX.s) << "scales are not accumulated";

    // q and -q accumulate alike.
    MotionOutput flipped = source;
    // Without the hemisphere alignment, half of q and half of -q would add up to zero instead of
    // q.
    flipped.m_DeltaQ = -source.m_DeltaQ;
    MotionOutput twice, mixed;
    // Only the root group needs clearing here, since the accumulation below runs with the humanoid
    // flag off.
    for (MotionOutput* target : { &twice, &mixed })
        MotionOutputClearForAccumulation(*target, false);
    MotionOutputAccumulate(twice, source, false, full, 0.5f);
    MotionOutputAccumulate(twice, source, false, full, 0.5f);
    MotionOutputAccumulate(mixed, source, false, full, 0.5f);
    MotionOutputAccumulate(mixed, flipped, false, full, 0.5f);
    EXPECT_EQ(twice.m_DeltaQ, mixed.m_DeltaQ);
}

TEST(MotionOutputTests, VelocitiesPerSecondAndNoneWithoutTime)
{
    MotionOutput output;
    output.m_DeltaTime = 0.5f;
    output.m_DeltaT = float4{ 1, 2, 3, 0 };
    const float angle = 1.2f;
    // A turn of 1.2 radians about y, built from the half angle. Over 0.5 seconds that is 2.4
    // radians per second, the value expected of spin.y.
    output.m_DeltaQ = float4{ 0, std::sin(angle / 2), 0, std::cos(angle / 2) };
    EXPECT_EQ((float4{ 2, 4, 6, 0 }), MotionOutputGetVelocity(output));
    const float4 spin = MotionOutputGetAngularVelocity(output);
    EXPECT_NEAR(angle / 0.5f, spin.y, 1e-5f);
    EXPECT_EQ(0.0f, spin.x);
    // Almost a half turn: the arc tangent's large-argument branch.
    output.m_DeltaQ = float4{ std::sin(1.55f), 0, 0, std::cos(1.55f) };
    EXPECT_NEAR(3.1f / 0.5f, MotionOutputGetAngularVelocity(output).x, 1e-4f);

    // The translation and rotation stay set, so the zero results must come from the check of the
    // delta time and not from an empty delta.
    output.m_DeltaTime = 0;
    EXPECT_EQ(float4(), MotionOutputGetVelocity(output));
    EXPECT_EQ(float4(), MotionOutputGetAngularVelocity(output));
    // The delta transform does not depend on the delta time and is still complete.
    const xform delta = MotionOutputGetDeltaX(output);
    EXPECT_EQ((float3{ 1, 2, 3, 0 }), delta.t);
    EXPECT_EQ((float3{ 1, 1, 1, 1 }), delta.s);
}
} // namespace
