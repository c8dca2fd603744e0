#pragma once
// Builds a clip's sampled stores from curves: the streamed store (every segment of every curve as
// cubic coefficients, in one time-ordered stream of frames) and the dense store (each curve
// sampled at a fixed rate). Main thread, while a clip's runtime data is built; the builder's own
// memory is temporary, the stores' memory comes from the clip's allocator.

#include "Runtime/Math/AnimationCurve.h"

#include <cstdint>

class RuntimeBaseAllocator;

namespace orvane
{
struct StreamedClip;
struct DenseClip;
struct StreamedClipBuilder;

// --- Streamed ---------------------------------------------------------------------------------
// keyTotal is a reservation hint (keys of every curve, lead-in and closing keys included).
StreamedClipBuilder* CreateStreamedClipBuilder(uint32_t curveCount, uint32_t keyTotal);
void DestroyStreamedClipBuilder(StreamedClipBuilder* builder);

// Each component under its own index (first, first + 1, ...): a lead-in key at the lowest float
// holding the first value, one key per segment, a closing key holding the last value. Keys at a
// non-finite time have no place in the stream and are left out.
void AddStreamedCurve(StreamedClipBuilder& builder, uint32_t curveIndex, const AnimationCurve& curve);
void AddStreamedCurve(StreamedClipBuilder& builder, uint32_t firstIndex, const AnimationCurveVec3& curve);
void AddStreamedCurve(StreamedClipBuilder& builder, uint32_t firstIndex, const AnimationCurveQuat& curve);
// Held values; the first from the lowest float whatever times[0] is. Each value's bits are
// stored unchanged in the float slot.
void AddStreamedStepCurve(StreamedClipBuilder& builder, uint32_t curveIndex, const float* times, const int32_t* values, uint32_t count);

// Writes the stream into clip (words from allocator, 4-aligned). False, with clip left empty,
// when the allocation fails.
bool FinishStreamedClip(StreamedClipBuilder& builder, StreamedClip& clip, RuntimeBaseAllocator& allocator);

// --- Dense ------------------------------------------------------------------------------------
// Frames from begin to stop (seconds) at sampleRate per second, at least 2, samples zeroed. False,
// with clip left empty, when the range gives no representable frame count or the allocation fails.
bool InitDenseClip(DenseClip& clip, uint32_t curveCount, RuntimeBaseAllocator& allocator, float beginTime, float stopTime, float sampleRate);
// Every frame's sample of curve at curveIndex (and the following indices for its other components).
void SampleDenseCurve(DenseClip& clip, uint32_t curveIndex, const AnimationCurve& curve);
void SampleDenseCurve(DenseClip& clip, uint32_t firstIndex, const AnimationCurveVec3& curve);
void SampleDenseCurve(DenseClip& clip, uint32_t firstIndex, const AnimationCurveQuat& curve);
} // namespace orvane
