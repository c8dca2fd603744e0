#pragma once
// The engine's 128-bit content hash: two 64-bit halves, all zero meaning "no hash". Filled by
// feeding data through SpookyHash V2 with the current halves as seeds, one field after the
// other; the order and lengths of those calls are part of each user's format.

#include "Runtime/Core/Containers/String.h"

#include <cstddef>
#include <cstdint>

struct Hash128
{
    // Fields in this order: the 16 bytes are the hash's memory image.
    uint64_t first = 0;
    uint64_t second = 0;

    void Reset() { first = second = 0; }
    // For hash tables.
    uint64_t GetHashCode() const { return first ^ second; }
    // Feeds bytes through SpookyHash::Hash128 with the current halves as seeds.
    void Append(const void* data, size_t length);
    // 32 lowercase hex digits, two per byte in memory order.
    core::string ToString() const;

    bool operator==(const Hash128& other) const { return first == other.first && second == other.second; }
    bool operator!=(const Hash128& other) const { return !(*this == other); }
};
