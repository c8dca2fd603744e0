/*
 * Builds and frees the constant that ties a skeleton, its poses and a human together, and derives
 * the index maps between their nodes. Which maps exist depends on the records given: human maps
 * both ways, a root-motion chain map, or none. ApplyRootMotionNodePose later relies on the chain
 * map to move between chain nodes and the avatar's nodes.
 */
#include "Modules/Animation/orvane/AvatarConstant.h"

#include "Modules/Animation/orvane/Human.h"
#include "Modules/Animation/orvane/Skeleton.h"
#include "Modules/Animation/orvane/SkeletonPoseValues.h"
#include "Modules/Animation/orvane/memory/RuntimeBaseAllocator.h"

#include <algorithm>
#include <new>

namespace orvane
{
namespace
{
// count zeroed entries, or null for none (and when the allocation fails, which *failed tells).
int32_t* CreateIndexArray(uint32_t count, RuntimeBaseAllocator& allocator, bool* failed)
{
    // A null result alone does not mean failure: a count of 0 also gives null but leaves *failed
    // untouched.
    if (count == 0)
        return nullptr;
    int32_t* array = static_cast<int32_t*>(allocator.Allocate(sizeof(int32_t) * count, alignof(int32_t)));
    if (array == nullptr)
        *failed = true;
    else
        std::fill(array, array + count, 0);
    return array;
}
} // namespace

AvatarConstant* CreateAvatarConstant(Skeleton* skeleton, SkeletonPose* skeletonPose, SkeletonPose* defaultPose, Human* human,
                                     Skeleton* rootMotionChain, int32_t rootMotionNodeIndex, const xform& rootMotionNodeX,
                                     RuntimeBaseAllocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(AvatarConstant), alignof(AvatarConstant));
    if (memory == nullptr)
        return nullptr;
    AvatarConstant* constant = new (memory) AvatarConstant();
    constant->m_RootMotionNodeX = rootMotionNodeX;
    constant->m_RootMotionNodeIndex = rootMotionNodeIndex;
    bool failed = false;
    // A human without a skeleton gets no maps at all, since the chain branch below asks for no
    // human.
    const Skeleton* humanSkeleton = human != nullptr ? human->m_HumanSkeleton.Get() : nullptr;
    if (humanSkeleton != nullptr && skeleton != nullptr)
    {
        int32_t* toAvatar = CreateIndexArray(humanSkeleton->m_Count, allocator, &failed);
        int32_t* toHuman = CreateIndexArray(skeleton->m_Count, allocator, &failed);
        // Both arrays are attached before the failure test, so that if just one allocation
        // succeeded DestroyAvatarConstant still frees it.
        constant->m_HumanToAvatarIndexArray.Set(toAvatar);
        constant->m_AvatarToHumanIndexArray.Set(toHuman);
        if (!failed)
        {
            constant->m_HumanToAvatarIndexCount = humanSkeleton->m_Count;
            constant->m_AvatarToHumanIndexCount = skeleton->m_Count;
            BuildSkeletonIndexMap(toAvatar, *humanSkeleton, *skeleton);
            // Needs toAvatar already filled. A human map { 0, 2 } over three avatar nodes inverts
            // to { 0, -1, 1 }.
            InvertSkeletonIndexMap(toHuman, toAvatar, *humanSkeleton, *skeleton);
        }
    }
    else if (human == nullptr && rootMotionNodeIndex != -1 && rootMotionChain != nullptr && skeleton != nullptr)
    {
        int32_t* toAvatar = CreateIndexArray(rootMotionChain->m_Count, allocator, &failed);
        constant->m_RootMotionToAvatarIndexArray.Set(toAvatar);
        if (!failed)
        {
            constant->m_RootMotionToAvatarIndexCount = rootMotionChain->m_Count;
            BuildSkeletonIndexMap(toAvatar, *rootMotionChain, *skeleton);
        }
    }
    if (failed)
    {
        // The caller's records are not attached yet, so this frees just the index arrays and the
        // constant itself.
        DestroyAvatarConstant(constant, allocator);
        return nullptr;
    }
    // Ownership passes here, after the last step that can fail.
    constant->m_AvatarSkeleton.Set(skeleton);
    constant->m_AvatarSkeletonPose.Set(skeletonPose);
    constant->m_AvatarDefaultPose.Set(defaultPose);
    constant->m_HumanConstant.Set(human);
    constant->m_RootMotionChain.Set(rootMotionChain);
    return constant;
}

