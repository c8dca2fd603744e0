#pragma once
// The blending kernels over value arrays built from one constant: weighted accumulation with
// completion by defaults (mixers), layer blends in override or additive form (layer mixers),
// making values relative to a reference and adding a weighted difference (additive clips); the
// same passes over the floats alone; and the per-binding forms over one transform's channels.
// Plain functions: no state, no globals, no allocation. Quaternions are (x, y, z, w); the
// product is Hamilton's and normalisation refines a reciprocal square root twice.

#include <cstdint>

namespace orvane
{
struct float4;
struct ValueArray;
struct ValueArrayMask;
struct ValueArrayWeight;
struct TQSIndex;
struct xform;

// --- Quaternion helpers ------------------------------------------------------------------------
float4 QuaternionMultiply(const float4& a, const float4& b);
float4 QuaternionConjugate(const float4& q);
// q by 1/sqrt(q.q) from an estimate and two Newton steps; q.q == 0 keeps the (infinite) estimate.
float4 QuaternionNormalize(const float4& q);
// The vector part scaled by w, the scalar kept, normalised.
float4 QuaternionWeight(const float4& q, float w);
// a, or -a when the sign bit of dot(a, reference) is set (-0 flips too).
float4 QuaternionAlign(const float4& a, const float4& reference);

// --- Whole arrays --------------------------------------------------------------------------------
void ValueArrayAccumulate(const ValueArray& source, const ValueArrayMask& sourceMask, ValueArray& destination, ValueArrayMask& destinationMask,
                          ValueArrayWeight& weights, float w);
// defaults may be null.
void ValueArrayCompleteWithDefault(const ValueArray* defaults, const ValueArrayMask& mask, const ValueArrayWeight& weights, ValueArray& destination);
void ValueArrayLayerBlend(const ValueArray& base, const ValueArray& source, const ValueArrayMask& sourceMask, bool additive, ValueArray& destination,
                          ValueArrayMask& destinationMask, float w);
void ValueArraySubtractReference(const ValueArray& reference, const ValueArrayMask& mask, ValueArray& destination);
void ValueArrayAddWeightedDifference(const ValueArray& a, const ValueArray& b, const ValueArrayMask& mask, ValueArray& destination, float w);

// --- Floats only -----------------------------------------------------------------------------------
void ValueArrayAccumulateFloats(const ValueArray& source, const ValueArrayMask& sourceMask, ValueArray& destination, ValueArrayMask& destinationMask,
                                ValueArrayWeight& weights, float w);
void ValueArrayCompleteFloatsWithDefault(const ValueArray* defaults, const ValueArrayMask& mask, const ValueArrayWeight& weights, ValueArray& destination);
void ValueArrayLayerBlendFloats(const ValueArray& base, const ValueArray& source, const ValueArrayMask& sourceMask, bool additive,
                                ValueArray& destination, ValueArrayMask& destinationMask, float w);
void ValueArraySubtractReferenceFloats(const ValueArray& reference, const ValueArrayMask& mask, ValueArray& destination);
void ValueArrayAddWeightedDifferenceFloats(const ValueArray& a, const ValueArray& b, const ValueArrayMask& mask, ValueArray& destination, float w);

// --- One transform's channels (a -1 index is skipped) ---------------------------------------------
void BindingCopy(const TQSIndex& tqs, const ValueArray& source, ValueArray& destination);
void BindingMaskClear(const TQSIndex& tqs, ValueArrayMask& mask);
void BindingMaskSet(const TQSIndex& tqs, ValueArrayMask& mask, bool value);
void BindingMaskCopy(const TQSIndex& tqs, const ValueArrayMask& sourceMask, ValueArrayMask& destinationMask);
void BindingAccumulate(const TQSIndex& tqs, const ValueArray& source, const ValueArrayMask& sourceMask, ValueArray& destination,
                       ValueArrayMask& destinationMask, ValueArrayWeight& weights, float w);
void BindingCompleteWithDefault(const TQSIndex& tqs, const ValueArray* defaults, const ValueArrayMask& mask, const ValueArrayWeight& weights,
                                ValueArray& destination);
void BindingLayerBlend(const TQSIndex& tqs, const ValueArray& base, const ValueArray& source, const ValueArrayMask& sourceMask, bool additive,
                       ValueArray& destination, float w, ValueArrayMask& destinationMask);
void BindingSubtractXform(const TQSIndex& tqs, const xform& x, ValueArray& destination);
void BindingAddXformDifference(const TQSIndex& tqs, const xform& x, const xform& y, ValueArray& destination, float w);
} // namespace orvane
