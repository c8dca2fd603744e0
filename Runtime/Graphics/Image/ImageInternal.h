#pragma once
// What the image routines' sources share.

#include <cstdint>

namespace ImageInternal
{
    // The source tag of every record the image routines log.

    inline int64_t CeilDiv(int64_t value, int64_t divisor) { return (value + divisor - 1) / divisor; }

    // Index of the highest set bit; -1 for 0.
    inline int HighestBit(uint32_t value) { return value == 0 ? -1 : 31 - __builtin_clz(value); }
}
