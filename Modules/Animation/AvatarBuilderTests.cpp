// Avatars built from scene hierarchies: the named transforms with their path hashes (checked
// against zlib's CRC-32), the skeleton, default and reference poses, the humanoid branch (the
// human skeleton over the mapped bones, hands only when fingers are mapped, limits in radians, the
// refusals), the generic branch's root-motion chain, the avatar root search, and the Avatar
// object with its users.

#include "Modules/Animation/AnimationBindingTestTypes.h"
#include "Modules/Animation/Avatar.h"
#include "Modules/Animation/AvatarBuilder.h"
#include "Modules/Animation/HumanTrait.h"
#include "Modules/Animation/HumanoidHierarchyTestSupport.h"
#include "Modules/Animation/SceneHierarchyTestFixture.h"
#include "Modules/Animation/orvane/AvatarConstant.h"
#include "Modules/Animation/orvane/Hand.h"
#include "Modules/Animation/orvane/Human.h"
#include "Modules/Animation/orvane/MuscleSpace.h"
#include "Modules/Animation/orvane/Skeleton.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace orvane;

// Each test gets a new fixture and so starts with an empty description. MakeHumanoid hands that
// description to the rig helper and Build reads it, so a test changes it between the two calls.
class AvatarBuilderTests : public SceneHierarchyTest
{
protected:
    Transform& MakeHumanoid(bool leftFingers, bool rightFingers)
    {
        auto make = [this](const char* name, Transform* parent, Vector3f position) -> Transform& { return Make(name, parent, position); };
        return MakeHumanoidHierarchy(make, m_Description, leftFingers, rightFingers);
    }

    // The caller owns the result and gives it back with DestroyAvatarConstant and the fixture's
    // allocator.
    AvatarConstant* Build(Transform& root, bool humanoid) { return BuildAvatar(root, m_Description, humanoid); }

    static int32_t NodeOf(const AvatarConstant& constant, const char* path)
    {
        // The id is computed with zlib rather than the builder's own hash, so a lookup fails if
        // the builder's hashes drift from plain CRC-32 of the path.
        return FindSkeletonNodeById(*constant.m_AvatarSkeleton.Get(), ZlibPathHash(path));
    }

    HumanDescription m_Description;
};

TEST_F(AvatarBuilderTests, NamedTransformsCarryTheirPathsAndContinuedHashes)
{
    Transform& root = Make("Root");
    Transform& a = Make("A", &root);
    Make("B", &a);
    Transform& c = Make("C", &root);
    Make("B", &c);
    dynamic_array<NamedTransform> transforms(kMemTempAlloc);
    AvatarBuilder::CollectTransforms(root, transforms);
    // Depth-first order: A's child comes before A's sibling C. The name B appears under both, so
    // only the path can tell the two apart.
    const char* const paths[] = { "", "A", "A/B", "C", "C/B" };
    ASSERT_EQ(std::size(paths), transforms.size());
    for (size_t i = 0; i < transforms.size(); ++i)
    {
        EXPECT_STREQ(paths[i], transforms[i].path.c_str());
        // The root's path is empty and its hash is 0, the checksum of no bytes.
        EXPECT_EQ(i == 0 ? 0u : ZlibPathHash(paths[i]), transforms[i].pathHash) << paths[i];
    }
    EXPECT_EQ(&a, transforms[1].transform);
}

