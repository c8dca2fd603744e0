#pragma once
// A pool of 24-bit ids (1 to 2^24 - 1), reused last-freed first: a freed slot keeps its top
// byte and links the previously freed id in its low 24 bits. One thread at a time.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class IDPool
{
public:
    explicit IDPool(MemLabelId label = kMemDefault) : m_Slots(label) {}

    // 0 when every id is in use.
    uint32_t Allocate();
    // Ids the pool did not hand out, or handed back already, are ignored.
    void Free(uint32_t id);

private:
    static constexpr uint32_t kIDMask = 0xFFFFFFu;
    static constexpr uint32_t kInUse = 0x01000000u;

    dynamic_array<uint32_t> m_Slots;
    uint32_t m_FirstFree = 0;
};
