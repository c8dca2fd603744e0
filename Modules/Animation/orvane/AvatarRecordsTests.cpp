// The avatar's runtime records: their layouts, the constant assembled with its node maps, the
// output, workspace and node states of human and generic avatars, and the node state copies and
// resets; every creation freed to the last allocation.

#include "Modules/Animation/orvane/AnimationNodeState.h"
#include "Modules/Animation/orvane/AvatarConstant.h"
#include "Modules/Animation/orvane/AvatarMemory.h"
#include "Modules/Animation/orvane/AvatarRecords.h"
#include "Modules/Animation/orvane/Human.h"
#include "Modules/Animation/orvane/HumanPoseArithmetic.h"
#include "Modules/Animation/orvane/MotionOutput.h"
#include "Modules/Animation/orvane/RecordingAllocatorTestSupport.h"
#include "Modules/Animation/orvane/Skeleton.h"
#include "Modules/Animation/orvane/ValueArray.h"
#include "Modules/Animation/orvane/XformMath.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace
{
using namespace orvane;

// Relies on a default-constructed xform being the identity; the expectations below compare against
// it.
const xform kIdentity;

// Pins sizes, alignments and field offsets as literal numbers, so that inserting, reordering or
// widening a field fails here. The figures assume 8-byte pointers: the workspace is eight
// pointers, 64 bytes.
TEST(AvatarRecordsTests, LayoutsAreTheOnesThePassesRead)
{
    struct Row
    {
        const char* record;
        size_t size, alignment;
    };
    const Row rows[] = {
        { "AvatarConstant", sizeof(AvatarConstant), alignof(AvatarConstant) }, { "AvatarInput", sizeof(AvatarInput), alignof(AvatarInput) },
        { "AvatarMemory", sizeof(AvatarMemory), alignof(AvatarMemory) },       { "AvatarOutput", sizeof(AvatarOutput), alignof(AvatarOutput) },
        { "AvatarWorkspace", sizeof(AvatarWorkspace), alignof(AvatarWorkspace) }, { "MotionOutput", sizeof(MotionOutput), alignof(MotionOutput) },
        { "AnimationNodeState", sizeof(AnimationNodeState), alignof(AnimationNodeState) },
    };
    // Paired with the rows above by position, so both lists must keep the same order; the names
    // here are not compared. The output's 96 comes from three pointers (24), padding to 32 for the
    // aligned transform, 48 bytes of transform, three flag bytes ending at 83, and rounding up to
    // a multiple of 16.
    const Row expected[] = { { "AvatarConstant", 176, 16 }, { "AvatarInput", 24, 4 },       { "AvatarMemory", 176, 16 }, { "AvatarOutput", 96, 16 },
                             { "AvatarWorkspace", 64, 8 },  { "MotionOutput", 336, 16 },    { "AnimationNodeState", 56, 8 } };
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        EXPECT_EQ(expected[i].size, rows[i].size) << rows[i].record;
        EXPECT_EQ(expected[i].alignment, rows[i].alignment) << rows[i].record;
    }
    struct Offset
    {
        const char* field;
        size_t actual, expected;
    };
    // Each row can be checked against the field sizes. In the memory, three transforms of 48 bytes
    // put the pivot at 144, and its four floats put the weight at 160. In the input, four 4-byte
    // fields put the first flag at 16 and the stabilise flag, the fourth, at 19. In the motion
    // output, the target transform at 288 ends at 336, the size of the record.
    const Offset offsets[] = {
        { "constant default pose", offsetof(AvatarConstant, m_AvatarDefaultPose), 16 },
        { "constant human", offsetof(AvatarConstant, m_HumanConstant), 40 },
        { "constant human index count", offsetof(AvatarConstant, m_HumanToAvatarIndexCount), 48 },
        { "constant reverse index count", offsetof(AvatarConstant, m_AvatarToHumanIndexCount), 64 },
        { "constant root motion index", offsetof(AvatarConstant, m_RootMotionNodeIndex), 80 },
        { "constant root motion xform", offsetof(AvatarConstant, m_RootMotionNodeX), 96 },
        { "constant root motion chain pose", offsetof(AvatarConstant, m_RootMotionChainPose), 152 },
        { "constant root motion index count", offsetof(AvatarConstant, m_RootMotionToAvatarIndexCount), 160 },
        { "input pivot correction", offsetof(AvatarInput, m_PivotCorrectionWeight), 12 },
        { "input flags", offsetof(AvatarInput, m_LimitFootSpeed), 16 },
        { "input stabilise flag", offsetof(AvatarInput, m_StabilizeFeet), 19 },
        { "memory pivot", offsetof(AvatarMemory, m_Pivot), 144 },
        { "memory pivot weight", offsetof(AvatarMemory, m_PivotWeight), 160 },
        { "output root", offsetof(AvatarOutput, m_RootX), 32 },
        { "output hints", offsetof(AvatarOutput, m_IKHints), 80 },
        { "output IK pass", offsetof(AvatarOutput, m_IKPass), 81 },
        { "output needs-write mark", offsetof(AvatarOutput, m_NeedsWrite), 82 },
        { "workspace motion", offsetof(AvatarWorkspace, m_MotionOutput), 32 },
        { "workspace poses", offsetof(AvatarWorkspace, m_HumanPose), 40 },
        { "node motion valid", offsetof(AnimationNodeState, m_MotionValid), 24 },
        { "node human pose", offsetof(AnimationNodeState, m_HumanPose), 32 },
        { "node human valid", offsetof(AnimationNodeState, m_HumanPoseValid), 48 },
        { "motion left foot", offsetof(MotionOutput, m_LeftFootGoalX), 64 },
        { "motion second right foot", offsetof(MotionOutput, m_RightFootDeltaX), 208 },
        { "motion root", offsetof(MotionOutput, m_TargetX), 288 },
    };
    for (const Offset& o : offsets)
        EXPECT_EQ(o.expected, o.actual) << o.field;
}