TEST_F(AvatarBuilderTests, SkeletonNodesAreTheTransformsWithTheirParentsAndPoses)
{
    // One transform: one node, id 0, no parent.
    Transform& solo = Make("Solo", nullptr, Vector3f(1, 2, 3));
    AvatarConstant* single = Build(solo, false);
    ASSERT_NE(nullptr, single);
    ASSERT_EQ(1u, single->m_AvatarSkeleton->m_Count);
    EXPECT_EQ(0u, single->m_AvatarSkeleton->m_ID[0]);
    EXPECT_EQ(-1, single->m_AvatarSkeleton->m_Node[0].m_ParentId);
    // The root has a name id although its node id is 0, because names are hashed separately from
    // paths.
    EXPECT_EQ(ZlibPathHash("Solo"), single->m_NodeNameIDArray[0]);
    EXPECT_EQ(2.0f, single->m_AvatarDefaultPose->m_X[0].t.y);
    EXPECT_EQ(nullptr, single->m_HumanConstant.Get());
    DestroyAvatarConstant(single, m_Allocator);

    // One name under two parents: two node ids, one name id.
    Transform& root = Make("Root");
    Transform& a = Make("A", &root);
    Make("B", &a, Vector3f(0, 0, 5));
    Transform& c = Make("C", &root);
    Make("B", &c, Vector3f(7, 0, 0));
    AvatarConstant* constant = Build(root, false);
    ASSERT_EQ(5u, constant->m_NodeNameIDCount);
    const Skeleton& skeleton = *constant->m_AvatarSkeleton.Get();
    // The nodes are Root, A, A/B, C and C/B, so the second B hangs from node 3.
    const int32_t parents[] = { -1, 0, 1, 0, 3 };
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(parents[i], skeleton.m_Node[i].m_ParentId) << i;
    EXPECT_NE(skeleton.m_ID[2], skeleton.m_ID[4]);
    EXPECT_EQ(constant->m_NodeNameIDArray[2], constant->m_NodeNameIDArray[4]);
    // A path of one part is the same text as the name, so the path hash of "B" is also the
    // expected name id.
    EXPECT_EQ(ZlibPathHash("B"), constant->m_NodeNameIDArray[4]);
    EXPECT_EQ(7.0f, constant->m_AvatarDefaultPose->m_X[size_t(NodeOf(*constant, "C/B"))].t.x);
    // Without skeleton bones the reference pose is the default one.
    EXPECT_EQ(5.0f, constant->m_AvatarSkeletonPose->m_X[size_t(NodeOf(*constant, "A/B"))].t.z);
    DestroyAvatarConstant(constant, m_Allocator);
}

TEST_F(AvatarBuilderTests, SkeletonBonesGiveTheReferencePoseByName)
{
    Transform& root = Make("Root", nullptr, Vector3f(1, 1, 1));
    Transform& a = Make("A", &root);
    Make("B", &a, Vector3f(0, 3, 0));
    SkeletonBoneDescription first;
    // The name matches no transform on purpose: the first bone must reach the root regardless of
    // it.
    first.m_Name = "Anything";
    first.m_Position = Vector3f(0, 9, 0);
    SkeletonBoneDescription b;
    b.m_Name = "B";
    b.m_Position = Vector3f(4, 0, 0);
    b.m_Scale = Vector3f(2, 2, 2);
    // A bone without a transform must be passed over and leave the other poses alone.
    SkeletonBoneDescription unknown;
    unknown.m_Name = "Nowhere";
    m_Description.m_Skeleton.push_back(first);
    m_Description.m_Skeleton.push_back(b);
    m_Description.m_Skeleton.push_back(unknown);
    AvatarConstant* constant = Build(root, false);
    const SkeletonPose& reference = *constant->m_AvatarSkeletonPose.Get();
    // The root's reference height comes from the description (9), while its scene position stays
    // at 1 in the default pose checked below.
    EXPECT_EQ(9.0f, reference.m_X[0].t.y);
    EXPECT_EQ(4.0f, reference.m_X[2].t.x);
    EXPECT_EQ(2.0f, reference.m_X[2].s.y);
    // The description changes the reference pose only; the default pose still holds the scene's
    // local position.
    EXPECT_EQ(3.0f, constant->m_AvatarDefaultPose->m_X[2].t.y);
    EXPECT_EQ(1.0f, constant->m_AvatarDefaultPose->m_X[0].t.x);
    DestroyAvatarConstant(constant, m_Allocator);
}

