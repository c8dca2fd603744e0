/*
 * Resets, copies, blends and accumulates the motion records that mixers and layers combine, and
 * reads velocities from them. The combining functions share one walk, ForEachField, which visits
 * the fields of the groups chosen by GroupsOf and hands each pair to a small operation struct that
 * decides the arithmetic. A weighted mix needs a fixed order: MotionOutputClearForAccumulation,
 * then one MotionOutputAccumulate per source, then MotionOutputFinishAccumulation with the sum of
 * the weights. The delta time takes no part in that walk.
 */
#include "Modules/Animation/orvane/MotionOutput.h"

#include "Modules/Animation/orvane/HumanPoseArithmetic.h"
#include "Modules/Animation/orvane/XformMath.h"

#include <algorithm>
#include <cmath>

namespace orvane
{
namespace
{
// Start value for summed rotations. An identity here would count as an extra source of weight 1
// and would also decide the sign of the first one added.
const float4 kZeroQuaternion{ 0, 0, 0, 0 };
const float3 kUnitScale{ 1, 1, 1, 1 };

// Member pointers to one foot's fields, so that a single loop body serves both feet.
struct FootFields
{
    xform MotionOutput::*goal;
    xform MotionOutput::*delta;
    float MotionOutput::*speedT;
    float MotionOutput::*speedQ;
};
const FootFields kFeet[2] = {
    { &MotionOutput::m_LeftFootGoalX, &MotionOutput::m_LeftFootDeltaX, &MotionOutput::m_LeftFootSpeedT, &MotionOutput::m_LeftFootSpeedQ },
    { &MotionOutput::m_RightFootGoalX, &MotionOutput::m_RightFootDeltaX, &MotionOutput::m_RightFootSpeedT, &MotionOutput::m_RightFootSpeedQ },
};

// The groups an operation processes: the root group, each foot group, the horizontal weight.
struct Groups
{
    bool root, feet[2], horizontal;
};
// A record that is not humanoid gets its root group even when the mask lacks the root bit; the
// mask is not read in that case.
Groups GroupsOf(bool humanoid, const HumanPoseMask& mask)
{
    if (!humanoid)
        return Groups{ true, { false, false }, false };
    return Groups{ mask.Test(kMaskRoot), { mask.Test(kMaskGoal), mask.Test(kMaskGoal + 1) }, true };
}

// Per group the fields of an operation: ForPosition for positions and scales, ForRotation for
// rotations, ForSpeed for the foot speeds, ForWeight for the gravity and horizontal weights.
template<class Op>
void ForEachField(MotionOutput& d, const MotionOutput& s, const Groups& groups, Op& op)
{
    if (groups.root)
    {
        op.Position(d.m_DeltaT, s.m_DeltaT);
        op.Rotation(d.m_DeltaQ, s.m_DeltaQ);
        op.Weight(d.m_GravityWeight, s.m_GravityWeight);
        op.Position(d.m_TargetX.t, s.m_TargetX.t);
        op.Rotation(d.m_TargetX.q, s.m_TargetX.q);
        op.Scale(d.m_TargetX.s, s.m_TargetX.s);
    }
    for (int f = 0; f < 2; ++f)
    {
        if (!groups.feet[f])
            continue;
        const FootFields& foot = kFeet[f];
        for (xform MotionOutput::*x : { foot.goal, foot.delta })
        {
            op.Position((d.*x).t, (s.*x).t);
            op.Rotation((d.*x).q, (s.*x).q);
            op.Scale((d.*x).s, (s.*x).s);
        }
        op.Speed(d.*foot.speedT, s.*foot.speedT);
        op.Speed(d.*foot.speedQ, s.*foot.speedQ);
    }
    if (groups.horizontal)
        op.Weight(d.m_HorizontalWeight, s.m_HorizontalWeight);
}

struct CopyOp
{
    void Position(float4& d, const float4& s) { d = s; }
    void Position(float3& d, const float3& s) { d = s; }
    void Rotation(float4& d, const float4& s) { d = s; }
    void Scale(float3& d, const float3& s) { d = s; }
    void Speed(float& d, float s) { d = s; }
    void Weight(float& d, float s) { d = s; }
};

// Interpolates towards the source, except for the speeds, which take the larger value whatever the
// weight. From 1 to 2 with w = 0.25 a position becomes 1.25 but a speed becomes 2.
struct BlendOp
{
    float w;
    void Position(float4& d, const float4& s) { d = d + (s - d) * w; }
    void Position(float3& d, const float3& s) { d = ToFloat3(ToFloat4(d) + (ToFloat4(s) - ToFloat4(d)) * w); }
    void Rotation(float4& d, const float4& s)
    {
        // q and -q are the same rotation. Flipping the source into the destination's hemisphere
        // makes the interpolation take the shorter arc.
        const float4 aligned = Dot4(d, s) < 0.0f ? -s : s;
        d = QuaternionNormalize(d + (aligned - d) * w);
    }
    void Scale(float3& d, const float3& s) { Position(d, s); }
    void Speed(float& d, float s) { d = std::max(d, s); }
    void Weight(float& d, float s) { d = d + (s - d) * w; }
};

// Adds weighted sources to a cleared record. Scales are skipped and so keep the unit value set by
// the clearing; speeds take the maximum, unweighted.
struct AccumulateOp
{
    float w;
    void Position(float4& d, const float4& s) { d = d + s * w; }
    void Position(float3& d, const float3& s) { d = ToFloat3(ToFloat4(d) + ToFloat4(s) * w); }
    // Aligned with the running sum, as q and -q would otherwise cancel. For the first source the
    // sum is zero, the dot product is 0 and the source keeps its sign.
    void Rotation(float4& d, const float4& s) { d = d + (Dot4(d, s) < 0.0f ? -s : s) * w; }
    void Scale(float3&, const float3&) {}
    void Speed(float& d, float s) { d = std::max(d, s); }
    void Weight(float& d, float s) { d = d + s * w; }
};

// Completes a sum: rotations are filled up with identity and normalised, weights become averages.
// Positions stay as summed, so a single source of weight 0.25 moves the character a quarter of its
// way.
struct FinishOp
{
    float r;
    float weightSum;
    void Position(float4&, const float4&) {}
    void Position(float3&, const float3&) {}
    void Rotation(float4& d, const float4&) { d = QuaternionNormalize(d + float4{ 0, 0, 0, r }); }
    void Scale(float3&, const float3&) {}
    void Speed(float&, float) {}
    // With no weight at all the value stays as it is, which avoids a division by zero.
    void Weight(float& d, float) { d = weightSum > 0.0f ? d / weightSum : d; }
};

void ResetFields(MotionOutput& output, bool keepWeights)
{
    // Read before the assignment below, which returns every field, the delta time included, to its
    // default.
    const float gravity = output.m_GravityWeight, horizontal = output.m_HorizontalWeight;
    output = MotionOutput();
    if (keepWeights)
    {
        output.m_GravityWeight = gravity;
        output.m_HorizontalWeight = horizontal;
    }
}
} // namespace

void MotionOutputReset(MotionOutput& output) { ResetFields(output, false); }
void MotionOutputResetKeepWeights(MotionOutput& output) { ResetFields(output, true); }

void MotionOutputClearForAccumulation(MotionOutput& output, bool humanoid)
{
    output.m_DeltaT = float4();
    output.m_DeltaQ = kZeroQuaternion;
    output.m_GravityWeight = 0;
    output.m_TargetX = xform{ float3(), kZeroQuaternion, kUnitScale };
    if (!humanoid)
        return;
    for (const FootFields& foot : kFeet)
    {
        output.*foot.goal = xform{ float3(), kZeroQuaternion, kUnitScale };
        output.*foot.delta = xform{ float3(), kZeroQuaternion, kUnitScale };
        output.*foot.speedT = output.*foot.speedQ = 0;
    }
    output.m_HorizontalWeight = 0;
}

void MotionOutputCopy(MotionOutput& destination, const MotionOutput& source, bool humanoid, const HumanPoseMask& mask)
{
    CopyOp op;
    ForEachField(destination, source, GroupsOf(humanoid, mask), op);
}

void MotionOutputBlend(MotionOutput& destination, const MotionOutput& source, bool humanoid, const HumanPoseMask& mask, float w)
{
    // Written as a negation so that NaN also lands here. Copying gives the source's exact values,
    // while the blend would keep the larger speed even at full weight.
    if (!(w < 1.0f))
    {
        MotionOutputCopy(destination, source, humanoid, mask);
        return;
    }
    BlendOp op{ w };
    ForEachField(destination, source, GroupsOf(humanoid, mask), op);
}

void MotionOutputAccumulate(MotionOutput& destination, const MotionOutput& source, bool humanoid, const HumanPoseMask& mask, float w)
{
    AccumulateOp op{ w };
    ForEachField(destination, source, GroupsOf(humanoid, mask), op);
}

void MotionOutputFinishAccumulation(MotionOutput& destination, bool humanoid, const HumanPoseMask& mask, float weightSum)
{
    // The identity share is what the weights left of 1: a sum of 0.25 gives 0.75, a sum of 1 or
    // more gives 0.
    FinishOp op{ std::clamp(1.0f - weightSum, 0.0f, 1.0f), weightSum };
    // The destination also stands in as the source, since the walk needs two records and FinishOp
    // ignores the second.
    ForEachField(destination, destination, GroupsOf(humanoid, mask), op);
}

xform MotionOutputGetDeltaX(const MotionOutput& output)
{
    return xform{ ToFloat3(output.m_DeltaT), output.m_DeltaQ, kUnitScale };
}

// The scale of x is dropped, because the delta has no field for it; MotionOutputGetDeltaX returns
// a unit scale.
void MotionOutputSetDeltaX(MotionOutput& output, const xform& x)
{
    output.m_DeltaT = ToFloat4(x.t);
    output.m_DeltaQ = x.q;
}

float4 MotionOutputGetVelocity(const MotionOutput& output)
{
    if (output.m_DeltaTime == 0.0f)
        return float4();
    return output.m_DeltaT * (1.0f / output.m_DeltaTime);
}

float4 MotionOutputGetAngularVelocity(const MotionOutput& output)
{
    if (output.m_DeltaTime == 0.0f)
        return float4();
    const float4 q = QuaternionNormalize(output.m_DeltaQ);
    const float4 v{ q.x, q.y, q.z, 0 };
    // For a unit quaternion this is the sine of half the angle. The tangent s / sqrt(1 - s * s)
    // then gives the half angle: a turn of 1.2 about y has s = sin(0.6) and half = 0.6.
    const float s = Length3(v);
    // No rotation means no axis, and the division by s below would be 0 / 0.
    if (s == 0.0f)
        return float4();
    // s may pass 1 by a rounding of the normalisation: the half angle is then a quarter turn.
    const float half = PolynomialAtan(s / std::sqrt(std::max(0.0f, 1.0f - s * s)));
    // v / s is the unit axis and 2 * half the angle, so 1.2 radians in 0.5 seconds give a vector
    // of length 2.4.
    return v * (2.0f * half / s / output.m_DeltaTime);
}
} // namespace orvane
