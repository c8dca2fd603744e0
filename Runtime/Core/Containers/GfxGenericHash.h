#pragma once
// The hash and equality the engine's caches key their tables by: xxHash32 of a key's raw bytes
// (seed 0x8f37154b) and a byte comparison. Keys are trivially copyable records whose every byte
// takes part, padding included: callers zero a key before filling it.

#include <xxhash.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

constexpr uint32_t kGfxGenericHashSeed = 0x8f37154bu;

template<class Key>
struct GfxGenericHash
{
    static_assert(std::is_trivially_copyable_v<Key>, "keys hash by their bytes");
    size_t operator()(const Key& key) const { return XXH32(&key, sizeof(Key), kGfxGenericHashSeed); }
};

template<class Key>
struct MemCmpEqualTo
{
    static_assert(std::is_trivially_copyable_v<Key>, "keys compare by their bytes");
    bool operator()(const Key& a, const Key& b) const { return std::memcmp(&a, &b, sizeof(Key)) == 0; }
};