TEST_F(AvatarBuilderTests, AHumanoidGetsAHumanSkeletonOverItsMappedBones)
{
    Transform& root = MakeHumanoid(true, false);
    Make("prop", &root); // unmapped, outside the hips
    // Indexing the records by bone relies on the rig helper listing the body bones in enum order.
    m_Description.m_Human[size_t(kLeftUpperArm)].m_LimitModified = true;
    m_Description.m_Human[size_t(kLeftUpperArm)].m_LimitMin = Vector3f(-10, -20, -30);
    m_Description.m_Human[size_t(kLeftUpperArm)].m_LimitMax = Vector3f(40, 50, 60);
    m_Description.m_ArmTwist = 0.25f;
    m_Description.m_FeetSpacing = 0.125f;
    m_Description.m_HasTranslationDoF = true;
    AvatarConstant* constant = Build(root, true);
    ASSERT_NE(nullptr, constant);
    const Human& human = *constant->m_HumanConstant.Get();
    const Skeleton& humanSkeleton = *human.m_HumanSkeleton.Get();
    // Each transform from the hips down is mapped in this rig, so the nodes are the mapped bones
    // plus node 0, and the axes are one fewer than the nodes. The prop adds to neither count.
    ASSERT_EQ(uint32_t(1 + kHumanBoneCount + kHandBoneCount), humanSkeleton.m_Count);
    EXPECT_EQ(uint32_t(kHumanBoneCount + kHandBoneCount), humanSkeleton.m_AxesCount);
    // Node 0 stands for the hips' parent (the root, id 0) and has no parent.
    EXPECT_EQ(0u, humanSkeleton.m_ID[0]);
    EXPECT_EQ(-1, humanSkeleton.m_Node[0].m_ParentId);
    EXPECT_EQ(-1, humanSkeleton.m_Node[0].m_AxesId);
    // The hips are the first marked transform in the list, so they get the number right after node
    // 0.
    EXPECT_EQ(1, human.m_BoneNode[kHips]);
    EXPECT_EQ(0, humanSkeleton.m_Node[1].m_ParentId);
    for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
    {
        const int32_t node = human.m_BoneNode[bone];
        ASSERT_GE(node, 1) << bone;
        const std::string name = std::string("bone ") + GetHumanBoneName(bone);
        // The constant's index table must lead from a human node to the avatar node with the same
        // path hash.
        EXPECT_EQ(constant->m_AvatarSkeleton->m_ID[size_t(constant->m_HumanToAvatarIndexArray[size_t(node)])], humanSkeleton.m_ID[size_t(node)]);
        EXPECT_NE(-1, humanSkeleton.m_Node[size_t(node)].m_AxesId) << name;
        // The hips have no human parent to compare with; their link to node 0 is checked above.
        // For the others the nearest human parent is also the direct one, since no unmapped
        // transform lies between.
        if (bone != 0)
            EXPECT_EQ(human.m_BoneNode[GetHumanBoneParent(bone)], humanSkeleton.m_Node[size_t(node)].m_ParentId) << name;
    }
    // The prop is in the avatar's skeleton but has no human node, which the table shows as -1.
    EXPECT_EQ(-1, constant->m_AvatarToHumanIndexArray[size_t(NodeOf(*constant, "prop"))]);
    // Fingers mapped on the left only: one hand.
    ASSERT_EQ(1, human.m_HasLeftHand);
    EXPECT_EQ(0, human.m_HasRightHand);
    EXPECT_TRUE(human.m_RightHand.IsNull());
    // Fingers lie below the hand, and parents are numbered first, so their nodes must have higher
    // numbers.
    for (int32_t b = 0; b < kHandBoneCount; ++b)
        EXPECT_GT(human.m_LeftHand->m_HandBoneIndex[b], human.m_BoneNode[kLeftHand]) << b;
    // The limits given in degrees, in radians; the settings copied.
    const Axes& arm = humanSkeleton.m_AxesArray[size_t(humanSkeleton.m_Node[size_t(human.m_BoneNode[kLeftUpperArm])].m_AxesId)];
    // -20 degrees is about -0.349 radians and 60 degrees about 1.047.
    EXPECT_FLOAT_EQ(-20 * 0.017453292f, arm.m_LimitMin.y);
    EXPECT_FLOAT_EQ(60 * 0.017453292f, arm.m_LimitMax.z);
    const Axes& otherArm = humanSkeleton.m_AxesArray[size_t(humanSkeleton.m_Node[size_t(human.m_BoneNode[kRightUpperArm])].m_AxesId)];
    // The right arm's record was not flagged as modified, so it must not pick up the left arm's
    // limits.
    EXPECT_NE(-20 * 0.017453292f, otherArm.m_LimitMin.y);
    EXPECT_EQ(0.25f, human.m_UpperArmTwist);
    EXPECT_EQ(0.125f, human.m_ExtraLimbParam);
    EXPECT_EQ(1, human.m_UsesTranslationDoF);
    // The reference pose of the human is local and was set up: its hips at the rig's height.
    EXPECT_NEAR(1.0f, human.m_HumanSkeletonPose->m_X[1].t.y, 1e-5f);
    EXPECT_GT(human.m_HumanScale, 0.5f);
    // The humanoid branch does not look for a root-motion bone, so the index stays -1 and no chain
    // is made.
    EXPECT_EQ(-1, constant->m_RootMotionNodeIndex);
    EXPECT_TRUE(constant->m_RootMotionChain.IsNull());
    DestroyAvatarConstant(constant, m_Allocator);
}

