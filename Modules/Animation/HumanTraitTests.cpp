// The human trait names: body bones in trait order, hand bones by finger and phalange, and the
// prefix alone past the last hand bone.

#include "Modules/Animation/HumanTrait.h"
#include "Modules/Animation/orvane/HumanoidBindingNames.h"

#include <gtest/gtest.h>

#include <string>

// The rows sit at the edges of the ranges: 24 is the last body bone and 25 gives an empty name; 14
// is the last hand bone, while 15 and -1 leave the bare prefix.
TEST(HumanTraitTests, BodyAndHandBonesAreNamedInTraitOrder)
{
    EXPECT_EQ(25, HumanTrait::GetBodyBoneCount());
    EXPECT_EQ(15, HumanTrait::GetHandBoneCount());
    const struct
    {
        // Static member functions have plain function pointer types, so body and hand getters
        // share one table.
        core::string (*name)(int32_t);
        int32_t index;
        const char* expected;
    } cases[] = {
        { &HumanTrait::GetBodyBoneName, 0, "Hips" },
        { &HumanTrait::GetBodyBoneName, 9, "UpperChest" },
        { &HumanTrait::GetBodyBoneName, 24, "Jaw" },
        { &HumanTrait::GetBodyBoneName, 25, "" },
        { &HumanTrait::GetLeftHandBoneName, 0, "Left Thumb Proximal" },
        { &HumanTrait::GetLeftHandBoneName, 4, "Left Index Intermediate" },
        { &HumanTrait::GetRightHandBoneName, 14, "Right Little Distal" },
        { &HumanTrait::GetRightHandBoneName, 15, "Right " },
        { &HumanTrait::GetLeftHandBoneName, -1, "Left " },
    };
    // Compared as std::string for the text, not the pointers; a failure prints the row's expected
    // name.
    for (const auto& c : cases)
        EXPECT_EQ(std::string(c.expected), std::string(c.name(c.index).c_str())) << c.expected;
    EXPECT_STREQ("Spread", orvane::FingerDoFName(1));
    EXPECT_STREQ("3 Stretched", orvane::FingerDoFName(3));
}
