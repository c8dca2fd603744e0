#pragma once
// The key under which an atlas keeps a sprite's packed render data: a GUID and a 64-bit number,
// stored as a "pair" of "first" and "second".

#include "Runtime/Utilities/GUID.h"

#include <cstdint>

struct SpriteRenderDataKey
{
    GUID first;
    int64_t second = 0;

    bool operator==(const SpriteRenderDataKey& other) const { return first == other.first && second == other.second; }
    bool operator!=(const SpriteRenderDataKey& other) const { return !(*this == other); }

    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};