TEST_F(AvatarBuilderTests, AHumanoidWithoutFingersHasNoHands)
{
    Transform& root = MakeHumanoid(false, false);
    AvatarConstant* constant = Build(root, true);
    ASSERT_NE(nullptr, constant);
    const Human& human = *constant->m_HumanConstant.Get();
    EXPECT_EQ(0, human.m_HasLeftHand + human.m_HasRightHand);
    EXPECT_TRUE(human.m_LeftHand.IsNull() && human.m_RightHand.IsNull());
    // Without fingers only the body bones and node 0 remain.
    EXPECT_EQ(uint32_t(1 + kHumanBoneCount), human.m_HumanSkeleton->m_Count);
    DestroyAvatarConstant(constant, m_Allocator);
}

TEST_F(AvatarBuilderTests, HumanoidDescriptionsWithoutARootAreRefused)
{
    // An empty description reports it; no hips, or a bone outside them, build nothing.
    Transform& root = MakeHumanoid(false, false);
    // Each row starts again from this complete copy, so it fails for its own change only.
    HumanDescription full = m_Description;
    struct Row
    {
        const char* change;
        const char* error;
    };
    const Row rows[] = {
        { "empty", "Avatar 'Hero' is configured as a Humanoid but his HumanDescription is empty, reimport the asset or create a new one." },
        { "no hips", "Avatar 'Hero' is configured as a Humanoid but its HumanDescription maps no Hips, or a bone that is not below them." },
        { "outside", "Avatar 'Hero' is configured as a Humanoid but its HumanDescription maps no Hips, or a bone that is not below them." },
    };
    for (const Row& row : rows)
    {
        HumanDescription description = full;
        // Renaming record 0 takes away the hips' mapping. Pointing the jaw at "Root" places a
        // mapped bone above the hips, so the climb from it ends at the top without meeting them.
        if (std::strcmp(row.change, "empty") == 0)
            description.m_Human.clear();
        else if (std::strcmp(row.change, "no hips") == 0)
            description.m_Human[0].m_HumanName = "Nothing";
        else
            description.m_Human[size_t(kJaw)].m_BoneName = "Root";
        // A new capture for each row, so the comparison below also proves that exactly one error
        // is reported.
        TestLogCapture log;
        EXPECT_EQ(nullptr, AvatarBuilder::BuildAvatarFromDescription("Hero", description, true, root.GetGameObject(), m_Allocator)) << row.change;
        EXPECT_EQ(std::vector<std::string>{ row.error }, log.Errors()) << row.change;
    }
}

