#pragma once
// A clip evaluation's clip time, root motion and humanoid pose: the playable's local times turned
// into clip seconds (looped, reversed, snapped to the sample rate), the motion frame at the clip's
// start, stop and the two evaluated times (from motion curves, from root curves with the clip's
// offsets and loop-blend locks, or from a bound root transform), the delta between the times across
// loop boundaries, the body root and feet in the motion frame, and the pose rebuilt from the
// clip's values. Plain functions for animation jobs: no allocation, no state.

#include "Modules/Animation/orvane/ClipMuscleConstant.h"
#include "Modules/Animation/orvane/ClipValues.h"

#include <cstdint>

namespace orvane
{
struct MotionOutput;

// What a clip playable asks of one evaluation.
struct ClipInput
{
    float m_NormalizedTime = 0;     // in clip cycles
    float m_PrevNormalizedTime = 0;
    float m_Speed = 1;              // its sign plays backwards
    uint8_t m_IsMirrored = 0;
    float m_CycleOffset = 0;        // added to the clip's
    uint8_t m_AccumulateLoops = 0;  // looping: the motion frame after every cycle since time 0
    uint8_t m_RootRelativeToStart = 0;
    float m_SampleRate = 0;         // above 0: clip time snapped to its frames
};
static_assert(sizeof(ClipInput) == 28);

// A bound root transform's previous and current transforms and those at the clip's stop and start,
// with whether position and rotation curves drive it.
using GenericRootInput = RootTransformValues;

struct RootMotionState
{
    xform m_MotionX;      // the current motion frame, after cycles and mirroring
    xform m_BodyX;        // the body root in it
    xform m_LocalMotionX; // the current motion frame within the clip
    xform m_StopMotionX;
    xform m_StartMotionX;
    uint8_t m_HasPositionCurves = 0;
    uint8_t m_HasRotationCurves = 0;
};

enum : uint32_t
{
    kRootMotionIgnoreCurves = 1u,  // motion and root curves are not read
    kRootMotionLoopShift = 8u,     // bits 8-15: the clip loops
};

// Clip seconds of time (in cycles of [start, stop]); normalizedOut the fraction played, cyclesOut
// the whole cycles (looping). sampleRate above 0 snaps to its frames (halves away from zero).
float ComputeClipTime(bool loop, float& normalizedOut, float& cyclesOut, bool reverse, float time, float start, float stop, float cycleOffset,
                      float speed, float sampleRate);
// d composed with itself n times (identity for n <= 0), scale 1.
xform XformPower(const xform& d, int32_t n);
// x moved by n start-to-stop displacements (stop-to-start when n and speed disagree in sign).
xform AdvanceLoopCycles(const xform& x, const xform& start, const xform& stop, int32_t n, float speed);
// x translated by dT and turned by dQ, then the locked parts taken from ref.
void ApplyMotionOffset(xform& x, const float4& dT, const float4& dQ, const xform& ref, bool lockRotation, bool lockY, bool lockXZ);

// motion and state from the clip's values at the previous and current time (and generic, may be
// null); humanoid adds the body root's feet.
void EvaluateClipRootMotion(const ClipMuscleConstant& constant, const ClipInput& input, const float* previousValues, const float* currentValues,
                            const GenericRootInput* generic, MotionOutput& motion, RootMotionState& state, bool humanoid, uint32_t flags);
// pose from the current values: loop-blended toward the start, mirrored when asked, the root and
// goals placed by the state's body root.
HumanPose& EvaluateClipHumanPose(const ClipMuscleConstant& constant, const ClipInput& input, const float* currentValues, const RootMotionState& state,
                                 HumanPose& pose, bool loop);
} // namespace orvane
