/*
 * Builds a human's rest state from one global pose: the body frame and scale, the local reference
 * pose, then axes for each mapped bone. Two constant tables indexed by HumanBone drive the axes:
 * one holds a bone's limits, signs and hints, the other says which neighbouring bone its axes aim
 * at. Rows are matched to bones by position alone, so both tables must stay in enum order. The
 * human's bone mapping and masses have to be in place first, because the centre of mass is
 * computed from them.
 */
#include "Modules/Animation/orvane/Human.h"
#include "Modules/Animation/orvane/MuscleSpace.h"
#include "Modules/Animation/orvane/Skeleton.h"

namespace orvane
{
namespace
{
// Packs one table row. The sign gains a fourth lane of 1, and the seed is stored as given: rows
// with a seed other than kNoSeed do not hold a unit-length one.
AxesSetup BoneAxes(float4 seed, float3 hint, float3 lower, float3 upper, float3 sign, int32_t code)
{
    AxesSetup setup;
    setup.m_Seed = seed;
    setup.m_MainAxisHint = hint;
    setup.m_LimitMinDegrees = lower;
    setup.m_LimitMaxDegrees = upper;
    setup.m_Sign = float3{ sign.x, sign.y, sign.z, 1 };
    setup.m_Type = 1;
    setup.m_AxisCode = code;
    return setup;
}

// Defined ahead of the table because constants of one file that are initialised at run time are
// set up in order of definition, and the rows read these.
const float4 kNoSeed{ 0, 0, 0, 1 };
const float3 kBack{ -1, 0, 0, 0 }, kAlongX{ 1, 0, 0, 0 }, kAlongY{ 0, 1, 0, 0 }, kAlongZ{ 0, 0, 1, 0 };
const float3 kOnes{ 1, 1, 1, 0 };

// The right side's records are the left's mirrored already: every bone is set up as a left one.
const AxesSetup kDefaultAxes[kHumanBoneCount] = {
    BoneAxes(kNoSeed, kBack, { -40, -40, -40 }, { 40, 40, 40 }, kOnes, 0),                                  // Hips
    BoneAxes({ -0.268f, 0, 0, 1 }, kAlongX, { -60, -60, -90 }, { 60, 60, 50 }, kOnes, 0),                  // LeftUpperLeg
    BoneAxes({ -0.268f, 0, 0, 1 }, kAlongX, { -60, -60, -90 }, { 60, 60, 50 }, { -1, -1, 1 }, 0),          // RightUpperLeg
    BoneAxes({ 0.839f, 0, 0, 1 }, kAlongX, { -90, 0, -80 }, { 90, 0, 80 }, { 1, 1, -1 }, 0),               // LeftLowerLeg
    BoneAxes({ 0.839f, 0, 0, 1 }, kAlongX, { -90, 0, -80 }, { 90, 0, 80 }, { -1, 1, -1 }, 0),              // RightLowerLeg
    BoneAxes(kNoSeed, kAlongX, { 0, -30, -50 }, { 0, 30, 50 }, kOnes, -2),                                 // LeftFoot
    BoneAxes(kNoSeed, kAlongX, { 0, -30, -50 }, { 0, 30, 50 }, { 1, -1, 1 }, -2),                          // RightFoot
    BoneAxes(kNoSeed, kBack, { -40, -40, -40 }, { 40, 40, 40 }, kOnes, 0),                                  // Spine
    BoneAxes(kNoSeed, kBack, { -40, -40, -40 }, { 40, 40, 40 }, kOnes, 0),                                  // Chest
    BoneAxes(kNoSeed, kBack, { -20, -20, -20 }, { 20, 20, 20 }, kOnes, 0),                                  // UpperChest
    BoneAxes(kNoSeed, kBack, { -40, -40, -40 }, { 40, 40, 40 }, kOnes, 0),                                  // Neck
    BoneAxes(kNoSeed, kBack, { -40, -40, -40 }, { 40, 40, 40 }, kOnes, 2),                                  // Head
    BoneAxes(kNoSeed, kAlongZ, { 0, -15, -15 }, { 0, 15, 30 }, { 1, 1, -1 }, 0),                           // LeftShoulder
    BoneAxes(kNoSeed, kAlongZ, { 0, -15, -15 }, { 0, 15, 30 }, kOnes, 0),                                  // RightShoulder
    BoneAxes({ 0, 0.268f, 0.364f, 1 }, kAlongZ, { -90, -100, -60 }, { 90, 100, 100 }, { 1, 1, -1 }, 0),    // LeftUpperArm
    BoneAxes({ 0, -0.268f, -0.364f, 1 }, kAlongZ, { -90, -100, -60 }, { 90, 100, 100 }, { -1, 1, 1 }, 0),  // RightUpperArm
    BoneAxes({ 0, 0.839f, 0, 1 }, kAlongY, { -90, 0, -80 }, { 90, 0, 80 }, { 1, 1, -1 }, 0),               // LeftLowerArm
    BoneAxes({ 0, -0.839f, 0, 1 }, kAlongY, { -90, 0, -80 }, { 90, 0, 80 }, { -1, 1, 1 }, 0),              // RightLowerArm
    BoneAxes(kNoSeed, kAlongZ, { 0, -40, -80 }, { 0, 40, 80 }, { 1, 1, -1 }, 0),                           // LeftHand
    BoneAxes(kNoSeed, kAlongZ, { 0, -40, -80 }, { 0, 40, 80 }, kOnes, 0),                                  // RightHand
    BoneAxes(kNoSeed, kAlongX, { 0, 0, -50 }, { 0, 0, 50 }, kOnes, 3),                                     // LeftToes
    BoneAxes(kNoSeed, kAlongX, { 0, 0, -50 }, { 0, 0, 50 }, kOnes, 3),                                     // RightToes
    BoneAxes(kNoSeed, kAlongX, { 0, -20, -10 }, { 0, 20, 15 }, { 1, 1, -1 }, 3),                           // LeftEye
    BoneAxes(kNoSeed, kAlongX, { 0, -20, -10 }, { 0, 20, 15 }, { 1, -1, -1 }, 3),                          // RightEye
    BoneAxes({ 0.09f, 0, 0, 1 }, kAlongX, { 0, -10, -10 }, { 0, 10, 10 }, { 1, 1, -1 }, 3),                // Jaw
};

// The bone a bone's axes aim at: the first mapped candidate (weighted by its factor), or none with
// the rule's first factor. A foot aims at nothing with its height below it as the factor.
struct AimRule
{
    // Tried in order. A shorter list must end in kNone: places left out are zero, which is kHips,
    // so without the terminator the hips could be taken as the aim. The spine fills all four
    // places, so the search also stops at four.
    int32_t candidates[4];
    // weights[i] belongs to candidates[i]; it is negative where the candidate lies on the near
    // side, as with the head and the neck below it.
    float weights[4];
    bool footHeight = false;
};
constexpr int32_t kNone = -1;
const AimRule kAimRules[kHumanBoneCount] = {
    { { kSpine, kNone }, { 1 } },
    { { kLeftLowerLeg, kNone }, { 1 } },
    { { kRightLowerLeg, kNone }, { 1 } },
    { { kLeftFoot, kNone }, { 1 } },
    { { kRightFoot, kNone }, { 1 } },
    { { kNone }, { 0 }, true },
    { { kNone }, { 0 }, true },
    { { kChest, kUpperChest, kNeck, kHead }, { 1, 1, 1, 1 } },
    { { kUpperChest, kNeck, kHead, kNone }, { 1, 1, 1 } },
    { { kNeck, kHead, kNone }, { 1, 1 } },
    { { kHead, kNone }, { 1 } },
    { { kNeck, kChest, kSpine, kNone }, { -1, -0.5f, -0.25f } },
    { { kLeftUpperArm, kNone }, { 1 } },
    { { kRightUpperArm, kNone }, { 1 } },
    { { kLeftLowerArm, kNone }, { 1 } },
    { { kRightLowerArm, kNone }, { 1 } },
    { { kLeftHand, kNone }, { 1 } },
    { { kRightHand, kNone }, { 1 } },
    { { kLeftLowerArm, kNone }, { -0.5f } },
    { { kRightLowerArm, kNone }, { -0.5f } },
    { { kLeftFoot, kNone }, { 0.5f } },
    { { kRightFoot, kNone }, { 0.5f } },
    { { kNone }, { 0.1f } },
    { { kNone }, { 0.1f } },
    { { kNone }, { 0.1f } },
};
} // namespace

// Indexes the table unchecked, so bone must be 0 to 24. The reference stays valid for the life of
// the program.
const AxesSetup& GetHumanDefaultAxesSetup(int32_t bone)
{
    return kDefaultAxes[bone];
}

void HumanSetupDefaultPose(Human& human, const SkeletonPose& global)
{
    // Reset first because the body orientation is taken relative to this frame; a frame left from
    // an earlier set-up would otherwise end up in the new one.
    human.m_DefaultBodyX = xform();
    const float4 centre = HumanComputeCenterOfMass(human, global);
    const float4 orientation = HumanComputeBodyOrientation(human, global);
    human.m_DefaultBodyX.t = float3{ centre.x, centre.y, centre.z, 0 };
    human.m_DefaultBodyX.q = orientation;
    // The height of the centre of mass above y = 0 becomes the scale, so the pose has to stand on
    // that plane: a centre at y = 0.9 gives 0.9, and raising the whole pose by 0.1 would give 1.
    human.m_HumanScale = centre.y;

    Skeleton* skeleton = human.m_HumanSkeleton.Get();
    SkeletonPose* reference = human.m_HumanSkeletonPose.Get();
    // The body frame and scale are already stored at this point; without a skeleton or reference
    // pose nothing more is set.
    if (skeleton == nullptr || reference == nullptr)
        return;
    SkeletonPoseGlobalToLocal(*skeleton, global, *reference);
    for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
    {
        const int32_t node = human.m_BoneNode[bone];
        if (node < 0)
            continue;
        const AimRule& rule = kAimRules[bone];
        int32_t aim = -1;
        // Stays in force when no candidate is mapped: toes without their foot get aim -1 and 0.5.
        float weight = rule.weights[0];
        for (int32_t i = 0; i < 4 && rule.candidates[i] != kNone; ++i)
        {
            if (human.m_BoneNode[rule.candidates[i]] >= 0)
            {
                // A head with no neck but a mapped chest ends here with the chest and -0.5; the
                // spine is then not looked at.
                aim = human.m_BoneNode[rule.candidates[i]];
                weight = rule.weights[i];
                break;
            }
        }
        // Replaces the 0 of the foot rows: a foot node at y = 0.08 gives -0.08.
        if (rule.footHeight)
            weight = -global.m_X[size_t(node)].t.y;
        // The flag is true for right-side bones too, since their rows already carry the mirrored
        // signs.
        SetupBoneAxes(*skeleton, global, kDefaultAxes[bone], node, aim, true, float4{ weight, weight, weight, weight });
    }
}
} // namespace orvane