TEST_F(AvatarBuilderTests, AGenericAvatarChainsItsRootMotionBoneToTheRoot)
{
    Transform& root = Make("Root");
    Transform& a = Make("A", &root);
    Transform& b = Make("B", &a);
    Make("C", &b);
    Make("D", &root);
    // Both parent and child are turned so that the world rotation differs from the local one. With
    // the root unrotated, B's world x and w are 0.48 and 0.64, against 0.6 and 0.8 locally, so
    // using the wrong one would show.
    a.SetLocalRotation(Quaternionf(0, 0.6f, 0, 0.8f));
    b.SetLocalRotation(Quaternionf(0.6f, 0, 0, 0.8f));
    m_Description.m_RootMotionBoneName = "B";
    AvatarConstant* constant = Build(root, false);
    ASSERT_EQ(2, constant->m_RootMotionNodeIndex);
    const Skeleton& chain = *constant->m_RootMotionChain.Get();
    // Root, A and B form the chain. C lies below the bone and D beside it, so neither belongs.
    ASSERT_EQ(3u, chain.m_Count);
    for (int32_t i = 0; i < 3; ++i)
    {
        // The chain's numbers equal the avatar's here because Root, A and B are also the first
        // three transforms.
        EXPECT_EQ(constant->m_AvatarSkeleton->m_ID[size_t(i)], chain.m_ID[size_t(i)]);
        EXPECT_EQ(i - 1, chain.m_Node[size_t(i)].m_ParentId);
        EXPECT_EQ(i, constant->m_RootMotionToAvatarIndexArray[size_t(i)]);
    }
    const Quaternionf world = b.GetRotation();
    EXPECT_FLOAT_EQ(world.x, constant->m_RootMotionNodeX.q.x);
    EXPECT_FLOAT_EQ(world.w, constant->m_RootMotionNodeX.q.w);
    EXPECT_EQ(float3(), constant->m_RootMotionNodeX.t);
    DestroyAvatarConstant(constant, m_Allocator);

    // An empty name skips the search and an unknown one finds nothing. Both must still give a
    // valid generic avatar.
    for (const char* name : { "", "Missing" })
    {
        m_Description.m_RootMotionBoneName = name;
        AvatarConstant* none = Build(root, false);
        EXPECT_EQ(-1, none->m_RootMotionNodeIndex) << name;
        EXPECT_TRUE(none->m_RootMotionChain.IsNull()) << name;
        EXPECT_EQ(xform(), none->m_RootMotionNodeX) << name;
        DestroyAvatarConstant(none, m_Allocator);
    }
}

TEST_F(AvatarBuilderTests, TheAvatarRootIsTheFirstBestMatch)
{
    // The skeleton of a hierarchy "Rig" with A/B and C; the scene holds it twice below other
    // transforms, once partly.
    Transform& rig = Make("Rig");
    Transform& rigA = Make("A", &rig);
    Make("B", &rigA);
    Make("C", &rig);
    AvatarConstant* constant = Build(rig, false);
    // The skeleton and the name ids are borrowed from the constant, so it is destroyed only at the
    // end of the test.
    const Skeleton& skeleton = *constant->m_AvatarSkeleton.Get();
    const uint32_t* nameIDs = constant->m_NodeNameIDArray.Get();

    Transform& scene = Make("Scene");
    Transform& partial = Make("Partial", &scene);
    Make("A", &partial);
    Transform& first = Make("First", &scene);
    // C is made before A, the reverse of the rig, so the path search has to match children out of
    // order.
    Make("C", &first);
    Make("B", &Make("A", &first));
    Transform& second = Make("Second", &scene);
    // Second holds the same names as First and reaches the same score, so it shows that a tie goes
    // to the earlier transform.
    Make("B", &Make("A", &second));
    Make("C", &second);
    // First scores 3 for A, A/B and C, while Partial scores 1. Scene scores 0, since none of its
    // direct children is named A or C.
    EXPECT_EQ(&first, FindAvatarRoot(skeleton, nameIDs, scene, true));
    // By name: the children's names against every node's (First has A and C, Partial only A).
    EXPECT_EQ(&first, FindAvatarRoot(skeleton, nameIDs, scene, false));
    // Nothing matches: null.
    Transform& stranger = Make("Stranger");
    // The names X and Y do not occur in the rig, so every score is zero by either method.
    Make("X", &Make("Y", &stranger));
    EXPECT_EQ(nullptr, FindAvatarRoot(skeleton, nameIDs, stranger, true));
    EXPECT_EQ(nullptr, FindAvatarRoot(skeleton, nameIDs, stranger, false));
    DestroyAvatarConstant(constant, m_Allocator);
}