// Covers the three records that are created from an allocator alone, without a constant.
TEST(AvatarRecordsTests, FreshRecordsHoldTheirInitialValues)
{
    RecordingAllocator allocator;
    AvatarInput* input = CreateAvatarInput(allocator);
    AvatarMemory* memory = CreateAvatarMemory(allocator);
    MotionOutput* motion = CreateMotionOutput(allocator);
    EXPECT_EQ(0.0f, input->m_DeltaTime);
    // The initial index is -1 rather than 0, because 0 would already be a request for target
    // matching.
    EXPECT_EQ(-1, input->m_TargetIndex);
    EXPECT_EQ(1.0f, input->m_TargetTime);
    EXPECT_EQ(1.0f, input->m_PivotCorrectionWeight);
    // The flags are joined with a bitwise or, so a single one that is set makes the result
    // non-zero.
    EXPECT_EQ(0, input->m_LimitFootSpeed | input->m_DirectIK | input->m_IKFlag | input->m_StabilizeFeet | input->m_Reserved);
    EXPECT_EQ(kIdentity, memory->m_AvatarX);
    EXPECT_EQ(kIdentity, memory->m_RightFootX);
    // Halfway between the feet, so neither foot is favoured before a first evaluation.
    EXPECT_EQ(0.5f, memory->m_PivotWeight);
    EXPECT_TRUE(memory->m_FirstEvaluation);
    EXPECT_FALSE(memory->m_PoseWritten);
    // A fresh motion output: every transform the identity (scales' fourth components 1), deltas 0.
    EXPECT_EQ(0.0f, motion->m_DeltaTime);
    EXPECT_EQ(float4(), motion->m_DeltaT);
    EXPECT_EQ(kIdentityQuaternion, motion->m_DeltaQ);
    for (const xform* x : { &motion->m_LeftFootGoalX, &motion->m_RightFootGoalX, &motion->m_LeftFootDeltaX, &motion->m_RightFootDeltaX, &motion->m_TargetX })
    {
        EXPECT_EQ(kIdentity, *x);
        // Checked by itself, so the test does not depend on whether the comparison of transforms
        // looks at the fourth component.
        EXPECT_EQ(1.0f, x->s.w);
    }
    EXPECT_EQ(0.0f, motion->m_GravityWeight + motion->m_HorizontalWeight + motion->m_LeftFootSpeedT + motion->m_RightFootSpeedQ);
    DestroyMotionOutput(motion, allocator);
    DestroyAvatarMemory(memory, allocator);
    DestroyAvatarInput(input, allocator);
    // The allocator counts what is still allocated; 0 means the three destructions gave back
    // everything.
    EXPECT_EQ(0, allocator.live);
}

