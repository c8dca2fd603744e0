/*
 * Builds a complete human in the constructor and releases it in the destructor, so a test gets a
 * fresh rig by declaring a local. Node links and axes slots come first, then the global pose, then
 * the bone and finger index tables, because the closing set-up calls work from all of these. The
 * skeleton and the reference pose end up with the human, while the global pose stays with the rig,
 * where tests move nodes and run the set-up again. Every block comes from the one allocator, whose
 * live count is checked at the end.
 */
#pragma once
// A humanoid rig for the animation runtime's tests: a root node, the 25 human bones (bone b at
// node b + 1, parents as the bone table has them) and both hands' 15 finger bones, every node but
// the root with axes. The global reference pose stands upright facing +z with the right side at
// +x; each node carries a turn of its own, as imported rigs do. The human's default pose and both
// hands' axes are set up from it.

#include "Modules/Animation/orvane/Hand.h"
#include "Modules/Animation/orvane/Human.h"
#include "Modules/Animation/orvane/MuscleSpace.h"
#include "Modules/Animation/orvane/RecordingAllocatorTestSupport.h"
#include "Modules/Animation/orvane/Skeleton.h"
#include "Modules/Animation/orvane/XformMath.h"

#include <gtest/gtest.h>

#include <random>

namespace orvane
{
struct HumanRig
{
    // With 25 human bones and 15 bones a hand, the left fingers start at node 26, the right at 41,
    // and the rig has 56 nodes.
    static constexpr int32_t kLeftFingerNode = 1 + kHumanBoneCount;
    static constexpr int32_t kRightFingerNode = kLeftFingerNode + kHandBoneCount;
    static constexpr uint32_t kNodeCount = uint32_t(kRightFingerNode + kHandBoneCount);

    static int32_t BoneNode(int32_t bone) { return bone + 1; }

    // Left side positions (x < 0); the right side mirrors them.
    static float3 BonePosition(int32_t bone)
    {
        // Global positions indexed by bone. Tests derive expected axes lengths from them, and a
        // foot's y serves as its height: 0.09 here.
        static const float3 kPositions[kHumanBoneCount] = {
            { 0, 1.0f, 0 },        { -0.09f, 0.95f, 0 },  { 0.09f, 0.95f, 0 },  { -0.09f, 0.52f, 0.02f }, { 0.09f, 0.52f, 0.02f },
            { -0.09f, 0.09f, 0 },  { 0.09f, 0.09f, 0 },   { 0, 1.08f, 0.01f },  { 0, 1.22f, 0 },          { 0, 1.36f, -0.01f },
            { 0, 1.52f, 0 },       { 0, 1.62f, 0.01f },   { -0.04f, 1.46f, 0 }, { 0.04f, 1.46f, 0 },      { -0.17f, 1.45f, 0 },
            { 0.17f, 1.45f, 0 },   { -0.44f, 1.45f, -0.02f }, { 0.44f, 1.45f, -0.02f }, { -0.7f, 1.45f, 0 }, { 0.7f, 1.45f, 0 },
            { -0.09f, 0.02f, 0.13f }, { 0.09f, 0.02f, 0.13f }, { -0.032f, 1.7f, 0.08f }, { 0.032f, 1.7f, 0.08f }, { 0, 1.6f, 0.06f },
        };
        return kPositions[bone];
    }
    static float3 LeftFingerPosition(int32_t bone)
    {
        // Three bones a finger, from the hand outwards, so finger f starts at index 3 * f.
        static const float3 kPositions[kHandBoneCount] = {
            { -0.72f, 1.44f, 0.03f },  { -0.75f, 1.435f, 0.05f }, { -0.77f, 1.43f, 0.06f },  // thumb
            { -0.79f, 1.45f, 0.03f },  { -0.83f, 1.45f, 0.03f },  { -0.86f, 1.45f, 0.03f },  // index
            { -0.8f, 1.45f, 0.01f },   { -0.845f, 1.45f, 0.01f }, { -0.875f, 1.45f, 0.01f }, // middle
            { -0.795f, 1.45f, -0.01f }, { -0.835f, 1.45f, -0.01f }, { -0.865f, 1.45f, -0.01f }, // ring
            { -0.785f, 1.45f, -0.03f }, { -0.815f, 1.45f, -0.03f }, { -0.84f, 1.45f, -0.03f }, // little
        };
        return kPositions[bone];
    }

