#pragma once
// SpookyHash version 2, 128-bit. The two halves are the seeds on entry and the hash on return,
// so a Hash128 is accumulated by feeding one field after the other. Any alignment, no
// allocation, any thread.

#include <cstddef>
#include <cstdint>

class SpookyHash
{
public:
    // Inputs under 192 bytes take the short path; longer ones the 96-byte block path.
    static void Hash128(const void* data, size_t length, uint64_t* hash1, uint64_t* hash2);
    // The short path on its own, for any length.
    static void Short(const void* data, size_t length, uint64_t* hash1, uint64_t* hash2);
};
