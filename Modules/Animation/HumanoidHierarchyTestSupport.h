#pragma once
// A humanoid scene hierarchy for the animation tests: "Root" above the 25 body bones ("bone
// <trait>") placed as the human test rig places them, each hand's 15 fingers ("finger <trait>")
// when asked, and a description mapping every bone made by its transform's name. make(name,
// parent, local position) creates one transform.

#include "Modules/Animation/HumanDescription.h"
#include "Modules/Animation/HumanTrait.h"
#include "Modules/Animation/orvane/Hand.h"
#include "Modules/Animation/orvane/HumanRigTestSupport.h"
#include "Modules/Animation/orvane/MuscleSpace.h"

#include <string>

template<class Make>
Transform& MakeHumanoidHierarchy(Make make, HumanDescription& description, bool leftFingers, bool rightFingers)
{
    using namespace orvane;
    auto map = [&](const std::string& bone, const core::string& trait) {
        HumanBoneDescription record;
        record.m_BoneName = bone.c_str();
        record.m_HumanName = trait;
        description.m_Human.push_back(record);
    };
    Transform& root = make("Root", nullptr, Vector3f(0, 0, 0));
    Transform* bones[kHumanBoneCount] = {};
    for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
    {
        const int32_t parent = bone == 0 ? -1 : GetHumanBoneParent(bone);
        const float3 p = HumanRig::BonePosition(bone);
        const float3 q = parent < 0 ? float3() : HumanRig::BonePosition(parent);
        const std::string name = std::string("bone ") + GetHumanBoneName(bone);
        bones[bone] = &make(name.c_str(), parent < 0 ? &root : bones[parent], Vector3f(p.x - q.x, p.y - q.y, p.z - q.z));
        map(name, HumanTrait::GetBodyBoneName(bone));
    }
    for (int32_t side = 0; side < 2; ++side)
    {
        if (!(side == 0 ? leftFingers : rightFingers))
            continue;
        Transform* hand = bones[side == 0 ? kLeftHand : kRightHand];
        Transform* previous = hand;
        const float sign = side == 0 ? 1.0f : -1.0f;
        for (int32_t b = 0; b < kHandBoneCount; ++b)
        {
            const core::string trait = side == 0 ? HumanTrait::GetLeftHandBoneName(b) : HumanTrait::GetRightHandBoneName(b);
            const float3 p = HumanRig::LeftFingerPosition(b);
            const float3 q = b % 3 == 0 ? HumanRig::BonePosition(kLeftHand) : HumanRig::LeftFingerPosition(b - 1);
            const std::string name = std::string("finger ") + trait.c_str();
            previous = &make(name.c_str(), b % 3 == 0 ? hand : previous, Vector3f(sign * (p.x - q.x), p.y - q.y, p.z - q.z));
            map(name, trait);
        }
    }
    return root;
}