    HumanRig()
    {
        skeleton = CreateSkeleton(kNodeCount, kNodeCount - 1, allocator);
        // Each node gets an axes slot of its own, so setting up one bone cannot overwrite
        // another's axes; node 1 uses slot 0 and node 55 slot 54.
        for (uint32_t n = 1; n < kNodeCount; ++n)
            skeleton->m_Node[n].m_AxesId = int32_t(n) - 1;
        // The hips hang from the root, node 0; a parent bone's index has to pass through BoneNode
        // as well.
        for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
            skeleton->m_Node[size_t(BoneNode(bone))].m_ParentId = bone == 0 ? 0 : BoneNode(GetHumanBoneParent(bone));
        for (int32_t side = 0; side < 2; ++side)
        {
            const int32_t first = side == 0 ? kLeftFingerNode : kRightFingerNode;
            const int32_t handNode = BoneNode(side == 0 ? kLeftHand : kRightHand);
            // The first bone of each finger hangs from the hand, the other two from the node
            // before: left bone 3 (node 29) from the hand, bone 4 (node 30) from node 29.
            for (int32_t bone = 0; bone < kHandBoneCount; ++bone)
                skeleton->m_Node[size_t(first + bone)].m_ParentId = bone % 3 == 0 ? handNode : first + bone - 1;
        }
        global = CreateSkeletonPose(*skeleton, allocator);
        // The fixed seed repeats the same turns on every run with a given standard library.
        std::mt19937 random(17);
        std::uniform_real_distribution<float> u(-0.3f, 0.3f);
        // With w at 1 the length is never zero before normalising, and no turn exceeds about 55
        // degrees.
        for (uint32_t n = 1; n < kNodeCount; ++n)
            global->m_X[n].q = QuaternionNormalize(float4{ u(random), u(random), u(random), 1 });
        for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
            global->m_X[size_t(BoneNode(bone))].t = BonePosition(bone);
        for (int32_t bone = 0; bone < kHandBoneCount; ++bone)
        {
            const float3 p = LeftFingerPosition(bone);
            global->m_X[size_t(kLeftFingerNode + bone)].t = p;
            // Only the position is mirrored; the turns were drawn node by node, so the two hands
            // differ in rotation.
            global->m_X[size_t(kRightFingerNode + bone)].t = float3{ -p.x, p.y, p.z, 0 };
        }

        // The human takes over the skeleton and this second pose, which the default pose set-up
        // fills with the local reference pose.
        human = CreateHuman(skeleton, CreateSkeletonPose(*skeleton, allocator), allocator);
        for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
            human->m_BoneNode[bone] = BoneNode(bone);
        Hand* left = CreateHand(allocator);
        Hand* right = CreateHand(allocator);
        for (int32_t bone = 0; bone < kHandBoneCount; ++bone)
        {
            left->m_HandBoneIndex[bone] = kLeftFingerNode + bone;
            right->m_HandBoneIndex[bone] = kRightFingerNode + bone;
        }
        human->m_LeftHand.Set(left);
        human->m_RightHand.Set(right);
        human->m_HasLeftHand = human->m_HasRightHand = 1;
        HumanAdjustMassForMissingBones(*human);
        // Needs the bone nodes mapped above; it writes the body frame, the scale, the reference
        // pose and the body bones' axes, leaving the fingers to the two calls below.
        HumanSetupDefaultPose(*human, *global);
        SetupHandAxes(*left, *global, *skeleton, true);
        SetupHandAxes(*right, *global, *skeleton, false);
    }
    ~HumanRig()
    {
        // Destroying the human also releases its skeleton, reference pose and hands, so only the
        // global pose is freed separately.
        DestroySkeletonPose(global, allocator);
        DestroyHuman(human, allocator);
        // A pose that a test creates with this allocator must be destroyed before the rig goes out
        // of scope, or this count fails.
        EXPECT_EQ(0, allocator.live);
    }
    // A copy would hold the same pointers and free them twice.
    HumanRig(const HumanRig&) = delete;
    HumanRig& operator=(const HumanRig&) = delete;

    // Valid for nodes 1 to 55; the root is given no slot.
    const Axes& NodeAxes(int32_t node) const { return skeleton->m_AxesArray[size_t(skeleton->m_Node[size_t(node)].m_AxesId)]; }
    const SkeletonPose& Reference() const { return *human->m_HumanSkeletonPose.Get(); }

    RecordingAllocator allocator;
    Skeleton* skeleton = nullptr;
    SkeletonPose* global = nullptr;
    Human* human = nullptr;
};
} // namespace orvane