// An avatar skeleton of four nodes with ids 10, 20, 30, 40 and a human skeleton over ids 99
// (not in the avatar), 20 and 40.
class AvatarConstantAssemblyTests : public ::testing::Test
{
protected:
    // Builds a single chain in which each node's parent is the one before it: four ids give the
    // parents -1, 0, 1 and 2, where -1 marks the root.
    Skeleton* MakeSkeleton(std::vector<uint32_t> ids)
    {
        Skeleton* skeleton = CreateSkeleton(uint32_t(ids.size()), 0, m_Allocator);
        for (size_t i = 0; i < ids.size(); ++i)
        {
            skeleton->m_ID[i] = ids[i];
            skeleton->m_Node[i].m_ParentId = int32_t(i) - 1;
        }
        return skeleton;
    }
    // The constant takes ownership of both skeletons, the poses and the human: the tests destroy
    // only the constant, and the fixture still expects no live allocation.
    AvatarConstant* MakeHumanAvatar()
    {
        Skeleton* avatar = MakeSkeleton({ 10, 20, 30, 40 });
        // One id is unknown to the avatar and the other two sit at different indices there (20 at
        // 1, 40 at 3), so a map that merely copied indices would fail.
        Skeleton* humanSkeleton = MakeSkeleton({ 99, 20, 40 });
        Human* human = CreateHuman(humanSkeleton, CreateSkeletonPose(*humanSkeleton, m_Allocator), m_Allocator);
        return CreateAvatarConstant(avatar, CreateSkeletonPose(*avatar, m_Allocator), CreateSkeletonPose(*avatar, m_Allocator), human, nullptr, -1,
                                    kIdentity, m_Allocator);
    }
    // An index of -1 makes an avatar without a root motion chain. Any other index gets the same
    // chain of three nodes, whose ids are the avatar's first three; the index itself is only
    // handed on.
    AvatarConstant* MakeGenericAvatar(int32_t rootMotionIndex)
    {
        Skeleton* avatar = MakeSkeleton({ 10, 20, 30, 40 });
        Skeleton* chain = rootMotionIndex == -1 ? nullptr : MakeSkeleton({ 10, 20, 30 });
        xform rootMotionX;
        // A unit quaternion (0.36 + 0.64 = 1) that is not the identity, so finding it in the
        // constant proves that the transform was stored and not left at its default.
        rootMotionX.q = float4{ 0, 0.6f, 0, 0.8f };
        return CreateAvatarConstant(avatar, CreateSkeletonPose(*avatar, m_Allocator), nullptr, nullptr, chain, rootMotionIndex, rootMotionX, m_Allocator);
    }
    // Runs after the body of each test, while the allocator member still exists, so every test
    // here is also a leak check without saying so.
    ~AvatarConstantAssemblyTests() override { EXPECT_EQ(0, m_Allocator.live); }
    RecordingAllocator m_Allocator;
};

// The two maps are matched by node id, and -1 stands for a node that has no counterpart on the
// other side.
TEST_F(AvatarConstantAssemblyTests, AHumanMapsItsNodesBothWays)
{
    AvatarConstant* constant = MakeHumanAvatar();
    ASSERT_NE(nullptr, constant);
    EXPECT_TRUE(AvatarIsHuman(*constant));
    // A fatal check, because the lines below index the array up to this count.
    ASSERT_EQ(3u, constant->m_HumanToAvatarIndexCount);
    // Id 99 is not among the avatar's ids.
    EXPECT_EQ(-1, constant->m_HumanToAvatarIndexArray[0]);
    EXPECT_EQ(1, constant->m_HumanToAvatarIndexArray[1]);
    EXPECT_EQ(3, constant->m_HumanToAvatarIndexArray[2]);
    ASSERT_EQ(4u, constant->m_AvatarToHumanIndexCount);
    // The same pairs seen from the avatar: nodes 0 and 2 (ids 10 and 30) are not in the human,
    // node 1 (id 20) is human node 1, and node 3 (id 40) is human node 2.
    const int32_t reverse[] = { -1, 1, -1, 2 };
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(reverse[i], constant->m_AvatarToHumanIndexArray[i]) << i;
    // No root motion skeleton was passed in, so there is nothing to map.
    EXPECT_EQ(0u, constant->m_RootMotionToAvatarIndexCount);
    DestroyAvatarConstant(constant, m_Allocator);
}

