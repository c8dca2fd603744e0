#pragma once
// Hashing of engine strings for core::hash_set: xxHash32 with seed 0x8F37154B over the bytes.
// core::string_hash_set is the engine's set of strings.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/hash_set.h"

#include <cstdint>
#include <string_view>

namespace core
{
    uint32_t HashStringBytes(std::string_view text);

    struct string_hash
    {
        uint32_t operator()(std::string_view text) const { return HashStringBytes(text); }
    };

    struct string_equal
    {
        bool operator()(const string& element, std::string_view key) const { return std::string_view(element) == key; }
    };

    typedef hash_set<string, string_hash, string_equal> string_hash_set;
}
