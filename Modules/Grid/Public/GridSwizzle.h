#pragma once
// The axis order between a cell layout's space and the grid's local space: 0 XYZ, 1 XZY,
// 2 YXZ, 3 YZX, 4 ZXY, 5 ZYX. Any other value leaves the vector unchanged.

#include "Runtime/Math/Vector3.h"

#include <cstdint>

namespace GridSwizzle
{
    constexpr int32_t kCount = 6;
    // Layout space -> local space.
    Vector3f Swizzle(int32_t swizzle, const Vector3f& v);
    // Local space -> layout space.
    Vector3f InverseSwizzle(int32_t swizzle, const Vector3f& v);
}
