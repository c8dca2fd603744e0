#pragma once
// The clip kernels' copy of the Euler-to-quaternion sign vectors, one pair per rotation order,
// filled at the animation module's start-up and read-only afterwards (any thread). With the
// half angles' sines and cosines, the order's quaternion is
//   x = s0.x sx cy cz + s1.x cx sy sz    y = s0.y sx cy sz + s1.y cx sy cz
//   z = s0.z cx cy sz + s1.z sx sy cz    w = s0.w cx cy cz + s1.w sx sy sz

#include "Runtime/Math/EulerAngles.h"

namespace orvane
{
struct RotationOrderSigns
{
    alignas(16) float s0[4];
    alignas(16) float s1[4];
};

void InitRotationOrderSigns();
const RotationOrderSigns& GetRotationOrderSigns(RotationOrder order);
} // namespace orvane