TEST_F(AvatarBuilderTests, AvatarsAreBuiltForAGameObjectAndTellTheirUsersWhenRebuilt)
{
    Transform& root = MakeHumanoid(false, true);
    Avatar* avatar = Avatar::CreateFromGameObject(root.GetGameObject(), m_Description, true);
    m_Made.push_back(avatar->GetInstanceID());
    EXPECT_STREQ("Root", avatar->GetName());
    ASSERT_TRUE(avatar->IsValid());
    EXPECT_TRUE(avatar->IsHuman());
    EXPECT_EQ(1, avatar->GetAvatarConstant()->m_HumanConstant->m_HasRightHand);
    // The description counts only the body bones and one hand, because fingers were made on the
    // right side alone.
    EXPECT_EQ(size_t(kHumanBoneCount + kHandBoneCount), avatar->GetHumanDescription().m_Human.size());

    // The builder takes a valid avatar's description.
    AvatarConstant* again = AvatarBuilder::BuildAvatarFromGameObject(avatar, root.GetGameObject(), m_Allocator);
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(avatar->GetAvatarConstant()->m_AvatarSkeleton->m_Count, again->m_AvatarSkeleton->m_Count);
    DestroyAvatarConstant(again, m_Allocator);

    AvatarUser* user = CreateObjectFromCode<AvatarUser>();
    DependentsList::AddMutual(avatar->GetUsers(), user->users);
    // Added after the avatar was built, so only a rebuild can see it.
    Make("extra", &root);
    avatar->Rebuild(root.GetGameObject());
    EXPECT_EQ(1, user->modified);
    // The 2 stands for the root and the new transform, which is counted in the avatar's skeleton
    // though no bone maps to it.
    EXPECT_EQ(uint32_t(2 + kHumanBoneCount + kHandBoneCount), avatar->GetAvatarConstant()->m_AvatarSkeleton->m_Count);
    GameObjectUtility::DestroyObjectFully(user);

    // A generic avatar is valid but not human; a humanoid one without a description is neither.
    Avatar* generic = Avatar::CreateFromGameObject(root.GetGameObject(), HumanDescription(), false);
    m_Made.push_back(generic->GetInstanceID());
    EXPECT_TRUE(generic->IsValid());
    EXPECT_FALSE(generic->IsHuman());
    // Capturing starts here, so the error counts below cover only the avatar without a
    // description.
    TestLogCapture log;
    Avatar* empty = Avatar::CreateFromGameObject(root.GetGameObject(), HumanDescription(), true);
    m_Made.push_back(empty->GetInstanceID());
    EXPECT_EQ(1u, log.Errors().size());
    EXPECT_FALSE(empty->IsValid());
    EXPECT_FALSE(empty->IsHuman());
    EXPECT_EQ(nullptr, empty->GetAvatarConstant());
    // The avatar is not valid, so the builder uses an empty description but keeps its humanoid
    // flag. That repeats the same failure and brings the number of errors to two.
    EXPECT_EQ(nullptr, AvatarBuilder::BuildAvatarFromGameObject(empty, root.GetGameObject(), m_Allocator));
    EXPECT_EQ(2u, log.Errors().size());
}
} // namespace
