#pragma once
// A 32-bit mask (the script API's layer mask): bit i set selects layer i.

#include <cstdint>

struct BitField
{
    uint32_t m_Bits = 0;
};
