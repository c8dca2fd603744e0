/*
 * Allocates an animator's avatar records through the caller's allocator and frees them again. Two
 * templates do the work for each plain record; the output and the workspace then add the poses
 * their constant calls for, which depends on whether the avatar counts as human. Members start
 * null, so a creation that fails halfway can hand the partial record to its own destruction and
 * return null. A workspace's values come and go separately, and destroying the workspace releases
 * them too.
 */
#include "Modules/Animation/orvane/AvatarRecords.h"

#include "Modules/Animation/orvane/AvatarConstant.h"
#include "Modules/Animation/orvane/AvatarMemory.h"
#include "Modules/Animation/orvane/Human.h"
#include "Modules/Animation/orvane/MotionOutput.h"
#include "Modules/Animation/orvane/Skeleton.h"
#include "Modules/Animation/orvane/ValueArray.h"
#include "Modules/Animation/orvane/memory/RuntimeBaseAllocator.h"

#include <new>
#include <type_traits>

namespace orvane
{
namespace
{
// The storage takes T's own alignment, which the 16-byte aligned records need, and the value
// construction runs the default member initialisers; a failed allocation passes through as null.
template<class T>
T* CreateRecord(RuntimeBaseAllocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(T), alignof(T));
    return memory == nullptr ? nullptr : new (memory) T();
}

// Every record here is trivially destructible: freeing is all a destruction does.
template<class T>
void DestroyRecord(T* record, RuntimeBaseAllocator& allocator)
{
    // No destructor is run here, so a member that needed one would stop the build instead of
    // leaking.
    static_assert(std::is_trivially_destructible_v<T>);
    allocator.Deallocate(record);
}

bool HasNodes(const Skeleton* skeleton) { return skeleton != nullptr && skeleton->m_Count != 0; }
} // namespace

bool AvatarIsHuman(const AvatarConstant& constant)
{
    // A human whose skeleton is null or has zero nodes counts as generic, so callers may read the
    // human skeleton once this is true.
    const Human* human = constant.m_HumanConstant.Get();
    return human != nullptr && HasNodes(human->m_HumanSkeleton.Get());
}

AvatarInput* CreateAvatarInput(RuntimeBaseAllocator& allocator) { return CreateRecord<AvatarInput>(allocator); }
void DestroyAvatarInput(AvatarInput* input, RuntimeBaseAllocator& allocator) { DestroyRecord(input, allocator); }
AvatarMemory* CreateAvatarMemory(RuntimeBaseAllocator& allocator) { return CreateRecord<AvatarMemory>(allocator); }
void DestroyAvatarMemory(AvatarMemory* memory, RuntimeBaseAllocator& allocator) { DestroyRecord(memory, allocator); }
MotionOutput* CreateMotionOutput(RuntimeBaseAllocator& allocator) { return CreateRecord<MotionOutput>(allocator); }
void DestroyMotionOutput(MotionOutput* output, RuntimeBaseAllocator& allocator) { DestroyRecord(output, allocator); }
HumanPose* CreateHumanPose(RuntimeBaseAllocator& allocator) { return CreateRecord<HumanPose>(allocator); }
void DestroyHumanPose(HumanPose* pose, RuntimeBaseAllocator& allocator) { DestroyRecord(pose, allocator); }

AvatarOutput* CreateAvatarOutput(const AvatarConstant& constant, RuntimeBaseAllocator& allocator)
{
    AvatarOutput* output = CreateRecord<AvatarOutput>(allocator);
    // For a generic avatar a record with three null poses is a complete result; only a null record
    // means failure.
    if (output == nullptr || constant.m_AvatarSkeleton.IsNull() || !AvatarIsHuman(constant))
        return output;
    const Skeleton& humanSkeleton = *constant.m_HumanConstant->m_HumanSkeleton.Get();
    for (SkeletonPose*& pose : output->m_SkeletonPoseOutput)
    {
        pose = CreateSkeletonPose(humanSkeleton, allocator);
        if (pose == nullptr)
        {
            // Slots not reached yet are still null: if the second pose fails, the first is freed
            // and the other two are skipped.
            DestroyAvatarOutput(output, allocator);
            return nullptr;
        }
    }
    return output;
}

