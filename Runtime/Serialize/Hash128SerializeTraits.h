/*
 * Walks a Hash128 byte by byte through whichever transfer function is given, so reading and
 * writing share one loop and the stored order is the order in memory.
 */
#pragma once
// Hash128 is stored as its 16 memory-image bytes, one "UInt8" field each, "bytes[0]".."bytes[15]".

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/Hash128.h"

template<>
struct SerializeTraits<Hash128>
{
    static const char* GetTypeString() { return "Hash128"; }
    template<class TransferFunction>
    static void Transfer(Hash128& value, TransferFunction& transfer)
    {
        static const char* const kNames[16] = { "bytes[0]", "bytes[1]", "bytes[2]",  "bytes[3]",  "bytes[4]",  "bytes[5]",  "bytes[6]",  "bytes[7]",
                                                "bytes[8]", "bytes[9]", "bytes[10]", "bytes[11]", "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]" };
        // The pointer aliases the hash itself, so a reading transfer fills it in place and nothing
        // is copied back.
        uint8_t* bytes = reinterpret_cast<uint8_t*>(&value);
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(bytes[i], kNames[i]);
    }
};
