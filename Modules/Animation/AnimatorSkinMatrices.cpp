/*
 * Computes one skinning matrix per bone for an animator, as a job that consumes its record. A
 * source pose is chosen, either the written one or a scratch copy of the avatar's defaults, then
 * turned into global node transforms and, unless raw output is asked for, brought into the root
 * bone's frame and joined with the bind poses. When no pose can be had, identities are written
 * instead, so the output is filled on either path. Both temporary poses come from the job's temp
 * allocator and are destroyed before the record is freed.
 */
#include "Modules/Animation/AnimatorSkinMatrices.h"

#include "Modules/Animation/Animator.h"
#include "Modules/Animation/orvane/AvatarConstant.h"
#include "Modules/Animation/orvane/AvatarMemory.h"
#include "Modules/Animation/orvane/AvatarRecords.h"
#include "Modules/Animation/orvane/Skeleton.h"
#include "Modules/Animation/orvane/XformMath.h"
#include "Modules/Animation/orvane/memory/HeapAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Interfaces/IAnimatorSkinMatrices.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformValues.h"

#include <cstring>

#define TRELM_LOG_SOURCE "Modules/Animation/CalculateAnimatorSkinMatrices"

using namespace orvane;

namespace
{
// Column-major, stored with unaligned writes: an output off alignment still gets every matrix.
void StoreMatrix(Matrix4x4f* output, uint32_t i, const AffineTransform& m)
{
    float columns[16];
    for (int c = 0; c < 4; ++c)
    {
        columns[c * 4 + 0] = m.m_Col[c].x;
        columns[c * 4 + 1] = m.m_Col[c].y;
        columns[c * 4 + 2] = m.m_Col[c].z;
        columns[c * 4 + 3] = c == 3 ? 1.0f : 0.0f;
    }
    // The offset is counted in bytes, 64 per matrix, and the copy makes no assumption about
    // alignment.
    std::memcpy(reinterpret_cast<unsigned char*>(output) + size_t(i) * sizeof(columns), columns, sizeof(columns));
}

AffineTransform Multiply(const AffineTransform& a, const AffineTransform& b)
{
    AffineTransform r;
    for (int c = 0; c < 4; ++c)
    {
        const float4& v = b.m_Col[c];
        // The fourth row is implied: the first three columns are directions and take no
        // translation, while the last is a point and does.
        const float w = c == 3 ? 1.0f : 0.0f;
        r.m_Col[c] = a.m_Col[0] * v.x + a.m_Col[1] * v.y + a.m_Col[2] * v.z + a.m_Col[3] * w;
    }
    return r;
}

AffineTransform FromMatrix(const Matrix4x4f& m)
{
    AffineTransform r;
    for (int c = 0; c < 4; ++c)
        r.m_Col[c] = float4{ m.m_Data[c * 4 + 0], m.m_Data[c * 4 + 1], m.m_Data[c * 4 + 2], 0.0f };
    return r;
}

// The local pose the matrices come from: the written one, or the avatar's default pose with the
// animator's world transform in its first node (in scratch); null without a pose.
const SkeletonPose* SourcePose(const AnimatorAvatarDataSet& set, const AnimatorSkinMatricesRecord& record, SkeletonPose*& scratch,
                               RuntimeBaseAllocator& allocator)
{
    scratch = nullptr;
    const Skeleton* skeleton = set.valid && set.constant != nullptr ? set.constant->m_AvatarSkeleton.Get() : nullptr;
    const SkeletonPose* defaults = set.valid && set.constant != nullptr ? set.constant->m_AvatarDefaultPose.Get() : nullptr;
    // Defaults shorter than the skeleton are refused, as they could not give every node a value.
    if (skeleton == nullptr || skeleton->m_Count == 0 || defaults == nullptr || defaults->m_Count < skeleton->m_Count)
        return nullptr;
    const SkeletonPose* written = set.workspace != nullptr ? set.workspace->m_SkeletonPose : nullptr;
    // The written pose counts only if its size matches this skeleton and the memory marks it as
    // written.
    if (written != nullptr && written->m_Count == skeleton->m_Count && set.memory != nullptr && set.memory->m_PoseWritten)
        return written;
    scratch = CreateSkeletonPose(*skeleton, allocator);
    if (scratch == nullptr)
        return nullptr;
    CopySkeletonPose(*defaults, *scratch);
    if (record.transform.hierarchy != nullptr)
    {
        const TransformAccess access{ record.transform.hierarchy, record.transform.index };
        Vector3f p;
        Quaternionf q;
        GetWorldPositionAndRotation(access, p, q);
        const Vector3f s = GetWorldScaleLossy(access);
        // Putting the world transform in node 0 makes the global pose below come out in world
        // space.
        scratch->m_X[0] = xform{ float3{ p.x, p.y, p.z, 0 }, float4{ q.x, q.y, q.z, q.w }, float3{ s.x, s.y, s.z, 0 } };
    }
    return scratch;
}
} // namespace

