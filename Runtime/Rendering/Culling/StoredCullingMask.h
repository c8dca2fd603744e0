#pragma once
// A stored layer mask: "BitField" version 2 of one "m_Bits". Version 1 masks with layer 5 set
// meant the upper sixteen layers as well.

#include <cstdint>
#include <type_traits>

class SafeBinaryRead;

struct StoredCullingMask
{
    uint32_t& bits;

    static const char* GetTypeString() { return "BitField"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(bits, "m_Bits", 0x400001);
        if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        {
            if (transfer.IsOldVersion(1) && (bits & (1u << 5)) != 0)
                bits |= 0xFFFF0000u;
        }
    }
};
