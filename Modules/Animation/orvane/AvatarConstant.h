#pragma once
// The skeleton data an animator plays against: the avatar's skeleton with its reference and
// default poses, the node names, the human constant with the node maps both ways, and the chain
// from the root to the root-motion node of a generic avatar; and the adjustment of that chain's
// pose for root motion.

#include "Modules/Animation/orvane/ClipMuscleConstant.h"

#include <cstdint>

class RuntimeBaseAllocator;

namespace orvane
{
struct Human;
struct Skeleton;
struct SkeletonPose;
struct TQSIndex;
struct ValueArray;

struct alignas(16) AvatarConstant
{
    OffsetPtr<Skeleton> m_AvatarSkeleton;
    OffsetPtr<SkeletonPose> m_AvatarSkeletonPose;
    OffsetPtr<SkeletonPose> m_AvatarDefaultPose;
    uint32_t m_NodeNameIDCount = 0;
    OffsetPtr<uint32_t> m_NodeNameIDArray;
    OffsetPtr<Human> m_HumanConstant; // null for a generic avatar
    uint32_t m_HumanToAvatarIndexCount = 0;
    OffsetPtr<int32_t> m_HumanToAvatarIndexArray;
    uint32_t m_AvatarToHumanIndexCount = 0;
    OffsetPtr<int32_t> m_AvatarToHumanIndexArray; // -1 for a node outside the human
    int32_t m_RootMotionNodeIndex = -1;
    xform m_RootMotionNodeX;
    OffsetPtr<Skeleton> m_RootMotionChain;
    OffsetPtr<SkeletonPose> m_RootMotionChainPose; // never set
    uint32_t m_RootMotionToAvatarIndexCount = 0;
    OffsetPtr<int32_t> m_RootMotionToAvatarIndexArray;

    static const char* GetTypeString() { return "AvatarConstant"; }
    // Every record behind a pointer is stored (a null one as a new empty record); reads allocate
    // from the transfer's allocator, its user data.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(AvatarConstant) == 176);

// Holds the given records (each may be null; the constant owns them afterwards). A human over a
// skeleton gets the node maps both ways; a generic avatar with a root-motion node the chain's map
// into the skeleton. Null when an allocation fails (the given records are then still the
// caller's).
AvatarConstant* CreateAvatarConstant(Skeleton* skeleton, SkeletonPose* skeletonPose, SkeletonPose* defaultPose, Human* human,
                                     Skeleton* rootMotionChain, int32_t rootMotionNodeIndex, const xform& rootMotionNodeX,
                                     RuntimeBaseAllocator& allocator);
// Nothing but the identity root motion transform: an animator without a usable avatar.
AvatarConstant* CreateEmptyAvatarConstant(RuntimeBaseAllocator& allocator);
// Every record the constant holds, then the constant; null accepted.
void DestroyAvatarConstant(AvatarConstant* constant, RuntimeBaseAllocator& allocator);

// "m_Skeleton" and "m_SkeletonPose" read as the skeleton and its pose.
void RegisterAvatarConstantNameConversions();
// Why the graph would have the runtime index outside its arrays or loop (a parent after its child,
// an index past what it names, poses and maps of other sizes), or null when it is sound.
const char* CheckAvatarConstant(const AvatarConstant& avatar);

// A generic avatar's root-motion chain read from values, its root set to rootX and the nodes
// between to the default pose, the root-motion node kept in place, and the chain written back
// (the root excluded). local and global are poses of the chain; nothing without a chain.
void ApplyRootMotionNodePose(const AvatarConstant& avatar, const TQSIndex* bindings, const xform& rootX, ValueArray& values, SkeletonPose& local,
                             SkeletonPose& global);
} // namespace orvane
