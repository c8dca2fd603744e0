/*
 * Builds identifiers from system random bytes and writes them as hex text through a table lookup.
 */
#include "Runtime/Utilities/GUID.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/RandomBytes.h"

GUID GUID::Generate()
{
    uint8_t bytes[16];
    GUID guid;
    // guid is still all zero here, which callers can detect with IsValid.
    if (!ReadRandomBytes(bytes, sizeof(bytes)))
        return guid;
    // Shifting byte by byte gives the same words on any host: 78 56 34 12 becomes 0x12345678.
    for (int word = 0; word < 4; ++word)
        guid.data[word] = uint32_t(bytes[word * 4]) | uint32_t(bytes[word * 4 + 1]) << 8 | uint32_t(bytes[word * 4 + 2]) << 16 | uint32_t(bytes[word * 4 + 3]) << 24;
    return guid;
}

void GUIDToString(const GUID& guid, char buffer[32])
{
    static const char kHexDigits[] = "0123456789abcdef";
    for (int word = 0; word < 4; ++word)
        for (int nibble = 0; nibble < 8; ++nibble)
            buffer[word * 8 + nibble] = kHexDigits[(guid.data[word] >> (nibble * 4)) & 0xF];
}

core::string GUIDToString(const GUID& guid)
{
    char buffer[32];
    GUIDToString(guid, buffer);
    // The buffer has no terminator, so the length is passed.
    return core::string(buffer, sizeof(buffer), kMemString);
}
