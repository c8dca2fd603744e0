/*
 * Creates and frees skeletons, poses and masks, matches nodes of two skeletons by id, and converts
 * poses between local and global space. Each created block is a header plus separately allocated
 * arrays reached through offset pointers, so it must be freed with the matching destroy call and
 * the same allocator. Whole-pose passes run over nodes in index order and rely on a parent's index
 * being lower than its child's. Chain passes follow parent links instead and touch just the nodes
 * between one node and a stop node. Node indices are not checked.
 */
#include "Modules/Animation/orvane/Skeleton.h"

#include "Modules/Animation/orvane/XformMath.h"
#include "Modules/Animation/orvane/memory/RuntimeBaseAllocator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace orvane
{
namespace
{
// A header, then its array of count elements (none for 0); null, with nothing kept, when an
// allocation fails.
template<class Header, class T>
Header* CreateBlock(uint32_t count, OffsetPtr<T> Header::*array, uint32_t Header::*size, size_t alignment, RuntimeBaseAllocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(Header), 8);
    if (memory == nullptr)
        return nullptr;
    Header* header = new (memory) Header();
    if (count != 0)
    {
        void* elements = allocator.Allocate(sizeof(T) * count, alignment);
        if (elements == nullptr)
        {
            allocator.Deallocate(header);
            return nullptr;
        }
        T* first = static_cast<T*>(elements);
        // Default construction runs the element type's own initialisers and nothing more. A type
        // without them is left with indeterminate contents, which the caller must fill.
        std::uninitialized_default_construct(first, first + count);
        (header->*array).Set(first);
    }
    // The count is written last, once the array is in place, so a header that is returned never
    // claims elements it lacks.
    header->*size = count;
    return header;
}

template<class Header, class T>
void DestroyBlock(Header* header, OffsetPtr<T> Header::*array, RuntimeBaseAllocator& allocator)
{
    if (header == nullptr)
        return;
    // The array goes first because its pointer lives in the header.
    allocator.Deallocate((header->*array).Get());
    allocator.Deallocate(header);
}

int32_t ParentOf(const Skeleton& skeleton, int32_t node)
{
    return skeleton.m_Node[size_t(node)].m_ParentId;
}

// The chain from node up to stop (or the root), visited top first. The nodes are gathered in
// segments through a fixed buffer, each found again from node: no recursion and no allocation,
// whatever the depth.
template<class Visit>
void ForChainTopDown(const Skeleton& skeleton, int32_t node, int32_t stop, Visit visit)
{
    // Counts both ends, so the length is at least 1. When stop is not above node, the climb ends
    // at the root.
    int32_t length = 1;
    for (int32_t n = node; n != stop && ParentOf(skeleton, n) >= 0; n = ParentOf(skeleton, n))
        ++length;
    constexpr int32_t kSegment = 64;
    int32_t segment[kSegment];
    // A chain of 150 nodes is visited as 64, 64 and 22. The first round climbs 86 parents from
    // node and stores the top 64, the second climbs 22, the third none. Each round climbs from
    // node again, so chains longer than 64 cost repeated walks in exchange for the fixed buffer.
    for (int32_t done = 0; done < length;)
    {
        const int32_t take = std::min(kSegment, length - done);
        int32_t n = node;
        for (int32_t i = 0; i < length - done - take; ++i)
            n = ParentOf(skeleton, n);
        // Filled from the back, since climbing meets the lowest node first. After the top node n
        // may become -1, but the loop ends before it is used as an index.
        for (int32_t i = take - 1; i >= 0; --i, n = ParentOf(skeleton, n))
            segment[i] = n;
        for (int32_t i = 0; i < take; ++i)
            visit(segment[i]);
        done += take;
    }
}

// From node up to stop (or the root), node first.
template<class Visit>
void ForChainBottomUp(const Skeleton& skeleton, int32_t node, int32_t stop, Visit visit)
{
    for (int32_t n = node;; n = ParentOf(skeleton, n))
    {
        // Visiting comes before the end test, so stop or the root is itself visited, even when
        // node is already that end.
        visit(n);
        if (n == stop || ParentOf(skeleton, n) < 0)
            return;
    }
}

// Composes parent p with child l. The w components of l are not read: its first three columns
// count as directions and the fourth as a point, which is why p's translation is added to the
// fourth alone.
AffineTransform AffineMul(const AffineTransform& p, const AffineTransform& l)
{
    AffineTransform r;
    for (int k = 0; k < 3; ++k)
        r.m_Col[k] = p.m_Col[0] * l.m_Col[k].x + p.m_Col[1] * l.m_Col[k].y + p.m_Col[2] * l.m_Col[k].z;
    r.m_Col[3] = p.m_Col[3] + p.m_Col[0] * l.m_Col[3].x + p.m_Col[1] * l.m_Col[3].y + p.m_Col[2] * l.m_Col[3].z;
    return r;
}

// Never returns 0, so a product of two signs is always 1 or -1. A scale of -0.0 counts as
// negative.
float Sign(float v) { return std::signbit(v) ? -1.0f : 1.0f; }
} // namespace

