#pragma once
// floor of a float as an int32, saturated to the int32 range, a NaN reading as 0: for floats
// from stored data or wild positions, whose plain conversion would be undefined.

#include <cmath>
#include <cstdint>

inline int32_t FloorToInt32Saturated(float value)
{
    const double floored = std::floor(double(value));
    if (!(floored == floored))
        return 0;
    if (floored <= double(INT32_MIN))
        return INT32_MIN;
    if (floored >= double(INT32_MAX))
        return INT32_MAX;
    return int32_t(floored);
}
