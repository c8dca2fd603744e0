#pragma once
// A "vector" field whose "Array" node carries the alignment step, so the stream pads after the
// elements and the type tree marks the array, not the field. Transfer a temporary:
//
//     AlignedArrayField<int32_t> gamuts { &m_ColorGamuts };
//     transfer.Transfer(gamuts, "m_ColorGamuts");

#include "Runtime/Utilities/dynamic_array.h"

template<class T>
struct AlignedArrayField
{
    dynamic_array<T>* items;

    static const char* GetTypeString() { return "vector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(*items);
        transfer.Align();
    }
};