Skeleton* CreateSkeleton(uint32_t nodeCount, uint32_t axesCount, RuntimeBaseAllocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(Skeleton), 8);
    if (memory == nullptr)
        return nullptr;
    Skeleton* skeleton = new (memory) Skeleton();
    SkeletonNode* nodes = nodeCount != 0 ? static_cast<SkeletonNode*>(allocator.Allocate(sizeof(SkeletonNode) * nodeCount, 4)) : nullptr;
    uint32_t* ids = nodeCount != 0 ? static_cast<uint32_t*>(allocator.Allocate(sizeof(uint32_t) * nodeCount, 4)) : nullptr;
    Axes* axes = axesCount != 0 ? static_cast<Axes*>(allocator.Allocate(sizeof(Axes) * axesCount, alignof(Axes))) : nullptr;
    // The pointers are stored before the failure check so that DestroySkeleton can release
    // whichever of the three allocations succeeded.
    skeleton->m_Node.Set(nodes);
    skeleton->m_ID.Set(ids);
    skeleton->m_AxesArray.Set(axes);
    // A null array is a failure only if its count is not 0, because no memory is requested for an
    // empty one.
    if ((nodeCount != 0 && (nodes == nullptr || ids == nullptr)) || (axesCount != 0 && axes == nullptr))
    {
        DestroySkeleton(skeleton, allocator);
        return nullptr;
    }
    skeleton->m_Count = nodeCount;
    skeleton->m_AxesCount = axesCount;
    // The arrays are raw memory up to here. For a count of 0 these ranges are empty and the null
    // pointers are not dereferenced.
    std::uninitialized_fill(nodes, nodes + nodeCount, SkeletonNode());
    std::fill(ids, ids + nodeCount, 0u);
    std::uninitialized_default_construct(axes, axes + axesCount);
    return skeleton;
}

void DestroySkeleton(Skeleton* skeleton, RuntimeBaseAllocator& allocator)
{
    if (skeleton == nullptr)
        return;
    allocator.Deallocate(skeleton->m_Node.Get());
    allocator.Deallocate(skeleton->m_ID.Get());
    allocator.Deallocate(skeleton->m_AxesArray.Get());
    allocator.Deallocate(skeleton);
}

SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, RuntimeBaseAllocator& allocator)
{
    return CreateBlock(skeleton.m_Count, &SkeletonPose::m_X, &SkeletonPose::m_Count, alignof(xform), allocator);
}

void DestroySkeletonPose(SkeletonPose* pose, RuntimeBaseAllocator& allocator) { DestroyBlock(pose, &SkeletonPose::m_X, allocator); }

SkeletonMatrixPose* CreateSkeletonMatrixPose(const Skeleton& skeleton, RuntimeBaseAllocator& allocator)
{
    SkeletonMatrixPose* pose = CreateBlock(skeleton.m_Count, &SkeletonMatrixPose::m_X, &SkeletonMatrixPose::m_Count, alignof(AffineTransform), allocator);
    // AffineTransform declares no initial values, so each element is set explicitly to the matrix
    // of a default xform.
    if (pose != nullptr)
        std::fill(pose->m_X.Get(), pose->m_X.Get() + pose->m_Count, AffineOf(xform()));
    return pose;
}

void DestroySkeletonMatrixPose(SkeletonMatrixPose* pose, RuntimeBaseAllocator& allocator) { DestroyBlock(pose, &SkeletonMatrixPose::m_X, allocator); }

SkeletonMask* CreateSkeletonMask(uint32_t count, const SkeletonMaskElement* elements, RuntimeBaseAllocator& allocator)
{
    SkeletonMask* mask = CreateBlock(count, &SkeletonMask::m_Data, &SkeletonMask::m_Count, 4, allocator);
    // With a count of 0 elements is not read and may be null.
    if (mask != nullptr && count != 0)
        std::memcpy(mask->m_Data.Get(), elements, sizeof(SkeletonMaskElement) * count);
    return mask;
}

void DestroySkeletonMask(SkeletonMask* mask, RuntimeBaseAllocator& allocator) { DestroyBlock(mask, &SkeletonMask::m_Data, allocator); }