AvatarConstant* CreateEmptyAvatarConstant(RuntimeBaseAllocator& allocator)
{
    // Without a skeleton neither map branch runs, so the constant itself is the only allocation.
    return CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, xform(), allocator);
}

void DestroyAvatarConstant(AvatarConstant* constant, RuntimeBaseAllocator& allocator)
{
    if (constant == nullptr)
        return;
    DestroySkeleton(constant->m_AvatarSkeleton.Get(), allocator);
    DestroySkeleton(constant->m_RootMotionChain.Get(), allocator);
    DestroySkeletonPose(constant->m_AvatarSkeletonPose.Get(), allocator);
    DestroySkeletonPose(constant->m_AvatarDefaultPose.Get(), allocator);
    DestroyHuman(constant->m_HumanConstant.Get(), allocator);
    allocator.Deallocate(constant->m_HumanToAvatarIndexArray.Get());
    allocator.Deallocate(constant->m_AvatarToHumanIndexArray.Get());
    allocator.Deallocate(constant->m_RootMotionToAvatarIndexArray.Get());
    allocator.Deallocate(constant->m_NodeNameIDArray.Get());
    allocator.Deallocate(constant);
}

void ApplyRootMotionNodePose(const AvatarConstant& avatar, const TQSIndex* bindings, const xform& rootX, ValueArray& values, SkeletonPose& local,
                             SkeletonPose& global)
{
    const Skeleton* chain = avatar.m_RootMotionChain.Get();
    const SkeletonPose* reference = avatar.m_AvatarSkeletonPose.Get();
    const SkeletonPose* defaults = avatar.m_AvatarDefaultPose.Get();
    const int32_t* map = avatar.m_RootMotionToAvatarIndexArray.Get();
    // CreateAvatarConstant makes the chain map only when there is no human, so a constant it built
    // with a human returns here with values untouched.
    if (chain == nullptr || chain->m_Count == 0 || reference == nullptr || defaults == nullptr || map == nullptr)
        return;
    // The chain ends at the root-motion node, so its last index is that node.
    const int32_t last = int32_t(chain->m_Count) - 1;
    SkeletonPoseFromValues(*chain, *reference, values, bindings, map, local, last, 0);
    // The globals are taken before the locals are edited, because global[last] has to remember
    // where the root-motion node was.
    SkeletonPoseLocalToGlobal(*chain, local, global);

    local.m_X[0] = rootX;
    // Chain indices go through the map to reach the avatar-sized default pose. With four chain
    // nodes, last is 3 and nodes 1 and 2 are replaced.
    for (int32_t n = 1; n < last; ++n)
        local.m_X[size_t(n)] = defaults->m_X[size_t(map[n])];
    const Human* human = avatar.m_HumanConstant.Get();
    const Skeleton* humanSkeleton = human == nullptr ? nullptr : human->m_HumanSkeleton.Get();
    const bool generic = humanSkeleton == nullptr || humanSkeleton->m_Count == 0;
    // Refreshes the globals above the root-motion node from the edited locals, starting at last -
    // 1 so that global[last] keeps its earlier value. Without rotation or scale, a node at global
    // z 3 whose parent moves from 0 to 1 ends with local z 2.
    if (generic && avatar.m_RootMotionNodeIndex > 0 && last >= 1)
        SkeletonPoseNodeLocalToGlobal(*chain, local, global, last - 1, 0);
    // The root-motion node keeps its place while the nodes above it change.
    SkeletonPoseNodeGlobalToLocal(*chain, global, local, last, last);

    // rootX was needed just for the globals above, so the root's local goes back to the identity
    // before the chain is written out.
    local.m_X[0] = xform();
    SkeletonPoseChainToValues(*chain, local, bindings, map, values, last, 0);
}
} // namespace orvane
