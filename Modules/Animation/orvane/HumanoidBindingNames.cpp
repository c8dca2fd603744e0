/*
 * Composes the 200 curve attribute names from small word tables and keeps them with their CRC-32
 * values, so that a name can be found by index and an index by hash. InitHumanoidBindingNames
 * fills the string list block by block at the offsets of the header's enum, then hashes each
 * string, sorts the pairs and last sets the flag that lets FindHumanoidBindingIndex answer. The
 * strings and pairs are static state shared without a lock, so a build or release must not overlap
 * with readers. The bone, muscle and finger getters read constant tables and need no build.
 */
#include "Modules/Animation/orvane/HumanoidBindingNames.h"

#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>

namespace orvane
{
namespace
{
// Bones first (0-24), then the muscles (25 + muscle).
const char* const kBoneAndMuscleNames[kHumanBoneCount + kMuscleCount] = {
    "Hips", "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot", "RightFoot", "Spine", "Chest",
    "UpperChest", "Neck", "Head", "LeftShoulder", "RightShoulder", "LeftUpperArm", "RightUpperArm", "LeftLowerArm",
    "RightLowerArm", "LeftHand", "RightHand", "LeftToes", "RightToes", "LeftEye", "RightEye", "Jaw",
    "Spine Front-Back", "Spine Left-Right", "Spine Twist Left-Right", "Chest Front-Back", "Chest Left-Right",
    "Chest Twist Left-Right", "UpperChest Front-Back", "UpperChest Left-Right", "UpperChest Twist Left-Right",
    "Neck Nod Down-Up", "Neck Tilt Left-Right", "Neck Turn Left-Right", "Head Nod Down-Up", "Head Tilt Left-Right",
    "Head Turn Left-Right", "Left Eye Down-Up", "Left Eye In-Out", "Right Eye Down-Up", "Right Eye In-Out", "Jaw Close",
    "Jaw Left-Right", "Left Upper Leg Front-Back", "Left Upper Leg In-Out", "Left Upper Leg Twist In-Out",
    "Left Lower Leg Stretch", "Left Lower Leg Twist In-Out", "Left Foot Up-Down", "Left Foot Twist In-Out",
    "Left Toes Up-Down", "Right Upper Leg Front-Back", "Right Upper Leg In-Out", "Right Upper Leg Twist In-Out",
    "Right Lower Leg Stretch", "Right Lower Leg Twist In-Out", "Right Foot Up-Down", "Right Foot Twist In-Out",
    "Right Toes Up-Down", "Left Shoulder Down-Up", "Left Shoulder Front-Back", "Left Arm Down-Up", "Left Arm Front-Back",
    "Left Arm Twist In-Out", "Left Forearm Stretch", "Left Forearm Twist In-Out", "Left Hand Down-Up", "Left Hand In-Out",
    "Right Shoulder Down-Up", "Right Shoulder Front-Back", "Right Arm Down-Up", "Right Arm Front-Back",
    "Right Arm Twist In-Out", "Right Forearm Stretch", "Right Forearm Twist In-Out", "Right Hand Down-Up",
    "Right Hand In-Out"
};
const char* const kFingerNames[5] = { "Thumb", "Index", "Middle", "Ring", "Little" };
const char* const kPhalangeNames[3] = { "Proximal", "Intermediate", "Distal" };
// The position in this table is the finger's degree of freedom and so part of the binding index:
// the left thumb's "Spread" is 97 + 4 * 0 + 1 = 98. Reordering the entries would renumber
// bindings.
const char* const kFingerMuscleNames[4] = { "1 Stretched", "Spread", "2 Stretched", "3 Stretched" };
const char* const kMotionAndRootNames[14] = { "MotionT.x", "MotionT.y", "MotionT.z", "MotionQ.x", "MotionQ.y", "MotionQ.z", "MotionQ.w",
                                              "RootT.x", "RootT.y", "RootT.z", "RootQ.x", "RootQ.y", "RootQ.z", "RootQ.w" };
// Same component order as in kMotionAndRootNames, so a goal's transform also takes seven
// consecutive indices.
const char* const kComponentSuffixes[7] = { "T.x", "T.y", "T.z", "Q.x", "Q.y", "Q.z", "Q.w" };
const char* const kAxisSuffixes[3] = { "TDOF.x", "TDOF.y", "TDOF.z" };

dynamic_array<core::string> s_Names(kMemDynamicArray);
HumanoidBindingHash s_HashIndex[kHumanoidBindingCount];
// Before the first build every lookup misses (a zero hash must not find index 0).
bool s_Built = false;
} // namespace

// The extern declaration in the header gives this const table external linkage; without it the
// table would be local to this source file. The goals are left foot, right foot, left hand, right
// hand.
const int32_t kGoalBones[kGoalCount][4] = { { 5, 1, 3, 5 }, { 6, 2, 4, 6 }, { 18, 14, 16, 18 }, { 19, 15, 17, 19 } };
// Spine to head, left leg, right leg, left arm, right arm. The hips, the eyes and the jaw have no
// entry.
const int32_t kTDoFBones[kTDoFCount] = { 7, 8, 9, 10, 11, 1, 3, 5, 20, 2, 4, 6, 21, 12, 14, 16, 18, 13, 15, 17, 19 };

void InitHumanoidBindingNames()
{
    // Sized before the loops because they write by index, not by appending.
    s_Names.resize_initialized(kHumanoidBindingCount);
    for (int32_t i = 0; i < 14; ++i)
        s_Names[i] = kMotionAndRootNames[i];
    for (int32_t g = 0; g < kGoalCount; ++g)
    {
        for (int32_t c = 0; c < 7; ++c)
        {
            // Goal 3 with component 6 lands at 14 + 7 * 3 + 6 = 41, the last slot before the
            // muscles start at 42.
            core::string& name = s_Names[kBindingGoal + 7 * g + c];
            // Assigning replaces what an earlier build left, so the append below does not pile up
            // when the build runs twice.
            name = GetHumanBoneName(kGoalBones[g][0]);
            name += kComponentSuffixes[c];
        }
    }
    for (int32_t m = 0; m < kMuscleCount; ++m)
        s_Names[kBindingMuscle + m] = GetMuscleName(m);
    for (int32_t side = 0; side < 2; ++side)
    {
        const int32_t first = side == 0 ? kBindingLeftFinger : kBindingRightFinger;
        for (int32_t f = 0; f < 5; ++f)
        {
            for (int32_t k = 0; k < 4; ++k)
            {
                core::string& name = s_Names[first + 4 * f + k];
                name = side == 0 ? "LeftHand." : "RightHand.";
                name += kFingerNames[f];
                name += ".";
                name += kFingerMuscleNames[k];
            }
        }
    }
    for (int32_t t = 0; t < kTDoFCount; ++t)
    {
        for (int32_t axis = 0; axis < 3; ++axis)
        {
            core::string& name = s_Names[kBindingTDoF + 3 * t + axis];
            name = GetHumanBoneName(kTDoFBones[t]);
            name += kAxisSuffixes[axis];
        }
    }
    for (int32_t i = 0; i < kHumanoidBindingCount; ++i)
    {
        const core::string& name = s_Names[i];
        // Hashes the characters without the terminating zero, and case counts: "MotionT.x" and
        // "MotionT.X" give different values.
        s_HashIndex[i] = HumanoidBindingHash{ i, CRC32::End(CRC32::UpdateBytes(CRC32::Begin(), name.c_str(), name.size())) };
    }
    // After the sort a pair's position is no longer its binding index, which is why the pair
    // carries the index itself.
    std::sort(s_HashIndex, s_HashIndex + kHumanoidBindingCount,
              [](const HumanoidBindingHash& a, const HumanoidBindingHash& b) { return a.hash < b.hash; });
    s_Built = true;
}

void ReleaseHumanoidBindingNames()
{
    s_Names.clear_dealloc();
}

int32_t FindHumanoidBindingIndex(uint32_t hash)
{
    if (!s_Built)
        return -1;
    // Compares the pairs one by one, so the result does not rest on the sort as long as the hashes
    // are distinct.
    for (const HumanoidBindingHash& pair : s_HashIndex)
    {
        if (pair.hash == hash)
            return pair.index;
    }
    return -1;
}

const dynamic_array<core::string>& GetHumanoidBindingNames()
{
    return s_Names;
}

const HumanoidBindingHash* GetHumanoidBindingHashIndex()
{
    return s_HashIndex;
}

const char* GetHumanBoneName(int32_t bone)
{
    return kBoneAndMuscleNames[bone];
}

const char* GetMuscleName(int32_t muscle)
{
    // Muscles follow the 25 bones in the shared table: muscle 0 is entry 25 and muscle 54 is entry
    // 79, the last one.
    return kBoneAndMuscleNames[kHumanBoneCount + muscle];
}

const char* FingerName(int32_t finger)
{
    return kFingerNames[finger];
}

const char* PhalangeName(int32_t phalange)
{
    return kPhalangeNames[phalange];
}

const char* FingerDoFName(int32_t dof)
{
    return kFingerMuscleNames[dof];
}

int32_t GetTDoFBoneIndex(int32_t tdof)
{
    // The unsigned cast folds both range checks into one: -1 becomes 4294967295, which is not
    // below 21.
    return static_cast<uint32_t>(tdof) < static_cast<uint32_t>(kTDoFCount) ? kTDoFBones[tdof] : -1;
}
} // namespace orvane