int32_t FindSkeletonNodeById(const Skeleton& skeleton, uint32_t id)
{
    // A linear search, so the lowest index wins when ids repeat.
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
        if (skeleton.m_ID[i] == id)
            return int32_t(i);
    return -1;
}

// Searches the destination once per source node, so the cost grows with the product of both
// counts. Source ids 5, 9, 7 against destination ids 7, 5 give the map 1, -1, 0.
void BuildSkeletonIndexMap(int32_t* map, const Skeleton& source, const Skeleton& destination)
{
    for (uint32_t i = 0; i < source.m_Count; ++i)
        map[i] = FindSkeletonNodeById(destination, source.m_ID[i]);
}

void InvertSkeletonIndexMap(int32_t* inverse, const int32_t* map, const Skeleton& source, const Skeleton& destination)
{
    // Cleared first so that destination nodes without a source keep -1. The map 1, -1, 0 over two
    // destination nodes inverts to 2, 0. Later source nodes overwrite earlier ones that share a
    // target.
    std::fill(inverse, inverse + destination.m_Count, -1);
    for (uint32_t i = 0; i < source.m_Count; ++i)
        if (map[i] != -1)
            inverse[map[i]] = int32_t(i);
}

void CopySkeletonPose(const SkeletonPose& source, SkeletonPose& destination)
{
    // With unequal counts, the destination's remaining transforms keep their old values.
    const uint32_t count = std::min(source.m_Count, destination.m_Count);
    std::copy(source.m_X.Get(), source.m_X.Get() + count, destination.m_X.Get());
}

// Destination nodes that no map entry names keep their transforms, so the destination should
// already hold a meaningful pose.
void CopySkeletonPoseByIndexMap(const SkeletonPose& source, SkeletonPose& destination, uint32_t count, const int32_t* map)
{
    for (uint32_t i = 0; i < count; ++i)
        if (map[i] != -1)
            destination.m_X[size_t(map[i])] = source.m_X[i];
}

// Gives the same result as building the index map and copying through it, without storage for a
// map but with a search per node on each call. For repeated copies between the same skeletons a
// kept map is cheaper.
void CopySkeletonPoseByNodeId(const Skeleton& sourceSkeleton, const SkeletonPose& source, const Skeleton& destinationSkeleton, SkeletonPose& destination)
{
    for (uint32_t i = 0; i < sourceSkeleton.m_Count; ++i)
    {
        const int32_t j = FindSkeletonNodeById(destinationSkeleton, sourceSkeleton.m_ID[i]);
        if (j != -1)
            destination.m_X[size_t(j)] = source.m_X[i];
    }
}

// Expects a unit quaternion, as the formulas hold for length 1 only. Scaling whole columns means
// scale acts before rotation. For a quarter turn about z (q.z and q.w about 0.7071) and s.x = 2,
// the first column is 0, 1, 0 times 2, so the x axis maps to 0, 2, 0.
AffineTransform AffineOf(const xform& x)
{
    const float4& q = x.q;
    AffineTransform m;
    m.m_Col[0] = float4{ 1 - 2 * (q.y * q.y + q.z * q.z), 2 * (q.x * q.y + q.w * q.z), 2 * (q.x * q.z - q.w * q.y), 0 } * x.s.x;
    m.m_Col[1] = float4{ 2 * (q.x * q.y - q.w * q.z), 1 - 2 * (q.x * q.x + q.z * q.z), 2 * (q.y * q.z + q.w * q.x), 0 } * x.s.y;
    m.m_Col[2] = float4{ 2 * (q.x * q.z + q.w * q.y), 2 * (q.y * q.z - q.w * q.x), 1 - 2 * (q.x * q.x + q.y * q.y), 0 } * x.s.z;
    m.m_Col[3] = ToFloat4(x.t);
    return m;
}

void SkeletonPoseToMatrices(const SkeletonPose& source, SkeletonMatrixPose& destination)
{
    const uint32_t count = std::min(source.m_Count, destination.m_Count);
    for (uint32_t i = 0; i < count; ++i)
        destination.m_X[i] = AffineOf(source.m_X[i]);
}

void SkeletonPoseLocalToGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global)
{
    if (skeleton.m_Count == 0)
        return;
    global.m_X[0] = local.m_X[0];
    // The parent's global transform is already final because its index is lower. Node i's local
    // value is read before the result is stored, which is what lets both arguments be one pose.
    for (uint32_t i = 1; i < skeleton.m_Count; ++i)
        global.m_X[i] = XformMul(global.m_X[size_t(ParentOf(skeleton, int32_t(i)))], local.m_X[i]);
}