// Goes through three constants without a human: one with a root motion chain, one without, and the
// empty one.
TEST_F(AvatarConstantAssemblyTests, AGenericAvatarMapsOnlyItsRootMotionChain)
{
    AvatarConstant* withChain = MakeGenericAvatar(2);
    ASSERT_EQ(3u, withChain->m_RootMotionToAvatarIndexCount);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(i, withChain->m_RootMotionToAvatarIndexArray[size_t(i)]);
    EXPECT_EQ(2, withChain->m_RootMotionNodeIndex);
    EXPECT_EQ(0.6f, withChain->m_RootMotionNodeX.q.y);
    // Being given a chain does not make the constant create a pose for it.
    EXPECT_TRUE(withChain->m_RootMotionChainPose.IsNull());

    // No human and index -1: no index arrays at all.
    AvatarConstant* plain = MakeGenericAvatar(-1);
    EXPECT_FALSE(AvatarIsHuman(*plain));
    EXPECT_EQ(0u, plain->m_HumanToAvatarIndexCount + plain->m_AvatarToHumanIndexCount + plain->m_RootMotionToAvatarIndexCount);
    EXPECT_TRUE(plain->m_HumanToAvatarIndexArray.IsNull());
    EXPECT_TRUE(plain->m_AvatarToHumanIndexArray.IsNull());
    EXPECT_TRUE(plain->m_RootMotionToAvatarIndexArray.IsNull());
    DestroyAvatarConstant(plain, m_Allocator);
    DestroyAvatarConstant(withChain, m_Allocator);

    // The empty constant owns no skeleton at all, yet its root motion fields hold the same "none"
    // values as those of an avatar without a chain: index -1 and the identity.
    AvatarConstant* empty = CreateEmptyAvatarConstant(m_Allocator);
    EXPECT_TRUE(empty->m_AvatarSkeleton.IsNull());
    EXPECT_EQ(-1, empty->m_RootMotionNodeIndex);
    EXPECT_EQ(kIdentity, empty->m_RootMotionNodeX);
    DestroyAvatarConstant(empty, m_Allocator);
}

// Creates each record for both kinds of avatar, then takes a workspace's values through two rounds
// of creation, one ended by a release and the other by the workspace's own destruction.
TEST_F(AvatarConstantAssemblyTests, OutputAndWorkspaceFollowTheAvatarKind)
{
    AvatarConstant* human = MakeHumanAvatar();
    AvatarConstant* generic = MakeGenericAvatar(-1);

    AvatarOutput* humanOutput = CreateAvatarOutput(*human, m_Allocator);
    // Three nodes are those of the human skeleton; poses made from the avatar's skeleton would
    // have four.
    for (SkeletonPose* pose : humanOutput->m_SkeletonPoseOutput)
        ASSERT_TRUE(pose != nullptr && pose->m_Count == 3);
    EXPECT_EQ(kIdentity, humanOutput->m_RootX);
    AvatarOutput* genericOutput = CreateAvatarOutput(*generic, m_Allocator);
    // The record itself exists for a generic avatar; only its poses are left out.
    for (SkeletonPose* pose : genericOutput->m_SkeletonPoseOutput)
        EXPECT_EQ(nullptr, pose);

    struct Row
    {
        AvatarConstant* constant;
        bool hierarchy, pose, matrixPose, humanPoses;
    };
    // The skeleton pose is missing only for a generic avatar with the hierarchy flag, the matrix
    // pose depends on the flag alone, and the human poses depend on the avatar's kind alone.
    const Row rows[] = {
        { human, false, true, true, true },
        { human, true, true, false, true },
        { generic, false, true, true, false },
        { generic, true, false, false, false },
    };
    for (const Row& row : rows)
    {
        AvatarWorkspace* workspace = CreateAvatarWorkspace(*row.constant, row.hierarchy, m_Allocator);
        const bool isHuman = row.constant == human;
        // A failure prints the two flags side by side: 10 is the human avatar without the
        // hierarchy.
        EXPECT_EQ(row.pose, workspace->m_SkeletonPose != nullptr) << isHuman << row.hierarchy;
        EXPECT_EQ(row.matrixPose, workspace->m_SkeletonMatrixPose != nullptr) << isHuman << row.hierarchy;
        for (HumanPose* pose : workspace->m_HumanPose)
            EXPECT_EQ(row.humanPoses, pose != nullptr) << isHuman << row.hierarchy;
        // Creation leaves the values null, since they need a value constant that it is not given.
        EXPECT_EQ(nullptr, workspace->m_Values);
        DestroyAvatarWorkspace(workspace, m_Allocator);
    }

    // Values made and released leave the workspace as it was.
    ValueArrayConstant* values = CreateValueArrayConstant(kFloatType, 3, m_Allocator);
    // A generic avatar with the hierarchy flag gets neither skeleton nor human poses, so the
    // workspace starts as the bare record.
    AvatarWorkspace* workspace = CreateAvatarWorkspace(*generic, true, m_Allocator);
    // Taken once the workspace and the value constant exist, so coming back to this count accounts
    // for the values, the mask and the motion output alone.
    const int live = m_Allocator.live;
    ASSERT_TRUE(InitAvatarWorkspaceValues(*workspace, *values, m_Allocator));
    EXPECT_EQ(3u, workspace->m_Values->m_FloatCount);
    EXPECT_EQ(3u, workspace->m_ValueMask->m_FloatCount);
    // An identity here shows that the motion output was constructed and not merely allocated.
    EXPECT_EQ(kIdentity, workspace->m_MotionOutput->m_TargetX);
    ReleaseAvatarWorkspaceValues(*workspace, m_Allocator);
    EXPECT_EQ(live, m_Allocator.live);
    EXPECT_TRUE(workspace->m_Values == nullptr && workspace->m_ValueMask == nullptr && workspace->m_MotionOutput == nullptr);
    // Allowed a second time because the release left the three pointers null.
    ASSERT_TRUE(InitAvatarWorkspaceValues(*workspace, *values, m_Allocator));
    DestroyAvatarWorkspace(workspace, m_Allocator); // frees the values too

    // The value constant is not owned by the workspace, so it is freed separately.
    DestroyValueArrayConstant(values, m_Allocator);
    DestroyAvatarOutput(genericOutput, m_Allocator);
    DestroyAvatarOutput(humanOutput, m_Allocator);
    DestroyAvatarConstant(generic, m_Allocator);
    DestroyAvatarConstant(human, m_Allocator);
}

