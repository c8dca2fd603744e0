#pragma once
// A humanoid pose rebuilt from a clip's values through its binding table, its two resets, plain
// and masked copies, and the whole-pose add, subtract and scale that loop blending and additive
// clips use. The destination of add, subtract and scale may be one of their inputs.

#include "Modules/Animation/orvane/ClipMuscleConstant.h"

#include <cstdint>

namespace orvane
{
// Bit 0 the root, 1-55 the muscles, 56-59 the goals, 60 and 61 the left and right fingers,
// 62-82 the translation degrees of freedom; bit n is bit n % 32 of word n / 32.
struct HumanPoseMask
{
    uint32_t m_Words[3] = { 0, 0, 0 };
    bool Test(int32_t bit) const { return (m_Words[bit / 32] >> (bit % 32)) & 1u; }
    void Set(int32_t bit, bool on)
    {
        const uint32_t flag = 1u << (bit % 32);
        m_Words[bit / 32] = on ? (m_Words[bit / 32] | flag) : (m_Words[bit / 32] & ~flag);
    }
    bool operator==(const HumanPoseMask& o) const { return m_Words[0] == o.m_Words[0] && m_Words[1] == o.m_Words[1] && m_Words[2] == o.m_Words[2]; }
};

enum : int32_t
{
    kMaskRoot = 0,
    kMaskMuscle = 1,
    kMaskGoal = 56,
    kMaskLeftFingers = 60,
    kMaskRightFingers = 61,
    kMaskTDoF = 62,
    kMaskBitCount = 83
};

// Words ~0, ~0, 0x7FFFF: bits 0-82.
HumanPoseMask HumanPoseFullMask();

// Root and goal transforms identity; goal weights and hints, the hands, look-at, muscles and
// translations zero.
void HumanPoseClear(HumanPose& pose);
// Root and goal transforms identity; look-at, finger values, muscles and translations zero; goal
// weights and hints and the hands' grab transforms and scalars kept.
void HumanPoseClearValues(HumanPose& pose);

// The root, goals (T and Q only), muscles, fingers and translations from a clip's values (one per
// curve) or its start values; an unbound channel reads 0, an unbound w 1.
void ReadHumanPose(const ClipMuscleConstant& constant, const float* values, HumanPose& pose);
void ReadHumanPoseFromValueDeltaStart(const ClipMuscleConstant& constant, const ValueDelta* deltas, HumanPose& pose);

void HumanPoseCopy(HumanPose& destination, const HumanPose& source, bool skipRootAndGoals);
// Masked channels copied, the others reset (goal weights and hints and look-at untouched); the
// full mask is the plain copy.
void HumanPoseCopyMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask);

// Goals and root by the xform product a.b; muscles, fingers and translations summed.
void HumanPoseAdd(HumanPose& destination, const HumanPose& a, const HumanPose& b);
// Goals and root as b^-1.a with scale 1; values a - b.
void HumanPoseSub(HumanPose& destination, const HumanPose& a, const HumanPose& b);
// Goals and root: position by w, the rotation's vector part by w (normalised), scale 1; values by w.
void HumanPoseScale(HumanPose& destination, const HumanPose& source, float w);

// The pose's transform scaled as HumanPoseScale scales it.
xform XformScale(const xform& x, float w);
} // namespace orvane
