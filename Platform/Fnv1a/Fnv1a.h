#pragma once
// FNV-1a, 32 and 64 bits: the small hash of short keys (names, table buckets, boxed values).
// Any alignment, any thread. Pieces hash as one key when each result seeds the next call:
//
//     uint64_t hash = Fnv1a::Hash64(name, nameLength, Fnv1a::Hash64(".", 1, Fnv1a::Hash64(ns, nsLength)));

#include <cstddef>
#include <cstdint>

namespace Fnv1a
{
    constexpr uint32_t kOffsetBasis32 = 2166136261u;
    constexpr uint64_t kOffsetBasis64 = 14695981039346656037ull;

    uint32_t Hash32(const void* bytes, size_t length, uint32_t hash = kOffsetBasis32);
    uint64_t Hash64(const void* bytes, size_t length, uint64_t hash = kOffsetBasis64);
    // Over UTF-16 text, each unit mixed in whole rather than as two bytes.
    uint32_t Hash32Units(const char16_t* units, size_t count, uint32_t hash = kOffsetBasis32);
}
