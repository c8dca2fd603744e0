#pragma once
// Clip samples into value arrays: a clip's flat samples (curve order) moved through its slot maps
// into the typed slots of a value array, defaults where the clip animates nothing, Euler curves
// converted to quaternions and object-reference curves turned into instance IDs; the clip's start,
// stop and additive reference values from its muscle constant; and one transform's variants for
// root motion. Plain functions for animation jobs: no allocation, no state.

#include "Modules/Animation/orvane/ClipMuscleConstant.h"

#include <cstdint>

namespace orvane
{
struct AnimationSetClip;
struct ValueArray;
struct ValueArrayMask;

// [0] the transform at time A, [1] at time B, [2] the clip's stop, [3] its start.
struct RootTransformValues
{
    xform m_X[4];
    uint8_t m_HasPosition = 0;
    uint8_t m_HasRotation = 0;
};

// Every slot of output: the clip's sample through its map, else the default with mask =
// defaultMask. filter (may be null) skips slots whose entry is false, except integer slots. An
// object-reference slot reads the 32-bit instance ID of mapping entry k (k the sample truncated) at
// k x objectReferenceStride bytes; a sample that is NaN, negative or past the mapping gives 0.
void ValuesFromClip(const ValueArray& defaults, const float* samples, const AnimationSetClip& maps, uint32_t objectReferenceStride, ValueArray& output,
                    ValueArrayMask& outputMask, bool defaultMask, const ValueArrayMask* filter);
void FloatValuesFromClip(const ValueArray& defaults, const float* samples, const AnimationSetClip& maps, ValueArray& output, ValueArrayMask& outputMask,
                         bool defaultMask, const ValueArrayMask* filter);

// Start, stop and reference values of every masked slot the clip animates (integers excepted);
// other slots are left as they are. The reference is the clip's reference pose, else its start.
void DeltasFromClip(const ClipMuscleConstant& constant, const AnimationSetClip& maps, const ValueArrayMask& mask, ValueArray& start, ValueArray& stop,
                    ValueArray& reference);
void FloatDeltasFromClip(const ClipMuscleConstant& constant, const AnimationSetClip& maps, const ValueArrayMask& mask, ValueArray& start, ValueArray& stop,
                         ValueArray& reference);

// One transform's slots (-1: none) by the rules of ValuesFromClip, without a filter.
void TransformValuesFromClip(int32_t positionSlot, int32_t rotationSlot, int32_t scaleSlot, const ValueArray& defaults, const float* samples,
                             const AnimationSetClip& maps, ValueArray& output, ValueArrayMask& outputMask, bool defaultMask);
// One transform's start, stop and reference; a channel not masked or not animated is zero
// (position), identity (rotation) or one (scale) in all three.
void TransformDeltasFromClip(int32_t positionSlot, int32_t rotationSlot, int32_t scaleSlot, const ClipMuscleConstant& constant, const AnimationSetClip& maps,
                             const ValueArrayMask& mask, xform& start, xform& stop, xform& reference);
void RootTransformFromClip(int32_t positionSlot, int32_t rotationSlot, const ClipMuscleConstant& constant, const float* samplesA, const float* samplesB,
                           const AnimationSetClip& maps, RootTransformValues& output);
} // namespace orvane
