#pragma once
// The rig layer of the animation runtime: a skeleton as a flat array of nodes that name their
// parent (node 0 the root, every parent before its child), its poses of one transform per node,
// local or global, their matrix form, masks, the maps between two skeletons' nodes, copies and the
// hierarchy passes between local and global space. Relocatable blocks from the caller's allocator,
// freed through it; the passes allocate nothing and keep no state.

#include "Modules/Animation/orvane/ClipMuscleConstant.h"

#include <cstdint>

class RuntimeBaseAllocator;

namespace orvane
{
struct SkeletonNode
{
    int32_t m_ParentId = -1; // -1 for the root
    int32_t m_AxesId = -1;   // -1 for a node without limits
    static const char* GetTypeString() { return "SkeletonNode"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A limited node's frame and limits (their meaning is the muscle space's).
struct alignas(16) Axes
{
    float4 m_PreQ{ 0, 0, 0, 1 };
    float4 m_PostQ{ 0, 0, 0, 1 };
    float4 m_Sgn{ 1, 1, 1, 1 };
    float4 m_LimitMin{ 1, 1, 1, 1 };
    float4 m_LimitMax{ -1, -1, -1, -1 };
    float m_Length = 1;
    int32_t m_Type = 3;
    static const char* GetTypeString() { return "Axes"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(Axes) == 96);

struct Skeleton
{
    uint32_t m_Count = 0;
    OffsetPtr<SkeletonNode> m_Node;
    OffsetPtr<uint32_t> m_ID;
    uint32_t m_AxesCount = 0;
    OffsetPtr<Axes> m_AxesArray;
    static const char* GetTypeString() { return "Skeleton"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct SkeletonPose
{
    uint32_t m_Count = 0;
    OffsetPtr<xform> m_X;
    static const char* GetTypeString() { return "SkeletonPose"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Four columns: the rotation's basis scaled by the matching scale component, then the translation.
struct alignas(16) AffineTransform
{
    float4 m_Col[4];
};

struct SkeletonMatrixPose
{
    uint32_t m_Count = 0;
    OffsetPtr<AffineTransform> m_X;
};

// Entries copied as they are: what they mean is the layer mixer's.
struct SkeletonMaskElement
{
    uint32_t m_PathHash = 0;
    float m_Weight = 0;
    static const char* GetTypeString() { return "SkeletonMaskElement"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct SkeletonMask
{
    uint32_t m_Count = 0;
    OffsetPtr<SkeletonMaskElement> m_Data;
    static const char* GetTypeString() { return "SkeletonMask"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// --- Blocks (null when an allocation fails; destroy accepts null) ---------------------------------
// Nodes without parent or axes, ids 0, axes records at their defaults.
Skeleton* CreateSkeleton(uint32_t nodeCount, uint32_t axesCount, RuntimeBaseAllocator& allocator);
void DestroySkeleton(Skeleton* skeleton, RuntimeBaseAllocator& allocator);
// One identity transform per node.
SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, RuntimeBaseAllocator& allocator);
void DestroySkeletonPose(SkeletonPose* pose, RuntimeBaseAllocator& allocator);
SkeletonMatrixPose* CreateSkeletonMatrixPose(const Skeleton& skeleton, RuntimeBaseAllocator& allocator);
void DestroySkeletonMatrixPose(SkeletonMatrixPose* pose, RuntimeBaseAllocator& allocator);
SkeletonMask* CreateSkeletonMask(uint32_t count, const SkeletonMaskElement* elements, RuntimeBaseAllocator& allocator);
void DestroySkeletonMask(SkeletonMask* mask, RuntimeBaseAllocator& allocator);

// --- Lookups and maps ---------------------------------------------------------------------------
// The first node with id, or -1.
int32_t FindSkeletonNodeById(const Skeleton& skeleton, uint32_t id);
// map[i]: the destination node with source node i's id, or -1 (one entry per source node).
void BuildSkeletonIndexMap(int32_t* map, const Skeleton& source, const Skeleton& destination);
// inverse[j]: the (last) source node mapped to destination node j, or -1.
void InvertSkeletonIndexMap(int32_t* inverse, const int32_t* map, const Skeleton& source, const Skeleton& destination);

// --- Copies -------------------------------------------------------------------------------------
// The first min(counts) transforms.
void CopySkeletonPose(const SkeletonPose& source, SkeletonPose& destination);
// destination[map[i]] = source[i] for i < count with map[i] != -1 (map entries must be inside
// destination, i inside source).
void CopySkeletonPoseByIndexMap(const SkeletonPose& source, SkeletonPose& destination, uint32_t count, const int32_t* map);
// Each source node to the first destination node of its id; unmatched nodes skipped.
void CopySkeletonPoseByNodeId(const Skeleton& sourceSkeleton, const SkeletonPose& source, const Skeleton& destinationSkeleton, SkeletonPose& destination);
void SkeletonPoseToMatrices(const SkeletonPose& source, SkeletonMatrixPose& destination);

// --- Hierarchy passes (poses of the skeleton's count, at least one node) -------------------------
// local and global may be one pose.
void SkeletonPoseLocalToGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global);
void SkeletonMatrixPoseLocalToGlobal(const Skeleton& skeleton, const SkeletonMatrixPose& local, SkeletonMatrixPose& global);
// Two distinct poses.
void SkeletonPoseGlobalToLocal(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local);
// The chain from stop (or the root, when stop is not above node) down to node.
void SkeletonPoseNodeLocalToGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node, int32_t stop);
// From node up to stop (or the root).
void SkeletonPoseNodeGlobalToLocal(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t node, int32_t stop);
// The same chains writing rotations only, each product normalised.
void SkeletonRotationLocalToGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node, int32_t stop);
void SkeletonRotationGlobalToLocal(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t node, int32_t stop);
// Node's rotation in root space, each parent's negative scale components mirroring it; not
// normalised.
float4 SkeletonNodeGlobalRotation(const Skeleton& skeleton, const SkeletonPose& local, int32_t node);

// The affine form of x.
AffineTransform AffineOf(const xform& x);
} // namespace orvane
