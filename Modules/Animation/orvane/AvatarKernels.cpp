/*
 * Carries an avatar through its root motion and, for humanoids, its foot stabilisation and inverse
 * kinematics. The steps pass data on through shared state: the motion output holds the step's
 * delta, human pose 2 the goals and weights, output poses 0 and 1 the human skeleton, and the
 * memory what the next frame needs. EvaluateHumanRootMotion comes before ApplyAvatarRootMotion, as
 * it builds the root from an m_AvatarX not yet moved by this step and corrects the delta that the
 * latter applies. PrepareHumanIK fills the goals, EvaluateHumanIK solves them and WriteHumanIKPose
 * maps the result onto the avatar. Except for ApplyAvatarRootMotion, these steps do nothing for a
 * generic avatar.
 */
#include "Modules/Animation/orvane/AvatarKernels.h"

#include "Modules/Animation/orvane/AvatarConstant.h"
#include "Modules/Animation/orvane/AvatarMemory.h"
#include "Modules/Animation/orvane/AvatarRecords.h"
#include "Modules/Animation/orvane/Human.h"
#include "Modules/Animation/orvane/HumanIK.h"
#include "Modules/Animation/orvane/HumanPoseArithmetic.h"
#include "Modules/Animation/orvane/HumanPoseToSkeleton.h"
#include "Modules/Animation/orvane/MotionOutput.h"
#include "Modules/Animation/orvane/Skeleton.h"
#include "Modules/Animation/orvane/XformMath.h"

#include <algorithm>
#include <cmath>

