/*
 * Turns a pose of muscles, root and goals into local transforms for the human skeleton's nodes.
 * The body pose is posed first over the reference, its centre of mass and orientation are
 * measured, and the hips are rewritten relative to them. A limb pose, if given, is then applied
 * over the result, and the root goes into node 0 last. The global pose is overwritten by several
 * steps as scratch, so its contents count only right after they are computed.
 */
#include "Modules/Animation/orvane/HumanPoseToSkeleton.h"

#include "Modules/Animation/orvane/Human.h"
#include "Modules/Animation/orvane/HumanPoseArithmetic.h"
#include "Modules/Animation/orvane/MuscleSpace.h"
#include "Modules/Animation/orvane/Skeleton.h"
#include "Modules/Animation/orvane/XformMath.h"

namespace orvane
{
namespace
{
// Null for an unmapped bone (node below 0) and for a node without axes; callers then use the
// identity rotation or a length of 0.
const Axes* AxesOfNode(const Skeleton& skeleton, int32_t node)
{
    const int32_t index = node < 0 ? -1 : skeleton.m_Node[size_t(node)].m_AxesId;
    return index < 0 ? nullptr : &skeleton.m_AxesArray[size_t(index)];
}

// x with its position at the human's scale, placed by the avatar transform.
xform InAvatarSpace(const xform& avatarX, xform x, float scale)
{
    // Scaling comes before the avatar transform so that the avatar's own position is not scaled: x
    // = 1 at scale 1.3 under an unturned avatar at x = 2 lands at 3.3.
    x.t = ToFloat3(ToFloat4(x.t) * scale);
    return XformMul(avatarX, x);
}

int32_t NearestMappedAncestor(const Human& human, int32_t bone)
{
    // Optional bones may be unmapped, so the walk goes on upward: without an upper chest, a
    // shoulder resolves to the chest. It gives -1 when no ancestor is mapped.
    for (int32_t b = GetHumanBoneParent(bone); b >= 0; b = GetHumanBoneParent(b))
    {
        if (human.m_BoneNode[b] >= 0)
            return b;
    }
    return -1;
}

void ApplyMuscles(const Human& human, HumanPose& work, const SkeletonPose& reference, SkeletonPose& local, SkeletonPose& global)
{
    // Has to run before the muscles are turned into rotations. Translations come last because
    // their frames depend on those rotations.
    HumanFixMissingBoneMuscles(human, work);
    HumanMusclesToSkeleton(human, work, local);
    if (human.m_UsesTranslationDoF)
        ApplyTranslationDoFs(human, work, reference, local, global);
}
} // namespace

void ApplyTranslationDoFs(const Human& human, const HumanPose& pose, const SkeletonPose& reference, SkeletonPose& local, SkeletonPose& scratch)
{
    const Skeleton* skeleton = human.m_HumanSkeleton.Get();
    if (skeleton == nullptr)
        return;
    for (int32_t i = 0; i < kTDoFCount; ++i)
    {
        const int32_t bone = kTDoFBones[i];
        const int32_t ancestor = NearestMappedAncestor(human, bone);
        const int32_t c = human.m_BoneNode[bone];
        if (c < 0 || ancestor < 0)
            continue;
        const int32_t b = human.m_BoneNode[ancestor];
        const int32_t parent = skeleton->m_Node[size_t(b)].m_ParentId;
        // Only the placement of c relative to b matters, so the chain can start from an identity
        // parent instead of true globals; the same frame drops out again on the way back to local.
        if (parent >= 0)
            scratch.m_X[size_t(parent)] = xform();
        // Starting from the reference position keeps offsets from adding up when the same local
        // pose is used again.
        local.m_X[size_t(c)].t = reference.m_X[size_t(c)].t;
        SkeletonPoseNodeLocalToGlobal(*skeleton, local, scratch, c, b);
        const Axes* axes = AxesOfNode(*skeleton, b);
        const xform& frame = scratch.m_X[size_t(b)];
        const float4 f = QuaternionNormalize(QuaternionMultiply(frame.q, axes == nullptr ? kIdentityQuaternion : axes->m_PostQ));
        // The offset is stretched by the ancestor's scale, and by the human's scale because the
        // skeleton's positions are at full size.
        const float4 offset = ToFloat4(frame.s) * ToFloat4(pose.m_TDoFArray[i]) * human.m_HumanScale;
        scratch.m_X[size_t(c)].t = ToFloat3(ToFloat4(scratch.m_X[size_t(c)].t) + QuaternionRotate(f, offset));
        SkeletonPoseNodeGlobalToLocal(*skeleton, scratch, local, c, c);
    }
}

void HumanPoseToSkeleton(const Human& human, const HumanPose& body, const HumanPose* limb, const xform& avatarX, HumanPose& work,
                         SkeletonPose& local, SkeletonPose& global)
{
    const Skeleton* skeleton = human.m_HumanSkeleton.Get();
    const SkeletonPose* reference = human.m_HumanSkeletonPose.Get();
    if (skeleton == nullptr || reference == nullptr)
        return;
    const float scale = human.m_HumanScale;
    // The caller's pose is constant, so all changes go to this copy.
    HumanPoseCopy(work, body, false);
    work.m_RootX = InAvatarSpace(avatarX, work.m_RootX, scale);
    const HumanPose& goals = limb != nullptr ? *limb : body;
    for (int32_t goal = 0; goal < kGoalCount; ++goal)
    {
        xform x = InAvatarSpace(avatarX, goals.m_GoalArray[goal].m_X, scale);
        if (goal < 2)
        {
            // The foot goal names the ankle's sole: back along the goal's x by the foot's length.
            const Axes* foot = AxesOfNode(*skeleton, human.m_BoneNode[kGoalBones[goal][0]]);
            const float length = foot == nullptr ? 0.0f : foot->m_Length;
            x.t = ToFloat3(ToFloat4(x.t) + QuaternionRotate(x.q, float4{ -x.s.x * length, 0, 0, 0 }));
        }
        work.m_GoalArray[goal].m_X = x;
    }

    // Nodes that no muscle drives keep their reference transform.
    CopySkeletonPose(*reference, local);
    ApplyMuscles(human, work, *reference, local, global);
    // Needed even after the translation step, which leaves only partial globals behind.
    SkeletonPoseLocalToGlobal(*skeleton, local, global);
    const float4 centre = HumanComputeCenterOfMass(human, global);
    const float4 unturn = QuaternionConjugate(HumanComputeBodyOrientation(human, global));
    const int32_t hips = human.m_BoneNode[kHips];
    if (hips >= 0)
    {
        const xform& g = global.m_X[size_t(hips)];
        xform& h = local.m_X[size_t(hips)];
        // Expresses the hips in the body's own frame: the centre of mass is subtracted, then the
        // body's turn undone. Once node 0 carries the placed root, the centre of mass lands on it.
        h.t = ToFloat3(QuaternionRotate(unturn, ToFloat4(g.t) - centre));
        h.q = QuaternionMultiply(unturn, g.q);
        h.s = g.s;
    }
    // Runs after the hips are set, so the limb pose's muscles cannot shift the measured body
    // frame. The root placed above must survive the copy, as it is still to be written.
    if (limb != nullptr)
    {
        HumanPoseCopy(work, *limb, true);
        ApplyMuscles(human, work, *reference, local, global);
    }
    if (local.m_Count > 0)
        local.m_X[0] = work.m_RootX;
}
} // namespace orvane