// Takes over the record and frees it at the end, so the caller may not use it afterwards. A
// negative bone count is treated as zero.
void CalculateAnimatorSkinMatrices(AnimatorSkinMatricesRecord* record)
{
    const uint32_t count = record->boneCount > 0 ? uint32_t(record->boneCount) : 0u;
    Matrix4x4f* output = record->output;
    const AnimatorAvatarDataSet& set = record->animator->GetAvatarDataSet();
    memory::HeapAllocator allocator(kMemTempJobAlloc);
    SkeletonPose* scratch = nullptr;
    const SkeletonPose* local = SourcePose(set, *record, scratch, allocator);
    const Skeleton* skeleton = local != nullptr ? set.constant->m_AvatarSkeleton.Get() : nullptr;
    SkeletonPose* global = skeleton != nullptr ? CreateSkeletonPose(*skeleton, allocator) : nullptr;

    // Reported but not fatal, as StoreMatrix copes with any alignment.
    if ((reinterpret_cast<uintptr_t>(output) & 15u) != 0)
        TRELM_ERROR("Skin matrices must be 16-byte aligned");
    if (global != nullptr)
    {
        SkeletonPoseLocalToGlobal(*skeleton, *local, *global);
        const uint32_t nodes = skeleton->m_Count;
        // A negative index turns into a huge unsigned one, so this single comparison catches both
        // ends; such a bone gets a default xform.
        auto node = [&](int32_t index) { return uint32_t(index) < nodes ? global->m_X[uint32_t(index)] : xform(); };
        const Matrix4x4f* bindPoses = record->sharedMeshData != nullptr ? record->sharedMeshData->bindPoses.data() : nullptr;
        const size_t bindCount = record->sharedMeshData != nullptr ? record->sharedMeshData->bindPoses.size() : 0;
        // The root bone's frame without scale: the rotation's conjugate and the moved-back origin.
        const xform root = node(record->rootBoneIndex);
        const float4 conj = QuaternionConjugate(root.q);
        const xform inverseRoot = XformOf(-QuaternionRotate(conj, ToFloat4(root.t)), conj, float4{ 1, 1, 1, 0 });
        const AffineTransform rootMatrix = AffineOf(inverseRoot);
        for (uint32_t i = 0; i < count; ++i)
        {
            AffineTransform m = AffineOf(node(record->boneIndices[i]));
            if (record->raw == 0)
            {
                // Without rotation, a root at y=2 and a bone at y=5 give 3, and a bind pose of
                // y=-3 then gives 0. Bones beyond the bind poses keep the root-relative matrix.
                m = Multiply(rootMatrix, m);
                if (i < bindCount)
                    m = Multiply(m, FromMatrix(bindPoses[i]));
            }
            StoreMatrix(output, i, m);
        }
    }
    else
    {
        TRELM_ERROR("no animated pose. thread failure.");
        AffineTransform identity;
        identity.m_Col[0] = float4{ 1, 0, 0, 0 };
        identity.m_Col[1] = float4{ 0, 1, 0, 0 };
        identity.m_Col[2] = float4{ 0, 0, 1, 0 };
        identity.m_Col[3] = float4{ 0, 0, 0, 0 };
        for (uint32_t i = 0; i < count; ++i)
            StoreMatrix(output, i, identity);
    }
    DestroySkeletonPose(global, allocator);
    DestroySkeletonPose(scratch, allocator);
    // The reference is dropped only when the record owns one, and only after the last bind pose
    // was read.
    if (record->releaseSharedMeshData && record->sharedMeshData != nullptr)
        SharedObject::Release(record->sharedMeshData);
    TRELM_FREE(kMemTempJobAlloc, record);
}
