#pragma once
// Euler angles (degrees) to a quaternion in one of the six rotation orders, as the clip kernels
// compute it: half angles in turns, sines and cosines by the runtime's polynomial (no library
// calls, the same result on every platform), combined with the order's sign vectors. The
// result is unit length up to the polynomial's error; it is not normalised.

#include "Runtime/Math/EulerAngles.h"

namespace orvane
{
struct float4;

// angles: x, y, z in degrees (w unused); the quaternion as (x, y, z, w).
float4 EulerToQuaternion(const float4& degrees, RotationOrder order);
// The same for angles in radians.
float4 EulerRadiansToQuaternion(const float4& radians, RotationOrder order);
} // namespace orvane
