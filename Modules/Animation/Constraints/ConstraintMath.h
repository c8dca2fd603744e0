#pragma once
// The solver's vector helpers on orvane's four-float values (x, y, z used, w carried): the
// shortest-arc rotation, the reciprocal ancestor scales, and the log2 / 2^y polynomials the
// scale kind raises its powers with (no library calls, so results repeat everywhere). Any
// thread; they read hierarchy data only.

#include "Modules/Animation/orvane/ClipMuscleConstant.h"
#include "Runtime/Transform/TransformHierarchy.h"

// The shortest-arc quaternion turning from onto to. Parallel: identity; opposite: a half turn
// about an axis perpendicular to from. A zero or NaN input gives the identity.
orvane::float4 RotationBetweenVectors(const orvane::float4& from, const orvane::float4& to);

// v times the reciprocal local scale of slot index and of each of its ancestors; a component
// below 1e-9 in magnitude contributes 0.
orvane::float4 MultiplyByInverseAncestorScales(const TransformHierarchy& hierarchy, int32_t index, const orvane::float4& v);

// log2 x for x >= 0 from the exponent and a cubic in the mantissa (log2 0 is -127).
float Log2Approx(float x);
// 2^y, y raised to at least -127 (giving 0); from 128 on infinity; NaN stays NaN.
float Exp2Approx(float y);

// q / |q|, the identity when |q|^2 <= 1e-30 (NaN included).
orvane::float4 NormalizeOrIdentity(const orvane::float4& q);
// v / |v| over x, y, z, zero when |v|^2 <= 1e-30.
orvane::float4 NormalizeOrZero(const orvane::float4& v);
