// libFuzzer target: an avatar constant and an avatar memory read from stored bytes, the plain way
// and the type-tree-checked way, the constant into memory of the reader's allocator. Whatever the
// bytes, a constant that passes its check takes the root-motion node pose, its skeletons'
// hierarchy passes, and on its human the pose-to-skeleton conversion and the IK pass, all clean;
// the memory takes its first-evaluation update. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Modules/Animation/orvane/AvatarConstant.h"
#include "Modules/Animation/orvane/AvatarMemory.h"
#include "Modules/Animation/orvane/Human.h"
#include "Modules/Animation/orvane/HumanIK.h"
#include "Modules/Animation/orvane/HumanPoseToSkeleton.h"
#include "Modules/Animation/orvane/Skeleton.h"
#include "Modules/Animation/orvane/ValueArray.h"
#include "Modules/Animation/orvane/RecordFuzzReads.h"
#include "Modules/Animation/orvane/memory/ChainedAllocator.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <type_traits>
#include <vector>

namespace
{
using namespace orvane;

TypeTree* s_Tree = nullptr;
TypeTree* s_MemoryTree = nullptr;

void ExerciseHuman(const Human& human, RuntimeBaseAllocator& allocator)
{
    const Skeleton* skeleton = human.m_HumanSkeleton.Get();
    if (skeleton == nullptr || skeleton->m_Count == 0)
        return;
    SkeletonPose* poses[3];
    for (SkeletonPose*& pose : poses)
        pose = CreateSkeletonPose(*skeleton, allocator);
    HumanPose body, work;
    body.m_LookAtWeight = float4{ 1, 1, 1, 1 };
    body.m_LookAtPosition = float3{ 0, 1, 1, 0 };
    for (HumanGoal& goal : body.m_GoalArray)
        goal.m_WeightT = goal.m_WeightR = goal.m_HintWeightT = 1;
    HumanPoseToSkeleton(human, body, &body, xform(), work, *poses[0], *poses[1]);
    SkeletonPoseLocalToGlobal(*skeleton, *poses[0], *poses[1]);
    SolveHumanIK(human, work, *poses[0], *poses[1], *poses[2]);
}

void Exercise(const AvatarConstant& avatar, RuntimeBaseAllocator& allocator)
{
    if (CheckAvatarConstant(avatar) != nullptr)
        return;
    if (const Skeleton* skeleton = avatar.m_AvatarSkeleton.Get(); skeleton != nullptr && skeleton->m_Count != 0)
    {
        SkeletonPose* global = CreateSkeletonPose(*skeleton, allocator);
        SkeletonPoseLocalToGlobal(*skeleton, *avatar.m_AvatarSkeletonPose.Get(), *global);
        SkeletonPoseGlobalToLocal(*skeleton, *global, *avatar.m_AvatarDefaultPose.Get());
        // Every channel without a value: the chain reads the reference pose and writes nothing.
        std::vector<TQSIndex> bindings(skeleton->m_Count);
        ValueArray values;
        if (const Skeleton* chain = avatar.m_RootMotionChain.Get(); chain != nullptr && chain->m_Count != 0)
        {
            SkeletonPose* local = CreateSkeletonPose(*chain, allocator);
            SkeletonPose* chainGlobal = CreateSkeletonPose(*chain, allocator);
            ApplyRootMotionNodePose(avatar, bindings.data(), xform(), values, *local, *chainGlobal);
        }
    }
    if (const Human* human = avatar.m_HumanConstant.Get())
        ExerciseHuman(*human, allocator);
}

// A T read by reader, then exercised.
template<class T, class Reader>
void ReadAndExercise(Reader& reader)
{
    if constexpr (std::is_same_v<T, AvatarConstant>)
    {
        memory::ChainedAllocator allocator(4096, kMemTempAlloc);
        reader.SetUserData(static_cast<RuntimeBaseAllocator*>(&allocator));
        AvatarConstant avatar;
        avatar.Transfer(reader);
        Exercise(avatar, allocator);
        allocator.Release();
    }
    else
    {
        AvatarMemory memory;
        memory.Transfer(reader);
        UpdateFirstEvaluation(memory, memory.m_PivotWeight);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterAvatarConstantNameConversions();
    s_Tree = BuildRecordTypeTree<AvatarConstant>();
    s_MemoryTree = BuildRecordTypeTree<AvatarMemory>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes = CopyRecordFuzzInput(data, size);
    ReadRecordByBothReaders<AvatarConstant>(bytes, *s_Tree, [](auto& reader) { ReadAndExercise<AvatarConstant>(reader); });
    ReadRecordByBothReaders<AvatarMemory>(bytes, *s_MemoryTree, [](auto& reader) { ReadAndExercise<AvatarMemory>(reader); });
    return 0;
}
