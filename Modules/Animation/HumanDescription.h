#pragma once
// How an avatar maps a hierarchy onto the human: which transform is which human bone (with the
// limits it was given), the reference pose of named skeleton bones, the limb twist and stretch
// settings, the root-motion bone of a generic avatar and whether translations are animated.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

struct HumanBoneDescription
{
    core::string m_BoneName;  // the transform's name
    core::string m_HumanName; // a body or hand bone's trait name
    Vector3f m_LimitMin = Vector3f(0, 0, 0); // degrees
    Vector3f m_LimitMax = Vector3f(0, 0, 0);
    bool m_LimitModified = false; // the limits replace the human's defaults
};

struct SkeletonBoneDescription
{
    core::string m_Name;
    core::string m_ParentName;
    Vector3f m_Position = Vector3f(0, 0, 0);
    Quaternionf m_Rotation = Quaternionf(0, 0, 0, 1);
    Vector3f m_Scale = Vector3f(1, 1, 1);
};

struct HumanDescription
{
    dynamic_array<HumanBoneDescription> m_Human{ kMemAnimation };
    dynamic_array<SkeletonBoneDescription> m_Skeleton{ kMemAnimation }; // the first is the root
    float m_ArmTwist = 0.5f;
    float m_ForeArmTwist = 0.5f;
    float m_UpperLegTwist = 0.5f;
    float m_LegTwist = 0.5f;
    float m_ArmStretch = 0.05f;
    float m_LegStretch = 0.05f;
    float m_FeetSpacing = 0.0f;
    core::string m_RootMotionBoneName;
    bool m_HasTranslationDoF = false;
};