// Every state in these tests is created from one constant of two float values, which the fixture
// owns.
class AnimationNodeStateTests : public ::testing::Test
{
protected:
    AnimationNodeStateTests() { m_Constant = CreateValueArrayConstant(kFloatType, 2, m_Allocator); }
    ~AnimationNodeStateTests() override
    {
        // The constant is freed before the count is read, so whatever is still live then was left
        // behind by the test itself.
        DestroyValueArrayConstant(m_Constant, m_Allocator);
        EXPECT_EQ(0, m_Allocator.live);
    }
    // Leaves a recognisable number in one degree of freedom and in the root's position, enough to
    // tell one pose from another and a reset pose from a used one.
    static void Mark(HumanPose& pose, float v)
    {
        pose.m_DoFArray[3] = v;
        pose.m_RootX.t.x = v;
    }
    RecordingAllocator m_Allocator;
    ValueArrayConstant* m_Constant = nullptr;
};

// Each combination of the two flags is created, inspected and destroyed, so the leak check covers
// every kind of state.
TEST_F(AnimationNodeStateTests, HumanAndSinglePoseFlagsChooseThePoses)
{
    struct Row
    {
        bool human, singlePose, first, second;
    };
    // The first pose follows the human flag; the second needs the human flag and no single-pose
    // flag. Without a human the single-pose flag changes nothing.
    const Row rows[] = { { false, false, false, false }, { false, true, false, false }, { true, false, true, true }, { true, true, true, false } };
    for (const Row& row : rows)
    {
        AnimationNodeState* state = CreateAnimationNodeState(*m_Constant, row.human, row.singlePose, m_Allocator);
        ASSERT_NE(nullptr, state);
        EXPECT_EQ(row.first, state->m_HumanPose != nullptr) << row.human << row.singlePose;
        EXPECT_EQ(row.second, state->m_HumanPoseBase != nullptr) << row.human << row.singlePose;
        // The poses and the motion output may exist while their content is not yet marked as
        // valid.
        EXPECT_FALSE(state->m_MotionValid || state->m_HumanPoseValid);
        EXPECT_EQ(2u, state->m_Values->m_FloatCount);
        EXPECT_EQ(kIdentity, state->m_MotionOutput->m_LeftFootGoalX);
        DestroyAnimationNodeState(state, m_Allocator);
    }
}

