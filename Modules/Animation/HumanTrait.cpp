/*
 * Builds each trait name on request from names that orvane supplies: a body name is looked up
 * whole, while a hand name is put together from a side prefix, a finger and a phalange.
 */
#include "Modules/Animation/HumanTrait.h"

#include "Modules/Animation/orvane/HumanoidBindingNames.h"

namespace
{
constexpr int32_t kHandBoneCount = 15;

// The prefix brings its own trailing space, so none is added before the finger.
core::string HandBoneName(const char* prefix, int32_t index)
{
    core::string name(prefix, kMemString);
    if (index < 0 || index >= kHandBoneCount)
        return name;
    // Three indices in a row share a finger: 14 gives finger 4 and phalange 2, "Right Little
    // Distal" on the right.
    name += orvane::FingerName(index / 3);
    name += " ";
    name += orvane::PhalangeName(index % 3);
    return name;
}
} // namespace

int32_t HumanTrait::GetBodyBoneCount() { return orvane::kHumanBoneCount; }

core::string HumanTrait::GetBodyBoneName(int32_t index)
{
    if (index < 0 || index >= orvane::kHumanBoneCount)
        return core::string(kMemString);
    return core::string(orvane::GetHumanBoneName(index), kMemString);
}

int32_t HumanTrait::GetHandBoneCount() { return kHandBoneCount; }

core::string HumanTrait::GetLeftHandBoneName(int32_t index) { return HandBoneName("Left ", index); }

core::string HumanTrait::GetRightHandBoneName(int32_t index) { return HandBoneName("Right ", index); }
