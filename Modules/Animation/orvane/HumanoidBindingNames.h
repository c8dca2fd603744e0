#pragma once
// The 200 attribute names of curves on the animator that feed the humanoid and root-motion
// channels of a clip instead of a property, numbered by humanoid binding index, with the lookup
// from a name's CRC-32 to its index. Built once at the animation module's start-up, released at
// its shutdown; read-only in between (any thread).

#include "Runtime/Core/Containers/String.h"

#include <cstdint>

template<typename T> class dynamic_array;

namespace orvane
{
enum : int32_t
{
    kBindingMotion = 0,
    kBindingRoot = 7,
    kBindingGoal = 14,
    kBindingMuscle = 42,
    kBindingLeftFinger = 97,
    kBindingRightFinger = 117,
    kBindingTDoF = 137,
    kHumanoidBindingCount = 200
};

constexpr int32_t kHumanBoneCount = 25;
constexpr int32_t kMuscleCount = 55;
constexpr int32_t kGoalCount = 4;
constexpr int32_t kTDoFCount = 21;

// { goal bone, top bone, middle bone, end bone } by goal 0-3, as human bone indices.
extern const int32_t kGoalBones[kGoalCount][4];
// The human bone of each translation degree of freedom 0-20.
extern const int32_t kTDoFBones[kTDoFCount];

struct HumanoidBindingHash
{
    int32_t index;
    uint32_t hash;
};

void InitHumanoidBindingNames();
void ReleaseHumanoidBindingNames();
// The binding index whose name has this CRC-32, or -1.
int32_t FindHumanoidBindingIndex(uint32_t hash);
// The names in binding-index order (empty before InitHumanoidBindingNames).
const dynamic_array<core::string>& GetHumanoidBindingNames();
// The (index, hash) pairs sorted by hash.
const HumanoidBindingHash* GetHumanoidBindingHashIndex();

// Bone 0-24 (unchecked).
const char* GetHumanBoneName(int32_t bone);
// Muscle 0-54 (unchecked).
const char* GetMuscleName(int32_t muscle);
// Finger 0-4 ("Thumb" .. "Little"), phalange 0-2 ("Proximal", "Intermediate", "Distal") and a
// finger's degree of freedom 0-3 ("1 Stretched", "Spread", "2 Stretched", "3 Stretched"),
// unchecked.
const char* FingerName(int32_t finger);
const char* PhalangeName(int32_t phalange);
const char* FingerDoFName(int32_t dof);
// -1 outside 0-20.
int32_t GetTDoFBoneIndex(int32_t tdof);
} // namespace orvane
