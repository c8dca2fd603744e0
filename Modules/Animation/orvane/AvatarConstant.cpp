#include "Modules/Animation/orvane/AvatarConstant.h"

#include "Modules/Animation/orvane/Human.h"
#include "Modules/Animation/orvane/Skeleton.h"
#include "Modules/Animation/orvane/SkeletonPoseValues.h"

namespace orvane
{
void ApplyRootMotionNodePose(const AvatarConstant& avatar, const TQSIndex* bindings, const xform& rootX, ValueArray& values, SkeletonPose& local,
                             SkeletonPose& global)
{
    const Skeleton* chain = avatar.m_RootMotionChain.Get();
    const SkeletonPose* reference = avatar.m_AvatarSkeletonPose.Get();
    const SkeletonPose* defaults = avatar.m_AvatarDefaultPose.Get();
    const int32_t* map = avatar.m_RootMotionToAvatarIndexArray.Get();
    if (chain == nullptr || chain->m_Count == 0 || reference == nullptr || defaults == nullptr || map == nullptr)
        return;
    const int32_t last = int32_t(chain->m_Count) - 1;
    SkeletonPoseFromValues(*chain, *reference, values, bindings, map, local, last, 0);
    SkeletonPoseLocalToGlobal(*chain, local, global);

    local.m_X[0] = rootX;
    for (int32_t n = 1; n < last; ++n)
        local.m_X[size_t(n)] = defaults->m_X[size_t(map[n])];
    const Human* human = avatar.m_HumanConstant.Get();
    const Skeleton* humanSkeleton = human == nullptr ? nullptr : human->m_HumanSkeleton.Get();
    const bool generic = humanSkeleton == nullptr || humanSkeleton->m_Count == 0;
    if (generic && avatar.m_RootMotionNodeIndex > 0 && last >= 1)
        SkeletonPoseNodeLocalToGlobal(*chain, local, global, last - 1, 0);
    // The root-motion node keeps its place while the nodes above it change.
    SkeletonPoseNodeGlobalToLocal(*chain, global, local, last, last);

    local.m_X[0] = xform();
    SkeletonPoseChainToValues(*chain, local, bindings, map, values, last, 0);
}
} // namespace orvane
