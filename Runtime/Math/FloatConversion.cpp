#include "Runtime/Math/FloatConversion.h"

#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

uint32_t HalfConversionTable[256];

namespace
{
    uint32_t MakeEntry(uint32_t base, uint32_t shift)
    {
        return base | (shift << 16);
    }

    void InitializeHalfConversionTableCallback(void*)
    {
        InitializeHalfConversionTable();
    }

    // A low-level table: before the ordinary start-up nodes.
    RegisterRuntimeInitializeAndCleanup s_HalfConversionTableNode(&InitializeHalfConversionTableCallback, nullptr, -1);
}

void InitializeHalfConversionTable()
{
    for (uint32_t e = 0; e < 256; ++e)
    {
        uint32_t entry;
        if (e <= 101)
            entry = MakeEntry(0, 24);  // below half a denormal step: zero
        else if (e <= 112)
            entry = MakeEntry(1024u >> (112 - e), 125 - e);  // half denormals
        else if (e <= 142)
            entry = MakeEntry((e - 112) << 11, 12);  // normal halves
        else if (e <= 254)
            entry = MakeEntry(0xF800, 24);  // overflow to infinity
        else
            entry = MakeEntry(0xF800, 12);  // infinity and NaN
        HalfConversionTable[e] = entry;
    }
}
