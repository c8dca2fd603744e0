#pragma once
// CRC-32 (IEEE 802.3 / zlib: reflected polynomial 0xEDB88320, initial all ones, final
// inversion). Computed by zlib's crc32, whose results are those of the byte-at-a-time update
// over the 256-entry table below; the tables stay for code that reads them. Any alignment,
// any thread.
//
//     uint32_t crc = CRC32::End(CRC32::UpdateBytes(CRC32::Begin(), name, strlen(name)));
//
// A path is hashed by running one state over "a", "/", "b" and inverting once at the end.

#include <cstddef>
#include <cstdint>

namespace CRC32
{
    inline uint32_t Begin() { return 0xFFFFFFFFu; }
    // The running state after length more bytes.
    uint32_t UpdateBytes(uint32_t state, const void* bytes, size_t length);
    inline uint32_t End(uint32_t state) { return state ^ 0xFFFFFFFFu; }

    // The same update in place (the table built at start-up holds the same values). The caller
    // sets *state to 0xFFFFFFFF before and inverts it after.
    void Update(uint32_t* state, const void* begin, const void* end);

    // The 256 entries of the constant table (entry 1 is 0x77073096).
    const uint32_t* GetConstantTable();
    // The table built at start-up from the unreflected polynomial 0x04C11DB7, or null before.
    const uint32_t* GetStartupTable();
}
