#pragma once
// Stand-in structures shared by the transfer tests: an aligned field pair and an array element.

#include "Runtime/Core/Containers/String.h"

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