// The same pass on matrices. Shear that arises when a rotated child sits under a non-uniformly
// scaled parent is kept in the columns.
void SkeletonMatrixPoseLocalToGlobal(const Skeleton& skeleton, const SkeletonMatrixPose& local, SkeletonMatrixPose& global)
{
    if (skeleton.m_Count == 0)
        return;
    global.m_X[0] = local.m_X[0];
    for (uint32_t i = 1; i < skeleton.m_Count; ++i)
        global.m_X[i] = AffineMul(global.m_X[size_t(ParentOf(skeleton, int32_t(i)))], local.m_X[i]);
}

void SkeletonPoseGlobalToLocal(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local)
{
    if (skeleton.m_Count == 0)
        return;
    // Ascending order is why the poses must differ: in a single pose, node 1 would already be
    // local when its child, node 2, needs it as a global parent.
    for (uint32_t i = 1; i < skeleton.m_Count; ++i)
        local.m_X[i] = XformInvMul(global.m_X[size_t(ParentOf(skeleton, int32_t(i)))], global.m_X[i]);
    local.m_X[0] = global.m_X[0];
}

// The parent of the topmost visited node is read, not computed. In a chain 0-1-2-3 with node 3 and
// stop 2, nodes 2 and 3 are written and the global transform of node 1 must already be valid.
void SkeletonPoseNodeLocalToGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node, int32_t stop)
{
    ForChainTopDown(skeleton, node, stop, [&](int32_t n) {
        const int32_t parent = ParentOf(skeleton, n);
        global.m_X[size_t(n)] = parent < 0 ? local.m_X[size_t(n)] : XformMul(global.m_X[size_t(parent)], local.m_X[size_t(n)]);
    });
}

// Going upwards, each node is converted while its parent's global transform is still untouched.
// The global transform of stop's parent must be valid too, if it has one.
void SkeletonPoseNodeGlobalToLocal(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t node, int32_t stop)
{
    ForChainBottomUp(skeleton, node, stop, [&](int32_t n) {
        const int32_t parent = ParentOf(skeleton, n);
        local.m_X[size_t(n)] = parent < 0 ? global.m_X[size_t(n)] : XformInvMul(global.m_X[size_t(parent)], global.m_X[size_t(n)]);
    });
}

void SkeletonRotationLocalToGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node, int32_t stop)
{
    ForChainTopDown(skeleton, node, stop, [&](int32_t n) {
        const int32_t parent = ParentOf(skeleton, n);
        const float4& q = local.m_X[size_t(n)].q;
        // Normalising at each step keeps rounding errors in length from building up along the
        // chain. Positions and scales in global stay as they were, and negative parent scales have
        // no effect on the result.
        global.m_X[size_t(n)].q = parent < 0 ? q : QuaternionNormalize(QuaternionMultiply(global.m_X[size_t(parent)].q, q));
    });
}

void SkeletonRotationGlobalToLocal(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t node, int32_t stop)
{
    ForChainBottomUp(skeleton, node, stop, [&](int32_t n) {
        const int32_t parent = ParentOf(skeleton, n);
        const float4& q = global.m_X[size_t(n)].q;
        // The conjugate stands in for the inverse, which is right only for a unit parent rotation.
        local.m_X[size_t(n)].q = parent < 0 ? q : QuaternionNormalize(QuaternionMultiply(QuaternionConjugate(global.m_X[size_t(parent)].q), q));
    });
}

// Needs local transforms only and writes to no pose. The result starts as the node's own rotation
// and each ancestor is applied on the left while climbing. The node's own scale plays no part, and
// of the ancestors' scales only the signs count.
float4 SkeletonNodeGlobalRotation(const Skeleton& skeleton, const SkeletonPose& local, int32_t node)
{
    float4 r = local.m_X[size_t(node)].q;
    for (int32_t p = ParentOf(skeleton, node); p >= 0; p = ParentOf(skeleton, p))
    {
        const float3& s = local.m_X[size_t(p)].s;
        const float sx = Sign(s.x), sy = Sign(s.y), sz = Sign(s.z);
        // Mirroring an axis keeps turns about it and reverses turns about the other two. A parent
        // scale of -1, 1, 1 keeps r.x and negates r.y and r.z, while three negative components
        // cancel out and change nothing. This must precede the product below, since the parent's
        // scale acts before its rotation.
        if (sy * sz < 0)
            r.x = -r.x;
        if (sx * sz < 0)
            r.y = -r.y;
        if (sx * sy < 0)
            r.z = -r.z;
        r = QuaternionMultiply(local.m_X[size_t(p)].q, r);
    }
    return r;
}
} // namespace orvane
