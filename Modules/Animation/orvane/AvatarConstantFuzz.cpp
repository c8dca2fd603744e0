// libFuzzer target: an avatar constant read from stored bytes, the plain way and the
// type-tree-checked way, into memory of the reader's allocator. Whatever the bytes, a constant
// that passes its check takes the root-motion node pose, its skeletons' hierarchy passes, and on
// its human the pose-to-skeleton conversion and the IK pass, all clean. Built with TRELM_FUZZ; run
// by tools/fuzz.
#include "Modules/Animation/orvane/AvatarConstant.h"
#include "Modules/Animation/orvane/Human.h"
#include "Modules/Animation/orvane/HumanIK.h"
#include "Modules/Animation/orvane/HumanPoseToSkeleton.h"
#include "Modules/Animation/orvane/Skeleton.h"
#include "Modules/Animation/orvane/ValueArray.h"
#include "Modules/Animation/orvane/memory/ChainedAllocator.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <vector>

namespace
{
using namespace orvane;

TypeTree* s_Tree = nullptr;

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

template<class Reader>
void ReadAndExercise(Reader& reader)
{
    memory::ChainedAllocator allocator(4096, kMemTempAlloc);
    reader.SetUserData(static_cast<RuntimeBaseAllocator*>(&allocator));
    AvatarConstant avatar;
    avatar.Transfer(reader);
    Exercise(avatar, allocator);
    allocator.Release();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterAvatarConstantNameConversions();
    s_Tree = new TypeTree(kMemDefault);
    AvatarConstant prototype;
    TypeTreeBuilder builder(0, *s_Tree, &prototype, sizeof(prototype));
    builder.OpenField("Base", AvatarConstant::GetTypeString(), &prototype, 0);
    prototype.Transfer(builder);
    builder.CloseField();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_uninitialized(size);
    std::copy(data, data + size, bytes.begin());
    {
        MemoryCacheReader source(bytes);
        BinaryStreamRead reader(0, kMemTempAlloc);
        reader.InitRead(source, 0, bytes.size());
        ReadAndExercise(reader);
    }
    {
        MemoryCacheReader source(bytes);
        SafeBinaryRead reader;
        reader.Start(s_Tree->Root(), 0, bytes.size(), 0, kMemTempAlloc).InitRead(source, 0, bytes.size());
        reader.OpenField("Base", AvatarConstant::GetTypeString(), nullptr, true);
        ReadAndExercise(reader);
        reader.CloseField();
        reader.End();
    }
    return 0;
}
