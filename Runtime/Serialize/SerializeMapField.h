#pragma once
// "map" fields: stored as a count and then that many "pair" records ("first", then "second"),
// not followed by padding. A map is transferred through the array of its pairs.

#include "Runtime/Utilities/dynamic_array.h"

template<class K, class V>
struct StoredPair
{
    K first;
    V second;

    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// The field over an array of pairs (StoredPair or a record of the same shape).
template<class T>
struct MapField
{
    dynamic_array<T>* items;

    static const char* GetTypeString() { return "map"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.TransferSTLStyleArray(*items); }
};
