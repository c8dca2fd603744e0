#pragma once
// GUID: the engine's 128-bit identifier, four 32-bit words. All zero is the empty value. Its
// text form is 32 lowercase hex digits: per word in order, its nibbles from the least to the
// most significant (the word 0x12345678 is written "87654321").

#include "Runtime/Core/Containers/StringFwd.h"

#include <cstdint>

struct GUID
{
    uint32_t data[4] = { 0, 0, 0, 0 };

    GUID() = default;
    GUID(uint32_t a, uint32_t b, uint32_t c, uint32_t d) : data{ a, b, c, d } {}

    bool IsValid() const { return (data[0] | data[1] | data[2] | data[3]) != 0; }
    bool operator==(const GUID& other) const { return data[0] == other.data[0] && data[1] == other.data[1] && data[2] == other.data[2] && data[3] == other.data[3]; }
    bool operator!=(const GUID& other) const { return !(*this == other); }
    // For hash tables: the XOR of the four words.
    uint32_t GetHashCode() const { return data[0] ^ data[1] ^ data[2] ^ data[3]; }

    // 16 random bytes from the system, read as four little-endian words. Empty when the
    // system gives no random bytes.
    static GUID Generate();
};

core::string GUIDToString(const GUID& guid);
// The 32 characters into buffer (no terminator).
void GUIDToString(const GUID& guid, char buffer[32]);