// Copies one fully marked source into states with one pose and with two, then tells the human and
// the generic copy apart by a foot goal.
TEST_F(AnimationNodeStateTests, CopiesTakeValuesMotionAndThePosesTheDestinationHas)
{
    // The source has both poses, the second state only the first, and the third both again, so
    // each copy meets a different destination.
    AnimationNodeState* source = CreateAnimationNodeState(*m_Constant, true, false, m_Allocator);
    AnimationNodeState* single = CreateAnimationNodeState(*m_Constant, true, true, m_Allocator);
    AnimationNodeState* full = CreateAnimationNodeState(*m_Constant, true, false, m_Allocator);
    source->m_Values->m_FloatValues[1] = 7;
    source->m_ValueMask->m_FloatValues[1] = true;
    source->m_MotionOutput->m_DeltaT = float4{ 1, 2, 3, 0 };
    Mark(*source->m_HumanPose, 0.25f);
    // A different number from the first pose's, so a copy that swapped the two would be noticed.
    // Both are exact in binary, which lets the checks use plain equality.
    Mark(*source->m_HumanPoseBase, 0.75f);
    // With the full mask no part of a pose is held back, so a number that fails to arrive is the
    // copy's doing and not the mask's.
    const HumanPoseMask mask = HumanPoseFullMask();

    CopyAnimationNodeState(*source, *single, true, mask);
    EXPECT_EQ(7.0f, single->m_Values->m_FloatValues[1]);
    EXPECT_TRUE(single->m_ValueMask->m_FloatValues[1]);
    EXPECT_EQ(2.0f, single->m_MotionOutput->m_DeltaT.y);
    EXPECT_EQ(0.25f, single->m_HumanPose->m_DoFArray[3]);
    // A pose the destination lacks is skipped: the copy neither creates it nor writes through the
    // null pointer.
    EXPECT_EQ(nullptr, single->m_HumanPoseBase);

    // Copies the poses alone, which leaves this state's motion output at its creation values.
    CopyNodeHumanPoses(*source, *full, mask);
    EXPECT_EQ(0.25f, full->m_HumanPose->m_DoFArray[3]);
    EXPECT_EQ(0.75f, full->m_HumanPoseBase->m_DoFArray[3]);

    // Without the human flag the poses stay; the motion copy of a generic record leaves the feet.
    AnimationNodeState* other = CreateAnimationNodeState(*m_Constant, true, false, m_Allocator);
    // Set only now, on a field the earlier copies did not check, to show what the human flag does
    // to the motion output.
    source->m_MotionOutput->m_LeftFootGoalX.t.x = 4;
    CopyAnimationNodeState(*source, *other, false, mask);
    EXPECT_EQ(0.0f, other->m_HumanPose->m_DoFArray[3]);
    // The root's delta is copied for either kind of avatar; with the flag off, the foot goal in
    // the next check keeps its initial 0.
    EXPECT_EQ(3.0f, other->m_MotionOutput->m_DeltaT.z);
    EXPECT_EQ(0.0f, other->m_MotionOutput->m_LeftFootGoalX.t.x);
    // The same source and destination with the flag on: now the foot goal arrives as well.
    CopyNodeMotionOutput(*source, *other, true, mask);
    EXPECT_EQ(4.0f, other->m_MotionOutput->m_LeftFootGoalX.t.x);

    // Resets clear the records and their valid bytes.
    full->m_MotionValid = full->m_HumanPoseValid = true;
    // Nothing has written to this state's motion output yet, so it needs a value of its own for
    // the reset to clear.
    full->m_MotionOutput->m_DeltaT.x = 9;
    ResetNodeMotionOutput(*full);
    ResetNodeHumanPoses(*full);
    EXPECT_FALSE(full->m_MotionValid || full->m_HumanPoseValid);
    EXPECT_EQ(0.0f, full->m_MotionOutput->m_DeltaT.x);
    // Before the reset the two poses held 0.25 and 0.75 here, so this also shows that the second
    // pose is cleared.
    EXPECT_EQ(0.0f, full->m_HumanPose->m_DoFArray[3] + full->m_HumanPoseBase->m_DoFArray[3]);
    // The copy had brought the marked root along under the full mask, so the identity is the work
    // of the reset.
    EXPECT_EQ(kIdentity, full->m_HumanPoseBase->m_RootX);

    // All four states go here; the fixture's destructor then confirms that their values, masks,
    // motion outputs and poses went with them.
    for (AnimationNodeState* state : { other, full, single, source })
        DestroyAnimationNodeState(state, m_Allocator);
}
} // namespace