namespace orvane
{
namespace
{
constexpr int32_t kLeftFootGoal = 0;
constexpr int32_t kRightFootGoal = 1;

// Where the foot stood before this frame's step, in the frame the root delta leads to.
float4 FootPivot(const xform& dX, const xform& foot, const xform& step)
{
    // Takes the foot through the root delta, then undoes the foot's own step. With no rotation and
    // unit scale, a delta of 0.1, a foot at 0.2 and a step of 0.1 along x give 0.3 - 0.1 = 0.2.
    const xform a = XformMul(dX, foot);
    const float4 as = ToFloat4(a.s);
    const float4 back = QuaternionRotate(QuaternionConjugate(step.q), -ToFloat4(step.t)) * SafeReciprocal(as);
    return ToFloat4(a.t) + QuaternionRotate(a.q, as * back);
}

// 2 atan of the tangent-of-half-angle form per component: the rotation vector of q.
float4 RotationVector(const float4& q)
{
    const float4 t = QuaternionTangentForm(q);
    return float4{ 2 * PolynomialAtan(t.x), 2 * PolynomialAtan(t.y), 2 * PolynomialAtan(t.z), 0 };
}

// The speed a foot may move at: the body's plus the clip's foot speed, none below floor and twice
// itself above ceiling.
float FootSpeedLimit(float bodySpeed, float footSpeed, float floor, float ceiling)
{
    // With a floor of 0.1 and a ceiling of 1, a sum of 0.09 becomes 0, 0.6 stays 0.6 and 1.5
    // becomes 3. A result of 0 holds the foot fully in place, because the caller scales its step
    // by this limit.
    float v = bodySpeed + footSpeed;
    if (v <= floor)
        v = 0;
    if (v > ceiling)
        v *= 2;
    return v;
}

// Only the weights go to zero; the goals' transforms stay and can still be read afterwards.
void ClearIKWeights(HumanPose& pose)
{
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_WeightT = goal.m_WeightR = goal.m_HintWeightT = 0;
    pose.m_LookAtWeight = float4();
}
} // namespace

void EvaluateHumanRootMotion(const AvatarConstant& constant, const AvatarInput& input, AvatarMemory& memory, AvatarOutput& output,
                             AvatarWorkspace& workspace)
{
    if (!AvatarIsHuman(constant))
        return;
    MotionOutput& motion = *workspace.m_MotionOutput;
    const float pivotFactor = motion.m_HorizontalWeight;
    xform dX = MotionOutputGetDeltaX(motion);
    // Needs the pivot and weight stored by the previous frame, which a first evaluation does not
    // have. Both are overwritten further down, so this block has to come before that.
    if (!memory.m_FirstEvaluation)
    {
        const float4 left = FootPivot(dX, motion.m_LeftFootGoalX, motion.m_LeftFootDeltaX);
        const float4 right = FootPivot(dX, motion.m_RightFootGoalX, motion.m_RightFootDeltaX);
        const float4 pivot = left + (right - left) * memory.m_PivotWeight;
        const float4 drift = memory.m_Pivot - pivot;
        const float k = input.m_PivotCorrectionWeight * pivotFactor;
        // Only the horizontal drift is corrected, so the pivot foot stops sliding while the body's
        // height stays as animated.
        const float4 correction{ k * drift.x, 0, k * drift.z, 0 };
        const float4 delta = ToFloat4(dX.t) + QuaternionRotate(dX.q, ToFloat4(dX.s) * correction);
        // Written back to the motion output so that ApplyAvatarRootMotion reads the corrected
        // delta; the local copy is updated as well for m_RootX below.
        MotionOutputSetDeltaT(motion, delta);
        dX.t = ToFloat3(delta);
    }
    if (motion.m_DeltaTime != 0)
    {
        const float a = Length3(ToFloat4(motion.m_LeftFootDeltaX.t));
        const float b = Length3(ToFloat4(motion.m_RightFootDeltaX.t));
        // Moves the pivot towards the foot that moved less. Steps of 0.03 left and 0.01 right give
        // 0.75 - 0.5 = 0.25, so at a factor of 1 the weight is 0.75, nearer the right foot. If
        // neither foot moved, the weight is 0.5, which also avoids dividing by zero.
        const float f = a + b > 0 ? std::clamp(a / (a + b), 0.0f, 1.0f) - 0.5f : 0.0f;
        memory.m_PivotWeight = 0.5f + f * pivotFactor;
    }
    const float4 leftT = ToFloat4(motion.m_LeftFootGoalX.t);
    memory.m_Pivot = leftT + (ToFloat4(motion.m_RightFootGoalX.t) - leftT) * memory.m_PivotWeight;
    const float scale = constant.m_HumanConstant->m_HumanScale;
    // The human scale multiplies the translation alone: a delta of 0.1 at a scale of 0.9 moves the
    // root by 0.09, while the rotation is unaffected.
    output.m_RootX = XformMul(memory.m_AvatarX, XformOf(ToFloat4(dX.t) * scale, dX.q, ToFloat4(dX.s)));
}

void ApplyAvatarRootMotion(const AvatarConstant& constant, const AvatarInput&, const AvatarWorkspace& workspace, AvatarMemory& memory, AvatarOutput&)
{
    const xform dX = MotionOutputGetDeltaX(*workspace.m_MotionOutput);
    const float k = AvatarIsHuman(constant) ? constant.m_HumanConstant->m_HumanScale : 1.0f;
    // This accumulates from frame to frame, so the delta's own scale is replaced by one; otherwise
    // it would compound in m_AvatarX.
    memory.m_AvatarX = XformMul(memory.m_AvatarX, XformOf(ToFloat4(dX.t) * k, dX.q, float4{ 1, 1, 1, 1 }));
}

void PrepareHumanIK(const AvatarConstant& constant, const AvatarInput& input, AvatarWorkspace& workspace, AvatarMemory& memory, AvatarOutput& output,
                    bool direct)
{
    if (!AvatarIsHuman(constant))
        return;
    const xform avatarX = memory.m_AvatarX;
    HumanPose limb;
    HumanPose& evaluated = *workspace.m_HumanPose[0];
    HumanPose& ik = *workspace.m_HumanPose[2];
    // In direct mode pose 1 replaces the evaluated pose and no separate limb pose is passed on.
    // Otherwise pose 0 stays as it is and the copy goes along as the limb pose.
    HumanPoseCopy(direct ? evaluated : limb, *workspace.m_HumanPose[1], false);
    HumanPoseToSkeleton(*constant.m_HumanConstant.Get(), evaluated, direct ? nullptr : &limb, avatarX, ik, *output.m_SkeletonPoseOutput[0],
                        *output.m_SkeletonPoseOutput[1]);
    // Has to precede the stabilisation, which sets the weights of the feet to 1. The other goals
    // stay at zero and take no part in the solve unless something raises them later.
    ClearIKWeights(ik);
    if (input.m_StabilizeFeet != 0)
    {
        StabilizeFootGoal(kLeftFootSide, constant, input, memory, output, workspace);
        StabilizeFootGoal(kRightFootSide, constant, input, memory, output, workspace);
    }
}

void StabilizeFootGoal(FootSide side, const AvatarConstant& constant, const AvatarInput& input, AvatarMemory& memory, const AvatarOutput& output,
                       AvatarWorkspace& workspace)
{
    if (!AvatarIsHuman(constant))
        return;
    const bool left = side == kLeftFootSide;
    HumanGoal& goal = workspace.m_HumanPose[2]->m_GoalArray[left ? kLeftFootGoal : kRightFootGoal];
    xform& foot = left ? memory.m_LeftFootX : memory.m_RightFootX;
    const MotionOutput& motion = *workspace.m_MotionOutput;
    const xform& avatarX = memory.m_AvatarX;
    // The body's turn in this step, from the avatar's current transform to the new root. It raises
    // the turning limit, so a foot may follow a body that is rotating.
    const float4 bodyTurn = QuaternionMultiply(QuaternionConjugate(avatarX.q), output.m_RootX.q);
    goal.m_WeightT = goal.m_WeightR = 1;

    // The limits divide by the delta time: a paused or zero step keeps the goal where it is.
    const float dt = input.m_DeltaTime;
    if (input.m_LimitFootSpeed != 0 && !memory.m_FirstEvaluation && dt > 0)
    {
        const float4 footInverse = QuaternionConjugate(foot.q);
        // The wanted step, expressed in the frame of the remembered foot, so it can be shortened
        // and then composed back onto that foot.
        float4 d = QuaternionRotate(footInverse, ToFloat4(goal.m_X.t) - ToFloat4(foot.t));
        float4 r = QuaternionMultiply(footInverse, goal.m_X.q);
        const float distance = Length3(d);
        if (distance > 0)
        {
            const float bodySpeed = Length3(QuaternionRotate(QuaternionConjugate(avatarX.q), ToFloat4(output.m_RootX.t) - ToFloat4(avatarX.t))) / dt;
            const float v = FootSpeedLimit(bodySpeed, left ? motion.m_LeftFootSpeedT : motion.m_RightFootSpeedT, 0.1f, 1.0f);
            const float u = distance / dt;
            // Shortens the step to the allowed speed and never lengthens it. With dt 0.02, a
            // distance of 0.05 is a speed of 2.5; a limit of 0.5 scales it by 0.2, leaving 0.01.
            // The distance test above keeps u from being zero.
            d = d * (std::min(v, u) / u);
        }
        float4 omega = RotationVector(r);
        const float angle = Length3(omega);
        if (angle > 0)
        {
            const float bodySpeed = Length3(RotationVector(bodyTurn)) / dt;
            const float v = FootSpeedLimit(bodySpeed, left ? motion.m_LeftFootSpeedQ : motion.m_RightFootSpeedQ, 0.1745329f, 1.7453293f);
            const float u = angle / dt;
            omega = omega * (std::min(v, u) / u);
            // Lies just below half pi, where the tangent has its pole, so the clamp keeps the
            // half-angle tangents finite.
            const float kHalfLimit = 1.5707957f;
            auto halfTan = [&](float w) { return PolynomialTan(std::clamp(WrapAngle(w) * 0.5f, -kHalfLimit, kHalfLimit)); };
            // Reverses RotationVector: a turn of 1.5708 about y has a half-angle tangent of 1, and
            // normalising (0, 1, 0, 1) gives about (0, 0.707, 0, 0.707).
            r = QuaternionNormalize(float4{ halfTan(omega.x), halfTan(omega.y), halfTan(omega.z), 1 });
        }
        // foot refers into the memory, so the limited transform is stored there and also becomes
        // the goal.
        foot = XformOf(ToFloat4(foot.t) + QuaternionRotate(foot.q, ToFloat4(foot.s) * d), QuaternionMultiply(foot.q, r), ToFloat4(foot.s));
        goal.m_X = foot;
    }

    const Human& human = *constant.m_HumanConstant.Get();
    // Shifts the goal along the foot's own z axis, in opposite directions for the two feet: a
    // human scale of 0.9 and a parameter of 0.1 give -0.09 left and 0.09 right. Clearing y
    // afterwards keeps the goal's height. This happens even when the speed limits are skipped.
    const float s = (left ? -1.0f : 1.0f) * human.m_HumanScale * human.m_ExtraLimbParam;
    float4 offset = QuaternionRotate(goal.m_X.q, float4{ 0, 0, s, 0 });
    offset.y = 0;
    goal.m_X.t = ToFloat3(ToFloat4(goal.m_X.t) + ToFloat4(avatarX.s) * offset);
}

void EvaluateHumanIK(const AvatarConstant& constant, const AvatarInput&, AvatarWorkspace& workspace, AvatarMemory& memory, AvatarOutput& output,
                     bool hints)
{
    if (!AvatarIsHuman(constant))
        return;
    const Human& human = *constant.m_HumanConstant.Get();
    HumanPose& ik = *workspace.m_HumanPose[2];
    bool solve = ik.m_LookAtWeight.x > 0 || ik.m_LookAtWeight.y > 0 || ik.m_LookAtWeight.z > 0 || ik.m_LookAtWeight.w > 0;
    for (const HumanGoal& goal : ik.m_GoalArray)
        solve = solve || goal.m_WeightT > 0 || goal.m_WeightR > 0 || goal.m_HintWeightT > 0;
    SkeletonPose& local = *output.m_SkeletonPoseOutput[0];
    SkeletonPose& global = *output.m_SkeletonPoseOutput[1];
    // Set even when nothing is solved, because WriteHumanIKPose takes its pose from here in any
    // case.
    local.m_X[0] = ik.m_RootX;
    if (solve || hints)
    {
        SkeletonPoseLocalToGlobal(*human.m_HumanSkeleton.Get(), local, global);
        // The hints are taken from the pose before the solver changes it, and written into the
        // same goals the solver then receives.
        if (hints)
            for (int32_t i = 0; i < kGoalCount; ++i)
                ik.m_GoalArray[i].m_HintT = ToFloat3(HumanGoalHintPosition(human, global, i));
        if (solve)
            SolveHumanIK(human, ik, local, global, *output.m_SkeletonPoseOutput[2]);
    }
    // Recorded whether or not a solve ran, so the next StabilizeFootGoal has a foot to measure
    // from. The weights are then cleared so that they do not carry over into a later solve.
    memory.m_LeftFootX = ik.m_GoalArray[kLeftFootGoal].m_X;
    memory.m_RightFootX = ik.m_GoalArray[kRightFootGoal].m_X;
    ClearIKWeights(ik);
}

void WriteHumanIKPose(const AvatarConstant& constant, const AvatarInput&, AvatarWorkspace& workspace, AvatarMemory& memory, AvatarOutput& output)
{
    if (!AvatarIsHuman(constant))
        return;
    const Human& human = *constant.m_HumanConstant.Get();
    const Skeleton& humanSkeleton = *human.m_HumanSkeleton.Get();
    const Skeleton& avatarSkeleton = *constant.m_AvatarSkeleton.Get();
    SkeletonPose& solved = *output.m_SkeletonPoseOutput[0];
    SkeletonPose& pose = *output.m_SkeletonPoseOutput[1];
    // The twists are distributed on a copy, which leaves the solved pose in output 0 unchanged.
    CopySkeletonPose(solved, pose);
    DistributeLimbTwists(human, pose, *output.m_SkeletonPoseOutput[2]);

    // The hips are placed relative to the avatar node above the human's root, whose transform
    // the scene's own hierarchy gives.
    const int32_t rootNode = constant.m_HumanToAvatarIndexArray[0];
    SkeletonPose& avatarPose = *workspace.m_SkeletonPose;
    // Starts from the avatar's skeleton pose, so nodes that no human node maps to keep their
    // values from it.
    CopySkeletonPose(*constant.m_AvatarSkeletonPose.Get(), avatarPose);
    avatarPose.m_X[0] = memory.m_AvatarX;
    // Node 1 keeps its global place while its parent is exchanged. Without rotation or scale, a
    // human root at 2 and a local offset of 1 put it at 3; under an avatar node at 0.5 its new
    // local offset is 2.5. Both globals must be computed before node 0 is replaced.
    SkeletonPoseNodeLocalToGlobal(humanSkeleton, pose, pose, 1, 1);
    SkeletonPoseNodeLocalToGlobal(avatarSkeleton, avatarPose, avatarPose, rootNode, 0);
    pose.m_X[0] = avatarPose.m_X[size_t(rootNode)];
    SkeletonPoseNodeGlobalToLocal(avatarSkeleton, avatarPose, avatarPose, rootNode, 0);
    SkeletonPoseNodeGlobalToLocal(humanSkeleton, pose, pose, 1, 1);
    // Node 0 held a global transform only for the conversion above. It needs the avatar node's
    // local one before the copy, or the map would write a global into a pose of locals.
    pose.m_X[0] = avatarPose.m_X[size_t(rootNode)];
    CopySkeletonPoseByIndexMap(pose, avatarPose, constant.m_HumanToAvatarIndexCount, constant.m_HumanToAvatarIndexArray.Get());
}
} // namespace orvane
