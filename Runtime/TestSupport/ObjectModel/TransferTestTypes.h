#pragma once
// Stand-in structures shared by the transfer tests: an aligned field pair, an array element and
// stored bools.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct BoolAlignInt
{
    bool flag = false;
    int32_t value = 0;
    static const char* GetTypeString() { return "BoolAlignInt"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(flag, "m_Flag");
        transfer.Align();
        transfer.Transfer(value, "m_Value");
    }
};

struct Element
{
    float weight = 0;
    core::string label;
    static const char* GetTypeString() { return "Element"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(weight, "m_Weight");
        transfer.Transfer(label, "m_Label");
    }
};

// Stored as: the flag, padding to 4, the flag count (4), one byte per flag.
struct StoredFlags
{
    bool flag = false;
    dynamic_array<bool> flags;
    static const char* GetTypeString() { return "StoredFlags"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(flag, "m_Flag");
        transfer.Align();
        transfer.Transfer(flags, "m_Flags");
    }
};
