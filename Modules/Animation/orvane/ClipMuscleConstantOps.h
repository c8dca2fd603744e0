#pragma once
// A muscle constant made around a clip's stores, the questions asked of its humanoid binding
// table, transforms read from its values through that table, and the two passes that derive its
// start and stop values and its average speeds from the clip's curves once its settings are in.

#include "Modules/Animation/orvane/ClipMuscleConstant.h"

#include <cstdint>

class RuntimeBaseAllocator;

namespace orvane
{
// A default constant (16-aligned) holding clip, with one zeroed start/stop pair per curve (none
// without curves); null when an allocation fails.
ClipMuscleConstant* CreateClipMuscleConstant(Clip& clip, RuntimeBaseAllocator& allocator);

// Motion bindings 0-6, root bindings 7-13, humanoid bindings 14-199.
bool HasMotionCurves(const ClipMuscleConstant& constant);
bool HasRootCurves(const ClipMuscleConstant& constant);
bool HasHumanoidCurves(const ClipMuscleConstant& constant);
// Streamed + dense + constant curves (0 without a clip).
uint32_t GetClipCurveCount(const ClipMuscleConstant& constant);

// The seven bindings from first (0 motion, 7 root, 14 + 7g goal g) as a transform: a missing
// binding reads 0, a missing w 1; the rotation normalised, the scale 1.
xform ReadXform(const ClipMuscleConstant& constant, const float* values, int32_t first);
// The same over start/stop pairs (null: every value 0).
xform ReadDeltaXform(const ClipMuscleConstant& constant, const ValueDelta* deltas, bool stop, int32_t first);
xform ReadStartXform(const ClipMuscleConstant& constant, int32_t first);
xform ReadStopXform(const ClipMuscleConstant& constant, int32_t first);

// Every curve's values at m_StartTime and m_StopTime into m_ValueArrayDelta (when it has one pair
// per curve), the root at both into m_StartX and m_StopX; humanoid: m_DeltaPose = start - stop and
// the feet at the start.
void PrecomputeClipStartStop(ClipMuscleConstant& constant, bool humanoid);
// m_AverageSpeed and m_AverageAngularSpeed over sampleCount equal steps (sampleCount + 1 samples)
// of the motion frame; zero for a count below 1 or a range of no length.
void PrecomputeClipAverageSpeed(ClipMuscleConstant& constant, int32_t sampleCount);

// The rotation about +y by degrees, wrapped into a half turn either way, the half angle clamped
// short of a quarter turn.
float4 OrientationOffsetQuaternion(float degrees);
// The constant's m_OrientationOffsetY rotation, less m_StartX's rotation when the original
// orientation is kept.
float4 OrientationOffset(const ClipMuscleConstant& constant);
// The rotation about +y that r makes once its up axis is turned back upright; identity when none.
float4 YawOf(const float4& r);
} // namespace orvane
