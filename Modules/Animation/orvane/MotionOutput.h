#pragma once
// What one clip evaluation moved the character by over its interval, with the feet data humanoid
// layers need, and how mixers and layers combine such records: masked copy, interpolation, and
// weighted accumulation finished by a normalisation. Groups by pose-mask bit: the root (bit 0:
// delta, gravity weight, target), the left foot (bit 56), the right foot (bit 57); a record that is
// not humanoid only ever processes the root group. The horizontal weight goes with the humanoid
// flag; the delta time is never combined.

#include "Modules/Animation/orvane/ClipMuscleConstant.h"

#include <cstddef>

namespace orvane
{
struct HumanPoseMask;

struct alignas(16) MotionOutput
{
    float m_DeltaTime = 0;
    float4 m_DeltaT;
    float4 m_DeltaQ{ 0, 0, 0, 1 };
    float m_GravityWeight = 0;
    xform m_LeftFootGoalX;
    xform m_RightFootGoalX;
    xform m_LeftFootDeltaX;
    xform m_RightFootDeltaX;
    // 1 for clips moved by root curves without loop-blended horizontal position, else 0.
    float m_HorizontalWeight = 0;
    float m_LeftFootSpeedT = 0;
    float m_LeftFootSpeedQ = 0;
    float m_RightFootSpeedT = 0;
    float m_RightFootSpeedQ = 0;
    xform m_TargetX;
};
static_assert(sizeof(MotionOutput) == 336);
static_assert(offsetof(MotionOutput, m_HorizontalWeight) == 256 && offsetof(MotionOutput, m_RightFootSpeedQ) == 272);

// Zero, with identity rotations and unit scales.
void MotionOutputReset(MotionOutput& output);
// The same keeping the gravity and horizontal weights.
void MotionOutputResetKeepWeights(MotionOutput& output);
// An accumulation target: the root group (and for humanoids the feet and horizontal weight) at
// zero with zero quaternions and unit scales; the delta time kept.
void MotionOutputClearForAccumulation(MotionOutput& output, bool humanoid);
void MotionOutputCopy(MotionOutput& destination, const MotionOutput& source, bool humanoid, const HumanPoseMask& mask);
// destination towards source by w; w >= 1 or NaN copies.
void MotionOutputBlend(MotionOutput& destination, const MotionOutput& source, bool humanoid, const HumanPoseMask& mask, float w);
void MotionOutputAccumulate(MotionOutput& destination, const MotionOutput& source, bool humanoid, const HumanPoseMask& mask, float w);
// Rotations completed toward the identity by what the weights left; weights divided by weightSum.
void MotionOutputFinishAccumulation(MotionOutput& destination, bool humanoid, const HumanPoseMask& mask, float weightSum);

inline float4 MotionOutputGetDeltaT(const MotionOutput& output) { return output.m_DeltaT; }
inline float4 MotionOutputGetDeltaQ(const MotionOutput& output) { return output.m_DeltaQ; }
xform MotionOutputGetDeltaX(const MotionOutput& output);
inline void MotionOutputSetDeltaT(MotionOutput& output, const float4& t) { output.m_DeltaT = t; }
void MotionOutputSetDeltaX(MotionOutput& output, const xform& x);
// Per second; zero when the delta time is 0.
float4 MotionOutputGetVelocity(const MotionOutput& output);
// Radians per second about the delta rotation's axis; zero when the delta time is 0.
float4 MotionOutputGetAngularVelocity(const MotionOutput& output);
} // namespace orvane
