/*
 * Folds input into a running hash, XOR first and then a multiply that wraps at the width of the
 * hash. No finishing step follows, which is why a result can serve as the next seed.
 */
#include "Platform/Fnv1a/Fnv1a.h"

namespace
{
    constexpr uint32_t kPrime32 = 16777619u;
    constexpr uint64_t kPrime64 = 1099511628211ull;
}

namespace Fnv1a
{
    uint32_t Hash32(const void* bytes, size_t length, uint32_t hash)
    {
        const unsigned char* data = static_cast<const unsigned char*>(bytes);
        // With length 0 the seed comes back unchanged and no byte is read.
        for (size_t i = 0; i < length; ++i)
            hash = (hash ^ data[i]) * kPrime32;
        return hash;
    }

    uint64_t Hash64(const void* bytes, size_t length, uint64_t hash)
    {
        const unsigned char* data = static_cast<const unsigned char*>(bytes);
        for (size_t i = 0; i < length; ++i)
            hash = (hash ^ data[i]) * kPrime64;
        return hash;
    }

    uint32_t Hash32Units(const char16_t* units, size_t count, uint32_t hash)
    {
        for (size_t i = 0; i < count; ++i)
            hash = (hash ^ units[i]) * kPrime32;
        return hash;
    }
}
