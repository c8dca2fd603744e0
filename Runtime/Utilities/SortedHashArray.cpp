/*
 * Computes the content hash over the keys alone, so records and bare hashes with the same keys in
 * the same order hash alike.
 */
#include "Runtime/Utilities/SortedHashArray.h"

#include "Runtime/Utilities/SpookyHash.h"

#include <cstring>

namespace SortedHashArrayDetail
{
    Hash128 HashKeys(const void* first, size_t count, size_t stride)
    {
        Hash128 hash;
        static const char kNothing = 0;
        if (count == 0)
        {
            // With no keys first may be null, so zero bytes are hashed from a valid address.
            SpookyHash::Hash128(&kNothing, 0, &hash.first, &hash.second);
            return hash;
        }
        if (stride == sizeof(Hash128))
        {
            SpookyHash::Hash128(first, count * sizeof(Hash128), &hash.first, &hash.second);
            return hash;
        }
        // Records: the keys are gathered so the hash is the one of the keys laid end to end.
        dynamic_array<Hash128> keys(count, kMemTempAlloc);
        const char* p = static_cast<const char*>(first);
        // At a stride of 24, three records are read at offsets 0, 24 and 48 and packed into 48
        // bytes.
        for (size_t i = 0; i < count; ++i)
            memcpy(&keys[i], p + i * stride, sizeof(Hash128));
        SpookyHash::Hash128(keys.data(), count * sizeof(Hash128), &hash.first, &hash.second);
        return hash;
    }
}