void DestroyAvatarOutput(AvatarOutput* output, RuntimeBaseAllocator& allocator)
{
    if (output == nullptr)
        return;
    // The poses go before the record that holds their pointers.
    for (int32_t i = 2; i >= 0; --i)
        DestroySkeletonPose(output->m_SkeletonPoseOutput[i], allocator);
    DestroyRecord(output, allocator);
}

// Failures are collected in one flag and handled once at the end, so each return gives either a
// complete workspace or null.
AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant& constant, bool hierarchy, RuntimeBaseAllocator& allocator)
{
    AvatarWorkspace* workspace = CreateRecord<AvatarWorkspace>(allocator);
    if (workspace == nullptr)
        return nullptr;
    const Skeleton* skeleton = constant.m_AvatarSkeleton.Get();
    const bool human = AvatarIsHuman(constant);
    bool failed = false;
    if (HasNodes(skeleton) && (!hierarchy || human))
    {
        workspace->m_SkeletonPose = CreateSkeletonPose(*skeleton, allocator);
        failed = workspace->m_SkeletonPose == nullptr;
    }
    if (HasNodes(skeleton) && !hierarchy)
    {
        workspace->m_SkeletonMatrixPose = CreateSkeletonMatrixPose(*skeleton, allocator);
        // The earlier result is kept in the test, or a matrix pose that succeeds would hide a pose
        // that failed.
        failed = failed || workspace->m_SkeletonMatrixPose == nullptr;
    }
    // Depends on the human alone: these poses are made even when the avatar skeleton is null,
    // unlike those of the output.
    if (human)
        for (HumanPose*& pose : workspace->m_HumanPose)
        {
            pose = CreateHumanPose(allocator);
            failed = failed || pose == nullptr;
        }
    if (failed)
    {
        DestroyAvatarWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyAvatarWorkspace(AvatarWorkspace* workspace, RuntimeBaseAllocator& allocator)
{
    if (workspace == nullptr)
        return;
    ReleaseAvatarWorkspaceValues(*workspace, allocator);
    DestroySkeletonPose(workspace->m_SkeletonPose, allocator);
    DestroySkeletonMatrixPose(workspace->m_SkeletonMatrixPose, allocator);
    for (HumanPose* pose : workspace->m_HumanPose)
        DestroyHumanPose(pose, allocator);
    DestroyRecord(workspace, allocator);
}

// The three pointers are overwritten without a look at what they held, so values from an earlier
// call must be released first. All three creations run even if one fails.
bool InitAvatarWorkspaceValues(AvatarWorkspace& workspace, const ValueArrayConstant& constant, RuntimeBaseAllocator& allocator)
{
    workspace.m_Values = CreateValueArray(constant, allocator);
    workspace.m_ValueMask = CreateValueArrayMask(constant, allocator);
    workspace.m_MotionOutput = CreateMotionOutput(allocator);
    return workspace.m_Values != nullptr && workspace.m_ValueMask != nullptr && workspace.m_MotionOutput != nullptr;
}

void ReleaseAvatarWorkspaceValues(AvatarWorkspace& workspace, RuntimeBaseAllocator& allocator)
{
    DestroyMotionOutput(workspace.m_MotionOutput, allocator);
    DestroyValueArray(workspace.m_Values, allocator);
    DestroyValueArrayMask(workspace.m_ValueMask, allocator);
    // Nulling the pointers makes a second release harmless, which the workspace's destruction
    // relies on, and lets the values be made again.
    workspace.m_MotionOutput = nullptr;
    workspace.m_Values = nullptr;
    workspace.m_ValueMask = nullptr;
}
} // namespace orvane
